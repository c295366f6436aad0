#include "graphs/WorkstepGraph.h"

#include "graphs/Edges.h"
#include "graphs/GraphDrawing.h"
#include "model/ADJList.h"
#include "model/Entity.h"
#include "model/OneTo.h"
#include "model/StringHelpers.h"
#include "model/Workflow.h"

#include <algorithm>
#include <cstddef>
#include <new>
#include <utility>

// Edges come by the hundred thousand: side by side in blocks rather than an allocation and a
// control block each. An edge shares its block's ownership; a block's edges go together, in number
// order, once nothing holds any of them.
struct WorkstepGraph::EdgeBlock {
    static constexpr size_t kSize = 1024;
    EdgeBlock() : raw(new std::byte[kSize * sizeof(WorkstepEdge)]) {}
    ~EdgeBlock() {
        for (size_t i = 0; i < used; ++i)
            at(i).~WorkstepEdge();
    }
    EdgeBlock(const EdgeBlock&) = delete;
    EdgeBlock& operator=(const EdgeBlock&) = delete;
    std::byte* slot(size_t i) { return raw.get() + i * sizeof(WorkstepEdge); }
    WorkstepEdge& at(size_t i) { return *std::launder(reinterpret_cast<WorkstepEdge*>(slot(i))); }

    size_t used = 0;
    std::unique_ptr<std::byte[]> raw;
};
static_assert(alignof(WorkstepEdge) <= __STDCPP_DEFAULT_NEW_ALIGNMENT__, "edges lie in byte arrays");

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
    nodeIndex_.clear();
    edgeKeys_.Clear();
    TracePrint('T', "WorkstepGraph");
}

const std::vector<std::shared_ptr<WorkstepNode>>& WorkstepGraph::Row(int16_t level) const {
    static const std::vector<std::shared_ptr<WorkstepNode>> none;
    return level >= 1 && level <= NumOfLevels() ? levels_[static_cast<size_t>(level - 1)] : none;
}

std::shared_ptr<WorkstepNode> WorkstepGraph::NodeAt(int16_t number, int16_t level) const {
    auto it = nodeIndex_.find(nodeKey(number, level));
    return it == nodeIndex_.end() ? nullptr : it->second;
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
    const int32_t k = edgeKeys_.Find(edgeKey(nSource, nSourceStep, nDest, nDestStep));
    return k == 0 ? -1 : k;
}

WorkstepEdge& WorkstepGraph::edgeAt(size_t i) const {
    return edgeBlocks_[i / EdgeBlock::kSize]->at(i % EdgeBlock::kSize);
}

std::shared_ptr<WorkstepEdge> WorkstepGraph::sharedEdge(size_t i) const {
    return {edgeBlocks_[i / EdgeBlock::kSize], &edgeAt(i)};
}

