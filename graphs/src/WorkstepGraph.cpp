#include "graphs/WorkstepGraph.h"

#include "graphs/Edges.h"
#include "graphs/GraphDrawing.h"
#include "model/ADJList.h"
#include "model/Entity.h"
#include "model/OneTo.h"
#include "model/StringHelpers.h"
#include "model/Workflow.h"

#include <hugeblocks/HugeBlocks.h>

#include <algorithm>
#include <cstddef>
#include <utility>

WorkstepGraph::WorkstepGraph() {
    TracePrint('I', "WorkstepGraph");
}

WorkstepGraph::~WorkstepGraph() {
    // The base goes first, with the lists and the edges only they hold; the rows after it.
    edges_.clear();
    edgeBlocks_.clear();
    markedIcons_.clear();
    base_.reset();
    levels_.clear();
    nodeBlocks_.clear();
    nodeIndex_.Clear();
    edgeKeys_.clear();
    nearEdges_.clear();
    TracePrint('T', "WorkstepGraph");
}

const std::vector<std::shared_ptr<WorkstepNode>>& WorkstepGraph::Row(int16_t level) const {
    static const std::vector<std::shared_ptr<WorkstepNode>> none;
    return level >= 1 && level <= NumOfLevels() ? levels_[static_cast<size_t>(level - 1)] : none;
}

std::shared_ptr<WorkstepNode> WorkstepGraph::NodeAt(int16_t number, int16_t level) const {
    // A key is filed only for a node in its row, so its level is one of the rows.
    const int32_t place = nodeIndex_.Find(nodeKey(number, level));
    return place == 0 ? nullptr : levels_[static_cast<size_t>(level - 1)][static_cast<size_t>(place - 1)];
}

int16_t WorkstepGraph::numberOf(const StepInfo& step) const {
    return Entity::OfViewMode(Mode()).ItemOf(step);
}

QString WorkstepGraph::NodeKeyOf(int16_t number, int16_t level) {
    return QString::number(number) + u'|' + QString::number(level);
}

// ---- Edges ------------------------------------------------------------------------------------------

QString WorkstepGraph::EdgeKey(int16_t a, int16_t b, int16_t c, int16_t d) {
    return QString::number(a) + u'|' + QString::number(b) + u'|' + QString::number(c) + u'|' +
           QString::number(d);
}

int32_t WorkstepGraph::FindEdge(int16_t nSource, int16_t nSourceStep, int16_t nDest,
                                int16_t nDestStep) const {
    const size_t near = nearSlot(nSource, nSourceStep, nDest, nDestStep);
    const int32_t k = near != kInHash
                          ? nearEdges_[near]
                          : edgeTableOf(nSourceStep).Find(edgeKey(nSource, nSourceStep, nDest, nDestStep));
    return k == 0 ? -1 : k;
}

WorkstepEdge& WorkstepGraph::edgeAt(size_t i) const {
    return edgeBlocks_[i / Block::kSize]->at(i % Block::kSize);
}

std::shared_ptr<WorkstepEdge> WorkstepGraph::sharedEdge(size_t i) const {
    return Block::Share(edgeBlocks_[i / Block::kSize], i % Block::kSize);
}

int32_t WorkstepGraph::GetOrAddEdge(int16_t nSource, int16_t nSourceStep, int16_t nDest, int16_t nDestStep) {
    const size_t near = nearSlot(nSource, nSourceStep, nDest, nDestStep);
    int32_t& k = near != kInHash
                     ? nearEdges_[near]
                     : edgeTableOf(nSourceStep).Slot(edgeKey(nSource, nSourceStep, nDest, nDestStep));
    if (k == 0) {
        const size_t i = edges_.size();
        if (edgeBlocks_.size() <= i / Block::kSize) edgeBlocks_.push_back(std::make_shared<Block>());
        WorkstepEdge* edge = &edgeBlocks_.back()->Make();
        edge->SetSourceAgent(nSource);
        edge->SetSourceWorkStep(nSourceStep);
        edge->SetDestAgent(nDest);
        edge->SetDestWorkStep(nDestStep);
        edges_.push_back({});
        k = static_cast<int32_t>(edges_.size());
        // Edge k stands at position k, where every caller reaches it (GetEdge): a key text per
        // edge would cost the big graphs more than the rest of an edge together. A build lists
        // its edges at its end, when their number is known.
        if (!building_) AvailableEdges()->Add(sharedEdge(i));
    }
    Edge& e = edges_[static_cast<size_t>(k - 1)];
    if (e.handled < INT16_MAX) ++e.handled;
    // While building, the hand-overs after the first are told to their edge later, in number order.
    if (!building_ || e.handled == 1) edgeAt(static_cast<size_t>(k - 1)).IncNumOfHandledDocs();
    return k;
}

