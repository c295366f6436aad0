/*
 * Tests the graph of all agents, tasks or pairs of both in the selected documents, from its counts
 * to the finished drawing. Documents are read into a WorkbookDouble, BuildGraph or Make turns them
 * into nodes and edges, and Draw creates the elements whose places are read back. Graph and
 * elements are tied by ControlIndex, which a drawing sets anew and where 0 stands for not drawn.
 * Marking, hiding and showing build on one another: hiding keeps what is marked, and a drawing
 * that leaves something out while hiding is partial until Show completes it.
 */
#include "KindFixture.h"

#include <cmath>
#include <ostream>

namespace {
using Points = std::vector<QPoint>;

// Documents of one step each, of as many agents.
std::vector<HandDoc> Singles(int count) {
    std::vector<HandDoc> docs;
    for (int i = 0; i < count; ++i)
        docs.push_back({{QString(QChar(u'A' + i))}});
    return docs;
}

// The expected text has three parts: nodes with created/handled/completed counts, edges as from>to
// with a count, and the edge numbers each node lists as out and in. For A, B, A the node A reads
// 1/2/1: one document begun, two steps, one document ended.
struct BuildCase {
    const char* name;
    std::vector<HandDoc> docs;
    int16_t mode;
    const char* expected;
    std::vector<int16_t> select = {};
};

void PrintTo(const BuildCase& c, std::ostream* os) {
    *os << c.name;
}

class SingleBuild : public KindTest, public ::testing::WithParamInterface<BuildCase> {};
} // namespace

TEST_P(SingleBuild, CountsStepsAndHandOvers) {
    const BuildCase& c = GetParam();
    wf = std::make_shared<WorkbookDouble>(c.docs);
    ASSERT_TRUE(wf->ReadOk);
    // The selection has to be set before the graph is built, as only selected documents are
    // counted.
    if (!c.select.empty()) wf->Select(c.select);
    auto graph = BuildGraph(wf, GraphModeSingle, c.mode);
    EXPECT_EQ(Describe(*graph), QString::fromUtf8(c.expected));
    // Every list entry names an edge that ends at the node.
    for (const auto& node : graph->Nodes()) {
        // Both lists hold edge numbers, counted from 1 as GetEdge expects them, not agent numbers.
        for (int32_t e : node->Successors())
            EXPECT_EQ(Present(graph->GetEdge(e))->SourceAgent(), node->Agent());
        for (int32_t e : node->Predecessors())
            EXPECT_EQ(Present(graph->GetEdge(e))->DestAgent(), node->Agent());
    }
}

