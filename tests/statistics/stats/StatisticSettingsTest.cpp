/*
 * Pins down how kinds of statistic map to entry and section names, and what their settings hold
 * once read from a user-scope INI store. The loading tests share an order: an AppInfoScope comes
 * first, stored values and the language follow, and only then does Load run, since its result
 * depends on them. Load also writes to the store, so the fresh-store test reads the store back as
 * well as checking the returned object. The last test leaves Load aside and builds an
 * ApplicationInfo on a sandboxed store instead.
 */
#include "TestSupport.h"

#include "stats/StatisticSettings.h"

#include "sheet/Worksheet.h"

#include "model/ApplicationInfo.h"
#include "model/Codes.h"

#include <QDir>
#include <gtest/gtest.h>

TEST(StatisticEntries, NamesAndSectionsRoundTrip) {
    QStringList entries;
    for (StatisticKind kind : kAllStatistics) {
        entries << EntryName(kind);
        EXPECT_EQ(KindOfEntry(EntryName(kind)), kind);
    }
    // Comparing the names as one list also fixes the order of kAllStatistics: a kind added or
    // moved there has to be added or moved here too.
    EXPECT_EQ(entries,
              (QStringList{"AgentOneVsOther", "TaskOneVsOther", "AgentTaskOneVsOther", "SingleAgentOverview",
                           "SingleTaskOverview", "SingleOneAgent", "SingleOneTask", "WorkstepAgentOverview",
                           "WorkstepTaskOverview", "WorkstepAgentTaskOverview"}));
    // The lookup respects case, so a known name in lower case finds no kind, and neither does an
    // empty text.
    EXPECT_EQ(KindOfEntry("workstepagentoverview"), std::nullopt);
    EXPECT_EQ(KindOfEntry(""), std::nullopt);
    // Sections are spelled differently from entries, with "Versus" for "Vs" in one and "Statistik"
    // appended in the other, so an entry name cannot stand in for a section name in the store.
    EXPECT_EQ(SectionName(StatisticKind::AgentTaskOneVsOther), "AgentTaskOneVersusOther");
    EXPECT_EQ(SectionName(StatisticKind::SingleTaskOverview), "SingleTaskOverviewStatistik");
}

