// Every command of both menu bars and the toolbar, once: menu item, texts, keys, menu-state rows,
// toolbar buttons with their pictures, and the handlers of the view and of the main window.

#include "app/ViewCommandTable.h"

#include "app/ElementRenderer.h"
#include "app/GraphViewWindow.h"
#include "app/ToolbarIcons.h"
#include "app/ViewForm.h"
#include "app/ViewHost.h"
#include "app/ViewMenuBar.h"
#include "model/Entity.h"

#include <QAction>
#include <QMdiArea>
#include <QToolBar>
#include <cstring>

namespace {
using enum ItemShape;
using enum ItemHome;

/// A command of the view with fixed arguments.
template <auto Command, auto... Args> void Run(GraphViewWindow& view, const ViewCommandRecord&) {
    (view.Commands().*Command)(Args...);
}

/// A command of the view's node selection.
template <auto Command> void OnSelection(GraphViewWindow& view, const ViewCommandRecord&) {
    (view.Commands().Selection().*Command)();
}

/// The main window's command of the record, run through the view's host.
void Forward(GraphViewWindow& view, const ViewCommandRecord& self) {
    // self.host must be set here, because ViewCommands::Forward calls through it without a test.
    // ViewHandlerOf keeps this rule: it hands out this function only for records whose host is
    // non-null. The aside flag decides whether a ToolWindowsAside object brackets the call.
    view.Commands().Forward(self.host, self.aside);
}

// The arrangement is a template argument because a handler receives just the view and its record.
// The command acts on the host's whole MDI area, so it reaches beyond the view it was chosen in.
// Without a host or an MDI area it does nothing.
template <Arrangement How> void ArrangeWindows(GraphViewWindow& view, const ViewCommandRecord&) {
    if (ViewHost* host = view.Surface().Pictures().Host())
        if (QMdiArea* area = host->MdiArea()) ArrangeSubWindows(*area, How);
}

/// A zoom command from the menu does what its key does on the drawing.
template <int Kind> void ZoomDrawing(GraphViewWindow& view, const ViewCommandRecord&) {
    ElementRenderer* pic = view.Surface().Pic();
    if (!pic) return;
    // The position in this list is the only link between menu item and zoom action. The table uses
    // 0 for mnuViewZoomIn, 1 for mnuViewZoomOut, 2 for mnuViewZoomActual and 3 for mnuViewZoomFit,
    // so ZoomActions must keep that order; after a reordering the items would quietly run each
    // other's action.
    const QList<QAction*> keys = pic->ZoomActions();
    // A list that is too short makes the command do nothing: with three actions, mnuViewZoomFit
    // tests 3 < 3 and stops.
    if (Kind < keys.size()) keys[Kind]->trigger();
}

/// The view items: this view becomes one of the record's kind.
void OpenKind(GraphViewWindow& view, const ViewCommandRecord& self) {
    // The name goes along so that ChangeViewKind can find the menu item again and take its visible
    // text as the caption it passes on.
    view.Commands().ChangeViewKind(self.graphKind, self.entity, self.name);
}

// clang-format off
const ViewCommandRecord kRecords[] = {
    {.name = "mnuFile", .text = 1801, .home = Both, .stateIndex = 1},
    {.name = "mnuFileDatabaseOpen", .parent = "mnuFile", .text = 1804, .home = Both, .stateIndex = 3,
     .host = &ViewHost::mnuFileDatabaseOpen_Click, .aside = true, .key = QKeySequence::Open},
    {.name = "mnuFileDatabaseClose", .parent = "mnuFile", .text = 1805, .home = Both, .stateIndex = 4,
     .run = Run<&ViewCommands::CloseWorkflow>, .host = &ViewHost::mnuFileDatabaseClose_Click,
     .key = QKeySequence::Close},
    {.name = "mnu2", .parent = "mnuFile", .shape = Separator, .home = Both},
    {.name = "mnuFileLoad", .parent = "mnuFile", .text = 1812, .home = Both, .host = &ViewHost::mnuFileLoad_Click,
     .aside = true},
    {.name = "mnuFileSave", .parent = "mnuFile", .text = 1811, .home = Both, .host = &ViewHost::mnuFileSave_Click,
     .aside = true, .key = QKeySequence::Save},
    // The usual key of saving something as another file.
    {.name = "mnuFileSaveDrawing", .parent = "mnuFile", .text = 7100, .run = Run<&ViewCommands::SaveDrawing>,
     .ownKey = Qt::CTRL | Qt::SHIFT | Qt::Key_S},
    {.name = "mnu3", .parent = "mnuFile", .shape = Separator, .home = Both},
    {.name = "mnuFileOpenWithSettings", .parent = "mnuFile", .text = 1814, .home = Both,
     .host = &ViewHost::mnuFileOpenWithSettings_Click, .aside = true},
    {.name = "mnuFileSaveSettings", .parent = "mnuFile", .text = 1813, .home = Both,
     .host = &ViewHost::mnuFileSaveSettings_Click, .aside = true},
    {.name = "mnu1", .parent = "mnuFile", .shape = Separator, .home = Both},
    {.name = "mnuExtrasOptions", .parent = "mnuFile", .text = 1810, .home = Both, .stateIndex = 29,
     .host = &ViewHost::mnuExtrasOptions_Click, .aside = true},
    {.name = "mnu4", .parent = "mnuFile", .shape = Separator, .home = MainOnly},
    {.name = "mnuExit", .parent = "mnuFile", .text = 1825, .home = MainOnly, .host = &ViewHost::mnuExit_Click,
     .ownKey = Qt::CTRL | Qt::Key_Q},

    {.name = "mnuView", .text = 1806, .home = Both, .stateIndex = 11},
    {.name = "mnuViewWorkstepAgent", .parent = "mnuView", .text = 1807, .home = Both, .stateIndex = 12,
     .graphKind = GraphModeWorkstep, .entity = Entity::Agent},
    {.name = "mnuViewWorkstepTask", .parent = "mnuView", .text = 1808, .home = Both, .stateIndex = 13,
     .graphKind = GraphModeWorkstep, .entity = Entity::Task},
    {.name = "mnuViewWorkstepAgentTask", .parent = "mnuView", .text = 1817, .home = Both, .stateIndex = 9,
     .graphKind = GraphModeWorkstep, .entity = Entity::AgentTask},
    {.name = "mnuView3", .parent = "mnuView", .shape = Separator, .home = Both, .mainName = "mnuView1"},
    {.name = "mnuViewSingleAgent", .parent = "mnuView", .text = 1815, .home = Both, .stateIndex = 14,
     .graphKind = GraphModeSingle, .entity = Entity::Agent},
    {.name = "mnuViewSingleTask", .parent = "mnuView", .text = 1816, .home = Both, .stateIndex = 15,
     .graphKind = GraphModeSingle, .entity = Entity::Task},
    {.name = "mnuViewSingleAgentTask", .parent = "mnuView", .text = 1818, .home = Both, .stateIndex = 10,
     .graphKind = GraphModeSingle, .entity = Entity::AgentTask},
    {.name = "mnuView2", .parent = "mnuView", .shape = Separator, .home = Both},
    {.name = "mnuViewOneAgent", .parent = "mnuView", .text = 1819, .home = Both, .stateIndex = 40,
     .graphKind = GraphModeOneTask, .entity = Entity::Agent},
    {.name = "mnuViewOneTask", .parent = "mnuView", .text = 1820, .home = Both, .stateIndex = 41,
     .graphKind = GraphModeOneTask, .entity = Entity::Task},
    {.name = "mnuViewOneAgentTask", .parent = "mnuView", .text = 1821, .home = Both, .stateIndex = 42,
     .graphKind = GraphModeOneTask, .entity = Entity::AgentTask},
    {.name = "mnuView1", .parent = "mnuView", .shape = Separator},
    {.name = "mnuViewArrange", .parent = "mnuView", .text = 1920, .shape = Submenu, .stateIndex = 33},
    {.name = "mnuViewArrangeCircle", .parent = "mnuViewArrange", .text = 1921, .stateIndex = 23,
     .buttons = {{.number = 2, .stateIndex = 2, .click = Run<&ViewCommands::ArrangeByButton, DrawModeCircle>,
                  .icon = ToolbarIcons::Circle}},
     .run = Run<&ViewCommands::Arrange, DrawModeCircle>},
    {.name = "mnuViewArrangeCluster", .parent = "mnuViewArrange", .text = 1922, .stateIndex = 24,
     .buttons = {{.number = 1, .stateIndex = 1, .click = Run<&ViewCommands::ArrangeByButton, DrawModeMatrix>,
                  .icon = ToolbarIcons::Matrix}},
     .run = Run<&ViewCommands::Arrange, DrawModeMatrix>},
    {.name = "mnuViewDistance", .parent = "mnuView", .text = 1923,
     .buttons = {{.number = 3, .icon = ToolbarIcons::Distance}}, .run = Run<&ViewCommands::ChangeDistance>},
    {.name = "mnuView4", .parent = "mnuView", .shape = Separator},
    {.name = "mnuViewZoomIn", .parent = "mnuView", .text = 7470, .run = ZoomDrawing<0>},
    {.name = "mnuViewZoomOut", .parent = "mnuView", .text = 7471, .run = ZoomDrawing<1>},
    {.name = "mnuViewZoomActual", .parent = "mnuView", .text = 7472, .run = ZoomDrawing<2>},
    {.name = "mnuViewZoomFit", .parent = "mnuView", .text = 7473, .run = ZoomDrawing<3>},

    {.name = "mnuFilter", .text = 1901, .stateIndex = 16},
    {.name = "mnuFilterCalculation", .parent = "mnuFilter", .text = 1902, .shape = Submenu},
    {.name = "mnuFilterCalculationHierarchy", .parent = "mnuFilterCalculation", .text = 1964, .taskText = 1932,
     .stepText = 2000, .stateIndex = 17, .run = Run<&ViewCommands::FilterHierarchy>},
    {.name = "mnuFilterCalculationAgent", .parent = "mnuFilterCalculation", .text = 1918, .stateIndex = 18,
     .run = Run<&ViewCommands::FilterAgentsOrTasks, true>},
    {.name = "mnuFilterCalculationTasks", .parent = "mnuFilterCalculation", .text = 1914, .stateIndex = 34,
     .run = Run<&ViewCommands::FilterAgentsOrTasks, false>},
    {.name = "mnuFilterCalculationDocuments", .parent = "mnuFilterCalculation", .text = 1924,
     .run = Run<&ViewCommands::FilterDocuments>},
    {.name = "mnuFilterCalculationDiffWorkflow", .parent = "mnuFilterCalculation", .text = 1915, .stateIndex = 22,
     .run = Run<&ViewCommands::FilterDiffWorkflow>},
    {.name = "mnuFilter2", .parent = "mnuFilterCalculation", .shape = Separator},
    {.name = "mnuViewSelectOneAgent", .parent = "mnuFilterCalculation", .text = 1974, .taskText = 1942,
     .stepText = 2010, .stateIndex = 43, .run = Run<&ViewCommands::SelectCentre>},
    {.name = "mnuFilterPresentation", .parent = "mnuFilter", .text = 1903, .shape = Submenu},
    {.name = "mnuFilterPresentationDocument", .parent = "mnuFilterPresentation", .text = 1904, .stateIndex = 19,
     .buttons = {{.number = 4, .icon = ToolbarIcons::Documents, .separatorBefore = true}},
     .run = OnSelection<&NodeSelection::ShowDocumentList>},
    {.name = "mnuShowTasksOrAgents", .parent = "mnuFilterPresentation", .text = 1969, .taskText = 1937,
     .stepText = 2005, .stateIndex = 35,
     .buttons = {{.number = 5, .stateIndex = 5, .icon = ToolbarIcons::List},
                 {.number = 9, .stateIndex = 9, .icon = ToolbarIcons::Agent}},
     .run = OnSelection<&NodeSelection::ShowTasksOrAgents>},
    {.name = "mnuFilter1", .parent = "mnuFilter", .shape = Separator},
    {.name = "mnuFilterPresentationAgent", .parent = "mnuFilter", .text = 1906, .shape = Checkable,
     .buttons = {{.number = 6, .twoState = true, .icon = ToolbarIcons::MarkedDocuments}},
     .run = Run<&ViewCommands::ToggleMarkMode>},
    {.name = "mnuFilterHide", .parent = "mnuFilter", .text = 1905, .shape = Checkable,
     .buttons = {{.number = 7, .twoState = true, .icon = ToolbarIcons::Hide}},
     .run = Run<&ViewCommands::ToggleHideMode>},

    {.name = "mnuExtras", .text = 1809, .home = Both, .stateIndex = 26, .hiddenInMain = true},
    {.name = "mnuExtrasNodeCaption", .parent = "mnuExtras", .text = 1968, .taskText = 1936, .stepText = 2004,
     .shape = Checkable, .stateIndex = 27,
     .buttons = {{.number = 10, .twoState = true, .icon = ToolbarIcons::NodeCaption, .separatorBefore = true}},
     .run = Run<&ViewCommands::ToggleCaption, true>},
    {.name = "mnuExtrasEdgeCaption", .parent = "mnuExtras", .text = 1907, .shape = Checkable, .stateIndex = 28,
     .buttons = {{.number = 11, .twoState = true, .icon = ToolbarIcons::EdgeCaption}},
     .run = Run<&ViewCommands::ToggleCaption, false>},
    {.name = "mnuExtrasNodeInfo", .parent = "mnuExtras", .text = 1973, .taskText = 1941, .stepText = 2009,
     .shape = Checkable, .buttons = {{.number = 8, .twoState = true, .icon = ToolbarIcons::Information}},
     .run = Run<&ViewCommands::ToggleInfo>},
    {.name = "mnuStatistic", .parent = "mnuExtras", .text = 1908, .shape = Submenu, .stateIndex = 25},
    {.name = "mnuStatisticWorkstepOverview", .parent = "mnuStatistic", .text = 1919, .stateIndex = 36,
     .run = Run<&ViewCommands::Statistic, StatisticCommand::WorkstepOverview>},
    {.name = "mnuStatisticSingleOverview", .parent = "mnuStatistic", .text = 1972, .taskText = 1940,
     .stepText = 2008, .stateIndex = 37, .run = Run<&ViewCommands::Statistic, StatisticCommand::SingleOverview>},
    {.name = "mnuStatisticSingleOneAT", .parent = "mnuStatistic", .text = 1970, .taskText = 1938,
     .stepText = 2006, .stateIndex = 38, .run = Run<&ViewCommands::Statistic, StatisticCommand::SingleOneItem>},
    {.name = "mnuStatisticSingleOneVersusOther", .parent = "mnuStatistic", .text = 1971, .taskText = 1939,
     .stepText = 2007, .stateIndex = 39, .run = Run<&ViewCommands::Statistic, StatisticCommand::OneVersusOther>},
    {.name = "mnuAnimation", .parent = "mnuExtras", .text = 1925, .shape = Submenu},
    {.name = "mnuAnimationStart", .parent = "mnuAnimation", .text = 1926, .stateIndex = 44,
     .buttons = {{.number = 13, .stateIndex = 12, .icon = ToolbarIcons::Start}},
     .run = Run<&ViewCommands::AnimationStart>},
    {.name = "mnuAnimationStop", .parent = "mnuAnimation", .text = 1927, .stateIndex = 45,
     .buttons = {{.number = 15, .stateIndex = 13, .icon = ToolbarIcons::Stop}},
     .run = Run<&ViewCommands::AnimationStop>},
    {.name = "mnuAnimationPause", .parent = "mnuAnimation", .text = 1928, .stateIndex = 46,
     .buttons = {{.number = 16, .stateIndex = 14, .icon = ToolbarIcons::Pause}},
     .run = Run<&ViewCommands::AnimationPause>},
    {.name = "mnuAnimationFaster", .parent = "mnuAnimation", .text = 1929, .stateIndex = 48,
     .buttons = {{.number = 14, .stateIndex = 16, .icon = ToolbarIcons::Faster}},
     .run = Run<&ViewCommands::AnimationFaster>},
    {.name = "mnuAnimationSlower", .parent = "mnuAnimation", .text = 1930, .stateIndex = 47,
     .buttons = {{.number = 12, .stateIndex = 15, .icon = ToolbarIcons::Slower, .separatorBefore = true}},
     .run = Run<&ViewCommands::AnimationSlower>},
    {.name = "mnuExtras2", .parent = "mnuExtras", .shape = Separator},
    {.name = "mnuCalcDiffWorkflow", .parent = "mnuExtras", .text = 1916, .stateIndex = 31,
     .run = Run<&ViewCommands::CalcDiffWorkflow>},
    {.name = "mnuShowDiffWorkflow", .parent = "mnuExtras", .text = 1917, .stateIndex = 32,
     .run = Run<&ViewCommands::ShowDiffWorkflow>},

    {.name = "mnuWindow", .text = 1909, .stateIndex = 30},
    {.name = "mnuWindowCascade", .parent = "mnuWindow", .text = 1910, .run = ArrangeWindows<Arrangement::Cascade>},
    {.name = "mnuWindowTileHorizontal", .parent = "mnuWindow", .text = 1911,
     .run = ArrangeWindows<Arrangement::TileHorizontal>},
    {.name = "mnuWindowTileVertical", .parent = "mnuWindow", .text = 1912,
     .run = ArrangeWindows<Arrangement::TileVertical>},
    {.name = "mnuWindowArangeIcon", .parent = "mnuWindow", .text = 1913,
     .run = ArrangeWindows<Arrangement::ArrangeIcons>},

    {.name = "mnuDebug", .text = 7707, .home = MainOnly, .hiddenInMain = true},

    {.name = "mnuHelp", .text = 1822, .home = Both},
    {.name = "mnuOnlineHelp", .parent = "mnuHelp", .text = 1824, .home = Both,
     .host = &ViewHost::mnuOnlineHelp_Click},
    {.name = "mnuAbout", .parent = "mnuHelp", .text = 1823, .home = Both, .host = &ViewHost::mnuAbout_Click},
};
// clang-format on

/// The record and button of toolbar key `key`; nullptr for none.
const ViewCommandRecord* RecordOfButton(const QString& key, const ViewButton** button) {
    // A key is "k" followed by the button's number. "k9", for example, is found at
    // mnuShowTasksOrAgents, which owns both k5 and k9; because a record can have several buttons,
    // the matching one is returned separately. The first match wins, so a number must not be used
    // twice in the table. Entries without a positive number are skipped and can't be reached by
    // any key.
    for (const ViewCommandRecord& record : kRecords)
        for (const ViewButton& b : record.buttons)
            if (b.number > 0 && key == QStringLiteral("k%1").arg(b.number)) {
                *button = &b;
                return &record;
            }
    // On a miss *button is left as the caller set it, so the returned record is what tells a hit
    // from a miss.
    return nullptr;
}

/// A click on a toolbar button: its own handler, or its menu item's command when that is enabled.
void ButtonClicked(GraphViewWindow& view, QAction* clicked) {
    // Starts as null because RecordOfButton writes it only when it finds a button.
    const ViewButton* button = nullptr;
    // A null action is looked up under an empty name. That matches nothing, since each key begins
    // with "k", and the function ends at the next test.
    const ViewCommandRecord* record = RecordOfButton(clicked ? clicked->objectName() : QString(), &button);
    if (!record) return;
    // A button with its own handler bypasses the menu item, including the item's enabled state. In
    // the table these are k1 and k2, which call ArrangeByButton because they also have to swap
    // their visibility.
    if (button->click) {
        button->click(view, *record);
        return;
    }
    // From here the menu item is in charge, and a disabled item means that nothing runs. Take k10
    // with the caption off: Qt has already checked the button, the line below unchecks it to match
    // the item, and the triggered ToggleCaption then sets the new mark for item and button
    // together. Without the step back, a click on a button whose item is disabled would leave the
    // button showing a state that was never set.
    QAction* item = view.Controls().MenuItem(QLatin1String(record->name));
    // A two-state button toggled itself; the command sets it back from its menu item.
    if (button->twoState && item) clicked->setChecked(item->isChecked());
    // The menu item runs the command, inside its own guard.
    if (item && item->isEnabled()) item->trigger();
}
} // namespace