// ---- Construction -----------------------------------------------------------------------------------

void WorkstepGraph::warmNearEdges(int16_t level) const {
    // A level's part of the plain table is probed at random, once per hand-over; read through in
    // order first, it comes into the caches at the pace of a stream instead of a miss per probe.
    const size_t part = nearSide_ * nearSide_ * kNearLevels;
    const auto first = static_cast<size_t>(level - 1) * part;
    if (level < 1 || first >= nearEdges_.size()) return;
    const size_t end = std::min(first + part, nearEdges_.size());
    for (size_t i = first; i < end; i += 64 / sizeof(int32_t))
        static_cast<void>(*static_cast<const volatile int32_t*>(&nearEdges_[i]));
}

WorkstepNode* WorkstepGraph::makeNode(int16_t n, int16_t level) {
    if (nodeBlocks_.empty() || nodeBlocks_.back()->Full())
        nodeBlocks_.push_back(std::make_shared<NodeBlock>());
    const std::shared_ptr<NodeBlock>& block = nodeBlocks_.back();
    WorkstepNode& made = block->Make();
    made.SetAgent(n);
    made.SetWorkStep(level);
    std::shared_ptr<WorkstepNode> node = NodeBlock::Share(block, block->used - 1);
    std::vector<std::shared_ptr<WorkstepNode>>& row = levels_[static_cast<size_t>(level - 1)];
    // Filed by its place in its row: the index holds plain numbers, not a copy of every node.
    nodeIndex_.Slot(nodeKey(n, level)) = static_cast<int32_t>(row.size()) + 1;
    row.push_back(node);
    AvailableAgents()->AddUnderPair(std::move(node), n, level);
    return &made;
}

// A step as the build needs it, taken from its document in one pass while the document is in the
// caches: the build then goes level by level through these records, not through the documents.
struct WorkstepGraph::StepRecord {
    int16_t number = 0; // of its node; 0 for none
    int16_t level = 0;
    bool completes = false; // no successor
    bool creates = false;   // no predecessor
    uint16_t successors = 0, predecessors = 0;
    uint32_t firstSuccessor = 0, firstPredecessor = 0;
};

// The other end of a hand-over. A predecessor also names the entry of its own successors that leads
// here, whose edge number is then taken from there instead of the table of keys.
struct WorkstepGraph::StepLink {
    int16_t number = 0;
    int16_t level = 0;
    uint32_t successor = kNoSuccessor;
};

// What the build files in each node's lists, kept until the lists can take their final size.
struct WorkstepGraph::NodeLists {
    Big<uint32_t> sources;                          ///< of edge k at k - 1: the place of its source
    Big<std::pair<uint32_t, int32_t>> predecessors; ///< the place of a destination, and the edge
};

// One build of the graph, phase by phase: the selected documents' steps as records, their order by
// level, the tables at their final size, then nodes and edges level by level, and each node's lists.
class WorkstepGraph::Build {
  public:
    Build(WorkstepGraph& graph, const Workflow& wf, int16_t levels)
        : graph_(graph), wf_(wf), levels_(levels), perLevel_(static_cast<size_t>(levels) + 2, 0),
          handOvers_(static_cast<size_t>(levels) + 1, 0), toNear_(static_cast<size_t>(levels) + 1, 0) {}

    /// Every selected document's steps as records, one document after the other.
    void RecordSteps() {
        reserveRecords();
        for (int16_t d : OneTo(wf_.NumOfDocs()))
            if (selected(d)) recordDocument(d);
    }
    /// Rows fill level by level, within a level by document and vertex.
    void OrderByLevel() {
        for (size_t i = 1; i < perLevel_.size(); ++i)
            perLevel_[i] += perLevel_[i - 1];
        order_.resize(perLevel_.back());
        for (uint32_t f = 0; f < steps_.size(); ++f)
            if (const int16_t l = steps_[f].level; l >= 1 && l <= levels_)
                order_[perLevel_[static_cast<size_t>(l)]++] = f;
    }
    /// The tables and lists take their final size at once rather than doubling up to it.
    void SizeTables() {
        side_ = static_cast<size_t>(highest_) + 1;
        sizeEdgeTables();
        sizeNodeTables();
    }
    void MakeNodesAndEdges();
    void FillNodeLists();

