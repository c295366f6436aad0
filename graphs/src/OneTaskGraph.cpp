/*
 * Builds and draws the graph around one centre item: the items that hand documents to it or take
 * them from it, with a separate edge for each direction. Initialize walks the centre's steps in
 * the selected documents and counts every hand-over on its edge and its neighbour. Draw then
 * places the centre, lays out the neighbours and joins them to it. When the chosen centre is out
 * of range the graph stays empty, and the next Draw logs why.
 */
#include "graphs/OneTaskGraph.h"

#include "graphs/Edges.h"
#include "graphs/GraphDrawing.h"
#include "graphs/GraphMainWindow.h"
#include "graphs/Nodes.h"
#include "model/OneTo.h"
#include "model/Workflow.h"

#include <cmath>
#include <utility>

OneTaskGraph::OneTaskGraph() : NodeArrayGraph("OneTaskGraph", 1600) {}

std::shared_ptr<WFEdge> OneTaskGraph::MakeEdge() const {
    return std::make_shared<OneTaskEdge>();
}

bool OneTaskGraph::Drawable(const WFEdge& edge) const {
    return OneTaskMode() == OneTaskModeOn && edge.SourceAgent() != edge.DestAgent();
}

// Without a centre, as after a failed Initialize, no document is kept.
bool OneTaskGraph::KeepsDoc(const Workflow& wf, int16_t doc) const {
    return centre_ && Items().IsDocUpdatedBy(wf, doc, centre_->Agent());
}

int16_t OneTaskGraph::AnimationStatus() const {
    if (stop_) return AnimationStatusStopped;
    return pause_ ? AnimationStatusPaused : AnimationStatusRunning;
}

void OneTaskGraph::Initialize(int16_t nNewMode) {
    const Workflow* wf = TheWorkflow();
    SetMode(nNewMode);
    const Entity entity = Items();
    const int16_t items = wf ? entity.NumOfNames(*wf) : int16_t(0);
    ResetGraph(items);
    // Cleared before the range check, so an early return leaves neither the old centre nor its
    // message behind.
    centre_.reset();
    lostCentre_.clear();
    const int16_t c = OneAgentNumber();
    if (!wf || c < 1 || c > items) {
        // A centre kept from before a renumbering of the items may be gone: no graph rather than
        // the graph of whatever item holds the number now, or a failure. The drawing that follows
        // reports it (only the drawing reaches the main window).
        lostCentre_ = QStringLiteral("OneTaskGraph: centre %1 is not an item of the workflow (1..%2)")
                          .arg(c)
                          .arg(items);
        return;
    }
    centre_ = std::make_shared<OneTaskNode>();
    centre_->SetAgent(c);
    // Added before any neighbour, because Draw takes the front node as the centre and skips
    // position 1.
    WFNode& centre = AddNode(centre_);
    const NodeListPtr available = AvailableAgents();
    // Gives the node of item m, making it on first use; for m equal to c it gives back the centre
    // itself.
    auto neighbour = [&](int16_t m) -> WFNode& {
        if (WFNode* node = NodeOf(m)) return *node;
        auto made = std::make_shared<OneTaskNode>();
        made->SetAgent(m);
        available->Add(made, ItemKey(m));
        return AddNode(std::move(made));
    };

    std::vector<StepInfo> steps;
    for (int16_t i : OneTo(entity.NumOfDocsUpdatedBy(*wf, c))) {
        const int16_t d = entity.UpdatedByDoc(*wf, c, i);
        const DocumentInfo* doc = wf->Document(d);
        if (!doc || !doc->UpdatedBy || !doc->Selected) continue;
        centre.IncNumOfHandledDocs();
        const ADJList& graph = *doc->UpdatedBy;
        wf->AllStepsOf(d, steps);
        for (const StepInfo& step : steps) {
            if (entity.ItemOf(step) != c) continue;
            const ADJVertex& vertex = graph.Vertex(step.Vertex);
            // Successors first, then predecessors: a neighbour met as both takes its place as a
            // successor.
            for (bool outgoing : {true, false}) {
                const VertexList& list = outgoing ? vertex.SuccessorList() : vertex.PredecessorList();
                // Counted per step, not per document: two centre steps without successors in one
                // document add two.
                if (list.empty() && outgoing) centre.IncNumOfCompletedDocs();
                if (list.empty() && !outgoing) centre.IncNumOfCreatedDocs();
                for (int16_t v : list) {
                    // Vertex numbers start at 1 and steps is indexed from 0, so vertex 3 is
                    // steps[2].
                    const int16_t m = entity.ItemOf(steps[static_cast<size_t>(v - 1)]);
                    if (m < 1 || m > items) continue;
                    const int32_t e = outgoing ? GetOrAddEdge(c, m) : GetOrAddEdge(m, c);
                    EdgeAt(e)->IncNumOfHandledDocs();
                    WFNode& other = neighbour(m);
                    // A neighbour counts hand-overs, the centre documents. One document running c,
                    // m, c leaves the centre at 1 handled, 1 created and 1 completed, but m at 2
                    // handled.
                    other.IncNumOfHandledDocs();
                    if (outgoing) {
                        // Filed at both ends with the roles swapped; Draw reaches the edge through
                        // the neighbour's lists.
                        AddSuccessorOf(centre, e, m);
                        AddPredecessorOf(other, e, c);
                    } else {
                        AddPredecessorOf(centre, e, m);
                        AddSuccessorOf(other, e, c);
                    }
                }
            }
        }
    }
}

