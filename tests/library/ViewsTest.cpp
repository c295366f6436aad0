// Views: opening, reading rows, moving the cursor, category rows and the values of a row.
#include "Fixture.h"
#include "LibraryApi.h"

#include <climits>
#include <cstdio>
#include <functional>

using namespace libtest;

namespace {

class ViewsTest : public LibraryTest {
  protected:
    void SetUp() override {
        // The database has to exist before DBOpen below, and the ids kept here are what the tests
        // compare rows with. A failed ASSERT in SetUp keeps the test body from running.
        ids_ = CasesDb::build();
        ASSERT_EQ(BRL(InitNotes)(), BRL_TRUE);
        ASSERT_EQ(BRL(DBOpen)("cases.nsf"), BRL_TRUE);
    }

    // The rows from the cursor to the end, as (category, note id).
    std::vector<std::pair<bool, uint32_t>> walk() {
        std::vector<std::pair<bool, uint32_t>> rows;
        // The end flag is set by a move that fails, not by reaching the last row. The last row is
        // therefore still collected, and the Skip after it ends the loop. The cursor then stays on
        // the last row; a caller that wants the top again has to go there. With no rows the flag
        // is set from the start.
        while (BRL(EndOfView)() == BRL_FALSE) {
            rows.emplace_back(BRL(IsCategory)() == BRL_TRUE, BRL(GetNoteID)());
            BRL(Skip)(1);
        }
        return rows;
    }

