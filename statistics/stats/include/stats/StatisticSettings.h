#pragma once

#include "model/Entity.h"

#include <QString>
#include <QStringList>
#include <optional>

/// The ten statistics of a graph view. Their entry names (`EntryName`) are the names the view's
/// statistics commands pass to `StatisticsRunner::Run`.
enum class StatisticKind {
    WorkstepAgentOverview,     ///< agents by workstep level, with the last-agent column
    WorkstepTaskOverview,      ///< tasks by workstep level
    WorkstepAgentTaskOverview, ///< agent-task combinations by workstep level
    SingleAgentOverview,       ///< agents by tasks
    SingleTaskOverview,        ///< agents by tasks: the same table, another template
    SingleOneAgent,            ///< one chosen agent by tasks
    SingleOneTask,             ///< one chosen task by agents
    AgentOneVsOther,           ///< hand-overs agent to agent
    TaskOneVsOther,            ///< hand-overs task to task
    AgentTaskOneVsOther,       ///< hand-overs between agent-task combinations
};

/// What a statistic counts its steps by: the entity of the views.
using StatisticEntity = Entity;

/// All ten, in the order of their interface.
inline constexpr StatisticKind kAllStatistics[] = {
    StatisticKind::AgentOneVsOther,      StatisticKind::TaskOneVsOther,
    StatisticKind::AgentTaskOneVsOther,  StatisticKind::SingleAgentOverview,
    StatisticKind::SingleTaskOverview,   StatisticKind::SingleOneAgent,
    StatisticKind::SingleOneTask,        StatisticKind::WorkstepAgentOverview,
    StatisticKind::WorkstepTaskOverview, StatisticKind::WorkstepAgentTaskOverview,
};

/// The entry's name, e.g. "WorkstepAgentOverview".
QString EntryName(StatisticKind kind);
/// The statistic of an entry name (exact spelling); none for any other text.
std::optional<StatisticKind> KindOfEntry(const QString& entry);
/// The statistic's name, which is also its settings group, e.g. "WorkstepAgentStatistik".
QString SectionName(StatisticKind kind);
/// The entity of the rows (agents for the overviews and the single agent statistic).
Entity EntityOf(StatisticKind kind);

/// The settings of one statistic: its settings group's values, defaults written back where missing.
struct StatisticSettings {
    QString TemplatePathName; ///< full path of the template folder
    QString TemplateFileName;
    QString DataSheetName;
    int FirstRow = 1;       ///< within 1..SheetMaxRows
    int FirstColumn = 1;    ///< within 1..SheetMaxColumns
    QString Task;           ///< label for tasks
    QString Agent;          ///< label for agents
    QString LastAgent;      ///< workstep statistic of agents only; "" elsewhere
    QString Workstep;       ///< workstep statistics only; "" elsewhere
    QStringList ChartNames; ///< the chart sheets, in the order they are fetched and pointed

    /// Reads the group of `kind` from the program settings: the six common keys first, then the
    /// statistic's own ones. Labels and sheet names default to the program's language: a missing
    /// value is stored as that language's default, and a stored value that is the default of
    /// either language reads as the current one's. A relative template folder lies below the application
    /// folder, an absolute one is taken as it is.
    static StatisticSettings Load(StatisticKind kind);
};

/// The German default whose English form is `text` ("" when `text` is none): a template without
/// English sheet names still has its sheets found under the English defaults.
QString GermanDefaultOf(const QString& text);

/// A first row or column as the settings hold it: the text's leading number, rounded to the nearest
/// integer (halves to the even one) and kept within 1..`limit`; a text without a number gives 1.
int SheetPosition(const QString& text, int limit);
