/*
 * Writes settings to files and streams, reads them back and compares the bytes with records
 * composed by hand. A list of the members as texts serves to compare whole settings, so a failed
 * load can be shown to have changed nothing. The remaining tests make a save fail in different
 * ways and check the reported reason and that the older file survives. Each test works in
 * temporary folders; the samples of older and damaged files come from the test data folder.
 */
#include "model/DBSetting.h"
#include "model/BinaryReader.h"
#include "model/BinaryWriter.h"

#include "TestSupport.h"
#include "WriteFaults.h"
#include "model/ModelError.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <cstdio>
#include <functional>
#include <gtest/gtest.h>
#include <optional>
#include <sys/stat.h>

namespace {
// Hand-written records, field by field.
const QByteArray kDefaultRecord = Hex("0000 0000 FFFF 0000 0000 0000 0000 0000 0000 0000 0000 0000 FFFF");
// A text is stored as a 16-bit count of bytes, low byte first, followed by the bytes; a number is
// 16 bits, also low byte first. So 0300 547970 is three bytes, "Typ", and FF00 is 255. The order
// of the fields is part of the format.
const QByteArray kFullRecord = Hex("0200 6462"                 // Database "db"
                                   "0100 76"                   // View "v"
                                   "FF00"                      // AgentFilter 255
                                   "0300 547970"               // TypeField "Typ"
                                   "0000"                      // JobField ""
                                   "0200 4B31"                 // Key "K1"
                                   "0000 0000"                 // CreatedField, ModifiedField
                                   "0A00 42656172626569746572" // AgentField "Bearbeiter"
                                   "0700 41756667616265"       // TaskField "Aufgabe"
                                   "0200 4E72"                 // NumberField "Nr"
                                   "0400 566F7267"             // PredecessorsField "Vorg"
                                   "0000");                    // FieldMissing 0

// JobField, CreatedField and ModifiedField are left empty on purpose: they are the 0000 counts in
// the full record. FieldMissing is 0 because a default setting stores FFFF there, and the two must
// be told apart.
DBSetting FullSetting() {
    DBSetting s;
    s.Database = "db";
    s.View = "v";
    s.AgentFilter = NamePartAll;
    s.TypeField = "Typ";
    s.Key = "K1";
    s.AgentField = "Bearbeiter";
    s.TaskField = "Aufgabe";
    s.NumberField = "Nr";
    s.PredecessorsField = "Vorg";
    s.FieldMissing = 0;
    return s;
}

// Lists the members in the order of the record. A member left out here could be lost or altered
// without any comparison noticing, so a new one has to be added.
QStringList Members(const DBSetting& s) {
    return {s.Database,
            s.View,
            QString::number(s.AgentFilter),
            s.TypeField,
            s.JobField,
            s.Key,
            s.CreatedField,
            s.ModifiedField,
            s.AgentField,
            s.TaskField,
            s.NumberField,
            s.PredecessorsField,
            QString::number(s.FieldMissing)};
}

// A file that cannot be opened gives the same empty result as an empty file, so callers compare
// with content that is not empty.
QByteArray ReadAll(const QString& name) {
    QFile file(name);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// The function returns void because ASSERT_TRUE needs that. A failed assertion leaves only this
// function, and the calling test goes on.
void WriteAll(const QString& name, const QByteArray& bytes) {
    QFile file(name);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

QString Data(const char* name) {
    return QStringLiteral(MODEL_TEST_DATA "/") + QLatin1String(name);
}
} // namespace

TEST(DBSetting, SavesTheHandWrittenRecordsAndLoadsThemBack) {
    QTemporaryDir dir;
    const std::pair<DBSetting, QByteArray> cases[] = {{DBSetting(), kDefaultRecord},
                                                      {FullSetting(), kFullRecord}};
    for (const auto& [setting, golden] : cases) {
        QString name = dir.filePath("a.SET");
        ASSERT_TRUE(setting.SaveSettingsAs(name));
        EXPECT_EQ(ReadAll(name).toHex(' '), golden.toHex(' '));

        // The target starts out filled with other values, so an empty field in the record must
        // really overwrite the old text. With a fresh object, a skipped field would go unnoticed.
        DBSetting loaded = FullSetting();
        loaded.Database = "something else";
        ASSERT_TRUE(loaded.LoadSettings(name));
        EXPECT_EQ(Members(loaded), Members(setting));

        ASSERT_TRUE(loaded.SaveSettingsAs(dir.filePath("b.SET")));
        EXPECT_EQ(ReadAll(dir.filePath("b.SET")), golden);
    }
    EXPECT_EQ(kDefaultRecord.size(), 26);
}

TEST(DBSetting, WritesUtf8AndReadsWindows1252FromOlderFiles) {
    QTemporaryDir dir;
    DBSetting s;
    s.Database = "Datenbank-Ä €";
    ASSERT_TRUE(s.SaveSettingsAs(dir.filePath("u.SET")));
    // The count 1000 is 16 bytes for 13 characters: ten for "Datenbank-", two for the umlaut, one
    // for the space and three for the euro sign. A count of characters would fail here.
    EXPECT_TRUE(ReadAll(dir.filePath("u.SET")).startsWith(Hex("1000 446174656E62616E6B2DC384 20 E282AC")));

    DBSetting old;
    ASSERT_TRUE(old.LoadSettings(Data("settings-windows1252.set")));
    EXPECT_EQ(old.Database, "Datenbank-Ä €");
    EXPECT_EQ(old.AgentField, "Bearbeiter");
}

TEST(DBSetting, AFailedLoadChangesNothing) {
    QTemporaryDir dir;
    // Every proper prefix of a record is a damaged file.
    for (qsizetype size = 0; size < kFullRecord.size(); ++size) {
        QString name = dir.filePath(QStringLiteral("cut%1.SET").arg(size));
        // The lengths run from 0, the empty file, up to one byte short of the full record, so cuts
        // fall inside counts, inside texts and between fields.
        WriteAll(name, kFullRecord.left(size));
        DBSetting s;
        s.Database = "keep";
        EXPECT_FALSE(s.LoadSettings(name)) << size;
        EXPECT_EQ(Members(s), Members([] {
                      DBSetting k;
                      k.Database = "keep";
                      return k;
                  }()))
            << size;
    }
    for (const QString& name : {Data("settings-truncated.set"), Data("settings-negative-count.set"),
                                dir.filePath("missing.SET"), dir.path()}) {
        // Starting from full settings shows a load that fails halfway: members already replaced
        // would differ from the expected list. The last name is a folder, not a file.
        DBSetting s = FullSetting();
        EXPECT_FALSE(s.LoadSettings(name)) << qPrintable(name);
        EXPECT_EQ(Members(s), Members(FullSetting())) << qPrintable(name);
    }
}

TEST(DBSetting, SavingReplacesTheWholeFileAndAFailedSaveLeavesTheOldOne) {
    QTemporaryDir dir;
    QString name = dir.filePath("s.SET");
    WriteAll(name, QByteArray(200, 'x'));
    ASSERT_TRUE(DBSetting().SaveSettingsAs(name));
    EXPECT_EQ(ReadAll(name), kDefaultRecord); // no bytes of the longer file remain

    DBSetting tooLong;
    // 40000 would still fit an unsigned 16-bit count, so the limit that matters is the signed one,
    // 32767.
    tooLong.Key = QString(40000, u'k'); // beyond a 16-bit byte count
    EXPECT_FALSE(tooLong.SaveSettingsAs(name));
    EXPECT_EQ(ReadAll(name), kDefaultRecord);
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList{"s.SET"}); // no temporary file left

    EXPECT_FALSE(DBSetting().SaveSettingsAs(dir.filePath("no/such/folder/s.SET")));
}

// A save that cannot be done says which file and why, in the system's words where the system
// refused it, and leaves the older file whole with nothing beside it.
TEST(DBSetting, AFailedWriteNamesTheFileAndTheReasonAndKeepsTheOlderFile) {
    const QByteArray older = "an older settings file";
    const auto keepOlder = [&](const QString&, const QString& file) {
        WriteAll(file, older);
        return true;
    };
    // WriteSettingsFile reports failure by throwing a ModelError with the reason, whereas
    // SaveSettingsAs above only returns false.
    const auto save = [](const QString& file) { FullSetting().WriteSettingsFile(file); };
    struct Case {
        const char* name;
        const char* place; ///< the file, in a folder of its own
        std::function<bool(const QString& folder, const QString& file)> make; ///< false: cannot be made here
        std::function<void(const QString& file)> write;
        const char* reason;
        bool withoutRootRights = false;
    };
    const Case cases[] = {
        {"a full disk", "s.SET", keepOlder,
         [](const QString& file) {
             FullDiskSaveFile out(file);
             FullSetting().WriteSettingsFile(out);
         },
         "No space left on device"},
        {"a read-only folder", "s.SET",
         [&](const QString& folder, const QString& file) {
             // Mode 0555 takes away the right to create entries in the folder. The older file has
             // to be written first, since afterwards that is refused too.
             return keepOlder(folder, file) && ::chmod(QFile::encodeName(folder).constData(), 0555) == 0;
         },
         save, "Permission denied", true},
        {"a folder in its place", "s.SET",
         [](const QString&, const QString& file) { return QDir().mkpath(file + "/inside"); }, save,
         "ist ein Ordner und wird nicht durch eine Einstellungsdatei ersetzt"},
        {"a FIFO in its place", "s.SET",
         [](const QString&, const QString& file) {
             return ::mkfifo(QFile::encodeName(file).constData(), 0600) == 0;
         },
         save, "ist keine gewöhnliche Datei"},
        {"a missing folder", "fehlt/s.SET", [](const QString&, const QString&) { return true; }, save,
         "No such file or directory"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SaveTarget target;
        ASSERT_TRUE(target.Prepare(c.place, c.make));
        const QString& folder = target.folder;
        const QString& file = target.file;
        {
            std::optional<WithoutRootOverride> rights;
            // Root may write despite the permission bits, so this case has to give up that power
            // for a while. The optional holds it only where it is needed, and the end of the block
            // restores it.
            if (c.withoutRootRights) rights.emplace();
            // If the folder still accepts writing, the save would succeed and the case would prove
            // nothing, so it is reported as skipped.
            if (c.withoutRootRights && !WithoutRootOverride::Refuses(folder)) {
                std::printf("[ SKIPPED  ] %s: this machine cannot make it\n", c.name);
            } else {
                try {
                    c.write(file);
                    ADD_FAILURE() << "the save did not fail";
                } catch (const ModelError& e) {
                    EXPECT_TRUE(e.Message().contains(file)) << e.what();
                    EXPECT_TRUE(e.Message().contains(QString::fromUtf8(c.reason))) << e.what();
                }
            }
        }
        target.Reopen();
        EXPECT_EQ(target.Entries(), target.before);
        // Only the first two cases have an older file to compare. The check also keeps the FIFO
        // from being opened, which could block the test.
        if (QFileInfo(file).isFile()) {
            EXPECT_EQ(ReadAll(file), older);
        }
    }
}

TEST(DBSetting, TheRecordEmbedsInALargerStream) {
    QBuffer buffer;
    buffer.open(QIODevice::ReadWrite);
    BinaryWriter out(&buffer);
    out.WriteInt16(7);
    FullSetting().WriteRecord(out);
    out.WriteInt16(9);
    // Skips the two bytes of the leading 7, so that the record does not begin at the start of the
    // stream.
    buffer.seek(2);
    BinaryReader in(&buffer);
    DBSetting s;
    s.ReadRecord(in);
    EXPECT_EQ(Members(s), Members(FullSetting()));
    // Reading the 9 shows that ReadRecord consumed exactly its own bytes; one too many or too few
    // would give another number.
    EXPECT_EQ(in.ReadInt16("after"), 9);
}
