#pragma once

#include "graphs/Edges.h"
#include "graphs/NodeArrayGraph.h"
#include "graphs/ObjectBlock.h"

#include <cstdint>
#include <vector>

/// The interaction graph: one node per agent, task or agent-task combination of the selected
/// documents and one edge per ordered pair of them between which a case was handed over, laid out
/// on a circle or in a matrix. Its animation replays documents level by level; a new graph stands
/// stopped.
class SingleGraph final : public NodeArrayGraph {
  public:
    SingleGraph();

    /// Builds nodes and edges for the entity `nNewMode` from the workflow's selected documents.
    void Initialize(int16_t nNewMode) override;
    void Draw(GraphDrawing& MyDraw) override;

    /// Replays the documents (a fresh start while stopped) or goes on where a pause left off.
    void AnimationStart(GraphDrawing& MyDraw, DocListPtr colDocs = nullptr) override;
    void AnimationStop() override { stop_ = true; }
    void AnimationPause() override { pause_ = true; }
    int16_t AnimationStatus() const override;

  protected:
    std::shared_ptr<WFEdge> MakeEdge() const override;

  private:
    /// Where a drawn node's edges meet it.
    struct Anchor {
        int32_t x = 0;
        int32_t y = 0;
        bool shown = false;
    };
    /// Draws every edge in the order and with the outcome of `DrawEdgesOf` node by node, making
    /// and finishing each in one go; false (nothing drawn) where that cannot be worked out ahead.
    bool DrawEdgesFinished(GraphDrawing& MyDraw, const std::vector<Anchor>& anchors);
    /// Files every edge with the nodes at its ends: `incoming`, the edges in the order their
    /// destinations list them.
    void fileEdges(const std::vector<int32_t>& incoming);
    /// Draws the ends at (ax, ay) of the node's edges in one of its lists.
    void DrawEdgesOf(GraphDrawing& MyDraw, int16_t position, const EdgeNumbers& list, bool outgoing,
                     int32_t ax, int32_t ay);

    /// The block a build's next edges go into.
    mutable std::shared_ptr<ObjectBlock<SingleEdge>> edgeBlock_;
    bool pause_ = false;
    bool stop_ = true;
    bool running_ = false;
    DocListPtr animationDocs_;
    int16_t docPosition_ = 1;
    int16_t stepPosition_ = 1;
};
