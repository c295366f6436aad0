// The graph view windows offscreen: opened by the workbook on a loaded analysis, with their menus,
// toolbar, drawing, scrolling, node dragging and closing; pictures of each kind in both languages.
#include "Doubles.h"
#include "TestGraph.h"
#include "WindowTestSupport.h"

#include "app/ElementRenderer.h"
#include "app/GraphViewWindow.h"
#include "app/MainForm.h"
#include "app/ProgramMainWindow.h"
#include "app/ProgramTexts.h"
#include "app/ViewMenuBar.h"

#include "graphs/DrawingText.h"
#include "graphs/GraphKinds.h"
#include "graphs/HeadlessView.h"

#include "model/ApplicationInfo.h"
#include "model/LoadedNotesLibrary.h"
#include "model/MyDebug.h"
#include "model/NotesAccess.h"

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
const QString kGolden = QStringLiteral(MODEL_TEST_DATA "/awb-golden.awb");
constexpr double kT = ElementRenderer::TwipsPerPixel;

class NoHelp : public HelpViewer {
  public:
    bool ShowContents() override { return true; }
};

/// The centre picker answers from its own queue (Cancel once empty).
class ViewDialogs : public ScriptedDialogs {
  public:
    using ScriptedDialogs::ScriptedDialogs;
    QList<int> Centres;
    QList<QStringList> Offered;
    int SelectOne(int16_t, const QStringList& names) override {
        Offered.append(names);
        return Centres.isEmpty() ? 0 : Centres.takeFirst();
    }
};

/// A started main window whose views are the real graph view windows over test graphs.
struct ViewRig {
    explicit ViewRig(const char* language = "g") {
        SetLanguage(language);
        trace.open(QIODevice::WriteOnly);
        MainFormSeams seams;
        seams.prompt = &prompt;
        seams.files = &files;
        seams.dialogs = &dialogs;
        seams.help = &help;
        seams.import = &import;
        seams.tools = &tools;
        window = std::make_unique<MainForm>(seams);
        ViewServices services;
        services.main = window.get();
        services.dialogs = &dialogs;
        services.prompt = &prompt;
        services.makeGraph = [this](int16_t kind) -> std::shared_ptr<WFGraph> {
            if (RealKinds) return MakeGraph(kind);
            auto graph = std::make_shared<TestGraph>(kind);
            graph->Places = places;
            graphs.push_back(graph);
            return graph;
        };
        views = std::make_unique<GraphViewWindowFactory>(services);
        window->SetViewFactory(views.get());
        TheMainWindow = std::make_unique<ProgramMainWindow>(prompt, window.get());
        StartOptions options;
        options.makeDebug = [this] { return std::make_unique<MyDebug>(&trace); };
        options.makeNotes = [] {
            return std::make_unique<NotesAccess>(
                std::make_unique<LoadedNotesLibrary>(QStringLiteral(BRELLIN32_PATH)));
        };
        window->Load(options);
        window->resize(900, 620);
        window->show();
    }
    ~ViewRig() {
        window->Terminate();
        window.reset();
        Settle();
        TheMainWindow.reset();
        TheNotesAccess.reset();
        TheApplicationInfo.reset();
        TheDebug.reset();
        SetLanguage("g");
    }
    ViewRig(const ViewRig&) = delete;
    ViewRig& operator=(const ViewRig&) = delete;

    /// Loads the golden analysis and opens the view under the main window's menu item `item`.
    GraphViewWindow* Open(const char* item) {
        files.Answers << kGolden;
        dialogs.ViewTitles << window->Action(QString::fromLatin1(item))->text();
        window->mnuFileLoad_Click();
        return Newest();
    }
    /// Opens another view of workflow 1 through the main window's view command.
    GraphViewWindow* OpenMore(const char* item) {
        window->Action(QString::fromLatin1(item))->trigger();
        return Newest();
    }
    GraphViewWindow* Newest() const {
        auto workbook = window->TheWorkbook();
        if (!workbook || workbook->Views(1).isEmpty()) return nullptr;
        return dynamic_cast<GraphViewWindow*>(workbook->Views(1).last());
    }
    QStringList BarTitles() const {
        QStringList titles;
        for (QAction* a : window->menuBar()->actions())
            titles.append(a->objectName());
        return titles;
    }

