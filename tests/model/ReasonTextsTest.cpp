// The model's failure reasons read in the person's language, German and English alike: a damaged or
// empty analysis file, the import's document limit, a save that finds no room.
#include "ImportSupport.h"
#include "WriteFaults.h"

#include "model/BinaryWriter.h"
#include "model/ModelError.h"
#include "model/ProgramTexts.h"
#include "model/ReasonTexts.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <functional>
#include <gtest/gtest.h>
#include <linux/capability.h>
#include <memory>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace {
const QString kData = QStringLiteral(MODEL_TEST_DATA);
const QString V = QStringLiteral("V"); // one document more than a workflow holds
const QString W = QStringLiteral("W"); // one document

// The fixed words of text `id` in one language: its pieces between the placeholders.
QStringList Pieces(int id, int offset) {
    static const QRegularExpression placeholder(QStringLiteral("%\\d"));
    QStringList pieces;
    for (const QString& piece : ProgramTextTable().At(id + offset).split(placeholder)) {
        const QString trimmed = piece.trimmed();
        if (trimmed.size() > 2) pieces.append(trimmed);
    }
    return pieces;
}

// A device whose every write fails as a write onto a full disk does.
class FullDisk : public QIODevice {
  protected:
    qint64 readData(char*, qint64) override { return -1; }
    qint64 writeData(const char*, qint64) override {
        errno = ENOSPC;
        return -1;
    }
};

struct Failure {
    const char* name;
    // The failure's reason, made in the language set.
    std::function<QString(FakeSession&)> make;
    QList<int> texts;     // whose fixed words the reason holds
    QString systemReason; // the system's text it holds besides, in the system's language
};

QString LoadFailure(const QString& path) {
    try {
        Workflow().Load(path);
    } catch (const ModelError& e) {
        return e.Message();
    }
    return {};
}

TEST(ReasonTexts, FailuresReadInThePersonsLanguage) {
    QTemporaryDir dir;
    const QString empty = dir.filePath(QStringLiteral("leer.awb"));
    ASSERT_TRUE(QFile(empty).open(QIODevice::WriteOnly));
    const Failure failures[] = {
        {"a damaged analysis file",
         [](FakeSession&) { return LoadFailure(kData + QStringLiteral("/awb-truncated.awb")); },
         {ReasonText::AnalysisFile, ReasonText::DocumentOf, ReasonText::DataEnd},
         {}},
        {"a count below 0, naming its field",
         [](FakeSession&) { return LoadFailure(kData + QStringLiteral("/awb-negative-count.awb")); },
         {ReasonText::AnalysisFile, ReasonText::NegativeCount},
         {}},
        {"an empty analysis file",
         [&](FakeSession&) { return LoadFailure(empty); },
         {ReasonText::AnalysisFile, ReasonText::FileEmpty},
         {}},
        {"a missing analysis file",
         [&](FakeSession&) { return LoadFailure(dir.filePath(QStringLiteral("fehlt.awb"))); },
         {ReasonText::AnalysisFileNotOpened, ReasonText::FileMissing},
         {}},
        {"a view with more documents than a workflow holds",
         [](FakeSession& s) { return s.Read(V, QStringLiteral("Bearbeiter"), QString())->ImportFailure(); },
         {ReasonText::ImportOfDocument, ReasonText::ViewTooLarge},
         {}},
        {"a save onto a full disk",
         [](FakeSession& s) {
             FullDisk device;
             device.open(QIODevice::WriteOnly);
             try {
                 auto wf = s.Read(W, QStringLiteral("Bearbeiter"), QString());
                 EXPECT_TRUE(s.LastRead);
                 wf->Save(device);
             } catch (const ModelError& e) {
                 return e.Message();
             }
             return QString();
         },
         {ReasonText::CannotWrite},
         QString::fromLocal8Bit(std::strerror(ENOSPC))},
    };
    FakeSession s;
    auto& rows = s.Fake->Views[V];
    rows.reserve(32768);
    for (uint32_t i = 1; i <= 32768; ++i)
        s.Fake->Doc(V, i, {QStringLiteral("Bearbeiter"), QStringLiteral("A")});
    s.Fake->Doc(W, 1, {QStringLiteral("Bearbeiter"), QStringLiteral("A")});
    for (const Failure& f : failures) {
        for (int language : {0, int(LanguageOffsetEnglish)}) {
            const int other = LanguageOffsetEnglish - language;
            LanguageScope scope(language);
            const QString reason = f.make(s);
            SCOPED_TRACE(std::string(f.name) + (language ? " in English: " : " in German: ") +
                         reason.toStdString());
            ASSERT_FALSE(reason.isEmpty());
            QStringList own;
            for (int id : f.texts) {
                own += Pieces(id, language);
                for (const QString& piece : Pieces(id, language))
                    EXPECT_TRUE(reason.contains(piece)) << piece.toStdString();
            }
            for (int id : f.texts) {
                for (const QString& piece : Pieces(id, other)) {
                    if (own.contains(piece)) continue; // the same in both languages
                    EXPECT_FALSE(reason.contains(piece)) << piece.toStdString();
                }
            }
            EXPECT_TRUE(reason.contains(f.systemReason));
        }
    }
}