// The span refers to the static table, so the records and pointers to them stay valid until the
// program ends. Each parent stands above its children in the table, so one pass in order meets a
// menu before its entries. Keep that order when adding records.
std::span<const ViewCommandRecord> ViewCommandRecords() {
    return kRecords;
}

// Searches by record name, comparing text rather than pointers, and returns nullptr for an unknown
// name. The name must not be null, since strcmp reads it. mainName isn't searched: "mnuView1"
// finds the separator record with that name and not mnuView3, which only carries it as its
// mainName.
const ViewCommandRecord* FindViewCommand(const char* name) {
    for (const ViewCommandRecord& record : kRecords)
        if (std::strcmp(record.name, name) == 0) return &record;
    return nullptr;
}

// taskText is the switch between one text and three. With 0 the entity doesn't matter: mnuFile
// gives 1801 for each view. Otherwise the entity picks among the three ids, which for
// mnuExtrasNodeCaption are 1968, 1936 and 2004. A record that sets taskText therefore needs
// stepText as well.
int TextIdFor(const ViewCommandRecord& record, Entity entity) {
    if (record.taskText == 0) return record.text;
    return entity.Pick(record.text, record.taskText, record.stepText);
}

// The order of the tests is the rule of precedence. mnuFileDatabaseClose has both run and host: in
// a view, run wins and CloseWorkflow is called, while host is there for the main window. Putting
// the host test first would send the view's command through Forward instead.
ViewHandler ViewHandlerOf(const ViewCommandRecord& record) {
    if (record.run) return record.run;
    if (record.graphKind != 0) return OpenKind;
    if (record.host) return Forward;
    // Separators, submenus and menu headings end here. WireViewCommands takes nullptr as the sign
    // to leave the item unconnected.
    return nullptr;
}