    QBuffer trace;
    Log log = std::make_shared<QStringList>();
    ScriptedPrompt prompt;
    ScriptedFileDialogs files;
    ViewDialogs dialogs{log};
    NoHelp help;
    RecordingImport import{log};
    FakeToolWindows tools{log};
    /// The program's own graph kinds instead of test graphs.
    bool RealKinds = false;
    std::map<int, QPoint> places;
    std::vector<std::shared_ptr<TestGraph>> graphs;
    std::unique_ptr<GraphViewFactory> views;
    std::unique_ptr<MainForm> window;
};

QPoint PixelCentre(const ImageElement& e) {
    return QPoint(int((e.Left + e.Width / 2) / kT), int((e.Top + e.Height / 2) / kT));
}

// ---------------------------------------------------------------------------------------------------

struct KindCase {
    const char* item;
    int16_t kind;
    int16_t entity;
    const char* language;
};

std::ostream& operator<<(std::ostream& os, const KindCase& c) {
    return os << c.item << "_" << c.language;
}

class ViewKinds : public ::testing::TestWithParam<KindCase> {};

TEST_P(ViewKinds, OpensWithTitleMenusToolbarAndNodes) {
    const KindCase& c = GetParam();
    ViewRig rig(c.language);
    rig.dialogs.Centres << 2;
    GraphViewWindow* view = rig.Open(c.item);
    ASSERT_NE(view, nullptr);
    const int offset = LanguageOffset();
    EXPECT_EQ(view->GraphMode(), c.kind);
    EXPECT_EQ(view->ViewMode(), c.entity);
    EXPECT_TRUE(
        view->Window()->windowTitle().contains(rig.window->Action(QString::fromLatin1(c.item))->text()));
    EXPECT_TRUE(view->Window()->windowTitle().endsWith(QStringLiteral("(1)")));
    // Menus: fixed and entity texts in the program's language, the bar swapped in.
    EXPECT_EQ(view->MenuItem("mnuFile")->text(), ProgramTextTable().At(1801 + offset));
    EXPECT_EQ(view->MenuItem("mnuWindow")->text(), ProgramTextTable().At(1909 + offset));
    const int nodeCaption = c.entity == ViewModeAgent ? 1968 : c.entity == ViewModeTask ? 1936 : 2004;
    EXPECT_EQ(view->MenuItem("mnuExtrasNodeCaption")->text(), ProgramTextTable().At(nodeCaption + offset));
    EXPECT_EQ(rig.window->menuBar()->actions(), view->Menus()->TopLevel());
    // Toolbar shown after the build, captions on, edge captions off, tooltips from the texts.
    EXPECT_TRUE(view->Toolbar()->isVisible());
    EXPECT_TRUE(view->Button("k10")->isChecked());
    EXPECT_FALSE(view->Button("k11")->isChecked());
    EXPECT_EQ(view->Button("k13")->toolTip(), ProgramTextTable().At(1863 + offset));
    EXPECT_TRUE(view->NodeCaptionOn());
    EXPECT_FALSE(view->EdgeCaptionOn());
    EXPECT_EQ(view->CaptionOffsetY(), 540);
    // The graph was built for the view's entity and drawn into the window.
    ASSERT_FALSE(rig.graphs.empty());
    const TestGraph& graph = *rig.graphs.back();
    EXPECT_EQ(graph.Mode(), c.entity);
    EXPECT_GT(graph.NodeCount(), 0u);
    EXPECT_EQ(view->Elements().Node.Count(), static_cast<int32_t>(graph.NodeCount()));
    EXPECT_TRUE(view->Elements().Pic.Visible);
    EXPECT_EQ(view->Pic()->size(), view->Pic()->sizeHint());
    if (c.kind == GraphModeOneTask) {
        ASSERT_EQ(rig.dialogs.Offered.size(), 1);
        EXPECT_EQ(graph.OneAgentNumber(), view->Graph()->OneAgentNumber());
        // A rebuild keeps the centre and asks nothing.
        view->RefreshView();
        EXPECT_EQ(rig.dialogs.Offered.size(), 1);
        EXPECT_EQ(view->Graph()->OneAgentNumber(), graph.OneAgentNumber());
        for (const QString& name : rig.dialogs.Offered.first())
            EXPECT_FALSE(name.contains(QStringLiteral("\r\n"))) << name.toStdString();
    }
    QApplication::processEvents();
    SavePicture(*rig.window,
                QStringLiteral("view-%1-%2").arg(QLatin1String(c.item), QLatin1String(c.language)));
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(GraphViewWindow, ViewKinds, ::testing::Values(
    KindCase{"mnuViewWorkstepAgent", GraphModeWorkstep, ViewModeAgent, "g"},
    KindCase{"mnuViewWorkstepAgent", GraphModeWorkstep, ViewModeAgent, "e"},
    KindCase{"mnuViewSingleTask", GraphModeSingle, ViewModeTask, "g"},
    KindCase{"mnuViewSingleTask", GraphModeSingle, ViewModeTask, "e"},
    KindCase{"mnuViewOneAgentTask", GraphModeOneTask, ViewModeAgentTask, "g"},
    KindCase{"mnuViewOneAgentTask", GraphModeOneTask, ViewModeAgentTask, "e"}),
    [](const ::testing::TestParamInfo<KindCase>& p) {
        return std::string(p.param.item) + "_" + p.param.language;
    });
// clang-format on

struct RealCase {
    const char* item;
    int16_t kind;
    int16_t entity;
};

class RealKinds : public ::testing::TestWithParam<RealCase> {};

// The view draws what the engine draws without a window, and a dragged node takes its edges along.
TEST_P(RealKinds, TheViewDrawsTheKindAsTheEngineDoesAndDragsItsEdges) {
    const RealCase& c = GetParam();
    if (!MakeGraph(c.kind)) GTEST_SKIP() << "this build has no graph of kind " << c.kind;
    ViewRig rig;
    rig.RealKinds = true;
    rig.dialogs.Centres << 1;
    GraphViewWindow* view = rig.Open(c.item);
    ASSERT_NE(view, nullptr);
    ASSERT_GT(view->Elements().Node.Count(), 0);

    HeadlessView alone(ElementRenderer::MeasureWith(ElementRenderer::CaptionFont()));
    alone.Mode = c.entity;
    alone.EdgeCaptions = false;
    ProgramGraphMainWindow main(rig.window.get());
    QtEventLoop loop;
    auto engine = std::make_shared<GraphDrawing>(main, loop);
    engine->MyForm = &alone;
    engine->Initialize();
    std::shared_ptr<WFGraph> graph = MakeGraph(c.kind);
    if (c.kind == GraphModeOneTask) {
        graph->SetOneTaskMode(OneTaskModeOn);
        graph->SetOneAgentNumber(view->Graph()->OneAgentNumber());
    }
    graph->SetDrawMode(view->Graph()->DrawMode());
    graph->SetTheWorkbook(MakeWorkflowSource(rig.window->TheWorkbook()));
    graph->SetTheWorkflowNumber(1);
    graph->Initialize(c.entity);
    graph->Draw(*engine);
    EXPECT_EQ(DrawingText(*view->Graph(), view->Elements()).toStdString(),
              DrawingText(*graph, alone.Model).toStdString());
    engine->MyForm = nullptr;

    // The first node that has an edge, dragged: the edge's end follows the pointer.
    view->Window()->showMaximized();
    QApplication::processEvents();
    const ElementModel& el = view->Elements();
    bool dragged = false;
    for (int32_t k = 1; k < el.Node.Bound() && !dragged; ++k) {
        const ImageElement* node = el.Node.At(k);
        // A node the pointer can take: shown and not covered by another element.
        if (!node || view->Pic()->ElementAt(PixelCentre(*node)) != ElementHit{ElementKind::Node, k}) continue;
        const QPointF centre(node->Left + node->Width / 2, node->Top + node->Height / 2);
        int32_t edge = 0;
        bool start = false;
        for (int32_t e = 1; e < el.Edge.Bound() && edge == 0; ++e)
            if (const LineElement* line = el.Edge.At(e)) {
                if (QPointF(line->X1, line->Y1) == centre)
                    edge = e, start = true;
                else if (QPointF(line->X2, line->Y2) == centre)
                    edge = e;
            }
        if (edge == 0) continue;
        const QPoint to(int(centre.x() / kT) + 37, int(centre.y() / kT) + 23);
        QTest::mousePress(view->Pic(), Qt::LeftButton, {}, PixelCentre(*node));
        QTest::mouseMove(view->Pic(), to);
        const LineElement* line = el.Edge.At(edge);
        ASSERT_NE(line, nullptr);
        EXPECT_EQ(start ? line->X1 : line->X2, to.x() * kT);
        EXPECT_EQ(start ? line->Y1 : line->Y2, to.y() * kT);
        QTest::mouseRelease(view->Pic(), Qt::LeftButton, {}, to);
        EXPECT_EQ(el.Node.At(k)->Left, RoundHalfEven(to.x() * kT - node->Width / 2));
        dragged = true;
    }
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

TEST(GraphViewWindow, CancelledCentreRefusesTheViewAndShowsNoToolbar) {
    ViewRig rig;
    rig.Open("mnuViewSingleAgent");
    const qsizetype before = rig.window->MdiArea()->subWindowList().size();
    GraphViewWindow* refused = rig.OpenMore("mnuViewOneAgent");
    EXPECT_EQ(rig.dialogs.Offered.size(), 1);
    EXPECT_NE(refused, nullptr);
    EXPECT_EQ(refused->GraphMode(), GraphModeSingle) << "no one-in-the-centre view was filed";
    Settle();
    EXPECT_EQ(rig.window->MdiArea()->subWindowList().size(), before);
}

TEST(GraphViewWindow, MenuBarFollowsTheActiveViewAndReturnsWithNone) {
    ViewRig rig;
    const QStringList own = rig.BarTitles();
    EXPECT_EQ(own.first(), "mnuFile");
    EXPECT_FALSE(own.contains("mnuWindow"));
    GraphViewWindow* first = rig.Open("mnuViewSingleAgent");
    ASSERT_NE(first, nullptr);
    const QStringList viewBar{"mnuFile", "mnuView", "mnuFilter", "mnuExtras", "mnuWindow", "mnuHelp"};
    EXPECT_EQ(rig.BarTitles(), viewBar);
    EXPECT_EQ(rig.window->menuBar()->actions(), first->Menus()->TopLevel());
    GraphViewWindow* second = rig.OpenMore("mnuViewWorkstepAgent");
    ASSERT_NE(second, first);
    EXPECT_EQ(rig.window->menuBar()->actions(), second->Menus()->TopLevel());
    rig.window->MdiArea()->setActiveSubWindow(first->Window());
    EXPECT_EQ(rig.window->menuBar()->actions(), first->Menus()->TopLevel());
    // The Window menu lists both views below its four items.
    QMenu* windows = first->Menus()->Menu("mnuWindow");
    emit windows->aboutToShow();
    int listed = 0;
    for (QAction* a : windows->actions())
        if (a->text().contains(QStringLiteral("(1)"))) ++listed;
    EXPECT_EQ(listed, 2);
    // File > Close of a view closes its workflow with both views: the main window's menus return.
    first->MenuItem("mnuFileDatabaseClose")->trigger();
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
    a->MenuItem("mnuWindowTileHorizontal")->trigger();
    EXPECT_EQ(a->Window()->geometry().width(), room.width());
    EXPECT_EQ(a->Window()->geometry().height() + b->Window()->geometry().height(), room.height());
    a->MenuItem("mnuWindowTileVertical")->trigger();
    EXPECT_EQ(a->Window()->geometry().height(), room.height());
    EXPECT_EQ(a->Window()->geometry().width() + b->Window()->geometry().width(), room.width());
    a->MenuItem("mnuWindowCascade")->trigger();
    EXPECT_NE(a->Window()->pos(), b->Window()->pos());
}

// ---------------------------------------------------------------------------------------------------
// Dragging by mouse events on the drawing

class Dragging : public ::testing::Test {
  protected:
    void SetUp() override {
        rig = std::make_unique<ViewRig>();
        view = rig->Open("mnuViewSingleAgent");
        ASSERT_NE(view, nullptr);
        graph = rig->graphs.back().get();
        ASSERT_GE(graph->NodeCount(), 2u);
        view->Window()->showMaximized();
        QApplication::processEvents();
    }
    void TearDown() override { rig.reset(); }
    ImageElement& Node(int k) { return *view->Elements().Node.At(k); }
    LabelElement& Caption(int k) { return *view->Elements().NodeCaption.At(k); }
    QWidget* Pic() { return view->Pic(); }

    std::unique_ptr<ViewRig> rig;
    GraphViewWindow* view = nullptr;
    TestGraph* graph = nullptr;
};

TEST_F(Dragging, DroppedOnTheDrawingTheNodeCentresOnThePointWithCaptionAndEdges) {
    const ImageElement before = Node(1);
    QTest::mousePress(Pic(), Qt::LeftButton, {}, PixelCentre(before));
    EXPECT_EQ(TheApplicationInfo->BeginDrag, view->Index());
    EXPECT_EQ(view->DraggedNode(), 1);
    const QPoint target(300, 200);
    QTest::mouseMove(Pic(), QPoint(250, 150));
    EXPECT_EQ(Node(1).Left, before.Left) << "the node stays while it is dragged";
    EXPECT_EQ(Caption(1).Left, 250 * kT - 240) << "the caption follows the pointer";
    QTest::mouseMove(Pic(), target);
    QTest::mouseRelease(Pic(), Qt::LeftButton, {}, target);
    EXPECT_EQ(Node(1).Left, target.x() * kT - 240);
    EXPECT_EQ(Node(1).Top, target.y() * kT - 240);
    EXPECT_EQ(Caption(1).Left, Node(1).Left);
    EXPECT_EQ(Caption(1).Top, Node(1).Top + 540);
    const LineElement* edge = view->Elements().Edge.At(graph->EdgeFrom(0));
    ASSERT_NE(edge, nullptr);
    EXPECT_EQ(edge->X1, target.x() * kT);
    EXPECT_EQ(edge->Y1, target.y() * kT);
    EXPECT_TRUE(TheApplicationInfo->BeginDrag.isEmpty());
    EXPECT_EQ(view->DraggedNode(), 0);
}

TEST_F(Dragging, DroppedNearTheEdgeTheNodeIsHeldInsideWithItsCaptionAndEdges) {
    QTest::mousePress(Pic(), Qt::LeftButton, {}, PixelCentre(Node(2)));
    QTest::mouseMove(Pic(), QPoint(3, 2));
    QTest::mouseRelease(Pic(), Qt::LeftButton, {}, QPoint(3, 2));
    EXPECT_EQ(Node(2).Left, 0);
    EXPECT_EQ(Node(2).Top, 0);
    EXPECT_EQ(Caption(2).Left, 0);
    EXPECT_EQ(Caption(2).Top, 540);
    const LineElement* edge = view->Elements().Edge.At(graph->EdgeFrom(0));
    ASSERT_NE(edge, nullptr);
    EXPECT_EQ(edge->X2, 240) << "the edge ends at the node's centre where it landed";
    EXPECT_EQ(edge->Y2, 240);
}

TEST_F(Dragging, DraggingBeyondTheDrawingGrowsItAndItsScrollRange) {
    view->Window()->showNormal();
    view->Window()->resize(420, 320);
    QApplication::processEvents();
    const double width = view->Elements().Pic.Width;
    const QPoint far = Pic()->mapFrom(view->Frame(), QPoint(view->Frame()->width() - 2, 40));
    QTest::mousePress(Pic(), Qt::LeftButton, {}, PixelCentre(Node(1)));
    QTest::mouseMove(Pic(), far);
    QTest::mouseRelease(Pic(), Qt::LeftButton, {}, far);
    EXPECT_GE(view->Elements().Pic.Width, far.x() * kT + 240);
    EXPECT_GE(view->Elements().Pic.Width, width);
    EXPECT_TRUE(view->HScrollbar()->isVisible());
    EXPECT_GT(view->HScrollbar()->maximum(), 0);
}

TEST_F(Dragging, DroppedOnAnotherNodeItGoesBackAndTheNoDropIconComesAndGoes) {
    const ImageElement before = Node(1);
    const ImageRef ownIcon = before.DragIcon;
    QTest::mousePress(Pic(), Qt::LeftButton, {}, PixelCentre(before));
    QTest::mouseMove(Pic(), QPoint(400, 300));
    QTest::mouseMove(Pic(), PixelCentre(Node(2)));
    EXPECT_EQ(view->DragIcon(), (ImageRef{ImageList::Program, 3600}));
    QTest::mouseMove(Pic(), QPoint(400, 300));
    EXPECT_EQ(view->DragIcon(), ownIcon) << "leaving the other node restores the icon";
    QTest::mouseMove(Pic(), PixelCentre(Node(2)));
    QTest::mouseRelease(Pic(), Qt::LeftButton, {}, PixelCentre(Node(2)));
    EXPECT_EQ(Node(1).Left, before.Left);
    EXPECT_EQ(Node(1).Top, before.Top);
    EXPECT_EQ(Node(1).DragIcon, ownIcon);
    EXPECT_EQ(Caption(1).Left, before.Left);
    EXPECT_EQ(Caption(1).Top, before.Top + 540);
    const LineElement* edge = view->Elements().Edge.At(graph->EdgeFrom(0));
    EXPECT_EQ(edge->X1, before.Left + 240) << "edges return to the unmoved node";
    EXPECT_TRUE(TheApplicationInfo->BeginDrag.isEmpty());
}

struct RefusingCase {
    const char* name;
    std::function<QPoint(GraphViewWindow&)> where; // in pixels of the drawing
};

class DropsThatPutBack : public Dragging, public ::testing::WithParamInterface<RefusingCase> {};

TEST_P(DropsThatPutBack, NodeGoesBackAndTheMarkerIsCleared) {
    const ImageElement before = Node(1);
    QTest::mousePress(Pic(), Qt::LeftButton, {}, PixelCentre(before));
    QTest::mouseMove(Pic(), QPoint(300, 250));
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
                                       return v.Pic()->mapFrom(v.Form(), v.Toolbar()->geometry().center());
                                   }},
                      RefusingCase{"AnotherCaption",
                                   [](GraphViewWindow& v) {
                                       const LabelElement& c = *v.Elements().NodeCaption.At(2);
                                       return QPoint(int((c.Left + 30) / kT), int((c.Top + 30) / kT));
                                   }},
                      RefusingCase{
                          "OutsideTheView",
                          [](GraphViewWindow& v) { return v.Pic()->mapFrom(v.Form(), QPoint(-300, -300)); }}),
    [](const ::testing::TestParamInfo<RefusingCase>& p) { return std::string(p.param.name); });

