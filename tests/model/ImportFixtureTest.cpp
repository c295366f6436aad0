// The import end to end: fixture databases built by the fixture builder, read through the access
// library and the runtime. The import tool's output is compared with the expected text of each case;
// failure branches run in this process, with the runtime's fault injection.
#include "OpenRoad.h"
#include "TestSupport.h"

#include "MainWindowDouble.h"
#include "fixture/FixtureBuilder.h"
#include "model/LoadedNotesLibrary.h"
#include "model/NotesAccess.h"
#include "model/ProgramObjects.h"
#include "model/ProgramTexts.h"
#include "model/ReasonTexts.h"

#include <notesrt/notesrt.h>

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QSet>
#include <QTemporaryDir>
#include <cerrno>
#include <cstring>
#include <gtest/gtest.h>
#include <ostream>

namespace {
// The directory comes from the build as a macro. It holds the fixture descriptions, and the
// expected texts and traces under "expected".
const QString kCases = QStringLiteral(IMPORT_CASES);

// Each fixture is built on first use, once per run (ctest runs every case in a process of its
// own). The runtime must not be running in this process meanwhile.
class Fixtures {
  public:
    static QString Data(const QString& name) {
        // Both statics last until the process ends, when the temporary directory is removed with
        // the fixtures in it. Tests in one process therefore share a built fixture and must not
        // change it.
        static QTemporaryDir dir;
        static QSet<QString> built;
        const QString path = dir.filePath(name);
        if (!built.contains(name)) {
            // "sample" has a description at a path of its own; any other name stands for a JSON
            // file in the cases directory, so "steps" is built from steps.json.
            const QString description = name == u"sample" ? QStringLiteral(SAMPLE_JSON)
                                                          : kCases + u'/' + name + QStringLiteral(".json");
            std::string error;
            EXPECT_TRUE(
                kelvo::fixture::buildFixtureFromFile(description.toStdString(), path.toStdString(), error))
                << error;
            // Noted even when the build failed: the failure is reported at the first use, and
            // later calls return the path without building again.
            built.insert(name);
        }
        return path;
    }
};

// The arguments shared by the cases on steps.nsf. They name no view, so a case appends its
// "--view" and whatever else it needs; each call returns a new list that can be extended freely.
QStringList StepFields() {
    return {"--db", "steps.nsf", "--agent", "Bearbeiter", "--task", "Aufgabe", "--number",
            "Nr",   "--pred",    "Vorg",    "--type",     "Typ",    "--job",   "Auftrag"};
}

// Unlike `StepFields` this list already names the view, and it can be run as it stands.
QStringList SharpFields() {
    return {"--db",       "sharp.nsf", "--view",  "byagent", "--agent",
            "Bearbeiter", "--task",    "Aufgabe", "--job",   "Auftrag"};
}

// One run of the import tool. With exit code 0 the output is compared with the expected file
// called after `name`; with any other code `error` must occur in standard error and no expected
// file is read. Two cases may share a fixture, but each importing case needs its own name and
// expected text.
struct ToolCase {
    const char* name;    // of the case, and of the expected text of a run that imports
    const char* fixture; // data directory
    QStringList args;
    // The tests tell failures apart by code: 1 for arguments the tool refuses, such as "--filter
    // 256", 2 for settings, a database or a view that cannot be used, and 3 for a settings file
    // that cannot be written.
    int exitCode = 0;
    const char* error = ""; // part of standard error of a run that fails
    // Content of the program settings file for this run; when empty, no file is written and the
    // run starts with an empty settings directory.
    const char* programSettings = "";
};

// GoogleTest finds this overload by the type of its argument and shows the case by name in
// messages, where it would otherwise print the bytes of the struct.
void PrintTo(const ToolCase& c, std::ostream* os) {
    *os << c.name;
}

struct ToolRun {
    int exitCode = -1;
    QString out;
    QString err;
};

// Runs the tool as a separate process on the case's fixture, which is built here first if needed.
// The program settings are directed to the given directory, so a run neither reads nor changes
// those of the user. The case's own arguments come last.
ToolRun RunTool(const ToolCase& c, const QTemporaryDir& settingsDir) {
    QProcess tool;
    QStringList args = {"--data", Fixtures::Data(QString::fromUtf8(c.fixture)), "--program-settings",
                        settingsDir.path()};
    tool.start(QStringLiteral(KELVO_IMPORT), args + c.args);
    // Waits up to two minutes. This has to be an EXPECT, because GoogleTest's ASSERT macros return
    // without a value and cannot stand in a function that returns a `ToolRun`.
    EXPECT_TRUE(tool.waitForFinished(120000));
    return {tool.exitCode(), QString::fromUtf8(tool.readAllStandardOutput()),
            QString::fromUtf8(tool.readAllStandardError())};
}

// GoogleTest puts the instantiation's prefix before the suite name, so the cases below run as
// "Import/ImportTool". The plain tests called ImportTool further down form a suite of their own
// and do not clash with this fixture.
class ImportTool : public ::testing::TestWithParam<ToolCase> {};

TEST_P(ImportTool, PrintsTheExpectedWorkflow) {
    const ToolCase& c = GetParam();
    QTemporaryDir settingsDir;
    if (*c.programSettings) {
        // The file object ends with this block, which flushes and closes the file before the tool
        // starts and reads it.
        QFile ini(settingsDir.filePath(QStringLiteral("KelvoAnalyzer.ini")));
        ASSERT_TRUE(ini.open(QIODevice::WriteOnly));
        ini.write(c.programSettings);
    }
    ToolRun run = RunTool(c, settingsDir);
    // Stops on a wrong exit code and shows what the tool said, since comparing the output of a run
    // that went otherwise would tell nothing.
    ASSERT_EQ(run.exitCode, c.exitCode) << qPrintable(run.err);
    if (c.exitCode != 0) {
        // A failed run must leave standard output empty, so nobody can take half a workflow for a
        // whole one.
        EXPECT_TRUE(run.out.isEmpty());
        EXPECT_TRUE(run.err.contains(QString::fromUtf8(c.error))) << qPrintable(run.err);
        return;
    }
    QFile expected(kCases + QStringLiteral("/expected/%1.txt").arg(QString::fromUtf8(c.name)));
    // With this variable set, the output becomes the new expected text and the test passes without
    // comparing anything. Look through the changed files before keeping them. Failing cases
    // returned above and are checked as usual.
    if (qEnvironmentVariableIsSet("KELVO_UPDATE_EXPECTED")) {
        ASSERT_TRUE(expected.open(QIODevice::WriteOnly));
        expected.write(run.out.toUtf8());
        return;
    }
    ASSERT_TRUE(expected.open(QIODevice::ReadOnly)) << qPrintable(expected.fileName());
    // Compared as `std::string`, for which GoogleTest prints a line-by-line difference when texts
    // of several lines do not match.
    EXPECT_EQ(run.out.toStdString(), QString::fromUtf8(expected.readAll()).toStdString());
}

INSTANTIATE_TEST_SUITE_P(
    Import, ImportTool,
    ::testing::Values(
        // Categories first, a note without steps, agents only with number and predecessor fields
        // named but absent, default type, job from the field or the document number.
        ToolCase{"chains", "steps",
                 StepFields() << "--view"
                              << "chains"
                              << "--task"
                              << ""},
        ToolCase{"chains-key", "steps",
                 StepFields() << "--view"
                              << "chains"
                              << "--task"
                              << ""
                              << "--key"
                              << " Bestellung "},
        // Uneven entry counts: default agent and task, numbers and predecessors ignored together.
        ToolCase{"uneven", "steps",
                 StepFields() << "--view"
                              << "uneven"},
        // Branches and joins, number parsing, blank predecessors, references to missing steps,
        // parallel edges, cycles, loops, repeated steps, blanks around reference parts, a task met
        // first in a reference.
        ToolCase{"branches", "steps",
                 StepFields() << "--view"
                              << "branches"},
        // Only the counts: documents, steps over all documents, agents, tasks, worksteps.
        ToolCase{"branches-summary", "steps",
                 StepFields() << "--view"
                              << "branches"
                              << "--summary"},
        ToolCase{"summary-of-a-difference", "steps",
                 StepFields() << "--view"
                              << "branches"
                              << "--summary"
                              << "--diff-db"
                              << "steps.nsf"
                              << "--diff-view"
                              << "chains",
                 1, "--summary prints one workflow"},
        // Full-name numbers against filtered numbers, and task registration order.
        ToolCase{"references", "steps",
                 StepFields() << "--view"
                              << "references"},
        ToolCase{"agents-only", "steps",
                 StepFields() << "--view"
                              << "agentsonly"
                              << "--task"
                              << ""},
        ToolCase{"names-255",
                 "names",
                 {"--db", "names.nsf", "--view", "names", "--agent", "Bearbeiter", "--task", "Aufgabe",
                  "--job", "Auftrag"}},
        ToolCase{"names-1",
                 "names",
                 {"--db", "names.nsf", "--view", "names", "--agent", "Bearbeiter", "--task", "Aufgabe",
                  "--job", "Auftrag", "--filter", "1"}},
        ToolCase{"names-33",
                 "names",
                 {"--db", "names.nsf", "--view", "names", "--agent", "Bearbeiter", "--task", "Aufgabe",
                  "--job", "Auftrag", "--filter", "33"}},
        ToolCase{"names-96",
                 "names",
                 {"--db", "names.nsf", "--view", "names", "--agent", "Bearbeiter", "--task", "Aufgabe",
                  "--job", "Auftrag", "--filter", "96"}},
        // A filter change numbers agents in the order of their full names.
        ToolCase{"references-refilter-1", "steps",
                 StepFields() << "--view"
                              << "references"
                              << "--refilter"
                              << "1"},
        ToolCase{"names-refilter-1",
                 "names",
                 {"--db", "names.nsf", "--view", "names", "--agent", "Bearbeiter", "--task", "Aufgabe",
                  "--job", "Auftrag", "--refilter", "1"}},
        // Names equal under full case folding ("Weiß", "WEISS", "weiss"): one agent, one task each;
        // the view sorts them together and finds them by one key of another length.
        ToolCase{"sharp", "sharp", SharpFields()},
        ToolCase{"sharp-key", "sharp",
                 SharpFields() << "--key"
                               << "WEI\u1E9E"},
        // Types, jobs and dates, tasks only.
        ToolCase{"fields",
                 "fields",
                 {"--db", "fields.nsf", "--view", "fields", "--task", "Aufgabe", "--type", "Typ", "--job",
                  "Auftrag", "--created", "Erstellt", "--modified", "Geaendert"}},
        ToolCase{"fields-default-type",
                 "fields",
                 {"--db", "fields.nsf", "--view", "fields", "--task", "Aufgabe", "--type", "Typ"},
                 0,
                 "",
                 "[ApplicationInfo]\nDefaultTypeName=Sonstiges\n"},
        ToolCase{"sample", "sample", {"--db",       "workflow/beschaffung.nsf",
                                      "--view",     "cases",
                                      "--agent",    "Bearbeiter",
                                      "--task",     "Aufgabe",
                                      "--number",   "Nummer",
                                      "--pred",     "Vorgaenger",
                                      "--type",     "Typ",
                                      "--job",      "Auftrag",
                                      "--created",  "Erstellt",
                                      "--modified", "Geaendert"}},
        ToolCase{"empty-view", "steps",
                 StepFields() << "--view"
                              << "empty",
                 2, "Die Ansicht enthält kein Dokument mit Bearbeiter- oder Aufgabeneinträgen"},
        ToolCase{"key-without-entries", "steps",
                 StepFields() << "--view"
                              << "chains"
                              << "--key"
                              << "Unbekannt",
                 2, "Einträge der Ansicht zum Schlüssel „Unbekannt“ lassen sich nicht lesen"},
        ToolCase{"no-step-fields",
                 "fields",
                 {"--db", "fields.nsf", "--view", "fields", "--agent", "Bearbeiter"},
                 2,
                 "kein Dokument"},
        ToolCase{"unknown-view", "steps",
                 StepFields() << "--view"
                              << "fehlt",
                 2, "the view \"fehlt\" cannot be opened"},
        ToolCase{"unknown-database",
                 "steps",
                 {"--db", "fehlt.nsf", "--view", "chains", "--agent", "Bearbeiter"},
                 2,
                 "the database \"fehlt.nsf\" cannot be opened"},
        ToolCase{"no-fields",
                 "steps",
                 {"--db", "steps.nsf", "--view", "chains"},
                 2,
                 "neither an agent nor a task field"},
        ToolCase{"filter-out-of-range",
                 "steps",
                 {"--db", "steps.nsf", "--view", "chains", "--agent", "Bearbeiter", "--filter", "256"},
                 1,
                 "--filter takes a mask"}),
    [](const auto& param) {
        // GoogleTest allows only letters, digits and underscores in these names, so "names-255"
        // runs as "names_255". Two cases whose names differ only in "-" and "_" would collide.
        std::string name = param.param.name;
        for (char& ch : name)
            if (ch == '-') ch = '_';
        return name;
    });

// The settings hold the same fields as `StepFields` with the view "branches", and the output is
// held to the expected text of the case "branches". If both tests pass, the two ways of giving
// settings lead to the same workflow. A change to `StepFields` has to be made here as well.
TEST(ImportTool, ReadsItsSettingsFromASettingsFileAsFromArguments) {
    QTemporaryDir dir;
    DBSetting settings;
    settings.Database = QStringLiteral("steps.nsf");
    settings.View = QStringLiteral("branches");
    settings.AgentField = QStringLiteral("Bearbeiter");
    settings.TaskField = QStringLiteral("Aufgabe");
    settings.NumberField = QStringLiteral("Nr");
    settings.PredecessorsField = QStringLiteral("Vorg");
    settings.TypeField = QStringLiteral("Typ");
    settings.JobField = QStringLiteral("Auftrag");
    const QString file = dir.filePath(QStringLiteral("branches.set"));
    ASSERT_TRUE(settings.SaveSettingsAs(file));
    // The directory serves twice: it holds the settings file of the import and is also passed as
    // the place of the program settings.
    ToolRun run = RunTool({"branches", "steps", {"--settings", file}}, dir);
    ASSERT_EQ(run.exitCode, 0) << qPrintable(run.err);
    QFile expected(kCases + QStringLiteral("/expected/branches.txt"));
    ASSERT_TRUE(expected.open(QIODevice::ReadOnly));
    EXPECT_EQ(run.out.toStdString(), expected.readAll().toStdString());
}

// What the tool says about a settings file shows its names as text and refuses a filter outside the
// filter dialog's range with that range; a run whose settings are good reads them.
TEST(ImportTool, ASettingsFilesBadFilterOrOddViewNameIsSaidPlainly) {
    // `view` and `filter` go into the saved file; the exit code and the part of the message are
    // what the tool must answer to them.
    struct Case {
        const char* name;
        const char* view;
        int16_t filter;
        int exitCode;
        const char* error;
    };
    // The same filter 256 ends with code 1 as an argument and with code 2 here, where it comes
    // from a file. In the view name, the direction override U+202E is closed by U+202C, the
    // isolates U+2068 and U+2069 enclose the whole name, and the line break is written as a
    // backslash and "n". So the name can neither reorder the rest of the message nor split it.
    const Case cases[] = {
        {"a filter above the range", "branches", 256, 2,
         "the agent-name filter 256 is not between 0 and 255"},
        {"a filter below asking", "branches", -2, 2, "the agent-name filter -2 is not between 0 and 255"},
        {"a view name with controls", "bran\u202Eches\nx", NamePartAll, 2,
         "the view \"\u2068bran\u202Eches\\nx\u202C\u2069\" cannot be opened"},
        {"the whole names", "branches", NamePartAll, 0, ""},
    };
    for (const Case& c : cases) {
        // A new directory for each case, so no settings file is left over from the case before.
        QTemporaryDir dir;
        DBSetting settings;
        settings.Database = QStringLiteral("steps.nsf");
        settings.View = QString::fromUtf8(c.view);
        settings.AgentField = QStringLiteral("Bearbeiter");
        settings.TaskField = QStringLiteral("Aufgabe");
        settings.AgentFilter = c.filter;
        const QString file = dir.filePath(QStringLiteral("x.set"));
        // Saving must accept the odd values unchanged, as it is the tool's reading of them that is
        // tested.
        ASSERT_TRUE(settings.SaveSettingsAs(file));
        ToolRun run = RunTool({c.name, "steps", {"--settings", file}}, dir);
        EXPECT_EQ(run.exitCode, c.exitCode) << c.name << ": " << qPrintable(run.err);
        EXPECT_TRUE(run.err.contains(QString::fromUtf8(c.error))) << c.name << ": " << qPrintable(run.err);
        // Every line of a failure is a message of its own: no name broke one.
        if (c.exitCode == 0) continue;
        for (const QString& line : run.err.split(QLatin1Char('\n'), Qt::SkipEmptyParts))
            EXPECT_TRUE(line.startsWith("kelvo-import: ") || line.startsWith("KelvoAnalyzer: "))
                << c.name << ": " << qPrintable(line);
    }
}

// The settings a database is read with, saved by --save-settings, read the same workflow back.
TEST(ImportTool, SavesTheSettingsItReadsWith) {
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("branches.set"));
    // Reads with arguments and saves the settings in the same run. The second run gets nothing but
    // the file, so a field that was not saved would show as a difference between the two outputs.
    ToolRun saved = RunTool({"branches", "steps",
                             StepFields() << "--view"
                                          << "branches"
                                          << "--save-settings" << file},
                            dir);
    ASSERT_EQ(saved.exitCode, 0) << qPrintable(saved.err);
    ToolRun loaded = RunTool({"branches", "steps", {"--settings", file}}, dir);
    ASSERT_EQ(loaded.exitCode, 0) << qPrintable(loaded.err);
    EXPECT_EQ(loaded.out.toStdString(), saved.out.toStdString());