  private:
    bool selected(int16_t d) const { return wf_.DocSelected(d) && wf_.Document(d)->UpdatedBy; }
    bool inDocument(int16_t vertex) const { return vertex >= 1 && vertex <= docTasks_; }
    void reserveRecords();
    void recordDocument(int16_t d);
    void recordStep(const ADJList& graph, const StepInfo& s);
    void linkPredecessors(const ADJList& graph, const StepInfo& s, size_t first);
    uint32_t entryTowards(const ADJList& graph, int16_t from, uint32_t firstEntry, int16_t to) const;
    void sizeEdgeTables();
    void sizeNodeTables();
    void prefetchAhead(size_t i) const;
    size_t nodePlace(const StepRecord& step, size_t rowFirst);
    void addStep(const StepRecord& step, uint32_t at, WorkstepNode& node);

    WorkstepGraph& graph_;
    const Workflow& wf_;
    const int16_t levels_;
    // Tens of megabytes at once for the largest logs: in huge pages, not a fault per small page.
    Big<StepRecord> steps_;
    Big<StepLink> successors_, predecessors_;
    std::vector<uint32_t> perLevel_;
    std::vector<size_t> handOvers_; // by level: they bound its edges
    std::vector<size_t> toNear_;    // of them, to items on the next two levels
    std::vector<StepInfo> docSteps_;
    int16_t docTasks_ = 0;
    int16_t highest_ = 0;
    Big<uint32_t> order_;
    size_t side_ = 0;
    Big<int32_t> successorEdges_;
    /// Nodes by level and number in a plain table where it stays small; a step finds its node there
    /// instead of in the hash of keys. Both give the node's place in the order of making.
    std::vector<uint32_t> table_; // one more than the place
    std::vector<WorkstepNode*> made_;
    NodeLists lists_;
};

void WorkstepGraph::Build::reserveRecords() {
    size_t stepCount = 0;
    for (int16_t d : OneTo(wf_.NumOfDocs()))
        if (selected(d)) stepCount += static_cast<size_t>(wf_.Document(d)->UpdatedBy->NumOfTasks());
    steps_.reserve(stepCount);
    successors_.reserve(stepCount);
    predecessors_.reserve(stepCount);
}

void WorkstepGraph::Build::recordDocument(int16_t d) {
    const ADJList& graph = *wf_.Document(d)->UpdatedBy;
    wf_.AllStepsOf(d, docSteps_);
    docTasks_ = graph.NumOfTasks();
    const size_t first = steps_.size();
    for (const StepInfo& s : docSteps_)
        recordStep(graph, s);
    // Predecessors once every step of the document has its successors listed.
    for (const StepInfo& s : docSteps_)
        linkPredecessors(graph, s, first);
}

void WorkstepGraph::Build::recordStep(const ADJList& graph, const StepInfo& s) {
    const ADJVertex& vertex = graph.Vertex(s.Vertex);
    StepRecord& record = steps_.emplace_back();
    record.number = graph_.numberOf(s);
    record.level = s.WorkStep;
    record.completes = vertex.SuccessorList().empty();
    record.creates = vertex.PredecessorList().empty();
    record.firstSuccessor = static_cast<uint32_t>(successors_.size());
    size_t near = 0;
    for (int16_t w : vertex.SuccessorList())
        if (inDocument(w)) {
            const StepInfo& to = docSteps_[static_cast<size_t>(w - 1)];
            successors_.push_back({graph_.numberOf(to), to.WorkStep, kNoSuccessor});
            const int ahead = to.WorkStep - record.level;
            if (ahead >= 1 && ahead <= kNearLevels && successors_.back().number >= 1) ++near;
        }
    record.successors = static_cast<uint16_t>(successors_.size() - record.firstSuccessor);
    if (s.WorkStep >= 1 && s.WorkStep <= levels_) {
        ++perLevel_[static_cast<size_t>(s.WorkStep) + 1];
        handOvers_[static_cast<size_t>(s.WorkStep)] += record.successors;
        if (record.number >= 1) toNear_[static_cast<size_t>(s.WorkStep)] += near;
    }
    highest_ = std::max(highest_, record.number);
}

