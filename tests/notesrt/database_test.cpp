// Databases: create, open, close, delete, damaged files, info, replica ids, search, design lookup,
// special notes and directory listings.
#include "support.h"

#include <grp.h>
#include <pwd.h>
#include <sqlite3.h>
#include <sys/stat.h>

#include <algorithm>

using namespace nrt_test;

namespace {

using DatabaseTest = RuntimeTest;

// The lookup nrt_db_special_note takes the special flag combined with the default note class,
// while nrt_db_set_special_note takes the bare flag; these constants serve the lookups.
constexpr uint16_t kIcon = NRT_SPECIAL_ICON | uint16_t{NRT_NOTE_CLASS_DEFAULT};
constexpr uint16_t kHelp = NRT_SPECIAL_HELP | uint16_t{NRT_NOTE_CLASS_DEFAULT};

// Walks one file through its whole life in order; each step relies on the state the step before
// left, so the steps cannot be rearranged.
TEST_F(DatabaseTest, CreateOpenCloseDelete) {
    EXPECT_EQ(nrt_db_create("sub/dir/new.nsf", 0xFF01, 0), NRT_OK) << "missing folders are made";
    EXPECT_EQ(nrt_db_create("sub/dir/new.nsf", 0xFF01, 0), NRT_ERR_FILE_EXISTS);
    NRT_HANDLE db = 0;
    ASSERT_EQ(nrt_db_open("sub\\dir\\new.nsf", &db), NRT_OK) << "backslashes separate too";
    // The handle from the open above still stands, so the delete must be refused; the same call
    // succeeds once the handle is closed.
    EXPECT_EQ(nrt_db_delete("sub/dir/new.nsf"), NRT_ERR_DATABASE_IN_USE);
    EXPECT_EQ(nrt_db_close(db), NRT_OK);
    EXPECT_EQ(nrt_db_delete("sub/dir/new.nsf"), NRT_OK);
    EXPECT_FALSE(fs::exists(dir.file("sub/dir/new.nsf")));
    EXPECT_EQ(nrt_db_delete("sub/dir/new.nsf"), NRT_ERR_FILE_NOT_FOUND);
    EXPECT_EQ(nrt_db_open("sub/dir/new.nsf", &db), NRT_ERR_FILE_NOT_FOUND);
    // SQLite's plain open creates a missing file, so a failed open has to be checked for leaving
    // nothing on disk.
    EXPECT_FALSE(fs::exists(dir.file("sub/dir/new.nsf"))) << "opening never creates a file";
}

// One way of writing a path to the same database, with the status its open must give.
struct PathCase {
    // Becomes the test's name through the generator at the end of the suite, so it must be unique
    // and hold only letters, digits and underscores.
    const char* name;
    // A function rather than a string, because the absolute form needs the temporary folder, which
    // exists only once the test runs. The lambdas capture nothing, so they convert to this
    // pointer.
    std::string (*path)(const TempDir&);
    NRT_STATUS expected;
};

class DatabasePathTest : public RuntimeTest, public ::testing::WithParamInterface<PathCase> {};

// Puts a database at a/b.nsf locally and a copy at x/b.nsf in the folder of server Hub/Firma, then
// opens one path form. Local and server forms each have a real file to reach, so a refusal comes
// from the path and not from a missing file.
TEST_P(DatabasePathTest, OpensByEveryPathForm) {
    ASSERT_EQ(nrt_db_create("a/b.nsf", 0xFF01, 0), NRT_OK);
    // A server's databases live under servers/, in a folder named after its parts joined by an
    // underscore: CN=Hub/O=Firma and hub/firma both lead to Hub_Firma.
    fs::create_directories(dir.file("servers/Hub_Firma/x"));
    fs::copy_file(dir.file("a/b.nsf"), dir.file("servers/Hub_Firma/x/b.nsf"));
    NRT_HANDLE db = 0;
    EXPECT_EQ(nrt_db_open(GetParam().path(dir).c_str(), &db), GetParam().expected);
    // A refused open gives no handle, so there is something to close only in the cases that expect
    // success.
    if (GetParam().expected == NRT_OK) {
        EXPECT_EQ(nrt_db_close(db), NRT_OK);
    }
}

// ClimbsOutOfServer is chosen so that its target exists: from servers/Hub_Firma two steps up is
// the data folder, and a/b.nsf lies there. A check that only kept paths inside the data folder
// would let it through. DotSegments shows that ".." is accepted as long as the path stays inside.
INSTANTIATE_TEST_SUITE_P(
    Notesrt, DatabasePathTest,
    ::testing::Values(
        PathCase{"Relative", [](const TempDir&) { return std::string("a/b.nsf"); }, NRT_OK},
        PathCase{"Backslashes", [](const TempDir&) { return std::string("a\\b.nsf"); }, NRT_OK},
        PathCase{"DotSegments", [](const TempDir&) { return std::string("./a/../a/b.nsf"); }, NRT_OK},
        PathCase{"Absolute", [](const TempDir& d) { return d.file("a/b.nsf"); }, NRT_OK},
        PathCase{"ServerCanonical", [](const TempDir&) { return std::string("CN=Hub/O=Firma!!x\\b.nsf"); },
                 NRT_OK},
        PathCase{"ServerAbbreviated", [](const TempDir&) { return std::string("hub/firma!!x/b.nsf"); },
                 NRT_OK},
        PathCase{"EmptyServer", [](const TempDir&) { return std::string("!!a/b.nsf"); }, NRT_OK},
        PathCase{"UnknownServer", [](const TempDir&) { return std::string("CN=Nix/O=Firma!!x/b.nsf"); },
                 NRT_ERR_UNKNOWN_SERVER},
        PathCase{"ClimbsOut", [](const TempDir&) { return std::string("../b.nsf"); }, NRT_ERR_INVALID_PATH},
        PathCase{"ClimbsOutOfServer", [](const TempDir&) { return std::string("Hub/Firma!!../../a/b.nsf"); },
                 NRT_ERR_INVALID_PATH},
        PathCase{"DriveLetter", [](const TempDir&) { return std::string("C:\\a\\b.nsf"); },
                 NRT_ERR_INVALID_PATH},
        PathCase{"Missing", [](const TempDir&) { return std::string("a/c.nsf"); }, NRT_ERR_FILE_NOT_FOUND}),
    [](const auto& p) { return std::string(p.param.name); });

// Files that are not our databases: refused with a status, left byte for byte as they were.
struct BadFileCase {
    // Also read by the test body, which lets only the case named "Truncated" open, so renaming
    // that case means changing the comparison there.
    const char* name;
    // Writes the bad file at path; good is the path of a closed, filled database to copy from. A
    // failed ASSERT inside such a function leaves that function only, not the test that called it.
    void (*make)(const std::string& path, const std::string& good);
    // Expected of the open and of the delete alike, since both must recognise a file that is not
    // ours.
    NRT_STATUS expected;
};

// A sound SQLite file with somebody else's table: SQLite has no complaint about it, so the refusal
// must come from the runtime's own checks.
void make_foreign_sqlite(const std::string& path, const std::string&) {
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(path.c_str(), &db), SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(db, "CREATE TABLE people(name TEXT); INSERT INTO people VALUES('x');", nullptr,
                           nullptr, nullptr),
              SQLITE_OK);
    sqlite3_close(db);
}

