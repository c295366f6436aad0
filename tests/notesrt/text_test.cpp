// Translation, status texts, time/date and number texts.
#include "support.h"

#include <cmath>

using namespace nrt_test;

namespace {

using TextTest = RuntimeTest;

// cap is the size of the output buffer including the terminating NUL. out is the text expected to
// fit, while needed is the length of the full translation without the NUL, whatever cap is. name
// becomes part of the test name, so it must be unique and use only letters and digits or
// underscores.
struct TranslateCase {
    const char* name;
    std::string in;
    uint32_t cap;
    std::string out;
    uint32_t needed;
};

// Combines the started runtime with a parameter, so each case runs against a fresh runtime and
// data directory.
class TranslateTest : public RuntimeTest, public ::testing::WithParamInterface<TranslateCase> {};

// Both directions must give identical results for every case.
TEST_P(TranslateTest, ValidatedBoundedCopy) {
    const TranslateCase& c = GetParam();
    for (uint16_t mode : {uint16_t{NRT_TRANSLATE_TO_RUNTIME}, uint16_t{NRT_TRANSLATE_TO_NATIVE}}) {
        // The 16 extra '#' bytes behind the capacity show any write past the end. With capacity 0
        // they are the whole buffer, so that case proves that not even a NUL is written.
        std::string buf(c.cap + 16u, '#');
        uint32_t needed =
            nrt_translate(mode, c.in.data(), static_cast<uint32_t>(c.in.size()), buf.data(), c.cap);
        EXPECT_EQ(needed, c.needed);
        EXPECT_EQ(buf.substr(c.cap), std::string(16, '#')) << "nothing past the capacity";
        if (c.cap > 0) {
            EXPECT_EQ(buf.substr(0, c.out.size()), c.out);
            EXPECT_EQ(buf[c.out.size()], '\0');
        }
    }
}

// U+FFFD, the Unicode replacement character, in UTF-8. It takes three bytes, so replacing a single
// bad byte makes the text two bytes longer.
const std::string kFFFD = "\xEF\xBF\xBD";

// Each byte of an invalid sequence is replaced on its own: the two overlong bytes need 6 and the
// three surrogate bytes need 9. A character is copied whole or not at all: "a\xc3\xa4" with
// capacity 3 leaves room for two bytes beside the NUL, so only "a" is written. Output stops at the
// first character that does not fit, even if a shorter one follows, so the result is a prefix of
// the full translation.
INSTANTIATE_TEST_SUITE_P(
    Notesrt, TranslateTest,
    ::testing::Values(TranslateCase{"Ascii", "Hallo", 11, "Hallo", 5},
                      TranslateCase{"Umlauts", "Gr\xc3\xbc\xc3\x9f", 11, "Gr\xc3\xbc\xc3\x9f", 6},
                      TranslateCase{"Empty", "", 1, "", 0},
                      TranslateCase{"EmbeddedNul", std::string("a\0b", 3), 4, std::string("a\0b", 3), 3},
                      TranslateCase{"InvalidByte",
                                    "a\xff"
                                    "b",
                                    10, "a" + kFFFD + "b", 5},
                      TranslateCase{"CutSequenceAtEnd", "a\xc3", 10, "a" + kFFFD, 4},
                      TranslateCase{"Overlong", "\xc0\xaf", 10, kFFFD + kFFFD, 6},
                      TranslateCase{"Surrogate", "\xed\xa0\x80", 10, kFFFD + kFFFD + kFFFD, 9},
                      TranslateCase{"FourBytes", "\xf0\x9f\x98\x80", 5, "\xf0\x9f\x98\x80", 4},
                      TranslateCase{"CutBeforeACharacter", "a\xc3\xa4", 3, "a", 3},
                      TranslateCase{"CutBeforeAReplacement", "ab\xff", 4, "ab", 5},
                      TranslateCase{"CutInsideAsciiRun", "abc\xc3\xa4", 3, "ab", 5},
                      TranslateCase{"NoAsciiAfterACutCharacter",
                                    "\xc3\xa4"
                                    "bc",
                                    2, "", 4},
                      TranslateCase{"CapacityOne", "abc", 1, "", 3},
                      TranslateCase{"CapacityZero", "abc", 0, "", 3}),
    [](const auto& p) { return std::string(p.param.name); });

TEST_F(TextTest, TranslateRefusesUnknownModes) {
    // Filled beforehand, so the empty string expected at the end must have been written by the
    // calls and is not just left over.
    char buf[8] = "xxxxxxx";
    EXPECT_EQ(nrt_translate(7, "abc", 3, buf, sizeof buf), 0u);
    EXPECT_EQ(nrt_translate(0, nullptr, 3, buf, sizeof buf), 0u);
    EXPECT_STREQ(buf, "");
}

TEST_F(TextTest, EveryStatusHasAText) {
    // Statuses outside the consecutive range added by the loop below. One that also lay in that
    // range would be in the list twice and fail the check for distinct texts.
    std::vector<NRT_STATUS> all = {NRT_OK,
                                   NRT_LIB_PATH_NOT_FOUND,
                                   NRT_LIB_OUT_OF_MEMORY,
                                   NRT_ERR_ITEM_NOT_FOUND,
                                   NRT_LIB_NO_NOTE,
                                   NRT_LIB_NO_DATABASE,
                                   NRT_LIB_BAD_LIST_INDEX,
                                   NRT_LIB_NO_VIEW,
                                   NRT_LIB_FIELD_NOT_FOUND,
                                   NRT_LIB_NO_FORMULA,
                                   NRT_ERR_FORMULA_NOT_COMPILED};
    for (int s = NRT_ERR_NOT_INITIALISED; s <= NRT_ERR_INJECTED_DEFAULT; ++s)
        all.push_back(static_cast<NRT_STATUS>(s));
    std::vector<std::string> texts;
    for (NRT_STATUS s : all) {
        char buf[256];
        uint16_t n = nrt_status_text(0, s, buf, sizeof buf);
        EXPECT_EQ(n, std::strlen(buf));
        EXPECT_GT(n, 0) << s;
        // rfind with position 0 matches only at the start, so this tests for the prefix that
        // unknown statuses get.
        EXPECT_NE(std::string(buf).rfind("Unknown status", 0), 0u) << s << ": " << buf;
        EXPECT_LT(s, 0x4000) << "statuses stay below 0x4000";
        texts.push_back(buf);
    }
    // Sorting puts equal texts next to each other, where adjacent_find sees them. It returns the
    // end when no two are equal.
    std::vector<std::string> sorted = texts;
    std::sort(sorted.begin(), sorted.end());
    EXPECT_EQ(std::adjacent_find(sorted.begin(), sorted.end()), sorted.end()) << "texts tell statuses apart";
    char buf[256];
    nrt_status_text(0, 0, buf, sizeof buf);
    EXPECT_STREQ(buf, "No error");
    nrt_status_text(0, 9999, buf, sizeof buf);
    EXPECT_STREQ(buf, "Unknown status 9999");
    // A small buffer cuts the text, and the result is the length written: capacity 4 holds "No "
    // and the NUL, so 3. This differs from nrt_translate, which returns the length needed.
    EXPECT_EQ(nrt_status_text(0, 0, buf, 4), 3);
    EXPECT_STREQ(buf, "No ");
    EXPECT_EQ(nrt_status_text(0, 0, buf, 0), 0);
}

NRT_TIMEDATE make(int y, int mo, int d, int h, int mi, int s) {
    NRT_TIMEDATE t{};
    EXPECT_EQ(nrt_timedate_make(y, mo, d, h, mi, s, &t), NRT_OK);
    return t;
}

TEST_F(TextTest, TimeDateToText) {
    struct Case {
        NRT_TIMEDATE td;
        const char* text;
    };
    // w[0] holds the time and w[1] the date, and either can be marked as absent. The date given
    // for time_only is only there to get a valid time word and is then replaced.
    NRT_TIMEDATE date_only{}, time_only = make(2000, 1, 1, 7, 8, 9), none{{NRT_NO_TIME, NRT_NO_DATE}};
    ASSERT_EQ(nrt_timedate_make_date(2024, 2, 29, &date_only), NRT_OK);
    time_only.w[1] = NRT_NO_DATE;
    for (const Case& c : {Case{make(2024, 3, 5, 14, 7, 0), "05.03.2024 14:07:00"},
                          Case{make(1, 1, 1, 0, 0, 0), "01.01.0001 00:00:00"},
                          Case{make(9999, 12, 31, 23, 59, 59), "31.12.9999 23:59:59"},
                          Case{date_only, "29.02.2024"}, Case{time_only, "07:08:09"}, Case{none, ""}}) {
        char buf[80];
        uint16_t len = 0;
        ASSERT_EQ(nrt_timedate_to_text(nullptr, nullptr, &c.td, buf, sizeof buf, &len), NRT_OK) << c.text;
        EXPECT_STREQ(buf, c.text);
        EXPECT_EQ(len, std::strlen(c.text));
    }
    char buf[80];
    NRT_TIMEDATE bad = make(2024, 1, 1, 0, 0, 0);
    // A time word out of range is refused even though the date word is valid.
    bad.w[0] = 8640000;
    EXPECT_EQ(nrt_timedate_to_text(nullptr, nullptr, &bad, buf, sizeof buf, nullptr), NRT_ERR_BAD_TIMEDATE);
    NRT_TIMEDATE t = make(2024, 3, 5, 14, 7, 0);
    // The text has 19 characters and needs 20 bytes with its NUL. On failure the buffer holds an
    // empty string, not a cut date that could pass for a real one.
    EXPECT_EQ(nrt_timedate_to_text(nullptr, nullptr, &t, buf, 19, nullptr), NRT_ERR_BUFFER_TOO_SMALL);
    EXPECT_STREQ(buf, "");
    // The first argument must be null; a pointer to anything is refused rather than ignored.
    int intl = 0;
    EXPECT_EQ(nrt_timedate_to_text(&intl, nullptr, &t, buf, sizeof buf, nullptr), NRT_ERR_INVALID_ARGUMENT);
}

// back is given in the one form that nrt_timedate_to_text writes, so it differs from text where
// the input used a shorter or ISO form. Failing cases leave it empty, and it is not read for them.
struct ParseCase {
    const char* name;
    const char* text;
    bool ok;
    const char* back; // the text form of the result
};

class TextToTimeDateTest : public RuntimeTest, public ::testing::WithParamInterface<ParseCase> {};

TEST_P(TextToTimeDateTest, AcceptsTheTextFormsOnly) {
    // The call moves p itself, so the original pointer is taken again from GetParam() for the
    // comparisons below.
    const char* p = GetParam().text;
    NRT_TIMEDATE td{};
    NRT_STATUS s = nrt_text_to_timedate(nullptr, nullptr, &p, static_cast<uint16_t>(std::strlen(p)), &td);
    if (!GetParam().ok) {
        EXPECT_EQ(s, NRT_ERR_BAD_TIMEDATE);
        // Compares the addresses, not the characters, so it fails if the pointer moved at all.
        EXPECT_EQ(p, GetParam().text) << "the text pointer stays on failure";
        return;
    }
    ASSERT_EQ(s, NRT_OK);
    // On success the pointer stands behind everything read, trailing spaces included.
    EXPECT_EQ(p, GetParam().text + std::strlen(GetParam().text));
    char buf[80];
    ASSERT_EQ(nrt_timedate_to_text(nullptr, nullptr, &td, buf, sizeof buf, nullptr), NRT_OK);
    EXPECT_STREQ(buf, GetParam().back);
}

// The dotted form takes days and months of one digit but needs seconds if it has a time; the ISO
// form may leave the seconds out. Two-digit years and slashes are refused, so no century or field
// order has to be guessed.
INSTANTIATE_TEST_SUITE_P(
    Notesrt, TextToTimeDateTest,
    ::testing::Values(
        ParseCase{"DateTime", "05.03.2024 14:07:09", true, "05.03.2024 14:07:09"},
        ParseCase{"Date", "29.02.2024", true, "29.02.2024"}, ParseCase{"Time", "23:59:59", true, "23:59:59"},
        ParseCase{"ShortDayAndMonth", "5.3.2024", true, "05.03.2024"},
        ParseCase{"Spaces", "  05.03.2024  ", true, "05.03.2024"},
        ParseCase{"Iso", "2024-03-05", true, "05.03.2024"},
        ParseCase{"IsoMinutes", "2024-03-05 14:07", true, "05.03.2024 14:07:00"},
        ParseCase{"IsoSeconds", "2024-03-05 14:07:09", true, "05.03.2024 14:07:09"},
        ParseCase{"NoLeapDay", "29.02.2023", false, ""}, ParseCase{"Month13", "2024-13-01", false, ""},
        ParseCase{"Hour24", "24:00:00", false, ""}, ParseCase{"TwoDigitYear", "05.03.24", false, ""},
        ParseCase{"DottedWithoutSeconds", "05.03.2024 14:07", false, ""},
        ParseCase{"Trailing", "05.03.2024 x", false, ""}, ParseCase{"Empty", "", false, ""},
        ParseCase{"Word", "heute", false, ""}, ParseCase{"UsOrder", "03/05/2024", false, ""}),
    [](const auto& p) { return std::string(p.param.name); });

TEST_F(TextTest, TextToTimeDateReadsOnlyTheGivenLength) {
    const char* text = "05.03.2024 14:07:09";
    const char* p = text;
    NRT_TIMEDATE td{};
    // Length 10 covers just "05.03.2024". The time behind it must stay unread, so the result has a
    // date but no time.
    ASSERT_EQ(nrt_text_to_timedate(nullptr, nullptr, &p, 10, &td), NRT_OK);
    EXPECT_EQ(p, text + 10);
    EXPECT_EQ(td.w[0], NRT_NO_TIME);
}

TEST_F(TextTest, CalendarHelpers) {
    NRT_TIMEDATE td{};
    // Impossible parts passed as numbers give NRT_ERR_INVALID_ARGUMENT, while the same mistake in
    // a text or in a stored time/date gives NRT_ERR_BAD_TIMEDATE.
    EXPECT_EQ(nrt_timedate_make(2023, 2, 29, 0, 0, 0, &td), NRT_ERR_INVALID_ARGUMENT);
    EXPECT_EQ(nrt_timedate_make(2023, 1, 1, 0, 60, 0, &td), NRT_ERR_INVALID_ARGUMENT);
    EXPECT_EQ(nrt_timedate_make_date(0, 1, 1, &td), NRT_ERR_INVALID_ARGUMENT);
    NRT_TIMEDATE a = make(2024, 12, 31, 23, 59, 58);
    int y, mo, d, h, mi, s, hs;
    ASSERT_EQ(nrt_timedate_split(&a, &y, &mo, &d, &h, &mi, &s, &hs), NRT_OK);
    EXPECT_EQ(std::vector<int>({y, mo, d, h, mi, s, hs}), std::vector<int>({2024, 12, 31, 23, 59, 58, 0}));
    // One day later but with an earlier time of day than a, so comparing the time first would give
    // the wrong order.
    NRT_TIMEDATE b = make(2025, 1, 1, 0, 0, 0);
    EXPECT_EQ(nrt_timedate_compare(&a, &b), -1) << "the date word orders first";
    EXPECT_EQ(nrt_timedate_compare(&b, &a), 1);
    EXPECT_EQ(nrt_timedate_compare(&a, &a), 0);
    EXPECT_EQ(b.w[1] - a.w[1], 1u) << "day numbers count days";
}

// Dates are Julian day numbers of the Gregorian calendar, years 1 to 9999, and split back the same.
TEST_F(TextTest, DayNumbersAreJulianDays) {
    // Fixed pairs of date and day number, so a mistake made alike in both directions cannot cancel
    // itself out. They include a leap day in a century year, the first day of the Gregorian
    // calendar, and the first and last accepted dates.
    const struct {
        int y, m, d;
        uint32_t day;
    } days[] = {
        {1970, 1, 1, 2440588},   {2000, 2, 29, 2451604}, {2024, 12, 31, 2460676},
        {1582, 10, 15, 2299161}, {1, 1, 1, 1721426},     {9999, 12, 31, 5373484},
    };
    for (const auto& c : days) {
        NRT_TIMEDATE td{};
        ASSERT_EQ(nrt_timedate_make_date(c.y, c.m, c.d, &td), NRT_OK) << c.y << "-" << c.m << "-" << c.d;
        EXPECT_EQ(td.w[1], c.day) << c.y << "-" << c.m << "-" << c.d;
        int y = 0, m = 0, d = 0;
        // Parts the caller does not want may be null.
        ASSERT_EQ(nrt_timedate_split(&td, &y, &m, &d, nullptr, nullptr, nullptr, nullptr), NRT_OK);
        EXPECT_EQ(std::vector<int>({y, m, d}), std::vector<int>({c.y, c.m, c.d}));
    }
    // 1900 has no leap day because it is divisible by 100 but not by 400, unlike 2000 above. The
    // last entry pairs a negative month with a large day, which must not be carried over into a
    // valid date.
    const int refused[][3] = {{1900, 2, 29}, {2023, 4, 31}, {2024, 1, 0},  {2024, 1, 32},  {2024, 0, 1},
                              {2024, 13, 1}, {0, 12, 31},   {10000, 1, 1}, {2024, -1, 300}};
    for (const auto& r : refused) {
        NRT_TIMEDATE td{};
        EXPECT_EQ(nrt_timedate_make_date(r[0], r[1], r[2], &td), NRT_ERR_INVALID_ARGUMENT)
            << r[0] << "-" << r[1] << "-" << r[2];
    }
    // 1721425 and 5373485 lie one day before 01.01.0001 and one day after 31.12.9999, right
    // outside the range in the table above.
    for (uint32_t day : {0u, 1721425u, 5373485u, 0xFFFFFFFEu}) {
        NRT_TIMEDATE td{};
        // Marks the time as absent, so only the date word can cause the error.
        td.w[0] = NRT_NO_TIME;
        td.w[1] = day;
        int y = 0;
        EXPECT_EQ(nrt_timedate_split(&td, &y, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr),
                  NRT_ERR_BAD_TIMEDATE)
            << day;
        char text[32];
        EXPECT_EQ(nrt_timedate_to_text(nullptr, nullptr, &td, text, sizeof text, nullptr),
                  NRT_ERR_BAD_TIMEDATE)
            << day;
    }
}

TEST_F(TextTest, NumberToText) {
    struct Case {
        double v;
        const char* text;
    };
    // The decimal sign is a comma and thousands are not grouped. Negative zero loses its sign, and
    // 0.1 comes out in its short form without the digits of its binary rounding error.
    for (const Case& c :
         {Case{1, "1"}, Case{2.5, "2,5"}, Case{-0.5, "-0,5"}, Case{0.1, "0,1"}, Case{-0.0, "0"},
          Case{12.5, "12,5"}, Case{1e21, "1e+21"}, Case{123456789.125, "123456789,125"}}) {
        char buf[40];
        uint16_t len = 0;
        ASSERT_EQ(nrt_number_to_text(nullptr, nullptr, &c.v, buf, sizeof buf, &len), NRT_OK) << c.text;
        EXPECT_STREQ(buf, c.text);
        EXPECT_EQ(len, std::strlen(c.text));
    }
    char buf[40];
    double nan = std::nan(""), v = 2.5;
    EXPECT_EQ(nrt_number_to_text(nullptr, nullptr, &nan, buf, sizeof buf, nullptr), NRT_ERR_BAD_NUMBER);
    // "2,5" has three characters and needs four bytes with its NUL, so capacity 3 is one too
    // small.
    EXPECT_EQ(nrt_number_to_text(nullptr, nullptr, &v, buf, 3, nullptr), NRT_ERR_BUFFER_TOO_SMALL);
}

TEST_F(TextTest, TextToNumber) {
    struct Case {
        const char* text;
        bool ok;
        double v;
    };
    // Comma and point both work as the decimal sign, but a number may have only one of them:
    // "1.000,5" is refused, not read as a grouped thousand. Words and hex forms that C's strtod
    // would take are refused, and so is 1e999, which is too large for a double.
    for (const Case& c :
         {Case{"2,5", true, 2.5}, Case{"2.5", true, 2.5}, Case{" -3 ", true, -3}, Case{"+4", true, 4},
          Case{"1e3", true, 1000}, Case{"1,5e-2", true, 0.015}, Case{",5", true, 0.5}, Case{"", false, 0},
          Case{"abc", false, 0}, Case{"1,2,3", false, 0}, Case{"inf", false, 0}, Case{"nan", false, 0},
          Case{"1 2", false, 0}, Case{"1.000,5", false, 0}, Case{",", false, 0}, Case{"e5", false, 0},
          Case{"0x10", false, 0}, Case{"1e999", false, 0}}) {
        const char* p = c.text;
        // No accepted case has the value -1, so finding it after a failure shows that the output
        // was left alone.
        double v = -1;
        NRT_STATUS s = nrt_text_to_number(nullptr, nullptr, &p, static_cast<uint16_t>(std::strlen(p)), &v);
        if (c.ok) {
            EXPECT_EQ(s, NRT_OK) << c.text;
            EXPECT_DOUBLE_EQ(v, c.v) << c.text;
        } else {
            EXPECT_EQ(s, NRT_ERR_BAD_NUMBER) << c.text;
            EXPECT_EQ(v, -1) << "no result on failure: " << c.text;
        }
    }
    for (double v : {0.1, 1.0 / 3, -1234.5678, 6.02214076e23}) {
        char buf[40];
        ASSERT_EQ(nrt_number_to_text(nullptr, nullptr, &v, buf, sizeof buf, nullptr), NRT_OK);
        const char* p = buf;
        double back = 0;
        ASSERT_EQ(nrt_text_to_number(nullptr, nullptr, &p, static_cast<uint16_t>(std::strlen(buf)), &back),
                  NRT_OK);
        // Compares exactly, not within a tolerance, so the text must carry enough digits to
        // restore the same double. A third, for instance, must not be shortened to a few places.
        EXPECT_EQ(back, v) << "round trip of " << buf;
    }
}

} // namespace
