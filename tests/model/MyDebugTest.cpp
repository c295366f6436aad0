/*
 * Checks the trace log: it writes each line as it comes, keeps a record of starts and ends for
 * each name, and appends one summary line per record when it ends. Some tests go through the
 * global `TheDebug` that `TraceCapture` sets up, others build a `MyDebug` over a buffer or a file.
 * In both cases the summary exists only after the log has been finished or destroyed, so the full
 * text is compared after that.
 */
#include "model/MyDebug.h"
#include "model/DBSetting.h"
#include "model/TaskInfo.h"
#include "model/TupelSI.h"

#include "TestSupport.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <algorithm>
#include <gtest/gtest.h>

TEST(MyDebug, WritesLinesAndCountsPerNameInOrderOfFirstAppearance) {
    TraceCapture trace;
    TheDebug->myPrint(QStringLiteral("L mdiMainForm"));
    TheDebug->myPrint(QStringLiteral("I workflow"));
    TheDebug->myPrint(QStringLiteral("i Workflow"));  // same record, latest spelling shown
    TheDebug->myPrint(QStringLiteral("X Sonstiges")); // other kind: record only
    TheDebug->myLog(QStringLiteral("Datenbank geöffnet"));
    TheDebug->myPrint(QStringLiteral("t WORKFLOW"));
    TheDebug->myPrint(QStringLiteral("T mdiMainForm"));
    TheDebug->myPrint(QStringLiteral("I")); // too short for a name

    EXPECT_EQ(trace.Finish(), (QStringList{"L mdiMainForm", "I workflow", "i Workflow", "X Sonstiges",
                                           "LOG: Datenbank geöffnet", "t WORKFLOW", "T mdiMainForm", "I",
                                           "mdiMainForm, I: 1, T: 1", "WORKFLOW, I: 2, T: 1",
                                           "Sonstiges, I: 0, T: 0", ", I: 1, T: 0"}));
}

TEST(MyDebug, LinesEndWithCarriageReturnAndLineFeedInUtf8) {
    TraceCapture trace;
    TheDebug->myPrint(QStringLiteral("I Ä"));
    // `Finish` comes before `Bytes`, since the summary line is part of the expected text.
    trace.Finish();
    EXPECT_EQ(trace.Bytes(), QByteArray("I \xC3\x84\r\n\xC3\x84, I: 1, T: 0\r\n"));
}

TEST(MyDebug, CountsDoNotWrapAtSixteenBits) {
    TraceCapture trace;
    for (int i = 0; i < 40000; ++i)
        TaskInfo info;
    QStringList lines = trace.Finish();
    EXPECT_EQ(lines.last(), QStringLiteral("TaskInfo, I: 40000, T: 40000"));
}

// Objects made together are announced with one call; the log must read as if each had written its
// own line, across the blocks the log hands to its file and around single lines.
TEST(MyDebug, ARepeatedLineReadsAsThatManySingleLines) {
    QByteArray one, many;
    // The first pass writes the T lines one call at a time, the second with a repeat count, and
    // the two byte arrays are then compared.
    for (QByteArray* bytes : {&one, &many}) {
        QBuffer buffer(bytes);
        buffer.open(QIODevice::WriteOnly);
        TheDebug = std::make_unique<MyDebug>(&buffer);
        for (long count : {1L, 0L, 3L, 20000L}) {
            TheDebug->PrintTrace('I', "WSTask");
            if (bytes == &one)
                for (long i = 0; i < count; ++i)
                    TheDebug->PrintTrace('T', "ADJVertex");
            else
                TheDebug->PrintTrace('T', "ADJVertex", count);
        }
        // Ends the log while `buffer` still exists, because the summary is written into it at this
        // point.
        TheDebug.reset();
    }
    // Sizes are compared first and the contents only as true or false, so a failure prints two
    // numbers and not the whole log.
    EXPECT_EQ(many.size(), one.size());
    EXPECT_TRUE(many == one);
    EXPECT_TRUE(many.endsWith("WSTask, I: 4, T: 0\r\nADJVertex, I: 0, T: 20004\r\n"));
}

TEST(MyDebug, ClassesWriteBalancedLinesUnderTheirTraceNames) {
    TraceCapture trace;
    {
        DBSetting settings;
        TupelSI tuple;
        TaskInfo first;
        TaskInfo copy = first; // a copy is a creation of its own
    }
    // Objects end in reverse order of their declaration: the copy, then `first`, then the tuple
    // and the settings. The two TaskInfo objects share one record with a count of 2 each.
    EXPECT_EQ(trace.Finish(),
              (QStringList{"I DBSettings", "I TupelSI", "I TaskInfo", "I TaskInfo", "T TaskInfo",
                           "T TaskInfo", "T TupleSI", "T DBSettings", "DBSettings, I: 1, T: 1",
                           "TupelSI, I: 1, T: 0", "TaskInfo, I: 2, T: 2", "TupleSI, I: 0, T: 1"}));
}