// Copies the good database and changes just the magic row in nrt_meta, so nothing but that value
// can be the cause of the refusal.
void make_wrong_magic(const std::string& path, const std::string& good) {
    write_file(path, read_file(good));
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(path.c_str(), &db), SQLITE_OK);
    ASSERT_EQ(
        sqlite3_exec(db, "UPDATE nrt_meta SET value='other' WHERE key='magic';", nullptr, nullptr, nullptr),
        SQLITE_OK);
    sqlite3_close(db);
}

// Same copy with version 99 stored: the tables are intact, but a version the runtime does not know
// must be refused and not read on trust.
void make_newer_version(const std::string& path, const std::string& good) {
    write_file(path, read_file(good));
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(path.c_str(), &db), SQLITE_OK);
    ASSERT_EQ(
        sqlite3_exec(db, "UPDATE nrt_meta SET value=99 WHERE key='version';", nullptr, nullptr, nullptr),
        SQLITE_OK);
    sqlite3_close(db);
}

// Magic and version stay right here, so the refusal has to come from looking at the columns of the
// notes table.
void make_missing_column(const std::string& path, const std::string& good) {
    write_file(path, read_file(good));
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(path.c_str(), &db), SQLITE_OK);
    // The index goes first because SQLite refuses to drop a column that an index still uses.
    ASSERT_EQ(sqlite3_exec(db, "DROP INDEX notes_title; ALTER TABLE notes DROP COLUMN title;", nullptr,
                           nullptr, nullptr),
              SQLITE_OK);
    sqlite3_close(db);
}

// A stored note id the runtime could never hand out: with the high bit it reads as a category row.
void make_bad_id(const std::string& path, const std::string& good, const char* id) {
    // Works on a copy and moves note 2 to the given id. An UPDATE that matches no row also returns
    // SQLITE_OK, so the case depends on the good file holding a note 2, which the test's 60
    // documents provide.
    write_file(path, read_file(good));
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(path.c_str(), &db), SQLITE_OK);
    // The id is passed as text so that values outside 32 bits reach SQLite unchanged.
    std::string sql = std::string("UPDATE notes SET id=") + id + " WHERE id=2;";
    ASSERT_EQ(sqlite3_exec(db, sql.c_str(), nullptr, nullptr, nullptr), SQLITE_OK);
    sqlite3_close(db);
}
// 2147483648 is 2^31, the high bit alone, the smallest value that reads as a category row.
void make_id_high_bit(const std::string& path, const std::string& good) {
    make_bad_id(path, good, "2147483648");
}
// SQLite integers are signed, so a negative id can be stored; cut to 32 unsigned bits, -5 would be
// 4294967291, which has the high bit set too.
void make_id_negative(const std::string& path, const std::string& good) {
    make_bad_id(path, good, "-5");
}
void make_id_zero(const std::string& path, const std::string& good) {
    make_bad_id(path, good, "0");
}
// 4294967298 is 2^32 + 2. Cut to 32 bits it becomes 2, the id the row had before, so a check made
// after narrowing would miss it.
void make_id_past_32_bits(const std::string& path, const std::string& good) {
    make_bad_id(path, good, "4294967298");
}

// SQLite takes a zero-length file for a new, empty database and would fill it on the first write,
// so this case needs a check of the runtime's own and must end with the file still at zero bytes.
void make_empty(const std::string& path, const std::string&) {
    write_file(path, "");
}
// 5000 bytes are longer than SQLite's 100-byte header, so the refusal is not owed to a short file
// but to the missing header.
void make_garbage(const std::string& path, const std::string&) {
    write_file(path, std::string(5000, 'x'));
}
// Keeps the first two fifths of the bytes: the header and first pages are whole, while pages they
// refer to are gone.
void make_truncated(const std::string& path, const std::string& good) {
    std::string bytes = read_file(good);
    write_file(path, bytes.substr(0, bytes.size() * 2 / 5));
}
// 100 bytes are exactly the SQLite file header, so the file announces itself correctly and then
// ends inside its first page.
void make_header_only(const std::string& path, const std::string& good) {
    write_file(path, read_file(good).substr(0, 100));
}

class BadFileTest : public RuntimeTest, public ::testing::WithParamInterface<BadFileCase> {};

// Builds a filled database, lets the case derive a damaged file from it, and tries to open and
// delete that file. Whatever the outcome, its bytes must be the same at the end.
TEST_P(BadFileTest, RefusedAndLeftAsItWas) {
    NRT_HANDLE good = make_db("good.nsf");
    // Sixty notes of about 3000 characters spread the file over many pages, so that cutting it to
    // two fifths really takes notes away.
    std::string big(3000, 'z');
    for (int i = 0; i < 60; ++i)
        make_doc(good, {{"Form", "Vorgang"}, {"Text", big + std::to_string(i)}});
    // Closed before the copy is taken, because the cases read the file's bytes directly and an
    // open WAL database may still have changes outside its main file.
    ASSERT_EQ(nrt_db_close(good), NRT_OK);
    std::string path = dir.file("bad.nsf");
    GetParam().make(path, dir.file("good.nsf"));
    std::string before = read_file(path);

    NRT_HANDLE db = 0;
    NRT_STATUS s = nrt_db_open("bad.nsf", &db);
    if (s == NRT_OK) {
        // Damage past the first pages shows only when the notes are read.
        ASSERT_STREQ(GetParam().name, "Truncated");
        // At least one note must be refused, or the truncation would have gone unnoticed; notes on
        // surviving pages may still open.
        bool refused = false;
        // Counts on a new database giving its 60 documents the ids 1 to 60.
        for (NRT_NOTEID id = 1; id <= 60; ++id) {
            NRT_HANDLE note = 0;
            NRT_STATUS r = nrt_note_open(db, id, 0, &note);
            if (r == NRT_OK) {
                nrt_note_close(note);
            } else {
                // A note whose pages are gone must be reported as damage, not as a note that does
                // not exist.
                EXPECT_EQ(r, NRT_ERR_NOT_A_DATABASE);
                refused = true;
            }
        }
        EXPECT_TRUE(refused);
        EXPECT_EQ(nrt_db_close(db), NRT_OK);
    } else {
        EXPECT_EQ(s, GetParam().expected);
        // A failed open leaves the caller's handle at 0.
        EXPECT_EQ(db, 0u);
        EXPECT_EQ(nrt_db_delete("bad.nsf"), GetParam().expected) << "only our own databases are deleted";
    }
    // Stands after both branches, so it covers the reads of a truncated file as well as the
    // refused open and the refused delete, which must leave the file in place.
    EXPECT_EQ(read_file(path), before) << "the file must be left as it was";
}

