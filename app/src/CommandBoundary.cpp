/*
 * Runs a command so that no exception it throws reaches the caller: each becomes a cancelled or
 * failed result, and failures are also logged.
 */
#include "app/CommandBoundary.h"

#include "app/FormBase.h"
#include "app/Prompt.h"

#include "model/MyDebug.h"

#include <exception>

void TraceFailure(const QString& where, const QString& reason) {
    if (!TheDebug) return;
    TheDebug->myLog(where.isEmpty() ? reason : where + QStringLiteral(": ") + reason);
}

CommandResult RunCommand(Prompt* prompt, const std::function<void()>& command, FailureBox box) {
    CommandResult result;
    try {
        command();
    } catch (const CommandCancelled&) {
        // Both cancellations are caught ahead of the general handlers, which would otherwise
        // report them as failures; they leave no log entry and show no box.
        result.outcome = CommandResult::Outcome::Cancelled;
    } catch (const FormLoadAborted&) {
        result.outcome = CommandResult::Outcome::Cancelled;
    } catch (const std::exception& e) {
        result.outcome = CommandResult::Outcome::Failed;
        result.reason = QString::fromUtf8(e.what());
    } catch (...) {
        result.outcome = CommandResult::Outcome::Failed;
        result.reason = QStringLiteral("unknown failure");
    }
    if (result.Failed()) {
        // Logged first and whatever `box` says, so a failure without a prompt still leaves a
        // trace.
        TraceFailure(QString(), result.reason);
        // One failed command leaves the program running.
        if (box == FailureBox::Show && prompt) prompt->MsgBox(result.reason, BoxOKOnly + BoxCritical);
    }
    return result;
}