    // The directory "no/such" does not exist, so the file cannot be created and the system reports
    // ENOENT. The import itself has the same arguments as the first run, which leaves the path as
    // the only cause of the failure.
    ToolRun unwritable = RunTool({"branches", "steps",
                                  StepFields() << "--view"
                                               << "branches"
                                               << "--save-settings" << dir.filePath("no/such/x.set")},
                                 dir);
    EXPECT_EQ(unwritable.exitCode, 3);
    // The file and the system's reason, not only that it failed.
    EXPECT_TRUE(unwritable.err.contains(QStringLiteral("no/such/x.set"))) << qPrintable(unwritable.err);
    // The expected reason is taken from the system in this process instead of being spelled out,
    // as its wording depends on platform and language.
    EXPECT_TRUE(unwritable.err.contains(QString::fromLocal8Bit(std::strerror(ENOENT))))
        << qPrintable(unwritable.err);
}

// The trace log lists every object of an import, of the queries that print it and of a load in the
// order they come and go; the way the model holds its steps must not show in it.
TEST(ImportTool, WritesTheSameTraceLogAsAlways) {
    QTemporaryDir dir;
    const QString saved = dir.filePath(QStringLiteral("branches.awb"));
    struct TraceCase {
        const char* name;
        QStringList args;
    };
    // The order matters: the first case saves the analysis file that the last one loads. The names
    // also select the expected trace, so "branches-load" is compared with branches-load.trace.
    const TraceCase cases[] = {
        {"branches", StepFields() << "--view"
                                  << "branches"
                                  << "--save" << saved},
        {"uneven", StepFields() << "--view"
                                << "uneven"},
        {"references-refilter-1", StepFields() << "--view"
                                               << "references"
                                               << "--refilter"
                                               << "1"},
        {"branches-load", {"--load", saved, "--refilter", "1"}},
    };
    for (const TraceCase& c : cases) {
        const QString trace = dir.filePath(QString::fromUtf8(c.name) + QStringLiteral(".trace"));
        // The list is copied because the cases are constant and "--trace" has to be appended.
        ToolRun run = RunTool({c.name, "steps", QStringList(c.args) << "--trace" << trace}, dir);
        // An ASSERT ends the whole test here, not only this case; without the file from the first
        // run the last one could not succeed anyway.
        ASSERT_EQ(run.exitCode, 0) << c.name << ": " << qPrintable(run.err);
        QFile written(trace);
        QFile expected(kCases + QStringLiteral("/expected/%1.trace").arg(QString::fromUtf8(c.name)));
        ASSERT_TRUE(written.open(QIODevice::ReadOnly)) << c.name;
        ASSERT_TRUE(expected.open(QIODevice::ReadOnly)) << c.name;
        EXPECT_EQ(written.readAll().toStdString(), expected.readAll().toStdString()) << c.name;
    }
}

