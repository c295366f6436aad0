// Life cycle, memory blocks, handle checks and fault injection.
#include "support.h"

#include <functional>

using namespace nrt_test;

namespace {

// Takes the runtime through start, end, restart and fork, and checks what each does to handles
// that were given out before. StartTest calls nrt_start itself with various data directories; the
// other tests work on the runtime that RuntimeTest has running and must leave it in a state its
// teardown can end. Further tests cover lockable memory blocks, the refusal of stale or wrong-kind
// handles, injected faults, the frozen clock and the display sink. Calls of the same kind are
// gathered in lists, so one loop can ask them all for the same answer.
struct StartCase {
    const char* name;
    bool make_dir;
    const char* settings; // nullptr: no settings file
    NRT_STATUS expected;
};

// Not built on RuntimeTest, because there the runtime is already running when the test body
// begins, and here the start itself is under test.
class StartTest : public ::testing::TestWithParam<StartCase> {
  protected:
    // Runs after failed starts too; ending a runtime that is not running does no harm.
    void TearDown() override { nrt_end(); }
    TempDir dir;
};

TEST_P(StartTest, ChecksDataDirectoryAndSettings) {
    const StartCase& c = GetParam();
    // The path "missing" is named but never created, so the start finds no directory there.
    std::string data = c.make_dir ? dir.path() : dir.file("missing");
    if (c.settings) write_file(dir.file("notesrt.ini"), c.settings);
    ::setenv("NOTESRT_DATA", data.c_str(), 1);
    EXPECT_EQ(nrt_start(), c.expected);
    // A start that fails must leave the runtime not started, with nothing half set up that counts
    // as running.
    EXPECT_EQ(nrt_is_started(), c.expected == NRT_OK ? 1 : 0);
}

// An empty settings file is enough, while a missing one is an error. The last case has a good data
// directory and settings file, but the settings name a directory that does not exist.
INSTANTIATE_TEST_SUITE_P(Notesrt, StartTest,
                         ::testing::Values(StartCase{"Good", true, "UserName=CN=A/O=B\n", NRT_OK},
                                           StartCase{"EmptySettings", true, "", NRT_OK},
                                           StartCase{"NoDataDirectory", false, nullptr, NRT_ERR_BAD_SETTINGS},
                                           StartCase{"NoSettingsFile", true, nullptr, NRT_ERR_BAD_SETTINGS},
                                           StartCase{"DirectoryMissing", true, "Directory=nowhere\n",
                                                     NRT_ERR_BAD_SETTINGS}),
                         [](const auto& p) { return std::string(p.param.name); });

TEST_F(RuntimeTest, StartingTwiceChangesNothingAndEndClosesEverything) {
    NRT_HANDLE db = make_db();
    EXPECT_EQ(nrt_start(), NRT_OK);
    char info[NRT_DBINFO_SIZE];
    EXPECT_EQ(nrt_db_info_get(db, info), NRT_OK) << "a second start must keep open databases";
    NRT_HANDLE mem = 0;
    // Besides the database, a memory block is left open on purpose: nrt_end has to end both kinds
    // of handle.
    ASSERT_EQ(nrt_mem_alloc(0, 16, &mem), NRT_OK);
    nrt_end();
    nrt_end(); // harmless
    // The old handles are tried after a restart, because a running runtime might otherwise find
    // new objects under their numbers.
    ASSERT_EQ(nrt_start(), NRT_OK);
    EXPECT_EQ(nrt_db_info_get(db, info), NRT_ERR_INVALID_HANDLE);
    EXPECT_EQ(nrt_mem_lock(mem), nullptr);
}

// A child forked while the runtime runs must not use its parent's SQLite connections: every call fails
// with a status of its own until the child ends the runtime and starts it again; the parent carries on.
TEST_F(RuntimeTest, AForkedChildStartsAfreshBeforeItMayWork) {
    NRT_HANDLE db = make_db();
    make_doc(db, {{"Who", "parent"}});
    // Empties the output buffers before the fork, so the child does not start with a copy of text
    // that could then be printed twice.
    std::fflush(nullptr);
    pid_t pid = ::fork();
    if (pid == 0) {
        // A failed expectation in the child would not reach the parent's test result, so each
        // check sets a bit of the exit code. Several failures stay apart: 5 means that checks 1
        // and 4 failed.
        int code = 0;
        NRT_HANDLE note = 0, other = 0;
        if (nrt_note_create(db, &note) != NRT_ERR_FORKED) code |= 1;
        if (nrt_db_open("test.nsf", &other) != NRT_ERR_FORKED) code |= 2;
        if (nrt_start() != NRT_ERR_FORKED) code |= 4;
        if (status_text(NRT_ERR_FORKED).find("parent process") == std::string::npos) code |= 8;
        // The inherited runtime has to be ended first. Only then may the child start one of its
        // own, with its own SQLite connections.
        nrt_end();
        if (nrt_start() != NRT_OK || nrt_db_open("test.nsf", &other) != NRT_OK) code |= 16;
        if (!code) {
            make_doc(other, {{"Who", "child"}});
            nrt_end();
        }
        ::_exit(code);
    }
    // Written without waiting for the child, so both processes may be storing a note in the same
    // file at this moment.
    make_doc(db, {{"Who", "parent again"}});
    int status = 0;
    ASSERT_EQ(::waitpid(pid, &status, 0), pid);
    EXPECT_TRUE(WIFEXITED(status)) << status;
    EXPECT_EQ(WEXITSTATUS(status), 0) << "1, 2: a call worked on the inherited runtime; 4: it started again "
                                         "over it; 8: no text; 16: a fresh start failed";
    std::vector<NRT_NOTEID> ids;
    // Captures nothing, as the search takes a plain function pointer. The vector travels through
    // the parameter.
    auto collect = [](void* param, const NRT_SEARCH_MATCH* m, const void*, uint32_t) -> NRT_STATUS {
        static_cast<std::vector<NRT_NOTEID>*>(param)->push_back(m->id);
        return NRT_OK;
    };
    ASSERT_EQ(
        nrt_db_search(db, nullptr, nullptr, 0, NRT_NOTE_CLASS_DOCUMENT, nullptr, collect, &ids, nullptr),
        NRT_OK);
    // One from before the fork, one from the child and one from the parent afterwards. Two
    // processes giving out the same id would leave fewer.
    EXPECT_EQ(ids.size(), 3u) << "each document under its own id";
    NRT_HANDLE note = 0;
    EXPECT_EQ(nrt_note_create(db, &note), NRT_OK) << "the parent's handles still work";
}

TEST_F(RuntimeTest, MemoryBlocksLockCountAndFree) {
    NRT_HANDLE h = 0;
    ASSERT_EQ(nrt_mem_alloc(0, 100, &h), NRT_OK);
    ASSERT_NE(h, 0u);
    EXPECT_EQ(nrt_mem_size(h), 100u);
    auto* p = static_cast<uint8_t*>(nrt_mem_lock(h));
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(p[0], 0) << "blocks start zeroed";
    std::memset(p, 0xAB, 100);
    // Locks are counted: two locks need two unlocks, and the third unlock below finds the count at
    // zero. The address stays the same while the block is locked.
    EXPECT_EQ(nrt_mem_lock(h), p) << "a second lock answers the same block";
    EXPECT_EQ(nrt_mem_unlock(h), NRT_OK);
    EXPECT_EQ(nrt_mem_unlock(h), NRT_OK);
    EXPECT_EQ(nrt_mem_unlock(h), NRT_ERR_INVALID_ARGUMENT) << "unlocking an unlocked block is refused";
    EXPECT_EQ(nrt_mem_free(h), NRT_OK);
    EXPECT_EQ(nrt_mem_free(h), NRT_ERR_INVALID_HANDLE);
    // The size call has no status to return, so a freed handle answers 0, the same as an empty
    // block would.
    EXPECT_EQ(nrt_mem_size(h), 0u);

    NRT_HANDLE empty = 0;
    // A size of 0 is allowed, and its lock must still give a pointer, because NULL is how a lock
    // reports failure.
    ASSERT_EQ(nrt_mem_alloc(0, 0, &empty), NRT_OK);
    EXPECT_NE(nrt_mem_lock(empty), nullptr) << "a live block never locks to NULL";
    // The largest 32-bit size has to end in a status, not in a sum that wraps round to a small
    // block when anything is added to it.
    EXPECT_EQ(nrt_mem_alloc(0, 0xFFFFFFFFu, &h), NRT_ERR_OUT_OF_MEMORY);
    EXPECT_EQ(nrt_mem_alloc(0, 1, nullptr), NRT_ERR_INVALID_ARGUMENT);
}

TEST_F(RuntimeTest, ValueBlocksOfOpenNotesCannotBeFreed) {
    NRT_HANDLE db = make_db();
    NRT_HANDLE note = 0;
    ASSERT_EQ(nrt_note_create(db, &note), NRT_OK);
    ASSERT_EQ(nrt_item_set_text(note, "Subject", "Hallo", 0xFFFF), NRT_OK);
    NRT_HANDLE value = 0;
    uint32_t len = 0;
    // 7 is the length of "Subject". The value handle handed out belongs to the note: it can be
    // locked and read, but only closing the note ends it.
    ASSERT_EQ(nrt_item_info(note, "Subject", 7, nullptr, nullptr, &value, &len), NRT_OK);
    EXPECT_EQ(nrt_mem_free(value), NRT_ERR_INVALID_ARGUMENT);
    const auto* p = static_cast<const uint8_t*>(nrt_mem_lock(value));
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(get16(p), NRT_TYPE_TEXT);
    // The value begins with its 16-bit type, so the text starts at byte 2 and is two bytes shorter
    // than the value: 7 - 2 = 5 for "Hallo".
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(p + 2), len - 2), "Hallo");
    EXPECT_EQ(nrt_mem_unlock(value), NRT_OK);
    EXPECT_EQ(nrt_note_close(note), NRT_OK);
    EXPECT_EQ(nrt_mem_lock(value), nullptr) << "closing the note ends its value blocks";
}

