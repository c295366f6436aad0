/*
 * Exercises the step graph: vertices known by their step id, edges kept in predecessor and
 * successor lists, levels derived from the edges, the stored byte form, and the memory behind it.
 * Most tests build a graph from small numbered steps, call AssignWorkSteps once the edges are in,
 * and compare ids, levels or saved bytes. The loading tests feed good and damaged bytes and expect
 * a failed load to change nothing. Lifetime is checked in two ways: trace lines must report as
 * many released as created objects, and weak pointers tell when an arena goes. Both need the
 * objects' scopes to end before the final check.
 */
#include "model/ADJList.h"
#include "model/BinaryReader.h"
#include "model/BinaryWriter.h"
#include "model/ModelError.h"
#include "model/StepArena.h"

#include "TestSupport.h"

#include <QBuffer>
#include <algorithm>
#include <cstdint>
#include <cstring>
#include <gtest/gtest.h>
#include <thread>
#include <utility>
#include <vector>

namespace {
// The arguments come in the order of the id, so Step(3, 1, 20) is 3|1|20. The level keeps its
// initial value, since AssignWorkSteps sets it.
std::shared_ptr<WSTask> Step(int16_t agent, int16_t task, int16_t number) {
    auto step = std::make_shared<WSTask>();
    step->AgentNumber = agent;
    step->TaskNumber = task;
    step->Number = number;
    return step;
}

// Vertex k of a test graph is step 1|0|k.
std::shared_ptr<WSTask> V(int16_t k) {
    // Each call makes a new object, so tests that name V(1) twice rely on the graph matching steps
    // by id and not by address.
    return Step(1, 0, k);
}

// Comparing id lists checks order and repeats as well as membership, and a failure prints readable
// text.
QStringList Ids(const QList<std::shared_ptr<WSTask>>& steps) {
    QStringList ids;
    for (const auto& s : steps)
        ids << s->GetTaskID();
    return ids;
}

QStringList Ids(const Collection<std::shared_ptr<WSTask>>& steps) {
    QStringList ids;
    for (const auto& s : steps)
        ids << s->GetTaskID();
    return ids;
}

QByteArray Saved(const ADJList& graph) {
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    BinaryWriter out(&buffer);
    graph.Save(out);
    return buffer.data();
}

// The bytes come by value because QBuffer needs an array it may modify, and that array must live
// until Load returns.
void LoadFrom(ADJList& graph, QByteArray bytes) {
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::ReadOnly);
    BinaryReader in(&buffer);
    graph.Load(in);
}

// As a file's load reads a graph: from bytes in memory, whole records at once.
void LoadFromMemory(ADJList& graph, QByteArray bytes) {
    // The reader is given a bare pointer, so the parameter has to own the bytes for the whole
    // load.
    BinaryReader in(bytes.constData(), bytes.size());
    graph.Load(in);
}
} // namespace

TEST(WSTask, TheIdJoinsAgentTaskAndNumberButNotTheLevel) {
    auto step = Step(3, 1, 20);
    step->WorkStep = 5;
    EXPECT_EQ(step->GetTaskID(), "3|1|20");
    EXPECT_EQ(Step(0, 0, -4)->GetTaskID(), "0|0|-4");
}

