#include "app/AnimationDriver.h"

#include "model/Codes.h"

void AnimationDriver::Start(const std::shared_ptr<WFGraph>& graph,
                            const std::shared_ptr<GraphDrawing>& drawing, DocListPtr documents) {
    if (!graph || !drawing || running_) return;
    // Both stay alive through the replay whatever the nested commands do to the view.
    const std::shared_ptr<WFGraph> replayed = graph;
    const std::shared_ptr<GraphDrawing> on = drawing;
    graph_ = replayed;
    running_ = true;
    showState_(AnimationStatusRunning);
    try {
        replayed->AnimationStart(*on, std::move(documents));
    } catch (...) {
        finish();
        throw;
    }
    finish();
}

void AnimationDriver::finish() {
    running_ = false;
    graph_.reset();
    showState_(AnimationStatusStopped);
}

void AnimationDriver::Pause() {
    showState_(AnimationStatusPaused);
    if (auto graph = graph_.lock()) graph->AnimationPause();
}

void AnimationDriver::Stop(WFGraph* idle) {
    if (auto graph = graph_.lock())
        graph->AnimationStop();
    else if (idle)
        idle->AnimationStop();
}

void AnimationDriver::StopForRedraw() {
    if (!running_) return;
    // The replay ends at its next position; waking the tick makes that now.
    if (auto graph = graph_.lock()) graph->AnimationStop();
    wake_();
}
