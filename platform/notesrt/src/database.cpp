// Databases and directories: one SQLite file per database.
//
// Schema (version 1):
//   nrt_meta(key, value)  "magic" = "notesrt database", "version", "class", "info", "replica_id",
//                         "db_id", "special.<index>"
//   notes(id, class, unid, seq, seq_time, modified, accessed, title, signer, signed_at, seal, items)
//     One row per note; all its items in one blob (see walk_items), so opening a note is one indexed
//     read. Time/dates are stored as integers "date word << 32 | time word". "title" repeats the
//     "$TITLE" item for design lookups. Note ids come from AUTOINCREMENT and are never reused.
// Files are opened without SQLITE_OPEN_CREATE and checked for the schema and the magic row before
// anything is written, so a missing, foreign or damaged file is refused unchanged. Journal mode is
// WAL with synchronous=NORMAL: every note update is one short transaction, and readers never wait for
// a writer.
#include "internal.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdio>
#include <ctime>
#include <dirent.h>
#include <hugeblocks/HugeBlocks.h>
#include <stdexcept>
#include <sys/mman.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

namespace nrt {

namespace {

// create_file writes this text into the "magic" row and open_database compares the row with it, so
// changing it makes existing databases unreadable.
const char kMagic[] = "notesrt database";
// A negative cache_size counts KiB instead of pages: 65536 KiB is 64 MiB for one connection,
// against 2 MiB for the scan setting below.
const char kCacheSize[] = "PRAGMA cache_size=-65536"; // KiB
const char kScanCacheSize[] = "PRAGMA cache_size=-2048";
// open_database accepts versions from 1 up to this one. After an increase older files still pass
// that test, but the statements in kSql must also compile against their tables.
constexpr int64_t kVersion = 1;

// create_file runs this in the same transaction as the first nrt_meta rows. UNIQUE on unid also
// supplies the index behind the lookup by unid, and the title index holds just the notes that have
// a title.
const char kSchema[] = R"(
CREATE TABLE nrt_meta(key TEXT PRIMARY KEY NOT NULL, value) WITHOUT ROWID;
CREATE TABLE notes(
  id INTEGER PRIMARY KEY AUTOINCREMENT,
  class INTEGER NOT NULL,
  unid BLOB NOT NULL UNIQUE,
  seq INTEGER NOT NULL,
  seq_time INTEGER NOT NULL,
  modified INTEGER NOT NULL,
  accessed INTEGER NOT NULL,
  title TEXT,
  signer TEXT,
  signed_at INTEGER,
  seal TEXT,
  items BLOB NOT NULL);
CREATE INDEX notes_class ON notes(class);
CREATE INDEX notes_title ON notes(title) WHERE title IS NOT NULL;
)";

// Database::stmt indexes this array with a Stmt value, so the order here must match that
// enumeration. open_database compiles the whole list against a file, so a statement naming a new
// column makes files without that column refused. The unary plus in "+class=?1" keeps SQLite off
// the class index, so rows are read in id order straight from the table without a sort.
const char* const kSql[kStmtCount] = {
    "SELECT class, unid, seq, seq_time, modified, accessed, signer, signed_at, seal, items FROM notes WHERE "
    "id=?1",
    "INSERT INTO notes(id, class, unid, seq, seq_time, modified, accessed, title, signer, signed_at, seal, "
    "items) "
    "VALUES(?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9, ?10, ?11, ?12)",
    "UPDATE notes SET class=?2, unid=?3, seq=?4, seq_time=?5, modified=?6, accessed=?7, title=?8, signer=?9, "
    "signed_at=?10, seal=?11, items=?12 WHERE id=?1",
    "DELETE FROM notes WHERE id=?1",
    "SELECT id FROM notes WHERE unid=?1",
    "SELECT class, unid, seq, seq_time, modified FROM notes WHERE id=?1",
    "SELECT id FROM notes WHERE class=?1",
    "SELECT id, class, unid, seq, seq_time, modified, accessed, signer, signed_at, seal, items FROM notes "
    "WHERE +class=?1 ORDER BY id",
    "SELECT max(id) FROM notes",
    "SELECT id, class, title FROM notes WHERE title IS NOT NULL ORDER BY id",
    "SELECT seq FROM notes WHERE id=?1",
    "SELECT value FROM nrt_meta WHERE key=?1",
    "INSERT OR REPLACE INTO nrt_meta(key, value) VALUES(?1, ?2)",
    "DELETE FROM nrt_meta WHERE key=?1",
    "BEGIN IMMEDIATE",
    "COMMIT",
    "ROLLBACK",
};

// Device and inode together identify a file whatever path led to it, so two spellings, a symbolic
// link or a hard link compare equal.
struct FileId {
    dev_t dev = 0;
    ino_t ino = 0;
};

// Follows symbolic links, so the identity is that of the target. On failure the output keeps its
// old value.
bool file_id(const std::string& p, FileId& out) {
    struct stat st {};
    if (::stat(p.c_str(), &st) != 0) return false;
    out.dev = st.st_dev;
    out.ino = st.st_ino;
    return true;
}

// The strict comparison demands at least one character before the extension: "a.nsf" (5 > 4) can
// match, while a file named just ".nsf" cannot.
bool has_extension(std::string_view name, std::string_view ext) {
    return name.size() > ext.size() && same_text(name.substr(name.size() - ext.size()), ext);
}

// Gives null when the handle does not stand for a database. The entry points test for that first
// and answer NRT_ERR_INVALID_HANDLE.
Database* database(NRT_HANDLE h) {
    return rt().handles.get<Database>(h);
}

// Drops the error text. A caller that needs the reason must ask the connection before making
// another call on it, as create_status does.
bool exec(sqlite3* db, const char* sql) {
    return sqlite3_exec(db, sql, nullptr, nullptr, nullptr) == SQLITE_OK;
}

// Every stored note id must be one the runtime can hand out: an id with the high bit would read as a
// category row. Each bound in a query of its own: SQLite looks up a lone min() or max() in the table's
// b-tree, but scans every row for both together.
NRT_STATUS check_note_ids(sqlite3* db) {
    sqlite3_stmt* st = nullptr;
    if (sqlite3_prepare_v2(db, "SELECT (SELECT min(id) FROM notes), (SELECT max(id) FROM notes)", -1, &st,
                           nullptr) != SQLITE_OK) {
        // Finalizing a null statement is a harmless no-op, so the failed prepare needs no separate
        // case.
        sqlite3_finalize(st);
        return NRT_ERR_NOT_A_DATABASE;
    }
    NRT_STATUS s = NRT_OK;
    int rc = sqlite3_step(st);
    NRT_NOTEID id = 0;
    // The query yields one row even for an empty table, so another result is an error, and just a
    // lock is kept apart from damage. In an empty table both bounds are NULL, which passes.
    // Otherwise checking the lowest and the highest id covers the ids between them.
    if (rc != SQLITE_ROW)
        s = sqlite_status(rc) == NRT_ERR_DATABASE_IN_USE ? NRT_ERR_DATABASE_IN_USE : NRT_ERR_NOT_A_DATABASE;
    else if (sqlite3_column_type(st, 0) != SQLITE_NULL &&
             (!stored_id(sqlite3_column_int64(st, 0), id) || !stored_id(sqlite3_column_int64(st, 1), id)))
        s = NRT_ERR_NOT_A_DATABASE;
    sqlite3_finalize(st);
    return s;
}

// A database opened just for a look (listing, replica search, delete check).
struct Peek {
    // Owned by this object once open_database has filled it in. A failed open leaves it null, and
    // the destructor then has nothing to close.
    sqlite3* db = nullptr;
    ~Peek() {
        if (db) sqlite3_close_v2(db);
    }
    // A missing row and a NULL value both give an empty string. The text belongs to the statement,
    // so it is copied out before the finalize.
    std::string meta_text(const char* key) {
        std::string out;
        sqlite3_stmt* st = nullptr;
        if (sqlite3_prepare_v2(db, kSql[kMetaGet], -1, &st, nullptr) == SQLITE_OK) {
            // The null destructor tells SQLite not to copy the key, which therefore has to stay
            // valid until the statement is finalized.
            sqlite3_bind_text(st, 1, key, -1, nullptr);
            if (sqlite3_step(st) == SQLITE_ROW) {
                const auto* t = reinterpret_cast<const char*>(sqlite3_column_text(st, 0));
                if (t) out.assign(t, static_cast<size_t>(sqlite3_column_bytes(st, 0)));
            }
        }
        sqlite3_finalize(st);
        return out;
    }
    // A missing row gives 0, the same as a stored 0. Values kept as unsigned 64-bit numbers come
    // back signed, and the caller casts them back.
    int64_t meta_int(const char* key) {
        int64_t v = 0;
        sqlite3_stmt* st = nullptr;
        if (sqlite3_prepare_v2(db, kSql[kMetaGet], -1, &st, nullptr) == SQLITE_OK) {
            sqlite3_bind_text(st, 1, key, -1, nullptr);
            if (sqlite3_step(st) == SQLITE_ROW) v = sqlite3_column_int64(st, 0);
        }
        sqlite3_finalize(st);
        return v;
    }
};

// A title may hold several names separated by '|', and a match on one of them is enough. The loop
// runs one step past the last character so that the final name is tested too. In "Main|Start" the
// bar at index 4 ends "Main" and sets start to 5, then i == 10 ends "Start".
bool title_matches(std::string_view title, std::string_view want) {
    size_t start = 0;
    for (size_t i = 0; i <= title.size(); ++i)
        if (i == title.size() || title[i] == '|') {
            if (same_text(trim(title.substr(start, i - start)), want)) return true;
            start = i + 1;
        }
    return false;
}

// The high bit of the index is ignored: 5 and 0x8005 both lead to "special.5". The entry points
// refuse an index whose lower 15 bits are zero.
std::string special_key(uint16_t index) {
    return "special." + std::to_string(index & 0x7FFF);
}

// Formats the modification time in the local time zone. tm_mon counts from 0 and tm_year from
// 1900, so a tm_mon of 2 and a tm_year of 124 print as "03.2024".
std::string file_time_text(const struct stat& st) {
    time_t t = st.st_mtime;
    tm lt{};
    localtime_r(&t, &lt);
    char buf[64];
    std::snprintf(buf, sizeof buf, "%02d.%02d.%04d %02d:%02d:%02d", lt.tm_mday, lt.tm_mon + 1,
                  lt.tm_year + 1900, lt.tm_hour, lt.tm_min, lt.tm_sec);
    return buf;
}

// One listed entry with its values already as text, because dir_summary writes each of them as a
// text item.
struct DirEntry {
    std::string name, rel, type, modified, size, info;
    std::string unreadable; // the status of a listed file's failed open, decimal; empty otherwise
};

// Entries of one directory level: folders and database files, by name. A symbolic link that leads out
// of the tree is not listed: it would not open.
std::vector<DirEntry> list_directory(const Location& loc, bool unreadable_too) {
    std::vector<DirEntry> out;
    DIR* d = ::opendir(loc.abs.c_str());
    // A folder that cannot be opened gives an empty list, which the caller cannot tell from an
    // empty folder.
    if (!d) return out;
    std::string base = display_path(loc);
    // Removes the server name and the two characters after it from the displayed path, so that rel
    // is built without the server.
    if (!loc.server.empty()) base = base.substr(loc.server.size() + 2);
    while (dirent* e = ::readdir(d)) {
        std::string name = e->d_name;
        // Besides hidden files this skips "." and "..".
        if (name.empty() || name[0] == '.') continue;
        std::string abs = loc.abs + "/" + name;
        struct stat st {};
        // lstat looks at the link itself, which the check for links leading out of the tree needs.
        // The stat further down follows the link, so type, size and time are those of the target,
        // and a dangling link is dropped there.
        if (::lstat(abs.c_str(), &st) != 0) continue;
        if (S_ISLNK(st.st_mode) && loc.confined && !really_inside(abs, loc.root)) continue;
        if (::stat(abs.c_str(), &st) != 0) continue;
        DirEntry de;
        de.name = name;
        de.rel = base.empty() ? name : base + "/" + name;
        de.modified = file_time_text(st);
        if (S_ISDIR(st.st_mode)) {
            de.type = "$DIR";
            de.size = "0";
            de.info = name;
        } else if (S_ISREG(st.st_mode) && has_extension(name, ".nsf")) {
            Peek p;
            // The file is really opened and checked, so the extension alone does not make it a
            // database. The connection closes when p leaves scope at the end of this branch,
            // before the next entry is read.
            const NRT_STATUS opened = open_database(abs, &p.db);
            const bool ours = opened == NRT_OK;
            if (!ours && !unreadable_too) continue; // not one of ours: not listed
            de.type = "$NOTEFILE";
            // This is the size of the main file; pages still waiting in a "-wal" file are not
            // counted.
            de.size = std::to_string(static_cast<long long>(st.st_size));
            if (ours)
                de.info = p.meta_text("info");
            else
                de.unreadable = std::to_string(opened);
        } else {
            continue;
        }
        out.push_back(std::move(de));
    }
    ::closedir(d);
    // readdir returns names in no useful order. Names that are equal after folding are ordered by
    // their raw bytes, which keeps the result the same from one call to the next.
    std::sort(out.begin(), out.end(), [](const DirEntry& a, const DirEntry& b) {
        std::string fa = fold(a.name), fb = fold(b.name);
        return fa != fb ? fa < fb : a.name < b.name;
    });
    return out;
}

// Packs an entry into one buffer: total length, item count, a pair of name and value lengths for
// each item, then for each item its name, a type word and the value. With six items the fixed part
// takes 4 + 6 * 4 = 28 bytes. A "$Size" of "0" then adds 5 bytes of name, 2 of type and 1 of text.
std::vector<uint8_t> dir_summary(const DirEntry& e) {
    // Names and values are paired by position, so both arrays must keep the same order.
    // "$Unreadable" has to stay last, because a count of six simply leaves it off.
    static const char* const kNames[] = {"$Name", "$Path", "$Type",      "$Modified",
                                         "$Size", "$Info", "$Unreadable"};
    const std::string* values[] = {&e.name, &e.rel, &e.type, &e.modified, &e.size, &e.info, &e.unreadable};
    // The seventh item marks a file that does not open; every other entry keeps its six.
    const int items = e.unreadable.empty() ? 6 : 7;
    std::vector<uint8_t> out;
    // Holds the place of the total length, which is known only when the items have been written.
    put16(out, 0);
    put16(out, static_cast<uint16_t>(items));
    for (int i = 0; i < items; ++i) {
        put16(out, static_cast<uint16_t>(std::strlen(kNames[i])));
        // The value length includes the two bytes of the type word, so an empty value is recorded
        // as 2.
        put16(out, static_cast<uint16_t>(2 + values[i]->size()));
    }
    for (int i = 0; i < items; ++i) {
        put_bytes(out, kNames[i], std::strlen(kNames[i]));
        put16(out, NRT_TYPE_TEXT);
        put_bytes(out, values[i]->data(), values[i]->size());
    }
    // The total counts the whole buffer, its own two bytes included.
    uint16_t total = static_cast<uint16_t>(out.size());
    std::memcpy(out.data(), &total, 2);
    return out;
}

// Walks the tree below root for a database with that replica id; depth-limited, symlinks not followed.
bool find_replica(const std::string& dir, uint64_t replica, int depth, std::string& found) {
    // The caller starts at depth 0, so up to 33 levels are searched, and deeper folders count as
    // holding no match.
    if (depth > 32) return false;
    DIR* d = ::opendir(dir.c_str());
    if (!d) return false;
    // Names are collected and the folder is closed before the recursion, so one directory stream
    // is open at a time however deep the tree is.
    std::vector<std::string> names;
    while (dirent* e = ::readdir(d)) {
        std::string n = e->d_name;
        if (!n.empty() && n[0] != '.') names.push_back(n);
    }
    ::closedir(d);
    // Sorting makes the choice repeatable when several files carry the same replica id: the first
    // one in this order is returned.
    std::sort(names.begin(), names.end());
    for (const std::string& n : names) {
        std::string abs = dir + "/" + n;
        struct stat st {};
        // lstat does not follow links, so a symbolic link is neither a folder nor a regular file
        // here and falls through both cases. That also keeps the walk from looping.
        if (::lstat(abs.c_str(), &st) != 0) continue;
        if (S_ISDIR(st.st_mode)) {
            if (find_replica(abs, replica, depth + 1, found)) return true;
        } else if (S_ISREG(st.st_mode) && has_extension(n, ".nsf")) {
            Peek p;
            // A file that cannot be opened as a database is passed over and the search goes on.
            if (open_database(abs, &p.db) != NRT_OK) continue;
            if (static_cast<uint64_t>(p.meta_int("replica_id")) == replica) {
                found = abs;
                return true;
            }
        }
    }
    return false;
}

uint64_t random64() {
    return rt().rng();
}

// The status of a failed step of a create: a full disk says so, anything else is an I/O error.
NRT_STATUS create_status(sqlite3* db) {
    // Reads the error of the latest call on the connection, so it has to be called before the
    // handle is closed. A null handle counts as an I/O error.
    return db && sqlite3_errcode(db) == SQLITE_FULL ? NRT_STATUS{NRT_ERR_DISK_FULL} : NRT_STATUS{NRT_ERR_IO};
}

// Builds the complete database under a temporary name and gives it the real name as the last step,
// so nobody can open a half-made file at the final path. Each step runs only while s is still
// NRT_OK, and the cleanup at the end runs after success and failure alike.
NRT_STATUS create_file(const std::string& abs, uint16_t db_class) {
    // A temporary file of this creator's own: creators of the same path never share one, and the one
    // whose link comes first wins.
    std::string tmp = abs + ".creating-XXXXXX";
    // mkstemp replaces the six X characters in place, so from here on tmp holds the real name.
    // They have to be the last characters of the string.
    int fd = ::mkstemp(tmp.data());
    if (fd < 0) return errno == ENOSPC || errno == EDQUOT ? NRT_ERR_DISK_FULL : NRT_ERR_IO;
    // The permissions a file made in the ordinary way would get (mkstemp's are 0600).
    mode_t mask = ::umask(0);
    ::umask(mask);
    ::fchmod(fd, 0666 & ~mask);
    ::close(fd);
    sqlite3* db = nullptr;
    // There is no need for SQLITE_OPEN_CREATE, as mkstemp has already made the file. SQLite treats
    // an empty file as a new database.
    int rc = sqlite3_open_v2(tmp.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX, nullptr);
    NRT_STATUS s = NRT_OK;
    if (rc != SQLITE_OK) s = NRT_ERR_IO;
    // The limit belongs to the connection and is not stored in the file, so open_database sets it
    // again.
    if (s == NRT_OK && rt().page_limit)
        exec(db, ("PRAGMA max_page_count=" + std::to_string(rt().page_limit)).c_str());
    // This must come before BEGIN, since SQLite cannot enter WAL mode inside a transaction. The
    // mode is recorded in the file, so later connections find it there.
    if (s == NRT_OK && !exec(db, "PRAGMA journal_mode=WAL")) s = create_status(db);
    if (s == NRT_OK && !exec(db, "BEGIN")) s = create_status(db);
    if (s == NRT_OK && !exec(db, kSchema)) s = create_status(db);
    if (s == NRT_OK) {
        sqlite3_stmt* st = nullptr;
        if (sqlite3_prepare_v2(db, kSql[kMetaPut], -1, &st, nullptr) != SQLITE_OK) {
            s = NRT_ERR_IO;
        } else {
            uint64_t replica = random64();
            // The strings are bound without a copy, which works because the step is finished
            // before this returns. The reset makes the one statement ready for the next key.
            auto put_text = [&](const char* k, const char* v) {
                sqlite3_bind_text(st, 1, k, -1, nullptr);
                sqlite3_bind_text(st, 2, v, -1, nullptr);
                bool ok = sqlite3_step(st) == SQLITE_DONE;
                sqlite3_reset(st);
                return ok;
            };
            auto put_int = [&](const char* k, int64_t v) {
                sqlite3_bind_text(st, 1, k, -1, nullptr);
                sqlite3_bind_int64(st, 2, v);
                bool ok = sqlite3_step(st) == SQLITE_DONE;
                sqlite3_reset(st);
                return ok;
            };
            // The chain stops at the first failed insert. The random replica id is stored as a
            // signed number with the same bits, and "db_id" is the packed time of creation.
            bool ok = put_text("magic", kMagic) && put_int("version", kVersion) &&
                      put_int("class", db_class) && put_text("info", "") &&
                      put_int("replica_id", static_cast<int64_t>(replica)) &&
                      put_int("db_id", static_cast<int64_t>(td_pack(now())));
            sqlite3_finalize(st);
            if (!ok) s = create_status(db);
        }
    }
    if (s == NRT_OK && !exec(db, "COMMIT")) s = create_status(db);
    // Closing the last connection moves the contents of the WAL into the main file. This must
    // happen before the link, because the link names just the main file, while the WAL is named
    // after tmp.
    if (db) sqlite3_close_v2(db);
    if (s == NRT_OK) {
        // link() refuses an existing name, so a file that appeared meanwhile is never replaced.
        if (::link(tmp.c_str(), abs.c_str()) != 0) s = errno == EEXIST ? NRT_ERR_FILE_EXISTS : NRT_ERR_IO;
    }
    // After a successful link the data stays reachable under its final name, so removing the
    // temporary name costs nothing. After a failure this clears away what was built; suffixes that
    // do not exist are ignored.
    for (const char* suffix : {"", "-wal", "-shm", "-journal"})
        std::remove((tmp + suffix).c_str());
    return s;
}

// Creates missing parents first. For "/data/a/b" with just "/data" present it recurses to
// "/data/a", finds "/data", then makes "a" and "b" on the way back. An existing path that is not a
// folder gives false, and EEXIST is accepted because another process may have made the folder in
// between.
bool make_dirs(const std::string& dir) {
    struct stat st {};
    if (::stat(dir.c_str(), &st) == 0) return S_ISDIR(st.st_mode);
    size_t slash = dir.find_last_of('/');
    if (slash != std::string::npos && slash > 0 && !make_dirs(dir.substr(0, slash))) return false;
    return ::mkdir(dir.c_str(), 0777) == 0 || errno == EEXIST;
}

} // namespace

