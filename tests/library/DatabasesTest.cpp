// Databases: open and close, create and delete, the info text, replica ids and server paths.
#include "Fixture.h"
#include "LibraryApi.h"

#include <filesystem>

using namespace libtest;

namespace {

// Drives the database entry points against files in the fixture's data folder. The constructor
// hands the base fixture a setting text that names one TCPIP server, which the server path test
// relies on. SetUp builds titled.nsf with a three-line info text and starts the library, so a test
// begins with no database open. The tests check a call's result first and ErrorNumber right after
// it, as a later call can replace the status.
class DatabasesTest : public LibraryTest {
  protected:
    DatabasesTest() : LibraryTest("Ports=TCPIP\nTCPIP_Servers=CN=Hub/O=Firma\n") {}
    void SetUp() override {
        DbBuilder("titled.nsf", "Orders 2023\nsecond line\nthird line").close();
        ASSERT_EQ(BRL(InitNotes)(), BRL_TRUE);
    }
};

TEST_F(DatabasesTest, CloseWithoutDatabaseIsTrueWithStatusZero) {
    BRL(DBOpen)("missing.nsf");
    // The failed open just before has set a status, so the 0 read next shows that DBClose resets
    // it even with nothing to close.
    EXPECT_EQ(BRL(DBClose)(), BRL_TRUE);
    EXPECT_EQ(BRL(ErrorNumber)(), 0);
}

TEST_F(DatabasesTest, FailedOpenLeavesTheAreaWithoutDatabase) {
    ASSERT_EQ(BRL(DBOpen)("titled.nsf"), BRL_TRUE);
    EXPECT_EQ(BRL(DBOpen)("missing.nsf"), BRL_FALSE);
    EXPECT_EQ(BRL(ErrorNumber)(), NRT_ERR_FILE_NOT_FOUND);
    // titled.nsf was open in area 0 until then, so a failed open gives up the old database instead
    // of falling back to it.
    EXPECT_EQ(BRL(IsUsed)(0), BRL_FALSE);
}

TEST_F(DatabasesTest, OpenTakesBackslashesAndAbsolutePaths) {
    data_.makeFolder("sub");
    DbBuilder("sub/inner.nsf", "Inner").close();
    for (const std::string& path : {std::string("sub\\inner.nsf"), data_.file("sub/inner.nsf")}) {
        ASSERT_EQ(BRL(DBOpen)(path.c_str()), BRL_TRUE) << path;
        EXPECT_EQ(text(BRL(GetDBTitle)()), "Inner") << path;
    }
}

TEST_F(DatabasesTest, CreateAndDeleteReportTheirFailures) {
    EXPECT_EQ(BRL(DBCreate)("new.nsf"), BRL_TRUE);
    EXPECT_TRUE(std::filesystem::exists(data_.file("new.nsf")));
    // Creating a database does not open it: the area stays unused.
    EXPECT_EQ(BRL(IsUsed)(0), BRL_FALSE);
    EXPECT_EQ(BRL(DBCreate)("new.nsf"), BRL_FALSE);
    EXPECT_EQ(BRL(ErrorNumber)(), NRT_ERR_FILE_EXISTS);
    EXPECT_EQ(BRL(DBDelete)("new.nsf"), BRL_TRUE);
    EXPECT_FALSE(std::filesystem::exists(data_.file("new.nsf")));
    EXPECT_EQ(BRL(DBDelete)("new.nsf"), BRL_FALSE);
    EXPECT_EQ(BRL(ErrorNumber)(), NRT_ERR_FILE_NOT_FOUND);
}

TEST_F(DatabasesTest, TitleReadsTheWholeInfoText) {
    EXPECT_EQ(text(BRL(GetDBTitle)()), "");
    EXPECT_EQ(BRL(ErrorNumber)(), NRT_LIB_NO_DATABASE);
    ASSERT_EQ(BRL(DBOpen)("titled.nsf"), BRL_TRUE);
    EXPECT_EQ(text(BRL(GetDBTitle)()), "Orders 2023\nsecond line\nthird line");
}

TEST_F(DatabasesTest, SetTitleReplacesTheFirstLineOnly) {
    ASSERT_EQ(BRL(DBOpen)("titled.nsf"), BRL_TRUE);
    ASSERT_EQ(BRL(SetDBTitle)("Aufträge 2024"), BRL_TRUE);
    EXPECT_EQ(text(BRL(GetDBTitle)()), "Aufträge 2024\nsecond line\nthird line");
    BRL(DBClose)();
    // Closing and opening again shows that the new title reached the file and was not just held in
    // memory.
    ASSERT_EQ(BRL(DBOpen)("titled.nsf"), BRL_TRUE);
    EXPECT_EQ(text(BRL(GetDBTitle)()), "Aufträge 2024\nsecond line\nthird line");
}

TEST_F(DatabasesTest, OverlongTitleIsCutAtACharacterBoundaryAndTheOtherLinesStay) {
    ASSERT_EQ(BRL(DBOpen)("titled.nsf"), BRL_TRUE);
    std::string title = "x";
    // "x" and 600 signs of three bytes make 1801 bytes, far more than the info text can hold.
    for (int i = 0; i < 600; ++i)
        title += "€";
    ASSERT_EQ(BRL(SetDBTitle)(title.c_str()), BRL_TRUE);
    const std::string stored = text(BRL(GetDBTitle)());
    const std::string rest = "\nsecond line\nthird line";
    // 1023 bytes hold the 23 of the other lines, "x" and 333 three-byte characters.
    ASSERT_EQ(stored.size(), 1000u + rest.size());
    EXPECT_EQ(stored.substr(0, 4), "x€");
    EXPECT_EQ(stored.substr(1000), rest);
}

TEST_F(DatabasesTest, ReplicaIdFindsTheSameDatabaseAgain) {
    ASSERT_EQ(BRL(DBOpen)("titled.nsf"), BRL_TRUE);
    const std::string id = text(BRL(GetDBReplicaID)());
    // Eight hex digits, a colon and eight more digits give 17 characters, with the colon at index
    // 8.
    ASSERT_EQ(id.size(), 17u);
    EXPECT_EQ(id[8], ':');
    BRL(DBClose)();
    EXPECT_EQ(text(BRL(FindDBByReplicaID)("titled.nsf", id.c_str())), "titled.nsf");
}

TEST_F(DatabasesTest, ReplicaLookupFailuresGivePathNotFound) {
    struct Case {
        const char* name;
        const char* path;
        const char* id;
    };
    // The malformed id has the right length but a dash where the colon belongs, the short one has
    // its colon at index 4, and "1234567G" breaks only on its eighth digit. The last id is well
    // formed and fails because the database has another one.
    for (const Case c :
         {Case{"MissingPath", "missing.nsf", "00000000:00000000"},
          Case{"MalformedId", "titled.nsf", "12345678-9ABCDEF0"}, Case{"ShortId", "titled.nsf", "1234:5678"},
          Case{"NotHex", "titled.nsf", "1234567G:00000000"},
          Case{"UnknownId", "titled.nsf", "00000001:00000002"}}) {
        EXPECT_EQ(text(BRL(FindDBByReplicaID)(c.path, c.id)), "") << c.name;
        EXPECT_EQ(BRL(ErrorNumber)(), NRT_LIB_PATH_NOT_FOUND) << c.name;
    }
}

TEST_F(DatabasesTest, ReplicaIdWithoutDatabaseIsEmpty) {
    EXPECT_EQ(text(BRL(GetDBReplicaID)()), "");
    EXPECT_EQ(BRL(ErrorNumber)(), NRT_LIB_NO_DATABASE);
}

TEST_F(DatabasesTest, ServerPathTakesEitherNameFormAndNeverCuts) {
    // The short name is expanded to the full form, and "!!" follows the server even when the file
    // is empty.
    EXPECT_EQ(text(BRL(ServerPath)("", "Hub/Firma", "")), "CN=Hub/O=Firma!!");
    EXPECT_EQ(text(BRL(ServerPath)("", "CN=Hub/O=Firma", "mail\\a.nsf")), "CN=Hub/O=Firma!!mail\\a.nsf");
    EXPECT_EQ(text(BRL(ServerPath)("", "", "local.nsf")), "local.nsf");
    const std::string longFile(300, 'f');
    EXPECT_EQ(text(BRL(ServerPath)("", "Hub/Firma", longFile.c_str())), "CN=Hub/O=Firma!!" + longFile);
    // Only CN=Hub/O=Firma is in the settings, so this name cannot be resolved and no partial path
    // comes back.
    EXPECT_EQ(text(BRL(ServerPath)("", "Nowhere/Firma", "a.nsf")), "");
    EXPECT_EQ(BRL(ErrorNumber)(), NRT_ERR_UNKNOWN_SERVER);
}

} // namespace