void WorkstepGraph::Build::linkPredecessors(const ADJList& graph, const StepInfo& s, size_t first) {
    StepRecord& record = steps_[first + static_cast<size_t>(s.Vertex - 1)];
    record.firstPredecessor = static_cast<uint32_t>(predecessors_.size());
    for (int16_t w : graph.Vertex(s.Vertex).PredecessorList()) {
        if (!inDocument(w)) continue;
        const StepRecord& from = steps_[first + static_cast<size_t>(w - 1)];
        predecessors_.push_back(
            {from.number, from.level, entryTowards(graph, w, from.firstSuccessor, s.Vertex)});
    }
    record.predecessors = static_cast<uint16_t>(predecessors_.size() - record.firstPredecessor);
}

// The entry of a predecessor's successors that comes to `to`, if it lists that step.
uint32_t WorkstepGraph::Build::entryTowards(const ADJList& graph, int16_t from, uint32_t firstEntry,
                                            int16_t to) const {
    uint32_t at = firstEntry;
    for (int16_t v : graph.Vertex(from).SuccessorList()) {
        if (!inDocument(v)) continue;
        if (v == to) return at;
        ++at;
    }
    return kNoSuccessor;
}

void WorkstepGraph::Build::sizeEdgeTables() {
    // Edges to the next two levels of a graph of few items go to the plain table; the hash takes the
    // rest. A line from the last level but one reaches only the last; from the last, none: the table
    // ends with the one part of the last level but one.
    const size_t parts = levels_ >= 2 ? static_cast<size_t>(levels_ - 1) * kNearLevels - 1 : 0;
    if (const size_t near = side_ * side_ * parts; near != 0 && near <= kNearEdgeTable) {
        graph_.nearSide_ = side_;
        graph_.nearEdges_.assign(near, 0);
    }
    graph_.edgeKeys_.assign(static_cast<size_t>(levels_) + 1, EdgeTable{});
    for (int16_t level : OneTo(levels_)) {
        const auto l = static_cast<size_t>(level);
        graph_.edgeKeys_[l].Reserve(handOvers_[l] - (graph_.nearSide_ != 0 ? toNear_[l] : 0));
    }
    graph_.edges_.reserve(successors_.size());
    successorEdges_.resize(successors_.size(), 0);
}

void WorkstepGraph::Build::sizeNodeTables() {
    const size_t cells = side_ * static_cast<size_t>(levels_);
    if (cells <= kDenseNodeTable) table_.assign(cells, 0);
    // Every item at every level, or every step, bounds the nodes: the index does not grow.
    const size_t bound = std::min(cells, steps_.size());
    graph_.nodeIndex_.Reserve(bound);
    made_.reserve(bound);
    lists_.sources.reserve(successors_.size());
    lists_.predecessors.reserve(predecessors_.size());
}

// Steps are visited by level while their records and links lie by document: each is asked for a
// little ahead of its turn, the record first, then what it points to, then the slots its hand-overs
// will look up.
inline void WorkstepGraph::Build::prefetchAhead(size_t i) const {
    constexpr size_t kAhead = 8;
    if (i + 2 * kAhead < order_.size()) __builtin_prefetch(&steps_[order_[i + 2 * kAhead]]);
    if (i + kAhead < order_.size()) {
        const StepRecord& later = steps_[order_[i + kAhead]];
        __builtin_prefetch(successors_.data() + later.firstSuccessor);
        __builtin_prefetch(predecessors_.data() + later.firstPredecessor);
    }
    if (i + kAhead / 2 < order_.size()) {
        const StepRecord& soon = steps_[order_[i + kAhead / 2]];
        for (uint32_t l = soon.firstSuccessor; l < soon.firstSuccessor + soon.successors; ++l) {
            const StepLink& s = successors_[l];
            if (graph_.nearSlot(soon.number, soon.level, s.number, s.level) == kInHash)
                graph_.edgeTableOf(soon.level).AskFor(edgeKey(soon.number, soon.level, s.number, s.level));
        }
    }
}

// The place of a step's node in the order of making; a node made for it when it has none yet.
inline size_t WorkstepGraph::Build::nodePlace(const StepRecord& step, size_t rowFirst) {
    const int16_t n = step.number;
    if (!table_.empty() && n > 0) {
        uint32_t& slot = table_[static_cast<size_t>(step.level - 1) * side_ + static_cast<size_t>(n)];
        if (slot == 0) {
            made_.push_back(graph_.makeNode(n, step.level));
            slot = static_cast<uint32_t>(made_.size());
        }
        return slot - 1;
    }
    if (const int32_t place = graph_.nodeIndex_.Find(nodeKey(n, step.level)); place != 0)
        return rowFirst + static_cast<size_t>(place - 1);
    made_.push_back(graph_.makeNode(n, step.level));
    return made_.size() - 1;
}

