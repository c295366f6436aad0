// Rich text: records, their enumeration, the plain-text form, conversion from text, composition.
#include "families.h"

namespace nrt {
namespace {

// Largest rich-text value a composition writes as one item; longer content goes on in further
// items of the same name.
constexpr size_t kItemChunk = 60000;

// The stored length counts the 4 header bytes and the payload but not the pad: a 3-byte payload is
// stored with length 7 and takes 8 bytes. Callers must keep n at 0xFFFB or less, since a larger
// one would wrap in the 16-bit length and mislead walk_records.
void put_record(std::vector<uint8_t>& out, uint16_t sig, const void* payload, size_t n) {
    put16(out, sig);
    put16(out, static_cast<uint16_t>(4 + n));
    put_bytes(out, payload, n);
    if ((4 + n) % 2) out.push_back(0);
}

// Records of one value (without its type), checked; false when damaged.
template <class F> bool walk_records(const uint8_t* p, size_t n, F&& f) {
    size_t pos = 0;
    while (pos < n) {
        if (n - pos < 4) return false;
        uint16_t sig = rd16(p + pos);
        uint16_t len = rd16(p + pos + 2);
        // A length under 4 could keep pos from moving, and one past the end would let f read
        // outside the value.
        if (len < 4 || len > n - pos) return false;
        // f stopping the walk is no damage, so the result is still true.
        if (!f(p + pos, sig, len)) return true;
        pos += len;
        // The length leaves the pad out; a value that ends without its last pad is accepted too.
        if (len % 2 && pos < n) ++pos; // the pad byte
    }
    return true;
}

// Text lines of a text, split at the delimiter, "\n" and NUL; a "\r" before "\n" goes.
std::vector<std::string_view> lines_of(std::string_view text, std::string_view delim) {
    std::vector<std::string_view> out;
    size_t start = 0;
    // The loop also visits i == text.size() to close the last line, so "a\n" gives "a" and an
    // empty line, and an empty text gives one empty line.
    for (size_t i = 0; i <= text.size();) {
        size_t skip = 0;
        if (i == text.size())
            skip = 1;
        else if (!delim.empty() && text.compare(i, delim.size(), delim) == 0)
            skip = delim.size();
        else if (text[i] == '\n' || text[i] == '\0')
            skip = 1;
        if (!skip) {
            ++i;
            continue;
        }
        std::string_view line = text.substr(start, i - start);
        // A delimiter of "\r\n" has already swallowed its "\r" above; this is for breaks found at
        // the "\n" itself.
        if (!line.empty() && line.back() == '\r' && i < text.size() && text[i] == '\n') line.remove_suffix(1);
        out.push_back(line);
        i += skip;
        start = i;
    }
    return out;
}

// Writes a paragraph record ahead of a line and its text after it; an empty line leaves just the
// paragraph record. With first_opens false the first line goes on in the paragraph already open:
// "a\r\nb" becomes text a, paragraph, text b.
void append_paragraphs(std::vector<uint8_t>& out, std::string_view text, std::string_view delim,
                       uint16_t style, bool first_opens) {
    std::vector<std::string_view> lines = lines_of(text, delim);
    for (size_t i = 0; i < lines.size(); ++i) {
        if (i > 0 || first_opens) put_record(out, NRT_SIG_PARAGRAPH, nullptr, 0);
        for (size_t off = 0; off < lines[i].size();) {
            // A record holds at most 64 KB; long lines go on in further text records.
            size_t n = cut_utf8(lines[i].substr(off), 0xFFF0);
            if (n == 0) n = std::min<size_t>(lines[i].size() - off, 0xFFF0);
            std::vector<uint8_t> payload;
            put16(payload, style);
            put_bytes(payload, lines[i].data() + off, n);
            put_record(out, NRT_SIG_TEXT, payload.data(), payload.size());
            off += n;
        }
    }
}

// Appends the plain text of one rich-text value (without type); false when damaged.
bool render(const uint8_t* p, size_t n, std::string& out) {
    return walk_records(p, n, [&](const uint8_t* r, uint16_t sig, uint16_t len) {
        if (sig == NRT_SIG_PARAGRAPH) {
            // The break goes between texts, so the paragraph that opens a value adds no blank line
            // at the top. out may already hold earlier items, and then the break parts them.
            if (!out.empty()) out += '\n';
        } else if (sig == NRT_SIG_TEXT && len >= 6) {
            // Text begins at byte 6, after the header and the style id; a shorter text record is
            // passed over.
            out.append(reinterpret_cast<const char*>(r + 6), len - 6u);
        }
        return true;
    });
}

// Collects records and links in memory; the note is not touched until nrt_compose_close. It keeps
// handles rather than pointers, so a note released meanwhile is noticed by composition(), and
// uses_database lets release() drop it together with its database.
struct Composition : Object {
    static constexpr Kind kKind = kKindComposition;
    Composition() : Object(kKind) {}
    bool uses_database(NRT_HANDLE h) const override { return db == h; }
    NRT_HANDLE note = 0;
    NRT_HANDLE db = 0;
    std::string field;
    std::vector<uint8_t> records;
    std::vector<NRT_LINK_ENTRY> links; // their records carry an index from 0 into this list
    std::vector<size_t> link_at;       // offset of each link's index in records
    // Id 0 stays free: nrt_text_to_richtext writes it for its text, which has no defined style.
    uint32_t next_style = 1;
};

// A composition whose note has been released counts as an invalid handle, although it stays in the
// handle table until it is released itself.
Composition* composition(NRT_HANDLE h) {
    Composition* c = rt().handles.get<Composition>(h);
    return c && rt().handles.get<Note>(c->note) ? c : nullptr;
}

} // namespace
} // namespace nrt