// A run handler doesn't count, because it needs a view to act on. mnuFile has home Both but
// neither host nor graphKind, so it gives false; mnuExit gives true through its host and
// mnuViewOneTask through its graphKind.
bool RunsInMainWindow(const ViewCommandRecord& record) {
    return record.home != ItemHome::ViewOnly && (record.host || record.graphKind != 0);
}

// Connects the menu items and the toolbar of one view. Call it after the menu and toolbar have
// been built, since missing items are skipped without notice, and once per view: a second call
// would connect a second handler, so each click would run its command twice and a toggle would
// cancel itself. The view must already be owned by a shared_ptr, otherwise the weak pointer below
// is empty and no command runs.
void WireViewCommands(GraphViewWindow& view) {
    // The form is the context object of the connections, so Qt drops them when the form is
    // destroyed. Without a form nothing is connected.
    QWidget* form = view.State().form.data();
    if (!form) return;
    // The window's widget may outlive the view by a turn of the event loop.
    const std::weak_ptr<GraphViewWindow> weak = view.weak_from_this();
    for (const ViewCommandRecord& record : kRecords) {
        const ViewHandler run = ViewHandlerOf(record);
        // The item is looked up only for records that have a handler; the others take the null
        // path and are skipped on the next line.
        QAction* item = run ? view.Controls().MenuItem(QLatin1String(record.name)) : nullptr;
        if (!item) continue;
        // Capturing the record by reference is fine because the table is static, and the item
        // outlives its own signal connection. The check mark is put back before the dialog test,
        // so a refused click also leaves it as it was. Example: an unchecked item arrives with now
        // = true, is set back to unchecked, and the command then reads "off" and switches to "on".
        // setChecked doesn't emit triggered, so this can't loop.
        QObject::connect(item, &QAction::triggered, form, [weak, &record, item, run](bool now) {
            // A check mark is view state that the command itself sets, not the click.
            if (item->isCheckable()) item->setChecked(!now);
            // Keys reach the view inside another command's dialog; that command owns the analysis.
            if (ModalDialogOpen()) return;
            // The locked pointer keeps the view alive until the command returns, even if the
            // command closes the view.
            if (auto alive = weak.lock()) alive->Guarded([&] { run(*alive, record); });
        });
    }
    // One connection serves the whole toolbar; ButtonClicked finds the record from the action's
    // object name.
    if (QToolBar* toolbar = view.Controls().Toolbar())
        QObject::connect(toolbar, &QToolBar::actionTriggered, form, [weak](QAction* button) {
            // This test has to come before ButtonClicked, because a button with its own click
            // handler never passes through the menu item's handler and its dialog test.
            if (ModalDialogOpen()) {
                // A two-state button toggled itself; refused, it stands as it stood.
                if (button && button->isCheckable()) button->setChecked(!button->isChecked());
                return;
            }
            // For a button without its own handler, ButtonClicked triggers the menu item, so
            // Guarded is entered a second time inside this call. Guarded has to allow that
            // nesting.
            if (auto alive = weak.lock()) alive->Guarded([&] { ButtonClicked(*alive, button); });
        });
}
