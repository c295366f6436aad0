#pragma once

#include "stats/StatisticSettings.h"
#include "stats/StatisticTable.h"

#include "sheet/Worksheet.h"

#include "model/Workflow.h"

#include <QString>
#include <QStringList>
#include <cstdint>
#include <functional>
#include <optional>
#include <unordered_map>
#include <vector>

/// The tables of the ten statistics, counted over a walk of the documents to evaluate: each
/// listed document that is selected in the workflow, in list order, with its steps in vertex
/// order. Rows and columns follow the order in which the walk first meets their items. Steps
/// without the statistic's item (number 0) are passed over, and so are hand-overs to them.
namespace StatisticTables {

/// Cells of a sheet from the table's first cell on; a table that needs more is not written.
struct Room {
    int Rows = SheetMaxRows;
    int Columns = SheetMaxColumns;
};

/// A table, or the size it would need when that exceeds the room.
struct Result {
    StatisticTable Table;
    bool Fits = true;
    int Rows = 0;    ///< rows needed
    int Columns = 0; ///< columns needed
};

/// Each CR, with an LF right after it, becomes one blank; a lone LF stays. "A\r\nB" is "A B".
QString FlattenName(const QString& text);
/// The name of an agent, task or (flattened) agent-task combination.
QString NameOf(const Workflow& workflow, Entity entity, int16_t number);
/// Whether the workflow has the names the statistic lists (agents, tasks, or both).
bool HasNames(const Workflow& workflow, StatisticKind kind);

/// Per item, its steps at each workstep level met; agents also with their steps that end a
/// document's path. Steps without a level (on or behind a cycle) count nowhere but as last steps.
/// Charts: the item chart (items and levels), the step chart (agents: with the last-agent column).
Result Workstep(const Workflow& workflow, const Workflow::DocList& documents, Entity entity,
                const StatisticSettings& settings, Room room = {});

/// Agents, tasks and the steps of each agent on each task.
struct AgentTaskSteps {
    std::vector<int16_t> Agents;                 ///< in order of first appearance
    std::vector<int16_t> Tasks;                  ///< in order of first appearance
    std::unordered_map<uint32_t, int64_t> Steps; ///< agent << 16 | task -> steps
    int64_t StepsOf(int16_t agent, int16_t task) const;
};
AgentTaskSteps CountAgentTaskSteps(const Workflow& workflow, const Workflow::DocList& documents);

/// Agents by tasks; both charts show the whole table.
Result Overview(const Workflow& workflow, const AgentTaskSteps& steps, const QString& agentLabel,
                Room room = {});

/// The names of the items, in their order: what the single-item picker offers.
QStringList NamesOf(const Workflow& workflow, Entity entity, const std::vector<int16_t>& items);
/// The chosen agent (1-based position in `AgentNames`) by the tasks it has steps on, or the chosen
/// task by the agents with steps on it; both charts show the whole table.
Result SingleOneAgent(const Workflow& workflow, const AgentTaskSteps& steps, int position,
                      const QString& agentLabel, Room room = {});
Result SingleOneTask(const Workflow& workflow, const AgentTaskSteps& steps, int position,
                     const QString& taskLabel, Room room = {});

/// Hand-overs from each step's item (rows) to each successor's item (columns); the chart shows the
/// whole matrix.
Result OneVersusOther(const Workflow& workflow, const Workflow::DocList& documents, Entity entity,
                      Room room = {});

/// Asks for one of `names`, the items of `entity`, for the single agent or task statistic: its 1-based
/// position, 0 for none.
using Picker = std::function<int(Entity entity, const QStringList& names)>;

/// The table of the statistic `kind` with its settings' labels; none when the picker chose nothing.
std::optional<Result> Make(StatisticKind kind, const Workflow& workflow, const Workflow::DocList& documents,
                           const StatisticSettings& settings, Room room, const Picker& pick);

/// The corner text of a hand-over matrix in the program's language: "from" over "to", on two lines.
QString MatrixCorner();

} // namespace StatisticTables
