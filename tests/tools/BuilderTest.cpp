/*
 * Checks the fixture builder from outside: JSON descriptions are built into data folders, then
 * databases, notes, items and views are read back through the runtime's own calls. The builder
 * refuses to work while the runtime runs in the process, so a folder is built first and the
 * runtime is started on it afterwards. One fixture shares a single build of the example
 * description among its tests and starts a fresh runtime for each; the other tests build small
 * descriptions of their own. The last group injects runtime failures and checks the message, the
 * folders left behind and that the runtime has stopped.
 */
#include "RuntimeSession.h"
#include "fixture/Description.h"
#include "fixture/FixtureBuilder.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>

using namespace kelvo::fixture;
using namespace toolstest;
namespace fs = std::filesystem;

namespace {

// The special-note selector is combined with the default note class in one 16-bit value, the form
// in which nrt_db_special_note is given it below.
constexpr uint16_t kHelp = uint16_t{NRT_SPECIAL_HELP} | uint16_t{NRT_NOTE_CLASS_DEFAULT};
constexpr uint16_t kIcon = uint16_t{NRT_SPECIAL_ICON} | uint16_t{NRT_NOTE_CLASS_DEFAULT};

// Parses and builds in one go. A false result may come from either step, and `error` then holds
// that step's message, so tests can compare it without knowing which step refused.
bool build(const std::string& json, const std::string& dir, std::string& error) {
    Description d;
    if (!parseDescription(json, d, error)) return false;
    return buildFixture(d, dir, error);
}

/** The example description built once, then read back through the runtime. */
class ExampleFixtureTest : public testing::Test {
  protected:
    // Runs once, before any test of the suite has started a runtime, which the builder needs. A
    // failed build is kept in s_built, because an expectation here does not by itself keep the
    // tests from running.
    static void SetUpTestSuite() {
        s_dir = new TempDir;
        std::string error;
        s_built = buildFixtureFromFile(TOOLS_TEST_DATA "/example.json", *s_dir / "data", error);
        EXPECT_TRUE(s_built) << error;
    }
    static void TearDownTestSuite() {
        delete s_dir;
        s_dir = nullptr;
    }
    // Stops a test early when the shared build failed, so that it does not report follow-up errors
    // from a folder that is incomplete or absent.
    void SetUp() override {
        ASSERT_TRUE(s_built);
        m_runtime = std::make_unique<RuntimeOn>(*s_dir / "data");
        ASSERT_EQ(m_runtime->status(), NRT_OK);
    }
    // Ends the runtime after each test, so the next SetUp can start its own and the shared folder
    // is no longer in use when the suite deletes it.
    void TearDown() override { m_runtime.reset(); }

    /** The document whose "Auftrag" is that job. */
    static NRT_NOTEID documentOf(NRT_HANDLE db, const std::string& job) {
        // Scans all documents and compares their text, so the tests don't depend on note ids or on
        // the order of storage. Without a match the result is 0, and the caller's status check on
        // the opened note has to catch that.
        for (NRT_NOTEID id : notesOfClass(db, NRT_NOTE_CLASS_DOCUMENT)) {
            OpenNote note(db, id);
            if (note.text("Auftrag") == job) return id;
        }
        return 0;
    }

