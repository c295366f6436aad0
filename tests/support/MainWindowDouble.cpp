/*
 * Queues the answers of message boxes and hands out progress windows that write their calls into
 * one shared list, which outlives each window and shows whether all were closed.
 */
#include "MainWindowDouble.h"

namespace {
class RecordingProgress : public ProgressWindow {
  public:
    explicit RecordingProgress(std::shared_ptr<QStringList> log) : log_(std::move(log)) {
        log_->append(QStringLiteral("new"));
    }
    // The qualified call skips virtual dispatch; a window dropped without an explicit unload still
    // logs one, and `unloaded_` keeps it from logging twice.
    ~RecordingProgress() override { RecordingProgress::Unload(); }

    void SetDocuments(int16_t count) override { log_->append(QStringLiteral("documents %1").arg(count)); }
    void Show() override { log_->append(QStringLiteral("show")); }
    void Repaint() override { log_->append(QStringLiteral("repaint")); }
    void Unload() override {
        if (unloaded_) return;
        unloaded_ = true;
        log_->append(QStringLiteral("unload"));
    }

  private:
    std::shared_ptr<QStringList> log_;
    bool unloaded_ = false;
};
} // namespace

bool MainWindowDouble::RetryCancelBox(const QString& text) {
    Boxes.append(text);
    return RetryAnswers.isEmpty() ? false : RetryAnswers.takeFirst();
}

std::unique_ptr<ProgressWindow> MainWindowDouble::NewProgressWindow() {
    return std::make_unique<RecordingProgress>(Progress);
}

// Also true when no window was made; two "new" against one "unload" gives false.
bool MainWindowDouble::ProgressClosed() const {
    return Progress->count(QStringLiteral("new")) == Progress->count(QStringLiteral("unload"));
}
