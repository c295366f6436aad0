// Collections: the rows of a view, built in one pass over the documents.
#include "internal.h"

#include <algorithm>
#include <map>

namespace nrt {

namespace {

struct Span {
    uint32_t off = 0;
    uint32_t len = 0; // 0: no value
};

struct ViewDef {
    std::vector<std::string> forms;
    std::vector<std::string> columns;
    std::vector<int> sort; // per column: 0 unsorted, 1 ascending, -1 descending
    bool categorised = false;
};

struct RowRef {
    NRT_NOTEID id;
    uint32_t index; // document index, or category index for category rows
};

struct Collection : Object {
    static constexpr Kind kKind = Kind::Collection;
    Collection() : Object(kKind) {}
    bool uses_database(NRT_HANDLE h) const override { return h == view_db || h == data_db; }

    NRT_HANDLE view_db = 0;
    NRT_HANDLE data_db = 0;
    NRT_NOTEID view_id = 0;
    ViewDef def;
    std::vector<uint8_t> arena; // column values (type included) and category texts
    std::vector<Span> values;   // documents x columns
    std::vector<Span> categories;
    std::vector<NRT_NOTEID> doc_ids;
    std::vector<RowRef> rows;

    const Span* doc_values(uint32_t doc) {
        return values.data() + static_cast<size_t>(doc) * def.columns.size();
    }
};

Collection* collection(NRT_HANDLE h) {
    return rt().handles.get<Collection>(h);
}

bool summary_type(uint16_t t) {
    return t == NRT_TYPE_TEXT || t == NRT_TYPE_TEXT_LIST || t == NRT_TYPE_NUMBER ||
           t == NRT_TYPE_NUMBER_RANGE || t == NRT_TYPE_TIME || t == NRT_TYPE_TIME_RANGE ||
           t == NRT_TYPE_ERROR;
}

std::vector<std::string> entries_of(const Item* it) {
    std::vector<std::string> out;
    if (!it) return out;
    size_t n = value_entry_count(it->value.data(), it->value.len);
    for (size_t i = 0; i < n; ++i)
        out.push_back(value_entry_text(it->value.data(), it->value.len, i));
    return out;
}

const Item* view_item(const Note& n, std::string_view name) {
    for (const Item& it : n.items)
        if (same_text(it.name, name)) return &it;
    return nullptr;
}

NRT_STATUS read_view(Database& d, NRT_HANDLE db, NRT_NOTEID id, ViewDef& def) {
    std::unique_ptr<Note> n;
    if (NRT_STATUS s = load_note(d, db, id, n)) return s;
    if (n->note_class != NRT_NOTE_CLASS_VIEW) return NRT_ERR_WRONG_NOTE_CLASS;
    def = ViewDef{};
    for (std::string& f : entries_of(view_item(*n, NRT_VIEW_ITEM_FORMS)))
        if (!trim(f).empty()) def.forms.push_back(trim(f));
    def.columns = entries_of(view_item(*n, NRT_VIEW_ITEM_COLUMNS));
    std::vector<std::string> sort = entries_of(view_item(*n, NRT_VIEW_ITEM_SORT));
    def.sort.assign(def.columns.size(), 0);
    for (size_t i = 0; i < def.columns.size() && i < sort.size(); ++i) {
        std::string s = fold(trim(sort[i]));
        size_t comma = s.find(',');
        std::string dir = trim(s.substr(0, comma));
        bool cat = comma != std::string::npos && trim(s.substr(comma + 1)) == "category";
        def.sort[i] = dir == "asc" ? 1 : dir == "desc" ? -1 : 0;
        if (i == 0 && cat) {
            def.categorised = true;
            if (def.sort[0] == 0) def.sort[0] = 1;
        }
    }
    return NRT_OK;
}

// A sort key of a value's first entry: missing < numbers < time/dates < texts.
struct Key {
    int rank = 0;
    double num = 0;
    uint64_t td = 0;
    std::string text;
};

Key key_of(const uint8_t* v, uint32_t len) {
    Key k;
    if (len < 2) return k;
    uint16_t type = rd16(v);
    const uint8_t* d = v + 2;
    size_t n = len - 2;
    if (!value_well_formed(type, d, n)) return k;
    switch (type) {
    case NRT_TYPE_NUMBER:
        k.rank = 1;
        std::memcpy(&k.num, d, 8);
        break;
    case NRT_TYPE_NUMBER_RANGE:
        if (rd16(d)) k.rank = 1, std::memcpy(&k.num, d + 4, 8);
        break;
    case NRT_TYPE_TIME:
    case NRT_TYPE_TIME_RANGE: {
        const uint8_t* p = type == NRT_TYPE_TIME ? d : (rd16(d) ? d + 4 : nullptr);
        if (p) {
            NRT_TIMEDATE td;
            std::memcpy(&td, p, 8);
            k.rank = 2;
            k.td = td_pack(td);
        }
        break;
    }
    case NRT_TYPE_TEXT:
    case NRT_TYPE_TEXT_LIST:
        if (value_entry_count(v, len)) {
            k.rank = 3;
            k.text = fold(value_entry_text(v, len, 0));
        }
        break;
    default:
        break;
    }
    return k;
}

int compare(const Key& a, const Key& b) {
    if (a.rank != b.rank) return a.rank < b.rank ? -1 : 1;
    switch (a.rank) {
    case 1:
        return a.num < b.num ? -1 : a.num > b.num ? 1 : 0;
    case 2:
        return a.td < b.td ? -1 : a.td > b.td ? 1 : 0;
    case 3:
        return a.text.compare(b.text) < 0 ? -1 : a.text == b.text ? 0 : 1;
    default:
        return 0;
    }
}

uint32_t add_value(std::vector<uint8_t>& arena, const uint8_t* v, size_t n) {
    auto off = static_cast<uint32_t>(arena.size());
    arena.insert(arena.end(), v, v + n);
    return off;
}

NRT_STATUS build(Collection& c) {
    Database* vd = rt().handles.get<Database>(c.view_db);
    Database* dd = rt().handles.get<Database>(c.data_db);
    if (!vd || !dd) return NRT_ERR_INVALID_HANDLE;
    ViewDef def;
    if (NRT_STATUS s = read_view(*vd, c.view_db, c.view_id, def)) return s;

    const size_t ncols = def.columns.size();
    std::vector<uint8_t> arena;
    std::vector<Span> values;
    std::vector<NRT_NOTEID> ids;
    std::vector<std::pair<const uint8_t*, uint32_t>> found(ncols);
    sqlite3_stmt* st = dd->stmt(kDocScan);
    sqlite3_bind_int(st, 1, NRT_NOTE_CLASS_DOCUMENT);
    int rc;
    bool damaged = false;
    while ((rc = sqlite3_step(st)) == SQLITE_ROW) {
        const auto* blob = static_cast<const uint8_t*>(sqlite3_column_blob(st, 1));
        auto size = static_cast<size_t>(sqlite3_column_bytes(st, 1));
        std::fill(found.begin(), found.end(), std::pair<const uint8_t*, uint32_t>{nullptr, 0});
        bool form_seen = false, selected = def.forms.empty();
        bool ok =
            walk_items(blob, size, [&](std::string_view name, uint16_t, const uint8_t* v, uint32_t len) {
                if (!form_seen && same_text(name, "Form")) {
                    form_seen = true;
                    if (!selected) {
                        size_t n = value_entry_count(v, len);
                        for (size_t i = 0; i < n && !selected; ++i) {
                            std::string f = value_entry_text(v, len, i);
                            for (const std::string& want : def.forms)
                                selected = selected || same_text(f, want);
                        }
                    }
                }
                for (size_t i = 0; i < ncols; ++i)
                    if (!found[i].first && same_text(name, def.columns[i])) found[i] = {v, len};
                return true;
            });
        if (!ok) {
            damaged = true;
            break;
        }
        if (!selected) continue;
        ids.push_back(static_cast<NRT_NOTEID>(sqlite3_column_int64(st, 0)));
        for (size_t i = 0; i < ncols; ++i) {
            Span sp;
            if (found[i].first && summary_type(rd16(found[i].first)) && found[i].second <= kMaxValue) {
                sp.len = found[i].second;
                sp.off = add_value(arena, found[i].first, sp.len);
            }
            values.push_back(sp);
        }
    }
    sqlite3_reset(st);
    if (damaged) return NRT_ERR_NOT_A_DATABASE;
    if (rc != SQLITE_DONE) return sqlite_status(rc);

    const size_t ndocs = ids.size();
    auto value_at = [&](size_t doc, size_t col) { return values[doc * ncols + col]; };
    // Sort keys of the sorted columns (a categorised first column sorts by its category instead).
    std::vector<size_t> sort_cols;
    for (size_t i = def.categorised ? 1 : 0; i < ncols; ++i)
        if (def.sort[i]) sort_cols.push_back(i);
    std::vector<Key> keys(ndocs * sort_cols.size());
    for (size_t d = 0; d < ndocs; ++d)
        for (size_t k = 0; k < sort_cols.size(); ++k) {
            Span sp = value_at(d, sort_cols[k]);
            keys[d * sort_cols.size() + k] = key_of(arena.data() + sp.off, sp.len);
        }
    auto doc_less = [&](uint32_t a, uint32_t b) {
        for (size_t k = 0; k < sort_cols.size(); ++k) {
            int r = compare(keys[a * sort_cols.size() + k], keys[b * sort_cols.size() + k]);
            if (r) return def.sort[sort_cols[k]] > 0 ? r < 0 : r > 0;
        }
        return ids[a] < ids[b];
    };
    std::vector<uint32_t> order(ndocs);
    for (uint32_t i = 0; i < ndocs; ++i)
        order[i] = i;
    std::stable_sort(order.begin(), order.end(), doc_less);

    std::vector<RowRef> rows;
    std::vector<Span> categories;
    if (!def.categorised) {
        rows.reserve(ndocs);
        for (uint32_t d : order)
            rows.push_back({ids[d], d});
    } else {
        // A document appears under each of its categories; one without the item under "". A category
        // is shown as written in its document with the lowest note id.
        std::map<std::string, std::pair<std::string, std::vector<uint32_t>>> groups;
        for (int pass = 0; pass < 2; ++pass) {
            for (size_t k = 0; k < ndocs; ++k) {
                uint32_t d = pass == 0 ? static_cast<uint32_t>(k) : order[k];
                Span sp = value_at(d, 0);
                const uint8_t* v = arena.data() + sp.off;
                size_t n = sp.len ? value_entry_count(v, sp.len) : 0;
                std::vector<std::string> seen;
                for (size_t i = 0; i < std::max<size_t>(n, 1); ++i) {
                    std::string text = n ? value_entry_text(v, sp.len, i) : std::string();
                    std::string key = fold(text);
                    if (std::find(seen.begin(), seen.end(), key) != seen.end()) continue;
                    seen.push_back(key);
                    auto [it, fresh] = groups.try_emplace(key);
                    if (pass == 0 && fresh) it->second.first = text;
                    if (pass == 1) it->second.second.push_back(d);
                }
            }
        }
        std::vector<const std::pair<std::string, std::vector<uint32_t>>*> list;
        for (const auto& kv : groups)
            list.push_back(&kv.second);
        if (def.sort[0] < 0) std::reverse(list.begin(), list.end());
        uint32_t n = 0;
        for (const auto* g : list) {
            std::vector<uint8_t> v;
            put16(v, NRT_TYPE_TEXT);
            put_bytes(v, g->first.data(), std::min<size_t>(g->first.size(), kMaxValue - 2));
            categories.push_back({add_value(arena, v.data(), v.size()), static_cast<uint32_t>(v.size())});
            rows.push_back({NRT_NOTEID_CATEGORY | ++n, static_cast<uint32_t>(categories.size() - 1)});
            for (uint32_t d : g->second)
                rows.push_back({ids[d], d});
        }
    }
    c.def = std::move(def);
    c.arena = std::move(arena);
    c.values = std::move(values);
    c.categories = std::move(categories);
    c.doc_ids = std::move(ids);
    c.rows = std::move(rows);
    return NRT_OK;
}

// The values of a row's summary: 16-bit lengths, and a table that stays below 64 KB (values that
// would not fit are given as "no value").
void row_spans(Collection& c, const RowRef& r, std::vector<Span>& out) {
    out.clear();
    if (r.id & NRT_NOTEID_CATEGORY) {
        out.push_back(c.categories[r.index]);
    } else {
        const Span* v = c.doc_values(r.index);
        out.assign(v, v + c.def.columns.size());
    }
    size_t total = 4 + 2 * out.size();
    for (Span& s : out) {
        if (total + s.len > kMaxValue) s.len = 0;
        total += s.len;
    }
}

} // namespace

} // namespace nrt