// Every family answers NRT_ERR_NOT_INITIALISED (or its failure value) before start and after end.
struct Call {
    const char* name;
    std::function<bool()> fails; // true when the call answered "not initialised" or its failure value
};

// Makes one closure for each call, each holding copies of the handles, which are still valid when
// the list is built. The caller then ends the runtime and runs them. Calls that return a status
// must answer "not initialised"; those that return a pointer, size or count must answer their
// failure value.
std::vector<Call> calls_without_runtime(NRT_HANDLE db, NRT_HANDLE note, NRT_HANDLE coll, NRT_HANDLE mem) {
    auto st = [](NRT_STATUS s) { return s == NRT_ERR_NOT_INITIALISED; };
    // Static because the closures run after this function has returned: the pointers to these
    // outputs must still be good then. [=] copies the handles but does not copy statics, so all
    // closures share them.
    static char buf[NRT_DBINFO_SIZE];
    static NRT_TIMEDATE td;
    static double num = 1;
    static NRT_HANDLE h;
    static NRT_NOTEID id;
    static NRT_COLLECTION_POSITION pos;
    static NRT_REPLICA_INFO ri;
    static NRT_ORIGINATOR orig;
    return {
        {"mem_alloc", [=] { return st(nrt_mem_alloc(0, 10, &h)); }},
        {"mem_lock", [=] { return nrt_mem_lock(mem) == nullptr; }},
        {"mem_unlock", [=] { return st(nrt_mem_unlock(mem)); }},
        {"mem_free", [=] { return st(nrt_mem_free(mem)); }},
        {"mem_size", [=] { return nrt_mem_size(mem) == 0; }},
        {"timedate_to_text",
         [=] { return st(nrt_timedate_to_text(nullptr, nullptr, &td, buf, 80, nullptr)); }},
        {"text_to_timedate",
         [=] {
             // Set anew on each run, since the call takes the pointer's address and may move it
             // along the text. The list is run twice.
             const char* t = "01.02.2003";
             return st(nrt_text_to_timedate(nullptr, nullptr, &t, 10, &td));
         }},
        {"timedate_make", [=] { return st(nrt_timedate_make(2020, 1, 1, 0, 0, 0, &td)); }},
        {"number_to_text", [=] { return st(nrt_number_to_text(nullptr, nullptr, &num, buf, 40, nullptr)); }},
        {"get_entry_point", [=] { return nrt_get_entry_point(NRT_ENTRY_DISPLAY) == nullptr; }},
        {"env_get", [=] { return nrt_env_get("UserName", buf, 100, nullptr) == 0; }},
        {"env_set", [=] { return st(nrt_env_set("X", "1")); }},
        {"user_name", [=] { return st(nrt_user_name(buf, 100)); }},
        {"server_list", [=] { return st(nrt_server_list("TCPIP", &h)); }},
        {"network_path", [=] { return st(nrt_network_path("", "Hub/Firma", "a.nsf", buf, 100, nullptr)); }},
        {"db_open", [=] { return st(nrt_db_open("test.nsf", &h)); }},
        {"db_close", [=] { return st(nrt_db_close(db)); }},
        {"db_create", [=] { return st(nrt_db_create("other.nsf", 0xFF01, 0)); }},
        {"db_delete", [=] { return st(nrt_db_delete("test.nsf")); }},
        {"db_info_get", [=] { return st(nrt_db_info_get(db, buf)); }},
        {"db_info_put", [=] { return st(nrt_db_info_put(db, "x")); }},
        {"db_replica_info", [=] { return st(nrt_db_replica_info(db, &ri)); }},
        {"db_id", [=] { return st(nrt_db_id(db, &td)); }},
        {"db_find_by_replica", [=] { return st(nrt_db_find_by_replica(db, &td, buf, 100)); }},
        {"db_search",
         [=] {
             return st(nrt_db_search(
                 db, nullptr, nullptr, 0, NRT_NOTE_CLASS_ALL, nullptr,
                 [](void*, const NRT_SEARCH_MATCH*, const void*, uint32_t) { return NRT_STATUS{0}; }, nullptr,
                 nullptr));
         }},
        {"design_find", [=] { return st(nrt_design_find(db, "V", NRT_NOTE_CLASS_VIEW, &id)); }},
        {"db_special_note",
         [=] { return st(nrt_db_special_note(db, NRT_SPECIAL_ICON | uint16_t{0x8000}, &id)); }},
        {"note_open", [=] { return st(nrt_note_open(db, 1, 0, &h)); }},
        {"note_close", [=] { return st(nrt_note_close(note)); }},
        {"note_create", [=] { return st(nrt_note_create(db, &h)); }},
        {"note_delete", [=] { return st(nrt_note_delete(db, 1, 0)); }},
        {"note_update", [=] { return st(nrt_note_update(note, 0)); }},
        {"note_header_get", [=] { return st(nrt_note_header_get(note, NRT_HEADER_NOTEID, &id)); }},
        {"note_originator_by_id",
         [=] { return st(nrt_note_originator_by_id(db, 1, &orig, nullptr, nullptr)); }},
        {"note_sign", [=] { return st(nrt_note_sign(note)); }},
        {"item_info", [=] { return st(nrt_item_info(note, "A", 1, nullptr, nullptr, nullptr, nullptr)); }},
        {"item_get_text", [=] { return nrt_item_get_text(note, "A", buf, 100, nullptr) == 0; }},
        {"item_get_text_list_count", [=] { return nrt_item_get_text_list_count(note, "A") == 0; }},
        {"item_get_number", [=] { return nrt_item_get_number(note, "N", &num) == 0; }},
        {"item_set_text", [=] { return st(nrt_item_set_text(note, "A", "x", 1)); }},
        {"text_list_entry",
         [=] {
             const char* out = nullptr;
             // A well-formed list with one entry of one byte, "x". Nothing is wrong with the
             // input, so a refusal can only come from the missing runtime.
             static const uint8_t list[] = {1, 0, 1, 0, 'x'};
             return st(nrt_text_list_entry(list, 0, &out, nullptr));
         }},
        {"collection_open", [=] { return st(nrt_collection_open(db, db, 1, 0, 0, &h, nullptr)); }},
        {"collection_find",
         [=] { return st(nrt_collection_find(coll, "k", NRT_FIND_FIRST_EQUAL, &pos, nullptr)); }},
        {"collection_read",
         [=] {
             return st(nrt_collection_read(coll, &pos, 0, 0, 1, NRT_READ_ALL, NRT_READ_NOTEID, &h, nullptr,
                                           nullptr, nullptr, nullptr));
         }},
        {"collection_update", [=] { return st(nrt_collection_update(coll)); }},
        {"collection_close", [=] { return st(nrt_collection_close(coll)); }},
    };
}

