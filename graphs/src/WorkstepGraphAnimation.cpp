#include "graphs/GraphDrawing.h"
#include "graphs/GraphMainWindow.h"
#include "graphs/WorkstepGraph.h"
#include "model/ADJList.h"
#include "model/Workflow.h"

namespace {
constexpr int kTextStopped = 4012;
constexpr int kTextPaused = 4013;

/// Clears a flag when the scope ends, however it ends.
class Running {
  public:
    explicit Running(bool& flag) : flag_(flag) { flag_ = true; }
    ~Running() { flag_ = false; }
    Running(const Running&) = delete;
    Running& operator=(const Running&) = delete;

  private:
    bool& flag_;
};
} // namespace

int16_t WorkstepGraph::AnimationStatus() const {
    if (stopFlag_) return AnimationStatusStopped;
    return pauseFlag_ ? AnimationStatusPaused : AnimationStatusRunning;
}

void WorkstepGraph::showStatus(GraphDrawing* MyDraw, int id) const {
    std::shared_ptr<GraphDrawing> engine = MyDraw ? MyDraw->weak_from_this().lock() : lastEngine_.lock();
    if (!engine && !MyDraw) return;
    GraphMainWindow& window = engine ? engine->MainWindow() : MyDraw->MainWindow();
    window.SetStatusText(1, window.ProgramText(id + window.LanguageOffset()));
}

void WorkstepGraph::AnimationPause() {
    pauseFlag_ = true;
    showStatus(nullptr, kTextPaused);
}

void WorkstepGraph::AnimationStop() {
    stopFlag_ = true;
    showStatus(nullptr, kTextStopped);
}

void WorkstepGraph::finishAnimation(GraphDrawing* MyDraw) {
    stopFlag_ = true;
    pauseFlag_ = false;
    showStatus(MyDraw, kTextStopped);
}

void WorkstepGraph::AnimationStart(GraphDrawing& MyDraw, DocListPtr colDocs) {
    // A start from a command while this graph's replay waits would run a second replay inside it.
    if (animating_) return;
    // The view's commands run during the waits; neither the graph nor the engine may go under us.
    std::shared_ptr<WFGraph> keepGraph = weak_from_this().lock();
    std::shared_ptr<GraphDrawing> keepEngine = MyDraw.weak_from_this().lock();
    lastEngine_ = MyDraw.weak_from_this();
    Running running(animating_);

    if (stopFlag_) {
        animationDoc_ = 1;
        animationLevel_ = 1;
        animationDocs_ = std::move(colDocs);
    }
    stopFlag_ = false;
    pauseFlag_ = false;
    if (!animationDocs_) return finishAnimation(&MyDraw);

    GraphMainWindow& window = MyDraw.MainWindow();
    std::vector<StepInfo> steps;
    while (animationDocs_ && animationDoc_ <= animationDocs_->Count()) {
        const std::shared_ptr<DocIdentifier>& item = animationDocs_->Item(animationDoc_);
        const int16_t d = item ? item->DocNumber : int16_t(0);
        window.SetStatusText(1, item ? item->ShownTitle() : QString());
        for (;;) {
            // Asked again before every level: a command during the last wait may have changed the
            // workflow or the document's selection. The steps are read by document number, so no
            // command can make the replay read another document's.
            const Workflow* wf = TheWorkflow();
            if (!wf) return finishAnimation(&MyDraw);
            if (!wf->DocSelected(d)) break;
            const DocumentInfo* doc = wf->Document(d);
            if (!doc->UpdatedBy) break;
            const ADJList& graph = *doc->UpdatedBy;
            wf->AllStepsOf(d, steps);
            bool any = false;
            for (const StepInfo& t : steps) {
                if (t.WorkStep != animationLevel_) continue;
                any = true;
                std::shared_ptr<WorkstepNode> node = NodeAt(numberOf(t), t.WorkStep);
                if (!node) continue;
                MyDraw.AnimateNode(*node);
                for (int16_t w : graph.Vertex(t.Vertex).SuccessorList()) {
                    if (w < 1 || static_cast<size_t>(w) > steps.size()) continue;
                    const StepInfo& s = steps[static_cast<size_t>(w - 1)];
                    if (std::shared_ptr<WorkstepNode> dest = NodeAt(numberOf(s), s.WorkStep))
                        MyDraw.AnimateEdge(*node, *dest);
                }
            }
            if (!any) break;
            // The engine processes pending events after each of its steps.
            const bool played = MyDraw.AnimateNodeStart() && MyDraw.AnimateEdgeStart();
            ++animationLevel_;
            if (!played) {
                // The view closed or cleared its drawing during a wait: the replay is over.
                animationDoc_ = 1;
                animationLevel_ = 1;
                animationDocs_.reset();
                return finishAnimation(&MyDraw);
            }
            if (pauseFlag_) return;
            if (stopFlag_) {
                animationDoc_ = 1;
                animationLevel_ = 1;
                animationDocs_.reset();
                return;
            }
        }
        animationLevel_ = 1;
        ++animationDoc_;
    }
    finishAnimation(&MyDraw);
}