// The status given for Truncated counts only if the open itself refuses the file; if it opens, the
// test looks for the same status while reading the notes.
INSTANTIATE_TEST_SUITE_P(
    Notesrt, BadFileTest,
    ::testing::Values(BadFileCase{"Empty", make_empty, NRT_ERR_NOT_A_DATABASE},
                      BadFileCase{"Garbage", make_garbage, NRT_ERR_NOT_A_DATABASE},
                      BadFileCase{"ForeignSqlite", make_foreign_sqlite, NRT_ERR_NOT_A_DATABASE},
                      BadFileCase{"WrongMagic", make_wrong_magic, NRT_ERR_NOT_A_DATABASE},
                      BadFileCase{"NewerVersion", make_newer_version, NRT_ERR_NOT_A_DATABASE},
                      BadFileCase{"MissingColumn", make_missing_column, NRT_ERR_NOT_A_DATABASE},
                      BadFileCase{"HeaderOnly", make_header_only, NRT_ERR_NOT_A_DATABASE},
                      BadFileCase{"Truncated", make_truncated, NRT_ERR_NOT_A_DATABASE},
                      BadFileCase{"NoteIdHighBit", make_id_high_bit, NRT_ERR_NOT_A_DATABASE},
                      BadFileCase{"NoteIdNegative", make_id_negative, NRT_ERR_NOT_A_DATABASE},
                      BadFileCase{"NoteIdZero", make_id_zero, NRT_ERR_NOT_A_DATABASE},
                      BadFileCase{"NoteIdPast32Bits", make_id_past_32_bits, NRT_ERR_NOT_A_DATABASE}),
    [](const auto& p) { return std::string(p.param.name); });

// Checks the info text in three states: empty on a new database, short with line breaks and a
// non-ASCII letter, and too long, which is cut and must then survive a reopen.
TEST_F(DatabaseTest, InfoTextKeepsLinesAndIsCutAtACharacter) {
    NRT_HANDLE db = make_db();
    char info[NRT_DBINFO_SIZE];
    ASSERT_EQ(nrt_db_info_get(db, info), NRT_OK);
    EXPECT_STREQ(info, "") << "a new database has an empty info text";
    ASSERT_EQ(nrt_db_info_put(db, "Vorg\xc3\xa4nge\nZweite Zeile\nDritte"), NRT_OK);
    ASSERT_EQ(nrt_db_info_get(db, info), NRT_OK);
    EXPECT_STREQ(info, "Vorg\xc3\xa4nge\nZweite Zeile\nDritte");

    // No NUL within the first 1023 bytes: only those are taken, and not half an "ä".
    std::string long_text;
    // 1000 letters of two bytes each make 2000 bytes. The first 1023 hold 511 whole letters, 1022
    // bytes, and the first byte of the 512th; that half is dropped, hence the expected 1022.
    for (int i = 0; i < 1000; ++i)
        long_text += "\xc3\xa4";
    ASSERT_EQ(nrt_db_info_put(db, long_text.c_str()), NRT_OK);
    ASSERT_EQ(nrt_db_info_get(db, info), NRT_OK);
    EXPECT_EQ(std::strlen(info), 1022u);
    EXPECT_EQ(std::string(info), long_text.substr(0, 1022));

    // Read through a new handle, so the text must come from the file and not from anything kept
    // for the old one.
    ASSERT_EQ(nrt_db_close(db), NRT_OK);
    ASSERT_EQ(nrt_db_open("test.nsf", &db), NRT_OK);
    ASSERT_EQ(nrt_db_info_get(db, info), NRT_OK);
    EXPECT_EQ(std::strlen(info), 1022u) << "the info text is stored";
}

TEST_F(DatabaseTest, ReplicaAndDatabaseIds) {
    NRT_HANDLE a = make_db("a.nsf");
    NRT_HANDLE b = make_db("sub/b.nsf");
    NRT_REPLICA_INFO ra{}, rb{};
    ASSERT_EQ(nrt_db_replica_info(a, &ra), NRT_OK);
    ASSERT_EQ(nrt_db_replica_info(b, &rb), NRT_OK);
    // The ids count as equal only if both words match, so a difference in either word is enough.
    EXPECT_FALSE(ra.id[0] == rb.id[0] && ra.id[1] == rb.id[1]) << "each new database has its own replica id";
    NRT_TIMEDATE ida{}, ida2{};
    ASSERT_EQ(nrt_db_id(a, &ida), NRT_OK);
    ASSERT_EQ(nrt_db_close(a), NRT_OK);
    ASSERT_EQ(nrt_db_open("a.nsf", &a), NRT_OK);
    ASSERT_EQ(nrt_db_id(a, &ida2), NRT_OK);
    EXPECT_EQ(nrt_timedate_compare(&ida, &ida2), 0) << "the database id is stored";

    char path[100];
    NRT_TIMEDATE want{};
    // The lookup takes the replica id in the form of a time and date, so the two words are carried
    // over in the same order.
    want.w[0] = rb.id[0];
    want.w[1] = rb.id[1];
    // Handle a only says where to search; the database sought is b, and its path comes back
    // relative to the data folder with forward slashes.
    ASSERT_EQ(nrt_db_find_by_replica(a, &want, path, sizeof path), NRT_OK);
    EXPECT_STREQ(path, "sub/b.nsf");
    NRT_HANDLE found = 0;
    ASSERT_EQ(nrt_db_open(path, &found), NRT_OK) << "the found path opens";
    // "sub/b.nsf" needs 9 characters and a NUL, so 5 bytes must give an error and not a shortened
    // path.
    EXPECT_EQ(nrt_db_find_by_replica(a, &want, path, 5), NRT_ERR_BUFFER_TOO_SMALL);
    // Flipping the lowest bit gives an id that b no longer matches, which must be told apart from
    // the small buffer.
    want.w[0] ^= 1;
    EXPECT_EQ(nrt_db_find_by_replica(a, &want, path, sizeof path), NRT_ERR_REPLICA_NOT_FOUND);

    const uint32_t same[2] = {0x11111111, 0x22222222};
    ASSERT_EQ(nrt_db_set_replica_id(b, same), NRT_OK);
    ASSERT_EQ(nrt_db_replica_info(b, &rb), NRT_OK);
    EXPECT_EQ(rb.id[0], same[0]);
    EXPECT_EQ(rb.id[1], same[1]);
}

// The handle given to the lookup decides which folder is searched. Handle y is on a server, so x
// is found there and its path comes back with the canonical server name, although both files were
// created under the abbreviated one.
TEST_F(DatabaseTest, FindByReplicaOnAServerGivesANetworkPath) {
    ASSERT_EQ(nrt_db_create("Hub/Firma!!apps/x.nsf", 0xFF01, 0), NRT_OK);
    ASSERT_EQ(nrt_db_create("Hub/Firma!!y.nsf", 0xFF01, 0), NRT_OK);
    EXPECT_TRUE(fs::exists(dir.file("servers/Hub_Firma/apps/x.nsf")));
    NRT_HANDLE x = 0, y = 0;
    ASSERT_EQ(nrt_db_open("CN=Hub/O=Firma!!apps/x.nsf", &x), NRT_OK);
    ASSERT_EQ(nrt_db_open("Hub/Firma!!y.nsf", &y), NRT_OK);
    NRT_REPLICA_INFO rx{};
    ASSERT_EQ(nrt_db_replica_info(x, &rx), NRT_OK);
    NRT_TIMEDATE want{{rx.id[0], rx.id[1]}};
    char path[100];
    ASSERT_EQ(nrt_db_find_by_replica(y, &want, path, sizeof path), NRT_OK);
    EXPECT_STREQ(path, "CN=Hub/O=Firma!!apps/x.nsf");
}