TEST_F(RuntimeTest, EveryFamilyRefusesWithoutRuntime) {
    NRT_HANDLE db = make_db();
    NRT_NOTEID view = make_view(db, "V", {}, {"A"}, {"asc"});
    NRT_HANDLE note = 0, coll = 0, mem = 0;
    ASSERT_EQ(nrt_note_create(db, &note), NRT_OK);
    ASSERT_EQ(nrt_collection_open(db, db, view, 0, 0, &coll, nullptr), NRT_OK);
    ASSERT_EQ(nrt_mem_alloc(0, 8, &mem), NRT_OK);
    // Built before nrt_end, so the closures hold handles that were real a moment ago and not
    // made-up numbers.
    auto calls = calls_without_runtime(db, note, coll, mem);
    nrt_end();
    for (const Call& c : calls)
        EXPECT_TRUE(c.fails()) << c.name << " after nrt_end";
    // A second start and end must not bring the old handles back or leave some part of the runtime
    // switched on.
    ASSERT_EQ(nrt_start(), NRT_OK);
    nrt_end();
    for (const Call& c : calls)
        EXPECT_TRUE(c.fails()) << c.name << " after a second nrt_end";
    // The list includes a delete and a create. Their status alone would not show whether they
    // touched the disk before refusing, so the files are checked as well.
    EXPECT_TRUE(std::filesystem::exists(dir.file("test.nsf"))) << "db_delete must not have run";
    EXPECT_FALSE(std::filesystem::exists(dir.file("other.nsf"))) << "db_create must not have run";

    // The text of a failed start stays readable: status texts and translation need no runtime.
    char text[100];
    EXPECT_GT(nrt_status_text(0, NRT_ERR_BAD_SETTINGS, text, sizeof text), 0);
    EXPECT_EQ(nrt_translate(NRT_TRANSLATE_TO_NATIVE, "abc", 3, text, sizeof text), 3u);
    EXPECT_STREQ(text, "abc");
    ASSERT_EQ(nrt_start(), NRT_OK); // for TearDown
}

