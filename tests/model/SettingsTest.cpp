/*
 * Checks how a setting is looked up, with its default written back when it is missing, and how
 * ApplicationInfo builds its state from such settings and from a table of numbered strings. A test
 * first makes a SettingsSandbox, seeds values through Store(), and then calls the code. The
 * seeding must come before an ApplicationInfo is constructed, because the object keeps what it
 * read at that moment. Afterwards the tests look at the returned values and often at the store
 * too, since a lookup can change it.
 */
#include "model/ApplicationInfo.h"
#include "model/GetRegString.h"

#include "TestSupport.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <gtest/gtest.h>

namespace {
// The fallback would show up in the result, and be written to the store, if the key were missing,
// so a test reading through here must have a value stored.
QString Read(const char* key) {
    return GetRegString(RegApplication, RegSectionApplicationInfo, QLatin1String(key),
                        QStringLiteral("unused"));
}
} // namespace

TEST(GetRegString, WritesTheDefaultOfAMissingValueBackAndThenReturnsTheStoredOne) {
    SettingsSandbox sandbox;
    EXPECT_EQ(GetRegString(RegApplication, "SingleOneAgent", "Chart1", "Kreisdiagramm"), "Kreisdiagramm");
    EXPECT_EQ(sandbox.Store().value("SingleOneAgent/Chart1"), "Kreisdiagramm");

    // The second lookup passes the old default again; getting the new text proves that a stored
    // value beats it.
    sandbox.Store().setValue("SingleOneAgent/Chart1", "Tortendiagramm");
    EXPECT_EQ(GetRegString(RegApplication, "SingleOneAgent", "Chart1", "Kreisdiagramm"), "Tortendiagramm");
}

TEST(GetRegString, AnEmptyValueIsReturnedAndKeptButTheMarkerCountsAsMissing) {
    SettingsSandbox sandbox;
    sandbox.Store().setValue("ApplicationInfo/DefaultTypeName", "");
    // This text counts as no value: the lookup below returns its default and overwrites the
    // marker, while the empty text above stays.
    sandbox.Store().setValue("ApplicationInfo/SavePathName", "§$%");
    EXPECT_EQ(GetRegString(RegApplication, "ApplicationInfo", "DefaultTypeName", "[Typ]"), "");
    EXPECT_EQ(sandbox.Store().value("ApplicationInfo/DefaultTypeName"), "");
    EXPECT_EQ(GetRegString(RegApplication, "ApplicationInfo", "SavePathName", "/home/x/Save"),
              "/home/x/Save");
    EXPECT_EQ(sandbox.Store().value("ApplicationInfo/SavePathName"), "/home/x/Save");
}

TEST(GetRegString, AValueWithCommasTypedIntoTheFileReadsAsOneText) {
    SettingsSandbox sandbox;
    // The file is written by hand because setValue would quote the comma. Unquoted, QSettings
    // splits the value into a list, which the lookup has to join into one text again.
    QFile file(sandbox.FileName());
    // Opening a file for writing does not create its directory.
    ASSERT_TRUE(QDir().mkpath(QFileInfo(file).absolutePath()));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("[WorkstepAgentStatistik]\nDataSheetName=Bearbeitete Vorg\xC3\xA4nge, alt\n");
    // Closing flushes the bytes, so the lookup finds them on disk.
    file.close();
    EXPECT_EQ(GetRegString(RegApplication, "WorkstepAgentStatistik", "DataSheetName", "x"),
              "Bearbeitete Vorgänge, alt");
}

