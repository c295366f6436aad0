/*
 * Makes one statistic of the loaded workflow as a workbook opened from a template. Run checks that
 * there is a workflow with names for the kind, opens and captions the workbook, and hands it to
 * fill, which opens the sheets, builds the table, pastes it and points the charts at it. Failures
 * inside fill come back as false or as an exception, and Run alone then closes the workbook. It is
 * shown only after fill has succeeded.
 */
#include "stats/Statistik.h"

#include "stats/StatisticTables.h"

#include "windows/Dialogs.h"
#include "windows/Prompt.h"

#include "model/DateText.h"
#include "model/MyDebug.h"
#include "model/ProgramTexts.h"
#include "model/StringHelpers.h"

#include <exception>
#include <optional>

namespace ST = StatisticTables;

namespace {
// Texts of failures the program's text table has none for, German and English.
enum class Text { TooLarge, Failed };

// The value of Text is the row in texts, so both must keep the same order. Column 0 is German,
// taken when LanguageOffset() is 0; any other offset gives English.
QString Say(Text id) {
    static const char* const texts[][2] = {
        {"Die Tabelle der Statistik \"%1\" braucht %2 Zeilen und %3 Spalten; ab Zeile %4, Spalte %5 "
         "hat ein Arbeitsblatt nur %6 Zeilen und %7 Spalten.",
         "The table of the statistic \"%1\" needs %2 rows and %3 columns; from row %4, column %5 a "
         "worksheet has only %6 rows and %7 columns."},
        {"Die Statistik \"%1\" konnte nicht erstellt werden: %2",
         "The statistic \"%1\" could not be made: %2"},
    };
    return QString::fromUtf8(texts[static_cast<int>(id)][LanguageOffset() == 0 ? 0 : 1]);
}

void Log(const QString& text) {
    if (TheDebug) TheDebug->myLog(text);
}

// The caption of the statistic's item in a view's Statistics menu, whose entity names the kind.
int MenuTextOf(StatisticKind kind) {
    switch (kind) {
    // These three kinds share one caption, so the workbook's title does not tell them apart.
    case StatisticKind::WorkstepAgentOverview:
    case StatisticKind::WorkstepTaskOverview:
    case StatisticKind::WorkstepAgentTaskOverview:
        return 1919;
    case StatisticKind::SingleAgentOverview:
        return 1972;
    case StatisticKind::SingleTaskOverview:
        return 1940;
    case StatisticKind::SingleOneAgent:
        return 1970;
    case StatisticKind::SingleOneTask:
        return 1938;
    case StatisticKind::AgentOneVsOther:
        return 1971;
    case StatisticKind::TaskOneVsOther:
        return 1939;
    case StatisticKind::AgentTaskOneVsOther:
        return 2007;
    }
    return 1908;
}

// The statistic's name as the menu shows it and the workflow as a view's title shows it.
QString CaptionOf(StatisticKind kind, const Workflow& workflow) {
    QString name = ResString(MenuTextOf(kind));
    // A menu item that ends in three dots loses them here, so "Name..." becomes "Name" before the
    // workflow's title is joined on.
    if (name.endsWith(QStringLiteral("..."))) name.chop(3);
    // The database's title is the database's text: it may not break or turn the caption.
    return name + QStringLiteral(" - ") + DisplayText(workflow.DBTitle) + QStringLiteral(", ") +
           DateToText(workflow.LastUpdate());
}
} // namespace

Statistik::Statistik(XLAccess& sheets, Prompt& prompt, Dialogs& dialogs)
    : sheets_(sheets), prompt_(prompt), dialogs_(dialogs), trace_("Statistik") {}

void Statistik::report(const QString& text) {
    prompt_.MsgBox(text, BoxOKOnly + BoxCritical, ResString(2000));
}

