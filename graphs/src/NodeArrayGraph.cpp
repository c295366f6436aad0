/*
 * Keeps a graph as an array of nodes and an array of edges, lays the nodes out on a circle or in a
 * grid, and marks or hides what belongs to chosen documents. ResetGraph sizes the lookup tables
 * for the item count, and AddNode and GetOrAddEdge then fill them. Positions and edge numbers
 * start at 1, so that 0 in a table can mean absent. The selection and the hide flag live in the
 * base graph, where marking, hiding and showing meet. Control indexes tie nodes and edges to their
 * drawn elements, with 0 for not drawn.
 */
#include "graphs/NodeArrayGraph.h"

#include "graphs/GraphDrawing.h"
#include "model/OneTo.h"
#include "model/TupelSI.h"
#include "model/Workflow.h"

#include <algorithm>
#include <cmath>

namespace {
constexpr double kPi = 3.14159265358979;
constexpr double kTwoPi = 6.28318530717958;
// Up to this many item pairs the edges are found in a table rather than a hash (16 MB at most).
constexpr size_t kMaxTablePairs = size_t(1) << 22;
// Caption texts kept for reuse.
constexpr int kNumberTexts = 4096;

// In the default rounding mode halves go to the even neighbour: 2.5 gives 2 and 3.5 gives 4.
int32_t Round(double v) {
    return static_cast<int32_t>(std::nearbyint(v));
}

// The source fills the upper 16 bits and the destination the lower, so (1, 2) gives 65538. The
// casts through uint16_t keep a negative destination from spreading its sign bits over the source.
uint32_t PairKey(int16_t from, int16_t to) {
    return static_cast<uint32_t>(static_cast<uint16_t>(from)) << 16 | static_cast<uint16_t>(to);
}

QString Key(int number) {
    return QString::number(number);
}

/// The number a text starts with (blanks and a sign allowed); 0 when it starts with none.
int LeadingNumber(const QString& text) {
    QStringView rest = QStringView(text).trimmed();
    qsizetype end = 0;
    if (end < rest.size() && (rest[end] == u'-' || rest[end] == u'+')) ++end;
    while (end < rest.size() && rest[end].isDigit() && end < 12)
        ++end;
    bool ok = false;
    qlonglong value = rest.left(end).toLongLong(&ok);
    // A lone sign or no digits fails the conversion, and a value outside int16_t is refused: "
    // -7x" gives -7, "40000" gives 0.
    return ok && value >= INT16_MIN && value <= INT16_MAX ? static_cast<int>(value) : 0;
}
} // namespace

NodeArrayGraph::NodeArrayGraph(const char* traceName, int16_t dist) : traceName_(traceName) {
    TracePrint('I', traceName_);
    base_->SetDrawMode(DrawModeCircle);
    dist_.Dist = dist;
}

NodeArrayGraph::~NodeArrayGraph() {
    // Released by hand so that the closing trace comes after it; members left to themselves would
    // go later.
    base_.reset();
    edgeKeys_.Clear();
    TracePrint('T', traceName_);
}

// Call it after ResetGraph, whose index size sets the cap: 10 items make a side of 11, so at most
// 121 edges are reserved.
void NodeArrayGraph::ReserveEdges(size_t edges) {
    // Few items have fewer pairs than hand-overs.
    edges = std::min(edges, nodeIndex_.size() * nodeIndex_.size());
    edges_.reserve(edges);
    ends_.reserve(edges);
    base_->AvailableEdges()->Reserve(static_cast<int>(edges));
    // With a table in place the hash takes only pairs outside it, so it gets no room ahead.
    if (edgeTable_.empty()) edgeKeys_.Reserve(edges);
}

