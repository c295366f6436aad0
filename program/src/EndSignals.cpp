#include "program/EndSignals.h"

#include <QSocketNotifier>
#include <cerrno>
#include <fcntl.h>
#include <unistd.h>

namespace {
const int kSignals[3] = {SIGTERM, SIGHUP, SIGINT};
volatile sig_atomic_t g_writeEnd = -1;

void Handle(int number) {
    const int saved = errno;
    const auto byte = static_cast<unsigned char>(number);
    // A full pipe already holds a signal for the loop: this one may go.
    if (g_writeEnd >= 0) {
        const ssize_t written = ::write(g_writeEnd, &byte, 1);
        static_cast<void>(written);
    }
    errno = saved;
}
} // namespace

EndSignals::EndSignals(std::function<void(int)> onSignal) : onSignal_(std::move(onSignal)) {
    if (g_writeEnd >= 0 || ::pipe2(pipe_, O_CLOEXEC | O_NONBLOCK) != 0) return;
    notifier_ = std::make_unique<QSocketNotifier>(pipe_[0], QSocketNotifier::Read);
    QObject::connect(notifier_.get(), &QSocketNotifier::activated, [this] { Received(); });
    g_writeEnd = pipe_[1];
    struct sigaction action {};
    action.sa_handler = Handle;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    installed_ = true;
    for (const int number : kSignals) {
        if (::sigaction(number, nullptr, &previous_[saved_]) != 0) {
            installed_ = false;
            break;
        }
        // A signal ignored when the program started (nohup) stays ignored.
        const bool ignored = previous_[saved_++].sa_handler == SIG_IGN;
        if (!ignored && ::sigaction(number, &action, nullptr) != 0) {
            installed_ = false;
            break;
        }
    }
    if (!installed_) Restore();
}

EndSignals::~EndSignals() {
    Restore();
    notifier_.reset();
    for (int fd : pipe_)
        if (fd >= 0) ::close(fd);
}

void EndSignals::Restore() {
    if (g_writeEnd != pipe_[1] || pipe_[1] < 0) return;
    // Only what was looked up is put back; a failed look-up leaves its signal as it was.
    for (int i = 0; i < saved_; ++i)
        ::sigaction(kSignals[i], &previous_[i], nullptr);
    saved_ = 0;
    g_writeEnd = -1;
    installed_ = false;
}

void EndSignals::Received() {
    unsigned char byte = 0;
    if (::read(pipe_[0], &byte, 1) != 1) return;
    notifier_->setEnabled(false);
    Restore();
    if (onSignal_) onSignal_(byte);
}