TEST(ADJList, AKnownIdIsOneVertexAndTheFirstObjectStays) {
    ADJList graph;
    auto first = Step(1, 2, 3);
    EXPECT_EQ(graph.InsertVertex(first), 1);
    // An equal id yields the existing number; the new object is not stored, as the pointer
    // comparison below confirms.
    EXPECT_EQ(graph.InsertVertex(Step(1, 2, 3)), 1);
    EXPECT_EQ(graph.InsertVertex(Step(2, 2, 3)), 2);
    EXPECT_EQ(graph.NumOfTasks(), 2);
    EXPECT_EQ(graph.GetVertex(1), first);
    // Vertex numbers start at 1, which leaves 0 free to mean "not found" in GetNumber. With two
    // vertices, 0 and 3 both lie outside and give null.
    EXPECT_EQ(graph.GetVertex(0), nullptr);
    EXPECT_EQ(graph.GetVertex(3), nullptr);
    EXPECT_EQ(graph.GetNumber(*Step(2, 2, 3)), 2);
    EXPECT_EQ(graph.GetNumber(*Step(9, 9, 9)), 0);

    EXPECT_EQ(graph.GetAllVertexes().KeyAt(2), "2"); // keyed by vertex number

    // Queries hand out the stored objects: a level set on one is the graph's.
    graph.GetAllVertexes().Item(1)->WorkStep = 4;
    EXPECT_EQ(first->WorkStep, 4);
}

TEST(ADJList, EdgesInsertAbsentVerticesAndKeepDuplicates) {
    ADJList graph;
    graph.InsertVertex(V(1));
    graph.InsertEdge(V(2), V(1)); // source absent: it becomes vertex 2
    graph.InsertEdge(V(1), V(3));
    graph.InsertEdge(V(1), V(3)); // parallel edge
    graph.InsertEdge(V(3), V(3)); // loop

    EXPECT_EQ(graph.NumOfTasks(), 3);
    EXPECT_EQ(graph.GetNumber(*V(2)), 2);
    EXPECT_EQ(Ids(graph.GetAdj("1|0|1")), (QStringList{"1|0|3", "1|0|3"}));
    // Predecessors come in insertion order with repeats: two parallel edges from step 1, then the
    // loop of step 3 on itself. That makes the in-degree 3, not 2.
    EXPECT_EQ(Ids(graph.GetInc("1|0|3")), (QStringList{"1|0|1", "1|0|1", "1|0|3"}));
    EXPECT_EQ(graph.InGrad(*V(3)), 3);
    // The loop stands in both lists of vertex 3, as its own successor here and as its own
    // predecessor above.
    EXPECT_EQ(graph.GetAdjNumbers(*V(3)), QVector<int16_t>{3});
    EXPECT_EQ(graph.GetIncNumbers(*V(1)), QVector<int16_t>{2});
    EXPECT_EQ(graph.GetADJVertex(1)->OutGrad(), 2);

    EXPECT_EQ(Ids(graph.GetAdj("1|0|2")), QStringList{"1|0|1"});
    EXPECT_TRUE(graph.GetInc("1|0|2").isEmpty()); // no predecessors
    EXPECT_TRUE(graph.GetAdj("7|7|7").isEmpty()); // absent id
    EXPECT_TRUE(graph.GetIncNumbers(*V(9)).isEmpty());
    EXPECT_EQ(graph.InGrad(*V(9)), 0);
}

// In levels, entry k - 1 belongs to vertex k, and 0 marks a step that gets no level. The field
// highest is the expected result of AssignWorkSteps, 0 if no step has a level.
struct LevelCase {
    const char* name;
    int16_t vertices;
    std::vector<std::pair<int16_t, int16_t>> edges;
    std::vector<int16_t> levels;
    int16_t highest;
};

class Levels : public testing::TestWithParam<LevelCase> {};

TEST_P(Levels, AreTheLongestChainFromAStartStep) {
    const LevelCase& c = GetParam();
    ADJList graph;
    for (int16_t k = 1; k <= c.vertices; ++k)
        graph.InsertVertex(V(k));
    for (auto [from, to] : c.edges)
        graph.InsertEdge(V(from), V(to));
    // Compact runs after the last edge and before levelling, so every case also checks that it
    // loses no vertex or edge that the levels depend on.
    graph.Compact();
    EXPECT_EQ(graph.AssignWorkSteps(), c.highest);
    std::vector<int16_t> levels;
    for (int16_t k = 1; k <= graph.NumOfTasks(); ++k)
        levels.push_back(graph.GetVertex(k)->WorkStep);
    EXPECT_EQ(levels, c.levels);

    // Steps never levelled are those on or behind a cycle.
    int16_t unlevelled = 0;
    for (int16_t level : c.levels)
        unlevelled = static_cast<int16_t>(unlevelled + (level == 0));
    // Level 0 can be queried like any other, which is how a caller finds the steps left out by a
    // cycle.
    EXPECT_EQ(graph.GetVertexAtStep(0).Count(), unlevelled);
}

