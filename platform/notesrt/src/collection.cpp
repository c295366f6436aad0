// Collections: the rows of a view, built in one pass over the documents.
#include "internal.h"

#include <algorithm>
#include <cmath>
#include <map>

namespace nrt {

namespace {

struct Span {
    const uint8_t* data = nullptr; // into a kept document row or a category value
    uint32_t len = 0;              // 0: no value
};
// Filled at once by a view build, as its sort keys are: in blocks touched ahead.
using SpanArray = std::vector<Span, hugeblocks::Allocator<Span>>;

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
    void on_release(NRT_HANDLE self) override {
        Database* d = rt().handles.get<Database>(data_db);
        if (!d) return;
        if (d->snapshot_owner == self) d->end_snapshot();
        d->keep_spare_blocks(blocks);
    }

    NRT_HANDLE view_db = 0;
    NRT_HANDLE data_db = 0;
    NRT_NOTEID view_id = 0;
    ViewDef def;
    std::vector<MappedBlock> blocks; // the documents' items
    std::vector<std::vector<uint8_t>> category_values;
    SpanArray values; // documents x columns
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

const Item* view_item(Note& n, std::string_view name) {
    for (const Item& it : n.items())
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

// Sort keys of one column's values, by their first entry: missing < numbers < time/dates < texts.
// Texts compare by their folded bytes; the first sixteen of them, big-endian in `head`, settle most
// comparisons without touching the text.
class ColumnKeys {
  public:
    void reserve(size_t n) { keys_.reserve(n); }
    void add(const uint8_t* v, uint32_t len); // the next document's value; nullptr for none
    int compare(uint32_t a, uint32_t b) const {
        const Key& x = keys_[a];
        const Key& y = keys_[b];
        if (x.rank != y.rank) return x.rank < y.rank ? -1 : 1;
        switch (x.rank) {
        case kNumber:
            return x.num < y.num ? -1 : x.num > y.num ? 1 : 0;
        case kTime:
            return x.head[0] < y.head[0] ? -1 : x.head[0] > y.head[0] ? 1 : 0;
        case kText:
            if (x.head[0] != y.head[0]) return x.head[0] < y.head[0] ? -1 : 1;
            if (x.head[1] != y.head[1]) return x.head[1] < y.head[1] ? -1 : 1;
            if (x.len <= kHeadBytes && y.len <= kHeadBytes) return x.len < y.len ? -1 : x.len > y.len ? 1 : 0;
            {
                int c = text(x).compare(text(y));
                return c < 0 ? -1 : c > 0 ? 1 : 0;
            }
        default:
            return 0;
        }
    }

  private:
    // NaN is no number to order by; it sorts after the numbers, all NaNs equal.
    enum Rank : uint8_t { kMissing, kNumber, kNaN, kTime, kText };
    static constexpr uint32_t kHeadBytes = 16;
    struct Key {
        Rank rank = kMissing;
        double num = 0;
        std::array<uint64_t, 2> head{}; // time/date packed, or the first sixteen folded text bytes
        uint32_t off = 0, len = 0;
    };
    std::string_view text(const Key& k) const { return std::string_view(folded_).substr(k.off, k.len); }
    void add_text(const uint8_t* p, size_t n);

    std::vector<Key, hugeblocks::Allocator<Key>> keys_;
    std::string folded_; // every text key, one after the other
};

void ColumnKeys::add_text(const uint8_t* p, size_t n) {
    Key& k = keys_.back();
    k.rank = kText;
    k.off = static_cast<uint32_t>(folded_.size());
    fold_append(std::string_view(reinterpret_cast<const char*>(p), n), folded_);
    k.len = static_cast<uint32_t>(folded_.size() - k.off);
    for (uint32_t i = 0; i < kHeadBytes; ++i)
        k.head[i / 8] = k.head[i / 8] << 8 | (i < k.len ? static_cast<uint8_t>(folded_[k.off + i]) : 0);
}

void ColumnKeys::add(const uint8_t* v, uint32_t len) {
    keys_.emplace_back();
    if (len < 2) return;
    uint16_t type = rd16(v);
    const uint8_t* d = v + 2;
    size_t n = len - 2;
    if (!value_well_formed(type, d, n)) return;
    Key& k = keys_.back();
    switch (type) {
    case NRT_TYPE_NUMBER:
    case NRT_TYPE_NUMBER_RANGE: {
        const uint8_t* p = type == NRT_TYPE_NUMBER ? d : (rd16(d) ? d + 4 : nullptr);
        if (p) {
            std::memcpy(&k.num, p, 8);
            k.rank = std::isnan(k.num) ? kNaN : kNumber;
        }
        break;
    }
    case NRT_TYPE_TIME:
    case NRT_TYPE_TIME_RANGE: {
        const uint8_t* p = type == NRT_TYPE_TIME ? d : (rd16(d) ? d + 4 : nullptr);
        if (p) {
            NRT_TIMEDATE td;
            std::memcpy(&td, p, 8);
            k.rank = kTime;
            k.head[0] = td_pack(td);
        }
        break;
    }
    case NRT_TYPE_TEXT:
        add_text(d, n);
        break;
    case NRT_TYPE_TEXT_LIST:
        if (rd16(d)) add_text(d + 2 + 2u * rd16(d), rd16(d + 2));
        break;
    default:
        break;
    }
}

// The document scan of a build: a small page cache and read-ahead while it runs, and the statement
// reset however the build ends, so that the next build starts a scan of its own.
struct Scan {
    Scan(Database& db, sqlite3_stmt* s) : d(db), st(s) {
        d.scan_cache(true);
        read_ahead(d.db, true);
    }
    ~Scan() {
        sqlite3_reset(st);
        read_ahead(d.db, false);
        d.scan_cache(false);
    }
    Scan(const Scan&) = delete;
    Scan& operator=(const Scan&) = delete;
    Database& d;
    sqlite3_stmt* st;
};

// A build that does not succeed, by a status or an exception, leaves no snapshot behind.
struct SnapshotUnlessDone {
    explicit SnapshotUnlessDone(Database& db) : d(&db) {}
    ~SnapshotUnlessDone() {
        if (d) d->end_snapshot();
    }
    SnapshotUnlessDone(const SnapshotUnlessDone&) = delete;
    SnapshotUnlessDone& operator=(const SnapshotUnlessDone&) = delete;
    void done() { d = nullptr; }
    Database* d;
};

// Rows kept for note opens during a snapshot stop growing past this.
constexpr size_t kMaxKeptBytes = size_t{512} << 20;
// Reserved for at most this many documents up front; past it the lists grow as they go.
constexpr size_t kMaxExpectedRows = size_t{1} << 18;

// One build of a view's rows, in steps: scan the documents (selection, column values, sort keys and
// the rows kept for note opens), sort them, lay out the rows (with categories), link the kept rows in
// view order, and hand the result to the collection.
class ViewBuild {
  public:
    ViewBuild(Database& data, ViewDef def)
        : dd_(data), def_(std::move(def)), ncols_(def_.columns.size()), pool_(&data.spare_blocks),
          column_pool_(&data.spare_blocks) {}
    NRT_STATUS scan();
    void sort();
    void lay_out_rows();
    void link_kept_rows();
    void finish(Collection& c);

  private:
    enum class Seen { Skipped, Selected, Damaged };
    void prepare_keys();
    void reserve();
    Seen find_values(const uint8_t* blob, uint32_t size);
    bool add_document(sqlite3_stmt* st);
    void keep_row(sqlite3_stmt* st, NRT_NOTEID id);
    void plain_rows();
    void category_rows();

    Database& dd_;
    ViewDef def_;
    const size_t ncols_;
    BytePool pool_;            // kept rows
    BytePool column_pool_;     // column values
    SpanArray values_; // documents x columns
    std::vector<NRT_NOTEID> ids_;
    std::vector<Span> found_; // the current document's column values, in SQLite's copy
    std::vector<size_t> sort_cols_;
    std::vector<ColumnKeys> keys_;
    // Where each kept row's items lie, to tell the row before it in the view (see Database::NextRow).
    std::vector<Database::NextRow> kept_items_;
    size_t kept_ = 0;
    std::vector<uint32_t> order_;
    std::vector<RowRef> rows_;
    std::vector<Span> categories_;
    std::vector<std::vector<uint8_t>> category_values_;
};

// Sorted columns (a categorised first column sorts by its category instead). Their keys are made while
// the row is at hand: later they would each cost a trip to memory.
void ViewBuild::prepare_keys() {
    found_.assign(ncols_, Span{});
    for (size_t i = def_.categorised ? 1 : 0; i < ncols_; ++i)
        if (def_.sort[i]) {
            sort_cols_.push_back(i);
            keys_.emplace_back();
        }
}

// Ids are never reused, so the highest bounds the number of documents; reserving for it saves copying
// the rows over and over as they grow (pages reserved but never written cost nothing).
void ViewBuild::reserve() {
    sqlite3_stmt* max_id = dd_.stmt(kMaxId);
    size_t expected =
        sqlite3_step(max_id) == SQLITE_ROW ? static_cast<size_t>(sqlite3_column_int64(max_id, 0)) : 0;
    sqlite3_reset(max_id);
    expected = std::min(expected, kMaxExpectedRows);
    ids_.reserve(expected);
    values_.reserve(expected * ncols_);
    for (ColumnKeys& k : keys_)
        k.reserve(expected);
    if (dd_.snapshot) {
        dd_.row_ids.reserve(expected);
        dd_.rows.reserve(expected);
        kept_items_.reserve(expected);
    }
}

// Selection and column values are found in SQLite's own copy of the items; only selected rows are kept.
ViewBuild::Seen ViewBuild::find_values(const uint8_t* blob, uint32_t size) {
    std::fill(found_.begin(), found_.end(), Span{});
    bool form_seen = false, selected = def_.forms.empty();
    bool ok = walk_items(blob, size, [&](std::string_view name, uint16_t, const uint8_t* v, uint32_t len) {
        if (!form_seen && same_text(name, "Form")) {
            form_seen = true;
            size_t n = selected ? 0 : value_entry_count(v, len);
            char tmp[40];
            for (size_t i = 0; i < n && !selected; ++i) {
                std::string_view f = value_entry_view(v, len, i, tmp);
                for (const std::string& want : def_.forms)
                    selected = selected || same_text(f, want);
            }
        }
        for (size_t i = 0; i < ncols_; ++i)
            if (!found_[i].data && same_text(name, def_.columns[i])) found_[i] = {v, len};
        return true;
    });
    if (!ok) return Seen::Damaged;
    return selected ? Seen::Selected : Seen::Skipped;
}

// Takes a selected document's column values and sort keys, and keeps its row; false when the row is
// damaged.
bool ViewBuild::add_document(sqlite3_stmt* st) {
    NRT_NOTEID id = 0;
    if (!row_well_formed(st, 1) || !stored_id(sqlite3_column_int64(st, 0), id)) return false;
    ids_.push_back(id);
    for (size_t i = 0; i < ncols_; ++i) {
        Span& sp = found_[i];
        if (!sp.data || !summary_type(rd16(sp.data)) || sp.len > kMaxValue) sp = Span{};
    }
    for (size_t k = 0; k < sort_cols_.size(); ++k)
        keys_[k].add(found_[sort_cols_[k]].data, found_[sort_cols_[k]].len);
    // Column values lie side by side, so that reading them in view order does not wait for one row
    // after another.
    for (size_t i = 0; i < ncols_; ++i) {
        Span sp = found_[i];
        if (sp.data) sp.data = column_pool_.put(sp.data, sp.len);
        values_.push_back(sp);
    }
    // Without a snapshot nothing reads kept rows.
    if (dd_.snapshot && kept_ < kMaxKeptBytes) keep_row(st, id);
    return true;
}

void ViewBuild::keep_row(sqlite3_stmt* st, NRT_NOTEID id) {
    NoteRow& row = dd_.rows.emplace_back();
    read_row(st, 1, row, &pool_);
    kept_ += row.items.len;
    kept_items_.push_back({static_cast<uint32_t>(dd_.rows.size() - 1),
                           std::min(row.items.len, Database::kPrefetchBytes), row.items.data()});
    dd_.row_ids.push_back(id); // last: an id always has its row
}

NRT_STATUS ViewBuild::scan() {
    prepare_keys();
    reserve();
    sqlite3_stmt* st = dd_.stmt(kDocScan);
    sqlite3_bind_int(st, 1, NRT_NOTE_CLASS_DOCUMENT);
    Scan scan(dd_, st);
    int rc;
    while ((rc = sqlite3_step(st)) == SQLITE_ROW) {
        const auto* blob = static_cast<const uint8_t*>(sqlite3_column_blob(st, 10));
        auto size = static_cast<uint32_t>(sqlite3_column_bytes(st, 10));
        Seen seen = find_values(blob, size);
        if (seen == Seen::Damaged) return NRT_ERR_NOT_A_DATABASE;
        if (seen == Seen::Selected && !add_document(st)) return NRT_ERR_NOT_A_DATABASE;
    }
    return rc == SQLITE_DONE ? NRT_STATUS{NRT_OK} : sqlite_status(rc);
}

// By the sorted columns, then note ids.
void ViewBuild::sort() {
    order_.resize(ids_.size());
    for (uint32_t i = 0; i < order_.size(); ++i)
        order_[i] = i;
    if (keys_.empty()) return;
    std::sort(order_.begin(), order_.end(), [&](uint32_t a, uint32_t b) {
        for (size_t k = 0; k < keys_.size(); ++k)
            if (int cmp = keys_[k].compare(a, b)) return cmp * def_.sort[sort_cols_[k]] < 0;
        return a < b; // documents were scanned in note-id order
    });
}

void ViewBuild::lay_out_rows() {
    if (def_.categorised)
        category_rows();
    else
        plain_rows();
}

void ViewBuild::plain_rows() {
    rows_.reserve(order_.size());
    for (uint32_t d : order_)
        rows_.push_back({ids_[d], d});
}

// A document appears under each of its categories; one without the item under "". A category is shown
// as written in its document with the lowest note id.
void ViewBuild::category_rows() {
    const size_t ndocs = ids_.size();
    std::map<std::string, std::pair<std::string, std::vector<uint32_t>>> groups;
    for (int pass = 0; pass < 2; ++pass) {
        for (size_t k = 0; k < ndocs; ++k) {
            uint32_t d = pass == 0 ? static_cast<uint32_t>(k) : order_[k];
            Span sp = values_[d * ncols_];
            size_t n = sp.len ? value_entry_count(sp.data, sp.len) : 0;
            std::vector<std::string> seen;
            for (size_t i = 0; i < std::max<size_t>(n, 1); ++i) {
                std::string text = n ? value_entry_text(sp.data, sp.len, i) : std::string();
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
    if (def_.sort[0] < 0) std::reverse(list.begin(), list.end());
    uint32_t n = 0;
    for (const auto* g : list) {
        std::vector<uint8_t> v;
        put16(v, NRT_TYPE_TEXT);
        put_bytes(v, g->first.data(), std::min<size_t>(g->first.size(), kMaxValue - 2));
        category_values_.push_back(std::move(v));
        const std::vector<uint8_t>& stored = category_values_.back();
        categories_.push_back({stored.data(), static_cast<uint32_t>(stored.size())});
        rows_.push_back({NRT_NOTEID_CATEGORY | ++n, static_cast<uint32_t>(categories_.size() - 1)});
        for (uint32_t d : g->second)
            rows_.push_back({ids_[d], d});
    }
}

// The kept rows are the first documents scanned, so a document's index is its kept row's.
void ViewBuild::link_kept_rows() {
    dd_.next_in_view.assign(dd_.rows.size(), Database::NextRow{});
    uint32_t prev = Database::kNoRow;
    for (const RowRef& r : rows_) {
        if ((r.id & NRT_NOTEID_CATEGORY) || r.index >= dd_.rows.size()) continue;
        if (prev != Database::kNoRow) dd_.next_in_view[prev] = kept_items_[r.index];
        prev = r.index;
    }
}

void ViewBuild::finish(Collection& c) {
    c.def = std::move(def_);
    dd_.keep_spare_blocks(c.blocks); // a rebuild's earlier rows
    c.blocks = pool_.take_blocks();
    for (MappedBlock& b : column_pool_.take_blocks())
        c.blocks.push_back(std::move(b));
    c.category_values = std::move(category_values_);
    c.values = std::move(values_);
    c.categories = std::move(categories_);
    c.doc_ids = std::move(ids_);
    c.rows = std::move(rows_);
}

NRT_STATUS build(Collection& c, NRT_HANDLE self) {
    Database* vd = rt().handles.get<Database>(c.view_db);
    Database* dd = rt().handles.get<Database>(c.data_db);
    if (!vd || !dd) return NRT_ERR_INVALID_HANDLE;
    if (NRT_STATUS s = dd->start_snapshot(self)) return s;
    SnapshotUnlessDone snapshot(*dd);
    ViewDef def;
    if (NRT_STATUS s = read_view(*vd, c.view_db, c.view_id, def)) return s;
    ViewBuild b(*dd, std::move(def));
    if (NRT_STATUS s = b.scan()) return s;
    b.sort();
    b.lay_out_rows();
    b.link_kept_rows();
    b.finish(c);
    snapshot.done();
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
        if (NRT_STATUS s = build(*c, 0)) return s;
        NRT_HANDLE h = rt().handles.add(std::move(c));
        Database* dd = rt().handles.get<Database>(data_db);
        if (!h) {
            dd->end_snapshot();
            return NRT_ERR_OUT_OF_MEMORY;
        }
        if (dd->snapshot && dd->snapshot_owner == 0) dd->snapshot_owner = h;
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
        return build(*c, coll); // on failure the previous rows stay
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
            const uint8_t* v = sp.data;
            size_t n = value_entry_count(v, sp.len);
            char tmp[40];
            for (size_t i = 0; i < n; ++i)
                if (same_text(value_entry_view(v, sp.len, i, tmp), key)) {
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
                    put_bytes(buf, s.data, s.len);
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
