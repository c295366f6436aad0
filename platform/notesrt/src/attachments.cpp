// Objects (attachment bytes) in the database file, and file attachments of notes.
//
// Objects live in the table nrt_objects(id, class, data) of the database, made the first time a
// database gets one, so files without attachments keep the core schema. The bytes of an attached
// file are written at once; the "$FILE" item that names them is stored with its note.
#include "families.h"

#include <cstdio>
#include <ctime>
#include <fstream>
#include <sys/stat.h>
#include <unistd.h>

namespace nrt {

namespace {

// AUTOINCREMENT keeps SQLite from giving out the id of a deleted object again, so an item that
// still carries an old id cannot come to name another object's bytes.
const char kCreateObjects[] = "CREATE TABLE IF NOT EXISTS nrt_objects(id INTEGER PRIMARY KEY AUTOINCREMENT, "
                              "class INTEGER NOT NULL, data BLOB NOT NULL)";
// Length of the fixed part of a file item's value, type word included; the stored name starts
// right after it.
constexpr uint32_t kFileHeader = NRT_FILE_AT_NAME;

Database* database_of(NRT_HANDLE h) {
    return rt().handles.get<Database>(h);
}
Note* note_at(NRT_HANDLE h) {
    return rt().handles.get<Note>(h);
}

// One statement, prepared for this call only.
class Statement {
  public:
    // If the prepare fails, st_ stays null and ok() is false. Finalizing a null statement is a
    // no-op in SQLite, so the destructor needs no check.
    Statement(sqlite3* db, const char* sql) { rc_ = sqlite3_prepare_v2(db, sql, -1, &st_, nullptr); }
    ~Statement() { sqlite3_finalize(st_); }
    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;
    bool ok() const { return rc_ == SQLITE_OK; }
    sqlite3_stmt* get() const { return st_; }

