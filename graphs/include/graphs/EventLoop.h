#pragma once

/// The user-interface event loop as an animation's waits use it. The program processes real
/// events; tests script what happens while the engine waits (`EventLoopDouble`).
class EventLoop {
  public:
    virtual ~EventLoop() = default;

    /// Dispatches the events queued now, then returns.
    virtual void ProcessPending() = 0;
    /// Blocks until at least one event came and dispatches it (a timer tick among them).
    virtual void WaitForEvents() = 0;
};
