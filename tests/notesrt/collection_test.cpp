// Collections: selection, sorting, categories, the read buffer, key lookup and refresh.
#include "support.h"

#include <sqlite3.h>

#include <limits>
#include <map>

using namespace nrt_test;

namespace {

// A fixture for tests of view collections: each test stores documents and a view note in a fresh
// database, opens a collection on the view, and compares the rows that read_all returns with the
// expected note ids and values. The db handle is shared by the helpers and the tests. Rows are a
// snapshot taken when the collection is built, so a test must store its documents before the open
// or call nrt_collection_update afterwards. The fixtures further down derive from this one and add
// prepared documents and a ready view.
class CollectionTest : public RuntimeTest {
  protected:
    void SetUp() override {
        RuntimeTest::SetUp();
        db = make_db();
    }
    // Uses db both as the database of the view and as that of the data. It checks with EXPECT
    // because the ASSERT macros can't be used in a function that returns a value; after a failed
    // open the test goes on with whatever is in coll, which starts at 0.
    NRT_HANDLE open(NRT_NOTEID view) {
        NRT_HANDLE coll = 0;
        EXPECT_EQ(nrt_collection_open(db, db, view, 0, 0, &coll, nullptr), NRT_OK);
        return coll;
    }
    // A document with a text-list item "Tags" besides text items.
    NRT_NOTEID doc_with_tags(const std::vector<std::pair<std::string, std::string>>& texts,
                             const std::vector<std::string>& tags) {
        // The note is stored with its texts first and then opened again to add the list, one
        // append for each tag. With an empty tag list the loop adds nothing, so the document has
        // no "Tags" item at all.
        NRT_NOTEID id = make_doc(db, texts);
        NRT_HANDLE note = 0;
        EXPECT_EQ(nrt_note_open(db, id, 0, &note), NRT_OK);
        for (const std::string& t : tags)
            EXPECT_EQ(nrt_item_append_text_list(note, "Tags", t.c_str(), 0xFFFF, 1), NRT_OK);
        EXPECT_EQ(nrt_note_update(note, 0), NRT_OK);
        EXPECT_EQ(nrt_note_close(note), NRT_OK);
        return id;
    }
    // Deletes a note through a connection of another process's kind, past the runtime.
    void delete_from_outside(NRT_NOTEID id) {
        // A plain SQLite connection is used so that the runtime isn't told of the delete. The
        // ASSERT on opening only returns from this helper, which is why callers wrap the call in
        // ASSERT_NO_FATAL_FAILURE. The busy timeout lets the delete wait up to five seconds for a
        // lock instead of failing at once.
        sqlite3* outside = nullptr;
        ASSERT_EQ(sqlite3_open(dir.file("test.nsf").c_str(), &outside), SQLITE_OK);
        sqlite3_busy_timeout(outside, 5000);
        std::string sql = "DELETE FROM notes WHERE id=" + std::to_string(id);
        EXPECT_EQ(sqlite3_exec(outside, sql.c_str(), nullptr, nullptr, nullptr), SQLITE_OK)
            << "an open collection never blocks a writer";
        sqlite3_close(outside);
    }
    // Keeps the order and the repeats of the rows. Category rows are included with their flag bit
    // set, so expected lists must name them too.
    static std::vector<uint32_t> ids(const std::vector<Row>& rows) {
        std::vector<uint32_t> out;
        for (const Row& r : rows)
            out.push_back(r.id);
        return out;
    }
    NRT_HANDLE db = 0;
};

TEST_F(CollectionTest, SelectsByFormAndSortsByColumnsThenNoteId) {
    NRT_NOTEID a = make_doc(db, {{"Form", "Vorgang"}, {"Typ", "b"}, {"Nr", "2"}});
    NRT_NOTEID b = make_doc(db, {{"Form", "VORGANG"}, {"Typ", "A"}, {"Nr", "9"}});
    make_doc(db, {{"Form", "Memo"}, {"Typ", "a"}});
    NRT_NOTEID d = make_doc(db, {{"Form", "Vorgang"}, {"Typ", "a"}, {"Nr", "1"}});
    NRT_NOTEID e = make_doc(db, {{"Form", "Antwort"}, {"Typ", "b"}, {"Nr", "1"}});
    NRT_NOTEID f = make_doc(db, {{"Form", "Vorgang"}, {"Typ", "a"}});
    make_doc(db, {{"Typ", "a"}}); // no form: not selected
    // The forms are spelled differently here than in some documents ("VORGANG", "Antwort"), so
    // selection must ignore case. Four documents have Typ a or A or b under "Vorgang": with Nr
    // descending, b (9) comes before d (1) and f (no Nr), then Typ b gives a (2) before e (1). No
    // document has the third column's item.
    NRT_NOTEID view =
        make_view(db, "Alle", {"Vorgang", "antwort"}, {"Typ", "Nr", "Missing"}, {"asc", "desc", ""});
    NRT_HANDLE coll = open(view);
    std::vector<Row> rows = read_all(coll);
    // Typ ascending without regard to case; then Nr descending (a missing value sorts lowest).
    EXPECT_EQ(ids(rows), (std::vector<uint32_t>{b, d, f, a, e}));
    ASSERT_EQ(rows[0].values.size(), 3u);
    EXPECT_EQ(rows[0].values[0], text_value("A"));
    EXPECT_EQ(rows[0].values[1], text_value("9"));
    EXPECT_EQ(rows[0].values[2], Value{}) << "a missing item gives length 0";
    EXPECT_EQ(rows[2].values[1], Value{});
    EXPECT_EQ(ids(read_all(coll, NRT_READ_NOTEID)), ids(rows)) << "ids only: the same rows";

    // Seven documents were made above, among them the Memo and the one without a form. The view
    // notes lie in the same database and must not be counted as rows.
    NRT_NOTEID all = make_view(db, "Ohne Auswahl", {}, {"Typ"}, {""});
    std::vector<Row> unsorted = read_all(open(all));
    EXPECT_EQ(unsorted.size(), 7u) << "no forms: every document";
    for (size_t i = 1; i < unsorted.size(); ++i)
        EXPECT_LT(unsorted[i - 1].id, unsorted[i].id) << "note-id order";
}

TEST_F(CollectionTest, TypedColumnsSortByValue) {
    // Stores one document with a number and a day of January 2024, and returns the id read from
    // the note header after the update.
    auto doc = [&](double n, int day) {
        NRT_HANDLE note = 0;
        EXPECT_EQ(nrt_note_create(db, &note), NRT_OK);
        NRT_TIMEDATE t{};
        EXPECT_EQ(nrt_timedate_make(2024, 1, day, 8, 0, 0, &t), NRT_OK);
        EXPECT_EQ(nrt_item_set_number(note, "N", &n), NRT_OK);
        EXPECT_EQ(nrt_item_set_time(note, "D", &t), NRT_OK);
        EXPECT_EQ(nrt_note_update(note, 0), NRT_OK);
        NRT_NOTEID id = 0;
        EXPECT_EQ(nrt_note_header_get(note, NRT_HEADER_NOTEID, &id), NRT_OK);
        nrt_note_close(note);
        return id;
    };
    // The days are chosen so that the two sort orders differ. By number the order is 9, 10, 100,
    // where a text sort would give 10, 100, 9. By date descending it is day 3, 2, 1, which is n10,
    // n100, n9.
    NRT_NOTEID n10 = doc(10, 3), n9 = doc(9, 1), n100 = doc(100, 2);
    std::vector<Row> by_number = read_all(open(make_view(db, "N", {}, {"N"}, {"asc"})));
    EXPECT_EQ(ids(by_number), (std::vector<uint32_t>{n9, n10, n100})) << "numbers, not texts";
    EXPECT_EQ(by_number[0].values[0].type, NRT_TYPE_NUMBER);
    std::vector<Row> by_date = read_all(open(make_view(db, "D", {}, {"D"}, {"desc"})));
    EXPECT_EQ(ids(by_date), (std::vector<uint32_t>{n10, n100, n9}));
    EXPECT_EQ(by_date[0].values[0].type, NRT_TYPE_TIME);
}

TEST_F(CollectionTest, CategorisedFirstColumn) {
    // The tags differ in case on purpose: "Blau" and "blau" must share one category, and w with
    // "Rot" and "rot" must appear under it once. That makes eight rows: three categories, z under
    // the empty one, y and x under Blau, x and w under Rot. Within a category Titel sorts
    // descending, so y stands before x and x before w.
    NRT_NOTEID x = doc_with_tags({{"Titel", "x"}}, {"Rot", "Blau"});
    NRT_NOTEID y = doc_with_tags({{"Titel", "y"}}, {"blau"});
    NRT_NOTEID z = make_doc(db, {{"Titel", "z"}});
    NRT_NOTEID w = doc_with_tags({{"Titel", "w"}}, {"Rot", "rot"});
    NRT_NOTEID view = make_view(db, "Nach Tags", {}, {"Tags", "Titel"}, {"asc,category", "desc"});
    std::vector<Row> rows = read_all(open(view));
    // "" (documents without the item) first, then Blau and Rot; a document under each of its tags once.
    ASSERT_EQ(rows.size(), 8u);
    auto is_category = [](const Row& r) { return (r.id & NRT_NOTEID_CATEGORY) != 0; };
    std::vector<std::string> categories;
    for (const Row& r : rows)
        if (is_category(r)) {
            ASSERT_EQ(r.values.size(), 1u);
            EXPECT_EQ(r.values[0].type, NRT_TYPE_TEXT);
            categories.push_back(r.values[0].data);
            // The flag bit removed, what is left counts the categories from 1. The text is pushed
            // first, so the size already includes this category.
            EXPECT_EQ(r.id & ~NRT_NOTEID_CATEGORY, categories.size()) << "running numbers";
        }
    // The category reads "Blau" as x spells it, although y with "blau" is the first document row
    // beneath it.
    EXPECT_EQ(categories, (std::vector<std::string>{"", "Blau", "Rot"}));
    EXPECT_EQ(ids(rows), (std::vector<uint32_t>{NRT_NOTEID_CATEGORY | 1, z, NRT_NOTEID_CATEGORY | 2, y, x,
                                                NRT_NOTEID_CATEGORY | 3, x, w}));
    // Row 4 is x under Blau. Its column still holds the whole list, not just the tag it is filed
    // under.
    ASSERT_EQ(rows[4].values.size(), 2u);
    EXPECT_EQ(rows[4].values[0].type, NRT_TYPE_TEXT_LIST) << "a text-list column gives a text-list value";
    EXPECT_EQ(decode_text_list(rows[4].values[0].data), (std::vector<std::string>{"Rot", "Blau"}));

    std::vector<Row> desc = read_all(open(make_view(db, "Absteigend", {}, {"Tags"}, {"desc,category"})));
    std::vector<std::string> order;
    for (const Row& r : desc)
        if (is_category(r)) order.push_back(r.values[0].data);
    EXPECT_EQ(order, (std::vector<std::string>{"Rot", "Blau", ""}));

    // Category ids share the id space of the rows but name nothing stored, so a caller must test
    // the flag bit before it opens a row as a note.
    NRT_HANDLE note = 0;
    EXPECT_EQ(nrt_note_open(db, NRT_NOTEID_CATEGORY | 1, 0, &note), NRT_ERR_INVALID_NOTEID)
        << "a category is no note";
}

TEST_F(CollectionTest, ReadFromAPositionWithACount) {
    std::vector<NRT_NOTEID> docs;
    // The keys run from "a" to "e" in creation order, so row n of the ascending view is docs[n -
    // 1].
    for (int i = 0; i < 5; ++i)
        docs.push_back(make_doc(db, {{"K", std::string(1, static_cast<char>('a' + i))}}));
    NRT_HANDLE coll = open(make_view(db, "K", {}, {"K"}, {"asc"}));
    NRT_COLLECTION_POSITION pos{};
    // Positions count from 1. Starting at row 2 and skipping one lands on row 3, so the two rows
    // read are docs[2] and docs[3]. With ids only, each row takes four bytes, which gives the
    // length of 8.
    pos.tumbler[0] = 2;
    NRT_HANDLE buf = 0;
    uint32_t read = 0, skipped = 0, length = 0;
    ASSERT_EQ(nrt_collection_read(coll, &pos, NRT_NAVIGATE_NEXT, 1, NRT_NAVIGATE_NEXT, 2, NRT_READ_NOTEID,
                                  &buf, &length, &skipped, &read, nullptr),
              NRT_OK);
    EXPECT_EQ(skipped, 1u);
    ASSERT_EQ(read, 2u);
    ASSERT_EQ(length, 8u);
    // The buffer belongs to the caller, who locks it to get a pointer, unlocks it when done with
    // the bytes, and then frees it.
    const auto* p = static_cast<const uint8_t*>(nrt_mem_lock(buf));
    EXPECT_EQ(get32(p), docs[2]);
    EXPECT_EQ(get32(p + 4), docs[3]);
    nrt_mem_unlock(buf);
    EXPECT_EQ(nrt_mem_free(buf), NRT_OK);

    pos = NRT_COLLECTION_POSITION{};
    // One past the last of the five rows. That is a valid read with no rows, not an error. buf
    // still holds the handle freed above, so finding 0 in it shows that the call itself cleared
    // it.
    pos.tumbler[0] = 6;
    ASSERT_EQ(nrt_collection_read(coll, &pos, 0, 0, NRT_NAVIGATE_NEXT, NRT_READ_ALL, NRT_READ_NOTEID, &buf,
                                  nullptr, nullptr, &read, nullptr),
              NRT_OK);
    EXPECT_EQ(read, 0u);
    EXPECT_EQ(buf, 0u) << "no rows, no buffer";
    // A read must ask for at least something: with no read flags it is refused, even at a position
    // where there are no rows.
    EXPECT_EQ(nrt_collection_read(coll, &pos, 0, 0, NRT_NAVIGATE_NEXT, NRT_READ_ALL, 0, &buf, nullptr,
                                  nullptr, &read, nullptr),
              NRT_ERR_INVALID_ARGUMENT);

    // No document has this form, so the view is empty; opening and reading it must still work.
    NRT_HANDLE empty = open(make_view(db, "Leer", {"Nichts"}, {"K"}, {"asc"}));
    EXPECT_TRUE(read_all(empty).empty());
}

TEST_F(CollectionTest, FindByKeyOnTheFirstSortedColumn) {
    NRT_NOTEID a = doc_with_tags({{"Titel", "1"}}, {"Rot", "Gelb"});
    NRT_NOTEID b = doc_with_tags({{"Titel", "2"}}, {"gelb"});
    doc_with_tags({{"Titel", "3"}}, {"Blau"});
    // Titel comes first but is unsorted, so the key is looked up in Tags, the first column with a
    // sort order.
    NRT_HANDLE coll = open(make_view(db, "Nach Titel", {}, {"Titel", "Tags"}, {"", "asc"}));
    NRT_COLLECTION_POSITION pos{};
    uint32_t matches = 0;
    ASSERT_EQ(nrt_collection_find(coll, "GELB", NRT_FIND_FIRST_EQUAL, &pos, &matches), NRT_OK);
    EXPECT_EQ(matches, 2u) << "any entry of a list matches, without regard to case";
    NRT_HANDLE buf = 0;
    uint32_t read = 0, length = 0;
    // The matching rows lie next to each other, so the found position and the match count can go
    // straight into a read without a skip.
    ASSERT_EQ(nrt_collection_read(coll, &pos, 0, 0, NRT_NAVIGATE_NEXT, matches, NRT_READ_NOTEID, &buf,
                                  &length, nullptr, &read, nullptr),
              NRT_OK);
    ASSERT_EQ(read, 2u);
    const auto* p = static_cast<const uint8_t*>(nrt_mem_lock(buf));
    std::vector<uint32_t> found = {get32(p), get32(p + 4)};
    nrt_mem_unlock(buf);
    nrt_mem_free(buf);
    // The test is about which documents match, not about their order among themselves, so the ids
    // are sorted before they are compared.
    std::sort(found.begin(), found.end());
    EXPECT_EQ(found, (std::vector<uint32_t>{a, b}));
    EXPECT_EQ(nrt_collection_find(coll, "Gel", NRT_FIND_FIRST_EQUAL, &pos, &matches), NRT_ERR_KEY_NOT_FOUND)
        << "the whole value must match";
    // The tag "Gelb" does exist in this database, but without a sorted column there is nothing to
    // look the key up in, and the answer is the same as for an absent key.
    NRT_HANDLE unsorted = open(make_view(db, "Unsortiert", {}, {"Tags"}, {""}));
    EXPECT_EQ(nrt_collection_find(unsorted, "Gelb", NRT_FIND_FIRST_EQUAL, &pos, &matches),
              NRT_ERR_KEY_NOT_FOUND);
}

TEST_F(CollectionTest, UpdateRebuildsTheRows) {
    NRT_NOTEID a = make_doc(db, {{"K", "a"}});
    NRT_HANDLE coll = open(make_view(db, "K", {}, {"K"}, {"asc"}));
    // Made after the collection was opened, so it is missing from the first read and appears only
    // after the update. The delete further down follows the same rule in the other direction.
    NRT_NOTEID b = make_doc(db, {{"K", "b"}});
    EXPECT_EQ(ids(read_all(coll)), (std::vector<uint32_t>{a})) << "rows stay until the update";
    ASSERT_EQ(nrt_collection_update(coll), NRT_OK);
    EXPECT_EQ(ids(read_all(coll)), (std::vector<uint32_t>{a, b}));
    ASSERT_EQ(nrt_note_delete(db, a, 0), NRT_OK);
    ASSERT_EQ(nrt_collection_update(coll), NRT_OK);
    EXPECT_EQ(ids(read_all(coll)), (std::vector<uint32_t>{b}));
    ASSERT_EQ(nrt_collection_close(coll), NRT_OK);
    // The first close ended the handle, so a second one reports an error instead of ending
    // something else.
    EXPECT_EQ(nrt_collection_close(coll), NRT_ERR_INVALID_HANDLE);
}

TEST_F(CollectionTest, OpenRefusesWhatIsNoView) {
    NRT_NOTEID doc = make_doc(db, {{"K", "a"}});
    // Starts at 0 and is checked after all three refusals: a document, an id with no note behind
    // it, and a category id. None of them may leave a handle behind.
    NRT_HANDLE coll = 0;
    EXPECT_EQ(nrt_collection_open(db, db, doc, 0, 0, &coll, nullptr), NRT_ERR_WRONG_NOTE_CLASS);
    EXPECT_EQ(nrt_collection_open(db, db, 999, 0, 0, &coll, nullptr), NRT_ERR_INVALID_NOTEID);
    EXPECT_EQ(nrt_collection_open(db, db, NRT_NOTEID_CATEGORY | 1, 0, 0, &coll, nullptr),
              NRT_ERR_INVALID_NOTEID);
    EXPECT_EQ(coll, 0u);
}

TEST_F(CollectionTest, ViewAndDataInTwoDatabases) {
    // The view is stored in one database and the documents in the other. The view's own database
    // has no documents, so the two rows can only come from data.
    NRT_HANDLE data = make_db("data.nsf");
    NRT_NOTEID view = make_view(db, "K", {}, {"K"}, {"asc"});
    make_doc(data, {{"K", "b"}});
    make_doc(data, {{"K", "a"}});
    NRT_HANDLE coll = 0;
    ASSERT_EQ(nrt_collection_open(db, data, view, 0, 0, &coll, nullptr), NRT_OK);
    std::vector<Row> rows = read_all(coll);
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[0].values[0], text_value("a"));
    // Only the data database is closed here; the one with the view stays open, and the collection
    // still ends.
    ASSERT_EQ(nrt_db_close(data), NRT_OK);
    EXPECT_EQ(nrt_collection_update(coll), NRT_ERR_INVALID_HANDLE)
        << "closing either database ends the collection";
}