// A HandDoc lists agents, then optionally tasks, step numbers and the predecessors of each step.
// With agents B, A, steps 2, 1 and predecessors A!!1 and blank, step 2 of B follows step 1 of A:
// the edge is A>B though B is listed first. Without predecessors the steps follow one another as
// listed.
INSTANTIATE_TEST_SUITE_P(
    Cases, SingleBuild,
    ::testing::Values(
        BuildCase{"OneStep", {{{"A"}}}, ViewModeAgent, "A 1/1/1 |  | A: out  in "},
        BuildCase{"ThereAndBack",
                  {{{"A", "B", "A"}}},
                  ViewModeAgent,
                  "A 1/2/1, B 0/1/0 | A>B 1, B>A 1 | A: out 1 in 2; B: out 2 in 1"},
        BuildCase{"TwoDocumentsOneEdge",
                  {{{"A", "B"}}, {{"A", "B"}}},
                  ViewModeAgent,
                  "A 2/2/0, B 0/2/2 | A>B 2 | A: out 1 in ; B: out  in 1"},
        // One edge for the hand-over to the same agent, in both lists of the node.
        BuildCase{"SelfHandOver",
                  {{{"A", "A", "B"}}},
                  ViewModeAgent,
                  "A 1/2/0, B 0/1/1 | A>A 1, A>B 1 | A: out 1,2 in 1; B: out  in 2"},
        BuildCase{
            "MainFixture", W1(), ViewModeAgent,
            "A 2/3/1, B 1/3/1, C 1/2/2 | A>B 2, B>C 1, B>A 1 | A: out 1 in 3; B: out 2,3 in 1; C: out  in 2"},
        // The step of B comes first in the document; its incoming edge is still found.
        BuildCase{"PredecessorListedAfterItsSuccessor",
                  {{{"B", "A"}, {}, {"2", "1"}, {"A!!1", " "}}},
                  ViewModeAgent,
                  "B 0/1/1, A 1/1/0 | A>B 1 | B: out  in 1; A: out 1 in "},
        // Task numbers stay when documents are deselected: the nodes follow the first appearance in
        // the selected documents, not the numbers.
        BuildCase{"OnlySelectedDocumentsInOrderOfAppearance",
                  {{{}, {"X"}}, {{}, {"Y", "X"}}},
                  ViewModeTask,
                  "Y 1/1/0, X 0/1/1 | Y>X 1 | Y: out 1 in ; X: out  in 1",
                  {2}},
        BuildCase{
            "AgentTaskCombinations",
            {{{"A", "B"}, {"X", "Y"}}, {{"A"}, {"Y"}}},
            ViewModeAgentTask,
            "A+X 1/1/0, B+Y 0/1/1, A+Y 1/1/1 | A+X>B+Y 1 | A+X: out 1 in ; B+Y: out  in 1; A+Y: out  in "},
        // A task view of a workflow read without tasks: every step has task 0.
        BuildCase{"NoItemsGiveAnEmptyGraph", {{{"A", "B"}}}, ViewModeTask, " |  | "},
        // X and Y form a cycle behind A: their steps have level 0 but count all the same.
        BuildCase{"StepsOnACycle",
                  {{{"A", "X", "Y"}, {}, {"1", "2", "3"}, {"", "A!!1|Y!!3", "X!!2"}}},
                  ViewModeAgent,
                  "A 1/1/0, X 0/1/0, Y 0/1/0 | A>X 1, X>Y 1, Y>X 1 | A: out 1 in ; X: out 2 in 1,3; Y: out 3 "
                  "in 2"}),
    [](const ::testing::TestParamInfo<BuildCase>& tc) { return std::string(tc.param.name); });

TEST_F(KindTest, NewInteractionGraphHasItsDefaultsAndTracesWithItsBase) {
    TraceCapture trace;
    {
        SingleGraph graph;
        EXPECT_EQ(graph.DrawMode(), DrawModeCircle);
        EXPECT_EQ(graph.AnimationStatus(), AnimationStatusStopped);
        EXPECT_EQ((std::vector<int16_t>{graph.Dist(), graph.DistTop(), graph.DistLeft(), graph.DistMinTop(),
                                        graph.DistMinLeft()}),
                  (std::vector<int16_t>{800, 2000, 1500, 200, 200}));
        // Distances belong to each graph: changing one graph must not change another.
        SingleGraph other;
        other.SetDist(1234);
        EXPECT_EQ(graph.Dist(), 800);
    }
    QStringList lines = trace.Lines();
    EXPECT_EQ(lines.mid(0, 2), (QStringList{"I WFGraph", "I SingleGraph"}));
    // The second graph writes its lines in between. Locals are destroyed in reverse order, so
    // graph, made first, goes last.
    EXPECT_EQ(lines.mid(lines.size() - 2), (QStringList{"T WFGraph", "T SingleGraph"}));
}

namespace {
struct LayoutCase {
    const char* name;
    int count;
    int16_t drawMode;
    Points corners;
};

void PrintTo(const LayoutCase& c, std::ostream* os) {
    *os << c.name;
}

class SingleLayout : public KindTest, public ::testing::WithParamInterface<LayoutCase> {};
} // namespace

TEST_P(SingleLayout, PlacesTheNodesInArrayOrder) {
    const LayoutCase& c = GetParam();
    auto graph = Make(Singles(c.count), GraphModeSingle, ViewModeAgent, c.drawMode);
    graph->Draw(*engine);
    EXPECT_EQ(Corners(), c.corners);
}

