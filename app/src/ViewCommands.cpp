// The commands of a graph view's menus and toolbar, its node selection and its information panel.

#include "app/BusyCursor.h"
#include "app/Dialogs.h"
#include "app/ElementRenderer.h"
#include "app/FormBase.h"
#include "app/GraphViewWindow.h"
#include "app/MainForm.h"
#include "app/ProgramTexts.h"
#include "app/Prompt.h"
#include "app/Statistics.h"
#include "app/ViewMenuBar.h"
#include "app/Workbook.h"

#include "model/ApplicationInfo.h"
#include "model/TupelSI.h"

#include <QAction>
#include <QLabel>
#include <QToolBar>
#include <algorithm>
#include <exception>
#include <optional>

namespace {
constexpr int16_t kCtrlKey = 17;
constexpr int kDiffTitle = 6001;
constexpr int kMarkModeStatisticText = 5003;

/// Runs a command so that no failure reaches the event loop.
void Guarded(Prompt* prompt, const std::function<void()>& command) {
    try {
        command();
    } catch (const std::exception& e) {
        if (prompt) prompt->MsgBox(QString::fromUtf8(e.what()), BoxOKOnly + BoxCritical);
    }
}

/// The statistics entries by command (rows) and entity (agents, tasks, combinations); "" for none.
const char* const kStatisticEntries[4][3] = {
    {"WorkstepAgentOverview", "WorkstepTaskOverview", "WorkstepAgentTaskOverview"},
    {"SingleAgentOverview", "SingleTaskOverview", ""},
    {"SingleOneAgent", "SingleOneTask", ""},
    {"AgentOneVsOther", "TaskOneVsOther", "AgentTaskOneVsOther"}};
} // namespace

Workflow* GraphViewWindow::workflow() const {
    auto workbook = workbook_.lock();
    return workbook ? workbook->TheWorkflow(workflowNumber_) : nullptr;
}

DocListPtr GraphViewWindow::allDocuments() const {
    if (!graph_) return nullptr;
    return graph_->GetUpdatedDocs(graph_->AvailableAgents());
}

bool GraphViewWindow::checked(const char* name) const {
    QAction* item = MenuItem(QLatin1String(name));
    return item && item->isChecked();
}

void GraphViewWindow::setChecked(const char* name, const char* button, bool on) {
    if (QAction* item = MenuItem(QLatin1String(name))) item->setChecked(on);
    if (QAction* key = Button(QLatin1String(button))) key->setChecked(on);
}

void GraphViewWindow::redraw() {
    if (!drawing_ || closing_) return;
    stopAnimation();
    drawing_->ClearDrawing();
    drawStep();
}

void GraphViewWindow::stopAnimation() {
    if (!animating_) return;
    // The replay ends at its next position; waking the tick makes that now.
    if (auto graph = animatedGraph_.lock()) graph->AnimationStop();
    timerEvent_ = true;
}

// ---------------------------------------------------------------------------------------------------
// Wiring
// ---------------------------------------------------------------------------------------------------

