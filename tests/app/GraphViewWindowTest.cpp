// The graph view windows offscreen: opened by the workbook on a loaded analysis, with their menus,
// toolbar, drawing, scrolling, node dragging and closing; pictures of each kind in both languages.
#include "ViewRig.h"

#include "app/CircleCaptions.h"
#include "app/ElementRenderer.h"
#include "app/GraphViewWindow.h"
#include "app/MainForm.h"
#include "app/ProgramMainWindow.h"
#include "app/ViewMenuBar.h"

#include "graphs/DrawingText.h"
#include "graphs/GraphKinds.h"
#include "graphs/HeadlessView.h"
#include "graphs/OneTaskGraph.h"

#include "model/ApplicationInfo.h"
#include "model/LoadedNotesLibrary.h"
#include "model/MyDebug.h"
#include "model/NotesAccess.h"
#include "model/ProgramTexts.h"

#include <QApplication>
#include <QBuffer>
#include <QDir>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenuBar>
#include <QScrollBar>
#include <QSettings>
#include <QTimer>
#include <QToolBar>
#include <QtTest/QTest>
#include <gtest/gtest.h>

namespace {
// Elements are measured in twips and the mouse in pixels of the drawing, so the centre is divided
// by kT and cut to whole pixels. The drags below press here to take hold of a node.
QPoint PixelCentre(const ImageElement& e) {
    return QPoint(int((e.Left + e.Width / 2) / kT), int((e.Top + e.Height / 2) / kT));
}

// ---------------------------------------------------------------------------------------------------

struct KindCase {
    const char* item;
    int16_t kind;
    Entity entity;
    const char* language;
};

// googletest prints the parameter of a failed case through this operator; without it the struct
// would appear as raw bytes.
std::ostream& operator<<(std::ostream& os, const KindCase& c) {
    return os << c.item << "_" << c.language;
}

class ViewKinds : public ::testing::TestWithParam<KindCase> {};

// Each case opens a view through its menu item and follows it from the window title over menus and
// toolbar to the elements drawn. The graph behind it is a TestGraph kept by the rig, which lets
// the drawing be compared with what the graph itself reports.
TEST_P(ViewKinds, OpensWithTitleMenusToolbarAndNodes) {
    const KindCase& c = GetParam();
    ViewRig rig(c.language);
    // The answer for the centre dialog has to be queued before Open, because the one-task kind
    // asks while the view is being opened.
    rig.dialogs.Centres << 2;
    GraphViewWindow* view = rig.Open(c.item);
    ASSERT_NE(view, nullptr);
    // Taken after the rig was built with the case's language. The expected menu texts and the
    // tooltip are looked up at a base number plus this offset.
    const int offset = LanguageOffset();
    EXPECT_EQ(view->State().graphMode, c.kind);
    EXPECT_EQ(view->State().entity, c.entity);
    EXPECT_TRUE(
        view->Surface().Window()->windowTitle().contains(rig.window->Caption(QString::fromLatin1(c.item))));
    EXPECT_TRUE(view->Surface().Window()->windowTitle().startsWith(
        rig.window->Caption(QString::fromLatin1(c.item)) + QStringLiteral("(1) ")));
    // Menus: fixed and entity texts in the program's language (with mnemonics), the bar swapped in.
    auto shown = [&](const char* name) { return PlainMenuText(view->Controls().MenuItem(name)->text()); };
    EXPECT_EQ(shown("mnuFile"), ProgramTextTable().At(1801 + offset));
    EXPECT_EQ(shown("mnuWindow"), ProgramTextTable().At(1909 + offset));
    const int nodeCaption = c.entity.Pick(1968, 1936, 2004);
    EXPECT_EQ(shown("mnuExtrasNodeCaption"), ProgramTextTable().At(nodeCaption + offset));
    // The comparison is by action pointer: the main window's bar must hold this view's own
    // top-level actions, not others with equal texts.
    EXPECT_EQ(rig.window->menuBar()->actions(), Present(view->Controls().Menus())->TopLevel());
    // Toolbar shown after the build, captions on, edge captions off, tooltips from the texts.
    EXPECT_TRUE(Present(view->Controls().Toolbar())->isVisible());
    EXPECT_TRUE(view->Controls().Button("k10")->isChecked());
    EXPECT_FALSE(view->Controls().Button("k11")->isChecked());
    EXPECT_EQ(view->Controls().Button("k13")->toolTip(), ProgramTextTable().At(1863 + offset));
    EXPECT_TRUE(view->Surface().NodeCaptionOn());
    EXPECT_FALSE(view->Surface().EdgeCaptionOn());
    EXPECT_EQ(view->Surface().CaptionOffsetY(), 540);
    // The graph was built for the view's entity and drawn into the window.
    ASSERT_FALSE(rig.graphs.empty());
    // The rig appends the graphs it makes, so the last one belongs to the view just opened.
    const TestGraph& graph = *rig.graphs.back();
    EXPECT_EQ(graph.Mode(), c.entity.ViewMode());
    EXPECT_GT(graph.NodeCount(), 0u);
    EXPECT_EQ(view->Surface().Elements().Node.Count(), static_cast<int32_t>(graph.NodeCount()));
    EXPECT_TRUE(view->Surface().Elements().Pic.Visible);
    EXPECT_EQ(view->Surface().Pic()->size(), view->Surface().Pic()->sizeHint());
    if (c.kind == GraphModeOneTask) {
        // One list of names was offered, and the agent chosen from it must have reached both the
        // graph that was built and the one held in the view's state.
        ASSERT_EQ(rig.dialogs.Offered.size(), 1);
        EXPECT_EQ(graph.OneAgentNumber(), view->State().graph->OneAgentNumber());
        // A rebuild keeps the centre and asks nothing.
        view->RefreshView();
        EXPECT_EQ(rig.dialogs.Offered.size(), 1);
        EXPECT_EQ(view->State().graph->OneAgentNumber(), graph.OneAgentNumber());
        for (const QString& name : rig.dialogs.Offered.first())
            EXPECT_FALSE(name.contains(QStringLiteral("\r\n"))) << name.toStdString();
    }
    // Pending layout and paint events have to run first, or the saved picture could show an
    // unfinished window.
    QApplication::processEvents();
    SavePicture(*rig.window,
                QStringLiteral("view-%1-%2").arg(QLatin1String(c.item), QLatin1String(c.language)));
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(GraphViewWindow, ViewKinds, ::testing::Values(
    KindCase{"mnuViewWorkstepAgent", GraphModeWorkstep, Entity::Agent, "g"},
    KindCase{"mnuViewWorkstepAgent", GraphModeWorkstep, Entity::Agent, "e"},
    KindCase{"mnuViewSingleTask", GraphModeSingle, Entity::Task, "g"},
    KindCase{"mnuViewSingleTask", GraphModeSingle, Entity::Task, "e"},
    KindCase{"mnuViewOneAgentTask", GraphModeOneTask, Entity::AgentTask, "g"},
    KindCase{"mnuViewOneAgentTask", GraphModeOneTask, Entity::AgentTask, "e"}),
    [](const ::testing::TestParamInfo<KindCase>& p) {
        // Test names must be unique within a suite. Each menu item occurs once per language, so
        // the item alone would clash.
        return std::string(p.param.item) + "_" + p.param.language;
    });
// clang-format on

struct RealCase {
    const char* item;
    int16_t kind;
    // A view mode number, not an Entity as in KindCase, because it goes straight into the headless
    // view's Mode and the graph's Initialize.
    int16_t entity;
};

class RealKinds : public ::testing::TestWithParam<RealCase> {};

// The view draws what the engine draws without a window, and a dragged node takes its edges along.
TEST_P(RealKinds, TheViewDrawsTheKindAsTheEngineDoesAndDragsItsEdges) {
    const RealCase& c = GetParam();
    // A kind for which no graph can be made is skipped and does not count as a failure.
    if (!MakeGraph(c.kind)) GTEST_SKIP() << "this build has no graph of kind " << c.kind;
    ViewRig rig;
    // This and the centre answer must be set before Open, which makes the graph and may ask for
    // its centre.
    rig.RealKinds = true;
    rig.dialogs.Centres << 1;
    GraphViewWindow* view = rig.Open(c.item);
    ASSERT_NE(view, nullptr);
    ASSERT_GT(view->Surface().Elements().Node.Count(), 0);

    // The second drawing goes into a view without a window. It measures captions with the font the
    // renderer uses and leaves edge captions off, as a newly opened view does; a difference in
    // either could make the two drawings differ for reasons unrelated to the engine.
    HeadlessView alone(ElementRenderer::MeasureWith(ElementRenderer::CaptionFont()));
    alone.Mode = c.entity;
    alone.EdgeCaptions = false;
    ProgramGraphMainWindow main(rig.window);
    QtEventLoop loop;
    auto engine = std::make_shared<GraphDrawing>(main, loop);
    engine->MyForm = &alone;
    engine->Initialize();
    std::shared_ptr<WFGraph> graph = MakeGraph(c.kind);
    if (c.kind == GraphModeOneTask) {
        // The centre is copied from the view's graph, so both drawings stand around the same agent
        // and no dialog is needed.
        graph->SetOneTaskMode(OneTaskModeOn);
        graph->SetOneAgentNumber(view->State().graph->OneAgentNumber());
    }
    // Draw mode, workbook and workflow number are in place before Initialize, and the ring's
    // distance is set before Draw. Draw mode and distance come from the open view, so both graphs
    // start from the same settings.
    graph->SetDrawMode(view->State().graph->DrawMode());
    graph->SetTheWorkbook(MakeWorkflowSource(rig.window->TheWorkbook()));
    graph->SetTheWorkflowNumber(1);
    graph->Initialize(c.entity);
    // The view's ring is as wide as its window allows; a circle's captions stand outward.
    graph->SetDist(view->State().graph->Dist());
    graph->Draw(*engine);
    // The spreading of captions is applied to the headless model by hand, so that it matches the
    // view's. The centre node's control index is passed along, or 0 if the graph is no
    // OneTaskGraph or has no centre node.
    if (CircleDrawing(view->State())) {
        const auto* one = dynamic_cast<const OneTaskGraph*>(graph.get());
        SpreadCircleCaptions(alone.Model, one && one->CentreNode() ? one->CentreNode()->ControlIndex() : 0);
    }
    EXPECT_EQ(DrawingText(*view->State().graph, view->Surface().Elements()).toStdString(),
              DrawingText(*graph, alone.Model).toStdString());
    // The engine holds a plain pointer to the local headless view; it is taken away once the
    // comparison is done.
    engine->MyForm = nullptr;

    // The first node that has an edge, dragged: the edge's end follows the pointer.
    view->Surface().Window()->showMaximized();
    // Maximizing moves and resizes the drawing, so those events must be handled before pixel
    // positions are used for the mouse.
    QApplication::processEvents();
    const ElementModel& el = view->Surface().Elements();
    bool dragged = false;
    // Elements are numbered from 1 and the numbering may have gaps, for which At returns null. The
    // loop ends with the first node that could be dragged.
    for (int32_t k = 1; k < el.Node.Bound() && !dragged; ++k) {
        const ImageElement* node = el.Node.At(k);
        // A node the pointer can take: shown and not covered by another element.
        if (!node || view->Surface().Pic()->ElementAt(PixelCentre(*node)) != ElementHit{ElementKind::Node, k})
            continue;
        const QPointF centre(node->Left + node->Width / 2, node->Top + node->Height / 2);
        int32_t edge = 0;
        bool start = false;
        // An edge belongs to the node if one of its ends lies on the node's centre. The flag start
        // remembers which end that is, so the checks below look at X1/Y1 or at X2/Y2.
        for (int32_t e = 1; e < el.Edge.Bound() && edge == 0; ++e)
            if (const LineElement* line = el.Edge.At(e)) {
                if (QPointF(line->X1, line->Y1) == centre)
                    edge = e, start = true;
                else if (QPointF(line->X2, line->Y2) == centre)
                    edge = e;
            }
        if (edge == 0) continue;
        // The target is a whole pixel a little away from the centre. Whole pixels matter because
        // the edge's end is expected at exactly that pixel times kT.
        const QPoint to(int(centre.x() / kT) + 37, int(centre.y() / kT) + 23);
        QTest::mousePress(view->Surface().Pic(), Qt::LeftButton, {}, PixelCentre(*node));
        QTest::mouseMove(view->Surface().Pic(), to);
        const LineElement* line = el.Edge.At(edge);
        ASSERT_NE(line, nullptr);
        // Checked before the button is released: the edge already follows during the drag, and not
        // just after the drop.
        EXPECT_EQ(start ? line->X1 : line->X2, to.x() * kT);
        EXPECT_EQ(start ? line->Y1 : line->Y2, to.y() * kT);
        QTest::mouseRelease(view->Surface().Pic(), Qt::LeftButton, {}, to);
        // The drop centres the node on the pointer, so its left side is the pointer's position
        // less half the width, rounded half to even as the stored coordinate is.
        EXPECT_EQ(el.Node.At(k)->Left, RoundHalfEven(to.x() * kT - node->Width / 2));
        dragged = true;
    }
    // Without this check the test would pass without having tested a drag if every node were
    // covered or had no edge.
    EXPECT_TRUE(dragged) << "no node with an edge to drag";
    SavePicture(*rig.window, QStringLiteral("view-real-%1").arg(QLatin1String(c.item)));
}

INSTANTIATE_TEST_SUITE_P(
    GraphViewWindow, RealKinds,
    ::testing::Values(RealCase{"mnuViewWorkstepAgent", GraphModeWorkstep, ViewModeAgent},
                      RealCase{"mnuViewWorkstepAgentTask", GraphModeWorkstep, ViewModeAgentTask},
                      RealCase{"mnuViewSingleAgent", GraphModeSingle, ViewModeAgent},
                      RealCase{"mnuViewOneTask", GraphModeOneTask, ViewModeTask}),
    [](const ::testing::TestParamInfo<RealCase>& p) { return std::string(p.param.item); });

// No centre is queued here, so the dialog counts as cancelled. OpenMore then hands back the view
// that was already open, which is why the result is not null and still has the single mode. The
// one offer recorded shows that opening the first view asked nothing.
TEST(GraphViewWindow, CancelledCentreRefusesTheViewAndShowsNoToolbar) {
    ViewRig rig;
    rig.Open("mnuViewSingleAgent");
    const qsizetype before = rig.window->MdiArea()->subWindowList().size();
    GraphViewWindow* refused = rig.OpenMore("mnuViewOneAgent");
    EXPECT_EQ(rig.dialogs.Offered.size(), 1);
    EXPECT_NE(refused, nullptr);
    EXPECT_EQ(refused->State().graphMode, GraphModeSingle) << "no one-in-the-centre view was filed";
    // Windows are deleted only once the event loop runs, so the subwindows are counted after that.
    Settle();
    EXPECT_EQ(rig.window->MdiArea()->subWindowList().size(), before);
}

TEST(GraphViewWindow, MenuBarFollowsTheActiveViewAndReturnsWithNone) {
    ViewRig rig;
    // The main window's own menu names are noted before any view opens, to be compared again at
    // the end. They lack mnuWindow, which tells the two bars apart.
    const QStringList own = rig.BarTitles();
    EXPECT_EQ(own.first(), "mnuFile");
    EXPECT_FALSE(own.contains("mnuWindow"));
    GraphViewWindow* first = rig.Open("mnuViewSingleAgent");
    ASSERT_NE(first, nullptr);
    const QStringList viewBar{"mnuFile", "mnuView", "mnuFilter", "mnuExtras", "mnuWindow", "mnuHelp"};
    EXPECT_EQ(rig.BarTitles(), viewBar);
    EXPECT_EQ(rig.window->menuBar()->actions(), Present(first->Controls().Menus())->TopLevel());
    GraphViewWindow* second = rig.OpenMore("mnuViewWorkstepAgent");
    ASSERT_NE(second, first);
    EXPECT_EQ(rig.window->menuBar()->actions(), Present(second->Controls().Menus())->TopLevel());
    // Activating a view is enough to exchange the bar; nothing is opened or closed for it.
    rig.window->MdiArea()->setActiveSubWindow(first->Surface().Window());
    EXPECT_EQ(rig.window->menuBar()->actions(), Present(first->Controls().Menus())->TopLevel());
    // The Window menu lists both views below its four items.
    QMenu* windows = first->Controls().Menus()->Menu("mnuWindow");
    // QMenu emits this signal just before it opens. Sending it by hand lets the menu prepare its
    // list without being shown on screen.
    emit windows->aboutToShow();
    int listed = 0;
    for (QAction* a : windows->actions())
        if (a->text().contains(QStringLiteral("(1)"))) ++listed;
    EXPECT_EQ(listed, 2);
    // File > Close of a view closes its workflow with both views: the main window's menus return.
    first->Controls().MenuItem("mnuFileDatabaseClose")->trigger();
    // Checked twice: the main window's menus must be back at once, and the later deletion of the
    // view windows must not change them again.
    EXPECT_EQ(rig.BarTitles(), own);
    Settle();
    EXPECT_EQ(rig.BarTitles(), own);
    EXPECT_TRUE(rig.window->MdiArea()->subWindowList().isEmpty());
}

TEST(GraphViewWindow, WindowArrangementsTileAndCascade) {
    ViewRig rig;
    GraphViewWindow* a = rig.Open("mnuViewSingleAgent");
    GraphViewWindow* b = rig.OpenMore("mnuViewWorkstepAgent");
    ASSERT_TRUE(a && b);
    const QRect room = rig.window->MdiArea()->viewport()->rect();
    a->Controls().MenuItem("mnuWindowTileHorizontal")->trigger();
    // Tiled horizontally, each view takes the full width and the two heights add up exactly to the
    // viewport's height, with no gap or overlap. The vertical arrangement below is the same with
    // the sides exchanged.
    EXPECT_EQ(a->Surface().Window()->geometry().width(), room.width());
    EXPECT_EQ(a->Surface().Window()->geometry().height() + b->Surface().Window()->geometry().height(),
              room.height());
    a->Controls().MenuItem("mnuWindowTileVertical")->trigger();
    EXPECT_EQ(a->Surface().Window()->geometry().height(), room.height());
    EXPECT_EQ(a->Surface().Window()->geometry().width() + b->Surface().Window()->geometry().width(),
              room.width());
    a->Controls().MenuItem("mnuWindowCascade")->trigger();
    EXPECT_NE(a->Surface().Window()->pos(), b->Surface().Window()->pos());
}

// ---------------------------------------------------------------------------------------------------
// Dragging by mouse events on the drawing

class Dragging : public ::testing::Test {
  protected:
    // Opens a view with at least two nodes, as the tests drag node 1 or 2 and follow the edge
    // between them. If an assertion fails here, googletest does not run the test body.
    void SetUp() override {
        rig = std::make_unique<ViewRig>();
        view = rig->Open("mnuViewSingleAgent");
        ASSERT_NE(view, nullptr);
        // Borrowed from the rig, which stays the owner. After TearDown has destroyed the rig,
        // neither this pointer nor view may be used.
        graph = rig->graphs.back().get();
        ASSERT_GE(graph->NodeCount(), 2u);
        view->Surface().Window()->showMaximized();
        QApplication::processEvents();
    }
    void TearDown() override { rig.reset(); }
    // Returns the live element, which changes as the node moves. Tests that need the old position
    // copy it into a local ImageElement first.
    ImageElement& Node(int k) { return *Present(view->Surface().Elements().Node.At(k)); }
    LabelElement& Caption(int k) { return *Present(view->Surface().Elements().NodeCaption.At(k)); }
    QWidget* Pic() { return view->Surface().Pic(); }

    std::unique_ptr<ViewRig> rig;
    GraphViewWindow* view = nullptr;
    TestGraph* graph = nullptr;
};

TEST_F(Dragging, DroppedOnTheDrawingTheNodeCentresOnThePointWithCaptionAndEdges) {
    const ImageElement before = Node(1);
    QTest::mousePress(Pic(), Qt::LeftButton, {}, PixelCentre(before));
    // The marker in the application info is shared by all views. It holds the index of the view
    // with the running drag and is empty when there is none.
    EXPECT_EQ(TheApplicationInfo->BeginDrag, view->Index());
    EXPECT_EQ(view->Surface().Drag().DraggedNode(), 1);
    const QPoint target(300, 200);
    QTest::mouseMove(Pic(), QPoint(250, 150));
    EXPECT_EQ(Node(1).Left, before.Left) << "the node stays while it is dragged";
    // A node is 480 twips wide, so a caption under the pointer starts 240 to its left, which lines
    // it up with the place where the node would land.
    EXPECT_EQ(Caption(1).Left, 250 * kT - 240) << "the caption follows the pointer";
    QTest::mouseMove(Pic(), target);
    QTest::mouseRelease(Pic(), Qt::LeftButton, {}, target);
    EXPECT_EQ(Node(1).Left, target.x() * kT - 240);
    EXPECT_EQ(Node(1).Top, target.y() * kT - 240);
    EXPECT_EQ(Caption(1).Left, Node(1).Left);
    EXPECT_EQ(Caption(1).Top, Node(1).Top + 540);
    // The graph's first edge runs from node 1 to node 2, so X1/Y1 must be at the drop point. The
    // drag of node 2 in the next test looks at X2/Y2 instead.
    const LineElement* edge = view->Surface().Elements().Edge.At(graph->EdgeFrom(0));
    ASSERT_NE(edge, nullptr);
    EXPECT_EQ(edge->X1, target.x() * kT);
    EXPECT_EQ(edge->Y1, target.y() * kT);
    EXPECT_TRUE(TheApplicationInfo->BeginDrag.isEmpty());
    EXPECT_EQ(view->Surface().Drag().DraggedNode(), 0);
}

TEST_F(Dragging, DroppedNearTheEdgeTheNodeIsHeldInsideWithItsCaptionAndEdges) {
    QTest::mousePress(Pic(), Qt::LeftButton, {}, PixelCentre(Node(2)));
    QTest::mouseMove(Pic(), QPoint(3, 2));
    // Centred on this pixel, the node would start at 3 * kT - 240 and 2 * kT - 240; the drop holds
    // both at 0. Caption and edge must be placed from the corrected position: 0 + 540 for the
    // caption's top, 0 + 240 for the edge's end.
    QTest::mouseRelease(Pic(), Qt::LeftButton, {}, QPoint(3, 2));
    EXPECT_EQ(Node(2).Left, 0);
    EXPECT_EQ(Node(2).Top, 0);
    EXPECT_EQ(Caption(2).Left, 0);
    EXPECT_EQ(Caption(2).Top, 540);
    const LineElement* edge = view->Surface().Elements().Edge.At(graph->EdgeFrom(0));
    ASSERT_NE(edge, nullptr);
    EXPECT_EQ(edge->X2, 240) << "the edge ends at the node's centre where it landed";
    EXPECT_EQ(edge->Y2, 240);
}

TEST_F(Dragging, DraggingBeyondTheDrawingGrowsItAndItsScrollRange) {
    view->Surface().Window()->showNormal();
    view->Surface().Window()->resize(420, 320);
    QApplication::processEvents();
    // A drawing smaller than the viewport stands in its middle: each drop at the viewport's right
    // edge grows it, and it moves to the middle again, until it is wider than the viewport.
    for (int drop = 0; drop < 6 && !view->Surface().HScrollbar()->isVisible(); ++drop) {
        SCOPED_TRACE(drop);
        const double width = view->Surface().Elements().Pic.Width;
        // The point lies two pixels inside the frame's right edge and is then converted to the
        // drawing's own pixels. It must be worked out anew for each drop, since the drawing shifts
        // when it is centred again.
        const QPoint far =
            Pic()->mapFrom(view->Surface().Frame(), QPoint(view->Surface().Frame()->width() - 2, 40));
        QTest::mousePress(Pic(), Qt::LeftButton, {}, PixelCentre(Node(1)));
        QTest::mouseMove(Pic(), far);
        QTest::mouseRelease(Pic(), Qt::LeftButton, {}, far);
        QApplication::processEvents();
        // The dropped node reaches 240 twips to the right of the pointer, so the drawing must be
        // at least that wide. It may not become narrower than before the drop either.
        EXPECT_GE(view->Surface().Elements().Pic.Width, far.x() * kT + 240);
        EXPECT_GE(view->Surface().Elements().Pic.Width, width);
    }
    EXPECT_TRUE(view->Surface().HScrollbar()->isVisible());
    EXPECT_GT(view->Surface().HScrollbar()->maximum(), 0);
}

TEST_F(Dragging, DroppedOnAnotherNodeItGoesBackAndTheNoDropIconComesAndGoes) {
    const ImageElement before = Node(1);
    // The node's normal drag icon, kept to check that it returns both on leaving the other node
    // and after the drop.
    const ImageRef ownIcon = before.DragIcon;
    QTest::mousePress(Pic(), Qt::LeftButton, {}, PixelCentre(before));
    QTest::mouseMove(Pic(), QPoint(400, 300));
    QTest::mouseMove(Pic(), PixelCentre(Node(2)));
    // Over another node the drag shows picture 3600 of the program's list in place of the node's
    // own icon.
    EXPECT_EQ(view->Surface().Drag().DragIcon(), (ImageRef{ImageList::Program, 3600}));
    QTest::mouseMove(Pic(), QPoint(400, 300));
    EXPECT_EQ(view->Surface().Drag().DragIcon(), ownIcon) << "leaving the other node restores the icon";
    QTest::mouseMove(Pic(), PixelCentre(Node(2)));
    QTest::mouseRelease(Pic(), Qt::LeftButton, {}, PixelCentre(Node(2)));
    EXPECT_EQ(Node(1).Left, before.Left);
    EXPECT_EQ(Node(1).Top, before.Top);
    EXPECT_EQ(Node(1).DragIcon, ownIcon);
    EXPECT_EQ(Caption(1).Left, before.Left);
    EXPECT_EQ(Caption(1).Top, before.Top + 540);
    const LineElement* edge = view->Surface().Elements().Edge.At(graph->EdgeFrom(0));
    // The edge had followed the pointer, so putting the node back has to put its end back too, at
    // the old left side plus 240.
    EXPECT_EQ(edge->X1, before.Left + 240) << "edges return to the unmoved node";
    EXPECT_TRUE(TheApplicationInfo->BeginDrag.isEmpty());
}

struct RefusingCase {
    const char* name;
    // A function and not a fixed point, since the place depends on the layout of a view that does
    // not exist yet when the cases are listed.
    std::function<QPoint(GraphViewWindow&)> where; // in pixels of the drawing
};

// Dragging is already a googletest fixture, so only the parameter interface is added; deriving
// from TestWithParam would bring in a second Test base.
class DropsThatPutBack : public Dragging, public ::testing::WithParamInterface<RefusingCase> {};

TEST_P(DropsThatPutBack, NodeGoesBackAndTheMarkerIsCleared) {
    const ImageElement before = Node(1);
    QTest::mousePress(Pic(), Qt::LeftButton, {}, PixelCentre(before));
    QTest::mouseMove(Pic(), QPoint(300, 250));
    // Worked out while the drag is running. The result may lie outside the drawing; the events
    // still go to the drawing's widget, as Qt sends moves and the release to the widget that took
    // the press.
    const QPoint at = GetParam().where(*view);
    QTest::mouseMove(Pic(), at);
    QTest::mouseRelease(Pic(), Qt::LeftButton, {}, at);
    EXPECT_EQ(Node(1).Left, before.Left);
    EXPECT_EQ(Node(1).Top, before.Top);
    EXPECT_EQ(Caption(1).Top, before.Top + 540);
    EXPECT_TRUE(Node(1).Visible);
    EXPECT_TRUE(TheApplicationInfo->BeginDrag.isEmpty()) << "a drag can start in any view again";
}

INSTANTIATE_TEST_SUITE_P(
    GraphViewWindow, DropsThatPutBack,
    ::testing::Values(RefusingCase{"Toolbar",
                                   [](GraphViewWindow& v) {
                                       // The toolbar's geometry is relative to the form, so its
                                       // centre is converted from there to the drawing's pixels.
                                       return v.Surface().Pic()->mapFrom(
                                           v.Surface().Form(),
                                           Present(v.Controls().Toolbar())->geometry().center());
                                   }},
                      RefusingCase{"AnotherCaption",
                                   [](GraphViewWindow& v) {
                                       const LabelElement& c =
                                           *Present(v.Surface().Elements().NodeCaption.At(2));
                                       // A point 30 twips inside the top left corner of node 2's
                                       // caption, so the drop hits a caption and not a node.
                                       return QPoint(int((c.Left + 30) / kT), int((c.Top + 30) / kT));
                                   }},
                      RefusingCase{"OutsideTheView",
                                   [](GraphViewWindow& v) {
                                       return v.Surface().Pic()->mapFrom(v.Surface().Form(),
                                                                         QPoint(-300, -300));
                                   }}),
    [](const ::testing::TestParamInfo<RefusingCase>& p) { return std::string(p.param.name); });

TEST_F(Dragging, NoDragStartsWhileAnotherViewHoldsTheMarker) {
    // Stands for a drag begun in another view. The press must be refused, and the foreign marker
    // must survive the move and the release unchanged.
    TheApplicationInfo->BeginDrag = QStringLiteral("Andere Ansicht|2");
    const ImageElement before = Node(1);
    QTest::mousePress(Pic(), Qt::LeftButton, {}, PixelCentre(before));
    EXPECT_EQ(view->Surface().Drag().DraggedNode(), 0);
    QTest::mouseMove(Pic(), QPoint(300, 250));
    QTest::mouseRelease(Pic(), Qt::LeftButton, {}, QPoint(300, 250));
    EXPECT_EQ(Node(1).Left, before.Left);
    EXPECT_EQ(TheApplicationInfo->BeginDrag, "Andere Ansicht|2");
    // The application info outlives this test's drag, so a marker left behind would keep later
    // tests from starting theirs.
    TheApplicationInfo->BeginDrag.clear();
}

TEST_F(Dragging, ClosingTheViewMidDragClearsTheMarker) {
    QTest::mousePress(Pic(), Qt::LeftButton, {}, PixelCentre(Node(1)));
    QTest::mouseMove(Pic(), QPoint(300, 250));
    // The close below is only meaningful if the drag is really running, hence the assertion.
    ASSERT_EQ(TheApplicationInfo->BeginDrag, view->Index());
    view->Controls().MenuItem("mnuFileDatabaseClose")->trigger();
    EXPECT_TRUE(TheApplicationInfo->BeginDrag.isEmpty());
    Settle();
    // The release goes to the main window, because the view that took the press has been closed by
    // now.
    QTest::mouseRelease(rig->window, Qt::LeftButton); // the test's button state only
}

// ---------------------------------------------------------------------------------------------------

TEST(GraphViewWindow, ScrollsADrawingLargerThanTheWindow) {
    ViewRig rig;
    // The nodes' places have to be given before Open draws the graph. The second one lies far out,
    // so the drawing exceeds the small window in both directions.
    rig.places[1] = QPoint(500, 500);
    rig.places[2] = QPoint(90000, 50000); // beyond what a 16-bit bar holds at scale 1
    GraphViewWindow* view = rig.Open("mnuViewWorkstepAgent");
    ASSERT_NE(view, nullptr);
    view->Surface().Window()->resize(500, 400);
    QApplication::processEvents();
    QScrollBar* h = view->Surface().HScrollbar();
    QScrollBar* v = view->Surface().VScrollbar();
    EXPECT_TRUE(h->isVisible());
    EXPECT_TRUE(v->isVisible());
    const LayoutResult& r = view->Surface().Layout().Last();
    // A bar's value is multiplied by its scale to give twips. Halving a width of about 90,000
    // still leaves some 45,000, above 32,767, so the horizontal scale is 4; about 50,000 in height
    // fits after one halving.
    EXPECT_EQ(r.H.Scale, 4);
    EXPECT_EQ(r.V.Scale, 2);
    EXPECT_LE(h->maximum(), 32767);
    h->setValue(h->maximum());
    v->setValue(1000);
    // The drawing is moved left and up by value times scale, converted to pixels: the vertical
    // value 1000 at scale 2 means 2000 twips.
    EXPECT_EQ(view->Surface().Pic()->x(), RoundHalfEven(-double(h->maximum()) * 4 / kT));
    EXPECT_EQ(view->Surface().Pic()->y(), RoundHalfEven(-2000.0 / kT));
    // The far corner of the drawing is in view at the bars' ends.
    v->setValue(v->maximum());
    const QRect frame = view->Surface().Frame()->rect();
    // The last pixel of the drawing is one less than its size in each direction. Both bars are at
    // their maximum here, so that pixel must fall inside the frame.
    const QPoint farCorner = view->Surface().Pic()->mapTo(
        view->Surface().Frame(), QPoint(int(view->Surface().Elements().Pic.Width / kT) - 1,
                                        int(view->Surface().Elements().Pic.Height / kT) - 1));
    EXPECT_TRUE(frame.contains(farCorner)) << farCorner.x() << "," << farCorner.y();
    QApplication::processEvents();
    SavePicture(*rig.window, QStringLiteral("view-scrolled"));
    // Made large again, the drawing stands in the middle of the viewport.
    view->Surface().Window()->showMaximized();
    rig.window->resize(7000, 5000);
    QApplication::processEvents();
    EXPECT_FALSE(view->Surface().HScrollbar()->isVisible());
    const QSize room = view->Surface().Frame()->size() - view->Surface().Pic()->size();
    // Half of an odd remainder is no whole pixel, so a difference of one is allowed.
    EXPECT_NEAR(view->Surface().Pic()->x(), room.width() / 2.0, 1);
    EXPECT_NEAR(view->Surface().Pic()->y(), room.height() / 2.0, 1);
}

TEST(GraphViewWindow, ResizeThatChangesTheBarsScaleKeepsTheDrawingInPlace) {
    ViewRig rig;
    rig.places[1] = QPoint(500, 500);
    rig.places[2] = QPoint(90000, 50000);
    GraphViewWindow* view = rig.Open("mnuViewWorkstepAgent");
    ASSERT_NE(view, nullptr);
    QWidget* window = view->Surface().Window();
    window->resize(500, 400);
    QApplication::processEvents();
    QScrollBar* h = view->Surface().HScrollbar();
    QScrollBar* v = view->Surface().VScrollbar();
    ASSERT_EQ(view->Surface().Layout().Last().H.Scale, 4);
    ASSERT_EQ(view->Surface().Layout().Last().V.Scale, 2);
    h->setValue(10000); // 40,000 twips from the left
    v->setValue(10000); // 20,000 twips from the top
    const QPoint before = view->Surface().Pic()->pos();
    // Asserted, since the rest of the test compares against this position and would prove nothing
    // if scrolling had gone elsewhere.
    ASSERT_EQ(before, QPoint(RoundHalfEven(-40000.0 / kT), RoundHalfEven(-20000.0 / kT)));

    // Larger, the bars need half the scale each; the drawing stays where it was, both ways.
    rig.window->resize(2400, 1900);
    // A larger viewport leaves less to scroll, which lets each bar do with half its scale. The
    // main window was enlarged first to make room for this size.
    window->resize(2000, 1500);
    QApplication::processEvents();
    ASSERT_EQ(view->Surface().Layout().Last().H.Scale, 2);
    ASSERT_EQ(view->Surface().Layout().Last().V.Scale, 1);
    EXPECT_EQ(view->Surface().Pic()->pos(), before);
    // With the scale halved the value doubles: 20,000 * 2 is the same 40,000 twips as 10,000 * 4
    // before. Vertically 20,000 * 1 equals 10,000 * 2.
    EXPECT_EQ(h->value(), 20000);
    EXPECT_EQ(v->value(), 20000);
    // Going back must not shift the drawing either. Both offsets divide evenly by the scales used,
    // so no rounding hides in the comparison.
    window->resize(500, 400);
    QApplication::processEvents();
    EXPECT_EQ(view->Surface().Pic()->pos(), before);
}

struct CloseCase {
    const char* name;
    int answer;
    // Whether slot 1 of the workbook is still filled after the answer: No closes just the view,
    // Yes the whole analysis.
    bool workflowStays;
};

class Closing : public ::testing::TestWithParam<CloseCase> {};

TEST_P(Closing, TheCloseBoxAsksAndTheViewGoesEitherWay) {
    ViewRig rig;
    GraphViewWindow* view = rig.Open("mnuViewSingleAgent");
    ASSERT_NE(view, nullptr);
    // A QPointer becomes null when its window is deleted, which lets the test tell hidden from
    // deleted.
    QPointer<QMdiSubWindow> window = view->Surface().Window();
    // Read before closing, because after Yes the workflow is no longer there to be asked.
    const QString title = rig.window->TheWorkbook()->TheWorkflow(1)->DBTitle;
    rig.prompt.Answers << GetParam().answer;
    window->close();
    ASSERT_EQ(rig.prompt.Texts.size(), 1);
    // The question names the workflow whose analysis Yes closes.
    EXPECT_EQ(rig.prompt.Texts.first(), ResString(5004).replace("|1", title + " (1)"));
    EXPECT_EQ(rig.prompt.Flags.first(), BoxYesNo + BoxQuestion);
    ASSERT_TRUE(window);
    EXPECT_FALSE(Present(window.data())->isVisible()) << "hidden at once";
    // After Yes there may be no workbook left, so it is tested for null before use; a missing
    // workbook and an empty slot both count as closed.
    auto workbook = rig.window->TheWorkbook();
    EXPECT_EQ(workbook != nullptr && workbook->SlotFilled(1), GetParam().workflowStays);
    if (workbook) {
        EXPECT_TRUE(workbook->Views(1).isEmpty());
    }
    Settle();
    EXPECT_FALSE(window) << "deleted once back in the event loop";
}

INSTANTIATE_TEST_SUITE_P(GraphViewWindow, Closing,
                         ::testing::Values(CloseCase{"No", AnswerNo, true},
                                           CloseCase{"Yes", AnswerYes, false}),
                         [](const ::testing::TestParamInfo<CloseCase>& p) {
                             return std::string(p.param.name);
                         });

// The close arrives while AnimationStart is still waiting further up the call stack. Deleting the
// window at that moment would pull it from under the running code, so it is only hidden and goes
// later.
TEST(GraphViewWindow, ClosedDuringAnAnimationsWaitItIsHiddenAndDeletedLater) {
    ViewRig rig;
    GraphViewWindow* view = rig.Open("mnuViewSingleAgent");
    ASSERT_NE(view, nullptr);
    QPointer<QMdiSubWindow> window = view->Surface().Window();
    // These shared pointers keep the graph and the drawing alive after the close, since the
    // animation is still running in them and the drawing is examined afterwards.
    std::shared_ptr<WFGraph> graph = view->State().graph;
    std::shared_ptr<GraphDrawing> drawing = view->State().drawing.get()->shared_from_this();
    drawing->AnimationSpeedFaster(); // 500 ms: the close comes first
    rig.prompt.Answers << AnswerNo;
    bool hiddenInside = false;
    // The timer fires inside the event loop that the animation's wait runs, which places the close
    // in the middle of AnimationStart. What it sees there is stored and checked after the call has
    // returned.
    QTimer::singleShot(20, [&] {
        window->close();
        const QMdiSubWindow* still = window.data();
        hiddenInside = still && !still->isVisible();
    });
    graph->AnimationStart(*drawing);
    EXPECT_TRUE(hiddenInside);
    EXPECT_TRUE(window) << "not deleted inside the wait";
    // The drawing has been cut off from the closed view, so that the rest of the animation finds
    // no form to draw into.
    EXPECT_EQ(drawing->MyForm, nullptr);
    Settle();
    EXPECT_FALSE(window);
}
} // namespace
