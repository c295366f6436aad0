// The commands of a graph view through its menus and its toolbar, node selection with the
// information panel, the tool windows driving the view, and the animation with commands arriving
// during its waits.
#include "ViewRig.h"

#include "app/ViewMenuBar.h"
#include "app/Workbook.h"
#include "model/ProgramTexts.h"

#include "graphs/DrawingText.h"

#include <QLabel>
#include <QMdiSubWindow>
#include <QMenu>
#include <QPointer>
#include <QTimer>
#include <QToolBar>
#include <QtTest/QTest>
#include <gtest/gtest.h>

namespace {

/// A view of the golden analysis with the program's own graph kinds.
struct RealView {
    explicit RealView(const char* item = "mnuViewSingleAgent", const char* language = "g") : rig(language) {
        // Has to be set before Open, because Open already builds the view's graph.
        rig.RealKinds = true;
        view = rig.Open(item);
    }
    // Turns graph and elements into one text, so that whole drawings can be compared as strings
    // before and after a command.
    QString Drawing() const { return DrawingText(*view->State().graph, view->Surface().Elements()); }
    /// The drawing as it shows: the interaction graph keeps its edges' own marked flag after
    /// unmarking (the engine's side), which changes nothing drawn.
    QString Shown() const { return Drawing().remove(QStringLiteral(" marked")); }
    bool On(const char* name) const { return view->Controls().MenuItem(QLatin1String(name))->isChecked(); }
    bool Enabled(const char* name) const {
        return view->Controls().MenuItem(QLatin1String(name))->isEnabled();
    }
    /// Runs a command through its menu item, or through its toolbar button.
    void Run(const char* item, const char* button, bool byButton) {
        // Both ways must lead to the same result, so a test body written once covers the menu item
        // and the toolbar button.
        if (byButton)
            view->Controls().Button(QLatin1String(button))->trigger();
        else
            view->Controls().MenuItem(QLatin1String(item))->trigger();
    }
    QString Panel(const char* name) const {
        // The name must belong to a label that exists on the form: findChild gives null for any
        // other, and the result is used at once.
        return view->Surface().Form()->findChild<QLabel*>(QLatin1String(name))->text();
    }
    /// Loads the same analysis again as the second workflow, its first view the agents' interaction
    /// graph; the workbook that holds both.
    std::shared_ptr<Workbook> LoadSecondWorkflow() {
        // The file and the title of the first view are queued before the click, because the load
        // asks for both while it runs and the click returns only afterwards.
        rig.files.Answers << kGolden;
        rig.dialogs.ViewTitles << rig.window->Action(QStringLiteral("mnuViewSingleAgent"))->text();
        rig.window->mnuFileLoad_Click();
        return rig.window->TheWorkbook();
    }
    QPoint NodeAt(int k) const {
        // Nodes are numbered from 1. Present unwraps the element, and dividing its centre by kT
        // turns drawing units into the pixel position that the mouse event needs.
        const ImageElement& e = *Present(view->Surface().Elements().Node.At(static_cast<int16_t>(k)));
        return QPoint(int((e.Left + e.Width / 2) / kT), int((e.Top + e.Height / 2) / kT));
    }
    void RightClick(int k, bool ctrl) {
        // The modifier travels with the mouse event itself, so no key press has to be simulated
        // for a Ctrl click.
        QTest::mouseClick(view->Surface().Pic(), Qt::RightButton, ctrl ? Qt::ControlModifier : Qt::NoModifier,
                          NodeAt(k));
    }