// A field the reason names is a text of the language too.
TEST(ReasonTexts, AFieldIsNamedInThePersonsLanguage) {
    AppInfoScope appInfo;
    for (int language : {0, int(LanguageOffsetEnglish)}) {
        LanguageScope scope(language);
        const QString reason = LoadFailure(kData + QStringLiteral("/awb-negative-count.awb"));
        EXPECT_TRUE(reason.contains(FieldText(FileField::AgentCount))) << reason.toStdString();
    }
    {
        LanguageScope scope(0);
        EXPECT_EQ(FieldText(FileField::PredecessorList), QStringLiteral("Vorgängerliste"));
    }
    LanguageScope scope(LanguageOffsetEnglish);
    EXPECT_EQ(FieldText(FileField::PredecessorList), QStringLiteral("predecessor list"));
}

// Every field has its name in both languages: the lists hold as many names as there are fields.
TEST(ReasonTexts, BothLanguagesNameEveryField) {
    const int fields = int(FileField::SettingsFieldMissing) + 1;
    for (int language : {0, int(LanguageOffsetEnglish)}) {
        const QStringList names = ProgramTextTable().At(ReasonText::FieldNames + language).split(u'|');
        EXPECT_EQ(names.size(), fields) << language;
        EXPECT_FALSE(names.contains(QString())) << language;
    }
}

// Every reason has the same placeholders in both languages, so that no value is lost in one.
TEST(ReasonTexts, BothLanguagesHoldTheSamePlaceholders) {
    static const QRegularExpression placeholder(QStringLiteral("%\\d"));
    auto marks = [](const QString& text) {
        QStringList found;
        for (auto it = placeholder.globalMatch(text); it.hasNext();)
            found.append(it.next().captured());
        found.sort();
        return found;
    };
    for (int id = ReasonText::AnalysisFile; id <= ReasonText::LibraryEntryMissing; ++id) {
        ASSERT_TRUE(ProgramTextTable().Contains(id)) << id;
        EXPECT_EQ(marks(ProgramTextTable().At(id)), marks(ProgramTextTable().At(id + LanguageOffsetEnglish)))
            << id;
    }
}

