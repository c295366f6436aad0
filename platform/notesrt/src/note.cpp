// Notes: loading, storing, the header, copies, signatures and seals.
#include "families.h"
#include "internal.h"

namespace nrt {

namespace {

Database* database(NRT_HANDLE h) {
    return rt().handles.get<Database>(h);
}

// Stored notes have ids from 1 up. Zero stands for a note with no row yet, and ids carrying the
// NRT_NOTEID_CATEGORY bit are refused here just as write_row refuses to hand them out.
bool valid_id(NRT_NOTEID id) {
    return id != 0 && !(id & NRT_NOTEID_CATEGORY);
}

// Packs the items into one blob: a 16-bit count, then for each item an 8-byte header (name length
// 2, flags 2, value length 4), the name and the value. One item with a 4-byte name and a 6-byte
// value takes 2 + 8 + 4 + 6 = 20 bytes. walk_items reads this layout back, so the two must change
// together.
std::vector<uint8_t> encode_items(Note& n) {
    const std::vector<Item>& items = n.items();
    size_t total = 2;
    for (const Item& it : items)
        total += 8 + it.name.size() + it.value.len;
    std::vector<uint8_t> out;
    out.reserve(total);
    put16(out, static_cast<uint16_t>(items.size()));
    for (const Item& it : items) {
        put16(out, static_cast<uint16_t>(it.name.size()));
        put16(out, it.flags);
        put32(out, it.value.len);
        put_bytes(out, it.name.data(), it.name.size());
        put_bytes(out, it.value.data(), it.value.len);
    }
    return out;
}

// The column values of one note, gathered before the write. write_row binds pointers into this
// struct, so it must stay alive and unchanged until the statement has run.
struct Row {
    uint16_t note_class = 0;
    uint8_t unid[16]{};
    uint32_t seq = 0;
    NRT_TIMEDATE seq_time{}, modified{}, accessed{};
    std::optional<std::string> title;
    std::string signer;
    NRT_TIMEDATE signed_at{};
    std::optional<std::string> seal;
    std::vector<uint8_t> items;
};

// Takes the note's state as it stands, including its present sequence number and times.
// nrt_note_update replaces those afterwards, while nrt_note_copy stores them as they are.
Row row_of(Note& n) {
    Row r;
    r.note_class = n.note_class;
    // The 16-byte unid is the originator's file half followed by its creation time. load_note and
    // nrt_note_originator_by_id split it at the same place.
    std::memcpy(r.unid, &n.orig.file, 8);
    std::memcpy(r.unid + 8, &n.orig.created, 8);
    r.seq = n.orig.sequence;
    r.seq_time = n.orig.sequence_time;
    r.modified = n.modified;
    r.accessed = n.accessed;
    // The first item with the title's name wins. Without one, title stays unset and the column
    // becomes null.
    for (const Item& it : n.items())
        if (same_text(it.name, NRT_VIEW_ITEM_TITLE)) {
            r.title = value_text(it.value.data(), it.value.len);
            break;
        }
    r.signer = n.signer;
    r.signed_at = n.signed_at;
    // A seal set since the last save goes before the stored one. If it is empty, the next line
    // turns it into no seal at all, which is how a seal is taken off.
    r.seal = n.pending_seal ? n.pending_seal : n.seal;
    if (r.seal && r.seal->empty()) r.seal.reset();
    r.items = encode_items(n);
    return r;
}

// Writes a row: id 0 inserts (the id comes back in *id), else updates that note.
NRT_STATUS write_row(Database& d, NRT_NOTEID* id, const Row& r) {
    sqlite3_stmt* st = d.stmt(*id ? kNoteUpdate : kNoteInsert);
    // With a null id SQLite picks the rowid itself, and it is read back after the insert.
    if (*id)
        sqlite3_bind_int64(st, 1, *id);
    else
        sqlite3_bind_null(st, 1);
    sqlite3_bind_int(st, 2, r.note_class);
    // The null destructor tells SQLite not to copy the bytes. They belong to r, which outlives the
    // step below.
    sqlite3_bind_blob(st, 3, r.unid, 16, nullptr);
    sqlite3_bind_int64(st, 4, r.seq);
    sqlite3_bind_int64(st, 5, static_cast<int64_t>(td_pack(r.seq_time)));
    sqlite3_bind_int64(st, 6, static_cast<int64_t>(td_pack(r.modified)));
    sqlite3_bind_int64(st, 7, static_cast<int64_t>(td_pack(r.accessed)));
    if (r.title)
        sqlite3_bind_text(st, 8, r.title->data(), static_cast<int>(r.title->size()), nullptr);
    else
        sqlite3_bind_null(st, 8);
    // Signer and signing time go together: an unsigned note has null in both columns.
    if (!r.signer.empty()) {
        sqlite3_bind_text(st, 9, r.signer.data(), static_cast<int>(r.signer.size()), nullptr);
        sqlite3_bind_int64(st, 10, static_cast<int64_t>(td_pack(r.signed_at)));
    } else {
        sqlite3_bind_null(st, 9);
        sqlite3_bind_null(st, 10);
    }
    if (r.seal)
        sqlite3_bind_text(st, 11, r.seal->data(), static_cast<int>(r.seal->size()), nullptr);
    else
        sqlite3_bind_null(st, 11);
    sqlite3_bind_blob(st, 12, r.items.data(), static_cast<int>(r.items.size()), nullptr);
    int rc = sqlite3_step(st);
    // The statement is used again for later writes, so it is reset whatever the step returned. Its
    // bindings are cleared too, since they would otherwise keep pointing into r after the caller
    // drops it.
    sqlite3_reset(st);
    sqlite3_clear_bindings(st);
    if (rc != SQLITE_DONE) return sqlite_status(rc);
    // An update that matches no row still ends with SQLITE_DONE, so only the change count shows
    // that the note is gone.
    if (*id) return sqlite3_changes(d.db) == 1 ? NRT_OK : NRT_ERR_INVALID_NOTEID;
    sqlite3_int64 rowid = sqlite3_last_insert_rowid(d.db);
    // A rowid that reaches the category bit could not be told from a category id. The error leaves
    // *id at 0 and makes the caller's transaction body fail.
    if (rowid <= 0 || rowid >= static_cast<sqlite3_int64>(NRT_NOTEID_CATEGORY))
        return NRT_ERR_VALUE_TOO_LARGE;
    *id = static_cast<NRT_NOTEID>(rowid);
    return NRT_OK;
}

// Inside the update's write transaction: the stored note must still be the one that was opened. Every
// update counts its sequence number up, so a changed number means another writer came first.
NRT_STATUS check_unchanged(Database& d, NRT_NOTEID id, uint32_t opened_seq) {
    sqlite3_stmt* st = d.stmt(kNoteSeq);
    sqlite3_bind_int64(st, 1, id);
    int rc = sqlite3_step(st);
    // Read before the reset, after which the column is no longer available.
    int64_t seq = rc == SQLITE_ROW ? sqlite3_column_int64(st, 0) : 0;
    sqlite3_reset(st);
    if (rc == SQLITE_DONE) return NRT_ERR_INVALID_NOTEID;
    if (rc != SQLITE_ROW) return sqlite_status(rc);
    // A note opened at sequence 3 and since saved by another writer is stored with 4, so 4 against
    // 3 gives a conflict and the other writer's version is kept.
    return seq == static_cast<int64_t>(opened_seq) ? NRT_STATUS{NRT_OK} : NRT_STATUS{NRT_ERR_CONFLICT};
}

// SQLite integers are signed 64-bit. The cast gives back the same bits that write_row stored from
// td_pack.
NRT_TIMEDATE column_td(sqlite3_stmt* st, int col) {
    return td_unpack(static_cast<uint64_t>(sqlite3_column_int64(st, col)));
}

// Keeps null apart from an empty string: null means no value, such as an unsigned or unsealed
// note. The length comes from SQLite, so text is not cut at a zero byte.
std::optional<std::string> column_text(sqlite3_stmt* st, int col) {
    if (sqlite3_column_type(st, col) == SQLITE_NULL) return std::nullopt;
    const auto* t = reinterpret_cast<const char*>(sqlite3_column_text(st, col));
    return std::string(t ? t : "", t ? static_cast<size_t>(sqlite3_column_bytes(st, col)) : 0);
}

// Splits the list at semicolons and compares each name with the user's in abbreviated form, so
// that both sides are written alike. Without a UserName setting nobody matches.
bool is_recipient(const std::string& recipients) {
    const std::string* user = setting("UserName");
    if (!user) return false;
    std::string me = abbreviated_name(*user);
    size_t start = 0;
    // Runs one step past the end so that the last name, which has no semicolon after it, is
    // compared too. For "A;BC" the pieces are taken at i = 1 (start 0) and at i = 4 (start 2).
    for (size_t i = 0; i <= recipients.size(); ++i)
        if (i == recipients.size() || recipients[i] == ';') {
            if (same_text(abbreviated_name(std::string_view(recipients).substr(start, i - start)), me))
                return true;
            start = i + 1;
        }
    return false;
}

uint32_t random32() {
    return static_cast<uint32_t>(rt().rng());
}

} // namespace

// The unid must be exactly 16 bytes, because read_row copies that many without looking again. A
// null column counts 0 bytes and fails as well.
bool row_well_formed(sqlite3_stmt* st, int first) {
    return sqlite3_column_bytes(st, first + 1) == 16;
}

// Reads ten columns in a row from first on: class, unid, sequence, sequence time, modified,
// accessed, signer, signing time, seal, items. Times stay packed. When it returns false, out is
// only partly filled and must not be used.
bool read_row(sqlite3_stmt* st, int first, NoteRow& out, BytePool* pool) {
    out.note_class = static_cast<uint16_t>(sqlite3_column_int(st, first));
    if (!row_well_formed(st, first)) return false;
    std::memcpy(out.unid, sqlite3_column_blob(st, first + 1), 16);
    out.seq = static_cast<uint32_t>(sqlite3_column_int64(st, first + 2));
    out.seq_time = static_cast<uint64_t>(sqlite3_column_int64(st, first + 3));
    out.modified = static_cast<uint64_t>(sqlite3_column_int64(st, first + 4));
    out.accessed = static_cast<uint64_t>(sqlite3_column_int64(st, first + 5));
    out.signer = column_text(st, first + 6);
    out.signed_at = static_cast<uint64_t>(sqlite3_column_int64(st, first + 7));
    out.seal = column_text(st, first + 8);
    // The blob's memory belongs to the statement and lasts only until its next step or reset, so
    // the bytes are taken over here. SQLite gives a null pointer for an empty blob, hence the test
    // below.
    const auto* blob = static_cast<const uint8_t*>(sqlite3_column_blob(st, first + 9));
    auto size = static_cast<size_t>(sqlite3_column_bytes(st, first + 9));
    if (pool)
        out.items = pool->copy(blob, size);
    else
        out.items = Bytes::own(blob ? std::vector<uint8_t>(blob, blob + size) : std::vector<uint8_t>());
    return true;
}

// Builds a note from a row kept with the snapshot if there is one, and otherwise from the
// database. out is set only on success. The access time is the stored one; nrt_note_open sets the
// new one itself.
NRT_STATUS load_note(Database& d, NRT_HANDLE db_handle, NRT_NOTEID id, std::unique_ptr<Note>& out) {
    d.check_snapshot();
    NoteRow fetched;
    const NoteRow* row = nullptr;
    if (d.snapshot) row = d.kept_row(id);
    if (row) d.prefetch_after(*row);
    if (!row) {
        sqlite3_stmt* st = d.stmt(kNoteRead);
        sqlite3_bind_int64(st, 1, id);
        int rc = sqlite3_step(st);
        // The row is read before the reset ends access to its columns, and the errors are sorted
        // out after it, so that every outcome leaves the statement reset.
        bool ok = rc == SQLITE_ROW && read_row(st, 0, fetched);
        sqlite3_reset(st);
        if (rc == SQLITE_DONE) return NRT_ERR_INVALID_NOTEID;
        if (rc != SQLITE_ROW) return sqlite_status(rc);
        if (!ok) return NRT_ERR_NOT_A_DATABASE;
        row = &fetched;
    }
    auto n = std::make_unique<Note>();
    n->db = db_handle;
    n->id = id;
    n->note_class = row->note_class;
    std::memcpy(&n->orig.file, row->unid, 8);
    std::memcpy(&n->orig.created, row->unid + 8, 8);
    n->orig.sequence = row->seq;
    n->orig.sequence_time = td_unpack(row->seq_time);
    n->modified = td_unpack(row->modified);
    n->accessed = td_unpack(row->accessed);
    // An unsigned row leaves the signer empty, which is what the rest of the code takes as not
    // signed.
    if (row->signer) {
        n->signer = *row->signer;
        n->signed_at = td_unpack(row->signed_at);
    }
    n->seal = row->seal;
    // Checked here, so that parsing it later cannot fail; a kept row was checked by the build that
    // kept it, and its bytes never change.
    if (row == &fetched &&
        !walk_items(row->items.data(), row->items.len,
                    [](std::string_view, uint16_t, const uint8_t*, uint32_t) { return true; }))
        return NRT_ERR_NOT_A_DATABASE;
    n->stored = row->items;
    // The items stay in their encoded form for now; parse_items turns them into a list later.
    n->parsed = false;
    out = std::move(n);
    return NRT_OK;
}

// Turns the encoded bytes into the item list. It ignores the result of walk_items and reads the
// count without a length check, so it relies on stored having passed the walk in load_note.
void Note::parse_items() {
    // Built aside, so a failed allocation leaves the note as it was.
    std::vector<Item> list;
    // The count only sizes the list; the walk decides which items go in.
    list.reserve(rd16(stored.data()));
    // Counted in a local, so that next_serial moves on only once the whole list is built.
    uint32_t serial = next_serial;
    walk_items(stored.data(), stored.len,
               [&](std::string_view name, uint16_t flags, const uint8_t* v, uint32_t vlen) {
                   Item& it = list.emplace_back();
                   it.serial = serial++;
                   it.name = std::string(name);
                   it.flags = flags;
                   it.value = stored.sub(v, vlen);
                   return true;
               });
    // All items are built by now, so the note is switched over in one go. stored is let go only
    // after the walk and the sub calls that read from it.
    items_ = std::move(list);
    next_serial = serial;
    stored = Bytes{};
    found_value = nullptr;
    parsed = true;
}

} // namespace nrt