// On a circle the radius is count times 800 divided by pi: for 8 that is 2037, and with the margin
// of 100 the middle is at 2137, the first node on top and the rest clockwise. Matrix columns match
// the rounded square root of the count: 1.41 gives 1, 1.73 and 2.24 give 2. Columns are 1500 apart
// and rows 2000.
INSTANTIATE_TEST_SUITE_P(
    Cases, SingleLayout,
    ::testing::Values(
        LayoutCase{"CircleOfEight",
                   8,
                   DrawModeCircle,
                   {{2137, 100},
                    {3578, 697},
                    {4174, 2137},
                    {3578, 3578},
                    {2137, 4174},
                    {697, 3578},
                    {100, 2137},
                    {697, 697}}},
        LayoutCase{"CircleOfOne", 1, DrawModeCircle, {{355, 100}}},
        LayoutCase{"CircleOfThree", 3, DrawModeCircle, {{864, 100}, {1526, 1246}, {202, 1246}}},
        LayoutCase{"MatrixOfFiveInTwoColumns",
                   5,
                   DrawModeMatrix,
                   {{100, 100}, {1600, 100}, {100, 2100}, {1600, 2100}, {100, 4100}}},
        LayoutCase{"MatrixOfTwoInOneColumn", 2, DrawModeMatrix, {{100, 100}, {100, 2100}}},
        LayoutCase{"MatrixOfThreeInTwoColumns", 3, DrawModeMatrix, {{100, 100}, {1600, 100}, {100, 2100}}}),
    [](const ::testing::TestParamInfo<LayoutCase>& tc) { return std::string(tc.param.name); });

TEST_F(KindTest, MatrixMakesRoomForWideCaptionsOnlyWhileTheyShow) {
    std::vector<HandDoc> docs = {{{"Sachbearbeiterin Nord"}}, {{"B"}}, {{"C"}}};
    for (bool captions : {true, false}) {
        SCOPED_TRACE(captions);
        // Without this the elements of the first pass would still be there when the corners of the
        // second are compared.
        engine->ClearDrawing();
        auto graph = Make(docs, GraphModeSingle, ViewModeAgent, DrawModeMatrix);
        view.NodeCaptions = captions;
        graph->Draw(*engine);
        // 21 characters of 90 twips end at 1990; the next column keeps 200 twips from there.
        EXPECT_EQ(Corners(), (captions ? Points{{100, 100}, {2190, 100}, {100, 2100}}
                                       : Points{{100, 100}, {1600, 100}, {100, 2100}}));
    }
}

TEST_F(KindTest, EdgesRunBetweenTheNodeCentresWithTheirCounts) {
    view.EdgeCaptions = true;
    auto graph = Make(W1(), GraphModeSingle, ViewModeAgent);
    graph->Draw(*engine);
    // Half of the 480 wide element is 240, so the corner 864,100 gives the line end 1104,340.
    EXPECT_EQ(Corners(), (Points{{864, 100}, {1526, 1246}, {202, 1246}}));
    ASSERT_EQ(el().Edge.Count(), 3);
    // Edge 3 (B to A) is the second line: lines are made in drawing order.
    EXPECT_EQ(Present(graph->GetEdge(3))->ControlIndex(), 2);
    EXPECT_EQ(Line(1), "1104,340>1766,1486");
    EXPECT_EQ(Line(2), "1766,1486>1104,340");
    EXPECT_EQ(Line(3), "1766,1486>442,1486");
    EXPECT_EQ(Present(el().EdgeCaption.At(1))->Caption, "2");
    EXPECT_EQ(Present(el().NodeCaption.At(1))->Caption, "A\r\n2/3/1");
}