TEST(ApplicationInfo, AnEmptyStoreGetsTheFourDefaults) {
    SettingsSandbox sandbox;
    {
        ApplicationInfo info(Strings({{3000, "24"}, {3100, "24"}, {3400, "30"}}));
        EXPECT_EQ(info.LOffset(), "0");
        EXPECT_EQ(info.DefaultAgentName(), "[Bearbeiter]");
        EXPECT_EQ(info.DefaultTaskName(), "[Aufgabe]");
        EXPECT_EQ(info.ApplicationPathName(), QCoreApplication::applicationDirPath());
        EXPECT_EQ(info.BeginDrag, "");
        EXPECT_EQ(info.NumOfAgentIcons(), 24);
        EXPECT_EQ(info.NumOfTaskIcons(), 24);
        EXPECT_EQ(info.NumOfAgentTaskIcons(), 30);
    }
    QSettings store = sandbox.Store();
    store.beginGroup("ApplicationInfo");
    // The exact list also shows what is not stored: neither the icon counts nor BeginDrag leave a
    // key behind.
    EXPECT_EQ(store.childKeys(),
              (QStringList{"ApplicationPathName", "DefaultAgentName", "DefaultTaskName", "Language"}));
    EXPECT_EQ(store.value("Language"), "g");
    EXPECT_EQ(store.value("DefaultAgentName"), "[Bearbeiter]");
}

TEST(ApplicationInfo, OnlyExactlyLowerCaseEMeansEnglish) {
    // No trimming, case folding or prefix match applies. The stored empty text is not missing, so
    // it stays empty and gives offset 0.
    const std::pair<const char*, const char*> cases[] = {{"e", "10000"}, {"E", "0"}, {"en", "0"},
                                                         {"", "0"},      {"g", "0"}, {" e", "0"}};
    for (auto [language, offset] : cases) {
        SettingsSandbox sandbox;
        sandbox.Store().setValue("ApplicationInfo/Language", language);
        ApplicationInfo info(ShippedStrings());
        EXPECT_EQ(info.LOffset(), offset) << language;
        EXPECT_EQ(info.nLanguage, QString(offset).toShort());
    }
}

TEST(ApplicationInfo, StoredValuesWinAndTheStoreIsReadOnlyAtCreation) {
    SettingsSandbox sandbox;
    sandbox.Store().setValue("ApplicationInfo/DefaultAgentName", "Niemand");
    ApplicationInfo info(ShippedStrings());
    // Reading the store directly afterwards proves that this change arrived, so the old name in
    // info comes from its own copy.
    sandbox.Store().setValue("ApplicationInfo/DefaultAgentName", "Jemand");
    EXPECT_EQ(info.DefaultAgentName(), "Niemand");
    EXPECT_EQ(Read("DefaultAgentName"), "Jemand");
}

TEST(ApplicationInfo, IconCountsTakeTheLeadingNumberAndAreZeroWithoutOne) {
    SettingsSandbox sandbox;
    // Capturing starts before the constructor, which reports the entries without a usable number:
    // 3100 has no digits and 3400 does not exist.
    testing::internal::CaptureStderr();
    ApplicationInfo info(Strings({{3000, " 12 Symbole"}, {3100, "keine"}}));
    std::string err = testing::internal::GetCapturedStderr();
    EXPECT_EQ(info.NumOfAgentIcons(), 12);
    EXPECT_EQ(info.NumOfTaskIcons(), 0);
    EXPECT_EQ(info.NumOfAgentTaskIcons(), 0); // entry missing
    EXPECT_NE(err.find("String 3100"), std::string::npos);
    EXPECT_NE(err.find("String 3400"), std::string::npos);
}

TEST(ApplicationInfo, MakeFullPathJoinsWithExactlyOneSeparator) {
    // A slash and a backslash both count as separators. One is added if neither side has it and
    // one dropped if both do; an empty relative part still leaves the path with a closing
    // separator.
    const struct {
        const char* path;
        const char* rel;
        const char* full;
    } cases[] = {
        {"/opt/ka", "Template", "/opt/ka/Template"},
        {"/opt/ka/", "Template", "/opt/ka/Template"},
        {"/opt/ka", "/Template", "/opt/ka/Template"},
        {"/opt/ka/", "/Template", "/opt/ka/Template"},
        {"c:\\Ka\\", "\\Template", "c:\\Ka\\Template"},
        {"c:\\Ka", "\\Template", "c:\\Ka\\Template"},
        {"/opt/ka", "", "/opt/ka/"},
    };
    for (const auto& c : cases) {
        SettingsSandbox sandbox;
        sandbox.Store().setValue("ApplicationInfo/ApplicationPathName", c.path);
        ApplicationInfo info(ShippedStrings());
        EXPECT_EQ(info.MakeFullPath(c.rel), c.full) << c.path << " + " << c.rel;
    }
}
