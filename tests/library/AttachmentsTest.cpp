// File attachments: attach and extract round trips, the list, lookups by name and their failures.
#include "Fixture.h"
#include "LibraryApi.h"
#include "messages.h"

#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <sstream>
#include <vector>

using namespace libtest;

namespace {

namespace fs = std::filesystem;

// The fixed start of a message, before its first argument.
std::string messageStart(int id) {
    const std::string format = brl::messageText(id);
    // A text without any argument is returned whole, since find then gives npos.
    return format.substr(0, format.find('%'));
}

// Repeatable test bytes. The i * 31 part alone repeats every 256 bytes; i / 977 shifts it slowly,
// so byte 0 is 0 but byte 1024 is 1, and pieces that are lost, doubled or swapped show up in a
// comparison.
std::string pattern(std::size_t size) {
    std::string bytes(size, '\0');
    for (std::size_t i = 0; i < size; ++i)
        bytes[i] = static_cast<char>((i * 31 + i / 977) & 0xFF);
    return bytes;
}

// A missing file reads as an empty string, just like an empty one, so tests check the result of
// DetachFile before they compare contents.
std::string readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

// Every test begins with the single note of files.nsf open in area 0 and without attachments.
// copy.nsf waits empty as the target for copies between databases.
class AttachmentsTest : public LibraryTest {
  protected:
    void SetUp() override {
        DbBuilder db("files.nsf", "Files");
        id_ = db.addDocument({Item::text("Form", "Memo"), Item::text("Subject", "Anlagen")});
        db.addView("All", {{"Subject", "asc"}});
        db.close();
        DbBuilder("copy.nsf").close();
        data_.makeFolder("in/sub");
        data_.makeFolder("out");
        ASSERT_EQ(BRL(InitNotes)(), BRL_TRUE);
        ASSERT_EQ(BRL(DBOpen)("files.nsf"), BRL_TRUE);
        ASSERT_EQ(BRL(NoteOpenByID)(id_), BRL_TRUE);
    }

    // Replaces a file that is already there; its folder must exist. The temporary stream closes at
    // the end of its statement, so all bytes are on disk before the path is returned.
    std::string write(const std::string& relative, const std::string& bytes) {
        const std::string path = data_.file(relative);
        std::ofstream(path, std::ios::binary) << bytes;
        return path;
    }

    // Stores the note and opens it again, so what follows reads the database.
    void storeAndReopen() {
        // The update has to come before the close, because closing a note drops changes that were
        // not stored.
        ASSERT_EQ(BRL(NoteUpdate)(), BRL_TRUE);
        ASSERT_EQ(BRL(NoteClose)(), BRL_TRUE);
        ASSERT_EQ(BRL(NoteOpenByID)(id_), BRL_TRUE);
    }

    // The object id the named "$FILE" item holds, 0 when there is none.
    uint32_t objectOf(const std::string& name) {
        const NRT_HANDLE note = BRL(GetNoteHandle)();
        NRT_HANDLE item = 0;
        uint16_t type = 0;
        NRT_HANDLE block = 0;
        uint32_t length = 0;
        // Walks the "$FILE" items one by one; 5 is the length of that name. Any status other than
        // NRT_OK ends the walk.
        NRT_STATUS s = nrt_item_info(note, "$FILE", 5, &item, &type, &block, &length);
        while (s == NRT_OK) {
            const auto* v = static_cast<const uint8_t*>(nrt_mem_lock(block));
            uint32_t id = 0;
            uint16_t nameLength = 0;
            // The fields are copied out with memcpy because they need not be aligned within the
            // block. The name is read by its stored length, not up to a terminator, and is
            // compared with regard to case, unlike the names given to DetachFile.
            std::memcpy(&nameLength, v + NRT_FILE_AT_NAME_LENGTH, 2);
            if (std::string(reinterpret_cast<const char*>(v + NRT_FILE_AT_NAME), nameLength) == name)
                std::memcpy(&id, v + NRT_FILE_AT_OBJECT_ID, 4);
            // The id is already copied, so the block can be unlocked before either way out of this
            // round.
            nrt_mem_unlock(block);
            if (id != 0) return id;
            NRT_HANDLE next = 0;
            // The search continues from the current item, so that handle must stay intact until
            // the call has returned; only then does the next one take its place.
            s = nrt_item_info_next(note, item, "$FILE", 5, &next, &type, &block, &length);
            item = next;
        }
        return 0;
    }

