/*
 * Tests the graph that shows one agent or task, the centre, with the neighbours it hands work to
 * or gets work from. The graph is built from hand-written documents and drawn into the element
 * model; texts made by Describe, Line, Corners and DrawingText are then compared. The centre is
 * Nodes()[0] but no entry of AvailableAgents, so marking, hiding and dropping marks have to reach
 * it separately. Drawing comes before marking, hiding and showing, since their effect is read from
 * the drawn elements.
 */
#include "KindFixture.h"

#include "graphs/DrawingText.h"

#include <ostream>

namespace {
using Points = std::vector<QPoint>;

// In expected, a node reads name created/handled/completed, an edge reads from>to with its count,
// and the last part lists the numbers of the edges leaving and entering each node. An empty select
// leaves the workbook's selection as it is.
struct CentreCase {
    const char* name;
    std::vector<HandDoc> docs;
    int16_t centre;
    const char* expected;
    int16_t mode = ViewModeAgent;
    std::vector<int16_t> select = {};
};

void PrintTo(const CentreCase& c, std::ostream* os) {
    *os << c.name;
}

class CentreBuild : public KindTest, public ::testing::WithParamInterface<CentreCase> {};
} // namespace

TEST_P(CentreBuild, CountsTheHandOversOfTheCentre) {
    const CentreCase& c = GetParam();
    wf = std::make_shared<WorkbookDouble>(c.docs);
    ASSERT_TRUE(wf->ReadOk);
    if (!c.select.empty()) wf->Select(c.select);
    auto graph = BuildGraph(wf, GraphModeOneTask, c.mode, DrawModeCircle, c.centre);
    EXPECT_EQ(Describe(*graph), QString::fromUtf8(c.expected));
    // The centre is no entry of AvailableAgents; every neighbour is.
    for (const auto& node : graph->Nodes())
        EXPECT_EQ(graph->AvailableAgents()->Contains(QString::number(node->Agent())),
                  node != graph->Nodes()[0]);
    // Whatever was built, also nothing, draws, marks, hides and shows.
    view.Mode = c.mode;
    graph->Draw(*engine);
    // A centre that is no item is told to the trace log, by the drawing that shows nothing.
    const QStringList lost = mainWindow.Logged.filter(QStringLiteral("OneTaskGraph: centre "));
    // The log is read after the first drawing and before any later call, so a missing centre has
    // to be reported exactly once by then: one line for no nodes, none otherwise.
    EXPECT_EQ(lost.size(), graph->Nodes().empty() ? 1 : 0) << lost.join(u'\n').toStdString();
    graph->MarkEdges(*engine, Docs({1, 2}));
    graph->Hide(*engine);
    graph->Show(*engine);
    graph->UnmarkAll(*engine);
    // Hiding and showing again must not draw a node twice, so the elements still match the nodes
    // in number.
    EXPECT_EQ(el().Node.Count(), static_cast<int32_t>(graph->Nodes().size()));
}

// The centre counts once per document and a neighbour once per hand-over with it. In C, A, C the
// centre reads 1 despite two steps, and A reads 2 for one step; C, C gives 1 for the document plus
// 2 for the ends of the hand-over. The centre is given by item number: 2 in A, C, B is C, and 4 is
// past the three items of W1.
INSTANTIATE_TEST_SUITE_P(
    Cases, CentreBuild,
    ::testing::Values(
        CentreCase{"CentreAlone", {{{"C"}}}, 1, "C 1/1/1 |  | C: out  in "},
        // Successors are met before predecessors: B takes the first place round the centre.
        CentreCase{"Between",
                   {{{"A", "C", "B"}}},
                   2,
                   "C 0/1/0, B 0/1/0, A 0/1/0 | C>B 1, A>C 1 | C: out 1 in 2; B: out  in 1; A: out 2 in "},
        CentreCase{"ThereAndBack",
                   {{{"C", "A", "C"}}},
                   1,
                   "C 1/1/1, A 0/2/0 | C>A 1, A>C 1 | C: out 1 in 2; A: out 2 in 1"},
        CentreCase{"TwoDocuments",
                   {{{"A", "C"}}, {{"A", "C"}}},
                   2,
                   "C 0/2/2, A 0/2/0 | A>C 2 | C: out  in 1; A: out 1 in "},
        // Both ends of the hand-over count, on the centre and on the edge.
        CentreCase{"ToItself", {{{"C", "C"}}}, 1, "C 1/3/1 | C>C 2 | C: out 1 in 1"},
        CentreCase{
            "MainFixture", W1(), 2,
            "B 1/3/1, C 0/1/0, A 0/3/0 | B>C 1, A>B 2, B>A 1 | B: out 1,3 in 2; C: out  in 1; A: out 2 in 3"},
        CentreCase{"NoSelectedDocument",
                   {{{}, {"C"}}, {{}, {"A"}}},
                   1,
                   "C 0/0/0 |  | C: out  in ",
                   ViewModeTask,
                   {2}},
        // A centre kept from a graph of before a renumbering, or never an item.
        CentreCase{"CentreGone", W1(), 4, " |  | "}, CentreCase{"NoCentre", W1(), 0, " |  | "},
        CentreCase{"NoItems", W1(), 1, " |  | ", ViewModeTask}),
    [](const ::testing::TestParamInfo<CentreCase>& tc) { return std::string(tc.param.name); });