// In unevenJoin vertex 4 follows both 1 and 3, and the longer chain counts: level 4, not 2. In
// behindCycle 2 and 3 form the cycle and 4 hangs behind it, so these stay at 0, while 5 follows 1
// directly and gets 2. The case names become test names, so they must be unique and consist of
// letters, digits or underscores.
INSTANTIATE_TEST_SUITE_P(
    Graphs, Levels,
    testing::Values(LevelCase{"empty", 0, {}, {}, 0}, LevelCase{"single", 1, {}, {1}, 1},
                    LevelCase{"chain", 3, {{1, 2}, {2, 3}}, {1, 2, 3}, 3},
                    LevelCase{"independent", 3, {}, {1, 1, 1}, 1},
                    LevelCase{"branches", 3, {{1, 2}, {1, 3}}, {1, 2, 2}, 2},
                    LevelCase{"diamond", 4, {{1, 2}, {1, 3}, {2, 4}, {3, 4}}, {1, 2, 2, 3}, 3},
                    LevelCase{"unevenJoin", 4, {{1, 2}, {2, 3}, {3, 4}, {1, 4}}, {1, 2, 3, 4}, 4},
                    LevelCase{"joinOfStarts", 3, {{1, 3}, {2, 3}}, {1, 1, 2}, 2},
                    LevelCase{"backwards", 3, {{3, 2}, {2, 1}}, {3, 2, 1}, 3},
                    LevelCase{"parallelEdges", 2, {{1, 2}, {1, 2}}, {1, 2}, 2},
                    LevelCase{"cycle", 2, {{1, 2}, {2, 1}}, {0, 0}, 0},
                    LevelCase{"selfLoop", 2, {{1, 1}, {1, 2}}, {0, 0}, 0},
                    LevelCase{
                        "behindCycle", 5, {{1, 2}, {2, 3}, {3, 2}, {3, 4}, {1, 5}}, {1, 0, 0, 0, 2}, 2}),
    [](const testing::TestParamInfo<LevelCase>& param) { return std::string(param.param.name); });

TEST(ADJList, VerticesAtAStepComeInVertexOrder) {
    ADJList graph;
    // Step numbers and vertex numbers part here: 1|0|3 becomes vertex 2 and 1|0|2 vertex 3. Level
    // 1 thus holds vertices 1, 3 and 5, and the expected ids follow that order.
    graph.InsertEdge(V(1), V(3));
    graph.InsertEdge(V(2), V(4));
    graph.InsertEdge(V(5), V(6));
    graph.AssignWorkSteps();
    EXPECT_EQ(Ids(graph.GetVertexAtStep(1)), (QStringList{"1|0|1", "1|0|2", "1|0|5"}));
    EXPECT_EQ(Ids(graph.GetVertexAtStep(2)), (QStringList{"1|0|3", "1|0|4", "1|0|6"}));
    EXPECT_TRUE(graph.GetVertexAtStep(3).IsEmpty());
}