  private:
    sqlite3_stmt* st_ = nullptr;
    int rc_ = SQLITE_ERROR;
};

NRT_STATUS exec_sql(Database& d, const char* sql) {
    int rc = sqlite3_exec(d.db, sql, nullptr, nullptr, nullptr);
    return rc == SQLITE_OK ? NRT_STATUS{NRT_OK} : sqlite_status(rc);
}

// Inserts a new object inside the caller's transaction; its id into *id.
NRT_STATUS insert_object_row(Database& d, uint16_t object_class, const void* data, uint32_t size,
                             uint32_t* id) {
    if (NRT_STATUS s = exec_sql(d, kCreateObjects)) return s;
    Statement st(d.db, "INSERT INTO nrt_objects(class, data) VALUES(?1, ?2)");
    if (!st.ok()) return NRT_ERR_IO;
    sqlite3_bind_int(st.get(), 1, object_class);
    // Binding a null pointer as a blob would store NULL, which the NOT NULL column refuses. A
    // zeroblob stands in instead: nrt_object_alloc gets its `size` zero bytes this way, and an
    // empty attachment whose vector has no buffer gets an empty blob.
    if (data)
        sqlite3_bind_blob64(st.get(), 2, data, size, SQLITE_STATIC);
    else
        sqlite3_bind_zeroblob64(st.get(), 2, size);
    int rc = sqlite3_step(st.get());
    if (rc != SQLITE_DONE) return sqlite_status(rc);
    // Read straight after the insert, since the value belongs to the connection and the next
    // insert on it would replace it.
    int64_t row = sqlite3_last_insert_rowid(d.db);
    // Items hold the id in 32 bits and use 0 for "no object", so a row id must lie in 1 to
    // 0xFFFFFFFF.
    if (row <= 0 || row > 0xFFFFFFFFll) return NRT_ERR_VALUE_TOO_LARGE;
    *id = static_cast<uint32_t>(row);
    return NRT_OK;
}

NRT_STATUS insert_object(Database& d, uint16_t object_class, const void* data, uint32_t size, uint32_t* id) {
    return transaction(d, [&]() -> NRT_STATUS { return insert_object_row(d, object_class, data, size, id); });
}

// Opens the object's bytes; NRT_ERR_OBJECT_NOT_FOUND for an unknown id (or a file without objects).
NRT_STATUS open_blob(Database& d, uint32_t id, bool write, sqlite3_blob** out) {
    *out = nullptr;
    if (id == 0) return NRT_ERR_OBJECT_NOT_FOUND;
    // SQLite answers SQLITE_ERROR both for a missing row and for a missing table, which is why the
    // last line turns that code into "not found". On success the caller owns the blob handle and
    // must close it.
    int rc = sqlite3_blob_open(d.db, "main", "nrt_objects", "data", id, write ? 1 : 0, out);
    if (rc == SQLITE_OK) return NRT_OK;
    // Closing a null handle does nothing in SQLite, so this holds whether or not the failed open
    // left one.
    sqlite3_blob_close(*out);
    *out = nullptr;
    return rc == SQLITE_ERROR ? NRT_STATUS{NRT_ERR_OBJECT_NOT_FOUND} : sqlite_status(rc);
}

// Replaces the contents of `out` with the whole object.
NRT_STATUS read_object(Database& d, uint32_t id, std::vector<uint8_t>& out) {
    sqlite3_blob* blob = nullptr;
    if (NRT_STATUS s = open_blob(d, id, false, &blob)) return s;
    out.resize(static_cast<size_t>(sqlite3_blob_bytes(blob)));
    // An empty vector may have no buffer to hand over, so a zero-length object skips the read.
    int rc = out.empty() ? SQLITE_OK : sqlite3_blob_read(blob, out.data(), static_cast<int>(out.size()), 0);
    sqlite3_blob_close(blob);
    return rc == SQLITE_OK ? NRT_STATUS{NRT_OK} : sqlite_status(rc);
}

// The statement lives inside the lambda, so it is finalized before transaction() receives the
// status.
NRT_STATUS delete_object(Database& d, uint32_t id) {
    return transaction(d, [&]() -> NRT_STATUS {
        Statement st(d.db, "DELETE FROM nrt_objects WHERE id=?1");
        // In a database that has not had an object yet the table is absent and the prepare fails;
        // that is reported like an unknown id.
        if (!st.ok()) return NRT_ERR_OBJECT_NOT_FOUND;
        sqlite3_bind_int64(st.get(), 1, id);
        int rc = sqlite3_step(st.get());
        if (rc != SQLITE_DONE) return sqlite_status(rc);
        // The id is the primary key, so the count is 1 or 0, and 0 means there was no such object.
        return sqlite3_changes(d.db) == 1 ? NRT_STATUS{NRT_OK} : NRT_STATUS{NRT_ERR_OBJECT_NOT_FOUND};
    });
}

// The object id a "$FILE"-style value names, or 0.
uint32_t object_id_of(const uint8_t* v, size_t len) {
    // The length is tested first because both reads below rely on it: a value shorter than the
    // fixed part is treated as naming no object.
    if (len < kFileHeader || rd16(v) != NRT_TYPE_OBJECT) return 0;
    return rd32(v + NRT_FILE_AT_OBJECT_ID);
}

// Returning false from the callback stops the walk at the first match, so a later item cannot
// overwrite `found`. The id must not be 0, because object_id_of gives 0 for ordinary items and
// they would all match.
bool items_refer_to(const uint8_t* blob, size_t len, uint32_t id) {
    bool found = false;
    walk_items(blob, len, [&](std::string_view, uint16_t, const uint8_t* v, uint32_t vlen) {
        found = object_id_of(v, vlen) == id;
        return !found;
    });
    return found;
}

// True when a stored note or an open note of the database file other than `except` still names the
// object. Open notes of every handle on the file count: an item copied between them names the same bytes.
bool object_in_use(Database& d, uint32_t id, NRT_HANDLE except) {
    // Open notes are searched as well as stored ones, since an item appended to an open note may
    // not have reached the notes table yet.
    for (NRT_HANDLE h : rt().handles.live()) {
        Note* n = h == except ? nullptr : note_at(h);
        Database* nd = n ? database_of(n->db) : nullptr;
        if (!nd || !same_file(*nd, d)) continue;
        for (const Item& it : n->items())
            if (object_id_of(it.value.data(), it.value.len) == id) return true;
    }
    Statement st(d.db, "SELECT items FROM notes");
    if (!st.ok()) return true; // when in doubt, keep the bytes
    int rc;
    while ((rc = sqlite3_step(st.get())) == SQLITE_ROW) {
        const auto* p = static_cast<const uint8_t*>(sqlite3_column_blob(st.get(), 0));
        if (p && items_refer_to(p, static_cast<size_t>(sqlite3_column_bytes(st.get(), 0)), id)) return true;
    }
    // Anything but SQLITE_DONE means the scan broke off early, so notes remain unread and the
    // object counts as used.
    return rc != SQLITE_DONE;
}

// An object whose item was deleted from an open note. The stored note names the object until the
// note is updated, so the bytes have to wait until then.
struct PendingFree {
    NRT_HANDLE note;
    uint32_t object;
};
// Filled by nrt_attachment_delete and worked off by objects_note_updated; shared by the notes of
// all databases.
std::vector<PendingFree> g_pending;

// Cuts at the last slash of either kind, so "docs\a.txt" and "docs/a.txt" both give "a.txt". A
// path ending in a slash gives an empty name, which attach_bytes refuses.
std::string base_name(std::string_view path) {
    size_t cut = path.find_last_of("/\\");
    return std::string(cut == std::string_view::npos ? path : path.substr(cut + 1));
}

// struct tm counts years from 1900 and months from 0, so tm_year 124 with tm_mon 0 becomes year
// 2024, month 1. If the local time cannot be worked out, the current time is used.
NRT_TIMEDATE file_time(time_t t) {
    struct tm tm {};
    NRT_TIMEDATE td = now();
    if (localtime_r(&t, &tm))
        nrt_timedate_make(tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday, tm.tm_hour, tm.tm_min, tm.tm_sec,
                          &td);
    return td;
}

// Stores the bytes as an object and appends the item that names them.
NRT_STATUS attach_bytes(NRT_HANDLE note_h, std::string_view item_name, uint16_t object_type,
                        const std::string& name, const std::vector<uint8_t>& data, uint16_t encoding,
                        NRT_TIMEDATE modified) {
    Note* n = note_at(note_h);
    if (!n) return NRT_ERR_INVALID_HANDLE;
    Database* d = database_of(n->db);
    if (!d) return NRT_ERR_INVALID_HANDLE;
    if (name.empty() || item_name.empty()) return NRT_ERR_INVALID_ARGUMENT;
    // Keeps the fixed part and the name together within kMaxValue, the limit for one value.
    if (name.size() > kMaxValue - kFileHeader) return NRT_ERR_VALUE_TOO_LARGE;
    if (data.size() > 0xFFFFFFFFu) return NRT_ERR_VALUE_TOO_LARGE;
    uint32_t id = 0;
    if (NRT_STATUS s =
            insert_object(*d, NRT_OBJECT_CLASS_FILE, data.data(), static_cast<uint32_t>(data.size()), &id))
        return s;
    // The order of these fields has to match the NRT_FILE_AT_* offsets used by the readers. The
    // type word is not put here: it goes to nrt_item_append as its own argument, while readers
    // such as object_id_of expect it at the front of the stored value.
    std::vector<uint8_t> v;
    v.reserve(kFileHeader + name.size());
    put16(v, object_type);
    put32(v, id);
    // The name is stored without a terminator, so its length has to be kept here.
    put16(v, static_cast<uint16_t>(name.size()));
    put16(v, encoding);
    v.resize(v.size() + 6, 0);
    put32(v, static_cast<uint32_t>(data.size()));
    NRT_TIMEDATE created = now();
    put_bytes(v, &created, sizeof created);
    put_bytes(v, &modified, sizeof modified);
    put_bytes(v, name.data(), name.size());
    NRT_STATUS s =
        nrt_item_append(note_h, NRT_ITEM_SUMMARY, item_name.data(), static_cast<uint16_t>(item_name.size()),
                        NRT_TYPE_OBJECT, v.data(), static_cast<uint32_t>(v.size()));
    if (s != NRT_OK) delete_object(*d, id);
    return s;
}

} // namespace

// Returns 0 when no handle could be made, which nrt_object_read reports as out of memory.
NRT_HANDLE new_block(const std::vector<uint8_t>& bytes) {
    auto m = std::make_unique<MemBlock>();
    m->own.assign(bytes.begin(), bytes.end());
    // Empty input still gets one byte of storage, so the block has a buffer to point at; own_size
    // keeps the true length of 0.
    if (m->own.empty()) m->own.push_back(0);
    m->own_size = static_cast<uint32_t>(bytes.size());
    return rt().handles.add(std::move(m));
}

// Two Database objects opened on one file are recognised by sharing `writes`. Where it is null,
// just the very same object matches.
bool same_file(const Database& a, const Database& b) {
    return &a == &b || (a.writes && a.writes == b.writes);
}

// Copies the object named by `value` from src to dst and makes `value` name the copy. It opens no
// transaction of its own, so the caller must have one running on dst. Values naming no object, and
// copies within one file, pass through unchanged.
NRT_STATUS carry_object(Database& src, Database& dst, Bytes& value) {
    uint32_t id = object_id_of(value.data(), value.len);
    if (!id || same_file(src, dst)) return NRT_OK;
    Statement st(src.db, "SELECT class, data FROM nrt_objects WHERE id=?1");
    if (!st.ok()) return NRT_ERR_OBJECT_NOT_FOUND; // a file without objects
    sqlite3_bind_int64(st.get(), 1, id);
    int rc = sqlite3_step(st.get());
    if (rc == SQLITE_DONE) return NRT_ERR_OBJECT_NOT_FOUND;
    if (rc != SQLITE_ROW) return sqlite_status(rc);
    auto object_class = static_cast<uint16_t>(sqlite3_column_int(st.get(), 0));
    // The pointer belongs to the current row of `st`, and the insert below reads from it without a
    // copy. The statement must not be stepped, reset or finalized before that insert has run.
    const void* data = sqlite3_column_blob(st.get(), 1);
    auto size = static_cast<uint32_t>(sqlite3_column_bytes(st.get(), 1));
    uint32_t copy = 0;
    if (NRT_STATUS s = insert_object_row(dst, object_class, data ? data : "", size, &copy)) return s;
    // Lets tests fail a copy once bytes went into the destination.
    if (!rt().faults.empty())
        if (NRT_STATUS f = take_fault("object_copy")) return f;
    // The new id is patched into a copy that replaces `value` as the last step, so each earlier
    // return leaves the caller's value as it was.
    std::vector<uint8_t> renamed(value.data(), value.data() + value.len);
    std::memcpy(renamed.data() + NRT_FILE_AT_OBJECT_ID, &copy, sizeof copy);
    value = Bytes::own(std::move(renamed));
    return NRT_OK;
}

// Runs carry_object in a transaction of its own. `*carried` receives the id of the new copy, to be
// passed to drop_carried_object if a later step of the caller fails. It stays 0 when nothing was
// copied, so an object shared within one file is not dropped by mistake.
NRT_STATUS carry_object_alone(Database& src, Database& dst, std::vector<uint8_t>& value, uint32_t* carried) {
    *carried = 0;
    // Only a value naming an object costs a write.
    if (!object_id_of(value.data(), value.size()) || same_file(src, dst)) return NRT_OK;
    // The bytes are moved out here and assigned back below on success and failure alike; otherwise
    // a failed copy would leave the caller with an empty value.
    Bytes v = Bytes::own(std::move(value));
    NRT_STATUS s = transaction(dst, [&] { return carry_object(src, dst, v); });
    value.assign(v.data(), v.data() + v.len);
    if (s == NRT_OK) *carried = object_id_of(v.data(), v.len);
    return s;
}

void drop_carried_object(Database& d, uint32_t id) {
    if (id) delete_object(d, id);
}

// Finds the item by its serial among the note's present items, so a handle to a removed item, or
// to an item of another note, gives null. The pointer leads into the note's own list: take what is
// needed from it before changing the items.
Item* item_of_note(NRT_HANDLE note, NRT_HANDLE item) {
    ItemRef* r = rt().handles.get<ItemRef>(item);
    Note* n = note_at(note);
    if (!r || !n || r->note != note) return nullptr;
    for (Item& it : n->items())
        if (it.serial == r->serial) return &it;
    return nullptr;
}

// Frees the objects whose items were deleted from this note. It must run after the note has been
// stored, because object_in_use reads the notes table and would still find the old item there.
// Entries of other open notes are kept for their own update.
void objects_note_updated(NRT_HANDLE note) {
    if (g_pending.empty()) return;
    std::vector<PendingFree> keep;
    for (const PendingFree& p : g_pending) {
        Note* n = note_at(p.note);
        if (!n) continue; // a discarded note: its stored items still name the object
        if (p.note != note) {
            keep.push_back(p);
            continue;
        }
        Database* d = database_of(n->db);
        // Another note (a copy in the same database, say) may still name the same bytes.
        if (d && !object_in_use(*d, p.object, 0)) delete_object(*d, p.object);
    }
    g_pending = std::move(keep);
}

// Gives null for any other code. The texts are string literals, so the caller must not free them.
const char* family_status_text(NRT_STATUS code) {
    switch (code) {
    case NRT_ERR_FORMULA_SYNTAX:
        return "Formula has a syntax error";
    case NRT_ERR_OBJECT_NOT_FOUND:
        return "Object not found in the database";
    case NRT_ERR_OBJECT_RANGE:
        return "Object piece lies past its end";
    case NRT_ERR_NOT_A_FILE:
        return "Item is no file attachment";
    case NRT_ERR_BAD_RICHTEXT:
        return "Rich text is damaged";
    case NRT_ERR_FILE_READ:
        return "File cannot be read";
    case NRT_ERR_FILE_WRITE:
        return "File cannot be written";
    default:
        return nullptr;
    }
}

} // namespace nrt

