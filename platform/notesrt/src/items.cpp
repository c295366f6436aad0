// Items of an open note: look-ups, handles, typed reads and writes.
#include "families.h"

#include <algorithm>

namespace nrt {

namespace {

// Builds the layout that values have throughout this file: a 16-bit type, then the payload. An
// 8-byte number thus becomes 10 bytes, and readers step over the type with v + 2 and vlen - 2.
std::vector<uint8_t> typed(uint16_t type, const void* data, size_t n) {
    std::vector<uint8_t> v;
    v.reserve(2 + n);
    put16(v, type);
    put_bytes(v, data, n);
    return v;
}

// Searches in list order, so the first of several items with one name wins. The pointer goes into
// the note's vector and is good only until an item is inserted or erased.
Item* find_item(Note& n, std::string_view name) {
    for (Item& it : n.items())
        if (same_text(it.name, name)) return &it;
    return nullptr;
}

// The value (type included) of the first item of that name, found without parsing the note.
bool find_value(Note& n, std::string_view name, const uint8_t*& value, uint32_t& len) {
    // Once the note is parsed, its item list is what the setters change, so the stored bytes and
    // the remembered result below are no longer consulted.
    if (n.parsed) {
        Item* it = find_item(n, name);
        if (!it) return false;
        value = it->value.data();
        len = it->value.len;
        return true;
    }
    // Repeated reads of one name, such as a count followed by each entry, skip the walk. This test
    // is for the exact name, while the walk uses same_text, so another spelling that same_text
    // accepts simply walks again.
    if (n.found_value && n.found_name == name) {
        value = n.found_value;
        len = n.found_len;
        return true;
    }
    // A miss is not remembered, so asking again for an absent name walks the stored items again.
    bool found = false;
    walk_items(n.stored.data(), n.stored.len,
               [&](std::string_view item, uint16_t, const uint8_t* v, uint32_t vlen) {
                   if (!same_text(item, name)) return true;
                   value = v;
                   len = vlen;
                   found = true;
                   // Returning false ends the walk at the first match, which keeps the result the
                   // same as that of find_item.
                   return false;
               });
    if (found) {
        n.found_name.assign(name);
        n.found_value = value;
        n.found_len = len;
    }
    return found;
}

// Handles name an item by serial because its position and address shift when the vector grows or
// loses an element. Null means that the item has since been deleted or replaced.
Item* item_by_serial(Note& n, uint32_t serial) {
    for (Item& it : n.items())
        if (it.serial == serial) return &it;
    return nullptr;
}

// Must run before an item is erased or its value is swapped, or callers would keep handles to
// something the note no longer holds. Zeroing the fields makes item_handles create new ones on the
// next request.
void drop_item_handles(Item& it) {
    release(it.item_handle);
    release(it.value_handle);
    it.item_handle = it.value_handle = 0;
}

// Creates handles on demand and keeps them in the item, so asking twice gives the same handle. A
// null out pointer means that kind is not wanted. If the value handle fails, an item handle made
// just before stays with the item and has already been written to the caller.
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
            // The block gets the item's Bytes, type included, so its length agrees with the
            // value_len reported beside it.
            m->view = it.value;
            it.value_handle = rt().handles.add(std::move(m));
            if (!it.value_handle) return NRT_ERR_OUT_OF_MEMORY;
        }
        *value_block = it.value_handle;
    }
    return NRT_OK;
}

// The null test comes first because memchr needs a real pointer. The upper bound lets the length
// fit the 16-bit name lengths that queries and scans report.
bool valid_name(const char* name, size_t len) {
    return name && len > 0 && len <= 0xFFFF && !std::memchr(name, 0, len);
}