// The parts of a search match the tests compare, copied out during the callback.
struct Match {
    NRT_NOTEID id;
    uint16_t cls;
};

// Search callback that notes each match; param must point to a std::vector<Match>. It returns
// NRT_OK because any other value would end the search.
NRT_STATUS collect(void* param, const NRT_SEARCH_MATCH* m, const void*, uint32_t) {
    static_cast<std::vector<Match>*>(param)->push_back({m->id, m->note_class});
    return NRT_OK;
}

// Documents and views are created in turn, so a result grouped by class would not pass for one in
// note id order. The class filter, the early stop and the refused arguments are checked on the
// same database.
TEST_F(DatabaseTest, SearchByClassInNoteIdOrder) {
    NRT_HANDLE db = make_db();
    NRT_NOTEID d1 = make_doc(db, {{"A", "1"}});
    NRT_NOTEID v1 = make_view(db, "V1", {}, {}, {});
    NRT_NOTEID d2 = make_doc(db, {{"A", "2"}});
    NRT_NOTEID v2 = make_view(db, "V2", {}, {}, {});
    std::vector<Match> got;
    ASSERT_EQ(nrt_db_search(db, nullptr, nullptr, 0, NRT_NOTE_CLASS_VIEW, nullptr, collect, &got, nullptr),
              NRT_OK);
    ASSERT_EQ(got.size(), 2u);
    EXPECT_EQ(got[0].id, v1);
    EXPECT_EQ(got[1].id, v2);
    EXPECT_EQ(got[0].cls, NRT_NOTE_CLASS_VIEW);
    got.clear();
    ASSERT_EQ(nrt_db_search(db, nullptr, nullptr, 0, NRT_NOTE_CLASS_ALL, nullptr, collect, &got, nullptr),
              NRT_OK);
    std::vector<NRT_NOTEID> ids;
    for (const Match& m : got)
        ids.push_back(m.id);
    EXPECT_EQ(ids, (std::vector<NRT_NOTEID>{d1, v1, d2, v2}));
    got.clear();
    // No note has this class: the search still succeeds and simply never calls back.
    ASSERT_EQ(nrt_db_search(db, nullptr, nullptr, 0, NRT_NOTE_CLASS_FORM, nullptr, collect, &got, nullptr),
              NRT_OK);
    EXPECT_TRUE(got.empty());

    // 1234 is no status of the search's own making here, so getting it back shows that the
    // callback's value is passed through unchanged.
    auto stop = [](void* param, const NRT_SEARCH_MATCH*, const void*, uint32_t) -> NRT_STATUS {
        ++*static_cast<int*>(param);
        return 1234;
    };
    int calls = 0;
    EXPECT_EQ(nrt_db_search(db, nullptr, nullptr, 0, NRT_NOTE_CLASS_ALL, nullptr, stop, &calls, nullptr),
              1234);
    EXPECT_EQ(calls, 1) << "a non-zero callback result stops the search";
    // Any non-null pointer in the formula's place must be refused, so what it points to does not
    // matter.
    int dummy = 0;
    EXPECT_EQ(nrt_db_search(db, &dummy, nullptr, 0, NRT_NOTE_CLASS_ALL, nullptr, collect, &got, nullptr),
              NRT_ERR_INVALID_ARGUMENT)
        << "formulas are not supported";
    EXPECT_EQ(nrt_db_search(db, nullptr, nullptr, 0, NRT_NOTE_CLASS_ALL, nullptr, nullptr, nullptr, nullptr),
              NRT_ERR_INVALID_ARGUMENT);
}

// The callback closes the database and reports success, so the search cannot learn of it from the
// return value; it has to notice that its handle is gone. The second document makes sure there was
// still work to do.
TEST_F(DatabaseTest, SearchSurvivesACallbackThatClosesTheDatabase) {
    NRT_HANDLE db = make_db();
    make_doc(db, {{"A", "1"}});
    make_doc(db, {{"A", "2"}});
    auto closer = [](void* param, const NRT_SEARCH_MATCH*, const void*, uint32_t) -> NRT_STATUS {
        return nrt_db_close(*static_cast<NRT_HANDLE*>(param));
    };
    EXPECT_EQ(nrt_db_search(db, nullptr, nullptr, 0, NRT_NOTE_CLASS_ALL, nullptr, closer, &db, nullptr),
              NRT_ERR_INVALID_HANDLE);
}

// A name to look up, the note class to look in, and which of the test's views should be found.
struct DesignCase {
    const char* name;
    const char* query;
    uint16_t cls;
    int expected; // index of the view found, -1 none
};

class DesignFindTest : public RuntimeTest, public ::testing::WithParamInterface<DesignCase> {};

// A stored title is split at "|" into a title and aliases; each part is a name of its own,
// compared without outer spaces and without regard to case.
TEST_P(DesignFindTest, MatchesTitleAndAliasesTrimmedWithoutRegardToCase) {
    NRT_HANDLE db = make_db();
    // The order matters: the expected value of a case is an index into this list.
    std::vector<NRT_NOTEID> views = {
        make_view(db, "Vorg\xc3\xa4nge | alle |Offen", {}, {}, {}),
        make_view(db, "Status\\Erledigt", {}, {}, {}),
        make_view(db, "  Bereich  ", {}, {}, {}),
    };
    // Carries a title like a view's but is a document, so the lookup for "Dokument" fails only if
    // the class is respected.
    make_doc(db, {{"$TITLE", "Dokument"}});
    NRT_NOTEID id = 0;
    NRT_STATUS s = nrt_design_find(db, GetParam().query, GetParam().cls, &id);
    if (GetParam().expected < 0) {
        EXPECT_EQ(s, NRT_ERR_DESIGN_NOT_FOUND);
    } else {
        ASSERT_EQ(s, NRT_OK);
        EXPECT_EQ(id, views[static_cast<size_t>(GetParam().expected)]);
    }
}