// Counts a step at its node (`at`: the node's place in the order of making) and notes the hand-overs
// it takes part in for the node lists; notes the edge of each of its successors for the steps that
// follow.
inline void WorkstepGraph::Build::addStep(const StepRecord& step, uint32_t at, WorkstepNode& node) {
    const int16_t n = step.number;
    const int16_t level = step.level;
    node.IncNumOfHandledDocs();
    if (step.completes) node.IncNumOfCompletedDocs();
    for (uint32_t i = step.firstSuccessor; i < step.firstSuccessor + step.successors; ++i) {
        const StepLink& s = successors_[i];
        const size_t before = graph_.edges_.size();
        const int32_t k = graph_.GetOrAddEdge(n, level, s.number, s.level);
        successorEdges_[i] = k;
        // The key of an edge holds both ends: a new edge is new to its source's list.
        if (graph_.edges_.size() != before) lists_.sources.push_back(at);
    }
    if (step.creates) node.IncNumOfCreatedDocs();
    for (uint32_t i = step.firstPredecessor; i < step.firstPredecessor + step.predecessors; ++i) {
        const StepLink& p = predecessors_[i];
        // The predecessor's step, when built already, found the edge between the two.
        int32_t k = p.successor != kNoSuccessor ? successorEdges_[p.successor] : 0;
        // A predecessor without a node made no edge: no entry rather than one that names none.
        if (k == 0) k = graph_.FindEdge(p.number, p.level, n, level);
        if (k < 1) continue;
        Edge& edge = graph_.edges_[static_cast<size_t>(k - 1)];
        if (edge.inListed) continue;
        edge.inListed = true;
        lists_.predecessors.push_back({at, k});
    }
}

// Rows fill one after the other: a row's nodes are made together.
void WorkstepGraph::Build::MakeNodesAndEdges() {
    int16_t rowLevel = 0;
    size_t rowFirst = 0;
    graph_.building_ = true;
    for (size_t i = 0; i < order_.size(); ++i) {
        prefetchAhead(i);
        const StepRecord& step = steps_[order_[i]];
        if (step.number == 0) continue;
        if (step.level != rowLevel) {
            rowLevel = step.level;
            rowFirst = made_.size();
            graph_.warmNearEdges(rowLevel);
        }
        const size_t at = nodePlace(step, rowFirst);
        addStep(step, static_cast<uint32_t>(at), *made_[at]);
    }
    graph_.building_ = false;
}

// Each node's lists at their final size, filled once: edges by number for the successors, as the
// build made them, and the predecessors in the order the build met them.
void WorkstepGraph::Build::FillNodeLists() {
    std::vector<uint32_t> counts(2 * made_.size(), 0);
    for (uint32_t at : lists_.sources)
        ++counts[2 * at];
    for (const auto& [at, k] : lists_.predecessors)
        ++counts[2 * at + 1];
    for (size_t at = 0; at < made_.size(); ++at) {
        made_[at]->Successors().Reserve(static_cast<int>(counts[2 * at]));
        made_[at]->Predecessors().Reserve(static_cast<int>(counts[2 * at + 1]));
    }
    for (size_t i = 0; i < lists_.sources.size(); ++i)
        made_[lists_.sources[i]]->Successors().Add(static_cast<int32_t>(i) + 1);
    for (const auto& [at, k] : lists_.predecessors)
        made_[at]->Predecessors().Add(k);
}

void WorkstepGraph::forgetGraph() {
    edges_.clear();
    edgeBlocks_.clear();
    edgeKeys_.assign(1, EdgeTable{});
    nearEdges_.clear();
    nearSide_ = 0;
    nodeIndex_.Clear();
    levels_.clear();
    nodeBlocks_.clear();
    markedIcons_.clear();
    partialDrawing_ = false;
    SetAvailableEdges(std::make_shared<Collection<std::shared_ptr<WFEdge>>>());
    SetAvailableAgents(std::make_shared<Collection<std::shared_ptr<WFNode>>>());
    SetSelectedAgents(nullptr);
    SetSelectedEdges(std::make_shared<Collection<std::shared_ptr<WFEdge>>>());
}

void WorkstepGraph::tellHandOvers() {
    for (size_t i = 0; i < edges_.size(); ++i)
        for (int16_t told = 1; told < edges_[i].handled; ++told)
            edgeAt(i).IncNumOfHandledDocs();
}

