// The ten statistics end to end into the spreadsheet layer without a window: the cells pasted,
// the charts' ranges, the sheets used, and the failures that close the workbook.
#include "Doubles.h"
#include "HandDocs.h"
#include "TestSupport.h"

#include "stats/ProgramStatistics.h"
#include "stats/Statistik.h"

#include "sheet/ChartSheet.h"
#include "sheet/XlsxExport.h"

#include "model/ProgramTexts.h"
#include "program/Program.h"

#include "MainWindowDouble.h"
#include "model/DateText.h"
#include "model/ProgramObjects.h"
#include "model/StringHelpers.h"

#include <QClipboard>
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QProcess>
#include <QTemporaryDir>
#include <QXmlStreamReader>
#include <gtest/gtest.h>
#include <stdexcept>
#include <sys/stat.h>

namespace {
/// The request of the view's command and entity that names statistic `entry`.
StatisticRequest Request(const QString& entry) {
    // An unknown name fails the test without ending it, and the default request below lets the
    // caller go on instead of dereferencing an empty optional.
    const std::optional<StatisticKind> kind = KindOfEntry(entry);
    EXPECT_TRUE(kind) << entry.toStdString();
    return kind ? RequestOf(*kind) : StatisticRequest{};
}

// The single-item picker answers from a queue (0 once empty) and keeps what it offered.
class PickerDialogs : public ScriptedDialogs {
  public:
    PickerDialogs() : ScriptedDialogs(std::make_shared<QStringList>()) {}
    // Answers are one-based positions in the offered list: after an offer of B, C, A a 3 chooses
    // A. Each call uses up one, so a test running two pickers queues two.
    QList<int> Picks;
    // Entities and Offered grow together, one entry per call, and are not cleared between runs.
    // Comparing them whole therefore also proves how often the picker was opened.
    std::vector<Entity> Entities;
    QList<QStringList> Offered;
    // Called after the offer is recorded and before an answer is taken. If it throws, the queued
    // pick stays in Picks, so a test must set Picks anew for its next run.
    std::function<void()> WhilePicking;
    int SelectOne(Entity entity, const QStringList& names) override {
        Entities.push_back(entity);
        Offered << names;
        if (WhilePicking) WhilePicking();
        // takeFirst() needs a non-empty list, hence the check. The 0 it falls back to is what a
        // cancelled picker gives.
        return Picks.isEmpty() ? 0 : Picks.takeFirst();
    }
};

// What a statistic runs with besides its workflow: the trace log in memory, program settings in a
// settings folder of their own and a main-window double.
class ProgramScope {
  public:
    ProgramScope() { objects_.SetMainWindow(std::make_unique<MainWindowDouble>()); }
    ProgramScope(const ProgramScope&) = delete;
    ProgramScope& operator=(const ProgramScope&) = delete;

    TraceCapture Trace;
    AppInfoScope AppInfo;

  private:
    // Declared last, so it is built after the trace and the settings and destroyed before them.
    ProgramObjects objects_;
};

// Documents 1 and 2, hand-counted in the cases below: A/X -> B/Y -> A/X and B/X -> C/Z.
std::vector<HandDoc> TwoCases() {
    // Each step reads agent/task, and "<n" names the step it follows. In document 1 B/Y follows
    // step 1 and the second A/X follows step 2, which puts them on step levels 2 and 3.
    return {Steps("A/X; B/Y<1; A/X<2"), Steps("B/X; C/Z<1")};
}

void SetSetting(const QString& section, const QString& key, const QString& value) {
    // The store lives only for this call, and QSettings writes pending changes when it is
    // destroyed, so a statistic run afterwards reads the new value. Call this while the
    // ProgramScope that should hold the setting is in place.
    QSettings store(QSettings::IniFormat, QSettings::UserScope, "KelvoAnalyzer", "KelvoAnalyzer");
    // The slash makes the section an INI group with the key inside it. Numbers are passed as text
    // too, which lets a test store something like "abc" where a row is expected.
    store.setValue(section + u'/' + key, value);
}

class StatistikRig : public ::testing::Test {
  protected:
    // The body runs after every member initializer, so kPersonsClipboard is already set although
    // it is the last member. Tests compare the clipboard with it later to show that pasting a
    // table does not go through the clipboard.
    StatistikRig() { QGuiApplication::clipboard()->setText(kPersonsClipboard); }

    bool Run(const StatisticRequest& request, std::initializer_list<int> docs = {1, 2}) {
        // Built on the first run and kept for later ones. A test that needs other documents
        // assigns workflow before its first Run. A workflow that cannot be read gives false, the
        // same result as a failed statistic.
        if (!workflow) workflow = ReadHand(TwoCases()).Take();
        if (!workflow) return false;
        return runner.Run(request, *workflow, DocLabels(docs));
    }
    bool Run(const QString& entry, std::initializer_list<int> docs = {1, 2}) {
        return Run(Request(entry), docs);
    }

