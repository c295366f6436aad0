/*
 * Builds step-sequence graphs from small hand-written workflows and compares nodes, edges,
 * positions, marks and messages with values worked out by hand, and in one test with a separate
 * count over random workflows. The fixture tests go through Use, which builds the graph and draws
 * it on the fixture's engine; later calls change marking, filter or distances of that same graph.
 * Node keys read "number|level", and edges go by their number. ControlIndex links a node or an
 * edge to its drawn element and is 0 while it has none. Elements add up on the engine until
 * ClearDrawing, so counts after a second Use depend on it.
 */
#include "WorkstepGraphFixture.h"
#include "graphs/DrawingText.h"
#include "graphs/OneTaskGraph.h"
#include "graphs/SingleGraph.h"
#include "model/ADJList.h"
#include "model/Entity.h"
#include "model/TupelSI.h"

#include <QStringList>
#include <map>
#include <random>
#include <set>
#include <utility>
#include <vector>

namespace {
// Collections count from 1. An entry without a key shows as "?", so a forgotten key fails the
// comparison instead of vanishing; a null list gives an empty result.
QStringList Keys(const NodeListPtr& nodes) {
    QStringList keys;
    if (nodes)
        for (int i = 1; i <= nodes->Count(); ++i)
            keys << nodes->KeyAt(i).value_or(QStringLiteral("?"));
    return keys;
}

QStringList Keys(const EdgeListPtr& edges) {
    QStringList keys;
    if (edges)
        for (int i = 1; i <= edges->Count(); ++i)
            keys << edges->KeyAt(i).value_or(QStringLiteral("?"));
    return keys;
}

/// "created/handled/completed" of a node.
QString Counts(const WFNode& node) {
    return QStringLiteral("%1/%2/%3")
        .arg(node.NumOfCreatedDocs())
        .arg(node.NumOfHandledDocs())
        .arg(node.NumOfCompletedDocs());
}

/// A node's edge list as "other end: edge number" entries, the other end as "number|level".
QStringList Listed(const WorkstepGraph& graph, const EdgeNumbers& list, bool outgoing) {
    // An entry that leads to no step edge is written as "none:number" rather than skipped, so a
    // stale number in a node's list shows up in the failure message.
    QStringList out;
    for (int32_t k : list) {
        auto* edge = dynamic_cast<WorkstepEdge*>(graph.GetEdge(k).get());
        if (!edge) {
            out << QStringLiteral("none:%1").arg(k);
            continue;
        }
        out << QStringLiteral("%1:%2")
                   .arg(outgoing ? WorkstepGraph::NodeKeyOf(edge->DestAgent(), edge->DestWorkStep())
                                 : WorkstepGraph::NodeKeyOf(edge->SourceAgent(), edge->SourceWorkStep()))
                   .arg(k);
    }
    return out;
}

// A null list counts as empty, but the entries are dereferenced and have to be real documents.
QList<int16_t> DocNumbers(const DocListPtr& docs) {
    QList<int16_t> numbers;
    if (docs)
        for (const auto& d : *docs)
            numbers << d->DocNumber;
    return numbers;
}

/// One document A>X with X and Y handing over to each other: X and Y stand behind a cycle (level 0).
std::vector<HandDoc> W3() {
    // The predecessors make the cycle: step 2 (X) follows A's step 1 and Y's step 3, while step 3
    // (Y) follows X's step 2. Numbered by appearance, A is 1, X is 2 and Y is 3.
    return Dated({{{"A", "X", "Y"}, {}, {"1", "2", "3"}, {"", "A!!1|Y!!3", "X!!2"}}});
}
} // namespace

// W1 holds four documents, 1: A>B>C, 2: A>B, 3: C, 4: B>A, with A, B and C numbered 1, 2 and 3. In
// row 1, C stands before B because document 3 is met before document 4. In row 2, "2=0/2/1" is B
// handling documents 1 and 2, having created neither and completing document 2.
TEST_F(WorkstepGraphTest, RowsFillLevelByLevelInOrderOfFirstAppearance) {
    Use(W1());
    ASSERT_EQ(graph->NumOfLevels(), 3);
    QStringList rows;
    for (int16_t level = 1; level <= 3; ++level) {
        QStringList row;
        for (const auto& node : graph->Row(level))
            row << QStringLiteral("%1=%2").arg(node->Agent()).arg(Counts(*node));
        rows << row.join(u' ');
    }
    EXPECT_EQ(rows, (QStringList{"1=2/2/0 3=1/1/1 2=1/1/0", "2=0/2/1 1=0/1/1", "3=0/1/1"}));
    EXPECT_EQ(Keys(graph->AvailableAgents()), (QStringList{"1|1", "3|1", "2|1", "2|2", "1|2", "3|3"}));

    // Edges in order of creation: by source level, then document.
    EXPECT_EQ(graph->AvailableEdges()->Count(), 3);
    // Documents 1 and 2 share A>B, which becomes edge 1 with a count of 2. Document 4's B>A is
    // edge 2, ahead of document 1's B>C, because it leaves from level 1 and B>C from level 2.
    EXPECT_EQ(graph->FindEdge(1, 1, 2, 2), 1);
    EXPECT_EQ(graph->FindEdge(2, 1, 1, 2), 2);
    EXPECT_EQ(graph->FindEdge(2, 2, 3, 3), 3);
    // C at level 1 belongs to document 3, which has a single step and hands over to nobody; -1 is
    // the answer for an edge that does not exist.
    EXPECT_EQ(graph->FindEdge(3, 1, 1, 2), -1);
    EXPECT_EQ(Present(E(1))->NumOfHandledDocs(), 2);
    EXPECT_EQ(Present(E(2))->NumOfHandledDocs(), 1);
    // The key is put together from the four numbers alone, so the nodes named here need not exist.
    EXPECT_EQ(WorkstepGraph::EdgeKey(7, 2, 12, 3), QStringLiteral("7|2|12|3"));

    EXPECT_EQ(Listed(*graph, Present(N("1|1"))->Successors(), true), (QStringList{"2|2:1"}));
    EXPECT_EQ(Listed(*graph, Present(N("2|2"))->Predecessors(), false), (QStringList{"1|1:1"}));
    EXPECT_EQ(Listed(*graph, Present(N("2|2"))->Successors(), true), (QStringList{"3|3:3"}));
    EXPECT_EQ(Listed(*graph, Present(N("1|2"))->Predecessors(), false), (QStringList{"2|1:2"}));
    EXPECT_EQ(Listed(*graph, Present(N("3|3"))->Predecessors(), false), (QStringList{"2|2:3"}));
    EXPECT_TRUE(Present(N("3|1"))->Successors().IsEmpty());
}