// A save whose folder cannot take the file names the system's reason in the person's language's
// frame, keeps the older file whole and leaves no temporary file beside it.
TEST(ReasonTexts, ASaveThatCannotWriteNamesTheSystemsReasonAndKeepsTheOlderFile) {
    struct Case {
        const char* name;
        // Holds the condition of `dir` while the save runs; `made` false when this machine cannot.
        std::function<Held(const QString& dir, bool& made)> make;
        int error;
    };
    const Case cases[] = {
        {"a read-only folder",
         [](const QString& dir, bool& made) {
             made = ::chmod(QFile::encodeName(dir).constData(), 0555) == 0;
             const bool dropped = WithoutOverride(true);
             Held held = Holding([dir, dropped] {
                 if (dropped) WithoutOverride(false);
                 ::chmod(QFile::encodeName(dir).constData(), 0755);
             });
             if (WriteFile(dir + QStringLiteral("/probe"), "x")) {
                 QFile::remove(dir + QStringLiteral("/probe"));
                 made = false;
             }
             return held;
         },
         EACCES},
        {"a full disk",
         [](const QString& dir, bool& made) {
             const QByteArray where = QFile::encodeName(dir);
             made = ::mount("tmpfs", where.constData(), "tmpfs", 0, "size=16k") == 0;
             if (!made) return Held();
             Held held = Holding([where] { ::umount2(where.constData(), MNT_DETACH); });
             // The older file and a filler take every page.
             made = WriteFile(dir + QStringLiteral("/a.awb"), "the older file") &&
                    WriteFile(dir + QStringLiteral("/fill"), QByteArray(3 * 4096, 'x'));
             return held;
         },
         ENOSPC},
        {"a file size limit", // what an ordinary user meets in place of a full disk
         [](const QString&, bool& made) {
             rlimit before{};
             made = ::getrlimit(RLIMIT_FSIZE, &before) == 0;
             rlimit limit = before;
             limit.rlim_cur = 64;
             const sighandler_t signal = ::signal(SIGXFSZ, SIG_IGN);
             made = made && ::setrlimit(RLIMIT_FSIZE, &limit) == 0;
             return Holding([before, signal] {
                 ::setrlimit(RLIMIT_FSIZE, &before);
                 ::signal(SIGXFSZ, signal);
             });
         },
         EFBIG},
    };
    FakeSession s;
    s.Fake->Doc(W, 1, {QStringLiteral("Bearbeiter"), QString(200, u'A')});
    auto small = s.Read(W, QStringLiteral("Bearbeiter"), QString());
    ASSERT_TRUE(s.LastRead) << qPrintable(small->ImportFailure());
    auto large = s.Read(W, QStringLiteral("Bearbeiter"), QString());
    large->DBTitle = QString(30000, u'x');
    const QByteArray old = "the older file";
    // A small file fails at its last flush, a large one already at a write.
    for (const auto& [wf, size] : {std::pair{small.get(), "small"}, std::pair{large.get(), "large"}})
        for (const Case& c : cases) {
            const bool atWrite = wf == large.get() && c.error != EACCES;
            const QList<int> frame = atWrite ? QList<int>{ReasonText::AnalysisFile, ReasonText::CannotWrite}
                                             : QList<int>{ReasonText::AnalysisFileNotWritten};
            for (int language : {0, int(LanguageOffsetEnglish)}) {
                SCOPED_TRACE(std::string(c.name) + ", a " + size + " file" +
                             (language ? " in English" : " in German"));
                LanguageScope scope(language);
                QTemporaryDir dir;
                const QString path = dir.filePath(QStringLiteral("a.awb"));
                ASSERT_TRUE(WriteFile(path, old));
                QString reason;
                QStringList left;
                {
                    bool made = false;
                    Held held = c.make(dir.path(), made);
                    if (!made) {
                        std::printf("[ SKIPPED  ] %s: not possible on this machine\n", c.name);
                        continue;
                    }
                    try {
                        wf->Save(path);
                        ADD_FAILURE() << "saved";
                    } catch (const ModelError& e) {
                        reason = e.Message();
                    }
                    left = QDir(dir.path()).entryList(QDir::Files);
                    QFile file(path);
                    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
                    EXPECT_EQ(file.readAll(), old);
                }
                for (int id : frame) {
                    for (const QString& piece : Pieces(id, language))
                        EXPECT_TRUE(reason.contains(piece)) << qPrintable(reason);
                }
                EXPECT_TRUE(reason.contains(path)) << qPrintable(reason);
                EXPECT_TRUE(reason.contains(QString::fromLocal8Bit(std::strerror(c.error))))
                    << qPrintable(reason);
                left.removeAll(QStringLiteral("fill"));
                EXPECT_EQ(left, QStringList{"a.awb"}) << "no temporary file left";
            }
        }
}
} // namespace