    // Static because googletest makes a new fixture object for each test, while the folder and the
    // build result must outlast them all.
    static TempDir* s_dir;
    static bool s_built;
    std::unique_ptr<RuntimeOn> m_runtime;
};
TempDir* ExampleFixtureTest::s_dir = nullptr;
bool ExampleFixtureTest::s_built = false;

struct ItemInfo {
    uint16_t type = 0;
    uint16_t flags = 0;
    std::vector<unsigned char> value; // without its type
};

// Reads type and value through one call and the flags through a second one, which works on the
// item handle the first returned. Both calls fill `block` and `len`; the value is taken from what
// the second left there.
ItemInfo itemInfo(NRT_HANDLE note, const char* name) {
    ItemInfo info;
    NRT_HANDLE item = 0, block = 0;
    uint32_t len = 0;
    EXPECT_EQ(
        nrt_item_info(note, name, static_cast<uint16_t>(std::strlen(name)), &item, &info.type, &block, &len),
        NRT_OK)
        << name;
    char itemName[256];
    uint16_t nameLen = 0, type = 0;
    EXPECT_EQ(nrt_item_query(item, itemName, sizeof itemName, &nameLen, &info.flags, &type, &block, &len),
              NRT_OK);
    if (const auto* p = static_cast<const unsigned char*>(nrt_mem_lock(block))) {
        // The stored value begins with a two-byte type word, which is dropped here. A 20-byte
        // block gives 18 bytes of value, and a block shorter than two bytes leaves the value
        // empty.
        if (len >= 2) info.value.assign(p + 2, p + len);
        nrt_mem_unlock(block);
    }
    return info;
}

TEST_F(ExampleFixtureTest, TypedItemsReadBackAsWritten) {
    OpenDb db("workflow/faelle.nsf");
    ASSERT_EQ(db.status(), NRT_OK);
    OpenNote note(db.get(), documentOf(db.get(), "BA-1"));
    ASSERT_EQ(note.status(), NRT_OK);

    EXPECT_EQ(note.text("Typ"), "Büromaterial");
    EXPECT_EQ(nrt_item_get_text_list_count(note.get(), "Bearbeiter"), 2);
    char entry[256];
    uint16_t len = 0;
    ASSERT_TRUE(nrt_item_get_text_list_entry(note.get(), "Bearbeiter", 1, entry, sizeof entry, &len));
    EXPECT_STREQ(entry, "Hans Meier");
    // An empty first entry survives: the start step has no predecessors.
    ASSERT_TRUE(nrt_item_get_text_list_entry(note.get(), "Vorgaenger", 0, entry, sizeof entry, &len));
    EXPECT_EQ(len, 0);
    // The list is joined with semicolons, so the empty first entry shows as the leading semicolon.
    // Losing that entry would shift the step to index 0.
    EXPECT_EQ(note.text("Vorgaenger"), ";CN=Anna Berger/OU=Einkauf/O=Firma/C=DE!erfassen!1");

    double number = 0;
    ASSERT_TRUE(nrt_item_get_number(note.get(), "Betrag", &number));
    EXPECT_EQ(number, 12.5);
    const ItemInfo costs = itemInfo(note.get(), "Kostenstellen");
    EXPECT_EQ(costs.type, NRT_TYPE_NUMBER_RANGE);
    // A number range has four bytes ahead of its entries, so two doubles make 4 + 16 = 20 bytes.
    // The second one starts at 4 + 8 = 12 and is copied out with memcpy, as the byte buffer
    // promises no alignment for a double.
    ASSERT_EQ(costs.value.size(), 4u + 2 * sizeof(double));
    double second = 0;
    std::memcpy(&second, costs.value.data() + 4 + sizeof(double), sizeof second);
    EXPECT_EQ(second, 4100);

    NRT_TIMEDATE td{};
    ASSERT_TRUE(nrt_item_get_time(note.get(), "Erstellt", &td));
    int y, mo, d, h, mi, s, hs;
    ASSERT_EQ(nrt_timedate_split(&td, &y, &mo, &d, &h, &mi, &s, &hs), NRT_OK);
    // The hundredths are fetched because the call delivers them, but the comparison stops at the
    // seconds.
    EXPECT_EQ(std::vector<int>({y, mo, d, h, mi, s}), std::vector<int>({2020, 2, 3, 9, 15, 0}));

    // A date alone has no time, a time alone no date.
    const ItemInfo dates = itemInfo(note.get(), "Termine");
    EXPECT_EQ(dates.type, NRT_TYPE_TIME_RANGE);
    ASSERT_EQ(dates.value.size(), 4u + 2 * sizeof(NRT_TIMEDATE));
    NRT_TIMEDATE list[2];
    std::memcpy(list, dates.value.data() + 4, sizeof list);
    EXPECT_EQ(list[0].w[0], NRT_NO_TIME);
    EXPECT_NE(list[0].w[1], NRT_NO_DATE);
    // Word 0 counts hundredths of a second from midnight: noon is 12 * 3600 * 100 = 4,320,000.
    // Word 1 carries the date, so each entry has a marker in the half it lacks.
    EXPECT_EQ(list[1].w[0], 12u * 3600 * 100);
    EXPECT_EQ(list[1].w[1], NRT_NO_DATE);

    const ItemInfo empty = itemInfo(note.get(), "Leer");
    EXPECT_EQ(empty.type, NRT_TYPE_TEXT_LIST);
    // An empty list still has a value of two zero bytes after its type; it is neither a missing
    // item nor a list with one empty entry.
    EXPECT_EQ(empty.value, (std::vector<unsigned char>{0, 0}));

    const ItemInfo broken = itemInfo(note.get(), "Kaputt");
    EXPECT_EQ(broken.type, NRT_TYPE_ERROR);
    ASSERT_EQ(broken.value.size(), 2u);
    // The error code is stored low byte first: 210 + 4 * 256 = 1234.
    EXPECT_EQ(broken.value[0] | (broken.value[1] << 8), 1234);

    const ItemInfo readers = itemInfo(note.get(), "Leser");
    EXPECT_EQ(readers.type, NRT_TYPE_TEXT_LIST);
    // The mask takes in three flags but two are expected, so the test also fails if the names flag
    // is set on a readers item.
    EXPECT_EQ(readers.flags & (NRT_ITEM_READERS | NRT_ITEM_SUMMARY | NRT_ITEM_NAMES),
              NRT_ITEM_READERS | NRT_ITEM_SUMMARY);
    EXPECT_EQ(itemInfo(note.get(), "Typ").flags & NRT_ITEM_SUMMARY, NRT_ITEM_SUMMARY);
}

TEST_F(ExampleFixtureTest, SignedAndSealedDocument) {
    OpenDb db("workflow/faelle.nsf");
    NRT_BOOL isSigned = 0, isSealed = 0;
    // The plain document is checked first, so the flags found on BA-2 can't be something that
    // holds for all documents of the database.
    OpenNote plain(db.get(), documentOf(db.get(), "BA-1"));
    ASSERT_EQ(nrt_note_sig_flags(plain.get(), &isSigned, &isSealed), NRT_OK);
    EXPECT_FALSE(isSigned || isSealed);
    OpenNote both(db.get(), documentOf(db.get(), "BA-2"));
    ASSERT_EQ(both.status(), NRT_OK);
    ASSERT_EQ(nrt_note_sig_flags(both.get(), &isSigned, &isSealed), NRT_OK);
    EXPECT_TRUE(isSigned);
    EXPECT_TRUE(isSealed);
    // The user of the settings is the recipient.
    EXPECT_EQ(nrt_note_decrypt(both.get(), 0, nullptr), NRT_OK);
}

TEST_F(ExampleFixtureTest, DatabaseTitleReplicaIdDesignNotesAndSpecialNotes) {
    // Opens the same database as the tests above, this time with a backslash in the path, so both
    // separators have to lead to one file.
    OpenDb db("workflow\\faelle.nsf");
    ASSERT_EQ(db.status(), NRT_OK);
    char info[NRT_DBINFO_SIZE];
    ASSERT_EQ(nrt_db_info_get(db.get(), info), NRT_OK);
    EXPECT_STREQ(info, "Fälle\nZweite Zeile");
    NRT_REPLICA_INFO replica{};
    ASSERT_EQ(nrt_db_replica_info(db.get(), &replica), NRT_OK);
    // The library shows a replica id as "id[1]:id[0]"; it must give back the text the description wrote.
    EXPECT_EQ(replica.id[1], 0x0123ABCDu);
    EXPECT_EQ(replica.id[0], 0x4567EF89u);

    NRT_NOTEID id = 0;
    EXPECT_EQ(nrt_design_find(db.get(), "Vorgang", NRT_NOTE_CLASS_FORM, &id), NRT_OK);
    EXPECT_EQ(nrt_design_find(db.get(), "bytype", NRT_NOTE_CLASS_VIEW, &id), NRT_OK);
    // Counts the views as well as finding one by name, so an extra or a lost design note is
    // noticed.
    EXPECT_EQ(notesOfClass(db.get(), NRT_NOTE_CLASS_VIEW).size(), 2u);

    ASSERT_EQ(nrt_db_special_note(db.get(), kHelp, &id), NRT_OK);
    OpenNote help(db.get(), id);
    EXPECT_EQ(help.text("$TITLE"), "Hilfe");
    uint16_t cls = 0;
    ASSERT_EQ(nrt_note_header_get(help.get(), NRT_HEADER_CLASS, &cls), NRT_OK);
    EXPECT_EQ(cls, 256);
    // A special note the description does not set must answer with its own error, not with a note
    // id or a general failure.
    EXPECT_EQ(nrt_db_special_note(db.get(), kIcon, &id), NRT_ERR_SPECIAL_NOT_SET);
}

TEST_F(ExampleFixtureTest, SettingsServersAndFoldersAreWhereTheRuntimeLooks) {
    char user[256];
    ASSERT_EQ(nrt_user_name(user, sizeof user), NRT_OK);
    EXPECT_STREQ(user, "CN=Anna Berger/OU=Einkauf/O=Firma/C=DE");
    char value[256];
    ASSERT_TRUE(nrt_env_get("mailfile", value, sizeof value, nullptr));
    EXPECT_STREQ(value, "mail/aberger.nsf");

    // The list comes back as a memory handle that the caller has to free. The assertion stands
    // before the free, so a failed call never passes its handle on.
    NRT_HANDLE list = 0;
    ASSERT_EQ(nrt_server_list("TCPIP", &list), NRT_OK);
    nrt_mem_free(list);

    // The server's database by network path, with the server canonical or abbreviated.
    for (const char* path : {"CN=Hub/O=Firma!!mail/aberger.nsf", "Hub/Firma!!mail\\aberger.nsf"}) {
        OpenDb db(path);
        ASSERT_EQ(db.status(), NRT_OK) << path;
        char info[NRT_DBINFO_SIZE];
        ASSERT_EQ(nrt_db_info_get(db.get(), info), NRT_OK);
        EXPECT_STREQ(info, "Anna Berger");
    }
    // Empty folders open as directories.
    for (const char* path : {"privat", "CN=Hub/O=Firma!!vorlagen"}) {
        OpenDb dir(path);
        EXPECT_EQ(dir.status(), NRT_OK) << path;
    }
    OpenDb missing("mail/aberger.nsf");
    EXPECT_EQ(missing.status(), NRT_ERR_FILE_NOT_FOUND) << "the server's database must not be local";
}

// The documents are written out of order, and one has another form, so neither storage order nor a
// view without form selection could give the expected rows.
TEST(BuilderTest, ViewsListTheirFormsInColumnOrderWithCategoryRows) {
    TempDir dir;
    std::string error;
    ASSERT_TRUE(build(R"({"databases": [{"path": "v.nsf", "title": "V",
        "views": [
          {"title": "cases", "forms": ["Vorgang"], "columns": [{"item": "Auftrag", "sort": "asc"}]},
          {"title": "bytype", "forms": ["Vorgang"],
           "columns": [{"item": "Typ", "category": true}, {"item": "Auftrag", "sort": "desc"}]}],
        "documents": [
          {"items": {"Form": "Vorgang", "Typ": "B", "Auftrag": "3"}},
          {"items": {"Form": "Notiz", "Typ": "A", "Auftrag": "0"}},
          {"items": {"Form": "Vorgang", "Typ": "A", "Auftrag": "1"}},
          {"items": {"Form": "Vorgang", "Typ": "A", "Auftrag": "2"}}]}]})",
                      dir / "data", error))
        << error;
    RuntimeOn runtime(dir / "data");
    OpenDb db("v.nsf");
    ASSERT_EQ(db.status(), NRT_OK);

    std::vector<std::string> firsts;
    for (const auto& row : viewRows(db.get(), "cases")) {
        EXPECT_FALSE(row.id & NRT_NOTEID_CATEGORY);
        firsts.push_back(row.first);
    }
    // The document of form Notiz has Auftrag 0 and would sort first if the view let it in.
    EXPECT_EQ(firsts, (std::vector<std::string>{"1", "2", "3"}));

    std::vector<std::string> rows;
    for (const auto& row : viewRows(db.get(), "bytype"))
        rows.push_back(((row.id & NRT_NOTEID_CATEGORY) ? "category " : "") + row.first);
    // A category row comes ahead of its documents, whose first column repeats the category value:
    // two documents of type A give one category row and two plain A rows, then B follows with one
    // of each.
    EXPECT_EQ(rows, (std::vector<std::string>{"category A", "A", "A", "category B", "B"}));
}