void GraphViewWindow::wireCommands() {
    auto on = [this](const char* name, std::function<void()> command) {
        QAction* item = MenuItem(QLatin1String(name));
        if (!item) return;
        QObject::connect(item, &QAction::triggered, Form(),
                         [this, item, command = std::move(command)](bool now) {
                             // A check mark is view state that the command itself sets, not the click.
                             if (item->isCheckable()) item->setChecked(!now);
                             if (unloaded_) return;
                             auto keep = shared_from_this();
                             Guarded(services_.prompt, command);
                         });
    };
    const struct {
        const char* name;
        int16_t kind;
        int16_t entity;
    } kinds[] = {{"mnuViewWorkstepAgent", GraphModeWorkstep, ViewModeAgent},
                 {"mnuViewWorkstepTask", GraphModeWorkstep, ViewModeTask},
                 {"mnuViewWorkstepAgentTask", GraphModeWorkstep, ViewModeAgentTask},
                 {"mnuViewSingleAgent", GraphModeSingle, ViewModeAgent},
                 {"mnuViewSingleTask", GraphModeSingle, ViewModeTask},
                 {"mnuViewSingleAgentTask", GraphModeSingle, ViewModeAgentTask},
                 {"mnuViewOneAgent", GraphModeOneTask, ViewModeAgent},
                 {"mnuViewOneTask", GraphModeOneTask, ViewModeTask},
                 {"mnuViewOneAgentTask", GraphModeOneTask, ViewModeAgentTask}};
    for (const auto& k : kinds)
        on(k.name, [this, k] { changeViewKind(k.kind, k.entity, k.name); });
    on("mnuViewArrangeCircle", [this] { arrange(DrawModeCircle); });
    on("mnuViewArrangeCluster", [this] { arrange(DrawModeMatrix); });
    on("mnuViewDistance", [this] { changeDistance(); });
    on("mnuViewSelectOneAgent", [this] { selectCentre(); });
    on("mnuFilterCalculationAgent", [this] { filterAgentsOrTasks(true); });
    on("mnuFilterCalculationTasks", [this] { filterAgentsOrTasks(false); });
    on("mnuFilterCalculationHierarchy", [this] { filterHierarchy(); });
    on("mnuFilterCalculationDocuments", [this] { filterDocuments(); });
    on("mnuFilterCalculationDiffWorkflow", [this] { filterDiffWorkflow(); });
    on("mnuCalcDiffWorkflow", [this] {
        if (auto workbook = lockedWorkbook()) workbook->CalcDiffWorkflow();
    });
    on("mnuShowDiffWorkflow", [this] { showDiffWorkflow(); });
    on("mnuFilterPresentationAgent", [this] { toggleMarkMode(); });
    on("mnuFilterHide", [this] { toggleHideMode(); });
    on("mnuFilterPresentationDocument", [this] { showDocumentList(); });
    on("mnuShowTasksOrAgents", [this] { showTasksOrAgents(); });
    on("mnuExtrasNodeCaption", [this] { toggleCaption(true); });
    on("mnuExtrasEdgeCaption", [this] { toggleCaption(false); });
    on("mnuExtrasNodeInfo", [this] { toggleInfo(); });
    on("mnuStatisticWorkstepOverview", [this] { statistic(0); });
    on("mnuStatisticSingleOverview", [this] { statistic(1); });
    on("mnuStatisticSingleOneAT", [this] { statistic(2); });
    on("mnuStatisticSingleOneVersusOther", [this] { statistic(3); });
    on("mnuAnimationStart", [this] { animationStart(); });
    on("mnuAnimationPause", [this] { animationPause(); });
    on("mnuAnimationStop", [this] { animationStop(); });
    on("mnuAnimationFaster", [this] {
        if (drawing_) drawing_->AnimationSpeedFaster();
    });
    on("mnuAnimationSlower", [this] {
        if (drawing_) drawing_->AnimationSpeedSlower();
    });
    if (QToolBar* bar = Toolbar())
        QObject::connect(bar, &QToolBar::actionTriggered, Form(), [this](QAction* button) {
            if (unloaded_) return;
            auto keep = shared_from_this();
            Guarded(services_.prompt, [&] { toolbarClicked(button); });
        });
}

void GraphViewWindow::toolbarClicked(QAction* button) {
    const QString key = button ? button->objectName() : QString();
    // A two-state button toggled itself; the command sets it back from its menu item.
    const std::pair<const char*, const char*> byKey[] = {
        {"k3", "mnuViewDistance"},       {"k4", "mnuFilterPresentationDocument"},
        {"k5", "mnuShowTasksOrAgents"},  {"k6", "mnuFilterPresentationAgent"},
        {"k7", "mnuFilterHide"},         {"k8", "mnuExtrasNodeInfo"},
        {"k9", "mnuShowTasksOrAgents"},  {"k10", "mnuExtrasNodeCaption"},
        {"k11", "mnuExtrasEdgeCaption"}, {"k12", "mnuAnimationSlower"},
        {"k13", "mnuAnimationStart"},    {"k14", "mnuAnimationFaster"},
        {"k15", "mnuAnimationStop"},     {"k16", "mnuAnimationPause"}};
    if (key == QLatin1String("k1") || key == QLatin1String("k2")) {
        const bool matrix = key == QLatin1String("k1");
        arrange(matrix ? DrawModeMatrix : DrawModeCircle);
        if (unloaded_) return;
        if (QAction* k1 = Button(QStringLiteral("k1"))) k1->setVisible(!matrix);
        if (QAction* k2 = Button(QStringLiteral("k2"))) k2->setVisible(matrix);
        return;
    }
    for (const auto& [k, item] : byKey) {
        if (key != QLatin1String(k)) continue;
        QAction* action = MenuItem(QLatin1String(item));
        const char* mirrored[] = {"k6", "k7", "k8", "k10", "k11"};
        for (const char* m : mirrored)
            if (key == QLatin1String(m) && action) button->setChecked(action->isChecked());
        // The menu item runs the command, with its own guard and keep-alive.
        if (action && action->isEnabled()) action->trigger();
        return;
    }
}