TEST(ADJList, SavesTheHandWrittenBytesAndLoadsThemBack) {
    ADJList graph;
    graph.InsertEdge(Step(0, 1, 1), Step(0, 2, 2));
    graph.AssignWorkSteps();
    // Numbers take two bytes, low byte first. A vertex record holds its number, the predecessor
    // count, the successor count and then the entries, predecessors first. An entry is two
    // numbers, a type, 2 here, and the vertex it refers to, so 0200 0100 names vertex 1.
    const QByteArray golden = Hex("0200"                       // two steps
                                  "0000 0100 0100 0100"        // 0|1|1 at level 1
                                  "0000 0200 0200 0200"        // 0|2|2 at level 2
                                  "0200"                       // two vertices
                                  "0100 0000 0100 0200 0200"   // 1: no predecessors, successor 2
                                  "0200 0100 0200 0100 0000"); // 2: predecessor 1, no successors
    EXPECT_EQ(Saved(graph).toHex(' '), golden.toHex(' '));

    ADJList loaded;
    LoadFrom(loaded, golden);
    EXPECT_EQ(Saved(loaded), golden);
    EXPECT_EQ(loaded.GetVertex(2)->WorkStep, 2);
    EXPECT_EQ(Ids(loaded.GetAdj("0|1|1")), QStringList{"0|2|2"});
    EXPECT_TRUE(loaded.GetInc("0|1|1").isEmpty());
}

TEST(ADJList, RoundTripKeepsCyclesParallelEdgesAndLevels) {
    ADJList graph;
    graph.InsertEdge(V(1), V(2));
    graph.InsertEdge(V(1), V(2));
    graph.InsertEdge(V(3), V(4));
    graph.InsertEdge(V(4), V(3));
    graph.InsertVertex(V(5));
    graph.AssignWorkSteps();
    ADJList loaded;
    LoadFrom(loaded, Saved(graph));
    // Equal bytes cover the steps, their levels and both adjacency lists at once, including the
    // parallel edge and the cycle of steps 3 and 4.
    EXPECT_EQ(Saved(loaded), Saved(graph));
    EXPECT_EQ(loaded.InGrad(*V(2)), 2);
    EXPECT_EQ(loaded.GetVertexAtStep(0).Count(), 2);
}