    NRT_NOTEID id_ = 0;
};

// Each entry is "name;size;", so the 12 bytes of "hello world!" in in/sub/a.txt give "a.txt;12;"
// without the folder. The list must read the same from the unsaved note as from the stored one.
TEST_F(AttachmentsTest, ListGivesBaseNamesAndSizesInOrder) {
    ASSERT_EQ(BRL(AttachFile)(write("in/sub/a.txt", "hello world!").c_str(), 0), BRL_TRUE);
    ASSERT_EQ(BRL(AttachFile)(write("in/b.doc", pattern(2048)).c_str(), 1), BRL_TRUE);
    EXPECT_EQ(text(BRL(GetAttachmentList)()), "a.txt;12;b.doc;2048;");
    EXPECT_EQ(BRL(ErrorNumber)(), 0);
    storeAndReopen();
    EXPECT_EQ(text(BRL(GetAttachmentList)()), "a.txt;12;b.doc;2048;");
}

TEST_F(AttachmentsTest, RoundTripsBeyondOnePieceWithTheNameInAnyCase) {
    // All four files go onto the same note, so later rounds also have to find their attachment
    // among earlier ones. The size in the name keeps them apart.
    for (std::size_t size : {std::size_t{0}, std::size_t{45000}, std::size_t{45001}, std::size_t{200000}}) {
        SCOPED_TRACE(size);
        const std::string bytes = pattern(size);
        const std::string name = "Daten" + std::to_string(size) + ".bin";
        ASSERT_EQ(BRL(AttachFile)(write("in/" + name, bytes).c_str(), 0), BRL_TRUE);
        storeAndReopen();
        const std::string out = data_.file("out/" + name);
        ASSERT_EQ(BRL(DetachFile)(("dATEN" + std::to_string(size) + ".BIN").c_str(), out.c_str()), BRL_TRUE);
        EXPECT_EQ(readFile(out), bytes);
    }
}

TEST_F(AttachmentsTest, DetachReplacesAnExistingFileWhole) {
    ASSERT_EQ(BRL(AttachFile)(write("in/a.txt", "new").c_str(), 0), BRL_TRUE);
    // The old file is longer than the new content: if it were overwritten without being cut, 4997
    // old bytes would follow "new".
    const std::string out = write("out/a.txt", pattern(5000));
    ASSERT_EQ(BRL(DetachFile)("a.txt", out.c_str()), BRL_TRUE);
    EXPECT_EQ(readFile(out), "new");
    // A folder that does not exist: the extract fails and leaves nothing behind.
    EXPECT_EQ(BRL(DetachFile)("a.txt", data_.file("missing/a.txt").c_str()), BRL_FALSE);
    EXPECT_EQ(BRL(ErrorNumber)(), NRT_ERR_FILE_WRITE);
    EXPECT_FALSE(fs::exists(data_.file("missing")));
}

TEST_F(AttachmentsTest, LookupsOnANoteWithoutAttachments) {
    // Deleting succeeds and keeps the lookup's status; detaching and listing fail with it.
    EXPECT_EQ(BRL(DeleteAttachment)("a.txt"), BRL_TRUE);
    EXPECT_EQ(BRL(ErrorNumber)(), NRT_ERR_ITEM_NOT_FOUND);
    EXPECT_EQ(BRL(DetachFile)("a.txt", data_.file("out/a.txt").c_str()), BRL_FALSE);
    EXPECT_EQ(BRL(ErrorNumber)(), NRT_ERR_ITEM_NOT_FOUND);
    EXPECT_EQ(text(BRL(GetAttachmentList)()), "");
    EXPECT_EQ(BRL(ErrorNumber)(), NRT_ERR_ITEM_NOT_FOUND);
}

// With another attachment present, deleting an unknown name fails, whereas on a note without
// attachments it succeeds.
TEST_F(AttachmentsTest, UnknownNameAmongOthersIsRefused) {
    // Debug mode makes a failure show a message box, which boxes_ records for the checks below.
    BRL(SetMode)("Debug", "On");
    ASSERT_EQ(BRL(AttachFile)(write("in/a.txt", "a").c_str(), 0), BRL_TRUE);
    EXPECT_EQ(BRL(DeleteAttachment)("c.txt"), BRL_FALSE);
    ASSERT_FALSE(boxes_.boxes().empty());
    // The caption ends with the name of the call that failed.
    EXPECT_EQ(boxes_.boxes().back().caption, "Zorvane Ferrundel V2.0 : DeleteAttachment");
    EXPECT_EQ(text(BRL(GetAttachmentList)()), "a.txt;1;");
}

TEST_F(AttachmentsTest, AMissingFileIsRefusedWithItsPath) {
    BRL(SetMode)("Debug", "On");
    const std::string path = data_.file("in/none.txt");
    EXPECT_EQ(BRL(AttachFile)(path.c_str(), 0), BRL_FALSE);
    EXPECT_EQ(BRL(ErrorNumber)(), NRT_ERR_FILE_NOT_FOUND);
    ASSERT_FALSE(boxes_.boxes().empty());
    EXPECT_NE(boxes_.boxes().back().text.find(path), std::string::npos);
    // The refused attach must not leave an entry behind.
    EXPECT_EQ(text(BRL(GetAttachmentList)()), "");
}

TEST_F(AttachmentsTest, AnObjectThatIsNoFileEndsTheList) {
    ASSERT_EQ(BRL(AttachFile)(write("in/a.txt", "abc").c_str(), 0), BRL_TRUE);
    // Goes straight to the runtime to put an object that is not a file between the two
    // attachments. Listing and lookup both stop there, so b.txt is neither listed nor found
    // although it was attached.
    ASSERT_EQ(nrt_attach_data(BRL(GetNoteHandle)(), 1, "ole", "x", 1), NRT_OK);
    ASSERT_EQ(BRL(AttachFile)(write("in/b.txt", "b").c_str(), 0), BRL_TRUE);
    EXPECT_EQ(text(BRL(GetAttachmentList)()), "a.txt;3;");
    EXPECT_EQ(BRL(DetachFile)("b.txt", data_.file("out/b.txt").c_str()), BRL_FALSE);
}

TEST_F(AttachmentsTest, DeletedAttachmentFreesItsBytesOnlyWithTheUpdate) {
    ASSERT_EQ(BRL(AttachFile)(write("in/a.txt", "abc").c_str(), 0), BRL_TRUE);
    storeAndReopen();
    // The object id is kept because, once the item is gone from the note, it is the one way left
    // to ask the runtime whether the bytes still exist.
    const uint32_t object = objectOf("a.txt");
    ASSERT_NE(object, 0u);
    const NRT_HANDLE db = BRL(GetDBHandle)();
    uint32_t size = 0;
    ASSERT_EQ(BRL(DeleteAttachment)("A.txt"), BRL_TRUE);
    // The open note loses the entry at once, while the stored note and the bytes are untouched
    // until NoteUpdate.
    EXPECT_EQ(text(BRL(GetAttachmentList)()), "");
    // Not stored yet: closing the note keeps the attachment whole.
    ASSERT_EQ(BRL(NoteClose)(), BRL_TRUE);
    EXPECT_EQ(nrt_object_size(db, object, &size), NRT_OK);
    ASSERT_EQ(BRL(NoteOpenByID)(id_), BRL_TRUE);
    // Extracting after the reopen shows that the abandoned delete left both the item and its
    // content usable.
    ASSERT_EQ(BRL(DetachFile)("a.txt", data_.file("out/a.txt").c_str()), BRL_TRUE);
    ASSERT_EQ(BRL(DeleteAttachment)("a.txt"), BRL_TRUE);
    ASSERT_EQ(BRL(NoteUpdate)(), BRL_TRUE);
    EXPECT_EQ(nrt_object_size(db, object, &size), NRT_ERR_OBJECT_NOT_FOUND);
}

// Copies to another database: the note of the view's current row, or the first "$FILE" field onto a
// new note; the copy's id, 0 when the copy failed.
struct CrossCopy {
    const char* name;
    // Selects the areas it needs itself, so it can be called again after a failed run. The source
    // is in area 0, the target in area 1.
    uint32_t (*copy)();
    // The attachments the copy must hold, by file name.
    std::vector<std::string> carried;
};

class CrossCopyTest : public AttachmentsTest, public ::testing::WithParamInterface<CrossCopy> {};

TEST_P(CrossCopyTest, CarriesTheBytesOrNothing) {
    const CrossCopy& c = GetParam();
    // A map iterates in name order, so big.bin is attached first and becomes the first "$FILE"
    // item. The FieldCopy case depends on this, as it carries that item alone.
    const std::map<std::string, std::string> bytes = {{"big.bin", pattern(200000)}, {"small.txt", "small"}};
    for (const auto& [name, content] : bytes)
        ASSERT_EQ(BRL(AttachFile)(write("in/" + name, content).c_str(), 0), BRL_TRUE);
    storeAndReopen();
    BRL(AreaSelect)(1);
    ASSERT_EQ(BRL(DBOpen)("copy.nsf"), BRL_TRUE);
    const NRT_HANDLE destination = BRL(GetDBHandle)();

    // The first run fails while copying the object; it must report the runtime's status and leave
    // no object in copy.nsf, which had none before.
    nrt_test_fail("object_copy", NRT_ERR_DISK_FULL, 1);
    EXPECT_EQ(c.copy(), 0u);
    EXPECT_EQ(BRL(ErrorNumber)(), NRT_ERR_DISK_FULL);
    uint32_t size = 0;
    EXPECT_EQ(nrt_object_size(destination, 1, &size), NRT_ERR_OBJECT_NOT_FOUND) << "no bytes half copied";
    nrt_test_clear_faults();

    const uint32_t copy = c.copy();
    ASSERT_NE(copy, 0u);
    // The source database is closed and deleted before anything is read, so the bytes can come
    // only from the copy's own database.
    BRL(AreaSelect)(0);
    ASSERT_EQ(BRL(DBClose)(), BRL_TRUE);
    ASSERT_EQ(BRL(DBDelete)("files.nsf"), BRL_TRUE);
    BRL(AreaSelect)(1);
    ASSERT_EQ(BRL(NoteOpenByID)(copy), BRL_TRUE);
    for (const std::string& name : c.carried) {
        const std::string out = data_.file("out/" + name);
        ASSERT_EQ(BRL(DetachFile)(name.c_str(), out.c_str()), BRL_TRUE);
        // Compared inside EXPECT_TRUE so that a mismatch does not print 200000 bytes.
        EXPECT_TRUE(readFile(out) == bytes.at(name)) << name << " came out other than it went in";
    }
}

uint32_t copyNoteOfTheView() {
    BRL(AreaSelect)(0);
    // Reading the entries puts the view on its first row, the only note in files.nsf, and
    // NoteCopy2 takes the note from there.
    if (BRL(ViewOpen)("All") != BRL_TRUE || BRL(ViewReadEntries)("") != BRL_TRUE) return 0;
    return BRL(NoteCopy2)(0, 1);
}

uint32_t copyFileFieldOntoANewNote() {
    BRL(AreaSelect)(1);
    // The new note belongs to copy.nsf because area 1 is current. The field comes from the note
    // still open in area 0, and the copy gets its id only when NoteUpdate2 stores it.
    if (BRL(NoteCreate)("Copy") != BRL_TRUE || BRL(FieldCopy)("$FILE", 0, 1) != BRL_TRUE) return 0;
    return BRL(NoteUpdate2)();
}

// The names become part of the test names, so they must be unique and made of letters, digits or
// underscores.
INSTANTIATE_TEST_SUITE_P(
    Copies, CrossCopyTest,
    ::testing::Values(CrossCopy{"NoteCopy2", copyNoteOfTheView, {"big.bin", "small.txt"}},
                      CrossCopy{"FieldCopy", copyFileFieldOntoANewNote, {"big.bin"}}),
    [](const ::testing::TestParamInfo<CrossCopy>& param) { return std::string(param.param.name); });

// One runtime failure: name picks the library call to make and labels the test, operation is the
// runtime step that fails, and message is the id of the text the box must begin with.
struct AttachmentFault {
    const char* name;
    const char* operation;
    int message;
};

class AttachmentFaultsTest : public AttachmentsTest, public ::testing::WithParamInterface<AttachmentFault> {};

TEST_P(AttachmentFaultsTest, ReportsTheRuntimeStatus) {
    const AttachmentFault& c = GetParam();
    // Two attachments are needed: a lookup of b.txt has to step past a.txt, which is what reaches
    // item_info_next in the "walk" case.
    ASSERT_EQ(BRL(AttachFile)(write("in/a.txt", "a").c_str(), 0), BRL_TRUE);
    ASSERT_EQ(BRL(AttachFile)(write("in/b.txt", "b").c_str(), 0), BRL_TRUE);
    BRL(SetMode)("Debug", "On");
    boxes_.clear();
    // Armed only after the setup, so the two attaches above cannot use up the fault.
    nrt_test_fail(c.operation, NRT_ERR_IO, 1);
    const std::string name = c.name;
    BRL_BOOL result = BRL_TRUE;
    // "detach" and "walk" share the last branch: both extract b.txt, but one fails while
    // extracting and the other while searching.
    if (name == "attach")
        result = BRL(AttachFile)(write("in/c.txt", "c").c_str(), 0);
    else if (name == "delete")
        result = BRL(DeleteAttachment)("b.txt");
    else
        result = BRL(DetachFile)("b.txt", data_.file("out/b.txt").c_str());
    EXPECT_EQ(result, BRL_FALSE);
    EXPECT_EQ(BRL(ErrorNumber)(), NRT_ERR_IO);
    ASSERT_EQ(boxes_.boxes().size(), 1u);
    const std::string expected = messageStart(c.message);
    // Only the fixed start is compared, since the arguments after it vary.
    EXPECT_EQ(boxes_.boxes()[0].text.substr(0, expected.size()), expected);
    // Listing walks the items too, so the fault must be gone first. The unchanged list then shows
    // that c.txt was not half attached and b.txt not half deleted.
    nrt_test_clear_faults();
    EXPECT_EQ(text(BRL(GetAttachmentList)()), "a.txt;1;b.txt;1;");
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(Faults, AttachmentFaultsTest, ::testing::Values(
    AttachmentFault{"attach", "attach_file", 1021},
    AttachmentFault{"detach", "attachment_extract", 1025},
    AttachmentFault{"delete", "attachment_delete", 1026},
    AttachmentFault{"walk", "item_info_next", 1024}),
    [](const auto& param) { return std::string(param.param.name); });
// clang-format on

} // namespace