// ---------------------------------------------------------------------------------------------------
// Layout: arrangement, distances, centre, view kinds
// ---------------------------------------------------------------------------------------------------

void GraphViewWindow::arrange(int16_t drawMode) {
    if (graphMode_ != GraphModeSingle) return;
    drawMode_ = drawMode;
    RefreshView();
    RefreshMenu(drawMode_);
}

void GraphViewWindow::changeDistance() {
    if (!graph_ || !services_.dialogs) return;
    ToolWindowsAside aside(lockedWorkbook());
    auto graph = graph_;
    bool changed = false;
    if (graphMode_ == GraphModeOneTask || (graphMode_ == GraphModeSingle && drawMode_ == DrawModeCircle)) {
        const std::optional<int> distance = services_.dialogs->CircleDistance(200, graph->Dist(), 4000);
        if (distance && *distance != graph->Dist()) {
            graph->SetDist(static_cast<int16_t>(std::clamp(*distance, 200, 4000)));
            changed = true;
        }
    } else {
        ClusterDistance now{graph->DistLeft(), graph->DistTop(), graph->DistMinLeft(), graph->DistMinTop()};
        if (const std::optional<ClusterDistance> d = services_.dialogs->MatrixDistance(now)) {
            auto fit = [](int v) { return static_cast<int16_t>(std::clamp(v, 0, 32767)); };
            graph->SetDistLeft(fit(d->Left));
            graph->SetDistTop(fit(d->Top));
            graph->SetDistMinLeft(fit(d->MinLeft));
            graph->SetDistMinTop(fit(d->MinTop));
            changed = true;
        }
    }
    // The dialog ran events: the view may have closed or rebuilt its graph meanwhile.
    if (changed && graph == graph_) redraw();
}

void GraphViewWindow::selectCentre() {
    if (!graph_) return;
    auto graph = graph_;
    const int16_t centre = SelectOneAgent();
    if (centre == 0 || closing_ || graph != graph_ || centre == graph->OneAgentNumber()) return;
    stopAnimation();
    graph->SetOneAgentNumber(centre);
    RefreshView();
}

void GraphViewWindow::changeViewKind(int16_t kind, int16_t entity, const char* item) {
    auto workbook = lockedWorkbook();
    if (!workbook) return;
    if (MainForm* main = pictures_.Main()) main->SetActiveWorkflow(workflowNumber_);
    QAction* action = MenuItem(QLatin1String(item));
    const QString caption = action ? action->text() : QString();
    stopAnimation();
    workbook->ChangeView(kind, entity, workflowNumber_, caption);
}

// ---------------------------------------------------------------------------------------------------
// Filters for calculation: they change the workflow and redraw all its views
// ---------------------------------------------------------------------------------------------------

void GraphViewWindow::filterAgentsOrTasks(bool agents) {
    auto workbook = lockedWorkbook();
    if (!workbook || !services_.dialogs) return;
    ToolWindowsAside aside(workbook);
    Workflow* wf = workbook->TheWorkflow(workflowNumber_);
    if (!wf) return;
    const std::optional<Workflow::ItemList> chosen =
        agents ? services_.dialogs->SelectAgents(*wf) : services_.dialogs->SelectTasks(*wf);
    // The picker ran events: the workflow may have closed meanwhile.
    wf = workbook->TheWorkflow(workflowNumber_);
    if (!chosen || !wf) return;
    auto list = std::make_shared<Workflow::ItemList>(*chosen);
    if (agents)
        wf->SetSelectedAgents(list);
    else
        wf->SetSelectedTasks(list);
    stopAnimation();
    workbook->RefreshAllViews(workflowNumber_);
}