TEST_F(Dragging, NoDragStartsWhileAnotherViewHoldsTheMarker) {
    TheApplicationInfo->BeginDrag = QStringLiteral("Andere Ansicht|2");
    const ImageElement before = Node(1);
    QTest::mousePress(Pic(), Qt::LeftButton, {}, PixelCentre(before));
    EXPECT_EQ(view->DraggedNode(), 0);
    QTest::mouseMove(Pic(), QPoint(300, 250));
    QTest::mouseRelease(Pic(), Qt::LeftButton, {}, QPoint(300, 250));
    EXPECT_EQ(Node(1).Left, before.Left);
    EXPECT_EQ(TheApplicationInfo->BeginDrag, "Andere Ansicht|2");
    TheApplicationInfo->BeginDrag.clear();
}

TEST_F(Dragging, ClosingTheViewMidDragClearsTheMarker) {
    QTest::mousePress(Pic(), Qt::LeftButton, {}, PixelCentre(Node(1)));
    QTest::mouseMove(Pic(), QPoint(300, 250));
    ASSERT_EQ(TheApplicationInfo->BeginDrag, view->Index());
    view->MenuItem("mnuFileDatabaseClose")->trigger();
    EXPECT_TRUE(TheApplicationInfo->BeginDrag.isEmpty());
    Settle();
    QTest::mouseRelease(rig->window.get(), Qt::LeftButton); // the test's button state only
}