// The entity decides which steps fall together in one node. At level 2, B/Y of document 1 and B/X
// of document 2 share node 2|2 by agent, but stand apart as 2|2 and 4|2 by combination, which is
// why that mode has seven nodes. By task, C/X at level 3 becomes 1|3.
TEST_F(WorkstepGraphTest, NodeNumbersFollowTheEntity) {
    struct Case {
        int16_t mode;
        QStringList keys;
    };
    // W1 with tasks: X = 1, Y = 2; combinations A/X = 1, B/Y = 2, C/X = 3, B/X = 4, C/Y = 5.
    for (const Case& c : {Case{ViewModeAgent, {"1|1", "3|1", "2|1", "2|2", "1|2", "3|3"}},
                          Case{ViewModeTask, {"1|1", "2|1", "2|2", "1|2", "1|3"}},
                          Case{ViewModeAgentTask, {"1|1", "5|1", "2|1", "2|2", "4|2", "1|2", "3|3"}}}) {
        SCOPED_TRACE(c.mode);
        // The engine outlives the graph of the previous case. Without this, its elements would be
        // counted along with the new ones below.
        engine->ClearDrawing();
        Use(W1WithTasks(), c.mode);
        EXPECT_EQ(Keys(graph->AvailableAgents()), c.keys);
        EXPECT_EQ(el().Node.Count(), c.keys.size());
    }
}

TEST_F(WorkstepGraphTest, TheSameItemAtTwoLevelsKeepsBothHandOversInItsList) {
    // With lists keyed by the neighbour's number alone, A|1's hand-over to B|3 would be lost, and
    // B|3 would move the end of a line nobody drew.
    Use(W4());
    // A hands over to B at level 2 and again to B at level 3. Both entries name number 2, and the
    // level alone tells them apart.
    EXPECT_EQ(Listed(*graph, Present(N("1|1"))->Successors(), true),
              (QStringList{"2|2:1", "3|2:2", "2|3:3"}));
    EXPECT_EQ(Listed(*graph, Present(N("2|3"))->Predecessors(), false), (QStringList{"3|2:4", "1|1:3"}));
    ASSERT_EQ(el().Edge.Count(), 4);
    // Lines run from centre to centre. An icon is 480 wide and high, so the line starts at 100 +
    // 240 = 340 and ends in row 3 at 4100 + 240 = 4340.
    const LineElement* late = EdgeLine(graph->FindEdge(1, 1, 2, 3));
    ASSERT_TRUE(late);
    EXPECT_EQ(std::vector<double>({late->X1, late->Y1, late->X2, late->Y2}),
              (std::vector<double>{340, 340, 340, 4340}));
    // New elements come from the template. A line end moved for an edge that has no line must not
    // end up here.
    EXPECT_FALSE(el().Edge.Template().Visible);
    EXPECT_EQ(el().Edge.Template().X2, 0);
}

// Checks the links in both directions, from edges to nodes and from node lists to edges. W3 adds a
// hand-over whose destination has no node, and W1 by task a graph without nodes, where the loops
// have nothing to visit.
TEST_F(WorkstepGraphTest, EveryEdgeIsListedOnceByEachOfItsNodesAndNoEntryNamesNone) {
    for (auto* make : {&W1, &W1WithTasks, &W3, &W4})
        for (int16_t mode : {ViewModeAgent, ViewModeTask, ViewModeAgentTask}) {
            SCOPED_TRACE(mode);
            engine->ClearDrawing();
            Use(make(), mode);
            for (int32_t k = 1; k <= graph->AvailableEdges()->Count(); ++k) {
                auto* edge = dynamic_cast<WorkstepEdge*>(E(k).get());
                ASSERT_TRUE(edge);
                // A missing node counts as 0. For the source that fails the expectation of 1, so
                // an edge has to start at a node that exists.
                const auto count = [k](const std::shared_ptr<WorkstepNode>& node, bool outgoing) {
                    int n = 0;
                    if (node)
                        for (int32_t entry : outgoing ? node->Successors() : node->Predecessors())
                            n += entry == k;
                    return n;
                };
                EXPECT_EQ(count(graph->NodeAt(edge->SourceAgent(), edge->SourceWorkStep()), true), 1) << k;
                // The destination may lie behind a cycle, at level 0 and without a node; then
                // there is no list to look into.
                if (auto dest = graph->NodeAt(edge->DestAgent(), edge->DestWorkStep())) {
                    EXPECT_EQ(count(dest, false), 1) << k;
                }
            }
            for (const auto& node : *graph->AvailableAgents())
                for (const EdgeNumbers* list : {&node->Successors(), &node->Predecessors()})
                    for (int32_t k : *list)
                        EXPECT_TRUE(E(k)) << k;
        }
}