// Takes the names through three steps: import and save, load the saved file, and compare the
// database with that file. The names must stay merged at each step, since a loader that told
// "Weiß" and "WEISS" apart would change the output or report differing documents.
TEST(ImportTool, NamesEqualUnderFullCaseFoldingStayOneThroughAnAnalysisFileAndItsDifference) {
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("sharp.awb"));
    ToolRun imported = RunTool({"sharp", "sharp", SharpFields() << "--save" << file}, dir);
    ASSERT_EQ(imported.exitCode, 0) << qPrintable(imported.err);
    // The blank after the number belongs to the text looked for, so "agents 30" would not pass as
    // 3.
    EXPECT_TRUE(imported.out.contains(QStringLiteral("agents 3 "))) << qPrintable(imported.out);
    EXPECT_TRUE(imported.out.contains(QStringLiteral("tasks 3 "))) << qPrintable(imported.out);

    ToolRun loaded = RunTool({"sharp", "sharp", {"--load", file}}, dir);
    ASSERT_EQ(loaded.exitCode, 0) << qPrintable(loaded.err);
    EXPECT_EQ(loaded.out.toStdString(), imported.out.toStdString());

    ToolRun diff = RunTool({"sharp", "sharp", SharpFields() << "--diff-load" << file}, dir);
    ASSERT_EQ(diff.exitCode, 0) << qPrintable(diff.err);
    // The database is compared with its own saved state, so the line with 0 of 4 documents has to
    // appear exactly twice.
    EXPECT_EQ(diff.out.count(QStringLiteral(": 0 of 4 documents\n")), 2) << qPrintable(diff.out);
}

