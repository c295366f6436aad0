/*
 * Holds the fixed facts of each statistic in one table and turns its settings group into a
 * `StatisticSettings`. `Info` is the way into that table: the names, the entity and the own keys
 * with their defaults come from it. Defaults are written in German; `InLanguage` swaps them
 * through `DefaultTexts` both when a missing value is stored and when a stored one is read. `Load`
 * therefore gives default texts in the program's language whichever language stored them, and
 * leaves a person's own values alone.
 */
#include "stats/StatisticSettings.h"

#include "sheet/Worksheet.h"

#include "model/ProgramTexts.h"

#include "model/ApplicationInfo.h"
#include "model/Codes.h"
#include "model/GetRegString.h"
#include "model/StringHelpers.h"

#include <QDir>
#include <algorithm>
#include <cmath>
#include <initializer_list>

namespace {
// What an own key of a settings group sets.
enum class Role { TemplateFile, Chart, LastAgent, Workstep };

struct OwnKey {
    const char* key;
    // The German form where the text has a translation; `Load` hands it to `InLanguage`, which
    // finds the row of `DefaultTexts` by it.
    const char* value; ///< the default
    Role role;
};

struct KindInfo {
    const char* entry;
    const char* section;
    Entity entity;
    std::initializer_list<OwnKey> keys; ///< in the order they are read
};

const KindInfo& Info(StatisticKind kind) {
    using E = Entity;
    using R = Role;
    // The entries stand in the order in which `StatisticKind` declares its values, not in that of
    // `kAllStatistics`, because the enum's value is the index. The table is static, so the
    // returned reference and the arrays behind the key lists last as long as the program needs
    // them.
    static const KindInfo kinds[] = {
        {"WorkstepAgentOverview",
         "WorkstepAgentStatistik",
         E::Agent,
         {{"TemplateFileName", "WorkstepAgent.xlt", R::TemplateFile},
          {"AgentChartName", "Bearbeiter Diagramm", R::Chart},
          {"WorkStepChartName", "Bearbeitungsschritte Diagramm", R::Chart},
          {"LastAgent", "Letzter Bearbeiter", R::LastAgent},
          {"Workstep", "Schritt", R::Workstep}}},
        {"WorkstepTaskOverview",
         "WorkstepTaskStatistik",
         E::Task,
         {{"TemplateFileName", "WorkstepTask.xlt", R::TemplateFile},
          {"TaskChartName", "Aufgaben Diagramm", R::Chart},
          {"WorkStepChartName", "Bearbeitungsschritte Diagramm", R::Chart},
          {"Workstep", "Schritt", R::Workstep}}},
        {"WorkstepAgentTaskOverview",
         "WorkstepAgentTaskStatistik",
         E::AgentTask,
         {{"TemplateFileName", "WorkstepAgentTask.xlt", R::TemplateFile},
          {"AgentTaskChartName", "Arbeitsschritte Diagramm", R::Chart},
          {"WorkStepChartName", "Bearbeitungsschritte Diagramm", R::Chart},
          {"Workstep", "Schritt", R::Workstep}}},
        {"SingleAgentOverview",
         "SingleAgentOverviewStatistik",
         E::Agent,
         {{"TemplateFileName", "SingleAgentOverview.xlt", R::TemplateFile},
          {"AgentChartName", "Bearbeiter Diagramm", R::Chart},
          {"TaskChartName", "Aufgaben Diagramm", R::Chart}}},
        {"SingleTaskOverview",
         "SingleTaskOverviewStatistik",
         E::Agent,
         {{"TemplateFileName", "SingleTaskOverview.xlt", R::TemplateFile},
          {"AgentChartName", "Bearbeiter Diagramm", R::Chart},
          {"TaskChartName", "Aufgaben Diagramm", R::Chart}}},
        {"SingleOneAgent",
         "SingleOneAgent",
         E::Agent,
         {{"Chart1", "Kreisdiagramm", R::Chart},
          {"Chart2", "Balkendiagramm", R::Chart},
          {"TemplateFileName", "SingleOneAgent.xlt", R::TemplateFile}}},
        {"SingleOneTask",
         "SingleOneTask",
         E::Task,
         {{"Chart1", "Kreisdiagramm", R::Chart},
          {"Chart2", "Balkendiagramm", R::Chart},
          {"TemplateFileName", "SingleOneTask.xlt", R::TemplateFile}}},
        {"AgentOneVsOther",
         "AgentOneVersusOther",
         E::Agent,
         {{"Chart1", "Balkendiagramm", R::Chart}, {"TemplateFileName", "AgentMatrix.xlt", R::TemplateFile}}},
        {"TaskOneVsOther",
         "TaskOneVersusOther",
         E::Task,
         {{"Chart1", "Balkendiagramm", R::Chart}, {"TemplateFileName", "TaskMatrix.xlt", R::TemplateFile}}},
        {"AgentTaskOneVsOther",
         "AgentTaskOneVersusOther",
         E::AgentTask,
         {{"Chart1", "Balkendiagramm", R::Chart},
          {"TemplateFileName", "AgentTaskMatrix.xlt", R::TemplateFile}}},
    };
    return kinds[static_cast<int>(kind)];
}

// The English form of each German default that is a text a person reads (labels, sheet names).
struct Translation {
    const char* german;
    const char* english;
};
// The German text is the look-up key and must match the default given in `kinds` or `Load` letter
// for letter. A default without a row here, such as "Template" or a template's file name, is the
// same in both languages.
const Translation DefaultTexts[] = {
    {"Bearbeitete Vorgänge", "Processed Workflows"},
    {"Aufgabe", "Task"},
    {"Bearbeiter", "Agent"},
    {"Bearbeiter Diagramm", "Agent Chart"},
    {"Aufgaben Diagramm", "Task Chart"},
    {"Arbeitsschritte Diagramm", "Workflow Step Chart"},
    {"Bearbeitungsschritte Diagramm", "Step Levels Chart"},
    {"Letzter Bearbeiter", "Last Agent"},
    {"Schritt", "Step"},
    {"Kreisdiagramm", "Pie Chart"},
    {"Balkendiagramm", "Bar Chart"},
};

// A stored value that is either language's default is no value of the person's own: it follows
// the program's language. Any other value stands as it is.
QString InLanguage(const QString& value, const QString& german) {
    for (const Translation& t : DefaultTexts) {
        if (german != QString::fromUtf8(t.german)) continue;
        const QString english = QString::fromUtf8(t.english);
        // With the default "Aufgabe", a stored "Task" reads as "Aufgabe" unless the program runs
        // in English, while "Job" matches neither form and is returned untouched.
        if (value != german && value != english) return value;
        return LanguageOffset() == LanguageOffsetEnglish ? english : german;
    }
    // There is no row for this default, as with the "1" of `FirstRow`, so the value has no
    // language to follow.
    return value;
}

QString FullTemplatePath(const QString& folder) {
    if (QDir::isAbsolutePath(folder)) return folder;
    if (TheApplicationInfo) return TheApplicationInfo->MakeFullPath(folder);
    return ApplicationInfo::DefaultApplicationPath() + u'/' + folder;
}
} // namespace