using namespace nrt;

extern "C" {

NRT_STATUS nrt_collection_open(NRT_HANDLE view_db, NRT_HANDLE data_db, NRT_NOTEID view_id, uint16_t flags,
                               NRT_HANDLE unread_list, NRT_HANDLE* out, void* reserved) {
    (void)flags;
    (void)unread_list;
    (void)reserved;
    return api("collection_open", [&]() -> NRT_STATUS {
        if (!rt().handles.get<Database>(view_db) || !rt().handles.get<Database>(data_db))
            return NRT_ERR_INVALID_HANDLE;
        if (!out) return NRT_ERR_INVALID_ARGUMENT;
        *out = 0;
        if (view_id == 0 || (view_id & NRT_NOTEID_CATEGORY)) return NRT_ERR_INVALID_NOTEID;
        auto c = std::make_unique<Collection>();
        c->view_db = view_db;
        c->data_db = data_db;
        c->view_id = view_id;
        if (NRT_STATUS s = build(*c)) return s;
        NRT_HANDLE h = rt().handles.add(std::move(c));
        if (!h) return NRT_ERR_OUT_OF_MEMORY;
        *out = h;
        return NRT_OK;
    });
}

NRT_STATUS nrt_collection_close(NRT_HANDLE coll) {
    return api("collection_close", [&]() -> NRT_STATUS {
        if (!collection(coll)) return NRT_ERR_INVALID_HANDLE;
        release(coll);
        return NRT_OK;
    });
}

NRT_STATUS nrt_collection_update(NRT_HANDLE coll) {
    return api("collection_update", [&]() -> NRT_STATUS {
        Collection* c = collection(coll);
        if (!c) return NRT_ERR_INVALID_HANDLE;
        return build(*c); // on failure the previous rows stay
    });
}

NRT_STATUS nrt_collection_find(NRT_HANDLE coll, const char* key, uint16_t find_flags,
                               NRT_COLLECTION_POSITION* out_pos, uint32_t* out_matches) {
    (void)find_flags;
    return api("collection_find", [&]() -> NRT_STATUS {
        Collection* c = collection(coll);
        if (!c) return NRT_ERR_INVALID_HANDLE;
        if (!key || !out_pos) return NRT_ERR_INVALID_ARGUMENT;
        if (out_matches) *out_matches = 0;
        size_t col = c->def.columns.size();
        for (size_t i = 0; i < c->def.columns.size(); ++i)
            if (c->def.sort[i]) {
                col = i;
                break;
            }
        if (col == c->def.columns.size()) return NRT_ERR_KEY_NOT_FOUND;
        uint32_t first = 0, matches = 0;
        for (size_t r = 0; r < c->rows.size(); ++r) {
            const RowRef& row = c->rows[r];
            if (row.id & NRT_NOTEID_CATEGORY) continue;
            Span sp = c->doc_values(row.index)[col];
            if (!sp.len) continue;
            const uint8_t* v = c->arena.data() + sp.off;
            size_t n = value_entry_count(v, sp.len);
            for (size_t i = 0; i < n; ++i)
                if (same_text(value_entry_text(v, sp.len, i), key)) {
                    if (!matches) first = static_cast<uint32_t>(r + 1);
                    ++matches;
                    break;
                }
        }
        if (!matches) return NRT_ERR_KEY_NOT_FOUND;
        *out_pos = NRT_COLLECTION_POSITION{};
        out_pos->tumbler[0] = first;
        if (out_matches) *out_matches = matches;
        return NRT_OK;
    });
}

NRT_STATUS nrt_collection_read(NRT_HANDLE coll, NRT_COLLECTION_POSITION* pos, uint16_t skip_navigator,
                               uint32_t skip_count, uint16_t return_navigator, uint32_t count,
                               uint32_t return_mask, NRT_HANDLE* out_buffer, uint32_t* out_length,
                               uint32_t* out_skipped, uint32_t* out_read, uint16_t* out_signal) {
    (void)skip_navigator;
    (void)return_navigator;
    return api("collection_read", [&]() -> NRT_STATUS {
        Collection* c = collection(coll);
        if (!c) return NRT_ERR_INVALID_HANDLE;
        if (!out_buffer || !(return_mask & (NRT_READ_NOTEID | NRT_READ_SUMMARY)))
            return NRT_ERR_INVALID_ARGUMENT;
        *out_buffer = 0;
        if (out_length) *out_length = 0;
        if (out_skipped) *out_skipped = 0;
        if (out_read) *out_read = 0;
        if (out_signal) *out_signal = 0;
        size_t total = c->rows.size();
        size_t start = pos && pos->tumbler[0] ? pos->tumbler[0] - 1 : 0;
        size_t skipped = std::min<size_t>(skip_count, total > start ? total - start : 0);
        start += skipped;
        size_t n = start < total ? std::min<size_t>(count, total - start) : 0;
        if (out_skipped) *out_skipped = static_cast<uint32_t>(skipped);
        if (n == 0) return NRT_OK;
        std::vector<uint8_t> buf;
        if (return_mask & NRT_READ_SUMMARY) {
            std::vector<Span> spans;
            size_t size = 0;
            for (size_t r = start; r < start + n; ++r) {
                row_spans(*c, c->rows[r], spans);
                size += 8 + 2 * spans.size();
                for (const Span& s : spans)
                    size += s.len;
            }
            if (size > 0xFFFFFFF0u) return NRT_ERR_VALUE_TOO_LARGE;
            buf.reserve(size);
            for (size_t r = start; r < start + n; ++r) {
                const RowRef& row = c->rows[r];
                row_spans(*c, row, spans);
                size_t table = 4 + 2 * spans.size();
                for (const Span& s : spans)
                    table += s.len;
                put32(buf, row.id);
                put16(buf, static_cast<uint16_t>(table));
                put16(buf, static_cast<uint16_t>(spans.size()));
                for (const Span& s : spans)
                    put16(buf, static_cast<uint16_t>(s.len));
                for (const Span& s : spans)
                    put_bytes(buf, c->arena.data() + s.off, s.len);
            }
        } else {
            buf.resize(4 * n);
            for (size_t r = 0; r < n; ++r)
                std::memcpy(buf.data() + 4 * r, &c->rows[start + r].id, 4);
        }
        auto m = std::make_unique<MemBlock>();
        auto length = static_cast<uint32_t>(buf.size());
        m->own_size = length;
        m->own = std::move(buf);
        NRT_HANDLE h = rt().handles.add(std::move(m));
        if (!h) return NRT_ERR_OUT_OF_MEMORY;
        *out_buffer = h;
        if (out_length) *out_length = length;
        if (out_read) *out_read = static_cast<uint32_t>(n);
        if (pos) {
            *pos = NRT_COLLECTION_POSITION{};
            pos->tumbler[0] = static_cast<uint32_t>(start + n);
        }
        return NRT_OK;
    });
}

} // extern "C"