// Random cases against a plain count from the workflow's own steps: every node, its counts, the
// ends it lists each way, and each edge's hand-overs; numbering is left to the tests above. The
// last case has so many agents that their edges to the next levels are filed in the hash of keys
// rather than in the plain table that graphs of few items use.
TEST_F(WorkstepGraphTest, RandomCasesGiveTheNodesEdgesAndCountsOfAPlainCount) {
    const QStringList tasks{"X", "Y", "Z"};
    struct Case {
        unsigned seed;
        int agents, docs;
    };
    for (const Case c :
         {Case{1, 4, 40}, {2, 4, 40}, {3, 4, 40}, {4, 4, 40}, {5, 4, 40}, {6, 4, 40}, {7, 2000, 250}}) {
        const unsigned seed = c.seed;
        QStringList agents{"A", "B", "C", "D"};
        for (qsizetype a = agents.size(); a < c.agents; ++a)
            agents << QStringLiteral("A%1").arg(a);
        // A fixed seed repeats the same sequence on the next run, so the seed named in a failure
        // message is enough to get the case back.
        std::mt19937 random(seed);
        const auto pick = [&random](qsizetype n) {
            return static_cast<int>(random() % static_cast<unsigned>(n));
        };
        std::vector<HandDoc> docs;
        for (int d = 0; d < c.docs; ++d) {
            QStringList steps;
            const int count = 1 + pick(6);
            for (int i = 1; i <= count; ++i) {
                // Writes one to six steps as text. "A/X<1<2", for example, is task X done by A
                // after steps 1 and 2 of the same document.
                QString step = agents[pick(agents.size())] + u'/' + tasks[pick(tasks.size())];
                // Earlier steps only, some twice over: a case without a cycle.
                for (int p = 1; p < i; ++p)
                    if (pick(3) == 0) step += QStringLiteral("<%1").arg(p);
                // About half of the steps left without a predecessor are tied to the step before.
                // The others start on their own, so a document can have more than one created
                // step.
                if (i > 1 && !step.contains(u'<') && pick(2) == 0) step += QStringLiteral("<%1").arg(i - 1);
                steps << step;
            }
            docs.push_back(Steps(steps.join(u';')));
        }
        for (int16_t mode : {ViewModeAgent, ViewModeTask, ViewModeAgentTask}) {
            SCOPED_TRACE(testing::Message() << "seed " << seed << ", mode " << mode);
            engine->ClearDrawing();
            Use(Dated(docs), mode);
            // Turns a step into the number of its agent, task or combination, as the mode asks;
            // the plain count below then works the same way for the three modes.
            const Entity items = Entity::OfViewMode(mode);
            const int16_t m = workflow->MaxNumOfSteps();
            using End = std::pair<int16_t, int16_t>; // number, level
            struct Node {
                int created = 0, handled = 0, completed = 0;
                std::set<End> to, from;
            };
            std::map<End, Node> nodes;
            // Keyed by source and destination with their levels. Two documents with the same
            // hand-over give one edge with a count of 2, so the repeats have to be added up here.
            std::map<std::pair<End, End>, int> handOvers;
            std::vector<StepInfo> steps;
            for (int16_t d = 1; d <= workflow->NumOfDocs(); ++d) {
                workflow->AllStepsOf(d, steps);
                const ADJList& graphOf = *workflow->Document(d)->UpdatedBy;
                // Vertices count from 1 and the vector from 0, hence the v - 1.
                const auto end = [&](int16_t v) {
                    const StepInfo& s = steps[static_cast<size_t>(v - 1)];
                    return End{items.ItemOf(s), s.WorkStep};
                };
                for (const StepInfo& s : steps) {
                    const End at = end(s.Vertex);
                    // The condition for having a node: an item number other than 0 and a level
                    // between 1 and the highest one.
                    if (at.first == 0 || at.second < 1 || at.second > m) continue;
                    Node& node = nodes[at];
                    const ADJVertex& vertex = graphOf.Vertex(s.Vertex);
                    ++node.handled;
                    // The truth value adds 0 or 1: a step without predecessors is a creation, one
                    // without successors a completion. A single step on its own counts as both.
                    node.created += vertex.PredecessorList().empty();
                    node.completed += vertex.SuccessorList().empty();
                    for (int16_t w : vertex.SuccessorList()) {
                        node.to.insert(end(w));
                        ++handOvers[{at, end(w)}];
                    }
                    for (int16_t w : vertex.PredecessorList())
                        if (end(w).first != 0) node.from.insert(end(w));
                }
            }
            // With equal counts, finding the expected nodes and edges one by one below also shows
            // that the graph holds no extra ones.
            ASSERT_EQ(graph->AvailableAgents()->Count(), static_cast<int>(nodes.size()));
            ASSERT_EQ(graph->AvailableEdges()->Count(), static_cast<int>(handOvers.size()));
            const auto ends = [&](const EdgeNumbers& list, bool outgoing) {
                // A multiset keeps repeats. An end listed twice by the graph then differs from the
                // expected set, which holds it once.
                std::multiset<End> out;
                for (int32_t k : list) {
                    auto* edge = dynamic_cast<WorkstepEdge*>(graph->GetEdge(k).get());
                    // No node has the number -1, so a list entry without an edge makes the
                    // comparison fail.
                    if (!edge) return std::multiset<End>{{-1, -1}};
                    out.insert(outgoing ? End{edge->DestAgent(), edge->DestWorkStep()}
                                        : End{edge->SourceAgent(), edge->SourceWorkStep()});
                }
                return out;
            };
            for (const auto& [at, expected] : nodes) {
                SCOPED_TRACE(WorkstepGraph::NodeKeyOf(at.first, at.second).toStdString());
                const std::shared_ptr<WorkstepNode> node = graph->NodeAt(at.first, at.second);
                ASSERT_TRUE(node);
                EXPECT_EQ(Counts(*node), QStringLiteral("%1/%2/%3")
                                             .arg(expected.created)
                                             .arg(expected.handled)
                                             .arg(expected.completed));
                EXPECT_EQ(ends(node->Successors(), true),
                          std::multiset<End>(expected.to.begin(), expected.to.end()));
                EXPECT_EQ(ends(node->Predecessors(), false),
                          std::multiset<End>(expected.from.begin(), expected.from.end()));
            }
            for (const auto& [key, count] : handOvers) {
                // Looked up by its ends, because the plain count knows nothing of the graph's
                // numbering.
                const int32_t k =
                    graph->FindEdge(key.first.first, key.first.second, key.second.first, key.second.second);
                ASSERT_GE(k, 1);
                EXPECT_EQ(Present(E(k))->NumOfHandledDocs(), count);
            }
        }
    }
}

// The levels come from the workflow and the nodes from the entity, so W1 seen by task keeps its
// three rows with nothing in them. Marking and animation then have to run through without an
// element to work on.
TEST_F(WorkstepGraphTest, StepsWithoutANodeAndEmptyWorkflowsGiveEmptyPartsNeverAFailure) {
    // Tasks of an agents-only workflow are all 0: rows without nodes.
    Use(W1(), ViewModeTask);
    EXPECT_EQ(graph->NumOfLevels(), 3);
    EXPECT_EQ(graph->AvailableAgents()->Count(), 0);
    EXPECT_EQ(el().Node.Count(), 0);
    graph->MarkEdges(*engine, Docs({1, 2, 3, 4}));
    EXPECT_EQ(graph->SelectedAgents()->Count(), 0);
    graph->AnimationStart(*engine, Docs({1}));
    EXPECT_EQ(graph->AnimationStatus(), AnimationStatusStopped);

    // A workflow without documents, and no workflow at all.
    Use(std::make_unique<Workflow>());
    EXPECT_EQ(graph->NumOfLevels(), 0);
    workbook->Slots[0] = nullptr;
    graph->Initialize(ViewModeAgent);
    // The second round repeats the calls on what the first one left behind, such as the filter
    // switched on and off and an animation that did not start.
    for (int round = 0; round < 2; ++round) {
        graph->Draw(*engine);
        graph->MarkEdges(*engine, Docs({}));
        graph->Hide(*engine);
        graph->Show(*engine);
        graph->UnmarkAll(*engine);
        EXPECT_EQ(DocNumbers(graph->GetUpdatedDocs(Nodes({}))), QList<int16_t>());
        // A null node list is answered with an empty collection, not with null, so callers can ask
        // for its count directly.
        EXPECT_EQ(graph->GetUpdatedAgents(nullptr)->Count(), 0);
        graph->AnimationStart(*engine, Docs({1}));
        EXPECT_EQ(graph->AnimationStatus(), AnimationStatusStopped);
    }
    EXPECT_EQ(el().Node.Count() + el().Edge.Count(), 0);
    EXPECT_EQ(graph->GetNode(QStringLiteral("1|1")), nullptr);
}

