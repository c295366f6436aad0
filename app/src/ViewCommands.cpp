// The commands of a graph view's menus and toolbar.

#include "app/ViewCommands.h"

#include "app/ElementRenderer.h"
#include "app/GraphViewWindow.h"
#include "app/ViewControls.h"
#include "app/ViewHost.h"
#include "app/ViewMenuBar.h"
#include "app/Workbook.h"
#include "windows/BusyCursor.h"
#include "windows/Dialogs.h"
#include "windows/Prompt.h"
#include "windows/StatisticsRunner.h"

#include "model/ApplicationInfo.h"
#include "model/Entity.h"
#include "model/GetRegString.h"
#include "model/ProgramTexts.h"
#include "model/StringHelpers.h"

#include <QAction>
#include <QDir>
#include <QFileInfo>
#include <algorithm>
#include <optional>
#include <stdexcept>
#include <vector>

namespace {
constexpr int kDiffTitle = 6001;

/// The document selections that the difference filter made, per workflow. A workflow whose
/// selection changed since (another filter) or that is gone no longer counts as filtered.
struct DiffSelection {
    // Used only as an identity to compare with; it is never followed and owns nothing.
    const Workflow* workflow;
    std::vector<bool> selected; ///< by document number - 1
};
// One list for the whole process, so all views of a workflow share the same answer about its
// difference filter. NoteDiffFilter keeps at most one entry per workflow.
std::vector<DiffSelection>& DiffSelections() {
    static std::vector<DiffSelection> selections;
    return selections;
}
// Takes a snapshot that can be compared with ==. Documents count from 1 and the vector from 0:
// with three documents of which 1 and 3 are selected, the result is {true, false, true}. A
// negative count is raised to 0 first, since the cast to size_t would turn it into a huge size.
std::vector<bool> SelectionOf(const Workflow& wf) {
    std::vector<bool> selected(static_cast<size_t>(std::max<int16_t>(0, wf.NumOfDocs())));
    for (int16_t d = 1; d <= wf.NumOfDocs(); ++d)
        selected[static_cast<size_t>(d - 1)] = wf.DocSelected(d);
    return selected;
}
constexpr int kMarkModeStatisticText = 5003;
} // namespace

// workbook_ copies the weak pointer and selection_ takes the parameter by move, so workbook_ has
// to be declared before selection_ in the class; members are initialised in declaration order. The
// animation's two callbacks hold references to controls and state, which must therefore outlive
// this object.
ViewCommands::ViewCommands(GraphViewWindow& view, const ViewServices& services,
                           std::weak_ptr<Workbook> workbook, ViewState& state, ViewControls& controls)
    : view_(view), services_(services), workbook_(workbook), state_(state), controls_(controls),
      selection_(view, std::move(workbook), state, controls),
      animation_([&controls](int16_t event) { controls.RefreshMenu(event); },
                 [&state] { state.timerEvent = true; }) {}

// Returns null once the workbook is gone. Commands keep the returned shared_ptr in a local, so the
// workbook stays alive until they finish.
std::shared_ptr<Workbook> ViewCommands::workbook() const {
    return workbook_.lock();
}

// Looks the workflow up by number on each call instead of storing a pointer. The result is a plain
// pointer without ownership: after a dialog has run events, ask again rather than reuse it.
Workflow* ViewCommands::workflow() const {
    auto workbook = workbook_.lock();
    return workbook ? workbook->TheWorkflow(state_.workflowNumber) : nullptr;
}

// Rebuilds the picture from the present state. The animation is stopped first, while the elements
// it works on are still there; then the drawing is emptied and drawn again. A view that is closing
// or has no drawing is left alone.
void ViewCommands::Redraw() {
    if (!state_.drawing || state_.closing) return;
    animation_.StopForRedraw();
    state_.drawing->ClearDrawing();
    view_.Surface().DrawStep();
}

// ---------------------------------------------------------------------------------------------------
// Layout: arrangement, distances, centre, view kinds
// ---------------------------------------------------------------------------------------------------

void ViewCommands::Arrange(int16_t drawMode) {
    // Other graph modes ignore the request and keep their draw mode.
    if (state_.graphMode != GraphModeSingle) return;
    state_.drawMode = drawMode;
    view_.RefreshView();
    view_.RefreshMenu(state_.drawMode);
}