TEST_F(CollectionTest, SummariesStayBelowSixtyFourKilobytes) {
    // A and B together need 80,000 bytes, more than the 65,536 a summary can stay below. A fits, B
    // is left out whole rather than cut short, and the small C after it still fits. The row keeps
    // all three columns, so the values don't move to other positions.
    std::string big(40000, 'x');
    NRT_NOTEID id = make_doc(db, {{"A", big}, {"B", big}, {"C", "klein"}});
    std::vector<Row> rows = read_all(open(make_view(db, "Gross", {}, {"A", "B", "C"}, {"", "", ""})));
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0].id, id);
    ASSERT_EQ(rows[0].values.size(), 3u);
    EXPECT_EQ(rows[0].values[0], text_value(big));
    EXPECT_EQ(rows[0].values[1], Value{}) << "a value that does not fit is given as no value";
    EXPECT_EQ(rows[0].values[2], text_value("klein"));
}

} // namespace

namespace {

// Notes opened while a collection of their database is open come from the rows its build read. A
// write through any handle of this process ends that, so it is seen at once; a write from outside
// the process is seen once the collection closes (or at the latest two seconds later).
TEST_F(CollectionTest, NoteOpensSeeWritesOfThisProcess) {
    NRT_NOTEID id = make_doc(db, {{"K", "alt"}});
    NRT_HANDLE other = 0;
    ASSERT_EQ(nrt_db_open("test.nsf", &other), NRT_OK);
    NRT_HANDLE coll = open(make_view(db, "K", {}, {"K"}, {"asc"}));
    // Opens the note anew for each read, because a note that is already open would not show where
    // the next open gets its data. The length returned ends the string, so the buffer's contents
    // beyond it don't matter.
    auto read_k = [&](NRT_HANDLE h) {
        NRT_HANDLE note = 0;
        EXPECT_EQ(nrt_note_open(h, id, 0, &note), NRT_OK);
        char buf[16];
        uint16_t n = nrt_item_get_text(note, "K", buf, sizeof buf, nullptr);
        nrt_note_close(note);
        return std::string(buf, n);
    };
    // This read before the write shows that the old value was there to be served; without it, the
    // later "neu" would prove little about the collection's rows being dropped.
    EXPECT_EQ(read_k(db), "alt");
    NRT_HANDLE note = 0;
    ASSERT_EQ(nrt_note_open(other, id, 0, &note), NRT_OK);
    ASSERT_EQ(nrt_item_set_text(note, "K", "neu", 0xFFFF), NRT_OK);
    ASSERT_EQ(nrt_note_update(note, 0), NRT_OK);
    EXPECT_EQ(read_k(db), "neu") << "a write through another handle of the file is seen at once";
    // The rebuild gives note opens a new set of rows to read from, and these must hold the new
    // value too.
    ASSERT_EQ(nrt_collection_update(coll), NRT_OK);
    EXPECT_EQ(read_k(db), "neu");
    ASSERT_EQ(nrt_note_delete(other, id, 0), NRT_OK);
    NRT_HANDLE gone = 0;
    EXPECT_EQ(nrt_note_open(db, id, 0, &gone), NRT_ERR_INVALID_NOTEID);
}

TEST_F(CollectionTest, WritesFromOutsideAreSeenOnceTheCollectionCloses) {
    int64_t ms = 1000;
    nrt_test_freeze_monotonic_clock(&ms); // however slow the run, the snapshot stays
    NRT_NOTEID id = make_doc(db, {{"K", "a"}});
    NRT_HANDLE coll = open(make_view(db, "K", {}, {"K"}, {"asc"}));
    ASSERT_NO_FATAL_FAILURE(delete_from_outside(id));
    NRT_HANDLE note = 0;
    // The file no longer has this note, yet the open succeeds because it is answered from the
    // collection's rows. After the close below, the same call goes to the file and fails.
    EXPECT_EQ(nrt_note_open(db, id, 0, &note), NRT_OK) << "the collection's rows are one consistent state";
    nrt_note_close(note);
    ASSERT_EQ(nrt_collection_close(coll), NRT_OK);
    EXPECT_EQ(nrt_note_open(db, id, 0, &note), NRT_ERR_INVALID_NOTEID);
}

TEST_F(CollectionTest, WritesFromOutsideAreSeenTwoSecondsAfterTheRowsWereRead) {
    int64_t ms = 1000;
    nrt_test_freeze_monotonic_clock(&ms);
    NRT_NOTEID id = make_doc(db, {{"K", "a"}});
    NRT_HANDLE coll = open(make_view(db, "K", {}, {"K"}, {"asc"}));
    ASSERT_NO_FATAL_FAILURE(delete_from_outside(id));
    NRT_HANDLE note = 0;
    // The clock stands at 1000 when the rows are read. At 3000 they are exactly 2000 ms old and
    // still used; at 3001 they are too old. The limit itself therefore belongs to the time in
    // which they count.
    ms += 2000;
    nrt_test_freeze_monotonic_clock(&ms);
    EXPECT_EQ(nrt_note_open(db, id, 0, &note), NRT_OK) << "two seconds: still the rows as read";
    nrt_note_close(note);
    ms += 1;
    nrt_test_freeze_monotonic_clock(&ms);
    EXPECT_EQ(nrt_note_open(db, id, 0, &note), NRT_ERR_INVALID_NOTEID) << "later: the file as it is";
    EXPECT_EQ(nrt_collection_close(coll), NRT_OK);
}

} // namespace