void OneTaskGraph::Draw(GraphDrawing& MyDraw) {
    // Must come before the return for an empty graph, which is the very case that has a message;
    // the exchange empties it, so it is logged once.
    if (!lostCentre_.isEmpty()) MyDraw.MainWindow().Log(std::exchange(lostCentre_, QString()));
    BeginDrawing();
    const auto n = static_cast<int16_t>(Nodes().size());
    if (n == 0) return;
    int32_t x = 0, y = 0;
    LayoutStart(static_cast<int16_t>(n - 1), Dist(), 100, x, y);
    // cx0 and cy0 receive the centre's anchor, which every line below needs, so the centre is
    // drawn first.
    int32_t right = 0, bottom = 0, cx0 = 0, cy0 = 0;
    // The centre stands whatever the hiding says.
    DrawNode(MyDraw, *Nodes().front(), static_cast<int32_t>(std::nearbyint(CentreX())),
             static_cast<int32_t>(std::nearbyint(CentreY())), right, bottom, cx0, cy0);
    for (int16_t position : OneTo(n)) {
        if (position == 1) continue;
        WFNode& node = *Nodes()[static_cast<size_t>(position - 1)];
        // Skipping LayoutNext leaves x and y as they are, so the next shown neighbour takes this
        // place.
        if (!NodeShown(node)) {
            LeftOut();
            continue;
        }
        int32_t ax = 0, ay = 0;
        DrawNode(MyDraw, node, x, y, right, bottom, ax, ay);
        if (OneTaskMode() == OneTaskModeOn) {
            for (bool outgoing : {true, false}) {
                for (int32_t e : outgoing ? node.Successors() : node.Predecessors()) {
                    // A control other than 0 means the edge already has its line.
                    if (e < 1 || e > EdgeCount() || EdgeControl(e) != 0) continue;
                    if (!EdgeShown(e, outgoing ? EdgeTo(e) : EdgeFrom(e))) {
                        LeftOut();
                        continue;
                    }
                    const QString count = NumberText(EdgeAt(e)->NumOfHandledDocs());
                    SetEdgeControl(e, outgoing ? MyDraw.DrawNewEdge(ax, ay, cx0, cy0, count)
                                               : MyDraw.DrawNewEdge(cx0, cy0, ax, ay, count));
                }
            }
        }
        // Moves on from the extent of the node just drawn.
        LayoutNext(x, y, right, bottom);
    }
}
