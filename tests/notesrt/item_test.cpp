// Items: typed reads and writes, texts and text lists, item blocks, scans and copies.
#include "support.h"

#include <functional>

using namespace nrt_test;

namespace {

// Gives each test a database and an empty, unsaved note. The helpers work on the member note, so a
// test that closes it has to put a valid handle back before using them again.
class ItemTest : public RuntimeTest {
  protected:
    void SetUp() override {
        RuntimeTest::SetUp();
        db = make_db();
        ASSERT_EQ(nrt_note_create(db, &note), NRT_OK);
    }
    // Reads an item as text and checks the buffer contract along the way. Eight "#" characters
    // stand behind the capacity and must be intact afterwards. The result is cut by the returned
    // length, not at a NUL, so zero bytes inside a text are kept. A missing item gives an empty
    // string.
    std::string text(const char* name, uint16_t cap = 512, uint32_t* full = nullptr) {
        std::string buf(cap + 8u, '#');
        uint16_t n = nrt_item_get_text(note, name, buf.data(), cap, full);
        EXPECT_LE(n, cap);
        EXPECT_EQ(buf.substr(cap), std::string(8, '#')) << "nothing may be written past the capacity";
        return buf.substr(0, n);
    }
    // Stores the note and opens it again, so reads see the stored form.
    void reload() {
        // The id is read between storing and closing, because the handle is gone after the close.
        // The member note then holds a new handle, and item handles taken before must not be used
        // any more. A failed assertion leaves only this helper, not the calling test.
        ASSERT_EQ(nrt_note_update(note, 0), NRT_OK);
        NRT_NOTEID id = 0;
        ASSERT_EQ(nrt_note_header_get(note, NRT_HEADER_NOTEID, &id), NRT_OK);
        ASSERT_EQ(nrt_note_close(note), NRT_OK);
        ASSERT_EQ(nrt_note_open(db, id, 0, &note), NRT_OK);
    }
    NRT_HANDLE db = 0;
    NRT_HANDLE note = 0;
};

// Builds a time from its parts. It returns a value, so the check has to be EXPECT, and the result
// starts out zeroed in case the call fails.
NRT_TIMEDATE td(int y, int mo, int d, int h, int mi, int s) {
    NRT_TIMEDATE t{};
    EXPECT_EQ(nrt_timedate_make(y, mo, d, h, mi, s, &t), NRT_OK);
    return t;
}

// One way of writing item "V", with the stored type and the text it should read back as. The text
// is a std::string so that an expected value can contain a zero byte.
struct TypedCase {
    const char* name;
    std::function<NRT_STATUS(NRT_HANDLE)> write;
    uint16_t type;
    std::string as_text;
};

// Combines the note fixture with the parameter, so each case of the list below starts on a fresh
// note.
class TypedItemTest : public ItemTest, public ::testing::WithParamInterface<TypedCase> {};

// The note holds "V" and "v" with another item between them. A write must replace both by a single
// item, set its summary flag although the old ones had none, and leave the item between alone. All
// checks run on the reloaded note.
TEST_P(TypedItemTest, WritesReplaceAndReadBackAsText) {
    ASSERT_EQ(nrt_item_append(note, 0, "V", 1, NRT_TYPE_TEXT, "old1", 4), NRT_OK);
    ASSERT_EQ(nrt_item_append(note, 0, "Other", 5, NRT_TYPE_TEXT, "o", 1), NRT_OK);
    ASSERT_EQ(nrt_item_append(note, 0, "v", 1, NRT_TYPE_TEXT, "old2", 4), NRT_OK);
    ASSERT_EQ(GetParam().write(note), NRT_OK);
    reload();
    uint16_t type = 0;
    NRT_HANDLE item = 0;
    ASSERT_EQ(nrt_item_info(note, "V", 1, &item, &type, nullptr, nullptr), NRT_OK);
    EXPECT_EQ(type, GetParam().type);
    // The output for the next item may be null, since just the status matters here.
    EXPECT_EQ(nrt_item_info_next(note, item, "V", 1, nullptr, nullptr, nullptr, nullptr),
              NRT_ERR_ITEM_NOT_FOUND)
        << "every item of the name was replaced by one";
    uint16_t flags = 0;
    ASSERT_EQ(nrt_item_query(item, nullptr, 0, nullptr, &flags, nullptr, nullptr, nullptr), NRT_OK);
    EXPECT_TRUE(flags & NRT_ITEM_SUMMARY);
    EXPECT_EQ(text("V"), GetParam().as_text);
    EXPECT_EQ(text("Other"), "o");
}

INSTANTIATE_TEST_SUITE_P(
    Notesrt, TypedItemTest,
    ::testing::Values(
        TypedCase{"Text",
                  [](NRT_HANDLE n) {
                      // The literal is split before the "e", which would otherwise be taken as one
                      // more hex digit of \x9f. The length 0xFFFF means that the text runs up to
                      // its NUL; the case after this one passes 5 instead and keeps the zero byte
                      // inside.
                      return nrt_item_set_text(n, "V",
                                               "Gr\xc3\xbc\xc3\x9f"
                                               "e",
                                               0xFFFF);
                  },
                  NRT_TYPE_TEXT,
                  "Gr\xc3\xbc\xc3\x9f"
                  "e"},
        TypedCase{"TextWithLength", [](NRT_HANDLE n) { return nrt_item_set_text(n, "V", "ab\0cd", 5); },
                  NRT_TYPE_TEXT, std::string("ab\0cd", 5)},
        TypedCase{"TextList",
                  [](NRT_HANDLE n) {
                      // Setting makes a list of one entry and appending adds the second. A failure
                      // of the first call is returned as it is, so the append cannot hide it. Read
                      // as text, the entries are joined with a semicolon.
                      NRT_STATUS s = nrt_item_set_text_list(n, "V", "CN=A/O=F", 0xFFFF);
                      return s ? s : nrt_item_append_text_list(n, "V", "CN=B/O=F", 0xFFFF, 1);
                  },
                  NRT_TYPE_TEXT_LIST, "CN=A/O=F;CN=B/O=F"},
        TypedCase{"Number",
                  [](NRT_HANDLE n) {
                      // The text form uses a decimal comma, so 2.5 reads as "2,5".
                      double v = 2.5;
                      return nrt_item_set_number(n, "V", &v);
                  },
                  NRT_TYPE_NUMBER, "2,5"},
        TypedCase{"NumberList",
                  [](NRT_HANDLE n) {
                      // Covers a whole number without decimals, a negative fraction that keeps its
                      // leading zero, and a value large enough to switch to exponent form.
                      double v[] = {1, -0.25, 1e21};
                      return nrt_item_set_number_list(n, "V", v, 3);
                  },
                  NRT_TYPE_NUMBER_RANGE, "1;-0,25;1e+21"},
        TypedCase{"Time",
                  [](NRT_HANDLE n) {
                      NRT_TIMEDATE when = td(2024, 3, 15, 10, 20, 30);
                      return nrt_item_set_time(n, "V", &when);
                  },
                  NRT_TYPE_TIME, "15.03.2024 10:20:30"},
        TypedCase{"DateOnly",
                  [](NRT_HANDLE n) {
                      // A value made from a date alone prints without any time of day, unlike the
                      // midnight value in the list case below, which prints 00:00:00.
                      NRT_TIMEDATE when{};
                      EXPECT_EQ(nrt_timedate_make_date(1999, 12, 31, &when), NRT_OK);
                      return nrt_item_set_time(n, "V", &when);
                  },
                  NRT_TYPE_TIME, "31.12.1999"},
        TypedCase{"TimeList",
                  [](NRT_HANDLE n) {
                      // The first entry is exactly midnight and must still show its time, since it
                      // was made from a full date and time.
                      NRT_TIMEDATE when[] = {td(2024, 1, 1, 0, 0, 0), td(2024, 1, 2, 23, 59, 59)};
                      return nrt_item_set_time_list(n, "V", when, 2);
                  },
                  NRT_TYPE_TIME_RANGE, "01.01.2024 00:00:00;02.01.2024 23:59:59"},
        TypedCase{"ErrorValue", [](NRT_HANDLE n) { return nrt_item_set_error(n, "V", NRT_ERR_BAD_NUMBER); },
                  NRT_TYPE_ERROR, ""}),
    [](const auto& p) { return std::string(p.param.name); });

TEST_F(ItemTest, TextIsCutAtTheCapacityOnACharacter) {
    ASSERT_EQ(nrt_item_set_text(note, "T", "a\xc3\xa4\xc3\xa4", 0xFFFF), NRT_OK); // a ä ä: 5 bytes
    uint32_t full = 0;
    // Four bytes would take "a", one whole "ä" and the first byte of the next. The cut goes back
    // to 3 bytes so that the result stays valid UTF-8.
    EXPECT_EQ(text("T", 4, &full), "a\xc3\xa4") << "half an ä is not written";
    EXPECT_EQ(full, 5u);
    // With no capacity nothing is written, yet the full length is still told, so a caller can ask
    // for the size first.
    EXPECT_EQ(text("T", 0, &full), "");
    EXPECT_EQ(full, 5u);
    EXPECT_EQ(text("Missing", 10, &full), "");
    // The earlier 5 must be overwritten: a missing item reports length 0 rather than leaving the
    // old value standing.
    EXPECT_EQ(full, 0u);
    ASSERT_EQ(nrt_item_set_text_list(note, "L", "eins", 0xFFFF), NRT_OK);
    ASSERT_EQ(nrt_item_append_text_list(note, "L", "zwei", 0xFFFF, 1), NRT_OK);
    // A list is cut as its joined text, here inside the second entry. The full length is 4 + 1 + 4
    // = 9, the separator included.
    EXPECT_EQ(text("L", 7, &full), "eins;zw");
    EXPECT_EQ(full, 9u);
}

TEST_F(ItemTest, ValuesPastSixtyFourKilobytesAreRefused) {
    std::string big(70000, 'x');
    EXPECT_EQ(nrt_item_set_text(note, "T", big.c_str(), 0xFFFF), NRT_ERR_VALUE_TOO_LARGE);
    EXPECT_EQ(text("T"), "") << "nothing was written";
    std::string half(40000, 'y');
    ASSERT_EQ(nrt_item_set_text_list(note, "L", half.c_str(), 0xFFFF), NRT_OK);
    // Each half of 40000 bytes fits alone, but together they would pass the limit. The refusal has
    // to come before the list is touched, as the count below shows.
    EXPECT_EQ(nrt_item_append_text_list(note, "L", half.c_str(), 0xFFFF, 1), NRT_ERR_VALUE_TOO_LARGE);
    EXPECT_EQ(nrt_item_get_text_list_count(note, "L"), 1) << "the list is unchanged";
    EXPECT_EQ(nrt_item_append(note, 0, "A", 1, NRT_TYPE_TEXT, big.data(), 65534), NRT_ERR_VALUE_TOO_LARGE);
    // The limit includes the two-byte type: 65533 + 2 = 65535 is the largest value that fits, and
    // one byte more is refused above.
    EXPECT_EQ(nrt_item_append(note, 0, "A", 1, NRT_TYPE_TEXT, big.data(), 65533), NRT_OK);
}

// Builds a list step by step and follows the count: "a" and "b" make 2, a repeated "a" is dropped,
// "A" makes 3 and an "a" with duplicates allowed makes 4. The second half covers items that are
// not lists.
TEST_F(ItemTest, TextListEntriesCountsAndDuplicates) {
    EXPECT_EQ(nrt_item_get_text_list_count(note, "L"), 0);
    ASSERT_EQ(nrt_item_append_text_list(note, "L", "a", 0xFFFF, 0), NRT_OK) << "creates the item";
    ASSERT_EQ(nrt_item_append_text_list(note, "L", "b", 0xFFFF, 0), NRT_OK);
    // A suppressed duplicate still reports success, so callers cannot tell from the status whether
    // an entry was added; the count tells.
    ASSERT_EQ(nrt_item_append_text_list(note, "L", "a", 0xFFFF, 0), NRT_OK);
    EXPECT_EQ(nrt_item_get_text_list_count(note, "L"), 2) << "no duplicate without allow_duplicates";
    ASSERT_EQ(nrt_item_append_text_list(note, "L", "A", 0xFFFF, 0), NRT_OK);
    EXPECT_EQ(nrt_item_get_text_list_count(note, "L"), 3) << "entries compare with regard to case";
    ASSERT_EQ(nrt_item_append_text_list(note, "L", "a", 0xFFFF, 1), NRT_OK);
    EXPECT_EQ(nrt_item_get_text_list_count(note, "L"), 4);
    reload();
    char buf[8];
    uint16_t len = 0;
    // Entries count from 0, so index 1 is "b" and the last valid index of the four is 3. The
    // function returns 1 for found and 0 for not found, not a status.
    ASSERT_EQ(nrt_item_get_text_list_entry(note, "L", 1, buf, sizeof buf, &len), 1);
    EXPECT_STREQ(buf, "b");
    EXPECT_EQ(len, 1);
    EXPECT_EQ(nrt_item_get_text_list_entry(note, "L", 4, buf, sizeof buf, &len), 0) << "past the end";
    EXPECT_EQ(nrt_item_get_text_list_entry(note, "Nope", 0, buf, sizeof buf, &len), 0);

    ASSERT_EQ(nrt_item_set_text(note, "T", "plain", 0xFFFF), NRT_OK);
    EXPECT_EQ(nrt_item_get_text_list_count(note, "T"), 1);
    // The capacity of 4 includes the NUL here, unlike the read of a whole item as text, where the
    // capacity counts text bytes alone.
    ASSERT_EQ(nrt_item_get_text_list_entry(note, "T", 0, buf, 4, &len), 1);
    EXPECT_STREQ(buf, "pla") << "cut to cap-1 and NUL-terminated";
    ASSERT_EQ(nrt_item_append_text_list(note, "T", "more", 0xFFFF, 1), NRT_OK);
    EXPECT_EQ(text("T"), "plain;more") << "a text item becomes a list";
    double one = 1;
    ASSERT_EQ(nrt_item_set_number(note, "N", &one), NRT_OK);
    // Only text can grow into a list. A number is refused, and the check after it makes sure that
    // the refused call did not convert or empty the item.
    EXPECT_EQ(nrt_item_append_text_list(note, "N", "x", 0xFFFF, 1), NRT_ERR_INVALID_ARGUMENT);
    EXPECT_EQ(text("N"), "1");
}

// Reading a single number or time from a list gives its first entry. These functions return 1 or
// 0, and a value of another type is not converted: the text "12" does not read as the number 12.
TEST_F(ItemTest, TypedReadsTakeTheFirstEntryOfAList) {
    double nums[] = {7.5, 8};
    NRT_TIMEDATE times[] = {td(2020, 2, 29, 12, 0, 0), td(2021, 1, 1, 0, 0, 0)};
    ASSERT_EQ(nrt_item_set_number_list(note, "N", nums, 2), NRT_OK);
    ASSERT_EQ(nrt_item_set_time_list(note, "D", times, 2), NRT_OK);
    ASSERT_EQ(nrt_item_set_text(note, "T", "12", 0xFFFF), NRT_OK);
    reload();
    double n = 0;
    NRT_TIMEDATE t{};
    EXPECT_EQ(nrt_item_get_number(note, "N", &n), 1);
    EXPECT_EQ(n, 7.5);
    EXPECT_EQ(nrt_item_get_time(note, "D", &t), 1);
    EXPECT_EQ(nrt_timedate_compare(&t, &times[0]), 0);
    EXPECT_EQ(nrt_item_get_number(note, "T", &n), 0) << "a text is no number";
    EXPECT_EQ(nrt_item_get_time(note, "N", &t), 0);
    EXPECT_EQ(nrt_item_get_number(note, "Missing", &n), 0);
    // A list of no entries can be stored, but it has no first entry to read, so the result is the
    // same as for a missing item.
    ASSERT_EQ(nrt_item_set_number_list(note, "Empty", nums, 0), NRT_OK);
    EXPECT_EQ(nrt_item_get_number(note, "Empty", &n), 0);
}

// Uses item handles on a stored note: find the first of a name, step to the next, query it, and
// delete by handle and by name. Names match without regard to case, while the spelling "body" of
// the second item is kept.
TEST_F(ItemTest, ItemBlocksWalkItemsOfOneName) {
    ASSERT_EQ(nrt_item_append(note, NRT_ITEM_SUMMARY, "Form", 4, NRT_TYPE_TEXT, "Vorgang", 7), NRT_OK);
    ASSERT_EQ(nrt_item_append(note, 0, "Body", 4, NRT_TYPE_TEXT, "eins", 4), NRT_OK);
    ASSERT_EQ(nrt_item_append(note, NRT_ITEM_NAMES, "body", 4, NRT_TYPE_TEXT, "zwei", 4), NRT_OK);
    reload();
    NRT_HANDLE first = 0, second = 0, value = 0;
    uint16_t type = 0;
    uint32_t len = 0;
    ASSERT_EQ(nrt_item_info(note, "BODY", 4, &first, &type, &value, &len), NRT_OK);
    // Two bytes of type and four of "eins" make 6.
    EXPECT_EQ(len, 6u) << "the length counts the type";
    ASSERT_EQ(nrt_item_info_next(note, first, "Body", 4, &second, nullptr, nullptr, nullptr), NRT_OK);
    // Three bytes hold "bo" and a NUL. The name length still reports all 4 characters, so a caller
    // can see that the name was cut.
    char name[3];
    uint16_t name_len = 0, flags = 0;
    ASSERT_EQ(nrt_item_query(second, name, sizeof name, &name_len, &flags, &type, &value, &len), NRT_OK);
    EXPECT_STREQ(name, "bo") << "the name is cut to the buffer";
    EXPECT_EQ(name_len, 4);
    EXPECT_EQ(flags, NRT_ITEM_NAMES);
    const auto* p = static_cast<const char*>(nrt_mem_lock(value));
    // The text starts behind the two-byte type, and the length counts that type too, so 2 is taken
    // off both.
    EXPECT_EQ(std::string(p + 2, len - 2), "zwei");
    nrt_mem_unlock(value);
    EXPECT_EQ(nrt_item_info_next(note, second, "Body", 4, nullptr, nullptr, nullptr, nullptr),
              NRT_ERR_ITEM_NOT_FOUND);
    EXPECT_EQ(nrt_item_info(note, "Nope", 4, nullptr, nullptr, nullptr, nullptr), NRT_ERR_ITEM_NOT_FOUND);

    // Deleting the first item by its handle must leave the second in place, which the read by name
    // then finds as the first of its name.
    ASSERT_EQ(nrt_item_delete_by_block(note, first), NRT_OK);
    EXPECT_EQ(nrt_item_query(first, name, sizeof name, nullptr, nullptr, nullptr, nullptr, nullptr),
              NRT_ERR_INVALID_HANDLE)
        << "a deleted item's block is stale";
    EXPECT_EQ(text("Body"), "zwei");
    ASSERT_EQ(nrt_item_delete(note, "BODY", 4), NRT_OK);
    EXPECT_EQ(nrt_item_delete(note, "Body", 4), NRT_ERR_ITEM_NOT_FOUND);
    // The value handle taken from the second item goes with the item, so locking it now gives null
    // instead of old bytes.
    EXPECT_EQ(nrt_mem_lock(value), nullptr);

    NRT_HANDLE other = 0;
    ASSERT_EQ(nrt_note_create(db, &other), NRT_OK);
    ASSERT_EQ(nrt_item_delete_by_block(other, second), NRT_ERR_INVALID_HANDLE) << "an item of another note";
}

TEST_F(ItemTest, AppendChecksValueFormats) {
    // Both lengths together ask for 1 + 5 = 6 characters, and a single one follows. Storing this
    // would let later reads run past the value.
    const uint8_t bad_list[] = {2, 0, 1, 0, 5, 0, 'a'}; // two entries claimed, lengths past the end
    EXPECT_EQ(nrt_item_append(note, 0, "L", 1, NRT_TYPE_TEXT_LIST, bad_list, sizeof bad_list),
              NRT_ERR_INVALID_ARGUMENT);
    // All lengths stand before the characters, which follow without separators. Entry 1 starts at
    // 2 + 2 * 2 + 1 = 7, behind the count, the two lengths and the "a".
    const uint8_t good_list[] = {2, 0, 1, 0, 2, 0, 'a', 'b', 'c'};
    EXPECT_EQ(nrt_item_append(note, 0, "L", 1, NRT_TYPE_TEXT_LIST, good_list, sizeof good_list), NRT_OK);
    EXPECT_EQ(text("L"), "a;bc");
    const char* entry = nullptr;
    uint16_t entry_len = 0;
    ASSERT_EQ(nrt_text_list_entry(good_list, 1, &entry, &entry_len), NRT_OK);
    EXPECT_EQ(std::string(entry, entry_len), "bc");
    // The list has two entries, so index 2 is the first one out of range.
    EXPECT_EQ(nrt_text_list_entry(good_list, 2, &entry, &entry_len), NRT_ERR_INVALID_ARGUMENT);
    double d = 1;
    // A number has to be exactly a double of 8 bytes; 4 are refused instead of being filled up.
    EXPECT_EQ(nrt_item_append(note, 0, "N", 1, NRT_TYPE_NUMBER, &d, 4), NRT_ERR_INVALID_ARGUMENT);
    EXPECT_EQ(nrt_item_append(note, 0, "", 0, NRT_TYPE_TEXT, "x", 1), NRT_ERR_INVALID_ARGUMENT)
        << "no empty name";
    const uint8_t ref[18] = {1, 0};
    EXPECT_EQ(nrt_item_append(note, NRT_ITEM_SUMMARY, "$REF", 4, NRT_TYPE_NOTEREF_LIST, ref, 18), NRT_OK);
    // These bytes form no rich-text record, yet they are accepted, so an append does not vouch for
    // the content of such an item.
    const uint8_t rich[] = {1, 2, 3};
    EXPECT_EQ(nrt_item_append(note, 0, "Body", 4, NRT_TYPE_RICH_TEXT, rich, 3), NRT_OK)
        << "opaque types pass";
    EXPECT_EQ(text("Body"), "") << "other types read as empty text";
}

// Keeps copies of what the scan callback is given, so that the checks after the scan do not depend
// on the pointers it was passed.
struct Scanned {
    std::string name;
    uint16_t type;
    uint32_t len;
};

// Three callbacks try the ways a scan can go: to the end in stored order, stopped by a status of
// the callback's own, and cut off because the callback closed the note.
TEST_F(ItemTest, ScanGivesItemsInOrderAndStopsOnRequest) {
    ASSERT_EQ(nrt_item_set_text(note, "Subject", "s", 0xFFFF), NRT_OK);
    double one = 1;
    ASSERT_EQ(nrt_item_set_number(note, "Count", &one), NRT_OK);
    ASSERT_EQ(nrt_item_set_text_list(note, "Names", "n", 0xFFFF), NRT_OK);
    reload();
    std::vector<Scanned> seen;
    auto collect = [](void* p, const char* name, uint16_t name_len, uint16_t, uint16_t type,
                      const void* value, uint32_t len) -> NRT_STATUS {
        EXPECT_EQ(get16(static_cast<const uint8_t*>(value)), type) << "the value starts with its type";
        static_cast<std::vector<Scanned>*>(p)->push_back({std::string(name, name_len), type, len});
        return NRT_OK;
    };
    ASSERT_EQ(nrt_item_scan(note, collect, &seen), NRT_OK);
    ASSERT_EQ(seen.size(), 3u);
    EXPECT_EQ(seen[0].name, "Subject");
    EXPECT_EQ(seen[1].type, NRT_TYPE_NUMBER);
    // Two bytes of type and eight of the double, so the length given to the callback counts the
    // type as well.
    EXPECT_EQ(seen[1].len, 10u);
    EXPECT_EQ(seen[2].name, "Names");
    auto stop = [](void* p, const char*, uint16_t, uint16_t, uint16_t, const void*, uint32_t) -> NRT_STATUS {
        ++*static_cast<int*>(p);
        return 77;
    };
    int calls = 0;
    EXPECT_EQ(nrt_item_scan(note, stop, &calls), 77);
    // The scan ends after the first of three items and passes on 77 unchanged.
    EXPECT_EQ(calls, 1);
    // The callback returns the status of the close. That close succeeds, so the invalid handle
    // reported below must come from the scan noticing that its note is gone, not from the
    // callback.
    auto closer = [](void* p, const char*, uint16_t, uint16_t, uint16_t, const void*,
                     uint32_t) -> NRT_STATUS { return nrt_note_close(*static_cast<NRT_HANDLE*>(p)); };
    EXPECT_EQ(nrt_item_scan(note, closer, &note), NRT_ERR_INVALID_HANDLE)
        << "a note closed in the callback ends it";
    // The closer used up the member note, so the fixture gets a valid one again.
    ASSERT_EQ(nrt_note_create(db, &note), NRT_OK);
}

// The destination already has two items that differ from the copied name in case at most. The copy
// must replace both by one and bring the value over with its list type, not add a third item.
TEST_F(ItemTest, CopyReplacesItemsOfThatNameInAnotherNote) {
    ASSERT_EQ(nrt_item_set_text_list(note, "Bearbeiter", "CN=A/O=F", 0xFFFF), NRT_OK);
    NRT_HANDLE dst = 0;
    ASSERT_EQ(nrt_note_create(db, &dst), NRT_OK);
    ASSERT_EQ(nrt_item_append(dst, 0, "bearbeiter", 10, NRT_TYPE_TEXT, "x", 1), NRT_OK);
    ASSERT_EQ(nrt_item_append(dst, 0, "Bearbeiter", 10, NRT_TYPE_TEXT, "y", 1), NRT_OK);
    NRT_HANDLE item = 0;
    // The copy is made from an item handle, which belongs to the source note. That is why closing
    // the source makes the same handle invalid for the second copy.
    ASSERT_EQ(nrt_item_info(note, "Bearbeiter", 10, &item, nullptr, nullptr, nullptr), NRT_OK);
    ASSERT_EQ(nrt_item_copy(dst, item), NRT_OK);
    char buf[64];
    uint16_t n = nrt_item_get_text(dst, "Bearbeiter", buf, sizeof buf, nullptr);
    EXPECT_EQ(std::string(buf, n), "CN=A/O=F");
    EXPECT_EQ(nrt_item_get_text_list_count(dst, "Bearbeiter"), 1);
    NRT_HANDLE first = 0;
    ASSERT_EQ(nrt_item_info(dst, "Bearbeiter", 10, &first, nullptr, nullptr, nullptr), NRT_OK);
    EXPECT_EQ(nrt_item_info_next(dst, first, "Bearbeiter", 10, nullptr, nullptr, nullptr, nullptr),
              NRT_ERR_ITEM_NOT_FOUND);
    ASSERT_EQ(nrt_note_close(note), NRT_OK);
    EXPECT_EQ(nrt_item_copy(dst, item), NRT_ERR_INVALID_HANDLE) << "the source note is closed";
    // Replaces the closed member note by a live one, so the fixture ends as it began.
    ASSERT_EQ(nrt_note_create(db, &note), NRT_OK);
}

TEST_F(ItemTest, NamesMatchWithoutRegardToCase) {
    ASSERT_EQ(nrt_item_set_text(note, "FORM", "Vorgang", 0xFFFF), NRT_OK);
    // The name begins with a capital "Ä" and is read back with a small one, so matching has to
    // fold letters beyond ASCII too.
    ASSERT_EQ(nrt_item_set_text(note, "\xc3\x84nderung", "ja", 0xFFFF), NRT_OK);
    reload();
    EXPECT_EQ(text("Form"), "Vorgang");
    EXPECT_EQ(text("\xc3\xa4NDERUNG"), "ja");
    // Setting "form" must find the stored "FORM" and replace it. A comparison by exact bytes would
    // leave two items, which the last check rules out.
    ASSERT_EQ(nrt_item_set_text(note, "form", "Neu", 0xFFFF), NRT_OK);
    NRT_HANDLE first = 0;
    ASSERT_EQ(nrt_item_info(note, "Form", 4, &first, nullptr, nullptr, nullptr), NRT_OK);
    EXPECT_EQ(nrt_item_info_next(note, first, "Form", 4, nullptr, nullptr, nullptr, nullptr),
              NRT_ERR_ITEM_NOT_FOUND);
}

// A stored note is read by name without taking its items apart; the first change, or the first item
// block, must then act on every stored item, in its order, and later reads must see the change.
struct ChangeCase {
    const char* name;
    // Applied to a stored note that has just been read by name. It returns the status of its last
    // call, which the test requires to be OK.
    std::function<NRT_STATUS(NRT_HANDLE)> change;
    std::string b_text;             // "B" read as text afterwards
    std::vector<std::string> names; // all items afterwards, in order
};

TEST_F(ItemTest, ChangesAfterReadsByNameOfAStoredNote) {
    // Fetches the handle of the second item named B, so the case that uses it asks for item blocks
    // before it changes anything.
    auto second_b = [](NRT_HANDLE n) {
        NRT_HANDLE first = 0, second = 0;
        EXPECT_EQ(nrt_item_info(n, "B", 1, &first, nullptr, nullptr, nullptr), NRT_OK);
        EXPECT_EQ(nrt_item_info_next(n, first, "B", 1, &second, nullptr, nullptr, nullptr), NRT_OK);
        return second;
    };
    // Each case starts from A, B with the list x and y, b with "b2", and C with a number. Setting
    // replaces both items of the name at the first one's place and takes over the new spelling,
    // whereas deleting by name removes just the first, so "b2" then shows. An appended item goes
    // to the end, and a read still finds the older one.
    const ChangeCase cases[] = {
        {"SetReplacesBothWhereTheFirstStood",
         [](NRT_HANDLE n) { return nrt_item_set_text(n, "b", "neu", 0xFFFF); },
         "neu",
         {"A", "b", "C"}},
        {"DeleteTakesTheFirst",
         [](NRT_HANDLE n) { return nrt_item_delete(n, "B", 1); },
         "b2",
         {"A", "b", "C"}},
        {"AppendGoesLast",
         [](NRT_HANDLE n) { return nrt_item_append(n, 0, "B", 1, NRT_TYPE_TEXT, "z", 1); },
         "x;y",
         {"A", "B", "b", "C", "B"}},
        {"AppendToTheListChangesOnlyIt",
         [](NRT_HANDLE n) { return nrt_item_append_text_list(n, "B", "z", 0xFFFF, 1); },
         "x;y;z",
         {"A", "B", "b", "C"}},
        {"DeleteByBlock",
         [&](NRT_HANDLE n) { return nrt_item_delete_by_block(n, second_b(n)); },
         "x;y",
         {"A", "B", "C"}},
    };
    // Lists the item names in scan order, with the spelling they are stored under, so a moved or
    // renamed item shows as well as a lost one.
    auto names = [](NRT_HANDLE n) {
        std::vector<std::string> out;
        auto collect = [](void* p, const char* name, uint16_t len, uint16_t, uint16_t, const void*,
                          uint32_t) -> NRT_STATUS {
            static_cast<std::vector<std::string>*>(p)->emplace_back(name, len);
            return NRT_OK;
        };
        EXPECT_EQ(nrt_item_scan(n, collect, &out), NRT_OK);
        return out;
    };
    for (const ChangeCase& c : cases) {
        SCOPED_TRACE(c.name);
        // Each pass replaces the note left by SetUp or by the pass before, so that no case sees
        // the changes of another.
        ASSERT_EQ(nrt_note_close(note), NRT_OK);
        ASSERT_EQ(nrt_note_create(db, &note), NRT_OK);
        ASSERT_EQ(nrt_item_set_text(note, "A", "a1", 0xFFFF), NRT_OK);
        ASSERT_EQ(nrt_item_set_text_list(note, "B", "x", 0xFFFF), NRT_OK);
        ASSERT_EQ(nrt_item_append_text_list(note, "B", "y", 0xFFFF, 1), NRT_OK);
        ASSERT_EQ(nrt_item_append(note, 0, "b", 1, NRT_TYPE_TEXT, "b2", 2), NRT_OK);
        double c25 = 2.5;
        ASSERT_EQ(nrt_item_set_number(note, "C", &c25), NRT_OK);
        reload();
        // These reads have to come before the change. They put the note into the state under test,
        // where it was read by name and no item block was handed out yet. Asking for "b" finds
        // "B", the first of the two.
        EXPECT_EQ(text("b"), "x;y");
        EXPECT_EQ(text("C"), "2,5");
        EXPECT_EQ(nrt_item_get_text_list_count(note, "B"), 2);
        uint16_t type = 0;
        uint32_t len = 0;
        // With all handle outputs null, just the type and length are told, so this lookup still
        // takes no item block.
        ASSERT_EQ(nrt_item_info(note, "b", 1, nullptr, &type, nullptr, &len), NRT_OK) << "no handles asked";
        EXPECT_EQ(type, NRT_TYPE_TEXT_LIST);
        EXPECT_EQ(len, 10u) << "type, count, two lengths, two bytes";
        ASSERT_EQ(c.change(note), NRT_OK);
        EXPECT_EQ(text("B"), c.b_text);
        EXPECT_EQ(text("A"), "a1");
        EXPECT_EQ(names(note), c.names);
        // Everything is checked twice: first on the changed note in memory, then on the note as it
        // was written and opened again.
        reload();
        EXPECT_EQ(text("B"), c.b_text) << "as stored";
        EXPECT_EQ(names(note), c.names) << "as stored";
    }
}

// A read by name remembers the item it found; a change of the note under the very same name must
// show, and a note opened afresh must not see what another one found.
TEST_F(ItemTest, ReadsOfTheSameNameSeeChangesOfTheNote) {
    // Three changes to the first item named B: replaced together with the second, deleted so that
    // the second takes its place, and extended. The two arrays below give the text and length
    // after each, under the same index.
    const std::function<NRT_STATUS(NRT_HANDLE)> changes[] = {
        [](NRT_HANDLE n) { return nrt_item_set_text(n, "B", "neu", 0xFFFF); },
        [](NRT_HANDLE n) { return nrt_item_delete(n, "B", 1); },
        [](NRT_HANDLE n) { return nrt_item_append_text_list(n, "B", "z", 0xFFFF, 1); },
    };
    const char* expected[] = {"neu", "b2", "x;z"};
    // "neu" takes 2 + 3 bytes and "b2" takes 2 + 2. The list x and z takes 2 for the type, 2 for
    // the count, 4 for two lengths and 2 for the characters.
    const uint32_t lengths[] = {5, 4, 10}; // with the type; a list also counts its entries and lengths
    for (size_t i = 0; i < std::size(changes); ++i) {
        SCOPED_TRACE(expected[i]);
        ASSERT_EQ(nrt_note_close(note), NRT_OK);
        ASSERT_EQ(nrt_note_create(db, &note), NRT_OK);
        ASSERT_EQ(nrt_item_set_text_list(note, "B", "x", 0xFFFF), NRT_OK);
        ASSERT_EQ(nrt_item_append(note, 0, "b", 1, NRT_TYPE_TEXT, "b2", 2), NRT_OK);
        reload();
        uint32_t len = 0;
        ASSERT_EQ(nrt_item_info(note, "B", 1, nullptr, nullptr, nullptr, &len), NRT_OK);
        // A list with the single entry "x": 2 for the type, 2 for the count, 2 for the length and
        // 1 for the character.
        EXPECT_EQ(len, 7u);
        EXPECT_EQ(text("B"), "x");
        ASSERT_EQ(changes[i](note), NRT_OK);
        // The same name was looked up twice just before the change, so a remembered item that was
        // not dropped would show here as the old "x", and as the old length below.
        EXPECT_EQ(text("B"), expected[i]);
        ASSERT_EQ(nrt_item_info(note, "B", 1, nullptr, nullptr, nullptr, &len), NRT_OK);
        EXPECT_EQ(len, lengths[i]);
    }
    // Goes on with the note of the last pass, which holds the list x and z and behind it "b2".
    // Deleting twice by the same name must uncover the second item and then nothing, with a read
    // by name between the two deletions.
    reload();
    EXPECT_EQ(text("B"), "x;z");
    ASSERT_EQ(nrt_item_delete(note, "B", 1), NRT_OK);
    EXPECT_EQ(nrt_item_info(note, "B", 1, nullptr, nullptr, nullptr, nullptr), NRT_OK) << "the second";
    EXPECT_EQ(text("B"), "b2");
    ASSERT_EQ(nrt_item_delete(note, "B", 1), NRT_OK);
    EXPECT_EQ(nrt_item_info(note, "B", 1, nullptr, nullptr, nullptr, nullptr), NRT_ERR_ITEM_NOT_FOUND);
    EXPECT_EQ(text("B"), "");
}

} // namespace