namespace {

std::vector<uint32_t> row_ids(const std::vector<Row>& rows) {
    std::vector<uint32_t> out;
    for (const Row& r : rows)
        out.push_back(r.id);
    return out;
}

// Texts order by their bytes without regard to case, however long; equal texts by note id.
TEST_F(CollectionTest, TextKeysOrderByFoldedBytesThenNoteId) {
    const char* const texts[] = {
        "Zeile",
        "abcdefghijklmnopZ",
        "ABCDEFGHIJKLMNOP",
        "abcdefghijklmnopa",
        "abcdefghijklmnop",
        "Ab",
        "",
        "\u00c4bc", // folds to the same text as the next
        "\u00e4BC",
        "9",
        "10",
    };
    // Index i here belongs to texts[i], and the documents are made in that order, so for equal
    // texts the smaller index comes first.
    std::vector<NRT_NOTEID> id;
    for (const char* t : texts)
        id.push_back(make_doc(db, {{"K", t}}));
    NRT_NOTEID none = make_doc(db, {{"Other", "x"}});
    // The document without a K sorts before the one with an empty text. "10" stands before "9"
    // because bytes are compared, not numbers. Three of the long texts agree in their first
    // sixteen letters, so a comparison that stopped there would misplace "a" and "Z" at the end.
    // The umlaut texts come last, as their UTF-8 bytes are greater than any ASCII letter.
    std::vector<uint32_t> asc = {none,  id[6], id[10], id[9], id[5], id[2],
                                 id[4], id[3], id[1],  id[0], id[7], id[8]};
    EXPECT_EQ(row_ids(read_all(open(make_view(db, "Auf", {}, {"K"}, {"asc"})))), asc);
    std::vector<uint32_t> desc = {id[7], id[8], id[0], id[1],  id[3], id[2],
                                  id[4], id[5], id[9], id[10], id[6], none};
    EXPECT_EQ(row_ids(read_all(open(make_view(db, "Ab", {}, {"K"}, {"desc"})))), desc)
        << "reversed, but equal texts stay in note-id order";
}

// "ß" (and its capital) folds to "ss", so keys of other byte lengths sort, group and match as one.
TEST_F(CollectionTest, SharpSSortsGroupsAndFindsAsDoubleS) {
    NRT_NOTEID weit = make_doc(db, {{"K", "Weit"}});
    NRT_NOTEID sharp = make_doc(db, {{"K", "Wei\u00df"}});
    NRT_NOTEID plain = make_doc(db, {{"K", "weiss"}});
    NRT_NOTEID weis = make_doc(db, {{"K", "Weis"}});
    NRT_NOTEID capital = make_doc(db, {{"K", "WEI\u1e9e"}});
    NRT_NOTEID upper = make_doc(db, {{"K", "WEISS"}});
    NRT_HANDLE coll = open(make_view(db, "K", {}, {"K"}, {"asc"}));
    // Folded, the keys are weis, four times weiss, and weit. The four equal ones follow in note-id
    // order, however they are spelled.
    EXPECT_EQ(row_ids(read_all(coll)), (std::vector<uint32_t>{weis, sharp, plain, capital, upper, weit}));

    for (const char* key : {"WEISS", "wei\u00df", "Wei\u1e9e", "weiss"}) {
        NRT_COLLECTION_POSITION pos{};
        uint32_t matches = 0;
        ASSERT_EQ(nrt_collection_find(coll, key, NRT_FIND_FIRST_EQUAL, &pos, &matches), NRT_OK) << key;
        EXPECT_EQ(matches, 4u) << key;
        // Weis takes row 1, so the group of four starts at row 2 for every spelling of the key.
        EXPECT_EQ(pos.tumbler[0], 2u) << key;
    }
    NRT_COLLECTION_POSITION pos{};
    uint32_t matches = 0;
    // This folds to "weisse", which has the stored "weiss" only as its beginning. The next call
    // checks the opposite case: "WEIS" is the beginning of "weiss" but matches only the one
    // document that equals it.
    EXPECT_EQ(nrt_collection_find(coll, "Wei\u00dfe", NRT_FIND_FIRST_EQUAL, &pos, &matches),
              NRT_ERR_KEY_NOT_FOUND);
    EXPECT_EQ(nrt_collection_find(coll, "WEIS", NRT_FIND_FIRST_EQUAL, &pos, &matches), NRT_OK);
    EXPECT_EQ(matches, 1u);

    std::vector<std::string> categories;
    for (const Row& r : read_all(open(make_view(db, "Kategorien", {}, {"K"}, {"asc,category"}))))
        if (r.id & NRT_NOTEID_CATEGORY) categories.push_back(r.values.at(0).data);
    EXPECT_EQ(categories, (std::vector<std::string>{"Weis", "Wei\u00df", "Weit"}))
        << "shown as the first note has it";
}

// Beyond ASCII, keys fold as names do in the program: Latin-1 whole, and the letters beside it that
// fold to other letters or to more than one.
TEST_F(CollectionTest, KeysMatchUnderFullCaseFolding) {
    const std::pair<const char*, const char*> pairs[] = {
        {"Stra\u00dfe", "STRASSE"},     {"\u00c6r\u00f8 \u00c5se", "\u00e6R\u00d8 \u00e5SE"},
        {"\u0178vonne", "\u00ffvonne"}, {"5 \u00b5m", "5 \u039cM"},
        {"Ma\u017fs", "MASS"},          {"\u0386\u03a3\u039f\u03a3", "\u03ac\u03c3\u03bf\u03c2"},
        {"\u0130l", "i\u0307L"},
    };
    for (const auto& [stored, key] : pairs)
        make_doc(db, {{"K", stored}});
    // All texts are stored before the first lookup, so one match for each key also shows that no
    // key reaches another pair's text.
    NRT_HANDLE coll = open(make_view(db, "K", {}, {"K"}, {"asc"}));
    for (const auto& [stored, key] : pairs) {
        NRT_COLLECTION_POSITION pos{};
        uint32_t matches = 0;
        EXPECT_EQ(nrt_collection_find(coll, key, NRT_FIND_FIRST_EQUAL, &pos, &matches), NRT_OK) << stored;
        EXPECT_EQ(matches, 1u) << stored;
    }
}

// A number that is none (NaN) has no place among the numbers: it sorts after them, and 0 and -0 are
// one value.
TEST_F(CollectionTest, NaNSortsAfterTheNumbers) {
    auto doc = [&](double n) {
        NRT_HANDLE note = 0;
        EXPECT_EQ(nrt_note_create(db, &note), NRT_OK);
        EXPECT_EQ(nrt_item_set_number(note, "N", &n), NRT_OK);
        EXPECT_EQ(nrt_note_update(note, 0), NRT_OK);
        NRT_NOTEID id = 0;
        EXPECT_EQ(nrt_note_header_get(note, NRT_HEADER_NOTEID, &id), NRT_OK);
        nrt_note_close(note);
        return id;
    };
    const double nan = std::numeric_limits<double>::quiet_NaN();
    // Under the usual comparison operators NaN is neither less than nor greater than any number,
    // so it would leave a sort without a consistent order. Here both NaNs, whatever their sign,
    // count as equal and go after 3. Descending turns the groups around, but nan1 still precedes
    // nan2 and zero still precedes minus0, by note id.
    NRT_NOTEID n3 = doc(3), nan1 = doc(nan), n1 = doc(1), zero = doc(0.0), nan2 = doc(-nan),
               minus0 = doc(-0.0), n2 = doc(2);
    EXPECT_EQ(row_ids(read_all(open(make_view(db, "Auf", {}, {"N"}, {"asc"})))),
              (std::vector<uint32_t>{zero, minus0, n1, n2, n3, nan1, nan2}));
    EXPECT_EQ(row_ids(read_all(open(make_view(db, "Ab", {}, {"N"}, {"desc"})))),
              (std::vector<uint32_t>{nan1, nan2, n3, n2, n1, zero, minus0}));
}

// While a view is open its notes come from the rows its build kept; opened in view order (a note under
// two categories twice), backwards, or after another view's build, each is itself.
TEST_F(CollectionTest, NotesOfAnOpenViewInAnyOrder) {
    // Links each id to the title it was stored with, so that a note served from another note's row
    // is noticed.
    std::map<NRT_NOTEID, std::string> titles;
    const std::vector<std::vector<std::string>> tags = {{"Rot"}, {"Blau", "Rot"}, {}, {"Gelb"}, {"Blau"}};
    for (size_t i = 0; i < tags.size(); ++i) {
        std::string title = "Vorgang " + std::to_string(i);
        titles[doc_with_tags({{"Titel", title}}, tags[i])] = title;
    }
    NRT_NOTEID by_tags = make_view(db, "Nach Tags", {}, {"Tags", "Titel"}, {"asc,category", "desc"});
    NRT_NOTEID by_title = make_view(db, "Titel", {}, {"Titel"}, {"asc"});
    NRT_HANDLE coll = open(by_tags);
    std::vector<uint32_t> order;
    for (const Row& r : read_all(coll, NRT_READ_NOTEID))
        if (!(r.id & NRT_NOTEID_CATEGORY)) order.push_back(r.id);
    // Six entries from five documents: the one tagged Blau and Rot is listed twice, and the one
    // without tags once under the empty category.
    ASSERT_EQ(order.size(), 6u);
    auto read_all_titles = [&](const std::vector<uint32_t>& ids) {
        for (uint32_t id : ids) {
            NRT_HANDLE note = 0;
            ASSERT_EQ(nrt_note_open(db, id, 0, &note), NRT_OK);
            char buf[32];
            uint16_t n = nrt_item_get_text(note, "Titel", buf, sizeof buf, nullptr);
            EXPECT_EQ(std::string(buf, n), titles[id]);
            EXPECT_EQ(nrt_note_close(note), NRT_OK);
        }
    };
    read_all_titles(order);
    read_all_titles(std::vector<uint32_t>(order.rbegin(), order.rend()));
    NRT_HANDLE other = open(by_title); // its build keeps the rows in another order
    read_all_titles(order);
    EXPECT_EQ(nrt_collection_close(other), NRT_OK);
    EXPECT_EQ(nrt_collection_close(coll), NRT_OK);
    // With both collections closed there are no kept rows to read from, so this pass compares the
    // same notes as the database itself gives them.
    read_all_titles(order);
}

} // namespace