using namespace nrt;

extern "C" {

NRT_STATUS nrt_object_alloc(NRT_HANDLE db, uint32_t size, uint16_t object_class, uint16_t privileges,
                            uint32_t* out_id) {
    (void)privileges;
    return api("object_alloc", [&]() -> NRT_STATUS {
        Database* d = database_of(db);
        if (!d) return NRT_ERR_INVALID_HANDLE;
        if (!out_id) return NRT_ERR_INVALID_ARGUMENT;
        *out_id = 0;
        // Null data makes the new object `size` zero bytes long, to be filled in through
        // nrt_object_write.
        return insert_object(*d, object_class, nullptr, size, out_id);
    });
}

NRT_STATUS nrt_object_read(NRT_HANDLE db, uint32_t object_id, uint32_t offset, uint32_t length,
                           NRT_HANDLE* out) {
    return api("object_read", [&]() -> NRT_STATUS {
        Database* d = database_of(db);
        if (!d) return NRT_ERR_INVALID_HANDLE;
        if (!out) return NRT_ERR_INVALID_ARGUMENT;
        *out = 0;
        sqlite3_blob* blob = nullptr;
        if (NRT_STATUS s = open_blob(*d, object_id, false, &blob)) return s;
        uint64_t size = static_cast<uint64_t>(sqlite3_blob_bytes(blob));
        std::vector<uint8_t> piece;
        int rc = SQLITE_OK;
        // The sum is made in 64 bits: offset 0xFFFFFFFF with length 2 would wrap to 1 in 32 bits
        // and pass the test. Since SQLite gives the blob size as an int, a range that passes also
        // fits the int casts below.
        if (uint64_t{offset} + length > size) {
            // SQLITE_RANGE serves as a local marker here, so that this case also reaches the one
            // place that closes the blob.
            rc = SQLITE_RANGE;
        } else {
            piece.resize(length);
            if (length)
                rc =
                    sqlite3_blob_read(blob, piece.data(), static_cast<int>(length), static_cast<int>(offset));
        }
        sqlite3_blob_close(blob);
        if (rc == SQLITE_RANGE) return NRT_ERR_OBJECT_RANGE;
        if (rc != SQLITE_OK) return sqlite_status(rc);
        *out = new_block(piece);
        return *out ? NRT_STATUS{NRT_OK} : NRT_STATUS{NRT_ERR_OUT_OF_MEMORY};
    });
}

// Overwrites bytes within the object's present size. SQLite's blob writes cannot lengthen a blob,
// so a range past the end is refused whole and nothing is written.
NRT_STATUS nrt_object_write(NRT_HANDLE db, uint32_t object_id, uint32_t offset, const void* data,
                            uint32_t length) {
    return api("object_write", [&]() -> NRT_STATUS {
        Database* d = database_of(db);
        if (!d) return NRT_ERR_INVALID_HANDLE;
        if (!data && length) return NRT_ERR_INVALID_ARGUMENT;
        return transaction(*d, [&]() -> NRT_STATUS {
            sqlite3_blob* blob = nullptr;
            if (NRT_STATUS s = open_blob(*d, object_id, true, &blob)) return s;
            uint64_t size = static_cast<uint64_t>(sqlite3_blob_bytes(blob));
            int rc = SQLITE_OK;
            if (uint64_t{offset} + length > size)
                rc = SQLITE_RANGE;
            else if (length)
                rc = sqlite3_blob_write(blob, data, static_cast<int>(length), static_cast<int>(offset));
            // Closed inside the lambda, so no blob handle is open any more when transaction() gets
            // the status.
            sqlite3_blob_close(blob);
            if (rc == SQLITE_RANGE) return NRT_ERR_OBJECT_RANGE;
            return rc == SQLITE_OK ? NRT_STATUS{NRT_OK} : sqlite_status(rc);
        });
    });
}

// Opening the blob is enough to learn its size; the bytes themselves are not read.
NRT_STATUS nrt_object_size(NRT_HANDLE db, uint32_t object_id, uint32_t* out) {
    return api("object_size", [&]() -> NRT_STATUS {
        Database* d = database_of(db);
        if (!d) return NRT_ERR_INVALID_HANDLE;
        if (!out) return NRT_ERR_INVALID_ARGUMENT;
        *out = 0;
        sqlite3_blob* blob = nullptr;
        if (NRT_STATUS s = open_blob(*d, object_id, false, &blob)) return s;
        *out = static_cast<uint32_t>(sqlite3_blob_bytes(blob));
        sqlite3_blob_close(blob);
        return NRT_OK;
    });
}

// Deletes at once, without asking object_in_use. An item that still names the id gets
// NRT_ERR_OBJECT_NOT_FOUND when it is extracted.
NRT_STATUS nrt_object_free(NRT_HANDLE db, uint32_t object_id) {
    return api("object_free", [&]() -> NRT_STATUS {
        Database* d = database_of(db);
        if (!d) return NRT_ERR_INVALID_HANDLE;
        return delete_object(*d, object_id);
    });
}

NRT_STATUS nrt_attach_file(NRT_HANDLE note, const char* item_name, uint16_t item_name_len,
                           const char* file_path, const char* stored_name, uint16_t encoding) {
    return api("attach_file", [&]() -> NRT_STATUS {
        if (!note_at(note)) return NRT_ERR_INVALID_HANDLE;
        if (!item_name || !file_path || !*file_path) return NRT_ERR_INVALID_ARGUMENT;
        struct stat st {};
        if (::stat(file_path, &st) != 0) return NRT_ERR_FILE_NOT_FOUND;
        // A directory, pipe or device has no fixed size to read up to, so regular files alone are
        // accepted.
        if (!S_ISREG(st.st_mode)) return NRT_ERR_FILE_READ;
        if (static_cast<uint64_t>(st.st_size) > 0xFFFFFFFFu) return NRT_ERR_VALUE_TOO_LARGE;
        std::ifstream in(file_path, std::ios::binary);
        if (!in) return NRT_ERR_FILE_READ;
        // The buffer has the size reported by stat; a file that shrank since then makes the read
        // fall short and fail.
        std::vector<uint8_t> data(static_cast<size_t>(st.st_size));
        if (!data.empty() &&
            !in.read(reinterpret_cast<char*>(data.data()), static_cast<std::streamsize>(data.size())))
            return NRT_ERR_FILE_READ;
        if (in.peek() != std::char_traits<char>::eof()) return NRT_ERR_FILE_READ; // grew while read
        // A given stored name is cut to its last part as well, so no directory ends up in the
        // item.
        std::string name = base_name(stored_name ? stored_name : file_path);
        return attach_bytes(note, std::string_view(item_name, item_name_len), NRT_OBJECT_FILE, name, data,
                            encoding ? 1 : 0, file_time(st.st_mtime));
    });
}

// Unlike nrt_attach_file, this keeps the name as given, slashes included, and uses the current
// time as the modification time.
NRT_STATUS nrt_attach_data(NRT_HANDLE note, uint16_t object_type, const char* name, const void* data,
                           uint32_t len) {
    return api("attach_data", [&]() -> NRT_STATUS {
        if (!name || (!data && len)) return NRT_ERR_INVALID_ARGUMENT;
        const auto* p = static_cast<const uint8_t*>(data);
        std::vector<uint8_t> bytes(p, p + len);
        return attach_bytes(note, NRT_ITEM_FILE, object_type, name, bytes, 0, now());
    });
}

NRT_STATUS nrt_attachment_extract(NRT_HANDLE note, NRT_HANDLE item, const char* path, const void* key) {
    return api("attachment_extract", [&]() -> NRT_STATUS {
        Item* it = item_of_note(note, item);
        if (!it) return NRT_ERR_INVALID_HANDLE;
        if (!path || !*path || key) return NRT_ERR_INVALID_ARGUMENT;
        const uint8_t* v = it->value.data();
        uint32_t len = it->value.len;
        // Stricter than object_id_of: the object type must be a file too, so data attached under
        // another type is refused.
        if (len < kFileHeader || rd16(v) != NRT_TYPE_OBJECT ||
            rd16(v + NRT_FILE_AT_OBJECT_TYPE) != NRT_OBJECT_FILE)
            return NRT_ERR_NOT_A_FILE;
        Database* d = database_of(note_at(note)->db);
        if (!d) return NRT_ERR_INVALID_HANDLE;
        std::vector<uint8_t> bytes;
        // The whole object is in memory before a file is made, so a missing object leaves the
        // target path untouched.
        if (NRT_STATUS s = read_object(*d, rd32(v + NRT_FILE_AT_OBJECT_ID), bytes)) return s;
        // A temporary file beside the target, renamed into place: a failed write leaves no half file.
        std::string tmp = std::string(path) + ".nrt-XXXXXX";
        // mkstemp fills in the X characters in place, hence the writable buffer. It creates the
        // file for its owner alone, and the chmod below widens that.
        int fd = ::mkstemp(tmp.data());
        if (fd < 0) return NRT_ERR_FILE_WRITE;
        size_t done = 0;
        // write may take less than it was given. With 10000 bytes and a first write of 4096, the
        // next one starts at 4096 with 5904 left.
        while (done < bytes.size()) {
            ssize_t w = ::write(fd, bytes.data() + done, bytes.size() - done);
            if (w <= 0) break;
            done += static_cast<size_t>(w);
        }
        // Synced before the rename, so that the final name is not given to data that has yet to
        // reach the disk.
        bool ok = done == bytes.size() && ::fsync(fd) == 0;
        // close stands first in the condition so that it runs even when the write has already
        // failed.
        ok = ::close(fd) == 0 && ok;
        ::chmod(tmp.c_str(), 0644);
        // After a failure the rename is not tried, and an existing file at `path` keeps its
        // contents.
        if (!ok || std::rename(tmp.c_str(), path) != 0) {
            ::unlink(tmp.c_str());
            return NRT_ERR_FILE_WRITE;
        }
        return NRT_OK;
    });
}

NRT_STATUS nrt_attachment_delete(NRT_HANDLE note, NRT_HANDLE item) {
    return api("attachment_delete", [&]() -> NRT_STATUS {
        Item* it = item_of_note(note, item);
        if (!it) return NRT_ERR_INVALID_HANDLE;
        // Taken before the deletion, after which `it` may no longer be used.
        uint32_t id = object_id_of(it->value.data(), it->value.len);
        if (!id) return NRT_ERR_NOT_A_FILE;
        if (NRT_STATUS s = nrt_item_delete_by_block(note, item)) return s;
        // Queued once the item is really gone; if its deletion fails, the object must stay.
        g_pending.push_back({note, id});
        return NRT_OK;
    });
}

} // extern "C"
