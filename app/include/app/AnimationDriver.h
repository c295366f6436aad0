#pragma once

#include "graphs/GraphDrawing.h"
#include "graphs/WFGraph.h"

#include <cstdint>
#include <functional>
#include <memory>

/// Drives a view's replay: the start runs the replay inside the command (the engine waits in
/// nested event loops) with graph and drawing kept alive throughout; pause and stop reach the
/// replay that runs. The menu state follows through `showState` (running, paused, stopped).
class AnimationDriver {
  public:
    /// `showState` gets the menu-state events; `wake` ends the engine's wait for the next tick.
    AnimationDriver(std::function<void(int16_t event)> showState, std::function<void()> wake)
        : showState_(std::move(showState)), wake_(std::move(wake)) {}

    /// Replays `documents` (nullptr: the paused replay goes on, or the graph's own choice) on
    /// `drawing`; returns when the replay ends. Nothing while one runs.
    void Start(const std::shared_ptr<WFGraph>& graph, const std::shared_ptr<GraphDrawing>& drawing,
               DocListPtr documents);
    void Pause();
    /// Stops the running replay, else tells `idle` (the view's graph) to stop.
    void Stop(WFGraph* idle);
    /// A replay running ends at its next position, before the drawing it moves over changes.
    void StopForRedraw();
    /// True while a replay runs inside `Start`.
    bool Running() const { return running_; }

  private:
    void finish();

    std::function<void(int16_t)> showState_;
    std::function<void()> wake_;
    std::weak_ptr<WFGraph> graph_;
    bool running_ = false;
};
