// The import tool's analysis-file and difference options, end to end: fixture databases through the
// access library and the runtime, analysis files on disk.
#include "OddFiles.h"
#include "fixture/FixtureBuilder.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <ostream>
#include <sys/stat.h>

namespace {
// MODEL_TEST_DATA has to be a string literal set by the build, since QStringLiteral takes nothing
// else. The users of kData put the slash after it themselves.
const QString kData = QStringLiteral(MODEL_TEST_DATA);

// The exit code starts at -1, so a ToolRun that was never filled does not look like a success,
// which the tests take to be 0.
struct ToolRun {
    int exitCode = -1;
    QString out;
    QString err;
};

// The databases are built once per suite and shared by its tests, as is the temporary folder.
// Files a test leaves there stay visible to the tests after it, so each test needs file names of
// its own. The derived parameterized suite runs the same set-up and tear-down again, with a folder
// of its own.
class AnalysisTool : public ::testing::Test {
  protected:
    static void SetUpTestSuite() {
        dir_ = new QTemporaryDir;
        std::string error;
        // The folder is created before this check, so if the build fails and the function returns
        // here, tear-down still has it to delete.
        ASSERT_TRUE(
            kelvo::fixture::buildFixtureFromFile((kData + QStringLiteral("/diff-pair.json")).toStdString(),
                                                 Path(QStringLiteral("pair")).toStdString(), error))
            << error;
    }
    static void TearDownTestSuite() {
        delete dir_;
        dir_ = nullptr;
    }

    static QString Path(const QString& name) { return dir_->filePath(name); }

    // Runs the tool to its end and collects both output streams as UTF-8. Every run gets the same
    // settings path inside the temporary folder.
    static ToolRun Tool(const QStringList& args) {
        QProcess tool;
        tool.start(QStringLiteral(KELVO_IMPORT), QStringList{"--program-settings", Path("settings")} + args);
        // An ASSERT cannot be used here, because it returns without a value and this function has
        // a result. After two minutes, or if the tool does not start, the test is marked as failed
        // but still goes on with what was read.
        EXPECT_TRUE(tool.waitForFinished(120000));
        return {tool.exitCode(), QString::fromUtf8(tool.readAllStandardOutput()),
                QString::fromUtf8(tool.readAllStandardError())};
    }

    // Reads a database of the pair as the open command would, with every field named.
    static QStringList Database(const char* db) {
        // The list is returned by value, so callers can append further options to it with <<
        // without touching other runs.
        return {"--data",     Path("pair"), "--db",      QString::fromUtf8(db),
                "--view",     "faelle",     "--agent",   "Bearbeiter",
                "--task",     "Aufgabe",    "--type",    "Typ",
                "--job",      "Auftrag",    "--created", "Erstellt",
                "--modified", "Geaendert"};
    }

    static QString Expected() {
        QFile file(kData + QStringLiteral("/diff-pair.txt"));
        // If the file cannot be opened the test fails here, and the comparison that follows sees
        // an empty text.
        EXPECT_TRUE(file.open(QIODevice::ReadOnly));
        return QString::fromUtf8(file.readAll());
    }

