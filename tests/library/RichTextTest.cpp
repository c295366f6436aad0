// Rich-text fields: plain text in and out, the copy with attachments and links between databases,
// doc links and deleting a field with its attachments.
#include "Fixture.h"
#include "LibraryApi.h"

#include <array>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <sstream>

using namespace libtest;

namespace {

namespace fs = std::filesystem;

// Given to src.nsf as its replica id and also written into the composed links, so copied and newly
// made links can be checked against the same value.
constexpr uint32_t kSourceReplica[2] = {0x11223344, 0x55667788};
// More than the 65535 bytes that a 16-bit length can hold, so the attachment can't pass through in
// one such block.
constexpr std::size_t kBigSize = 100000;

// i * 13 alone would repeat every 256 bytes. Adding i / 701 shifts the pattern as it goes on, so a
// lost or swapped block shows up: byte 0 is 0, while byte 768 is 9984 + 1, cut to 1.
std::string pattern(std::size_t size) {
    std::string bytes(size, '\0');
    for (std::size_t i = 0; i < size; ++i)
        bytes[i] = static_cast<char>((i * 13 + i / 701) & 0xFF);
    return bytes;
}

// Turns a failed runtime call into an exception, so a fixture that could not be built stops the
// test at once.
void check(NRT_STATUS status) {
    if (status != NRT_OK) throw std::runtime_error("runtime call failed with " + std::to_string(status));
}

// One part of a field composed for a fixture.
struct Part {
    // The kind decides what text means: the content for Text, a file name for Attachment and
    // ObjectRef, the comment for Link. The two ids count for Link alone.
    enum Kind { Text, Attachment, ObjectRef, Link } kind;
    std::string text;
    std::array<uint8_t, 16> view{};
    std::array<uint8_t, 16> document{};
};

// Parts are added in the order given, within one open compose context, and the close finishes the
// field. The first failing call throws and ends the fixture.
void compose(NRT_HANDLE note, const char* field, const std::vector<Part>& parts) {
    NRT_HANDLE c = 0;
    check(nrt_compose_open(note, field, &c));
    for (const Part& p : parts) {
        switch (p.kind) {
        case Part::Text:
            check(
                nrt_compose_add_text(c, 0, p.text.data(), static_cast<uint32_t>(p.text.size()), 0, nullptr));
            break;
        case Part::Attachment:
            check(nrt_compose_add_attachment_ref(c, p.text.c_str(), 0));
            break;
        case Part::ObjectRef:
            // Same call as for Attachment; the flag alone makes the difference, so the tests cover
            // both ways of referring to a file.
            check(nrt_compose_add_attachment_ref(c, p.text.c_str(), NRT_OBJECT_REF_FILE));
            break;
        case Part::Link:
            // Links name kSourceReplica as their database, whichever database the note itself is
            // in.
            check(nrt_compose_add_doclink(c, kSourceReplica, p.view.data(), p.document.data(), p.text.c_str(),
                                          0));
            break;
        }
    }
    check(nrt_compose_close(c, 0, 0, 0, 0));
}

// A document built with the runtime's calls: items, attachments, rich-text fields.
NRT_NOTEID addDocument(NRT_HANDLE db, const std::vector<std::pair<std::string, std::string>>& texts,
                       const std::vector<std::pair<std::string, std::string>>& files,
                       const std::vector<std::pair<std::string, std::vector<Part>>>& fields,
                       bool dropLinkTable = false) {
    NRT_HANDLE note = 0;
    check(nrt_note_create(db, &note));
    for (const auto& [name, value] : texts)
        check(nrt_item_set_text(note, name.c_str(), value.data(), static_cast<uint16_t>(value.size())));
    // Files go in before the fields that refer to them by name. A file that no field names stays
    // on the note without a reference.
    for (const auto& [name, bytes] : files)
        check(nrt_attach_data(note, NRT_OBJECT_FILE, name.c_str(), bytes.data(),
                              static_cast<uint32_t>(bytes.size())));
    for (const auto& [name, parts] : fields)
        compose(note, name.c_str(), parts);
    // Has to follow the compose calls, which fill the link table. Afterwards the link record is
    // still in the field, but the entry it points to is gone. 6 is the length of the item's name.
    if (dropLinkTable) check(nrt_item_delete(note, NRT_ITEM_LINKS, 6));
    check(nrt_note_update(note, 0));
    NRT_NOTEID id = 0;
    // The id is read after the update, since a note gets its id when it is first stored.
    nrt_note_header_get(note, NRT_HEADER_NOTEID, &id);
    nrt_note_close(note);
    return id;
}

// The records of every item of a field, each as its bytes (pad bytes left out).
std::vector<std::string> recordsOf(NRT_HANDLE note, const char* field) {
    // A field can be spread over several items of the same name, so the walk goes on until no
    // further item is found. A missing field gives an empty list.
    std::vector<std::string> out;
    NRT_HANDLE item = 0;
    uint16_t type = 0;
    NRT_HANDLE block = 0;
    uint32_t length = 0;
    const auto nameLength = static_cast<uint16_t>(std::strlen(field));
    NRT_STATUS s = nrt_item_info(note, field, nameLength, &item, &type, &block, &length);
    while (s == NRT_OK) {
        const auto* v = static_cast<const uint8_t*>(nrt_mem_lock(block));
        EXPECT_EQ(type, NRT_TYPE_RICH_TEXT);
        // The lambda captures nothing, so it can serve as a plain C callback; the list reaches it
        // through ctx. It copies the bytes because the block is unlocked after the walk.
        const auto collect = [](const void* r, uint16_t, uint32_t len, void* ctx) -> NRT_STATUS {
            static_cast<std::vector<std::string>*>(ctx)->emplace_back(static_cast<const char*>(r), len);
            return NRT_OK;
        };
        // The records start 2 bytes into the block, so the walk covers length - 2 bytes.
        EXPECT_EQ(nrt_richtext_enumerate(v + 2, length - 2, collect, &out), NRT_OK);
        nrt_mem_unlock(block);
        NRT_HANDLE next = 0;
        // Needs the old item to find its successor, which is why the new handle goes to next
        // first. The block is unlocked before this call overwrites its handle.
        s = nrt_item_info_next(note, item, field, nameLength, &next, &type, &block, &length);
        item = next;
    }
    return out;
}

// Copies the first two bytes in the machine's byte order; memcpy avoids an unaligned read. The
// record must hold at least 2 bytes.
uint16_t signatureOf(const std::string& record) {
    uint16_t sig = 0;
    std::memcpy(&sig, record.data(), 2);
    return sig;
}

// The bytes of the note's link table after its count.
std::string linkTable(NRT_HANDLE note) {
    NRT_HANDLE block = 0;
    uint32_t length = 0;
    uint16_t type = 0;
    // A note without a link table gives an empty string, which the tests compare with "".
    if (nrt_item_info(note, NRT_ITEM_LINKS, 6, nullptr, &type, &block, &length) != NRT_OK)
        return std::string();
    NRT_HANDLE item = 0;
    nrt_item_info(note, NRT_ITEM_LINKS, 6, &item, &type, &block, &length);
    const auto* v = static_cast<const char*>(nrt_mem_lock(block));
    // Leaves out the first 4 bytes, so that the rest is a run of 40-byte entries as entry() builds
    // them.
    std::string table(v + 4, length - 4);
    nrt_mem_unlock(block);
    return table;
}

// Builds one link table entry of 40 bytes: 8 for the replica id, 16 for the view and 16 for the
// document. Both pointers must lead to at least 16 readable bytes.
std::string entry(const uint32_t replica[2], const void* view, const void* document) {
    std::string e(reinterpret_cast<const char*>(replica), 8);
    e.append(static_cast<const char*>(view), 16);
    e.append(static_cast<const char*>(document), 16);
    return e;
}

// Reads in binary mode, so the bytes stay as they are. A file that can't be opened gives an empty
// string, which then fails the comparison.
std::string readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

// Builds src.nsf with three notes (a full source, one whose link has lost its table entry, one
// with a damaged field) and dst.nsf with the target of the copies. TMPDIR points into the test's
// own data folder, which makes any temporary file the library leaves behind visible.
class RichTextTest : public LibraryTest {
  protected:
    void SetUp() override {
        // The ids run from 0xA0 to 0xAF for the view and from 0x10 to 0x1F for the document, so
        // swapping or shifting them would be noticed.
        for (std::size_t i = 0; i < 16; ++i) {
            view_[i] = static_cast<uint8_t>(0xA0 + i);
            doc_[i] = static_cast<uint8_t>(0x10 + i);
        }
        {
            // The inner block ends the builder's life before the library starts and opens the
            // database itself.
            DbBuilder src("src.nsf", "Quelle\nzweite Zeile");
            check(nrt_db_set_replica_id(src.handle(), kSourceReplica));
            // The window title formula gives the name of a document in a doc link: with the
            // subject Hallo it yields "Memo: Hallo".
            addForm(src.handle(), "Memo", "\"Memo: \" + Subject");
            src.addView("All|alle", {{"Subject", "asc"}}, {"Memo"});
            // Its first column is a category, which the doc link test needs for a current row that
            // is no document.
            src.addView("ByType", {{"Typ", "asc,category"}, {"Subject", "asc"}}, {"Memo"});
            const std::vector<Part> body = {{Part::Text, "Erste Zeile\r\nZweite", {}, {}},
                                            {Part::Attachment, "a.txt", {}, {}},
                                            {Part::ObjectRef, "b.doc", {}, {}},
                                            {Part::Link, "Ziel", view_, doc_},
                                            {Part::Text, "\r\nEnde", {}, {}}};
            // b.doc is referred to by Body and by Other, and c.txt by no field. The copy and
            // delete tests rely on this difference.
            source_ = addDocument(src.handle(), {{"Form", "Memo"}, {"Subject", "Hallo"}, {"Typ", "A"}},
                                  {{"a.txt", "hello world!"}, {"b.doc", pattern(kBigSize)}, {"c.txt", "c"}},
                                  {{"Body", body}, {"Other", {{Part::ObjectRef, "b.doc", {}, {}}}}});
            // The final true drops the link table. An attachment follows the link, so the test can
            // see that the copy goes on after it.
            orphanLink_ = addDocument(
                src.handle(), {{"Form", "Note"}}, {{"a.txt", "abc"}},
                {{"Body", {{Part::Link, "verloren", view_, doc_}, {Part::Attachment, "a.txt", {}, {}}}}},
                true);
            NRT_HANDLE note = 0;
            check(nrt_note_create(src.handle(), &note));
            const char damaged[] = "\x82\xFF\x08\x00\x00\x00ok\x82\xFF\x40\x00xy";
            // sizeof minus 1 leaves out the closing zero. strlen would not do, as the bytes
            // contain zeros themselves.
            check(nrt_item_append(note, 0, "Body", 4, NRT_TYPE_RICH_TEXT, damaged, sizeof damaged - 1));
            check(nrt_note_update(note, 0));
            nrt_note_header_get(note, NRT_HEADER_NOTEID, &damaged_);
            nrt_note_close(note);
        }
        {
            DbBuilder dst("dst.nsf", "Ziel");
            // The target has a field Text with its own attachment, so that the tests can see
            // whether a copy replaced both or left both alone.
            target_ =
                addDocument(dst.handle(), {{"Form", "Memo"}, {"Subject", "Empfänger"}}, {{"old.txt", "alt"}},
                            {{"Text", {{Part::Text, "alt", {}, {}}, {Part::Attachment, "old.txt", {}, {}}}}});
        }
        data_.makeFolder("tmp");
        data_.makeFolder("out");
        const char* tmp = std::getenv("TMPDIR");
        // Kept as an optional, so TearDown can tell a variable that was unset from one that was
        // set to an empty string.
        if (tmp != nullptr) oldTmp_ = tmp;
        // Set before InitNotes, so the library sees the test's folder from its first call on.
        setenv("TMPDIR", data_.file("tmp").c_str(), 1);
        ASSERT_EQ(BRL(InitNotes)(), BRL_TRUE);
    }