// X and Y wait for each other and get level 0, for which there is no row. A at level 1 is the one
// node left, but it still counts as not completed, since its step has a successor.
TEST_F(WorkstepGraphTest, StepsBehindACycleAreLeftOutWhereTheyHaveNoNode) {
    Use(W3());
    ASSERT_EQ(graph->NumOfLevels(), 1);
    EXPECT_EQ(Keys(graph->AvailableAgents()), (QStringList{"1|1"}));
    // The hand-over into the cycle is counted; its line stays a point at its source.
    ASSERT_EQ(graph->FindEdge(1, 1, 2, 0), 1);
    EXPECT_EQ(Counts(*N("1|1")), QStringLiteral("1/1/0"));

    // Edge 1 is coloured and selected although its destination has no node; the selected nodes
    // then hold its source alone.
    graph->MarkEdges(*engine, Docs({1}));
    EXPECT_EQ(Keys(graph->SelectedAgents()), (QStringList{"1|1"}));
    EXPECT_EQ(Keys(graph->SelectedEdges()), (QStringList{"1"}));
    EXPECT_EQ(Present(EdgeLine(1))->BorderColor, MarkColor);

    // The animation has to come to its end by itself, even though the hand-over it shows leads to
    // a place that is not drawn.
    graph->AnimationStart(*engine, Docs({1}));
    EXPECT_EQ(loop.Ticks, 3);
    EXPECT_EQ(graph->AnimationStatus(), AnimationStatusStopped);
}

// ---- Layout and drawing -----------------------------------------------------------------------------

TEST_F(WorkstepGraphTest, RowsStandDistTopApartAndNodesDistLeftApart) {
    // Places start at 100,100. The third node of row 1 stands at 100 + 2 * 1500 = 3100 and row 3
    // at 100 + 2 * 2000 = 4100. Nodes fill the row from the left and are not lined up with the
    // nodes they come from.
    Use(W1());
    struct At {
        const char* key;
        double left, top;
    };
    for (const At& at : {At{"1|1", 100, 100}, At{"3|1", 1600, 100}, At{"2|1", 3100, 100},
                         At{"2|2", 100, 2100}, At{"1|2", 1600, 2100}, At{"3|3", 100, 4100}}) {
        const ImageElement* e = NodeElement(at.key);
        ASSERT_TRUE(e) << at.key;
        EXPECT_EQ(std::make_pair(e->Left, e->Top), std::make_pair(at.left, at.top)) << at.key;
        EXPECT_EQ(e->Tag, QString::fromLatin1(at.key));
        EXPECT_TRUE(e->Visible);
    }
    EXPECT_EQ(el().Edge.Count(), 3);
    // Edge 2 joins the centres of 2|1 at 3100,100 and 1|2 at 1600,2100, so 240 is added to each
    // coordinate.
    EXPECT_EQ(std::vector<double>({Present(EdgeLine(2))->X1, Present(EdgeLine(2))->Y1,
                                   Present(EdgeLine(2))->X2, Present(EdgeLine(2))->Y2}),
              (std::vector<double>{3340, 340, 1840, 2340}));
    // The drawing area ends with the outermost icons: 3100 + 480 = 3580 and 4100 + 480 = 4580.
    EXPECT_EQ(el().Pic.Width, 3580);
    EXPECT_EQ(el().Pic.Height, 4580);
    // Drawn again over an engine nobody cleared, the new lines are numbered after the old ones and
    // still end at their destinations.
    graph->Draw(*engine);
    // Three old lines and three new ones. EdgeLine finds the new ones, because drawing again gives
    // the edges new element numbers.
    EXPECT_EQ(el().Edge.Count(), 6);
    EXPECT_EQ(std::vector<double>({Present(EdgeLine(2))->X1, Present(EdgeLine(2))->Y1,
                                   Present(EdgeLine(2))->X2, Present(EdgeLine(2))->Y2}),
              (std::vector<double>{3340, 340, 1840, 2340}));
}

// Fixes the text format for a whole small graph, as the stored text of the drawing tool relies on
// it. With captions off, the caption parts still appear, empty and hidden.
TEST_F(WorkstepGraphTest, TheDrawingAsTextWithCaptionsOffAndOn) {
    Use(W1());
    EXPECT_EQ(
        DrawingText(*graph, el()).toStdString(),
        "area 3580x4580\n"
        "nodes 6\n"
        "node 1|1 item 1 steps 2/2/0 element 1 at 100,100 size 480x480 icon agent 1 shown caption \"\" "
        "hidden\n"
        "node 3|1 item 3 steps 1/1/1 element 2 at 1600,100 size 480x480 icon agent 3 shown caption \"\" "
        "hidden\n"
        "node 2|1 item 2 steps 1/1/0 element 3 at 3100,100 size 480x480 icon agent 2 shown caption \"\" "
        "hidden\n"
        "node 2|2 item 2 steps 0/2/1 element 4 at 100,2100 size 480x480 icon agent 2 shown caption \"\" "
        "hidden\n"
        "node 1|2 item 1 steps 0/1/1 element 5 at 1600,2100 size 480x480 icon agent 1 shown caption \"\" "
        "hidden\n"
        "node 3|3 item 3 steps 0/1/1 element 6 at 100,4100 size 480x480 icon agent 3 shown caption \"\" "
        "hidden\n"
        "edges 3\n"
        "edge 1 items 1->2 count 2 element 1 from 340,340 to 340,2340 colour 0x000000 shown arrow shown\n"
        "edge 2 items 2->1 count 1 element 2 from 3340,340 to 1840,2340 colour 0x000000 shown arrow shown\n"
        "edge 3 items 2->3 count 1 element 3 from 340,2340 to 340,4340 colour 0x000000 shown arrow shown\n");

    // Captions: the name over created/handled/completed below the icon, and the edge counts. Short
    // names change no place.
    view.NodeCaptions = view.EdgeCaptions = true;
    // The caption switches belong to the view and are read while drawing, so they take effect with
    // a new drawing.
    Redraw();
    const QString text = DrawingText(*graph, el());
    EXPECT_TRUE(
        text.contains(QStringLiteral("node 1|1 item 1 steps 2/2/0 element 1 at 100,100 size 480x480 icon "
                                     "agent 1 shown caption \"A\\r\\n2/2/0\" shown")))
        << qPrintable(text);
    EXPECT_TRUE(
        text.contains(QStringLiteral("element 1 from 340,340 to 340,2340 colour 0x000000 shown arrow shown "
                                     "caption \"2\" shown")))
        << qPrintable(text);
    EXPECT_EQ(Present(NodeElement("3|3"))->Top, 4100);
    // The caption starts 540 below the top of its node: 480 for the icon and 60 of space.
    EXPECT_EQ(Present(el().NodeCaption.At(Present(N("3|1"))->ControlIndex()))->Top, 100 + 540);
}

