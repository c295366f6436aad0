/*
 * Turns a list of documents into marked edges and nodes of the graph, and turns selected nodes
 * back into the documents and items behind them. Both directions go through the workflow's steps:
 * an item number and a level together identify a node, and successor numbers lead from one step to
 * the next. Marking replaces the graph's stored selection and draws through the engine, while the
 * queries only read the workflow and return new collections. Documents not selected in the
 * workflow are left out throughout.
 */
#include "graphs/GraphDrawing.h"
#include "graphs/WorkstepGraph.h"
#include "model/ADJList.h"
#include "model/Entity.h"
#include "model/TupelSI.h"
#include "model/Workflow.h"

#include <unordered_set>

namespace {
std::shared_ptr<DocIdentifier> LabelOf(const Workflow& wf, int16_t doc) {
    auto label = std::make_shared<DocIdentifier>();
    label->DocType = wf.DocType(doc);
    label->DocJob = wf.DocJob(doc);
    label->DocNumber = doc;
    label->DocCreated = wf.DocCreated(doc);
    return label;
}
} // namespace

// The old marks are taken off while the old collections are still the current selection; only then
// are new, empty ones installed. They are filled afterwards through the same shared pointers. With
// a null list or no workflow the selection therefore ends up empty.
void WorkstepGraph::MarkEdges(GraphDrawing& MyDraw, DocListPtr colDocs) {
    lastEngine_ = MyDraw.weak_from_this();
    const Workflow* wf = TheWorkflow();
    EdgeListPtr oldEdges = SelectedEdges();
    UnmarkEdges(MyDraw, oldEdges);
    NodeListPtr oldNodes = SelectedAgents();
    UnmarkNodes(MyDraw, oldNodes);
    auto nodes = std::make_shared<Collection<std::shared_ptr<WFNode>>>();
    auto edges = std::make_shared<Collection<std::shared_ptr<WFEdge>>>();
    SetSelectedAgents(nodes);
    SetSelectedEdges(edges);
    markedIcons_.clear();

    if (colDocs && wf) {
        // Membership by pointer and number, so a key text is made once per item selected.
        std::unordered_set<const WFNode*> nodeTaken;
        std::unordered_set<const WFNode*> iconTaken;
        // Indexed by the edge number from FindEdge, which starts at 1, hence the extra entry: with
        // 5 edges, number 5 needs index 5 here but reads edgeAt(4).
        std::vector<char> edgeTaken(edges_.size() + 1, 0);
        auto take = [&](const std::shared_ptr<WorkstepNode>& node) {
            if (node && nodeTaken.insert(node.get()).second)
                nodes->Add(node, NodeKeyOf(node->Agent(), node->WorkStep()));
        };
        std::vector<StepInfo> steps;
        for (const auto& item : *colDocs) {
            // A null item becomes document 0. The selection test has to come before Document(),
            // whose result is dereferenced without a null check.
            const int16_t d = item ? item->DocNumber : int16_t(0);
            if (!wf->DocSelected(d)) continue;
            const DocumentInfo* doc = wf->Document(d);
            if (!doc->UpdatedBy) continue;
            const ADJList& graph = *doc->UpdatedBy;
            wf->AllStepsOf(d, steps);
            for (const StepInfo& t : steps) {
                const int16_t n = numberOf(t);
                // A step behind a cycle (level 0), of no item, or of a document the graph was not
                // built with has no node.
                std::shared_ptr<WorkstepNode> node = NodeAt(n, t.WorkStep);
                if (!node || n == 0) continue;
                const VertexList& next = graph.Vertex(t.Vertex).SuccessorList();
                // A first-level step with no successor has no edge that could show it, so its icon
                // is marked instead. Several documents may mark the same icon, but markedIcons_
                // holds it once.
                if (next.empty() && t.WorkStep == 1) {
                    MyDraw.MarkNode(node->ControlIndex(), base_->IconNumberOf(*node));
                    if (iconTaken.insert(node.get()).second) markedIcons_.push_back(node);
                }
                take(node);
                for (int16_t w : next) {
                    // Successors are step positions counted from 1, so successor 3 is steps[2];
                    // anything outside the list is skipped before it is used as an index.
                    if (w < 1 || static_cast<size_t>(w) > steps.size()) continue;
                    const StepInfo& s = steps[static_cast<size_t>(w - 1)];
                    const int32_t k = FindEdge(n, t.WorkStep, numberOf(s), s.WorkStep);
                    if (k < 1) continue;
                    WorkstepEdge& edge = edgeAt(static_cast<size_t>(k - 1));
                    edge.SetDrawMode(1);
                    MyDraw.DrawEdge(edge.ControlIndex(), -1, -1, -1, -1, MarkColor);
                    take(NodeAt(numberOf(s), s.WorkStep));
                    // Documents can share an edge. It is redrawn for each of them but added once,
                    // under its number as key.
                    if (!edgeTaken[static_cast<size_t>(k)]) {
                        edgeTaken[static_cast<size_t>(k)] = 1;
                        edges->Add(sharedEdge(static_cast<size_t>(k - 1)), QString::number(k));
                    }
                }
            }
        }
    }
    // Runs last because the new selection must be complete by then.
    if (HideUnselected()) Hide(MyDraw);
}