// Same as Arrange, plus the swap of the two layout buttons. Only the button for the other layout
// stays visible: after DrawModeMatrix, k1 is hidden and k2 shown; after DrawModeCircle it is the
// reverse.
void ViewCommands::ArrangeByButton(int16_t drawMode) {
    const bool matrix = drawMode == DrawModeMatrix;
    Arrange(drawMode);
    // Arrange refreshes the view and its menu, after which the view can be unloaded; its buttons
    // must not be touched then.
    if (state_.unloaded) return;
    if (QAction* k1 = controls_.Button(QStringLiteral("k1"))) k1->setVisible(!matrix);
    if (QAction* k2 = controls_.Button(QStringLiteral("k2"))) k2->setVisible(matrix);
}

void ViewCommands::ChangeDistance() {
    if (!state_.graph || !services_.dialogs) return;
    ToolWindowsAside aside(workbook());
    // A second owner of the graph, so that it survives the dialog and can be compared with the
    // view's graph afterwards.
    auto graph = state_.graph;
    bool changed = false;
    // These layouts have a single distance; the others use the four matrix distances below.
    if (state_.graphMode == GraphModeOneTask ||
        (state_.graphMode == GraphModeSingle && state_.drawMode == DrawModeCircle)) {
        const std::optional<int> distance = services_.dialogs->CircleDistance(200, graph->Dist(), 4000);
        if (distance && *distance != graph->Dist()) {
            // The clamp repeats the limits given to the dialog, so the narrowing to int16_t can't
            // overflow whatever the dialog returns: 5000 becomes 4000.
            graph->SetDist(static_cast<int16_t>(std::clamp(*distance, 200, 4000)));
            changed = true;
        }
    } else {
        ClusterDistance now{graph->DistLeft(), graph->DistTop(), graph->DistMinLeft(), graph->DistMinTop()};
        if (const std::optional<ClusterDistance> d = services_.dialogs->MatrixDistance(now)) {
            // 32767 is the largest int16_t. A negative entry becomes 0 and 40000 becomes 32767
            // instead of wrapping to a negative distance.
            auto fit = [](int v) { return static_cast<int16_t>(std::clamp(v, 0, 32767)); };
            graph->SetDistLeft(fit(d->Left));
            graph->SetDistTop(fit(d->Top));
            graph->SetDistMinLeft(fit(d->MinLeft));
            graph->SetDistMinTop(fit(d->MinTop));
            changed = true;
        }
    }
    // The dialog ran events: the view may have closed or rebuilt its graph meanwhile.
    if (changed && graph == state_.graph) Redraw();
}

// Shows the items available for the view's entity and returns the chosen item's number. 0 means no
// choice: no workflow, no dialogs, an empty list or a cancelled picker. The picker works with
// positions from 1, which differ from item numbers: position 2 in a list of items 4, 7 and 9
// returns 7.
int16_t ViewCommands::SelectOneAgent() {
    Workflow* workflow = this->workflow();
    if (!workflow || !services_.dialogs) return 0;
    const Entity entity = state_.entity;
    const Workflow::ItemList items = entity.AvailableItems(*workflow);
    // Nothing to choose from: no picker with an empty list.
    if (items.Count() == 0) return 0;
    QStringList names;
    // names is filled in the order of items, without gaps, so that the picker's position also fits
    // items. Skipping an entry here would shift the result.
    for (int i = 1; i <= items.Count(); ++i) {
        const int16_t number = items.Item(i);
        QString name = entity.GetName(*workflow, number);
        // A combination's name has its agent and task on two lines; the picker shows one line.
        if (const qsizetype p = name.indexOf(QStringLiteral("\r\n")); p >= 0)
            name = name.left(p) + QStringLiteral(", ") + name.mid(p + 2);
        names.append(name);
    }
    const int selected = services_.dialogs->SelectOne(entity, names);
    if (selected < 1 || selected > items.Count()) return 0;
    return items.Item(selected);
}

void ViewCommands::SelectCentre() {
    if (!state_.graph) return;
    auto graph = state_.graph;
    const int16_t centre = SelectOneAgent();
    // The picker ran events, so the view may be closing or have another graph by now. Choosing the
    // present centre again also stops here and saves a rebuild.
    if (centre == 0 || state_.closing || graph != state_.graph || centre == graph->OneAgentNumber()) return;
    animation_.StopForRedraw();
    graph->SetOneAgentNumber(centre);
    view_.RefreshView();
}

// Asks the workbook to change the view to another kind and entity. item is the record's name in
// the command table; if no such menu item exists, the caption passed on is empty.
void ViewCommands::ChangeViewKind(int16_t kind, Entity entity, const char* item) {
    auto workbook = this->workbook();
    if (!workbook) return;
    if (ViewHost* host = view_.Surface().Pictures().Host()) host->SetActiveWorkflow(state_.workflowNumber);
    // The text is read before ChangeView, while this view's menu is still the one the command came
    // from.
    QAction* action = controls_.MenuItem(QLatin1String(item));
    const QString caption = action ? PlainMenuText(action->text()) : QString();
    animation_.StopForRedraw();
    workbook->ChangeView(kind, entity, state_.workflowNumber, caption);
}

