// Names that are no file to read, on every road the model reads a file by: each is refused at once
// with what it is, never waited on.
#include "OddFiles.h"
#include "TestSupport.h"

#include "model/DBSetting.h"
#include "model/ModelError.h"
#include "model/ReadableFile.h"
#include "model/Workflow.h"

#include <QFile>
#include <functional>
#include <gtest/gtest.h>

namespace {
// Feeds names that cannot be read as files through four readers and expects a ModelError whose
// number, file-fault class and reason fit each name. The counterpart test takes a regular
// three-byte file past opening, so that only its decoding fails, and that failure must not count
// as a file fault. An empty `says` means the reader puts no fixed words before the reason.
struct Road {
    const char* name;
    std::function<void(const QString&)> read;
    const char* says; ///< how the message begins, the name at "|1"
};

TEST(ReadableFile, EveryRoadRefusesANameThatIsNoFileSayingWhatItIs) {
    AppInfoScope appInfo;
    LanguageScope english(LanguageOffsetEnglish); // the reasons are the English texts
    for (const char* suffix : {".awb", ".SET"}) {
        OddFiles odd{QLatin1String(suffix)};
        ASSERT_TRUE(odd.Made());
        const Road roads[] = {
            {"analysis file", [](const QString& name) { Workflow().Load(name); },
             "Analysis file |1 cannot be opened: "},
            {"settings file", [](const QString& name) { DBSetting().ReadSettingsFile(name); },
             "The settings file |1 cannot be opened: "},
            {"check", [](const QString& name) { CheckReadable(name); }, ""},
            {"open",
             [](const QString& name) {
                 QFile file;
                 OpenForReading(file, name);
             },
             ""},
        };
        for (const Road& road : roads) {
            for (const OddFile& f : odd.Files()) {
                SCOPED_TRACE(std::string(road.name) + ", " + f.name + suffix);
                try {
                    road.read(f.path);
                    // Reached only if the reader threw nothing. The failure is non-fatal, so the
                    // remaining names and readers still run.
                    ADD_FAILURE() << "read";
                } catch (const ModelError& e) {
                    EXPECT_EQ(e.Number(), f.number) << qPrintable(e.Message());
                    EXPECT_TRUE(IsFileFault(e.Number()));
                    EXPECT_TRUE(e.Message().contains(QLatin1String(f.reason))) << qPrintable(e.Message());
                    // An empty `says` starts with its terminating zero, so the check is skipped
                    // for "check" and "open".
                    if (*road.says) {
                        EXPECT_TRUE(
                            e.Message().startsWith(QString::fromUtf8(road.says).replace("|1", f.path)))
                            << qPrintable(e.Message());
                    }
                }
            }
        }
        // The settings' old answer stays: false, and nothing changed.
        DBSetting settings;
        // A value set beforehand shows a partial load. The same object takes every odd name, so a
        // change by one of them is still seen after the loop.
        settings.Database = QStringLiteral("db");
        for (const OddFile& f : odd.Files())
            EXPECT_FALSE(settings.LoadSettings(f.path)) << f.name;
        EXPECT_EQ(settings.Database, QStringLiteral("db"));
    }
}

TEST(ReadableFile, ARegularFileOpensAndADecodeFailureKeepsItsOwnNumber) {
    AppInfoScope appInfo;
    LanguageScope english(LanguageOffsetEnglish);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("kurz.SET"));
    {
        // The inner block ends the QFile, which flushes and closes it, before the path is read
        // again.
        QFile out(path);
        ASSERT_TRUE(out.open(QIODevice::WriteOnly));
        // The length is given because the second byte is zero and would end a C string. The
        // literal is split because "\x00d" would be read as one hex escape, leaving two bytes
        // instead of three.
        out.write("\x02\x00"
                  "d",
                  3);
    }
    QFile file;
    OpenForReading(file, path);
    EXPECT_TRUE(file.isOpen());
    EXPECT_FALSE(file.isSequential());
    EXPECT_EQ(file.size(), 3);
    EXPECT_EQ(file.readAll(), QByteArray("\x02\x00"
                                         "d",
                                         3));
    // Passes although the content is no valid settings file: only the decoding below rejects it.
    EXPECT_NO_THROW(CheckReadable(path));
    try {
        DBSetting().ReadSettingsFile(path);
        ADD_FAILURE() << "read";
    } catch (const ModelError& e) {
        EXPECT_FALSE(IsFileFault(e.Number()));
        EXPECT_TRUE(e.Message().startsWith(path + " is not a settings file or is damaged: Data end"))
            << qPrintable(e.Message());
    }
}
} // namespace