// TitleOtherCase needs case folding beyond ASCII, since "Ä" is the bytes C3 84 and "ä" is C3 A4.
// WholeTitleIsNoName shows that the query is not split as the stored title is, and Cascading that
// a backslash belongs to the name.
INSTANTIATE_TEST_SUITE_P(
    Notesrt, DesignFindTest,
    ::testing::Values(DesignCase{"Title", "Vorg\xc3\xa4nge", NRT_NOTE_CLASS_VIEW, 0},
                      DesignCase{"TitleOtherCase", "VORG\xc3\x84NGE", NRT_NOTE_CLASS_VIEW, 0},
                      DesignCase{"FirstAlias", "alle", NRT_NOTE_CLASS_VIEW, 0},
                      DesignCase{"SecondAliasPadded", "  offen ", NRT_NOTE_CLASS_VIEW, 0},
                      DesignCase{"WholeTitleIsNoName", "Vorg\xc3\xa4nge|alle", NRT_NOTE_CLASS_VIEW, -1},
                      DesignCase{"Cascading", "status\\erledigt", NRT_NOTE_CLASS_VIEW, 1},
                      DesignCase{"TrimmedTitle", "Bereich", NRT_NOTE_CLASS_VIEW, 2},
                      DesignCase{"AnyClass", "Bereich", NRT_NOTE_CLASS_ALL, 2},
                      DesignCase{"OtherClass", "alle", NRT_NOTE_CLASS_FORM, -1},
                      DesignCase{"DocumentsAreNotViews", "Dokument", NRT_NOTE_CLASS_VIEW, -1},
                      DesignCase{"Empty", "", NRT_NOTE_CLASS_VIEW, -1}),
    [](const auto& p) { return std::string(p.param.name); });

// Follows the icon entry from unset to set to cleared; the help entry stays unset throughout, so
// the two must be kept apart.
TEST_F(DatabaseTest, SpecialNotes) {
    NRT_HANDLE db = make_db();
    NRT_NOTEID icon = make_doc(db, {{"A", "icon"}});
    NRT_NOTEID id = 0;
    EXPECT_EQ(nrt_db_special_note(db, kIcon, &id), NRT_ERR_SPECIAL_NOT_SET);
    ASSERT_EQ(nrt_db_set_special_note(db, NRT_SPECIAL_ICON, icon), NRT_OK);
    ASSERT_EQ(nrt_db_special_note(db, kIcon, &id), NRT_OK);
    EXPECT_EQ(id, icon);
    EXPECT_EQ(nrt_db_special_note(db, kHelp, &id), NRT_ERR_SPECIAL_NOT_SET);
    // No note 999 exists, and an id that leads nowhere must not be stored as special.
    EXPECT_EQ(nrt_db_set_special_note(db, NRT_SPECIAL_HELP, 999), NRT_ERR_INVALID_NOTEID);
    ASSERT_EQ(nrt_note_delete(db, icon, 0), NRT_OK);
    EXPECT_EQ(nrt_db_special_note(db, kIcon, &id), NRT_ERR_SPECIAL_NOT_SET)
        << "a deleted special note is no longer set";
}

// One line of a directory listing: its decoded items in the order the summary holds them.
struct Entry {
    std::vector<DirItem> items;
};

// Decodes the summary while the callback runs and keeps the result. An entry that does not decode
// fails the test but is left out, and NRT_OK lets the listing go on. EXPECT is used because ASSERT
// needs a function returning void.
NRT_STATUS collect_entries(void* param, const NRT_SEARCH_MATCH*, const void* summary, uint32_t len) {
    auto decoded = decode_dir_summary(static_cast<const uint8_t*>(summary), len);
    EXPECT_TRUE(decoded.has_value()) << "directory summary lengths are inconsistent";
    if (decoded) static_cast<std::vector<Entry>*>(param)->push_back({*decoded});
    return NRT_OK;
}

// Lists a folder by opening it as if it were a database and searching the handle; "" is the data
// folder itself and "server!!" a server's folder.
std::vector<Entry> list(const std::string& path) {
    NRT_HANDLE h = 0;
    EXPECT_EQ(nrt_db_open(path.c_str(), &h), NRT_OK);
    std::vector<Entry> entries;
    EXPECT_EQ(nrt_db_search(h, nullptr, nullptr, NRT_SEARCH_SUMMARY | NRT_SEARCH_FILETYPE,
                            NRT_DIRCLASS_DIR_AND_DBS, nullptr, collect_entries, &entries, nullptr),
              NRT_OK);
    EXPECT_EQ(nrt_db_close(h), NRT_OK);
    return entries;
}

// Positions count from 1, so position 1 is items[0]; a position past the end makes at() throw,
// which fails the test instead of reading beyond the items.
std::string item_text(const Entry& e, int position) {
    const DirItem& it = e.items.at(static_cast<size_t>(position - 1));
    EXPECT_EQ(it.value.type, NRT_TYPE_TEXT);
    return it.value.data;
}

TEST_F(DatabaseTest, DirectoryListingInTheSummaryFormat) {
    NRT_HANDLE a = make_db("Archiv/alt.nsf");
    ASSERT_EQ(nrt_db_info_put(a, "Altes Archiv\nseit 1999"), NRT_OK);
    NRT_HANDLE b = make_db("b.nsf");
    ASSERT_EQ(nrt_db_info_put(b, "Vorg\xc3\xa4nge"), NRT_OK);
    // Three files the listing must leave out: one with another extension, one that is named .nsf
    // but is no database, and one whose name starts with a dot.
    write_file(dir.file("readme.txt"), "no database");
    write_file(dir.file("kaputt.nsf"), "no database either");
    write_file(dir.file(".hidden.nsf"), "");

    std::vector<Entry> root = list("");
    ASSERT_EQ(root.size(), 2u) << "a folder and one database; other files are not listed";
    // Makes sure the first six items are there before item_text asks for them by position.
    for (const Entry& e : root)
        ASSERT_GE(e.items.size(), 6u);
    EXPECT_EQ(item_text(root[0], NRT_DIR_ITEM_NAME), "Archiv");
    EXPECT_EQ(item_text(root[0], NRT_DIR_ITEM_TYPE), "$DIR");
    EXPECT_EQ(item_text(root[0], NRT_DIR_ITEM_PATH), "Archiv");
    EXPECT_EQ(item_text(root[1], NRT_DIR_ITEM_NAME), "b.nsf");
    EXPECT_EQ(item_text(root[1], NRT_DIR_ITEM_TYPE), "$NOTEFILE");
    EXPECT_EQ(item_text(root[1], NRT_DIR_ITEM_INFO), "Vorg\xc3\xa4nge");
    EXPECT_EQ(item_text(root[1], NRT_DIR_ITEM_SIZE), std::to_string(fs::file_size(dir.file("b.nsf"))));
    // Ten characters of date, a space and eight of time make 19; the value itself depends on the
    // clock and is not compared.
    EXPECT_EQ(item_text(root[1], NRT_DIR_ITEM_MODIFIED).size(), 19u) << "dd.MM.yyyy HH:mm:ss";

    std::vector<Entry> sub = list("Archiv");
    ASSERT_EQ(sub.size(), 1u);
    // The path is counted from the data folder and not from the folder listed, which is why it can
    // be passed to an open as it stands.
    EXPECT_EQ(item_text(sub[0], NRT_DIR_ITEM_PATH), "Archiv/alt.nsf");
    EXPECT_EQ(item_text(sub[0], NRT_DIR_ITEM_INFO), "Altes Archiv\nseit 1999");
    NRT_HANDLE again = 0;
    EXPECT_EQ(nrt_db_open(item_text(sub[0], NRT_DIR_ITEM_PATH).c_str(), &again), NRT_OK) << "the path opens";

    // Comes after the listing of the data folder on purpose: creating a server database makes the
    // folder "servers" there, which would have been a third entry.
    ASSERT_EQ(nrt_db_create("Hub/Firma!!s.nsf", 0xFF01, 0), NRT_OK);
    std::vector<Entry> server = list("CN=Hub/O=Firma!!");
    ASSERT_EQ(server.size(), 1u);
    EXPECT_EQ(item_text(server[0], NRT_DIR_ITEM_NAME), "s.nsf");

    // A folder can be opened and searched, but calls that need a database must refuse its handle.
    NRT_HANDLE dh = 0;
    ASSERT_EQ(nrt_db_open("Archiv", &dh), NRT_OK);
    char info[NRT_DBINFO_SIZE];
    EXPECT_EQ(nrt_db_info_get(dh, info), NRT_ERR_INVALID_HANDLE) << "a directory handle is no database";
    NRT_HANDLE note = 0;
    EXPECT_EQ(nrt_note_create(dh, &note), NRT_ERR_INVALID_HANDLE);
}

