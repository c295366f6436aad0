/*
 * Builds a chain of nodes from a workflow and draws it with simple, predictable geometry.
 * Initialize turns the items of the chosen mode into nodes and a parallel list of names, Draw
 * places them and remembers the edge elements it got back, and NodeDragOver and EdgeFrom look the
 * edges up in that memory. Initialize therefore has to run before Draw, and Draw before an edge
 * lookup. Modes, agent lists and edge lists are handed to a GraphBase member, while the distances
 * are constants. Public counters and a call log let a test see how often the view rebuilt, redrew
 * or dragged.
 */
#pragma once

// A small graph of any kind for the view's tests: one node per available item of the view's
// entity on a grid (or where `Places` puts them), an edge from each node to the next, and an
// animation that visits every node.
#include "graphs/GraphBase.h"
#include "graphs/GraphDrawing.h"
#include "graphs/Nodes.h"
#include "model/Workflow.h"

#include <QPoint>
#include <QString>
#include <map>
#include <memory>
#include <vector>

class TestGraph : public WFGraph {
  public:
    // The kind matters only in Initialize, where GraphModeOneTask limits which items become nodes.
    explicit TestGraph(int16_t kind) : kind_(kind) {}

    /// Node positions (top-left, twips) by node number 1..n; the grid for the others.
    std::map<int, QPoint> Places;
    // Goes up at the start of Initialize, so a call that finds no workflow counts too.
    int Builds = 0;
    int Drawn = 0;
    QStringList DragCalls; ///< "key X Y" per NodeDragOver

    int16_t Mode() const override { return base_.Mode(); }
    void SetMode(int16_t mode) override { base_.SetMode(mode); }
    int16_t OneTaskMode() const override { return base_.OneTaskMode(); }
    void SetOneTaskMode(int16_t mode) override { base_.SetOneTaskMode(mode); }
    int16_t OneAgentNumber() const override { return base_.OneAgentNumber(); }
    void SetOneAgentNumber(int16_t number) override { base_.SetOneAgentNumber(number); }
    int16_t DrawMode() const override { return base_.DrawMode(); }
    void SetDrawMode(int16_t mode) override { base_.SetDrawMode(mode); }
    // The distances are fixed and their setters empty, and Draw does not read them; a distance
    // command on this graph changes nothing.
    int16_t Dist() const override { return 800; }
    void SetDist(int16_t) override {}
    int16_t DistTop() const override { return 2000; }
    void SetDistTop(int16_t) override {}
    int16_t DistLeft() const override { return 1500; }
    void SetDistLeft(int16_t) override {}
    int16_t DistMinTop() const override { return 200; }
    void SetDistMinTop(int16_t) override {}
    int16_t DistMinLeft() const override { return 200; }
    void SetDistMinLeft(int16_t) override {}
    void AnimationStart(GraphDrawing& MyDraw, DocListPtr) override {
        // Holds the graph until the loop ends, since a command handled during AnimateNodeStart may
        // drop the last other owner. The graph must already be owned by a shared_ptr.
        auto keep = shared_from_this();
        running_ = true;
        for (const auto& node : nodes_) {
            MyDraw.AnimateNode(*node);
            // Two ways to end early: the drawing refuses to go on, or AnimationStop or
            // AnimationPause cleared running_ during the step.
            if (!MyDraw.AnimateNodeStart() || !running_) break;
        }
        running_ = false;
    }
    void AnimationStop() override { running_ = false; }
    // Pausing equals stopping here: the status never reads paused, and the next start begins at
    // the first node again.
    void AnimationPause() override { running_ = false; }
    int16_t AnimationStatus() const override {
        return running_ ? AnimationStatusRunning : AnimationStatusStopped;
    }
    NodeListPtr AvailableAgents() const override { return base_.AvailableAgents(); }
    void SetAvailableAgents(NodeListPtr l) override { base_.SetAvailableAgents(std::move(l)); }
    NodeListPtr SelectedAgents() const override { return base_.SelectedAgents(); }
    void SetSelectedAgents(NodeListPtr l) override { base_.SetSelectedAgents(std::move(l)); }
    EdgeListPtr SelectedEdges() const override { return base_.SelectedEdges(); }
    void SetSelectedEdges(EdgeListPtr l) override { base_.SetSelectedEdges(std::move(l)); }
    EdgeListPtr AvailableEdges() const override { return base_.AvailableEdges(); }
    void SetAvailableEdges(EdgeListPtr l) override { base_.SetAvailableEdges(std::move(l)); }
    void SetHideUnselected(bool on) override { base_.SetHideUnselected(on); }
    bool HideUnselected() const override { return base_.HideUnselected(); }
    void SetTheWorkbook(std::shared_ptr<WorkflowSource> w) override { base_.SetTheWorkbook(std::move(w)); }
    void SetTheWorkflowNumber(int16_t n) override { base_.SetTheWorkflowNumber(n); }
    Workflow* TheWorkflow() const override { return base_.TheWorkflow(); }