// A fresh store: the first run of each statistic writes the six common keys and its own ones.
TEST(StatisticSettingsLoad, AFreshStoreGetsEveryKeyWithItsDefault) {
    // Holds only what differs between kinds; the six common keys are merged in below. The order
    // within `own` does not matter, as QMap sorts its keys, but `charts` is a list and its order
    // is compared.
    struct Case {
        StatisticKind kind;
        QMap<QString, QString> own;
        QStringList charts;
    };
    const Case cases[] = {
        {StatisticKind::WorkstepAgentOverview,
         {{"TemplateFileName", "WorkstepAgent.xlt"},
          {"AgentChartName", "Bearbeiter Diagramm"},
          {"WorkStepChartName", "Bearbeitungsschritte Diagramm"},
          {"LastAgent", "Letzter Bearbeiter"},
          {"Workstep", "Schritt"}},
         {"Bearbeiter Diagramm", "Bearbeitungsschritte Diagramm"}},
        {StatisticKind::WorkstepTaskOverview,
         {{"TemplateFileName", "WorkstepTask.xlt"},
          {"TaskChartName", "Aufgaben Diagramm"},
          {"WorkStepChartName", "Bearbeitungsschritte Diagramm"},
          {"Workstep", "Schritt"}},
         {"Aufgaben Diagramm", "Bearbeitungsschritte Diagramm"}},
        {StatisticKind::WorkstepAgentTaskOverview,
         {{"TemplateFileName", "WorkstepAgentTask.xlt"},
          {"AgentTaskChartName", "Arbeitsschritte Diagramm"},
          {"WorkStepChartName", "Bearbeitungsschritte Diagramm"},
          {"Workstep", "Schritt"}},
         {"Arbeitsschritte Diagramm", "Bearbeitungsschritte Diagramm"}},
        {StatisticKind::SingleAgentOverview,
         {{"TemplateFileName", "SingleAgentOverview.xlt"},
          {"AgentChartName", "Bearbeiter Diagramm"},
          {"TaskChartName", "Aufgaben Diagramm"}},
         {"Bearbeiter Diagramm", "Aufgaben Diagramm"}},
        {StatisticKind::SingleTaskOverview,
         {{"TemplateFileName", "SingleTaskOverview.xlt"},
          {"AgentChartName", "Bearbeiter Diagramm"},
          {"TaskChartName", "Aufgaben Diagramm"}},
         {"Bearbeiter Diagramm", "Aufgaben Diagramm"}},
        {StatisticKind::SingleOneAgent,
         {{"Chart1", "Kreisdiagramm"},
          {"Chart2", "Balkendiagramm"},
          {"TemplateFileName", "SingleOneAgent.xlt"}},
         {"Kreisdiagramm", "Balkendiagramm"}},
        {StatisticKind::SingleOneTask,
         {{"Chart1", "Kreisdiagramm"},
          {"Chart2", "Balkendiagramm"},
          {"TemplateFileName", "SingleOneTask.xlt"}},
         {"Kreisdiagramm", "Balkendiagramm"}},
        {StatisticKind::AgentOneVsOther,
         {{"Chart1", "Balkendiagramm"}, {"TemplateFileName", "AgentMatrix.xlt"}},
         {"Balkendiagramm"}},
        {StatisticKind::TaskOneVsOther,
         {{"Chart1", "Balkendiagramm"}, {"TemplateFileName", "TaskMatrix.xlt"}},
         {"Balkendiagramm"}},
        {StatisticKind::AgentTaskOneVsOther,
         {{"Chart1", "Balkendiagramm"}, {"TemplateFileName", "AgentTaskMatrix.xlt"}},
         {"Balkendiagramm"}},
    };
    for (const Case& c : cases) {
        AppInfoScope info; // fresh settings per case
        const QString section = SectionName(c.kind);
        // Load has to run before the store is examined, because it is Load that writes the
        // defaults there.
        StatisticSettings s = StatisticSettings::Load(c.kind);
        QSettings store(QSettings::IniFormat, QSettings::UserScope, "KelvoAnalyzer", "KelvoAnalyzer");
        store.beginGroup(section);
        QMap<QString, QString> stored;
        // Collecting whatever keys the section has, not just the expected ones, makes a surplus
        // key fail the comparison as well as a missing one: WorkstepAgentOverview must end up with
        // its own five plus the six common ones, eleven in all.
        for (const QString& key : store.childKeys())
            stored.insert(key, store.value(key).toString());
        QMap<QString, QString> expected = c.own;
        expected.insert({{"TemplatePathName", "Template"},
                         {"DataSheetName", "Bearbeitete Vorgänge"},
                         {"FirstRow", "1"},
                         {"FirstColumn", "1"},
                         {"Task", "Aufgabe"},
                         {"Agent", "Bearbeiter"}});
        EXPECT_EQ(stored, expected) << qPrintable(section);
        EXPECT_EQ(s.ChartNames, c.charts) << qPrintable(section);
        EXPECT_EQ(s.TemplateFileName, c.own.value("TemplateFileName"));
        // QMap::value yields an empty text for a key the case does not list, so a kind without
        // LastAgent or Workstep must load that field empty.
        EXPECT_EQ(s.LastAgent, c.own.value("LastAgent"));
        EXPECT_EQ(s.Workstep, c.own.value("Workstep"));
        EXPECT_EQ(s.DataSheetName, "Bearbeitete Vorgänge");
        // The store keeps the relative folder "Template", while the loaded settings carry it
        // joined to the application's path.
        EXPECT_EQ(s.TemplatePathName, TheApplicationInfo->ApplicationPathName() + "/Template");
        EXPECT_EQ(s.FirstRow, 1);
        EXPECT_EQ(s.FirstColumn, 1);
    }
}

