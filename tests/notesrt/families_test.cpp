// Objects, rich-text records and compositions, compiled formulas: the runtime's side of attachments,
// rich text and formulas, with their refusals.
#include "support.h"

using namespace nrt_test;

namespace {

class FamiliesTest : public RuntimeTest {
  protected:
    void SetUp() override {
        RuntimeTest::SetUp();
        ASSERT_EQ(nrt_db_create("f.nsf", 0xFF01, 0), NRT_OK);
        ASSERT_EQ(nrt_db_open("f.nsf", &db_), NRT_OK);
    }
    NRT_HANDLE db_ = 0;
};

std::string block_bytes(NRT_HANDLE h) {
    const auto* p = static_cast<const char*>(nrt_mem_lock(h));
    std::string out(p, nrt_mem_size(h));
    nrt_mem_unlock(h);
    nrt_mem_free(h);
    return out;
}

TEST_F(FamiliesTest, ObjectsAreWrittenAndReadInPiecesAndStayInTheFile) {
    uint32_t id = 0;
    uint32_t size = 0;
    NRT_HANDLE piece = 0;
    // A database without any object yet knows none.
    EXPECT_EQ(nrt_object_size(db_, 1, &size), NRT_ERR_OBJECT_NOT_FOUND);
    ASSERT_EQ(nrt_object_alloc(db_, 10, NRT_OBJECT_CLASS_FILE, 0, &id), NRT_OK);
    ASSERT_EQ(nrt_object_write(db_, id, 0, "01234", 5), NRT_OK);
    ASSERT_EQ(nrt_object_write(db_, id, 5, "56789", 5), NRT_OK);
    EXPECT_EQ(nrt_object_write(db_, id, 8, "xyz", 3), NRT_ERR_OBJECT_RANGE);
    ASSERT_EQ(nrt_db_close(db_), NRT_OK);
    ASSERT_EQ(nrt_db_open("f.nsf", &db_), NRT_OK);
    ASSERT_EQ(nrt_object_size(db_, id, &size), NRT_OK);
    EXPECT_EQ(size, 10u);
    ASSERT_EQ(nrt_object_read(db_, id, 3, 4, &piece), NRT_OK);
    EXPECT_EQ(block_bytes(piece), "3456");
    EXPECT_EQ(nrt_object_read(db_, id, 8, 3, &piece), NRT_ERR_OBJECT_RANGE);
    EXPECT_EQ(piece, 0u);
    EXPECT_EQ(nrt_object_free(db_, id), NRT_OK);
    EXPECT_EQ(nrt_object_free(db_, id), NRT_ERR_OBJECT_NOT_FOUND);
    EXPECT_EQ(nrt_object_read(db_, 0, 0, 0, &piece), NRT_ERR_OBJECT_NOT_FOUND);
    EXPECT_EQ(nrt_object_alloc(0, 1, 1, 0, &id), NRT_ERR_INVALID_HANDLE);
}

TEST_F(FamiliesTest, AttachmentOfAMissingOrUnreadableFileIsRefused) {
    NRT_HANDLE note = 0;
    ASSERT_EQ(nrt_note_create(db_, &note), NRT_OK);
    EXPECT_EQ(nrt_attach_file(note, "$FILE", 5, dir.file("none.txt").c_str(), nullptr, 0),
              NRT_ERR_FILE_NOT_FOUND);
    EXPECT_EQ(nrt_attach_file(note, "$FILE", 5, dir.path().c_str(), nullptr, 0), NRT_ERR_FILE_READ);
    EXPECT_EQ(nrt_item_info(note, "$FILE", 5, nullptr, nullptr, nullptr, nullptr), NRT_ERR_ITEM_NOT_FOUND);
    // Extracting a text item is no extract.
    ASSERT_EQ(nrt_item_set_text(note, "T", "x", 0xFFFF), NRT_OK);
    NRT_HANDLE item = 0;
    ASSERT_EQ(nrt_item_info(note, "T", 1, &item, nullptr, nullptr, nullptr), NRT_OK);
    EXPECT_EQ(nrt_attachment_extract(note, item, dir.file("out").c_str(), nullptr), NRT_ERR_NOT_A_FILE);
    EXPECT_EQ(nrt_attachment_delete(note, item), NRT_ERR_NOT_A_FILE);
    EXPECT_FALSE(fs::exists(dir.file("out")));
}

TEST_F(FamiliesTest, DamagedRecordsStopTheWalkBeforeAnyCallback) {
    int calls = 0;
    const auto count = [](const void*, uint16_t, uint32_t, void* c) -> NRT_STATUS {
        ++*static_cast<int*>(c);
        return NRT_OK;
    };
    // A text record, then one whose length runs past the end.
    const char damaged[] = "\x82\xFF\x07\x00\x00\x00o\x00\x82\xFF\x40\x00xy";
    EXPECT_EQ(nrt_richtext_enumerate(damaged, sizeof damaged - 1, count, &calls), NRT_ERR_BAD_RICHTEXT);
    EXPECT_EQ(calls, 0);
    const char shortHeader[] = "\x81\xFF\x04\x00\x81";
    EXPECT_EQ(nrt_richtext_enumerate(shortHeader, 5, count, &calls), NRT_ERR_BAD_RICHTEXT);
    const char tooShort[] = "\x81\xFF\x02\x00";
    EXPECT_EQ(nrt_richtext_enumerate(tooShort, 4, count, &calls), NRT_ERR_BAD_RICHTEXT);
    // An odd record with its pad byte, then a paragraph; the callback's status ends the walk.
    const char good[] = "\x82\xFF\x07\x00\x00\x00o\x00\x81\xFF\x04\x00";
    EXPECT_EQ(nrt_richtext_enumerate(good, sizeof good - 1, count, &calls), NRT_OK);
    EXPECT_EQ(calls, 2);
    const auto stop = [](const void*, uint16_t, uint32_t, void*) -> NRT_STATUS { return 777; };
    EXPECT_EQ(nrt_richtext_enumerate(good, sizeof good - 1, stop, nullptr), 777);
}

TEST_F(FamiliesTest, AttachmentRecordNamesAreCheckedAgainstTheRecord) {
    const char file[] = "\xA7\xFF\x0B\x00\x05\x00"
                        "a.txt";
    const char* name = nullptr;
    uint16_t length = 0;
    uint16_t kind = 0;
    ASSERT_EQ(nrt_record_attachment_name(file, 11, &kind, &name, &length), NRT_OK);
    EXPECT_EQ(std::string(name, length), "a.txt");
    EXPECT_EQ(kind, NRT_OBJECT_REF_FILE);
    const char other[] = "\xA9\xFF\x0B\x00\x02\x00\x03\x00ole";
    ASSERT_EQ(nrt_record_attachment_name(other, 11, &kind, &name, &length), NRT_OK);
    EXPECT_EQ(kind, 2);
    const char longName[] = "\xA7\xFF\x0B\x00\x50\x00"
                            "a.txt";
    EXPECT_EQ(nrt_record_attachment_name(longName, 11, &kind, &name, &length), NRT_ERR_BAD_RICHTEXT);
    EXPECT_EQ(nrt_record_attachment_name(file, 8, &kind, &name, &length), NRT_ERR_BAD_RICHTEXT);
}

TEST_F(FamiliesTest, TextBecomesParagraphsWhateverTheDelimitersLength) {
    NRT_HANDLE note = 0;
    ASSERT_EQ(nrt_note_create(db_, &note), NRT_OK);
    // "\r\n" passed with length 4: what follows its NUL is no part of it.
    const char delimiter[] = "\r\n\0Z";
    const std::string text = "eins\r\nzwei\nZdrei";
    NRT_HANDLE rich = 0;
    uint32_t length = 0;
    ASSERT_EQ(nrt_text_to_richtext(text.data(), static_cast<uint32_t>(text.size()), 0, delimiter, 4, &rich,
                                   &length),
              NRT_OK);
    const std::string value = block_bytes(rich);
    ASSERT_EQ(value.size(), length);
    ASSERT_EQ(nrt_item_append(note, 0, "Body", 4, NRT_TYPE_RICH_TEXT, value.data() + 2, length - 2), NRT_OK);
    char plain[64];
    uint32_t plainLength = 0;
    uint32_t full = 0;
    ASSERT_EQ(nrt_richtext_get_text(note, "body", plain, sizeof plain, 0, &plainLength, &full), NRT_OK);
    EXPECT_EQ(std::string(plain, plainLength), "eins\nzwei\nZdrei");
    // Cut on a character, the whole length told.
    ASSERT_EQ(nrt_richtext_get_text(note, "Body", plain, 6, 0, &plainLength, &full), NRT_OK);
    EXPECT_STREQ(plain, "eins\n");
    EXPECT_EQ(full, 15u);
    EXPECT_EQ(nrt_richtext_get_text(note, "None", plain, sizeof plain, 0, &plainLength, &full),
              NRT_ERR_ITEM_NOT_FOUND);
}

TEST_F(FamiliesTest, LinksOfLaterCompositionsIndexPastTheTableSoFar) {
    NRT_HANDLE note = 0;
    ASSERT_EQ(nrt_note_create(db_, &note), NRT_OK);
    const uint32_t replica[2] = {1, 2};
    uint8_t view[16] = {3};
    uint8_t doc[16] = {4};
    for (int i = 0; i < 2; ++i) {
        NRT_HANDLE c = 0;
        ASSERT_EQ(nrt_compose_open(note, "Body", &c), NRT_OK);
        doc[1] = static_cast<uint8_t>(i);
        ASSERT_EQ(nrt_compose_add_doclink(c, replica, view, doc, "x", 0), NRT_OK);
        ASSERT_EQ(nrt_compose_close(c, 0, 0, 0, 0), NRT_OK);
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
    NRT_STATUS s = nrt_item_info(note, "Body", 4, &item, nullptr, &block, &length);
    while (s == NRT_OK) {
        const auto* v = static_cast<const uint8_t*>(nrt_mem_lock(block));
        ASSERT_EQ(get16(v + 2), NRT_SIG_LINK);
        indexes.push_back(get16(v + 2 + 6));
        nrt_mem_unlock(block);
        NRT_HANDLE next = 0;
        s = nrt_item_info_next(note, item, "Body", 4, &next, nullptr, &block, &length);
        item = next;
    }
    EXPECT_EQ(indexes, (std::vector<uint16_t>{0, 1}));
    uint16_t type = 0;
    ASSERT_EQ(nrt_item_info(note, NRT_ITEM_LINKS, 6, &item, &type, &block, &length), NRT_OK);
    EXPECT_EQ(type, NRT_TYPE_LINK_TABLE);
    ASSERT_EQ(length, 4u + 2 * NRT_LINK_ENTRY_SIZE);
    const auto* table = static_cast<const uint8_t*>(nrt_mem_lock(block));
    EXPECT_EQ(get16(table + 2), 2);
    EXPECT_EQ(table[4 + NRT_LINK_ENTRY_SIZE + 8 + 16 + 1], 1); // the second entry's document id
    nrt_mem_unlock(block);
    // Only one table.
    NRT_HANDLE next = 0;
    EXPECT_EQ(nrt_item_info_next(note, item, NRT_ITEM_LINKS, 6, &next, nullptr, nullptr, nullptr),
              NRT_ERR_ITEM_NOT_FOUND);
}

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
    EXPECT_EQ(nrt_compute_evaluate(computation, 12345, &result, nullptr, nullptr, nullptr, nullptr),
              NRT_ERR_INVALID_HANDLE);
    NRT_BOOL matches = 0;
    ASSERT_EQ(nrt_compute_evaluate(computation, 0, &result, nullptr, &matches, nullptr, nullptr), NRT_OK);
    EXPECT_EQ(matches, 1);
    const std::string value = block_bytes(result);
    double number = 0;
    ASSERT_EQ(value.size(), 10u);
    std::memcpy(&number, value.data() + 2, 8);
    EXPECT_EQ(number, 3);
    nrt_compute_stop(computation);
    nrt_compute_stop(computation);
    EXPECT_EQ(nrt_compute_evaluate(computation, 0, &result, nullptr, nullptr, nullptr, nullptr),
              NRT_ERR_INVALID_HANDLE);
}

TEST_F(FamiliesTest, NewStatusesHaveTexts) {
    for (NRT_STATUS s : {NRT_ERR_FORMULA_SYNTAX, NRT_ERR_OBJECT_NOT_FOUND, NRT_ERR_OBJECT_RANGE,
                         NRT_ERR_NOT_A_FILE, NRT_ERR_BAD_RICHTEXT, NRT_ERR_FILE_READ, NRT_ERR_FILE_WRITE}) {
        char text[256] = {};
        nrt_status_text(0, s, text, sizeof text);
        EXPECT_EQ(std::string(text).rfind("Unknown status", 0), std::string::npos) << s;
        EXPECT_LT(s, 0x4000);
    }
}

} // namespace
