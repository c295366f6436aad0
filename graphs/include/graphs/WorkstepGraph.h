#pragma once

#include "graphs/Edges.h"
#include "graphs/ForwardingGraph.h"
#include "graphs/Nodes.h"
#include "graphs/NumberTable.h"
#include "graphs/ObjectBlock.h"

#include <hugeblocks/HugeBlocks.h>

#include <QString>
#include <cstdint>
#include <memory>
#include <utility>
#include <vector>

class GraphDrawing;
class Workflow;
struct StepInfo;

/// The step-sequence graph: one row of nodes per step level, a node standing for one agent, task
/// or agent-task combination (by `Mode`) at one level, an edge for the hand-overs from a node at
/// one level to a node at a higher one. Counters count the steps of the workflow's selected
/// documents. Node keys are "number|level"; edge k stands at position k of `AvailableEdges`
/// (without a key text) and under the text of k in `SelectedEdges`.
///
/// A node lists each of its edges once, whatever item and level stands at the other end, so
/// hand-overs to one item at two levels stay two entries (the lists carry no keys). Steps without a node
/// (number 0, a level of 0 behind a cycle, a document that was not part of the build) are passed over by
/// marking, queries and the animation.
class WorkstepGraph final : public ForwardingGraph {
  public:
    WorkstepGraph();
    ~WorkstepGraph() override;
    WorkstepGraph(const WorkstepGraph&) = delete;
    WorkstepGraph& operator=(const WorkstepGraph&) = delete;

    /// Also forgets the icons the last marking marked, so a redraw does not mark them again.
    void UnmarkAll(GraphDrawing& MyDraw) override;

    /// Builds rows, nodes and edges from the selected documents' steps, level by level; clears the
    /// hide filter and the selection. A workflow without steps (or none at all) gives no rows.
    void Initialize(int16_t nNewMode) override;
    /// Lays the rows out from the top left and draws every node and edge (with the hide filter on,
    /// only the selected ones). Every node and edge first loses the element of an earlier drawing.
    void Draw(GraphDrawing& MyDraw) override;
    /// The node under "number|level"; nullptr for a key that names none.
    std::shared_ptr<WFNode> GetNode(const QString& sNode) override;
    void NodeDragOver(GraphDrawing& MyDraw, int32_t X, int32_t Y, const QString& sNodeKey = {},
                      std::shared_ptr<WFNode> CurNode = nullptr) override;
    /// Shows what the last marking selected and hides the rest; a selected item the current drawing
    /// has no element for is drawn first.
    void Hide(GraphDrawing& MyDraw) override;
    /// Shows everything; after a drawing that left unselected items out, draws the whole graph anew
    /// with the marks.
    void Show(GraphDrawing& MyDraw) override;
    /// Replaces the marking by the ways of the given documents (nullptr: no marking).
    void MarkEdges(GraphDrawing& MyDraw, DocListPtr colDocs) override;
    TupelListPtr GetUpdatedTasks(NodeListPtr colAgents) override;
    TupelListPtr GetUpdatedAgents(NodeListPtr colTasks) override;
    DocListPtr GetUpdatedDocs(NodeListPtr colAgents) override;

    /// Replays the documents level by level; returns at their end, or after the level that a pause
    /// or stop arrived in. Resumes a paused replay (then `colDocs` is not used).
    void AnimationStart(GraphDrawing& MyDraw, DocListPtr colDocs = nullptr) override;
    void AnimationStop() override;
    void AnimationPause() override;
    int16_t AnimationStatus() const override;

    /// "number|level": the key of a node in the graph and in its drawing.
    static QString NodeKeyOf(int16_t number, int16_t level);
    /// "source number|source level|destination number|destination level".
    static QString EdgeKey(int16_t a, int16_t b, int16_t c, int16_t d);
    /// The edge with these ends, made when absent; counts one more hand-over along it.
    int32_t GetOrAddEdge(int16_t nSource, int16_t nSourceStep, int16_t nDest, int16_t nDestStep);
    /// The number of the edge with these ends; -1 when there is none.
    int32_t FindEdge(int16_t nSource, int16_t nSourceStep, int16_t nDest, int16_t nDestStep) const;

    /// Rows 1..NumOfLevels; 0 when the graph has none.
    int16_t NumOfLevels() const { return static_cast<int16_t>(levels_.size()); }
    /// The nodes of a row in row order; empty outside 1..NumOfLevels.
    const std::vector<std::shared_ptr<WorkstepNode>>& Row(int16_t level) const;
    /// The node of an item at a level; nullptr when there is none.
    std::shared_ptr<WorkstepNode> NodeAt(int16_t number, int16_t level) const;
    /// The document and level the animation goes on with (0, 0 before the first start).
    int AnimationDocPosition() const { return animationDoc_; }
    int AnimationLevel() const { return animationLevel_; }

  private:
    /// Edge numbers by the edge's packed ends.
    using EdgeTable = NumberTable<uint64_t>;

    /// An edge with what building and drawing need of it, kept beside the others: the edge objects
    /// are then written in passes in number order instead of once per step or line.
    struct Edge {
        int32_t drawn = 0;     ///< its element in the current drawing; 0 for none
        int16_t handled = 0;   ///< hand-overs along it; while building, all but the first untold
        bool inListed = false; ///< filed with its destination node
    };
    /// Edge objects side by side, each sharing its block's ownership: edge k in block
    /// (k - 1) / kSize.
    using Block = ObjectBlock<WorkstepEdge>;
    using NodeBlock = ObjectBlock<WorkstepNode>;
    /// Edge k at i = k - 1, and a reference that shares its ownership.
    WorkstepEdge& edgeAt(size_t i) const;
    std::shared_ptr<WorkstepEdge> sharedEdge(size_t i) const;