// A row whose id turns bad while the database is open (another writer's damage) is refused by the
// scans as well: never read as a category row.
TEST_F(DatabaseTest, ANoteIdDamagedWhileOpenIsRefusedByTheScans) {
    NRT_HANDLE db = make_db();
    NRT_NOTEID view = make_view(db, "alle", {}, {"Text"}, {"asc"});
    make_doc(db, {{"Text", "a"}});
    NRT_NOTEID doc = make_doc(db, {{"Text", "b"}});
    sqlite3* raw = nullptr;
    // A second, plain SQLite connection plays the other writer while the runtime keeps its own
    // handle open.
    ASSERT_EQ(sqlite3_open(dir.file("test.nsf").c_str(), &raw), SQLITE_OK);
    // The runtime has the same file open, so the update may have to wait for a lock; it tries for
    // up to five seconds.
    sqlite3_busy_timeout(raw, 5000);
    // 2147483651 is 2^31 + 3, so the high bit is set, the mark of a category row.
    std::string sql = "UPDATE notes SET id=2147483651 WHERE id=" + std::to_string(doc) + ";";
    ASSERT_EQ(sqlite3_exec(raw, sql.c_str(), nullptr, nullptr, nullptr), SQLITE_OK);
    sqlite3_close(raw);
    NRT_HANDLE coll = 0;
    // The checks made at open have already passed, so the scan that fills the collection must
    // check each id again; the search below goes through its own scan and must do the same.
    EXPECT_EQ(nrt_collection_open(db, db, view, 0, 0, &coll, nullptr), NRT_ERR_NOT_A_DATABASE);
    auto count = [](void* param, const NRT_SEARCH_MATCH*, const void*, uint32_t) -> NRT_STATUS {
        ++*static_cast<int*>(param);
        return NRT_OK;
    };
    int n = 0;
    EXPECT_EQ(nrt_db_search(db, nullptr, nullptr, 0, NRT_NOTE_CLASS_DOCUMENT, nullptr, count, &n, nullptr),
              NRT_ERR_NOT_A_DATABASE);
}

// Several processes create the same databases at once: per path exactly one succeeds, the others hear
// that the file exists, and what is left opens as an empty database.
TEST_F(DatabaseTest, CreatorsInSeveralProcessesLeaveOneGoodFilePerPath) {
    constexpr int kCreators = 5, kRounds = 12;
    fs::create_directories(dir.file("results"));
    // Every child goes through the same paths in the same order, so they meet on each one. An exit
    // code of 1 reports a status other than success or "file exists".
    std::vector<int> codes = run_children(kCreators, [&](int c) {
        // Each child writes to a file of its own, so the lines cannot mix; the stream is local to
        // the lambda and is flushed when that returns.
        std::ofstream won(dir.file("results/" + std::to_string(c)));
        for (int r = 0; r < kRounds; ++r) {
            NRT_STATUS s = nrt_db_create(("race/r" + std::to_string(r) + ".nsf").c_str(), 0xFF01, 0);
            if (s == NRT_OK)
                won << r << "\n";
            else if (s != NRT_ERR_FILE_EXISTS)
                return 1;
        }
        return 0;
    });
    EXPECT_EQ(codes, std::vector<int>(kCreators, 0)) << "a create failed with another status";
    // Adds up the wins of all children per path: 0 would mean that nobody made the file, 2 or more
    // that a create took over another's.
    std::vector<int> wins(kRounds, 0);
    for (int c = 0; c < kCreators; ++c) {
        std::ifstream in(dir.file("results/" + std::to_string(c)));
        for (int r; in >> r;)
            ++wins.at(static_cast<size_t>(r));
    }
    EXPECT_EQ(wins, std::vector<int>(kRounds, 1)) << "exactly one create per path succeeds";
    for (int r = 0; r < kRounds; ++r) {
        NRT_HANDLE db = 0;
        ASSERT_EQ(nrt_db_open(("race/r" + std::to_string(r) + ".nsf").c_str(), &db), NRT_OK) << r;
        char info[NRT_DBINFO_SIZE];
        EXPECT_EQ(nrt_db_info_get(db, info), NRT_OK);
        EXPECT_EQ(nrt_db_close(db), NRT_OK);
    }
    // A journal such as r0.nsf-wal has the extension ".nsf-wal", so this finds leftover journals
    // as well as temporary files.
    for (const auto& e : fs::directory_iterator(dir.file("race")))
        EXPECT_EQ(e.path().extension(), ".nsf") << "left behind: " << e.path();
}

