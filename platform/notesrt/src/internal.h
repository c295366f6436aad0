// Shared internals of the runtime: handle table, objects, global state and small helpers.
#pragma once

#include "notesrt/notesrt.h"

#include <hugeblocks/HugeBlocks.h>

#include <sqlite3.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <deque>
#include <memory>
#include <new>
#include <optional>
#include <random>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

namespace nrt {

// ---- Little-endian byte helpers (the host is little-endian; memcpy keeps unaligned reads legal) ----
inline uint16_t rd16(const uint8_t* p) {
    uint16_t v;
    std::memcpy(&v, p, 2);
    return v;
}
inline uint32_t rd32(const uint8_t* p) {
    uint32_t v;
    std::memcpy(&v, p, 4);
    return v;
}
inline void put16(std::vector<uint8_t>& out, uint16_t v) {
    const size_t at = out.size();
    out.resize(at + 2);
    std::memcpy(out.data() + at, &v, 2);
}
inline void put32(std::vector<uint8_t>& out, uint32_t v) {
    const size_t at = out.size();
    out.resize(at + 4);
    std::memcpy(out.data() + at, &v, 4);
}
inline void put_bytes(std::vector<uint8_t>& out, const void* data, size_t n) {
    const auto* p = static_cast<const uint8_t*>(data);
    out.insert(out.end(), p, p + n);
}

// Largest single value (type included) and the bound of every 16-bit length in the formats.
constexpr size_t kMaxValue = 0xFFFF;

// Immutable bytes shared between a note's items, their value blocks, copies and the rows a snapshot
// keeps; the pointer shares ownership of the block the bytes lie in.
struct Bytes {
    std::shared_ptr<const uint8_t> ptr;
    uint32_t len = 0;

    // Never NULL, so readers need no extra check for an empty value.
    const uint8_t* data() const {
        static const uint8_t kNone[2] = {0, 0};
        return ptr.get() ? ptr.get() : kNone;
    }
    size_t size() const { return len; }
    Bytes sub(const uint8_t* p, uint32_t n) const {
        Bytes b;
        b.ptr = std::shared_ptr<const uint8_t>(ptr, p);
        b.len = n;
        return b;
    }
    static Bytes own(std::vector<uint8_t> v) {
        auto block = std::make_shared<const std::vector<uint8_t>>(std::move(v));
        Bytes b;
        b.len = static_cast<uint32_t>(block->size());
        b.ptr = std::shared_ptr<const uint8_t>(block, block->data());
        return b;
    }
};

// A block mapped on its own, in huge pages where the system lends them.
struct MappedBlock {
    std::shared_ptr<uint8_t[]> data;
    size_t size = 0;
};
// A block of at least `size` bytes. Throws std::bad_alloc.
MappedBlock map_block(size_t size);
// Blocks mapped now (a test hook counts them).
size_t mapped_blocks();

// Copies many small byte strings into large shared blocks: one allocation per block, not per row. A
// view build fills tens of megabytes at once: taken page by page, their faults cost more than the
// copies into them, so blocks an earlier build left (`spares`) are filled first.
class BytePool {
  public:
    explicit BytePool(std::vector<MappedBlock>* spares = nullptr) : spares_(spares) {}
    Bytes copy(const void* p, size_t n) {
        const uint8_t* dst = put(p, n); // first: it may start the next block
        Bytes b;
        b.ptr = std::shared_ptr<const uint8_t>(block_, dst);
        b.len = static_cast<uint32_t>(n);
        return b;
    }
    // The same for bytes that live as long as the blocks do.
    const uint8_t* put(const void* p, size_t n) {
        if (!block_ || size_ - used_ < n) next_block(n);
        uint8_t* dst = block_.get() + used_;
        if (n) std::memcpy(dst, p, n);
        used_ += n;
        return dst;
    }
    std::vector<MappedBlock> take_blocks() {
        block_.reset();
        return std::move(blocks_);
    }