    void TearDown() override {
        if (oldTmp_)
            setenv("TMPDIR", oldTmp_->c_str(), 1);
        else
            unsetenv("TMPDIR");
        LibraryTest::TearDown();
    }

    // Stores a form as a note of the form class with a title and a compiled window title formula.
    // The runtime's compiler makes the formula, so the item holds real formula code and not its
    // source text.
    static void addForm(NRT_HANDLE db, const char* title, const char* windowTitle) {
        NRT_HANDLE note = 0;
        check(nrt_note_create(db, &note));
        const uint16_t formClass = NRT_NOTE_CLASS_FORM;
        check(nrt_note_header_set(note, NRT_HEADER_CLASS, &formClass));
        check(nrt_item_set_text(note, "$TITLE", title, 0xFFFF));
        NRT_HANDLE compiled = 0;
        check(nrt_formula_compile(nullptr, 0, windowTitle, static_cast<uint16_t>(std::strlen(windowTitle)),
                                  &compiled, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr));
        // The compiled formula has to stay locked while its bytes are passed on. This method owns
        // the block and so unlocks and frees it afterwards.
        check(nrt_item_append(note, 0, "$WindowTitle", 12, NRT_TYPE_FORMULA, nrt_mem_lock(compiled),
                              nrt_mem_size(compiled)));
        nrt_mem_unlock(compiled);
        nrt_mem_free(compiled);
        check(nrt_note_update(note, 0));
        nrt_note_close(note);
    }

