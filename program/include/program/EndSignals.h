#pragma once

#include <csignal>
#include <functional>
#include <memory>

class QSocketNotifier;

/// SIGTERM, SIGHUP (a logout) and SIGINT as a call on the event loop: the handler only writes the
/// signal's number to a pipe, so the program ends through its own code and never inside a handler.
/// The handlers before it come back when it goes, and after the first signal, so a second one ends
/// a program that hangs in its end. One at a time.
class EndSignals {
  public:
    explicit EndSignals(std::function<void(int signal)> onSignal);
    ~EndSignals();
    EndSignals(const EndSignals&) = delete;
    EndSignals& operator=(const EndSignals&) = delete;

    /// False when the pipe or a handler could not be set up: the signals then end the program as
    /// they always do.
    bool Installed() const { return installed_; }

  private:
    void Received();
    void Restore();

    std::function<void(int)> onSignal_;
    int pipe_[2] = {-1, -1};
    std::unique_ptr<QSocketNotifier> notifier_;
    struct sigaction previous_[3] = {};
    int saved_ = 0; ///< how many of previous_ hold a signal's handler
    bool installed_ = false;
};