// The distances between nodes are the normal step, the minimum distances the space kept free after
// a node larger than that. The keys follow from the order of the names: the long name is 1, B is
// 2, C is 3, the hierarchical name is 4 and D is 5.
TEST_F(WorkstepGraphTest, LargeNodesPushTheNextNodeAndTheNextRow) {
    // A long name makes a wide caption; a long hierarchical name a tall one.
    view.NodeCaptions = true;
    Use(Dated(
        {Chain("Abcdefghijklmnopq>B"), Chain("C"),
         Chain("Personalabteilung/Lohnbuchhaltung/Reisekostenstelle/Gehaltsabrechnung/Zeiterfassung>D")}));
    // 17 characters are 1530 twips: the next node stands at 100 + 1530 + 200.
    EXPECT_EQ(Present(NodeElement("3|1"))->Left, 1830);
    // A node taller than DistTop - DistMinTop pushes the next row to its bottom + DistMinTop; the row
    // step takes the bottom of the row's last node.
    graph->SetDistTop(1000);
    // The new distance counts from the next drawing on. 1000 is small enough for the tall caption
    // of 4|1 to reach past the normal row step.
    Redraw();
    const LabelElement* label = el().NodeCaption.At(Present(N("4|1"))->ControlIndex());
    ASSERT_TRUE(label);
    const double bottom = label->Top + label->Height;
    // Makes sure the caption is tall enough for this test: row 2 would otherwise stand at 100 +
    // 1000, and the pushing would not be tried at all.
    ASSERT_GT(bottom + 200, 100 + 1000);
    EXPECT_EQ(Present(NodeElement("2|2"))->Top, bottom + 200);
    EXPECT_EQ(Present(NodeElement("5|2"))->Top, bottom + 200);
}

// The second graph is made before the changes and keeps its defaults, so the distances are not
// shared between graphs. In the new drawing, 3|1 stands at 100 + 2500 and 3|3 at 100 + 2 * 3000.
TEST_F(WorkstepGraphTest, DistancesAreTheGraphsOwnAndTheNextDrawingUsesThem) {
    Use(W1());
    auto other = MakeGraph(GraphModeWorkstep);
    EXPECT_EQ(std::vector<int16_t>({graph->Dist(), graph->DistTop(), graph->DistLeft(), graph->DistMinTop(),
                                    graph->DistMinLeft()}),
              (std::vector<int16_t>{800, 2000, 1500, 200, 200}));
    graph->SetDist(1234);
    graph->SetDistLeft(2500);
    graph->SetDistTop(3000);
    EXPECT_EQ(other->Dist(), 800);
    EXPECT_EQ(other->DistLeft(), 1500);
    Redraw();
    EXPECT_EQ(Present(NodeElement("3|1"))->Left, 2600);
    EXPECT_EQ(Present(NodeElement("3|3"))->Top, 6100);
}

// Document 1 reaches three nodes and edges 1 and 3. Once drawn with the filter on, the other nodes
// and edge 2 have no element, and their ControlIndex has to go back to 0; an old number would lead
// to an element that now belongs to something else.
TEST_F(WorkstepGraphTest, EveryDrawingStartsWithoutTheElementsOfTheLastOne) {
    Use(W1());
    graph->MarkEdges(*engine, Docs({1}));
    graph->Hide(*engine);
    // A redraw with the filter on draws the selection only, in the first places.
    Redraw();
    EXPECT_EQ(el().Node.Count(), 3);
    EXPECT_EQ(el().Edge.Count(), 2);
    EXPECT_EQ(Present(NodeElement("2|2"))->Top, 2100);
    for (const char* key : {"3|1", "2|1", "1|2"})
        EXPECT_EQ(Present(N(key))->ControlIndex(), 0) << key;
    EXPECT_EQ(Present(E(2))->ControlIndex(), 0);
    // Marking and dragging touch nothing of the nodes left out.
    graph->MarkEdges(*engine, Docs({1}));
    // Node 1|2 and its edge 2 are not in the drawing. The drag must neither create an element nor
    // change the template, which the last two checks look at.
    graph->NodeDragOver(*engine, 5000, 5000, QStringLiteral("1|2"));
    graph->UnmarkAll(*engine);
    EXPECT_EQ(el().Node.Count(), 3);
    EXPECT_FALSE(el().Node.Template().Visible);
    EXPECT_EQ(el().Edge.Template().BorderColor, 0u);
}

// ---- The node limit ---------------------------------------------------------------------------------

TEST_F(WorkstepGraphTest, ADrawingThatReachesTheNodeLimitSaysWhatItLeftOut) {
    // W1: row 1 holds 1|1 3|1 2|1, row 2 holds 2|2 1|2, row 3 holds 3|3; edges 1|1>2|2, 2|1>1|2, 2|2>3|3.
    struct Case {
        int16_t limit;
        int nodesLeftOut, edgesLeftOut;
        QStringList drawnEdges; ///< edges with a line, by number
    };
    for (const Case& c : {Case{6, 0, 0, {"1", "2", "3"}}, Case{5, 1, 1, {"1", "2"}}, Case{4, 2, 2, {"1"}},
                          Case{3, 3, 3, {}}, Case{1, 5, 3, {}}}) {
        SCOPED_TRACE(c.limit);
        mainWindow.Logged.clear();
        mainWindow.Messages.clear();
        mainWindow.Status.clear();
        engine->ClearDrawing();
        // Set before Use, because Use already draws.
        engine->SetNodeLimit(c.limit);
        Use(W1());
        EXPECT_EQ(el().Node.Count(), std::min<int>(c.limit, 6));
        QStringList drawn;
        for (int32_t k = 1; k <= 3; ++k)
            if (const LineElement* line = EdgeLine(k)) {
                drawn << QString::number(k);
                EXPECT_TRUE(line->Visible);
            }
        EXPECT_EQ(drawn, c.drawnEdges);
        // No line stays behind, visible, for an edge that lost its place.
        int visibleLines = 0;
        // Goes through the elements themselves and not through the edges, since an edge without a
        // place no longer points to a line that was left visible.
        for (int32_t i = 1; i < el().Edge.Bound(); ++i)
            if (const LineElement* line = el().Edge.At(i); line && line->Visible) ++visibleLines;
        EXPECT_EQ(visibleLines, c.drawnEdges.size());
        if (c.nodesLeftOut == 0) {
            EXPECT_TRUE(mainWindow.Messages.isEmpty());
            EXPECT_TRUE(mainWindow.Status.isEmpty());
            continue;
        }
        const QString message =
            QStringLiteral("The drawing reached its limit of %1 nodes. %2 nodes and %3 edges "
                           "were left out.")
                .arg(c.limit)
                .arg(c.nodesLeftOut)
                .arg(c.edgesLeftOut);
        EXPECT_EQ(mainWindow.Messages, QStringList{message});
        EXPECT_EQ(mainWindow.Status,
                  QStringList{QStringLiteral("1: Drawing incomplete: %1 nodes and %2 edges left out")
                                  .arg(c.nodesLeftOut)
                                  .arg(c.edgesLeftOut)});
        EXPECT_TRUE(mainWindow.Logged.join(u'\n').contains(message)) << "the trace log keeps it";
        // The counts belong to one drawing: the next one reports its own, once.
        Redraw();
        // Twice the same text: counts carried over from the first drawing would give larger
        // numbers in the second message.
        EXPECT_EQ(mainWindow.Messages, (QStringList{message, message}));
    }
}