// Must run before nodes and edges are added. A negative item count is treated as 0.
void NodeArrayGraph::ResetGraph(int16_t items) {
    edgeKeys_.Clear();
    edgeTable_.clear();
    ends_.clear();
    // One more than the item count, so that item numbers index rows and columns directly. The
    // table limit equals 2048 squared: 2047 items still get a table, 2048 items go to the hash.
    const size_t side = static_cast<size_t>(std::max<int16_t>(items, 0)) + 1;
    if (side * side <= kMaxTablePairs) edgeTable_.assign(side * side, 0);
    edges_.clear();
    nodes_.clear();
    // Indexed by item number and holding the node's position, with 0 for an item that has no node
    // yet.
    nodeIndex_.assign(static_cast<size_t>(std::max<int16_t>(items, 0)) + 1, 0);
    nodes_.reserve(nodeIndex_.size() - 1);
    markedIcons_.clear();
    partial_ = false;
    base_->SetAvailableEdges(std::make_shared<Collection<std::shared_ptr<WFEdge>>>());
    base_->SetAvailableAgents(std::make_shared<Collection<std::shared_ptr<WFNode>>>());
    base_->SetSelectedAgents(nullptr);
    base_->SetSelectedEdges(std::make_shared<Collection<std::shared_ptr<WFEdge>>>());
    base_->SetHideUnselected(false);
}

// Gives 0 both for an item outside the index and for one without a node, so callers need a single
// test.
int16_t NodeArrayGraph::NodePosition(int16_t item) const {
    return item >= 1 && static_cast<size_t>(item) < nodeIndex_.size() ? nodeIndex_[static_cast<size_t>(item)]
                                                                      : int16_t(0);
}

WFNode* NodeArrayGraph::NodeOf(int16_t item) const {
    int16_t position = NodePosition(item);
    return position > 0 ? nodes_[static_cast<size_t>(position - 1)].get() : nullptr;
}

// The first node added for an item keeps the index entry; a later one for the same item is stored,
// but lookups by item still find the first. The position is taken after the push, which makes it
// count from 1.
WFNode& NodeArrayGraph::AddNode(std::shared_ptr<WFNode> node) {
    nodes_.push_back(std::move(node));
    WFNode& added = *nodes_.back();
    if (NodePosition(added.Agent()) == 0 && added.Agent() >= 1 &&
        static_cast<size_t>(added.Agent()) < nodeIndex_.size())
        nodeIndex_[static_cast<size_t>(added.Agent())] = static_cast<int16_t>(nodes_.size());
    return added;
}

// Returns the edge's number, counted from 1, and makes the edge on first use. With 3 items the
// side is 4, so the pair (2, 3) sits in cell 11. The slot pointer is held while MakeEdge runs, so
// MakeEdge must not resize either store.
int32_t NodeArrayGraph::GetOrAddEdge(int16_t from, int16_t to, bool* made) {
    int32_t* slot = nullptr;
    const size_t side = nodeIndex_.size();
    if (!edgeTable_.empty() && from >= 0 && to >= 0 && static_cast<size_t>(from) < side &&
        static_cast<size_t>(to) < side)
        slot = &edgeTable_[static_cast<size_t>(from) * side + static_cast<size_t>(to)];
    else
        slot = &edgeKeys_.Slot(PairKey(from, to));
    if (made) *made = *slot == 0;
    if (*slot == 0) {
        std::shared_ptr<WFEdge> edge = MakeEdge();
        edge->SetSourceAgent(from);
        edge->SetDestAgent(to);
        // Edges and their ends_ entries share an index, so both must be added together or later
        // lookups would pair the wrong ones.
        edges_.push_back(edge);
        ends_.push_back({from, to, 0});
        *slot = static_cast<int32_t>(edges_.size());
        // Edge k stands at position k, where GetEdge finds it: a key per edge would only cost.
        base_->AvailableEdges()->Add(std::move(edge));
    }
    return *slot;
}

// Passes the counts gathered in ends_ on to the edge objects, one call per hand-over. The counts
// are not cleared, so a second run would add them again.
void NodeArrayGraph::TellHandOvers() {
    for (size_t i = 0; i < edges_.size(); ++i)
        for (int16_t told = 0; told < ends_[i].handled; ++told)
            edges_[i]->IncNumOfHandledDocs();
}

// Only a hint to the processor, which pays off when the same pair is looked up shortly afterwards.
// It picks table or hash by the same test as GetOrAddEdge, so that it fetches the cell used there.
void NodeArrayGraph::AskForEdge(int16_t from, int16_t to) const {
    const size_t side = nodeIndex_.size();
    if (!edgeTable_.empty() && from >= 0 && to >= 0 && static_cast<size_t>(from) < side &&
        static_cast<size_t>(to) < side)
        __builtin_prefetch(&edgeTable_[static_cast<size_t>(from) * side + static_cast<size_t>(to)]);
    else
        edgeKeys_.AskFor(PairKey(from, to));
}