// ---------------------------------------------------------------------------------------------------

TEST(GraphViewWindow, ScrollsADrawingLargerThanTheWindow) {
    ViewRig rig;
    rig.places[1] = QPoint(500, 500);
    rig.places[2] = QPoint(90000, 50000); // beyond what a 16-bit bar holds at scale 1
    GraphViewWindow* view = rig.Open("mnuViewWorkstepAgent");
    ASSERT_NE(view, nullptr);
    view->Window()->resize(500, 400);
    QApplication::processEvents();
    QScrollBar* h = view->HScrollbar();
    QScrollBar* v = view->VScrollbar();
    EXPECT_TRUE(h->isVisible());
    EXPECT_TRUE(v->isVisible());
    const LayoutResult& r = view->Layout().Last();
    EXPECT_EQ(r.H.Scale, 4);
    EXPECT_EQ(r.V.Scale, 2);
    EXPECT_LE(h->maximum(), 32767);
    h->setValue(h->maximum());
    v->setValue(1000);
    EXPECT_EQ(view->Pic()->x(), RoundHalfEven(-double(h->maximum()) * 4 / kT));
    EXPECT_EQ(view->Pic()->y(), RoundHalfEven(-2000.0 / kT));
    // The far corner of the drawing is in view at the bars' ends.
    v->setValue(v->maximum());
    const QRect frame = view->Frame()->rect();
    const QPoint farCorner =
        view->Pic()->mapTo(view->Frame(), QPoint(int(view->Elements().Pic.Width / kT) - 1,
                                                 int(view->Elements().Pic.Height / kT) - 1));
    EXPECT_TRUE(frame.contains(farCorner)) << farCorner.x() << "," << farCorner.y();
    QApplication::processEvents();
    SavePicture(*rig.window, QStringLiteral("view-scrolled"));
    // Made large again, the drawing goes back to the top-left corner.
    view->Window()->showMaximized();
    rig.window->resize(7000, 5000);
    QApplication::processEvents();
    EXPECT_FALSE(view->HScrollbar()->isVisible());
    EXPECT_EQ(view->Pic()->pos(), QPoint(0, 0));
}