    static uint32_t nodeKey(int16_t number, int16_t level) {
        return (uint32_t(uint16_t(level)) << 16) | uint16_t(number);
    }
    static uint64_t edgeKey(int16_t a, int16_t b, int16_t c, int16_t d) {
        return (uint64_t(uint16_t(a)) << 48) | (uint64_t(uint16_t(b)) << 32) | (uint64_t(uint16_t(c)) << 16) |
               uint16_t(d);
    }
    int16_t numberOf(const StepInfo& step) const;
    /// A new node of an item at a level, filed in its row, the node list and the index.
    WorkstepNode* makeNode(int16_t n, int16_t level);
    struct StepRecord;
    struct StepLink;
    static constexpr uint32_t kNoSuccessor = UINT32_MAX;
    template <class T> using Big = std::vector<T, hugeblocks::Allocator<T>>;
    struct NodeLists;
    /// One build, phase by phase, and one drawing: each carries its own tables through its steps.
    class Build;
    class Drawing;
    /// Drops the rows, nodes, edges and tables of the last build, the lists and the selection.
    void forgetGraph();
    /// Tells each edge its hand-overs after the first, which the build counted beside it.
    void tellHandOvers();
    /// Fits the tables to what the build filled and lists the edges by number.
    void fitAndListEdges();
    /// Every node and edge loses the element of an earlier drawing.
    void forgetElements();
    /// Each drawn edge learns its element.
    void tellElements();
    /// Entries of the plain node table a build may use (levels times item numbers).
    static constexpr size_t kDenseNodeTable = size_t{4} << 20;
    /// Draws the graph anew (clear first) and puts the marks of the last marking back.
    void redraw(GraphDrawing& MyDraw);
    void applyMarks(GraphDrawing& MyDraw);
    /// Whether some selected node or edge has no element in the current drawing.
    bool selectionUndrawn() const;
    void showStatus(GraphDrawing* MyDraw, int id) const;
    void finishAnimation(GraphDrawing* MyDraw);

    std::vector<std::vector<std::shared_ptr<WorkstepNode>>> levels_; ///< row i at i - 1
    /// The nodes side by side, in the order they were made (row by row).
    std::vector<std::shared_ptr<NodeBlock>> nodeBlocks_;
    /// Nodes by item and level: one more than the node's place in its row.
    NumberTable<uint32_t> nodeIndex_;
    /// Edge numbers by their ends, a table per source level (1..NumOfLevels; 0 holds any other
    /// level): a build goes level by level, and one level's edges stay in the caches.
    std::vector<EdgeTable> edgeKeys_{1};
    /// Edges from one level to the next two between items numbered below `nearSide_`, by a plain
    /// table: a graph of few items (agents, tasks) probes it once per hand-over, and the hash
    /// missed the caches on nearly every probe. Slot ((level - 1) * kNearLevels + (dest level -
    /// level - 1)) * side * side + source * side + dest.
    Big<int32_t> nearEdges_;
    size_t nearSide_ = 0;
    static constexpr int kNearLevels = 2;
    /// The plain table's slot of an edge, or `kInHash` when the hash of keys holds it.
    static constexpr size_t kInHash = SIZE_MAX;
    size_t nearSlot(int16_t nSource, int16_t nSourceStep, int16_t nDest, int16_t nDestStep) const {
        const auto side = static_cast<int64_t>(nearSide_);
        const int ahead = nDestStep - nSourceStep;
        if (ahead < 1 || ahead > kNearLevels || nSource < 1 || nSource >= side || nDest < 1 ||
            nDest >= side || nSourceStep < 1)
            return kInHash;
        const auto at = static_cast<size_t>(
            (((nSourceStep - 1) * kNearLevels + ahead - 1) * side + nSource) * side + nDest);
        return at < nearEdges_.size() ? at : kInHash;
    }
    /// Brings a level's part of the plain table into the caches before the build probes it.
    void warmNearEdges(int16_t level) const;
    /// Entries the plain table of near edges may take (levels times items squared, twice).
    static constexpr size_t kNearEdgeTable = size_t{2} << 20;
    EdgeTable& edgeTableOf(int16_t level) {
        return const_cast<EdgeTable&>(std::as_const(*this).edgeTableOf(level));
    }
    const EdgeTable& edgeTableOf(int16_t level) const {
        return edgeKeys_[level >= 1 && static_cast<size_t>(level) < edgeKeys_.size()
                             ? static_cast<size_t>(level)
                             : 0];
    }
    std::vector<Edge> edges_; ///< edge k at k - 1
    bool building_ = false;
    std::vector<std::shared_ptr<Block>> edgeBlocks_;
    /// Nodes whose icon the last marking marked (single-step documents).
    std::vector<std::shared_ptr<WFNode>> markedIcons_;
    /// The current drawing left unselected items out (drawn with the hide filter on).
    bool partialDrawing_ = false;
    /// The engine of the last drawing or animation; the pause and stop texts go to its main window.
    std::weak_ptr<GraphDrawing> lastEngine_;
    bool pauseFlag_ = false;
    bool stopFlag_ = true;
    bool animating_ = false;
    DocListPtr animationDocs_;
    // Counted beyond 16 bits: one past 32767 documents or levels is where a replay ends.
    int animationDoc_ = 0;
    int animationLevel_ = 0;
};