TEST(ADJList, ADamagedGraphFailsAndLeavesTheGraphAsItWas) {
    // Two steps joined by one edge, 40 bytes long. Most damaged rows below depart from this form
    // or from a one-step graph in a single respect.
    const QByteArray good = Hex("0200 0000 0100 0100 0100 0000 0200 0200 0200"
                                "0200 0100 0000 0100 0200 0200 0200 0100 0200 0100 0000");
    const std::pair<const char*, QByteArray> damaged[] = {
        {"negative step count", Hex("FFFF")},
        {"negative level", Hex("0100 0000 0100 0100 FFFF 0100 0100 0000 0000")},
        {"same step twice", Hex("0200 0000 0100 0100 0100 0000 0100 0100 0200 0000")},
        {"fewer vertices than steps",
         Hex("0200 0000 0100 0100 0100 0000 0200 0200 0200 0100 0100 0000 0000")},
        {"vertex number outside", Hex("0100 0000 0100 0100 0100 0100 0200 0000 0000")},
        {"vertex stored twice", Hex("0200 0000 0100 0100 0100 0000 0200 0200 0200"
                                    "0200 0100 0000 0000 0100 0000 0000")},
        {"reference outside", Hex("0100 0000 0100 0100 0100 0100 0100 0000 0100 0200 0200")},
        {"reference of another type", Hex("0200 0000 0100 0100 0100 0000 0200 0200 0200"
                                          "0200 0100 0000 0100 0300 0200 0200 0100 0200 0100 0000")},
        {"lists disagree", Hex("0200 0000 0100 0100 0100 0000 0200 0200 0200"
                               "0200 0100 0000 0100 0200 0200 0200 0000 0000")},
    };
    std::vector<std::pair<std::string, QByteArray>> cases;
    for (const auto& [name, bytes] : damaged)
        cases.emplace_back(name, bytes);
    // Every shorter beginning, from no bytes to 39, must be refused, so the end of the data is
    // noticed at whichever field it falls.
    for (qsizetype size = 0; size < good.size(); ++size)
        cases.emplace_back("cut at " + std::to_string(size), good.left(size));

    // From a device and from memory; into a graph with a step and into an empty one (a file's
    // documents), which must stay empty with every object it made released.
    for (auto load : {&LoadFrom, &LoadFromMemory}) {
        // Capturing begins before the first graph is made, and the graphs below live in inner
        // scopes, so they are gone when Finish reads the counts.
        TraceCapture trace;
        for (const auto& [name, bytes] : cases) {
            ADJList graph;
            graph.InsertVertex(V(7));
            // The load gets its own copy of the bytes, so the same case can be used again for the
            // empty graph and for the other reader.
            EXPECT_THROW(load(graph, bytes), ModelError) << name;
            EXPECT_EQ(graph.NumOfTasks(), 1) << name;
            EXPECT_EQ(graph.GetVertex(1)->GetTaskID(), "1|0|7") << name;
            ADJList empty;
            EXPECT_THROW(load(empty, bytes), ModelError) << name;
            EXPECT_EQ(empty.NumOfTasks(), 0) << name;
            EXPECT_EQ(empty.GetADJVertex(1), nullptr) << name;
        }
        {
            // A good load in the same trace shows that loading still works after the failures and
            // adds its own objects to the balance.
            ADJList graph;
            load(graph, good);
            EXPECT_EQ(graph.NumOfTasks(), 2);
            EXPECT_EQ(Saved(graph), good);
        }
        const QStringList lines = trace.Finish();
        for (const char* record : {"WSTask", "ADJVertex", "ADJList", "VertexMapping"}) {
            const QString prefix = QString::fromLatin1(record) + QStringLiteral(", I: ");
            // The totals depend on how many cases ran and how far each got, so the line is found
            // by its beginning and just the two counts are compared.
            auto line = std::find_if(lines.begin(), lines.end(),
                                     [&](const QString& l) { return l.startsWith(prefix); });
            // The fatal check stops the test before the end iterator would be dereferenced.
            ASSERT_NE(line, lines.end()) << record;
            const QStringList counts = line->mid(prefix.size()).split(QStringLiteral(", T: "));
            ASSERT_EQ(counts.size(), 2);
            EXPECT_EQ(counts[0], counts[1]) << qPrintable(*line);
        }
    }
}

// Two steps, vertex 1 listing vertex 2 `successors` times, vertex 2 listing vertex 1 `predecessors`
// times; the vertex records in the given order.
QByteArray TwoVertices(int successors, int predecessors, bool reversed = false) {
    // Writes a count as two hex digits and a zero high byte: 20 becomes 1400. This holds up to
    // 255, beyond which the text would have three digits.
    const auto count = [](int n) {
        return Hex((QByteArray::number(n, 16).rightJustified(2, '0') + "00").constData());
    };
    // Vertex 1 has no predecessors; each pass below adds one more entry for vertex 2.
    QByteArray one = Hex("0100 0000") + count(successors);
    for (int i = 0; i < successors; ++i)
        one += Hex("0200 0200");
    QByteArray two = Hex("0200") + count(predecessors);
    for (int i = 0; i < predecessors; ++i)
        two += Hex("0200 0100");
    two += Hex("0000");
    // The fixed part holds the steps 0|1|1 at level 1 and 0|2|2 at level 2 and the vertex count 2.
    // With one edge listed on both sides in order, the result equals the bytes of the damage
    // test's good graph.
    return Hex("0200 0000 0100 0100 0100 0000 0200 0200 0200 0200") + (reversed ? two + one : one + two);
}

