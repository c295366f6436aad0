/*
 * Translates between a view's request and the statistic it stands for through one table of
 * commands by item kinds, then runs that statistic. `StatisticOf` reads the table forwards and
 * `RequestOf` searches it backwards, so a new entry serves both. `ProgramStatistics::Run` makes a
 * fresh `Statistik` for each run and hands it the workflow, the look-up and the documents before
 * starting it.
 */
#include "stats/ProgramStatistics.h"

#include "stats/Statistik.h"

#include "model/Codes.h"
#include "model/MyDebug.h"

namespace {
using enum StatisticKind;
using Row = std::optional<StatisticKind>[3]; // agents, tasks, combinations

// By command, in the order of `StatisticCommand`.
const Row kByCommand[] = {
    {WorkstepAgentOverview, WorkstepTaskOverview, WorkstepAgentTaskOverview},
    {SingleAgentOverview, SingleTaskOverview, std::nullopt},
    {SingleOneAgent, SingleOneTask, std::nullopt},
    {AgentOneVsOther, TaskOneVsOther, AgentTaskOneVsOther},
};
// The column order of `kByCommand`. `StatisticOf` picks the column with `Entity::Index()`, so
// these entries, the rows above and that index must agree.
constexpr Entity kEntities[] = {Entity::Agent, Entity::Task, Entity::AgentTask};
} // namespace

std::optional<StatisticKind> StatisticOf(const StatisticRequest& request) {
    const auto command = static_cast<std::size_t>(request.command);
    // A negative command becomes a huge unsigned value in the cast, so this one comparison turns
    // away both ends of the range.
    if (command >= std::size(kByCommand)) return std::nullopt;
    return kByCommand[command][request.entity.Index()];
}

StatisticRequest RequestOf(StatisticKind kind) {
    for (std::size_t command = 0; command < std::size(kByCommand); ++command)
        for (std::size_t column = 0; column < std::size(kEntities); ++column)
            if (kByCommand[command][column] == kind)
                return StatisticRequest{static_cast<StatisticCommand>(command), kEntities[column]};
    return StatisticRequest{};
}

bool ProgramStatistics::Run(const StatisticRequest& request, Workflow& workflow,
                            const Workflow::DocList& documents, const WorkflowLookUp& again) {
    XLAccess* sheets = sheets_ ? sheets_ : TheXLAccess.get();
    const std::optional<StatisticKind> kind = StatisticOf(request);
    if (!kind || !sheets) {
        if (TheDebug)
            TheDebug->myLog(!kind
                                ? QStringLiteral("No statistic for command %1 and entity %2")
                                      .arg(static_cast<int>(request.command))
                                      .arg(request.entity.ViewMode())
                                : QStringLiteral("Statistic %1 without a spreadsheet").arg(EntryName(*kind)));
        return false;
    }
    Statistik statistic(*sheets, prompt_, dialogs_);
    statistic.TheWorkflow = &workflow;
    statistic.LookUpWorkflow = again;
    statistic.SelectedDocs = documents;
    return statistic.Run(*kind);
}