TEST_F(KindTest, NewCentreGraphHasItsDefaults) {
    TraceCapture trace;
    {
        OneTaskGraph graph;
        EXPECT_EQ(graph.DrawMode(), DrawModeCircle);
        EXPECT_EQ(graph.Dist(), 1600);
        // The sum is that of the defaults in SingleGraph, 2000 + 1500 + 200 + 200; Dist differs,
        // 1600 against 800.
        EXPECT_EQ(graph.DistTop() + graph.DistLeft() + graph.DistMinTop() + graph.DistMinLeft(), 3900);
    }
    EXPECT_EQ(trace.Lines(), (QStringList{"I WFGraph", "I OneTaskGraph", "T WFGraph", "T OneTaskGraph"}));
}

// Here the animation calls set a status and replay nothing. A drawing leaves Running, and once
// stopped, a pause followed by a start still reads Stopped, with no tick waited and no status
// text.
TEST_F(KindTest, CentreGraphAnimationOnlyKeepsItsStatus) {
    auto graph = Make(W1(), GraphModeOneTask, ViewModeAgent, DrawModeCircle, 2);
    graph->Draw(*engine);
    EXPECT_EQ(graph->AnimationStatus(), AnimationStatusRunning);
    graph->AnimationPause();
    EXPECT_EQ(graph->AnimationStatus(), AnimationStatusPaused);
    graph->AnimationStop();
    EXPECT_EQ(graph->AnimationStatus(), AnimationStatusStopped);
    graph->AnimationPause();
    graph->AnimationStart(*engine, Docs({1}));
    EXPECT_EQ(graph->AnimationStatus(), AnimationStatusStopped);
    EXPECT_EQ(loop.Ticks, 0);
    EXPECT_TRUE(mainWindow.Status.isEmpty());
}

namespace {
struct RingCase {
    const char* name;
    int neighbours;
    int16_t dist;
    Points corners; // the centre first
};

void PrintTo(const RingCase& c, std::ostream* os) {
    *os << c.name;
}

class CentreLayout : public KindTest, public ::testing::WithParamInterface<RingCase> {};
} // namespace

TEST_P(CentreLayout, PutsTheCentreInTheMiddle) {
    const RingCase& c = GetParam();
    // Z alone gives a centre even with no neighbour. Each further document adds one hand-over from
    // Z to a new letter, so there are as many edges as neighbours.
    std::vector<HandDoc> docs = {{{"Z"}}};
    for (int i = 0; i < c.neighbours; ++i)
        docs.push_back({{"Z", QString(QChar(u'A' + i))}});
    auto graph = Make(docs, GraphModeOneTask, ViewModeAgent, DrawModeCircle, 1);
    graph->SetDist(c.dist);
    graph->Draw(*engine);
    EXPECT_EQ(Corners(), c.corners);
    EXPECT_EQ(el().Edge.Count(), c.neighbours);
}