    void Initialize(int16_t mode) override {
        ++Builds;
        base_.SetMode(mode);
        nodes_.clear();
        names_.clear();
        Workflow* workflow = TheWorkflow();
        // The old nodes and names are already gone at this point, so without a workflow the graph
        // ends up empty.
        if (!workflow) return;
        Workflow::ItemListPtr items =
            mode == ViewModeAgent  ? workflow->AvailableAgents()
            : mode == ViewModeTask ? workflow->AvailableTasks()
                                   : std::make_shared<Workflow::ItemList>(workflow->AvailableAgentsTasks());
        // Item counts from 1, and a null list simply gives no nodes.
        for (int i = 1; items && i <= items->Count(); ++i) {
            const int16_t number = items->Item(i);
            // Keeps the first three items and the centre. With items numbered 1 to 5 and centre 5,
            // the nodes are 1, 2, 3 and 5.
            if (kind_ == GraphModeOneTask && i > 3 && number != OneAgentNumber()) continue;
            auto node = std::make_shared<NodeBase>();
            node->SetAgent(number);
            nodes_.push_back(node);
            QString name = mode == ViewModeAgent  ? workflow->mapAgents->GetAgentName(number)
                           : mode == ViewModeTask ? workflow->mapTasks->GetTaskName(number)
                                                  : workflow->mapAgentsTasks->GetName(number);
            // Must grow in step with nodes_, because Draw reads both with the same index.
            names_.push_back(name);
        }
    }

    void Draw(GraphDrawing& MyDraw) override {
        ++Drawn;
        // The remembered element numbers belong to the previous drawing, so they go before new
        // ones are collected.
        edges_.clear();
        std::vector<QPoint> centres;
        for (size_t i = 0; i < nodes_.size(); ++i) {
            const int n = static_cast<int>(i) + 1;
            // Three columns: the product is taken before the remainder. Node 5 gets x = 600 + 6000
            // % 4500 = 2100 and y = 400 + 1400 * 1 = 1800.
            QPoint at = Places.count(n) ? Places.at(n)
                                        : QPoint(600 + 1500 * (n - 1) % 4500, 400 + 1400 * ((n - 1) / 3));
            int32_t right = 0, bottom = 0, x = 0, y = 0;
            const int16_t index =
                MyDraw.DrawNewNode(at.x(), at.y(), QString::number(nodes_[i]->Agent()), names_[i], QString(),
                                   nodes_[i]->Agent(), right, bottom, x, y);
            nodes_[i]->SetControlIndex(index);
            centres.push_back(QPoint(x, y));
        }
        // Written as i + 1 < size because size() - 1 would wrap around for an empty graph.
        for (size_t i = 0; i + 1 < nodes_.size(); ++i) {
            const int32_t e = MyDraw.DrawNewEdge(centres[i].x(), centres[i].y(), centres[i + 1].x(),
                                                 centres[i + 1].y(), QStringLiteral("1"));
            edges_.push_back({static_cast<int>(i), static_cast<int>(i + 1), e});
        }
    }

    std::shared_ptr<WFNode> GetNode(const QString& key) override {
        for (const auto& node : nodes_)
            if (QString::number(node->Agent()) == key) return node;
        return nullptr;
    }
    std::shared_ptr<WFEdge> GetEdge(int32_t) const override { return nullptr; }
    void NodeDragOver(GraphDrawing& MyDraw, int32_t X, int32_t Y, const QString& key = {},
                      std::shared_ptr<WFNode> = nullptr) override {
        // Logged before the search, so a drag with a key that fits no node is recorded as well.
        DragCalls.append(QStringLiteral("%1 %2 %3").arg(key).arg(X).arg(Y));
        for (size_t i = 0; i < nodes_.size(); ++i) {
            if (QString::number(nodes_[i]->Agent()) != key) continue;
            for (const Edge& e : edges_) {
                // The dragged node's incoming edge moves its end and its outgoing edge its start.
                // For the middle one of three nodes, both edges follow the pointer.
                if (e.to == static_cast<int>(i)) MyDraw.DrawEdgeTo(e.element, X, Y);
                if (e.from == static_cast<int>(i)) MyDraw.DrawEdgeFrom(e.element, X, Y);
            }
        }
    }
    void Hide(GraphDrawing&) override {}
    void Show(GraphDrawing&) override {}
    void MarkEdges(GraphDrawing&, DocListPtr) override {}
    TupelListPtr GetUpdatedTasks(NodeListPtr) override { return nullptr; }
    TupelListPtr GetUpdatedAgents(NodeListPtr) override { return nullptr; }
    DocListPtr GetUpdatedDocs(NodeListPtr) override { return nullptr; }
    void UnmarkEdges(GraphDrawing&, EdgeListPtr& l) override { l = nullptr; }
    void UnmarkNodes(GraphDrawing&, NodeListPtr& l) override { l = nullptr; }
    void UnmarkAll(GraphDrawing&) override {}

    size_t NodeCount() const { return nodes_.size(); }
    /// The edge element that leaves node i (0-based), 0 for none.
    int32_t EdgeFrom(size_t i) const {
        for (const Edge& e : edges_)
            if (e.from == static_cast<int>(i)) return e.element;
        return 0;
    }

  private:
    struct Edge {
        // Both ends are 0-based positions in nodes_, unlike the node numbers of Places, which
        // start at 1.
        int from;
        int to;
        int32_t element;
    };
    GraphBase base_;
    int16_t kind_;
    bool running_ = false;
    std::vector<std::shared_ptr<NodeBase>> nodes_;
    std::vector<QString> names_;
    std::vector<Edge> edges_;
};
