#pragma once

#include "graphs/NodeArrayGraph.h"

#include <QString>

/// The one-in-the-centre graph: the item `OneAgentNumber` in the middle of a circle, the items that
/// handed work to it or took work from it around it, and the hand-overs between them and the
/// centre. It keeps an animation status but animates nothing. A centre that is not an item of the
/// workflow (any more) gives a graph without nodes.
class OneTaskGraph final : public NodeArrayGraph {
  public:
    OneTaskGraph();

    void Initialize(int16_t nNewMode) override;
    void Draw(GraphDrawing& MyDraw) override;

    void AnimationStart(GraphDrawing&, DocListPtr = nullptr) override {}
    void AnimationStop() override { stop_ = true; }
    void AnimationPause() override { pause_ = true; }
    int16_t AnimationStatus() const override;

    /// The centre's node; nullptr when the graph has none.
    std::shared_ptr<WFNode> CentreNode() const { return centre_; }

  protected:
    std::shared_ptr<WFEdge> MakeEdge() const override;
    /// The hand-over from the centre to itself has no line.
    bool Drawable(const WFEdge& edge) const override;
    WFNode* ExtraNode() const override { return centre_.get(); }
    /// Only documents the centre took part in.
    bool KeepsDoc(const Workflow& wf, int16_t doc) const override;

  private:
    std::shared_ptr<WFNode> centre_;
    /// Why the last `Initialize` built no graph, until the next drawing logs it.
    QString lostCentre_;
    bool pause_ = false;
    bool stop_ = false;
};