void WorkstepGraph::fitAndListEdges() {
    // The lists were sized for the hand-overs, or grew by doubling; the graph is held a long time
    // at what it has now.
    edges_.shrink_to_fit();
    nodeIndex_.Fit();
    for (EdgeTable& keys : edgeKeys_)
        keys.Fit();
    const EdgeListPtr all = AvailableEdges();
    all->Reserve(static_cast<int>(edges_.size()));
    for (size_t i = 0; i < edges_.size(); ++i)
        all->Add(sharedEdge(i));
}

void WorkstepGraph::Initialize(int16_t nNewMode) {
    forgetGraph();
    const Workflow* wf = TheWorkflow();
    SetMode(nNewMode);
    SetHideUnselected(false);
    if (!wf) return;
    const int16_t m = wf->MaxNumOfSteps();
    if (m <= 0) return;
    levels_.resize(static_cast<size_t>(m));
    Build build(*this, *wf, m);
    build.RecordSteps();
    build.OrderByLevel();
    build.SizeTables();
    build.MakeNodesAndEdges();
    tellHandOvers();
    fitAndListEdges();
    build.FillNodeLists();
}

// ---- Layout and drawing -----------------------------------------------------------------------------

// One drawing of the graph: the rows from the top left, each node with the lines it starts; the
// lines' ends wait until every node stands.
class WorkstepGraph::Drawing {
  public:
    Drawing(WorkstepGraph& graph, GraphDrawing& engine, const Workflow& wf)
        : graph_(graph), engine_(engine), wf_(wf), items_(Entity::OfViewMode(graph.Mode())),
          hide_(graph.HideUnselected()), selectedNodes_(graph.SelectedAgents()),
          selectedEdges_(graph.SelectedEdges()), ends_(graph.edges_.size() + 1) {}

    void DrawRows() {
        for (int16_t level : OneTo(graph_.NumOfLevels())) {
            for (const auto& node : graph_.levels_[static_cast<size_t>(level - 1)])
                drawNode(*node, level);
            nextRow();
        }
    }
    /// Line ends are set in element order: set as each destination was placed, every end reached a
    /// line and its two heads long out of the caches.
    void SetLineEnds() {
        for (size_t i = 1; i < ends_.size(); ++i)
            if (ends_[i].set) engine_.DrawEdgeTo(static_cast<int32_t>(i), ends_[i].x, ends_[i].y);
    }
    void LeaveOutLinesToRefused();

  private:
    struct End {
        int32_t x = 0, y = 0;
        bool set = false;
    };
    static constexpr int32_t kStartX = 100;

    bool known(int32_t k) const { return k >= 1 && static_cast<size_t>(k) <= graph_.edges_.size(); }
    bool shown(int32_t k) const {
        return !hide_ || (selectedEdges_ && selectedEdges_->Contains(QString::number(k)));
    }
    const QString& countText(int16_t count);
    void drawNode(WorkstepNode& node, int16_t level);
    void refuse(WorkstepNode& node);
    void startLines(WorkstepNode& node);
    void noteLineEnds(WorkstepNode& node);
    void nextColumn() {
        if (right_ + graph_.dist_.DistMinLeft < x_ + graph_.dist_.DistLeft)
            x_ += graph_.dist_.DistLeft;
        else
            x_ = right_ + graph_.dist_.DistMinLeft;
    }
    void nextRow() {
        x_ = kStartX;
        if (bottom_ + graph_.dist_.DistMinTop < y_ + graph_.dist_.DistTop)
            y_ += graph_.dist_.DistTop;
        else
            y_ = bottom_ + graph_.dist_.DistMinTop;
    }

    WorkstepGraph& graph_;
    GraphDrawing& engine_;
    const Workflow& wf_;
    const Entity items_;
    const bool hide_;
    const NodeListPtr selectedNodes_;
    const EdgeListPtr selectedEdges_;
    // Most edges carry one of a few small counts: their captions share one text each.
    std::vector<QString> counts_;
    QString largeCount_;
    int32_t x_ = kStartX, y_ = 100;
    int32_t right_ = 0, bottom_ = 0, cx_ = 0, cy_ = 0;
    // Nodes the engine refused once it was full; every later shown node is one of them.
    std::vector<const WFNode*> refused_;
    int32_t edgesLeftOut_ = 0;
    // Line ends by element.
    Big<End> ends_;
};