    // Area 0: the source note; area 1: the target note; area 0 current.
    void openBoth(NRT_NOTEID source) {
        // A failed ASSERT leaves this method only; the calling test runs on after it.
        ASSERT_EQ(BRL(DBOpen)("src.nsf"), BRL_TRUE);
        ASSERT_EQ(BRL(NoteOpenByID)(source), BRL_TRUE);
        ASSERT_EQ(BRL(AreaSelect)(1), BRL_TRUE);
        ASSERT_EQ(BRL(DBOpen)("dst.nsf"), BRL_TRUE);
        ASSERT_EQ(BRL(NoteOpenByID)(target_), BRL_TRUE);
        ASSERT_EQ(BRL(AreaSelect)(0), BRL_TRUE);
    }

    // Stores the target and opens it again in area 1, which stays current.
    void reopenTarget() {
        // Storing and opening again makes the checks that follow read what reached the database,
        // not what the note held in memory.
        ASSERT_EQ(BRL(AreaSelect)(1), BRL_TRUE);
        ASSERT_EQ(BRL(NoteUpdate)(), BRL_TRUE);
        ASSERT_EQ(BRL(NoteClose)(), BRL_TRUE);
        ASSERT_EQ(BRL(NoteOpenByID)(target_), BRL_TRUE);
    }