namespace {
// Counts Database objects from constructor to destructor. Connections held by a Peek are not
// included.
std::atomic<int> g_open_databases{0};
}

Database::Database() : Object(kKind) {
    ++g_open_databases;
}

Database::~Database() {
    // Statements go before the connection: sqlite3_close_v2 keeps a connection alive behind the
    // scenes while statements on it remain.
    for (sqlite3_stmt*& s : stmts) {
        sqlite3_finalize(s);
        s = nullptr;
    }
    if (db) sqlite3_close_v2(db);
    // With the last database no more rows are read: blocks touched ahead for them would only hold
    // memory until the stock gives them back on its own.
    if (--g_open_databases == 0) hugeblocks::Release();
}

// Compiles a statement on first use and keeps it until the Database is destroyed. The same
// statement goes to all callers, so each must reset it when done and must not hand control to code
// that could use it meanwhile. A failed prepare throws, so the result is never null.
sqlite3_stmt* Database::stmt(Stmt s) {
    // This may end the snapshot and clear rows, so a reference into rows must not be kept across a
    // call of stmt.
    check_snapshot();
    sqlite3_stmt*& st = stmts[s];
    if (!st) {
        if (sqlite3_prepare_v3(db, kSql[s], -1, SQLITE_PREPARE_PERSISTENT, &st, nullptr) != SQLITE_OK) {
            sqlite3_finalize(st);
            st = nullptr;
            throw std::runtime_error("prepare");
        }
    }
    return st;
}