// A stale, unknown or wrong-kind handle gives NRT_ERR_INVALID_HANDLE in every family.
TEST_F(RuntimeTest, StaleUnknownAndWrongKindHandles) {
    NRT_HANDLE db = make_db();
    NRT_NOTEID view = make_view(db, "V", {}, {"A"}, {"asc"});
    NRT_NOTEID doc = make_doc(db, {{"A", "x"}});
    NRT_HANDLE note = 0, coll = 0, mem = 0, item = 0, dir_handle = 0;
    ASSERT_EQ(nrt_note_open(db, doc, 0, &note), NRT_OK);
    ASSERT_EQ(nrt_item_info(note, "A", 1, &item, nullptr, nullptr, nullptr), NRT_OK);
    ASSERT_EQ(nrt_collection_open(db, db, view, 0, 0, &coll, nullptr), NRT_OK);
    ASSERT_EQ(nrt_mem_alloc(0, 8, &mem), NRT_OK);
    ASSERT_EQ(nrt_db_open("", &dir_handle), NRT_OK);

    char buf[NRT_DBINFO_SIZE];
    NRT_HANDLE out = 0;
    NRT_COLLECTION_POSITION pos{};
    // Each of these helpers makes all its calls, whatever the earlier ones answered, and returns
    // every status. The same list can so be used for wrong kinds of handle and for stale ones.
    auto db_calls = [&](NRT_HANDLE h) {
        std::vector<NRT_STATUS> r;
        r.push_back(nrt_db_info_get(h, buf));
        r.push_back(nrt_note_open(h, doc, 0, &out));
        r.push_back(nrt_note_create(h, &out));
        r.push_back(nrt_collection_open(h, h, view, 0, 0, &out, nullptr));
        NRT_NOTEID id;
        r.push_back(nrt_design_find(h, "V", NRT_NOTE_CLASS_VIEW, &id));
        return r;
    };
    auto note_calls = [&](NRT_HANDLE h) {
        std::vector<NRT_STATUS> r;
        r.push_back(nrt_note_update(h, 0));
        r.push_back(nrt_item_set_text(h, "A", "y", 1));
        r.push_back(nrt_item_info(h, "A", 1, nullptr, nullptr, nullptr, nullptr));
        // Closing comes last: should the handle be accepted after all, the calls before it have
        // still met it open.
        r.push_back(nrt_note_close(h));
        return r;
    };
    auto coll_calls = [&](NRT_HANDLE h) {
        std::vector<NRT_STATUS> r;
        r.push_back(nrt_collection_read(h, &pos, 0, 0, 1, NRT_READ_ALL, NRT_READ_NOTEID, &out, nullptr,
                                        nullptr, nullptr, nullptr));
        r.push_back(nrt_collection_find(h, "x", NRT_FIND_FIRST_EQUAL, &pos, nullptr));
        r.push_back(nrt_collection_update(h));
        return r;
    };
    auto all_invalid = [](const std::vector<NRT_STATUS>& r) {
        for (NRT_STATUS s : r)
            if (s != NRT_ERR_INVALID_HANDLE) return false;
        return true;
    };
    // Wrong kinds: a note, a collection, a memory block and a directory where a database belongs, ...
    for (NRT_HANDLE wrong : {note, coll, mem, dir_handle, item, 0u, 0xFFFFFFFFu, 0x00012345u})
        EXPECT_TRUE(all_invalid(db_calls(wrong))) << std::hex << wrong;
    // An item handle belongs to a note but is not one, so the note calls have to refuse it too.
    for (NRT_HANDLE wrong : {db, coll, mem, item, 0u})
        EXPECT_TRUE(all_invalid(note_calls(wrong))) << std::hex << wrong;
    for (NRT_HANDLE wrong : {db, note, mem, 0u})
        EXPECT_TRUE(all_invalid(coll_calls(wrong))) << std::hex << wrong;
    EXPECT_EQ(nrt_mem_lock(db), nullptr);
    EXPECT_EQ(nrt_item_query(note, buf, 10, nullptr, nullptr, nullptr, nullptr, nullptr),
              NRT_ERR_INVALID_HANDLE);
    EXPECT_EQ(nrt_db_search(
                  note, nullptr, nullptr, 0, NRT_NOTE_CLASS_ALL, nullptr,
                  [](void*, const NRT_SEARCH_MATCH*, const void*, uint32_t) { return NRT_STATUS{0}; },
                  nullptr, nullptr),
              NRT_ERR_INVALID_HANDLE);

    // Closing the database makes its notes, items and collections stale.
    ASSERT_EQ(nrt_db_close(db), NRT_OK);
    // The same lists again, now with handles that were right until the close. They must be refused
    // although their kind still fits.
    EXPECT_TRUE(all_invalid(db_calls(db)));
    EXPECT_TRUE(all_invalid(note_calls(note)));
    EXPECT_TRUE(all_invalid(coll_calls(coll)));
    EXPECT_EQ(nrt_item_query(item, buf, 10, nullptr, nullptr, nullptr, nullptr, nullptr),
              NRT_ERR_INVALID_HANDLE);
    // A second close is refused like any other use of a stale handle.
    EXPECT_EQ(nrt_db_close(db), NRT_ERR_INVALID_HANDLE);

    // A directory handle answers only listing and close.
    EXPECT_EQ(nrt_db_close(dir_handle), NRT_OK);
}