TEST_F(KindTest, InteractionEdgesHandedOutOutliveARebuildAndTheGraph) {
    auto graph = Make(W1(), GraphModeSingle, ViewModeAgent);
    graph->Draw(*engine);
    std::shared_ptr<WFEdge> kept = graph->GetEdge(1);
    EdgeListPtr list = graph->AvailableEdges();
    // The rebuild makes new edge objects and must leave the old ones as they were: kept still has
    // its count and line index, and the old list its three edges, even once the graph is gone.
    graph->Initialize(ViewModeAgent);
    EXPECT_NE(graph->GetEdge(1), kept);
    graph.reset();
    EXPECT_EQ(Present(kept)->NumOfHandledDocs(), 2);
    EXPECT_EQ(kept->ControlIndex(), 1);
    ASSERT_EQ(list->Count(), 3);
    EXPECT_EQ(list->Item(3)->SourceAgent(), 2);
}

TEST_F(KindTest, AHandOverToTheSameNodeHasOneLine) {
    auto graph = Make({{{"A", "A", "B"}}}, GraphModeSingle, ViewModeAgent);
    graph->Draw(*engine);
    EXPECT_EQ(el().Edge.Count(), 2);
    // Unlike in the graph around a centre, a hand-over from A to A gets a line of its own here and
    // takes index 1.
    EXPECT_EQ(Present(graph->GetEdge(1))->ControlIndex(), 1);
}

TEST_F(KindTest, EveryDrawingStartsTheIndexesAfresh) {
    auto graph = Make(W1(), GraphModeSingle, ViewModeAgent);
    graph->Draw(*engine);
    graph->MarkEdges(*engine, Docs({4}));
    graph->Hide(*engine);
    engine->ClearDrawing();
    graph->Draw(*engine); // while hiding: C and edges 1 and 2 get no element
    ASSERT_GT(graph->Nodes().size(), 2u);
    EXPECT_EQ(graph->Nodes()[2]->ControlIndex(), 0);
    EXPECT_EQ(Present(graph->GetEdge(1))->ControlIndex(), 0);
    EXPECT_EQ(Present(graph->GetEdge(2))->ControlIndex(), 0);
    EXPECT_EQ(Corners(), (Points{{864, 100}, {1526, 1246}}));
    EXPECT_EQ(Line(1), "1766,1486>1104,340");
    EXPECT_TRUE(graph->PartialDrawing());
}

TEST_F(KindTest, MarkingDrawsTheHandOversOfTheDocumentsBlue) {
    auto graph = Make(W1(), GraphModeSingle, ViewModeAgent);
    graph->Draw(*engine);
    const auto& nodes = graph->Nodes();

    graph->MarkEdges(*engine, Docs({4}));
    EXPECT_EQ(Line(2), "1766,1486>1104,340 blue");
    // The marking lies on the edge, whose DrawMode becomes 1; the icons of nodes joined by a
    // marked line stay plain.
    EXPECT_EQ(Present(graph->GetEdge(3))->DrawMode(), 1);
    // The agents are listed in the order of the steps, B before A, not by number.
    EXPECT_EQ(Keys(graph->SelectedAgents()), (QStringList{"2", "1"}));
    EXPECT_EQ(Keys(graph->SelectedEdges()), (QStringList{"3"}));
    EXPECT_FALSE(Marked(nodes[0]) || Marked(nodes[1]));

    // A new marking first drops the old one; a lone step marks its node's icon.
    graph->MarkEdges(*engine, Docs({3}));
    EXPECT_EQ(Line(2), "1766,1486>1104,340");
    EXPECT_TRUE(Marked(nodes[2]));
    EXPECT_EQ(Keys(graph->SelectedAgents()), (QStringList{"3"}));
    EXPECT_TRUE(graph->SelectedEdges()->IsEmpty());

    graph->MarkEdges(*engine, Docs({1}));
    EXPECT_FALSE(Marked(nodes[2]));
    EXPECT_EQ(Line(1), "1104,340>1766,1486 blue");
    EXPECT_EQ(Line(3), "1766,1486>442,1486 blue");
    EXPECT_EQ(Keys(graph->SelectedAgents()), (QStringList{"1", "2", "3"}));

    // Labels of no document of the workflow mark nothing and fail nothing.
    graph->MarkEdges(*engine, Docs({0, 99, -3}));
    EXPECT_TRUE(graph->SelectedAgents()->IsEmpty());
    // A null list marks nothing either, but the earlier marks still have to be dropped.
    graph->MarkEdges(*engine, nullptr);
    EXPECT_TRUE(graph->SelectedEdges()->IsEmpty());
    EXPECT_EQ(Line(1), "1104,340>1766,1486");
}