// Symbolic links inside the local or a server's folder may not lead out of it: opening, creating and
// deleting through them are refused, and listings leave them out. Absolute paths stay as they are.
TEST_F(DatabaseTest, SymbolicLinksThatLeadOutAreRefused) {
    // Lies outside the data folder and is removed with its contents when the test ends.
    TempDir outside;
    ASSERT_EQ(nrt_db_create(outside.file("o.nsf").c_str(), 0xFF01, 0), NRT_OK) << "an absolute path";
    ASSERT_EQ(nrt_db_create("in.nsf", 0xFF01, 0), NRT_OK);
    fs::create_directories(dir.file("servers/Hub_Firma"));
    // Four links: to a file outside, to a folder outside, to a folder outside from within a
    // server's folder, and to a file inside. The last must keep working, so links are judged by
    // where they lead and not refused as such.
    fs::create_symlink(outside.file("o.nsf"), dir.file("link.nsf"));
    fs::create_symlink(outside.path(), dir.file("linkdir"));
    fs::create_symlink(outside.path(), dir.file("servers/Hub_Firma/out"));
    fs::create_symlink(dir.file("in.nsf"), dir.file("inner.nsf"));
    const std::string before = read_file(outside.file("o.nsf"));

    struct Case {
        const char* path;
        NRT_STATUS open;
    };
    const Case cases[] = {{"link.nsf", NRT_ERR_INVALID_PATH},
                          {"linkdir/o.nsf", NRT_ERR_INVALID_PATH},
                          {"linkdir", NRT_ERR_INVALID_PATH},
                          {"Hub/Firma!!out/o.nsf", NRT_ERR_INVALID_PATH},
                          {"inner.nsf", NRT_OK}};
    for (const Case& c : cases) {
        NRT_HANDLE h = 0;
        EXPECT_EQ(nrt_db_open(c.path, &h), c.open) << c.path;
        // The handle stays 0 after a refused open, so it tells whether there is anything to close.
        if (h) nrt_db_close(h);
    }
    NRT_HANDLE h = 0;
    EXPECT_EQ(nrt_db_open(outside.file("o.nsf").c_str(), &h), NRT_OK) << "absolute paths stay allowed";
    nrt_db_close(h);
    EXPECT_EQ(nrt_db_create("linkdir/new.nsf", 0xFF01, 0), NRT_ERR_INVALID_PATH);
    // Creating makes missing folders, so the link has to be detected before "sub" is made; the
    // checks below look for that folder as well as for the file.
    EXPECT_EQ(nrt_db_create("Hub/Firma!!out/sub/new.nsf", 0xFF01, 0), NRT_ERR_INVALID_PATH);
    EXPECT_EQ(nrt_db_delete("linkdir/o.nsf"), NRT_ERR_INVALID_PATH);
    EXPECT_EQ(nrt_db_delete("link.nsf"), NRT_ERR_INVALID_PATH);
    EXPECT_FALSE(fs::exists(outside.file("new.nsf")));
    EXPECT_FALSE(fs::exists(outside.file("sub")));
    EXPECT_EQ(read_file(outside.file("o.nsf")), before);

    // Both outward links are missing from the names, while the inner link and the servers folder
    // appear.
    std::vector<std::string> names;
    for (const Entry& e : list(""))
        names.push_back(item_text(e, NRT_DIR_ITEM_NAME));
    EXPECT_EQ(names, (std::vector<std::string>{"in.nsf", "inner.nsf", "servers"}));
}

// A database in rollback-journal mode is read without a byte of its file changing; writing to it works.
TEST_F(DatabaseTest, ReadingARollbackJournalDatabaseLeavesItsFileAsItWas) {
    NRT_HANDLE db = make_db("journal.nsf");
    NRT_NOTEID view = make_view(db, "alle", {}, {"Text"}, {"asc"});
    NRT_NOTEID doc = make_doc(db, {{"Text", "a"}});
    // SQLite can leave WAL mode only when no other connection has the file open, so the runtime
    // must let go of it first.
    ASSERT_EQ(nrt_db_close(db), NRT_OK);
    sqlite3* raw = nullptr;
    ASSERT_EQ(sqlite3_open(dir.file("journal.nsf").c_str(), &raw), SQLITE_OK);
    // Leaving WAL mode is recorded in the file itself, so the next open finds a rollback-journal
    // database.
    ASSERT_EQ(sqlite3_exec(raw, "PRAGMA journal_mode=DELETE;", nullptr, nullptr, nullptr), SQLITE_OK);
    sqlite3_close(raw);
    // Taken after the mode change, which itself alters the file.
    const std::string before = read_file(dir.file("journal.nsf"));

    ASSERT_EQ(nrt_db_open("journal.nsf", &db), NRT_OK);
    NRT_HANDLE coll = 0;
    // The steps from here to the listing are the different ways of reading: a view's rows, a
    // single note, its items, and the folder listing that looks into the file for its info.
    ASSERT_EQ(nrt_collection_open(db, db, view, 0, 0, &coll, nullptr), NRT_OK);
    EXPECT_EQ(read_all(coll).size(), 1u);
    NRT_HANDLE note = 0;
    ASSERT_EQ(nrt_note_open(db, doc, 0, &note), NRT_OK);
    EXPECT_EQ(nrt_item_get_text_list_count(note, "Text"), 1);
    ASSERT_EQ(nrt_db_close(db), NRT_OK);
    EXPECT_EQ(list("").size(), 1u);
    // Compared inside EXPECT_TRUE so that a difference prints the message and not the bytes of two
    // databases.
    EXPECT_TRUE(read_file(dir.file("journal.nsf")) == before) << "reading changed the file";
    // A -wal file would show that the open had switched the database back to WAL mode.
    EXPECT_FALSE(fs::exists(dir.file("journal.nsf-wal")));

    // Reading must not change the file, but the database is not read-only either: a document can
    // still be added.
    ASSERT_EQ(nrt_db_open("journal.nsf", &db), NRT_OK);
    make_doc(db, {{"Text", "b"}});
    ASSERT_EQ(nrt_db_close(db), NRT_OK);
}

// A write that finds no room says so: the status is the full disk's, with its text, and the database
// keeps what it held.
TEST_F(DatabaseTest, AFullDiskIsReportedAsSuch) {
    // Set before the database is created, so that it holds for it from the start.
    nrt_test_limit_pages(24);
    NRT_HANDLE db = make_db("full.nsf");
    NRT_NOTEID first = make_doc(db, {{"Text", "kept"}});
    NRT_STATUS s = NRT_OK;
    const std::string big(6000, 'x');
    // 200 notes of 6000 characters are over a million bytes, far more than 24 pages hold; the loop
    // ends at the first update that fails and keeps its status.
    for (int i = 0; i < 200 && s == NRT_OK; ++i) {
        NRT_HANDLE note = 0;
        ASSERT_EQ(nrt_note_create(db, &note), NRT_OK);
        ASSERT_EQ(nrt_item_set_text(note, "Text", big.c_str(), 0xFFFF), NRT_OK);
        s = nrt_note_update(note, 0);
        // Closed after a failed update too, since the note's handle exists either way.
        nrt_note_close(note);
    }
    EXPECT_EQ(s, NRT_ERR_DISK_FULL);
    EXPECT_EQ(status_text(s), "The disk is full");
    // Works although full.nsf has no room left, so the limit counts for each file and not for them
    // together.
    EXPECT_EQ(nrt_db_create("full2.nsf", 0xFF01, 0), NRT_OK) << "a create fits";
    // Three pages are too few even for an empty database; the create must then report the full
    // disk and take its unfinished file away again.
    nrt_test_limit_pages(3);
    EXPECT_EQ(nrt_db_create("full3.nsf", 0xFF01, 0), NRT_ERR_DISK_FULL);
    EXPECT_FALSE(fs::exists(dir.file("full3.nsf")));
    nrt_test_limit_pages(0);
    NRT_HANDLE note = 0;
    ASSERT_EQ(nrt_note_open(db, first, 0, &note), NRT_OK);
    char buf[16];
    // 4 is the length of "kept", the text written before the space ran out.
    EXPECT_EQ(nrt_item_get_text(note, "Text", buf, sizeof buf, nullptr), 4);
}

