/*
 * Gives the graph kinds a common half of the `WFGraph` interface by composition: calls on modes,
 * lists, workbook binding and unmarking go straight to one owned `GraphBase`, which holds that
 * state. The layout distances are answered from a field here instead. Members left without an
 * override, such as `Draw`, `Hide` or `UnmarkAll`, are for the kinds to supply. Forwarding
 * dereferences `base_` unchecked, so no forwarded member may be called once a kind's destructor
 * has released it.
 */
#pragma once

#include "graphs/GraphBase.h"

#include <memory>

/// What every graph kind shares: it contains a base graph and forwards the shared members to it
/// unchanged, and it keeps the five layout distances itself. The kinds add building, drawing,
/// lookup, hiding, marking, the queries and the animation.
class ForwardingGraph : public WFGraph {
  public:
    ForwardingGraph(const ForwardingGraph&) = delete;
    ForwardingGraph& operator=(const ForwardingGraph&) = delete;

    // The mode lives only in the base, so the base's own icon look-up and a kind that picks its
    // items by `Mode()` read the same value.
    int16_t Mode() const override { return base_->Mode(); }
    void SetMode(int16_t mode) override { base_->SetMode(mode); }
    int16_t OneTaskMode() const override { return base_->OneTaskMode(); }
    void SetOneTaskMode(int16_t mode) override { base_->SetOneTaskMode(mode); }
    int16_t OneAgentNumber() const override { return base_->OneAgentNumber(); }
    void SetOneAgentNumber(int16_t number) override { base_->SetOneAgentNumber(number); }
    int16_t DrawMode() const override { return base_->DrawMode(); }
    void SetDrawMode(int16_t mode) override { base_->SetDrawMode(mode); }

    // These must not be forwarded: the base ignores distance setters and reads 0. After
    // `SetDist(500)`, `Dist()` gives 500 here while `base_->Dist()` is still 0.
    int16_t Dist() const override { return dist_.Dist; }
    void SetDist(int16_t value) override { dist_.Dist = value; }
    int16_t DistTop() const override { return dist_.DistTop; }
    void SetDistTop(int16_t value) override { dist_.DistTop = value; }
    int16_t DistLeft() const override { return dist_.DistLeft; }
    void SetDistLeft(int16_t value) override { dist_.DistLeft = value; }
    int16_t DistMinTop() const override { return dist_.DistMinTop; }
    void SetDistMinTop(int16_t value) override { dist_.DistMinTop = value; }
    int16_t DistMinLeft() const override { return dist_.DistMinLeft; }
    void SetDistMinLeft(int16_t value) override { dist_.DistMinLeft = value; }

    NodeListPtr AvailableAgents() const override { return base_->AvailableAgents(); }
    void SetAvailableAgents(NodeListPtr colAgents) override {
        base_->SetAvailableAgents(std::move(colAgents));
    }
    NodeListPtr SelectedAgents() const override { return base_->SelectedAgents(); }
    void SetSelectedAgents(NodeListPtr colAgents) override { base_->SetSelectedAgents(std::move(colAgents)); }
    EdgeListPtr SelectedEdges() const override { return base_->SelectedEdges(); }
    void SetSelectedEdges(EdgeListPtr colEdges) override { base_->SetSelectedEdges(std::move(colEdges)); }
    EdgeListPtr AvailableEdges() const override { return base_->AvailableEdges(); }
    void SetAvailableEdges(EdgeListPtr colE) override { base_->SetAvailableEdges(std::move(colE)); }
    // Only stores the flag; elements already drawn stay as they are until the graph is hidden,
    // shown or drawn again.
    void SetHideUnselected(bool NewMode) override { base_->SetHideUnselected(NewMode); }
    bool HideUnselected() const override { return base_->HideUnselected(); }
    // Binding stores the workbook and the number separately and builds nothing.
    void SetTheWorkbook(std::shared_ptr<WorkflowSource> NewWorkbook) override {
        base_->SetTheWorkbook(std::move(NewWorkbook));
    }
    void SetTheWorkflowNumber(int16_t NewNumber) override { base_->SetTheWorkflowNumber(NewNumber); }
    Workflow* TheWorkflow() const override { return base_->TheWorkflow(); }
    std::shared_ptr<WFEdge> GetEdge(int32_t EdgeNumber) const override { return base_->GetEdge(EdgeNumber); }
    // The list pointer goes on by reference, so a change the base makes to it reaches the caller's
    // variable.
    void UnmarkEdges(GraphDrawing& MyDraw, EdgeListPtr& colEdges) override {
        base_->UnmarkEdges(MyDraw, colEdges);
    }
    void UnmarkNodes(GraphDrawing& MyDraw, NodeListPtr& colNodes) override {
        base_->UnmarkNodes(MyDraw, colNodes);
    }

  protected:
    /// The base comes first, so its creation line precedes the kind's.
    ForwardingGraph() : base_(std::make_unique<GraphBase>()) {}
    // Protected like the constructor, so only a derived kind can be created.
    ~ForwardingGraph() override = default;

    /// Released by the kinds' destructors before their own state, so its line comes first.
    std::unique_ptr<GraphBase> base_;
    // Starts at 800, 2000, 1500, 200 and 200 twips; a kind wanting other values sets them itself.
    GraphDistances dist_;
};