// Never creates an edge. The stored 0 comes back as -1, so callers test for a number above 0.
int32_t NodeArrayGraph::FindEdge(int16_t from, int16_t to) const {
    const size_t side = nodeIndex_.size();
    if (!edgeTable_.empty()) {
        if (from < 0 || to < 0 || static_cast<size_t>(from) >= side || static_cast<size_t>(to) >= side)
            return -1;
        const int32_t e = edgeTable_[static_cast<size_t>(from) * side + static_cast<size_t>(to)];
        return e == 0 ? -1 : e;
    }
    const int32_t e = edgeKeys_.Find(PairKey(from, to));
    return e == 0 ? -1 : e;
}

// Keeps each text after its first use; an empty entry means not made yet, as a number's text is
// never empty. It writes to the cache although it is const, so two threads must not call it at
// once.
QString NodeArrayGraph::ItemKey(int16_t item) const {
    if (item < 0) return Key(item);
    const auto at = static_cast<size_t>(item);
    // Growing straight to the index size avoids a resize for each new item.
    if (itemKeys_.size() <= at) itemKeys_.resize(std::max(at + 1, nodeIndex_.size()));
    if (itemKeys_[at].isEmpty()) itemKeys_[at] = Key(item);
    return itemKeys_[at];
}

// Works like ItemKey for 0 to 4095, with the whole cache set up on the first call; other numbers
// get a new text each time.
QString NodeArrayGraph::NumberText(int number) const {
    if (number < 0 || number >= kNumberTexts) return Key(number);
    if (numberTexts_.empty()) numberTexts_.resize(kNumberTexts);
    QString& text = numberTexts_[static_cast<size_t>(number)];
    if (text.isEmpty()) text = Key(number);
    return text;
}

// The control index is kept in the edge and in ends_, and both must agree. The index counts from 1
// and is not checked here, unlike in EdgeAt.
void NodeArrayGraph::SetEdgeControl(int32_t index, int32_t control) {
    edges_[static_cast<size_t>(index - 1)]->SetControlIndex(control);
    ends_[static_cast<size_t>(index - 1)].control = control;
}

// Copies controls noted in ends_ to the edge objects. An entry of 0 is skipped, so it does not
// clear a control the edge already has.
void NodeArrayGraph::TellEdgeControls() {
    for (size_t i = 0; i < edges_.size(); ++i)
        if (ends_[i].control != 0) edges_[i]->SetControlIndex(ends_[i].control);
}

WFEdge* NodeArrayGraph::EdgeAt(int32_t index) const {
    return index >= 1 && index <= EdgeCount() ? edges_[static_cast<size_t>(index - 1)].get() : nullptr;
}

// The key may carry text after the item number: "12 abc" finds item 12. Text without a number
// becomes item 0, which has no position and so gives null. The cast loses nothing, as
// LeadingNumber stays within int16_t.
std::shared_ptr<WFNode> NodeArrayGraph::GetNode(const QString& sNode) {
    int16_t position = NodePosition(static_cast<int16_t>(LeadingNumber(sNode)));
    return position > 0 ? nodes_[static_cast<size_t>(position - 1)] : nullptr;
}

void NodeArrayGraph::NodeDragOver(GraphDrawing& MyDraw, int32_t X, int32_t Y, const QString& sNodeKey,
                                  std::shared_ptr<WFNode>) {
    // The node is looked up again from the key and handed over directly, with an empty key; the
    // node passed in is not used.
    base_->NodeDragOver(MyDraw, X, Y, QString(), GetNode(sNodeKey));
}