    static QTemporaryDir* dir_;
};

QTemporaryDir* AnalysisTool::dir_ = nullptr;

TEST_F(AnalysisTool, PrintsTheSameDifferenceFromDatabasesAndFromAnalysisFiles) {
    const QString eins = Path(QStringLiteral("eins.awb"));
    const QString zwei = Path(QStringLiteral("zwei.awb"));
    // Both saves come first because the later runs load these two files.
    ToolRun imported = Tool(Database("eins.nsf") << "--save" << eins);
    ASSERT_EQ(imported.exitCode, 0) << qPrintable(imported.err);
    ASSERT_EQ(Tool(Database("zwei.nsf") << "--save" << zwei).exitCode, 0);

    // What was imported and saved prints as it did when loaded.
    ToolRun loaded = Tool({"--load", eins});
    ASSERT_EQ(loaded.exitCode, 0) << qPrintable(loaded.err);
    EXPECT_EQ(loaded.out.toStdString(), imported.out.toStdString());

    // The same pair by three routes: database against database, file against file, and file
    // against database. The last one still names --data, for the folder that holds the second
    // database.
    const QStringList runs[] = {
        Database("eins.nsf") << "--diff-db"
                             << "zwei.nsf"
                             << "--diff-view"
                             << "faelle",
        {"--load", eins, "--diff-load", zwei},
        {"--load", eins, "--data", Path("pair"), "--diff-db", "zwei.nsf", "--diff-view", "faelle"},
    };
    for (const QStringList& args : runs) {
        ToolRun run = Tool(args);
        ASSERT_EQ(run.exitCode, 0) << qPrintable(args.join(u' ')) << qPrintable(run.err);
        // Compared as std::string so that a mismatch is printed as readable text.
        EXPECT_EQ(run.out.toStdString(), Expected().toStdString()) << qPrintable(args.join(u' '));
    }
}

struct Refused {
    // Also becomes the last part of the test's name, so it must be unique and hold only letters,
    // digits and underscores.
    const char* name;
    QStringList args;
    // In the cases below, 3 goes with a file that cannot be read or written, and 1 with options
    // that do not fit together.
    int exitCode;
    // Only a part of the message, looked for anywhere in the error output.
    const char* error;
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of Refused.
// Without it, a failure would show the raw bytes of the struct.
void PrintTo(const Refused& c, std::ostream* os) {
    *os << c.name;
}

// WithParamInterface adds the parameter to the existing fixture. TestWithParam would bring in a
// second ::testing::Test base.
class AnalysisToolRefuses : public AnalysisTool, public ::testing::WithParamInterface<Refused> {};

TEST_P(AnalysisToolRefuses, WithItsExitCodeAndAClearMessage) {
    QStringList args;
    // The argument is copied because replace() changes the string in place and the parameter is
    // const. "DATA/awb-golden.awb" becomes kData followed by "/awb-golden.awb".
    for (QString arg : GetParam().args)
        args << arg.replace(QStringLiteral("DATA/"), kData + u'/').replace(QStringLiteral("TMP/"), Path({}));
    ToolRun run = Tool(args);
    EXPECT_EQ(run.exitCode, GetParam().exitCode) << qPrintable(run.err);
    // This also holds where the first file is readable and only the second file or the save fails:
    // nothing may be printed before those steps have succeeded.
    EXPECT_TRUE(run.out.isEmpty()) << qPrintable(run.out);
    EXPECT_TRUE(run.err.contains(QString::fromUtf8(GetParam().error))) << qPrintable(run.err);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, AnalysisToolRefuses,
    ::testing::Values(
        Refused{"wrong_version", {"--load", "DATA/awb-wrong-version.awb"}, 3, "(error 20000)"},
        Refused{"missing_file", {"--load", "TMP/fehlt.awb"}, 3, "fehlt.awb cannot be opened"},
        Refused{"damaged_second",
                {"--load", "DATA/awb-golden.awb", "--diff-load", "DATA/awb-truncated.awb"},
                3,
                "awb-truncated.awb: Document 2 of 2: Data end"},
        Refused{"save_into_a_missing_folder",
                {"--load", "DATA/awb-golden.awb", "--save", "TMP/fehlt/a.awb"},
                3,
                "cannot be written"},
        Refused{
            "load_and_database", {"--load", "DATA/awb-golden.awb", "--db", "eins.nsf"}, 1, "--load takes"},
        Refused{"second_without_view",
                {"--load", "DATA/awb-golden.awb", "--data", "TMP/pair", "--diff-db", "zwei.nsf"},
                1,
                "go together"},
        Refused{"two_second_workflows",
                {"--load", "DATA/awb-golden.awb", "--diff-load", "DATA/awb-golden.awb", "--diff-db",
                 "zwei.nsf", "--diff-view", "faelle"},
                1,
                "from --diff-load or from --diff-db"}),
    [](const auto& param) { return std::string(param.param.name); });

// A name that is no file to read, as --load, --diff-load or --settings: refused at once (a FIFO
// would hold the tool for good), saying what the name is.
TEST_F(AnalysisTool, ANameThatIsNoFileIsRefusedSayingWhatItIs) {
    OddFiles odd(QStringLiteral(".awb"));
    ASSERT_TRUE(odd.Made());
    const QString golden = kData + QStringLiteral("/awb-golden.awb");
    for (const OddFile& f : odd.Files()) {
        // The odd name is tried in each place a file is read. With --diff-load the first file is a
        // good one, so the refusal can only concern the second.
        for (const QStringList& args :
             {QStringList{"--load", f.path}, QStringList{"--load", golden, "--diff-load", f.path},
              QStringList{"--data", Path("pair"), "--settings", f.path}}) {
            SCOPED_TRACE(args.join(u' ').toStdString());
            ToolRun run = Tool(args);
            EXPECT_NE(run.exitCode, 0);
            EXPECT_TRUE(run.out.isEmpty()) << qPrintable(run.out);
            // A settings file's reason is a program text, in the language the tool's settings name.
            const QString opened = args.contains(QStringLiteral("--settings"))
                                       ? QStringLiteral(" kann nicht geöffnet werden: ")
                                       : QStringLiteral(" cannot be opened: ");
            // The whole sequence is checked: the path as given, the phrase, then the reason for
            // this kind of file.
            EXPECT_TRUE(run.err.contains(f.path + opened + QLatin1String(f.reason))) << qPrintable(run.err);
        }
    }
}

// --save onto a FIFO: refused with a message and a non-zero exit, the FIFO left as it is.
TEST_F(AnalysisTool, SaveRefusesATargetThatIsNoRegularFile) {
    const QString fifo = Path(QStringLiteral("pipe.awb"));
    // Owner read and write are granted, so missing permission cannot be what makes the tool
    // refuse.
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    ToolRun run = Tool(Database("eins.nsf") << "--save" << fifo);
    EXPECT_NE(run.exitCode, 0);
    EXPECT_TRUE(run.err.contains(QStringLiteral("not a regular file"))) << qPrintable(run.err);
    // Would be true if the tool had put a regular file in the FIFO's place.
    EXPECT_FALSE(QFileInfo(fifo).isFile());
    QFile::remove(fifo);
}
} // namespace