struct CloseCase {
    const char* name;
    int answer;
    bool workflowStays;
};

class Closing : public ::testing::TestWithParam<CloseCase> {};

TEST_P(Closing, TheCloseBoxAsksAndTheViewGoesEitherWay) {
    ViewRig rig;
    GraphViewWindow* view = rig.Open("mnuViewSingleAgent");
    ASSERT_NE(view, nullptr);
    QPointer<QMdiSubWindow> window = view->Window();
    rig.prompt.Answers << GetParam().answer;
    window->close();
    ASSERT_EQ(rig.prompt.Texts.size(), 1);
    EXPECT_EQ(rig.prompt.Texts.first(), ResString(5004));
    EXPECT_EQ(rig.prompt.Flags.first(), BoxYesNo + BoxQuestion);
    ASSERT_TRUE(window);
    EXPECT_FALSE(window->isVisible()) << "hidden at once";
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

TEST(GraphViewWindow, ClosedDuringAnAnimationsWaitItIsHiddenAndDeletedLater) {
    ViewRig rig;
    GraphViewWindow* view = rig.Open("mnuViewSingleAgent");
    ASSERT_NE(view, nullptr);
    QPointer<QMdiSubWindow> window = view->Window();
    std::shared_ptr<WFGraph> graph = view->Graph();
    std::shared_ptr<GraphDrawing> drawing = view->Drawing()->shared_from_this();
    drawing->AnimationSpeedFaster(); // 500 ms: the close comes first
    rig.prompt.Answers << AnswerNo;
    bool hiddenInside = false;
    QTimer::singleShot(20, [&] {
        window->close();
        hiddenInside = window && !window->isVisible();
    });
    graph->AnimationStart(*drawing);
    EXPECT_TRUE(hiddenInside);
    EXPECT_TRUE(window) << "not deleted inside the wait";
    EXPECT_EQ(drawing->MyForm, nullptr);
    Settle();
    EXPECT_FALSE(window);
}
} // namespace