void GraphViewWindow::filterHierarchy() {
    auto workbook = lockedWorkbook();
    if (!workbook || !services_.dialogs || !workbook->TheWorkflow(workflowNumber_)) return;
    int16_t filter = FilterCancelled;
    {
        ToolWindowsAside aside(workbook);
        filter = services_.dialogs->ChooseFilter(workbook->TheWorkflow(workflowNumber_)->AgentFilter());
    }
    Workflow* wf = workbook->TheWorkflow(workflowNumber_);
    if (filter == FilterCancelled || !wf) return;
    wf->SetAgentFilter(filter);
    stopAnimation();
    workbook->RefreshAllViews(workflowNumber_);
}

void GraphViewWindow::filterDocuments() {
    auto workbook = lockedWorkbook();
    if (!workbook || !services_.dialogs || !workbook->TheWorkflow(workflowNumber_)) return;
    ToolWindowsAside aside(workbook);
    const std::optional<Workflow::DocList> chosen =
        services_.dialogs->SelectDocuments(workbook->TheWorkflow(workflowNumber_)->AvailableDocs());
    Workflow* wf = workbook->TheWorkflow(workflowNumber_);
    if (!chosen || !wf) return;
    wf->SetSelectedDocs(&*chosen);
    stopAnimation();
    workbook->RefreshAllViews(workflowNumber_);
}

void GraphViewWindow::filterDiffWorkflow() {
    auto workbook = lockedWorkbook();
    if (!workbook) return;
    const std::optional<Workflow::DocList> docs = workbook->GetDiffDocuments(workflowNumber_);
    Workflow* wf = workbook->TheWorkflow(workflowNumber_);
    if (!docs || !wf) return;
    wf->SetSelectedDocs(&*docs);
    stopAnimation();
    workbook->RefreshAllViews(workflowNumber_);
}

void GraphViewWindow::showDiffWorkflow() {
    auto workbook = lockedWorkbook();
    if (!workbook) return;
    if (const std::optional<Workflow::DocList> docs = workbook->GetDiffDocuments(workflowNumber_))
        workbook->ShowDiffDocuments(*docs, this, ResString(kDiffTitle));
}

// ---------------------------------------------------------------------------------------------------
// Filters for presentation: marking, hiding, the lists
// ---------------------------------------------------------------------------------------------------

ToolDocListPtr GraphViewWindow::SelectDocuments() {
    if (!graph_ || !selectedNodes_ || selectedNodes_->IsEmpty()) return nullptr;
    return graph_->GetUpdatedDocs(selectedNodes_);
}

void GraphViewWindow::MarkEdges(ToolDocListPtr documents) {
    if (closing_) return;
    markedDocuments_ = documents;
    if (graph_ && drawing_) graph_->MarkEdges(*drawing_, std::move(documents));
}

void GraphViewWindow::UnselectAndUnmarkAgent() {
    markedDocuments_ = nullptr;
    if (graph_ && drawing_) graph_->UnmarkAll(*drawing_);
}

void GraphViewWindow::SetDocsSelectedMode() {
    setChecked("mnuFilterPresentationAgent", "k6", true);
}

bool GraphViewWindow::MarkModeChecked() const {
    return checked("mnuFilterPresentationAgent");
}

void GraphViewWindow::SetMarkModeChecked(bool on) {
    setChecked("mnuFilterPresentationAgent", "k6", on);
}

void GraphViewWindow::SetHideModeChecked(bool on) {
    setChecked("mnuFilterHide", "k7", on);
}

void GraphViewWindow::toggleMarkMode() {
    if (MarkModeChecked()) {
        setChecked("mnuFilterPresentationAgent", "k6", false);
        UnselectAndUnmarkAgent();
    } else {
        setChecked("mnuFilterPresentationAgent", "k6", true);
        MarkEdges(SelectDocuments());
    }
}

