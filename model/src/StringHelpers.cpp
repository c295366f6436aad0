/*
 * Helpers for text: folded keys, trimming, splitting, forgiving number parsing, decoding of file
 * bytes and escaping for display. Several test for plain ASCII first and call ICU, a Qt decoder or
 * the escaping loop only when that fails. Where nothing would change, the QString versions of
 * folding, trimming and display return the text they were given. The view-based functions return
 * pieces of the caller's text, which must outlive them.
 */
#include "model/StringHelpers.h"

#include "model/ModelError.h"
#include "model/ProgramTexts.h"
#include "model/ReasonTexts.h"

#include <QStringDecoder>
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <string>
#include <unicode/stringoptions.h>
#include <unicode/ustring.h>
#include <unicode/utypes.h>
#ifdef __SSE2__
#include <emmintrin.h>
#endif

namespace {
QString FoldBeyondAscii(const QString& text) {
    // Most folds keep the length; the few that grow ("ß" to "ss") are measured by a first attempt.
    const QStringView source(text);
    QString folded(text.size(), Qt::Uninitialized);
    UErrorCode status = U_ZERO_ERROR;
    auto fold = [&] {
        return u_strFoldCase(reinterpret_cast<UChar*>(folded.data()), static_cast<int32_t>(folded.size()),
                             source.utf16(), static_cast<int32_t>(source.size()), U_FOLD_CASE_DEFAULT,
                             &status);
    };
    int32_t length = fold();
    // On overflow ICU returns the length it needs, so the second attempt fits. The status has to
    // be cleared first, since ICU functions do nothing when handed a failure.
    if (status == U_BUFFER_OVERFLOW_ERROR) {
        status = U_ZERO_ERROR;
        folded.resize(length);
        length = fold();
    }
    if (U_FAILURE(status))
        throw ModelError(ResString(ReasonText::CaseFoldFailed).arg(text, QLatin1String(u_errorName(status))));
    folded.truncate(length);
    return folded;
}
} // namespace

QString FoldKey(const QString& text) {
    // Two passes without early exits, which the compiler turns into vector code: names are short
    // and nearly always ASCII.
    const char16_t* in = QStringView(text).utf16();
    const qsizetype n = text.size();
    char16_t all = 0;
    bool capitals = false;
    for (qsizetype i = 0; i < n; ++i) {
        // The bits of all characters are gathered, so one character of 0x80 or more is enough to
        // push the result to 0x80 or above.
        all |= in[i];
        // The unsigned subtraction wraps below 'A', so one comparison covers both ends of the
        // range: 'C' gives 2, while '5' gives 0xFFF4.
        capitals |= static_cast<char16_t>(in[i] - u'A') < 26;
    }
    if (all >= 0x80) return FoldBeyondAscii(text);
    if (!capitals) return text;
    QString folded(n, Qt::Uninitialized);
    auto* out = reinterpret_cast<char16_t*>(folded.data());
    for (qsizetype i = 0; i < n; ++i)
        out[i] = static_cast<char16_t>(in[i] + (static_cast<char16_t>(in[i] - u'A') < 26 ? 32 : 0));
    return folded;
}

// Removes only U+0020 at either end; tabs and line breaks stay. A text of blanks gives an empty
// view.
QStringView TrimBlanks(QStringView text) {
    qsizetype first = 0;
    qsizetype last = text.size();
    while (first < last && text.at(first) == u' ')
        ++first;
    while (last > first && text.at(last - 1) == u' ')
        --last;
    return text.mid(first, last - first);
}

QString TrimBlanks(const QString& text) {
    const QStringView trimmed = TrimBlanks(QStringView(text));
    // Nothing to trim: the text itself, shared rather than copied.
    return trimmed.size() == text.size() ? text : trimmed.toString();
}

// Returns the index of the first match at or after from, or -1. A negative from counts as 0, and
// one past the end finds nothing.
qsizetype FindChar(QStringView text, char16_t c, qsizetype from) noexcept {
    const char16_t* p = text.utf16();
    qsizetype i = std::max<qsizetype>(from, 0);
    const qsizetype n = text.size();
#ifdef __SSE2__
    // Eight characters a step; the rest one by one.
    const __m128i wanted = _mm_set1_epi16(static_cast<short>(c));
    for (; i + 8 <= n; i += 8) {
        const __m128i chunk = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + i));
        // A matching character sets two mask bits, one for each byte, hence the halving: a match
        // in the third character sets bits 4 and 5, and 4 / 2 gives index 2.
        if (const int mask = _mm_movemask_epi8(_mm_cmpeq_epi16(chunk, wanted)))
            return i + __builtin_ctz(static_cast<unsigned>(mask)) / 2;
    }