using namespace nrt;

extern "C" {

NRT_STATUS nrt_richtext_enumerate(const void* records, uint32_t len, NRT_RECORD_CB callback, void* context) {
    return api("richtext_enumerate", [&]() -> NRT_STATUS {
        if ((!records && len) || !callback) return NRT_ERR_INVALID_ARGUMENT;
        const auto* p = static_cast<const uint8_t*>(records);
        // Checked whole first: a damaged value stops before any callback.
        if (!walk_records(p, len, [](const uint8_t*, uint16_t, uint16_t) { return true; }))
            return NRT_ERR_BAD_RICHTEXT;
        NRT_STATUS result = NRT_OK;
        walk_records(p, len, [&](const uint8_t* r, uint16_t sig, uint16_t rlen) {
            // A status other than NRT_OK ends the walk and becomes the result of the whole call.
            result = callback(r, sig, rlen, context);
            return result == NRT_OK;
        });
        return result;
    });
}

// Reads the two layouts nrt_compose_add_attachment_ref writes: an attachment has the name length
// at byte 4, an object reference has its kind there and the name length at byte 6. The name is
// returned as a pointer into the record with no NUL added, so it lives as long as the record and
// must be read by name_len.
NRT_STATUS nrt_record_attachment_name(const void* record, uint32_t record_len, uint16_t* kind,
                                      const char** name, uint16_t* name_len) {
    return api("record_attachment_name", [&]() -> NRT_STATUS {
        if (!record || record_len < 4 || !name || !name_len) return NRT_ERR_INVALID_ARGUMENT;
        const auto* p = static_cast<const uint8_t*>(record);
        uint16_t sig = rd16(p);
        uint16_t len = rd16(p + 2);
        if (len > record_len || len < 4) return NRT_ERR_BAD_RICHTEXT;
        size_t at = 4;
        uint16_t k = NRT_OBJECT_REF_FILE;
        if (sig == NRT_SIG_OBJECT_REF) {
            if (len < 6) return NRT_ERR_BAD_RICHTEXT;
            k = rd16(p + 4);
            at = 6;
        } else if (sig != NRT_SIG_ATTACHMENT) {
            return NRT_ERR_INVALID_ARGUMENT;
        }
        // The first test has to come first: with len below at + 2 the unsigned subtraction would
        // wrap. An object reference of length 12 leaves at most 4 bytes of name.
        if (len < at + 2 || rd16(p + at) > len - at - 2) return NRT_ERR_BAD_RICHTEXT;
        if (kind) *kind = k;
        *name_len = rd16(p + at);
        *name = reinterpret_cast<const char*>(p + at + 2);
        return NRT_OK;
    });
}

// Joins the text of all items with this name, in item order, so a value that nrt_compose_close
// split over several items reads as one. An item of another type makes the name found but adds
// nothing. A full_len above out_len tells the caller that buf was too small.
NRT_STATUS nrt_richtext_get_text(NRT_HANDLE note, const char* name, char* buf, uint32_t cap, uint16_t flags,
                                 uint32_t* out_len, uint32_t* full_len) {
    (void)flags;
    return api("richtext_get_text", [&]() -> NRT_STATUS {
        Note* n = rt().handles.get<Note>(note);
        if (!n) return NRT_ERR_INVALID_HANDLE;
        if (!name || (!buf && cap)) return NRT_ERR_INVALID_ARGUMENT;
        // Cleared before the work, so a failure from here on leaves an empty string and zero
        // lengths.
        if (out_len) *out_len = 0;
        if (full_len) *full_len = 0;
        if (cap) buf[0] = '\0';
        std::string text;
        bool found = false;
        for (const Item& it : n->items()) {
            if (!same_text(it.name, name)) continue;
            found = true;
            const uint8_t* v = it.value.data();
            if (it.type() == NRT_TYPE_RICH_TEXT) {
                // The value starts with its 2-byte type, which the walk must not see.
                if (!render(v + 2, it.value.len - 2u, text)) return NRT_ERR_BAD_RICHTEXT;
            } else if (it.type() == NRT_TYPE_TEXT) {
                if (!text.empty()) text += '\n';
                text += value_text(v, it.value.len);
            }
        }
        if (!found) return NRT_ERR_ITEM_NOT_FOUND;
        // With cap 0 the call just measures; buf may then be null.
        size_t written = cap ? copy_cut(text, buf, cap) : 0;
        if (out_len) *out_len = static_cast<uint32_t>(written);
        if (full_len) *full_len = static_cast<uint32_t>(std::min<size_t>(text.size(), 0xFFFFFFFFu));
        return NRT_OK;
    });
}

// The block holds a whole value, type first. The first line opens a paragraph too, so even an
// empty text gives one paragraph record.
NRT_STATUS nrt_text_to_richtext(const char* text, uint32_t len, uint32_t options, const char* delimiter,
                                uint16_t delimiter_len, NRT_HANDLE* out, uint32_t* out_len) {
    (void)options;
    return api("text_to_richtext", [&]() -> NRT_STATUS {
        if (!out || (!text && len)) return NRT_ERR_INVALID_ARGUMENT;
        *out = 0;
        std::string_view delim(delimiter ? delimiter : "", delimiter ? delimiter_len : 0);
        delim = delim.substr(0, delim.find('\0')); // a delimiter ends at its NUL, whatever its length says
        std::vector<uint8_t> value;
        put16(value, NRT_TYPE_RICH_TEXT);
        append_paragraphs(value, std::string_view(text ? text : "", len), delim, 0, true);
        if (value.size() > kMaxValue) return NRT_ERR_VALUE_TOO_LARGE;
        *out = new_block(value);
        if (!*out) return NRT_ERR_OUT_OF_MEMORY;
        if (out_len) *out_len = static_cast<uint32_t>(value.size());
        return NRT_OK;
    });
}

NRT_STATUS nrt_compose_open(NRT_HANDLE note, const char* field, NRT_HANDLE* out) {
    return api("compose_open", [&]() -> NRT_STATUS {
        Note* n = rt().handles.get<Note>(note);
        if (!n) return NRT_ERR_INVALID_HANDLE;
        // nrt_compose_close passes the field's length as 16 bits, hence the limit.
        if (!out || !field || !*field || std::strlen(field) > 0xFFFF) return NRT_ERR_INVALID_ARGUMENT;
        *out = 0;
        auto c = std::make_unique<Composition>();
        c->note = note;
        c->db = n->db;
        c->field = field;
        *out = rt().handles.add(std::move(c));
        return *out ? NRT_STATUS{NRT_OK} : NRT_STATUS{NRT_ERR_OUT_OF_MEMORY};
    });
}

void nrt_style_init(NRT_STYLE* out) {
    if (!out) return;
    *out = NRT_STYLE{};
    out->font_size = 10;
}

NRT_STATUS nrt_compose_define_style(NRT_HANDLE comp, const char* name, const NRT_STYLE* style,
                                    uint32_t* out_id) {
    (void)name;
    return api("compose_define_style", [&]() -> NRT_STATUS {
        Composition* c = composition(comp);
        if (!c) return NRT_ERR_INVALID_HANDLE;
        if (!style || !out_id) return NRT_ERR_INVALID_ARGUMENT;
        if (c->next_style > 0xFFFF) return NRT_ERR_VALUE_TOO_LARGE;
        std::vector<uint8_t> payload;
        put16(payload, static_cast<uint16_t>(c->next_style));
        put16(payload, style->font_size);
        put16(payload, style->attributes);
        put32(payload, style->color);
        put16(payload, style->alignment);
        put16(payload, style->spacing);
        put_record(c->records, NRT_SIG_STYLE, payload.data(), payload.size());
        *out_id = c->next_style++;
        return NRT_OK;
    });
}

NRT_STATUS nrt_compose_add_text(NRT_HANDLE comp, uint32_t style_id, const char* text, uint32_t len,
                                uint32_t options, void* reserved) {
    (void)options;
    (void)reserved;
    return api("compose_add_text", [&]() -> NRT_STATUS {
        Composition* c = composition(comp);
        if (!c) return NRT_ERR_INVALID_HANDLE;
        if ((!text && len) || style_id > 0xFFFF) return NRT_ERR_INVALID_ARGUMENT;
        // first_opens is false, so successive calls run together in one paragraph. A caller starts
        // a new one with a line break: "\r\nx" gives an empty first line, then a paragraph record,
        // then x.
        append_paragraphs(c->records, std::string_view(text ? text : "", len), "\r\n",
                          static_cast<uint16_t>(style_id), false);
        return NRT_OK;
    });
}

NRT_STATUS nrt_compose_add_doclink(NRT_HANDLE comp, const uint32_t replica[2], const uint8_t view_unid[16],
                                   const uint8_t note_unid[16], const char* comment, uint32_t flags) {
    (void)flags;
    return api("compose_add_doclink", [&]() -> NRT_STATUS {
        Composition* c = composition(comp);
        if (!c) return NRT_ERR_INVALID_HANDLE;
        if (!replica || !view_unid || !note_unid) return NRT_ERR_INVALID_ARGUMENT;
        std::string_view text(comment ? comment : "");
        if (text.size() > 0xFFFF - 8 - NRT_LINK_ENTRY_SIZE) return NRT_ERR_VALUE_TOO_LARGE;
        NRT_LINK_ENTRY e{};
        std::memcpy(e.replica, replica, sizeof e.replica);
        std::memcpy(e.view_unid, view_unid, 16);
        std::memcpy(e.note_unid, note_unid, 16);
        std::vector<uint8_t> payload;
        put16(payload, 0);
        // A provisional index, counted from 0 in this composition; nrt_compose_close overwrites it
        // with the place in the note's table.
        put16(payload, static_cast<uint16_t>(c->links.size()));
        put_bytes(payload, text.data(), text.size());
        // Has to be taken before put_record grows records. The index follows the 4-byte header and
        // 2 bytes of payload, so with 100 bytes of records it lies at 106.
        c->link_at.push_back(c->records.size() + 6);
        put_record(c->records, NRT_SIG_LINK, payload.data(), payload.size());
        c->links.push_back(e);
        return NRT_OK;
    });
}

NRT_STATUS nrt_compose_add_attachment_ref(NRT_HANDLE comp, const char* name, uint16_t kind) {
    return api("compose_add_attachment_ref", [&]() -> NRT_STATUS {
        Composition* c = composition(comp);
        if (!c) return NRT_ERR_INVALID_HANDLE;
        if (!name) return NRT_ERR_INVALID_ARGUMENT;
        std::string_view n(name);
        // Header, kind, name length and 0xFFF0 bytes of name come to 65528, which the record
        // length can hold.
        if (n.size() > 0xFFF0) return NRT_ERR_VALUE_TOO_LARGE;
        std::vector<uint8_t> payload;
        if (kind) put16(payload, kind);
        put16(payload, static_cast<uint16_t>(n.size()));
        put_bytes(payload, n.data(), n.size());
        put_record(c->records, kind ? NRT_SIG_OBJECT_REF : NRT_SIG_ATTACHMENT, payload.data(),
                   payload.size());
        return NRT_OK;
    });
}

// Works on copies until the first append, and undo takes back what was appended, so after a
// failure the composition stays open with its contents unchanged. On success its handle is gone.
NRT_STATUS nrt_compose_close(NRT_HANDLE comp, uint32_t, uint32_t, uint32_t, uint32_t) {
    return api("compose_close", [&]() -> NRT_STATUS {
        Composition* c = composition(comp);
        if (!c) return NRT_ERR_INVALID_HANDLE;
        Note* n = rt().handles.get<Note>(c->note);
        if (!n) return NRT_ERR_INVALID_HANDLE;
        // Links join the note's link table: their indexes move past the entries already there.
        std::vector<uint8_t> table;
        uint16_t first = 0;
        bool had_table = false;
        for (const Item& it : n->items()) {
            if (!same_text(it.name, NRT_ITEM_LINKS)) continue;
            const uint8_t* v = it.value.data();
            if (it.type() != NRT_TYPE_LINK_TABLE || it.value.len < 4 ||
                it.value.len != 4u + NRT_LINK_ENTRY_SIZE * rd16(v + 2))
                return NRT_ERR_BAD_RICHTEXT;
            first = rd16(v + 2);
            had_table = true;
            table.assign(v + 4, v + it.value.len);
            break;
        }
        if (first + c->links.size() > 0xFFFF / NRT_LINK_ENTRY_SIZE) return NRT_ERR_VALUE_TOO_LARGE;
        std::vector<uint8_t> records = c->records;
        for (size_t i = 0; i < c->link_at.size(); ++i) {
            // With 3 entries already in the note, links 0 and 1 of this composition become 3 and
            // 4.
            uint16_t index = static_cast<uint16_t>(first + i);
            std::memcpy(records.data() + c->link_at[i], &index, 2);
        }
        for (const NRT_LINK_ENTRY& e : c->links)
            put_bytes(table, &e, sizeof e);
        // Cut the records into items at record boundaries.
        std::vector<std::vector<uint8_t>> chunks(1);
        walk_records(records.data(), records.size(), [&](const uint8_t* r, uint16_t, uint16_t len) {
            // The pad goes along with its record; put_record wrote one after each odd length, so r
            // + whole stays inside records.
            size_t whole = len + (len % 2);
            // The second test stops an empty chunk from being left behind when a single record is
            // larger than kItemChunk, as a text record of 65526 bytes is; it gets an item to
            // itself.
            if (chunks.back().size() + whole > kItemChunk && !chunks.back().empty()) chunks.emplace_back();
            chunks.back().insert(chunks.back().end(), r, r + whole);
            return true;
        });
        const std::string& f = c->field;
        std::vector<Item>& items = n->items();
        size_t before = items.size();
        // Items appended here carry no handles yet, so a failed close can take them back whole.
        auto undo = [&](NRT_STATUS s) {
            while (items.size() > before && !items.back().item_handle && !items.back().value_handle)
                items.pop_back();
            return s;
        };
        for (const auto& chunk : chunks) {
            // Nothing composed means no item, and the close still succeeds.
            if (chunk.empty()) continue;
            if (NRT_STATUS s =
                    nrt_item_append(c->note, 0, f.data(), static_cast<uint16_t>(f.size()), NRT_TYPE_RICH_TEXT,
                                    chunk.data(), static_cast<uint32_t>(chunk.size())))
                return undo(s);
        }
        if (!c->links.empty()) {
            std::vector<uint8_t> value;
            put16(value, static_cast<uint16_t>(first + c->links.size()));
            put_bytes(value, table.data(), table.size());
            // The 6 stands where the name length goes and must match NRT_ITEM_LINKS, here and in
            // the delete below.
            if (NRT_STATUS s = nrt_item_append(c->note, 0, NRT_ITEM_LINKS, 6, NRT_TYPE_LINK_TABLE,
                                               value.data(), static_cast<uint32_t>(value.size())))
                return undo(s);
            // The old table stands first; the new one, appended last, holds all of its entries.
            if (had_table)
                if (NRT_STATUS s = nrt_item_delete(c->note, NRT_ITEM_LINKS, 6)) return undo(s);
        }
        // Destroys *c, so neither c nor f may be used after this.
        release(comp);
        return NRT_OK;
    });
}

// Asks the handle table directly instead of composition(), so a composition whose note is gone can
// still be dropped.
void nrt_compose_discard(NRT_HANDLE comp) {
    if (!rt().started) return;
    if (rt().handles.get<Composition>(comp)) release(comp);
}

} // extern "C"