// ---------------------------------------------------------------------------------------------------
// Filters for calculation: they change the workflow and redraw all its views
// ---------------------------------------------------------------------------------------------------

void ViewCommands::FilterAgentsOrTasks(bool agents) {
    // The shared_ptr holds the workbook through the picker, but not the workflow in it. That is
    // why wf is looked up twice and tested again before it is changed.
    auto workbook = this->workbook();
    if (!workbook || !services_.dialogs) return;
    ToolWindowsAside aside(workbook);
    Workflow* wf = workbook->TheWorkflow(state_.workflowNumber);
    if (!wf) return;
    const std::optional<Workflow::ItemList> chosen =
        agents ? services_.dialogs->SelectAgents(*wf) : services_.dialogs->SelectTasks(*wf);
    // The picker ran events: the workflow may have closed meanwhile.
    wf = workbook->TheWorkflow(state_.workflowNumber);
    if (!chosen || !wf) return;
    auto list = std::make_shared<Workflow::ItemList>(*chosen);
    if (agents)
        wf->SetSelectedAgents(list);
    else
        wf->SetSelectedTasks(list);
    animation_.StopForRedraw();
    workbook->RefreshAllViews(state_.workflowNumber);
}

// Here the tool windows are aside only while the dialog is open: the inner block ends their
// bracket before the views are refreshed. FilterCancelled is the starting value, so just a real
// choice changes the workflow.
void ViewCommands::FilterHierarchy() {
    auto workbook = this->workbook();
    if (!workbook || !services_.dialogs || !workbook->TheWorkflow(state_.workflowNumber)) return;
    int16_t filter = FilterCancelled;
    {
        ToolWindowsAside aside(workbook);
        filter = services_.dialogs->ChooseFilter(workbook->TheWorkflow(state_.workflowNumber)->AgentFilter());
    }
    Workflow* wf = workbook->TheWorkflow(state_.workflowNumber);
    if (filter == FilterCancelled || !wf) return;
    wf->SetAgentFilter(filter);
    animation_.StopForRedraw();
    workbook->RefreshAllViews(state_.workflowNumber);
}

void ViewCommands::FilterDocuments() {
    auto workbook = this->workbook();
    if (!workbook || !services_.dialogs || !workbook->TheWorkflow(state_.workflowNumber)) return;
    ToolWindowsAside aside(workbook);
    const std::optional<Workflow::DocList> chosen =
        services_.dialogs->SelectDocuments(workbook->TheWorkflow(state_.workflowNumber)->AvailableDocs());
    Workflow* wf = workbook->TheWorkflow(state_.workflowNumber);
    if (!chosen || !wf) return;
    wf->SetSelectedDocs(&*chosen);
    // Needed even when the same documents are chosen by hand: DiffFilterInForce compares
    // selections only and would go on reporting the difference filter.
    ForgetDiffFilter(*wf);
    animation_.StopForRedraw();
    workbook->RefreshAllViews(state_.workflowNumber);
}

// Builds one "text|pattern" entry of a file dialog's filter. "Image (*.png)" with "*.png" gives
// "Image|*.png"; a text without the bracketed pattern is only trimmed.
QString FilterPair(const QString& text, const QString& pattern) {
    QString shown = text.trimmed();
    // The dialog adds the pattern itself; a text that names it already would show it twice.
    const QString named = QStringLiteral("(") + pattern + u')';
    if (shown.endsWith(named, Qt::CaseInsensitive)) shown = shown.chopped(named.size()).trimmed();
    return shown + u'|' + pattern;
}

// Call this after the selection has been set, because it records the selection as it is now. An
// older entry of the same workflow is replaced.
void NoteDiffFilter(const Workflow& wf) {
    std::vector<DiffSelection>& all = DiffSelections();
    std::erase_if(all, [&](const DiffSelection& s) { return s.workflow == &wf; });
    all.push_back({&wf, SelectionOf(wf)});
}

// True while the selection still equals the one that was noted. The first mismatch deletes the
// entry, so the question has a side effect: if {1,0,1} was noted and the selection is found as
// {1,1,1}, the answer stays false even when {1,0,1} is later selected again.
bool DiffFilterInForce(const Workflow& wf) {
    std::vector<DiffSelection>& all = DiffSelections();
    const auto it =
        std::find_if(all.begin(), all.end(), [&](const DiffSelection& s) { return s.workflow == &wf; });
    if (it == all.end()) return false;
    if (it->selected == SelectionOf(wf)) return true;
    all.erase(it);
    return false;
}