// The ring's radius is neighbours times distance divided by pi: 4 * 1600 / 3.1416 gives 2037, so
// with a margin of 100 the centre's corner is at 2137. Neighbours run clockwise from the top. With
// none the radius is 0 and the centre sits at the margin.
INSTANTIATE_TEST_SUITE_P(
    Cases, CentreLayout,
    ::testing::Values(
        RingCase{
            "FourNeighbours", 4, 1600, {{2137, 2137}, {2137, 100}, {4174, 2137}, {2137, 4174}, {100, 2137}}},
        RingCase{"OneNeighbour", 1, 1600, {{609, 609}, {609, 100}}},
        RingCase{"ThreeNeighbours", 3, 1600, {{1628, 1628}, {1628, 100}, {2951, 2392}, {305, 2392}}},
        RingCase{"NoNeighbour", 0, 1600, {{100, 100}}},
        RingCase{
            "HalfTheDistance", 4, 800, {{1119, 1119}, {1119, 100}, {2137, 1119}, {1119, 2137}, {100, 1119}}}),
    [](const ::testing::TestParamInfo<RingCase>& tc) { return std::string(tc.param.name); });

class CentreGraph : public KindTest {
  protected:
    CentreGraph() {
        graph = Make(W1(), GraphModeOneTask, ViewModeAgent, DrawModeCircle, 2); // B, C, A
        graph->Draw(*engine);
    }
    std::shared_ptr<NodeArrayGraph> graph;
};

TEST_F(CentreGraph, EdgesRunBetweenTheCentreAndEachNeighbour) {
    // Elements are 480 wide and high, so a line ends 240 right of and below each corner: 1119
    // becomes 1359 and 100 becomes 340.
    EXPECT_EQ(Corners(), (Points{{1119, 1119}, {1119, 100}, {1119, 2137}}));
    EXPECT_EQ(Line(1), "1359,1359>1359,340");  // B to C
    EXPECT_EQ(Line(2), "1359,2377>1359,1359"); // A to B
    EXPECT_EQ(Line(3), "1359,1359>1359,2377"); // B to A
    EXPECT_EQ(Present(el().NodeCaption.At(1))->Caption, "B\r\n1/3/1");

    // Without the mark of the view no edge is drawn.
    engine->ClearDrawing();
    graph->SetOneTaskMode(0);
    graph->Draw(*engine);
    EXPECT_EQ(el().Edge.Count(), 0);
    EXPECT_EQ(el().Node.Count(), 3);
}

TEST_F(CentreGraph, OnlyHandOversTouchingTheCentreTurnBlue) {
    graph->MarkEdges(*engine, Docs({4}));
    EXPECT_EQ(Line(3), "1359,1359>1359,2377 blue");
    EXPECT_EQ(Keys(graph->SelectedAgents()), (QStringList{"2", "1"}));
    EXPECT_EQ(Keys(graph->SelectedEdges()), (QStringList{"3"}));

    // d1 is A, B, C and uses edges 2 and 1; edge 3, blue from d4, has to turn back.
    graph->MarkEdges(*engine, Docs({1}));
    EXPECT_EQ(Line(1), "1359,1359>1359,340 blue");
    EXPECT_EQ(Line(2), "1359,2377>1359,1359 blue");
    EXPECT_EQ(Line(3), "1359,1359>1359,2377");
    EXPECT_EQ(Keys(graph->SelectedAgents()), (QStringList{"1", "2", "3"}));

    graph->MarkEdges(*engine, Docs({3})); // C alone, without the centre
    EXPECT_TRUE(Marked(graph->Nodes()[1]));
    EXPECT_EQ(Keys(graph->SelectedAgents()), (QStringList{"3"}));
}

TEST_F(CentreGraph, DocumentQueriesKeepOnlyDocumentsOfTheCentre) {
    // Positions index Nodes(), which is B, C, A here, and are not item numbers; 2 asks for A.
    auto ask = [this](std::initializer_list<int> positions) {
        auto nodes = std::make_shared<Collection<std::shared_ptr<WFNode>>>();
        for (int p : positions)
            nodes->Add(graph->Nodes()[static_cast<size_t>(p)]);
        return Keys(graph->GetUpdatedDocs(nodes));
    };
    EXPECT_EQ(ask({1}), (QStringList{"1"}));           // C: d1 and d3, but d3 has no B
    EXPECT_EQ(ask({2}), (QStringList{"1", "2", "4"})); // A
    EXPECT_EQ(ask({0}), (QStringList{"1", "2", "4"})); // the centre itself
}