TEST_F(RuntimeTest, HandleIdsAreNotReusedSoon) {
    std::vector<NRT_HANDLE> seen;
    // Each block is freed before the next is made, which is when a simple table would give the
    // same slot, and so the same id, straight back. A program still holding an old handle would
    // then reach a stranger's block.
    for (int i = 0; i < 2000; ++i) {
        NRT_HANDLE h = 0;
        ASSERT_EQ(nrt_mem_alloc(0, 1, &h), NRT_OK);
        seen.push_back(h);
        ASSERT_EQ(nrt_mem_free(h), NRT_OK);
    }
    std::sort(seen.begin(), seen.end());
    // Sorting puts equal ids side by side, so finding no equal neighbours means that all 2000
    // differ.
    EXPECT_EQ(std::adjacent_find(seen.begin(), seen.end()), seen.end());
}

struct FaultCase {
    const char* name;
    // The status to inject; 0 leaves the choice to the runtime, which then answers
    // NRT_ERR_INJECTED_DEFAULT.
    NRT_STATUS injected;
    NRT_STATUS expected;
};

class FaultTest : public RuntimeTest, public ::testing::WithParamInterface<FaultCase> {};

TEST_P(FaultTest, NextCallsFailThenRecover) {
    // Made before the fault is armed, so that both failures are left for the opens below.
    make_db();
    nrt_test_fail("db_open", GetParam().injected, 2);
    NRT_HANDLE h = 0;
    EXPECT_EQ(nrt_db_open("test.nsf", &h), GetParam().expected);
    EXPECT_EQ(h, 0u) << "a failing call gives no handle";
    EXPECT_EQ(nrt_db_open("test.nsf", &h), GetParam().expected);
    EXPECT_EQ(nrt_db_open("test.nsf", &h), NRT_OK) << "only two calls fail";
}

