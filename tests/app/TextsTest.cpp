// The program's texts: both languages complete, the offset rule, and the text form itself.
#include "model/ProgramTexts.h"

#include "model/ApplicationInfo.h"
#include "model/Codes.h"
#include "model/ProgramObjects.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QSettings>
#include <gtest/gtest.h>

namespace {
TEST(ProgramTexts, BothLanguagesHoldTheSame358Ids) {
    const TextTable& table = ProgramTextTable();
    QList<int> german, english;
    for (int id : table.Ids())
        (id < LanguageOffsetEnglish ? german : english).append(id);
    // The system's 240, the settings editor's three failure messages (1615-1617), the two texts of a
    // drawing that reached its node limit (4020, 5020), the two of the single-item picker's filter
    // and sort (1553, 1554), the eight of saving a view's drawing (7100-7107), the three of a file
    // named on the command line or dropped on the main window (7300-7302), and the eight of the
    // messages that say what happened and what to do (7400-7407), and the four zoom commands of a
    // view's menu (7470-7473); the one of a save whose workflow closed while its file dialog was open
    // (7500), the six of files that are no files to read and of memory running out (7520-7525), the
    // two of drawing targets that are no files (7540, 7541), the five of workbook saves and copies
    // (7560-7564), the statistic template's failure (7580), the zoom level (7600), the document
    // list's counts (7620, 7621), the fixed texts of the load and save failure boxes (7640, 7641),
    // the two of documents left out of the graphs (7642, 7643), the filters and titles of the
    // file dialogs of analysis and settings files (7644-7649); the model's failure reasons, among them
    // the names of an analysis file's fields and the access library's load failures (7650-7698); the
    // seven of settings files that cannot be read or written and of a workbook that cannot be made
    // (7700-7706); the title of the main window's hidden Debug menu (7707); the status line of a
    // saved drawing (7750), and the two words of a hand-over matrix's corner (7751, 7752).
    EXPECT_EQ(german.size(), 358);
    for (int id : german)
        EXPECT_TRUE(table.Contains(id + LanguageOffsetEnglish)) << id;
    for (int id : english)
        EXPECT_TRUE(table.Contains(id - LanguageOffsetEnglish)) << id;
}

TEST(ProgramTexts, TextsStandAsTheSystemHasThem) {
    struct Case {
        int id;
        const char* german;
        const char* english;
    };
    const Case cases[] = {
        {1250, "Kelvo Analyzer", "Kelvo Analyzer"},
        {1804, "Öffnen...", "Open..."},
        {1812, "Lade Auswertung...", "Open Workflow Information..."},
        {1939, "Aufgaben Matrix", "Task Matrix"},
        {1968, "Bearbeiter Beschriftung", "Agent Captions"},
        {1973, "Bearbeiter Informationen", "Agent Information"},
        {1150, " ", " "},
        {1116, "Notes Datenbankdateien|*.nsf|Notes Schablonendateien|*ntf|Alle Dateien|*.*",
         "Notes Database Files|*.nsf|Notes Template Files|*ntf|All Files|*.*"},
        {4012, "Animation Stop", "Animation Stopped"},
        {5004,
         "Dieses Fenster wird geschlossen. Wollen Sie auch die Auswertung des Workflows '|1' schließen?",
         "This window closes. Do you want to close the analysis of workflow '|1' as well?"},
        {7640, "Fehler beim Laden des Workflows", "Error while loading the workflow"},
        {7641, "Fehler beim Speichern des Workflows", "Error while saving the workflow"},
        {7750, "Zeichnung gespeichert: %1", "Drawing saved: %1"},
        {7751, "von", "from"},
        {7752, "nach", "to"},
        {5005, "Kelvo Analyzer schließen?", "Quit Kelvo Analyzer?"},
        {5020,
         "Die Zeichnung hat ihre Grenze von %1 Knoten erreicht. %2 Knoten und %3 Kanten wurden weggelassen.",
         "The drawing reached its limit of %1 nodes. %2 nodes and %3 edges were left out."},
        {3400, "30", "30"},
    };
    const TextTable& table = ProgramTextTable();
    for (const Case& c : cases) {
        EXPECT_EQ(table.At(c.id).toStdString(), c.german) << c.id;
        EXPECT_EQ(table.At(c.id + LanguageOffsetEnglish).toStdString(), c.english) << c.id;
    }
    EXPECT_THROW(table.At(1007), TextMissing);
}

TEST(ProgramTexts, LookupAddsTheLanguageOffsetReadAtEveryCall) {
    QSettings store(QSettings::IniFormat, QSettings::UserScope, "KelvoAnalyzer", "KelvoAnalyzer");
    store.setValue("ApplicationInfo/Language", "e");
    store.sync();
    ProgramObjects objects;
    objects.SetApplicationInfo(std::make_unique<ApplicationInfo>(&RawResString));
    EXPECT_EQ(ResString(1801), "File");
    EXPECT_EQ(TheApplicationInfo->NumOfAgentTaskIcons(), 30);
    TheApplicationInfo->nLanguage = 0;
    EXPECT_EQ(ResString(1801), "Datei");
    objects.End();
    EXPECT_EQ(ResString(1801), "Datei");
    EXPECT_THROW(ResString(1933), TextMissing);
    store.remove("ApplicationInfo/Language");
}

TEST(ProgramTexts, TheTextFormRefusesWhatItCannotRead) {
    struct Case {
        const char* name;
        const char* text;
        bool ok;
    };
    const Case cases[] = {
        {"comments and blank lines", "# x\n\n100\t\"OK\"\r\n", true},
        {"pipes and inner quotes", "1\t\"a|b \"c\"\"\n", true},
        {"no tab", "100 \"OK\"\n", false},
        {"no quotes", "100\tOK\n", false},
        {"text after the quote", "100\t\"OK\" x\n", false},
        {"id twice", "100\t\"a\"\n100\t\"b\"\n", false},
        {"not a number", "1x\t\"a\"\n", false},
    };
    for (const Case& c : cases) {
        QString error;
        auto table = TextTable::Parse(QByteArray(c.text), &error);
        EXPECT_EQ(table.has_value(), c.ok) << c.name;
        EXPECT_EQ(error.isEmpty(), c.ok) << c.name << ": " << error.toStdString();
    }
    EXPECT_EQ(TextTable::Parse("1\t\"a|b \"c\"\"\n")->At(1), "a|b \"c\"");
}

// Every id the program's code names in a text call exists in both languages; the ones without a
// user are never asked for.
TEST(ProgramTexts, EveryIdTheCodeNamesExistsInBothLanguages) {
    const QRegularExpression call(
        QStringLiteral(R"((?:ResString|GetResString|InitForm|InitControls|InitToolHelp|Text)\((\d{3,4})\b)"));
    const QRegularExpression tableEntry(QStringLiteral(R"(\{\s*"\w+",\s*(\d{3,4})\s*[,}])"));
    const TextTable& table = ProgramTextTable();
    int found = 0;
    for (const QString& folder :
         {QStringLiteral(APP_SOURCE_DIR "/src"), QStringLiteral(APP_SOURCE_DIR "/include/app"),
          QStringLiteral(WINDOWS_SOURCE_DIR "/src"), QStringLiteral(WINDOWS_SOURCE_DIR "/include/windows"),
          QStringLiteral(PROGRAM_SOURCE_DIR "/src"), QStringLiteral(PROGRAM_SOURCE_DIR "/include/program")}) {
        for (const QString& name : QDir(folder).entryList(QDir::Files)) {
            QFile file(folder + "/" + name);
            ASSERT_TRUE(file.open(QIODevice::ReadOnly));
            const QString code = QString::fromUtf8(file.readAll());
            for (const QRegularExpression* re : {&call, &tableEntry}) {
                auto it = re->globalMatch(code);
                while (it.hasNext()) {
                    const int id = it.next().captured(1).toInt();
                    ++found;
                    EXPECT_TRUE(table.Contains(id) && table.Contains(id + LanguageOffsetEnglish))
                        << name.toStdString() << ": " << id;
                    EXPECT_FALSE(table.At(id).isEmpty() && id != 1150)
                        << name.toStdString() << ": " << id << " has no user";
                }
            }
        }
    }
    EXPECT_GT(found, 20);
}
} // namespace