TEST(ADJList, LoadsVerticesInAnyOrderAndChecksEveryHandOverBothWays) {
    struct Case {
        const char* name;
        QByteArray bytes;
        bool loads;
    };
    // The two counts must match for a load to succeed. With 2 and 1 the edge is known to both
    // sides, yet one copy lacks its partner, so comparing mere presence would not do.
    const Case cases[] = {
        {"in order", TwoVertices(1, 1), true},
        {"reversed", TwoVertices(1, 1, true), true},
        {"parallel hand-overs", TwoVertices(2, 2, true), true},
        {"one of two parallel hand-overs unlisted", TwoVertices(2, 1), false},
        {"one listed only as predecessor", TwoVertices(0, 1), false},
        {"long lists that agree", TwoVertices(20, 20, true), true},
        {"long lists that disagree", TwoVertices(20, 19), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TraceCapture trace;
        {
            ADJList graph;
            if (!c.loads) {
                EXPECT_THROW(LoadFrom(graph, c.bytes), ModelError);
                // A refused load ends its case here, so the record count below is checked for
                // loads that succeed.
                continue;
            }
            LoadFrom(graph, c.bytes);
            // Saved in vertex order, whatever order the file had.
            EXPECT_EQ(Saved(graph), TwoVertices(graph.Vertex(1).OutGrad(), graph.Vertex(2).InGrad()));
            EXPECT_EQ(graph.Vertex(1).VertexID, 1);
            EXPECT_EQ(graph.Vertex(2).VertexID, 2);
        }
        // Records moved into place are no new records.
        EXPECT_TRUE(trace.Finish().contains("ADJVertex, I: 2, T: 2"));
    }
}

TEST(ADJList, TraceLinesOfAGraphBalance) {
    TraceCapture trace;
    {
        ADJList graph;
        graph.InsertEdge(V(1), V(2));
        // Its id is already known, so the vertex count stays at 2 while the step count reaches 3.
        graph.InsertVertex(V(1)); // the new object and its dropped twin are both released
        graph.AssignWorkSteps();
    }
    // The graph's scope has closed, so its releases are in the log.
    QStringList lines = trace.Finish();
    for (const char* name : {"ADJList", "VertexMapping", "Queue"})
        EXPECT_TRUE(lines.contains(QStringLiteral("%1, I: 1, T: 1").arg(name))) << name;
    EXPECT_TRUE(lines.contains("WSTask, I: 3, T: 3"));
    EXPECT_TRUE(lines.contains("ADJVertex, I: 2, T: 2"));
}

// Adjacency lists hold their first entries in the record itself and grow beyond them; copies and
// moves keep every entry, and only a copy is a record of its own in the trace log.
TEST(ADJVertex, ListsGrowPastTheirInlineEntriesAndSurviveCopiesAndMoves) {
    TraceCapture trace;
    {
        ADJVertex vertex;
        QVector<int16_t> expected;
        for (int16_t v = 1; v <= 40; ++v) {
            vertex.AddPredecessor(v);
            expected << v;
            // Comparing the whole list after each addition catches entries lost at the moment the
            // list outgrows the record, wherever that limit lies.
            ASSERT_EQ(vertex.Predecessors(), expected) << v;
        }
        vertex.AddSuccessor(7);
        // The copy is the second record in the trace; the move on the next line adds none, which
        // gives the 2 expected at the end.
        ADJVertex copy = vertex;
        ADJVertex moved = std::move(vertex);
        EXPECT_EQ(copy.Predecessors(), expected);
        EXPECT_EQ(moved.Predecessors(), expected);
        EXPECT_EQ(moved.Successors(), QVector<int16_t>{7});
        EXPECT_EQ(moved.InGrad(), 40);
        // Changing the copy must not reach the vertex it came from or the moved one; moved is
        // compared indirectly when it is assigned back.
        copy.SetPredecessors({3, 2});
        EXPECT_EQ(copy.Predecessors(), (QVector<int16_t>{3, 2}));
        // Assignment replaces the two entries by the forty, even though copy already has content.
        copy = moved;
        EXPECT_EQ(copy.Predecessors(), expected);
        copy.SetSuccessors({});
        EXPECT_EQ(copy.OutGrad(), 0);
    }
    EXPECT_TRUE(trace.Finish().contains("ADJVertex, I: 2, T: 2"));
}

// Steps a graph makes for itself are the objects it stores and hands out, as any other step.
TEST(ADJList, StepsMadeByTheGraphAreItsStoredStepsAndOutliveItWhileHeld) {
    TraceCapture trace;
    std::shared_ptr<WSTask> kept;
    {
        ADJList graph;
        graph.Reserve(2);
        for (int16_t k = 1; k <= 3; ++k) { // the third lies beyond the room reserved
            // The new step is not yet a vertex. Its numbers are set before InsertVertex, which
            // tells steps apart by them; left equal, the steps would collapse into one vertex.
            std::shared_ptr<WSTask> step = graph.NewStep();
            step->AgentNumber = 1;
            step->Number = k;
            EXPECT_EQ(graph.InsertVertex(step), k);
            EXPECT_EQ(graph.GetVertex(k), step);
        }
        // This form takes vertex numbers instead of steps, so both ends must already be in the
        // graph.
        graph.InsertEdge(1, 2);
        graph.InsertEdge(2, 3);
        graph.Compact();
        EXPECT_EQ(graph.AssignWorkSteps(), 3);
        kept = graph.GetVertex(2);
    }
    EXPECT_EQ(kept->WorkStep, 2);
    // The last holder has to let go before Finish, or the third release would be absent from the
    // count.
    kept.reset();
    EXPECT_TRUE(trace.Finish().contains("WSTask, I: 3, T: 3"));
}

// The arena goes with the last graph, copy or step that uses it; the sanitizers catch a use after.
TEST(ADJList, AGraphOnAnArenaKeepsItAliveAndCopiesTakeOrdinaryMemory) {
    auto arena = std::make_shared<StepArena>();
    std::weak_ptr<StepArena> watch = arena;
    // The pointer is moved in, so the test holds no reference of its own and watch depends on the
    // graph and what comes from it.
    auto graph = std::make_unique<ADJList>(std::move(arena));
    ADJList plain;
    // The same chain is built once on the arena and once on ordinary memory, so equal bytes show
    // that the memory source does not affect the content.
    for (ADJList* g : {graph.get(), &plain}) {
        g->Reserve(40);
        for (int16_t k = 1; k <= 41; ++k) { // the last lies beyond the room reserved
            std::shared_ptr<WSTask> step = g->NewStep();
            step->AgentNumber = 1;
            step->Number = k;
            g->InsertVertex(step);
            // Linking each step to the one before makes the level of step k equal to k, which the
            // checks on steps 40 and 41 use.
            if (k > 1) g->InsertEdge(static_cast<int16_t>(k - 1), k);
        }
        g->Compact();
        g->AssignWorkSteps();
    }
    const QByteArray bytes = Saved(plain);
    EXPECT_EQ(Saved(*graph), bytes);
    {
        ADJList copy(*graph);
        // The move empties the first graph, and resetting it later must not disturb what moved now
        // holds.
        ADJList moved(std::move(*graph));
        // This step outlives the contents it came from: moved is first loaded anew and then
        // replaced by an empty graph.
        std::shared_ptr<WSTask> kept = moved.GetVertex(40);
        ADJList assigned;
        assigned = moved;
        graph.reset();
        LoadFrom(moved, bytes);
        EXPECT_EQ(Saved(moved), bytes);
        // With this the last graph built on the arena is gone, so copy and assigned must stand on
        // their own memory.
        moved = ADJList();
        EXPECT_EQ(Saved(copy), bytes);
        EXPECT_EQ(Saved(assigned), bytes);
        EXPECT_EQ(copy.GetVertex(41)->WorkStep, 41);
        EXPECT_EQ(kept->WorkStep, 40);
        // The step in kept still lies in the arena and keeps it alive; when the block ends, it
        // goes too.
        EXPECT_FALSE(watch.expired());
    }
    EXPECT_TRUE(watch.expired());
}

// A graph made in the arena has its control block there too: the arena must outlive whichever of
// graph and steps goes last, and go with it.
TEST(ADJList, AGraphMadeInTheArenaHoldsItUntilItsLastStepGoes) {
    // The graph and its last step are released in both orders, because either may be the final
    // user of the arena.
    for (bool graphLast : {false, true}) {
        SCOPED_TRACE(graphLast);
        auto arena = std::make_shared<StepArena>();
        std::weak_ptr<StepArena> watch = arena;
        std::shared_ptr<ADJList> graph = ADJList::MakeShared(std::move(arena));
        graph->Reserve(3);
        for (int16_t k = 1; k <= 3; ++k) {
            std::shared_ptr<WSTask> step = graph->NewStep();
            step->Number = k;
            graph->InsertVertex(std::move(step));
        }
        std::shared_ptr<WSTask> kept = graph->GetVertex(2);
        if (graphLast) {
            kept.reset();
            EXPECT_FALSE(watch.expired());
            // The graph must still be readable after the step held outside has gone, since the
            // arena has to serve both.
            EXPECT_EQ(graph->GetVertex(3)->Number, 3);
            graph.reset();
        } else {
            graph.reset();
            EXPECT_FALSE(watch.expired());
            // Here the graph has gone first, and the step is read from memory that it alone still
            // keeps alive.
            EXPECT_EQ(kept->Number, 2);
            kept.reset();
        }
        EXPECT_TRUE(watch.expired());
    }
}

// Slab arenas on several threads take from one source at once: every piece is its thread's own and
// aligned, requests beyond half a slab come whole, and the source lives as long as any of them.
TEST(StepArena, SlabArenasOnSeveralThreadsShareOneSourceSafely) {
    constexpr int kThreads = 4;
    auto source = std::make_shared<StepArena>();
    std::weak_ptr<StepArena> watch = source;
    std::vector<std::shared_ptr<StepArena>> arenas;
    for (int t = 0; t < kThreads; ++t)
        arenas.push_back(std::make_shared<StepArena>(source, 4096));
    // From here on the source is held by the four arenas alone.
    source.reset();
    // The outer vector gets its full size before the threads start, so each thread appends to its
    // own inner vector and nothing shared is moved.
    std::vector<std::vector<std::pair<unsigned char*, size_t>>> pieces(kThreads);
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t)
        threads.emplace_back([&, t] {
            for (size_t i = 0; i < 3000; ++i) {
                // Every 97th request asks for 3000 bytes, more than half of the 4096-byte slab;
                // the others range from 1 to 40 bytes. The alignment runs through 1, 2, 4, 8 and
                // 16.
                const size_t size = i % 97 == 0 ? 3000 : 1 + i % 40;
                const size_t alignment = size_t{1} << (i % 5);
                auto* p = static_cast<unsigned char*>(arenas[size_t(t)]->allocate(size, alignment));
                if (reinterpret_cast<std::uintptr_t>(p) % alignment != 0) ADD_FAILURE() << "misaligned";
                // The fill value differs by thread and is not zero, so a piece also handed to
                // another thread shows a foreign byte later.
                std::memset(p, t + 1, size);
                pieces[size_t(t)].push_back({p, size});
            }
        });
    // The pieces may be read only after joining, when no thread writes any more.
    for (std::thread& thread : threads)
        thread.join();
    for (int t = 0; t < kThreads; ++t) {
        bool own = true;
        for (const auto& [p, size] : pieces[size_t(t)])
            own = own && std::all_of(p, p + size, [t](unsigned char c) { return c == t + 1; });
        EXPECT_TRUE(own) << "thread " << t << ": another thread wrote into its pieces";
    }
    // Dropping one arena must not free the source, because three others still draw on it.
    arenas.pop_back();
    EXPECT_FALSE(watch.expired());
    arenas.clear();
    EXPECT_TRUE(watch.expired());
}
