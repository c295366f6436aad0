// Character translation, status texts, case folding, time/date and number texts.
#include "families.h"
#include "internal.h"

#include <charconv>
#include <chrono>
#include <cmath>
#include <ctime>
#include <time.h>

namespace nrt {

namespace {

// Length of the valid UTF-8 sequence at p (1..4), or 0 when it is not one.
size_t utf8_seq(const uint8_t* p, size_t n) {
    uint8_t c = p[0];
    if (c < 0x80) return 1;
    size_t len;
    uint32_t min;
    if ((c & 0xE0) == 0xC0) {
        len = 2;
        min = 0x80;
    } else if ((c & 0xF0) == 0xE0) {
        len = 3;
        min = 0x800;
    } else if ((c & 0xF8) == 0xF0) {
        len = 4;
        min = 0x10000;
    } else {
        return 0;
    }
    if (n < len) return 0;
    // The mask keeps the payload bits of the lead byte: 0x1F for 2 bytes, 0x0F for 3, 0x07 for 4.
    uint32_t cp = c & (0x7Fu >> len);
    for (size_t i = 1; i < len; ++i) {
        if ((p[i] & 0xC0) != 0x80) return 0;
        cp = (cp << 6) | (p[i] & 0x3Fu);
    }
    // Refuses overlong forms, values past the last code point and surrogates. C0 80 would decode
    // to 0, below the 0x80 a 2-byte form must reach.
    if (cp < min || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return 0;
    return len;
}

// Relies on utf8_seq having accepted these len bytes and checks nothing itself. For C3 9F it takes
// 3 from the lead byte, shifts it by 6 and adds 0x1F, giving 0xDF.
uint32_t decode(const uint8_t* p, size_t len) {
    if (len == 1) return p[0];
    uint32_t cp = p[0] & (0x7Fu >> len);
    for (size_t i = 1; i < len; ++i)
        cp = (cp << 6) | (p[i] & 0x3Fu);
    return cp;
}

void encode(uint32_t cp, std::string& out) {
    if (cp < 0x80) {
        out += static_cast<char>(cp);
    } else if (cp < 0x800) {
        out += static_cast<char>(0xC0 | (cp >> 6));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
        out += static_cast<char>(0xE0 | (cp >> 12));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (cp >> 18));
        out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    }
}

// Case folding of one character to one: ASCII, Latin-1, Latin Extended-A, Greek and Cyrillic. The
// characters that fold to more than one are in fold_many.
uint32_t fold_cp(uint32_t c) {
    if (c < 0x80) return (c >= 'A' && c <= 'Z') ? c + 32 : c;
    // 0xD7 is the multiplication sign, which sits among the capitals but has no small form.
    if (c >= 0xC0 && c <= 0xDE && c != 0xD7) return c + 32;
    if (c == 0xB5) return 0x3BC; // micro sign: Greek small mu
    if (c >= 0x100 && c <= 0x17F) {
        // Capitals and small letters alternate here. In these two stretches the capital is odd, so
        // 0x141 becomes 0x142; in the rest it is even, so 0x100 becomes 0x101.
        if ((c >= 0x139 && c <= 0x148) || (c >= 0x179 && c <= 0x17E)) return (c & 1) ? c + 1 : c;
        if (c == 0x178) return 0xFF;
        if (c == 0x17F) return 's';
        // The even ones would otherwise be paired with the next code point, 0x130 with 0x131.
        // fold_append has 0x130 and 0x149 handled by fold_many before it comes here.
        if (c == 0x130 || c == 0x131 || c == 0x138 || c == 0x149) return c;
        return (c & 1) ? c : c + 1;
    }
    // The accented Greek capitals lie at uneven distances from their small forms: 0x388 + 37 is
    // 0x3AD, 0x38E + 63 is 0x3CD.
    if (c == 0x386) return 0x3AC;
    if (c >= 0x388 && c <= 0x38A) return c + 37;
    if (c == 0x38C) return 0x3CC;
    if (c == 0x38E || c == 0x38F) return c + 63;
    if (c >= 0x391 && c <= 0x3AB && c != 0x3A2) return c + 32;
    if (c == 0x3C2) return 0x3C3; // final sigma
    if (c >= 0x410 && c <= 0x42F) return c + 32;
    // The letters before 0x410 are 80 apart from their small forms, so 0x401 goes to 0x451.
    if (c >= 0x400 && c <= 0x40F) return c + 80;
    return c;
}

// The fold of a character that folds to more than one ("ß" to "ss"), as UTF-8; nullptr for others.
const char* fold_many(uint32_t c) {
    switch (c) {
    case 0xDF:   // sharp s
    case 0x1E9E: // capital sharp s
        return "ss";
    case 0x130: // capital I with dot above
        return "i\xCC\x87";
    case 0x149: // n preceded by apostrophe
        return "\xCA\xBCn";
    default:
        return nullptr;
    }
}

struct StatusText {
    NRT_STATUS code;
    const char* text;
};

const StatusText kStatusTexts[] = {
    {NRT_OK, "No error"},
    {NRT_LIB_PATH_NOT_FOUND, "Path not found"},
    {NRT_LIB_OUT_OF_MEMORY, "Insufficient memory"},
    {NRT_ERR_ITEM_NOT_FOUND, "Item not found"},
    {NRT_LIB_NO_NOTE, "No note is open"},
    {NRT_LIB_NO_DATABASE, "No database is open"},
    {NRT_LIB_BAD_LIST_INDEX, "List index out of range"},
    {NRT_LIB_NO_VIEW, "No view is open"},
    {NRT_LIB_FIELD_NOT_FOUND, "Field not found"},
    {NRT_LIB_NO_FORMULA, "No formula declared"},
    {NRT_ERR_FORMULA_NOT_COMPILED, "Formula is not compiled"},
    {NRT_ERR_NOT_INITIALISED, "The runtime has not been started"},
    {NRT_ERR_INVALID_HANDLE, "Invalid handle"},
    {NRT_ERR_INVALID_ARGUMENT, "Invalid argument"},
    {NRT_ERR_OUT_OF_MEMORY, "Out of memory"},
    {NRT_ERR_BAD_SETTINGS, "Settings file or data directory missing or unreadable"},
    {NRT_ERR_FILE_NOT_FOUND, "File not found"},
    {NRT_ERR_FILE_EXISTS, "File already exists"},
    {NRT_ERR_NOT_A_DATABASE, "File is not a database or is damaged"},
    {NRT_ERR_DATABASE_IN_USE, "Database is in use"},
    {NRT_ERR_IO, "File I/O error"},
    {NRT_ERR_INVALID_PATH, "Invalid path"},
    {NRT_ERR_INVALID_NOTEID, "Invalid note id"},
    {NRT_ERR_WRONG_NOTE_CLASS, "Note is of the wrong class"},
    {NRT_ERR_DESIGN_NOT_FOUND, "Design note not found"},
    {NRT_ERR_SPECIAL_NOT_SET, "Special note is not set"},
    {NRT_ERR_KEY_NOT_FOUND, "Key not found in the view"},
    {NRT_ERR_BAD_TIMEDATE, "Text is not a time/date"},
    {NRT_ERR_BAD_NUMBER, "Text is not a number"},
    {NRT_ERR_VALUE_TOO_LARGE, "Value is too large"},
    {NRT_ERR_UNKNOWN_PORT, "Unknown port"},
    {NRT_ERR_UNKNOWN_SERVER, "Unknown server"},
    {NRT_ERR_NOT_SEALED, "Note is not sealed"},
    {NRT_ERR_NOT_RECIPIENT, "You are not a recipient of this sealed note"},
    {NRT_ERR_REPLICA_NOT_FOUND, "No database with that replica id was found"},
    {NRT_ERR_NOT_A_DIRECTORY, "Path is not a directory"},
    {NRT_ERR_BUFFER_TOO_SMALL, "Buffer is too small"},
    {NRT_ERR_INJECTED_DEFAULT, "Injected fault"},
    {NRT_ERR_CONFLICT, "The note was changed by someone else since it was opened"},
    {NRT_ERR_DISK_FULL, "The disk is full"},
    {NRT_ERR_FORKED, "The runtime was started by the parent process: end it and start it again"},
    {NRT_ERR_BAD_SETTING_VALUE, "A setting in notesrt.ini holds a NUL byte"},
    {NRT_ERR_FOLDER_READ_ONLY,
     "The database's folder cannot be written: a database in WAL mode needs to make "
     "its index file (-shm) there, even to be read"},
};

namespace chr = std::chrono;

// Julian day numbers of civil dates (proleptic Gregorian), years 1 to 9999.
constexpr int64_t kJulianEpoch = 2440588; // Julian day of 1970-01-01
// 24 * 3600 * 100; a time of day must be below this.
constexpr uint32_t kDayHundredths = 8640000;

constexpr int64_t julian_day(chr::year_month_day date) {
    return static_cast<int64_t>(chr::sys_days(date).time_since_epoch().count()) + kJulianEpoch;
}
constexpr int64_t kFirstDay = julian_day(chr::year{1} / chr::January / 1);
constexpr int64_t kLastDay = julian_day(chr::year{9999} / chr::December / 31);

// The plain range test comes first so that the casts to unsigned see no negative number; ok() then
// refuses days the month lacks, such as 29 February 2023. out is written on success alone.
bool make_date(int y, int m, int d, uint32_t& out) {
    if (y < 1 || y > 9999 || m < 1 || m > 12 || d < 1 || d > 31) return false;
    const chr::year_month_day date{chr::year{y}, chr::month{static_cast<unsigned>(m)},
                                   chr::day{static_cast<unsigned>(d)}};
    if (!date.ok()) return false;
    out = static_cast<uint32_t>(julian_day(date));
    return true;
}

// Counts hundredths of a second since midnight: 23:59:59 gives 8639900. A leap second of 60 is
// refused.
bool make_time(int h, int mi, int s, uint32_t& out) {
    if (h < 0 || h > 23 || mi < 0 || mi > 59 || s < 0 || s > 59) return false;
    out = static_cast<uint32_t>((h * 3600 + mi * 60 + s) * 100);
    return true;
}

// The inverse of make_date. A day outside the years 1 to 9999 is refused before the calendar sees
// it; 2440589 gives 1970-01-02.
bool split_date(uint32_t day, int& y, int& m, int& d) {
    if (day < kFirstDay || day > kLastDay) return false;
    const chr::year_month_day date{chr::sys_days(chr::days(static_cast<int64_t>(day) - kJulianEpoch))};
    y = static_cast<int>(date.year());
    m = static_cast<int>(static_cast<unsigned>(date.month()));
    d = static_cast<int>(static_cast<unsigned>(date.day()));
    return true;
}

// A small cursor over the text of nrt_text_to_timedate.
struct Scan {
    // A failed read does not put the cursor back; a caller that wants to try another form must
    // restore p itself.
    const char* p;
    const char* end;
    bool at_end() const { return p == end; }
    bool lit(char c) {
        if (p < end && *p == c) {
            ++p;
            return true;
        }
        return false;
    }
    // min..max decimal digits
    bool num(int min, int max, int& out) {
        // Takes at most max digits and leaves the rest: "123" with max 2 gives 12, and the 3 makes
        // the caller's next step fail. With max no higher than 4, as used here, out cannot
        // overflow.
        int n = 0;
        out = 0;
        while (p < end && n < max && *p >= '0' && *p <= '9') {
            out = out * 10 + (*p - '0');
            ++p;
            ++n;
        }
        return n >= min;
    }
    void spaces() {
        while (p < end && (*p == ' ' || *p == '\t'))
            ++p;
    }
    bool digit_next() const { return p < end && *p >= '0' && *p <= '9'; }
};

// The hour may have one digit, minutes and seconds need two. Ranges are left to make_time, so
// "9:75:00" scans well and fails there.
bool parse_time(Scan& s, uint32_t& out, bool seconds_optional) {
    int h, mi, sec = 0;
    if (!s.num(1, 2, h) || !s.lit(':') || !s.num(2, 2, mi)) return false;
    if (s.lit(':')) {
        if (!s.num(2, 2, sec)) return false;
    } else if (!seconds_optional) {
        return false;
    }
    return make_time(h, mi, sec, out);
}

// Parses one of the accepted forms; false when the text is none of them.
bool parse_timedate(Scan& s, NRT_TIMEDATE& td) {
    s.spaces();
    const char* start = s.p;
    int a;
    // The length of this first number and the character after it decide the form, so the three
    // cannot be confused.
    if (!s.num(1, 4, a)) return false;
    td.w[0] = NRT_NO_TIME;
    td.w[1] = NRT_NO_DATE;
    if (s.p - start == 4 && s.lit('-')) { // yyyy-MM-dd[ HH:mm[:ss]]
        int m, d;
        if (!s.num(2, 2, m) || !s.lit('-') || !s.num(2, 2, d) || !make_date(a, m, d, td.w[1])) return false;
        // Blanks belong to the value when a time follows them; otherwise the cursor goes back to
        // the end of the date. A digit after the blanks commits to a time, and a bad one fails the
        // whole text.
        const char* save = s.p;
        s.spaces();
        if (s.p != save && s.digit_next()) return parse_time(s, td.w[0], true);
        s.p = save;
        return true;
    }
    if (s.p - start > 2) return false;
    if (s.lit('.')) { // dd.MM.yyyy[ HH:mm:ss]
        int m, y;
        if (!s.num(1, 2, m) || !s.lit('.') || !s.num(4, 4, y) || !make_date(y, m, a, td.w[1])) return false;
        const char* save = s.p;
        s.spaces();
        if (s.p != save && s.digit_next()) return parse_time(s, td.w[0], false);
        s.p = save;
        return true;
    }
    // The first number can now be an hour at best, so it is read again with the rest.
    s.p = start; // HH:mm:ss
    return parse_time(s, td.w[0], false);
}

} // namespace

// Gives the longest cut of at most max bytes that splits no character of valid UTF-8. For "aé", 3
// bytes, with max 2, s[2] is a continuation byte, s[1] is the lead byte, and the cut is 1.
size_t cut_utf8(std::string_view s, size_t max) {
    if (s.size() <= max) return s.size();
    size_t n = max;
    // Step back over continuation bytes to the start of the character that does not fit.
    while (n > 0 && (static_cast<uint8_t>(s[n]) & 0xC0) == 0x80 && max - n < 3)
        --n;
    if ((static_cast<uint8_t>(s[n]) & 0xC0) == 0x80) return max; // not UTF-8 here: cut bytes
    return n;
}

// Gives the length of s without a character at its end whose last bytes are not there yet: for "a"
// followed by a lone C3 it is 1. Bytes that cannot begin a character are kept in the count.
size_t complete_utf8(std::string_view s) {
    const auto* p = reinterpret_cast<const uint8_t*>(s.data());
    size_t n = s.size();
    // Three bytes back is enough: the longest unfinished character is a lead byte with two of its
    // three continuation bytes.
    for (size_t back = 1; back <= 3 && back <= n; ++back) {
        uint8_t c = p[n - back];
        if ((c & 0xC0) == 0x80) continue; // a continuation byte: look further back
        if (c < 0x80) return n;
        size_t need = (c & 0xE0) == 0xC0 ? 2 : (c & 0xF0) == 0xE0 ? 3 : (c & 0xF8) == 0xF0 ? 4 : 1;
        return back < need ? n - back : n;
    }
    return n;
}

// Leaves room for the NUL, which the returned length does not count. A cut may leave up to three
// more bytes of buf unused, as no character is split.
size_t copy_cut(std::string_view s, char* buf, size_t cap) {
    if (!buf || cap == 0) return 0;
    size_t n = cut_utf8(s, cap - 1);
    std::memcpy(buf, s.data(), n);
    buf[n] = '\0';
    return n;
}

std::string fold(std::string_view s) {
    std::string out;
    out.reserve(s.size());
    fold_append(s, out);
    return out;
}

void fold_append(std::string_view s, std::string& out) {
    const auto* p = reinterpret_cast<const uint8_t*>(s.data());
    size_t n = s.size();
    for (size_t i = 0; i < n;) {
        if (p[i] < 0x80) { // an ASCII run in one piece
            size_t j = i + 1;
            while (j < n && p[j] < 0x80)
                ++j;
            size_t at = out.size();
            out.append(s.data() + i, j - i);
            // Starts at the old end of out, so text that was there before keeps its case.
            for (size_t k = at; k < out.size(); ++k)
                if (out[k] >= 'A' && out[k] <= 'Z') out[k] = static_cast<char>(out[k] + 32);
            i = j;
            continue;
        }
        size_t len = utf8_seq(p + i, n - i);
        if (len == 0) {
            // A byte that is not UTF-8 goes through as it is and the scan resumes at the next one,
            // so damaged texts can still be compared.
            out += static_cast<char>(p[i]);
            ++i;
            continue;
        }
        const uint32_t cp = decode(p + i, len);
        // Asked before fold_cp, which can give just one character back.
        if (const char* many = fold_many(cp))
            out += many;
        else
            encode(fold_cp(cp), out);
        i += len;
    }
}

bool same_text_slow(std::string_view a, std::string_view b) {
    // Folding may change the length ("ß" and "ss"): plain ASCII goes byte by byte, the rest from the
    // first character beyond it is folded whole.
    const size_t n = std::min(a.size(), b.size());
    for (size_t i = 0; i < n; ++i) {
        auto x = static_cast<uint8_t>(a[i]), y = static_cast<uint8_t>(b[i]);
        // Up to i both texts were ASCII and equal but for case, so i is a character start in both.
        // "STRASSE" and "straße" part ways at 4, where "SSE" and "ße" both fold to "sse".
        if ((x | y) & 0x80) return fold(a.substr(i)) == fold(b.substr(i));
        if (x != y && fold_cp(x) != fold_cp(y)) return false;
    }
    // An ASCII text is a prefix of the other; what the longer one has beyond it folds to something.
    return a.size() == b.size();
}

std::string trim(std::string_view s) {
    size_t b = 0, e = s.size();
    while (b < e && (s[b] == ' ' || s[b] == '\t' || s[b] == '\r' || s[b] == '\n'))
        ++b;
    while (e > b && (s[e - 1] == ' ' || s[e - 1] == '\t' || s[e - 1] == '\r' || s[e - 1] == '\n'))
        --e;
    return std::string(s.substr(b, e - b));
}

// Empty pieces are dropped: "a; ,b" gives a and b. The loop visits i == s.size() too, so the last
// piece needs no separator.
std::vector<std::string> split_list(std::string_view s) {
    std::vector<std::string> out;
    size_t start = 0;
    for (size_t i = 0; i <= s.size(); ++i) {
        if (i == s.size() || s[i] == ';' || s[i] == ',') {
            std::string t = trim(s.substr(start, i - start));
            if (!t.empty()) out.push_back(std::move(t));
            start = i + 1;
        }
    }
    return out;
}

namespace {
char* two(char* p, unsigned v) {
    p[0] = static_cast<char>('0' + v / 10 % 10);
    p[1] = static_cast<char>('0' + v % 10);
    return p + 2;
}
} // namespace

// Returns the length, or -1 for a day or time out of range. A missing half is left out, and with
// both missing the text is empty. The longest form, "dd.MM.yyyy HH:mm:ss", has 19 characters, so
// 32 are enough. Hundredths are not shown.
int format_timedate(const NRT_TIMEDATE& td, char out[32]) {
    bool has_time = td.w[0] != NRT_NO_TIME, has_date = td.w[1] != NRT_NO_DATE;
    int y = 0, m = 0, d = 0;
    if (has_time && td.w[0] >= kDayHundredths) return -1;
    if (has_date && !split_date(td.w[1], y, m, d)) return -1;
    char* p = out;
    if (has_date) {
        p = two(p, static_cast<unsigned>(d));
        *p++ = '.';
        p = two(p, static_cast<unsigned>(m));
        *p++ = '.';
        // Two pairs give four digits with leading zeros: 2024 is 20 and 24, 987 is 09 and 87.
        p = two(p, static_cast<unsigned>(y / 100));
        p = two(p, static_cast<unsigned>(y % 100));
    }
    if (has_time) {
        uint32_t secs = td.w[0] / 100;
        if (has_date) *p++ = ' ';
        p = two(p, secs / 3600);
        *p++ = ':';
        p = two(p, secs / 60 % 60);
        *p++ = ':';
        p = two(p, secs % 60);
    }
    *p = '\0';
    return static_cast<int>(p - out);
}

int format_number(double v, char out[40]) {
    if (!std::isfinite(v)) return -1;
    if (v == 0) v = 0; // no "-0"
    // Gives the shortest text that reads back as the same double, whatever the locale; the 40th
    // byte is kept for the NUL.
    auto r = std::to_chars(out, out + 39, v);
    if (r.ec != std::errc()) return -1;
    *r.ptr = '\0';
    // to_chars writes a dot and the text form has a comma: 1.5 becomes "1,5". nrt_text_to_number
    // takes both.
    for (char* p = out; p < r.ptr; ++p)
        if (*p == '.') *p = ',';
    return static_cast<int>(r.ptr - out);
}

NRT_TIMEDATE now() {
    Runtime& r = rt();
    if (r.clock_frozen) return r.frozen_clock;
    timespec ts{};
    clock_gettime(CLOCK_REALTIME, &ts);
    // The local calendar is worked out once per second.
    static time_t last = -1;
    static uint32_t day = 0, second = 0;
    // Calls within the same second reuse day and second; just the hundredths below are fresh.
    if (ts.tv_sec != last) {
        tm lt{};
        localtime_r(&ts.tv_sec, &lt);
        day = static_cast<uint32_t>(
            julian_day(chr::year{lt.tm_year + 1900} / chr::month{static_cast<unsigned>(lt.tm_mon + 1)} /
                       chr::day{static_cast<unsigned>(lt.tm_mday)}));
        second = static_cast<uint32_t>(lt.tm_hour * 3600 + lt.tm_min * 60 + lt.tm_sec);
        last = ts.tv_sec;
    }
    NRT_TIMEDATE td;
    td.w[1] = day;
    td.w[0] = second * 100 + static_cast<uint32_t>(ts.tv_nsec / 10000000);
    return td;
}

// With the day in the upper half, comparing packed values as integers gives the same order as
// td_compare.
uint64_t td_pack(const NRT_TIMEDATE& td) {
    return (static_cast<uint64_t>(td.w[1]) << 32) | td.w[0];
}
NRT_TIMEDATE td_unpack(uint64_t v) {
    NRT_TIMEDATE td;
    td.w[0] = static_cast<uint32_t>(v);
    td.w[1] = static_cast<uint32_t>(v >> 32);
    return td;
}
int td_compare(const NRT_TIMEDATE& a, const NRT_TIMEDATE& b) {
    if (a.w[1] != b.w[1]) return a.w[1] < b.w[1] ? -1 : 1;
    if (a.w[0] != b.w[0]) return a.w[0] < b.w[0] ? -1 : 1;
    return 0;
}

} // namespace nrt