// The texts come from the program's strings, in which the order of %1, %2 and %3 is fixed: limit,
// nodes, edges for the message and nodes, edges for the status line.
TEST_F(WorkstepGraphTest, TheLimitMessageSpeaksTheLanguageAndShowBringsNoCutLineBack) {
    mainWindow.Strings = {{4020, "unvollständig %1/%2"}, {5020, "Grenze %1: %2 Knoten, %3 Kanten"}};
    engine->SetNodeLimit(4);
    Use(W1());
    EXPECT_EQ(mainWindow.Messages, QStringList{"Grenze 4: 2 Knoten, 2 Kanten"});
    EXPECT_EQ(mainWindow.Status, QStringList{"1: unvollständig 2/2"});
    EXPECT_EQ(E(2)->ControlIndex(), 0);
    EXPECT_EQ(N("1|2")->ControlIndex(), 0);
    // Hiding to a selection that fits draws it whole; showing all cuts again, and says so again.
    graph->MarkEdges(*engine, Docs({4}));
    graph->Hide(*engine);
    ASSERT_TRUE(NodeElement("1|2") && EdgeLine(2));
    EXPECT_TRUE(EdgeLine(2)->Visible);
    EXPECT_EQ(mainWindow.Messages.size(), 1);
    graph->Show(*engine);
    EXPECT_EQ(mainWindow.Messages.size(), 2);
    EXPECT_EQ(E(3)->ControlIndex(), 0);
    // Of the lines on the engine, edge 1's alone may be visible; a line kept from the filtered
    // drawing would be caught here.
    for (int32_t i = 1; i < el().Edge.Bound(); ++i)
        if (const LineElement* line = el().Edge.At(i)) {
            EXPECT_EQ(line->Visible, i == 1) << i;
        }
}

// ---- Hide and show ----------------------------------------------------------------------------------

TEST_F(WorkstepGraphTest, HideShowsWhatTheMarkingReachedAndShowBringsBackTheRest) {
    Use(W1());
    graph->MarkEdges(*engine, Docs({1}));
    graph->Hide(*engine);
    EXPECT_TRUE(graph->HideUnselected());
    QStringList shown;
    for (const auto& node : *graph->AvailableAgents())
        if (Present(el().Node.At(node->ControlIndex()))->Visible)
            shown << QString::number(node->ControlIndex());
    EXPECT_EQ(shown, (QStringList{"1", "4", "6"}));
    EXPECT_FALSE(Present(EdgeLine(2))->Visible);
    EXPECT_TRUE(Present(EdgeLine(1))->Visible && Present(EdgeLine(3))->Visible);

    graph->Show(*engine);
    EXPECT_FALSE(graph->HideUnselected());
    for (const auto& node : *graph->AvailableAgents())
        EXPECT_TRUE(Present(el().Node.At(node->ControlIndex()))->Visible);
    EXPECT_TRUE(Present(EdgeLine(2))->Visible);
    // Showing ends the filter, not the marking.
    EXPECT_EQ(Present(EdgeLine(1))->BorderColor, MarkColor);

    // Without a marking nothing is selected.
    graph->UnmarkAll(*engine);
    graph->Hide(*engine);
    for (const auto& node : *graph->AvailableAgents())
        EXPECT_FALSE(Present(el().Node.At(node->ControlIndex()))->Visible);
    for (int32_t k = 1; k <= 3; ++k)
        EXPECT_FALSE(Present(EdgeLine(k))->Visible);
    graph->Show(*engine);
    EXPECT_EQ(el().Node.Count(), 6);
    EXPECT_TRUE(Present(NodeElement("3|1"))->Visible);
}

// After a filtered drawing, 1|2 and 2|1 have no element that could be switched on, so Show has to
// draw the graph anew. It does so with the distances of now: 1|2 goes to 100 + 1700 = 1800.
TEST_F(WorkstepGraphTest, ShowAfterADrawingWithTheFilterOnDrawsWhatWasLeftOut) {
    Use(W1());
    graph->MarkEdges(*engine, Docs({1, 3}));
    graph->Hide(*engine);
    graph->SetDistLeft(1700);
    Redraw();
    ASSERT_EQ(el().Node.Count(), 4);

    graph->Show(*engine);
    ASSERT_EQ(el().Node.Count(), 6);
    for (const auto& node : *graph->AvailableAgents()) {
        const ImageElement* e = el().Node.At(node->ControlIndex());
        ASSERT_TRUE(e);
        EXPECT_TRUE(e->Visible);
    }
    EXPECT_EQ(Present(NodeElement("1|2"))->Left, 1800);
    // The marks are back on the new elements: d1's hand-overs and d3's single step.
    EXPECT_EQ(Present(EdgeLine(1))->BorderColor, MarkColor);
    EXPECT_EQ(Present(EdgeLine(3))->BorderColor, MarkColor);
    EXPECT_EQ(Present(EdgeLine(2))->BorderColor, 0u);
    // Document 3 has no hand-over to colour, so its mark is the icon, and the new element needs it
    // as well.
    EXPECT_EQ(Present(NodeElement("3|1"))->Picture, (ImageRef{ImageList::MarkAgent, 3}));
}