/** Signatures of the records of every item of a rich-text field. */
std::vector<uint16_t> recordSignatures(NRT_HANDLE note, const char* field) {
    std::vector<uint16_t> out;
    const auto nameLength = static_cast<uint16_t>(std::strlen(field));
    NRT_HANDLE item = 0;
    NRT_HANDLE block = 0;
    uint32_t length = 0;
    NRT_STATUS s = nrt_item_info(note, field, nameLength, &item, nullptr, &block, &length);
    while (s == NRT_OK) {
        const auto* v = static_cast<const uint8_t*>(nrt_mem_lock(block));
        // The type word is skipped, as the enumeration expects bare records. The callback is a
        // plain function pointer and can't capture, so the vector travels through the context
        // argument. The block stays locked until the enumeration is done.
        nrt_richtext_enumerate(
            v + 2, length - 2,
            [](const void*, uint16_t sig, uint32_t, void* ctx) -> NRT_STATUS {
                static_cast<std::vector<uint16_t>*>(ctx)->push_back(sig);
                return NRT_OK;
            },
            &out);
        nrt_mem_unlock(block);
        // The current item is needed as the starting point of the search, so the following one
        // goes into a variable of its own and replaces it after the call.
        NRT_HANDLE next = 0;
        s = nrt_item_info_next(note, item, field, nameLength, &next, nullptr, &block, &length);
        item = next;
    }
    return out;
}

