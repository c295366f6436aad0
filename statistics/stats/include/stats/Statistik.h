#pragma once

#include "stats/StatisticSettings.h"

#include "sheet/XLAccess.h"

#include "model/TraceToken.h"
#include "model/Workflow.h"

#include <functional>

class Dialogs;
class Prompt;

/// One statistic of a graph view, made for one command: the caller sets `TheWorkflow` and
/// `SelectedDocs`, calls one entry and releases the object. An entry reads its settings, makes a
/// workbook from its template, fetches the data sheet and the chart sheets, pastes its table at the
/// configured first row and column, points the charts at it and shows the spreadsheet with the new
/// workbook maximised; the workbook stays open, unsaved.
///
/// An entry returns false when no statistic is shown: a missing template or sheet (the spreadsheet
/// access has said so), a table too large for the sheet or any other failure (a message says so),
/// the single-item picker cancelled. Every workbook an entry made is closed again then. No failure
/// leaves an entry as an exception.
class Statistik {
  public:
    /// `dialogs` gives the single-item picker.
    Statistik(XLAccess& sheets, Prompt& prompt, Dialogs& dialogs);

    Workflow* TheWorkflow = nullptr;
    /// Asked after the single-item picker: the workflow as it stands then. The picker's events may
    /// have closed `TheWorkflow`; unless it is still the one, the statistic stops there and reads
    /// nothing of it. None: `TheWorkflow` stays.
    std::function<Workflow*()> LookUpWorkflow;
    /// The documents to evaluate, in this order; of each only `DocNumber` counts.
    Workflow::DocList SelectedDocs;

    bool AgentOneVsOther() { return Run(StatisticKind::AgentOneVsOther); }
    bool TaskOneVsOther() { return Run(StatisticKind::TaskOneVsOther); }
    bool AgentTaskOneVsOther() { return Run(StatisticKind::AgentTaskOneVsOther); }
    bool SingleAgentOverview() { return Run(StatisticKind::SingleAgentOverview); }
    bool SingleTaskOverview() { return Run(StatisticKind::SingleTaskOverview); }
    bool SingleOneAgent() { return Run(StatisticKind::SingleOneAgent); }
    bool SingleOneTask() { return Run(StatisticKind::SingleOneTask); }
    bool WorkstepAgentOverview() { return Run(StatisticKind::WorkstepAgentOverview); }
    bool WorkstepTaskOverview() { return Run(StatisticKind::WorkstepTaskOverview); }
    bool WorkstepAgentTaskOverview() { return Run(StatisticKind::WorkstepAgentTaskOverview); }

    /// The entry of `kind`.
    bool Run(StatisticKind kind);

  private:
    bool fill(StatisticKind kind, const StatisticSettings& settings, const WorkbookRef& workbook);
    void showMaximized(const WorkbookRef& workbook);
    void report(const QString& text);

    XLAccess& sheets_;
    Prompt& prompt_;
    Dialogs& dialogs_;
    TraceToken trace_;
};