// Ends a snapshot once the shared write counter has moved, so that later reads see the new data,
// or once it is older than kSnapshotMillis. A read transaction left open keeps SQLite from reusing
// the WAL, which would go on growing.
void Database::check_snapshot() {
    if (snapshot && (*writes != snapshot_writes || monotonic_ms() - snapshot_at > kSnapshotMillis))
        end_snapshot();
}

// Replaces a snapshot that is still running. NRT_OK does not promise that one exists now: outside
// WAL mode none is started, because there an open read would hold up the commit of a writer.
NRT_STATUS Database::start_snapshot(NRT_HANDLE owner) {
    end_snapshot();
    if (!wal) return NRT_OK;
    // A plain BEGIN is deferred, so SQLite fixes the view of the data at the first read that
    // follows and not here.
    if (sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr) != SQLITE_OK) return NRT_ERR_IO;
    snapshot = true;
    snapshot_owner = owner;
    snapshot_writes = *writes;
    snapshot_at = monotonic_ms();
    return NRT_OK;
}

// Does nothing without a snapshot. The rows read under it and their view order are dropped
// together, since next_in_view holds indexes into rows. If COMMIT fails, ROLLBACK takes the
// connection out of the transaction so that a later BEGIN can work.
void Database::end_snapshot() {
    if (!snapshot) return;
    snapshot = false;
    snapshot_owner = 0;
    row_ids.clear();
    rows.clear();
    next_in_view.clear();
    if (sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr) != SQLITE_OK)
        sqlite3_exec(db, "ROLLBACK", nullptr, nullptr, nullptr);
}