using namespace nrt;

extern "C" {

// Copies in to out, with a 3-byte mark for each byte that is not part of valid UTF-8. Both modes
// do the same. The result is the full length needed without the NUL, even when out is null or too
// small, so a first call can measure and a second one fill.
uint32_t nrt_translate(uint16_t mode, const char* in, uint32_t in_len, char* out, uint32_t out_cap) {
    return api_value(
        "translate", uint32_t{0},
        [&]() -> uint32_t {
            if (mode != NRT_TRANSLATE_TO_RUNTIME && mode != NRT_TRANSLATE_TO_NATIVE) return 0;
            if (!in) in_len = 0;
            if (!out) out_cap = 0;
            const auto* p = reinterpret_cast<const uint8_t*>(in);
            static const char kReplacement[] = "\xEF\xBF\xBD";
            uint32_t need = 0;
            uint32_t written = 0;
            bool full = out_cap == 0;
            for (uint32_t i = 0; i < in_len;) {
                // Runs of ASCII, nearly everything that crosses here, go in one copy.
                uint32_t run = i;
                // Eight bytes at a time while none has its high bit set.
                while (in_len - run >= 8) {
                    uint64_t w;
                    std::memcpy(&w, p + run, 8);
                    // A high bit in any of the eight bytes ends the fast loop; the byte loop below
                    // finds the exact spot.
                    if (w & 0x8080808080808080ull) break;
                    run += 8;
                }
                while (run < in_len && p[run] < 0x80)
                    ++run;
                if (run > i) {
                    uint32_t n = run - i;
                    need += n;
                    if (!full) {
                        // One byte of out_cap stays free for the NUL; written never passes out_cap
                        // - 1, so this cannot wrap.
                        uint32_t room = out_cap - 1 - written;
                        uint32_t take = n <= room ? n : room;
                        std::memcpy(out + written, in + i, take);
                        written += take;
                        // Once set, nothing more is written while counting goes on, so out holds
                        // an unbroken beginning of the result.
                        full = take < n;
                    }
                    i = run;
                    continue;
                }
                size_t len = utf8_seq(p + i, in_len - i);
                const char* src = in + i;
                size_t src_len = len;
                if (len == 0) {
                    src = kReplacement;
                    src_len = 3;
                    // Moves on by one byte, so a valid character right after a bad byte is still
                    // found.
                    len = 1;
                }
                need += static_cast<uint32_t>(src_len);
                if (!full) {
                    if (written + src_len <= out_cap - 1) {
                        std::memcpy(out + written, src, src_len);
                        written += static_cast<uint32_t>(src_len);
                    } else {
                        full = true;
                    }
                }
                i += static_cast<uint32_t>(len);
            }
            if (out_cap > 0) out[written] = '\0';
            return need;
        },
        /*needs_runtime=*/false);
}

// Module 0 tries status_detail, then the table, then family_status_text; the number is printed
// when none knows the code, and at once for other modules. The length returned excludes the NUL.
uint16_t nrt_status_text(uint16_t module, NRT_STATUS code, char* buf, uint16_t cap) {
    return api_value(
        "status_text", uint16_t{0},
        [&]() -> uint16_t {
            if (!buf || cap == 0) return 0;
            if (module == 0) {
                if (std::string detail = status_detail(code); !detail.empty())
                    return static_cast<uint16_t>(copy_cut(detail, buf, cap));
                for (const StatusText& t : kStatusTexts)
                    if (t.code == code) return static_cast<uint16_t>(copy_cut(t.text, buf, cap));
            }
            if (const char* t = module == 0 ? family_status_text(code) : nullptr)
                return static_cast<uint16_t>(copy_cut(t, buf, cap));
            char tmp[40];
            std::snprintf(tmp, sizeof tmp, "Unknown status %u", static_cast<unsigned>(code));
            return static_cast<uint16_t>(copy_cut(tmp, buf, cap));
        },
        /*needs_runtime=*/false);
}

namespace {
// A formatted value goes out whole or not at all: half a date or number would read as another one.
NRT_STATUS put_whole(const char* text, size_t n, char* buf, uint16_t cap, uint16_t* out_len) {
    // The NUL needs a byte as well: 19 characters fit from a cap of 20.
    if (n >= cap) {
        buf[0] = '\0';
        if (out_len) *out_len = 0;
        return NRT_ERR_BUFFER_TOO_SMALL;
    }
    // text must have its NUL at n, as it is copied along.
    std::memcpy(buf, text, n + 1);
    if (out_len) *out_len = static_cast<uint16_t>(n);
    return NRT_OK;
}
} // namespace

NRT_STATUS nrt_timedate_to_text(const void* intl, const void* format, const NRT_TIMEDATE* td, char* buf,
                                uint16_t cap, uint16_t* out_len) {
    return api("timedate_to_text", [&]() -> NRT_STATUS {
        // There is no support for other formats, so intl and format must be null.
        if (intl || format || !td || !buf || cap == 0) return NRT_ERR_INVALID_ARGUMENT;
        char tmp[32];
        int n = format_timedate(*td, tmp);
        if (n < 0) return NRT_ERR_BAD_TIMEDATE;
        return put_whole(tmp, static_cast<size_t>(n), buf, cap, out_len);
    });
}

// *text and *out change on success alone; *text then stands at the end of the input, which is the
// first NUL or len, past blanks after the value.
NRT_STATUS nrt_text_to_timedate(const void* intl, const void* format, const char** text, uint16_t len,
                                NRT_TIMEDATE* out) {
    return api("text_to_timedate", [&]() -> NRT_STATUS {
        if (intl || format || !text || !*text || !out) return NRT_ERR_INVALID_ARGUMENT;
        const char* begin = *text;
        const char* nul = static_cast<const char*>(std::memchr(begin, 0, len));
        Scan s{begin, nul ? nul : begin + len};
        NRT_TIMEDATE td;
        if (!parse_timedate(s, td)) return NRT_ERR_BAD_TIMEDATE;
        s.spaces();
        if (!s.at_end()) return NRT_ERR_BAD_TIMEDATE;
        *out = td;
        *text = s.p;
        return NRT_OK;
    });
}

NRT_STATUS nrt_timedate_make(int year, int month, int day, int hour, int minute, int second,
                             NRT_TIMEDATE* out) {
    return api("timedate_make", [&]() -> NRT_STATUS {
        NRT_TIMEDATE td;
        // Both parts must be good before *out is written; td keeps a half-made value from getting
        // out.
        if (!out || !make_date(year, month, day, td.w[1]) || !make_time(hour, minute, second, td.w[0]))
            return NRT_ERR_INVALID_ARGUMENT;
        *out = td;
        return NRT_OK;
    });
}

// Leaves the time missing rather than midnight, so format_timedate shows the date alone.
NRT_STATUS nrt_timedate_make_date(int year, int month, int day, NRT_TIMEDATE* out) {
    return api("timedate_make_date", [&]() -> NRT_STATUS {
        NRT_TIMEDATE td;
        td.w[0] = NRT_NO_TIME;
        if (!out || !make_date(year, month, day, td.w[1])) return NRT_ERR_INVALID_ARGUMENT;
        *out = td;
        return NRT_OK;
    });
}

// A missing half is no error: a missing date gives 0 for year, month and day, and a missing time
// gives the same zeros as midnight.
NRT_STATUS nrt_timedate_split(const NRT_TIMEDATE* td, int* year, int* month, int* day, int* hour, int* minute,
                              int* second, int* hundredths) {
    return api("timedate_split", [&]() -> NRT_STATUS {
        if (!td) return NRT_ERR_INVALID_ARGUMENT;
        int y = 0, m = 0, d = 0;
        bool has_date = td->w[1] != NRT_NO_DATE, has_time = td->w[0] != NRT_NO_TIME;
        if (has_date && !split_date(td->w[1], y, m, d)) return NRT_ERR_BAD_TIMEDATE;
        if (has_time && td->w[0] >= kDayHundredths) return NRT_ERR_BAD_TIMEDATE;
        uint32_t t = has_time ? td->w[0] : 0;
        if (year) *year = y;
        if (month) *month = m;
        if (day) *day = d;
        // An hour has 360000 hundredths and a minute 6000: 4529678 gives 12, then 754 % 60 = 34,
        // then 45296 % 60 = 56, and 78 remain.
        if (hour) *hour = static_cast<int>(t / 360000);
        if (minute) *minute = static_cast<int>(t / 6000 % 60);
        if (second) *second = static_cast<int>(t / 100 % 60);
        if (hundredths) *hundredths = static_cast<int>(t % 100);
        return NRT_OK;
    });
}

int nrt_timedate_compare(const NRT_TIMEDATE* a, const NRT_TIMEDATE* b) {
    return api_value("timedate_compare", 0, [&]() -> int { return a && b ? td_compare(*a, *b) : 0; });
}

NRT_STATUS nrt_number_to_text(const void* intl, const void* format, const double* value, char* buf,
                              uint16_t cap, uint16_t* out_len) {
    return api("number_to_text", [&]() -> NRT_STATUS {
        if (intl || format || !value || !buf || cap == 0) return NRT_ERR_INVALID_ARGUMENT;
        char tmp[40];
        int n = format_number(*value, tmp);
        if (n < 0) return NRT_ERR_BAD_NUMBER;
        return put_whole(tmp, static_cast<size_t>(n), buf, cap, out_len);
    });
}

// Rewrites the text into t in the form from_chars reads, then converts. *text and *out change on
// success alone, and *text then stands right after the number, before blanks that follow it.
NRT_STATUS nrt_text_to_number(const void* intl, const void* format, const char** text, uint16_t len,
                              double* out) {
    return api("text_to_number", [&]() -> NRT_STATUS {
        if (intl || format || !text || !*text || !out) return NRT_ERR_INVALID_ARGUMENT;
        const char* begin = *text;
        const char* nul = static_cast<const char*>(std::memchr(begin, 0, len));
        const char* end = nul ? nul : begin + len;
        const char* p = begin;
        while (p < end && (*p == ' ' || *p == '\t'))
            ++p;
        // Only sign, digits, one separator and an exponent: from_chars alone would take "inf" and "nan".
        std::string t;
        const char* q = p;
        if (q < end && (*q == '+' || *q == '-')) {
            // from_chars takes no plus sign, so it is dropped.
            if (*q == '-') t += '-';
            ++q;
        }
        size_t digits = 0;
        bool sep = false, exp = false;
        for (; q < end; ++q) {
            char c = *q;
            if (c >= '0' && c <= '9') {
                ++digits;
                t += c;
            } else if ((c == ',' || c == '.') && !sep && !exp) {
                // Comma and dot both count as the decimal separator, and a second one stops the
                // scan, so "1.234,5" is refused rather than misread.
                sep = true;
                t += '.';
            } else if ((c == 'e' || c == 'E') && digits && !exp && q + 1 < end) {
                // Needs a digit before it and at least one character after, so neither "e5" nor
                // "1e" passes.
                exp = true;
                t += 'e';
                if (q[1] == '+' || q[1] == '-') t += *++q;
            } else {
                break;
            }
        }
        const char* stop = q;
        while (q < end && (*q == ' ' || *q == '\t'))
            ++q;
        // q short of end means something foreign is left over, and that refuses the whole text.
        if (!digits || q != end) return NRT_ERR_BAD_NUMBER;
        double v = 0;
        auto r = std::from_chars(t.data(), t.data() + t.size(), v);
        // Catches what the scan lets through: "1e+", where from_chars stops after the 1, and
        // "1e999", which is out of range.
        if (r.ec != std::errc() || r.ptr != t.data() + t.size() || !std::isfinite(v))
            return NRT_ERR_BAD_NUMBER;
        *out = v;
        *text = stop;
        return NRT_OK;
    });
}

} // extern "C"