#endif
    for (; i < n; ++i)
        if (p[i] == c) return i;
    return -1;
}

namespace {
// The pieces between every occurrence of one character, found in one pass over the text.
void SplitAtCharacter(QStringView text, char16_t separator, std::vector<QStringView>& pieces) {
    const char16_t* p = text.utf16();
    const qsizetype n = text.size();
    // Start of the piece being read. It carries over from one chunk to the next, so a piece may be
    // longer than eight characters.
    qsizetype start = 0;
    auto cut = [&](qsizetype at) {
        pieces.push_back(TrimBlanks(text.mid(start, at - start)));
        start = at + 1;
    };
    qsizetype i = 0;
#ifdef __SSE2__
    const __m128i wanted = _mm_set1_epi16(static_cast<short>(separator));
    for (; i + 8 <= n; i += 8) {
        const __m128i chunk = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + i));
        for (auto mask = static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi16(chunk, wanted))); mask;
             mask &= mask - 1, mask &= mask - 1) // two mask bits a character
            cut(i + __builtin_ctz(mask) / 2);
    }
#endif
    for (; i < n; ++i)
        if (p[i] == separator) cut(i);
    // A separator at the very end adds no piece; an empty text gives one empty piece.
    if (start < n || n == 0) pieces.push_back(TrimBlanks(text.mid(start)));
}
} // namespace

// Pieces are trimmed, and empty ones between separators are kept: "a, ,b" gives "a", "" and "b",
// while "a," gives only "a". The vector is emptied first, so a caller can use it again.
void GetTokenViews(QStringView text, QStringView separator, std::vector<QStringView>& pieces) {
    pieces.clear();
    // With no separator the whole trimmed text is the one piece, or there is none if it is blank.
    if (separator.isEmpty()) {
        QStringView piece = TrimBlanks(text);
        if (!piece.isEmpty()) pieces.push_back(piece);
        return;
    }
    if (separator.size() == 1) {
        SplitAtCharacter(text, separator.front().unicode(), pieces);
    } else {
        // Follows the same rule for the end as the one-character split: "a--" cut at "--" leaves
        // start at the text's size, so no empty piece follows.
        qsizetype start = 0;
        do {
            const qsizetype found = text.indexOf(separator, start);
            if (found < 0) {
                pieces.push_back(TrimBlanks(text.mid(start)));
                start = text.size();
            } else {
                pieces.push_back(TrimBlanks(text.mid(start, found - start)));
                start = found + separator.size();
            }
        } while (start < text.size());
    }
    // A blank text or a lone separator would leave one empty piece and gives none instead. Two
    // separators leave two empty pieces, which stay.
    if (pieces.size() == 1 && pieces.front().isEmpty()) pieces.clear();
}

QStringList GetTokens(const QString& text, const QString& separator) {
    std::vector<QStringView> views;
    GetTokenViews(text, separator, views);
    QStringList pieces;
    pieces.reserve(static_cast<qsizetype>(views.size()));
    for (QStringView view : views)
        pieces.append(view.toString());
    return pieces;
}

// Reads the longest number at the start and ignores the rest: "12abc" gives 12, and "abc" gives 0.
// Blanks, tabs and newlines are dropped wherever they stand, so "1 2" reads as 12.
double LenientNumber(const QString& text) {
    std::string s;
    s.reserve(static_cast<size_t>(text.size()));
    for (QChar c : text) {
        if (c == u' ' || c == u'\t' || c == u'\n') continue;
        // Anything beyond ASCII becomes a character that matches no test below and so ends the
        // number. Plain narrowing could turn it into a digit, as U+0131 would become '1'.
        s.push_back(c.unicode() < 128 ? static_cast<char>(c.unicode()) : '\x7f');
    }
    size_t i = 0;
    auto digits = [&] {
        size_t from = i;
        while (i < s.size() && s[i] >= '0' && s[i] <= '9')
            ++i;
        return i - from;
    };
    if (i < s.size() && (s[i] == '+' || s[i] == '-')) ++i;
    size_t mantissa = digits();
    if (i < s.size() && s[i] == '.') {
        ++i;
        mantissa += digits();
    }
    if (mantissa == 0) return 0.0;
    // An exponent counts only if digits follow it; otherwise the number ends before the 'e', and
    // "1.5e+" reads as 1.5.
    size_t end = i;
    if (i < s.size() && (s[i] == 'e' || s[i] == 'E')) {
        ++i;
        if (i < s.size() && (s[i] == '+' || s[i] == '-')) ++i;
        if (digits() > 0) end = i;
    }
    // strtod sees only the part scanned above, so forms it would accept by itself, such as "inf"
    // or hexadecimal, never reach it: "0x10" gives 0.
    return std::strtod(s.substr(0, end).c_str(), nullptr);
}