TEST(BuilderTest, AttachmentsRichTextAndWindowTitlesAreStored) {
    TempDir dir;
    std::string error;
    ASSERT_TRUE(build(R"({"databases": [{"path": "r.nsf", "title": "R",
        "forms": [{"title": "Memo", "window_title": "\"Memo: \" + Subject"}],
        "documents": [{"items": {"Form": "Memo", "Subject": "Hallo"},
          "attachments": [{"name": "a.txt", "text": "hello"}, {"name": "b.bin", "size": 50000},
                          {"name": "ole", "object": true}],
          "richtext": {"Body": ["eins\nzwei", {"attachment": "a.txt"}, {"object_ref": "b.bin"},
            {"link": {"comment": "dort", "replica_id": "0123ABCD:4567EF89",
                      "view": "000102030405060708090a0b0c0d0e0f", "document": "ffeeddccbbaa99887766554433221100"}}]}}]}]})",
                      dir / "data", error))
        << error;
    RuntimeOn runtime(dir / "data");
    OpenDb db("r.nsf");
    ASSERT_EQ(db.status(), NRT_OK);
    const std::vector<NRT_NOTEID> docs = notesOfClass(db.get(), NRT_NOTE_CLASS_DOCUMENT);
    ASSERT_EQ(docs.size(), 1u);
    OpenNote note(db.get(), docs[0]);

    std::vector<std::string> files;
    NRT_HANDLE item = 0;
    NRT_HANDLE block = 0;
    uint32_t length = 0;
    NRT_STATUS s = nrt_item_info(note.get(), "$FILE", 5, &item, nullptr, &block, &length);
    // Each attachment has its own $FILE item. Its fields are copied out by offset with memcpy,
    // because they need not be aligned, and the name is cut by its stored length instead of
    // relying on a terminator.
    while (s == NRT_OK) {
        const auto* v = static_cast<const uint8_t*>(nrt_mem_lock(block));
        uint16_t objectType = 0, nameLength = 0;
        uint32_t object = 0, size = 0, stored = 0;
        std::memcpy(&objectType, v + NRT_FILE_AT_OBJECT_TYPE, 2);
        std::memcpy(&object, v + NRT_FILE_AT_OBJECT_ID, 4);
        std::memcpy(&nameLength, v + NRT_FILE_AT_NAME_LENGTH, 2);
        std::memcpy(&size, v + NRT_FILE_AT_SIZE, 4);
        // The size is held twice, in the $FILE item and with the stored object, and the two must
        // agree, also for the 50000-byte file and the object of size 0.
        EXPECT_EQ(nrt_object_size(db.get(), object, &stored), NRT_OK);
        EXPECT_EQ(stored, size);
        files.push_back(std::string(reinterpret_cast<const char*>(v + NRT_FILE_AT_NAME), nameLength) + ":" +
                        std::to_string(objectType) + ":" + std::to_string(size));
        nrt_mem_unlock(block);
        NRT_HANDLE next = 0;
        s = nrt_item_info_next(note.get(), item, "$FILE", 5, &next, nullptr, &block, &length);
        item = next;
    }
    // Entries read name:type:size. The text "hello" gives a.txt:0:5, while the object differs by
    // type 1 and has no bytes.
    EXPECT_EQ(files, (std::vector<std::string>{"a.txt:0:5", "b.bin:0:50000", "ole:1:0"}));

    char plain[64] = {};
    uint32_t plainLength = 0;
    ASSERT_EQ(nrt_richtext_get_text(note.get(), "Body", plain, sizeof plain, 0, &plainLength, nullptr),
              NRT_OK);
    // Attachment, object reference and link add nothing to the plain text; they show up only in
    // the record signatures checked next.
    EXPECT_STREQ(plain, "eins\nzwei");
    // The line break in "eins\nzwei" splits the string into two text records with a paragraph
    // record between them. The three other parts follow, one record each, in the order of the
    // description.
    EXPECT_EQ(recordSignatures(note.get(), "Body"),
              (std::vector<uint16_t>{NRT_SIG_TEXT, NRT_SIG_PARAGRAPH, NRT_SIG_TEXT, NRT_SIG_ATTACHMENT,
                                     NRT_SIG_OBJECT_REF, NRT_SIG_LINK}));
    uint16_t type = 0;
    ASSERT_EQ(nrt_item_info(note.get(), NRT_ITEM_LINKS, 6, nullptr, &type, nullptr, &length), NRT_OK);
    EXPECT_EQ(type, NRT_TYPE_LINK_TABLE);
    // One link in the body makes one table entry. The four bytes before it include the type word,
    // which this length counts.
    EXPECT_EQ(length, 4u + NRT_LINK_ENTRY_SIZE);

    // The form's window title is a formula that evaluates on the document.
    NRT_NOTEID formId = 0;
    ASSERT_EQ(nrt_design_find(db.get(), "Memo", NRT_NOTE_CLASS_FORM, &formId), NRT_OK);
    OpenNote form(db.get(), formId);
    ASSERT_EQ(nrt_item_info(form.get(), "$WindowTitle", 12, &item, &type, &block, &length), NRT_OK);
    EXPECT_EQ(type, NRT_TYPE_FORMULA);
    const auto* formula = static_cast<const uint8_t*>(nrt_mem_lock(block));
    NRT_HANDLE computation = 0;
    // The compiled formula starts behind the type word. Its block stays locked until the
    // computation has been stopped, so the pointer handed over here remains valid through the
    // evaluation.
    ASSERT_EQ(nrt_compute_start(0, formula + 2, length - 2, &computation), NRT_OK);
    NRT_HANDLE result = 0;
    uint32_t resultLength = 0;
    ASSERT_EQ(
        nrt_compute_evaluate(computation, note.get(), &result, &resultLength, nullptr, nullptr, nullptr),
        NRT_OK);
    const auto* r = static_cast<const char*>(nrt_mem_lock(result));
    // The result also begins with a type word, so the text is the remaining resultLength - 2
    // bytes. Its block belongs to the caller, who unlocks it before freeing it.
    EXPECT_EQ(std::string(r + 2, resultLength - 2), "Memo: Hallo");
    nrt_mem_unlock(result);
    nrt_mem_free(result);
    nrt_compute_stop(computation);
    nrt_mem_unlock(block);
}