TEST_F(KindTest, AHandOverToTheSameNodeIsMarkedByTheIcon) {
    auto graph = Make({{{"A", "A", "B"}}}, GraphModeSingle, ViewModeAgent);
    graph->Draw(*engine);
    graph->MarkEdges(*engine, Docs({1}));
    // Edge 1 runs from A to A and is shown by the icon of A, while the marked line to B leaves B's
    // icon plain. Both edges are listed as selected.
    EXPECT_TRUE(Marked(graph->Nodes()[0]));
    EXPECT_FALSE(Marked(graph->Nodes()[1]));
    EXPECT_EQ(Keys(graph->SelectedEdges()), (QStringList{"1", "2"}));
    graph->UnmarkAll(*engine);
    EXPECT_FALSE(Marked(graph->Nodes()[0]));
    // After UnmarkAll there is no list at all, whereas a marking that reaches nothing leaves an
    // empty one; callers have to allow for both.
    EXPECT_EQ(graph->SelectedAgents(), nullptr);
}

TEST_F(KindTest, StepsWithoutNodeAreNotMarked) {
    // Built while only d3 was selected; then every document is selected again.
    wf = std::make_shared<WorkbookDouble>(W1());
    wf->Select({3});
    // d3 is one step, so this graph has one node and no edge. Selecting all documents again does
    // not rebuild it, and the marking then meets steps and hand-overs the graph does not know;
    // they are passed over.
    auto graph = BuildGraph(wf, GraphModeSingle, ViewModeAgent);
    graph->Draw(*engine);
    wf->Select({1, 2, 3, 4});
    EXPECT_NO_THROW(graph->MarkEdges(*engine, Docs({1, 4})));
    EXPECT_EQ(Keys(graph->SelectedAgents()), (QStringList{"1"}));
    EXPECT_TRUE(graph->SelectedEdges()->IsEmpty());
}

TEST_F(KindTest, HideShowsOnlyWhatTheMarkingReached) {
    auto graph = Make(W1(), GraphModeSingle, ViewModeAgent);
    graph->Draw(*engine);
    const auto& nodes = graph->Nodes();
    graph->MarkEdges(*engine, Docs({4}));
    graph->Hide(*engine);
    EXPECT_TRUE(graph->HideUnselected());
    EXPECT_TRUE(Visible(nodes[0]) && Visible(nodes[1]));
    EXPECT_FALSE(Visible(nodes[2]));
    EXPECT_EQ(Line(1), "1104,340>1766,1486 hidden");
    EXPECT_EQ(Line(2), "1766,1486>1104,340 blue");
    EXPECT_EQ(Line(3), "1766,1486>442,1486 hidden");

    graph->Show(*engine);
    EXPECT_FALSE(graph->HideUnselected());
    EXPECT_TRUE(Visible(nodes[2]));
    EXPECT_EQ(Line(3), "1766,1486>442,1486");

    graph->UnmarkAll(*engine);
    // With no marking left, hiding leaves nothing to see, not even the line that was blue.
    graph->Hide(*engine);
    for (const auto& node : nodes)
        EXPECT_FALSE(Visible(node));
    EXPECT_EQ(Present(el().Edge.At(2))->Visible, false);
    graph->Show(*engine);
    for (const auto& node : nodes)
        EXPECT_TRUE(Visible(node));
    EXPECT_EQ(el().Node.Count(), 3); // shown, not drawn again
}