namespace {

// A view build copies the rows it keeps into large mapped blocks. When its collection goes, the
// database keeps the blocks nothing else reads from for its next build, and frees them when it closes.
class RowBlockTest : public CollectionTest {
  protected:
    void SetUp() override {
        // Must come first, since it opens the database that make_doc and make_view below write to.
        CollectionTest::SetUp();
        for (int i = 0; i < 40; ++i)
            docs.push_back(
                make_doc(db, {{"K", "Wert " + std::to_string(i)}, {"Text", std::string(300, 'a')}}));
        view = make_view(db, "K", {}, {"K"}, {"asc"});
    }
    // Every document's "Text" as a note open reads it.
    std::vector<std::string> texts() {
        // Results follow the order of docs, not that of the view, where "Wert 10" stands before
        // "Wert 2". Called while a collection is open, it reads the rows kept by that build, which
        // is how the tests look into the blocks.
        std::vector<std::string> out;
        for (NRT_NOTEID id : docs) {
            NRT_HANDLE note = 0;
            EXPECT_EQ(nrt_note_open(db, id, 0, &note), NRT_OK);
            char buf[512];
            uint16_t n = nrt_item_get_text(note, "Text", buf, sizeof buf, nullptr);
            out.emplace_back(buf, n);
            EXPECT_EQ(nrt_note_close(note), NRT_OK);
        }
        return out;
    }
    // Writes through the runtime, so kept rows are no longer used for note opens afterwards. The
    // tests therefore call it between two builds, with no collection open.
    void set_text(NRT_NOTEID id, const std::string& text) {
        NRT_HANDLE note = 0;
        ASSERT_EQ(nrt_note_open(db, id, 0, &note), NRT_OK);
        ASSERT_EQ(nrt_item_set_text(note, "Text", text.c_str(), 0xFFFF), NRT_OK);
        ASSERT_EQ(nrt_note_update(note, 0), NRT_OK);
        ASSERT_EQ(nrt_note_close(note), NRT_OK);
    }
    std::vector<NRT_NOTEID> docs;
    NRT_NOTEID view = 0;
};

TEST_F(RowBlockTest, EveryOpenOfAViewGivesTheSameRows) {
    NRT_HANDLE coll = open(view);
    const std::vector<Row> first = read_all(coll);
    const std::vector<std::string> first_texts = texts();
    ASSERT_EQ(first.size(), docs.size());
    ASSERT_EQ(nrt_collection_close(coll), NRT_OK);
    // Each round closes its collection before the next opens, so rounds 2 and 3 can fill the
    // blocks that the build before left behind.
    for (int round = 2; round <= 3; ++round) {
        coll = open(view);
        std::vector<Row> rows = read_all(coll);
        ASSERT_EQ(rows.size(), first.size()) << "open " << round;
        for (size_t i = 0; i < rows.size(); ++i) {
            EXPECT_EQ(rows[i].id, first[i].id) << "open " << round << ", row " << i;
            EXPECT_EQ(rows[i].values, first[i].values) << "open " << round << ", row " << i;
        }
        EXPECT_EQ(texts(), first_texts) << "open " << round;
        ASSERT_EQ(nrt_collection_close(coll), NRT_OK);
    }
}

TEST_F(RowBlockTest, AReusedBlockShowsOnlyTheNewRows) {
    ASSERT_EQ(nrt_collection_close(open(view)), NRT_OK);
    // Shorter texts, one document fewer: left-over bytes of the first build would show at once.
    for (size_t i = 0; i < docs.size(); ++i)
        set_text(docs[i], "neu " + std::to_string(i));
    ASSERT_EQ(nrt_note_delete(db, docs.front(), 0), NRT_OK);
    // Keeps docs in step with the database. From here on docs[i] is the document that was at i +
    // 1, so the text expected for index 0 is "neu 1".
    docs.erase(docs.begin());
    NRT_HANDLE coll = open(view);
    std::vector<Row> rows = read_all(coll);
    ASSERT_EQ(rows.size(), docs.size());
    std::vector<std::string> got = texts();
    for (size_t i = 0; i < docs.size(); ++i)
        EXPECT_EQ(got[i], "neu " + std::to_string(i + 1));
    EXPECT_EQ(nrt_collection_close(coll), NRT_OK);
}

TEST_F(RowBlockTest, ANoteStillOpenKeepsItsBlockFromTheNextBuild) {
    NRT_HANDLE coll = open(view);
    NRT_HANDLE kept = 0;
    ASSERT_EQ(nrt_note_open(db, docs[3], 0, &kept), NRT_OK); // reads from the build's rows
    ASSERT_EQ(nrt_collection_close(coll), NRT_OK);
    // These writes and the build after them would overwrite the rows that kept reads from if its
    // block were given out again. The kept note must still show the letters a while fresh opens
    // show z.
    for (NRT_NOTEID id : docs)
        set_text(id, std::string(300, 'z'));
    coll = open(view);
    char buf[512];
    uint16_t n = nrt_item_get_text(kept, "Text", buf, sizeof buf, nullptr);
    EXPECT_EQ(std::string(buf, n), std::string(300, 'a')) << "the open note is as it was opened";
    EXPECT_EQ(nrt_note_close(kept), NRT_OK);
    EXPECT_EQ(texts(), std::vector<std::string>(docs.size(), std::string(300, 'z')));
    EXPECT_EQ(nrt_collection_close(coll), NRT_OK);
}

TEST_F(RowBlockTest, ClosingTheDatabaseFreesTheBlocksItKept) {
    // Counts are compared with this starting value, not with zero. If a build needs n blocks, the
    // count goes from before to before + n and stays there through the close and the second open.
    // The update builds new rows while the old ones still exist, giving before + 2n; the second
    // update fills the set that was set aside, so the count stays.
    const uint32_t before = nrt_test_mapped_blocks();
    NRT_HANDLE coll = open(view);
    const uint32_t open_blocks = nrt_test_mapped_blocks();
    EXPECT_GT(open_blocks, before);
    ASSERT_EQ(nrt_collection_close(coll), NRT_OK);
    EXPECT_EQ(nrt_test_mapped_blocks(), open_blocks) << "kept for the next build";
    coll = open(view);
    EXPECT_EQ(nrt_test_mapped_blocks(), open_blocks) << "the next build fills them instead of new ones";
    ASSERT_EQ(nrt_collection_update(coll), NRT_OK);
    const uint32_t rebuilt = nrt_test_mapped_blocks();
    EXPECT_EQ(rebuilt, open_blocks + (open_blocks - before)) << "the earlier rows' blocks wait for the next";
    ASSERT_EQ(nrt_collection_update(coll), NRT_OK);
    EXPECT_EQ(nrt_test_mapped_blocks(), rebuilt);
    // The collection is still open here, so closing the database has to give back its blocks as
    // well as the spare ones, and ends its handle too.
    ASSERT_EQ(nrt_db_close(db), NRT_OK);
    EXPECT_EQ(nrt_test_mapped_blocks(), before);
    EXPECT_EQ(nrt_collection_close(coll), NRT_ERR_INVALID_HANDLE);
}

} // namespace

