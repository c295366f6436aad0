// Notes, items and the value formats.
#include "families.h"
#include "internal.h"

#include <algorithm>

namespace nrt {

namespace {

Database* database(NRT_HANDLE h) {
    return rt().handles.get<Database>(h);
}
Note* note_of(NRT_HANDLE h) {
    return rt().handles.get<Note>(h);
}

bool valid_id(NRT_NOTEID id) {
    return id != 0 && !(id & NRT_NOTEID_CATEGORY);
}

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

// One entry of a list value (text, number or time/date lists) as text; false past the end.
bool list_entry_text(uint16_t type, const uint8_t* d, size_t n, size_t index, TextOut& out) {
    char tmp[40];
    switch (type) {
    case NRT_TYPE_TEXT:
        if (index != 0) return false;
        out.add(reinterpret_cast<const char*>(d), n);
        return true;
    case NRT_TYPE_TEXT_LIST: {
        uint16_t count = rd16(d);
        if (index >= count) return false;
        size_t off = 2 + 2u * count;
        for (size_t i = 0; i < index; ++i)
            off += rd16(d + 2 + 2 * i);
        out.add(reinterpret_cast<const char*>(d + off), rd16(d + 2 + 2 * index));
        return true;
    }
    case NRT_TYPE_NUMBER:
    case NRT_TYPE_NUMBER_RANGE: {
        const uint8_t* p = d;
        if (type == NRT_TYPE_NUMBER_RANGE) {
            if (index >= rd16(d)) return false;
            p = d + 4 + 8 * index;
        } else if (index != 0) {
            return false;
        }
        double v;
        std::memcpy(&v, p, 8);
        int k = format_number(v, tmp);
        if (k > 0) out.add(tmp, static_cast<size_t>(k));
        return true;
    }
    case NRT_TYPE_TIME:
    case NRT_TYPE_TIME_RANGE: {
        const uint8_t* p = d;
        if (type == NRT_TYPE_TIME_RANGE) {
            if (index >= rd16(d)) return false;
            p = d + 4 + 8 * index;
        } else if (index != 0) {
            return false;
        }
        NRT_TIMEDATE td;
        std::memcpy(&td, p, 8);
        int k = format_timedate(td, tmp);
        if (k > 0) out.add(tmp, static_cast<size_t>(k));
        return true;
    }
    default:
        return false;
    }
}

size_t list_count(uint16_t type, const uint8_t* d) {
    switch (type) {
    case NRT_TYPE_TEXT_LIST:
    case NRT_TYPE_NUMBER_RANGE:
    case NRT_TYPE_TIME_RANGE:
        return rd16(d);
    case NRT_TYPE_TEXT:
    case NRT_TYPE_NUMBER:
    case NRT_TYPE_TIME:
        return 1;
    default:
        return 0;
    }
}

std::vector<uint8_t> typed(uint16_t type, const void* data, size_t n) {
    std::vector<uint8_t> v;
    v.reserve(2 + n);
    put16(v, type);
    put_bytes(v, data, n);
    return v;
}

Item* find_item(Note& n, std::string_view name) {
    for (Item& it : n.items())
        if (same_text(it.name, name)) return &it;
    return nullptr;
}

// The value (type included) of the first item of that name, found without parsing the note.
bool find_value(Note& n, std::string_view name, const uint8_t*& value, uint32_t& len) {
    if (n.parsed) {
        Item* it = find_item(n, name);
        if (!it) return false;
        value = it->value.data();
        len = it->value.len;
        return true;
    }
    bool found = false;
    walk_items(n.stored.data(), n.stored.len,
               [&](std::string_view item, uint16_t, const uint8_t* v, uint32_t vlen) {
                   if (!same_text(item, name)) return true;
                   value = v;
                   len = vlen;
                   found = true;
                   return false;
               });
    return found;
}

Item* item_by_serial(Note& n, uint32_t serial) {
    for (Item& it : n.items())
        if (it.serial == serial) return &it;
    return nullptr;
}

void drop_item_handles(Item& it) {
    release(it.item_handle);
    release(it.value_handle);
    it.item_handle = it.value_handle = 0;
}

NRT_STATUS item_handles(NRT_HANDLE note_h, Item& it, NRT_HANDLE* item, NRT_HANDLE* value_block) {
    if (item) {
        if (!it.item_handle) {
            auto r = std::make_unique<ItemRef>();
            r->note = note_h;
            r->serial = it.serial;
            it.item_handle = rt().handles.add(std::move(r));
            if (!it.item_handle) return NRT_ERR_OUT_OF_MEMORY;
        }
        *item = it.item_handle;
    }
    if (value_block) {
        if (!it.value_handle) {
            auto m = std::make_unique<MemBlock>();
            m->owner_note = note_h;
            m->view = it.value;
            it.value_handle = rt().handles.add(std::move(m));
            if (!it.value_handle) return NRT_ERR_OUT_OF_MEMORY;
        }
        *value_block = it.value_handle;
    }
    return NRT_OK;
}

bool valid_name(const char* name, size_t len) {
    return name && len > 0 && len <= 0xFFFF && !std::memchr(name, 0, len);
}

// Replaces every item of the name with one item, where the first of them stood.
NRT_STATUS replace_items(Note& n, std::string_view name, uint16_t flags, std::vector<uint8_t> value) {
    if (value.size() > kMaxValue) return NRT_ERR_VALUE_TOO_LARGE;
    Item fresh;
    fresh.serial = n.next_serial++;
    fresh.name = std::string(name);
    fresh.flags = flags;
    fresh.value = Bytes::own(std::move(value));
    std::vector<Item>& items = n.items();
    size_t pos = items.size();
    for (size_t i = 0; i < items.size();) {
        if (same_text(items[i].name, name)) {
            if (pos == items.size()) pos = i;
            drop_item_handles(items[i]);
            items.erase(items.begin() + static_cast<std::ptrdiff_t>(i));
        } else {
            ++i;
        }
    }
    if (pos >= items.size() && items.size() >= 0xFFFF) return NRT_ERR_VALUE_TOO_LARGE;
    items.insert(items.begin() + static_cast<std::ptrdiff_t>(std::min(pos, items.size())), std::move(fresh));
    return NRT_OK;
}

size_t text_len(const char* text, uint16_t len) {
    return len == 0xFFFF ? std::strlen(text) : len;
}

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

Row row_of(Note& n) {
    Row r;
    r.note_class = n.note_class;
    std::memcpy(r.unid, &n.orig.file, 8);
    std::memcpy(r.unid + 8, &n.orig.created, 8);
    r.seq = n.orig.sequence;
    r.seq_time = n.orig.sequence_time;
    r.modified = n.modified;
    r.accessed = n.accessed;
    for (const Item& it : n.items())
        if (same_text(it.name, NRT_VIEW_ITEM_TITLE)) {
            r.title = value_text(it.value.data(), it.value.len);
            break;
        }
    r.signer = n.signer;
    r.signed_at = n.signed_at;
    r.seal = n.pending_seal ? n.pending_seal : n.seal;
    if (r.seal && r.seal->empty()) r.seal.reset();
    r.items = encode_items(n);
    return r;
}

// Writes a row: id 0 inserts (the id comes back in *id), else updates that note.
NRT_STATUS write_row(Database& d, NRT_NOTEID* id, const Row& r) {
    sqlite3_stmt* st = d.stmt(*id ? kNoteUpdate : kNoteInsert);
    if (*id)
        sqlite3_bind_int64(st, 1, *id);
    else
        sqlite3_bind_null(st, 1);
    sqlite3_bind_int(st, 2, r.note_class);
    sqlite3_bind_blob(st, 3, r.unid, 16, nullptr);
    sqlite3_bind_int64(st, 4, r.seq);
    sqlite3_bind_int64(st, 5, static_cast<int64_t>(td_pack(r.seq_time)));
    sqlite3_bind_int64(st, 6, static_cast<int64_t>(td_pack(r.modified)));
    sqlite3_bind_int64(st, 7, static_cast<int64_t>(td_pack(r.accessed)));
    if (r.title)
        sqlite3_bind_text(st, 8, r.title->data(), static_cast<int>(r.title->size()), nullptr);
    else
        sqlite3_bind_null(st, 8);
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
    sqlite3_reset(st);
    sqlite3_clear_bindings(st);
    if (rc != SQLITE_DONE) return sqlite_status(rc);
    if (*id) return sqlite3_changes(d.db) == 1 ? NRT_OK : NRT_ERR_INVALID_NOTEID;
    sqlite3_int64 rowid = sqlite3_last_insert_rowid(d.db);
    if (rowid <= 0 || rowid >= static_cast<sqlite3_int64>(NRT_NOTEID_CATEGORY))
        return NRT_ERR_VALUE_TOO_LARGE;
    *id = static_cast<NRT_NOTEID>(rowid);
    return NRT_OK;
}

NRT_TIMEDATE column_td(sqlite3_stmt* st, int col) {
    return td_unpack(static_cast<uint64_t>(sqlite3_column_int64(st, col)));
}

std::optional<std::string> column_text(sqlite3_stmt* st, int col) {
    if (sqlite3_column_type(st, col) == SQLITE_NULL) return std::nullopt;
    const auto* t = reinterpret_cast<const char*>(sqlite3_column_text(st, col));
    return std::string(t ? t : "", t ? static_cast<size_t>(sqlite3_column_bytes(st, col)) : 0);
}

bool is_recipient(const std::string& recipients) {
    const std::string* user = setting("UserName");
    if (!user) return false;
    std::string me = abbreviated_name(*user);
    size_t start = 0;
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

NRT_STATUS typed_write(NRT_HANDLE note, const char* name, uint16_t type, const void* data, size_t n) {
    Note* nt = note_of(note);
    if (!nt) return NRT_ERR_INVALID_HANDLE;
    if (!name || !valid_name(name, std::strlen(name))) return NRT_ERR_INVALID_ARGUMENT;
    if (n + 2 > kMaxValue) return NRT_ERR_VALUE_TOO_LARGE;
    return replace_items(*nt, name, NRT_ITEM_SUMMARY, typed(type, data, n));
}

} // namespace

bool text_list_entries(const uint8_t* d, size_t n, std::vector<std::string_view>& out) {
    out.clear();
    if (n < 2) return false;
    uint16_t count = rd16(d);
    if (n < 2 + 2u * count) return false;
    size_t off = 2 + 2u * count;
    for (uint16_t i = 0; i < count; ++i) {
        uint16_t len = rd16(d + 2 + 2 * i);
        if (n - off < len) return false;
        out.emplace_back(reinterpret_cast<const char*>(d + off), len);
        off += len;
    }
    return off == n;
}

bool value_well_formed(uint16_t type, const uint8_t* d, size_t n) {
    switch (type) {
    case NRT_TYPE_ERROR:
        return n == 2;
    case NRT_TYPE_NOTEREF_LIST:
        return n >= 2 && n == 2 + 16u * rd16(d);
    case NRT_TYPE_NUMBER:
    case NRT_TYPE_TIME:
        return n == 8;
    case NRT_TYPE_NUMBER_RANGE:
    case NRT_TYPE_TIME_RANGE: // a pair of numbers or of time/dates: 16 bytes either way
        return n >= 4 && n == 4 + 8u * rd16(d) + 16u * rd16(d + 2);
    case NRT_TYPE_TEXT_LIST: {
        if (n < 2) return false;
        uint16_t count = rd16(d);
        if (n < 2 + 2u * count) return false;
        size_t sum = 2 + 2u * count;
        for (uint16_t i = 0; i < count; ++i)
            sum += rd16(d + 2 + 2 * i);
        return sum == n;
    }
    default:
        return true;
    }
}

size_t value_text(const uint8_t* v, size_t len, char* buf, size_t cap, size_t* written) {
    TextOut out{buf, buf ? cap : 0};
    if (len >= 2) {
        uint16_t type = rd16(v);
        const uint8_t* d = v + 2;
        size_t n = len - 2;
        if (type == NRT_TYPE_TEXT) {
            out.add(reinterpret_cast<const char*>(d), n);
        } else if (type == NRT_TYPE_TEXT_LIST) {
            // Entries follow each other after the length table: one pass, no index lookups.
            if (value_well_formed(type, d, n)) {
                uint16_t count = rd16(d);
                const auto* text = reinterpret_cast<const char*>(d + 2 + 2u * count);
                for (uint16_t i = 0; i < count; ++i) {
                    if (i) out.add(";", 1);
                    uint16_t k = rd16(d + 2 + 2 * i);
                    out.add(text, k);
                    text += k;
                }
            }
        } else if (value_well_formed(type, d, n)) {
            size_t count = list_count(type, d);
            for (size_t i = 0; i < count; ++i) {
                if (i) out.add(";", 1);
                list_entry_text(type, d, n, i, out);
            }
        }
    }
    if (written) *written = out.written;
    return out.len;
}

size_t value_entry_count(const uint8_t* v, size_t len) {
    if (len < 2 || !value_well_formed(rd16(v), v + 2, len - 2)) return 0;
    return list_count(rd16(v), v + 2);
}

std::string_view value_entry_view(const uint8_t* v, size_t len, size_t index, char (&tmp)[40]) {
    if (len < 2) return {};
    uint16_t type = rd16(v);
    const uint8_t* d = v + 2;
    size_t n = len - 2;
    if (type == NRT_TYPE_TEXT)
        return index == 0 ? std::string_view(reinterpret_cast<const char*>(d), n) : std::string_view();
    if (type == NRT_TYPE_TEXT_LIST) {
        uint16_t count = rd16(d);
        if (index >= count) return {};
        size_t off = 2 + 2u * count;
        for (size_t i = 0; i < index; ++i)
            off += rd16(d + 2 + 2 * i);
        return {reinterpret_cast<const char*>(d + off), rd16(d + 2 + 2 * index)};
    }
    TextOut out{tmp, sizeof tmp};
    list_entry_text(type, d, n, index, out);
    return {tmp, out.written};
}

std::string value_entry_text(const uint8_t* v, size_t len, size_t index) {
    char tmp[40];
    return std::string(value_entry_view(v, len, index, tmp));
}

std::string value_text(const uint8_t* v, size_t len) {
    size_t need = value_text(v, len, nullptr, 0, nullptr);
    std::string s(need, '\0');
    size_t w = 0;
    value_text(v, len, s.data(), s.size(), &w);
    s.resize(w);
    return s;
}

bool read_row(sqlite3_stmt* st, int first, NoteRow& out, BytePool* pool) {
    out.note_class = static_cast<uint16_t>(sqlite3_column_int(st, first));
    if (sqlite3_column_bytes(st, first + 1) != 16) return false;
    std::memcpy(out.unid, sqlite3_column_blob(st, first + 1), 16);
    out.seq = static_cast<uint32_t>(sqlite3_column_int64(st, first + 2));
    out.seq_time = static_cast<uint64_t>(sqlite3_column_int64(st, first + 3));
    out.modified = static_cast<uint64_t>(sqlite3_column_int64(st, first + 4));
    out.accessed = static_cast<uint64_t>(sqlite3_column_int64(st, first + 5));
    out.signer = column_text(st, first + 6);
    out.signed_at = static_cast<uint64_t>(sqlite3_column_int64(st, first + 7));
    out.seal = column_text(st, first + 8);
    const auto* blob = static_cast<const uint8_t*>(sqlite3_column_blob(st, first + 9));
    auto size = static_cast<size_t>(sqlite3_column_bytes(st, first + 9));
    if (pool)
        out.items = pool->copy(blob, size);
    else
        out.items = Bytes::own(blob ? std::vector<uint8_t>(blob, blob + size) : std::vector<uint8_t>());
    return true;
}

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
    if (row->signer) {
        n->signer = *row->signer;
        n->signed_at = td_unpack(row->signed_at);
    }
    n->seal = row->seal;
    // Checked here, so that parsing it later cannot fail.
    if (!walk_items(row->items.data(), row->items.len,
                    [](std::string_view, uint16_t, const uint8_t*, uint32_t) { return true; }))
        return NRT_ERR_NOT_A_DATABASE;
    n->stored = row->items;
    n->parsed = false;
    out = std::move(n);
    return NRT_OK;
}

void Note::parse_items() {
    // Built aside, so a failed allocation leaves the note as it was.
    std::vector<Item> list;
    list.reserve(rd16(stored.data()));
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
    items_ = std::move(list);
    next_serial = serial;
    stored = Bytes{};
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
        if (!valid_id(id)) return NRT_ERR_INVALID_NOTEID;
        std::unique_ptr<Note> n;
        if (NRT_STATUS s = load_note(*d, db, id, n)) return s;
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

NRT_STATUS nrt_note_create(NRT_HANDLE db, NRT_HANDLE* out) {
    return api("note_create", [&]() -> NRT_STATUS {
        if (!database(db)) return NRT_ERR_INVALID_HANDLE;
        if (!out) return NRT_ERR_INVALID_ARGUMENT;
        *out = 0;
        auto n = std::make_unique<Note>();
        n->db = db;
        NRT_TIMEDATE t = now();
        n->orig.file[0] = random32();
        n->orig.file[1] = random32();
        n->orig.created = t;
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
        d->end_snapshot();
        sqlite3_stmt* st = d->stmt(kNoteDelete);
        sqlite3_bind_int64(st, 1, id);
        int rc = sqlite3_step(st);
        sqlite3_reset(st);
        if (rc != SQLITE_DONE) return sqlite_status(rc);
        if (sqlite3_changes(d->db) != 1) return NRT_ERR_INVALID_NOTEID;
        d->wrote();
        return NRT_OK;
    });
}

NRT_STATUS nrt_note_update(NRT_HANDLE note, uint16_t update_flags) {
    (void)update_flags;
    return api("note_update", [&]() -> NRT_STATUS {
        Note* n = note_of(note);
        if (!n) return NRT_ERR_INVALID_HANDLE;
        Database* d = database(n->db);
        if (!d) return NRT_ERR_INVALID_HANDLE;
        NRT_TIMEDATE t = now();
        Row r = row_of(*n);
        r.seq = n->orig.sequence + 1;
        r.seq_time = t;
        r.modified = t;
        NRT_NOTEID id = n->id;
        NRT_STATUS s = transaction(*d, [&]() -> NRT_STATUS {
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
        if (n->pending_seal) {
            n->seal = r.seal;
            n->pending_seal.reset();
            n->decrypted = false;
        }
        objects_note_updated(note);
        return NRT_OK;
    });
}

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

NRT_STATUS nrt_note_header_set(NRT_HANDLE note, uint16_t member, const void* value) {
    return api("note_header_set", [&]() -> NRT_STATUS {
        Note* n = note_of(note);
        if (!n) return NRT_ERR_INVALID_HANDLE;
        if (!value || member != NRT_HEADER_CLASS) return NRT_ERR_INVALID_ARGUMENT;
        uint16_t cls;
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
            n->orig.file[0] = random32();
            n->orig.file[1] = random32();
        }
        Row r = row_of(*n);
        NRT_NOTEID id = 0;
        NRT_STATUS st = transaction(*t, [&]() -> NRT_STATUS {
            if (same_replica) {
                sqlite3_stmt* q = t->stmt(kNoteByUnid);
                sqlite3_bind_blob(q, 1, r.unid, 16, nullptr);
                int rc = sqlite3_step(q);
                if (rc == SQLITE_ROW) id = static_cast<NRT_NOTEID>(sqlite3_column_int64(q, 0));
                sqlite3_reset(q);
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
        if (!user || user->empty()) return NRT_ERR_BAD_SETTINGS;
        n->signer = canonical_name(*user);
        n->signed_at = now();
        return NRT_OK;
    });
}

NRT_STATUS nrt_note_sig_flags(NRT_HANDLE note, NRT_BOOL* is_signed, NRT_BOOL* is_sealed) {
    return api("note_sig_flags", [&]() -> NRT_STATUS {
        Note* n = note_of(note);
        if (!n) return NRT_ERR_INVALID_HANDLE;
        if (is_signed) *is_signed = n->signer.empty() ? 0 : 1;
        if (is_sealed) *is_sealed = n->seal && !n->decrypted ? 1 : 0;
        return NRT_OK;
    });
}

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

NRT_STATUS nrt_note_set_sealed(NRT_HANDLE note, const char* recipients) {
    return api("note_set_sealed", [&]() -> NRT_STATUS {
        Note* n = note_of(note);
        if (!n) return NRT_ERR_INVALID_HANDLE;
        if (!recipients) return NRT_ERR_INVALID_ARGUMENT;
        n->pending_seal = trim(recipients);
        return NRT_OK;
    });
}

// ---- Items ----

NRT_STATUS nrt_item_info(NRT_HANDLE note, const char* name, uint16_t name_len, NRT_HANDLE* item,
                         uint16_t* value_type, NRT_HANDLE* value_block, uint32_t* value_len) {
    return api("item_info", [&]() -> NRT_STATUS {
        Note* n = note_of(note);
        if (!n) return NRT_ERR_INVALID_HANDLE;
        if (!name && name_len) return NRT_ERR_INVALID_ARGUMENT;
        std::string_view want(name ? name : "", name_len);
        if (!item && !value_block) { // no handles wanted: a look at the stored items does
            const uint8_t* v = nullptr;
            uint32_t vlen = 0;
            if (!find_value(*n, want, v, vlen)) return NRT_ERR_ITEM_NOT_FOUND;
            if (value_type) *value_type = rd16(v);
            if (value_len) *value_len = vlen;
            return NRT_OK;
        }
        Item* it = find_item(*n, want);
        if (!it) return NRT_ERR_ITEM_NOT_FOUND;
        if (NRT_STATUS s = item_handles(note, *it, item, value_block)) return s;
        if (value_type) *value_type = it->type();
        if (value_len) *value_len = it->value.len;
        return NRT_OK;
    });
}

NRT_STATUS nrt_item_info_next(NRT_HANDLE note, NRT_HANDLE prev_item, const char* name, uint16_t name_len,
                              NRT_HANDLE* item, uint16_t* value_type, NRT_HANDLE* value_block,
                              uint32_t* value_len) {
    return api("item_info_next", [&]() -> NRT_STATUS {
        Note* n = note_of(note);
        ItemRef* prev = rt().handles.get<ItemRef>(prev_item);
        if (!n || !prev || prev->note != note) return NRT_ERR_INVALID_HANDLE;
        if (!name && name_len) return NRT_ERR_INVALID_ARGUMENT;
        std::string_view want(name ? name : "", name_len);
        std::vector<Item>& items = n->items();
        size_t i = 0;
        while (i < items.size() && items[i].serial != prev->serial)
            ++i;
        if (i == items.size()) return NRT_ERR_INVALID_HANDLE;
        for (++i; i < items.size(); ++i) {
            Item& it = items[i];
            if (!same_text(it.name, want)) continue;
            if (NRT_STATUS s = item_handles(note, it, item, value_block)) return s;
            if (value_type) *value_type = it.type();
            if (value_len) *value_len = it.value.len;
            return NRT_OK;
        }
        return NRT_ERR_ITEM_NOT_FOUND;
    });
}

NRT_STATUS nrt_item_query(NRT_HANDLE item, char* name_buf, uint16_t name_cap, uint16_t* name_len,
                          uint16_t* flags, uint16_t* value_type, NRT_HANDLE* value_block,
                          uint32_t* value_len) {
    return api("item_query", [&]() -> NRT_STATUS {
        ItemRef* r = rt().handles.get<ItemRef>(item);
        Note* n = r ? note_of(r->note) : nullptr;
        Item* it = n ? item_by_serial(*n, r->serial) : nullptr;
        if (!it) return NRT_ERR_INVALID_HANDLE;
        if (NRT_STATUS s = item_handles(r->note, *it, nullptr, value_block)) return s;
        copy_cut(it->name, name_buf, name_cap);
        if (name_len) *name_len = static_cast<uint16_t>(it->name.size());
        if (flags) *flags = it->flags;
        if (value_type) *value_type = it->type();
        if (value_len) *value_len = it->value.len;
        return NRT_OK;
    });
}

NRT_STATUS nrt_item_scan(NRT_HANDLE note, NRT_ITEM_SCAN_CB callback, void* param) {
    return api("item_scan", [&]() -> NRT_STATUS {
        Note* n = note_of(note);
        if (!n) return NRT_ERR_INVALID_HANDLE;
        if (!callback) return NRT_ERR_INVALID_ARGUMENT;
        // A copy: the callback may change or close the note; the values stay alive through Bytes.
        std::vector<Item> items = n->items();
        for (const Item& it : items) {
            if (NRT_STATUS s = callback(param, it.name.data(), static_cast<uint16_t>(it.name.size()),
                                        it.flags, it.type(), it.value.data(), it.value.len))
                return s;
            if (!rt().started || note_of(note) != n) return NRT_ERR_INVALID_HANDLE;
        }
        return NRT_OK;
    });
}

NRT_STATUS nrt_item_append(NRT_HANDLE note, uint16_t flags, const char* name, uint16_t name_len,
                           uint16_t value_type, const void* value, uint32_t value_len) {
    return api("item_append", [&]() -> NRT_STATUS {
        Note* n = note_of(note);
        if (!n) return NRT_ERR_INVALID_HANDLE;
        if (!valid_name(name, name_len) || (!value && value_len)) return NRT_ERR_INVALID_ARGUMENT;
        if (value_len > kMaxValue - 2) return NRT_ERR_VALUE_TOO_LARGE;
        if (!value_well_formed(value_type, static_cast<const uint8_t*>(value), value_len))
            return NRT_ERR_INVALID_ARGUMENT;
        if (n->items().size() >= 0xFFFF) return NRT_ERR_VALUE_TOO_LARGE;
        Item it;
        it.serial = n->next_serial++;
        it.name.assign(name, name_len);
        it.flags = flags;
        it.value = Bytes::own(typed(value_type, value, value_len));
        n->items().push_back(std::move(it));
        return NRT_OK;
    });
}

NRT_STATUS nrt_item_delete(NRT_HANDLE note, const char* name, uint16_t name_len) {
    return api("item_delete", [&]() -> NRT_STATUS {
        Note* n = note_of(note);
        if (!n) return NRT_ERR_INVALID_HANDLE;
        if (!name && name_len) return NRT_ERR_INVALID_ARGUMENT;
        std::string_view want(name ? name : "", name_len);
        std::vector<Item>& items = n->items();
        for (auto it = items.begin(); it != items.end(); ++it)
            if (same_text(it->name, want)) {
                drop_item_handles(*it);
                items.erase(it);
                return NRT_OK;
            }
        return NRT_ERR_ITEM_NOT_FOUND;
    });
}

NRT_STATUS nrt_item_delete_by_block(NRT_HANDLE note, NRT_HANDLE item) {
    return api("item_delete_by_block", [&]() -> NRT_STATUS {
        Note* n = note_of(note);
        ItemRef* r = rt().handles.get<ItemRef>(item);
        if (!n || !r || r->note != note) return NRT_ERR_INVALID_HANDLE;
        std::vector<Item>& items = n->items();
        for (auto it = items.begin(); it != items.end(); ++it)
            if (it->serial == r->serial) {
                drop_item_handles(*it);
                items.erase(it);
                return NRT_OK;
            }
        return NRT_ERR_INVALID_HANDLE;
    });
}

NRT_STATUS nrt_item_copy(NRT_HANDLE dst_note, NRT_HANDLE src_item) {
    return api("item_copy", [&]() -> NRT_STATUS {
        Note* dst = note_of(dst_note);
        ItemRef* r = rt().handles.get<ItemRef>(src_item);
        Note* src = r ? note_of(r->note) : nullptr;
        Item* it = src ? item_by_serial(*src, r->serial) : nullptr;
        if (!dst || !it) return NRT_ERR_INVALID_HANDLE;
        std::string name = it->name;
        uint16_t flags = it->flags;
        std::vector<uint8_t> value(it->value.data(), it->value.data() + it->value.len);
        return replace_items(*dst, name, flags, std::move(value));
    });
}

uint16_t nrt_item_get_text(NRT_HANDLE note, const char* name, char* buf, uint16_t cap, uint32_t* full_len) {
    return api_value("item_get_text", uint16_t{0}, [&]() -> uint16_t {
        if (full_len) *full_len = 0;
        Note* n = note_of(note);
        const uint8_t* v = nullptr;
        uint32_t vlen = 0;
        if (!n || !name || !find_value(*n, name, v, vlen)) return 0;
        size_t written = 0;
        size_t len = value_text(v, vlen, buf, buf ? cap : 0, &written);
        if (full_len) *full_len = static_cast<uint32_t>(len);
        return static_cast<uint16_t>(written);
    });
}

uint16_t nrt_item_get_text_list_count(NRT_HANDLE note, const char* name) {
    return api_value("item_get_text_list_count", uint16_t{0}, [&]() -> uint16_t {
        Note* n = note_of(note);
        const uint8_t* v = nullptr;
        uint32_t vlen = 0;
        if (!n || !name || !find_value(*n, name, v, vlen)) return 0;
        uint16_t type = rd16(v);
        const uint8_t* d = v + 2;
        size_t len = vlen - 2;
        if (type == NRT_TYPE_TEXT_LIST || type == NRT_TYPE_NUMBER_RANGE || type == NRT_TYPE_TIME_RANGE)
            return value_well_formed(type, d, len) ? rd16(d) : 0;
        return 1;
    });
}

NRT_BOOL nrt_item_get_text_list_entry(NRT_HANDLE note, const char* name, uint16_t index, char* buf,
                                      uint16_t cap, uint16_t* out_len) {
    return api_value("item_get_text_list_entry", NRT_BOOL{0}, [&]() -> NRT_BOOL {
        if (out_len) *out_len = 0;
        Note* n = note_of(note);
        if (!n || !name || !buf || cap == 0) return 0;
        buf[0] = '\0';
        const uint8_t* v = nullptr;
        uint32_t vlen = 0;
        if (!find_value(*n, name, v, vlen)) return 0;
        uint16_t type = rd16(v);
        const uint8_t* d = v + 2;
        size_t len = vlen - 2;
        if (!value_well_formed(type, d, len)) return 0;
        TextOut out{buf, static_cast<size_t>(cap) - 1};
        if (!list_entry_text(type, d, len, index, out)) return 0;
        buf[out.written] = '\0';
        if (out_len) *out_len = static_cast<uint16_t>(out.written);
        return 1;
    });
}

namespace {
// The 8-byte value of a single-valued item of one type, or the first entry of its list form.
bool first_eight_bytes(NRT_HANDLE note, const char* name, uint16_t single, uint16_t list, void* out) {
    Note* n = note_of(note);
    const uint8_t* v = nullptr;
    uint32_t vlen = 0;
    if (!n || !name || !out || !find_value(*n, name, v, vlen)) return false;
    uint16_t type = rd16(v);
    const uint8_t* d = v + 2;
    size_t len = vlen - 2;
    if (!value_well_formed(type, d, len)) return false;
    if (type == single) {
        std::memcpy(out, d, 8);
        return true;
    }
    if (type == list && rd16(d) > 0) {
        std::memcpy(out, d + 4, 8);
        return true;
    }
    return false;
}
} // namespace

NRT_BOOL nrt_item_get_time(NRT_HANDLE note, const char* name, NRT_TIMEDATE* out) {
    return api_value("item_get_time", NRT_BOOL{0}, [&]() -> NRT_BOOL {
        return first_eight_bytes(note, name, NRT_TYPE_TIME, NRT_TYPE_TIME_RANGE, out) ? 1 : 0;
    });
}

NRT_BOOL nrt_item_get_number(NRT_HANDLE note, const char* name, double* out) {
    return api_value("item_get_number", NRT_BOOL{0}, [&]() -> NRT_BOOL {
        return first_eight_bytes(note, name, NRT_TYPE_NUMBER, NRT_TYPE_NUMBER_RANGE, out) ? 1 : 0;
    });
}

NRT_STATUS nrt_item_set_text(NRT_HANDLE note, const char* name, const char* text, uint16_t len) {
    return api("item_set_text", [&]() -> NRT_STATUS {
        if (!text && len) return NRT_ERR_INVALID_ARGUMENT;
        size_t n = text ? text_len(text, len) : 0;
        return typed_write(note, name, NRT_TYPE_TEXT, text, n);
    });
}

NRT_STATUS nrt_item_set_time(NRT_HANDLE note, const char* name, const NRT_TIMEDATE* td) {
    return api("item_set_time", [&]() -> NRT_STATUS {
        if (!td) return NRT_ERR_INVALID_ARGUMENT;
        return typed_write(note, name, NRT_TYPE_TIME, td, 8);
    });
}

NRT_STATUS nrt_item_set_number(NRT_HANDLE note, const char* name, const double* value) {
    return api("item_set_number", [&]() -> NRT_STATUS {
        if (!value) return NRT_ERR_INVALID_ARGUMENT;
        return typed_write(note, name, NRT_TYPE_NUMBER, value, 8);
    });
}

NRT_STATUS nrt_item_set_text_list(NRT_HANDLE note, const char* name, const char* text, uint16_t len) {
    return api("item_set_text_list", [&]() -> NRT_STATUS {
        if (!text && len) return NRT_ERR_INVALID_ARGUMENT;
        size_t n = text ? text_len(text, len) : 0;
        if (n + 6 > kMaxValue) return NRT_ERR_VALUE_TOO_LARGE;
        std::vector<uint8_t> v;
        put16(v, 1);
        put16(v, static_cast<uint16_t>(n));
        put_bytes(v, text, n);
        return typed_write(note, name, NRT_TYPE_TEXT_LIST, v.data(), v.size());
    });
}

NRT_STATUS nrt_item_append_text_list(NRT_HANDLE note, const char* name, const char* text, uint16_t len,
                                     NRT_BOOL allow_duplicates) {
    return api("item_append_text_list", [&]() -> NRT_STATUS {
        Note* nt = note_of(note);
        if (!nt) return NRT_ERR_INVALID_HANDLE;
        if (!name || !valid_name(name, std::strlen(name)) || (!text && len)) return NRT_ERR_INVALID_ARGUMENT;
        size_t n = text ? text_len(text, len) : 0;
        std::string_view entry(text ? text : "", n);
        std::vector<std::string_view> entries;
        uint16_t flags = NRT_ITEM_SUMMARY;
        Item* it = find_item(*nt, name);
        Bytes keep; // keeps the entries alive while the item is replaced
        if (it) {
            keep = it->value;
            flags = it->flags;
            uint16_t type = it->type();
            const uint8_t* d = keep.data() + 2;
            if (type == NRT_TYPE_TEXT) {
                entries.emplace_back(reinterpret_cast<const char*>(d), keep.len - 2);
            } else if (type != NRT_TYPE_TEXT_LIST || !text_list_entries(d, keep.len - 2, entries)) {
                return NRT_ERR_INVALID_ARGUMENT;
            }
        }
        if (!allow_duplicates && std::find(entries.begin(), entries.end(), entry) != entries.end())
            return NRT_OK;
        entries.push_back(entry);
        size_t total = 4 + 2 * entries.size();
        for (std::string_view e : entries)
            total += e.size();
        if (entries.size() > 0xFFFF || total > kMaxValue) return NRT_ERR_VALUE_TOO_LARGE;
        std::vector<uint8_t> v;
        v.reserve(total);
        put16(v, NRT_TYPE_TEXT_LIST);
        put16(v, static_cast<uint16_t>(entries.size()));
        for (std::string_view e : entries)
            put16(v, static_cast<uint16_t>(e.size()));
        for (std::string_view e : entries)
            put_bytes(v, e.data(), e.size());
        if (!it) return replace_items(*nt, name, flags, std::move(v));
        // Only this item changes; other items of the name stay as they are.
        drop_item_handles(*it);
        it->value = Bytes::own(std::move(v));
        return NRT_OK;
    });
}

NRT_STATUS nrt_text_list_entry(const void* list, uint16_t index, const char** out, uint16_t* out_len) {
    return api("text_list_entry", [&]() -> NRT_STATUS {
        if (!list || !out) return NRT_ERR_INVALID_ARGUMENT;
        const auto* d = static_cast<const uint8_t*>(list);
        uint16_t count = rd16(d);
        if (index >= count) return NRT_ERR_INVALID_ARGUMENT;
        size_t off = 2 + 2u * count;
        for (uint16_t i = 0; i < index; ++i)
            off += rd16(d + 2 + 2 * i);
        *out = reinterpret_cast<const char*>(d + off);
        if (out_len) *out_len = rd16(d + 2 + 2 * index);
        return NRT_OK;
    });
}

NRT_STATUS nrt_item_set_number_list(NRT_HANDLE note, const char* name, const double* values, uint16_t count) {
    return api("item_set_number_list", [&]() -> NRT_STATUS {
        if (!values && count) return NRT_ERR_INVALID_ARGUMENT;
        std::vector<uint8_t> v;
        put16(v, count);
        put16(v, 0);
        put_bytes(v, values, 8u * count);
        return typed_write(note, name, NRT_TYPE_NUMBER_RANGE, v.data(), v.size());
    });
}

NRT_STATUS nrt_item_set_time_list(NRT_HANDLE note, const char* name, const NRT_TIMEDATE* values,
                                  uint16_t count) {
    return api("item_set_time_list", [&]() -> NRT_STATUS {
        if (!values && count) return NRT_ERR_INVALID_ARGUMENT;
        std::vector<uint8_t> v;
        put16(v, count);
        put16(v, 0);
        put_bytes(v, values, 8u * count);
        return typed_write(note, name, NRT_TYPE_TIME_RANGE, v.data(), v.size());
    });
}

NRT_STATUS nrt_item_set_error(NRT_HANDLE note, const char* name, NRT_STATUS error) {
    return api("item_set_error",
               [&]() -> NRT_STATUS { return typed_write(note, name, NRT_TYPE_ERROR, &error, 2); });
}

} // extern "C"