TEST_F(KindTest, ShowAfterADrawingWhileHidingDrawsWhatWasLeftOut) {
    auto graph = Make(W1(), GraphModeSingle, ViewModeAgent);
    graph->Draw(*engine);
    graph->MarkEdges(*engine, Docs({4}));
    graph->Hide(*engine);
    engine->ClearDrawing();
    graph->Draw(*engine);
    // Hiding was on when this was drawn, so C has no element at all. Show has to create it, with
    // the lines of edges 1 and 2, before it can be visible.
    ASSERT_EQ(el().Node.Count(), 2);

    graph->Show(*engine);
    EXPECT_EQ(Corners(), (Points{{864, 100}, {1526, 1246}, {202, 1246}}));
    EXPECT_EQ(el().Edge.Count(), 3);
    for (const auto& node : graph->Nodes())
        EXPECT_TRUE(Visible(node));
    // The marking stands on the new drawing.
    EXPECT_EQ(Line(Present(graph->GetEdge(3))->ControlIndex()), "1766,1486>1104,340 blue");
    EXPECT_FALSE(graph->PartialDrawing());
}

TEST_F(KindTest, MarkingWhileHidingDrawsWhatItNewlyReaches) {
    auto graph = Make(W1(), GraphModeSingle, ViewModeAgent);
    graph->Draw(*engine);
    graph->MarkEdges(*engine, Docs({4}));
    graph->Hide(*engine);
    engine->ClearDrawing();
    graph->Draw(*engine); // A and B only

    // d1 runs A, B, C and so newly needs C and edges 1 and 2, none of which the partial drawing
    // holds.
    graph->MarkEdges(*engine, Docs({1}));
    const auto& c = graph->Nodes()[2];
    // Index 0 would mean that C still has no element whose visibility could be asked.
    ASSERT_NE(c->ControlIndex(), 0);
    EXPECT_TRUE(Visible(c));
    EXPECT_EQ(Corners(), (Points{{864, 100}, {1526, 1246}, {202, 1246}}));
    EXPECT_EQ(Line(Present(graph->GetEdge(2))->ControlIndex()), "1766,1486>442,1486 blue");
    // Edge 3 is no longer marked: it has no line in this drawing.
    EXPECT_EQ(Present(graph->GetEdge(3))->ControlIndex(), 0);
}

TEST_F(KindTest, AnEmptyGraphDrawsAndAnswersNothing) {
    // No tasks were given, so in a task view no step has an item and there is no node. The calls
    // below have to cope with that; the document query still gives a list, an empty one, not null.
    auto graph = Make({{{"A", "B"}}}, GraphModeSingle, ViewModeTask);
    EXPECT_TRUE(graph->Empty());
    graph->Draw(*engine);
    graph->Hide(*engine);
    graph->MarkEdges(*engine, Docs({1}));
    graph->Show(*engine);
    graph->UnmarkAll(*engine);
    graph->NodeDragOver(*engine, 10, 10, QStringLiteral("1"));
    EXPECT_EQ(el().Node.Count() + el().Edge.Count(), 0);
    EXPECT_EQ(graph->GetNode(QStringLiteral("1")), nullptr);
    EXPECT_TRUE(graph->GetUpdatedDocs(graph->AvailableAgents())->IsEmpty());
}

TEST_F(KindTest, NodesAreFoundByTheNumberTheirKeyStartsWith) {
    auto graph = Make(W1(), GraphModeSingle, ViewModeAgent);
    EXPECT_EQ(graph->GetNode(QStringLiteral("2")), graph->Nodes()[1]);
    EXPECT_EQ(graph->GetNode(QStringLiteral("3|1")), graph->Nodes()[2]);
    // None of these names an item from 1 to 3: no number, too small, one too many, negative, or
    // beyond 32 bits as 99999999999 is.
    for (const char* key : {"", "0", "4", "x", "-1", "99999999999"})
        EXPECT_EQ(graph->GetNode(QString::fromUtf8(key)), nullptr) << key;
}

TEST_F(KindTest, DraggingANodeMovesTheEndsOfItsEdges) {
    // Built from a document whose successor step comes first: B's incoming edge is still known.
    auto graph = Make({{{"B", "A"}, {}, {"2", "1"}, {"A!!1", " "}}}, GraphModeSingle, ViewModeAgent);
    graph->Draw(*engine);
    // Two nodes give a radius of 2 * 800 / pi = 509, so B on top has its centre at 849,340 and A
    // below at 849,1359.
    EXPECT_EQ(Line(1), "849,1359>849,340");
    // Key 1 is the node of B. The last argument is the node of A, yet just the end at B moves.
    graph->NodeDragOver(*engine, 3000, 4000, QStringLiteral("1"), graph->Nodes()[1]);
    EXPECT_EQ(Line(1), "849,1359>3000,4000");
}