// Brings the row that follows in the view into the CPU cache before it is needed. The argument
// must be an element of rows, not a copy, because its index is computed from its address.
void Database::prefetch_after(const NoteRow& row) const {
    auto i = static_cast<size_t>(&row - rows.data());
    // Covers both a row without an entry in next_in_view and one marked as having no successor.
    if (i >= next_in_view.size() || next_in_view[i].row == kNoRow) return;
    const NextRow& next = next_in_view[i];
    const auto* header = reinterpret_cast<const char*>(&rows[next.row]);
    // Steps by 64 bytes, one cache line on common processors. In the items loop below a length of
    // 150 gives offsets 0, 64 and 128.
    for (size_t off = 0; off < sizeof(NoteRow); off += 64)
        __builtin_prefetch(header + off);
    for (size_t off = 0; off < next.len; off += 64)
        __builtin_prefetch(next.items + off);
}

// The result is ignored on purpose: the cache size affects speed and memory, not what is read.
void Database::scan_cache(bool scanning) {
    exec(db, scanning ? kScanCacheSize : kCacheSize);
}

// The counter is shared by the Database objects this process has open on the same file, so their
// snapshots end at their next check_snapshot. It has to be called after a successful write.
void Database::wrote() {
    ++*writes;
}

// Forgets the connection and its statements without finalizing or closing them. The destructor
// then finds null pointers and makes no SQLite call that has an effect, but still lowers the count
// of open databases.
void Database::abandon() {
    snapshot = false;
    snapshot_owner = 0;
    stmts.fill(nullptr);
    db = nullptr;
}

// The coarse clock is cheap to read and advances in ticks of some milliseconds, which is enough
// for ageing a snapshot. A reading of 2 s and 345678901 ns gives 2345. With monotonic_frozen set,
// the fixed value is returned instead.
int64_t monotonic_ms() {
    if (rt().monotonic_frozen) return rt().frozen_monotonic;
    timespec ts{};
    clock_gettime(CLOCK_MONOTONIC_COARSE, &ts);
    return static_cast<int64_t>(ts.tv_sec) * 1000 + ts.tv_nsec / 1000000;
}

NRT_STATUS sqlite_status(int rc) {
    // The low byte is the primary code, so extended codes land in the same case:
    // SQLITE_BUSY_SNAPSHOT is 517, and 517 & 0xFF is 5, SQLITE_BUSY.
    switch (rc & 0xFF) {
    case SQLITE_OK:
    case SQLITE_ROW:
    case SQLITE_DONE:
        return NRT_OK;
    case SQLITE_NOTADB:
    case SQLITE_CORRUPT:
    case SQLITE_SCHEMA:
    case SQLITE_FORMAT:
        return NRT_ERR_NOT_A_DATABASE;
    case SQLITE_BUSY:
    case SQLITE_LOCKED:
        return NRT_ERR_DATABASE_IN_USE;
    case SQLITE_NOMEM:
        return NRT_ERR_OUT_OF_MEMORY;
    case SQLITE_FULL:
        return NRT_ERR_DISK_FULL;
    case SQLITE_CANTOPEN:
        return NRT_ERR_FILE_NOT_FOUND;
    default:
        return NRT_ERR_IO;
    }
}