void ForgetDiffFilter(const Workflow& wf) {
    std::erase_if(DiffSelections(), [&](const DiffSelection& s) { return s.workflow == &wf; });
}

void ViewCommands::FilterDiffWorkflow() {
    auto workbook = this->workbook();
    if (!workbook) return;
    const std::optional<Workflow::DocList> docs =
        workbook->Difference().GetDiffDocuments(state_.workflowNumber);
    // Fetched after GetDiffDocuments, so that no workflow pointer is held across that call.
    Workflow* wf = workbook->TheWorkflow(state_.workflowNumber);
    if (!docs || !wf) return;
    wf->SetSelectedDocs(&*docs);
    NoteDiffFilter(*wf);
    animation_.StopForRedraw();
    workbook->RefreshAllViews(state_.workflowNumber);
}

void ViewCommands::CalcDiffWorkflow() {
    if (auto workbook = this->workbook()) workbook->Difference().CalcDiffWorkflow();
}

void ViewCommands::ShowDiffWorkflow() {
    auto workbook = this->workbook();
    if (!workbook) return;
    // Only lists the difference documents; unlike FilterDiffWorkflow it leaves the workflow's
    // selection as it is.
    if (const std::optional<Workflow::DocList> docs =
            workbook->Difference().GetDiffDocuments(state_.workflowNumber))
        workbook->Tools().ShowDiffDocuments(*docs, &view_, ResString(kDiffTitle));
}

// ---------------------------------------------------------------------------------------------------
// Filters for presentation, captions and the information panel
// ---------------------------------------------------------------------------------------------------

void ViewCommands::ToggleMarkMode() {
    // The mark is set before the work in both branches, so that code asking MarkModeChecked during
    // the marking or unmarking sees the new mode.
    if (selection_.MarkModeChecked()) {
        selection_.SetMarkModeChecked(false);
        selection_.UnselectAndUnmarkAgent();
    } else {
        selection_.SetMarkModeChecked(true);
        selection_.MarkEdges(selection_.SelectDocuments());
    }
}

void ViewCommands::ToggleHideMode() {
    // Reads the old mark from the menu item and passes on its opposite. This relies on the click
    // handler having put the mark back before the command runs.
    selection_.SetHideModeChecked(!controls_.Checked("mnuFilterHide"));
    selection_.FilterHide();
}

void ViewCommands::ToggleCaption(bool node) {
    BusyCursor busy;
    // The flag in the view state decides, and the menu item and button follow it. Being a
    // reference, it changes the state directly, which has to happen before Redraw draws the
    // captions.
    bool& on = node ? state_.nodeCaptionOn : state_.edgeCaptionOn;
    on = !on;
    controls_.SetChecked(node ? "mnuExtrasNodeCaption" : "mnuExtrasEdgeCaption", node ? "k10" : "k11", on);
    Redraw();
    if (state_.closing || !state_.drawing) return;
    // Redraw has cleared the drawing, so marked edges and selected nodes are applied again to the
    // new one.
    if (selection_.MarkModeChecked()) selection_.MarkEdges(selection_.SelectDocuments());
    state_.drawing->SelectNodes(state_.selectedNodes.get());
    state_.model->Changed();
}

void ViewCommands::ToggleInfo() {
    const bool show = !controls_.Checked("mnuExtrasNodeInfo");
    controls_.SetChecked("mnuExtrasNodeInfo", "k8", show);
    view_.Surface().InfoVisible(show);
}

// ---------------------------------------------------------------------------------------------------
// Statistics
// ---------------------------------------------------------------------------------------------------

DocListPtr ViewCommands::statisticDocuments() {
    // Marked documents come first. Mark mode without any marked documents is refused with a
    // message and null, instead of quietly counting all documents; only with mark mode off are all
    // of them used.
    if (state_.markedDocuments) return state_.markedDocuments;
    if (selection_.MarkModeChecked()) {
        if (services_.prompt)
            services_.prompt->MsgBox(ResString(kMarkModeStatisticText), BoxOKOnly + BoxCritical);
        return nullptr;
    }
    return selection_.AllDocuments();
}

