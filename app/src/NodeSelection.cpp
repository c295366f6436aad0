/*
 * Turns clicks and filter settings in a graph view into selected nodes, marked edges and tool
 * window contents. A right click changes the selection and the node borders together; showNodeInfo
 * then writes the totals and refreshToolWindows updates whichever tool windows are loaded.
 * Document queries use the selected nodes, or all available agents when nothing is selected. The
 * view's state is shared through state_, whose closing flag stops most of this work.
 */
#include "app/NodeSelection.h"

#include "app/ViewControls.h"
#include "app/ViewForm.h"
#include "app/ViewSurface.h"
#include "app/Workbook.h"
#include "app/WorkbookView.h"

#include "model/Entity.h"
#include "model/ProgramTexts.h"
#include "model/TupelSI.h"

#include <QLabel>
#include <optional>

namespace {
constexpr int kDiffTitle = 6001;
} // namespace

std::shared_ptr<Workbook> NodeSelection::workbook() const {
    // Only a weak reference is kept, so the result is null once the workbook is gone. Callers hold
    // on to the returned pointer while they use it.
    return workbook_.lock();
}

DocListPtr NodeSelection::AllDocuments() const {
    if (!state_.graph) return nullptr;
    return state_.graph->GetUpdatedDocs(state_.graph->AvailableAgents());
}

// Returns null, not an empty list, when nothing is selected; refreshToolWindows passes that null
// on to MarkEdges.
ToolDocListPtr NodeSelection::SelectDocuments() {
    if (!state_.graph || !state_.selectedNodes || state_.selectedNodes->IsEmpty()) return nullptr;
    return state_.graph->GetUpdatedDocs(state_.selectedNodes);
}

void NodeSelection::MarkEdges(ToolDocListPtr documents) {
    if (state_.closing) return;
    // Remembered before the test below, so the documents are kept even while there is no graph or
    // drawing to mark.
    state_.markedDocuments = documents;
    if (!state_.graph || !state_.drawing) return;
    state_.graph->MarkEdges(*state_.drawing, std::move(documents));
    // Marking while hiding may have drawn the graph anew.
    SpreadViewCaptions(state_);
}

void NodeSelection::UnselectAndUnmarkAgent() {
    state_.markedDocuments = nullptr;
    if (state_.graph && state_.drawing) state_.graph->UnmarkAll(*state_.drawing);
}

bool NodeSelection::MarkModeChecked() const {
    return controls_.Checked("mnuFilterPresentationAgent");
}

void NodeSelection::SetMarkModeChecked(bool on) {
    controls_.SetChecked("mnuFilterPresentationAgent", "k6", on);
}

void NodeSelection::SetHideModeChecked(bool on) {
    controls_.SetChecked("mnuFilterHide", "k7", on);
}

void NodeSelection::FilterHide() {
    if (state_.closing) return;
    // Reads the menu item's check mark, so that has to be set before this is called.
    const bool hide = controls_.Checked("mnuFilterHide");
    controls_.SetMenuEnabled("mnuExtrasEdgeCaption", !hide);
    controls_.SetMenuEnabled("mnuExtrasNodeCaption", !hide);
    // While hiding, the caption commands are greyed in the menu but their buttons disappear. This
    // happens even without a graph.
    controls_.SetButtonVisible("k10", !hide);
    controls_.SetButtonVisible("k11", !hide);
    if (!state_.graph || !state_.drawing) return;
    if (hide)
        state_.graph->Hide(*state_.drawing);
    else
        state_.graph->Show(*state_.drawing);
    SpreadViewCaptions(state_);
    state_.model->Changed();
}

void NodeSelection::ShowDocumentList() {
    auto workbook = this->workbook();
    if (!workbook || !state_.graph) return;
    DocListPtr docs =
        state_.selectedNodes && !state_.selectedNodes->IsEmpty() ? SelectDocuments() : AllDocuments();
    workbook->Tools().ShowDocuments(docs ? *docs : Workflow::DocList(), &view_);
}

void NodeSelection::ShowTasksOrAgents() {
    auto workbook = this->workbook();
    if (!workbook) return;
    if (!state_.selectedNodes || state_.selectedNodes->IsEmpty() || !state_.graph) {
        // With nothing selected the window is emptied rather than left with old entries.
        workbook->Tools().ShowTasksOrAgents(TupelList(), state_.entity, &view_);
        return;
    }
    // The tool window lists what the selected items' steps name beside them: tasks for agents and
    // agents for tasks; combinations name both themselves.
    const Entity entity = state_.entity;
    // An entity that is its own Other() has no counterpart to list, so the window keeps what it
    // shows.
    if (entity.Other() == entity) return;
    const TupelListPtr items = entity == Entity::Agent ? state_.graph->GetUpdatedTasks(state_.selectedNodes)
                                                       : state_.graph->GetUpdatedAgents(state_.selectedNodes);
    workbook->Tools().ShowTasksOrAgents(items ? *items : TupelList(), entity, &view_);
}

