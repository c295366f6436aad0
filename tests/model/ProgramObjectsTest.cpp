// The owner of the process-wide objects: what it installs, the order of their ends, and that it
// leaves alone what others installed.
#include "model/ProgramObjects.h"
#include "MainWindowDouble.h"
#include "model/ApplicationInfo.h"
#include "model/MyDebug.h"
#include "model/NotesAccess.h"

#include "FakeNotesLibrary.h"
#include "TestSupport.h"

#include <QBuffer>
#include <gtest/gtest.h>

namespace {
/// A main window whose end is a trace line, so its place among the others' ends shows.
class TracedWindow : public MainWindowDouble {
  public:
    ~TracedWindow() override {
        if (TheDebug) TheDebug->myPrint(QStringLiteral("T window"));
    }
};

QStringList EndLines(const QByteArray& trace) {
    QStringList ends;
    for (const QString& line : QString::fromUtf8(trace).split(QStringLiteral("\r\n")))
        if (line.startsWith(QLatin1String("T ")) || line.contains(QLatin1String(", I: "))) ends.append(line);
    return ends;
}
} // namespace

TEST(ProgramObjects, EndsWindowLibraryExtraEndsSettingsAndTheTraceLogLast) {
    SettingsSandbox sandbox;
    QBuffer trace;
    trace.open(QIODevice::WriteOnly);
    {
        ProgramObjects objects;
        objects.SetDebug(std::make_unique<MyDebug>(&trace));
        objects.SetApplicationInfo(std::make_unique<ApplicationInfo>(ShippedStrings()));
        objects.SetNotesAccess(std::make_unique<NotesAccess>(std::make_unique<FakeNotesLibrary>()));
        objects.SetMainWindow(std::make_unique<TracedWindow>());
        for (const char* name : {"first", "second"})
            objects.OnEnd([name] {
                // An extra end still has the program settings and the trace log, not the library.
                EXPECT_TRUE(TheApplicationInfo && TheDebug) << name;
                EXPECT_FALSE(TheNotesAccess || TheMainWindow) << name;
                TheDebug->myPrint(QStringLiteral("T ") + QLatin1String(name));
            });
        ASSERT_TRUE(TheDebug && TheApplicationInfo && TheNotesAccess && TheMainWindow);
    }
    EXPECT_FALSE(TheDebug || TheApplicationInfo || TheNotesAccess || TheMainWindow);
    const QStringList ends = EndLines(trace.data());
    ASSERT_GE(ends.size(), 6) << ends.join(u'|').toStdString();
    EXPECT_EQ(ends.mid(0, 5),
              (QStringList{"T window", "T NotesAccess", "T second", "T first", "T ApplicationInfo"}));
    // The summary of the counts is the log's last word: it ended after everything else.
    EXPECT_TRUE(ends.last().contains(QLatin1String(", I: ")));
}

TEST(ProgramObjects, EndsOnlyWhatItInstalledAndOnlyOnce) {
    AppInfoScope outer; // the program settings of someone else
    ApplicationInfo* settings = TheApplicationInfo.get();
    TraceCapture trace;
    {
        ProgramObjects objects;
        objects.SetNotesAccess(std::make_unique<NotesAccess>(std::make_unique<FakeNotesLibrary>()));
        objects.SetDebug(nullptr); // nothing given: nothing installed, nothing to end
        objects.SetMainWindow(std::make_unique<MainWindowDouble>());
        objects.End();
        EXPECT_FALSE(TheNotesAccess || TheMainWindow);
        // Installed again by someone else after the end: the second end leaves it.
        TheMainWindow = std::make_unique<MainWindowDouble>();
        objects.End();
        EXPECT_TRUE(TheMainWindow);
    }
    EXPECT_TRUE(TheMainWindow);
    TheMainWindow.reset();
    EXPECT_EQ(TheApplicationInfo.get(), settings);
    ASSERT_TRUE(TheDebug);
    EXPECT_TRUE(trace.Finish().contains(QStringLiteral("T NotesAccess")));
}

TEST(ProgramObjects, TheTraceLogCanEndFirstToBeReadWhole) {
    QBuffer trace;
    trace.open(QIODevice::WriteOnly);
    ProgramObjects objects;
    objects.SetDebug(std::make_unique<MyDebug>(&trace));
    TheDebug->myPrint(QStringLiteral("I Probe"));
    objects.EndDebug();
    EXPECT_FALSE(TheDebug);
    EXPECT_EQ(QString::fromUtf8(trace.data()), QStringLiteral("I Probe\r\nProbe, I: 1, T: 0\r\n"));
    // Another's trace log installed later is not this object's to end.
    QBuffer other;
    other.open(QIODevice::WriteOnly);
    TheDebug = std::make_unique<MyDebug>(&other);
    objects.End();
    EXPECT_TRUE(TheDebug);
    TheDebug.reset();
}
