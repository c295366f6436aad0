#pragma once

#include "graphs/ElementModel.h"
#include "graphs/GraphView.h"

/// A graph view without a window: its own element model and the view members as plain fields.
/// Tools and benchmarks draw into it; the test double builds on it.
class HeadlessView : public GraphView {
  public:
    explicit HeadlessView(TextMeasure measure = FixedTextMeasure);

    ElementModel Model;
    int16_t Mode = ViewModeAgent;
    bool NodeCaptions = true;
    bool EdgeCaptions = true;
    bool IsClosing = false;

    ElementModel& Elements() override { return Model; }
    int16_t ViewMode() const override { return Mode; }
    bool NodeCaptionOn() const override { return NodeCaptions; }
    bool EdgeCaptionOn() const override { return EdgeCaptions; }
    int32_t CaptionOffsetX() const override { return 0; }
    /// The node template's height plus 60.
    int32_t CaptionOffsetY() const override;
    void SetMaxPosition(int32_t X, int32_t Y) override;
    void Form_Resize() override {}
    void SetResizeForm(bool) override {}
    bool TimerEvent() const override { return timerEvent_; }
    void SetTimerEvent(bool value) override { timerEvent_ = value; }
    bool Closing() const override { return IsClosing; }

  private:
    bool timerEvent_ = false;
};