QString EntryName(StatisticKind kind) {
    return QLatin1String(Info(kind).entry);
}

std::optional<StatisticKind> KindOfEntry(const QString& entry) {
    // Searches by way of `kAllStatistics`, so a kind left out of that list would not be found by
    // its name.
    for (StatisticKind kind : kAllStatistics)
        if (entry == QLatin1String(Info(kind).entry)) return kind;
    return std::nullopt;
}

QString GermanDefaultOf(const QString& text) {
    for (const Translation& t : DefaultTexts)
        if (text == QString::fromUtf8(t.english)) return QString::fromUtf8(t.german);
    return QString();
}

QString SectionName(StatisticKind kind) {
    return QLatin1String(Info(kind).section);
}

Entity EntityOf(StatisticKind kind) {
    return Info(kind).entity;
}

int SheetPosition(const QString& text, int limit) {
    const double value = std::nearbyint(LenientNumber(text)); // the default mode rounds halves to even
    // The negated test also catches a NaN, for which `>=` is false.
    if (!(value >= 1.0)) return 1;                            // also a text without a number
    // The limit is applied while the value is still a double, since converting one beyond the
    // range of `int` is undefined. With a limit of 100, a value of 2.5 gives 2, 3.5 gives 4, 0.4
    // gives 1 and 250 gives 100.
    return value >= limit ? limit : static_cast<int>(value);
}

StatisticSettings StatisticSettings::Load(StatisticKind kind) {
    const KindInfo& info = Info(kind);
    const QString section = QLatin1String(info.section);
    // `InLanguage` runs twice: inside the call it picks the default to store, outside it converts
    // a default that was stored under the other language. The converted text is only returned
    // here, not written back.
    auto read = [&section](const char* key, const QString& german) {
        // A missing value is stored with the default of the program's language.
        const QString value =
            GetRegString(RegApplication, section, QLatin1String(key), InLanguage(german, german));
        return InLanguage(value, german);
    };
    StatisticSettings s;
    s.TemplatePathName = FullTemplatePath(read("TemplatePathName", QStringLiteral("Template")));
    s.DataSheetName = read("DataSheetName", QStringLiteral("Bearbeitete Vorgänge"));
    s.FirstRow = SheetPosition(read("FirstRow", QStringLiteral("1")), SheetMaxRows);
    s.FirstColumn = SheetPosition(read("FirstColumn", QStringLiteral("1")), SheetMaxColumns);
    s.Task = read("Task", QStringLiteral("Aufgabe"));
    s.Agent = read("Agent", QStringLiteral("Bearbeiter"));
    // The order of `info.keys` fixes the order of `ChartNames`, which has to agree with the order
    // of `StatisticTable::Charts`; for a workstep statistic the item chart's key therefore comes
    // before the step chart's.
    for (const OwnKey& own : info.keys) {
        const QString value = read(own.key, QString::fromUtf8(own.value));
        switch (own.role) {
        case Role::TemplateFile:
            s.TemplateFileName = value;
            break;
        case Role::Chart:
            s.ChartNames.append(value);
            break;
        case Role::LastAgent:
            s.LastAgent = value;
            break;
        case Role::Workstep:
            s.Workstep = value;
            break;
        }
    }
    return s;
}
