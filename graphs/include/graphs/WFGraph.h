#pragma once

#include "graphs/WFEdge.h"
#include "graphs/WFNode.h"
#include "model/Codes.h"
#include "model/Collection.h"

#include <QString>
#include <cstdint>
#include <memory>

class DocIdentifier;
class TupelSI;
class GraphDrawing;
class Workflow;
class WorkflowSource;

using NodeListPtr = std::shared_ptr<Collection<std::shared_ptr<WFNode>>>;
using EdgeListPtr = std::shared_ptr<Collection<std::shared_ptr<WFEdge>>>;
/// Documents as the views pass them (marking, animation).
using DocListPtr = std::shared_ptr<Collection<std::shared_ptr<DocIdentifier>>>;
/// Items with their documents, the result of the task and agent queries.
using TupelListPtr = std::shared_ptr<Collection<std::shared_ptr<TupelSI>>>;

/// A graph of a workflow as the view drives it, whatever its kind. A list given as nullptr is no
/// list at all, which is not the same as an empty one.
///
/// Graphs are held by `std::shared_ptr`: a kind's animation keeps itself alive across the waits in
/// which the view's commands run.
class WFGraph : public std::enable_shared_from_this<WFGraph> {
  public:
    virtual ~WFGraph() = default;

    virtual int16_t Mode() const = 0;
    virtual void SetMode(int16_t mode) = 0;
    virtual int16_t OneTaskMode() const = 0;
    virtual void SetOneTaskMode(int16_t mode) = 0;
    virtual int16_t OneAgentNumber() const = 0;
    virtual void SetOneAgentNumber(int16_t number) = 0;
    virtual int16_t DrawMode() const = 0;
    virtual void SetDrawMode(int16_t mode) = 0;
    /// Layout distances in twips, kept by each kind.
    virtual int16_t Dist() const = 0;
    virtual void SetDist(int16_t value) = 0;
    virtual int16_t DistTop() const = 0;
    virtual void SetDistTop(int16_t value) = 0;
    virtual int16_t DistLeft() const = 0;
    virtual void SetDistLeft(int16_t value) = 0;
    virtual int16_t DistMinTop() const = 0;
    virtual void SetDistMinTop(int16_t value) = 0;
    virtual int16_t DistMinLeft() const = 0;
    virtual void SetDistMinLeft(int16_t value) = 0;
    virtual void AnimationStart(GraphDrawing& MyDraw, DocListPtr colDocs = nullptr) = 0;
    virtual void AnimationStop() = 0;
    virtual void AnimationPause() = 0;
    virtual int16_t AnimationStatus() const = 0;
    virtual NodeListPtr AvailableAgents() const = 0;
    virtual void SetAvailableAgents(NodeListPtr colAgents) = 0;
    virtual NodeListPtr SelectedAgents() const = 0;
    virtual void SetSelectedAgents(NodeListPtr colAgents) = 0;
    virtual EdgeListPtr SelectedEdges() const = 0;
    virtual void SetSelectedEdges(EdgeListPtr colAgents) = 0;
    virtual EdgeListPtr AvailableEdges() const = 0;
    virtual void SetAvailableEdges(EdgeListPtr colE) = 0;
    virtual void SetHideUnselected(bool NewMode) = 0;
    virtual bool HideUnselected() const = 0;
    virtual void SetTheWorkbook(std::shared_ptr<WorkflowSource> NewWorkbook) = 0;
    virtual void SetTheWorkflowNumber(int16_t NewNumber) = 0;
    /// Asked from the workbook on every call; nullptr without workbook or workflow.
    virtual Workflow* TheWorkflow() const = 0;
    virtual void Initialize(int16_t nNewMode) = 0;
    virtual void Draw(GraphDrawing& MyDraw) = 0;
    /// The node under a key, or nullptr.
    virtual std::shared_ptr<WFNode> GetNode(const QString& sNode) = 0;
    /// The edge at a 1-based position of `AvailableEdges`, or nullptr.
    virtual std::shared_ptr<WFEdge> GetEdge(int32_t EdgeNumber) const = 0;
    /// Moves the ends of a dragged node's edges to (X, Y): incoming edges first.
    virtual void NodeDragOver(GraphDrawing& MyDraw, int32_t X, int32_t Y, const QString& sNodeKey = {},
                              std::shared_ptr<WFNode> CurNode = nullptr) = 0;
    virtual void Hide(GraphDrawing& MyDraw) = 0;
    virtual void Show(GraphDrawing& MyDraw) = 0;
    virtual void MarkEdges(GraphDrawing& MyDraw, DocListPtr colDocs) = 0;
    virtual TupelListPtr GetUpdatedTasks(NodeListPtr colAgents) = 0;
    virtual TupelListPtr GetUpdatedAgents(NodeListPtr colTasks) = 0;
    virtual DocListPtr GetUpdatedDocs(NodeListPtr colAgents) = 0;
    /// Unmarks the listed edges (or nodes), empties the list and clears the caller's reference.
    virtual void UnmarkEdges(GraphDrawing& MyDraw, EdgeListPtr& colEdges) = 0;
    virtual void UnmarkNodes(GraphDrawing& MyDraw, NodeListPtr& colNodes) = 0;
    /// Unmarks every node and edge; both selections become no list.
    virtual void UnmarkAll(GraphDrawing& MyDraw) = 0;
};
