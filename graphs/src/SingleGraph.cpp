#include "graphs/SingleGraph.h"

#include "graphs/Edges.h"
#include "graphs/GraphDrawing.h"
#include "graphs/GraphMainWindow.h"
#include "graphs/Nodes.h"
#include "model/OneTo.h"
#include "model/Workflow.h"

namespace {
// Status bar text at the end of an animation.
constexpr int kAnimationStopText = 4012;
constexpr int kAnimationPauseText = 4013;
} // namespace

SingleGraph::SingleGraph() : NodeArrayGraph("SingleGraph", 800) {}

std::shared_ptr<WFEdge> SingleGraph::MakeEdge() const {
    if (!edgeBlock_ || edgeBlock_->Full()) edgeBlock_ = std::make_shared<ObjectBlock<SingleEdge>>();
    edgeBlock_->Make();
    return ObjectBlock<SingleEdge>::Share<WFEdge>(edgeBlock_, edgeBlock_->used - 1);
}

void SingleGraph::Initialize(int16_t nNewMode) {
    const Workflow* wf = TheWorkflow();
    SetMode(nNewMode);
    const int16_t items = wf ? ItemCount(*wf) : int16_t(0);
    ResetGraph(items);
    edgeBlock_.reset(); // a build's edges in blocks of their own
    if (!wf) return;

    // The hand-overs bound the edges: the lists take that room at once.
    size_t handOvers = 0;
    for (int16_t d : OneTo(wf->NumOfDocs())) {
        const DocumentInfo* doc = wf->Document(d);
        if (!doc || !doc->UpdatedBy || !doc->Selected) continue;
        const ADJList& graph = *doc->UpdatedBy;
        for (int16_t v : OneTo(graph.NumOfTasks()))
            handOvers += static_cast<size_t>(graph.Vertex(v).SuccessorList().size());
    }
    ReserveEdges(handOvers);

    const NodeListPtr available = AvailableAgents();
    // Per edge: whether its destination lists it among its predecessors yet; those it lists, in order.
    std::vector<char> inList;
    std::vector<int32_t> incoming;
    std::vector<StepInfo> steps;
    std::vector<WFNode*> nodeOfStep;
    for (int16_t d : OneTo(wf->NumOfDocs())) {
        const DocumentInfo* doc = wf->Document(d);
        if (!doc || !doc->UpdatedBy || !doc->Selected) continue;
        const ADJList& graph = *doc->UpdatedBy;
        wf->AllStepsOf(d, steps);
        nodeOfStep.assign(steps.size(), nullptr);
        // The hand-overs probe the edge table at random: their slots are asked for together first,
        // so that the misses overlap instead of coming one after the other.
        for (const StepInfo& step : steps) {
            const int16_t k = ItemOf(step);
            if (k < 1 || k > items) continue;
            for (int16_t v : graph.Vertex(step.Vertex).SuccessorList())
                AskForEdge(k, ItemOf(steps[static_cast<size_t>(v - 1)]));
        }
        // Every hand-over of the document gets its edge before any step looks for its incoming
        // edges, so a step listed before its predecessor still finds the edge.
        for (size_t i = 0; i < steps.size(); ++i) {
            const int16_t k = ItemOf(steps[i]);
            if (k < 1 || k > items) continue;
            WFNode* node = NodeOf(k);
            if (!node) {
                auto made = std::make_shared<SingleNode>();
                made->SetAgent(k);
                available->Add(made, ItemKey(k));
                node = &AddNode(std::move(made));
            }
            nodeOfStep[i] = node;
            node->IncNumOfHandledDocs();
            const VertexList& next = graph.Vertex(steps[i].Vertex).SuccessorList();
            if (next.empty()) node->IncNumOfCompletedDocs();
            for (int16_t v : next) {
                const int16_t m = ItemOf(steps[static_cast<size_t>(v - 1)]);
                if (m < 1 || m > items) continue;
                CountHandOver(GetOrAddEdge(k, m));
            }
        }
        for (size_t i = 0; i < steps.size(); ++i) {
            WFNode* node = nodeOfStep[i];
            if (!node) continue;
            const VertexList& previous = graph.Vertex(steps[i].Vertex).PredecessorList();
            if (previous.empty()) node->IncNumOfCreatedDocs();
            for (int16_t v : previous) {
                const int16_t p = ItemOf(steps[static_cast<size_t>(v - 1)]);
                const int32_t e = FindEdge(p, node->Agent());
                if (e <= 0) continue;
                if (inList.size() < static_cast<size_t>(e)) inList.resize(static_cast<size_t>(e), 0);
                if (inList[static_cast<size_t>(e - 1)]) continue;
                inList[static_cast<size_t>(e - 1)] = 1;
                incoming.push_back(e);
            }
        }
    }
    TellHandOvers();
    fileEdges(incoming);
}