  private:
    void next_block(size_t n) {
        MappedBlock b;
        if (spares_ && !spares_->empty() && spares_->back().size >= n) {
            b = std::move(spares_->back());
            spares_->pop_back();
        } else {
            b = map_block(std::max(n, kBlock));
        }
        block_ = b.data;
        size_ = b.size;
        blocks_.push_back(std::move(b));
        used_ = 0;
    }
    static constexpr size_t kBlock = size_t{2} << 20;
    std::vector<MappedBlock>* spares_;
    std::shared_ptr<uint8_t[]> block_;
    std::vector<MappedBlock> blocks_;
    size_t size_ = 0;
    size_t used_ = 0;
};

// ---- Objects behind handles ----
enum class Kind : uint8_t { Memory = 1, Database, Directory, Note, Item, Collection };

struct Object {
    explicit Object(Kind k) : kind(k) {}
    virtual ~Object() = default;
    // True when the object lives on that database and dies with its handle.
    virtual bool uses_database(NRT_HANDLE) const { return false; }
    // Called once before the handle is freed.
    virtual void on_release(NRT_HANDLE) {}
    Object(const Object&) = delete;
    Object& operator=(const Object&) = delete;
    const Kind kind;
};

struct MemBlock : Object {
    static constexpr Kind kKind = Kind::Memory;
    MemBlock() : Object(kKind) {}
    uint16_t type = 0;
    std::vector<uint8_t> own; // at least one byte, so a lock never answers NULL for a live block
    uint32_t own_size = 0;
    Bytes view; // value blocks of items point into the note's bytes instead
    NRT_HANDLE owner_note = 0;
    uint32_t locks = 0;

    uint8_t* ptr() { return owner_note ? const_cast<uint8_t*>(view.data()) : own.data(); }
    uint32_t size() const { return owner_note ? view.len : own_size; }
};

struct Location {
    std::string abs;      // file system path
    std::string server;   // canonical server name; empty for the local tree
    std::string root;     // the tree the path lies in: the local directory or the server's folder
    bool confined = true; // given relative to root (not as an absolute path): must really lie in it
};

struct Database;
struct Directory : Object {
    static constexpr Kind kKind = Kind::Directory;
    Directory() : Object(kKind) {}
    Location loc;
};

struct Item {
    uint32_t serial = 0;
    std::string name;
    uint16_t flags = 0;
    Bytes value; // starts with the u16 type
    NRT_HANDLE item_handle = 0;
    NRT_HANDLE value_handle = 0;
    uint16_t type() const { return value.len >= 2 ? rd16(value.data()) : 0; }
};

struct Note : Object {
    static constexpr Kind kKind = Kind::Note;
    Note() : Object(kKind) {}
    bool uses_database(NRT_HANDLE h) const override { return db == h; }
    NRT_HANDLE db = 0;
    NRT_NOTEID id = 0;
    uint16_t note_class = NRT_NOTE_CLASS_DOCUMENT;
    NRT_ORIGINATOR orig{};
    NRT_TIMEDATE modified{};
    NRT_TIMEDATE accessed{};
    // A stored note keeps its checked items blob and parses it into Items only when a caller needs
    // item handles or changes the note; reads by name walk the blob, so opening a note to read a few
    // items costs no allocation per item.
    Bytes stored;
    bool parsed = true;
    std::vector<Item>& items() {
        if (!parsed) parse_items();
        return items_;
    }
    const std::vector<Item>& parsed_items() const { return items_; } // empty until parsed
    uint32_t next_serial = 1;
    std::string signer; // empty: not signed
    NRT_TIMEDATE signed_at{};
    std::optional<std::string> seal;         // recipients of a sealed note, as stored
    std::optional<std::string> pending_seal; // set by nrt_note_set_sealed, stored by the next update
    bool decrypted = false;