namespace {
// The status of a failed first read of a file. A WAL database is read through its -shm index; when that
// is missing and the folder cannot be written, SQLite cannot make it. Opening it immutable instead would
// read wrong pages as soon as anyone with write rights changes it, so the reason is reported instead.
NRT_STATUS first_read_status(sqlite3* db, int rc) {
    // The extended code is needed here, because the primary one says just SQLITE_READONLY and not
    // that the folder is the cause.
    if (sqlite3_extended_errcode(db) == SQLITE_READONLY_DIRECTORY) return NRT_ERR_FOLDER_READ_ONLY;
    return sqlite_status(rc) == NRT_ERR_DATABASE_IN_USE ? NRT_ERR_DATABASE_IN_USE : NRT_ERR_NOT_A_DATABASE;
}
} // namespace

// The shared way in for nrt_db_open, the listing, the replica search and the delete check. It goes
// from the magic and version rows over the statements to the note ids, and sets up the connection
// last. The caller owns the handle in *out, which stays null on failure.
NRT_STATUS open_database(const std::string& abs, sqlite3** out) {
    *out = nullptr;
    sqlite3* db = nullptr;
    // A file without write permission is opened read-only, so it can still be read.
    // SQLITE_OPEN_NOMUTEX leaves out SQLite's own locking, so two threads must not use the
    // connection at the same time.
    bool writable = ::access(abs.c_str(), W_OK) == 0;
    int flags = (writable ? SQLITE_OPEN_READWRITE : SQLITE_OPEN_READONLY) | SQLITE_OPEN_NOMUTEX;
    int rc = sqlite3_open_v2(abs.c_str(), &db, flags, read_ahead_vfs());
    if (rc != SQLITE_OK) {
        // SQLite usually hands out a handle even when the open fails, and it must be closed. A
        // null one is accepted too.
        sqlite3_close_v2(db);
        return rc == SQLITE_CANTOPEN ? NRT_STATUS{NRT_ERR_FILE_NOT_FOUND} : sqlite_status(rc);
    }
    // Waits up to five seconds for a lock before reporting busy. It is set before the first read
    // so that the checks below profit from it as well.
    sqlite3_busy_timeout(db, 5000);
    NRT_STATUS s = NRT_OK;
    sqlite3_stmt* st = nullptr;
    // Opening a file does not yet read it. This prepare loads the schema and is therefore where a
    // file that is no SQLite database shows itself.
    rc = sqlite3_prepare_v2(db, "SELECT key, value FROM nrt_meta WHERE key IN ('magic', 'version')", -1, &st,
                            nullptr);
    if (rc != SQLITE_OK) {
        s = first_read_status(db, rc);
    } else {
        bool magic = false, version = false;
        while ((rc = sqlite3_step(st)) == SQLITE_ROW) {
            std::string_view key(reinterpret_cast<const char*>(sqlite3_column_text(st, 0)),
                                 static_cast<size_t>(sqlite3_column_bytes(st, 0)));
            if (key == "magic") {
                const auto* v = reinterpret_cast<const char*>(sqlite3_column_text(st, 1));
                magic = v && std::string_view(v) == kMagic;
            } else if (key == "version") {
                int64_t v = sqlite3_column_int64(st, 1);
                // With kVersion at 1 just version 1 passes; a file written with a higher version
                // is refused.
                version = v >= 1 && v <= kVersion;
            }
        }
        if (rc != SQLITE_DONE)
            s = first_read_status(db, rc);
        else if (!magic || !version)
            s = NRT_ERR_NOT_A_DATABASE;
    }
    sqlite3_finalize(st);
    if (s == NRT_OK) {
        // Every statement the runtime uses must compile against the file's schema.
        for (const char* sql : kSql) {
            st = nullptr;
            if (sqlite3_prepare_v2(db, sql, -1, &st, nullptr) != SQLITE_OK) s = NRT_ERR_NOT_A_DATABASE;
            sqlite3_finalize(st);
            if (s != NRT_OK) break;
        }
    }
    if (s == NRT_OK) s = check_note_ids(db);
    if (s == NRT_OK) {
        // The journal mode stays as the file has it: switching it would change a file that is only
        // read. Databases made here are created in WAL mode.
        exec(db, "PRAGMA synchronous=NORMAL");
        // These settings belong to the connection and are not kept in the file, so each open
        // repeats them. They tune speed and durability, and a failure does not spoil the open.
        exec(db, kCacheSize);
        exec(db, "PRAGMA temp_store=MEMORY");
        if (uint32_t pages = rt().page_limit)
            exec(db, ("PRAGMA max_page_count=" + std::to_string(pages)).c_str());
    }
    if (s != NRT_OK) {
        sqlite3_close_v2(db);
        return s;
    }
    *out = db;
    return NRT_OK;
}

// Either output may be null. SQLite converts the stored value to the type asked for, and a NULL
// value reads as empty text or 0. A missing key has a status of its own, so callers decide whether
// it means a default or a damaged database.
NRT_STATUS meta_get(Database& d, const char* key, std::string* text, int64_t* number) {
    sqlite3_stmt* st = d.stmt(kMetaGet);
    sqlite3_bind_text(st, 1, key, -1, nullptr);
    int rc = sqlite3_step(st);
    NRT_STATUS s = NRT_OK;
    if (rc == SQLITE_ROW) {
        if (text) {
            const auto* t = reinterpret_cast<const char*>(sqlite3_column_text(st, 0));
            text->assign(t ? t : "", t ? static_cast<size_t>(sqlite3_column_bytes(st, 0)) : 0);
        }
        if (number) *number = sqlite3_column_int64(st, 0);
    } else if (rc == SQLITE_DONE) {
        s = NRT_ERR_KEY_NOT_FOUND;
    } else {
        s = sqlite_status(rc);
    }
    // Besides freeing the shared statement for the next user, the reset ends the read; left open,
    // it would keep a read transaction going.
    sqlite3_reset(st);
    return s;
}

// Stores text if given, otherwise the number, and with both null deletes the row. Deleting a key
// that does not exist also succeeds.
NRT_STATUS meta_put(Database& d, const char* key, const std::string* text, const int64_t* number) {
    // The write must not run inside the snapshot's transaction: it would stay uncommitted until
    // that ended, and SQLite would refuse it if another connection had written since the snapshot
    // was taken.
    d.end_snapshot();
    sqlite3_stmt* st = d.stmt(text || number ? kMetaPut : kMetaDelete);
    sqlite3_bind_text(st, 1, key, -1, nullptr);
    if (text)
        sqlite3_bind_text(st, 2, text->data(), static_cast<int>(text->size()), nullptr);
    else if (number)
        sqlite3_bind_int64(st, 2, *number);
    int rc = sqlite3_step(st);
    sqlite3_reset(st);
    if (rc != SQLITE_DONE) return sqlite_status(rc);
    d.wrote();
    return NRT_OK;
}