// Works on existing elements and draws nothing new. A missing selection list counts as nothing
// selected, so everything of that kind is hidden.
void NodeArrayGraph::Hide(GraphDrawing& MyDraw) {
    base_->SetHideUnselected(true);
    const NodeListPtr selectedNodes = base_->SelectedAgents();
    const EdgeListPtr selectedEdges = base_->SelectedEdges();
    for (const std::shared_ptr<WFNode>& node : nodes_) {
        if (selectedNodes && selectedNodes->Contains(ItemKey(node->Agent())))
            MyDraw.ShowNode(node->ControlIndex());
        else
            MyDraw.HideNode(node->ControlIndex());
    }
    for (int32_t i = 1; i <= EdgeCount(); ++i) {
        const WFEdge& edge = *edges_[static_cast<size_t>(i - 1)];
        // Selected edges are keyed by their number from 1, as MarkEdges adds them.
        if (selectedEdges && selectedEdges->Contains(Key(i)))
            MyDraw.ShowEdge(edge.ControlIndex());
        else
            MyDraw.HideEdge(edge.ControlIndex());
    }
}

void NodeArrayGraph::Show(GraphDrawing& MyDraw) {
    // Cleared before any redraw, because NodeShown and EdgeShown let everything through only once
    // it is off.
    base_->SetHideUnselected(false);
    // What a drawing made while hiding left out has no element to show.
    if (partial_ && hasDrawing_) {
        Redraw(MyDraw);
        return;
    }
    for (const std::shared_ptr<WFNode>& node : nodes_)
        MyDraw.ShowNode(node->ControlIndex());
    for (const std::shared_ptr<WFEdge>& edge : edges_)
        MyDraw.ShowEdge(edge->ControlIndex());
}

void NodeArrayGraph::UnmarkAll(GraphDrawing& MyDraw) {
    base_->UnmarkAll(MyDraw);
    if (WFNode* extra = ExtraNode()) MyDraw.UnMarkNode(extra->ControlIndex(), base_->IconNumberOf(*extra));
    // Otherwise a later Redraw would put the icon marks back.
    markedIcons_.clear();
}

bool NodeArrayGraph::NodeShown(const WFNode& node) const {
    if (!HideUnselected()) return true;
    const NodeListPtr selected = base_->SelectedAgents();
    return selected && selected->Contains(ItemKey(node.Agent()));
}

// An edge list, even an empty one, decides alone; only when there is none does the selection of
// the item given as the other end count.
bool NodeArrayGraph::EdgeShown(int32_t index, int16_t other) const {
    if (!HideUnselected()) return true;
    if (const EdgeListPtr selected = base_->SelectedEdges()) return selected->Contains(Key(index));
    const NodeListPtr nodes = base_->SelectedAgents();
    return nodes && nodes->Contains(ItemKey(other));
}

void NodeArrayGraph::DrawNode(GraphDrawing& MyDraw, WFNode& node, int32_t x, int32_t y, int32_t& right,
                              int32_t& bottom, int32_t& ax, int32_t& ay) const {
    // Created, handled and completed counts in that order: 2, 5 and 1 read "2/5/1".
    const QString info = QStringLiteral("%1/%2/%3")
                             .arg(node.NumOfCreatedDocs())
                             .arg(node.NumOfHandledDocs())
                             .arg(node.NumOfCompletedDocs());
    const Workflow* wf = TheWorkflow();
    const QString name = wf ? Items().ShownName(Items().GetName(*wf, node.Agent())) : QString();
    // The returned index is how Hide, Show and the marking find this node's element later. Without
    // a workflow the node is still drawn, with an empty name.
    node.SetControlIndex(MyDraw.DrawNewNode(x, y, ItemKey(node.Agent()), name, info,
                                            base_->IconNumberOf(node), right, bottom, ax, ay));
}

// Control indexes of the previous drawing would point at elements that no longer belong to these
// nodes and edges, and MarkMissing relies on 0 meaning no element.
void NodeArrayGraph::BeginDrawing() {
    for (const std::shared_ptr<WFNode>& node : nodes_)
        node->SetControlIndex(0);
    for (int32_t e = 1; e <= EdgeCount(); ++e)
        if (EdgeControl(e) != 0) SetEdgeControl(e, 0);
    // Reset at the start, so a drawing that leaves something out has to set it after this call.
    partial_ = false;
    hasDrawing_ = true;
}

