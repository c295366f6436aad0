/*
 * Exercises the node and edge classes alone, with no graph or drawing behind them. It checks the
 * trace lines written as an object comes and goes, the zero start, the neighbour lists and the
 * limit of the counters. A neighbour list keeps an edge number as its item under the neighbour's
 * number as key, which is why both Item and KeyAt are asked.
 */
#include "EngineFixture.h"
#include "graphs/Edges.h"
#include "graphs/Nodes.h"

#include <functional>

namespace {
struct TraceCase {
    const char* name;
    std::function<void()> makeAndRelease;
    QStringList lines;
};
} // namespace

TEST(NodesAndEdges, EachClassTracesItsBaseFirstOnBothEnds) {
    const TraceCase cases[] = {
        {"WorkstepNode",
         [] { WorkstepNode n; },
         {"I WFNode", "I WorkstepNode", "T WFNode", "T WorkstepNode"}},
        {"SingleNode", [] { SingleNode n; }, {"I WFNode", "I SingleNode", "T WFNode", "T SingleNode"}},
        {"OneTaskNode", [] { OneTaskNode n; }, {"I WFNode", "I SingleNode", "T WFNode", "T SingleNode"}},
        {"WorkstepEdge",
         [] { WorkstepEdge e; },
         {"I WFEdge", "I WorkstepEdge", "T WFEdge", "T WorkstepEdge"}},
        {"SingleEdge", [] { SingleEdge e; }, {"I WFEdge", "I SingleEdge", "T WFEdge", "T SingleEdge"}},
        {"OneTaskEdge", [] { OneTaskEdge e; }, {"I WFEdge", "I SingleEdge", "T WFEdge", "T SingleEdge"}},
    };
    for (const TraceCase& c : cases) {
        SCOPED_TRACE(c.name);
        // The capture starts afresh for each case, and the lambda destroys its object before
        // returning, so both halves are there to compare.
        TraceCapture trace;
        c.makeAndRelease();
        EXPECT_EQ(trace.Lines(), c.lines);
    }
}

TEST(NodesAndEdges, NewObjectsStartAtZeroWithEmptyLists) {
    WorkstepNode node;
    EXPECT_EQ(node.ControlIndex(), 0);
    EXPECT_EQ(node.Agent(), 0);
    EXPECT_EQ(node.WorkStep(), 0);
    EXPECT_EQ(node.NumOfHandledDocs() + node.NumOfCreatedDocs() + node.NumOfCompletedDocs(), 0);
    EXPECT_EQ(node.Predecessors().Count(), 0);
    EXPECT_EQ(node.Successors().Count(), 0);
    WorkstepEdge edge;
    EXPECT_EQ(edge.ControlIndex(), 0);
    EXPECT_EQ(edge.DrawMode(), 0);
    EXPECT_EQ(edge.SourceAgent(), 0);
    EXPECT_EQ(edge.DestAgent(), 0);
    EXPECT_EQ(edge.NumOfHandledDocs(), 0);
    EXPECT_EQ(edge.SourceWorkStep() + edge.DestWorkStep(), 0);
}

TEST(NodesAndEdges, OneEdgePerNeighbourTheFirstStays) {
    SingleNode node;
    node.AddSuccessor(7, 3);
    // Key 3 is already taken by edge 7, so edge 9 is dropped and edge 4 under key 12 becomes the
    // second entry.
    node.AddSuccessor(9, 3);
    node.AddSuccessor(4, 12);
    ASSERT_EQ(node.Successors().Count(), 2);
    EXPECT_EQ(node.Successors().Item(1), 7);
    EXPECT_EQ(node.Successors().KeyAt(1), QStringLiteral("3"));
    EXPECT_EQ(node.Successors().Item(2), 4);
    EXPECT_EQ(node.Successors().KeyAt(2), QStringLiteral("12"));

    node.AddPredecessor(5, -2);
    EXPECT_EQ(node.Predecessors().KeyAt(1), QStringLiteral("-2"));
    // The node hands out its own list.
    node.Predecessors().Add(8, QStringLiteral("6"));
    EXPECT_EQ(node.Predecessors().Count(), 2);
}

TEST(NodesAndEdges, CountersStopAtTheirLargestValue) {
    OneTaskNode node;
    OneTaskEdge edge;
    // 32770 calls are three more than the largest int16_t, 32767; a counter that wrapped would
    // read negative.
    for (int i = 0; i < 32770; ++i) {
        node.IncNumOfHandledDocs();
        edge.IncNumOfHandledDocs();
    }
    node.IncNumOfCreatedDocs();
    node.IncNumOfCompletedDocs();
    node.IncNumOfCompletedDocs();
    EXPECT_EQ(node.NumOfHandledDocs(), 32767);
    EXPECT_EQ(edge.NumOfHandledDocs(), 32767);
    EXPECT_EQ(node.NumOfCreatedDocs(), 1);
    EXPECT_EQ(node.NumOfCompletedDocs(), 2);
}