// Ctrl toggles one node, a plain click selects that node alone. With 2 and 5 selected, Ctrl on 5
// leaves 2, Ctrl on 7 gives 2, 5 and 7, and a plain click on 5 leaves 5.
void NodeSelection::NodeRightClick(int16_t index, bool ctrl) {
    if (state_.closing || !state_.graph || !state_.drawing) return;
    state_.ctrlKeyDown = ctrl;
    ImageElement* node = state_.model->Node.At(index);
    if (!node) return;
    NodeList& selected = *state_.selectedNodes;
    // The selection is keyed by the node's index as text, so the same form must be used to add,
    // find and remove it.
    const QString key = QString::number(index);
    const bool wasSelected = selected.Contains(key);
    if (wasSelected && ctrl) {
        selected.Remove(key);
        node->BorderStyle = 0;
    } else {
        if (!ctrl || wasSelected) state_.drawing->DeselectAllNodes(&selected);
        // If the graph has no node for this tag, nothing is added and no border is set, though a
        // plain click has already cleared the old selection.
        if (auto wfNode = state_.graph->GetNode(node->Tag)) {
            selected.Add(wfNode, key);
            node->BorderStyle = 1;
        }
    }
    state_.model->Changed();
    // Both calls read the selection, so they have to come after the change.
    showNodeInfo();
    refreshToolWindows();
}

void NodeSelection::DrawingRightClick() {
    if (state_.closing || !state_.drawing) return;
    state_.drawing->DeselectAllNodes(state_.selectedNodes.get());
    state_.model->Changed();
    showNodeInfo();
    refreshToolWindows();
}

void NodeSelection::Activated() {
    if (!state_.closing) refreshToolWindows();
}

void NodeSelection::showNodeInfo() {
    QWidget* form = state_.form.data();
    if (!form) return;
    // Each count is 16-bit; their sums over many nodes are not.
    int32_t created = 0, handled = 0, completed = 0;
    // The node list counts from 1, and missing entries are left out of the sums.
    for (int i = 1; i <= state_.selectedNodes->Count(); ++i) {
        const auto& node = state_.selectedNodes->Item(i);
        if (!node) continue;
        created += node->NumOfCreatedDocs();
        handled += node->NumOfHandledDocs();
        completed += node->NumOfCompletedDocs();
    }
    // Despite its name, txtLastAgent shows the number of completed documents. Labels the form does
    // not have are skipped below.
    const std::pair<const char*, int32_t> values[] = {
        {"txtCreatedDocs", created}, {"txtHandledDocs", handled}, {"txtLastAgent", completed}};
    for (const auto& [name, value] : values)
        if (auto* label = form->findChild<QLabel*>(QLatin1String(name)))
            label->setText(QString::number(value));
}

void NodeSelection::refreshToolWindows() {
    auto workbook = this->workbook();
    if (!workbook) return;
    if (workbook->Tools().SelectDocumentsLoad()) {
        DocListPtr docs;
        if (!state_.selectedNodes->IsEmpty())
            docs = SelectDocuments();
        else if (state_.graph)
            docs = AllDocuments();
        // With a graph but no documents the window gets an empty list; with neither it keeps its
        // contents.
        if (docs || state_.graph)
            workbook->Tools().ShowDocuments(docs ? *docs : Workflow::DocList(), &view_, QString());
    }
    // Tested again between the windows, so that a view which has started to close in the meantime
    // does no further updates.
    if (state_.closing) return;
    if (workbook->Tools().DiffDocumentsLoad()) {
        // No value leaves the difference window as it is, while an empty list replaces its
        // contents.
        if (const std::optional<Workflow::DocList> docs =
                workbook->Difference().GetDiffDocuments(state_.workflowNumber))
            workbook->Tools().ShowDiffDocuments(*docs, &view_, ResString(kDiffTitle));
    }
    if (state_.closing) return;
    if (MarkModeChecked()) MarkEdges(SelectDocuments());
    if (workbook->Tools().FrmListLoad()) ShowTasksOrAgents();
}