using namespace nrt;

extern "C" {

// ---- Notes ----

NRT_STATUS nrt_note_open(NRT_HANDLE db, NRT_NOTEID id, uint16_t flags, NRT_HANDLE* out) {
    (void)flags;
    return api("note_open", [&]() -> NRT_STATUS {
        Database* d = database(db);
        if (!d) return NRT_ERR_INVALID_HANDLE;
        if (!out) return NRT_ERR_INVALID_ARGUMENT;
        *out = 0;
        // The handle was already set to 0, so a caller sees no stale value after this or a later
        // failure.
        if (!valid_id(id)) return NRT_ERR_INVALID_NOTEID;
        std::unique_ptr<Note> n;
        if (NRT_STATUS s = load_note(*d, db, id, n)) return s;
        // Changed in the open note only. It reaches the database if the note is later saved, since
        // row_of takes it along.
        n->accessed = now();
        NRT_HANDLE h = rt().handles.add(std::move(n));
        if (!h) return NRT_ERR_OUT_OF_MEMORY;
        *out = h;
        return NRT_OK;
    });
}

NRT_STATUS nrt_note_close(NRT_HANDLE note) {
    return api("note_close", [&]() -> NRT_STATUS {
        if (!note_of(note)) return NRT_ERR_INVALID_HANDLE;
        release(note);
        return NRT_OK;
    });
}

// Makes the note in memory only and writes no row. nrt_note_update inserts it on the first save
// and gives it its id.
NRT_STATUS nrt_note_create(NRT_HANDLE db, NRT_HANDLE* out) {
    return api("note_create", [&]() -> NRT_STATUS {
        if (!database(db)) return NRT_ERR_INVALID_HANDLE;
        if (!out) return NRT_ERR_INVALID_ARGUMENT;
        *out = 0;
        auto n = std::make_unique<Note>();
        n->db = db;
        NRT_TIMEDATE t = now();
        // Two random halves fill the 8 file bytes, which together with the creation time make up
        // the unid.
        n->orig.file[0] = random32();
        n->orig.file[1] = random32();
        n->orig.created = t;
        // Saving adds one, so the first stored version has sequence 1.
        n->orig.sequence = 0;
        n->orig.sequence_time = t;
        n->modified = t;
        n->accessed = t;
        NRT_HANDLE h = rt().handles.add(std::move(n));
        if (!h) return NRT_ERR_OUT_OF_MEMORY;
        *out = h;
        return NRT_OK;
    });
}

NRT_STATUS nrt_note_delete(NRT_HANDLE db, NRT_NOTEID id, uint16_t update_flags) {
    (void)update_flags;
    return api("note_delete", [&]() -> NRT_STATUS {
        Database* d = database(db);
        if (!d) return NRT_ERR_INVALID_HANDLE;
        if (!valid_id(id)) return NRT_ERR_INVALID_NOTEID;
        // Ended before the delete, because load_note may take rows from an open snapshot and would
        // go on finding this note there.
        d->end_snapshot();
        sqlite3_stmt* st = d->stmt(kNoteDelete);
        sqlite3_bind_int64(st, 1, id);
        int rc = sqlite3_step(st);
        sqlite3_reset(st);
        if (rc != SQLITE_DONE) return sqlite_status(rc);
        // Deleting an id that has no row also ends with SQLITE_DONE; the change count tells the
        // two apart. wrote() is called only when a row really went.
        if (sqlite3_changes(d->db) != 1) return NRT_ERR_INVALID_NOTEID;
        d->wrote();
        return NRT_OK;
    });
}

// Saves the note as a new version. The row is prepared first and the open note is changed only
// after the transaction succeeds, so a failed save leaves its id, sequence and pending seal as
// they were and can be tried again.
NRT_STATUS nrt_note_update(NRT_HANDLE note, uint16_t update_flags) {
    (void)update_flags;
    return api("note_update", [&]() -> NRT_STATUS {
        Note* n = note_of(note);
        if (!n) return NRT_ERR_INVALID_HANDLE;
        Database* d = database(n->db);
        if (!d) return NRT_ERR_INVALID_HANDLE;
        NRT_TIMEDATE t = now();
        Row r = row_of(*n);
        // check_unchanged compares the stored number with the old one, and this is the number the
        // next writer will be measured against.
        r.seq = n->orig.sequence + 1;
        r.seq_time = t;
        r.modified = t;
        // A local copy, because write_row fills it in before the commit. If the transaction then
        // fails, the note must not carry the id of a row that was never kept.
        NRT_NOTEID id = n->id;
        NRT_STATUS s = transaction(*d, [&]() -> NRT_STATUS {
            // A note with id 0 has no stored version that could have changed.
            if (id)
                if (NRT_STATUS c = check_unchanged(*d, id, n->orig.sequence)) return c;
            if (NRT_STATUS w = write_row(*d, &id, r)) return w;
            // Lets tests fail an update after the row was written, before it commits.
            if (!rt().faults.empty())
                if (NRT_STATUS f = take_fault("note_update_commit")) return f;
            return NRT_OK;
        });
        if (s != NRT_OK) return s;
        n->id = id;
        n->orig.sequence = r.seq;
        n->orig.sequence_time = t;
        n->modified = t;
        // The new seal is now the stored one; r.seal already has an empty list turned into none.
        // Clearing decrypted makes nrt_note_decrypt necessary again under the new recipients.
        if (n->pending_seal) {
            n->seal = r.seal;
            n->pending_seal.reset();
            n->decrypted = false;
        }
        objects_note_updated(note);
        return NRT_OK;
    });
}

// Copies the raw bytes of one header member. The caller must supply a buffer of that member's
// size, as no length is passed; memcpy means it need not be aligned.
NRT_STATUS nrt_note_header_get(NRT_HANDLE note, uint16_t member, void* out) {
    return api("note_header_get", [&]() -> NRT_STATUS {
        Note* n = note_of(note);
        if (!n) return NRT_ERR_INVALID_HANDLE;
        if (!out) return NRT_ERR_INVALID_ARGUMENT;
        switch (member) {
        case NRT_HEADER_NOTEID:
            std::memcpy(out, &n->id, sizeof n->id);
            return NRT_OK;
        case NRT_HEADER_ORIGINATOR:
            std::memcpy(out, &n->orig, sizeof n->orig);
            return NRT_OK;
        case NRT_HEADER_CLASS:
            std::memcpy(out, &n->note_class, sizeof n->note_class);
            return NRT_OK;
        case NRT_HEADER_MODIFIED:
            std::memcpy(out, &n->modified, sizeof n->modified);
            return NRT_OK;
        case NRT_HEADER_ACCESSED:
            std::memcpy(out, &n->accessed, sizeof n->accessed);
            return NRT_OK;
        default:
            return NRT_ERR_INVALID_ARGUMENT;
        }
    });
}

// Only the class can be set from outside; the other members are refused. The change stays in the
// open note until nrt_note_update.
NRT_STATUS nrt_note_header_set(NRT_HANDLE note, uint16_t member, const void* value) {
    return api("note_header_set", [&]() -> NRT_STATUS {
        Note* n = note_of(note);
        if (!n) return NRT_ERR_INVALID_HANDLE;
        if (!value || member != NRT_HEADER_CLASS) return NRT_ERR_INVALID_ARGUMENT;
        uint16_t cls;
        // In the test below, cls & (cls - 1) clears the lowest set bit, so anything left means
        // more than one: 4 & 3 is 0, but 6 & 5 is 4 and is refused.
        std::memcpy(&cls, value, sizeof cls);
        // One class bit, as every stored note has.
        if (cls == 0 || (cls & NRT_NOTE_CLASS_DEFAULT) || (cls & (cls - 1))) return NRT_ERR_INVALID_ARGUMENT;
        n->note_class = cls;
        return NRT_OK;
    });
}

NRT_STATUS nrt_note_originator_by_id(NRT_HANDLE db, NRT_NOTEID id, NRT_ORIGINATOR* out,
                                     NRT_TIMEDATE* modified, uint16_t* note_class) {
    return api("note_originator_by_id", [&]() -> NRT_STATUS {
        Database* d = database(db);
        if (!d) return NRT_ERR_INVALID_HANDLE;
        if (!out) return NRT_ERR_INVALID_ARGUMENT;
        if (!valid_id(id)) return NRT_ERR_INVALID_NOTEID;
        // Reads the header columns alone, without building a Note or touching the items. The order
        // is class, unid, sequence, sequence time, modified.
        sqlite3_stmt* st = d->stmt(kNoteHeader);
        sqlite3_bind_int64(st, 1, id);
        int rc = sqlite3_step(st);
        if (rc != SQLITE_ROW) {
            sqlite3_reset(st);
            return rc == SQLITE_DONE ? NRT_STATUS{NRT_ERR_INVALID_NOTEID} : sqlite_status(rc);
        }
        NRT_STATUS s = NRT_OK;
        if (sqlite3_column_bytes(st, 1) != 16) {
            s = NRT_ERR_NOT_A_DATABASE;
        } else {
            // Only a well-formed row gets this far, so on any failure the caller's outputs stay
            // untouched.
            NRT_ORIGINATOR o{};
            const auto* u = static_cast<const uint8_t*>(sqlite3_column_blob(st, 1));
            std::memcpy(&o.file, u, 8);
            std::memcpy(&o.created, u + 8, 8);
            o.sequence = static_cast<uint32_t>(sqlite3_column_int64(st, 2));
            o.sequence_time = column_td(st, 3);
            *out = o;
            if (modified) *modified = column_td(st, 4);
            if (note_class) *note_class = static_cast<uint16_t>(sqlite3_column_int(st, 0));
        }
        sqlite3_reset(st);
        return s;
    });
}

NRT_STATUS nrt_note_copy(NRT_HANDLE src_db, const NRT_TIMEDATE* src_db_id,
                         const NRT_REPLICA_INFO* src_replica, NRT_NOTEID src_id, NRT_HANDLE dst_db,
                         const NRT_TIMEDATE* dst_db_id, const NRT_REPLICA_INFO* dst_replica,
                         NRT_NOTEID* out_new_id, uint16_t flags) {
    (void)flags;
    // Between replicas the copy keeps its unid and replaces the note that already has it, if any.
    // Between other databases it gets a new unid and is always inserted. Signer, seal, sequence
    // and times come along from the source.
    return api("note_copy", [&]() -> NRT_STATUS {
        Database* s = database(src_db);
        Database* t = database(dst_db);
        if (!s || !t) return NRT_ERR_INVALID_HANDLE;
        if (out_new_id) *out_new_id = 0;
        if (!valid_id(src_id)) return NRT_ERR_INVALID_NOTEID;
        // The ids the caller read must be those of the databases it names.
        int64_t s_rep = 0, t_rep = 0, s_id = 0, t_id = 0;
        if (NRT_STATUS e = meta_get(*s, "replica_id", nullptr, &s_rep)) return e;
        if (NRT_STATUS e = meta_get(*t, "replica_id", nullptr, &t_rep)) return e;
        if (NRT_STATUS e = meta_get(*s, "db_id", nullptr, &s_id)) return e;
        if (NRT_STATUS e = meta_get(*t, "db_id", nullptr, &t_id)) return e;
        // Joins the two 32-bit halves with id[1] on top, to match the stored 64-bit number: id[0]
        // = 5 and id[1] = 1 give 0x100000005.
        auto rep = [](const NRT_REPLICA_INFO* r) {
            return (static_cast<uint64_t>(r->id[1]) << 32) | r->id[0];
        };
        if ((src_replica && rep(src_replica) != static_cast<uint64_t>(s_rep)) ||
            (dst_replica && rep(dst_replica) != static_cast<uint64_t>(t_rep)) ||
            (src_db_id && td_pack(*src_db_id) != static_cast<uint64_t>(s_id)) ||
            (dst_db_id && td_pack(*dst_db_id) != static_cast<uint64_t>(t_id)))
            return NRT_ERR_INVALID_ARGUMENT;
        std::unique_ptr<Note> n;
        if (NRT_STATUS e = load_note(*s, src_db, src_id, n)) return e;
        bool same_replica = s_rep == t_rep;
        if (!same_replica) {
            // Only the random half changes; the creation time in the other half stays the
            // source's.
            n->orig.file[0] = random32();
            n->orig.file[1] = random32();
        }
        NRT_NOTEID id = 0;
        Row r;
        // The objects and the row are written in one transaction on the target, so that neither is
        // stored without the other. Objects go first, because row_of encodes the item values and
        // must see them as carry_object leaves them.
        NRT_STATUS st = transaction(*t, [&]() -> NRT_STATUS {
            for (Item& it : n->items())
                if (NRT_STATUS e = carry_object(*s, *t, it.value)) return e;
            r = row_of(*n);
            if (same_replica) {
                sqlite3_stmt* q = t->stmt(kNoteByUnid);
                sqlite3_bind_blob(q, 1, r.unid, 16, nullptr);
                int rc = sqlite3_step(q);
                // Passes the found row's number on to id, which makes write_row update that note.
                // If no row matches, id stays 0 and the note is inserted.
                bool damaged = rc == SQLITE_ROW && !stored_id(sqlite3_column_int64(q, 0), id);
                sqlite3_reset(q);
                if (damaged) return NRT_ERR_NOT_A_DATABASE;
                if (rc != SQLITE_ROW && rc != SQLITE_DONE) return sqlite_status(rc);
            }
            return write_row(*t, &id, r);
        });
        if (st != NRT_OK) return st;
        if (out_new_id) *out_new_id = id;
        return NRT_OK;
    });
}

NRT_STATUS nrt_note_sign(NRT_HANDLE note) {
    return api("note_sign", [&]() -> NRT_STATUS {
        Note* n = note_of(note);
        if (!n) return NRT_ERR_INVALID_HANDLE;
        const std::string* user = setting("UserName");
        // An empty name has to be refused, since an empty signer means the note is unsigned.
        if (!user || user->empty()) return NRT_ERR_BAD_SETTINGS;
        n->signer = canonical_name(*user);
        n->signed_at = now();
        return NRT_OK;
    });
}

// Either output may be null. A seal set but not yet saved does not count here, and a sealed note
// stops being reported as such once nrt_note_decrypt has succeeded.
NRT_STATUS nrt_note_sig_flags(NRT_HANDLE note, NRT_BOOL* is_signed, NRT_BOOL* is_sealed) {
    return api("note_sig_flags", [&]() -> NRT_STATUS {
        Note* n = note_of(note);
        if (!n) return NRT_ERR_INVALID_HANDLE;
        if (is_signed) *is_signed = n->signer.empty() ? 0 : 1;
        if (is_sealed) *is_sealed = n->seal && !n->decrypted ? 1 : 0;
        return NRT_OK;
    });
}

// Checks the user against the recipients and sets a flag in the open note; the items and the
// stored row are not changed. A second call finds the flag set and returns NRT_ERR_NOT_SEALED.
NRT_STATUS nrt_note_decrypt(NRT_HANDLE note, uint16_t flags, void* reserved) {
    (void)flags;
    (void)reserved;
    return api("note_decrypt", [&]() -> NRT_STATUS {
        Note* n = note_of(note);
        if (!n) return NRT_ERR_INVALID_HANDLE;
        if (!n->seal || n->decrypted) return NRT_ERR_NOT_SEALED;
        if (!is_recipient(*n->seal)) return NRT_ERR_NOT_RECIPIENT;
        n->decrypted = true;
        return NRT_OK;
    });
}

// Keeps the semicolon-separated list aside until nrt_note_update writes it, and until then the old
// seal still applies. A list that is empty after trimming removes the seal on that save.
NRT_STATUS nrt_note_set_sealed(NRT_HANDLE note, const char* recipients) {
    return api("note_set_sealed", [&]() -> NRT_STATUS {
        Note* n = note_of(note);
        if (!n) return NRT_ERR_INVALID_HANDLE;
        if (!recipients) return NRT_ERR_INVALID_ARGUMENT;
        n->pending_seal = trim(recipients);
        return NRT_OK;
    });
}

} // extern "C"