    // The last item a look-up by name found in the stored blob, as a read mostly follows a check
    // for the same name. Only while unparsed: the blob never changes, and parsing forgets it.
    std::string found_name;
    const uint8_t* found_value = nullptr;
    uint32_t found_len = 0;

  private:
    void parse_items();
    std::vector<Item> items_;
};

struct ItemRef : Object {
    static constexpr Kind kKind = Kind::Item;
    ItemRef() : Object(kKind) {}
    NRT_HANDLE note = 0;
    uint32_t serial = 0;
};

// ---- Handle table: 32-bit ids "generation << 20 | slot", generation-checked ----
class Handles {
  public:
    NRT_HANDLE add(std::unique_ptr<Object> obj); // 0 when the table is full
    Object* get(NRT_HANDLE h) const;
    template <class T> T* get(NRT_HANDLE h) const {
        Object* o = get(h);
        return o && o->kind == T::kKind ? static_cast<T*>(o) : nullptr;
    }
    std::unique_ptr<Object> take(NRT_HANDLE h);
    std::vector<NRT_HANDLE> live() const;

  private:
    struct Slot {
        uint16_t gen = 1;
        std::unique_ptr<Object> obj;
    };
    std::vector<Slot> slots_{1}; // slot 0 is never used, so no id is 0
    std::deque<uint32_t> free_;
};

struct Fault {
    NRT_STATUS status = 0;
    uint32_t count = 0;
};

struct Runtime {
    bool started = false;
    std::string data_dir;
    std::string settings_path;
    std::vector<std::pair<std::string, std::string>> settings; // key as written, value
    std::unordered_map<std::string, size_t> settings_index;    // folded key -> its place in settings
    std::string bad_setting;                                   // the key a failed start refused
    std::vector<std::string> settings_lines;                   // the file as read, to write it back
    Handles handles;
    std::unordered_map<std::string, Fault> faults;
    bool clock_frozen = false;
    NRT_TIMEDATE frozen_clock{};
    bool monotonic_frozen = false;
    int64_t frozen_monotonic = 0; // milliseconds
    NRT_DISPLAY_SINK sink = nullptr;
    void* sink_context = nullptr;
    // Per file (device, inode): the commit counter its handles share.
    std::unordered_map<std::string, std::weak_ptr<uint64_t>> file_writes;
    std::mt19937_64 rng{std::random_device{}()};
    // Set in a child process forked while the runtime ran: its SQLite connections belong to the
    // parent, so every call fails until nrt_end abandons them and nrt_start begins afresh.
    bool forked = false;
    uint32_t page_limit = 0; // test hook: the most pages a database opened from now on may hold
};
extern Runtime g_runtime;
inline Runtime& rt() {
    return g_runtime;
}

NRT_STATUS take_fault(const char* op);

// Every entry point runs through these: the not-initialised check, an injected fault, and no
// exception ever crosses the C boundary.
template <class F> NRT_STATUS api(const char* op, F&& body) {
    if (!rt().started) return NRT_ERR_NOT_INITIALISED;
    if (rt().forked) return NRT_ERR_FORKED;
    if (!rt().faults.empty())
        if (NRT_STATUS s = take_fault(op)) return s;
    try {
        return body();
    } catch (const std::bad_alloc&) {
        return NRT_ERR_OUT_OF_MEMORY;
    } catch (...) {
        return NRT_ERR_IO;
    }
}
template <class R, class F> R api_value(const char* op, R failure, F&& body, bool needs_runtime = true) {
    if (needs_runtime && (!rt().started || rt().forked)) return failure;
    if (!rt().faults.empty())
        if (take_fault(op)) return failure;
    try {
        return body();
    } catch (...) {
        return failure;
    }
}

// Frees a handle's object and everything that hangs on it (a note's item and value handles, a
// database's notes and collections).
void release(NRT_HANDLE h);
void release_all();

// ---- Texts (text.cpp) ----
std::string fold(std::string_view s);
void fold_append(std::string_view s, std::string& out);
bool same_text_slow(std::string_view a, std::string_view b);
// Without regard to case: equal folds. Texts of different lengths may match ("Weiß", "WEISS").
inline bool same_text(std::string_view a, std::string_view b) {
    if (a == b) return true;
    // Names mostly differ in their first byte: two ASCII bytes that fold alike agree but in bit 5.
    if (!a.empty() && !b.empty()) {
        const auto x = static_cast<uint8_t>(a[0]), y = static_cast<uint8_t>(b[0]);
        if (((x | y) & 0x80) == 0 && (x | 0x20) != (y | 0x20)) return false;
    }
    return same_text_slow(a, b);
}
size_t cut_utf8(std::string_view s, size_t max);            // longest prefix <= max ending on a character
size_t copy_cut(std::string_view s, char* buf, size_t cap); // NUL-terminated, cut to cap-1; written length
size_t complete_utf8(std::string_view s);                   // length without a character cut off at the end
std::string trim(std::string_view s);
std::vector<std::string> split_list(std::string_view s);   // ";" or "," separated, trimmed, no empty entries
int format_timedate(const NRT_TIMEDATE& td, char out[32]); // length, or -1 when not a valid time/date
int format_number(double v, char out[40]);                 // length, or -1 for NaN and infinities
NRT_TIMEDATE now();
uint64_t td_pack(const NRT_TIMEDATE& td);
NRT_TIMEDATE td_unpack(uint64_t v);
int td_compare(const NRT_TIMEDATE& a, const NRT_TIMEDATE& b);
void display(const char* text, uint16_t kind);
// A status text with the details of the last failure it stood for (the setting a start refused);
// empty when the plain text says it all.
std::string status_detail(NRT_STATUS code);

// ---- Settings, servers, paths (env.cpp) ----
NRT_STATUS load_settings();
const std::string* setting(std::string_view key);
std::string local_root();
std::string canonical_name(std::string_view name);
std::string abbreviated_name(std::string_view name);
NRT_STATUS resolve_path(std::string_view path, Location& out);
// True when the real path of abs (or of its nearest existing folder) lies in the real root: no symbolic
// link leads out.
bool really_inside(const std::string& abs, const std::string& root);
std::string display_path(const Location& loc); // a path nrt_db_open takes for the location

// ---- Values (values.cpp) ----
// Appends to a caller's buffer; counts the whole length and cuts at a character once full.
struct TextOut {
    char* buf;
    size_t cap;
    size_t len = 0;
    size_t written = 0;
    bool full = false;
    void add(const char* p, size_t n) {
        if (!full) {
            if (written + n <= cap) {
                if (n) std::memcpy(buf + written, p, n);
                written += n;
            } else {
                size_t k = cut_utf8(std::string_view(p, n), cap - written);
                if (k) std::memcpy(buf + written, p, k);
                written += k;
                full = true;
            }
        }
        len += n;
    }
};
// One entry of a text, number or time/date value or list (data without the type) as text; false past
// the end.
bool list_entry_text(uint16_t type, const uint8_t* d, size_t n, size_t index, TextOut& out);
// A value (type included) as text, by the rules of nrt_item_get_text: at most cap bytes go to buf,
// cut at a character; *written gets their number; the whole length is returned.
size_t value_text(const uint8_t* v, size_t len, char* buf, size_t cap, size_t* written);
std::string value_text(const uint8_t* v, size_t len);
// Entries of a text, number or time/date value or list (0 for other types); one entry as text.
size_t value_entry_count(const uint8_t* v, size_t len);
std::string value_entry_text(const uint8_t* v, size_t len, size_t index);
// The same without a copy: a text entry points into the value, a number or time/date is formatted
// into tmp. Empty past the end.
std::string_view value_entry_view(const uint8_t* v, size_t len, size_t index, char (&tmp)[40]);
bool value_well_formed(uint16_t type, const uint8_t* data, size_t len); // data without the type
// Entries of a text list value without its type; false when malformed.
bool text_list_entries(const uint8_t* data, size_t len, std::vector<std::string_view>& out);
// The items blob of a stored note: [u16 count] then per item [u16 name len][u16 flags][u32 value len]
// [name][value]. Calls f(name, flags, value, value_len) per item; false when damaged.
template <class F> bool walk_items(const uint8_t* p, size_t n, F&& f) {
    if (n < 2) return false;
    uint16_t count = rd16(p);
    size_t pos = 2;
    for (uint16_t i = 0; i < count; ++i) {
        if (n - pos < 8) return false;
        uint16_t name_len = rd16(p + pos);
        uint16_t flags = rd16(p + pos + 2);
        uint32_t value_len = rd32(p + pos + 4);
        pos += 8;
        if (n - pos < name_len || n - pos - name_len < value_len || value_len < 2) return false;
        std::string_view name(reinterpret_cast<const char*>(p + pos), name_len);
        pos += name_len;
        if (!f(name, flags, p + pos, value_len)) return true;
        pos += value_len;
    }
    return pos == n;
}

// ---- Databases (database.cpp) ----
enum Stmt : int {
    kNoteRead,
    kNoteInsert,
    kNoteUpdate,
    kNoteDelete,
    kNoteByUnid,
    kNoteHeader,
    kNoteClassScan,
    kDocScan,
    kMaxId,
    kTitleScan,
    kNoteSeq,
    kMetaGet,
    kMetaPut,
    kMetaDelete,
    kBegin,
    kCommit,
    kRollback,
    kStmtCount
};

// A stored note row as read in a snapshot.
struct NoteRow {
    uint16_t note_class = 0;
    uint8_t unid[16]{};
    uint32_t seq = 0;
    uint64_t seq_time = 0, modified = 0, accessed = 0, signed_at = 0;
    std::optional<std::string> signer, seal;
    Bytes items;
};

// Reads normally run one SQLite read transaction per statement. A collection build instead opens a
// read snapshot on its data database and keeps the document rows it scanned, so the notes of the
// view open without going back to SQLite. The snapshot (and with it the kept rows) ends on any write
// to the file from this process, when the collection that opened it closes or rebuilds, when the
// database closes, and at the first use after kSnapshotMillis.
constexpr int64_t kSnapshotMillis = 2000;

struct Database : Object {
    static constexpr Kind kKind = Kind::Database;
    Database();
    ~Database() override;
    sqlite3* db = nullptr;
    Location loc;
    std::array<sqlite3_stmt*, kStmtCount> stmts{};
    std::shared_ptr<uint64_t> writes; // commits to this file through any handle of the process
    bool wal = false;                 // readers never block writers; only then are snapshots held

