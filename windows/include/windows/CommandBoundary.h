#pragma once

#include <QString>
#include <functional>
#include <optional>
#include <utility>

class Prompt;

/// The person stopped a command (Cancel in a dialog, Abort at a missing caption). Thrown inside a
/// command only; at the boundary it becomes a `CommandResult` that says so, never a failure.
class CommandCancelled {};

/// How a command run at a window's edge ended.
struct CommandResult {
    enum class Outcome { Done, Cancelled, Failed };
    Outcome outcome = Outcome::Done;
    QString reason; ///< a failure's own text; empty otherwise

    bool Done() const { return outcome == Outcome::Done; }
    bool Cancelled() const { return outcome == Outcome::Cancelled; }
    bool Failed() const { return outcome == Outcome::Failed; }
};

/// Whether the boundary shows a failure itself or leaves the box to the caller (a command that has
/// a message box of its own, with its own fixed text).
enum class FailureBox { Show, CallerShows };

/// The one place where a window's command meets failures: the command runs, a failure's own text is
/// written to the trace log (after `where`, the command's name, when given) and, with
/// `FailureBox::Show`, shown in a critical message box through `prompt`; `CommandCancelled` (and
/// the form load's Abort) ends it as a cancel, with no box and no trace line. Nothing escapes into
/// the event loop.
CommandResult RunCommand(Prompt* prompt, const std::function<void()>& command,
                         FailureBox box = FailureBox::Show, const QString& where = QString());

/// Marks a command's modal dialog (message box, file dialog, dialog) as open while it lives. A dialog's
/// own loop still delivers menu keys and drops to the windows behind it; a command started there
/// could close the workflow the waiting command holds, so the person's commands are refused while
/// one is open (`ModalDialogOpen`). Nests; for the main thread only.
class ModalDialogScope {
  public:
    ModalDialogScope();
    ~ModalDialogScope();
    ModalDialogScope(const ModalDialogScope&) = delete;
    ModalDialogScope& operator=(const ModalDialogScope&) = delete;
};

/// Whether a command's modal dialog is open. The menus, toolbars, keys, drops and close boxes of the
/// main window and of every view then do nothing: one command at a time owns the analysis.
bool ModalDialogOpen();

/// A modal dialog's load and run through the boundary: what `run` returns, or `cancelled` when the
/// person stopped it or it failed (the failure shown and traced as `RunCommand` does). The dialog
/// counts as open (`ModalDialogScope`) until it has returned.
template <typename T, typename Run> T RunDialog(Prompt* prompt, const QString& where, T cancelled, Run run) {
    const ModalDialogScope open;
    std::optional<T> answer;
    RunCommand(
        prompt, [&] { answer.emplace(run()); }, FailureBox::Show, where);
    return answer ? std::move(*answer) : std::move(cancelled);
}

/// Writes a failure's text to the trace log ("LOG: " line); `where` names the command.
void TraceFailure(const QString& where, const QString& reason);

/// The boundary's box: `reason` as it stands, critical, OK only. Nothing without a prompt or a reason.
void ShowFailure(Prompt* prompt, const QString& reason);
