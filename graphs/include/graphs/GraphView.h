#pragma once

#include "model/Codes.h"

#include <cstdint>

class ElementModel;

/// What the drawing engine needs of its graph view: the element model it draws into and the
/// view's members it reads and calls. The graph view window implements it; tests use
/// `GraphViewDouble`.
class GraphView {
  public:
    virtual ~GraphView() = default;

    virtual ElementModel& Elements() = 0;
    /// `ViewModeAgent`, `ViewModeTask` or `ViewModeAgentTask`; read at every call.
    virtual int16_t ViewMode() const = 0;
    virtual bool NodeCaptionOn() const = 0;
    virtual bool EdgeCaptionOn() const = 0;
    /// Offset of a node caption from its node's top-left corner, in twips.
    virtual int32_t CaptionOffsetX() const = 0;
    virtual int32_t CaptionOffsetY() const = 0;
    /// Grows the drawing area so that it reaches the point; never shrinks it.
    virtual void SetMaxPosition(int32_t X, int32_t Y) = 0;
    /// Lays the window out again (nothing while automatic layout is off).
    virtual void Form_Resize() = 0;
    /// Sets the automatic-layout flag; true lays the window out at once.
    virtual void SetResizeForm(bool on) = 0;
    /// The tick handshake: the engine clears it before a wait, the timer's tick sets it.
    virtual bool TimerEvent() const = 0;
    virtual void SetTimerEvent(bool value) = 0;
    /// True once the view is being closed; an animation's wait ends at once then.
    virtual bool Closing() const = 0;
};