// Returns an empty collection, not null, when there is no workflow or no node list.
DocListPtr WorkstepGraph::GetUpdatedDocs(NodeListPtr colAgents) {
    auto result = std::make_shared<Collection<std::shared_ptr<DocIdentifier>>>();
    const Workflow* wf = TheWorkflow();
    if (!wf || !colAgents) return result;
    const Entity items = Entity::OfViewMode(Mode());
    // One flag per document number, with index 0 as spare, so a document reached through several
    // nodes is listed once.
    std::vector<char> taken(static_cast<size_t>(wf->NumOfDocs()) + 1, 0);
    std::vector<StepInfo> steps;
    for (const auto& item : *colAgents) {
        const auto* node = dynamic_cast<const WorkstepNode*>(item.get());
        if (!node) continue;
        const int16_t n = node->Agent();
        const int16_t c = items.NumOfDocsUpdatedBy(*wf, n);
        for (int j = 1; j <= c; ++j) {
            const int16_t d = items.UpdatedByDoc(*wf, n, static_cast<int16_t>(j));
            if (!wf->DocSelected(d) || taken[static_cast<size_t>(d)]) continue;
            // Having worked on the document is not enough: the item must have a step at this
            // node's level. If item 4 handled a document at levels 1 and 3, its level 2 node does
            // not list it, and the flag stays clear so that another node still can.
            wf->StepsAt(d, node->WorkStep(), steps);
            for (const StepInfo& t : steps)
                if (numberOf(t) == n) {
                    taken[static_cast<size_t>(d)] = 1;
                    result->Add(LabelOf(*wf, d), QString::number(d));
                    break;
                }
        }
    }
    return result;
}

namespace {
// The other items of the given nodes' documents at the nodes' levels: for task nodes the agents,
// for agent nodes the tasks, each with its step count and documents.
TupelListPtr ItemsBeside(const Workflow& wf, const NodeListPtr& nodes, Entity ofNodes) {
    auto result = std::make_shared<Collection<std::shared_ptr<TupelSI>>>();
    // Pairing agents with tasks needs the mode that has both; in any other mode the result is
    // empty.
    if (wf.Mode() != WorkflowModeAgentsTasks || !nodes) return result;
    std::vector<StepInfo> steps;
    for (const auto& item : *nodes) {
        const auto* node = dynamic_cast<const WorkstepNode*>(item.get());
        if (!node) continue;
        const int16_t n = node->Agent();
        const int16_t c = ofNodes.NumOfDocsUpdatedBy(wf, n);
        for (int j = 1; j <= c; ++j) {
            const int16_t d = ofNodes.UpdatedByDoc(wf, n, static_cast<int16_t>(j));
            if (!wf.DocSelected(d)) continue;
            wf.StepsAt(d, node->WorkStep(), steps);
            for (const StepInfo& t : steps) {
                if (ofNodes.ItemOf(t) != n) continue;
                // The step belongs to the node's own item, so its other side is the item to
                // report. Tuples are keyed by that number, which merges hits from different nodes
                // and documents.
                const int16_t other = ofNodes.Other().ItemOf(t);
                const QString key = QString::number(other);
                std::shared_ptr<TupelSI>* found = result->Find(key);
                std::shared_ptr<TupelSI> tuple;
                if (found) {
                    tuple = *found;
                    // The count stops at INT16_MAX instead of overflowing.
                    if (tuple->IntegerValue < INT16_MAX) ++tuple->IntegerValue;
                } else {
                    tuple = std::make_shared<TupelSI>();
                    tuple->StringValue = ofNodes.Other().GetName(wf, other);
                    tuple->IntegerValue = 1;
                    result->Add(tuple, key);
                }
                const QString docKey = QString::number(d);
                // Steps are counted but documents are listed once: two matching steps in document
                // 7 give a count of 2 and a single label.
                if (!tuple->UpdatedDocs.Contains(docKey)) tuple->UpdatedDocs.Add(LabelOf(wf, d), docKey);
            }
        }
    }
    return result;
}
} // namespace

// The Entity passed on names the kind of the given nodes, not of the result: task nodes in, agents
// out.
TupelListPtr WorkstepGraph::GetUpdatedAgents(NodeListPtr colTasks) {
    const Workflow* wf = TheWorkflow();
    return wf ? ItemsBeside(*wf, colTasks, Entity::Task)
              : std::make_shared<Collection<std::shared_ptr<TupelSI>>>();
}

TupelListPtr WorkstepGraph::GetUpdatedTasks(NodeListPtr colAgents) {
    const Workflow* wf = TheWorkflow();
    return wf ? ItemsBeside(*wf, colAgents, Entity::Agent)
              : std::make_shared<Collection<std::shared_ptr<TupelSI>>>();
}
