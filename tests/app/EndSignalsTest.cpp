// A logout (SIGHUP), a kill (SIGTERM) or Ctrl+C (SIGINT) ends the program as File > Exit does: the
// statistics' private folder and the workbook in it are gone afterwards, also when a modal box's loop
// was running. The program runs as a child process offscreen.
#include "fixture/FixtureBuilder.h"

#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <csignal>
#include <gtest/gtest.h>

namespace {
struct Case {
    const char* name;
    int signal;
    bool withBox;
};

class EndSignalsTest : public ::testing::TestWithParam<Case> {};

// The test needs two stages: first wait until the child reports that its loop runs, then send the
// signal and look at what is left on disk. Sent earlier, the signal could arrive before the
// private folder exists and the later checks would prove nothing.
TEST_P(EndSignalsTest, TheProgramEndsAsOnExitAndLeavesNoFilesBehind) {
    const Case& c = GetParam();
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    std::string error;
    ASSERT_TRUE(kelvo::fixture::buildFixtureFromFile(MODEL_TEST_DATA "/diff-pair.json",
                                                     dir.filePath("data").toStdString(), error))
        << error;
    ASSERT_TRUE(QDir(dir.path()).mkdir(QStringLiteral("tmp")));
    ASSERT_TRUE(QDir(dir.path()).mkdir(QStringLiteral("settings")));
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("NOTESRT_DATA"), dir.filePath("data"));
    // Qt takes its temporary path from TMPDIR on Unix, so the child's private folder lands inside
    // this test's own directory, and the listing at the end sees no folders of other runs.
    environment.insert(QStringLiteral("TMPDIR"), dir.filePath("tmp"));
    environment.insert(QStringLiteral("KELVO_TEST_SETTINGS"), dir.filePath("settings"));
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    QProcess child;
    child.setProcessEnvironment(environment);
    // Only the error output is passed through to the test's own; standard output stays piped,
    // because the lines are read from it below.
    child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    child.start(QStringLiteral(END_SIGNALS_CHILD),
                c.withBox ? QStringList{QStringLiteral("--box")} : QStringList{});
    ASSERT_TRUE(child.waitForStarted());
    QStringList lines;
    // The wait returns false after 60 seconds without output or when the child ends, so a child
    // that fails early cannot hang the test. Only whole lines are taken; a partial one stays
    // buffered for the next round.
    while (!lines.contains(QStringLiteral("ready")) && child.waitForReadyRead(60000))
        while (child.canReadLine())
            lines.append(QString::fromLocal8Bit(child.readLine()).trimmed());
    ASSERT_TRUE(lines.contains(QStringLiteral("ready"))) << lines.join(u'|').toStdString();
    // The child prints the workbook's path before it starts its loop, so the first line is the
    // path.
    const QString handedOver = lines.first();
    ASSERT_TRUE(handedOver.startsWith(dir.filePath("tmp") + u'/')) << handedOver.toStdString();
    ASSERT_TRUE(QFileInfo::exists(handedOver));

    ASSERT_EQ(::kill(static_cast<pid_t>(child.processId()), c.signal), 0);
    ASSERT_TRUE(child.waitForFinished(60000));
    EXPECT_EQ(child.exitStatus(), QProcess::NormalExit) << "ended by the signal, not through the program";
    // The exit code carries the signal as shells report it: SIGTERM is 15, so 143 is expected;
    // SIGHUP gives 129 and SIGINT 130.
    EXPECT_EQ(child.exitCode(), 128 + c.signal);
    EXPECT_FALSE(QFileInfo::exists(QFileInfo(handedOver).absolutePath())) << "the private folder stayed";
    EXPECT_TRUE(QDir(dir.filePath("tmp"))
                    .entryList({QStringLiteral("KelvoAnalyzer-*")}, QDir::AllEntries | QDir::Hidden)
                    .isEmpty());
    if (c.withBox) {
        lines += QString::fromLocal8Bit(child.readAllStandardOutput()).split(u'\n', Qt::SkipEmptyParts);
        EXPECT_TRUE(lines.contains(QStringLiteral("box ended"))) << "the box's loop ended first";
    }
}

INSTANTIATE_TEST_SUITE_P(Program, EndSignalsTest,
                         ::testing::Values(Case{"Terminate", SIGTERM, false}, Case{"HangUp", SIGHUP, false},
                                           Case{"Interrupt", SIGINT, false},
                                           Case{"TerminateUnderABox", SIGTERM, true}),
                         [](const auto& p) { return std::string(p.param.name); });
} // namespace