TEST(MyDebug, WithoutTraceLogNothingIsWritten) {
    // No `TraceCapture` here: the test needs the global log to be unset, and a log left behind by
    // an earlier test would make it meaningless.
    ASSERT_FALSE(TheDebug);
    QTemporaryDir dir;
    const QString previous = QDir::currentPath();
    ASSERT_TRUE(QDir::setCurrent(dir.path())); // where the trace file would go
    {
        DBSetting settings;
        TupelSI tuple;
        TaskInfo info;
        TaskInfo copy = info;
    }
    // Hidden and system entries are listed too, so a file cannot go unnoticed because of its
    // attributes.
    const QStringList written =
        QDir(dir.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    // Restored before the check, so that later tests do not run inside a folder that is removed
    // when `dir` ends.
    QDir::setCurrent(previous);
    EXPECT_TRUE(written.isEmpty()) << written.join(QStringLiteral(", ")).toStdString();
}

TEST(MyDebug, EmptiesItsFileAtEachStart) {
    QTemporaryDir dir;
    QString name = dir.filePath(QStringLiteral("Debug.log"));
    QFile old(name);
    ASSERT_TRUE(old.open(QIODevice::WriteOnly));
    old.write("left over from the last run\r\n");
    old.close();

    QString previous = QDir::currentPath();
    ASSERT_TRUE(QDir::setCurrent(dir.path()));
    {
        MyDebug log; // "Debug.log" in the current directory
        EXPECT_TRUE(log.IsOpen());
        // The log ends with this block and adds its summary line, which the comparison below
        // expects after the written line.
        log.myPrint(QStringLiteral("I Workflow"));
    }
    QDir::setCurrent(previous);

    QFile file(name);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    // The whole content is compared: with the old text kept or appended to, it would not match.
    EXPECT_EQ(file.readAll(), QByteArray("I Workflow\r\nWorkflow, I: 1, T: 0\r\n"));
}

TEST(MyDebug, AFileThatCannotBeCreatedTurnsTracingOffWithOneLineOnStandardError) {
    QTemporaryDir dir;
    testing::internal::CaptureStderr();
    {
        // The parent folders do not exist, so opening the file fails.
        MyDebug log(dir.filePath(QStringLiteral("missing/folder/Debug.log")));
        EXPECT_FALSE(log.IsOpen());
        // Both calls have to be harmless on a log that is not open, and neither may add a second
        // line to standard error.
        log.myPrint(QStringLiteral("I Workflow"));
        log.myLog(QStringLiteral("nothing"));
    }
    std::string err = testing::internal::GetCapturedStderr();
    EXPECT_NE(err.find("tracing is off"), std::string::npos) << err;
    // The capture spans construction, both calls and destruction, so one line break means one
    // message for the log's whole life.
    EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 1);
}

TEST(MyDebug, ObjectLinesAndWrittenLinesShareTheirRecords) {
    TraceCapture trace;
    TheDebug->myPrint(QStringLiteral("i dbsettings"));
    { DBSetting settings; }
    TheDebug->myPrint(QStringLiteral("T DBSETTINGS"));
    { TaskInfo info; }
    TheDebug->myPrint(QStringLiteral("I TASKINFO"));
    QStringList lines = trace.Finish();
    EXPECT_EQ(lines.mid(lines.size() - 2),
              (QStringList{"DBSETTINGS, I: 2, T: 2", "TASKINFO, I: 2, T: 1"})); // latest spelling
}

// A log of its own file hands its blocks to a writer thread: the file must read as the same calls
// written to a device directly, block order included, and a log line must be on disk at once.
TEST(MyDebug, AFileLogWritesItsBlocksInOrderAndALogLineAtOnce) {
    // One call sequence for both logs. The large counts push several blocks through the log, the
    // small ones put single lines between them, and the round number in the text would reveal
    // blocks of the two rounds changing places.
    auto calls = [](MyDebug& log, int round) {
        for (long count : {1L, 70000L, 2L, 150000L}) {
            log.PrintTrace('I', "WSTask", count);
            log.PrintTrace('T', "ADJVertex");
            log.myPrint(QStringLiteral("I Runde %1").arg(round));
        }
    };
    QByteArray direct;
    {
        QBuffer buffer(&direct);
        buffer.open(QIODevice::WriteOnly);
        // Declared after the buffer and so destroyed before it, which lets the summary still reach
        // `direct`.
        MyDebug log(&buffer);
        calls(log, 1);
        log.myLog(QStringLiteral("Mitte"));
        calls(log, 2);
    }
    QTemporaryDir dir;
    const QString name = dir.filePath(QStringLiteral("Debug.log"));
    // Reads the file through a handle of its own, as another program would, while the log may
    // still be open. A file that cannot be read gives an empty array and fails the comparison.
    auto onDisk = [&name] {
        QFile file(name);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    };
    {
        MyDebug log(name);
        calls(log, 1);
        log.myLog(QStringLiteral("Mitte"));
        // 12 is the length of "LOG: Mitte" with its line end, so the cut falls right after the log
        // line.
        const QByteArray upToTheLogLine = direct.left(direct.indexOf("LOG: Mitte\r\n") + 12);
        EXPECT_EQ(onDisk().size(), upToTheLogLine.size());
        EXPECT_TRUE(onDisk() == upToTheLogLine);
        // Goes on after the forced write, to show that later blocks are appended behind it in the
        // right place.
        calls(log, 2);
    }
    EXPECT_EQ(onDisk().size(), direct.size());
    EXPECT_TRUE(onDisk() == direct);
}
