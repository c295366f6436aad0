/*
 * Connects the nodes and edges of a graph with their drawn elements. Dragging a node moves the
 * ends of its edges, and unmarking gives nodes their plain icon and edges the colour 0 again.
 * Edges are found by their 1-based number in availableEdges_, elements by the control index that a
 * node or edge carries.
 */
#include "graphs/GraphBase.h"

#include "graphs/GraphDrawing.h"
#include "graphs/GraphView.h"
#include "graphs/WorkflowSource.h"
#include "model/Entity.h"
#include "model/Workflow.h"

Workflow* GraphBase::TheWorkflow() const {
    return workbook_ ? workbook_->TheWorkflow(workflowNumber_) : nullptr;
}

std::shared_ptr<WFEdge> GraphBase::GetEdge(int32_t EdgeNumber) const {
    if (!availableEdges_ || EdgeNumber < 1 || EdgeNumber > availableEdges_->Count()) return nullptr;
    return availableEdges_->Item(EdgeNumber);
}

// Edges in Predecessors end at the node, so their destination follows the pointer; those in
// Successors start there, so their source does. The loops test Count again on each turn and stop
// early if the list has become shorter.
void GraphBase::NodeDragOver(GraphDrawing& MyDraw, int32_t X, int32_t Y, const QString&,
                             std::shared_ptr<WFNode> CurNode) {
    if (!CurNode) return;
    EdgeNumbers& in = CurNode->Predecessors();
    int count = in.Count();
    for (int i = 1; i <= count && i <= in.Count(); ++i)
        if (std::shared_ptr<WFEdge> edge = GetEdge(in.Item(i))) MyDraw.DrawEdgeTo(edge->ControlIndex(), X, Y);
    EdgeNumbers& out = CurNode->Successors();
    count = out.Count();
    for (int i = 1; i <= count && i <= out.Count(); ++i)
        if (std::shared_ptr<WFEdge> edge = GetEdge(out.Item(i)))
            MyDraw.DrawEdgeFrom(edge->ControlIndex(), X, Y);
}

int16_t GraphBase::IconNumberOf(const WFNode& node) const {
    const Workflow* workflow = TheWorkflow();
    return workflow ? Entity::OfViewMode(mode_).GetIconNumber(*workflow, node.Agent()) : int16_t(0);
}

// Empties the list from the front and then drops the caller's pointer to it. The edge is held in
// its own pointer before Remove, so it lives until it is redrawn. Four times -1 leaves the line
// where it is and changes only its colour.
void GraphBase::UnmarkEdges(GraphDrawing& MyDraw, EdgeListPtr& colEdges) {
    if (!colEdges) return;
    while (colEdges->Count() > 0) {
        std::shared_ptr<WFEdge> edge = colEdges->Item(1);
        colEdges->Remove(1);
        if (edge) MyDraw.DrawEdge(edge->ControlIndex(), -1, -1, -1, -1, 0);
    }
    colEdges.reset();
}

void GraphBase::UnmarkNodes(GraphDrawing& MyDraw, NodeListPtr& colNodes) {
    if (!colNodes) return;
    while (colNodes->Count() > 0) {
        std::shared_ptr<WFNode> node = colNodes->Item(1);
        colNodes->Remove(1);
        if (node) MyDraw.UnMarkNode(node->ControlIndex(), IconNumberOf(*node));
    }
    colNodes.reset();
}

void GraphBase::UnmarkAll(GraphDrawing& MyDraw) {
    if (availableEdges_)
        for (const std::shared_ptr<WFEdge>& edge : *availableEdges_)
            if (edge) MyDraw.DrawEdge(edge->ControlIndex(), -1, -1, -1, -1, 0);
    if (availableAgents_)
        for (const std::shared_ptr<WFNode>& node : *availableAgents_)
            if (node) MyDraw.UnMarkNode(node->ControlIndex(), IconNumberOf(*node));
    selectedAgents_.reset();
    selectedEdges_.reset();
}