namespace {
size_t g_mapped_blocks = 0;
}

// Gives out a block with shared ownership that is unmapped when its last holder lets go. The size
// recorded is the length actually mapped, which Unmap needs as well.
MappedBlock map_block(size_t size) {
    size_t length = 0;
    auto* block = static_cast<uint8_t*>(hugeblocks::Map(size, &length));
    // Counted before the shared_ptr is built: if that throws, the deleter runs and takes the block
    // off the count again.
    ++g_mapped_blocks;
    // Should the control block fail, the deleter still unmaps.
    MappedBlock b;
    b.data = std::shared_ptr<uint8_t[]>(block, [length](uint8_t* p) {
        hugeblocks::Unmap(p, length);
        --g_mapped_blocks;
    });
    b.size = length;
    return b;
}

size_t mapped_blocks() {
    return g_mapped_blocks;
}

// Moves blocks into the spare list for reuse while their total stays within kMaxSpareBytes. One
// that does not fit is skipped and not the end of the loop, since a smaller one after it may still
// fit. The final clear gives up the rest, and a block still in use elsewhere lives on until its
// last reader is gone.
void Database::keep_spare_blocks(std::vector<MappedBlock>& blocks) {
    size_t kept = 0;
    for (const MappedBlock& b : spare_blocks)
        kept += b.size;
    for (MappedBlock& b : blocks) {
        // A block an open note still reads from is never written again.
        if (b.data.use_count() != 1 || kept + b.size > kMaxSpareBytes) continue;
        kept += b.size;
        spare_blocks.push_back(std::move(b));
    }
    blocks.clear();
}

// Compares file identities and not paths, so a link to an open database is recognised. It covers
// the handles of this process; a file opened by another process is not noticed.
bool is_open_file(const std::string& abs) {
    FileId want;
    if (!file_id(abs, want)) return false;
    for (NRT_HANDLE h : rt().handles.live()) {
        Database* d = rt().handles.get<Database>(h);
        FileId have;
        if (d && file_id(d->loc.abs, have) && have.dev == want.dev && have.ino == want.ino) return true;
    }
    return false;
}

} // namespace nrt

using namespace nrt;

