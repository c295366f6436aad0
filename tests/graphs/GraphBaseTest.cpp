/*
 * Checks what the base graph does for itself: finding its workflow and edges, taking marks off
 * again, and moving the edges of a dragged node. The fixture draws nodes and edges through the
 * engine and files them in the lists that the graph was given, so graph and test work on the same
 * objects. A graph edge knows its drawn line by its control index, and a node knows its edges by
 * their numbers in the edge list. Most tests act on the graph and then read the drawn elements.
 */
#include "graphs/GraphBase.h"
#include "EngineFixture.h"
#include "WorkbookDouble.h"
#include "graphs/Edges.h"
#include "graphs/WorkflowSource.h"
#include "model/Workflow.h"

namespace {
class GraphBaseTest : public EngineTest {
  protected:
    GraphBaseTest() {
        graph->SetAvailableEdges(edges);
        graph->SetAvailableAgents(nodes);
        graph->SetTheWorkbook(workbook);
        graph->SetTheWorkflowNumber(2);
        // Workflow numbers start at 1 and slots at 0, so workflow number 2 is found in Slots[1].
        workbook->Slots[1] = &workflow;
    }

    /// A drawn node of item `agent`, filed under its number.
    std::shared_ptr<WFNode> AddNode(int16_t agent, int32_t left, int32_t top) {
        auto node = std::make_shared<SingleNode>();
        node->SetAgent(agent);
        // DrawNewNode returns further positions through these four; only the element number is of
        // use here.
        int32_t r = 0, b = 0, x = 0, y = 0;
        node->SetControlIndex(engine->DrawNewNode(left, top, QString::number(agent), "", "", 1, r, b, x, y));
        nodes->Add(node, QString::number(agent));
        return node;
    }

    /// A drawn edge, filed as edge number count + 1.
    std::shared_ptr<WFEdge> AddEdge(int32_t sx, int32_t sy, int32_t dx, int32_t dy) {
        auto edge = std::make_shared<SingleEdge>();
        edge->SetControlIndex(engine->DrawNewEdge(sx, sy, dx, dy, "1"));
        edges->Add(edge, QString::number(edges->Count() + 1));
        return edge;
    }

    // Gives the live element, so a later call on the graph shows through it; a test that needs the
    // earlier state has to copy it.
    const LineElement& Line(const std::shared_ptr<WFEdge>& e) {
        return *Present(el().Edge.At(e->ControlIndex()));
    }

    std::shared_ptr<GraphBase> graph = std::make_shared<GraphBase>();
    EdgeListPtr edges = std::make_shared<Collection<std::shared_ptr<WFEdge>>>();
    NodeListPtr nodes = std::make_shared<Collection<std::shared_ptr<WFNode>>>();
    std::shared_ptr<WorkbookDouble> workbook = std::make_shared<WorkbookDouble>();
    Workflow workflow;
};
} // namespace

TEST(GraphBaseAlone, StartsEmptyAndDoesNothingOfTheKinds) {
    // The graph lives in an inner block so that its destructor has written its trace line before
    // the lines are compared.
    TraceCapture trace;
    {
        GraphBase graph;
        EXPECT_EQ(graph.AnimationStatus(), 0);
        EXPECT_EQ(graph.Mode() + graph.OneTaskMode() + graph.OneAgentNumber() + graph.DrawMode(), 0);
        EXPECT_EQ(graph.AvailableAgents(), nullptr);
        EXPECT_EQ(graph.AvailableEdges(), nullptr);
        EXPECT_EQ(graph.SelectedAgents(), nullptr);
        EXPECT_EQ(graph.SelectedEdges(), nullptr);
        EXPECT_FALSE(graph.HideUnselected());
        EXPECT_EQ(graph.TheWorkflow(), nullptr);
        // The lists are still null here, so the look-ups must answer null and not reach into them.
        EXPECT_EQ(graph.GetNode(QStringLiteral("1")), nullptr);
        EXPECT_EQ(graph.GetEdge(1), nullptr);
        EXPECT_EQ(graph.GetUpdatedDocs(nullptr), nullptr);
    }
    EXPECT_EQ(trace.Lines(), (QStringList{"I WFGraph", "T WFGraph"}));
}

