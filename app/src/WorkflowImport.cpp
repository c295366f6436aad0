/*
 * Leads one open from settings to a filed workflow: database, view, fields, filter, then the read.
 * Every answer is written into the caller's shared settings, so answers given before a stop remain
 * there. Each step needs the one before it, and a step without an answer ends the run with 0.
 * `Run` leaves database and view open on all its ways out; two flags tell `Close` what there is to
 * close.
 */
#include "WorkflowImport.h"

#include "app/ImportAccess.h"
#include "windows/BusyCursor.h"
#include "windows/CommandBoundary.h"
#include "windows/Dialogs.h"

#include "model/Codes.h"
#include "model/ProgramTexts.h"
#include "model/StringHelpers.h"

#include <optional>
#include <stdexcept>
#include <utility>

int16_t WorkflowImport::Run(const std::shared_ptr<DBSetting>& settings, const Filing& file) {
    DBSetting& s = *settings;

    // A name already in the settings skips the dialog; one still empty afterwards means no choice
    // was made.
    if (s.Database.isEmpty()) s.Database = dialogs_.ChooseDatabase();
    if (s.Database.isEmpty()) return 0;
    if (access_.DBOpen(s.Database) == 0) return 0;
    // Set as soon as the open succeeds, so that `Close` also works after a later step stops or
    // throws.
    databaseOpen_ = true;
    const QString title = access_.DBTitle();

    if (s.View.isEmpty()) s.View = dialogs_.ChooseView();
    if (s.View.isEmpty()) return 0;
    if (access_.ViewOpen(s.View) == 0) return 0;
    viewOpen_ = true;

    if (s.FieldMissing != 0) {
        // The dialog starts from the names the settings hold; Cancel stops the open even then.
        std::optional<FieldChoice> f = dialogs_.ChooseFieldsAndKeyFrom(FieldChoiceOf(s));
        if (!f) return 0;
        s.AgentField = f->AgentField;
        s.TaskField = f->TaskField;
        s.ModifiedField = f->ModifiedField;
        s.CreatedField = f->CreatedField;
        s.TypeField = f->TypeField;
        s.JobField = f->JobField;
        s.Key = f->TextKey.trimmed();
        s.NumberField = f->NumberField;
        s.PredecessorsField = f->PredecessorsField;
    }
    const bool agents = !s.AgentField.isEmpty();
    const bool tasks = !s.TaskField.isEmpty();
    // One of the two fields is enough, but without both there is nothing to build a workflow from.
    if (!agents && !tasks) return 0;
    const int16_t mode = agents && tasks
                             ? int16_t(WorkflowModeAgentsTasks)
                             : (agents ? int16_t(WorkflowModeAgents) : int16_t(WorkflowModeTasks));
    // Cleared once the fields are usable, so that another run with these settings does not ask for
    // them again.
    s.FieldMissing = 0;
    if (agents) {
        if (s.AgentFilter == AgentFilterAsk) s.AgentFilter = dialogs_.ChooseFilter(s.AgentFilter);
        if (s.AgentFilter == FilterCancelled) return 0;
        // A settings file can hold any number; the import takes only the dialog's masks.
        if (s.AgentFilter < 0 || s.AgentFilter > NamePartAll)
            throw std::runtime_error(
                ResString(1617).replace(QStringLiteral("|1"), QString::number(s.AgentFilter)).toStdString());
    } else {
        s.AgentFilter = 0;
    }

    auto workflow = std::make_unique<Workflow>();
    workflow->SetTheSettings(settings);
    workflow->DBTitle = title;
    workflow->SetAgentFilter(s.AgentFilter);
    ProcessPaintEvents();
    QString failure;
    {
        // The block ends the busy cursor before the failure box appears. If the read succeeds but
        // `file` returns 0, `failure` stays empty.
        BusyCursor busy;
        if (!access_.Read(*workflow))
            failure = workflow->ImportFailure();
        else if (file(std::move(workflow)) != 0)
            return mode;
    }
    // The model has written why to the trace log; the person reads it here.
    ShowFailure(prompt_, DisplayText(failure));
    return 0;
}

void WorkflowImport::Close() {
    // Each flag is cleared before its call, so a second `Close` does nothing, even when the first
    // one threw in that call.
    if (std::exchange(viewOpen_, false)) access_.ViewClose();
    if (std::exchange(databaseOpen_, false)) access_.DBClose();
}