INSTANTIATE_TEST_SUITE_P(Notesrt, FaultTest,
                         ::testing::Values(FaultCase{"Given", NRT_ERR_IO, NRT_ERR_IO},
                                           FaultCase{"Default", 0, NRT_ERR_INJECTED_DEFAULT}),
                         [](const auto& p) { return std::string(p.param.name); });

TEST_F(RuntimeTest, FaultsHitOnlyTheirOperationAndClear) {
    NRT_HANDLE db = make_db();
    // Armed for five calls, of which only one is used before the faults are cleared. The create
    // that succeeds afterwards shows that the other four are gone.
    nrt_test_fail("note_create", NRT_ERR_OUT_OF_MEMORY, 5);
    nrt_test_fail("item_get_text", 0, 1);
    NRT_HANDLE note = 0;
    EXPECT_EQ(nrt_note_create(db, &note), NRT_ERR_OUT_OF_MEMORY);
    char buf[NRT_DBINFO_SIZE];
    EXPECT_EQ(nrt_db_info_get(db, buf), NRT_OK);
    nrt_test_clear_faults();
    EXPECT_EQ(nrt_note_create(db, &note), NRT_OK);
    ASSERT_EQ(nrt_item_set_text(note, "A", "abc", 3), NRT_OK);
    // Armed again because clearing removed the first one. It fails one read with 0, and the next
    // read gives the 3 characters.
    nrt_test_fail("item_get_text", 0, 1);
    EXPECT_EQ(nrt_item_get_text(note, "A", buf, 10, nullptr), 0) << "value calls answer their failure value";
    EXPECT_EQ(nrt_item_get_text(note, "A", buf, 10, nullptr), 3);
    // Set while the runtime is still up, and it has to outlast nrt_end, since the start it is
    // meant for comes after. The last start succeeds and leaves the runtime running for the
    // teardown.
    nrt_test_fail("start", NRT_ERR_BAD_SETTINGS, 1);
    nrt_end();
    EXPECT_EQ(nrt_start(), NRT_ERR_BAD_SETTINGS);
    EXPECT_EQ(nrt_start(), NRT_OK);
}