    bool snapshot = false;
    NRT_HANDLE snapshot_owner = 0;
    uint64_t snapshot_writes = 0;
    int64_t snapshot_at = 0;
    std::vector<NRT_NOTEID> row_ids; // rows read in the snapshot, ascending ids
    std::vector<NoteRow, hugeblocks::Allocator<NoteRow>> rows;
    // Per kept row, the kept row the collection shows after it. Callers open a view's notes in view
    // order, which jumps about the rows; fetching the next one's memory while the caller reads this
    // one hides most of the wait for it. Its address is kept here, as reading it from the row would
    // wait just the same.
    static constexpr uint32_t kNoRow = 0xFFFFFFFF;
    static constexpr uint32_t kPrefetchBytes = 1024; // about all that reading a handful of items walks
    struct NextRow {
        uint32_t row = kNoRow;
        uint32_t len = 0; // of its items, up to kPrefetchBytes
        const uint8_t* items = nullptr;
    };
    std::vector<NextRow> next_in_view;
    // Row blocks of builds whose collection is gone, for the next build to fill: mapping fresh ones
    // costs a fault per page every time. Only blocks nothing else holds come here.
    static constexpr size_t kMaxSpareBytes = size_t{256} << 20;
    std::vector<MappedBlock> spare_blocks;
    void keep_spare_blocks(std::vector<MappedBlock>& blocks);
    const NoteRow* kept_row(NRT_NOTEID id) const {
        auto it = std::lower_bound(row_ids.begin(), row_ids.end(), id);
        return it != row_ids.end() && *it == id ? &rows[static_cast<size_t>(it - row_ids.begin())] : nullptr;
    }
    void prefetch_after(const NoteRow& row) const;
    // A full scan reads each page once: it runs with a small page cache, which it neither floods nor
    // grows, and the large one for note opens comes back afterwards.
    void scan_cache(bool scanning);