void GraphViewWindow::toggleHideMode() {
    SetHideModeChecked(!checked("mnuFilterHide"));
    FilterHide();
}

void GraphViewWindow::FilterHide() {
    if (closing_) return;
    const bool hide = checked("mnuFilterHide");
    SetMenuEnabled("mnuExtrasEdgeCaption", !hide);
    SetMenuEnabled("mnuExtrasNodeCaption", !hide);
    SetButtonVisible("k10", !hide);
    SetButtonVisible("k11", !hide);
    if (!graph_ || !drawing_) return;
    if (hide)
        graph_->Hide(*drawing_);
    else
        graph_->Show(*drawing_);
    model_->Changed();
}

void GraphViewWindow::showDocumentList() {
    auto workbook = lockedWorkbook();
    if (!workbook || !graph_) return;
    DocListPtr docs = selectedNodes_ && !selectedNodes_->IsEmpty() ? SelectDocuments() : allDocuments();
    workbook->ShowDocuments(docs ? *docs : Workflow::DocList(), this);
}

void GraphViewWindow::showTasksOrAgents() {
    auto workbook = lockedWorkbook();
    if (!workbook) return;
    if (!selectedNodes_ || selectedNodes_->IsEmpty() || !graph_) {
        workbook->ShowTasksOrAgents(TupelList(), viewMode_, this);
        return;
    }
    TupelListPtr items;
    if (viewMode_ == ViewModeAgent)
        items = graph_->GetUpdatedTasks(selectedNodes_);
    else if (viewMode_ == ViewModeTask)
        items = graph_->GetUpdatedAgents(selectedNodes_);
    else
        return;
    workbook->ShowTasksOrAgents(items ? *items : TupelList(), viewMode_, this);
}

// ---------------------------------------------------------------------------------------------------
// Captions and the information panel
// ---------------------------------------------------------------------------------------------------

void GraphViewWindow::toggleCaption(bool node) {
    BusyCursor busy;
    bool& on = node ? nodeCaptionOn_ : edgeCaptionOn_;
    on = !on;
    setChecked(node ? "mnuExtrasNodeCaption" : "mnuExtrasEdgeCaption", node ? "k10" : "k11", on);
    redraw();
    if (closing_ || !drawing_) return;
    if (MarkModeChecked()) MarkEdges(SelectDocuments());
    drawing_->SelectNodes(selectedNodes_.get());
    model_->Changed();
}

void GraphViewWindow::toggleInfo() {
    const bool show = !checked("mnuExtrasNodeInfo");
    setChecked("mnuExtrasNodeInfo", "k8", show);
    InfoVisible(show);
}

// ---------------------------------------------------------------------------------------------------
// Statistics
// ---------------------------------------------------------------------------------------------------

DocListPtr GraphViewWindow::statisticDocuments() {
    if (markedDocuments_) return markedDocuments_;
    if (MarkModeChecked()) {
        if (services_.prompt)
            services_.prompt->MsgBox(ResString(kMarkModeStatisticText), BoxOKOnly + BoxCritical);
        return nullptr;
    }
    return allDocuments();
}

void GraphViewWindow::statistic(int which) {
    const DocListPtr docs = statisticDocuments();
    Workflow* wf = workflow();
    if (!docs || !wf) return;
    const int column = viewMode_ == ViewModeAgent ? 0 : viewMode_ == ViewModeTask ? 1 : 2;
    const QString entry = QLatin1String(kStatisticEntries[which][column]);
    if (entry.isEmpty() || !services_.statistics) return;
    // The one-item statistics ask for their item in a dialog.
    std::optional<ToolWindowsAside> aside;
    if (which == 2) aside.emplace(lockedWorkbook());
    services_.statistics->Run(entry, *wf, *docs);
}

// ---------------------------------------------------------------------------------------------------
// Animation
// ---------------------------------------------------------------------------------------------------

