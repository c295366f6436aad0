// Notes: ids, headers, updates as one transaction, copies, signatures and seals.
#include "support.h"

#include <sqlite3.h>

using namespace nrt_test;

namespace {

// Runs notes through create, update, reopen, copy and delete, and checks after each step both the
// status and what the database then holds. Each test starts from the new database that SetUp
// stores in db. Edits live in an open note handle until nrt_note_update writes them, so the tests
// change a note through one handle and read the result through a second one, which is what
// stored_text is for. Faults, child processes and a second SQLite connection bring about failed
// commits, conflicts and damaged rows.
class NoteTest : public RuntimeTest {
  protected:
    void SetUp() override {
        RuntimeTest::SetUp();
        db = make_db();
    }
    std::string text(NRT_HANDLE note, const char* name) {
        char buf[256];
        // The returned count, not a terminator, sets the string's length. An item that gives
        // nothing answers 0 and so becomes an empty string.
        uint16_t n = nrt_item_get_text(note, name, buf, sizeof buf, nullptr);
        return std::string(buf, n);
    }
    std::string stored_text(NRT_NOTEID id, const char* name) {
        NRT_HANDLE note = 0;
        // A new handle shows what the database holds, while the caller's own handle may carry
        // edits that are not stored yet.
        EXPECT_EQ(nrt_note_open(db, id, 0, &note), NRT_OK);
        std::string t = text(note, name);
        nrt_note_close(note);
        return t;
    }
    NRT_HANDLE db = 0;
};

// A note has id 0 until its first update stores it. After that the id stays with it, and deleting
// the note does not free the id.
TEST_F(NoteTest, IdsComeWithTheFirstUpdateAndAreNeverReused) {
    NRT_HANDLE note = 0;
    ASSERT_EQ(nrt_note_create(db, &note), NRT_OK);
    // 99 is neither the expected 0 nor left over from a call, so the check for 0 below also proves
    // that the getter wrote its answer.
    NRT_NOTEID id = 99;
    uint16_t cls = 0;
    ASSERT_EQ(nrt_note_header_get(note, NRT_HEADER_NOTEID, &id), NRT_OK);
    ASSERT_EQ(nrt_note_header_get(note, NRT_HEADER_CLASS, &cls), NRT_OK);
    EXPECT_EQ(id, 0u);
    EXPECT_EQ(cls, NRT_NOTE_CLASS_DOCUMENT);
    ASSERT_EQ(nrt_note_update(note, 0), NRT_OK);
    ASSERT_EQ(nrt_note_header_get(note, NRT_HEADER_NOTEID, &id), NRT_OK);
    EXPECT_NE(id, 0u);
    NRT_NOTEID again = 0;
    ASSERT_EQ(nrt_note_update(note, NRT_UPDATE_FAST), NRT_OK);
    ASSERT_EQ(nrt_note_header_get(note, NRT_HEADER_NOTEID, &again), NRT_OK);
    EXPECT_EQ(again, id) << "a second update keeps the id";

    // The newest note is the one deleted, because that is where a rule of highest id plus one
    // would go wrong: with notes 5 and 6 stored and 6 deleted, it would give 6 again. Closing and
    // reopening the database makes sure that the memory of used ids does not hang on the open
    // handle.
    NRT_NOTEID last = make_doc(db, {{"A", "x"}});
    ASSERT_EQ(nrt_note_delete(db, last, 0), NRT_OK);
    ASSERT_EQ(nrt_db_close(db), NRT_OK);
    ASSERT_EQ(nrt_db_open("test.nsf", &db), NRT_OK);
    EXPECT_GT(make_doc(db, {{"A", "y"}}), last) << "the id of a deleted note is not given again";
}

struct BadIdCase {
    const char* name;
    // The value 1 is a marker, not an id to try: the test puts the id of a note it has just
    // deleted in its place, as that id is known only at run time. The other values are passed on
    // as they are.
    NRT_NOTEID id;
};

// WithParamInterface adds just the parameter. TestWithParam would bring in a second
// ::testing::Test next to the one NoteTest already has.
class NoteBadIdTest : public NoteTest, public ::testing::WithParamInterface<BadIdCase> {};

TEST_P(NoteBadIdTest, OpenDeleteAndOriginatorRefuseTheId) {
    NRT_NOTEID doc = make_doc(db, {{"A", "x"}});
    NRT_NOTEID deleted = make_doc(db, {{"A", "y"}});
    ASSERT_EQ(nrt_note_delete(db, deleted, 0), NRT_OK);
    NRT_NOTEID id = GetParam().id == 1 ? deleted : GetParam().id;
    // Starts at a value other than 0 so that the check below proves a failed open resets the
    // caller's handle.
    NRT_HANDLE note = 7;
    EXPECT_EQ(nrt_note_open(db, id, 0, &note), NRT_ERR_INVALID_NOTEID);
    EXPECT_EQ(note, 0u);
    EXPECT_EQ(nrt_note_delete(db, id, 0), NRT_ERR_INVALID_NOTEID);
    NRT_ORIGINATOR o{};
    EXPECT_EQ(nrt_note_originator_by_id(db, id, &o, nullptr, nullptr), NRT_ERR_INVALID_NOTEID);
    EXPECT_EQ(stored_text(doc, "A"), "x") << "other notes are untouched";
}

// Clearing the top bit of the last two ids would leave 1 and 2, small numbers that may well belong
// to real notes. They must be refused with the bit in place and not be cut down to such an id. The
// case names become part of the test names, so they may hold no spaces.
INSTANTIATE_TEST_SUITE_P(Notesrt, NoteBadIdTest,
                         ::testing::Values(BadIdCase{"Zero", 0}, BadIdCase{"Deleted", 1},
                                           BadIdCase{"Unknown", 4711}, BadIdCase{"CategoryRow", 0x80000001u},
                                           BadIdCase{"CategoryBitOnARealId", 0x80000002u}),
                         [](const auto& p) { return std::string(p.param.name); });

TEST_F(NoteTest, HeaderMembersAndClass) {
    NRT_TIMEDATE t1{}, t2{};
    ASSERT_EQ(nrt_timedate_make(2023, 1, 2, 3, 4, 5, &t1), NRT_OK);
    ASSERT_EQ(nrt_timedate_make(2023, 6, 7, 8, 9, 10, &t2), NRT_OK);
    // With the clock standing still, both notes are created at the same instant, so time alone
    // cannot make their universal ids differ.
    nrt_test_freeze_clock(&t1);
    NRT_HANDLE a = 0, b = 0;
    ASSERT_EQ(nrt_note_create(db, &a), NRT_OK);
    ASSERT_EQ(nrt_note_create(db, &b), NRT_OK);
    NRT_ORIGINATOR oa{}, ob{};
    ASSERT_EQ(nrt_note_header_get(a, NRT_HEADER_ORIGINATOR, &oa), NRT_OK);
    ASSERT_EQ(nrt_note_header_get(b, NRT_HEADER_ORIGINATOR, &ob), NRT_OK);
    // Only the first 16 bytes are compared, as they hold the universal id. The sequence number in
    // the same struct goes up with updates and must not decide the result.
    EXPECT_NE(std::memcmp(&oa, &ob, 16), 0)
        << "each note gets its own universal id, even in the same instant";
    EXPECT_EQ(nrt_timedate_compare(&oa.created, &t1), 0);

    uint16_t view = NRT_NOTE_CLASS_VIEW;
    ASSERT_EQ(nrt_note_header_set(a, NRT_HEADER_CLASS, &view), NRT_OK);
    // A class must be a single permitted bit: 0 has none, 3 has two, 0x8000 is the top bit alone
    // and 0x8008 pairs it with another. A refused value leaves the class as it was, which the
    // check for the view class after the updates confirms.
    for (uint16_t bad : {uint16_t{0}, uint16_t{3}, uint16_t{0x8000}, uint16_t{0x8008}})
        EXPECT_EQ(nrt_note_header_set(a, NRT_HEADER_CLASS, &bad), NRT_ERR_INVALID_ARGUMENT) << bad;
    NRT_NOTEID id = 5;
    EXPECT_EQ(nrt_note_header_set(a, NRT_HEADER_NOTEID, &id), NRT_ERR_INVALID_ARGUMENT)
        << "only the class is writable";
    EXPECT_EQ(nrt_note_header_get(a, 77, &id), NRT_ERR_INVALID_ARGUMENT);

    ASSERT_EQ(nrt_note_update(a, 0), NRT_OK);
    // Moving the clock between the two updates lets the modified time show which of them it comes
    // from: t1 would mean that the second one left it alone.
    nrt_test_freeze_clock(&t2);
    ASSERT_EQ(nrt_note_update(a, 0), NRT_OK);
    ASSERT_EQ(nrt_note_header_get(a, NRT_HEADER_NOTEID, &id), NRT_OK);
    NRT_ORIGINATOR stored{};
    NRT_TIMEDATE modified{};
    uint16_t cls = 0;
    ASSERT_EQ(nrt_note_originator_by_id(db, id, &stored, &modified, &cls), NRT_OK);
    EXPECT_EQ(std::memcmp(&stored, &oa, 16), 0) << "the universal id stays";
    // One step for each update: the first stores sequence 1, the second 2. Setting the class in
    // between does not count.
    EXPECT_EQ(stored.sequence, 2u);
    EXPECT_EQ(nrt_timedate_compare(&modified, &t2), 0);
    EXPECT_EQ(cls, NRT_NOTE_CLASS_VIEW);

    NRT_HANDLE opened = 0;
    ASSERT_EQ(nrt_note_open(db, id, 0, &opened), NRT_OK);
    // The clock still stands at t2, so the access time can be compared exactly. It must not be t1,
    // the time at which the note was created.
    NRT_TIMEDATE accessed{};
    ASSERT_EQ(nrt_note_header_get(opened, NRT_HEADER_ACCESSED, &accessed), NRT_OK);
    EXPECT_EQ(nrt_timedate_compare(&accessed, &t2), 0);
}

// An update is one transaction: when it fails, the stored note is as it was and so is the open one.
TEST_F(NoteTest, FailedUpdateKeepsTheStoredNote) {
    NRT_NOTEID id = make_doc(db, {{"A", "old"}});
    NRT_HANDLE note = 0;
    ASSERT_EQ(nrt_note_open(db, id, 0, &note), NRT_OK);
    NRT_ORIGINATOR before{};
    ASSERT_EQ(nrt_note_header_get(note, NRT_HEADER_ORIGINATOR, &before), NRT_OK);
    ASSERT_EQ(nrt_item_set_text(note, "A", "new", 0xFFFF), NRT_OK);
    ASSERT_EQ(nrt_item_set_text(note, "B", "added", 0xFFFF), NRT_OK);
    // Arms the fault for one commit only, so the update after the checks goes through without
    // clearing anything.
    nrt_test_fail("note_update_commit", NRT_ERR_IO, 1);
    EXPECT_EQ(nrt_note_update(note, 0), NRT_ERR_IO);
    // Both items are looked at because the update changes one and adds one: neither the new value
    // nor the new item may have reached the database.
    EXPECT_EQ(stored_text(id, "A"), "old");
    EXPECT_EQ(stored_text(id, "B"), "");
    NRT_ORIGINATOR after{};
    ASSERT_EQ(nrt_note_header_get(note, NRT_HEADER_ORIGINATOR, &after), NRT_OK);
    EXPECT_EQ(after.sequence, before.sequence) << "the open note's header is unchanged too";
    EXPECT_EQ(nrt_note_update(note, 0), NRT_OK) << "the same note can be stored afterwards";
    EXPECT_EQ(stored_text(id, "A"), "new");

    NRT_HANDLE fresh = 0;
    ASSERT_EQ(nrt_note_create(db, &fresh), NRT_OK);
    // A status of 0 asks for the default error, which the next line expects by name.
    nrt_test_fail("note_update_commit", 0, 1);
    EXPECT_EQ(nrt_note_update(fresh, 0), NRT_ERR_INJECTED_DEFAULT);
    // Starts at 1 so that reading 0 proves the id was written, and that the failed update did not
    // leave a given id in the header.
    NRT_NOTEID fresh_id = 1;
    ASSERT_EQ(nrt_note_header_get(fresh, NRT_HEADER_NOTEID, &fresh_id), NRT_OK);
    EXPECT_EQ(fresh_id, 0u) << "a new note stays unstored";
    int count = 0;
    // The callback is a plain function pointer, so the lambda can capture nothing and gets the
    // counter through the search's parameter.
    auto counter = [](void* p, const NRT_SEARCH_MATCH*, const void*, uint32_t) -> NRT_STATUS {
        ++*static_cast<int*>(p);
        return NRT_OK;
    };
    ASSERT_EQ(nrt_db_search(db, nullptr, nullptr, 0, NRT_NOTE_CLASS_ALL, nullptr, counter, &count, nullptr),
              NRT_OK);
    // Only the note made at the start may be found. A row left behind by the failed first update
    // of the other note would make it 2.
    EXPECT_EQ(count, 1);
}

TEST_F(NoteTest, UpdateOfADeletedNoteFails) {
    NRT_NOTEID id = make_doc(db, {{"A", "x"}});
    NRT_HANDLE note = 0;
    ASSERT_EQ(nrt_note_open(db, id, 0, &note), NRT_OK);
    // The note goes away while a handle to it is still open. The handle keeps its items, so an
    // update that simply wrote them would create the note again.
    ASSERT_EQ(nrt_note_delete(db, id, NRT_UPDATE_FAST), NRT_OK);
    EXPECT_EQ(nrt_note_update(note, 0), NRT_ERR_INVALID_NOTEID) << "a deleted note is not brought back";
    EXPECT_EQ(nrt_note_open(db, id, 0, &note), NRT_ERR_INVALID_NOTEID);
}

// A handle whose note was changed through another handle since it was opened may not write over that
// change, in either update mode; reopened, it may.
TEST_F(NoteTest, AnUpdateOverAnotherOnesChangeIsAConflict) {
    // The conflict check has to hold in the fast mode as well, so the whole sequence runs once for
    // each mode, with a note of its own.
    for (uint16_t mode : {uint16_t{0}, uint16_t{NRT_UPDATE_FAST}}) {
        NRT_NOTEID id = make_doc(db, {{"A", "original"}});
        NRT_HANDLE first = 0, second = 0;
        ASSERT_EQ(nrt_note_open(db, id, 0, &first), NRT_OK);
        ASSERT_EQ(nrt_note_open(db, id, 0, &second), NRT_OK);
        ASSERT_EQ(nrt_item_set_text(first, "A", "first", 0xFFFF), NRT_OK);
        ASSERT_EQ(nrt_note_update(first, mode), NRT_OK);
        // A successful update also moves the handle's own idea of the stored state forward.
        // Without that, the handle would take its first update for somebody else's change.
        ASSERT_EQ(nrt_note_update(first, mode), NRT_OK) << "a handle's own updates follow each other";
        // The second handle was opened before the first one stored its change, so what it knows of
        // the note is now out of date.
        ASSERT_EQ(nrt_item_set_text(second, "A", "second", 0xFFFF), NRT_OK);
        NRT_STATUS s = nrt_note_update(second, mode);
        EXPECT_EQ(s, NRT_ERR_CONFLICT) << mode;
        EXPECT_EQ(status_text(s), "The note was changed by someone else since it was opened");
        EXPECT_EQ(stored_text(id, "A"), "first");
        // Reopening is the way out of a conflict: the new handle starts from the stored "first",
        // and its edit may then replace it.
        nrt_note_close(second);
        ASSERT_EQ(nrt_note_open(db, id, 0, &second), NRT_OK);
        ASSERT_EQ(nrt_item_set_text(second, "A", "second", 0xFFFF), NRT_OK);
        EXPECT_EQ(nrt_note_update(second, mode), NRT_OK);
        EXPECT_EQ(stored_text(id, "A"), "second");
        nrt_note_close(first);
        nrt_note_close(second);
    }
}

// Processes counting one number up at once, reopening on a conflict: no count is lost.
TEST_F(NoteTest, UpdatersInSeveralProcessesLoseNoUpdate) {
    NRT_HANDLE note = 0;
    ASSERT_EQ(nrt_note_create(db, &note), NRT_OK);
    double zero = 0;
    ASSERT_EQ(nrt_item_set_number(note, "Count", &zero), NRT_OK);
    ASSERT_EQ(nrt_note_update(note, 0), NRT_OK);
    NRT_NOTEID id = 0;
    ASSERT_EQ(nrt_note_header_get(note, NRT_HEADER_NOTEID, &id), NRT_OK);
    nrt_note_close(note);
    // The parent keeps no database open while the children work. Each child opens the file for
    // itself.
    ASSERT_EQ(nrt_db_close(db), NRT_OK);
    constexpr int kUpdaters = 4, kRounds = 25;
    // The start signal is a file: children wait until it exists, and the parent's callback creates
    // it. Starting together makes their updates overlap.
    const std::string go = dir.file("go");
    std::vector<int> codes = run_children(
        kUpdaters,
        [&](int u) {
            NRT_HANDLE d = 0;
            if (nrt_db_open("test.nsf", &d) != NRT_OK) return 1;
            while (!fs::exists(go)) // all start together
                ::usleep(500);
            // Odd children use the fast mode and even ones the normal mode, so conflicts between
            // the two modes are covered too.
            uint16_t mode = u % 2 ? NRT_UPDATE_FAST : 0;
            for (int r = 0; r < kRounds; ++r) {
                for (int attempt = 0;; ++attempt) {
                    // Bounds the retries, so a conflict that never clears ends the child with code
                    // 3 and does not hang the test.
                    if (attempt == 1000) return 3;
                    NRT_HANDLE n = 0;
                    double v = 0;
                    // Each attempt reads the number anew. If two children both read 7, one stores
                    // 8 and the other gets a conflict; it must then read 8 and store 9, as trying
                    // again with its old 8 would lose a count.
                    if (nrt_note_open(d, id, 0, &n) != NRT_OK || !nrt_item_get_number(n, "Count", &v))
                        return 1;
                    v += 1;
                    nrt_item_set_number(n, "Count", &v);
                    ::usleep(200); // a writer that takes a moment between reading and writing
                    NRT_STATUS s = nrt_note_update(n, mode);
                    // Closed before the status is looked at, so neither a success nor a retry
                    // leaves the handle open.
                    nrt_note_close(n);
                    if (s == NRT_OK) break;
                    if (s != NRT_ERR_CONFLICT) return 2;
                }
            }
            return 0;
        },
        [&] { write_file(go, ""); });
    // A code of 3, which the message does not list, means that one count met 1000 conflicts in a
    // row.
    EXPECT_EQ(codes, std::vector<int>(kUpdaters, 0)) << "1: a read failed, 2: an update failed otherwise";
    ASSERT_EQ(nrt_db_open("test.nsf", &db), NRT_OK);
    ASSERT_EQ(nrt_note_open(db, id, 0, &note), NRT_OK);
    double count = 0;
    ASSERT_TRUE(nrt_item_get_number(note, "Count", &count));
    // 4 children with 25 rounds each make 100. Every overwritten update would leave the number one
    // lower.
    EXPECT_EQ(count, kUpdaters * kRounds);
}

TEST_F(NoteTest, CopyKeepsOrRenewsTheUniversalIdByReplica) {
    NRT_HANDLE replica = make_db("replica.nsf");
    NRT_HANDLE other = make_db("other.nsf");
    NRT_REPLICA_INFO ri{};
    ASSERT_EQ(nrt_db_replica_info(db, &ri), NRT_OK);
    // Sharing the replica id is what makes this database a replica of the source. The other one
    // keeps its own id, and that difference alone decides how a copy is treated.
    ASSERT_EQ(nrt_db_set_replica_id(replica, ri.id), NRT_OK);
    NRT_NOTEID src = make_doc(db, {{"A", "first"}});
    NRT_ORIGINATOR so{};
    ASSERT_EQ(nrt_note_originator_by_id(db, src, &so, nullptr, nullptr), NRT_OK);

    // Fetches the ids and replica infos of both databases for each copy and passes them along, so
    // the call can compare them with the handles it is given.
    auto copy = [&](NRT_HANDLE dst, NRT_NOTEID* out) {
        NRT_TIMEDATE sid{}, did{};
        NRT_REPLICA_INFO sr{}, dr{};
        EXPECT_EQ(nrt_db_id(db, &sid), NRT_OK);
        EXPECT_EQ(nrt_db_id(dst, &did), NRT_OK);
        EXPECT_EQ(nrt_db_replica_info(db, &sr), NRT_OK);
        EXPECT_EQ(nrt_db_replica_info(dst, &dr), NRT_OK);
        return nrt_note_copy(db, &sid, &sr, src, dst, &did, &dr, out, 0);
    };
    NRT_NOTEID c1 = 0, c2 = 0;
    ASSERT_EQ(copy(replica, &c1), NRT_OK);
    NRT_ORIGINATOR co{};
    ASSERT_EQ(nrt_note_originator_by_id(replica, c1, &co, nullptr, nullptr), NRT_OK);
    EXPECT_EQ(std::memcmp(&co, &so, 16), 0) << "same replica: the universal id is kept";
    NRT_HANDLE n = 0;
    ASSERT_EQ(nrt_note_open(db, src, 0, &n), NRT_OK);
    // The source is changed between the copies, so the second copy has to replace the content and
    // not merely find the note already there.
    ASSERT_EQ(nrt_item_set_text(n, "A", "second", 0xFFFF), NRT_OK);
    ASSERT_EQ(nrt_note_update(n, 0), NRT_OK);
    ASSERT_EQ(copy(replica, &c2), NRT_OK);
    EXPECT_EQ(c2, c1) << "the note with that universal id is replaced";
    NRT_HANDLE r = 0;
    ASSERT_EQ(nrt_note_open(replica, c1, 0, &r), NRT_OK);
    EXPECT_EQ(text(r, "A"), "second");

    NRT_NOTEID o1 = 0, o2 = 0;
    ASSERT_EQ(copy(other, &o1), NRT_OK);
    ASSERT_EQ(copy(other, &o2), NRT_OK);
    EXPECT_NE(o1, o2) << "another replica gets a new note each time";
    ASSERT_EQ(nrt_note_originator_by_id(other, o1, &co, nullptr, nullptr), NRT_OK);
    // Compares 8 bytes, not 16, which asks for more: the difference has to show in the first half
    // of the universal id.
    EXPECT_NE(std::memcmp(&co, &so, 8), 0) << "with a new universal id";

    NRT_REPLICA_INFO wrong = ri;
    // Flipping one bit is sure to give an id other than the source's, whatever that id is.
    wrong.id[0] ^= 1;
    EXPECT_EQ(nrt_note_copy(db, nullptr, &wrong, src, other, nullptr, nullptr, nullptr, 0),
              NRT_ERR_INVALID_ARGUMENT)
        << "replica info that is not the source's is refused";
    // The answer is about the note id, not the arguments, so missing ids, infos and output pointer
    // are accepted here.
    EXPECT_EQ(nrt_note_copy(db, nullptr, nullptr, 4711, other, nullptr, nullptr, nullptr, 0),
              NRT_ERR_INVALID_NOTEID);
}

TEST_F(NoteTest, SignatureAndSeal) {
    NRT_HANDLE note = 0;
    ASSERT_EQ(nrt_note_create(db, &note), NRT_OK);
    // Both flags start at 1, so the zeros below must come from the call.
    NRT_BOOL is_signed = 1, is_sealed = 1;
    ASSERT_EQ(nrt_note_sig_flags(note, &is_signed, &is_sealed), NRT_OK);
    EXPECT_EQ(is_signed, 0);
    EXPECT_EQ(is_sealed, 0);
    EXPECT_EQ(nrt_note_decrypt(note, 0, nullptr), NRT_ERR_NOT_SEALED);
    ASSERT_EQ(nrt_note_sign(note), NRT_OK);
    // Several recipients stand in one string, separated by semicolons. The call only records them;
    // the sealing itself happens in the update.
    ASSERT_EQ(nrt_note_set_sealed(note, "CN=Anna Berg/O=Firma;CN=Bernd Kurz/O=Firma"), NRT_OK);
    ASSERT_EQ(nrt_note_sig_flags(note, &is_signed, &is_sealed), NRT_OK);
    EXPECT_EQ(is_signed, 1);
    EXPECT_EQ(is_sealed, 0) << "the seal takes effect with the next update";
    ASSERT_EQ(nrt_note_update(note, 0), NRT_OK);
    NRT_NOTEID id = 0;
    ASSERT_EQ(nrt_note_header_get(note, NRT_HEADER_NOTEID, &id), NRT_OK);

    NRT_HANDLE again = 0;
    ASSERT_EQ(nrt_note_open(db, id, 0, &again), NRT_OK);
    ASSERT_EQ(nrt_note_sig_flags(again, &is_signed, &is_sealed), NRT_OK);
    EXPECT_EQ(is_signed, 1);
    EXPECT_EQ(is_sealed, 1);
    ASSERT_EQ(nrt_note_decrypt(again, 0, nullptr), NRT_OK) << "the user is a recipient";
    // Decrypting changes the open note, so its flag drops to 0 and a second attempt is refused. A
    // flag that is not wanted may be passed as nullptr.
    ASSERT_EQ(nrt_note_sig_flags(again, nullptr, &is_sealed), NRT_OK);
    EXPECT_EQ(is_sealed, 0);
    EXPECT_EQ(nrt_note_decrypt(again, 0, nullptr), NRT_ERR_NOT_SEALED);

    NRT_HANDLE foreign = 0;
    ASSERT_EQ(nrt_note_create(db, &foreign), NRT_OK);
    ASSERT_EQ(nrt_note_set_sealed(foreign, "Bernd Kurz/Firma"), NRT_OK);
    ASSERT_EQ(nrt_note_update(foreign, 0), NRT_OK);
    // The current user is not among the recipients. Having sealed the note through this very
    // handle does not help: after the update it is refused like a stranger's.
    EXPECT_EQ(nrt_note_decrypt(foreign, 0, nullptr), NRT_ERR_NOT_RECIPIENT);
}

// Stored items as written by another program: [u16 count] then per item [u16 name length][u16 flags]
// [u32 value length][name][value].
std::string item_bytes(const std::string& name, uint16_t type, const std::string& value, uint32_t value_len) {
    std::string out;
    // Writes the low byte first: put(4, 2) gives the bytes 04 00.
    auto put = [&](uint32_t v, int n) {
        for (int i = 0; i < n; ++i)
            out += static_cast<char>(v >> (8 * i));
    };
    put(static_cast<uint32_t>(name.size()), 2);
    put(0, 2);
    // Taken from the caller and not worked out from the value, so a case can claim a length that
    // does not match. A true length includes the two bytes of the type: "ab" needs 4.
    put(value_len, 4);
    out += name;
    put(type, 2);
    out += value;
    return out;
}

std::string items_blob(uint16_t count, const std::string& items) {
    return std::string{static_cast<char>(count), static_cast<char>(count >> 8)} + items;
}

struct DamagedItemsCase {
    const char* name;
    // A std::string with its own length, since the bytes contain zeros that would end a C string.
    std::string blob;
};

// Damage in the stored items shows at the note's open and at a view build over it, never as items read
// from past the end.
TEST_F(NoteTest, DamagedItemsAreRefusedAtOpen) {
    const std::string a = item_bytes("A", NRT_TYPE_TEXT, "ab", 4);
    // The count of 2 has one item behind it, and the added "x" belongs to no item. Cutting the 11
    // bytes of an empty text item to 10 leaves one value byte, which agrees with the stated length
    // of 1 but is too short for the type. The length of 40 has 4 bytes to cover. In NameOnly the
    // name length 0x32 asks for 50 bytes and finds one. The last blob is shorter than the count
    // itself.
    const DamagedItemsCase cases[] = {
        {"CountPastTheItems", items_blob(2, a)},
        {"BytesAfterTheItems", items_blob(1, a + "x")},
        {"ValueWithoutItsType", items_blob(1, item_bytes("A", NRT_TYPE_TEXT, "", 1).substr(0, 10))},
        {"ValuePastTheEnd", items_blob(1, item_bytes("A", NRT_TYPE_TEXT, "ab", 40))},
        {"NameOnly", items_blob(1, std::string("\x32\0\0\0\x02\0\0\0A", 9))},
        {"NoCount", std::string(1, '\0')},
    };
    NRT_NOTEID view = make_view(db, "Alle", {}, {"A"}, {"asc"});
    sqlite3* outside = nullptr;
    ASSERT_EQ(sqlite3_open(dir.file("test.nsf").c_str(), &outside), SQLITE_OK);
    // The runtime has the same file open, so a write from this connection may find it locked. It
    // then waits up to five seconds before it fails.
    sqlite3_busy_timeout(outside, 5000);
    for (const DamagedItemsCase& c : cases) {
        SCOPED_TRACE(c.name);
        // Stored as a sound note first, so that the row and its id exist. Only its items are then
        // overwritten behind the runtime's back.
        NRT_NOTEID id = make_doc(db, {{"A", "ok"}});
        sqlite3_stmt* st = nullptr;
        ASSERT_EQ(sqlite3_prepare_v2(outside, "UPDATE notes SET items=?1 WHERE id=?2", -1, &st, nullptr),
                  SQLITE_OK);
        sqlite3_bind_blob(st, 1, c.blob.data(), static_cast<int>(c.blob.size()), SQLITE_TRANSIENT);
        sqlite3_bind_int64(st, 2, id);
        EXPECT_EQ(sqlite3_step(st), SQLITE_DONE);
        sqlite3_finalize(st);
        NRT_HANDLE note = 0;
        EXPECT_EQ(nrt_note_open(db, id, 0, &note), NRT_ERR_NOT_A_DATABASE);
        EXPECT_EQ(note, 0u);
        NRT_HANDLE coll = 0;
        EXPECT_EQ(nrt_collection_open(db, db, view, 0, 0, &coll, nullptr), NRT_ERR_NOT_A_DATABASE);
        // Deleting has to work without readable items. It also clears the way for the next case,
        // whose view build would otherwise fail on this note.
        ASSERT_EQ(nrt_note_delete(db, id, 0), NRT_OK);
    }
    NRT_HANDLE coll = 0;
    EXPECT_EQ(nrt_collection_open(db, db, view, 0, 0, &coll, nullptr), NRT_OK)
        << "the failed builds left nothing behind";
    EXPECT_EQ(nrt_collection_close(coll), NRT_OK);

    // A sound frame around a text list whose entries run past its value: the note opens, the item
    // reads as nothing.
    std::string list = std::string("\x02\0\x01\0\x09\0", 6) + "ab";
    // The list states 2 entries of 1 and 9 bytes, so it needs 10 bytes of text and has 2. The
    // item's own length is right: 2 for the type plus 8 for the list. The fault therefore lies
    // inside the value, where the check at open does not look.
    std::string blob =
        items_blob(1, item_bytes("L", NRT_TYPE_TEXT_LIST, list, 2 + static_cast<uint32_t>(list.size())));
    NRT_NOTEID id = make_doc(db, {{"L", "ok"}});
    sqlite3_stmt* st = nullptr;
    ASSERT_EQ(sqlite3_prepare_v2(outside, "UPDATE notes SET items=?1 WHERE id=?2", -1, &st, nullptr),
              SQLITE_OK);
    sqlite3_bind_blob(st, 1, blob.data(), static_cast<int>(blob.size()), SQLITE_TRANSIENT);
    sqlite3_bind_int64(st, 2, id);
    EXPECT_EQ(sqlite3_step(st), SQLITE_DONE);
    sqlite3_finalize(st);
    sqlite3_close(outside);
    NRT_HANDLE note = 0;
    ASSERT_EQ(nrt_note_open(db, id, 0, &note), NRT_OK);
    EXPECT_EQ(text(note, "L"), "");
    // The stored count says 2, but the reader answers 0: a list that does not add up counts as
    // empty as a whole, and its first entry, which would fit, is not given either.
    EXPECT_EQ(nrt_item_get_text_list_count(note, "L"), 0);
    char entry[8];
    EXPECT_EQ(nrt_item_get_text_list_entry(note, "L", 0, entry, sizeof entry, nullptr), 0);
    EXPECT_EQ(nrt_note_close(note), NRT_OK);
}

} // namespace