    // Before the spreadsheet has been started there is no application, and the empty static list
    // stands in so that a reference can still be returned. With an application the list is the
    // live one, newest workbook last.
    const std::vector<std::shared_ptr<SheetWorkbook>>& Workbooks() const {
        static const std::vector<std::shared_ptr<SheetWorkbook>> none;
        return sheets.Application() ? sheets.Application()->Workbooks() : none;
    }
    // Looks in the newest workbook only, so there must be one: call it after a run that succeeded.
    // The result is null if the sheet is missing or is not a worksheet.
    std::shared_ptr<Worksheet> Data(const QString& name = QStringLiteral("Bearbeitete Vorgänge")) const {
        return std::dynamic_pointer_cast<Worksheet>(Workbooks().back()->FindSheet(name));
    }
    // The chart's range as "top left bottom right".
    QString Range(const QString& chart) const {
        // For example "1 1 4 5" covers rows 1 to 4 and columns 1 to 5. A missing sheet, or one
        // that is no chart, gives a text that matches no range, so the comparison fails readably
        // instead of dereferencing null.
        auto sheet = std::dynamic_pointer_cast<ChartSheet>(Workbooks().back()->FindSheet(chart));
        if (!sheet) return QStringLiteral("no chart");
        const CellRange& r = sheet->Source();
        return QStringLiteral("%1 %2 %3 %4").arg(r.top).arg(r.left).arg(r.bottom).arg(r.right);
    }
    // The cells from (row, column) to the last one used: cells joined by "|", rows by "/".
    static QString Grid(const Worksheet& sheet, int row = 1, int column = 1) {
        // Row and column are positions on the sheet, not offsets into a table. For a table at B3
        // the call is Grid(sheet, 3, 2), and the loops still end at the sheet's last used row and
        // column.
        QStringList rows;
        for (int r = row; r <= sheet.UsedRows(); ++r) {
            QStringList cells;
            for (int c = column; c <= sheet.UsedColumns(); ++c)
                cells << sheet.Text(r, c);
            rows << cells.join(u'|');
        }
        return rows.join(u'/');
    }

    // The order of these members matters. The runner refers to prompt, dialogs and sheets, and
    // sheets refers to prompt, so each is declared after what it uses and destroyed before it. The
    // scope comes first, so the trace and settings outlast them all.
    ProgramScope state;
    std::unique_ptr<Workflow> workflow;
    ScriptedPrompt prompt;
    PickerDialogs dialogs;
    XLAccess sheets{prompt};
    ProgramStatistics runner{prompt, dialogs, &sheets};
    const QString kPersonsClipboard = QStringLiteral("what the person copied");
};
} // namespace

// Each statistic with its settings' defaults over the two documents: A/X -> B/Y -> A/X and B/X -> C/Z.
// A view's command and entity name one statistic, and each statistic is named by exactly one of
// them: a column taken for another entity would run the agents' statistic in a view of tasks.
TEST(StatisticRequests, CommandAndEntityNameTheirStatisticAndBack) {
    using enum StatisticKind;
    using C = StatisticCommand;
    struct Case {
        StatisticCommand command;
        Entity entity;
        std::optional<StatisticKind> kind;
    };
    // Ten rows name a statistic. The two single-item commands have none for agent-task
    // combinations, and the last row casts 4, a value outside the enumeration's four commands,
    // which has to give no statistic rather than a neighbouring one.
    const Case cases[] = {
        {C::WorkstepOverview, Entity::Agent, WorkstepAgentOverview},
        {C::WorkstepOverview, Entity::Task, WorkstepTaskOverview},
        {C::WorkstepOverview, Entity::AgentTask, WorkstepAgentTaskOverview},
        {C::SingleOverview, Entity::Agent, SingleAgentOverview},
        {C::SingleOverview, Entity::Task, SingleTaskOverview},
        {C::SingleOverview, Entity::AgentTask, std::nullopt},
        {C::SingleOneItem, Entity::Agent, SingleOneAgent},
        {C::SingleOneItem, Entity::Task, SingleOneTask},
        {C::SingleOneItem, Entity::AgentTask, std::nullopt},
        {C::OneVersusOther, Entity::Agent, AgentOneVsOther},
        {C::OneVersusOther, Entity::Task, TaskOneVsOther},
        {C::OneVersusOther, Entity::AgentTask, AgentTaskOneVsOther},
        {static_cast<StatisticCommand>(4), Entity::Agent, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(static_cast<int>(c.command)) + " " + c.entity.Key());
        EXPECT_EQ(StatisticOf(StatisticRequest{c.command, c.entity}), c.kind);
        // The way back exists only for rows with a kind; an empty optional must not be
        // dereferenced.
        if (c.kind) {
            EXPECT_EQ(RequestOf(*c.kind), (StatisticRequest{c.command, c.entity}));
        }
    }
}

