#pragma once

#include "app/Statistics.h"

class Dialogs;
class Prompt;
class XLAccess;

/// The program's statistics: `Run` makes the statistic its entry names on the view's workflow and
/// documents. The entries, by the view's statistics command and the view's items (agents, tasks,
/// agent-task combinations):
///
/// | command                            | agents                  | tasks                  | combinations |
/// |------------------------------------|-------------------------|------------------------|-----------------------------|
/// | mnuStatisticWorkstepOverview       | "WorkstepAgentOverview" | "WorkstepTaskOverview" |
/// "WorkstepAgentTaskOverview" | | mnuStatisticSingleOverview         | "SingleAgentOverview"   |
/// "SingleTaskOverview"   | none                        | | mnuStatisticSingleOneAT            |
/// "SingleOneAgent"        | "SingleOneTask"        | none                        | |
/// mnuStatisticSingleOneVersusOther   | "AgentOneVsOther"       | "TaskOneVsOther"       |
/// "AgentTaskOneVsOther"       |
///
/// `Run` is false for any other name, without the spreadsheet access (`TheXLAccess`, or the one
/// given), and whenever the statistic was not shown (see `Statistik`).
class ProgramStatistics : public StatisticsRunner {
  public:
    /// `sheets` none: `TheXLAccess` as it stands at each run.
    ProgramStatistics(Prompt& prompt, Dialogs& dialogs, XLAccess* sheets = nullptr)
        : prompt_(prompt), dialogs_(dialogs), sheets_(sheets) {}

    bool Run(const QString& entry, Workflow& workflow, const Workflow::DocList& documents) override;

  private:
    Prompt& prompt_;
    Dialogs& dialogs_;
    XLAccess* sheets_;
};