    sqlite3_stmt* stmt(Stmt s); // prepared once; ends a snapshot that is no longer valid
    void check_snapshot();
    NRT_STATUS start_snapshot(NRT_HANDLE owner);
    void end_snapshot();
    void wrote(); // after a commit: other handles of the file drop their snapshots
    // In a forked child: forgets the parent's connection without touching it (SQLite forbids using
    // or closing it there; the memory is left to the child's exit).
    void abandon();
};

NRT_STATUS sqlite_status(int rc);
// A stored note id as the runtime hands it out; false for an id outside 1..0x7FFFFFFF (damage: the
// high bit marks category rows).
inline bool stored_id(sqlite3_int64 v, NRT_NOTEID& out) {
    if (v < 1 || v >= static_cast<sqlite3_int64>(NRT_NOTEID_CATEGORY)) return false;
    out = static_cast<NRT_NOTEID>(v);
    return true;
}
NRT_STATUS open_database(const std::string& abs, sqlite3** out);
// The VFS databases are opened with (nullptr: the default one), and its read-ahead for whole-table
// scans: on only while a statement's read transaction holds the file (see readahead.cpp).
const char* read_ahead_vfs();
void read_ahead(sqlite3* db, bool on);
NRT_STATUS meta_get(Database& d, const char* key, std::string* text, int64_t* number);
NRT_STATUS meta_put(Database& d, const char* key, const std::string* text, const int64_t* number);
// Runs f inside one transaction; rolls back when f or the commit fails.
template <class F> NRT_STATUS transaction(Database& d, F&& f) {
    d.end_snapshot();
    sqlite3_stmt* b = d.stmt(kBegin);
    int rc = sqlite3_step(b);
    sqlite3_reset(b);
    if (rc != SQLITE_DONE) return sqlite_status(rc);
    NRT_STATUS s = NRT_ERR_IO;
    try {
        s = f();
    } catch (...) {
        sqlite3_stmt* r = d.stmt(kRollback);
        sqlite3_step(r);
        sqlite3_reset(r);
        throw;
    }
    if (s == NRT_OK) {
        sqlite3_stmt* c = d.stmt(kCommit);
        rc = sqlite3_step(c);
        sqlite3_reset(c);
        if (rc == SQLITE_DONE) {
            d.wrote();
            return NRT_OK;
        }
        s = sqlite_status(rc);
    }
    sqlite3_stmt* r = d.stmt(kRollback);
    sqlite3_step(r);
    sqlite3_reset(r);
    return s;
}
bool is_open_file(const std::string& abs);

// ---- Notes (note.cpp) ----
inline Note* note_of(NRT_HANDLE h) {
    return rt().handles.get<Note>(h);
}
NRT_STATUS load_note(Database& d, NRT_HANDLE db_handle, NRT_NOTEID id, std::unique_ptr<Note>& out);
// Reads the columns of a row selected as "class, unid, seq, seq_time, modified, accessed, signer,
// signed_at, seal, items" starting at column `first` (the items into the pool when one is given);
// false when damaged.
bool read_row(sqlite3_stmt* st, int first, NoteRow& out, BytePool* pool = nullptr);
// The check read_row makes, without reading the row.
bool row_well_formed(sqlite3_stmt* st, int first);
int64_t monotonic_ms();

} // namespace nrt
