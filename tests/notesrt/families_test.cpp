// Objects, rich-text records and compositions, compiled formulas: the runtime's side of attachments,
// rich text and formulas, with their refusals.
#include "support.h"

#include <sqlite3.h>

#include <map>

using namespace nrt_test;

namespace {

// Gives each test a new database f.nsf, already open as db_. Both steps are assertions, so if
// creating or opening fails the test body is not run on a dead handle.
class FamiliesTest : public RuntimeTest {
  protected:
    void SetUp() override {
        // The base fixture has to be set up before the first runtime call is made here.
        RuntimeTest::SetUp();
        ASSERT_EQ(nrt_db_create("f.nsf", 0xFF01, 0), NRT_OK);
        ASSERT_EQ(nrt_db_open("f.nsf", &db_), NRT_OK);
    }
    // Tests may close the database and open it again into this same member, as the object test
    // does to read from the stored file.
    NRT_HANDLE db_ = 0;
};

// Copies a memory block into a string and gives the block up: it is unlocked and freed here, so
// the caller must own the handle and must not use it again. The length comes from the block's size
// and not from a terminator, so zero bytes inside the value survive.
std::string block_bytes(NRT_HANDLE h) {
    const auto* p = static_cast<const char*>(nrt_mem_lock(h));
    std::string out(p, nrt_mem_size(h));
    nrt_mem_unlock(h);
    nrt_mem_free(h);
    return out;
}

// Follows one object of 10 bytes through its life: two adjoining writes, a reopening, a partial
// read and the release. Ranges are offset plus length against the size fixed at allocation, and an
// unknown id is told apart from a bad range.
TEST_F(FamiliesTest, ObjectsAreWrittenAndReadInPiecesAndStayInTheFile) {
    uint32_t id = 0;
    uint32_t size = 0;
    NRT_HANDLE piece = 0;
    // A database without any object yet knows none.
    EXPECT_EQ(nrt_object_size(db_, 1, &size), NRT_ERR_OBJECT_NOT_FOUND);
    ASSERT_EQ(nrt_object_alloc(db_, 10, NRT_OBJECT_CLASS_FILE, 0, &id), NRT_OK);
    ASSERT_EQ(nrt_object_write(db_, id, 0, "01234", 5), NRT_OK);
    ASSERT_EQ(nrt_object_write(db_, id, 5, "56789", 5), NRT_OK);
    // 8 + 3 = 11 passes the 10 allocated bytes. The write is refused rather than growing the
    // object, and the size of 10 read after the reopening confirms that.
    EXPECT_EQ(nrt_object_write(db_, id, 8, "xyz", 3), NRT_ERR_OBJECT_RANGE);
    // Closing and opening again makes the reads below depend on what reached the file, not on
    // anything held for the old handle.
    ASSERT_EQ(nrt_db_close(db_), NRT_OK);
    ASSERT_EQ(nrt_db_open("f.nsf", &db_), NRT_OK);
    ASSERT_EQ(nrt_object_size(db_, id, &size), NRT_OK);
    EXPECT_EQ(size, 10u);
    // Four bytes from offset 3 span the seam between the two writes at offset 5, so the pieces
    // must have been joined without a gap.
    ASSERT_EQ(nrt_object_read(db_, id, 3, 4, &piece), NRT_OK);
    EXPECT_EQ(block_bytes(piece), "3456");
    EXPECT_EQ(nrt_object_read(db_, id, 8, 3, &piece), NRT_ERR_OBJECT_RANGE);
    // The variable still held the handle that block_bytes freed, so a zero here proves that a
    // failed read clears its output.
    EXPECT_EQ(piece, 0u);
    EXPECT_EQ(nrt_object_free(db_, id), NRT_OK);
    // The first release removes the id, so a second one finds nothing and reports that instead of
    // succeeding twice.
    EXPECT_EQ(nrt_object_free(db_, id), NRT_ERR_OBJECT_NOT_FOUND);
    // Even a read of no bytes needs an existing object, and id 0 names none.
    EXPECT_EQ(nrt_object_read(db_, 0, 0, 0, &piece), NRT_ERR_OBJECT_NOT_FOUND);
    EXPECT_EQ(nrt_object_alloc(0, 1, 1, 0, &id), NRT_ERR_INVALID_HANDLE);
}

TEST_F(FamiliesTest, AttachmentOfAMissingOrUnreadableFileIsRefused) {
    NRT_HANDLE note = 0;
    ASSERT_EQ(nrt_note_create(db_, &note), NRT_OK);
    // The two refusals differ: a path that does not exist is not found, while a directory exists
    // but cannot be read as a file.
    EXPECT_EQ(nrt_attach_file(note, "$FILE", 5, dir.file("none.txt").c_str(), nullptr, 0),
              NRT_ERR_FILE_NOT_FOUND);
    EXPECT_EQ(nrt_attach_file(note, "$FILE", 5, dir.path().c_str(), nullptr, 0), NRT_ERR_FILE_READ);
    // Neither failed call may leave a half-made attachment item on the note.
    EXPECT_EQ(nrt_item_info(note, "$FILE", 5, nullptr, nullptr, nullptr, nullptr), NRT_ERR_ITEM_NOT_FOUND);
    // Extracting a text item is no extract.
    ASSERT_EQ(nrt_item_set_text(note, "T", "x", 0xFFFF), NRT_OK);
    NRT_HANDLE item = 0;
    ASSERT_EQ(nrt_item_info(note, "T", 1, &item, nullptr, nullptr, nullptr), NRT_OK);
    // The item's type is checked before the target is touched, which is why no file named out may
    // exist at the end.
    EXPECT_EQ(nrt_attachment_extract(note, item, dir.file("out").c_str(), nullptr), NRT_ERR_NOT_A_FILE);
    EXPECT_EQ(nrt_attachment_delete(note, item), NRT_ERR_NOT_A_FILE);
    EXPECT_FALSE(fs::exists(dir.file("out")));
}

// The counter stays at zero through three damaged buffers, even where the first record is sound.
// The whole buffer must therefore be checked before the first callback, and a caller never acts on
// half of a damaged value.
TEST_F(FamiliesTest, DamagedRecordsStopTheWalkBeforeAnyCallback) {
    int calls = 0;
    // The lambda captures nothing so that it converts to a plain function pointer; the counter
    // travels through the context argument instead.
    const auto count = [](const void*, uint16_t, uint32_t, void* c) -> NRT_STATUS {
        ++*static_cast<int*>(c);
        return NRT_OK;
    };
    // A text record, then one whose length runs past the end.
    const char damaged[] = "\x82\xFF\x07\x00\x00\x00o\x00\x82\xFF\x40\x00xy";
    // The first record says 7 bytes and is padded to 8. The second starts at offset 8 and claims
    // 0x40 = 64 bytes where 6 are left. One is subtracted from sizeof because the literal adds a
    // NUL that is not part of the data.
    EXPECT_EQ(nrt_richtext_enumerate(damaged, sizeof damaged - 1, count, &calls), NRT_ERR_BAD_RICHTEXT);
    EXPECT_EQ(calls, 0);
    // After a complete 4-byte record a single byte remains, too little for another record header.
    const char shortHeader[] = "\x81\xFF\x04\x00\x81";
    EXPECT_EQ(nrt_richtext_enumerate(shortHeader, 5, count, &calls), NRT_ERR_BAD_RICHTEXT);
    // The stated length of 2 is smaller than the 4-byte header that holds it, so stepping by it
    // would land inside the same header.
    const char tooShort[] = "\x81\xFF\x02\x00";
    EXPECT_EQ(nrt_richtext_enumerate(tooShort, 4, count, &calls), NRT_ERR_BAD_RICHTEXT);
    // An odd record with its pad byte, then a paragraph; the callback's status ends the walk.
    const char good[] = "\x82\xFF\x07\x00\x00\x00o\x00\x81\xFF\x04\x00";
    EXPECT_EQ(nrt_richtext_enumerate(good, sizeof good - 1, count, &calls), NRT_OK);
    // The walk steps over 8 bytes, the 7 of the record and its pad, and finds the paragraph at
    // offset 8. Stepping by 7 would read the pad byte as part of a header.
    EXPECT_EQ(calls, 2);
    const auto stop = [](const void*, uint16_t, uint32_t, void*) -> NRT_STATUS { return 777; };
    // The value 777 comes back unchanged, so a callback can hand its own status to whoever started
    // the walk.
    EXPECT_EQ(nrt_richtext_enumerate(good, sizeof good - 1, stop, nullptr), 777);
}

TEST_F(FamiliesTest, AttachmentRecordNamesAreCheckedAgainstTheRecord) {
    // The record length 0x0B = 11 is a 6-byte header plus the 5 characters of the name. The
    // literal is split because an "a" straight after \x00 would be read as another hex digit.
    const char file[] = "\xA7\xFF\x0B\x00\x05\x00"
                        "a.txt";
    const char* name = nullptr;
    uint16_t length = 0;
    uint16_t kind = 0;
    ASSERT_EQ(nrt_record_attachment_name(file, 11, &kind, &name, &length), NRT_OK);
    // The name is returned as a pointer and a length. No terminator is promised, so the string is
    // built from both.
    EXPECT_EQ(std::string(name, length), "a.txt");
    EXPECT_EQ(kind, NRT_OBJECT_REF_FILE);
    // This form stores a kind, 2, before the name length, so its name starts at offset 8 and 8 + 3
    // again gives 11. The first form has no such field, and its kind follows from the signature
    // alone.
    const char other[] = "\xA9\xFF\x0B\x00\x02\x00\x03\x00ole";
    ASSERT_EQ(nrt_record_attachment_name(other, 11, &kind, &name, &length), NRT_OK);
    EXPECT_EQ(kind, 2);
    // The record claims a name of 0x50 = 80 characters but has room for 5. Accepting it would hand
    // out a pointer and length that reach past the record.
    const char longName[] = "\xA7\xFF\x0B\x00\x50\x00"
                            "a.txt";
    EXPECT_EQ(nrt_record_attachment_name(longName, 11, &kind, &name, &length), NRT_ERR_BAD_RICHTEXT);
    // The record is sound here but the caller gives only 8 of its 11 bytes, so the size passed in
    // counts as well as the one stored.
    EXPECT_EQ(nrt_record_attachment_name(file, 8, &kind, &name, &length), NRT_ERR_BAD_RICHTEXT);
}

TEST_F(FamiliesTest, TextBecomesParagraphsWhateverTheDelimitersLength) {
    NRT_HANDLE note = 0;
    ASSERT_EQ(nrt_note_create(db_, &note), NRT_OK);
    // "\r\n" passed with length 4: what follows its NUL is no part of it.
    const char delimiter[] = "\r\n\0Z";
    // The "Z" shows whether the delimiter set ends at its NUL. If the byte after it counted, this
    // "Z" would be swallowed as a delimiter and be missing from the text read back.
    const std::string text = "eins\r\nzwei\nZdrei";
    NRT_HANDLE rich = 0;
    uint32_t length = 0;
    ASSERT_EQ(nrt_text_to_richtext(text.data(), static_cast<uint32_t>(text.size()), 0, delimiter, 4, &rich,
                                   &length),
              NRT_OK);
    const std::string value = block_bytes(rich);
    ASSERT_EQ(value.size(), length);
    // The converted value starts with a two-byte type. The append takes the type as an argument of
    // its own, so those two bytes are skipped and the length is reduced to match.
    ASSERT_EQ(nrt_item_append(note, 0, "Body", 4, NRT_TYPE_RICH_TEXT, value.data() + 2, length - 2), NRT_OK);
    char plain[64];
    uint32_t plainLength = 0;
    uint32_t full = 0;
    // The item was stored as "Body" and is asked for as "body", so the lookup disregards case. The
    // pair \r\n comes back as a single line break, the same as the lone \n.
    ASSERT_EQ(nrt_richtext_get_text(note, "body", plain, sizeof plain, 0, &plainLength, &full), NRT_OK);
    EXPECT_EQ(std::string(plain, plainLength), "eins\nzwei\nZdrei");
    // Cut on a character, the whole length told.
    ASSERT_EQ(nrt_richtext_get_text(note, "Body", plain, 6, 0, &plainLength, &full), NRT_OK);
    // A capacity of 6 holds five characters and the terminating NUL.
    EXPECT_STREQ(plain, "eins\n");
    // The whole text counts 4 + 1 + 4 + 1 + 5 = 15 characters, whatever part of it fitted.
    EXPECT_EQ(full, 15u);
    EXPECT_EQ(nrt_richtext_get_text(note, "None", plain, sizeof plain, 0, &plainLength, &full),
              NRT_ERR_ITEM_NOT_FOUND);
}

// Link records refer to entries of one table per note by index. Two compositions are closed one
// after the other on the same note, so the second has to number its link after the entry the first
// one left, and both must end up in a single table.
TEST_F(FamiliesTest, LinksOfLaterCompositionsIndexPastTheTableSoFar) {
    NRT_HANDLE note = 0;
    ASSERT_EQ(nrt_note_create(db_, &note), NRT_OK);
    const uint32_t replica[2] = {1, 2};
    uint8_t view[16] = {3};
    uint8_t doc[16] = {4};
    for (int i = 0; i < 2; ++i) {
        NRT_HANDLE c = 0;
        ASSERT_EQ(nrt_compose_open(note, "Body", &c), NRT_OK);
        // Makes the two document ids differ in their second byte, so the table check below can
        // tell the entries apart.
        doc[1] = static_cast<uint8_t>(i);
        ASSERT_EQ(nrt_compose_add_doclink(c, replica, view, doc, "x", 0), NRT_OK);
        ASSERT_EQ(nrt_compose_close(c, 0, 0, 0, 0), NRT_OK);
        // Closing uses up the handle, so closing again is refused and cannot append the content
        // twice.
        EXPECT_EQ(nrt_compose_close(c, 0, 0, 0, 0), NRT_ERR_INVALID_HANDLE);
    }
    // A discarded composition leaves nothing.
    NRT_HANDLE discarded = 0;
    ASSERT_EQ(nrt_compose_open(note, "Body", &discarded), NRT_OK);
    ASSERT_EQ(nrt_compose_add_doclink(discarded, replica, view, doc, "y", 0), NRT_OK);
    nrt_compose_discard(discarded);

    std::vector<uint16_t> indexes;
    NRT_HANDLE item = 0;
    NRT_HANDLE block = 0;
    uint32_t length = 0;
    // Walks all Body items in order. The next lookup starts from the current item, so the item
    // handle has to be carried along until the lookup reports that no more exist.
    NRT_STATUS s = nrt_item_info(note, "Body", 4, &item, nullptr, &block, &length);
    while (s == NRT_OK) {
        const auto* v = static_cast<const uint8_t*>(nrt_mem_lock(block));
        ASSERT_EQ(get16(v + 2), NRT_SIG_LINK);
        // The offset 2 skips the value's type, and the link index sits 6 bytes into the record.
        indexes.push_back(get16(v + 2 + 6));
        nrt_mem_unlock(block);
        NRT_HANDLE next = 0;
        s = nrt_item_info_next(note, item, "Body", 4, &next, nullptr, &block, &length);
        item = next;
    }
    // Two entries also prove that the discarded composition added no Body item; had the second one
    // started counting afresh, this would be 0, 0.
    EXPECT_EQ(indexes, (std::vector<uint16_t>{0, 1}));
    uint16_t type = 0;
    ASSERT_EQ(nrt_item_info(note, NRT_ITEM_LINKS, 6, &item, &type, &block, &length), NRT_OK);
    EXPECT_EQ(type, NRT_TYPE_LINK_TABLE);
    // Four bytes for the type and the entry count, then two entries. A third would mean that the
    // discarded link had reached the table.
    ASSERT_EQ(length, 4u + 2 * NRT_LINK_ENTRY_SIZE);
    const auto* table = static_cast<const uint8_t*>(nrt_mem_lock(block));
    EXPECT_EQ(get16(table + 2), 2);
    // Skips the 4-byte head, the first entry, then the 8-byte replica id and the 16-byte view id.
    // The byte after the document id's first is the one set to 1 in the second pass.
    EXPECT_EQ(table[4 + NRT_LINK_ENTRY_SIZE + 8 + 16 + 1], 1); // the second entry's document id
    nrt_mem_unlock(block);
    // Only one table.
    NRT_HANDLE next = 0;
    EXPECT_EQ(nrt_item_info_next(note, item, NRT_ITEM_LINKS, 6, &next, nullptr, nullptr, nullptr),
              NRT_ERR_ITEM_NOT_FOUND);
}

// A composition belongs to the note it was opened on. Closing the note invalidates the handle for
// adding and closing, and a discard afterwards must still return quietly, so cleanup code need not
// know which went first.
TEST_F(FamiliesTest, CompositionDiesWithItsNote) {
    NRT_HANDLE note = 0;
    ASSERT_EQ(nrt_note_create(db_, &note), NRT_OK);
    NRT_HANDLE c = 0;
    ASSERT_EQ(nrt_compose_open(note, "Body", &c), NRT_OK);
    ASSERT_EQ(nrt_note_close(note), NRT_OK);
    EXPECT_EQ(nrt_compose_add_text(c, 0, "x", 1, 0, nullptr), NRT_ERR_INVALID_HANDLE);
    EXPECT_EQ(nrt_compose_close(c, 0, 0, 0, 0), NRT_ERR_INVALID_HANDLE);
    nrt_compose_discard(c);
}

TEST_F(FamiliesTest, OnlyCompiledFormulasCompute) {
    NRT_HANDLE computation = 0;
    const char bogus[] = "Subject + 1 and more bytes";
    EXPECT_EQ(nrt_compute_start(0, bogus, sizeof bogus, &computation), NRT_ERR_FORMULA_NOT_COMPILED);
    EXPECT_EQ(nrt_compute_start(0, bogus, 3, &computation), NRT_ERR_FORMULA_NOT_COMPILED);
    EXPECT_EQ(nrt_compute_start(0, nullptr, 0, &computation), NRT_ERR_FORMULA_NOT_COMPILED);
    NRT_HANDLE formula = 0;
    uint16_t formulaLength = 0;
    ASSERT_EQ(nrt_formula_compile(nullptr, 0, "1 + 2", 5, &formula, &formulaLength, nullptr, nullptr, nullptr,
                                  nullptr, nullptr),
              NRT_OK);
    std::string compiled = block_bytes(formula);
    ASSERT_EQ(compiled.size(), formulaLength);
    // Cut short, the bytes are no formula any more.
    EXPECT_EQ(nrt_compute_start(0, compiled.data(), formulaLength - 1u, &computation),
              NRT_ERR_FORMULA_NOT_COMPILED);
    NRT_HANDLE source = 0;
    uint16_t sourceLength = 0;
    ASSERT_EQ(nrt_formula_decompile(compiled.data(), formulaLength, 0, &source, &sourceLength), NRT_OK);
    EXPECT_EQ(block_bytes(source), "1 + 2");
    ASSERT_EQ(nrt_compute_start(0, compiled.data(), formulaLength, &computation), NRT_OK);
    NRT_HANDLE result = 0;
    // A note handle that is not valid is refused even though this formula reads no item, while 0
    // below means that no note is given.
    EXPECT_EQ(nrt_compute_evaluate(computation, 12345, &result, nullptr, nullptr, nullptr, nullptr),
              NRT_ERR_INVALID_HANDLE);
    NRT_BOOL matches = 0;
    ASSERT_EQ(nrt_compute_evaluate(computation, 0, &result, nullptr, &matches, nullptr, nullptr), NRT_OK);
    // The numeric result 3 counts as a match.
    EXPECT_EQ(matches, 1);
    const std::string value = block_bytes(result);
    double number = 0;
    // Two bytes of type and eight of a double. The number starts at offset 2, where a double need
    // not be aligned, so it is copied out instead of read through a cast pointer.
    ASSERT_EQ(value.size(), 10u);
    std::memcpy(&number, value.data() + 2, 8);
    EXPECT_EQ(number, 3);
    nrt_compute_stop(computation);
    // Stopping twice is deliberate: the second call gets a handle that is already gone and must do
    // no harm.
    nrt_compute_stop(computation);
    EXPECT_EQ(nrt_compute_evaluate(computation, 0, &result, nullptr, nullptr, nullptr, nullptr),
              NRT_ERR_INVALID_HANDLE);
}

// Attachments: stored name -> bytes, or their digest, which keeps failure messages short.
using Files = std::map<std::string, std::string>;

// Puts size and hash into one short text. The value of std::hash may differ between library
// implementations, so digests are for comparing within a run and not for writing down as
// constants.
std::string digest(const std::string& bytes) {
    return std::to_string(bytes.size()) + " bytes, hash " + std::to_string(std::hash<std::string>{}(bytes));
}

Files digests(const Files& files) {
    Files out;
    for (const auto& [name, bytes] : files)
        out[name] = digest(bytes);
    return out;
}

// Extracts every attachment of the note, one after the other, through the same scratch path and
// maps stored names to digests. Each file is read before the next is extracted. Entries with equal
// names would collapse into one, so callers use distinct names.
Files extract_all(NRT_HANDLE note, const std::string& scratch) {
    Files out;
    NRT_HANDLE item = 0;
    NRT_HANDLE block = 0;
    uint16_t type = 0;
    uint32_t len = 0;
    NRT_STATUS s = nrt_item_info(note, NRT_ITEM_FILE, 5, &item, &type, &block, &len);
    while (s == NRT_OK) {
        const auto* v = static_cast<const uint8_t*>(nrt_mem_lock(block));
        // The name offsets are counted from the start of the value, its type included, so no 2 is
        // added here.
        std::string name(reinterpret_cast<const char*>(v) + NRT_FILE_AT_NAME,
                         get16(v + NRT_FILE_AT_NAME_LENGTH));
        nrt_mem_unlock(block);
        NRT_STATUS x = nrt_attachment_extract(note, item, scratch.c_str(), nullptr);
        // A failed extraction becomes the map value, so the comparison in the test fails and shows
        // the status text beside the name.
        out[name] = x == NRT_OK ? digest(read_file(scratch)) : "extract failed: " + status_text(x);
        NRT_HANDLE next = 0;
        s = nrt_item_info_next(note, item, NRT_ITEM_FILE, 5, &next, &type, &block, &len);
        item = next;
    }
    // The walk must end because the items ran out; another status would mean that the map is
    // incomplete.
    EXPECT_EQ(s, NRT_ERR_ITEM_NOT_FOUND);
    return out;
}

// Opens the note anew from the database, so the result reflects what was stored. Checks here are
// EXPECT because ASSERT returns without a value and cannot be used in a function that has a
// result.
Files stored_files(NRT_HANDLE db, NRT_NOTEID id, const std::string& scratch) {
    NRT_HANDLE note = 0;
    EXPECT_EQ(nrt_note_open(db, id, 0, &note), NRT_OK);
    Files out = extract_all(note, scratch);
    nrt_note_close(note);
    return out;
}

// Stores a new note with the given attachments and returns its id. They are attached in the map's
// order, sorted by name, so "big.bin" precedes "small.txt" and is the first item, which copy_item
// relies on.
NRT_NOTEID store_with_files(NRT_HANDLE db, const Files& files) {
    NRT_HANDLE note = 0;
    EXPECT_EQ(nrt_note_create(db, &note), NRT_OK);
    for (const auto& [name, bytes] : files)
        EXPECT_EQ(nrt_attach_data(note, NRT_OBJECT_FILE, name.c_str(), bytes.data(),
                                  static_cast<uint32_t>(bytes.size())),
                  NRT_OK);
    EXPECT_EQ(nrt_note_update(note, 0), NRT_OK);
    NRT_NOTEID id = 0;
    EXPECT_EQ(nrt_note_header_get(note, NRT_HEADER_NOTEID, &id), NRT_OK);
    nrt_note_close(note);
    return id;
}

// Rows of a table of the database file, read beside the runtime; -1 when there is no such table.
int64_t rows_in(const std::string& file, const char* table) {
    // Uses a connection of its own, opened read-only so that a missing file is not created. The
    // table name is pasted into the statement because SQL parameters cannot stand for names;
    // callers pass fixed ones.
    sqlite3* db = nullptr;
    int64_t n = -1;
    if (sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
        sqlite3_stmt* st = nullptr;
        std::string sql = std::string("SELECT count(*) FROM ") + table;
        if (sqlite3_prepare_v2(db, sql.c_str(), -1, &st, nullptr) == SQLITE_OK &&
            sqlite3_step(st) == SQLITE_ROW)
            n = sqlite3_column_int64(st, 0);
        // The statement has to be finalized before the connection is closed, or the close would be
        // refused as busy. A null statement is accepted, and so is the handle of a failed open.
        sqlite3_finalize(st);
    }
    sqlite3_close(db);
    return n;
}

// Copies the note, or its first attachment item onto a new note, from one database into another;
// the stored copy's id into *out.
using CopyFn = std::function<NRT_STATUS(NRT_HANDLE src, NRT_NOTEID id, NRT_HANDLE dst, NRT_NOTEID* out)>;

// Brings the note copy into the CopyFn shape, so the test can run it and the item copy through the
// same steps.
NRT_STATUS copy_note(NRT_HANDLE src, NRT_NOTEID id, NRT_HANDLE dst, NRT_NOTEID* out) {
    return nrt_note_copy(src, nullptr, nullptr, id, dst, nullptr, nullptr, out, 0);
}

// The destination note stays open until after `between`, so it is only stored at the end.
NRT_STATUS copy_item(NRT_HANDLE src, NRT_NOTEID id, NRT_HANDLE dst, NRT_NOTEID* out,
                     const std::function<void()>& between = {}) {
    NRT_HANDLE from = 0;
    NRT_HANDLE to = 0;
    NRT_HANDLE item = 0;
    EXPECT_EQ(nrt_note_open(src, id, 0, &from), NRT_OK);
    EXPECT_EQ(nrt_note_create(dst, &to), NRT_OK);
    EXPECT_EQ(nrt_item_info(from, NRT_ITEM_FILE, 5, &item, nullptr, nullptr, nullptr), NRT_OK);
    // The source note is closed right after this, before the destination is stored, so the copied
    // item must not depend on it being open.
    NRT_STATUS s = nrt_item_copy(to, item);
    nrt_note_close(from);
    if (s != NRT_OK) {
        EXPECT_EQ(nrt_item_info(to, NRT_ITEM_FILE, 5, &item, nullptr, nullptr, nullptr),
                  NRT_ERR_ITEM_NOT_FOUND)
            << "a failed copy leaves the note without the item";
    } else {
        if (between) between();
        s = nrt_note_update(to, 0);
        EXPECT_EQ(nrt_note_header_get(to, NRT_HEADER_NOTEID, out), NRT_OK);
    }
    nrt_note_close(to);
    return s;
}

TEST_F(FamiliesTest, CopiesToAnotherDatabaseCarryTheAttachmentBytesOrNothing) {
    // Builds 135017 bytes whose pattern repeats every 251. Stretches 45000 apart are out of step
    // by 71, because 45000 leaves that remainder, so pieces swapped or repeated at that distance
    // would change the digest.
    std::string big(3 * 45000 + 17, '\0');
    for (size_t i = 0; i < big.size(); ++i)
        big[i] = static_cast<char>(i * 7 % 251);
    const Files attached = {{"big.bin", big}, {"small.txt", "a few bytes"}};
    // Both ways of copying run through the same steps and differ in what should arrive: the whole
    // note brings both files, the single item brings the first one. The lambda is needed because
    // copy_item has a fifth parameter, and default arguments are lost in a function pointer.
    struct Case {
        const char* name;
        CopyFn copy;
        Files carried;
    } cases[] = {
        {"note", copy_note, attached},
        {"item",
         [](NRT_HANDLE s, NRT_NOTEID id, NRT_HANDLE d, NRT_NOTEID* out) { return copy_item(s, id, d, out); },
         {{"big.bin", big}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string from = std::string("from-") + c.name + ".nsf";
        const std::string to = std::string("to-") + c.name + ".nsf";
        NRT_HANDLE src = make_db(from);
        NRT_HANDLE dst = make_db(to);
        // The destination's own object takes the id the source's first one has.
        const Files own = {{"own.txt", "the destination's own"}};
        NRT_NOTEID own_id = store_with_files(dst, own);
        NRT_NOTEID id = store_with_files(src, attached);
        // The baseline is taken after the destination has its own note, so an unchanged count
        // means that the failed copy stored none.
        const int64_t notes = rows_in(dir.file(to), "notes");

        // Makes the copying of the object fail as if the disk were full. The one object row left
        // afterwards is the destination's own, so nothing of the failed copy may remain in the
        // file.
        nrt_test_fail("object_copy", NRT_ERR_DISK_FULL, 1);
        NRT_NOTEID copy = 0;
        EXPECT_EQ(c.copy(src, id, dst, &copy), NRT_ERR_DISK_FULL);
        EXPECT_EQ(rows_in(dir.file(to), "nrt_objects"), 1);
        EXPECT_EQ(rows_in(dir.file(to), "notes"), notes);
        // The fault is taken away first, since the same copy is now repeated and has to succeed.
        nrt_test_clear_faults();

        ASSERT_EQ(c.copy(src, id, dst, &copy), NRT_OK);
        ASSERT_EQ(nrt_db_close(src), NRT_OK);
        // With the source database gone, the bytes read next can only come from the destination.
        ASSERT_EQ(nrt_db_delete(from.c_str()), NRT_OK);
        EXPECT_EQ(stored_files(dst, copy, dir.file("out")), digests(c.carried));
        // The destination's own object had the same id as an incoming one, so this shows that the
        // copy neither overwrote nor redirected it.
        EXPECT_EQ(stored_files(dst, own_id, dir.file("out")), digests(own));
    }
}

// A note copied within its file replaces itself (same universal id), so only items share bytes there.
TEST_F(FamiliesTest, ItemCopiesInOneDatabaseFileShareBytesTheOriginalNoLongerFrees) {
    const Files attached = {{"keep.bin", std::string(70000, 'k')}};
    // The second case copies through another handle to the same file, so sharing must depend on
    // the file and not on equal handles.
    struct Case {
        const char* name;
        bool second_handle;
    } cases[] = {{"same handle", false}, {"second handle", true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string file = std::string("same-") + (c.second_handle ? "2" : "1") + ".nsf";
        NRT_HANDLE db = make_db(file);
        NRT_HANDLE dst = db;
        if (c.second_handle) {
            ASSERT_EQ(nrt_db_open(file.c_str(), &dst), NRT_OK);
        }
        NRT_NOTEID id = store_with_files(db, attached);
        // While the copy is still unsaved, the original drops its attachment and is stored.
        auto drop_original = [&] {
            // Runs inside copy_item, after the item was copied and before the destination is
            // stored. The original is opened anew here because copy_item has already closed its
            // own handle to it.
            NRT_HANDLE note = 0;
            NRT_HANDLE item = 0;
            ASSERT_EQ(nrt_note_open(db, id, 0, &note), NRT_OK);
            ASSERT_EQ(nrt_item_info(note, NRT_ITEM_FILE, 5, &item, nullptr, nullptr, nullptr), NRT_OK);
            EXPECT_EQ(nrt_attachment_delete(note, item), NRT_OK);
            EXPECT_EQ(nrt_note_update(note, 0), NRT_OK);
            nrt_note_close(note);
        };
        NRT_NOTEID copy = 0;
        ASSERT_EQ(copy_item(db, id, dst, &copy, drop_original), NRT_OK);
        EXPECT_EQ(stored_files(dst, copy, dir.file("out")), digests(attached));
        // A single row rules out both errors: a second copy of the bytes, and a release by the
        // original while the copy still names them.
        EXPECT_EQ(rows_in(dir.file(file), "nrt_objects"), 1) << "the copy names the original's bytes";
    }
}

TEST_F(FamiliesTest, NewStatusesHaveTexts) {
    for (NRT_STATUS s : {NRT_ERR_FORMULA_SYNTAX, NRT_ERR_OBJECT_NOT_FOUND, NRT_ERR_OBJECT_RANGE,
                         NRT_ERR_NOT_A_FILE, NRT_ERR_BAD_RICHTEXT, NRT_ERR_FILE_READ, NRT_ERR_FILE_WRITE}) {
        char text[256] = {};
        nrt_status_text(0, s, text, sizeof text);
        // A reverse search from position 0 can match only at the very start, so this tests for the
        // prefix without scanning the text.
        EXPECT_EQ(std::string(text).rfind("Unknown status", 0), std::string::npos) << s;
        EXPECT_LT(s, 0x4000);
    }
}

} // namespace