// Gives the first node's position and sets the state LayoutNext steps through, so it must run
// first and with the same draw mode.
void NodeArrayGraph::LayoutStart(int16_t count, int16_t distance, int16_t margin, int32_t& x, int32_t& y) {
    if (DrawMode() == DrawModeCircle) {
        if (count < 1) {
            // Nothing to go round: no radius, and no step to divide out.
            radius_ = angleStep_ = startAngle_ = angle_ = 0;
            centreX_ = centreY_ = margin;
        } else {
            // The circumference comes to twice count times distance. With 8 nodes, distance 100
            // and margin 50 the radius is about 254.6 and the centre about 304.6, so the first
            // node stands at x 305, y 50.
            radius_ = static_cast<float>(count * static_cast<double>(distance) / kPi);
            centreX_ = static_cast<float>(margin + static_cast<double>(radius_));
            centreY_ = centreX_;
            // As y grows downwards, 1.5 pi is the top of the circle, which matches the first
            // position at y = margin; growing angles then run clockwise.
            startAngle_ = static_cast<float>(1.5 * kPi);
            angle_ = startAngle_;
            angleStep_ = static_cast<float>(kTwoPi / count);
        }
        x = Round(centreX_);
        y = margin;
        return;
    }
    // A fixed column count wins but is capped at the number of nodes. Otherwise the rounded square
    // root is taken: 10 nodes get 3 columns, 13 get 4.
    columns_ = 0;
    if (count >= 1 && matrixColumns_ > 0)
        columns_ = std::min(matrixColumns_, count);
    else if (count >= 1)
        columns_ = static_cast<int16_t>(std::max(Round(std::sqrt(static_cast<double>(count))), 1));
    column_ = 1;
    x = margin;
    y = margin;
}

// In the grid x and y bring in the last position and take out the next; on the circle they are
// only written, since the angle carries the state.
void NodeArrayGraph::LayoutNext(int32_t& x, int32_t& y, int32_t right, int32_t bottom) {
    if (DrawMode() == DrawModeCircle) {
        angle_ = angle_ + angleStep_;
        x = Round(radius_ * std::cos(static_cast<double>(angle_)) + centreX_);
        y = Round(radius_ * std::sin(static_cast<double>(angle_)) + centreY_);
    } else if (column_ < columns_) {
        // The regular step applies unless the last node reaches too far. With a step of 200 and a
        // minimum gap of 20, x 100 and right 310 give 330 instead of 300, which avoids an overlap.
        x = std::max(x + DistLeft(), right + DistMinLeft());
        ++column_;
    } else {
        x = 100;
        y = std::max(y + DistTop(), bottom + DistMinTop());
        column_ = 1;
    }
}

// Rules out no edge, so with this answer MarkMissing counts every selected edge that has no
// element.
bool NodeArrayGraph::Drawable(const WFEdge&) const {
    return true;
}

// Lets every document through; GetUpdatedDocs asks this on top of the document's own selection.
bool NodeArrayGraph::KeepsDoc(const Workflow&, int16_t) const {
    return true;
}

// Tells whether something selected has no element in the current drawing. Edges that are not
// drawable are left out, as they would otherwise ask for a redraw that cannot help.
bool NodeArrayGraph::MarkMissing() const {
    if (const NodeListPtr nodes = base_->SelectedAgents())
        for (const std::shared_ptr<WFNode>& node : *nodes)
            if (node && node->ControlIndex() == 0) return true;
    if (const EdgeListPtr edges = base_->SelectedEdges())
        for (const std::shared_ptr<WFEdge>& edge : *edges)
            if (edge && edge->ControlIndex() == 0 && Drawable(*edge)) return true;
    return false;
}

// Clearing loses the marks, so they are put back after Draw, using the control indexes of the new
// drawing. Edge marks come from the selection, icon marks from markedIcons_.
void NodeArrayGraph::Redraw(GraphDrawing& MyDraw) {
    MyDraw.ClearDrawing();
    Draw(MyDraw);
    if (const EdgeListPtr edges = base_->SelectedEdges())
        for (const std::shared_ptr<WFEdge>& edge : *edges)
            if (edge) MyDraw.DrawEdge(edge->ControlIndex(), -1, -1, -1, -1, MarkColor);
    for (int16_t item : markedIcons_)
        if (WFNode* node = NodeOf(item)) MyDraw.MarkNode(node->ControlIndex(), base_->IconNumberOf(*node));
}