TEST_F(GraphBaseTest, TheWorkflowIsAskedForOnEveryUse) {
    EXPECT_EQ(graph->TheWorkflow(), &workflow);
    Workflow other;
    workbook->Slots[1] = &other;
    EXPECT_EQ(graph->TheWorkflow(), &other);
    // Two calls made two requests, so the graph keeps no workflow of its own and follows a slot
    // that changes.
    EXPECT_EQ(workbook->Asked, 2);
}

TEST_F(GraphBaseTest, EdgesAreFetchedByPositionAndNothingOutside) {
    auto e1 = AddEdge(0, 0, 1000, 0);
    auto e2 = AddEdge(0, 0, 0, 1000);
    EXPECT_EQ(graph->GetEdge(1), e1);
    EXPECT_EQ(graph->GetEdge(2), e2);
    // Positions run from 1 to Count, here 2; 0 and 3 are the nearest values outside.
    for (int32_t n : {0, -1, 3, INT32_MAX})
        EXPECT_EQ(graph->GetEdge(n), nullptr) << n;
}

TEST_F(GraphBaseTest, UnmarkingEdgesRecoloursThemAndDropsTheList) {
    // A list that was never made is accepted and stays null.
    EdgeListPtr none;
    graph->UnmarkEdges(*engine, none);
    EXPECT_EQ(none, nullptr);

    EdgeListPtr marked = std::make_shared<Collection<std::shared_ptr<WFEdge>>>();
    for (int i = 0; i < 3; ++i) {
        auto e = AddEdge(0, 1000 * i, 3000, 1000 * i);
        engine->DrawEdge(e->ControlIndex(), -1, -1, -1, -1, MarkColor);
        marked->Add(e, QString::number(i + 1));
    }
    // A second owner keeps the list alive after the graph drops the caller's pointer, which shows
    // that the list was also emptied.
    auto kept = marked;
    graph->UnmarkEdges(*engine, marked);
    EXPECT_EQ(marked, nullptr);
    EXPECT_EQ(kept->Count(), 0);
    // The edges are still in the graph's own list. Their colour is back to 0 and their ends have
    // not moved.
    for (const auto& e : *edges) {
        EXPECT_EQ(Line(e).BorderColor, 0u);
        EXPECT_EQ(Line(e).X2, 3000);
    }
}

TEST_F(GraphBaseTest, UnmarkingNodesTakesTheIconOfTheGraphsEntity) {
    workflow.mapAgents = std::make_shared<AgentMapping>();
    workflow.mapTasks = std::make_shared<TaskMapping>();
    workflow.mapAgentsTasks = std::make_shared<Mapping>();
    workflow.mapAgents->AddAgent(QStringLiteral("A"));
    // The three mappings get different icon numbers, 5, 7 and 9, so an icon taken from the wrong
    // one would show.
    workflow.mapAgents->LetAgentIconNumber(1, 5);
    workflow.mapTasks->AddTask(QStringLiteral("T"));
    workflow.mapTasks->LetTaskIconNumber(1, 7);
    workflow.mapAgentsTasks->Add(QStringLiteral("A\r\nT"));
    workflow.mapAgentsTasks->LetIconNumber(1, 9);
    auto node = AddNode(1, 0, 0);
    const ImageElement& icon = *el().Node.At(node->ControlIndex());

    struct Case {
        int16_t mode;
        ImageRef unmarked;
    } cases[] = {{ViewModeAgent, {ImageList::Agent, 5}},
                 {ViewModeTask, {ImageList::Task, 7}},
                 {ViewModeAgentTask, {ImageList::AgentTask, 9}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mode);
        graph->SetMode(c.mode);
        // The mode is set on the graph and on the view, so that both work with the same kind of
        // entity.
        view.Mode = c.mode;
        engine->MarkNode(node->ControlIndex(), 2);
        NodeListPtr marked = std::make_shared<Collection<std::shared_ptr<WFNode>>>();
        marked->Add(node, QStringLiteral("1"));
        graph->UnmarkNodes(*engine, marked);
        EXPECT_EQ(marked, nullptr);
        EXPECT_EQ(icon.Picture, c.unmarked);

        // UnmarkNodes has already restored the icon, so the node is marked again. No selection
        // list is set this time: UnmarkAll has to reach the node through the available ones.
        engine->MarkNode(node->ControlIndex(), 2);
        graph->UnmarkAll(*engine);
        EXPECT_EQ(icon.Picture, c.unmarked);
    }
}