TEST_F(CentreGraph, HidingKeepsTheCentreAndShowingDrawsTheRest) {
    graph->UnmarkAll(*engine);
    // Nothing is marked, so hiding leaves just the centre, and the new drawing makes no element
    // for the rest. Show then has to draw them, as there is nothing to make visible again.
    graph->Hide(*engine);
    engine->ClearDrawing();
    graph->Draw(*engine);
    EXPECT_EQ(Corners(), (Points{{1119, 1119}}));
    EXPECT_EQ(el().Edge.Count(), 0);
    graph->Show(*engine);
    EXPECT_EQ(Corners(), (Points{{1119, 1119}, {1119, 100}, {1119, 2137}}));
    EXPECT_EQ(el().Edge.Count(), 3);
}

TEST_F(KindTest, TheCentresHandOverToItselfHasNoLineAndLeavesTheTemplateAlone) {
    auto graph = Make({{{"C", "C", "A"}}}, GraphModeOneTask, ViewModeAgent, DrawModeCircle, 1);
    graph->Draw(*engine);
    const auto centre = graph->Nodes()[0];
    EXPECT_EQ(Present(graph->GetEdge(1))->ControlIndex(), 0);
    EXPECT_EQ(el().Edge.Count(), 1);

    graph->MarkEdges(*engine, Docs({1}));
    EXPECT_TRUE(Marked(centre));
    EXPECT_EQ(Keys(graph->SelectedEdges()), (QStringList{"1", "2"}));
    graph->Hide(*engine);
    graph->Show(*engine);
    graph->NodeDragOver(*engine, 5, 5, QStringLiteral("1"));
    EXPECT_EQ(el().Edge.Template().BorderColor, 0u);
    EXPECT_FALSE(el().Edge.Template().Visible);
    EXPECT_EQ(el().Edge.Count(), 1); // the hand-over to itself is nothing to draw again

    // Dropping the marks also drops the centre's, though the centre is in no list of the base.
    graph->UnmarkAll(*engine);
    EXPECT_FALSE(Marked(centre));
    EXPECT_EQ(Present(el().Edge.At(1))->BorderColor, 0u);
}

TEST_F(CentreGraph, TheDrawingAsTextAfterMarkingAndHiding) {
    view.NodeCaptions = view.EdgeCaptions = true;
    engine->ClearDrawing();
    graph->Draw(*engine);
    // d4 is B to A, so edge 3, A and the centre stay shown, while C and the other lines are hidden
    // but keep their elements. The width of the area, 1599, is the corner 1119 plus 480.
    graph->MarkEdges(*engine, Docs({4}));
    graph->Hide(*engine);
    // The centre is in no list of the graph: it is the element no node names.
    EXPECT_EQ(
        DrawingText(*graph, el()).toStdString(),
        "area 1599x3067\n"
        "nodes 2\n"
        "node 3 item 3 steps 0/1/0 element 2 at 1119,100 size 480x480 icon agent 1 hidden caption "
        "\"C\\r\\n0/1/0\" hidden\n"
        "node 1 item 1 steps 0/3/0 element 3 at 1119,2137 size 480x480 icon agent 1 shown caption "
        "\"A\\r\\n0/3/0\" shown\n"
        "edges 3\n"
        "edge 1 items 2->3 count 1 element 1 from 1359,1359 to 1359,340 colour 0x000000 hidden arrow hidden "
        "caption \"1\" hidden\n"
        "edge 2 items 1->2 count 2 element 2 from 1359,2377 to 1359,1359 colour 0x000000 hidden arrow "
        "hidden caption \"2\" hidden\n"
        "edge 3 items 2->1 count 1 marked element 3 from 1359,1359 to 1359,2377 colour 0xFF0000 shown "
        "arrow shown caption \"1\" shown\n"
        "unnamed node element 1 at 1119,1119 size 480x480 icon agent 1 shown caption "
        "\"B\\r\\n1/3/1\" shown\n");
}