// The library and the runtime in this process, the main window a double, a fault armed in the
// runtime before the open road runs.
class InProcess : public ::testing::Test {
  protected:
    void SetUp() override {
        // `Fixtures::Data` builds the fixture before the variable is set, and both happen before
        // the library is created below. This keeps to the rule that no runtime is running in this
        // process during a build.
        qputenv("NOTESRT_DATA", QFile::encodeName(Fixtures::Data(QStringLiteral("steps"))));
        auto window = std::make_unique<MainWindowDouble>();
        // `Objects` takes ownership in the next line, so the tests keep a plain pointer to the
        // double for giving answers and reading what it recorded. It must not be used after
        // `Objects` lets go of the window.
        Window = window.get();
        Objects.SetMainWindow(std::move(window));
        Objects.SetNotesAccess(std::make_unique<NotesAccess>(
            std::make_unique<LoadedNotesLibrary>(QStringLiteral(BRELLIN32_PATH))));
        Settings = std::make_shared<DBSetting>();
        Settings->Database = QStringLiteral("steps.nsf");
        Settings->View = QStringLiteral("branches");
        Settings->AgentField = QStringLiteral("Bearbeiter");
        Settings->TaskField = QStringLiteral("Aufgabe");
    }
    void TearDown() override {
        // Clears faults that did not fire, because the runtime's state belongs to the process and
        // would otherwise reach the next test. This comes before `End`, so that closing down does
        // not run into an armed fault.
        nrt_test_clear_faults();
        Objects.End();
    }