TEST_F(GraphBaseTest, UnmarkAllLeavesNoSelectionListsAndKeepsTheGraph) {
    auto a = AddNode(1, 0, 0);
    auto b = AddNode(2, 3000, 0);
    auto e = AddEdge(240, 240, 3240, 240);
    engine->DrawEdge(e->ControlIndex(), -1, -1, -1, -1, MarkColor);
    // Both selection lists are empty, yet the marked edge must lose its colour, so UnmarkAll
    // cannot go by the selection alone.
    graph->SetSelectedAgents(std::make_shared<Collection<std::shared_ptr<WFNode>>>());
    graph->SetSelectedEdges(std::make_shared<Collection<std::shared_ptr<WFEdge>>>());
    graph->UnmarkAll(*engine);
    EXPECT_EQ(graph->SelectedAgents(), nullptr);
    EXPECT_EQ(graph->SelectedEdges(), nullptr);
    EXPECT_EQ(graph->AvailableAgents()->Count(), 2);
    EXPECT_EQ(graph->AvailableEdges()->Count(), 1);
    EXPECT_EQ(Line(e).BorderColor, 0u);
}

// A predecessor entry names an edge whose end follows the node, a successor entry one whose start
// does. The first argument is the edge's number in the list, the second the node at its other
// side. Edge 3 is entered as both, so both of its ends move to 1000, 2000. The numbers -1 and 99
// name no edge and are passed over.
TEST_F(GraphBaseTest, DraggingMovesIncomingEndsAndOutgoingStarts) {
    auto a = AddNode(1, 0, 0);
    auto in = AddEdge(3240, 240, 240, 240);        // 2 -> 1
    auto out = AddEdge(240, 240, 240, 3240);       // 1 -> 3
    auto self = AddEdge(240, 240, 240, 240);       // 1 -> 1
    auto undrawn = std::make_shared<SingleEdge>(); // an edge without an element of this drawing
    edges->Add(undrawn, QStringLiteral("4"));
    a->AddPredecessor(1, 2);
    a->AddPredecessor(-1, 5); // names no edge
    a->AddPredecessor(3, 1);
    a->AddPredecessor(4, 7);
    a->AddSuccessor(2, 3);
    a->AddSuccessor(3, 1);
    a->AddSuccessor(99, 8); // beyond the edges

    // The point given becomes the end of the line as it is, with nothing added for the size of the
    // node.
    graph->NodeDragOver(*engine, 1000, 2000, QString(), a);
    EXPECT_EQ(Line(in).X1, 3240);
    EXPECT_EQ(Line(in).X2, 1000);
    EXPECT_EQ(Line(in).Y2, 2000);
    EXPECT_EQ(Line(out).X1, 1000);
    EXPECT_EQ(Line(out).Y1, 2000);
    EXPECT_EQ(Line(out).Y2, 3240);
    EXPECT_EQ(Line(self).X1, 1000);
    EXPECT_EQ(Line(self).X2, 1000);
    // The undrawn edge has no element to move; the template must not be moved or shown in its
    // place.
    EXPECT_FALSE(el().Edge.Template().Visible);
    EXPECT_EQ(el().Edge.Template().X2, 0);

    // A node without edges, and no node at all, draw nothing.
    const LineElement before = Line(in);
    graph->NodeDragOver(*engine, 5, 5, QString(), std::make_shared<SingleNode>());
    graph->NodeDragOver(*engine, 5, 5);
    EXPECT_EQ(Line(in).X2, before.X2);
}

TEST_F(GraphBaseTest, DraggingLeavesHiddenEdgesHidden) {
    auto a = AddNode(1, 0, 0);
    auto in = AddEdge(3240, 240, 240, 240);
    a->AddPredecessor(1, 2);
    engine->HideEdge(in->ControlIndex());
    // The end of the line follows the node while hidden, but neither the line nor its head or
    // caption may reappear.
    graph->NodeDragOver(*engine, 240, 3000, QString(), a);
    EXPECT_EQ(Line(in).Y2, 3000);
    EXPECT_FALSE(Line(in).Visible);
    EXPECT_FALSE(Present(el().Arrow1.At(in->ControlIndex()))->Visible);
    EXPECT_FALSE(Present(el().Arrow2.At(in->ControlIndex()))->Visible);
    EXPECT_FALSE(Present(el().EdgeCaption.At(in->ControlIndex()))->Visible);
}