void GraphViewWindow::animationStart() {
    if (!graph_ || !drawing_ || animating_) return;
    // Both stay alive through the replay whatever the nested commands do to the view.
    auto graph = graph_;
    auto drawing = drawing_;
    DocListPtr docs;
    if (graph->AnimationStatus() != AnimationStatusPaused)
        docs = markedDocuments_ ? markedDocuments_ : allDocuments();
    animatedGraph_ = graph;
    animating_ = true;
    RefreshMenu(AnimationStatusRunning);
    try {
        graph->AnimationStart(*drawing, docs);
    } catch (...) {
        animating_ = false;
        animatedGraph_.reset();
        RefreshMenu(AnimationStatusStopped);
        throw;
    }
    animating_ = false;
    animatedGraph_.reset();
    RefreshMenu(AnimationStatusStopped);
}

void GraphViewWindow::animationPause() {
    RefreshMenu(AnimationStatusPaused);
    if (auto graph = animatedGraph_.lock()) graph->AnimationPause();
}

void GraphViewWindow::animationStop() {
    if (auto graph = animatedGraph_.lock())
        graph->AnimationStop();
    else if (graph_)
        graph_->AnimationStop();
}

// ---------------------------------------------------------------------------------------------------
// Node selection
// ---------------------------------------------------------------------------------------------------

void GraphViewWindow::NodeRightClick(int16_t index, bool ctrl) {
    if (closing_ || !graph_ || !drawing_) return;
    ctrlKeyDown_ = ctrl;
    ImageElement* node = model_->Node.At(index);
    if (!node) return;
    const QString key = QString::number(index);
    const bool selected = selectedNodes_->Contains(key);
    if (selected && ctrl) {
        selectedNodes_->Remove(key);
        node->BorderStyle = 0;
    } else {
        if (!ctrl || selected) drawing_->DeselectAllNodes(selectedNodes_.get());
        if (auto wfNode = graph_->GetNode(node->Tag)) {
            selectedNodes_->Add(wfNode, key);
            node->BorderStyle = 1;
        }
    }
    model_->Changed();
    showNodeInfo();
    refreshToolWindows();
}

void GraphViewWindow::DrawingRightClick() {
    if (closing_ || !drawing_) return;
    drawing_->DeselectAllNodes(selectedNodes_.get());
    model_->Changed();
    showNodeInfo();
    refreshToolWindows();
}

void GraphViewWindow::Activated() {
    if (!closing_) refreshToolWindows();
}

void GraphViewWindow::showNodeInfo() {
    QWidget* form = Form();
    if (!form) return;
    // Each count is 16-bit; their sums over many nodes are not.
    int32_t created = 0, handled = 0, completed = 0;
    for (int i = 1; i <= selectedNodes_->Count(); ++i) {
        const auto& node = selectedNodes_->Item(i);
        if (!node) continue;
        created += node->NumOfCreatedDocs();
        handled += node->NumOfHandledDocs();
        completed += node->NumOfCompletedDocs();
    }
    const std::pair<const char*, int32_t> values[] = {
        {"txtCreatedDocs", created}, {"txtHandledDocs", handled}, {"txtLastAgent", completed}};
    for (const auto& [name, value] : values)
        if (auto* label = form->findChild<QLabel*>(QLatin1String(name)))
            label->setText(QString::number(value));
}

void GraphViewWindow::refreshToolWindows() {
    auto workbook = lockedWorkbook();
    if (!workbook) return;
    auto keep = shared_from_this();
    if (workbook->SelectDocumentsLoad()) {
        DocListPtr docs;
        if (!selectedNodes_->IsEmpty())
            docs = SelectDocuments();
        else if (graph_)
            docs = allDocuments();
        if (docs || graph_) workbook->ShowDocuments(docs ? *docs : Workflow::DocList(), this, QString());
    }
    if (closing_) return;
    if (workbook->DiffDocumentsLoad()) {
        if (const std::optional<Workflow::DocList> docs = workbook->GetDiffDocuments(workflowNumber_))
            workbook->ShowDiffDocuments(*docs, this, ResString(kDiffTitle));
    }
    if (closing_) return;
    if (MarkModeChecked()) MarkEdges(SelectDocuments());
    if (workbook->FrmListLoad()) showTasksOrAgents();
}
