// The sample's set-up, as the run command does it: the settings file it writes opens the sample's
// view at once, with nothing left to ask.
#include "model/Codes.h"
#include "model/DBSetting.h"

#include <QProcess>
#include <QTemporaryDir>
#include <cerrno>
#include <cstring>
#include <gtest/gtest.h>

namespace {
struct ProcessRun {
    int exitCode = -1;
    QString out, err;
};

ProcessRun Start(const QString& program, const QStringList& args) {
    QProcess process;
    process.start(program, args);
    EXPECT_TRUE(process.waitForFinished(300000)) << qPrintable(program);
    return {process.exitCode(), QString::fromUtf8(process.readAllStandardOutput()),
            QString::fromUtf8(process.readAllStandardError())};
}
// The sample, set up once for the suite as the run command does it.
class SampleSettings : public ::testing::Test {
  protected:
    static void SetUpTestSuite() {
        dir = new QTemporaryDir;
        setup = new ProcessRun(
            Start(QStringLiteral("bash"), {QStringLiteral(SAMPLE_SETUP), QStringLiteral(TOOLS_BIN),
                                           dir->path(), QStringLiteral("en")}));
    }
    static void TearDownTestSuite() {
        delete setup;
        delete dir;
    }
    static inline QTemporaryDir* dir = nullptr;
    static inline ProcessRun* setup = nullptr;
};
} // namespace

TEST_F(SampleSettings, TheSettingsFileOfTheSampleNamesEverythingTheOpenWouldAsk) {
    const QTemporaryDir& out = *dir;
    ASSERT_EQ(setup->exitCode, 0) << qPrintable(setup->err);
    const QString file = out.filePath(QStringLiteral("sample-save/beschaffung.set"));
    DBSetting settings;
    ASSERT_TRUE(settings.LoadSettings(file));
    EXPECT_EQ(settings.Database, "workflow/beschaffung.nsf");
    EXPECT_EQ(settings.View, "cases");
    EXPECT_EQ(settings.AgentField, "Bearbeiter");
    EXPECT_EQ(settings.TaskField, "Aufgabe");
    EXPECT_EQ(settings.NumberField, "Nummer");
    EXPECT_EQ(settings.PredecessorsField, "Vorgaenger");
    EXPECT_EQ(settings.TypeField, "Typ");
    EXPECT_EQ(settings.JobField, "Auftrag");
    EXPECT_EQ(settings.CreatedField, "Erstellt");
    EXPECT_EQ(settings.ModifiedField, "Geaendert");
    EXPECT_EQ(settings.FieldMissing, 0) << "the field names are known";
    EXPECT_EQ(settings.AgentFilter, NamePartAll) << "the filter the import used, not 'ask'";

    // Read back through the import tool with nothing else given, it reads the same workflow.
    const QString data = out.filePath(QStringLiteral("sample-data"));
    const QString config = out.filePath(QStringLiteral("sample-config/KelvoAnalyzer"));
    const ProcessRun again = Start(QStringLiteral(KELVO_IMPORT), {"--data", data, "--program-settings",
                                                                  config, "--settings", file, "--summary"});
    ASSERT_EQ(again.exitCode, 0) << qPrintable(again.err);
    EXPECT_TRUE(setup->out.endsWith(again.out)) << qPrintable(setup->out) << "\n---\n"
                                                << qPrintable(again.out);
}

// A database that cannot be read leaves no settings file behind, and a file that cannot be written
// fails the run with its reason.
TEST_F(SampleSettings, NoSettingsFileFromAFailedReadAndAnUnwritableOneSaysWhy) {
    const QTemporaryDir& out = *dir;
    ASSERT_EQ(setup->exitCode, 0) << qPrintable(setup->err);
    const QString data = out.filePath(QStringLiteral("sample-data"));
    const QString config = out.filePath(QStringLiteral("sample-config/KelvoAnalyzer"));
    const QString file = out.filePath(QStringLiteral("none.set"));
    const ProcessRun missing =
        Start(QStringLiteral(KELVO_IMPORT),
              {"--data", data, "--program-settings", config, "--db", "workflow/beschaffung.nsf", "--view",
               "no such view", "--agent", "Bearbeiter", "--save-settings", file});
    EXPECT_EQ(missing.exitCode, 2);
    EXPECT_FALSE(QFile::exists(file));

    const ProcessRun unwritable = Start(
        QStringLiteral(KELVO_IMPORT),
        {"--data", data, "--program-settings", config, "--db", "workflow/beschaffung.nsf", "--view", "cases",
         "--agent", "Bearbeiter", "--save-settings", out.filePath("no/such/folder/x.set"), "--summary"});
    EXPECT_EQ(unwritable.exitCode, 3);
    // The file and the system's reason, not only that it failed.
    EXPECT_TRUE(unwritable.err.contains("no/such/folder/x.set")) << qPrintable(unwritable.err);
    EXPECT_TRUE(unwritable.err.contains(QString::fromLocal8Bit(std::strerror(ENOENT))))
        << qPrintable(unwritable.err);
    EXPECT_TRUE(unwritable.out.isEmpty());
}