TEST(BuilderTest, AWindowTitleThatDoesNotCompileIsNamed) {
    TempDir dir;
    std::string error;
    EXPECT_FALSE(build(R"({"databases": [{"path": "r.nsf", "title": "R",
        "forms": [{"title": "Memo", "window_title": "Subject +"}]}]})",
                       dir / "data", error));
    // "Subject +" is nine characters long, so offset 9 is its end, where the operand is missing.
    // Searching backwards from position 0 makes this a prefix test, which leaves the wording after
    // the offset open.
    EXPECT_EQ(error.rfind("databases[0].forms[0].window_title: the formula does not compile at offset 9", 0),
              0u)
        << error;
}

// Goes through the states a target can be in: an empty folder, a folder with content, a plain file
// and a path whose parent is missing. The refusals must come before anything is written.
TEST(BuilderTest, AnEmptyTargetFolderIsFilledAndAFullOneIsLeftAlone) {
    TempDir dir;
    const std::string json = R"({"databases": [{"path": "a.nsf", "title": "A"}]})";
    std::string error;

    fs::create_directory(dir / "empty");
    EXPECT_TRUE(build(json, dir / "empty", error)) << error;
    EXPECT_TRUE(fs::exists(dir / "empty/a.nsf"));

    fs::create_directory(dir / "full");
    writeFile(dir / "full/keep.txt", "mine");
    EXPECT_FALSE(build(json, dir / "full", error));
    EXPECT_EQ(error, (dir / "full") + ": exists and is not an empty folder");
    EXPECT_EQ(readFile(dir / "full/keep.txt"), "mine");
    EXPECT_FALSE(fs::exists(dir / "full/a.nsf"));

    writeFile(dir / "file", "x");
    EXPECT_FALSE(build(json, dir / "file", error));
    EXPECT_EQ(error, (dir / "file") + ": exists and is not an empty folder");

    EXPECT_FALSE(build(json, dir / "no/such/parent", error));
    EXPECT_EQ(error, (dir / "no/such") + ": no such folder");
    // Lists the whole parent folder at the end, so a temporary folder left by any of the four
    // builds would show up as an extra name.
    EXPECT_EQ(dir.entries(), (std::vector<std::string>{"empty", "file", "full"}));
}