void SingleGraph::fileEdges(const std::vector<int32_t>& incoming) {
    // A node lists each edge it begins in the order the edges were made, and those it ends in the
    // order the build came to them. Each list takes its final size first:
    // filled edge by edge, the lists of a large graph grew by doubling hundreds of thousands of times.
    std::vector<int> out(Nodes().size() + 1, 0), in(Nodes().size() + 1, 0);
    for (int32_t e = 1; e <= EdgeCount(); ++e)
        ++out[static_cast<size_t>(NodePosition(EdgeFrom(e)))];
    for (int32_t e : incoming)
        ++in[static_cast<size_t>(NodePosition(EdgeTo(e)))];
    // An edge per pair of ends, listed once at each end: no neighbour comes twice in a list, and
    // the index by neighbour is built when somebody first asks it.
    for (size_t i = 0; i < Nodes().size(); ++i) {
        Nodes()[i]->Successors().ReserveNewNumbers(out[i + 1]);
        Nodes()[i]->Predecessors().ReserveNewNumbers(in[i + 1]);
    }
    for (int32_t e = 1; e <= EdgeCount(); ++e)
        NodeOf(EdgeFrom(e))->Successors().AddUnderNewNumber(e, EdgeTo(e));
    for (int32_t e : incoming)
        NodeOf(EdgeTo(e))->Predecessors().AddUnderNewNumber(e, EdgeFrom(e));
}

void SingleGraph::DrawEdgesOf(GraphDrawing& MyDraw, int16_t position, const EdgeNumbers& list, bool outgoing,
                              int32_t ax, int32_t ay) {
    for (int32_t e : list) {
        if (e < 1 || e > EdgeCount()) continue;
        const int16_t other = outgoing ? EdgeTo(e) : EdgeFrom(e);
        if (!EdgeShown(e, other)) {
            LeftOut();
            continue;
        }
        if (const int32_t control = EdgeControl(e)) {
            // The other end came first and made the line: move this end. A hand-over to the same
            // node has its line already from its other list.
            if (position > NodePosition(other)) {
                if (outgoing)
                    MyDraw.DrawEdgeFrom(control, ax, ay);
                else
                    MyDraw.DrawEdgeTo(control, ax, ay);
            }
            continue;
        }
        NoteEdgeControl(e, MyDraw.DrawNewEdge(ax, ay, ax, ay, NumberText(EdgeHandOvers(e))));
    }
}

void SingleGraph::Draw(GraphDrawing& MyDraw) {
    BeginDrawing();
    const auto count = static_cast<int16_t>(Nodes().size());
    if (count == 0) return;
    // Nodes and edges are numbered and stacked apart, so all nodes may come first.
    std::vector<Anchor> anchors(static_cast<size_t>(count) + 1);
    int32_t x = 0, y = 0;
    LayoutStart(count, Dist(), 100, x, y);
    for (int16_t position : OneTo(count)) {
        WFNode& node = *Nodes()[static_cast<size_t>(position - 1)];
        if (!NodeShown(node)) {
            // The next shown node takes the slot.
            LeftOut();
            continue;
        }
        int32_t right = 0, bottom = 0;
        Anchor& anchor = anchors[static_cast<size_t>(position)];
        DrawNode(MyDraw, node, x, y, right, bottom, anchor.x, anchor.y);
        anchor.shown = true;
        LayoutNext(x, y, right, bottom);
    }
    if (!DrawEdgesFinished(MyDraw, anchors)) {
        for (int16_t position : OneTo(count)) {
            const Anchor& a = anchors[static_cast<size_t>(position)];
            if (!a.shown) continue;
            WFNode& node = *Nodes()[static_cast<size_t>(position - 1)];
            DrawEdgesOf(MyDraw, position, node.Successors(), true, a.x, a.y);
            DrawEdgesOf(MyDraw, position, node.Predecessors(), false, a.x, a.y);
        }
    }
    TellEdgeControls();
}