std::optional<int16_t> RoundToInt16(double value) {
    if (!std::isfinite(value)) return std::nullopt;
    // The default floating-point environment rounds halves to even.
    double rounded = std::nearbyint(value);
    // Tested after rounding, so 32767.4 passes as 32767 while 32767.5 becomes 32768 and is
    // refused. It must come before the cast, which is undefined for a value out of range.
    if (rounded < -32768.0 || rounded > 32767.0) return std::nullopt;
    return static_cast<int16_t>(rounded);
}

namespace {
// The usual step number, a few plain digits, needs no general parse.
std::optional<int16_t> PlainDigits(QStringView text) {
    // Four digits give at most 9999, which fits an int16_t without a range check. Signs, blanks
    // and longer texts go to the general parse.
    if (text.isEmpty() || text.size() > 4) return std::nullopt;
    int value = 0;
    for (QChar c : text) {
        if (c < u'0' || c > u'9') return std::nullopt;
        value = value * 10 + (c.unicode() - u'0');
    }
    return static_cast<int16_t>(value);
}
} // namespace

// Makes a QString only when the quick parse does not apply.
int16_t LenientInt16(QStringView text) {
    if (std::optional<int16_t> plain = PlainDigits(text)) return *plain;
    return LenientInt16(text.toString());
}

// Text without a number gives 0, as does an empty one; only a value outside the range throws, such
// as "40000".
int16_t LenientInt16(const QString& text) {
    if (std::optional<int16_t> plain = PlainDigits(text)) return *plain;
    std::optional<int16_t> value = RoundToInt16(LenientNumber(text));
    if (!value) throw ModelError(ResString(ReasonText::NumberOutside).arg(text));
    return *value;
}

QString DecodeWindows1252(QByteArrayView bytes) {
    static const char16_t high[32] = {0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
                                      0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F,
                                      0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
                                      0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};
    QString text;
    text.reserve(bytes.size());
    for (char byte : bytes) {
        // Plain char may be signed, and a negative value would miss the range test and the table
        // index.
        auto b = static_cast<unsigned char>(byte);
        text.append(b >= 0x80 && b < 0xA0 ? QChar(high[b - 0x80]) : QChar(b));
    }
    return text;
}

// UTF-8 is tried first because it can fail: a single byte 0xE9 before a space is not valid UTF-8,
// so the text is read as Windows-1252. That decoding accepts every byte and therefore has to come
// last.
QString DecodeFileText(QByteArrayView bytes) {
    if (bytes.isEmpty()) return QString();
    // Nearly every text of a file is ASCII, which reads the same in both and needs no decoder.
    bool ascii = true;
    for (char byte : bytes)
        ascii = ascii && static_cast<unsigned char>(byte) < 0x80;
    if (ascii) return QString::fromLatin1(bytes);
    // Stateless makes a sequence cut off at the end an error instead of leaving it pending for a
    // next call, so such a text also falls back.
    QStringDecoder utf8(QStringDecoder::Utf8,
                        QStringDecoder::Flag::Stateless | QStringDecoder::Flag::ConvertInitialBom);
    QString text = utf8.decode(bytes);
    if (!utf8.hasError()) return text;
    return DecodeWindows1252(bytes);
}

