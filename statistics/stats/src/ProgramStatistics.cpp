#include "stats/ProgramStatistics.h"

#include "stats/StatisticSettings.h"
#include "stats/Statistik.h"

#include "model/MyDebug.h"

bool ProgramStatistics::Run(const QString& entry, Workflow& workflow, const Workflow::DocList& documents) {
    XLAccess* sheets = sheets_ ? sheets_ : TheXLAccess.get();
    const std::optional<StatisticKind> kind = KindOfEntry(entry);
    if (!kind || !sheets) {
        if (TheDebug)
            TheDebug->myLog(!kind ? QStringLiteral("No statistic is named \"%1\"").arg(entry)
                                  : QStringLiteral("Statistic %1 without a spreadsheet").arg(entry));
        return false;
    }
    Statistik statistic(*sheets, prompt_, dialogs_);
    statistic.TheWorkflow = &workflow;
    statistic.SelectedDocs = documents;
    return statistic.Run(*kind);
}
