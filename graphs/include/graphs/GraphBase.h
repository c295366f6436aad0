#pragma once

#include "graphs/WFGraph.h"
#include "model/TraceToken.h"

/// The five layout distances a graph kind keeps (twips), with the values most kinds start with.
struct GraphDistances {
    int16_t Dist = 800;
    int16_t DistTop = 2000;
    int16_t DistLeft = 1500;
    int16_t DistMinTop = 200;
    int16_t DistMinLeft = 200;
};

/// The base graph every graph kind contains and forwards its shared members to: modes, binding to
/// the workbook, the four lists and the hide flag; reaching the workflow, fetching an edge,
/// redrawing a dragged node's edges and unmarking. Its kind-specific members do nothing, and it
/// keeps no distances (they read 0).
class GraphBase final : public WFGraph {
  public:
    int16_t Mode() const override { return mode_; }
    void SetMode(int16_t mode) override { mode_ = mode; }
    int16_t OneTaskMode() const override { return oneTaskMode_; }
    void SetOneTaskMode(int16_t mode) override { oneTaskMode_ = mode; }
    int16_t OneAgentNumber() const override { return oneAgentNumber_; }
    void SetOneAgentNumber(int16_t number) override { oneAgentNumber_ = number; }
    int16_t DrawMode() const override { return drawMode_; }
    void SetDrawMode(int16_t mode) override { drawMode_ = mode; }
    int16_t Dist() const override { return 0; }
    void SetDist(int16_t) override {}
    int16_t DistTop() const override { return 0; }
    void SetDistTop(int16_t) override {}
    int16_t DistLeft() const override { return 0; }
    void SetDistLeft(int16_t) override {}
    int16_t DistMinTop() const override { return 0; }
    void SetDistMinTop(int16_t) override {}
    int16_t DistMinLeft() const override { return 0; }
    void SetDistMinLeft(int16_t) override {}
    void AnimationStart(GraphDrawing&, DocListPtr) override {}
    void AnimationStop() override {}
    void AnimationPause() override {}
    int16_t AnimationStatus() const override { return 0; }
    NodeListPtr AvailableAgents() const override { return availableAgents_; }
    void SetAvailableAgents(NodeListPtr colAgents) override { availableAgents_ = std::move(colAgents); }
    NodeListPtr SelectedAgents() const override { return selectedAgents_; }
    void SetSelectedAgents(NodeListPtr colAgents) override { selectedAgents_ = std::move(colAgents); }
    EdgeListPtr SelectedEdges() const override { return selectedEdges_; }
    void SetSelectedEdges(EdgeListPtr colAgents) override { selectedEdges_ = std::move(colAgents); }
    EdgeListPtr AvailableEdges() const override { return availableEdges_; }
    void SetAvailableEdges(EdgeListPtr colE) override { availableEdges_ = std::move(colE); }
    void SetHideUnselected(bool NewMode) override { hideUnselected_ = NewMode; }
    bool HideUnselected() const override { return hideUnselected_; }
    void SetTheWorkbook(std::shared_ptr<WorkflowSource> NewWorkbook) override {
        workbook_ = std::move(NewWorkbook);
    }
    void SetTheWorkflowNumber(int16_t NewNumber) override { workflowNumber_ = NewNumber; }
    Workflow* TheWorkflow() const override;
    void Initialize(int16_t) override {}
    void Draw(GraphDrawing&) override {}
    std::shared_ptr<WFNode> GetNode(const QString&) override { return nullptr; }
    std::shared_ptr<WFEdge> GetEdge(int32_t EdgeNumber) const override;
    /// Ignores the key and works on `CurNode`. Entries that name no edge (-1) are passed over.
    void NodeDragOver(GraphDrawing& MyDraw, int32_t X, int32_t Y, const QString& sNodeKey = {},
                      std::shared_ptr<WFNode> CurNode = nullptr) override;
    void Hide(GraphDrawing&) override {}
    void Show(GraphDrawing&) override {}
    void MarkEdges(GraphDrawing&, DocListPtr) override {}
    TupelListPtr GetUpdatedTasks(NodeListPtr) override { return nullptr; }
    TupelListPtr GetUpdatedAgents(NodeListPtr) override { return nullptr; }
    DocListPtr GetUpdatedDocs(NodeListPtr) override { return nullptr; }
    void UnmarkEdges(GraphDrawing& MyDraw, EdgeListPtr& colEdges) override;
    void UnmarkNodes(GraphDrawing& MyDraw, NodeListPtr& colNodes) override;
    void UnmarkAll(GraphDrawing& MyDraw) override;

    /// The unmarked icon number of a node's item, from the workflow's mapping for `Mode`; 0 when
    /// there is no workflow or mapping.
    int16_t IconNumberOf(const WFNode& node) const;

  private:
    TraceToken trace_{"WFGraph"};
    int16_t mode_ = 0;
    int16_t oneTaskMode_ = 0;
    int16_t oneAgentNumber_ = 0;
    int16_t drawMode_ = 0;
    std::shared_ptr<WorkflowSource> workbook_;
    int16_t workflowNumber_ = 0;
    EdgeListPtr availableEdges_;
    NodeListPtr availableAgents_;
    NodeListPtr selectedAgents_;
    EdgeListPtr selectedEdges_;
    bool hideUnselected_ = false;
};
