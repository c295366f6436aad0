// Value formats: the typed values items hold, read as text, as entries and checked for damage.
#include "internal.h"

namespace nrt {

namespace {

// Counts the entries that can be read one by one. A range starts with two counts, single values
// and pairs, and only the first is returned, so pairs never become entries. Types outside the two
// groups count 0 and therefore give empty text in value_text.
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

} // namespace

// Adds one entry's text to out and returns false, adding nothing, for an index past the end or a
// type without entries. Except for plain text, n is not consulted: counts and lengths are taken
// from the data as they stand, so the value must already have passed value_well_formed.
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
        // Entry text starts after the count and a table of one 16-bit length per entry. With
        // lengths 1 and 3 the table ends at byte 6, so entry 1 starts at 6 + 1 = 7.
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
            // Skips both 16-bit counts, then the 8-byte single values before this one: index 2 is
            // at byte 20.
            p = d + 4 + 8 * index;
        } else if (index != 0) {
            return false;
        }
        double v;
        // Copied rather than cast, because an offset such as 4 + 8 * index need not be aligned for
        // a double.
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

// Checks and splits a text list in one pass. The views point into d, so they are valid only as
// long as its bytes are. After a false return, out may still hold the entries read before the
// damage was found.
bool text_list_entries(const uint8_t* d, size_t n, std::vector<std::string_view>& out) {
    out.clear();
    if (n < 2) return false;
    uint16_t count = rd16(d);
    if (n < 2 + 2u * count) return false;
    size_t off = 2 + 2u * count;
    for (uint16_t i = 0; i < count; ++i) {
        uint16_t len = rd16(d + 2 + 2 * i);
        // off never exceeds n here, so the subtraction cannot wrap.
        if (n - off < len) return false;
        out.emplace_back(reinterpret_cast<const char*>(d + off), len);
        off += len;
    }
    // Bytes left over after the last entry also make the list malformed.
    return off == n;
}

// Checks that the size fits the type and the counts stored in the data. Each minimum size is
// tested before the counts are read, which keeps short input from being read past its end. Types
// without a case, plain text among them, pass at any length.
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
        // Two single values and one pair need 4 + 16 + 16 = 36 bytes.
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

// Joins the entries with ";" and returns the length of the full text, while written receives what
// was put into buf. A null buf therefore measures only, which the std::string overload relies on.
// Malformed values give length 0.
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
                const size_t entries = n - 2 - 2u * count; // their bytes, as the check summed them
                // The zero test keeps count - 1u from wrapping for an empty list. Entry lengths 1
                // and 3 give n = 10, entries = 4 and joined = 5 with one separator.
                const size_t joined = entries + (count ? count - 1u : 0u);
                if (buf && joined <= cap) {
                    // The whole list fits: no cut to watch for, so each entry goes in one copy.
                    char* to = buf;
                    for (uint16_t i = 0; i < count; ++i) {
                        if (i) *to++ = ';';
                        uint16_t k = rd16(d + 2 + 2 * i);
                        std::memcpy(to, text, k);
                        to += k;
                        text += k;
                    }
                    if (written) *written = joined;
                    return joined;
                }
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

// Returns 0 for damaged values as well as for types without entries.
size_t value_entry_count(const uint8_t* v, size_t len) {
    if (len < 2 || !value_well_formed(rd16(v), v + 2, len - 2)) return 0;
    return list_count(rd16(v), v + 2);
}

// Text entries are returned as views into v, numbers and times as views into tmp, so the result
// must not outlive either. An index past the end gives an empty view, which looks the same as an
// empty entry.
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

// The copy into a string is made while tmp still exists, since the view may point into it.
std::string value_entry_text(const uint8_t* v, size_t len, size_t index) {
    char tmp[40];
    return std::string(value_entry_view(v, len, index, tmp));
}

std::string value_text(const uint8_t* v, size_t len) {
    // The first pass measures and the second fills a string of exactly that size, which is then
    // cut to the bytes really written.
    size_t need = value_text(v, len, nullptr, 0, nullptr);
    std::string s(need, '\0');
    size_t w = 0;
    value_text(v, len, s.data(), s.size(), &w);
    s.resize(w);
    return s;
}

} // namespace nrt

using namespace nrt;

extern "C" {

// Sets *out to a place inside the caller's list, so nothing is to be freed and the list must stay
// alive. The next entry follows without a terminator, so the length from out_len, which may be
// null, marks the end. On an error neither output is changed.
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

} // extern "C"
