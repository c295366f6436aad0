#pragma once

#include "graphs/ForwardingGraph.h"
#include "graphs/NumberTable.h"
#include "model/Entity.h"

#include <QSet>
#include <algorithm>
#include <cstdint>
#include <memory>
#include <vector>

/// What the interaction graph and the one-in-the-centre graph share: one node per item in an array,
/// reached from the item's number through a node index, one edge per ordered pair of items, the
/// circle and matrix layouts, hiding and showing, marking and the queries. The kinds build the
/// nodes and edges and draw them.
///
/// Node and edge indexes are reset at every drawing, so nothing of an earlier drawing is touched.
/// A drawing made while hiding leaves out what is not marked; showing, or marking something that
/// has no element then, draws the graph again in full.
class NodeArrayGraph : public ForwardingGraph {
  public:
    ~NodeArrayGraph() override;
    NodeArrayGraph(const NodeArrayGraph&) = delete;
    NodeArrayGraph& operator=(const NodeArrayGraph&) = delete;

    /// Also unmarks a node that is in no list of the base (the centre of a one-in-the-centre graph).
    void UnmarkAll(GraphDrawing& MyDraw) override;

    /// The node of the number `sNode` starts with; nullptr when the graph has none.
    std::shared_ptr<WFNode> GetNode(const QString& sNode) override;
    /// Looks the node up by `sNodeKey`; `CurNode` is not used.
    void NodeDragOver(GraphDrawing& MyDraw, int32_t X, int32_t Y, const QString& sNodeKey = {},
                      std::shared_ptr<WFNode> CurNode = nullptr) override;
    void Hide(GraphDrawing& MyDraw) override;
    void Show(GraphDrawing& MyDraw) override;
    /// Marks the paths of the documents that are selected in the workflow. Steps of items without a
    /// node and hand-overs without an edge are passed over.
    void MarkEdges(GraphDrawing& MyDraw, DocListPtr colDocs) override;
    TupelListPtr GetUpdatedTasks(NodeListPtr colAgents) override;
    TupelListPtr GetUpdatedAgents(NodeListPtr colTasks) override;
    DocListPtr GetUpdatedDocs(NodeListPtr colAgents) override;

    /// True when the last build made no node (no workflow, no item, or a centre that is gone).
    bool Empty() const { return nodes_.empty(); }
    /// Nodes in array order (the kinds' node positions 1..count).
    const std::vector<std::shared_ptr<WFNode>>& Nodes() const { return nodes_; }
    /// Position of an item's node in `Nodes()` (1-based); 0 without node.
    int16_t NodePosition(int16_t item) const;
    /// True when the last drawing left out something because of hiding.
    bool PartialDrawing() const { return partial_; }
    /// The columns of the next matrix layout, at most one per node; 0 leaves it to the layout's
    /// own square (the root of the node count). A view sets it to the shape of its window.
    void SetMatrixColumns(int16_t columns) { matrixColumns_ = std::max<int16_t>(columns, 0); }
    int16_t MatrixColumns() const { return matrixColumns_; }
    /// Draws anew in full (hiding then applies again) with the marks of the last marking.
    void Redraw(GraphDrawing& MyDraw);

  protected:
    NodeArrayGraph(const char* traceName, int16_t dist);

    /// What the graph's items are, by its mode.
    Entity Items() const { return Entity::OfViewMode(Mode()); }
    /// The item number of a step by the graph's mode.
    int16_t ItemOf(const StepInfo& step) const { return Items().ItemOf(step); }
    /// The number of items of the mapping of the mode; 0 without mapping.
    int16_t ItemCount(const Workflow& wf) const { return Items().NumOfNames(wf); }

