// Work areas: selection, aliases, closing all, and raw handles that must never crash the library.
#include "Fixture.h"
#include "LibraryApi.h"

using namespace libtest;

namespace {

// Each test starts with one.nsf on disk, a freshly initialised library and area 0 selected, so a
// test may set an alias or open a database without selecting an area first.
class AreasTest : public LibraryTest {
  protected:
    void SetUp() override {
        DbBuilder("one.nsf").close();
        ASSERT_EQ(BRL(InitNotes)(), BRL_TRUE);
    }
};

TEST_F(AreasTest, SelectOutsideZeroToNineChangesNothing) {
    ASSERT_EQ(BRL(AreaSelect)(4), BRL_TRUE);
    // 10 and -1 lie just outside the range. A refused selection must keep area 4 current, leave
    // the error number at 0 and show no message box.
    for (const int32_t area : {10, -1, 1000}) {
        EXPECT_EQ(BRL(AreaSelect)(area), BRL_FALSE) << area;
        EXPECT_EQ(BRL(CurrentArea)(), 4) << area;
        EXPECT_EQ(BRL(ErrorNumber)(), 0) << area;
    }
    EXPECT_TRUE(boxes_.boxes().empty());
}

TEST_F(AreasTest, IsUsedTellsOpenDatabasesAndAnswersTrueOutsideTheRange) {
    BRL(AreaSelect)(2);
    ASSERT_EQ(BRL(DBOpen)("one.nsf"), BRL_TRUE);
    struct Case {
        int32_t area;
        BRL_BOOL used;
    };
    // Area 2 alone has a database open; 0 and 9 are the ends of the range. 12 and -1 name no area
    // yet answer true, so true by itself does not prove an open database.
    for (const Case c : {Case{2, BRL_TRUE}, Case{0, BRL_FALSE}, Case{9, BRL_FALSE}, Case{12, BRL_TRUE},
                         Case{-1, BRL_TRUE}}) {
        EXPECT_EQ(BRL(IsUsed)(c.area), c.used) << c.area;
    }
}

TEST_F(AreasTest, AliasKeepsTwentyBytesOfWholeCharacters) {
    struct Case {
        const char* alias;
        const char* stored;
    };
    // The limit counts UTF-8 bytes, not letters: "Übersicht-Änderung" fills exactly 20 because
    // each umlaut takes two, while "a" with nine "Ä" stops at 19.
    for (const Case c : {Case{"ABCDEFGHIJKLMNOPQRSTUVWXY", "ABCDEFGHIJKLMNOPQRST"},
                         Case{"Übersicht-Änderungen-2023", "Übersicht-Änderung"},
                         Case{"aÄÄÄÄÄÄÄÄÄÄ", "aÄÄÄÄÄÄÄÄÄ"}, // byte 20 would split the tenth "Ä"
                         Case{"", ""}}) {
        EXPECT_EQ(BRL(SetAlias)(c.alias), BRL_TRUE);
        EXPECT_EQ(text(BRL(GetAlias)()), c.stored) << c.alias;
    }
}

TEST_F(AreasTest, AreaNumberFindsTheFirstEqualAliasWithRegardToCase) {
    BRL(SetAlias)("A");
    BRL(AreaSelect)(3);
    BRL(SetAlias)("B");
    BRL(AreaSelect)(5);
    BRL(SetAlias)("ABCDEFGHIJKLMNOPQRSTUVWXY");
    struct Case {
        const char* alias;
        int32_t area;
    };
    // The empty name finds area 1, the lowest one without an alias. The stored alias was cut to 20
    // letters but the searched name is not: 20 letters find area 5, 21 find nothing.
    for (const Case c : {Case{"B", 3}, Case{"b", -1}, Case{"C", -1}, Case{"A", 0}, Case{"", 1},
                         Case{"ABCDEFGHIJKLMNOPQRST", 5}, Case{"ABCDEFGHIJKLMNOPQRSTU", -1}}) {
        EXPECT_EQ(BRL(AreaNumber)(c.alias), c.area) << c.alias;
    }
}

TEST_F(AreasTest, AliasOutlivesTheDatabaseButNotTheState) {
    ASSERT_EQ(BRL(DBOpen)("one.nsf"), BRL_TRUE);
    BRL(SetAlias)("main");
    ASSERT_EQ(BRL(DBClose)(), BRL_TRUE);
    EXPECT_EQ(BRL(AreaNumber)("main"), 0);
    ASSERT_EQ(BRL(InitNotes)(), BRL_TRUE);
    EXPECT_EQ(BRL(AreaNumber)("main"), -1);
}

TEST_F(AreasTest, CloseAllClosesEveryAreaAndEndsOnAreaZero) {
    // Area 9 is current when everything is closed, so ending on area 0 is a real change.
    for (const int32_t area : {1, 5, 9}) {
        BRL(AreaSelect)(area);
        ASSERT_EQ(BRL(DBOpen)("one.nsf"), BRL_TRUE);
    }
    EXPECT_EQ(BRL(AreaCloseAll)(), BRL_TRUE);
    EXPECT_EQ(BRL(CurrentArea)(), 0);
    for (int32_t area = 0; area < 10; ++area)
        EXPECT_EQ(BRL(IsUsed)(area), BRL_FALSE) << area;
}

// Handles copied between areas have two owners; closing one makes the other stale, which must read as
// "nothing open" or a runtime failure, never a crash or a double free.
TEST_F(AreasTest, HandlesCopiedToAnotherAreaGoStaleSafely) {
    CasesDb::build("cases.nsf");
    ASSERT_EQ(BRL(DBOpen)("cases.nsf"), BRL_TRUE);
    ASSERT_EQ(BRL(ViewOpen)("Flat"), BRL_TRUE);
    ASSERT_EQ(BRL(ViewReadEntries)(""), BRL_TRUE);
    ASSERT_EQ(BRL(NoteOpen)(), BRL_TRUE);
    const uint32_t db = BRL(GetDBHandle)();
    const uint32_t view = BRL(GetViewPointer)();
    const uint32_t note = BRL(GetNoteHandle)();
    ASSERT_NE(view, 0u);

    BRL(AreaSelect)(1);
    BRL(SetDBHandle)(db);
    BRL(SetViewPointer)(view);
    BRL(SetNoteHandle)(note);
    // Area 1 opened nothing itself; the value comes through the copied note handle, which proves
    // the handles work before they go stale.
    EXPECT_EQ(text(BRL(GetTextField)("Auftrag")), "A-1");

    BRL(AreaSelect)(0);
    ASSERT_EQ(BRL(DBClose)(), BRL_TRUE);

    BRL(AreaSelect)(1);
    EXPECT_EQ(BRL(Skip)(1), BRL_FALSE);
    EXPECT_EQ(BRL(ErrorNumber)(), NRT_LIB_NO_VIEW);
    EXPECT_EQ(text(BRL(GetTextField)("Auftrag")), "");
    EXPECT_NE(BRL(ErrorNumber)(), 0);
    // Closing with stale handles still succeeds and empties the area, including its note handle.
    EXPECT_EQ(BRL(DBClose)(), BRL_TRUE);
    EXPECT_EQ(BRL(IsUsed)(1), BRL_FALSE);
    EXPECT_EQ(BRL(GetNoteHandle)(), 0u);
}

TEST_F(AreasTest, InventedHandlesAreRefusedNotFollowed) {
    BRL(SetViewPointer)(0xDEADBEEF);
    EXPECT_EQ(BRL(ViewReadEntries)(""), BRL_FALSE);
    EXPECT_EQ(BRL(ErrorNumber)(), NRT_LIB_NO_VIEW);
    BRL(SetDBHandle)(0x12345678);
    EXPECT_EQ(text(BRL(GetDBTitle)()), "");
    EXPECT_NE(BRL(ErrorNumber)(), 0);
    BRL(SetNoteHandle)(0x7777);
    EXPECT_EQ(BRL(FieldIsPresent)("Subject"), BRL_FALSE);
    // Closing clears an invented handle as it would a real one, so the area can be used again.
    // DBClose below also drops the note handle set above.
    EXPECT_EQ(BRL(ViewClose)(), BRL_TRUE);
    EXPECT_EQ(BRL(GetViewPointer)(), 0u);
    EXPECT_EQ(BRL(DBClose)(), BRL_TRUE);
    EXPECT_EQ(BRL(GetNoteHandle)(), 0u);
}

} // namespace