    // Can only see files that follow TMPDIR, which SetUp points to this folder.
    bool tempFolderEmpty() const { return fs::is_empty(data_.file("tmp")); }

    std::array<uint8_t, 16> view_{};
    std::array<uint8_t, 16> doc_{};
    NRT_NOTEID source_ = 0;
    NRT_NOTEID orphanLink_ = 0;
    NRT_NOTEID damaged_ = 0;
    NRT_NOTEID target_ = 0;
    // Empty when TMPDIR was not set before the test.
    std::optional<std::string> oldTmp_;
};

TEST_F(RichTextTest, CopyCarriesRecordsAttachmentsAndInlineLinks) {
    openBoth(source_);
    // Taken while area 0 is current. The records are copies, so they can still be compared after
    // the areas change.
    const std::vector<std::string> source = recordsOf(BRL(GetNoteHandle)(), "Body");
    ASSERT_EQ(BRL(RichTextFieldCopy)("Body", "Text", 0, 1, 12345), BRL_TRUE);
    EXPECT_EQ(BRL(ErrorNumber)(), 0);
    EXPECT_TRUE(tempFolderEmpty());
    reopenTarget();
    const std::vector<std::string> copied = recordsOf(BRL(GetNoteHandle)(), "Text");
    ASSERT_EQ(copied.size(), source.size());
    int links = 0;
    for (std::size_t i = 0; i < source.size(); ++i) {
        SCOPED_TRACE(i);
        // Everything but a link must arrive byte for byte.
        if (signatureOf(source[i]) != NRT_SIG_LINK) {
            EXPECT_EQ(copied[i], source[i]);
            continue;
        }
        ++links;
        const std::string& link = copied[i];
        ASSERT_EQ(signatureOf(link), NRT_SIG_LINK_INLINE);
        // The inline link takes the 40-byte table entry into the record: 4 bytes of header, 40 of
        // entry, the comment and 2 closing zeros. The source has 8 bytes before its comment, so a
        // size of n becomes 4 + 40 + (n - 8) + 2 = n + 38; for "Ziel" 12 becomes 50.
        ASSERT_EQ(link.size(), source[i].size() + 38);
        EXPECT_EQ(link.substr(4, 40), entry(kSourceReplica, view_.data(), doc_.data()));
        EXPECT_EQ(link.substr(44, source[i].size() - 8), source[i].substr(8));
        EXPECT_EQ(link.substr(link.size() - 2), std::string(2, '\0'));
    }
    EXPECT_EQ(links, 1);
    // The referred attachments arrive whole, the old field's attachment is gone, nothing else comes.
    EXPECT_EQ(text(BRL(GetAttachmentList)()), "a.txt;12;b.doc;100000;");
    // Line breaks come back as a single \n, and the attachments and the link between the two texts
    // add nothing.
    EXPECT_EQ(text(BRL(GetRichTextField)("Text")), "Erste Zeile\nZweite\nEnde");
    const std::string out = data_.file("out/b.doc");
    // The large attachment is written out to a file and compared as a whole, since the list above
    // shows just its size.
    ASSERT_EQ(BRL(DetachFile)("b.doc", out.c_str()), BRL_TRUE);
    EXPECT_EQ(readFile(out), pattern(kBigSize));
}

TEST_F(RichTextTest, CopyKeepsALinkWithoutItsTableEntryAndWhatFollows) {
    openBoth(orphanLink_);
    const std::vector<std::string> source = recordsOf(BRL(GetNoteHandle)(), "Body");
    ASSERT_EQ(BRL(RichTextFieldCopy)("Body", "Text", 0, 1, 0), BRL_TRUE);
    reopenTarget();
    // Without an entry there is nothing to take into the record, so the link stays in its original
    // form and the whole field must be equal.
    EXPECT_EQ(recordsOf(BRL(GetNoteHandle)(), "Text"), source);
    EXPECT_EQ(text(BRL(GetAttachmentList)()), "a.txt;3;");
}

TEST_F(RichTextTest, DamagedRecordStopsTheCopyWithAStatus) {
    // With Debug on, the failed copy also shows a message box, and its caption names the entry
    // point.
    BRL(SetMode)("Debug", "On");
    openBoth(damaged_);
    // The copy first reads the whole source field, and only then clears and fills the destination.
    // The damage is met while reading, so the target is still untouched.
    EXPECT_EQ(BRL(RichTextFieldCopy)("Body", "Text", 0, 1, 0), BRL_FALSE);
    EXPECT_EQ(BRL(ErrorNumber)(), NRT_ERR_BAD_RICHTEXT);
    ASSERT_EQ(boxes_.boxes().size(), 1u);
    EXPECT_EQ(boxes_.boxes()[0].caption, "Zorvane Ferrundel V2.0 : RichTextFieldCopy");
    EXPECT_TRUE(tempFolderEmpty());
    // Phase 2 never ran: the destination keeps its field.
    reopenTarget();
    EXPECT_EQ(text(BRL(GetRichTextField)("Text")), "alt");
    EXPECT_EQ(text(BRL(GetAttachmentList)()), "old.txt;3;");
}

TEST_F(RichTextTest, CopyOfAMissingFieldStillClearsTheDestination) {
    openBoth(source_);
    // A missing source field counts as an empty one: the call succeeds and removes the destination
    // field along with its attachment.
    ASSERT_EQ(BRL(RichTextFieldCopy)("Nope", "Text", 0, 1, 0), BRL_TRUE);
    reopenTarget();
    EXPECT_EQ(BRL(FieldIsPresent)("Text"), BRL_FALSE);
    EXPECT_EQ(text(BRL(GetAttachmentList)()), "");
}

TEST_F(RichTextTest, CopyChecksItsAreasAndNotes) {
    // Area 10 is out of range, which is refused without an error number. Areas 0 and 1 are in
    // range but hold no note, which has a status of its own.
    EXPECT_EQ(BRL(RichTextFieldCopy)("Body", "Text", 0, 10, 0), BRL_FALSE);
    EXPECT_EQ(BRL(ErrorNumber)(), 0);
    EXPECT_EQ(BRL(RichTextFieldCopy)("Body", "Text", 0, 1, 0), BRL_FALSE);
    EXPECT_EQ(BRL(ErrorNumber)(), NRT_LIB_NO_NOTE);
}

// One runtime call that is made to fail during the copy. Calls that read the source leave the
// destination alone; those that create or write objects come after it has been cleared.
struct CopyFault {
    // Becomes the last part of the test's name, so it has to be unique and made of letters, digits
    // or underscores.
    const char* name;
    const char* operation;
    bool destinationCleared; // phase 2 had begun
};

class RichTextCopyFaultsTest : public RichTextTest, public ::testing::WithParamInterface<CopyFault> {};

TEST_P(RichTextCopyFaultsTest, FailsCleanlyAndRemovesTheTemporaryFile) {
    const CopyFault& c = GetParam();
    openBoth(source_);
    // Set after both notes are open, so that the single failure is kept for the copy itself.
    nrt_test_fail(c.operation, NRT_ERR_IO, 1);
    EXPECT_EQ(BRL(RichTextFieldCopy)("Body", "Text", 0, 1, 0), BRL_FALSE);
    EXPECT_EQ(BRL(ErrorNumber)(), NRT_ERR_IO);
    // Cleared before the target is stored and opened again; a fault left over could otherwise hit
    // those calls.
    nrt_test_clear_faults();
    EXPECT_TRUE(tempFolderEmpty());
    reopenTarget();
    // After a fault in the second phase the old field is already gone and is not brought back.
    EXPECT_EQ(BRL(FieldIsPresent)("Text"), c.destinationCleared ? BRL_FALSE : BRL_TRUE);
    // No half copy: either the old attachment or none at all.
    EXPECT_EQ(text(BRL(GetAttachmentList)()), c.destinationCleared ? "" : "old.txt;3;");
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(Faults, RichTextCopyFaultsTest, ::testing::Values(
    CopyFault{"enumerate", "richtext_enumerate", false},
    CopyFault{"objectSize", "object_size", false},
    CopyFault{"objectRead", "object_read", false},
    CopyFault{"objectAlloc", "object_alloc", true},
    CopyFault{"objectWrite", "object_write", true}),
    [](const auto& param) { return std::string(param.param.name); });
// clang-format on

TEST_F(RichTextTest, RecordCallbacksRefuseOutsideACopy) {
    const char record[] = "\x91\xFF\x08\x00\x00\x00\x00\x00";
    // These callbacks are exported, so they can be called with no copy running and no context.
    // They must then return a nonzero status, which also tells an enumeration to stop; the last
    // call adds a null record.
    EXPECT_NE(BRL(_DumpOneCDRecord_16)(record, NRT_SIG_LINK, 8, nullptr), 0);
    EXPECT_NE(BRL(_NeuCDRecordAction_16)(record, NRT_SIG_LINK, 8, nullptr), 0);
    EXPECT_NE(BRL(_DumpOneCDRecord_16)(nullptr, NRT_SIG_LINK, 8, nullptr), 0);
}

TEST_F(RichTextTest, DocLinkNamesDatabaseViewAndDocumentFromTheLinkedDatabase) {
    ASSERT_EQ(BRL(DBOpen)("dst.nsf"), BRL_TRUE);
    ASSERT_EQ(BRL(NoteOpenByID)(target_), BRL_TRUE);
    ASSERT_EQ(BRL(AreaSelect)(1), BRL_TRUE);
    ASSERT_EQ(BRL(DBOpen)("src.nsf"), BRL_TRUE);
    // Opened by its alias, yet the link comment below shows the view's full title, 'All|alle'.
    ASSERT_EQ(BRL(ViewOpen)("alle"), BRL_TRUE);
    // The key places the cursor on the row whose subject is Hallo, the note that the link will
    // point to.
    ASSERT_EQ(BRL(ViewReadEntries)("Hallo"), BRL_TRUE);
    ASSERT_EQ(BRL(NoteOpen)(), BRL_TRUE);
    // Fetched while area 1 is current; after the switch back, GetDBHandle would return the handle
    // of dst.nsf.
    const NRT_HANDLE linkedDb = BRL(GetDBHandle)();
    ASSERT_EQ(BRL(AreaSelect)(0), BRL_TRUE);
    // The last argument is the new-line flag. It is 1 for the first link and 0 for the second, so
    // both forms end up in one field.
    ASSERT_EQ(BRL(RichTextFieldAddDocLink)("Links", 0, 1, 1), BRL_TRUE);
    ASSERT_EQ(BRL(RichTextFieldAddDocLink)("Links", 0, 1, 0), BRL_TRUE);
    EXPECT_EQ(BRL(ErrorNumber)(), 0);

    const std::vector<std::string> records = recordsOf(BRL(GetNoteHandle)(), "Links");
    ASSERT_EQ(records.size(), 4u);
    EXPECT_EQ(signatureOf(records[0]), NRT_SIG_LINK);
    EXPECT_EQ(signatureOf(records[1]), NRT_SIG_STYLE);
    EXPECT_EQ(signatureOf(records[2]), NRT_SIG_PARAGRAPH); // the new-line flag's break
    EXPECT_EQ(signatureOf(records[3]), NRT_SIG_LINK);      // follows directly without it
    // The database is named by the first line of its title, so "zweite Zeile" does not appear. The
    // document's part comes from the form's window title formula.
    const std::string comment = "Database 'Quelle', View 'All|alle', Document 'Memo: Hallo'";
    EXPECT_EQ(records[0].substr(8), comment);
    // Byte 6 of a link record holds the index of its table entry, 0 for the first link and 1 for
    // the second.
    EXPECT_EQ(records[0][6], 0);
    EXPECT_EQ(records[3][6], 1);

    NRT_NOTEID viewId = 0;
    ASSERT_EQ(nrt_design_find(linkedDb, "All", NRT_NOTE_CLASS_VIEW, &viewId), NRT_OK);
    NRT_ORIGINATOR view{};
    NRT_ORIGINATOR document{};
    ASSERT_EQ(nrt_note_originator_by_id(linkedDb, viewId, &view, nullptr, nullptr), NRT_OK);
    ASSERT_EQ(nrt_note_originator_by_id(linkedDb, source_, &document, nullptr, nullptr), NRT_OK);
    // entry() takes the first 16 bytes of each originator as the id of the view or the document.
    const std::string one = entry(kSourceReplica, &view, &document);
    // Both links have the same target, and still each gets an entry of its own, 80 bytes in all.
    EXPECT_EQ(linkTable(BRL(GetNoteHandle)()), one + one);
}

TEST_F(RichTextTest, DocLinkChecksItsAreas) {
    BRL(SetMode)("Debug", "On");
    ASSERT_EQ(BRL(DBOpen)("dst.nsf"), BRL_TRUE);
    ASSERT_EQ(BRL(NoteOpenByID)(target_), BRL_TRUE);
    ASSERT_EQ(BRL(AreaSelect)(1), BRL_TRUE);
    ASSERT_EQ(BRL(DBOpen)("src.nsf"), BRL_TRUE);
    // Area 1 gets a note but no view, which the third refusal below depends on.
    ASSERT_EQ(BRL(NoteOpenByID)(source_), BRL_TRUE);
    ASSERT_EQ(BRL(AreaSelect)(0), BRL_TRUE);
    EXPECT_EQ(BRL(RichTextFieldAddDocLink)("Links", 0, 11, 0), BRL_FALSE);
    EXPECT_EQ(BRL(ErrorNumber)(), 0);
    // Area 2 has neither note nor view and reports the missing note, so the note is checked before
    // the view.
    EXPECT_EQ(BRL(RichTextFieldAddDocLink)("Links", 0, 2, 0), BRL_FALSE);
    EXPECT_EQ(BRL(ErrorNumber)(), NRT_LIB_NO_NOTE);
    EXPECT_EQ(BRL(RichTextFieldAddDocLink)("Links", 0, 1, 0), BRL_FALSE);
    EXPECT_EQ(BRL(ErrorNumber)(), NRT_LIB_NO_VIEW);
    ASSERT_FALSE(boxes_.boxes().empty());
    EXPECT_EQ(boxes_.boxes().back().caption, "Zorvane Ferrundel V2.0 : RichTextFieldAddDocLink");

    // A category row is refused without a word, even with a note open in that area.
    boxes_.clear();
    ASSERT_EQ(BRL(AreaSelect)(1), BRL_TRUE);
    ASSERT_EQ(BRL(ViewOpen)("ByType"), BRL_TRUE);
    ASSERT_EQ(BRL(ViewReadEntries)(""), BRL_TRUE);
    ASSERT_EQ(BRL(IsCategory)(), BRL_TRUE);
    // Creating a note gives the area an open note while its cursor stays on the category row, so
    // the row alone must cause the refusal.
    ASSERT_EQ(BRL(NoteCreate)("Memo"), BRL_TRUE);
    ASSERT_EQ(BRL(AreaSelect)(0), BRL_TRUE);
    EXPECT_EQ(BRL(RichTextFieldAddDocLink)("Links", 0, 1, 0), BRL_FALSE);
    EXPECT_EQ(BRL(ErrorNumber)(), 0);
    EXPECT_TRUE(boxes_.boxes().empty());
    EXPECT_EQ(BRL(FieldIsPresent)("Links"), BRL_FALSE);
}

TEST_F(RichTextTest, FailedDocLinkLeavesTheFieldAsItWas) {
    ASSERT_EQ(BRL(DBOpen)("dst.nsf"), BRL_TRUE);
    ASSERT_EQ(BRL(NoteOpenByID)(target_), BRL_TRUE);
    ASSERT_EQ(BRL(AreaSelect)(1), BRL_TRUE);
    ASSERT_EQ(BRL(DBOpen)("src.nsf"), BRL_TRUE);
    ASSERT_EQ(BRL(ViewOpen)("All"), BRL_TRUE);
    ASSERT_EQ(BRL(ViewReadEntries)(""), BRL_TRUE);
    ASSERT_EQ(BRL(NoteOpen)(), BRL_TRUE);
    ASSERT_EQ(BRL(AreaSelect)(0), BRL_TRUE);
    // All rounds work on the same open note. Anything that a failed call left behind would show in
    // the counts of that round.
    for (const char* operation :
         {"compose_open", "compose_add_doclink", "compose_close", "db_replica_info"}) {
        SCOPED_TRACE(operation);
        // Debug is on, so the empty list of boxes shows that these failures are told through the
        // error number alone.
        BRL(SetMode)("Debug", "On");
        boxes_.clear();
        nrt_test_fail(operation, NRT_ERR_IO, 1);
        EXPECT_EQ(BRL(RichTextFieldAddDocLink)("Text", 0, 1, 1), BRL_FALSE);
        EXPECT_EQ(BRL(ErrorNumber)(), NRT_ERR_IO);
        EXPECT_TRUE(boxes_.boxes().empty());
        nrt_test_clear_faults();
        // The two records are the text "alt" and the reference to old.txt from SetUp. That field
        // has no link, so the link table must stay absent too.
        EXPECT_EQ(recordsOf(BRL(GetNoteHandle)(), "Text").size(), 2u);
        EXPECT_EQ(linkTable(BRL(GetNoteHandle)()), "");
    }
}

TEST_F(RichTextTest, DeleteTakesTheFieldsOwnAttachmentsOnly) {
    ASSERT_EQ(BRL(DBOpen)("src.nsf"), BRL_TRUE);
    ASSERT_EQ(BRL(NoteOpenByID)(source_), BRL_TRUE);
    // Deleting a field that does not exist counts as success.
    EXPECT_EQ(BRL(RichTextFieldDelete)("Missing"), BRL_TRUE);
    EXPECT_EQ(BRL(ErrorNumber)(), 0);
    ASSERT_EQ(BRL(RichTextFieldDelete)("body"), BRL_TRUE);
    EXPECT_EQ(BRL(FieldIsPresent)("Body"), BRL_FALSE);
    // b.doc stays: the field "Other" still shows it; c.txt was never referred to.
    EXPECT_EQ(text(BRL(GetAttachmentList)()), "b.doc;100000;c.txt;1;");
    // Stored and opened again to show that the remaining attachments are the same in the database
    // as in memory.
    ASSERT_EQ(BRL(NoteUpdate)(), BRL_TRUE);
    ASSERT_EQ(BRL(NoteClose)(), BRL_TRUE);
    ASSERT_EQ(BRL(NoteOpenByID)(source_), BRL_TRUE);
    EXPECT_EQ(text(BRL(GetAttachmentList)()), "b.doc;100000;c.txt;1;");
    // Other held the last reference to b.doc, so this time the attachment goes with the field.
    ASSERT_EQ(BRL(RichTextFieldDelete)("Other"), BRL_TRUE);
    EXPECT_EQ(text(BRL(GetAttachmentList)()), "c.txt;1;");
}

TEST_F(RichTextTest, DeleteFreesTheObjectsWithTheUpdate) {
    ASSERT_EQ(BRL(DBOpen)("dst.nsf"), BRL_TRUE);
    ASSERT_EQ(BRL(NoteOpenByID)(target_), BRL_TRUE);
    const NRT_HANDLE note = BRL(GetNoteHandle)();
    NRT_HANDLE item = 0;
    NRT_HANDLE block = 0;
    uint32_t length = 0;
    // The target has a single attachment, so the first $FILE item is the one for old.txt.
    ASSERT_EQ(nrt_item_info(note, "$FILE", 5, &item, nullptr, &block, &length), NRT_OK);
    uint32_t object = 0;
    // The object's id is copied out while the block is locked, because the item itself is about to
    // be deleted.
    std::memcpy(&object, static_cast<const uint8_t*>(nrt_mem_lock(block)) + NRT_FILE_AT_OBJECT_ID, 4);
    nrt_mem_unlock(block);
    ASSERT_EQ(BRL(RichTextFieldDelete)("Text"), BRL_TRUE);
    uint32_t size = 0;
    // The object is still there after the delete and goes with the update, so the stored note
    // keeps its attachment until the change is really saved.
    EXPECT_EQ(nrt_object_size(BRL(GetDBHandle)(), object, &size), NRT_OK);
    ASSERT_EQ(BRL(NoteUpdate)(), BRL_TRUE);
    EXPECT_EQ(nrt_object_size(BRL(GetDBHandle)(), object, &size), NRT_ERR_OBJECT_NOT_FOUND);
}

TEST_F(RichTextTest, TextRoundTripsWithoutAHelperItem) {
    ASSERT_EQ(BRL(DBOpen)("dst.nsf"), BRL_TRUE);
    ASSERT_EQ(BRL(NoteOpenByID)(target_), BRL_TRUE);
    // A user's field with a name that a helper item might take. It must come through the writing
    // and reading of Notiz unchanged.
    ASSERT_EQ(BRL(SetTextField)("NotizTemp", "gehört dem Benutzer"), BRL_TRUE);
    // Both kinds of line break are accepted and come back as \n.
    ASSERT_EQ(BRL(SetRichTextField)("Notiz", "eins\r\nzwei\ndrei"), BRL_TRUE);
    EXPECT_EQ(text(BRL(GetRichTextField)("notiz")), "eins\nzwei\ndrei");
    EXPECT_EQ(text(BRL(GetTextField)("NotizTemp")), "gehört dem Benutzer");
    // Rich text is listed with type 0.
    EXPECT_NE(text(BRL(GetNoteFields)()).find("Notiz;0;"), std::string::npos);
    // Appending accumulates; the whole field comes back past any fixed buffer.
    const std::string a(40000, 'a');
    const std::string b(40000, 'b');
    ASSERT_EQ(BRL(SetRichTextField)("Lang", a.c_str()), BRL_TRUE);
    // A second call on the same field appends as a new line and does not replace. The result is
    // 40000 + 1 + 40000 = 80001 characters, more than a 16-bit length can count.
    ASSERT_EQ(BRL(SetRichTextField)("Lang", b.c_str()), BRL_TRUE);
    EXPECT_EQ(text(BRL(GetRichTextField)("Lang")), a + "\n" + b);
}

TEST_F(RichTextTest, ReadFailuresReport) {
    ASSERT_EQ(BRL(DBOpen)("src.nsf"), BRL_TRUE);
    ASSERT_EQ(BRL(NoteOpenByID)(damaged_), BRL_TRUE);
    // A missing field and a damaged one both give an empty text, so the error number is what tells
    // them apart.
    EXPECT_EQ(text(BRL(GetRichTextField)("Missing")), "");
    EXPECT_EQ(BRL(ErrorNumber)(), NRT_LIB_FIELD_NOT_FOUND);
    EXPECT_EQ(text(BRL(GetRichTextField)("Body")), "");
    EXPECT_EQ(BRL(ErrorNumber)(), NRT_ERR_BAD_RICHTEXT);
    // Each fault is good for one call: the first strikes while the text is converted, the second
    // while the finished item is added to the note.
    nrt_test_fail("text_to_richtext", NRT_ERR_IO, 1);
    EXPECT_EQ(BRL(SetRichTextField)("Neu", "x"), BRL_FALSE);
    EXPECT_EQ(BRL(ErrorNumber)(), NRT_ERR_IO);
    nrt_test_fail("item_append", NRT_ERR_VALUE_TOO_LARGE, 1);
    EXPECT_EQ(BRL(SetRichTextField)("Neu", "x"), BRL_FALSE);
    EXPECT_EQ(BRL(ErrorNumber)(), NRT_ERR_VALUE_TOO_LARGE);
    // Neither failure may leave a partly written field on the note.
    EXPECT_EQ(BRL(FieldIsPresent)("Neu"), BRL_FALSE);
}

} // namespace