    ViewRig rig;
    // Does not own the view. A test that closes the view and still calls it must hold
    // shared_from_this for that time; one that only checks the window keeps a QPointer.
    GraphViewWindow* view = nullptr;
};

// The parameter is handed to RealView::Run: false goes through the menu item, true through the
// toolbar button.
class ByMenuAndButton : public ::testing::TestWithParam<bool> {};

TEST_P(ByMenuAndButton, MarkModeMarksTheSelectionsPathsAndHideModeHidesTheRest) {
    const bool byButton = GetParam();
    RealView v;
    ASSERT_NE(v.view, nullptr);
    // Three reference texts are taken in turn: plain, with node 1 selected, and with its documents
    // marked. Later steps must come back to the second one.
    const QString plain = v.Drawing();
    v.RightClick(1, false);
    const QString selected = v.Drawing();

    v.Run("mnuFilterPresentationAgent", "k6", byButton);
    EXPECT_TRUE(v.On("mnuFilterPresentationAgent"));
    EXPECT_TRUE(v.view->Controls().Button("k6")->isChecked());
    // Asserted and not just expected, since the next line reads through the pointer.
    ASSERT_NE(v.view->State().markedDocuments, nullptr);
    EXPECT_GT(v.view->State().markedDocuments->Count(), 0);
    const QString marked = v.Drawing();
    EXPECT_NE(marked, selected);

    // Off again: every mark goes, the selection stays.
    v.Run("mnuFilterPresentationAgent", "k6", byButton);
    EXPECT_FALSE(v.view->Controls().Button("k6")->isChecked());
    // Switching mark mode off leaves a null list, not an empty one; other tests here rely on the
    // same difference.
    EXPECT_EQ(v.view->State().markedDocuments, nullptr);
    EXPECT_EQ(v.view->State().selectedNodes->Count(), 1);
    // Compared through Shown, because edges may keep their marked flag here although nothing of it
    // is drawn. The reference text was taken before any marking.
    EXPECT_EQ(v.Shown(), selected);
    // With nothing marked, hide mode hides every node and edge; switched off, all come back.
    v.Run("mnuFilterHide", "k7", byButton);
    EXPECT_TRUE(v.On("mnuFilterHide"));
    EXPECT_TRUE(v.view->Controls().Button("k7")->isChecked());
    // Hide mode takes the caption commands away in both places: the menu items are disabled, while
    // the buttons k10 and k11 disappear. Both return when the mode ends.
    EXPECT_FALSE(v.Enabled("mnuExtrasNodeCaption"));
    EXPECT_FALSE(v.Enabled("mnuExtrasEdgeCaption"));
    EXPECT_FALSE(v.view->Controls().Button("k10")->isVisible());
    EXPECT_FALSE(v.view->Controls().Button("k11")->isVisible());
    EXPECT_NE(v.Drawing(), selected) << "nothing marked: all hidden";

    v.Run("mnuFilterHide", "k7", byButton);
    EXPECT_FALSE(v.On("mnuFilterHide"));
    EXPECT_FALSE(v.view->Controls().Button("k7")->isChecked());
    EXPECT_TRUE(v.Enabled("mnuExtrasNodeCaption"));
    EXPECT_TRUE(v.view->Controls().Button("k10")->isVisible());
    EXPECT_EQ(v.Shown(), selected);

    EXPECT_NE(selected, plain);
}

TEST_P(ByMenuAndButton, CaptionsRedrawTheSameGraphAndKeepMarksAndSelection) {
    const bool byButton = GetParam();
    RealView v;
    ASSERT_NE(v.view, nullptr);
    // Kept as a shared pointer for the comparison further down: while it is held, a rebuilt graph
    // cannot appear at the same address and pass for the old one.
    const auto graph = v.view->State().graph;
    v.RightClick(2, false);
    v.Run("mnuFilterPresentationAgent", "k6", byButton);
    // Taken after selecting and marking, so the later comparison covers captions, selection frame
    // and marks together.
    const QString withCaptions = v.Drawing();
    const auto marked = v.view->State().markedDocuments;

    v.Run("mnuExtrasNodeCaption", "k10", byButton);
    EXPECT_FALSE(v.view->Surface().NodeCaptionOn());
    EXPECT_FALSE(v.On("mnuExtrasNodeCaption"));
    EXPECT_FALSE(v.view->Controls().Button("k10")->isChecked());
    EXPECT_EQ(v.view->State().graph, graph) << "laid out again, not rebuilt";
    EXPECT_NE(v.Drawing(), withCaptions);
    EXPECT_EQ(v.view->State().selectedNodes->Count(), 1);
    // A border style of 1 is the frame of a selected node. The redraw makes the elements anew, so
    // the frame has to be put back from the selection.
    EXPECT_EQ(v.view->Surface().Elements().Node.At(2)->BorderStyle, 1);
    ASSERT_NE(v.view->State().markedDocuments, nullptr);
    // Only the counts are compared, as the redraw may put a new list in place of the old one.
    EXPECT_EQ(v.view->State().markedDocuments->Count(), marked->Count());

    v.Run("mnuExtrasNodeCaption", "k10", byButton);
    EXPECT_TRUE(v.view->Controls().Button("k10")->isChecked());
    // Switching the captions on again must give the same text to the last character, which shows
    // that the redraw in between left nothing behind.
    EXPECT_EQ(v.Drawing(), withCaptions);

    v.Run("mnuExtrasEdgeCaption", "k11", byButton);
    // One trigger turns the edge captions on, so they are off in a fresh view, while the node
    // captions start switched on.
    EXPECT_TRUE(v.view->Surface().EdgeCaptionOn());
    EXPECT_TRUE(v.view->Controls().Button("k11")->isChecked());
    EXPECT_TRUE(v.On("mnuExtrasEdgeCaption"));
}

TEST_P(ByMenuAndButton, InfoPanelOpensAndClosesWithItsButton) {
    const bool byButton = GetParam();
    RealView v;
    ASSERT_NE(v.view, nullptr);
    QWidget* panel = v.view->Surface().Form()->findChild<QWidget*>(QStringLiteral("InfoPanel"));
    // The starting position of the drawing's frame. The open panel pushes the frame to the right,
    // and closing it must bring back this exact value, not just a smaller one.
    const int frameLeft = v.view->Surface().Frame()->x();
    v.Run("mnuExtrasNodeInfo", "k8", byButton);
    EXPECT_TRUE(v.On("mnuExtrasNodeInfo"));
    EXPECT_TRUE(v.view->Controls().Button("k8")->isChecked());
    EXPECT_TRUE(panel->isVisible());
    EXPECT_GT(v.view->Surface().Frame()->x(), frameLeft);
    v.Run("mnuExtrasNodeInfo", "k8", byButton);
    EXPECT_FALSE(v.view->Controls().Button("k8")->isChecked());
    EXPECT_FALSE(panel->isVisible());
    EXPECT_EQ(v.view->Surface().Frame()->x(), frameLeft);
}

TEST_P(ByMenuAndButton, ArrangementSwapsButtonsMenusAndLayout) {
    const bool byButton = GetParam();
    RealView v;
    ASSERT_NE(v.view, nullptr);
    // This view starts in the circle arrangement, so the first command is the one for the cluster,
    // which sets DrawModeMatrix.
    const QString circle = v.Drawing();
    v.Run("mnuViewArrangeCluster", "k1", byButton);
    EXPECT_EQ(v.view->State().graph->DrawMode(), DrawModeMatrix);
    // Only the button of the other arrangement is shown: k1 leads to the matrix and k2 back to the
    // circle. The menu items are enabled and disabled by the same rule.
    EXPECT_FALSE(v.view->Controls().Button("k1")->isVisible());
    EXPECT_TRUE(v.view->Controls().Button("k2")->isVisible());
    EXPECT_TRUE(v.Enabled("mnuViewArrangeCircle"));
    EXPECT_FALSE(v.Enabled("mnuViewArrangeCluster"));
    const QString matrix = v.Drawing();
    EXPECT_NE(matrix, circle);
    v.Run("mnuViewArrangeCircle", "k2", byButton);
    EXPECT_EQ(v.view->State().graph->DrawMode(), DrawModeCircle);
    EXPECT_TRUE(v.view->Controls().Button("k1")->isVisible());
    EXPECT_FALSE(v.view->Controls().Button("k2")->isVisible());
    // Going to the matrix and back restores the first text, so positions must depend on the mode
    // and the distances and not on the arrangement before.
    EXPECT_EQ(v.Drawing(), circle);
}

INSTANTIATE_TEST_SUITE_P(ViewCommands, ByMenuAndButton, ::testing::Values(false, true),
                         [](const ::testing::TestParamInfo<bool>& p) { return p.param ? "Button" : "Menu"; });

TEST(ViewCommands, CircleDistanceRedrawsOnlyOnANewValue) {
    RealView v;
    ASSERT_NE(v.view, nullptr);
    const auto graph = v.view->State().graph;
    const int16_t old = graph->Dist();
    const QString before = v.Drawing();
    // The drawing's generation changes with a redraw, so an equal number shows that nothing was
    // drawn, which an equal text alone could not show.
    const uint64_t generation = v.view->State().drawing.get()->Generation();

    v.rig.dialogs.Circles << std::optional<int>(old); // OK at the old distance
    v.view->Controls().MenuItem("mnuViewDistance")->trigger();
    EXPECT_EQ(v.view->State().drawing.get()->Generation(), generation) << "nothing redrawn";
    // The log entry shows that the dialog did open with the old distance. The unchanged generation
    // thus comes from the equal value and not from a command that never ran.
    EXPECT_TRUE(v.rig.log->contains(QStringLiteral("circle 200 %1 4000").arg(old)));

    v.rig.dialogs.Circles << std::optional<int>(old + 600);
    v.view->Controls().Button("k3")->trigger();
    EXPECT_EQ(graph->Dist(), old + 600);
    EXPECT_EQ(v.view->State().graph, graph);
    EXPECT_NE(v.Drawing(), before);
    // Cancel changes nothing.
    const QString wider = v.Drawing();
    // The queue of answers is empty by now, and the dialog of the rig takes that as Cancel.
    v.view->Controls().MenuItem("mnuViewDistance")->trigger();
    EXPECT_EQ(v.Drawing(), wider);
}

TEST(ViewCommands, MatrixDistanceAlwaysRedrawsOnOkAndNeverOnCancel) {
    RealView v("mnuViewWorkstepAgent");
    ASSERT_NE(v.view, nullptr);
    const auto graph = v.view->State().graph;
    // The order of the fields is left, top, smallest left, smallest top. It has to match the
    // struct, as all four are plain numbers and a swap would compile.
    const ClusterDistance now{graph->DistLeft(), graph->DistTop(), graph->DistMinLeft(), graph->DistMinTop()};
    uint64_t generation = v.view->State().drawing.get()->Generation();
    v.view->Controls().MenuItem("mnuViewDistance")->trigger(); // cancelled
    EXPECT_EQ(v.view->State().drawing.get()->Generation(), generation);
    v.rig.dialogs.Matrices << std::optional<ClusterDistance>(now);
    v.view->Controls().MenuItem("mnuViewDistance")->trigger();
    // Unlike the circle distance, OK in the matrix dialog redraws without comparing the values.
    // Only the generation can show it, since the drawing's text may well be the same.
    EXPECT_NE(v.view->State().drawing.get()->Generation(), generation)
        << "unchanged values redraw all the same";
    const QString before = v.Drawing();
    // Changes two of the four distances. The graph must take both over, and the new text must
    // differ from the one drawn with the old values.
    v.rig.dialogs.Matrices << std::optional<ClusterDistance>(
        ClusterDistance{now.Left + 500, now.Top + 400, now.MinLeft, now.MinTop});
    v.view->Controls().Button("k3")->trigger();
    EXPECT_EQ(graph->DistLeft(), now.Left + 500);
    EXPECT_EQ(graph->DistTop(), now.Top + 400);
    EXPECT_NE(v.Drawing(), before);
}

TEST(ViewCommands, ADistanceDialogOutlivingItsViewChangesNothing) {
    RealView v;
    ASSERT_NE(v.view, nullptr);
    QPointer<QMdiSubWindow> window = v.view->Surface().Window();
    v.rig.dialogs.Circles << std::optional<int>(1500);
    // Runs while the distance dialog is open and closes the view under it. The queued 1500 is then
    // returned as OK to a command whose view has already closed.
    v.rig.dialogs.During = [&] { v.view->Controls().MenuItem("mnuFileDatabaseClose")->trigger(); };
    v.view->Controls().MenuItem("mnuViewDistance")->trigger();
    Settle();
    // A QPointer turns null when its window is destroyed, so this can be checked without touching
    // the window.
    EXPECT_FALSE(window);
    // It was the only view, and closing it through this menu command gives up the workbook as
    // well.
    EXPECT_EQ(v.rig.window->TheWorkbook(), nullptr);
}

TEST(ViewCommands, ViewKindCommandReplacesTheView) {
    RealView v;
    ASSERT_NE(v.view, nullptr);
    // The old window is followed through a QPointer, because the command destroys it and opens
    // another one instead of changing the view in place.
    QPointer<QMdiSubWindow> old = v.view->Surface().Window();
    v.view->Controls().MenuItem("mnuViewWorkstepTask")->trigger();
    Settle();
    EXPECT_FALSE(old);
    GraphViewWindow* now = v.rig.Newest();
    ASSERT_NE(now, nullptr);
    EXPECT_EQ(now->State().graphMode, GraphModeWorkstep);
    EXPECT_EQ(now->State().entity, Entity::Task);
    EXPECT_EQ(v.rig.window->ActiveWorkflow(), 1);
    // Still one view for workflow 1: the new view took the old one's place and was not added
    // beside it.
    EXPECT_EQ(v.rig.window->TheWorkbook()->Views(1).size(), 1);
}

TEST(ViewCommands, CentreCommandRebuildsAroundANewCentreOnly) {
    ViewRig rig;
    rig.RealKinds = true;
    // A view with one agent in the centre asks for that agent while it opens, so the answer has to
    // be queued before Open.
    rig.dialogs.Centres << 1;
    GraphViewWindow* view = rig.Open("mnuViewOneAgent");
    ASSERT_NE(view, nullptr);
    auto graph = view->State().graph;
    const int16_t first = graph->OneAgentNumber();
    // Choosing the current centre again must keep the very same graph object. Only the second
    // choice, with another agent, may build a new one.
    rig.dialogs.Centres << 1; // the same centre: nothing
    view->Controls().MenuItem("mnuViewSelectOneAgent")->trigger();
    EXPECT_EQ(view->State().graph, graph);
    rig.dialogs.Centres << 2;
    view->Controls().MenuItem("mnuViewSelectOneAgent")->trigger();
    EXPECT_NE(view->State().graph, graph);
    EXPECT_NE(view->State().graph->OneAgentNumber(), first);
}

// A centre view chosen in a view's View menu whose picker is cancelled leaves the view the person
// came from: of the same kind, arrangement and centre, with no second question.
TEST(ViewCommands, ACancelledCentrePickerLeavesTheViewItCameFrom) {
    struct Case {
        const char* name;
        const char* from;
        const char* to;
    };
    const Case cases[] = {{"interaction, matrix", "mnuViewSingleTask", "mnuViewOneAgent"},
                          {"one in the centre", "mnuViewOneAgent", "mnuViewOneTask"},
                          {"step sequence", "mnuViewWorkstepAgent", "mnuViewOneAgentTask"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ViewRig rig;
        rig.RealKinds = true;
        rig.dialogs.Centres << 2;
        GraphViewWindow* view = rig.Open(c.from);
        ASSERT_NE(view, nullptr);
        // Only a start view with a centre uses up the answer queued above. Clearing the rest makes
        // sure that the picker of the next command finds nothing and counts as cancelled.
        rig.dialogs.Centres.clear();
        // An interaction graph starts as a circle, so it is switched to the matrix first.
        // Otherwise a view rebuilt with the default arrangement would pass the comparison
        // unnoticed.
        if (view->State().graphMode == GraphModeSingle)
            view->Controls().MenuItem("mnuViewArrangeCluster")->trigger();
        const ViewRecipe before = view->Recipe();
        // Offered grows with each centre picker that opens. The count before the command makes a
        // second question visible, such as one for the centre of the view being restored.
        const int asked = static_cast<int>(rig.dialogs.Offered.size());
        view->Controls().MenuItem(QLatin1String(c.to))->trigger(); // no centre queued: Cancel
        QApplication::processEvents();
        EXPECT_EQ(rig.dialogs.Offered.size(), asked + 1) << "one question only";
        auto workbook = rig.window->TheWorkbook();
        ASSERT_EQ(workbook->Views(1).size(), 1);
        // Fetched anew, since the view after the cancelled picker may be another object than the
        // one opened first. What counts is that its recipe equals the old one.
        GraphViewWindow* now = rig.Newest();
        ASSERT_NE(now, nullptr);
        EXPECT_TRUE(now->IsOpen());
        const ViewRecipe after = now->Recipe();
        EXPECT_EQ(after.kind, before.kind);
        EXPECT_EQ(after.entity, before.entity);
        EXPECT_EQ(after.title, before.title);
        EXPECT_EQ(after.drawMode, before.drawMode);
        EXPECT_EQ(after.centre, before.centre);
        // The index joins the title and the workflow number with a bar, here number 1.
        EXPECT_EQ(now->Index(), before.title + "|1");
        ASSERT_NE(now->State().graph, nullptr);
        EXPECT_GT(now->Surface().Elements().Node.Count(), 0);
    }
}

TEST(ViewCommands, AgentFilterRebuildsEveryViewOfTheWorkflow) {
    RealView v;
    ASSERT_NE(v.view, nullptr);
    const int before = v.view->Surface().Elements().Node.Count();
    Workflow* wf = v.rig.window->TheWorkbook()->TheWorkflow(1);
    Workflow::ItemList one;
    one.Add(wf->AvailableAgents()->Item(1));
    // A filled optional stands for OK with this selection, and an empty queue for Cancel, as the
    // second half of this test uses it.
    v.rig.dialogs.Agents << std::optional<Workflow::ItemList>(one);
    auto graph = v.view->State().graph;
    v.view->Controls().MenuItem("mnuFilterCalculationAgent")->trigger();
    // The local pointer still holds the old graph, so a different address surely means a new
    // graph.
    EXPECT_NE(v.view->State().graph, graph);
    ASSERT_NE(wf->SelectedAgents(), nullptr);
    EXPECT_EQ(wf->SelectedAgents()->Count(), 1);
    // Fewer or equal, because the test does not depend on how many nodes the chosen agent leaves
    // in the drawing.
    EXPECT_LE(v.view->Surface().Elements().Node.Count(), before);
    // Cancel: nothing rebuilt.
    graph = v.view->State().graph;
    v.view->Controls().MenuItem("mnuFilterCalculationAgent")->trigger();
    EXPECT_EQ(v.view->State().graph, graph);
}

int SelectedDocs(const Workflow& wf) {
    int n = 0;
    // Document numbers start at 1 and run up to and including NumOfDocs.
    for (int16_t d = 1; d <= wf.NumOfDocs(); ++d)
        n += wf.DocSelected(d) ? 1 : 0;
    return n;
}

TEST(ViewCommands, TaskFilterSelectsTheTasksAndRebuildsEveryView) {
    RealView v("mnuViewSingleTask");
    ASSERT_NE(v.view, nullptr);
    // A second view of another kind, so that a filter applied only to the view that ran the
    // command would be noticed.
    GraphViewWindow* other = v.rig.OpenMore("mnuViewSingleAgent");
    ASSERT_NE(other, nullptr);
    Workflow* wf = v.rig.window->TheWorkbook()->TheWorkflow(1);
    // At least two tasks are needed: with one, choosing the first would be the full selection and
    // nothing could change.
    ASSERT_GE(wf->AvailableTasks()->Count(), 2);
    const int all = SelectedDocs(*wf);
    const QString before = v.Drawing();

    // Cancel first: nothing rebuilt, nothing selected away.
    auto graph = v.view->State().graph;
    auto otherGraph = other->State().graph;
    v.view->Controls().MenuItem("mnuFilterCalculationTasks")->trigger();
    EXPECT_EQ(v.view->State().graph, graph);
    EXPECT_EQ(other->State().graph, otherGraph);
    // Before a filter is set, the selection holds as many tasks as are available, and Cancel has
    // to leave it so.
    EXPECT_EQ(wf->SelectedTasks()->Count(), wf->AvailableTasks()->Count());
    EXPECT_EQ(v.Drawing(), before);

    Workflow::ItemList one;
    one.Add(wf->AvailableTasks()->Item(1));
    v.rig.dialogs.Tasks << std::optional<Workflow::ItemList>(one);
    v.view->Controls().MenuItem("mnuFilterCalculationTasks")->trigger();
    EXPECT_NE(v.view->State().graph, graph);
    EXPECT_NE(other->State().graph, otherGraph) << "every view of the workflow";
    ASSERT_NE(wf->SelectedTasks(), nullptr);
    EXPECT_EQ(wf->SelectedTasks()->Count(), 1);
    // Compares the list pointers and not the contents: after the reset, the selected agents are
    // the very list of the available ones.
    EXPECT_EQ(wf->SelectedAgents(), wf->AvailableAgents()) << "the agent selection is reset";
    // Fewer documents than before, yet not zero: a filter that threw everything away would also
    // change the drawing, but it fails the next check.
    EXPECT_LT(SelectedDocs(*wf), all);
    EXPECT_GT(SelectedDocs(*wf), 0);
    EXPECT_NE(v.Drawing(), before);
}

// The organization case keeps the part of the name after the slash, the common name case the part
// before it.
struct HierarchyCase {
    int16_t filter;
    const char* first; ///< the first agent's name as cut
};

class HierarchyFilter : public ::testing::TestWithParam<HierarchyCase> {};

TEST_P(HierarchyFilter, CutsTheAgentNamesInEveryViewAndCancelKeepsThem) {
    const HierarchyCase& c = GetParam();
    RealView v;
    ASSERT_NE(v.view, nullptr);
    GraphViewWindow* other = v.rig.OpenMore("mnuViewWorkstepAgent");
    ASSERT_NE(other, nullptr);
    Workflow* wf = v.rig.window->TheWorkbook()->TheWorkflow(1);
    const int16_t old = wf->AgentFilter();
    // The test needs full names at the start. From a filter that already cuts, neither the check
    // for the full name nor the way back to the first drawing would make sense.
    ASSERT_EQ(old, int16_t(NamePartAll));
    const QString before = v.Drawing();
    ASSERT_TRUE(before.contains(QStringLiteral("\"Anna/Firma\\r\\n")));
    auto graph = v.view->State().graph;
    auto otherGraph = other->State().graph;

    v.view->Controls().MenuItem("mnuFilterCalculationHierarchy")->trigger(); // cancelled
    // Shows that the dialog was really offered, so that the unchanged filter, graphs and drawing
    // below are due to Cancel.
    EXPECT_TRUE(v.rig.log->contains(QStringLiteral("dialog filter")));
    EXPECT_EQ(wf->AgentFilter(), old);
    EXPECT_EQ(v.view->State().graph, graph);
    EXPECT_EQ(other->State().graph, otherGraph);
    EXPECT_EQ(v.Drawing(), before);

    v.rig.dialogs.Filters << c.filter;
    v.view->Controls().MenuItem("mnuFilterCalculationHierarchy")->trigger();
    EXPECT_EQ(wf->AgentFilter(), c.filter);
    EXPECT_NE(v.view->State().graph, graph);
    EXPECT_NE(other->State().graph, otherGraph) << "every view of the workflow";
    EXPECT_EQ(wf->mapAgents->GetAgentName(1), QString::fromUtf8(c.first));
    // Cutting names must not lose agents: as many are selected as are available under the new
    // names.
    EXPECT_EQ(wf->SelectedAgents()->Count(), wf->AvailableAgents()->Count());
    const QString cut = v.Drawing();
    // The opening quote and the line break after the name pin down the whole first line of the
    // caption, so a longer name that merely contains the part does not match.
    EXPECT_TRUE(cut.contains(QStringLiteral("\"%1\\r\\n").arg(QString::fromUtf8(c.first))))
        << qPrintable(cut);
    EXPECT_FALSE(cut.contains(QStringLiteral("Anna/Firma")));

    // Back to the old filter: the first drawing again.
    v.rig.dialogs.Filters << old;
    v.view->Controls().MenuItem("mnuFilterCalculationHierarchy")->trigger();
    EXPECT_EQ(wf->AgentFilter(), old);
    // The first drawing can only come back if the full names survive the cut, so the filter must
    // not overwrite them for good.
    EXPECT_EQ(v.Drawing(), before);
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(ViewCommands, HierarchyFilter, ::testing::Values(
    HierarchyCase{int16_t(NamePartOrganization), "Firma"},
    HierarchyCase{int16_t(NamePartCommonName), "Anna"}),
    [](const ::testing::TestParamInfo<HierarchyCase>& p) { return std::string(p.param.first); });
// clang-format on

TEST(ViewCommands, DocumentFilterSelectsExactlyTheChosenDocuments) {
    RealView v;
    ASSERT_NE(v.view, nullptr);
    Workflow* wf = v.rig.window->TheWorkbook()->TheWorkflow(1);
    // A copy, so the list stays the same while the filter below changes the selection, and it can
    // be used at the end to choose everything again.
    const Workflow::DocList available = wf->AvailableDocs();
    // The steps below need exactly two documents: choosing item 2 leaves one selected, and item 1
    // is the one that must be missing.
    ASSERT_EQ(available.Count(), 2);
    const int all = SelectedDocs(*wf);
    const QString before = v.Drawing();
    auto graph = v.view->State().graph;

    v.view->Controls().MenuItem("mnuFilterCalculationDocuments")->trigger(); // cancelled
    EXPECT_EQ(v.view->State().graph, graph);
    EXPECT_EQ(SelectedDocs(*wf), all);
    EXPECT_EQ(v.Drawing(), before);

    Workflow::DocList one;
    one.Add(available.Item(2));
    v.rig.dialogs.Documents << std::optional<Workflow::DocList>(one);
    v.view->Controls().MenuItem("mnuFilterCalculationDocuments")->trigger();
    EXPECT_NE(v.view->State().graph, graph);
    EXPECT_EQ(SelectedDocs(*wf), 1);
    // Counting alone would accept the wrong document, so both are checked by their own document
    // number, which need not be the position in the list.
    EXPECT_FALSE(wf->DocSelected(available.Item(1)->DocNumber));
    EXPECT_TRUE(wf->DocSelected(available.Item(2)->DocNumber));
    EXPECT_NE(v.Drawing(), before);

    // All of them again: the first drawing.
    v.rig.dialogs.Documents << std::optional<Workflow::DocList>(available);
    v.view->Controls().MenuItem("mnuFilterCalculationDocuments")->trigger();
    EXPECT_EQ(SelectedDocs(*wf), all);
    EXPECT_EQ(v.Drawing(), before);
}

// Both menu names need their usual prefixes, because the test's name drops 12 characters of the
// item and 7 of the view: mnuStatisticWorkstepOverview and mnuViewSingleAgent give
// WorkstepOverview_SingleAgent.
struct StatisticCase {
    const char* view;
    const char* item;
    const char* entry; ///< "" for none
};

class Statistics : public ::testing::TestWithParam<StatisticCase> {};

TEST_P(Statistics, EntryByEntityOnTheMarkedOrAllDocuments) {
    const StatisticCase& c = GetParam();
    RealView v(c.view);
    ASSERT_NE(v.view, nullptr);
    // The documents that all available agents lead to. With mark mode off, the statistic has to
    // run on this number.
    const int all = v.view->State().graph->GetUpdatedDocs(v.view->State().graph->AvailableAgents())->Count();
    v.view->Controls().MenuItem(QLatin1String(c.item))->trigger();
    // The first character decides: an empty entry means that no run is expected, any other gives
    // the entry and the number of documents as one line.
    const QStringList expected =
        *c.entry ? QStringList{QStringLiteral("%1 %2").arg(QLatin1String(c.entry)).arg(all)} : QStringList{};
    EXPECT_EQ(v.rig.statistics.Runs, expected);

    // Mark mode with nothing marked: a message and no statistic; once marked, the marked ones.
    v.rig.statistics.Runs.clear();
    // Mark mode is on but no node is selected, so there are no marked documents. The command must
    // then show text 5003 and start no statistic.
    v.view->Controls().MenuItem("mnuFilterPresentationAgent")->trigger();
    v.view->Controls().MenuItem(QLatin1String(c.item))->trigger();
    EXPECT_TRUE(v.rig.statistics.Runs.isEmpty());
    ASSERT_FALSE(v.rig.prompt.Texts.isEmpty());
    EXPECT_EQ(v.rig.prompt.Texts.last(), ResString(5003));
    // Mark mode is still on, so selecting the node marks its documents at once and the same
    // command now has something to run on.
    v.RightClick(1, false);
    v.view->Controls().MenuItem(QLatin1String(c.item))->trigger();
    const QStringList marked = *c.entry ? QStringList{QStringLiteral("%1 %2")
                                                          .arg(QLatin1String(c.entry))
                                                          .arg(v.view->State().markedDocuments->Count())}
                                        : QStringList{};
    EXPECT_EQ(v.rig.statistics.Runs, marked);
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(ViewCommands, Statistics, ::testing::Values(
    StatisticCase{"mnuViewSingleAgent", "mnuStatisticWorkstepOverview", "WorkstepAgentOverview"},
    StatisticCase{"mnuViewSingleTask", "mnuStatisticSingleOverview", "SingleTaskOverview"},
    StatisticCase{"mnuViewSingleAgent", "mnuStatisticSingleOneAT", "SingleOneAgent"},
    StatisticCase{"mnuViewWorkstepAgentTask", "mnuStatisticSingleOneVersusOther", "AgentTaskOneVsOther"},
    StatisticCase{"mnuViewWorkstepTask", "mnuStatisticWorkstepOverview", "WorkstepTaskOverview"}),
    [](const ::testing::TestParamInfo<StatisticCase>& p) { return std::string(p.param.item).substr(12) + "_" + std::string(p.param.view).substr(7); });
// clang-format on

TEST(ViewSelection, PanelSumsPassTheSixteenBitCountsOfOneNode) {
    ViewRig rig; // test graphs: their nodes' counts are set here
    GraphViewWindow* view = rig.Open("mnuViewSingleAgent");
    ASSERT_NE(view, nullptr);
    ASSERT_GE(view->Surface().Elements().Node.Count(), 2);
    for (int16_t k : {int16_t(1), int16_t(2)}) {
        // The element's tag is the key under which the graph finds the node behind it.
        auto node = view->State().graph->GetNode(view->Surface().Elements().Node.At(k)->Tag);
        // 32767 is the largest signed 16-bit value. Two such nodes add up to 65534, which only a
        // wider sum can show; in 16 bits it would turn into -2.
        while (node->NumOfHandledDocs() < 32767)
            node->IncNumOfHandledDocs();
    }
    // The selection is called directly, without mouse events. The second argument is the Ctrl
    // state: the first call selects node 1 alone, the second adds node 2.
    view->Commands().Selection().NodeRightClick(1, false);
    view->Commands().Selection().NodeRightClick(2, true);
    EXPECT_EQ(view->Surface().Form()->findChild<QLabel*>(QStringLiteral("txtHandledDocs"))->text(),
              QStringLiteral("65534"));
}

TEST(ViewCommands, DifferenceWorkflowListsAndFiltersTheDocumentsTheOtherLacks) {
    RealView v;
    ASSERT_NE(v.view, nullptr);
    // The same analysis again in the second slot: nothing differs.
    auto workbook = v.LoadSecondWorkflow();
    ASSERT_TRUE(workbook->SlotFilled(2));
    // Emptied so that the lines looked for below can only come from the difference command and not
    // from loading.
    v.rig.log->clear();
    v.view->Controls().MenuItem("mnuShowDiffWorkflow")->trigger();
    EXPECT_TRUE(v.rig.log->contains(QStringLiteral("documents1: documents 0")))
        << v.rig.log->join('\n').toStdString();
    EXPECT_TRUE(v.rig.log->contains(QStringLiteral("documents1: title ") + ResString(6001)));
    // The result stays with the workbook, where the filter command below can use it.
    ASSERT_TRUE(workbook->Difference().HasDiffWorkflow());

    auto graph = v.view->State().graph;
    v.view->Controls().MenuItem("mnuFilterCalculationDiffWorkflow")->trigger();
    EXPECT_NE(v.view->State().graph, graph) << "rebuilt on the difference's documents";
    // Both workflows come from the same file, so their difference is empty. The view still gets a
    // new graph, one that leads to no documents.
    EXPECT_EQ(v.view->State().graph->GetUpdatedDocs(v.view->State().graph->AvailableAgents())->Count(), 0);
}

// The difference filter in force shows in the titles of its workflow's views, new ones too, and
// goes when another document filter replaces it.
// Two workflows of one database: their views' titles and Window menu entries differ at the front,
// by kind and number, where a cut of a narrow title bar cannot hide them.
TEST(ViewCommands, TwoWorkflowsOfOneDatabaseDifferAtTheFrontOfTitlesAndWindowMenu) {
    RealView v;
    ASSERT_NE(v.view, nullptr);
    auto workbook = v.LoadSecondWorkflow();
    ASSERT_TRUE(workbook->SlotFilled(2));
    ASSERT_EQ(workbook->Views(2).size(), 1);
    // The workbook lists its views under a general type, and the cast gives back the graph view
    // whose window and menus are needed.
    auto* second = dynamic_cast<GraphViewWindow*>(workbook->Views(2).first());
    ASSERT_NE(second, nullptr);
    const QString kind = v.rig.window->Caption(QStringLiteral("mnuViewSingleAgent"));
    const QString titles[] = {v.view->Surface().Window()->windowTitle(),
                              second->Surface().Window()->windowTitle()};
    EXPECT_TRUE(titles[0].startsWith(kind + "(1) ")) << titles[0].toStdString();
    EXPECT_TRUE(titles[1].startsWith(kind + "(2) ")) << titles[1].toStdString();
    EXPECT_TRUE(titles[0].contains(", ")) << "the database's title and date follow";

    QMenu* menu = second->Controls().MenuItem("mnuWindow")->menu();
    ASSERT_NE(menu, nullptr);
    // Sent by hand so that whatever is connected to the menu's opening brings its entries up to
    // date, without a menu appearing on the screen.
    emit menu->aboutToShow();
    QStringList entries;
    for (QAction* a : menu->actions())
        if (PlainMenuText(a->text()).contains(kind)) entries << PlainMenuText(a->text());
    ASSERT_EQ(entries.size(), 2) << entries.join('\n').toStdString();
    // An entry is its position in the menu followed by the window title, and the title begins with
    // the kind and the workflow number in brackets.
    EXPECT_TRUE(entries[0].startsWith("1 " + kind + "(1) ")) << entries[0].toStdString();
    EXPECT_TRUE(entries[1].startsWith("2 " + kind + "(2) ")) << entries[1].toStdString();
}

TEST(ViewCommands, TheDifferenceFilterShowsInTheViewsTitles) {
    RealView v;
    ASSERT_NE(v.view, nullptr);
    auto workbook = v.LoadSecondWorkflow();
    ASSERT_TRUE(workbook->SlotFilled(2));
    // The mark is text 1915 in square brackets after a space. It is put together from the text
    // table, so the test holds in either language.
    const QString marker = QStringLiteral(" [") + ResString(1915) + u']';
    auto title = [&](GraphViewWindow* view) { return view->Surface().Window()->windowTitle(); };
    const QString plain = title(v.view);
    EXPECT_FALSE(plain.contains(marker));

    // Works without showing the difference first: in this test no other command has asked for it.
    v.view->Controls().MenuItem("mnuFilterCalculationDiffWorkflow")->trigger();
    EXPECT_EQ(title(v.view), plain + marker);
    // Opened while the filter is already in force, so the mark must also be set when a view is
    // created and not only when the filter changes.
    GraphViewWindow* second = v.rig.OpenMore("mnuViewWorkstepAgent");
    ASSERT_NE(second, nullptr);
    EXPECT_TRUE(title(second).endsWith(marker)) << title(second).toStdString();
    // The other workflow is not filtered.
    for (WorkbookView* other : workbook->Views(2))
        EXPECT_FALSE(title(Present(dynamic_cast<GraphViewWindow*>(other))).contains(marker));

    // Every document again: the filter is no longer in force.
    v.rig.dialogs.Documents << std::optional<Workflow::DocList>(workbook->TheWorkflow(1)->AvailableDocs());
    // Choosing documents replaces the difference filter even when all are chosen, and the mark has
    // to go from both views of the workflow.
    v.view->Controls().MenuItem("mnuFilterCalculationDocuments")->trigger();
    EXPECT_EQ(title(v.view), plain);
    EXPECT_FALSE(title(second).contains(marker));
}

// ---------------------------------------------------------------------------------------------------
// Selection, panel, tool windows
// ---------------------------------------------------------------------------------------------------

TEST(ViewSelection, RightClicksSelectAloneOrWithCtrlAndThePanelSumsThem) {
    RealView v;
    ASSERT_NE(v.view, nullptr);
    v.view->Controls().MenuItem("mnuExtrasNodeInfo")->trigger();
    // Picks one of a node's three counts: 0 for created, 1 for handled, any other number for
    // completed documents.
    const auto count = [&](int k, int which) {
        auto node = v.view->State().graph->GetNode(
            v.view->Surface().Elements().Node.At(static_cast<int16_t>(k))->Tag);
        return which == 0   ? node->NumOfCreatedDocs()
               : which == 1 ? node->NumOfHandledDocs()
                            : node->NumOfCompletedDocs();
    };
    // 1 for a node drawn as selected, 0 for the others. It is read from the elements, so it checks
    // the drawing and not just the list of selected nodes.
    const auto border = [&](int k) {
        return v.view->Surface().Elements().Node.At(static_cast<int16_t>(k))->BorderStyle;
    };

    v.RightClick(1, false);
    // A plain click replaces the selection: node 1 loses its frame, and the panel shows the counts
    // of node 2 alone.
    v.RightClick(2, false);
    EXPECT_EQ(v.view->State().selectedNodes->Count(), 1);
    EXPECT_EQ(border(1), 0);
    EXPECT_EQ(border(2), 1);
    EXPECT_EQ(v.Panel("txtHandledDocs"), QString::number(count(2, 1)));

    v.RightClick(1, true);
    EXPECT_EQ(v.view->State().selectedNodes->Count(), 2);
    EXPECT_EQ(v.Panel("txtCreatedDocs"), QString::number(count(1, 0) + count(2, 0)));
    EXPECT_EQ(v.Panel("txtHandledDocs"), QString::number(count(1, 1) + count(2, 1)));
    // Despite its name, this label holds the sum of completed documents.
    EXPECT_EQ(v.Panel("txtLastAgent"), QString::number(count(1, 2) + count(2, 2)));

    // Ctrl on a selected node takes it out; a plain click on the only one keeps it.
    v.RightClick(1, true);
    EXPECT_EQ(v.view->State().selectedNodes->Count(), 1);
    EXPECT_EQ(border(1), 0);
    v.RightClick(2, false);
    EXPECT_EQ(v.view->State().selectedNodes->Count(), 1);
    EXPECT_EQ(border(2), 1);

    // A Ctrl left down elsewhere does not turn a plain click into an added one.
    v.view->KeyDown(17, 0);
    v.RightClick(1, false);
    EXPECT_EQ(v.view->State().selectedNodes->Count(), 1);
    EXPECT_EQ(border(2), 0);

    // The empty drawing clears all.
    QTest::mouseClick(v.view->Surface().Frame(), Qt::RightButton, Qt::NoModifier, QPoint(2, 2));
    EXPECT_EQ(v.view->State().selectedNodes->Count(), 0);
    EXPECT_EQ(border(1), 0);
    for (const char* name : {"txtCreatedDocs", "txtHandledDocs", "txtLastAgent"})
        EXPECT_EQ(v.Panel(name), QStringLiteral("0"));
}

TEST(ViewSelection, MarkModeFollowsEverySelectionChange) {
    RealView v;
    ASSERT_NE(v.view, nullptr);
    // Mark mode is switched on before anything is selected, so the marks below can only come from
    // the changes of the selection.
    v.view->Controls().MenuItem("mnuFilterPresentationAgent")->trigger();
    EXPECT_EQ(v.view->State().markedDocuments, nullptr) << "nothing selected, nothing marked";
    v.RightClick(1, false);
    ASSERT_NE(v.view->State().markedDocuments, nullptr);
    const int one = v.view->State().markedDocuments->Count();
    v.RightClick(2, true);
    // Not strictly more, because both nodes can share the same documents and each document is
    // needed only once.
    EXPECT_GE(v.view->State().markedDocuments->Count(), one);
    // This time the click lands on the picture itself, at a point without a node. It must clear as
    // well, and the marks go with the selection.
    QTest::mouseClick(v.view->Surface().Pic(), Qt::RightButton, Qt::NoModifier, QPoint(1, 1));
    EXPECT_EQ(v.view->State().markedDocuments, nullptr);
}

TEST(ViewSelection, OpenToolWindowsFollowTheSelectionAndMarkTheView) {
    RealView v;
    ASSERT_NE(v.view, nullptr);
    auto workbook = v.rig.window->TheWorkbook();
    v.view->Controls().Button("k4")->trigger();
    ASSERT_TRUE(workbook->Tools().SelectDocumentsLoad());
    // With nothing selected, the document list shows what all available agents lead to.
    const int all = v.view->State().graph->GetUpdatedDocs(v.view->State().graph->AvailableAgents())->Count();
    EXPECT_TRUE(v.rig.log->contains(QStringLiteral("documents1: documents %1").arg(all)));
    // Cleared before the selection changes, so that a matching line proves that the open list was
    // filled again by the click.
    v.rig.log->clear();
    v.RightClick(1, false);
    const int selected = v.view->SelectDocuments()->Count();
    EXPECT_TRUE(v.rig.log->contains(QStringLiteral("documents1: documents %1").arg(selected)))
        << v.rig.log->join('\n').toStdString();

    // The document list marks through the view's tool window side.
    ToolWindowView& asTool = *v.view;
    const QString before = v.Drawing();
    // Switches the mode and its button only. The list passes its documents in a separate step, so
    // the drawing must stay as it is until MarkEdges.
    asTool.SetDocsSelectedMode();
    EXPECT_TRUE(v.view->Controls().Button("k6")->isChecked());
    EXPECT_EQ(v.Drawing(), before) << "mark mode alone marks nothing";
    asTool.MarkEdges(v.view->SelectDocuments());
    EXPECT_NE(v.Drawing(), before);
    // Two steps again: the first sets the state, the second applies it. The hidden caption button
    // tells that hide mode is really in force.
    asTool.SetHideModeChecked(true);
    asTool.FilterHide();
    EXPECT_FALSE(v.view->Controls().Button("k10")->isVisible());
    asTool.UnselectAndUnmarkAgent();
    EXPECT_EQ(v.view->State().markedDocuments, nullptr);

    // Closed, the view tells the tool windows so.
    const auto keep = v.view->shared_from_this();
    v.view->Controls().MenuItem("mnuFileDatabaseClose")->trigger();
    EXPECT_FALSE(asTool.IsOpen());
}

TEST(ViewSelection, ShowTasksOrAgentsListsBySelection) {
    RealView v;
    ASSERT_NE(v.view, nullptr);
    v.view->Controls().MenuItem("mnuShowTasksOrAgents")->trigger();
    EXPECT_TRUE(v.rig.log->contains(QStringLiteral("list: items 0")));
    v.rig.log->clear();
    // The list is open already, so the click alone has to refill it, without the command being
    // given again.
    v.RightClick(1, false);
    EXPECT_TRUE(v.rig.log->contains(QStringLiteral("list: mode 9")));
    // Passes a copy of the selected nodes, so that the call cannot alter the view's own selection.
    const auto items =
        v.view->State().graph->GetUpdatedTasks(std::make_shared<NodeList>(*v.view->State().selectedNodes));
    EXPECT_TRUE(v.rig.log->contains(QStringLiteral("list: items %1").arg(items->Count())));
}

TEST(ViewSelection, PicturesOfThePanelInBothLanguages) {
    for (const char* language : {"g", "e"}) {
        RealView v("mnuViewSingleTask", language);
        ASSERT_NE(v.view, nullptr);
        v.view->Controls().MenuItem("mnuExtrasNodeInfo")->trigger();
        v.RightClick(1, false);
        v.RightClick(2, true);
        v.view->Controls().MenuItem("mnuFilterPresentationAgent")->trigger();
        EXPECT_EQ(v.Panel("lblCreatedDocs"), ResString(1452));
        // Lets pending layout and paint events run first, so that the picture shows the panel and
        // the marks in their final state.
        QApplication::processEvents();
        SavePicture(*v.rig.window, QStringLiteral("view-panel-%1").arg(QLatin1String(language)));
    }
}

// ---------------------------------------------------------------------------------------------------
// Animation
// ---------------------------------------------------------------------------------------------------

struct MenuState {
    bool start, pause, stop, faster;
};

MenuState StateOf(GraphViewWindow& view) {
    auto on = [&](const char* n) { return view.Controls().MenuItem(QLatin1String(n))->isEnabled(); };
    return {on("mnuAnimationStart"), on("mnuAnimationPause"), on("mnuAnimationStop"),
            on("mnuAnimationFaster")};
}

/// Runs `step` at the first tick after `ms` and records the menu state there.
void At(int ms, std::function<void()> step) {
    // The timer fires only while events are processed. In these tests that happens during the
    // animation's own wait, so the step runs inside the start command, and variables captured by
    // reference are still there.
    QTimer::singleShot(ms, std::move(step));
}

TEST(ViewAnimation, StartPauseResumeAndStopWithTheMenuStateAtEachStep) {
    RealView v;
    ASSERT_NE(v.view, nullptr);
    GraphViewWindow& view = *v.view;
    // Empty until the step has run, so the assertion after the start also proves that the step was
    // reached.
    std::optional<MenuState> running;
    At(20, [&] {
        running = StateOf(view);
        // Two steps faster and one slower leave the speed one step above its start, which is the
        // interval of 500 checked below.
        view.Controls().Button("k14")->trigger(); // faster, twice
        view.Controls().MenuItem("mnuAnimationFaster")->trigger();
        view.Controls().Button("k12")->trigger(); // slower
        view.Controls().Button("k16")->trigger(); // pause
    });
    // The trigger does not return while the replay runs. It comes back because the timed step
    // pauses it, and only then do the following lines run.
    view.Controls().Button("k13")->trigger(); // start: returns at the pause
    ASSERT_TRUE(running);
    EXPECT_FALSE(running->start);
    EXPECT_TRUE(running->pause);
    EXPECT_TRUE(running->stop);
    EXPECT_TRUE(running->faster);
    EXPECT_EQ(view.State().drawing.get()->TimerInterval(), 500);
    EXPECT_EQ(view.State().graph->AnimationStatus(), AnimationStatusPaused);
    EXPECT_TRUE(StateOf(view).start);
    EXPECT_FALSE(StateOf(view).pause);

    // Resume, then stop.
    std::optional<int16_t> resumed;
    At(20, [&] {
        // Read inside the replay, because after the stop command the status would already be
        // stopped and could not show that the paused replay went on.
        resumed = view.State().graph->AnimationStatus();
        view.Controls().MenuItem("mnuAnimationStop")->trigger();
    });
    view.Controls().MenuItem("mnuAnimationStart")->trigger();
    EXPECT_EQ(resumed, std::optional<int16_t>(AnimationStatusRunning));
    EXPECT_EQ(view.State().graph->AnimationStatus(), AnimationStatusStopped);
    EXPECT_TRUE(StateOf(view).start);
    EXPECT_FALSE(view.Commands().Animation().Running());
}

// As a person does it: select a node, mark its documents, start the replay. While each document is
// replayed the status bar shows its title; at the end the stop text.
TEST(ViewAnimation, TheStatusBarShowsTheTitleOfEachReplayedDocument) {
    for (const char* language : {"g", "e"}) {
        SCOPED_TRACE(language);
        RealView v("mnuViewWorkstepAgent", language);
        ASSERT_NE(v.view, nullptr);
        GraphViewWindow& view = *v.view;
        v.RightClick(1, false);
        view.Controls().MenuItem("mnuFilterPresentationAgent")->trigger();
        const DocListPtr marked = view.State().markedDocuments;
        ASSERT_NE(marked, nullptr);
        ASSERT_GT(marked->Count(), 0);
        QStringList titles;
        for (int i = 1; i <= marked->Count(); ++i)
            titles << marked->Item(i)->Title();
        // An empty title would match an empty status bar and make the check below worthless.
        ASSERT_FALSE(titles.first().isEmpty());
        // Shortens the waits between the steps, so that the replay of all marked documents does
        // not hold up the test.
        for (int i = 0; i < 10; ++i)
            view.Controls().MenuItem("mnuAnimationFaster")->trigger();
        QStringList shown;
        QTimer watch;
        // An interval of 0 samples the status bar whenever events are processed during the replay.
        // A text is added only when it differs from the last one, so each stretch of the same
        // title gives one entry.
        QObject::connect(&watch, &QTimer::timeout, [&] {
            const QString now = v.rig.window->StatusText();
            if (shown.isEmpty() || shown.last() != now) shown << now;
        });
        watch.start(0);
        view.Controls().Button("k13")->trigger();
        watch.stop();
        // The replay runs to its end here without a stop command, and the stop text then takes the
        // place of the last title.
        EXPECT_EQ(v.rig.window->StatusText(), ResString(4012));
        for (const QString& title : titles)
            EXPECT_TRUE(shown.contains(title))
                << title.toStdString() << " not in " << shown.join(" / ").toStdString();
        // Only the marked documents are replayed.
        for (const QString& text : shown)
            EXPECT_TRUE(titles.contains(text) || text == ResString(4012) || text == ResString(4008))
                << text.toStdString();
    }
}

/// Commands arriving during an animation's wait; each must end the replay and leave a sound view.
struct NestedCase {
    const char* name;
    std::function<void(RealView&)> command;
    // Whether the command takes the view's window away. If so, the test checks only the end of the
    // replay and the missing window.
    bool viewGone;
};

class DuringAnimation : public ::testing::TestWithParam<NestedCase> {};

TEST_P(DuringAnimation, TheReplayEndsAndNothingFreedIsTouched) {
    const NestedCase& c = GetParam();
    RealView v;
    ASSERT_NE(v.view, nullptr);
    const auto keep = v.view->shared_from_this(); // the view object outlives its window here
    QPointer<QMdiSubWindow> window = v.view->Surface().Window();
    bool ran = false;
    At(30, [&] {
        // A failed assertion leaves only this lambda and not the test. The flag ran then stays
        // false and makes the check after the start fail too.
        ASSERT_TRUE(v.view->Commands().Animation().Running());
        c.command(v);
        ran = true;
    });
    v.view->Controls().MenuItem("mnuAnimationStart")->trigger();
    EXPECT_TRUE(ran);
    EXPECT_FALSE(v.view->Commands().Animation().Running());
    Settle();
    // Checked after Settle and not right after the trigger, so that closing has been carried
    // through to the end.
    EXPECT_EQ(bool(window), !c.viewGone);
    if (!c.viewGone) {
        // A view that stays must be ready for the next replay: status stopped, start enabled,
        // nodes drawn and no animation icon left over.
        EXPECT_EQ(v.view->State().graph->AnimationStatus(), AnimationStatusStopped);
        EXPECT_TRUE(StateOf(*v.view).start);
        EXPECT_GT(v.view->Surface().Elements().Node.Count(), 0);
        EXPECT_EQ(v.view->Surface().Elements().AnimationIcon.Count(), 0);
    }
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(ViewAnimation, DuringAnimation, ::testing::Values(
    NestedCase{"Close", [](RealView& v) { v.view->Controls().MenuItem("mnuFileDatabaseClose")->trigger(); }, true},
    NestedCase{"CloseBox", [](RealView& v) {
        // The answer to the question whether the workflow's analysis should be closed too. With
        // No, only the window goes, in the middle of the replay.
        v.rig.prompt.Answers << AnswerNo;
        v.view->Surface().Window()->close(); }, true},
    NestedCase{"Quit", [](RealView& v) {
        // Confirms the question on quitting; without this answer queued, the main window would
        // have none to go on with.
        v.rig.prompt.Answers << AnswerYes;
        v.rig.window->close(); }, true},
    NestedCase{"Redraw", [](RealView& v) { v.view->Controls().MenuItem("mnuExtrasNodeCaption")->trigger(); }, false},
    NestedCase{"Rebuild", [](RealView& v) { v.view->Controls().Button("k1")->trigger(); }, false},
    NestedCase{"Filter", [](RealView& v) {
        // Replaces the graph while its own replay is waiting. The view remains, so this case also
        // goes through the checks for a view that stays.
        Workflow* wf = v.rig.window->TheWorkbook()->TheWorkflow(1);
        Workflow::ItemList one;
        one.Add(wf->AvailableAgents()->Item(1));
        v.rig.dialogs.Agents << std::optional<Workflow::ItemList>(one);
        v.view->Controls().MenuItem("mnuFilterCalculationAgent")->trigger(); }, false},
    NestedCase{"ViewKind", [](RealView& v) { v.view->Controls().MenuItem("mnuViewWorkstepAgent")->trigger(); }, true}),
    [](const ::testing::TestParamInfo<NestedCase>& p) { return std::string(p.param.name); });
// clang-format on

} // namespace