TEST_F(StatistikRig, EachStatisticPastesItsTableAndPointsItsCharts) {
    struct Case {
        const char* entry;
        // Positions for the picker, and empty for statistics that do not ask. Agents are offered
        // as A, B, C, so 2 is B; tasks as X, Y, Z, so 1 is X.
        QList<int> picks;
        const char* workbook;
        const char* statistic; ///< as the view's Statistics menu names it
        // In the first case B counts 1 at step 1 (document 2) and 1 at step 2 (document 1). The
        // last column counts final agents: document 1 ends with A and document 2 with C. In the
        // agent matrix, A to B, B to A and B to C each occur once. A single-item table has columns
        // only for partners that occur, so B's has no Z.
        const char* grid;
        // Ranges are written as Range() returns them. The first statistic's charts differ by one
        // column, "1 1 4 4" against "1 1 4 5", because only the second includes the last-agent
        // column.
        QList<std::pair<const char*, const char*>> charts; // name, range
    };
    const Case cases[] = {
        {"WorkstepAgentOverview",
         {},
         "WorkstepAgent1",
         "Struktur Übersicht",
         "Bearbeiter|Schritt 1|Schritt 2|Schritt 3|Letzter Bearbeiter/A|1|0|1|1/B|1|1|0|0/C|0|1|0|1",
         {{"Bearbeiter Diagramm", "1 1 4 4"}, {"Bearbeitungsschritte Diagramm", "1 1 4 5"}}},
        {"WorkstepTaskOverview",
         {},
         "WorkstepTask1",
         "Struktur Übersicht",
         "Aufgabe|Schritt 1|Schritt 2|Schritt 3/X|2|0|1/Y|0|1|0/Z|0|1|0",
         {{"Aufgaben Diagramm", "1 1 4 4"}, {"Bearbeitungsschritte Diagramm", "1 1 4 4"}}},
        {"WorkstepAgentTaskOverview",
         {},
         "WorkstepAgentTask1",
         "Struktur Übersicht",
         "Bearbeiter / Aufgabe|Schritt 1|Schritt 2|Schritt 3/A X|1|0|1/B Y|0|1|0/B X|1|0|0/C Z|0|1|0",
         {{"Arbeitsschritte Diagramm", "1 1 5 4"}, {"Bearbeitungsschritte Diagramm", "1 1 5 4"}}},
        {"SingleAgentOverview",
         {},
         "SingleAgentOverview1",
         "Bearbeiter Übersicht",
         "Bearbeiter|X|Y|Z/A|2|0|0/B|1|1|0/C|0|0|1",
         {{"Bearbeiter Diagramm", "1 1 4 4"}, {"Aufgaben Diagramm", "1 1 4 4"}}},
        {"SingleTaskOverview",
         {},
         "SingleTaskOverview1",
         "Aufgaben Übersicht",
         "Bearbeiter|X|Y|Z/A|2|0|0/B|1|1|0/C|0|0|1",
         {{"Bearbeiter Diagramm", "1 1 4 4"}, {"Aufgaben Diagramm", "1 1 4 4"}}},
        {"SingleOneAgent",
         {2},
         "SingleOneAgent1",
         "Ein Bearbeiter",
         "Bearbeiter|X|Y/B|1|1",
         {{"Kreisdiagramm", "1 1 2 3"}, {"Balkendiagramm", "1 1 2 3"}}},
        {"SingleOneTask",
         {1},
         "SingleOneTask1",
         "Eine Aufgabe",
         "Aufgabe|A|B/X|2|1",
         {{"Kreisdiagramm", "1 1 2 3"}, {"Balkendiagramm", "1 1 2 3"}}},
        {"AgentOneVsOther",
         {},
         "AgentMatrix1",
         "Bearbeiter Matrix",
         "von / nach|A|B|C/A|0|1|0/B|1|0|1/C|0|0|0",
         {{"Balkendiagramm", "1 1 4 4"}}},
        {"TaskOneVsOther",
         {},
         "TaskMatrix1",
         "Aufgaben Matrix",
         "von / nach|X|Y|Z/X|0|1|1/Y|1|0|0/Z|0|0|0",
         {{"Balkendiagramm", "1 1 4 4"}}},
        {"AgentTaskOneVsOther",
         {},
         "AgentTaskMatrix1",
         "Arbeitsschritt Matrix",
         "von / nach|A X|B Y|B X|C Z/A X|0|1|0|0/B Y|1|0|0|0/B X|0|0|0|1/C Z|0|0|0|0",
         {{"Balkendiagramm", "1 1 5 5"}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.entry);
        // Replaced for each case, so no pick left by one statistic can answer the picker of the
        // next.
        dialogs.Picks = c.picks;
        ASSERT_TRUE(Run(QString::fromLatin1(c.entry)));
        const auto& workbook = Workbooks().back();
        EXPECT_EQ(workbook->Name(), c.workbook);
        // Its window names the statistic and the workflow, as a view's title does.
        EXPECT_EQ(workbook->Caption(), QString::fromUtf8(c.statistic) + QStringLiteral(" - ") +
                                           DisplayText(workflow->DBTitle) + QStringLiteral(", ") +
                                           DateToText(workflow->LastUpdate()));
        EXPECT_EQ(workbook->WindowState(), SheetStateMaximized);
        auto data = Data();
        // Has to end the test here, since Grid() below dereferences the sheet.
        ASSERT_TRUE(data);
        EXPECT_EQ(Grid(*data), c.grid);
        EXPECT_EQ(QGuiApplication::clipboard()->text(), kPersonsClipboard) << "the clipboard is left alone";
        for (const auto& [chart, range] : c.charts)
            EXPECT_EQ(Range(QString::fromUtf8(chart)), range) << chart;
    }
    EXPECT_TRUE(sheets.Visible());
    EXPECT_EQ(Workbooks().size(), std::size(cases)); // every workbook stays open
    EXPECT_TRUE(prompt.Texts.isEmpty());
    // Counts are numbers, names stay text.
    EXPECT_EQ(Data()->Cell(2, 2), std::optional<CellValue>(int64_t(0)));
    // Data() is still the sheet of the last case, the combination matrix, whose first row under
    // the heading is A X|0|1|0|0.
    EXPECT_EQ(Data()->Cell(2, 1), std::optional<CellValue>(QStringLiteral("A X")));
}

TEST_F(StatistikRig, TheSingleItemPickerIsOfferedTheItemsInOrderOfFirstAppearance) {
    // The documents are passed as 2, 1, so document 2 comes first: agents appear as B, C, A and
    // tasks as X, Z, Y. Pick 3 is then A and pick 2 is Z; in the order 1, 2 they would be C and Y.
    dialogs.Picks = {3, 2};
    ASSERT_TRUE(Run("SingleOneAgent", {2, 1}));
    EXPECT_EQ(Grid(*Data()), "Bearbeiter|X/A|2");
    ASSERT_TRUE(Run("SingleOneTask", {2, 1}));
    EXPECT_EQ(Grid(*Data()), "Aufgabe|C/Z|1");
    EXPECT_EQ(dialogs.Entities, (std::vector<Entity>{Entity::Agent, Entity::Task}));
    EXPECT_EQ(dialogs.Offered, (QList<QStringList>{{"B", "C", "A"}, {"X", "Z", "Y"}}));
}

// With the table at B3 each chart's range ends at the table's own far corner.
TEST_F(StatistikRig, TheTableStartsAtTheConfiguredCellAndItsChartsFollowIt) {
    // Settings sections have names of their own, different from the entry names passed to Run().
    // Each of the two statistics reads its own section, so both need the values.
    for (const char* section : {"WorkstepAgentStatistik", "AgentOneVersusOther"}) {
        SetSetting(section, "FirstRow", "3");
        SetSetting(section, "FirstColumn", "2");
    }
    ASSERT_TRUE(Run("WorkstepAgentOverview"));
    auto data = Data();
    EXPECT_EQ(data->Text(3, 2), "Bearbeiter");
    EXPECT_EQ(data->Text(1, 1), "");
    EXPECT_EQ(data->Text(3, 1), "");
    EXPECT_EQ(Grid(*data, 3, 2),
              "Bearbeiter|Schritt 1|Schritt 2|Schritt 3|Letzter Bearbeiter/A|1|0|1|1/B|1|1|0|0/C|0|1|0|1");
    // The heading and three agents take four rows, 3 to 6. The label and three steps take columns
    // 2 to 5, and the last-agent column makes it 6 for the second chart.
    EXPECT_EQ(Range("Bearbeiter Diagramm"), "3 2 6 5");
    EXPECT_EQ(Range("Bearbeitungsschritte Diagramm"), "3 2 6 6");
    ASSERT_TRUE(Run("AgentOneVsOther"));
    EXPECT_EQ(Range("Balkendiagramm"), "3 2 6 5");
}

TEST_F(StatistikRig, AFirstRowOrColumnOffTheSheetIsKeptOnIt) {
    // Text that is no number and a number below 1 are both brought to 1, so the table lands in A1
    // and the chart covers the same cells as with the defaults.
    SetSetting("TaskOneVersusOther", "FirstRow", "abc");
    SetSetting("TaskOneVersusOther", "FirstColumn", "-7");
    ASSERT_TRUE(Run("TaskOneVsOther"));
    EXPECT_EQ(Data()->Text(1, 1), "von / nach");
    EXPECT_EQ(Range("Balkendiagramm"), "1 1 4 4");
}

TEST_F(StatistikRig, EmptyDocumentListsGiveTheHeaderAlone) {
    // Without documents there are no step levels, so the step columns disappear and just the label
    // and the last-agent heading remain. The charts still get a valid range, one cell and two
    // cells wide.
    ASSERT_TRUE(Run("WorkstepAgentOverview", {}));
    EXPECT_EQ(Grid(*Data()), "Bearbeiter|Letzter Bearbeiter");
    EXPECT_EQ(Range("Bearbeiter Diagramm"), "1 1 1 1");
    EXPECT_EQ(Range("Bearbeitungsschritte Diagramm"), "1 1 1 2");
    ASSERT_TRUE(Run("AgentTaskOneVsOther", {}));
    EXPECT_EQ(Grid(*Data()), "von / nach");
    // The picker is asked with nothing to offer; nothing can be chosen.
    EXPECT_FALSE(Run("SingleOneAgent", {}));
    // One entry only: the overview and the matrix ran before it without asking the picker.
    EXPECT_EQ(dialogs.Offered, QList<QStringList>{QStringList()});
}

TEST_F(StatistikRig, TwoRunsMakeTwoWorkbooks) {
    ASSERT_TRUE(Run("AgentOneVsOther"));
    // Document 2 alone has the single handover from B to C, so this matrix differs from the first
    // and the grid check below shows that the newer workbook is the one read.
    ASSERT_TRUE(Run("AgentOneVsOther", {2}));
    ASSERT_EQ(Workbooks().size(), 2u);
    EXPECT_EQ(Workbooks()[0]->Name(), "AgentMatrix1");
    EXPECT_EQ(Workbooks()[1]->Name(), "AgentMatrix2");
    EXPECT_TRUE(Workbooks()[0]->IsOpen());
    EXPECT_EQ(Grid(*Data()), "von / nach|B|C/B|0|1/C|0|0");
}

TEST_F(StatistikRig, AMinimisedSpreadsheetIsRestoredAndAMaximisedOneStaysMaximised) {
    ASSERT_TRUE(Run("TaskOneVsOther"));
    // With an argument WindowState() sets the application window's state, without one it returns
    // it. It is separate from the workbook's own window state, which stays maximised inside a
    // restored application.
    sheets.WindowState(XLAccess::StateMinimized);
    ASSERT_TRUE(Run("TaskOneVsOther"));
    EXPECT_EQ(sheets.WindowState(), XLAccess::StateNormal);
    EXPECT_EQ(Workbooks().back()->WindowState(), SheetStateMaximized);
    sheets.WindowState(XLAccess::StateMaximized);
    ASSERT_TRUE(Run("TaskOneVsOther"));
    EXPECT_EQ(sheets.WindowState(), XLAccess::StateMaximized);
}

// Failures: the message, no statistic shown, and every workbook made by the run closed again.
TEST_F(StatistikRig, AFailedStatisticClosesItsWorkbookAndSaysWhy) {
    QTemporaryDir dir;
    // A failed ASSERT leaves only this lambda, not the test, so the cases using the file would
    // then fail as well. The file is closed when f goes out of scope, before a statistic opens it.
    auto write = [&dir](const char* name, const char* json) {
        QFile f(dir.filePath(QString::fromLatin1(name)));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(json);
    };
    const char* sheet = R"({"name": "Bearbeitete Vorgänge", "kind": "worksheet"})";
    const char* chart = R"({"name": "Balkendiagramm", "kind": "chart", "chart": {"type": "column"}})";
    // The joining starts from a QByteArray because two C strings cannot be added. The temporary
    // lives until the call has ended, so the pointer passed on stays valid.
    write("NoData.xlt", QByteArray(R"({"format": "kelvo-template/1", "sheets": [)") + chart + "]}");
    write("NoChart.xlt", QByteArray(R"({"format": "kelvo-template/1", "sheets": [)") + sheet + "]}");
    write("Good.xlt",
          QByteArray(R"({"format": "kelvo-template/1", "sheets": [)") + sheet + "," + chart + "]}");
    // Opening a FIFO for reading waits until somebody writes to it, and /dev/zero never reaches an
    // end. A template reader that simply opened and read either one would hang the test instead of
    // failing it.
    ASSERT_EQ(mkfifo(QFile::encodeName(dir.filePath(QStringLiteral("Fifo.xlt"))).constData(), 0600), 0);
    struct Case {
        const char* name;
        QMap<QString, QString> settings; // of "AgentOneVersusOther"
        QString message;                 // "" for none
        std::function<void(StatistikRig&)> arrange;
    };
    const QString folder = dir.path();
    // The file name "." resolves to the folder itself, so the path exists but is no file. In the
    // two size cases the matrix of three agents needs four rows and four columns; starting at the
    // maximum minus 2 leaves three, so it misses by exactly one.
    const Case cases[] = {
        {"missing template", {{"TemplateFileName", "Fehlt.xlt"}}, ResString(2202), {}},
        {"template that is no template",
         {{"TemplatePathName", folder}, {"TemplateFileName", "."}},
         ResString(2202),
         {}},
        {"template that is a FIFO",
         {{"TemplatePathName", folder}, {"TemplateFileName", "Fifo.xlt"}},
         ResString(2202),
         {}},
        {"template that is a device",
         {{"TemplatePathName", "/dev"}, {"TemplateFileName", "zero"}},
         ResString(2202),
         {}},
        {"missing data sheet",
         {{"TemplatePathName", folder}, {"TemplateFileName", "NoData.xlt"}},
         ResString(2203),
         {}},
        {"missing chart sheet",
         {{"TemplatePathName", folder}, {"TemplateFileName", "NoChart.xlt"}},
         ResString(2203),
         {}},
        {"data sheet that is a chart",
         {{"TemplatePathName", folder},
          {"TemplateFileName", "Good.xlt"},
          {"DataSheetName", "Balkendiagramm"}},
         "\"Balkendiagramm\"",
         {}},
        {"chart that is a worksheet",
         {{"TemplatePathName", folder}, {"TemplateFileName", "Good.xlt"}, {"Chart1", "Bearbeitete Vorgänge"}},
         "\"Bearbeitete Vorgänge\"",
         {}},
        {"table too large for the sheet from its first column",
         {{"FirstColumn", QString::number(SheetMaxColumns - 2)}},
         "AgentOneVersusOther",
         {}},
        {"table too large for the sheet from its first row",
         {{"FirstRow", QString::number(SheetMaxRows - 2)}},
         "AgentOneVersusOther",
         {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ProgramScope fresh; // settings of its own
        auto wf = ReadHand(TwoCases()).Take();
        ASSERT_TRUE(wf);
        // Written only after the case's own scope exists, so that one case's template or start
        // cell does not carry over to the next.
        for (auto it = c.settings.begin(); it != c.settings.end(); ++it)
            SetSetting("AgentOneVersusOther", it.key(), it.value());
        // A prompt and a spreadsheet for this case alone: the count of messages and the list of
        // workbooks below then start from nothing.
        ScriptedPrompt box;
        XLAccess access(box);
        ProgramStatistics run(box, dialogs, &access);
        EXPECT_FALSE(run.Run(Request("AgentOneVsOther"), *wf, DocLabels({1, 2})));
        // Ends the test unless there is exactly one message, because first() below needs an entry.
        ASSERT_EQ(box.Texts.size(), 1) << box.Texts.join(" // ").toStdString();
        EXPECT_TRUE(box.Texts.first().contains(c.message)) << box.Texts.first().toStdString();
        EXPECT_EQ(box.Flags.first(), BoxOKOnly + BoxCritical);
        // Both outcomes are accepted: the spreadsheet was never started, or it was started and
        // holds no workbook any more.
        EXPECT_TRUE(!access.Application() || access.Application()->Workbooks().empty());
        EXPECT_FALSE(access.Visible());
    }
}

TEST_F(StatistikRig, ACancelledPickerClosesTheWorkbookWithoutAWord) {
    // Picks is empty here, so the picker answers 0, which means cancelled.
    EXPECT_FALSE(Run("SingleOneTask"));
    // Three agents are offered, so 4 lies one past the end. It is treated like a cancel, with no
    // message and no workbook left.
    dialogs.Picks = {4}; // no such position
    EXPECT_FALSE(Run("SingleOneAgent"));
    EXPECT_TRUE(Workbooks().empty());
    EXPECT_FALSE(sheets.Visible());
    EXPECT_TRUE(prompt.Texts.isEmpty());
    EXPECT_EQ(QGuiApplication::clipboard()->text(), kPersonsClipboard);
}

// A failure inside a statistic is reported and the workbook closed; nothing reaches the caller.
TEST_F(StatistikRig, AFailureInsideAStatisticNeverLeavesIt) {
    dialogs.Picks = {1};
    dialogs.WhilePicking = [] { throw std::runtime_error("picker broke"); };
    EXPECT_FALSE(Run("SingleOneAgent"));
    ASSERT_EQ(prompt.Texts.size(), 1);
    // The one message has to carry both the text of the exception and the name of the statistic it
    // came from.
    EXPECT_TRUE(prompt.Texts.first().contains("picker broke"));
    EXPECT_TRUE(prompt.Texts.first().contains("SingleOneAgent"));
    EXPECT_TRUE(Workbooks().empty());

    // The person quits the spreadsheet while the picker is open: the paste finds its workbook gone.
    prompt.Texts.clear();
    // The throw above came before the pick was taken, so the queue is set again instead of being
    // added to.
    dialogs.Picks = {1};
    dialogs.WhilePicking = [this] { sheets.Application()->Quit(); };
    EXPECT_FALSE(Run("SingleOneTask"));
    EXPECT_EQ(prompt.Texts.size(), 1);
    dialogs.WhilePicking = nullptr;
    // The next statistic starts a new spreadsheet.
    EXPECT_TRUE(Run("TaskOneVsOther"));
    EXPECT_TRUE(sheets.Application()->IsAlive());
}

// The picker's events may close the view's workflow: the statistic looks it up again after the
// picker and reads nothing of one that has gone (the sanitizers catch a read of the freed one).
TEST_F(StatistikRig, AWorkflowClosedWhileThePickerIsOpenIsNotRead) {
    struct Case {
        const char* name;
        bool closes;
    };
    // The order of the cases matters. All four rounds share one trace log, and the rounds with an
    // open workflow expect the closing line to be absent, so they have to run before the rounds
    // that write it.
    for (const Case c : {Case{"still open", false}, Case{"closed meanwhile", true}}) {
        for (const char* entry : {"SingleOneAgent", "SingleOneTask"}) {
            // Read anew each round, because the closing rounds destroy it.
            workflow = ReadHand(TwoCases()).Take();
            ASSERT_TRUE(workflow);
            dialogs.Picks = {1};
            if (c.closes) dialogs.WhilePicking = [this] { workflow.reset(); };
            // The runner gets the workflow as a reference and also a function that looks it up.
            // After the reset the reference dangles while the function returns null, which is how
            // the runner can tell that the workflow has gone.
            const bool shown =
                runner.Run(Request(entry), *workflow, DocLabels({1, 2}), [this] { return workflow.get(); });
            dialogs.WhilePicking = nullptr;
            EXPECT_EQ(shown, !c.closes) << c.name << " " << entry;
            EXPECT_EQ(Workbooks().empty(), c.closes) << c.name << " " << entry;
            EXPECT_TRUE(prompt.Texts.isEmpty()) << c.name << " " << entry;
            EXPECT_EQ(QString::fromUtf8(state.Trace.Bytes())
                          .contains(QStringLiteral("the workflow closed while the picker was open")),
                      c.closes)
                << c.name << " " << entry;
            // Clears away the workbooks of a round that succeeded. Otherwise they would still be
            // listed when a closing round expects none.
            if (sheets.Application()) sheets.Application()->Quit();
        }
    }
}

TEST_F(StatistikRig, RequestsNamingNoStatisticAndMissingNamesMakeNoWorkbook) {
    // Commands without a statistic for combinations, and a command outside the four.
    EXPECT_FALSE(Run(StatisticRequest{StatisticCommand::SingleOverview, Entity::AgentTask}));
    EXPECT_FALSE(Run(StatisticRequest{StatisticCommand::SingleOneItem, Entity::AgentTask}));
    EXPECT_FALSE(Run(StatisticRequest{static_cast<StatisticCommand>(4), Entity::Agent}));
    // No application at all, not merely no workbook: such requests are turned down before the
    // spreadsheet is started.
    EXPECT_FALSE(sheets.Application());

    // The steps name agents only, and the workflow is read without task names. The four statistics
    // below all need tasks, including the one for a single agent, whose columns are tasks. The
    // agent matrix after them needs none and succeeds.
    auto wf = ReadHand({Steps("A; B<1")}, {.tasks = false}).Take();
    ASSERT_TRUE(wf);
    for (const char* entry :
         {"SingleAgentOverview", "SingleOneAgent", "TaskOneVsOther", "AgentTaskOneVsOther"})
        EXPECT_FALSE(runner.Run(Request(entry), *wf, DocLabels({1}))) << entry;
    EXPECT_FALSE(sheets.Application());
    EXPECT_TRUE(prompt.Texts.isEmpty());
    EXPECT_TRUE(runner.Run(Request("AgentOneVsOther"), *wf, DocLabels({1})));
    EXPECT_EQ(Grid(*Data()), "von / nach|A|B/A|0|1/B|0|0");

    ProgramStatistics withoutSheets(prompt, dialogs); // before the program made its access
    EXPECT_FALSE(withoutSheets.Run(Request("AgentOneVsOther"), *wf, DocLabels({1})));
}

TEST_F(StatistikRig, EachCommandTracesOneStatistic) {
    ASSERT_TRUE(Run("TaskOneVsOther"));
    // The picker has no answer queued, so this run is cancelled. It still has to leave the same
    // pair of trace lines as the successful one, hence the counts of 2.
    EXPECT_FALSE(Run("SingleOneTask"));
    const QStringList lines = state.Trace.Finish();
    EXPECT_EQ(lines.count("I Statistik"), 2);
    EXPECT_EQ(lines.count("T Statistik"), 2);
}

// The program hands its views a runner over the spreadsheet access it makes at start-up.
TEST(ProgramStatisticsWiring, TheProgramsRunnerUsesTheProgramsSpreadsheet) {
    ProgramScope scope;
    auto wf = ReadHand({Steps("A/X; B/Y<1")}).Take();
    ASSERT_TRUE(wf);
    Program program;
    // No spreadsheet access is installed yet, so the run is refused. The same Program succeeds
    // below once there is one, so the access must not be fixed when the Program is constructed.
    EXPECT_FALSE(program.Statistics().Run(Request("AgentOneVsOther"), *wf, DocLabels({1})));
    ScriptedPrompt prompt;
    // Declared after prompt so that the access it takes over, which refers to prompt, is destroyed
    // first.
    ProgramObjects sheets;
    InstallXLAccess(sheets, std::make_unique<XLAccess>(prompt));
    EXPECT_TRUE(program.Statistics().Run(Request("AgentOneVsOther"), *wf, DocLabels({1})));
    ASSERT_EQ(TheXLAccess->Application()->Workbooks().size(), 1u);
    EXPECT_EQ(TheXLAccess->Application()->Workbooks().front()->Name(), "AgentMatrix1");
    EXPECT_TRUE(prompt.Texts.isEmpty());
}

// With English chosen, a statistic's sheets, headings and charts come in English.
TEST_F(StatistikRig, InEnglishTheSheetsHeadingsAndChartsAreEnglish) {
    // Set before the first run, as the default sheet names and headings follow the language.
    // Data() defaults to the German sheet name, so the checks here pass the English one.
    TheApplicationInfo->nLanguage = int16_t(LanguageOffsetEnglish);
    ASSERT_TRUE(Run("WorkstepAgentOverview"));
    QStringList names;
    for (const auto& sheet : Workbooks().back()->Sheets())
        names << sheet->Name();
    EXPECT_EQ(names, QStringList({"Processed Workflows", "Agent Chart", "Step Levels Chart"}));
    EXPECT_EQ(Grid(*Data("Processed Workflows")),
              "Agent|Step 1|Step 2|Step 3|Last Agent/A|1|0|1|1/B|1|1|0|0/C|0|1|0|1");
    auto chart = std::dynamic_pointer_cast<ChartSheet>(Workbooks().back()->FindSheet("Agent Chart"));
    ASSERT_TRUE(chart);
    EXPECT_EQ(chart->Design().title, "Steps per Agent by Step Level");
    EXPECT_EQ(Range("Step Levels Chart"), "1 1 4 5");
    ASSERT_TRUE(Run("AgentOneVsOther"));
    EXPECT_EQ(Grid(*Data("Processed Workflows")), "from / to|A|B|C/A|0|1|0/B|1|0|1/C|0|0|0");
    EXPECT_TRUE(Workbooks().back()->Caption().startsWith(QStringLiteral("Agent Matrix - ")))
        << Workbooks().back()->Caption().toStdString();
    EXPECT_EQ(Range("Bar Chart"), "1 1 4 4");
    // Rows of agent-task combinations are headed by both labels.
    ASSERT_TRUE(Run("WorkstepAgentTaskOverview"));
    EXPECT_TRUE(Grid(*Data("Processed Workflows")).startsWith(QStringLiteral("Agent / Task|Step 1|")))
        << Grid(*Data("Processed Workflows")).toStdString();
    EXPECT_TRUE(prompt.Texts.isEmpty());

    // A template with German sheet names alone still serves the English defaults.
    QTemporaryDir dir;
    // Only the template folder is set below, so the file has to carry the name the agent matrix
    // looks for by default.
    QFile german(dir.filePath("AgentMatrix.xlt"));
    ASSERT_TRUE(german.open(QIODevice::WriteOnly));
    german.write(
        R"({"format": "kelvo-template/1", "sheets": [{"name": "Bearbeitete Vorgänge", "kind": "worksheet"},
        {"name": "Balkendiagramm", "kind": "chart", "chart": {"type": "column"}}]})");
    // The file object stays in scope until the test ends, so it is closed by hand to flush the
    // template before the statistic reads it.
    german.close();
    SetSetting("AgentOneVersusOther", "TemplatePathName", dir.path());
    ASSERT_TRUE(Run("AgentOneVsOther"));
    // The chart is found under its German name although the language is English: the sheets keep
    // the template's names, and the English defaults accept them.
    EXPECT_EQ(Range("Balkendiagramm"), "1 1 4 4");
    EXPECT_TRUE(prompt.Texts.isEmpty()) << prompt.Texts.join(" // ").toStdString();
}

// Names holding control characters and non-characters reach the workbook as they are and its
// .xlsx file as well-formed XML in every part.
TEST_F(StatistikRig, AWorkbookOfNamesWithControlCharactersSavesAsWellFormedXml) {
    // XML 1.0 allows neither U+0001 and U+001F nor U+FFFE and U+FFFF. The escape ends before the n
    // because n is no hexadecimal digit; a letter from a to f there would become part of the
    // number.
    const QString a = QStringLiteral("A\x01nna");
    const QString x = QStringLiteral("X") + QChar(0xFFFE) + QStringLiteral("\x1f");
    workflow = ReadHand({Steps(a + "/" + x + "; B" + QChar(0xFFFF) + "/Y<1; " + a + "/" + x + "<2")}).Take();
    ASSERT_TRUE(workflow);
    QTemporaryDir out;
    // Between them these put the names into combined row labels, into agent rows with task
    // columns, and into both edges of a matrix.
    for (const char* entry : {"WorkstepAgentTaskOverview", "SingleAgentOverview", "AgentTaskOneVsOther"}) {
        SCOPED_TRACE(entry);
        ASSERT_TRUE(Run(entry, {1}));
        const QString file = out.filePath(QString::fromLatin1(entry) + ".xlsx");
        QString error;
        ASSERT_TRUE(WriteXlsx(*Workbooks().back(), file, &error)) << error.toStdString();
        QProcess list;
        // Needs the unzip program on the path. With -Z1 it prints the archive's member names, one
        // to a line.
        list.start("unzip", {"-Z1", file});
        ASSERT_TRUE(list.waitForFinished());
        const QStringList members =
            QString::fromUtf8(list.readAllStandardOutput()).split('\n', Qt::SkipEmptyParts);
        // Guards the loop below: with an empty or cut-off listing it would check little or nothing
        // and still pass.
        EXPECT_GE(members.size(), 8);
        for (const QString& member : members) {
            if (!member.endsWith(".xml") && !member.endsWith(".rels")) continue;
            QProcess unzip;
            QString pattern = member; // a pattern to unzip: brackets escaped
            // Without the escapes a member such as [Content_Types].xml would be read as a set of
            // characters and not match itself.
            pattern.replace('[', "\\[").replace(']', "\\]");
            unzip.start("unzip", {"-p", file, pattern});
            ASSERT_TRUE(unzip.waitForFinished());
            QXmlStreamReader reader(unzip.readAllStandardOutput());
            // atEnd() also becomes true on an error, so broken XML ends the loop and is reported
            // below. Empty output from unzip counts as an error too, since a document must have a
            // root element.
            while (!reader.atEnd())
                reader.readNext();
            EXPECT_FALSE(reader.hasError())
                << member.toStdString() << ": " << reader.errorString().toStdString();
        }
    }
    EXPECT_TRUE(prompt.Texts.isEmpty());
}