const QString& WorkstepGraph::Drawing::countText(int16_t count) {
    if (count < 0 || count >= 1024) return largeCount_ = QString::number(count);
    if (counts_.size() <= static_cast<size_t>(count)) counts_.resize(static_cast<size_t>(count) + 1);
    QString& text = counts_[static_cast<size_t>(count)];
    if (text.isEmpty()) text = QString::number(count);
    return text;
}

void WorkstepGraph::Drawing::drawNode(WorkstepNode& node, int16_t level) {
    const int16_t n = node.Agent();
    if (hide_ && !(selectedNodes_ && selectedNodes_->Contains(NodeKeyOf(n, level)))) {
        graph_.partialDrawing_ = true;
        return;
    }
    if (engine_.AtNodeLimit()) return refuse(node);
    const QString info = QString::number(node.NumOfCreatedDocs()) + u'/' +
                         QString::number(node.NumOfHandledDocs()) + u'/' +
                         QString::number(node.NumOfCompletedDocs());
    node.SetControlIndex(engine_.DrawNewNode(x_, y_, NodeKeyOf(n, node.WorkStep()),
                                             items_.ShownName(items_.GetName(wf_, n)), info,
                                             graph_.base_->IconNumberOf(node), right_, bottom_, cx_, cy_));
    startLines(node);
    noteLineEnds(node);
    nextColumn();
}

void WorkstepGraph::Drawing::refuse(WorkstepNode& node) {
    // The engine counts the node; its outgoing lines would start nowhere.
    engine_.DrawNewNode(x_, y_, QString(), QString(), QString(), 0, right_, bottom_, cx_, cy_);
    refused_.push_back(&node);
    graph_.partialDrawing_ = true;
    for (int32_t k : node.Successors())
        if (known(k) && shown(k)) ++edgesLeftOut_;
}

void WorkstepGraph::Drawing::startLines(WorkstepNode& node) {
    for (int32_t k : node.Successors()) {
        if (!known(k)) continue;
        if (!shown(k)) {
            graph_.partialDrawing_ = true;
            continue;
        }
        Edge& edge = graph_.edges_[static_cast<size_t>(k - 1)];
        edge.drawn = engine_.DrawNewEdge(cx_, cy_, cx_, cy_, countText(edge.handled));
    }
}

void WorkstepGraph::Drawing::noteLineEnds(WorkstepNode& node) {
    for (int32_t k : node.Predecessors()) {
        // Only a line its source drew in this drawing gets its end here.
        if (!known(k)) continue;
        const int32_t drawn = graph_.edges_[static_cast<size_t>(k - 1)].drawn;
        if (drawn == 0 || !shown(k)) continue;
        if (static_cast<size_t>(drawn) < ends_.size())
            ends_[static_cast<size_t>(drawn)] = {cx_, cy_, true};
        else // an engine not cleared before numbers beyond this drawing's lines
            engine_.DrawEdgeTo(drawn, cx_, cy_);
    }
}

// A line towards a refused node would end at its source: it goes, and is counted.
void WorkstepGraph::Drawing::LeaveOutLinesToRefused() {
    if (refused_.empty()) return;
    std::sort(refused_.begin(), refused_.end());
    for (size_t i = 0; i < graph_.edges_.size(); ++i) {
        Edge& e = graph_.edges_[i];
        if (e.drawn == 0) continue;
        const WorkstepEdge& edge = graph_.edgeAt(i);
        const std::shared_ptr<WorkstepNode> dest = graph_.NodeAt(edge.DestAgent(), edge.DestWorkStep());
        if (dest &&
            std::binary_search(refused_.begin(), refused_.end(), static_cast<const WFNode*>(dest.get()))) {
            engine_.HideEdge(e.drawn);
            e.drawn = 0;
            ++edgesLeftOut_;
        }
    }
    engine_.LeaveOutEdges(edgesLeftOut_);
}

void WorkstepGraph::forgetElements() {
    // Indexes of an earlier drawing name other elements, or none, once the view cleared it.
    for (const auto& row : levels_)
        for (const auto& node : row)
            node->SetControlIndex(0);
    for (size_t i = 0; i < edges_.size(); ++i)
        if (edges_[i].drawn != 0) {
            edgeAt(i).SetControlIndex(0);
            edges_[i].drawn = 0;
        }
}

void WorkstepGraph::tellElements() {
    // The edges learn their elements in number order: far fewer scattered writes than one per line.
    for (size_t i = 0; i < edges_.size(); ++i)
        if (edges_[i].drawn != 0) edgeAt(i).SetControlIndex(edges_[i].drawn);
}