TEST_F(KindTest, DocumentQueriesListEachSelectedDocumentOnce) {
    auto graph = Make(W1(), GraphModeSingle, ViewModeAgent);
    auto nodes = std::make_shared<Collection<std::shared_ptr<WFNode>>>();
    nodes->Add(graph->Nodes()[0]);
    nodes->Add(graph->Nodes()[2]);
    DocListPtr docs = graph->GetUpdatedDocs(nodes);
    // A brings 1, 2 and 4, then C brings 1 and 3; d1 is met twice and kept once, at its first
    // place.
    EXPECT_EQ(Keys(docs), (QStringList{"1", "2", "4", "3"}));
    EXPECT_EQ(docs->Item(1)->DocType, "T1");
    EXPECT_TRUE(graph->GetUpdatedDocs(nullptr)->IsEmpty());
    // Agents only: no agent or task query.
    EXPECT_TRUE(graph->GetUpdatedAgents(nodes)->IsEmpty());
    EXPECT_TRUE(graph->GetUpdatedTasks(nodes)->IsEmpty());
    // The selection is read at the time of the query, so the same graph and nodes now give fewer
    // documents.
    wf->Select({2, 3});
    EXPECT_EQ(Keys(graph->GetUpdatedDocs(nodes)), (QStringList{"2", "3"}));
}

TEST_F(KindTest, AgentAndTaskQueriesCountSteps) {
    // Task X is done by A once in d1 and by B once each in d1 and d2; A's second step is Y and
    // must not count for X.
    std::vector<HandDoc> docs = {{{"A", "B", "A"}, {"X", "X", "Y"}}, {{"B"}, {"X"}}};
    auto tasks = Make(docs, GraphModeSingle, ViewModeTask);
    auto x = std::make_shared<Collection<std::shared_ptr<WFNode>>>();
    x->Add(tasks->GetNode(QStringLiteral("1")));
    TupelListPtr agents = tasks->GetUpdatedAgents(x);
    ASSERT_EQ(Keys(agents), (QStringList{"1", "2"}));
    EXPECT_EQ(agents->Item(1)->StringValue, "A");
    EXPECT_EQ(agents->Item(1)->IntegerValue, 1);
    EXPECT_EQ(Keys(std::make_shared<Workflow::DocList>(agents->Item(1)->UpdatedDocs)), (QStringList{"1"}));
    EXPECT_EQ(agents->Item(2)->IntegerValue, 2);
    EXPECT_EQ(Keys(std::make_shared<Workflow::DocList>(agents->Item(2)->UpdatedDocs)),
              (QStringList{"1", "2"}));

    // The same workbook seen by agent: A did X and Y once each, so the two counts add up to 2.
    auto agentGraph = BuildGraph(wf, GraphModeSingle, ViewModeAgent);
    auto a = std::make_shared<Collection<std::shared_ptr<WFNode>>>();
    a->Add(agentGraph->GetNode(QStringLiteral("1")));
    TupelListPtr done = agentGraph->GetUpdatedTasks(a);
    ASSERT_EQ(Keys(done), (QStringList{"1", "2"}));
    EXPECT_EQ(done->Item(1)->StringValue, "X");
    EXPECT_EQ(done->Item(2)->StringValue, "Y");
    EXPECT_EQ(done->Item(1)->IntegerValue + done->Item(2)->IntegerValue, 2);
}