bool SingleGraph::DrawEdgesFinished(GraphDrawing& MyDraw, const std::vector<Anchor>& anchors) {
    // Node by node an edge is begun at the end drawn first and moved to the other end when that
    // one is drawn. Working out first where each edge ends lets it be made and finished in one go,
    // while its elements are at hand: the drawing comes out the same.
    if (!MyDraw.MyForm) return false; // an unbound engine numbers nothing
    const int32_t edges = EdgeCount();
    // Per edge: 0 not begun, -1 begun, else the position that finishes it (negative: its source).
    // Positions are 16 bits: half the memory, probed at random once per end, stays in the caches.
    std::vector<int16_t> finish(static_cast<size_t>(edges) + 1, 0);
    const auto positions = static_cast<int16_t>(anchors.size() - 1);
    for (int16_t position : OneTo(positions)) {
        if (!anchors[static_cast<size_t>(position)].shown) continue;
        WFNode& node = *Nodes()[static_cast<size_t>(position - 1)];
        for (bool outgoing : {true, false}) {
            for (int32_t e : outgoing ? node.Successors() : node.Predecessors()) {
                if (e < 1 || e > edges) continue;
                const int16_t other = outgoing ? EdgeTo(e) : EdgeFrom(e);
                if (!EdgeShown(e, other)) continue;
                int16_t& state = finish[static_cast<size_t>(e)];
                if (state == 0) {
                    state = -1;
                } else if (position > NodePosition(other)) {
                    if (state != -1) return false; // moved twice: draw step by step
                    state = static_cast<int16_t>(outgoing ? -position : position);
                }
            }
        }
    }
    for (int16_t position : OneTo(positions)) {
        const Anchor& a = anchors[static_cast<size_t>(position)];
        if (!a.shown) continue;
        WFNode& node = *Nodes()[static_cast<size_t>(position - 1)];
        for (bool outgoing : {true, false}) {
            for (int32_t e : outgoing ? node.Successors() : node.Predecessors()) {
                if (e < 1 || e > edges) continue;
                if (!EdgeShown(e, outgoing ? EdgeTo(e) : EdgeFrom(e))) {
                    LeftOut();
                    continue;
                }
                if (EdgeControl(e) != 0) continue;
                const int32_t control = MyDraw.DrawNewEdge(a.x, a.y, a.x, a.y, NumberText(EdgeHandOvers(e)));
                NoteEdgeControl(e, control);
                const int16_t end = finish[static_cast<size_t>(e)];
                if (end == -1 || control == 0) continue;
                const Anchor& b = anchors[static_cast<size_t>(end < 0 ? -end : end)];
                if (end < 0)
                    MyDraw.DrawEdgeFrom(control, b.x, b.y);
                else
                    MyDraw.DrawEdgeTo(control, b.x, b.y);
            }
        }
    }
    return true;
}

int16_t SingleGraph::AnimationStatus() const {
    if (stop_) return AnimationStatusStopped;
    return pause_ ? AnimationStatusPaused : AnimationStatusRunning;
}

void SingleGraph::AnimationStart(GraphDrawing& MyDraw, DocListPtr colDocs) {
    // A start from inside a running replay (a nested command) is refused.
    if (running_) return;
    // The view's commands run during the waits and may release the graph or the engine.
    std::shared_ptr<WFGraph> keepGraph = weak_from_this().lock();
    std::shared_ptr<GraphDrawing> keepEngine = MyDraw.weak_from_this().lock();
    const auto showStatus = [&MyDraw](int id) {
        GraphMainWindow& window = MyDraw.MainWindow();
        window.SetStatusText(1, window.ProgramText(id + window.LanguageOffset()));
    };
    running_ = true;
    if (stop_) {
        docPosition_ = 1;
        stepPosition_ = 1;
        animationDocs_ = std::move(colDocs);
    }
    stop_ = false;
    pause_ = false;
    auto stopHere = [this] {
        docPosition_ = 1;
        stepPosition_ = 1;
        animationDocs_.reset();
        stop_ = true;
        pause_ = false;
        running_ = false;
    };

    std::vector<StepInfo> steps;
    std::vector<StepInfo> all;
    while (animationDocs_ && docPosition_ <= animationDocs_->Count()) {
        const std::shared_ptr<DocIdentifier> doc = animationDocs_->Item(docPosition_);
        const int16_t d = doc ? doc->DocNumber : int16_t(0);
        if (doc) MyDraw.MainWindow().SetStatusText(1, doc->ShownTitle());
        for (;;) {
            // Asked again at every level by document number: a command run during the last wait
            // may have moved the workflow's cursors, deselected the document or replaced the workflow.
            const Workflow* wf = TheWorkflow();
            const DocumentInfo* info = wf ? wf->Document(d) : nullptr;
            if (!info || !info->UpdatedBy || !info->Selected) break;
            wf->StepsAt(d, stepPosition_, steps);
            if (steps.empty()) break;
            wf->AllStepsOf(d, all);
            const ADJList& graph = *info->UpdatedBy;
            for (const StepInfo& step : steps) {
                const WFNode* node = NodeOf(ItemOf(step));
                if (!node) continue;
                MyDraw.AnimateNode(*node);
                for (int16_t v : graph.Vertex(step.Vertex).SuccessorList())
                    if (const WFNode* next = NodeOf(ItemOf(all[static_cast<size_t>(v - 1)])))
                        MyDraw.AnimateEdge(*node, *next);
            }
            // A step cut short (view closed, drawing cleared) ends the replay as a stop does.
            if (!MyDraw.AnimateNodeStart() || !MyDraw.AnimateEdgeStart()) {
                stopHere();
                return;
            }
            ++stepPosition_;
            // The status bar says why the replay rests, not the title of the case it rests in.
            if (pause_) {
                running_ = false;
                showStatus(stop_ ? kAnimationStopText : kAnimationPauseText);
                return;
            }
            if (stop_) {
                stopHere();
                showStatus(kAnimationStopText);
                return;
            }
        }
        stepPosition_ = 1;
        ++docPosition_;
    }
    stopHere();
    showStatus(kAnimationStopText);
}