    TraceCapture Trace;
    AppInfoScope AppInfo;
    // Members are destroyed in reverse order, so this object goes before the application info and
    // the trace capture declared above it. Keep it below them.
    ProgramObjects Objects;
    MainWindowDouble* Window = nullptr;
    std::shared_ptr<DBSetting> Settings;
};

TEST_F(InProcess, ReadsTheWorkflowAndClosesViewAndDatabase) {
    OpenResult result = OpenWorkflow(Settings);
    ASSERT_TRUE(result.workflow) << qPrintable(result.error);
    EXPECT_EQ(result.mode, WorkflowModeAgentsTasks);
    EXPECT_EQ(result.workflow->NumOfDocs(), 9);
    EXPECT_EQ(result.workflow->DBTitle, "Schritte");
    EXPECT_EQ(Settings->FieldMissing, 0);
    EXPECT_TRUE(Window->ProgressClosed());
    // The access object still exists after the import, so it can be asked directly: a read that
    // returns 0 shows that the view was not left open.
    EXPECT_EQ(TheNotesAccess->nViewReadEntries(QString()), 0); // no view open any more
}

TEST_F(InProcess, AFailedReadOfTheViewEndsTheImportWithTheProgressWindowClosed) {
    nrt_test_fail("collection_read", 0, 1);
    OpenResult result = OpenWorkflow(Settings);
    EXPECT_FALSE(result.workflow);
    // Cuts out the fixed words between the two placeholders: from "a %1 b %2 c" the first
    // `section` leaves " b %2 c" and the second " b ". The check thus holds for any inserted names
    // and follows the program's text when its wording changes.
    const QString notRead = ResString(ReasonText::KeyNotRead)
                                .section(QStringLiteral("%1"), 1)
                                .section(QStringLiteral("%2"), 0, 0);
    EXPECT_TRUE(result.error.contains(notRead)) << qPrintable(result.error);
    EXPECT_TRUE(Window->ProgressClosed());
}