// Replaces every item of the name with one item, where the first of them stood.
NRT_STATUS replace_items(Note& n, std::string_view name, uint16_t flags, std::vector<uint8_t> value) {
    // Checked before anything is touched, so an oversized value leaves the existing items alone.
    // The size includes the two type bytes.
    if (value.size() > kMaxValue) return NRT_ERR_VALUE_TOO_LARGE;
    Item fresh;
    // The replacement gets a serial of its own, so a reference to a replaced item cannot resolve
    // to the new one.
    fresh.serial = n.next_serial++;
    fresh.name = std::string(name);
    fresh.flags = flags;
    fresh.value = Bytes::own(std::move(value));
    std::vector<Item>& items = n.items();
    // The list size stands for "not found yet". With items A, B, A and the name A, pos becomes 0,
    // both A items go, and the new one is inserted before B. With no match pos stays at the end
    // and the item is appended.
    size_t pos = items.size();
    for (size_t i = 0; i < items.size();) {
        // The name is still compared after items have been erased, so it must not point into an
        // item of this note. nrt_item_copy passes its own copy for that reason.
        if (same_text(items[i].name, name)) {
            if (pos == items.size()) pos = i;
            drop_item_handles(items[i]);
            // The index stays put after an erase, because the next item has moved into this
            // position.
            items.erase(items.begin() + static_cast<std::ptrdiff_t>(i));
        } else {
            ++i;
        }
    }
    // Only a net addition can hit the limit of 65535 items. If an item was removed from a full
    // list, 65534 are left and the insert goes ahead.
    if (pos >= items.size() && items.size() >= 0xFFFF) return NRT_ERR_VALUE_TOO_LARGE;
    items.insert(items.begin() + static_cast<std::ptrdiff_t>(std::min(pos, items.size())), std::move(fresh));
    return NRT_OK;
}

// A length of 0xFFFF means that the text ends at its NUL. Any other length is taken as given, so
// such text needs no terminator.
size_t text_len(const char* text, uint16_t len) {
    return len == 0xFFFF ? std::strlen(text) : len;
}

// Common end of the setters: it checks handle, name and size, then replaces all items of the name
// with one that has only the summary flag. Flags of the earlier items are not carried over. The
// payload is not checked for form here, so callers must build it correctly for its type.
NRT_STATUS typed_write(NRT_HANDLE note, const char* name, uint16_t type, const void* data, size_t n) {
    Note* nt = note_of(note);
    if (!nt) return NRT_ERR_INVALID_HANDLE;
    if (!name || !valid_name(name, std::strlen(name))) return NRT_ERR_INVALID_ARGUMENT;
    if (n + 2 > kMaxValue) return NRT_ERR_VALUE_TOO_LARGE;
    return replace_items(*nt, name, NRT_ITEM_SUMMARY, typed(type, data, n));
}

} // namespace

} // namespace nrt

using namespace nrt;

extern "C" {

// Reports the first item of the name. The length in value_len counts the two type bytes, unlike
// the value_len that nrt_item_append takes.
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
        // Handles are kept in Item objects, so this path needs the item list and cannot use the
        // stored bytes.
        Item* it = find_item(*n, want);
        if (!it) return NRT_ERR_ITEM_NOT_FOUND;
        if (NRT_STATUS s = item_handles(note, *it, item, value_block)) return s;
        if (value_type) *value_type = it->type();
        if (value_len) *value_len = it->value.len;
        return NRT_OK;
    });
}

// Continues after prev_item in list order. The name is matched afresh and need not be that of
// prev_item. With items A, B, A, the first A as prev_item and the name A, the third item is
// returned.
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
        // The previous item has left the note, so there is no position to go on from. This is an
        // invalid handle, not the normal end of the search, which is NRT_ERR_ITEM_NOT_FOUND.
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

// Goes from the handle to the note and from there to the item by serial, so a closed note and a
// deleted item both give an invalid handle.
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
        // This is the full length of the name, even when name_buf was too small for all of it, so
        // a caller can detect a cut name.
        if (name_len) *name_len = static_cast<uint16_t>(it->name.size());
        if (flags) *flags = it->flags;
        if (value_type) *value_type = it->type();
        if (value_len) *value_len = it->value.len;
        return NRT_OK;
    });
}

// Calls back for each item in list order, passing the value with its type bytes in front. A status
// other than zero from the callback stops the scan and becomes the result.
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
            // The callback may have shut down the runtime or closed the note, so both are checked
            // before going on. This also runs after the last item, so closing the note there still
            // yields an invalid handle.
            if (!rt().started || note_of(note) != n) return NRT_ERR_INVALID_HANDLE;
        }
        return NRT_OK;
    });
}