// The filter stays on while the marking moves from document 3 to document 4. The nodes of document
// 4 were left out of the last drawing, so the marking itself has to bring them in and leave 3|1
// out.
TEST_F(WorkstepGraphTest, MarkingWithTheFilterOnAfterAFilteredDrawingDrawsTheNewSelection) {
    Use(W1());
    graph->MarkEdges(*engine, Docs({3}));
    graph->Hide(*engine);
    Redraw();
    ASSERT_EQ(el().Node.Count(), 1);

    graph->MarkEdges(*engine, Docs({4}));
    EXPECT_TRUE(graph->HideUnselected());
    ASSERT_TRUE(NodeElement("2|1") && NodeElement("1|2"));
    EXPECT_TRUE(Present(NodeElement("2|1"))->Visible && Present(NodeElement("1|2"))->Visible);
    ASSERT_TRUE(EdgeLine(2));
    EXPECT_TRUE(Present(EdgeLine(2))->Visible);
    EXPECT_EQ(Present(EdgeLine(2))->BorderColor, MarkColor);
    EXPECT_EQ(el().Node.Count(), 2);
}

// ---- Marking and queries ----------------------------------------------------------------------------

TEST_F(WorkstepGraphTest, MarkingColoursHandOversAndMarksSingleSteps) {
    Use(W1());
    graph->MarkEdges(*engine, Docs({1, 3}));
    EXPECT_EQ(Keys(graph->SelectedAgents()), (QStringList{"1|1", "2|2", "3|3", "3|1"}));
    EXPECT_EQ(Keys(graph->SelectedEdges()), (QStringList{"1", "3"}));
    for (int32_t k : {1, 3}) {
        EXPECT_EQ(Present(EdgeLine(k))->BorderColor, MarkColor);
        EXPECT_EQ(Present(E(k))->DrawMode(), 1);
    }
    EXPECT_EQ(Present(NodeElement("3|1"))->Picture, (ImageRef{ImageList::MarkAgent, 3}));
    EXPECT_EQ(Present(NodeElement("1|1"))->Picture, (ImageRef{ImageList::Agent, 1}));

    // The same again gives the same; another marking replaces it whole.
    graph->MarkEdges(*engine, Docs({1, 3}));
    EXPECT_EQ(Keys(graph->SelectedAgents()), (QStringList{"1|1", "2|2", "3|3", "3|1"}));
    graph->MarkEdges(*engine, Docs({4}));
    EXPECT_EQ(Keys(graph->SelectedAgents()), (QStringList{"2|1", "1|2"}));
    EXPECT_EQ(Keys(graph->SelectedEdges()), (QStringList{"2"}));
    EXPECT_EQ(Present(EdgeLine(1))->BorderColor, 0u);
    EXPECT_EQ(Present(EdgeLine(2))->BorderColor, MarkColor);
    // The icon has to change back too, or the single step of the earlier marking would still look
    // marked.
    EXPECT_EQ(Present(NodeElement("3|1"))->Picture, (ImageRef{ImageList::Agent, 3}));

    // No documents: nothing marked, both selections empty.
    graph->MarkEdges(*engine, nullptr);
    EXPECT_EQ(graph->SelectedAgents()->Count() + graph->SelectedEdges()->Count(), 0);
    EXPECT_EQ(Present(EdgeLine(2))->BorderColor, 0u);
}

// Document 2 is a real one, but it is missing from the selection set below. The graph still holds
// its steps from the build, so the marking has to ask the workflow which documents are selected
// now.
TEST_F(WorkstepGraphTest, MarkingPassesOverDocumentsItCannotMark) {
    Use(W1());
    // Unknown numbers, a document deselected after the build, a list entry that is no document.
    auto docs = Docs({0, 9, -3, 2});
    docs->Add(nullptr);
    Workflow::DocList keep;
    for (int16_t d : {int16_t(1), int16_t(3), int16_t(4)})
        keep.Add(Docs({d})->Item(1), QString::number(d));
    workflow->SetSelectedDocs(&keep);
    graph->MarkEdges(*engine, docs);
    EXPECT_EQ(graph->SelectedAgents()->Count(), 0);
    EXPECT_EQ(graph->SelectedEdges()->Count(), 0);
}

// Document 1 is found at both 1|1 and 3|3 but listed once. The order follows the nodes as passed
// and then the documents of a node: 3|3, 1|2 and 3|1 give 1, 4 and 3.
TEST_F(WorkstepGraphTest, QueriesNameTheSelectedDocumentsOfNodesOnce) {
    Use(W1());
    EXPECT_EQ(DocNumbers(graph->GetUpdatedDocs(Nodes({"2|2"}))), (QList<int16_t>{1, 2}));
    EXPECT_EQ(DocNumbers(graph->GetUpdatedDocs(Nodes({"1|1", "3|3"}))), (QList<int16_t>{1, 2}));
    EXPECT_EQ(DocNumbers(graph->GetUpdatedDocs(Nodes({"3|3", "1|2", "3|1"}))), (QList<int16_t>{1, 4, 3}));
    DocListPtr docs = graph->GetUpdatedDocs(Nodes({"3|1"}));
    ASSERT_EQ(docs->Count(), 1);
    // The collection is keyed by document number, so a document can be fetched without knowing its
    // place.
    EXPECT_EQ(docs->Item(QStringLiteral("3"))->Title(), QStringLiteral("T3, J3, 03.01.2024"));
    EXPECT_EQ(DocNumbers(graph->GetUpdatedDocs(nullptr)), QList<int16_t>());
    // Documents deselected since the build are left out.
    Workflow::DocList keep;
    for (int16_t d : {int16_t(2), int16_t(3), int16_t(4)})
        keep.Add(Docs({d})->Item(1), QString::number(d));
    workflow->SetSelectedDocs(&keep);
    // Node 2|2 was built from documents 1 and 2; with 1 deselected, 2 remains, without a rebuild.
    EXPECT_EQ(DocNumbers(graph->GetUpdatedDocs(Nodes({"2|2"}))), (QList<int16_t>{2}));
    // Agents and tasks beside the nodes need a workflow of both.
    EXPECT_EQ(graph->GetUpdatedTasks(Nodes({"1|1"}))->Count(), 0);
    EXPECT_EQ(graph->GetUpdatedAgents(Nodes({"1|1"}))->Count(), 0);
}