    /// Starts a build: new lists in the base, no nodes, an index for items 1..`items`.
    void ResetGraph(int16_t items);
    /// Room for this many edges (a bound such as the hand-overs), so the lists do not grow by
    /// doubling while the build fills them.
    void ReserveEdges(size_t edges);
    /// The node of an item; nullptr outside 1..n or without node.
    WFNode* NodeOf(int16_t item) const;
    /// Appends a node for the item at the next position.
    WFNode& AddNode(std::shared_ptr<WFNode> node);
    /// An item's number in decimal: the key of its node and of its entries in node lists.
    QString ItemKey(int16_t item) const;
    /// A number in decimal, for captions.
    QString NumberText(int number) const;
    /// Files an edge in a node's list under the neighbour's number, as the node's own AddSuccessor
    /// and AddPredecessor do, without writing the key as text.
    static void AddSuccessorOf(WFNode& node, int32_t edge, int16_t neighbour) {
        node.Successors().AddUnderNumber(edge, neighbour);
    }
    static void AddPredecessorOf(WFNode& node, int32_t edge, int16_t neighbour) {
        node.Predecessors().AddUnderNumber(edge, neighbour);
    }
    /// The index of the edge from -> to, made (with a count of 0) when new; `made` tells which.
    int32_t GetOrAddEdge(int16_t from, int16_t to, bool* made = nullptr);
    /// The index of the edge from -> to; -1 when there is none.
    int32_t FindEdge(int16_t from, int16_t to) const;
    /// Asks for the slot of the edge from -> to ahead of a look-up.
    void AskForEdge(int16_t from, int16_t to) const;
    WFEdge* EdgeAt(int32_t index) const;
    // The ends and the element of an edge, kept beside the edge objects for drawings of many
    // edges; only the graph sets its edges' elements, through SetEdgeControl.
    int16_t EdgeFrom(int32_t index) const { return ends_[static_cast<size_t>(index - 1)].from; }
    int16_t EdgeTo(int32_t index) const { return ends_[static_cast<size_t>(index - 1)].to; }
    int32_t EdgeControl(int32_t index) const { return ends_[static_cast<size_t>(index - 1)].control; }
    void SetEdgeControl(int32_t index, int32_t control);
    /// Notes an edge's element beside the edge objects only; `TellEdgeControls` hands the elements to
    /// them in number order when the drawing is done, instead of one scattered write per line.
    void NoteEdgeControl(int32_t index, int32_t control) {
        ends_[static_cast<size_t>(index - 1)].control = control;
    }
    void TellEdgeControls();
    /// Counts a hand-over along an edge beside the edge objects; `TellHandOvers` hands the counts to
    /// them in number order at the end of a build, instead of one scattered write per hand-over.
    void CountHandOver(int32_t index) {
        int16_t& handled = ends_[static_cast<size_t>(index - 1)].handled;
        if (handled < INT16_MAX) ++handled;
    }
    /// The hand-overs counted along an edge with `CountHandOver`.
    int16_t EdgeHandOvers(int32_t index) const { return ends_[static_cast<size_t>(index - 1)].handled; }
    void TellHandOvers();
    int32_t EdgeCount() const { return static_cast<int32_t>(edges_.size()); }

    /// Whether a node or an edge passes the hiding filter (always while hiding is off).
    bool NodeShown(const WFNode& node) const;
    bool EdgeShown(int32_t index, int16_t other) const;
    /// Caption, info text and icon of a node, for drawing it.
    void DrawNode(GraphDrawing& MyDraw, WFNode& node, int32_t x, int32_t y, int32_t& right, int32_t& bottom,
                  int32_t& ax, int32_t& ay) const;
    /// Starts a drawing: every index back to 0, nothing left out yet.
    void BeginDrawing();
    void LeftOut() { partial_ = true; }

    // Circle and matrix layout, in twips.
    void LayoutStart(int16_t count, int16_t distance, int16_t margin, int32_t& x, int32_t& y);
    void LayoutNext(int32_t& x, int32_t& y, int32_t right, int32_t bottom);
    float CentreX() const { return centreX_; }
    float CentreY() const { return centreY_; }

    /// A new edge of the kind.
    virtual std::shared_ptr<WFEdge> MakeEdge() const = 0;
    /// Whether the kind draws an edge at all in a full drawing.
    virtual bool Drawable(const WFEdge& edge) const;
    /// A kind that also keeps a node outside `AvailableAgents`.
    virtual WFNode* ExtraNode() const { return nullptr; }
    /// The documents `GetUpdatedDocs` keeps of those of a node.
    virtual bool KeepsDoc(const Workflow& wf, int16_t doc) const;

    GraphBase& Base() const { return *base_; }

  private:
    /// True when a marked node or edge has no element in the drawing.
    bool MarkMissing() const;
    std::shared_ptr<DocIdentifier> Label(const Workflow& wf, int16_t doc) const;
    /// For nodes of agents (or tasks), the tasks (or agents) of their steps, with step counts and
    /// documents.
    TupelListPtr ItemsOfDocs(NodeListPtr colNodes, Entity nodes);

    const char* traceName_;
    std::vector<std::shared_ptr<WFNode>> nodes_;
    std::vector<int16_t> nodeIndex_; ///< item number -> position in nodes_ (1-based), 0 = none
    std::vector<std::shared_ptr<WFEdge>> edges_;
    struct EdgeEnds {
        int16_t from = 0;
        int16_t to = 0;
        int32_t control = 0;
        int16_t handled = 0;
    };
    std::vector<EdgeEnds> ends_; ///< edge n at n - 1
    /// (from, to) -> edge index: a table of every pair while the items are few, else a hash.
    std::vector<int32_t> edgeTable_;
    /// Edge numbers by packed pair.
    using PairTable = NumberTable<uint32_t>;
    PairTable edgeKeys_;
    mutable std::vector<QString> itemKeys_;
    mutable std::vector<QString> numberTexts_;
    /// Items whose node the last marking gave its marked icon.
    QSet<int16_t> markedIcons_;
    bool partial_ = false;
    bool hasDrawing_ = false;

    float startAngle_ = 0, radius_ = 0, centreX_ = 0, centreY_ = 0, angleStep_ = 0, angle_ = 0;
    int16_t columns_ = 0, column_ = 0;
    int16_t matrixColumns_ = 0;
};