// Adds an item at the end even if the name already exists, which is how a note comes to hold
// several items of one name. The value is passed without its type, which typed() puts in front.
NRT_STATUS nrt_item_append(NRT_HANDLE note, uint16_t flags, const char* name, uint16_t name_len,
                           uint16_t value_type, const void* value, uint32_t value_len) {
    return api("item_append", [&]() -> NRT_STATUS {
        Note* n = note_of(note);
        if (!n) return NRT_ERR_INVALID_HANDLE;
        if (!valid_name(name, name_len) || (!value && value_len)) return NRT_ERR_INVALID_ARGUMENT;
        // Subtracting from the limit, rather than adding 2 to value_len, avoids a 32-bit wrap for
        // lengths near the maximum.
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

// Deletes only the first item of the name. A caller that wants them all gone repeats the call
// until it returns NRT_ERR_ITEM_NOT_FOUND.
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
                // The erase invalidates the iterator, so the loop must be left right here.
                items.erase(it);
                return NRT_OK;
            }
        return NRT_ERR_ITEM_NOT_FOUND;
    });
}

// Deletes exactly the item behind the handle, which matters when several share a name. The item
// must belong to the note passed in.
NRT_STATUS nrt_item_delete_by_block(NRT_HANDLE note, NRT_HANDLE item) {
    return api("item_delete_by_block", [&]() -> NRT_STATUS {
        Note* n = note_of(note);
        ItemRef* r = rt().handles.get<ItemRef>(item);
        if (!n || !r || r->note != note) return NRT_ERR_INVALID_HANDLE;
        std::vector<Item>& items = n->items();
        for (auto it = items.begin(); it != items.end(); ++it)
            if (it->serial == r->serial) {
                // This releases the item's own handle, the one r was looked up from, so r must not
                // be read after this line.
                drop_item_handles(*it);
                items.erase(it);
                return NRT_OK;
            }
        return NRT_ERR_INVALID_HANDLE;
    });
}

// Copies one item into a note, replacing all items of that name there. Flags and type come along
// with the value.
NRT_STATUS nrt_item_copy(NRT_HANDLE dst_note, NRT_HANDLE src_item) {
    return api("item_copy", [&]() -> NRT_STATUS {
        Note* dst = note_of(dst_note);
        ItemRef* r = rt().handles.get<ItemRef>(src_item);
        Note* src = r ? note_of(r->note) : nullptr;
        Item* it = src ? item_by_serial(*src, r->serial) : nullptr;
        if (!dst || !it) return NRT_ERR_INVALID_HANDLE;
        // Name, flags and value are copied out first because source and destination may be the
        // same note. In that case replace_items erases the source item, and pointers into it would
        // dangle.
        std::string name = it->name;
        uint16_t flags = it->flags;
        std::vector<uint8_t> value(it->value.data(), it->value.data() + it->value.len);
        Database* from = rt().handles.get<Database>(src->db);
        Database* to = rt().handles.get<Database>(dst->db);
        if (!from || !to) return NRT_ERR_INVALID_HANDLE;
        uint32_t carried = 0;
        // The object a value may refer to is carried to the target database before the note
        // changes, so a failure here leaves the note as it was.
        if (NRT_STATUS s = carry_object_alone(*from, *to, value, &carried)) return s;
        NRT_STATUS s = replace_items(*dst, name, flags, std::move(value));
        // Without the new item nothing in the note would refer to the object just carried over, so
        // that step is undone.
        if (s != NRT_OK) drop_carried_object(*to, carried);
        return s;
    });
}

