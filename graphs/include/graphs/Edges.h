#pragma once

#include "graphs/WFEdge.h"
#include "model/TraceToken.h"

#include <memory>

/// The edge base every edge class contains.
class EdgeBase final : public WFEdge {
  public:
    static constexpr const char* kTraceName = "WFEdge";

    int32_t ControlIndex() const override { return controlIndex_; }
    void SetControlIndex(int32_t index) override { controlIndex_ = index; }
    int16_t DrawMode() const override { return drawMode_; }
    void SetDrawMode(int16_t mode) override { drawMode_ = mode; }
    // Stops at 32767 rather than wrap to a negative count.
    void IncNumOfHandledDocs() override {
        if (handled_ < INT16_MAX) ++handled_;
    }
    int16_t NumOfHandledDocs() const override { return handled_; }
    int16_t SourceAgent() const override { return source_; }
    void SetSourceAgent(int16_t NewValue) override { source_ = NewValue; }
    int16_t DestAgent() const override { return dest_; }
    void SetDestAgent(int16_t NewValue) override { dest_ = NewValue; }

  private:
    // One byte rather than two names: graphs hold edges by the hundred thousand.
    FixedTraceToken<EdgeBase> trace_;
    int32_t controlIndex_ = 0;
    int16_t drawMode_ = 0;
    int16_t source_ = 0;
    int16_t dest_ = 0;
    int16_t handled_ = 0;
};

/// An edge class of one graph kind: forwards everything to the base it contains, made before the
/// class's own creation line and released before its release line.
class KindEdge : public WFEdge {
  public:
    ~KindEdge() override;
    KindEdge(const KindEdge&) = delete;
    KindEdge& operator=(const KindEdge&) = delete;

    int32_t ControlIndex() const override { return base_.ControlIndex(); }
    void SetControlIndex(int32_t index) override { base_.SetControlIndex(index); }
    int16_t DrawMode() const override { return base_.DrawMode(); }
    void SetDrawMode(int16_t mode) override { base_.SetDrawMode(mode); }
    void IncNumOfHandledDocs() override { base_.IncNumOfHandledDocs(); }
    int16_t NumOfHandledDocs() const override { return base_.NumOfHandledDocs(); }
    int16_t SourceAgent() const override { return base_.SourceAgent(); }
    void SetSourceAgent(int16_t NewValue) override { base_.SetSourceAgent(NewValue); }
    int16_t DestAgent() const override { return base_.DestAgent(); }
    void SetDestAgent(int16_t NewValue) override { base_.SetDestAgent(NewValue); }

  protected:
    /// The name a kind's own trace lines carry.
    enum class TraceName : uint8_t { WorkstepEdge, SingleEdge };
    explicit KindEdge(TraceName name);

  private:
    static const char* nameOf(TraceName name);

    // Held in place rather than on the heap (graphs hold hundreds of thousands of edges), yet
    // still made before and released before the class's own trace line: a member of a union, made
    // and released by hand, needs no flag beside it, and the name is one byte, not a pointer. A
    // kind's own fields then fit in the room left behind it.
    union {
        EdgeBase base_;
    };
    TraceName traceName_;
};

/// Edge of the step-sequence graph, between two step levels.
class WorkstepEdge final : public KindEdge {
  public:
    WorkstepEdge() : KindEdge(TraceName::WorkstepEdge) {}
    int16_t SourceWorkStep() const { return sourceStep_; }
    void SetSourceWorkStep(int16_t nStep) { sourceStep_ = nStep; }
    int16_t DestWorkStep() const { return destStep_; }
    void SetDestWorkStep(int16_t nStep) { destStep_ = nStep; }

  private:
    int16_t sourceStep_ = 0;
    int16_t destStep_ = 0;
};

/// Edge of the interaction graph.
class SingleEdge final : public KindEdge {
  public:
    SingleEdge() : KindEdge(TraceName::SingleEdge) {}
};

/// Edge of the one-in-the-centre graph; it traces under the interaction graph's name.
class OneTaskEdge final : public KindEdge {
  public:
    OneTaskEdge() : KindEdge(TraceName::SingleEdge) {}
};
