/*
 * Turns a set of settings into a read workflow or into the reason why there is none, in one
 * straight run of checks and opens. A step that fails gives its text to a shared helper that fills
 * the result, so a caller need only test whether a workflow came back. The settings object belongs
 * to the caller too and is changed on the way: the agent filter in it becomes the one really used.
 * `TheNotesAccess` must be set before the call.
 */
#include "OpenRoad.h"

#include "model/Codes.h"
#include "model/NotesAccess.h"
#include "model/StringHelpers.h"

OpenResult OpenWorkflow(const std::shared_ptr<DBSetting>& settings) {
    OpenResult result;
    NotesAccess& notes = *TheNotesAccess;
    // Leaves mode and workflow untouched, so a stopped open returns mode 0 and no workflow.
    // Whatever is open must be closed before the return that calls this.
    auto stop = [&](const QString& why) {
        result.error = why;
        return std::move(result);
    };

    if (settings->Database.isEmpty()) return stop(QStringLiteral("no database named"));
    if (notes.nDBOpen(settings->Database) == 0)
        return stop(
            QStringLiteral("the database \"%1\" cannot be opened").arg(DisplayText(settings->Database)));
    const QString title = notes.sGetDBTitle();

    if (settings->View.isEmpty()) {
        notes.nDBClose();
        return stop(QStringLiteral("no view named"));
    }
    if (notes.nViewOpen(settings->View) == 0) {
        notes.nDBClose();
        return stop(QStringLiteral("the view \"%1\" cannot be opened").arg(DisplayText(settings->View)));
    }
    auto closeBoth = [&] {
        notes.nViewClose();
        notes.nDBClose();
    };

    // The field names are those given: there is no field dialog to ask.
    const bool agents = !settings->AgentField.isEmpty();
    const bool tasks = !settings->TaskField.isEmpty();
    if (!agents && !tasks) {
        closeBoth();
        return stop(QStringLiteral("neither an agent nor a task field named"));
    }
    const int16_t mode = agents && tasks
                             ? int16_t(WorkflowModeAgentsTasks)
                             : (agents ? int16_t(WorkflowModeAgents) : int16_t(WorkflowModeTasks));
    settings->FieldMissing = 0;
    if (agents) {
        // The value for "ask" is negative, so it has to be replaced before the range check below:
        // -1 turns into 255 and passes, while 300 is refused.
        if (settings->AgentFilter == AgentFilterAsk) settings->AgentFilter = NamePartAll;
        if (settings->AgentFilter == FilterCancelled) {
            closeBoth();
            return stop(QStringLiteral("the agent-name filter was cancelled"));
        }
        if (settings->AgentFilter < 0 || settings->AgentFilter > NamePartAll) {
            closeBoth();
            return stop(
                QStringLiteral("the agent-name filter %1 is not between 0 and 255 (-1: all name parts)")
                    .arg(settings->AgentFilter));
        }
    } else {
        settings->AgentFilter = 0;
    }

    auto workflow = std::make_unique<Workflow>();
    workflow->SetTheSettings(settings);
    workflow->DBTitle = title;
    workflow->SetAgentFilter(settings->AgentFilter);
    // The result is kept in a flag so that view and database are closed on both outcomes. The
    // failure text comes from the workflow, which outlives the close.
    const bool read = workflow->Read();
    closeBoth();
    if (!read) return stop(QStringLiteral("the workflow cannot be read: ") + workflow->ImportFailure());
    result.mode = mode;
    result.workflow = std::move(workflow);
    return result;
}