// True means the workbook was filled and shown. A missing workflow returns false without a log
// line or a box.
bool Statistik::Run(StatisticKind kind) {
    const QString name = SectionName(kind);
    if (!TheWorkflow) return false;
    if (!ST::HasNames(*TheWorkflow, kind)) {
        // The menus offer no statistic whose names the workflow lacks.
        Log(QStringLiteral("Statistik %1: the workflow has no names for it").arg(name));
        return false;
    }
    // Declared outside the try block so that the closing step after the handlers can still reach
    // it.
    WorkbookRef workbook;
    try {
        const StatisticSettings settings = StatisticSettings::Load(kind);
        QString folder = settings.TemplatePathName;
        workbook = sheets_.OpenWorkBook(folder, settings.TemplateFileName);
        if (!workbook) return false;
        workbook->SetCaption(CaptionOf(kind, *TheWorkflow));
        if (fill(kind, settings, workbook)) {
            showMaximized(workbook);
            return true;
        }
    } catch (const std::exception& e) {
        // Both values go into one arg call, which replaces the markers in a single pass. A "%1" or
        // "%2" inside the exception's text therefore stays as it is.
        report(Say(Text::Failed).arg(name, QString::fromLocal8Bit(e.what())));
    } catch (...) {
        report(Say(Text::Failed).arg(name, QString()));
    }
    // Reached when fill returned false and after either handler, also when showing failed. The
    // reference is empty if opening itself threw.
    if (workbook) sheets_.CloseWorkBook(workbook, false);
    return false;
}

bool Statistik::fill(StatisticKind kind, const StatisticSettings& settings, const WorkbookRef& workbook) {
    // An English default names a sheet that a template without English names holds in German.
    auto named = [&workbook](const QString& name) {
        // The German name is used only if the wanted sheet is missing and the German one exists.
        // Otherwise the wanted name goes on to OpenSheet unchanged.
        const QString german = GermanDefaultOf(name);
        return !workbook->FindSheet(name) && !german.isEmpty() && workbook->FindSheet(german) ? german : name;
    };
    // All sheets are opened before the table is made, so one that fails to open ends the run
    // before the user is asked to pick anything.
    const SheetRef data = sheets_.OpenSheet(workbook, named(settings.DataSheetName));
    if (!data) return false;
    std::vector<SheetRef> charts;
    for (const QString& chart : settings.ChartNames) {
        charts.push_back(sheets_.OpenSheet(workbook, named(chart)));
        if (!charts.back()) return false;
    }

    // The first cell counts as well, hence the + 1: with 100 rows and FirstRow 3, rows 3 to 100
    // leave room for 98.
    const ST::Room room{SheetMaxRows - settings.FirstRow + 1, SheetMaxColumns - settings.FirstColumn + 1};
    const std::optional<ST::Result> made = ST::Make(
        kind, *TheWorkflow, SelectedDocs, settings, room, [&](Entity entity, const QStringList& names) {
            const int chosen = dialogs_.SelectOne(entity, names);
            // Nothing chosen leaves the workflow unread, so a workflow gone meanwhile ends here.
            if (LookUpWorkflow && LookUpWorkflow() != TheWorkflow) {
                Log(QStringLiteral("Statistik %1: the workflow closed while the picker was open")
                        .arg(SectionName(kind)));
                return 0;
            }
            return chosen;
        });
    if (!made) return false; // nothing chosen
    const ST::Result& result = *made;
    if (!result.Fits) {
        // Each arg call fills the lowest marker left, so the calls must follow the order %1 to %7.
        // The last two are the room from the first cell on, not the size of the whole sheet.
        report(Say(Text::TooLarge)
                   .arg(SectionName(kind))
                   .arg(result.Rows)
                   .arg(result.Columns)
                   .arg(settings.FirstRow)
                   .arg(settings.FirstColumn)
                   .arg(room.Rows)
                   .arg(room.Columns));
        return false;
    }

    const StatisticTable& table = result.Table;
    // Paste takes the column before the row, while ChartRange and ChartWizard take the row first.
    if (!sheets_.Paste(data, settings.FirstColumn, settings.FirstRow, table.Cells())) return false;
    for (size_t i = 0; i < charts.size(); ++i) {
        // The index ties each chart to its range, so charts must keep the order of
        // settings.ChartNames.
        const StatisticTable::Corners c = table.ChartRange(i, settings.FirstRow, settings.FirstColumn);
        if (!sheets_.ChartWizard(charts[i], data, c.FirstRow, c.FirstColumn, c.LastRow, c.LastColumn))
            return false;
    }
    return true;
}

void Statistik::showMaximized(const WorkbookRef& workbook) {
    sheets_.Visible(true);
    // Maximizing the workbook alone would leave a minimized application out of sight, so its
    // window is restored first.
    if (sheets_.WindowState() == XLAccess::StateMinimized) sheets_.WindowState(XLAccess::StateNormal);
    workbook->SetWindowState(SheetStateMaximized);
}
