#include "windows/CommandBoundary.h"

#include "model/ReasonTexts.h"
#include "windows/FormBase.h"
#include "windows/Prompt.h"

#include "model/MyDebug.h"
#include "model/ProgramTexts.h"

#include <exception>
#include <new>

namespace {
int openModalDialogs = 0;
} // namespace

ModalDialogScope::ModalDialogScope() {
    ++openModalDialogs;
}

ModalDialogScope::~ModalDialogScope() {
    --openModalDialogs;
}

bool ModalDialogOpen() {
    return openModalDialogs > 0;
}

void TraceFailure(const QString& where, const QString& reason) {
    if (!TheDebug) return;
    TheDebug->myLog(where.isEmpty() ? reason : where + QStringLiteral(": ") + reason);
}

void ShowFailure(Prompt* prompt, const QString& reason) {
    if (prompt && !reason.isEmpty()) prompt->MsgBox(reason, BoxOKOnly + BoxCritical);
}

CommandResult RunCommand(Prompt* prompt, const std::function<void()>& command, FailureBox box,
                         const QString& where) {
    CommandResult result;
    try {
        command();
    } catch (const CommandCancelled&) {
        result.outcome = CommandResult::Outcome::Cancelled;
    } catch (const FormLoadAborted&) {
        // The person chose Abort in the caption's box: already told, nothing failed.
        result.outcome = CommandResult::Outcome::Cancelled;
    } catch (const std::bad_alloc&) {
        // What the library names it ("std::bad_alloc") says nothing to a person.
        result.outcome = CommandResult::Outcome::Failed;
        try {
            result.reason = ResString(7525);
        } catch (...) {
            result.reason = QStringLiteral("not enough memory");
        }
    } catch (const std::exception& e) {
        result.outcome = CommandResult::Outcome::Failed;
        result.reason = QString::fromUtf8(e.what());
    } catch (...) {
        result.outcome = CommandResult::Outcome::Failed;
    }
    if (result.Failed()) {
        // A failure with an empty text still says that something failed.
        if (result.reason.trimmed().isEmpty()) result.reason = ResString(ReasonText::UnknownFailure);
        TraceFailure(where, result.reason);
        // One failed command leaves the program running.
        if (box == FailureBox::Show) ShowFailure(prompt, result.reason);
    }
    return result;
}