TEST_F(RuntimeTest, FrozenClockDrivesCurrentTimeAndNoteTimes) {
    NRT_TIMEDATE t{};
    ASSERT_EQ(nrt_timedate_make(2024, 3, 15, 10, 20, 30, &t), NRT_OK);
    // Frozen before the database and the note exist, so creation and update both fall on t and can
    // be compared exactly.
    nrt_test_freeze_clock(&t);
    NRT_TIMEDATE now{};
    nrt_current_timedate(&now);
    EXPECT_EQ(nrt_timedate_compare(&now, &t), 0);
    NRT_HANDLE db = make_db();
    NRT_HANDLE note = 0;
    ASSERT_EQ(nrt_note_create(db, &note), NRT_OK);
    ASSERT_EQ(nrt_note_update(note, 0), NRT_OK);
    NRT_ORIGINATOR o{};
    NRT_TIMEDATE modified{};
    ASSERT_EQ(nrt_note_header_get(note, NRT_HEADER_ORIGINATOR, &o), NRT_OK);
    ASSERT_EQ(nrt_note_header_get(note, NRT_HEADER_MODIFIED, &modified), NRT_OK);
    EXPECT_EQ(nrt_timedate_compare(&o.created, &t), 0);
    EXPECT_EQ(nrt_timedate_compare(&modified, &t), 0);
    // nullptr lets the clock run again. The current time then no longer equals the fixed moment in
    // 2024.
    nrt_test_freeze_clock(nullptr);
    nrt_current_timedate(&now);
    EXPECT_NE(nrt_timedate_compare(&now, &t), 0);
}

TEST_F(RuntimeTest, DisplayEntryPointWritesToTheSink) {
    struct Seen {
        std::string text;
        uint16_t kind = 0;
    } seen;
    // The sink is a plain function pointer, so the target comes in through ctx. The text is copied
    // into a std::string, and the check does not depend on how long the pointer stays good.
    nrt_set_display_sink(
        [](const char* text, uint16_t kind, void* ctx) {
            static_cast<Seen*>(ctx)->text = text;
            static_cast<Seen*>(ctx)->kind = kind;
        },
        &seen);
    NRT_DISPLAY_FN fn = nrt_get_entry_point(NRT_ENTRY_DISPLAY);
    ASSERT_NE(fn, nullptr);
    fn("Datenbank fehlt", 6);
    EXPECT_EQ(seen.text, "Datenbank fehlt");
    EXPECT_EQ(seen.kind, 6);
    EXPECT_EQ(nrt_get_entry_point(4), nullptr);
    // The sink holds the address of a local variable, so it has to be removed before the test
    // returns; a later message would otherwise write into a dead stack frame.
    nrt_set_display_sink(nullptr, nullptr);
}

} // namespace