// Replaces the selection with the nodes and edges the given documents walked. Without a workflow
// or documents the old marks still go and the selection ends up empty.
void NodeArrayGraph::MarkEdges(GraphDrawing& MyDraw, DocListPtr colDocs) {
    const Workflow* wf = TheWorkflow();
    EdgeListPtr oldEdges = base_->SelectedEdges();
    // The old lists say what is marked now, so unmarking has to come before they are replaced.
    base_->UnmarkEdges(MyDraw, oldEdges);
    NodeListPtr oldNodes = base_->SelectedAgents();
    base_->UnmarkNodes(MyDraw, oldNodes);
    markedIcons_.clear();
    auto selectedNodes = std::make_shared<Collection<std::shared_ptr<WFNode>>>();
    auto selectedEdges = std::make_shared<Collection<std::shared_ptr<WFEdge>>>();
    base_->SetSelectedAgents(selectedNodes);
    base_->SetSelectedEdges(selectedEdges);

    const NodeListPtr available = base_->AvailableAgents();
    // Remembers the item as well, so that Redraw can mark the icon again.
    auto markIcon = [&](WFNode& node) {
        MyDraw.MarkNode(node.ControlIndex(), base_->IconNumberOf(node));
        markedIcons_.insert(node.Agent());
    };
    if (wf && colDocs) {
        const Entity items = Items();
        std::vector<StepInfo> steps;
        // Many documents walk the same nodes and edges: each is listed and drawn marked once.
        std::vector<bool> nodeListed(nodes_.size() + 1), edgeMarked(edges_.size() + 1);
        // Takes the node if the caller has it, otherwise looks it up among the available agents,
        // so an item without a position here can still be listed. Such an item has no nodeListed
        // flag and goes through Find and Add each time.
        auto listNode = [&](int16_t item, const std::shared_ptr<WFNode>* found) {
            const int16_t position = NodePosition(item);
            if (position > 0 && nodeListed[static_cast<size_t>(position)]) return;
            if (!found) found = available ? available->Find(ItemKey(item)) : nullptr;
            if (!found) return;
            if (selectedNodes->Add(*found, ItemKey(item)) && position > 0)
                nodeListed[static_cast<size_t>(position)] = true;
        };
        for (const std::shared_ptr<DocIdentifier>& doc : *colDocs) {
            const int16_t d = doc ? doc->DocNumber : int16_t(0);
            // A label of another workflow, or of a document deselected since, marks nothing.
            const DocumentInfo* info = wf->Document(d);
            if (!info || !info->UpdatedBy || !wf->DocSelected(d)) continue;
            const ADJList& graph = *info->UpdatedBy;
            wf->AllStepsOf(d, steps);
            for (const StepInfo& step : steps) {
                const int16_t k = items.ItemOf(step);
                WFNode* node = NodeOf(k);
                if (!node) continue;
                const VertexList& next = graph.Vertex(step.Vertex).SuccessorList();
                // A first work step without successors has no edge to carry the mark, so the
                // node's icon takes it.
                if (next.empty() && step.WorkStep == 1) markIcon(*node);
                listNode(k, &nodes_[static_cast<size_t>(NodePosition(k) - 1)]);
                for (int16_t v : next) {
                    // Vertices count from 1 while steps count from 0: successor 3 is steps[2].
                    // This needs the steps to be in vertex order.
                    const int16_t m = items.ItemOf(steps[static_cast<size_t>(v - 1)]);
                    const int32_t e = FindEdge(k, m);
                    if (e <= 0) continue;
                    // A hand-over to the same item marks the icon too, and this comes before the
                    // check that skips edges already marked.
                    if (m == k) markIcon(*node);
                    if (edgeMarked[static_cast<size_t>(e)]) continue;
                    edgeMarked[static_cast<size_t>(e)] = true;
                    const std::shared_ptr<WFEdge>& edge = edges_[static_cast<size_t>(e - 1)];
                    edge->SetDrawMode(1);
                    MyDraw.DrawEdge(edge->ControlIndex(), -1, -1, -1, -1, MarkColor);
                    listNode(m, nullptr);
                    selectedEdges->Add(edge, Key(e));
                }
            }
        }
    }
    if (HideUnselected()) {
        // A drawing made while hiding has no element for what is newly marked.
        if (partial_ && hasDrawing_ && MarkMissing()) Redraw(MyDraw);
        // Comes after any Redraw, so that the new elements are shown or hidden by the new
        // selection.
        Hide(MyDraw);
    }
}