// A WAL database in a folder the reader cannot write: while someone who may write there has it open, its
// -shm index exists and the database reads; once closed, the index cannot be made and the status says
// why instead of calling the intact file damaged. Root ignores folder rights, so the reader is a child
// that gives them up.
struct ReadOnlyFolderCase {
    const char* name;
    // When true, the test's own handle stays open while the child reads, which keeps the -shm
    // index in place.
    bool held_open_by_a_writer;
    NRT_STATUS expected;
};

class ReadOnlyFolderTest : public RuntimeTest, public ::testing::WithParamInterface<ReadOnlyFolderCase> {};

TEST_P(ReadOnlyFolderTest, ReadsOrNamesTheFolder) {
    // Exit code for a child that could not become a reader without write rights; it differs from 0
    // (answered) and 1 (could not answer), so the test can skip instead of failing.
    constexpr int kNotPossible = 77;
    NRT_HANDLE db = make_db("ro/wal.nsf");
    const NRT_NOTEID doc = make_doc(db, {{"Text", "intact"}});
    if (!GetParam().held_open_by_a_writer) {
        ASSERT_EQ(nrt_db_close(db), NRT_OK);
    }
    const std::string file = dir.file("ro/wal.nsf");
    const std::string before = read_file(file);
    // The child may run as another user, so it needs the way through the temporary folder and read
    // access to the file; the folder around the database is then closed to writing for everyone
    // but root.
    ASSERT_EQ(::chmod(dir.path().c_str(), 0755), 0);
    ASSERT_EQ(::chmod(file.c_str(), 0644), 0);
    ASSERT_EQ(::chmod(dir.file("ro").c_str(), 0555), 0);
    // The child's status travels through a pipe because an exit code keeps only eight bits.
    int fds[2];
    ASSERT_EQ(::pipe(fds), 0);
    std::vector<int> codes = run_children(1, [&](int) {
        ::close(fds[0]);
        // Groups are given up first and the user id last, because after setuid the process no
        // longer has the right to change its groups.
        if (::geteuid() == 0) {
            const passwd* nobody = ::getpwnam("nobody");
            if (!nobody || ::setgroups(0, nullptr) != 0 || ::setgid(nobody->pw_gid) != 0 ||
                ::setuid(nobody->pw_uid) != 0)
                return kNotPossible;
        }
        // Tests the rights as they really are, so that a system which grants more or less than the
        // mode bits say leads to a skip and not to a wrong result.
        if (::access(dir.file("ro").c_str(), W_OK) == 0 || ::access(file.c_str(), R_OK) != 0)
            return kNotPossible;
        NRT_HANDLE mine = 0;
        NRT_STATUS s = nrt_db_open("ro/wal.nsf", &mine);
        if (s == NRT_OK) {
            NRT_HANDLE note = 0;
            char text[16] = {};
            s = nrt_note_open(mine, doc, 0, &note);
            // "intact" has 6 characters. Any other text is turned into a status that neither case
            // expects, so a read that succeeds with wrong content still fails.
            if (s == NRT_OK && (nrt_item_get_text(note, "Text", text, sizeof text, nullptr) != 6 ||
                                std::string(text) != "intact"))
                s = NRT_ERR_NOT_A_DATABASE;
            nrt_db_close(mine);
        }
        return ::write(fds[1], &s, sizeof s) == static_cast<ssize_t>(sizeof s) ? 0 : 1;
    });
    ::close(fds[1]);
    // Starts with a status that neither case expects, in case nothing arrives. The writing end is
    // closed before the read; otherwise a child that wrote nothing would leave the read waiting
    // for ever.
    NRT_STATUS got = NRT_ERR_INJECTED_DEFAULT;
    const bool answered = ::read(fds[0], &got, sizeof got) == static_cast<ssize_t>(sizeof got);
    ::close(fds[0]);
    ::chmod(dir.file("ro").c_str(), 0755);
    // The folder is writable again by now, before a skip or a failed ASSERT can leave the test;
    // otherwise its files could not be removed without root's rights.
    if (codes == std::vector<int>{kNotPossible})
        GTEST_SKIP() << "no reader without write rights to the folder: cannot give up root here";
    ASSERT_EQ(codes, std::vector<int>{0});
    ASSERT_TRUE(answered);
    EXPECT_EQ(got, GetParam().expected) << status_text(got);
    if (!GetParam().held_open_by_a_writer) {
        // rfind with position 0 asks whether the text begins with these words.
        EXPECT_EQ(status_text(got).rfind("The database's folder cannot be written", 0), 0u)
            << status_text(got);
        EXPECT_TRUE(read_file(file) == before) << "the reader changed the file";
        // Checked for the closed case only, since a writer that holds the database open has an
        // index of its own there.
        EXPECT_FALSE(fs::exists(file + "-shm"));
    }
}

INSTANTIATE_TEST_SUITE_P(Notesrt, ReadOnlyFolderTest,
                         ::testing::Values(ReadOnlyFolderCase{"HeldOpenByAWriter", true, NRT_OK},
                                           ReadOnlyFolderCase{"Closed", false, NRT_ERR_FOLDER_READ_ONLY}),
                         [](const auto& p) { return std::string(p.param.name); });

// The listing for a data listing tool: .nsf files that do not open are listed too when asked for.
TEST_F(DatabaseTest, ListingCanIncludeFilesThatDoNotOpen) {
    make_db("good.nsf");
    write_file(dir.file("kaputt.nsf"), "no database");
    NRT_HANDLE h = 0;
    ASSERT_EQ(nrt_db_open("", &h), NRT_OK);
    std::vector<Entry> entries;
    // Unlike the list helper, this search passes the flag for unreadable files, so it is written
    // out here.
    ASSERT_EQ(nrt_db_search(h, nullptr, nullptr, NRT_SEARCH_SUMMARY | NRT_SEARCH_UNREADABLE,
                            NRT_DIRCLASS_DIR_AND_DBS, nullptr, collect_entries, &entries, nullptr),
              NRT_OK);
    nrt_db_close(h);
    ASSERT_EQ(entries.size(), 2u);
    EXPECT_EQ(item_text(entries[1], NRT_DIR_ITEM_NAME), "kaputt.nsf");
    EXPECT_EQ(item_text(entries[1], NRT_DIR_ITEM_TYPE), "$NOTEFILE");
    EXPECT_EQ(item_text(entries[1], NRT_DIR_ITEM_INFO), "");
    // Only the file that does not open carries the seventh item, its open's status.
    ASSERT_EQ(entries[1].items.size(), 7u);
    // The status is given as decimal text, like the size, and is the one an open of that file
    // returns.
    EXPECT_EQ(item_text(entries[1], NRT_DIR_ITEM_UNREADABLE), std::to_string(NRT_ERR_NOT_A_DATABASE));
    EXPECT_EQ(entries[0].items.size(), 6u);
    // The same folder through the list helper, which does not pass the flag: the file that does
    // not open is gone again.
    EXPECT_EQ(list("").size(), 1u) << "without the flag only databases";
}

} // namespace