namespace {
bool IsBidiControl(char16_t c) {
    return (c >= 0x202A && c <= 0x202E) || (c >= 0x2066 && c <= 0x2069) || c == 0x200E || c == 0x200F ||
           c == 0x061C;
}

// Control characters and the Unicode line and paragraph separators, which would be invisible or
// break a line.
bool IsEscaped(char16_t c) {
    return c < 0x20 || (c >= 0x7F && c <= 0x9F) || c == 0x2028 || c == 0x2029;
}

// Printable ASCII, nearly every name, needs neither escapes nor isolation. One pass without early
// exit, which the compiler turns into vector code: captions ask for every node of a graph.
bool PlainAscii(QStringView text) {
    const char16_t* p = text.utf16();
    bool plain = true;
    // Passes 0x20 to 0x7E: lower values wrap to large ones, and 0x7F gives 0x5F, which is just too
    // much.
    for (qsizetype i = 0, n = text.size(); i < n; ++i)
        plain &= static_cast<char16_t>(p[i] - 0x20) < 0x5F;
    return plain;
}

// What a text needs to be shown: escapes, an isolate, or (both false) nothing.
void ShownNeeds(QStringView text, bool& escape, bool& isolate) {
    escape = isolate = false;
    if (PlainAscii(text)) return;
    for (const QChar c : text) {
        const char16_t u = c.unicode();
        if (IsEscaped(u)) escape = true;
        // Right-to-left letters and direction controls could reorder the words around the text, so
        // it gets an isolate of its own.
        if (IsBidiControl(u) || c.direction() == QChar::DirR || c.direction() == QChar::DirAL) isolate = true;
        if (escape && isolate) break;
    }
}
} // namespace

// The result is for showing only: backslashes already in the text are not doubled, so it cannot be
// turned back for certain.
QString DisplayText(const QString& text) {
    bool escape = false, isolate = false;
    ShownNeeds(text, escape, isolate);
    if (!escape && !isolate) return text;
    QString out;
    out.reserve(text.size() + 8);
    if (isolate) out += QChar(0x2068); // first strong isolate
    // Counts what the text has opened and not closed, so that it can be closed at the end and not
    // affect what follows.
    int embeddings = 0, isolates = 0;
    for (const QChar c : text) {
        const char16_t u = c.unicode();
        if (IsEscaped(u)) {
            switch (u) {
            case u'\n':
                out += QLatin1String("\\n");
                break;
            case u'\r':
                out += QLatin1String("\\r");
                break;
            case u'\t':
                out += QLatin1String("\\t");
                break;
            default:
                out += u < 0x100 ? QStringLiteral("\\x%1").arg(int(u), 2, 16, QLatin1Char('0'))
                                 : QStringLiteral("\\u%1").arg(int(u), 4, 16, QLatin1Char('0'));
            }
            continue;
        }
        if (u >= 0x202A && u <= 0x202E && u != 0x202C) ++embeddings;
        if (u == 0x202C && embeddings > 0) --embeddings;
        if (u >= 0x2066 && u <= 0x2068) ++isolates;
        if (u == 0x2069) {
            if (isolates == 0) continue; // would close our own isolate early
            --isolates;
        }
        out += c;
    }
    // Closes what is still open, our own isolate last: U+202E followed by "abc" comes out as
    // U+2068, U+202E, "abc", U+202C, U+2069.
    for (; embeddings > 0; --embeddings)
        out += QChar(0x202C); // pop directional formatting
    for (; isolates > 0; --isolates)
        out += QChar(0x2069);
    if (isolate) out += QChar(0x2069); // pop directional isolate
    return out;
}

// Only "\r\n" counts as a line break and is kept; a lone '\n' belongs to its line and is escaped.
// Each line gets its own isolate, so none reaches across a break.
QString DisplayLines(const QString& text) {
    // Lines that need nothing, every combination of plain names, come back as they are, not copied.
    bool plain = true;
    for (QStringView line : QStringView(text).tokenize(u"\r\n")) {
        bool escape = false, isolate = false;
        ShownNeeds(line, escape, isolate);
        if (escape || isolate) {
            plain = false;
            break;
        }
    }
    if (plain) return text;
    QString out;
    out.reserve(text.size() + 8);
    bool first = true;
    for (QStringView line : QStringView(text).tokenize(u"\r\n")) {
        // Empty lines are tokens too, so putting a break before every line but the first restores
        // all of them.
        if (!first) out += QLatin1String("\r\n");
        out += DisplayText(line.toString());
        first = false;
    }
    return out;
}