TEST(StatisticSettingsLoad, StoredValuesWinAndAnAbsoluteFolderIsKept) {
    AppInfoScope info;
    {
        // The inner block destroys this QSettings before Load runs, and its destructor writes
        // pending changes to the file.
        QSettings store(QSettings::IniFormat, QSettings::UserScope, "KelvoAnalyzer", "KelvoAnalyzer");
        store.beginGroup("TaskOneVersusOther");
        store.setValue("TemplatePathName", "/opt/vorlagen");
        store.setValue("FirstRow", "3");
        store.setValue("FirstColumn", "2.5");
        store.setValue("Chart1", "Matrix");
        // An empty text counts as a stored value: Agent must stay empty and not fall back to
        // "Bearbeiter".
        store.setValue("Agent", "");
    }
    StatisticSettings s = StatisticSettings::Load(StatisticKind::TaskOneVsOther);
    EXPECT_EQ(s.TemplatePathName, "/opt/vorlagen");
    EXPECT_EQ(s.FirstRow, 3);
    EXPECT_EQ(s.FirstColumn, 2);
    EXPECT_EQ(s.ChartNames, QStringList{"Matrix"});
    EXPECT_EQ(s.Agent, "");
    // This key was not stored above, so a partly filled section still gets the default for what it
    // lacks.
    EXPECT_EQ(s.TemplateFileName, "TaskMatrix.xlt");
}

// First row and column: the leading number, halves to even, kept on the sheet.
TEST(StatisticSettingsLoad, FirstRowAndColumnStayOnTheSheet) {
    // Each entry is the stored text, the highest position allowed and the expected position. Text
    // without a number gives 1, and 0 and -4 are raised to 1. An exponent belongs to the number:
    // "1e9" is cut to 100, where reading just its first digit would give 1. The 40000 row makes
    // sure that positions beyond the signed 16-bit range survive.
    const std::tuple<const char*, int, int> cases[] = {
        {"1", 100, 1},
        {"3", 100, 3},
        {" 7 Zeilen", 100, 7},
        {"2.5", 100, 2},
        {"3.5", 100, 4},
        {"abc", 100, 1},
        {"", 100, 1},
        {"0", 100, 1},
        {"-4", 100, 1},
        {"100", 100, 100},
        {"101", 100, 100},
        {"1e9", 100, 100},
        {"40000", SheetMaxRows, 40000},
        {"99999999", SheetMaxColumns, SheetMaxColumns},
    };
    for (const auto& [text, limit, expected] : cases)
        EXPECT_EQ(SheetPosition(QString::fromUtf8(text), limit), expected) << text;
}