extern "C" {

// A folder yields a Directory handle and a regular file a Database handle; nrt_db_search and
// nrt_db_close take both. The output is zeroed first, so it holds no stale handle after a later
// failure.
NRT_STATUS nrt_db_open(const char* path, NRT_HANDLE* out) {
    return api("db_open", [&]() -> NRT_STATUS {
        if (!path || !out) return NRT_ERR_INVALID_ARGUMENT;
        *out = 0;
        Location loc;
        if (NRT_STATUS s = resolve_path(path, loc)) return s;
        struct stat st {};
        if (::stat(loc.abs.c_str(), &st) != 0)
            return errno == ENOENT ? NRT_ERR_FILE_NOT_FOUND : NRT_ERR_INVALID_PATH;
        NRT_HANDLE h = 0;
        if (S_ISDIR(st.st_mode)) {
            auto d = std::make_unique<Directory>();
            d->loc = loc;
            h = rt().handles.add(std::move(d));
        } else if (S_ISREG(st.st_mode)) {
            sqlite3* db = nullptr;
            if (NRT_STATUS s = open_database(loc.abs, &db)) return s;
            auto d = std::make_unique<Database>();
            d->db = db;
            d->loc = loc;
            sqlite3_stmt* mode = nullptr;
            // The mode is asked of the file because databases in another journal mode are accepted
            // too. start_snapshot relies on the answer.
            if (sqlite3_prepare_v2(db, "PRAGMA journal_mode", -1, &mode, nullptr) == SQLITE_OK &&
                sqlite3_step(mode) == SQLITE_ROW) {
                const auto* m = reinterpret_cast<const char*>(sqlite3_column_text(mode, 0));
                d->wal = m && std::string_view(m) == "wal";
            }
            sqlite3_finalize(mode);
            // Keyed by device and inode, so handles opened through different paths to one file
            // share a write counter and see each other's writes.
            std::string key = std::to_string(st.st_dev) + ":" + std::to_string(st.st_ino);
            // The map holds a weak reference, so the counter lives as long as a Database on that
            // file does. After the last one is closed, the next open starts a new counter at 0.
            std::weak_ptr<uint64_t>& counter = rt().file_writes[key];
            d->writes = counter.lock();
            if (!d->writes) {
                d->writes = std::make_shared<uint64_t>(0);
                counter = d->writes;
            }
            h = rt().handles.add(std::move(d));
        } else {
            return NRT_ERR_NOT_A_DATABASE;
        }
        if (!h) return NRT_ERR_OUT_OF_MEMORY;
        *out = h;
        return NRT_OK;
    });
}

NRT_STATUS nrt_db_close(NRT_HANDLE db) {
    return api("db_close", [&]() -> NRT_STATUS {
        Object* o = rt().handles.get(db);
        // Handles of other kinds exist in the same table and must not be released through this
        // call.
        if (!o || (o->kind != Kind::Database && o->kind != Kind::Directory)) return NRT_ERR_INVALID_HANDLE;
        release(db);
        return NRT_OK;
    });
}

NRT_STATUS nrt_db_create(const char* path, uint16_t db_class, uint16_t flags) {
    (void)flags;
    return api("db_create", [&]() -> NRT_STATUS {
        if (!path || !*path) return NRT_ERR_INVALID_ARGUMENT;
        Location loc;
        if (NRT_STATUS s = resolve_path(path, loc)) return s;
        // The root folder itself cannot become a database file.
        if (loc.abs == loc.root || loc.abs == "/") return NRT_ERR_INVALID_PATH;
        struct stat st {};
        // lstat also sees a symbolic link whose target is missing, so such a name counts as taken.
        // The check comes before any folder is made, and the link call in create_file decides if
        // another creator is faster.
        if (::lstat(loc.abs.c_str(), &st) == 0) return NRT_ERR_FILE_EXISTS;
        size_t slash = loc.abs.find_last_of('/');
        if (slash != std::string::npos && slash > 0 && !make_dirs(loc.abs.substr(0, slash)))
            return NRT_ERR_INVALID_PATH;
        return create_file(loc.abs, db_class);
    });
}

NRT_STATUS nrt_db_delete(const char* path) {
    return api("db_delete", [&]() -> NRT_STATUS {
        if (!path || !*path) return NRT_ERR_INVALID_ARGUMENT;
        Location loc;
        if (NRT_STATUS s = resolve_path(path, loc)) return s;
        struct stat st {};
        if (::stat(loc.abs.c_str(), &st) != 0) return NRT_ERR_FILE_NOT_FOUND;
        if (!S_ISREG(st.st_mode)) return NRT_ERR_NOT_A_DATABASE;
        // Tested before the Peek below, which opens the file through a connection that is not in
        // the handle table.
        if (is_open_file(loc.abs)) return NRT_ERR_DATABASE_IN_USE;
        {
            Peek p; // only our own databases are deleted
            // The surrounding block ends the Peek, so the connection is closed before the files
            // are removed.
            if (NRT_STATUS s = open_database(loc.abs, &p.db)) return s;
        }
        if (std::remove(loc.abs.c_str()) != 0) return NRT_ERR_IO;
        // SQLite finds these files by name, so leftovers would lie beside a later database at the
        // same path. They are often absent, hence the ignored result.
        for (const char* suffix : {"-wal", "-shm", "-journal"})
            std::remove((loc.abs + suffix).c_str());
        return NRT_OK;
    });
}

NRT_STATUS nrt_db_info_get(NRT_HANDLE db, char info[NRT_DBINFO_SIZE]) {
    return api("db_info_get", [&]() -> NRT_STATUS {
        Database* d = database(db);
        if (!d) return NRT_ERR_INVALID_HANDLE;
        if (!info) return NRT_ERR_INVALID_ARGUMENT;
        std::string text;
        NRT_STATUS s = meta_get(*d, "info", &text, nullptr);
        // A database without an "info" row has an empty description; this is not an error.
        if (s == NRT_ERR_KEY_NOT_FOUND) s = NRT_OK, text.clear();
        if (s != NRT_OK) return s;
        copy_cut(text, info, NRT_DBINFO_SIZE);
        return NRT_OK;
    });
}

NRT_STATUS nrt_db_info_put(NRT_HANDLE db, const char* info) {
    return api("db_info_put", [&]() -> NRT_STATUS {
        Database* d = database(db);
        if (!d) return NRT_ERR_INVALID_HANDLE;
        if (!info) return NRT_ERR_INVALID_ARGUMENT;
        // Looks no further than the bytes that can be stored, so a longer text is cut and its end
        // is not searched for. One byte is reserved for the terminator that nrt_db_info_get needs.
        const void* nul = std::memchr(info, 0, NRT_DBINFO_SIZE - 1);
        size_t n = nul ? static_cast<size_t>(static_cast<const char*>(nul) - info) : NRT_DBINFO_SIZE - 1;
        std::string_view v(info, n);
        // Just a text that was cut is shortened further, so that it does not end in the middle of
        // a UTF-8 character.
        std::string text(v.substr(0, nul ? n : complete_utf8(v)));
        return meta_put(*d, "info", &text, nullptr);
    });
}

NRT_STATUS nrt_db_replica_info(NRT_HANDLE db, NRT_REPLICA_INFO* out) {
    return api("db_replica_info", [&]() -> NRT_STATUS {
        Database* d = database(db);
        if (!d) return NRT_ERR_INVALID_HANDLE;
        if (!out) return NRT_ERR_INVALID_ARGUMENT;
        int64_t v = 0;
        if (NRT_STATUS s = meta_get(*d, "replica_id", nullptr, &v))
            return s == NRT_ERR_KEY_NOT_FOUND ? NRT_STATUS{NRT_ERR_NOT_A_DATABASE} : s;
        NRT_REPLICA_INFO r{};
        // The low half of the stored number goes to id[0] and the high half to id[1]:
        // 0x0000000500000007 gives 7 and 5.
        r.id[0] = static_cast<uint32_t>(static_cast<uint64_t>(v));
        r.id[1] = static_cast<uint32_t>(static_cast<uint64_t>(v) >> 32);
        r.cutoff.w[0] = NRT_NO_TIME;
        r.cutoff.w[1] = NRT_NO_DATE;
        *out = r;
        return NRT_OK;
    });
}

NRT_STATUS nrt_db_set_replica_id(NRT_HANDLE db, const uint32_t id[2]) {
    return api("db_set_replica_id", [&]() -> NRT_STATUS {
        Database* d = database(db);
        if (!d) return NRT_ERR_INVALID_HANDLE;
        if (!id) return NRT_ERR_INVALID_ARGUMENT;
        // The reverse of nrt_db_replica_info: id[1] = 5 and id[0] = 7 give 0x0000000500000007. The
        // cast to 64 bits comes before the shift, because shifting a 32-bit value by 32 is
        // undefined.
        int64_t v = static_cast<int64_t>((static_cast<uint64_t>(id[1]) << 32) | id[0]);
        return meta_put(*d, "replica_id", nullptr, &v);
    });
}

NRT_STATUS nrt_db_id(NRT_HANDLE db, NRT_TIMEDATE* out) {
    return api("db_id", [&]() -> NRT_STATUS {
        Database* d = database(db);
        if (!d) return NRT_ERR_INVALID_HANDLE;
        if (!out) return NRT_ERR_INVALID_ARGUMENT;
        int64_t v = 0;
        // create_file writes this row, so a file without it is treated as damaged.
        if (NRT_STATUS s = meta_get(*d, "db_id", nullptr, &v))
            return s == NRT_ERR_KEY_NOT_FOUND ? NRT_STATUS{NRT_ERR_NOT_A_DATABASE} : s;
        *out = td_unpack(static_cast<uint64_t>(v));
        return NRT_OK;
    });
}

NRT_STATUS nrt_db_find_by_replica(NRT_HANDLE db, const NRT_TIMEDATE* replica_id, char* path, uint16_t cap) {
    return api("db_find_by_replica", [&]() -> NRT_STATUS {
        Database* d = database(db);
        if (!d) return NRT_ERR_INVALID_HANDLE;
        if (!replica_id || !path || cap == 0) return NRT_ERR_INVALID_ARGUMENT;
        path[0] = '\0';
        // Joined in the same order as in nrt_db_set_replica_id, with w[1] as the high half, so the
        // result can be compared with the stored number.
        uint64_t want = (static_cast<uint64_t>(replica_id->w[1]) << 32) | replica_id->w[0];
        int64_t own = 0;
        // Starts as a copy of this database's location. When the match is another file just the
        // absolute path is exchanged, and display_path still has the server and root.
        Location found = d->loc;
        if (meta_get(*d, "replica_id", nullptr, &own) != NRT_OK || static_cast<uint64_t>(own) != want) {
            std::string abs;
            if (!find_replica(d->loc.root, want, 0, abs)) return NRT_ERR_REPLICA_NOT_FOUND;
            found.abs = abs;
        }
        std::string result = display_path(found);
        // The terminator needs room too: a path of 10 characters requires a cap of at least 11.
        if (result.size() >= cap) return NRT_ERR_BUFFER_TOO_SMALL;
        std::memcpy(path, result.c_str(), result.size() + 1);
        return NRT_OK;
    });
}

// For a folder the callback gets a running number from 1 and a packed summary; for a database it
// gets a note id and its class without a summary. A nonzero status from the callback ends the
// search and is returned as it is.
NRT_STATUS nrt_db_search(NRT_HANDLE db, const void* formula, const char* title, uint16_t flags,
                         uint16_t class_mask, const NRT_TIMEDATE* since, NRT_SEARCH_CB callback, void* param,
                         NRT_TIMEDATE* until) {
    return api("db_search", [&]() -> NRT_STATUS {
        Object* o = rt().handles.get(db);
        if (!o || (o->kind != Kind::Database && o->kind != Kind::Directory)) return NRT_ERR_INVALID_HANDLE;
        if (formula || title || since || until || !callback) return NRT_ERR_INVALID_ARGUMENT;
        if (o->kind == Kind::Directory) {
            // Entries are collected first: the callback may open, close or delete what it likes.
            std::vector<DirEntry> entries =
                list_directory(static_cast<Directory*>(o)->loc, (flags & NRT_SEARCH_UNREADABLE) != 0);
            uint32_t n = 0;
            for (const DirEntry& e : entries) {
                std::vector<uint8_t> summary = dir_summary(e);
                NRT_SEARCH_MATCH m{++n, 0};
                if (NRT_STATUS s = callback(param, &m, summary.data(), static_cast<uint32_t>(summary.size())))
                    return s;
                // The callback may have closed the handle or stopped the runtime, so o is compared
                // with the table before the search goes on.
                if (!rt().started || rt().handles.get(db) != o) return NRT_ERR_INVALID_HANDLE;
            }
            return NRT_OK;
        }
        Database* d = static_cast<Database*>(o);
        std::vector<NRT_SEARCH_MATCH> matches;
        // Runs one indexed lookup for each class bit from 1 to 0x4000 that the mask contains; a
        // mask of 0x0005 looks up classes 1 and 4. Bit 0x8000 is not a class here.
        for (uint16_t bit = 1; bit != 0 && bit <= 0x4000; bit = static_cast<uint16_t>(bit << 1)) {
            if (!(class_mask & bit)) continue;
            sqlite3_stmt* st = d->stmt(kNoteClassScan);
            sqlite3_bind_int(st, 1, bit);
            int rc;
            NRT_NOTEID id = 0;
            bool damaged = false;
            while (!damaged && (rc = sqlite3_step(st)) == SQLITE_ROW) {
                damaged = !stored_id(sqlite3_column_int64(st, 0), id);
                if (!damaged) matches.push_back({id, bit});
            }
            // The cached statement is released before the first callback runs, because a callback
            // may start another search that needs the same one.
            sqlite3_reset(st);
            if (damaged) return NRT_ERR_NOT_A_DATABASE;
            if (rc != SQLITE_DONE) return sqlite_status(rc);
        }
        // The ids arrive grouped by class: 3 and 9 from one class and 5 from the next become 3, 5,
        // 9.
        std::sort(matches.begin(), matches.end(),
                  [](const NRT_SEARCH_MATCH& a, const NRT_SEARCH_MATCH& b) { return a.id < b.id; });
        for (const NRT_SEARCH_MATCH& m : matches) {
            if (NRT_STATUS s = callback(param, &m, nullptr, 0)) return s;
            if (!rt().started || rt().handles.get(db) != o) return NRT_ERR_INVALID_HANDLE;
        }
        return NRT_OK;
    });
}

NRT_STATUS nrt_design_find(NRT_HANDLE db, const char* name, uint16_t note_class, NRT_NOTEID* out) {
    return api("design_find", [&]() -> NRT_STATUS {
        Database* d = database(db);
        if (!d) return NRT_ERR_INVALID_HANDLE;
        if (!name || !out || note_class == 0) return NRT_ERR_INVALID_ARGUMENT;
        *out = 0;
        std::string want = trim(name);
        if (want.empty()) return NRT_ERR_DESIGN_NOT_FOUND;
        sqlite3_stmt* st = d->stmt(kTitleScan);
        int rc;
        NRT_NOTEID found = 0;
        while ((rc = sqlite3_step(st)) == SQLITE_ROW) {
            auto cls = static_cast<uint16_t>(sqlite3_column_int(st, 1));
            // note_class is a mask, so one shared bit is enough.
            if (!(cls & note_class)) continue;
            std::string_view t(reinterpret_cast<const char*>(sqlite3_column_text(st, 2)),
                               static_cast<size_t>(sqlite3_column_bytes(st, 2)));
            if (title_matches(t, want)) {
                if (!stored_id(sqlite3_column_int64(st, 0), found)) {
                    sqlite3_reset(st);
                    return NRT_ERR_NOT_A_DATABASE;
                }
                // Rows come in id order, so the lowest id wins among several matching notes.
                // Leaving the loop here keeps rc at SQLITE_ROW, which the check below accepts.
                break;
            }
        }
        sqlite3_reset(st);
        if (rc != SQLITE_ROW && rc != SQLITE_DONE) return sqlite_status(rc);
        if (!found) return NRT_ERR_DESIGN_NOT_FOUND;
        *out = found;
        return NRT_OK;
    });
}

NRT_STATUS nrt_db_special_note(NRT_HANDLE db, uint16_t index, NRT_NOTEID* out) {
    return api("db_special_note", [&]() -> NRT_STATUS {
        Database* d = database(db);
        if (!d) return NRT_ERR_INVALID_HANDLE;
        if (!out || (index & 0x7FFF) == 0) return NRT_ERR_INVALID_ARGUMENT;
        *out = 0;
        int64_t id = 0;
        NRT_STATUS s = meta_get(*d, special_key(index).c_str(), nullptr, &id);
        if (s == NRT_ERR_KEY_NOT_FOUND) return NRT_ERR_SPECIAL_NOT_SET;
        if (s != NRT_OK) return s;
        NRT_NOTEID stored = 0;
        if (!stored_id(id, stored)) return NRT_ERR_NOT_A_DATABASE;
        sqlite3_stmt* st = d->stmt(kNoteHeader);
        // The stored number alone does not prove that the note is still there, so its header row
        // is looked up as well.
        sqlite3_bind_int64(st, 1, id);
        int rc = sqlite3_step(st);
        sqlite3_reset(st);
        if (rc == SQLITE_DONE) return NRT_ERR_SPECIAL_NOT_SET; // the note was deleted
        if (rc != SQLITE_ROW) return sqlite_status(rc);
        *out = static_cast<NRT_NOTEID>(id);
        return NRT_OK;
    });
}

NRT_STATUS nrt_db_set_special_note(NRT_HANDLE db, uint16_t index, NRT_NOTEID id) {
    return api("db_set_special_note", [&]() -> NRT_STATUS {
        Database* d = database(db);
        if (!d) return NRT_ERR_INVALID_HANDLE;
        if ((index & 0x7FFF) == 0) return NRT_ERR_INVALID_ARGUMENT;
        std::string key = special_key(index);
        // An id of 0 clears the entry; with neither text nor number meta_put deletes the row, and
        // clearing one that was not set succeeds too.
        if (id == 0) return meta_put(*d, key.c_str(), nullptr, nullptr);
        if (id & NRT_NOTEID_CATEGORY) return NRT_ERR_INVALID_NOTEID;
        sqlite3_stmt* st = d->stmt(kNoteHeader);
        sqlite3_bind_int64(st, 1, id);
        int rc = sqlite3_step(st);
        // The read is finished before meta_put starts its write; just the fact that the note
        // exists was needed.
        sqlite3_reset(st);
        if (rc == SQLITE_DONE) return NRT_ERR_INVALID_NOTEID;
        if (rc != SQLITE_ROW) return sqlite_status(rc);
        int64_t v = id;
        return meta_put(*d, key.c_str(), nullptr, &v);
    });
}

} // extern "C"