TEST_F(KindTest, ManyItemsFindTheirEdgesAsWell) {
    // More items than the pair table holds: the edges are kept by their pair keys instead.
    HandDoc chain;
    for (int i = 0; i < 2100; ++i)
        chain.agents << QStringLiteral("P%1").arg(i);
    // Returning to P0 closes the chain, giving 2100 edges for 2100 agents; the last one runs from
    // item 2100 to item 1. The two equal documents give that edge a count of 2.
    chain.agents << QStringLiteral("P0");
    auto graph = Make({chain, chain}, GraphModeSingle, ViewModeAgent);
    ASSERT_EQ(graph->Nodes().size(), 2100u);
    ASSERT_EQ(graph->AvailableEdges()->Count(), 2100);
    EXPECT_EQ(Present(graph->GetEdge(2100))->SourceAgent(), 2100);
    EXPECT_EQ(Present(graph->GetEdge(2100))->DestAgent(), 1);
    EXPECT_EQ(Present(graph->GetEdge(2100))->NumOfHandledDocs(), 2);
    EXPECT_EQ(graph->Nodes()[0]->Predecessors().Item(1), 2100);
    graph->MarkEdges(*engine, Docs({1}));
    EXPECT_EQ(graph->SelectedEdges()->Count(), 2100);
}

// Every edge, however many share its nodes, ends up between the centres of its two nodes with its
// arrow head and caption worked out from there, and lines stack in the order they were made.
TEST_F(KindTest, EveryEdgeIsFinishedBetweenItsNodesWhateverTheOrder) {
    view.EdgeCaptions = true;
    for (int16_t mode : {ViewModeAgent, ViewModeAgentTask}) {
        for (int16_t drawMode : {DrawModeCircle, DrawModeMatrix}) {
            SCOPED_TRACE(testing::Message() << "mode " << mode << " layout " << drawMode);
            engine->ClearDrawing();
            auto graph = Make(Handovers(), GraphModeSingle, mode, drawMode);
            graph->Draw(*engine);
            // Goes from item number to node to element and rounds the centre to whole numbers, as
            // Line shows it.
            auto centre = [&](int16_t item) {
                const ImageElement* e =
                    Present(el().Node.At(Present(graph->GetNode(QString::number(item)))->ControlIndex()));
                return QPoint(static_cast<int>(std::nearbyint(e->Left + e->Width / 2)),
                              static_cast<int>(std::nearbyint(e->Top + e->Height / 2)));
            };
            const int32_t edges = graph->AvailableEdges()->Count();
            ASSERT_GE(edges, 4);
            ASSERT_EQ(el().Edge.Count(), edges);
            for (int32_t e = 1; e <= edges; ++e) {
                const std::shared_ptr<WFEdge> edge = graph->GetEdge(e);
                // Edge numbers and line indexes can differ, so elements are reached by the index.
                const int32_t c = edge->ControlIndex();
                const QPoint from = centre(edge->SourceAgent()), to = centre(edge->DestAgent());
                EXPECT_EQ(Line(c),
                          QStringLiteral("%1,%2>%3,%4").arg(from.x()).arg(from.y()).arg(to.x()).arg(to.y()));
                // Both arrow elements must agree with what the engine answers for this pair of
                // ends.
                const bool arrow = engine->ShowArrow(from.x(), from.y(), to.x(), to.y());
                EXPECT_EQ(Present(el().Arrow1.At(c))->Visible, arrow);
                EXPECT_EQ(Present(el().Arrow2.At(c))->Visible, arrow);
                const LabelElement& label = *el().EdgeCaption.At(c);
                GraphDrawing::CaptionPlace place = GraphDrawing::PlaceEdgeCaption(
                    from.x(), from.y(), to.x(), to.y(), static_cast<int32_t>(label.Width),
                    static_cast<int32_t>(label.Height), GraphDrawing::EdgeCaptionOffset);
                // Where no valid place exists the caption is hidden, and its position is not
                // compared.
                EXPECT_EQ(label.Visible, place.Valid());
                if (place.Valid()) {
                    EXPECT_EQ(label.Left, place.Left);
                    EXPECT_EQ(label.Top, place.Top);
                }
                if (c > 1) {
                    EXPECT_LT(Present(el().Edge.At(c))->Z, Present(el().Edge.At(c - 1))->Z);
                }
            }
        }
    }
}