// Returns the bytes written to buf, while full_len receives the length of the whole text. A null
// buf counts as capacity 0, so a caller can ask for the length first. A missing item gives 0 for
// both.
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
        // These three types begin their payload with a 16-bit count. The form is checked before
        // the count is read, and a malformed list counts as 0. A value of another type counts as
        // one entry, and a missing item as 0.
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
        // Emptied before the look-up, so a missing item leaves an empty string and not old buffer
        // contents.
        buf[0] = '\0';
        const uint8_t* v = nullptr;
        uint32_t vlen = 0;
        if (!find_value(*n, name, v, vlen)) return 0;
        uint16_t type = rd16(v);
        const uint8_t* d = v + 2;
        size_t len = vlen - 2;
        if (!value_well_formed(type, d, len)) return 0;
        // One byte is held back for the terminator: a cap of 10 leaves room for 9 bytes of text.
        // The cap was checked above, so the subtraction cannot wrap.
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
    // The copies below take a fixed 8 bytes, so the length must be proven to fit the type first.
    if (!value_well_formed(type, d, len)) return false;
    if (type == single) {
        std::memcpy(out, d, 8);
        return true;
    }
    if (type == list && rd16(d) > 0) {
        // The entries start after two 16-bit words, the count and a second word, hence the offset
        // of 4. An empty list has no first entry and yields false, as a value of another type
        // does.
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

// A null text with length 0 stores an empty text, so the item exists with just its two type bytes.
// It does not delete the item.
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

// Writes a list with a single entry. To add to an existing list, use nrt_item_append_text_list.
NRT_STATUS nrt_item_set_text_list(NRT_HANDLE note, const char* name, const char* text, uint16_t len) {
    return api("item_set_text_list", [&]() -> NRT_STATUS {
        if (!text && len) return NRT_ERR_INVALID_ARGUMENT;
        size_t n = text ? text_len(text, len) : 0;
        // The 6 bytes are type, entry count and entry length, 2 each. For "abc" the payload is 2 +
        // 2 + 3 = 7 bytes, and 9 with the type.
        if (n + 6 > kMaxValue) return NRT_ERR_VALUE_TOO_LARGE;
        std::vector<uint8_t> v;
        put16(v, 1);
        put16(v, static_cast<uint16_t>(n));
        put_bytes(v, text, n);
        return typed_write(note, name, NRT_TYPE_TEXT_LIST, v.data(), v.size());
    });
}

// Adds one entry to the first item of the name, or creates the item as a list. A plain text item
// becomes a list with its old text as first entry. Other types are refused and left unchanged.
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
        // Entries are compared byte by byte, not with same_text as names are. Finding the entry
        // already there counts as success, and the item keeps its value and handles.
        if (!allow_duplicates && std::find(entries.begin(), entries.end(), entry) != entries.end())
            return NRT_OK;
        entries.push_back(entry);
        // Two bytes of type, two of count and two of length for each entry, then the texts. For
        // "ab", "cde" and a new "f" that is 4 + 6 + 6 = 16 bytes.
        size_t total = 4 + 2 * entries.size();
        for (std::string_view e : entries)
            total += e.size();
        if (entries.size() > 0xFFFF || total > kMaxValue) return NRT_ERR_VALUE_TOO_LARGE;
        std::vector<uint8_t> v;
        v.reserve(total);
        put16(v, NRT_TYPE_TEXT_LIST);
        put16(v, static_cast<uint16_t>(entries.size()));
        // All lengths come first and all texts after them, so the two loops cannot be merged.
        for (std::string_view e : entries)
            put16(v, static_cast<uint16_t>(e.size()));
        for (std::string_view e : entries)
            put_bytes(v, e.data(), e.size());
        if (!it) return replace_items(*nt, name, flags, std::move(v));
        // Only this item changes; other items of the name stay as they are.
        drop_item_handles(*it);
        // The item keeps its place, serial and flags. Its handles were released just before, so
        // callers must fetch new ones to see the new value.
        it->value = Bytes::own(std::move(v));
        return NRT_OK;
    });
}

// The payload is the count, a zero word and 8 bytes per number: three numbers take 4 + 24 = 28
// bytes. A count of 0 stores an empty list, for which nrt_item_get_number returns false.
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

// Has the same layout as the number list, which lets first_eight_bytes read the first entry of
// either kind at one offset.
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

// Stores two bytes of the status, as they lie in memory, after the error type.
NRT_STATUS nrt_item_set_error(NRT_HANDLE note, const char* name, NRT_STATUS error) {
    return api("item_set_error",
               [&]() -> NRT_STATUS { return typed_write(note, name, NRT_TYPE_ERROR, &error, 2); });
}

} // extern "C"
