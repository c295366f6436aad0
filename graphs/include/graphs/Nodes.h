#pragma once

#include "graphs/WFNode.h"
#include "model/TraceToken.h"

#include <memory>

/// The node base every node class contains: the state and behaviour all nodes share.
class NodeBase final : public WFNode {
  public:
    static constexpr const char* kTraceName = "WFNode";

    int16_t ControlIndex() const override { return controlIndex_; }
    void SetControlIndex(int16_t index) override { controlIndex_ = index; }
    EdgeNumbers& Predecessors() override { return predecessors_; }
    EdgeNumbers& Successors() override { return successors_; }
    void SetAgent(int16_t nNewAgent) override { agent_ = nNewAgent; }
    int16_t Agent() const override { return agent_; }
    void AddSuccessor(int32_t NewSuccessor, int16_t nAgent) override;
    void AddPredecessor(int32_t NewPredecessor, int16_t nAgent) override;
    // The counters stop at 32767 rather than wrap to negative counts.
    void IncNumOfHandledDocs() override { increment(handled_); }
    void IncNumOfCreatedDocs() override { increment(created_); }
    void IncNumOfCompletedDocs() override { increment(completed_); }
    int16_t NumOfHandledDocs() const override { return handled_; }
    int16_t NumOfCreatedDocs() const override { return created_; }
    int16_t NumOfCompletedDocs() const override { return completed_; }

  private:
    static void increment(int16_t& counter) {
        if (counter < INT16_MAX) ++counter;
    }

    // One byte rather than two names: graphs hold nodes by the ten thousand.
    FixedTraceToken<NodeBase> trace_;
    int16_t controlIndex_ = 0;
    int16_t agent_ = 0;
    int16_t handled_ = 0;
    int16_t created_ = 0;
    int16_t completed_ = 0;
    EdgeNumbers predecessors_;
    EdgeNumbers successors_;
};

/// A node class of one graph kind: forwards everything to the base it contains. The base is made
/// before the class's own creation line and released before its release line.
class KindNode : public WFNode {
  public:
    ~KindNode() override;
    KindNode(const KindNode&) = delete;
    KindNode& operator=(const KindNode&) = delete;

    int16_t ControlIndex() const override { return base_.ControlIndex(); }
    void SetControlIndex(int16_t index) override { base_.SetControlIndex(index); }
    EdgeNumbers& Predecessors() override { return base_.Predecessors(); }
    EdgeNumbers& Successors() override { return base_.Successors(); }
    void SetAgent(int16_t nNewAgent) override { base_.SetAgent(nNewAgent); }
    int16_t Agent() const override { return base_.Agent(); }
    void AddSuccessor(int32_t NewSuccessor, int16_t nAgent) override {
        base_.AddSuccessor(NewSuccessor, nAgent);
    }
    void AddPredecessor(int32_t NewPredecessor, int16_t nAgent) override {
        base_.AddPredecessor(NewPredecessor, nAgent);
    }
    void IncNumOfHandledDocs() override { base_.IncNumOfHandledDocs(); }
    void IncNumOfCreatedDocs() override { base_.IncNumOfCreatedDocs(); }
    void IncNumOfCompletedDocs() override { base_.IncNumOfCompletedDocs(); }
    int16_t NumOfHandledDocs() const override { return base_.NumOfHandledDocs(); }
    int16_t NumOfCreatedDocs() const override { return base_.NumOfCreatedDocs(); }
    int16_t NumOfCompletedDocs() const override { return base_.NumOfCompletedDocs(); }

  protected:
    explicit KindNode(const char* traceName);

  private:
    // Held in place rather than on the heap, yet made before and released before the class's own
    // trace line (see `KindEdge`).
    union {
        NodeBase base_;
    };
    const char* traceName_;
};

/// Node of the step-sequence graph: an item at one step level.
class WorkstepNode final : public KindNode {
  public:
    WorkstepNode() : KindNode("WorkstepNode") {}
    void SetWorkStep(int16_t nNewStep) { workStep_ = nNewStep; }
    int16_t WorkStep() const { return workStep_; }

  private:
    int16_t workStep_ = 0;
};

/// Node of the interaction graph.
class SingleNode final : public KindNode {
  public:
    SingleNode() : KindNode("SingleNode") {}
};

/// Node of the one-in-the-centre graph; it traces under the interaction graph's name.
class OneTaskNode final : public KindNode {
  public:
    OneTaskNode() : KindNode("SingleNode") {}
};