// Node 2|2 covers Y in document 1 and X in document 2, and node 2|1 adds Y in document 4. The
// entries stand in the order first met, so Y comes before X and gathers documents 1 and 4.
TEST_F(WorkstepGraphTest, TasksOfAgentNodesAndAgentsOfTaskNodes) {
    // B handles Y in d1 and d4 and X in d2, always at its own level.
    Use(W1WithTasks());
    TupelListPtr tasks = graph->GetUpdatedTasks(Nodes({"2|2", "2|1"}));
    QStringList seen;
    for (int i = 1; i <= tasks->Count(); ++i) {
        const TupelSI& t = *tasks->Item(i);
        QStringList docs;
        for (const auto& d : t.UpdatedDocs)
            docs << QString::number(d->DocNumber);
        seen << QStringLiteral("%1 %2 %3 [%4]")
                    .arg(tasks->KeyAt(i).value_or(QString()), t.StringValue)
                    .arg(t.IntegerValue)
                    .arg(docs.join(u' '));
    }
    EXPECT_EQ(seen, (QStringList{"2 Y 2 [1 4]", "1 X 1 [2]"}));

    engine->ClearDrawing();
    Use(W1WithTasks(), ViewModeTask);
    // The same question the other way round: node 1|1 is now task X at level 1, done by A in
    // documents 1 and 2. C's Y in document 3 and B's Y in document 4 belong to 2|1.
    TupelListPtr agents = graph->GetUpdatedAgents(Nodes({"1|1"}));
    ASSERT_EQ(agents->Count(), 1);
    EXPECT_EQ(agents->Item(1)->StringValue, QStringLiteral("A"));
    EXPECT_EQ(agents->Item(1)->IntegerValue, 2);
    EXPECT_EQ(agents->Item(1)->UpdatedDocs.Count(), 2);
}

// A key is taken apart at the bar. Text after the level is passed over, as in "2|2x", but a number
// written differently, as in "02|2", finds nothing. A level of 0 or beyond the last row gives null
// and no access outside the rows.
TEST_F(WorkstepGraphTest, NodesByKeyAndDraggingTheirEdges) {
    Use(W1());
    struct Case {
        const char* key;
        const char* found; // "number|level" of the node found, "" for none
    };
    for (const Case& c :
         {Case{"2|2", "2|2"}, Case{"2|2x", "2|2"}, Case{"12|3", ""}, Case{"2", ""}, Case{"x|1", ""},
          Case{"02|2", ""}, Case{"", ""}, Case{"1|0", ""}, Case{"1|99999", ""}}) {
        std::shared_ptr<WFNode> node = graph->GetNode(QString::fromLatin1(c.key));
        auto* ws = dynamic_cast<WorkstepNode*>(node.get());
        EXPECT_EQ(ws ? WorkstepGraph::NodeKeyOf(ws->Agent(), ws->WorkStep()) : QString(),
                  QString::fromLatin1(c.found))
            << c.key;
    }
    // The key decides; a node passed along is not looked at.
    graph->NodeDragOver(*engine, 2000, 3000, QStringLiteral("2|2"), N("3|3"));
    EXPECT_EQ(std::make_pair(Present(EdgeLine(1))->X2, Present(EdgeLine(1))->Y2),
              std::make_pair(2000.0F, 3000.0F));
    EXPECT_EQ(std::make_pair(Present(EdgeLine(3))->X1, Present(EdgeLine(3))->Y1),
              std::make_pair(2000.0F, 3000.0F));
    EXPECT_EQ(Present(EdgeLine(2))->X2, 1840);
    // A key without a node is passed over without a failure.
    graph->NodeDragOver(*engine, 1, 1, QStringLiteral("7|7"));
}

// Marking document 4 and hiding leaves 2|2 and its edges 1 and 3 out of sight. Line, arrow and
// caption are separate elements, each with its own visibility, so all three are looked at after
// the drag.
TEST_F(WorkstepGraphTest, HiddenEdgesStayHiddenWhileTheirNodeIsDragged) {
    Use(W1());
    view.EdgeCaptions = true;
    // Drawn again so that the edges have captions to check.
    Redraw();
    graph->MarkEdges(*engine, Docs({4}));
    graph->Hide(*engine);
    graph->NodeDragOver(*engine, 2000, 3000, QStringLiteral("2|2"));
    for (int32_t k : {1, 3}) {
        EXPECT_FALSE(Present(EdgeLine(k))->Visible);
        EXPECT_FALSE(Present(el().Arrow1.At(Present(E(k))->ControlIndex()))->Visible);
        EXPECT_FALSE(Present(el().EdgeCaption.At(Present(E(k))->ControlIndex()))->Visible);
    }
}

TEST(WorkstepGraphAlone, CreationAndReleaseWriteTheirLinesInOrder) {
    // Stands outside the inner scope, so that it still records when the graph is released there.
    TraceCapture trace;
    {
        auto graph = MakeGraph(GraphModeWorkstep);
        EXPECT_EQ(graph->AnimationStatus(), AnimationStatusStopped);
    }
    // The release writes WFGraph first as well. C++ runs the destructor of the derived class
    // before that of its base, so lines written separately in the two destructors would come the
    // other way round.
    EXPECT_EQ(trace.Lines(), (QStringList{"I WFGraph", "I WorkstepGraph", "T WFGraph", "T WorkstepGraph"}));
}

// Views may hold on to edges and lists while the graph is rebuilt or released. They share
// ownership, so the old objects keep their counts.
TEST_F(WorkstepGraphTest, EdgesHandedOutOutliveARebuildAndTheGraph) {
    Use(W1());
    std::shared_ptr<WFEdge> kept = E(1);
    EdgeListPtr list = graph->AvailableEdges();
    graph->Initialize(ViewModeAgent);
    // Holding the old edge also keeps its address taken, so a new edge cannot pass for it by
    // chance.
    EXPECT_NE(graph->GetEdge(1), kept);
    graph.reset();
    EXPECT_EQ(kept->NumOfHandledDocs(), 2);
    EXPECT_EQ(list->Count(), 3);
    EXPECT_EQ(list->Item(3)->NumOfHandledDocs(), 1);
}

// The last check passes a view mode where a graph mode is expected. The types do not tell the two
// apart, so the result is null and callers have to look for it, as the fixture does.
TEST(WorkstepGraphAlone, EachGraphModeMakesItsKind) {
    EXPECT_NE(std::dynamic_pointer_cast<WorkstepGraph>(MakeGraph(GraphModeWorkstep)), nullptr);
    EXPECT_NE(std::dynamic_pointer_cast<SingleGraph>(MakeGraph(GraphModeSingle)), nullptr);
    EXPECT_NE(std::dynamic_pointer_cast<OneTaskGraph>(MakeGraph(GraphModeOneTask)), nullptr);
    EXPECT_EQ(MakeGraph(ViewModeAgent), nullptr);
}