TEST(BuilderTest, RefusesWhileTheRuntimeRuns) {
    TempDir dir;
    std::string error;
    // An empty description is valid and gives a data folder without databases, enough for a
    // runtime to start on.
    ASSERT_TRUE(build(R"({})", dir / "first", error)) << error;
    RuntimeOn runtime(dir / "first");
    EXPECT_FALSE(build(R"({})", dir / "second", error));
    EXPECT_EQ(error, (dir / "second") + ": the runtime is already running in this process");
    // The refusal has to come before the target folder is made.
    EXPECT_FALSE(fs::exists(dir / "second"));
}

struct FaultCase {
    const char* operation;
    std::string error; // "{dir}" stands for the target folder
};

// googletest uses this to print the parameter; without it a failing case would be shown as raw
// bytes.
std::ostream& operator<<(std::ostream& os, const FaultCase& c) {
    return os << c.operation;
}

class BuilderFaultTest : public testing::TestWithParam<FaultCase> {
  protected:
    // Faults are process-wide state of the runtime library. Clearing them here also covers a test
    // that an assertion ended early, so they can't reach the next one.
    void TearDown() override { nrt_test_clear_faults(); }
};

// A failure anywhere leaves neither the target nor the temporary folder, and an empty target
// folder stays as it was.
TEST_P(BuilderFaultTest, LeavesNothingBehind) {
    const FaultCase& c = GetParam();
    TempDir dir;
    // Holds something for each operation the cases let fail: a text item T, a time item D, a
    // second database on a server, and a labelled document used as special note.
    const std::string json = R"({"settings": {"ports": {"TCPIP": ["CN=Hub/O=Firma"]}},
        "servers": [{"name": "CN=Hub/O=Firma"}],
        "databases": [
          {"path": "a.nsf", "title": "A", "documents": [{"items": {"T": "x"}}, {"items": {"D": {"time": "01.01.2020"}}}]},
          {"path": "b/c.nsf", "server": "CN=Hub/O=Firma", "title": "C", "documents": [{"label": "n"}],
           "special": {"Icon": "n"}}]})";
    Description d;
    std::string error;
    ASSERT_TRUE(parseDescription(json, d, error)) << error;
    // The second round creates the target itself, which works only because the failed first round
    // has left no folder of that name.
    for (const bool emptyTarget : {false, true}) {
        if (emptyTarget) fs::create_directory(dir / "data");
        // Set in each round and cleared at its end, so both targets meet the same failure.
        nrt_test_fail(c.operation, 0, 1);
        EXPECT_FALSE(buildFixture(d, dir / "data", error));
        std::string expected = c.error;
        // Five is the length of the placeholder. The folder is known only at run time, so the case
        // table can't hold it.
        if (auto at = expected.find("{dir}"); at != std::string::npos) expected.replace(at, 5, dir / "data");
        EXPECT_EQ(error.substr(0, expected.size()), expected) << error;
        // The injected status must appear in parentheses in the message, which shows that the
        // build failed from this fault and not for another reason.
        EXPECT_NE(error.find(std::string("(").append(std::to_string(NRT_ERR_INJECTED_DEFAULT)).append(")")),
                  std::string::npos)
            << error;
        EXPECT_EQ(dir.entries(), emptyTarget ? std::vector<std::string>{"data"} : std::vector<std::string>{});
        if (emptyTarget) {
            EXPECT_TRUE(fs::is_empty(dir / "data"));
        }
        nrt_test_clear_faults();
    }
    // A failed build must also have stopped the runtime it started; otherwise later builds in this
    // process would be refused.
    EXPECT_FALSE(nrt_is_started());
}

// Each case pairs an operation with the start of the message it must cause, including the place in
// the description. The operation also becomes the test's name, so it has to be unique and made of
// letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(
    Cases, BuilderFaultTest,
    testing::Values(
        FaultCase{"start", "{dir}: the runtime does not start there: "},
        FaultCase{"db_create", "databases[0]: cannot create a.nsf: "},
        FaultCase{"item_set_text", "databases[0].documents[0].items.T: the runtime refused the value: "},
        FaultCase{"item_set_time", "databases[0].documents[1].items.D: the runtime refused the value: "},
        FaultCase{"note_update", "databases[0].documents[0]: cannot store the note: "},
        FaultCase{"db_open", "databases[0]: cannot open a.nsf: "},
        FaultCase{"db_set_special_note", "databases[1].special: cannot set the special note n: "}),
    [](const testing::TestParamInfo<FaultCase>& p) { return std::string(p.param.operation); });

} // namespace