namespace {

// A view build reads the database file ahead in large chunks while it scans. These databases are
// larger than a chunk, and checkpointed, so that the scan reads its pages from the file itself; in
// WAL mode and in rollback-journal mode (true).
class ScanReadAheadTest : public CollectionTest, public ::testing::WithParamInterface<bool> {
  protected:
    // With at least 901 characters of text each, 600 documents hold over 540,000 bytes, well above
    // the 262,144 that the first test asks of the file.
    static constexpr int kDocs = 600;
    // The leading number makes every text different, so a row filled from the wrong page or
    // document is noticed. The fill letter tells the texts before and after the outside write
    // apart.
    static std::string text_of(int i, char fill) { return std::to_string(i) + std::string(900, fill); }
    void SetUp() override {
        CollectionTest::SetUp();
        for (int i = 0; i < kDocs; ++i) {
            char key[16];
            // Document 0 gets "00600" and document 599 gets "00001". The leading zeros make the
            // order of the texts that of the numbers.
            std::snprintf(key, sizeof key, "%05d", kDocs - i); // view order is the reverse of the ids
            docs.push_back(make_doc(db, {{"K", key}, {"Text", text_of(i, 'a')}}));
        }
        view = make_view(db, "K", {}, {"K", "Text"}, {"asc", ""});
        reopen();
    }
    // Closing the last connection moves every page into the file.
    void reopen() {
        ASSERT_EQ(nrt_db_close(db), NRT_OK);
        // Cleared so that a failure before the open below doesn't leave a closed handle in the
        // fixture. The journal mode is changed in between because SQLite can leave WAL mode only
        // when no other connection has the file open.
        db = 0;
        if (GetParam()) {
            sqlite3* raw = nullptr;
            ASSERT_EQ(sqlite3_open(dir.file("test.nsf").c_str(), &raw), SQLITE_OK);
            EXPECT_EQ(sqlite3_exec(raw, "PRAGMA journal_mode=DELETE", nullptr, nullptr, nullptr), SQLITE_OK);
            sqlite3_close(raw);
        }
        ASSERT_EQ(nrt_db_open("test.nsf", &db), NRT_OK);
    }
    // The rows of a fresh open of the view, checked against the documents' texts.
    void expect_rows(char fill) {
        NRT_HANDLE coll = 0;
        ASSERT_EQ(nrt_collection_open(db, db, view, 0, 0, &coll, nullptr), NRT_OK);
        std::vector<Row> rows = read_all(coll);
        ASSERT_EQ(rows.size(), static_cast<size_t>(kDocs));
        for (int i = 0; i < kDocs; ++i) {
            // Turns the reversed order back: document 0 is in the last row, 599, and document 599
            // is in row 0.
            const Row& r = rows[static_cast<size_t>(kDocs - 1 - i)];
            ASSERT_EQ(r.id, docs[static_cast<size_t>(i)]) << "row of document " << i;
            ASSERT_EQ(r.values.size(), 2u);
            EXPECT_EQ(r.values[1], text_value(text_of(i, fill))) << "document " << i;
            // The same text is checked a second time through a note open while the collection
            // exists, so both the column value and the kept row must be right.
            NRT_HANDLE note = 0;
            ASSERT_EQ(nrt_note_open(db, r.id, 0, &note), NRT_OK);
            std::vector<char> buf(1024);
            uint16_t n =
                nrt_item_get_text(note, "Text", buf.data(), static_cast<uint16_t>(buf.size()), nullptr);
            EXPECT_EQ(std::string(buf.data(), n), text_of(i, fill)) << "document " << i;
            EXPECT_EQ(nrt_note_close(note), NRT_OK);
        }
        EXPECT_EQ(nrt_collection_close(coll), NRT_OK);
    }
    std::vector<NRT_NOTEID> docs;
    NRT_NOTEID view = 0;
};

TEST_P(ScanReadAheadTest, EveryRowAsStoredInTheFile) {
    ASSERT_GT(fs::file_size(dir.file("test.nsf")), 4u << 20 >> 4) << "larger than one chunk";
    ASSERT_NO_FATAL_FAILURE(expect_rows('a'));
    // The first call closed its collection, so this one builds the rows again and must get the
    // same result.
    ASSERT_NO_FATAL_FAILURE(expect_rows('a'));
}

TEST_P(ScanReadAheadTest, ABuildAfterAnOutsideWriteReadsTheNewPages) {
    // Has the runtime read the old pages first, so that anything it kept from them would show up
    // as the letter a in the final check.
    ASSERT_NO_FATAL_FAILURE(expect_rows('a'));
    sqlite3* outside = nullptr;
    ASSERT_EQ(sqlite3_open(dir.file("test.nsf").c_str(), &outside), SQLITE_OK);
    sqlite3_busy_timeout(outside, 5000);
    // The same length, so every row stays on its page; the checkpoint writes the pages into the file.
    EXPECT_EQ(sqlite3_exec(outside, "UPDATE notes SET items=replace(items, 'aaaaaaaaaa', 'bbbbbbbbbb')",
                           nullptr, nullptr, nullptr),
              SQLITE_OK);
    // Needed in WAL mode, where the update would otherwise still lie in the log. In
    // rollback-journal mode there is no log to move, and SQLite accepts the statement without
    // doing anything.
    EXPECT_EQ(sqlite3_exec(outside, "PRAGMA wal_checkpoint(TRUNCATE)", nullptr, nullptr, nullptr), SQLITE_OK);
    sqlite3_close(outside);
    ASSERT_NO_FATAL_FAILURE(expect_rows('b'));
}

TEST_P(ScanReadAheadTest, ATruncatedFileIsRefusedNotRead) {
    // The file is cut only after the runtime has let go of it, so the damage is met by a fresh
    // open.
    ASSERT_EQ(nrt_db_close(db), NRT_OK);
    db = 0;
    const std::string path = dir.file("test.nsf");
    fs::resize_file(path, fs::file_size(path) / 2 + 1000); // ends inside a page
    // The damage may be noticed here or only when the view is built, and both are accepted. If the
    // open succeeds, the collection must fail: either the file is recognised as damaged, or the
    // view note, stored after all the documents, can't be found.
    NRT_STATUS s = nrt_db_open("test.nsf", &db);
    if (s != NRT_OK) {
        EXPECT_EQ(s, NRT_ERR_NOT_A_DATABASE);
        return;
    }
    NRT_HANDLE coll = 0;
    s = nrt_collection_open(db, db, view, 0, 0, &coll, nullptr);
    EXPECT_TRUE(s == NRT_ERR_NOT_A_DATABASE || s == NRT_ERR_INVALID_NOTEID) << status_text(s);
    // A refused build must not hand out a handle to the rows it managed to read.
    EXPECT_EQ(coll, 0u);
}

// Runs each of the three tests twice, with false and with true, and names the runs after the
// journal mode so that a failure shows which one it was.
INSTANTIATE_TEST_SUITE_P(Journal, ScanReadAheadTest, ::testing::Bool(),
                         [](const ::testing::TestParamInfo<bool>& param) {
                             return param.param ? "RollbackJournal" : "Wal";
                         });

} // namespace