// A single unreadable document has to fail the whole import. Skipping it would give a workflow
// with one document too few and no sign of it.
TEST_F(InProcess, ADocumentThatCannotBeOpenedFailsTheImportInsteadOfVanishing) {
    nrt_test_fail("note_open", 0, 1);
    OpenResult result = OpenWorkflow(Settings);
    EXPECT_FALSE(result.workflow);
    const QString notOpened = ResString(ReasonText::NoteNotOpened)
                                  .section(QStringLiteral("%1"), 1)
                                  .section(QStringLiteral("%2"), 0, 0);
    EXPECT_TRUE(result.error.contains(notOpened)) << qPrintable(result.error);
    EXPECT_TRUE(Window->ProgressClosed());
    // Makes sure the progress window was really up during the run, which its being closed does not
    // show by itself.
    EXPECT_TRUE(Window->Progress->contains(QStringLiteral("show")));
}

TEST_F(InProcess, AFailedOpenIsRetriedOnRetryAndGivenUpOnCancel) {
    // The open fails once, and the one answer given is to retry, so the second attempt succeeds
    // and a single box has been shown.
    nrt_test_fail("db_open", 0, 1);
    Window->RetryAnswers = {true};
    OpenResult retried = OpenWorkflow(Settings);
    EXPECT_TRUE(retried.workflow) << qPrintable(retried.error);
    ASSERT_EQ(Window->Boxes.size(), 1);
    EXPECT_FALSE(Window->Boxes.first().isEmpty()); // the library's error text

    // Now the view fails to open twice. The first box is answered with a retry and the second has
    // no such answer left, so the import gives up. `Boxes` keeps the box from the first half: 1 +
    // 2 makes the 3 expected below.
    nrt_test_fail("collection_open", 0, 2);
    Window->RetryAnswers = {true};
    OpenResult cancelled = OpenWorkflow(Settings);
    EXPECT_FALSE(cancelled.workflow);
    EXPECT_EQ(Window->Boxes.size(), 3);
    EXPECT_EQ(TheNotesAccess->sGetDBTitle(), ""); // the database was closed again
}
} // namespace