    CasesDb ids_;
};

TEST_F(ViewsTest, ViewWithoutEntriesReadsAsBothEnds) {
    ASSERT_EQ(BRL(ViewOpen)("Nothing"), BRL_TRUE);
    EXPECT_EQ(BRL(ViewReadEntries)(""), BRL_TRUE);
    EXPECT_EQ(BRL(TopOfView)(), BRL_TRUE);
    EXPECT_EQ(BRL(EndOfView)(), BRL_TRUE);
    EXPECT_EQ(BRL(IsCategory)(), BRL_FALSE);
    EXPECT_EQ(BRL(GetNoteID)(), 0u);
    // Has to follow GetNoteID directly, as the next ordinary call clears the status.
    EXPECT_EQ(BRL(ErrorNumber)(), NRT_LIB_NO_NOTE);
    EXPECT_EQ(BRL(ViewGetRowItemCount)(), 0);
    EXPECT_EQ(text(BRL(ViewGetRowItemValue)(1)), "");
    EXPECT_EQ(BRL(Skip)(1), BRL_FALSE);
    EXPECT_EQ(BRL(Skip)(-1), BRL_FALSE);
}

TEST_F(ViewsTest, CategorisedViewGivesCategoryRowsBeforeTheirDocuments) {
    ASSERT_EQ(BRL(ViewOpen)("Cases"), BRL_TRUE);
    ASSERT_EQ(BRL(ViewReadEntries)(""), BRL_TRUE);
    const auto rows = walk();
    // Two category rows and three documents.
    ASSERT_EQ(rows.size(), 5u);
    EXPECT_TRUE(rows[0].first);
    EXPECT_EQ(rows[1], std::make_pair(false, ids_.a1));
    EXPECT_EQ(rows[2], std::make_pair(false, ids_.a2));
    EXPECT_TRUE(rows[3].first);
    EXPECT_EQ(rows[4], std::make_pair(false, ids_.b1));
    // The id of a category row has its top bit set; it names no note that could be opened.
    EXPECT_NE(rows[0].second & 0x80000000u, 0u);
}

TEST_F(ViewsTest, AliasOpensTheViewToo) {
    EXPECT_EQ(BRL(ViewOpen)("byType"), BRL_TRUE);
}

// One walk through the cursor's rules: flags are set only by failed moves, and a failed move leaves the
// row (and its open note) where it was.
TEST_F(ViewsTest, CursorMovesAndItsEnds) {
    ASSERT_EQ(BRL(ViewOpen)("Flat"), BRL_TRUE);
    ASSERT_EQ(BRL(ViewReadEntries)(""), BRL_TRUE);
    struct Step {
        const char* what;
        std::function<BRL_BOOL()> move;
        BRL_BOOL result;
        BRL_BOOL top;
        BRL_BOOL end;
        // A pointer to member lets the table name the expected document, whose id is known only
        // once the database has been built.
        uint32_t CasesDb::*row;
    };
    // The steps build on each other and can't be reordered. The rows are a1, a2, b1: two forward
    // from a1 gives b1, one more fails and stays there, one back gives a2. Both huge moves fail on
    // a2, and Skip(0) succeeds without changing either flag. A successful move clears both flags,
    // as do the jumps to the top and the end.
    const Step steps[] = {
        {"Read", [] { return BRL_TRUE; }, BRL_TRUE, BRL_FALSE, BRL_FALSE, &CasesDb::a1},
        {"BackFromTop", [] { return BRL(Skip)(-1); }, BRL_FALSE, BRL_TRUE, BRL_FALSE, &CasesDb::a1},
        {"TwoForward", [] { return BRL(Skip)(2); }, BRL_TRUE, BRL_FALSE, BRL_FALSE, &CasesDb::b1},
        {"PastTheEnd", [] { return BRL(Skip)(1); }, BRL_FALSE, BRL_FALSE, BRL_TRUE, &CasesDb::b1},
        {"BackFromEnd", [] { return BRL(Skip)(-1); }, BRL_TRUE, BRL_FALSE, BRL_FALSE, &CasesDb::a2},
        {"HugeForward", [] { return BRL(Skip)(INT32_MAX); }, BRL_FALSE, BRL_FALSE, BRL_TRUE, &CasesDb::a2},
        // A failed move back sets the top flag and leaves the end flag as it was.
        {"HugeBack", [] { return BRL(Skip)(INT32_MIN); }, BRL_FALSE, BRL_TRUE, BRL_TRUE, &CasesDb::a2},
        {"Zero", [] { return BRL(Skip)(0); }, BRL_TRUE, BRL_TRUE, BRL_TRUE, &CasesDb::a2},
        {"GoEnd", [] { return BRL(GoEndOfView)(); }, BRL_TRUE, BRL_FALSE, BRL_FALSE, &CasesDb::b1},
        {"GoTop", [] { return BRL(GoTopOfView)(); }, BRL_TRUE, BRL_FALSE, BRL_FALSE, &CasesDb::a1},
    };
    for (const Step& step : steps) {
        // The move runs first, then its traces are read. Reading the flags and the id doesn't move
        // the cursor, or the next step would start from the wrong row.
        EXPECT_EQ(step.move(), step.result) << step.what;
        EXPECT_EQ(BRL(TopOfView)(), step.top) << step.what;
        EXPECT_EQ(BRL(EndOfView)(), step.end) << step.what;
        EXPECT_EQ(BRL(GetNoteID)(), ids_.*step.row) << step.what;
    }
}

TEST_F(ViewsTest, OnlyAMoveClosesTheOpenNote) {
    ASSERT_EQ(BRL(ViewOpen)("Flat"), BRL_TRUE);
    ASSERT_EQ(BRL(ViewReadEntries)(""), BRL_TRUE);
    // From the last row Skip(1) must fail, which gives the failed move this test needs. Skip(-1)
    // then succeeds and closes the note.
    BRL(GoEndOfView)();
    ASSERT_EQ(BRL(NoteOpen)(), BRL_TRUE);
    EXPECT_EQ(BRL(Skip)(1), BRL_FALSE);
    EXPECT_NE(BRL(GetNoteHandle)(), 0u);
    EXPECT_EQ(BRL(Skip)(-1), BRL_TRUE);
    EXPECT_EQ(BRL(GetNoteHandle)(), 0u);
}

TEST_F(ViewsTest, KeyReadsOnlyTheMatchingRows) {
    struct Case {
        const char* view;
        const char* key;
        std::vector<uint32_t CasesDb::*> rows;
    };
    // Keys match without regard to case: "b-1" finds B-1. A category key gives the documents below
    // it without the category row itself, so "antrag" yields a1 and a2.
    const Case cases[] = {{"Flat", "A-2", {&CasesDb::a2}},
                          {"Flat", "b-1", {&CasesDb::b1}},
                          {"Cases", "antrag", {&CasesDb::a1, &CasesDb::a2}}};
    for (const Case& c : cases) {
        ASSERT_EQ(BRL(ViewOpen)(c.view), BRL_TRUE);
        ASSERT_EQ(BRL(ViewReadEntries)(c.key), BRL_TRUE) << c.key;
        std::vector<std::pair<bool, uint32_t>> expected;
        for (auto row : c.rows)
            expected.emplace_back(false, ids_.*row);
        EXPECT_EQ(walk(), expected) << c.key;
    }
}

TEST_F(ViewsTest, KeyWithoutMatchLeavesNoRowsBehind) {
    ASSERT_EQ(BRL(ViewOpen)("Flat"), BRL_TRUE);
    // Fills the cursor first, so that the failed read below has old rows it could leave behind.
    ASSERT_EQ(BRL(ViewReadEntries)(""), BRL_TRUE);
    BRL(SetMode)("Debug", "On");
    EXPECT_EQ(BRL(ViewReadEntries)("Z-9"), BRL_FALSE);
    EXPECT_EQ(BRL(ErrorNumber)(), NRT_ERR_KEY_NOT_FOUND);
    ASSERT_EQ(boxes_.boxes().size(), 1u);
    EXPECT_EQ(boxes_.boxes()[0].text.rfind("Text key wurde im View nicht gefunden !", 0), 0u);
    // What the program does next without testing the result: the cursor holds no rows.
    EXPECT_EQ(BRL(GoTopOfView)(), BRL_TRUE);
    EXPECT_EQ(BRL(EndOfView)(), BRL_TRUE);
    EXPECT_EQ(BRL(TopOfView)(), BRL_TRUE);
    EXPECT_EQ(BRL(GetNoteID)(), 0u);
    EXPECT_EQ(BRL(NoteOpen)(), BRL_FALSE);
    EXPECT_EQ(BRL(Skip)(1), BRL_FALSE);
}

TEST_F(ViewsTest, IdsOnlyReadHasRowsButNoValues) {
    ASSERT_EQ(BRL(ViewOpen)("Cases"), BRL_TRUE);
    ASSERT_EQ(BRL(ViewReadEntriesIds)(""), BRL_TRUE);
    // Reading only ids still tells category rows from documents.
    EXPECT_EQ(BRL(IsCategory)(), BRL_TRUE);
    EXPECT_EQ(walk().size(), 5u);
    // walk left the cursor on the last row, so it is set back before the columns are asked.
    BRL(GoTopOfView)();
    EXPECT_EQ(BRL(ViewGetRowItemCount)(), 0);
    EXPECT_EQ(BRL(ViewGetRowItemType)(1), BRL_TYPE_OTHER);
    // A null pointer here, whereas the view without entries above expects an empty text.
    EXPECT_EQ(BRL(ViewGetRowItemValue)(1), nullptr);
}

struct RowValue {
    // Column position counted from 1. The table also asks for positions outside the row.
    int32_t item;
    int32_t type;
    std::string value;
};

struct RowCase {
    const char* name;
    // 0 is the category "Antrag", 1 and 2 are its documents, 3 is the second category and 4 its
    // document.
    int32_t skip; // rows from the top of "Cases"
    // Counts the values the row really has, so it can be lower than the highest column that may be
    // asked.
    int32_t count;
    std::vector<RowValue> values;
};

// Built on ViewsTest, so SetUp has already opened the database for each case.
class RowItemsTest : public ViewsTest, public ::testing::WithParamInterface<RowCase> {};

TEST_P(RowItemsTest, TypesAndTexts) {
    ASSERT_EQ(BRL(ViewOpen)("Cases"), BRL_TRUE);
    ASSERT_EQ(BRL(ViewReadEntries)(""), BRL_TRUE);
    if (GetParam().skip > 0) {
        ASSERT_EQ(BRL(Skip)(GetParam().skip), BRL_TRUE);
    }
    EXPECT_EQ(BRL(ViewGetRowItemCount)(), GetParam().count);
    for (const RowValue& v : GetParam().values) {
        EXPECT_EQ(BRL(ViewGetRowItemType)(v.item), v.type) << v.item;
        EXPECT_EQ(text(BRL(ViewGetRowItemValue)(v.item)), v.value) << v.item;
    }
}

// A column that exists but has no value reads as "" (3 and 5 of the last row, whose count is 2). A
// position outside the row, such as 0, -1 or 6, reads as "(null)", as does the second column of a
// category row. Numbers come with six decimals, so 12.5 gives "12.500000"; times are
// day.month.year, and lists are joined with commas.
INSTANTIATE_TEST_SUITE_P(
    Rows, RowItemsTest,
    ::testing::Values(
        RowCase{"Category", 0, 1, {{1, BRL_TYPE_TEXT, "Antrag"}, {2, BRL_TYPE_OTHER, "(null)"}}},
        RowCase{"FullDocument",
                2,
                5,
                {{1, BRL_TYPE_TEXT, "Antrag"},
                 {2, BRL_TYPE_TEXT, "A-2"},
                 {3, BRL_TYPE_NUMBER, "12.500000"},
                 {4, BRL_TYPE_TIME, "02.01.2023 08:00:00"},
                 {5, BRL_TYPE_TEXT_LIST, "1,2"},
                 {6, BRL_TYPE_OTHER, "(null)"},
                 {0, BRL_TYPE_OTHER, "(null)"},
                 {-1, BRL_TYPE_OTHER, "(null)"}}},
        RowCase{"NegativeNumber",
                1,
                5,
                {{3, BRL_TYPE_NUMBER, "-3.750000"},
                 {4, BRL_TYPE_TIME, "24.12.2022 18:30:05"},
                 {5, BRL_TYPE_TEXT_LIST, "7"}}},
        RowCase{"MissingValuesAreNotCounted",
                4,
                2,
                {{2, BRL_TYPE_TEXT, "B-1"}, {3, BRL_TYPE_OTHER, ""}, {5, BRL_TYPE_OTHER, ""}}}),
    [](const auto& c) { return std::string(c.param.name); });

TEST_F(ViewsTest, NoteOpenOnACategoryRowFails) {
    ASSERT_EQ(BRL(ViewOpen)("Cases"), BRL_TRUE);
    ASSERT_EQ(BRL(ViewReadEntries)(""), BRL_TRUE);
    // Makes sure that the top row is a category, or the failure below would have another cause.
    ASSERT_EQ(BRL(IsCategory)(), BRL_TRUE);
    BRL(SetMode)("Debug", "On");
    EXPECT_EQ(BRL(NoteOpen)(), BRL_FALSE);
    EXPECT_EQ(BRL(ErrorNumber)(), NRT_ERR_INVALID_NOTEID);
    ASSERT_EQ(boxes_.boxes().size(), 1u);
    EXPECT_EQ(boxes_.boxes()[0].text.rfind("Note kann nicht geöffnet werden !", 0), 0u);
    EXPECT_EQ(boxes_.boxes()[0].caption, "Zorvane Ferrundel V2.0 : NoteOpen");
}

TEST_F(ViewsTest, UnknownViewLeavesTheOpenViewAsItWas) {
    ASSERT_EQ(BRL(ViewOpen)("Flat"), BRL_TRUE);
    ASSERT_EQ(BRL(ViewReadEntries)(""), BRL_TRUE);
    // Moves to the second row, so that a cursor reset by the failed open would show as a1 instead
    // of a2.
    BRL(Skip)(1);
    EXPECT_EQ(BRL(ViewOpen)("Unknown"), BRL_FALSE);
    EXPECT_EQ(BRL(ErrorNumber)(), NRT_ERR_DESIGN_NOT_FOUND);
    EXPECT_EQ(BRL(GetNoteID)(), ids_.a2);
    // The old view can still be moved in, here from a2 to b1.
    EXPECT_EQ(BRL(Skip)(1), BRL_TRUE);
}

TEST_F(ViewsTest, DatabaseWithoutViewsRefusesWithStatusZero) {
    DbBuilder("plain.nsf").close();
    ASSERT_EQ(BRL(DBOpen)("plain.nsf"), BRL_TRUE);
    EXPECT_EQ(BRL(ViewOpen)("Flat"), BRL_FALSE);
    // The refusal shows only in the return value; a caller that looks at ErrorNumber alone takes
    // it for success.
    EXPECT_EQ(BRL(ErrorNumber)(), 0);
    EXPECT_EQ(BRL(GetViewPointer)(), 0u);
}

TEST_F(ViewsTest, EveryCursorCallNeedsAnOpenView) {
    // SetUp has opened a database but no view. The results are gathered as 64-bit numbers, and 0
    // stands for failure in each of them.
    const std::vector<std::pair<const char*, std::function<int64_t()>>> calls = {
        {"ViewUpdate", [] { return BRL(ViewUpdate)(); }},
        {"ViewReadEntries", [] { return BRL(ViewReadEntries)(""); }},
        {"ViewReadEntriesIds", [] { return BRL(ViewReadEntriesIds)(""); }},
        {"Skip", [] { return BRL(Skip)(1); }},
        {"GoTopOfView", [] { return BRL(GoTopOfView)(); }},
        {"GoEndOfView", [] { return BRL(GoEndOfView)(); }},
        {"TopOfView", [] { return BRL(TopOfView)(); }},
        {"EndOfView", [] { return BRL(EndOfView)(); }},
        {"IsCategory", [] { return BRL(IsCategory)(); }},
        {"ViewGetRowItemCount", [] { return BRL(ViewGetRowItemCount)(); }},
        {"ViewGetRowItemType", [] { return BRL(ViewGetRowItemType)(1); }},
        {"ViewGetRowItemValue", [] { return BRL(ViewGetRowItemValue)(1) == nullptr ? 0 : 1; }},
        {"NoteOpen", [] { return BRL(NoteOpen)(); }},
        {"NoteDelete", [] { return BRL(NoteDelete)(); }},
    };
    for (const auto& [name, call] : calls) {
        EXPECT_EQ(call(), 0) << name;
        // The status is read straight after its call; the next entry would overwrite it.
        EXPECT_EQ(BRL(ErrorNumber)(), NRT_LIB_NO_VIEW) << name;
    }
    // The exception: closing without an open view succeeds and also clears the status left by the
    // last entry above.
    EXPECT_EQ(BRL(ViewClose)(), BRL_TRUE);
    EXPECT_EQ(BRL(ErrorNumber)(), 0);
}

TEST_F(ViewsTest, CloseEndsNoteAndCurrentRow) {
    ASSERT_EQ(BRL(ViewOpen)("Flat"), BRL_TRUE);
    ASSERT_EQ(BRL(ViewReadEntries)(""), BRL_TRUE);
    ASSERT_EQ(BRL(NoteOpen)(), BRL_TRUE);
    EXPECT_EQ(BRL(ViewClose)(), BRL_TRUE);
    // The note was opened through the view's current row and is closed along with the view.
    EXPECT_EQ(BRL(GetNoteHandle)(), 0u);
    EXPECT_EQ(BRL(GetViewPointer)(), 0u);
    EXPECT_EQ(BRL(GetNoteID)(), 0u);
}

TEST_F(ViewsTest, UpdateBringsInDocumentsSavedSinceTheOpen) {
    ASSERT_EQ(BRL(ViewOpen)("Flat"), BRL_TRUE);
    NRT_HANDLE db = 0;
    // A second handle straight from the runtime, so the library isn't told of the new document.
    ASSERT_EQ(nrt_db_open("cases.nsf", &db), NRT_OK);
    NRT_HANDLE note = 0;
    ASSERT_EQ(nrt_note_create(db, &note), NRT_OK);
    nrt_item_set_text(note, "Form", "Case", 0xFFFF);
    nrt_item_set_text(note, "Auftrag", "C-1", 0xFFFF);
    ASSERT_EQ(nrt_note_update(note, 0), NRT_OK);
    nrt_note_close(note);
    nrt_db_close(db);

    ASSERT_EQ(BRL(ViewReadEntries)(""), BRL_TRUE);
    // Reading again is not enough: the view still gives the three rows it had when it was opened.
    EXPECT_EQ(walk().size(), 3u);
    EXPECT_EQ(BRL(ViewUpdate)(), BRL_TRUE);
    // The update alone doesn't refill the cursor either. The new row arrives with the read after
    // it, which makes four.
    ASSERT_EQ(BRL(ViewReadEntries)(""), BRL_TRUE);
    EXPECT_EQ(walk().size(), 4u);
}

TEST_F(ViewsTest, RowsReadKeepTheirValuesThroughAnUpdate) {
    ASSERT_EQ(BRL(ViewOpen)("Flat"), BRL_TRUE);
    ASSERT_EQ(BRL(ViewReadEntries)(""), BRL_TRUE);
    // Kept to open the same note through the runtime and to recognise its row later.
    const NRT_NOTEID first = BRL(GetNoteID)();
    NRT_HANDLE db = 0;
    ASSERT_EQ(nrt_db_open("cases.nsf", &db), NRT_OK);
    NRT_HANDLE note = 0;
    ASSERT_EQ(nrt_note_open(db, first, 0, &note), NRT_OK);
    ASSERT_EQ(nrt_item_set_text(note, "Auftrag", "A-0", 0xFFFF), NRT_OK);
    ASSERT_EQ(nrt_note_update(note, 0), NRT_OK);
    nrt_note_close(note);
    nrt_db_close(db);

    ASSERT_EQ(BRL(ViewUpdate)(), BRL_TRUE);
    // The rows already read keep their own values: the update knows of "A-0", but the cursor shows
    // "A-1" until the next read.
    EXPECT_EQ(text(BRL(ViewGetRowItemValue)(1)), "A-1");
    ASSERT_EQ(BRL(ViewReadEntries)(""), BRL_TRUE);
    // "A-0" still sorts before "A-2", so the changed document stays in the first row.
    EXPECT_EQ(BRL(GetNoteID)(), first);
    EXPECT_EQ(text(BRL(ViewGetRowItemValue)(1)), "A-0");
}

// Far more than one 64 KB buffer of summaries: every row arrives.
class ViewsLargeTest : public LibraryTest {};

TEST_F(ViewsLargeTest, ReadReturnsEveryRowHoweverMany) {
    // The fillers alone make 600 times 400, or 240000 bytes, more than three times 65536, so the
    // rows can't fit into one buffer.
    constexpr int kDocuments = 600;
    std::vector<NRT_NOTEID> ids;
    {
        // The builder lives only in this inner block, so it is gone before the library opens the
        // file.
        DbBuilder db("large.nsf");
        const std::string filler(400, 'x');
        for (int i = 0; i < kDocuments; ++i) {
            char key[16];
            // Leading zeros make the text order equal the numeric order: K00002 sorts before
            // K00010, whereas K2 would come after K10. The ids gathered in creation order are
            // therefore also the expected row order.
            std::snprintf(key, sizeof key, "K%05d", i);
            ids.push_back(db.addDocument({Item::text("Key", key), Item::text("Filler", filler)}));
        }
        db.addView("All", {{"Key", "asc"}, {"Filler", ""}});
    }
    ASSERT_EQ(BRL(InitNotes)(), BRL_TRUE);
    ASSERT_EQ(BRL(DBOpen)("large.nsf"), BRL_TRUE);
    ASSERT_EQ(BRL(ViewOpen)("All"), BRL_TRUE);
    ASSERT_EQ(BRL(ViewReadEntries)(""), BRL_TRUE);
    std::vector<NRT_NOTEID> seen;
    while (BRL(EndOfView)() == BRL_FALSE) {
        seen.push_back(BRL(GetNoteID)());
        // Column 2 is the filler; its full length shows that values arrive whole in rows from
        // later buffers too.
        EXPECT_EQ(text(BRL(ViewGetRowItemValue)(2)).size(), 400u);
        BRL(Skip)(1);
    }
    // Comparing the whole lists catches a missing row, a repeated one and a wrong order where two
    // buffers meet.
    EXPECT_EQ(seen, ids);
}

} // namespace