void ViewCommands::Statistic(StatisticCommand command) {
    const DocListPtr docs = statisticDocuments();
    Workflow* wf = workflow();
    if (!docs || !wf || !services_.statistics) return;
    // The one-item statistics ask for their item in a dialog.
    std::optional<ToolWindowsAside> aside;
    if (command == StatisticCommand::SingleOneItem) aside.emplace(workbook());
    // The item picker runs events; the statistic finds the workflow again after it.
    const WorkflowLookUp again = [workbook = workbook_, number = state_.workflowNumber]() -> Workflow* {
        const auto now = workbook.lock();
        return now ? now->TheWorkflow(number) : nullptr;
    };
    services_.statistics->Run(StatisticRequest{command, state_.entity}, *wf, *docs, again);
}

// ---------------------------------------------------------------------------------------------------
// Animation
// ---------------------------------------------------------------------------------------------------

void ViewCommands::AnimationStart() {
    if (!state_.graph || !state_.drawing || animation_.Running()) return;
    DocListPtr docs;
    // A paused animation is started with a null document list; any other start gets the marked
    // documents, or all of them if none are marked.
    if (state_.graph->AnimationStatus() != AnimationStatusPaused)
        docs = state_.markedDocuments ? state_.markedDocuments : selection_.AllDocuments();
    animation_.Start(state_.graph, state_.drawing, std::move(docs));
}

void ViewCommands::AnimationPause() {
    animation_.Pause();
}

void ViewCommands::AnimationStop() {
    animation_.Stop(state_.graph.get());
}

void ViewCommands::AnimationFaster() {
    if (state_.drawing) state_.drawing->AnimationSpeedFaster();
}

void ViewCommands::AnimationSlower() {
    if (state_.drawing) state_.drawing->AnimationSpeedSlower();
}

// ---------------------------------------------------------------------------------------------------
// Commands that lead elsewhere: the workbook's and the main window's
// ---------------------------------------------------------------------------------------------------

void ViewCommands::SaveDrawing() {
    ElementRenderer* pic = view_.Surface().Pic();
    if (!pic || !services_.files) return;
    const QString title =
        state_.caption.trimmed().isEmpty() ? ResString(DrawingTexts::DefaultName) : state_.caption;
    // The two filter entries are joined by another bar, giving text|*.png|text|*.svg. A stored
    // folder that is empty or no longer exists is replaced by the home directory.
    FileRequest request;
    request.save = true;
    request.title = ResString(DrawingTexts::SaveTitle);
    request.filter = FilterPair(ResString(DrawingTexts::PngFilter), QStringLiteral("*.png")) + u'|' +
                     FilterPair(ResString(DrawingTexts::SvgFilter), QStringLiteral("*.svg"));
    request.defaultExt = QStringLiteral("png");
    request.fileName = DrawingPicture::ProposedFileName(title, QStringLiteral("png"));
    request.folder = GetRegString(RegApplication, RegSectionApplicationInfo, QStringLiteral("SavePathName"),
                                  ApplicationInfo::DefaultSavePath());
    if (request.folder.isEmpty() || !QDir(request.folder).exists()) request.folder = QDir::homePath();
    QString file;
    {
        ToolWindowsAside aside(workbook());
        file = services_.files->Run(request);
    }
    if (file.isEmpty()) return;
    // A name without a picture's extension becomes a PNG; ".svg" makes a drawing of lines.
    const QString suffix = QFileInfo(file).suffix().toLower();
    // The test ignores case, so "plan.SVG" stays as it is, while "plan" becomes "plan.png" and
    // "plan.jpg" becomes "plan.jpg.png".
    if (suffix != QLatin1String("png") && suffix != QLatin1String("svg")) file += QStringLiteral(".png");
    // The dialog ran events: the view may be gone.
    pic = view_.Surface().Pic();
    if (!pic || state_.closing) return;
    BusyCursor busy;
    QString error;
    // A failed save leaves by exception with the picture's own error text, so the status message
    // below appears only after success.
    if (!pic->Picture().Save(file, &error, [](int id) { return ResString(id); }))
        throw std::runtime_error(error.toStdString());
    if (ViewHost* host = view_.Surface().Pictures().Host())
        host->SetStatusText(ResString(DrawingTexts::Saved).arg(DisplayText(file)));
}

void ViewCommands::CloseWorkflow() {
    if (auto workbook = this->workbook()) workbook->CloseWorkflow(state_.workflowNumber);
}

// Calls a main window command through the view's host, and does nothing without one. command must
// not be null.
void ViewCommands::Forward(void (ViewHost::*command)(), bool aside) {
    ViewHost* host = view_.Surface().Pictures().Host();
    if (!host) return;
    // Declared outside the if so that the bracket, when wanted, lasts until the host's command has
    // returned.
    std::optional<ToolWindowsAside> bracket;
    if (aside) bracket.emplace(workbook());
    (host->*command)();
}