int32_t WorkstepGraph::GetOrAddEdge(int16_t nSource, int16_t nSourceStep, int16_t nDest, int16_t nDestStep) {
    int32_t& k = edgeKeys_.Slot(edgeKey(nSource, nSourceStep, nDest, nDestStep));
    if (k == 0) {
        const size_t i = edges_.size();
        if (edgeBlocks_.size() <= i / EdgeBlock::kSize) edgeBlocks_.push_back(std::make_shared<EdgeBlock>());
        EdgeBlock& block = *edgeBlocks_.back();
        auto* edge = new (block.slot(block.used)) WorkstepEdge();
        ++block.used;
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

namespace {
void FitList(EdgeNumbers& list) {
    EdgeNumbers fitted;
    fitted.Reserve(list.Count());
    for (int32_t k : list)
        fitted.Add(k);
    list = std::move(fitted);
}
} // namespace

WorkstepNode* WorkstepGraph::makeNode(int16_t n, int16_t level) {
    auto node = std::make_shared<WorkstepNode>();
    node->SetAgent(n);
    node->SetWorkStep(level);
    levels_[static_cast<size_t>(level - 1)].push_back(node);
    AvailableAgents()->Add(node, NodeKeyOf(n, level));
    nodeIndex_.emplace(nodeKey(n, level), node);
    return node.get();
}

void WorkstepGraph::addStep(const StepInfo& step, WorkstepNode& node, const StepInfo* docSteps,
                            const ADJList& graph) {
    const int16_t n = node.Agent();
    const int16_t level = step.WorkStep;
    node.IncNumOfHandledDocs();

    const int16_t count = graph.NumOfTasks();
    const ADJVertex& vertex = graph.Vertex(step.Vertex);
    if (vertex.SuccessorList().empty()) node.IncNumOfCompletedDocs();
    for (int16_t w : vertex.SuccessorList()) {
        if (w < 1 || w > count) continue;
        const StepInfo& s = docSteps[w - 1];
        const int16_t sn = numberOf(s);
        const size_t before = edges_.size();
        const int32_t k = GetOrAddEdge(n, level, sn, s.WorkStep);
        // The key of an edge holds both ends: a new edge is new to its source's list.
        if (edges_.size() != before) node.Successors().Add(k);
    }
    if (vertex.PredecessorList().empty()) node.IncNumOfCreatedDocs();
    for (int16_t w : vertex.PredecessorList()) {
        if (w < 1 || w > count) continue;
        const StepInfo& p = docSteps[w - 1];
        const int16_t pn = numberOf(p);
        // A predecessor without a node made no edge: no entry rather than one that names none.
        const int32_t k = FindEdge(pn, p.WorkStep, n, level);
        if (k < 1) continue;
        Edge& edge = edges_[static_cast<size_t>(k - 1)];
        if (edge.inListed) continue;
        edge.inListed = true;
        node.Predecessors().Add(k);
    }
}

void WorkstepGraph::Initialize(int16_t nNewMode) {
    edges_.clear();
    edgeBlocks_.clear();
    edgeKeys_.Clear();
    nodeIndex_.clear();
    levels_.clear();
    markedIcons_.clear();
    partialDrawing_ = false;
    SetAvailableEdges(std::make_shared<Collection<std::shared_ptr<WFEdge>>>());
    SetAvailableAgents(std::make_shared<Collection<std::shared_ptr<WFNode>>>());
    SetSelectedAgents(nullptr);
    SetSelectedEdges(std::make_shared<Collection<std::shared_ptr<WFEdge>>>());
    const Workflow* wf = TheWorkflow();
    SetMode(nNewMode);
    SetHideUnselected(false);
    if (!wf) return;
    const int16_t m = wf->MaxNumOfSteps();
    if (m <= 0) return;
    levels_.resize(static_cast<size_t>(m));

    // Every selected document's steps in one list, then their order by level: rows fill level by
    // level, within a level by document and vertex, without walking a document once per level.
    std::vector<StepInfo> steps;
    std::vector<StepInfo> docSteps;
    std::vector<int16_t> docOf;
    std::vector<size_t> docFirst(static_cast<size_t>(wf->NumOfDocs()) + 1, 0);
    std::vector<uint32_t> perLevel(static_cast<size_t>(m) + 2, 0);
    int16_t highest = 0;
    // The lists take their final size at once rather than doubling up to it: the steps are counted
    // first, and the hand-overs bound the edges.
    size_t stepCount = 0, handOvers = 0;
    for (int16_t d : OneTo(wf->NumOfDocs())) {
        if (!wf->DocSelected(d) || !wf->Document(d)->UpdatedBy) continue;
        const ADJList& graph = *wf->Document(d)->UpdatedBy;
        stepCount += static_cast<size_t>(graph.NumOfTasks());
        for (int16_t v : OneTo(graph.NumOfTasks()))
            handOvers += static_cast<size_t>(graph.Vertex(v).SuccessorList().size());
    }
    steps.reserve(stepCount);
    docOf.reserve(stepCount);
    edgeKeys_.Reserve(handOvers);
    edges_.reserve(handOvers);
    for (int16_t d : OneTo(wf->NumOfDocs())) {
        if (!wf->DocSelected(d) || !wf->Document(d)->UpdatedBy) continue;
        wf->AllStepsOf(d, docSteps);
        docFirst[static_cast<size_t>(d)] = steps.size();
        for (const StepInfo& s : docSteps) {
            steps.push_back(s);
            docOf.push_back(d);
            if (s.WorkStep >= 1 && s.WorkStep <= m) ++perLevel[static_cast<size_t>(s.WorkStep) + 1];
            highest = std::max(highest, numberOf(s));
        }
    }
    for (size_t i = 1; i < perLevel.size(); ++i)
        perLevel[i] += perLevel[i - 1];
    std::vector<uint32_t> order(perLevel.back());
    for (uint32_t f = 0; f < steps.size(); ++f)
        if (const int16_t l = steps[f].WorkStep; l >= 1 && l <= m)
            order[perLevel[static_cast<size_t>(l)]++] = f;

    // Nodes by level and number in a plain table where it stays small; a step finds its node there
    // instead of in the hash of keys.
    const size_t side = static_cast<size_t>(highest) + 1;
    std::vector<WorkstepNode*> table;
    if (side * static_cast<size_t>(m) <= kDenseNodeTable)
        table.assign(side * static_cast<size_t>(m), nullptr);
    building_ = true;
    for (uint32_t f : order) {
        const StepInfo& step = steps[f];
        const int16_t n = numberOf(step);
        if (n == 0) continue;
        WorkstepNode* node = nullptr;
        if (!table.empty() && n > 0) {
            WorkstepNode*& slot =
                table[static_cast<size_t>(step.WorkStep - 1) * side + static_cast<size_t>(n)];
            if (!slot) slot = makeNode(n, step.WorkStep);
            node = slot;
        } else {
            auto it = nodeIndex_.find(nodeKey(n, step.WorkStep));
            node = it != nodeIndex_.end() ? it->second.get() : makeNode(n, step.WorkStep);
        }
        const int16_t d = docOf[f];
        addStep(step, *node, &steps[docFirst[static_cast<size_t>(d)]], *wf->Document(d)->UpdatedBy);
    }
    building_ = false;
    for (size_t i = 0; i < edges_.size(); ++i)
        for (int16_t told = 1; told < edges_[i].handled; ++told)
            edgeAt(i).IncNumOfHandledDocs();

    // The lists were sized for the hand-overs, or grew by doubling; the graph is held a long time
    // at what it has now.
    edges_.shrink_to_fit();
    edgeKeys_.Fit();
    const EdgeListPtr all = AvailableEdges();
    all->Reserve(static_cast<int>(edges_.size()));
    for (size_t i = 0; i < edges_.size(); ++i)
        all->Add(sharedEdge(i));
    for (const auto& row : levels_) {
        for (const auto& node : row) {
            FitList(node->Successors());
            FitList(node->Predecessors());
        }
    }
}

// ---- Layout and drawing -----------------------------------------------------------------------------

void WorkstepGraph::Draw(GraphDrawing& MyDraw) {
    lastEngine_ = MyDraw.weak_from_this();
    // Indexes of an earlier drawing name other elements, or none, once the view cleared it.
    for (const auto& row : levels_)
        for (const auto& node : row)
            node->SetControlIndex(0);
    for (size_t i = 0; i < edges_.size(); ++i)
        if (edges_[i].drawn != 0) {
            edgeAt(i).SetControlIndex(0);
            edges_[i].drawn = 0;
        }
    partialDrawing_ = false;
    const Workflow* wf = TheWorkflow();
    if (!wf) return;

    const Entity items = Entity::OfViewMode(Mode());
    const bool hide = HideUnselected();
    const NodeListPtr selectedNodes = SelectedAgents();
    const EdgeListPtr selectedEdges = SelectedEdges();
    const auto edgeShown = [&](int32_t k) {
        return !hide || (selectedEdges && selectedEdges->Contains(QString::number(k)));
    };
    // Most edges carry one of a few small counts: their captions share one text each.
    std::vector<QString> counts;
    QString largeCount;
    const auto countText = [&](int16_t count) -> const QString& {
        if (count < 0 || count >= 1024) return largeCount = QString::number(count);
        if (counts.size() <= static_cast<size_t>(count)) counts.resize(static_cast<size_t>(count) + 1);
        QString& text = counts[static_cast<size_t>(count)];
        if (text.isEmpty()) text = QString::number(count);
        return text;
    };
    const auto known = [this](int32_t k) { return k >= 1 && static_cast<size_t>(k) <= edges_.size(); };
    constexpr int32_t startX = 100;
    int32_t X = startX, Y = 100;
    int32_t right = 0, bottom = 0, cx = 0, cy = 0;
    // Nodes the engine refused once it was full; every later shown node is one of them.
    std::vector<const WFNode*> refused;
    int32_t edgesLeftOut = 0;
    for (int16_t level : OneTo(NumOfLevels())) {
        for (const auto& node : levels_[static_cast<size_t>(level - 1)]) {
            const int16_t n = node->Agent();
            if (hide && !(selectedNodes && selectedNodes->Contains(NodeKeyOf(n, level)))) {
                partialDrawing_ = true;
                continue;
            }
            if (MyDraw.AtNodeLimit()) {
                // The engine counts the node; its outgoing lines would start nowhere.
                MyDraw.DrawNewNode(X, Y, QString(), QString(), QString(), 0, right, bottom, cx, cy);
                refused.push_back(node.get());
                partialDrawing_ = true;
                for (int32_t k : node->Successors())
                    if (known(k) && edgeShown(k)) ++edgesLeftOut;
                continue;
            }
            const QString info = QString::number(node->NumOfCreatedDocs()) + u'/' +
                                 QString::number(node->NumOfHandledDocs()) + u'/' +
                                 QString::number(node->NumOfCompletedDocs());
            node->SetControlIndex(MyDraw.DrawNewNode(X, Y, NodeKeyOf(n, node->WorkStep()),
                                                     items.GetName(*wf, n), info, base_->IconNumberOf(*node),
                                                     right, bottom, cx, cy));
            for (int32_t k : node->Successors()) {
                if (!known(k)) continue;
                if (!edgeShown(k)) {
                    partialDrawing_ = true;
                    continue;
                }
                const auto i = static_cast<size_t>(k - 1);
                edges_[i].drawn = MyDraw.DrawNewEdge(cx, cy, cx, cy, countText(edges_[i].handled));
            }
            for (int32_t k : node->Predecessors()) {
                // Only a line its source drew in this drawing gets its end here.
                if (known(k) && edges_[static_cast<size_t>(k - 1)].drawn != 0 && edgeShown(k))
                    MyDraw.DrawEdgeTo(edges_[static_cast<size_t>(k - 1)].drawn, cx, cy);
            }
            if (right + dist_.DistMinLeft < X + dist_.DistLeft)
                X += dist_.DistLeft;
            else
                X = right + dist_.DistMinLeft;
        }
        X = startX;
        if (bottom + dist_.DistMinTop < Y + dist_.DistTop)
            Y += dist_.DistTop;
        else
            Y = bottom + dist_.DistMinTop;
    }
    if (!refused.empty()) {
        // A line towards a refused node would end at its source: it goes, and is counted.
        std::sort(refused.begin(), refused.end());
        for (size_t i = 0; i < edges_.size(); ++i) {
            Edge& e = edges_[i];
            if (e.drawn == 0) continue;
            const WorkstepEdge& edge = edgeAt(i);
            const std::shared_ptr<WorkstepNode> dest = NodeAt(edge.DestAgent(), edge.DestWorkStep());
            if (dest &&
                std::binary_search(refused.begin(), refused.end(), static_cast<const WFNode*>(dest.get()))) {
                MyDraw.HideEdge(e.drawn);
                e.drawn = 0;
                ++edgesLeftOut;
            }
        }
        MyDraw.LeaveOutEdges(edgesLeftOut);
    }
    // The edges learn their elements in number order: far fewer scattered writes than one per line.
    for (size_t i = 0; i < edges_.size(); ++i)
        if (edges_[i].drawn != 0) edgeAt(i).SetControlIndex(edges_[i].drawn);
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