// With English chosen, labels and sheet names default to English; a value the person stored stays,
// and a default stored by a run in the other language follows the language.
TEST(StatisticSettingsLoad, DefaultsFollowTheProgramsLanguage) {
    // The expected fields describe the English run; the German run afterwards is checked against
    // `stored` or fixed texts.
    struct Case {
        const char* name;
        QMap<QString, QString> stored; // of "WorkstepAgentStatistik" before the run
        QString agent, dataSheet, lastAgent, workstep;
        QStringList charts;
    };
    const Case cases[] = {
        {"fresh store",
         {},
         "Agent",
         "Processed Workflows",
         "Last Agent",
         "Step",
         {"Agent Chart", "Step Levels Chart"}},
        {"German defaults stored by an earlier run",
         {{"Agent", "Bearbeiter"},
          {"DataSheetName", "Bearbeitete Vorgänge"},
          {"AgentChartName", "Bearbeiter Diagramm"},
          {"LastAgent", "Letzter Bearbeiter"}},
         "Agent",
         "Processed Workflows",
         "Last Agent",
         "Step",
         {"Agent Chart", "Step Levels Chart"}},
        {"the person's own values",
         {{"Agent", "Sachbearbeiter"},
          {"Workstep", "Stufe"},
          {"WorkStepChartName", "Stufen"},
          {"DataSheetName", ""}},
         "Sachbearbeiter",
         "",
         "Last Agent",
         "Stufe",
         {"Agent Chart", "Stufen"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        AppInfoScope info;
        // The language has to be set before Load, which picks the defaults by it.
        TheApplicationInfo->nLanguage = int16_t(LanguageOffsetEnglish);
        {
            QSettings store(QSettings::IniFormat, QSettings::UserScope, "KelvoAnalyzer", "KelvoAnalyzer");
            // A slash in a QSettings key separates group and key, so this writes into the same
            // section that beginGroup would open.
            for (auto it = c.stored.begin(); it != c.stored.end(); ++it)
                store.setValue("WorkstepAgentStatistik/" + it.key(), it.value());
        }
        const StatisticSettings s = StatisticSettings::Load(StatisticKind::WorkstepAgentOverview);
        EXPECT_EQ(s.Agent, c.agent);
        // No case stores a Task, so the default of the current language is expected throughout.
        EXPECT_EQ(s.Task, "Task");
        EXPECT_EQ(s.DataSheetName, c.dataSheet);
        EXPECT_EQ(s.LastAgent, c.lastAgent);
        EXPECT_EQ(s.Workstep, c.workstep);
        EXPECT_EQ(s.ChartNames, c.charts);
        EXPECT_EQ(s.TemplateFileName, "WorkstepAgent.xlt") << "file names are no texts to translate";

        // Back in German, the same store reads German again where it holds defaults.
        TheApplicationInfo->nLanguage = 0;
        const StatisticSettings german = StatisticSettings::Load(StatisticKind::WorkstepAgentOverview);
        EXPECT_EQ(german.Task, "Aufgabe");
        EXPECT_EQ(german.ChartNames.front(), "Bearbeiter Diagramm");
        // A workstep label of the person's own, "Stufe" in the last case, survives both languages;
        // the other cases store none and get "Schritt" back.
        EXPECT_EQ(german.Workstep, c.stored.value("Workstep", "Schritt"));
    }
    // The lookup goes from an English default to its German counterpart, and a text that is no
    // such default gives an empty result.
    EXPECT_EQ(GermanDefaultOf("Processed Workflows"), "Bearbeitete Vorgänge");
    EXPECT_EQ(GermanDefaultOf("Bar Chart"), "Balkendiagramm");
    EXPECT_EQ(GermanDefaultOf("Daten"), "");
}

// The placeholders for a step without agent or task speak the program's language too.
TEST(StatisticSettingsLoad, PlaceholdersFollowTheLanguageUnlessThePersonSetOne) {
    struct Case {
        const char* language;
        const char* storedAgent; // "" for none
        const char* agent;
        const char* task;
    };
    // A stored placeholder of the other language is treated like a default and switched, so
    // "[Agent]" becomes "[Bearbeiter]" under "g", while "Niemand" is kept in both. No task name is
    // stored, so that column depends on the language alone.
    const Case cases[] = {
        {"e", "", "[Agent]", "[Task]"},
        {"e", "[Bearbeiter]", "[Agent]", "[Task]"},
        {"e", "Niemand", "Niemand", "[Task]"},
        {"g", "", "[Bearbeiter]", "[Aufgabe]"},
        {"g", "[Agent]", "[Bearbeiter]", "[Aufgabe]"},
        {"g", "Niemand", "Niemand", "[Aufgabe]"},
    };
    for (const Case& c : cases) {
        SettingsSandbox sandbox;
        sandbox.Store().setValue("ApplicationInfo/Language", c.language);
        // For "" the key is left out altogether, which tests an absent value and not a stored
        // empty one.
        if (*c.storedAgent) sandbox.Store().setValue("ApplicationInfo/DefaultAgentName", c.storedAgent);
        // Built only after the sandbox is filled, so that the language and the agent name are
        // already in the store.
        ApplicationInfo info(Strings({{3000, "24"}, {3100, "24"}, {3400, "30"}}));
        EXPECT_EQ(info.DefaultAgentName(), c.agent) << c.language << " " << c.storedAgent;
        EXPECT_EQ(info.DefaultTaskName(), c.task) << c.language << " " << c.storedAgent;
    }
}