std::shared_ptr<DocIdentifier> NodeArrayGraph::Label(const Workflow& wf, int16_t doc) const {
    auto label = std::make_shared<DocIdentifier>();
    label->DocType = wf.DocType(doc);
    label->DocJob = wf.DocJob(doc);
    label->DocNumber = doc;
    label->DocCreated = wf.DocCreated(doc);
    return label;
}

// Lists each document once, in the order first met, even when several of the nodes updated it.
// Without a workflow or nodes the result is an empty list, not null.
DocListPtr NodeArrayGraph::GetUpdatedDocs(NodeListPtr colAgents) {
    auto result = std::make_shared<Collection<std::shared_ptr<DocIdentifier>>>();
    const Workflow* wf = TheWorkflow();
    if (!wf || !colAgents) return result;
    const Entity items = Items();
    for (const std::shared_ptr<WFNode>& node : *colAgents) {
        if (!node) continue;
        const int16_t a = node->Agent();
        for (int16_t j : OneTo(items.NumOfDocsUpdatedBy(*wf, a))) {
            const int16_t d = items.UpdatedByDoc(*wf, a, j);
            if (!wf->DocSelected(d) || !KeepsDoc(*wf, d) || result->Contains(Key(d))) continue;
            result->Add(Label(*wf, d), Key(d));
        }
    }
    return result;
}

// Counts steps, not documents, per item of the other kind. If task 2 was done twice by agent 5 in
// document 7, asking for task 2 gives agent 5 the value 2 with document 7 listed once. Modes other
// than agents with tasks give an empty list.
TupelListPtr NodeArrayGraph::ItemsOfDocs(NodeListPtr colNodes, Entity nodes) {
    auto result = std::make_shared<Collection<std::shared_ptr<TupelSI>>>();
    const Workflow* wf = TheWorkflow();
    if (!wf || !colNodes || wf->Mode() != WorkflowModeAgentsTasks) return result;
    std::vector<StepInfo> steps;
    for (const std::shared_ptr<WFNode>& node : *colNodes) {
        if (!node) continue;
        const int16_t t = node->Agent();
        for (int16_t j : OneTo(nodes.NumOfDocsUpdatedBy(*wf, t))) {
            const int16_t d = nodes.UpdatedByDoc(*wf, t, j);
            if (!wf->DocSelected(d)) continue;
            wf->AllStepsOf(d, steps);
            for (const StepInfo& step : steps) {
                // AllStepsOf brings the whole document, including steps of other items, which must
                // not count.
                if (nodes.ItemOf(step) != t) continue;
                const int16_t other = nodes.Other().ItemOf(step);
                std::shared_ptr<TupelSI>* found = result->Find(Key(other));
                if (found) {
                    // Stops at 32767 instead of wrapping to a negative count.
                    if ((*found)->IntegerValue < INT16_MAX) ++(*found)->IntegerValue;
                } else {
                    auto tuple = std::make_shared<TupelSI>();
                    tuple->StringValue = nodes.Other().GetName(*wf, other);
                    tuple->IntegerValue = 1;
                    result->Add(tuple, Key(other));
                    // Fetched again so that the line below works for new and existing entries
                    // alike.
                    found = result->Find(Key(other));
                }
                if (!(*found)->UpdatedDocs.Contains(Key(d))) (*found)->UpdatedDocs.Add(Label(*wf, d), Key(d));
            }
        }
    }
    return result;
}

// The entity passed is the kind of the given nodes; the result lists the other kind.
TupelListPtr NodeArrayGraph::GetUpdatedAgents(NodeListPtr colTasks) {
    return ItemsOfDocs(std::move(colTasks), Entity::Task);
}

TupelListPtr NodeArrayGraph::GetUpdatedTasks(NodeListPtr colAgents) {
    return ItemsOfDocs(std::move(colAgents), Entity::Agent);
}
