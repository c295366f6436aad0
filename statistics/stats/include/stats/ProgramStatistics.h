#pragma once

#include "stats/StatisticSettings.h"
#include "windows/StatisticsRunner.h"

#include <optional>

class Dialogs;
class Prompt;
class XLAccess;

/// The statistic a view's request names, by its statistics command and the view's items (agents,
/// tasks, agent-task combinations):
///
/// | command          | agents                | tasks                | combinations              |
/// |------------------|-----------------------|----------------------|---------------------------|
/// | WorkstepOverview | WorkstepAgentOverview | WorkstepTaskOverview | WorkstepAgentTaskOverview |
/// | SingleOverview   | SingleAgentOverview   | SingleTaskOverview   | none                      |
/// | SingleOneItem    | SingleOneAgent        | SingleOneTask        | none                      |
/// | OneVersusOther   | AgentOneVsOther       | TaskOneVsOther       | AgentTaskOneVsOther       |
///
/// None for a command outside the four.
std::optional<StatisticKind> StatisticOf(const StatisticRequest& request);
/// The request that names `kind`.
StatisticRequest RequestOf(StatisticKind kind);

/// The program's statistics: `Run` makes the statistic the request names on the view's workflow and
/// documents. `Run` is false for a request that names none, without the spreadsheet access
/// (`TheXLAccess`, or the one given), and whenever the statistic was not shown (see `Statistik`).
class ProgramStatistics : public StatisticsRunner {
  public:
    /// `sheets` none: `TheXLAccess` as it stands at each run.
    ProgramStatistics(Prompt& prompt, Dialogs& dialogs, XLAccess* sheets = nullptr)
        : prompt_(prompt), dialogs_(dialogs), sheets_(sheets) {}

    bool Run(const StatisticRequest& request, Workflow& workflow, const Workflow::DocList& documents,
             const WorkflowLookUp& again = {}) override;

  private:
    Prompt& prompt_;
    Dialogs& dialogs_;
    XLAccess* sheets_;
};