void WorkstepGraph::Draw(GraphDrawing& MyDraw) {
    lastEngine_ = MyDraw.weak_from_this();
    forgetElements();
    partialDrawing_ = false;
    const Workflow* wf = TheWorkflow();
    if (!wf) return;
    Drawing drawing(*this, MyDraw, *wf);
    drawing.DrawRows();
    drawing.SetLineEnds();
    drawing.LeaveOutLinesToRefused();
    tellElements();
    MyDraw.ReportLeftOut();
}

void WorkstepGraph::redraw(GraphDrawing& MyDraw) {
    MyDraw.ClearDrawing();
    Draw(MyDraw);
    applyMarks(MyDraw);
}

void WorkstepGraph::applyMarks(GraphDrawing& MyDraw) {
    if (EdgeListPtr edges = SelectedEdges())
        for (const auto& edge : *edges)
            if (edge) MyDraw.DrawEdge(edge->ControlIndex(), -1, -1, -1, -1, MarkColor);
    for (const auto& node : markedIcons_)
        MyDraw.MarkNode(node->ControlIndex(), base_->IconNumberOf(*node));
}

bool WorkstepGraph::selectionUndrawn() const {
    if (NodeListPtr nodes = SelectedAgents())
        for (const auto& node : *nodes)
            if (node && node->ControlIndex() == 0) return true;
    if (EdgeListPtr edges = SelectedEdges())
        for (const auto& edge : *edges)
            if (edge && edge->ControlIndex() == 0) return true;
    return false;
}

// ---- Common members ---------------------------------------------------------------------------------

std::shared_ptr<WFNode> WorkstepGraph::GetNode(const QString& sNode) {
    const qsizetype bar = sNode.indexOf(u'|');
    if (bar < 0) return nullptr;
    const QString numberText = sNode.left(bar);
    bool ok = false;
    const short number = numberText.toShort(&ok);
    // Rows file their nodes under the plain decimal text of the number.
    if (!ok || QString::number(number) != numberText) return nullptr;
    const std::optional<int16_t> level = RoundToInt16(LenientNumber(sNode.mid(bar + 1)));
    return level ? NodeAt(number, *level) : nullptr;
}

void WorkstepGraph::NodeDragOver(GraphDrawing& MyDraw, int32_t X, int32_t Y, const QString& sNodeKey,
                                 std::shared_ptr<WFNode>) {
    base_->NodeDragOver(MyDraw, X, Y, QString(), GetNode(sNodeKey));
}

void WorkstepGraph::Hide(GraphDrawing& MyDraw) {
    SetHideUnselected(true);
    // A drawing made with the filter on has no element for what became selected since.
    if (partialDrawing_ && selectionUndrawn()) redraw(MyDraw);
    const NodeListPtr nodes = SelectedAgents();
    for (int16_t level : OneTo(NumOfLevels()))
        for (const auto& node : levels_[static_cast<size_t>(level - 1)]) {
            if (nodes && nodes->Contains(NodeKeyOf(node->Agent(), level)))
                MyDraw.ShowNode(node->ControlIndex());
            else
                MyDraw.HideNode(node->ControlIndex());
        }
    const EdgeListPtr all = AvailableEdges();
    const EdgeListPtr edges = SelectedEdges();
    const int count = all ? all->Count() : 0;
    for (int i = 1; i <= count; ++i) {
        std::shared_ptr<WFEdge> edge = GetEdge(i);
        if (!edge) continue;
        if (edges && edges->Contains(QString::number(i)))
            MyDraw.ShowEdge(edge->ControlIndex());
        else
            MyDraw.HideEdge(edge->ControlIndex());
    }
}

void WorkstepGraph::Show(GraphDrawing& MyDraw) {
    SetHideUnselected(false);
    // What a drawing with the filter on left out has no element to show: draw it all.
    if (partialDrawing_) return redraw(MyDraw);
    for (const auto& row : levels_)
        for (const auto& node : row)
            MyDraw.ShowNode(node->ControlIndex());
    const EdgeListPtr all = AvailableEdges();
    const int count = all ? all->Count() : 0;
    for (int i = 1; i <= count; ++i)
        if (std::shared_ptr<WFEdge> edge = GetEdge(i)) MyDraw.ShowEdge(edge->ControlIndex());
}

void WorkstepGraph::UnmarkAll(GraphDrawing& MyDraw) {
    base_->UnmarkAll(MyDraw);
    markedIcons_.clear();
}
