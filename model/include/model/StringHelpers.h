#pragma once

#include "model/ModelError.h"

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <cstdint>
#include <cstring>
#include <optional>
#include <vector>

/// Splits a text at every occurrence of a separator (exact, case-sensitive) into its pieces, each
/// without leading and trailing blanks. Empty inner pieces stay; a separator at the very end adds
/// no piece. The empty list is the null result: the text holds no piece but one empty one. An
/// empty separator gives the whole trimmed text as the one piece.
QStringList GetTokens(const QString& text, const QString& separator);
/// `GetTokens` without copies: the pieces as views into the text, valid while the text lives.
void GetTokenViews(QStringView text, QStringView separator, std::vector<QStringView>& pieces);

/// Whether `n` characters at `a` and `b` are equal: eight bytes a step, inline, for the short names a
/// look-up compares after their hashes matched.
inline bool SameCharacters(const char16_t* a, const char16_t* b, size_t n) noexcept {
    if (n < 4) {
        for (size_t i = 0; i < n; ++i)
            if (a[i] != b[i]) return false;
        return true;
    }
    uint64_t x, y;
    for (size_t i = 0; i + 4 < n; i += 4) {
        std::memcpy(&x, a + i, 8);
        std::memcpy(&y, b + i, 8);
        if (x != y) return false;
    }
    // The last eight bytes, overlapping the ones before where the length is uneven.
    std::memcpy(&x, a + n - 4, 8);
    std::memcpy(&y, b + n - 4, 8);
    return x == y;
}

/// Position of the first `c` at or after `from`, or -1: for the short pieces of step fields, where
/// the library's general search costs more in setting up than in searching.
qsizetype FindChar(QStringView text, char16_t c, qsizetype from = 0) noexcept;

/// Number of elements of a list (0 for the null result of `GetTokens`); more than 32767 fail with
/// a `ModelError` rather than wrap.
template <typename List> int16_t NumOfArrayElements(const List& list) {
    if (list.size() > 32767)
        throw ModelError(QStringLiteral("List of %1 entries is longer than 32767").arg(list.size()));
    return static_cast<int16_t>(list.size());
}

/// The form of a name or key under which names equal without regard to case are one: Unicode's full
/// case folding, so "Weiß", "WEISS" and "weiss" fold alike. Plain ASCII is folded without the Unicode
/// tables, and a text without capitals is handed back as it is (shared, no copy).
QString FoldKey(const QString& text);

/// The text without leading and trailing blanks (spaces only; tabs and line breaks stay).
QString TrimBlanks(const QString& text);
QStringView TrimBlanks(QStringView text);

/// Lenient leading-number parse: blanks, tabs and line feeds are skipped wherever they stand; an
/// optional sign, digits, an optional fraction and an optional exponent; the number ends at the
/// first character that cannot continue it; no number gives 0.
double LenientNumber(const QString& text);

/// Rounds to the nearest 16-bit integer, halves to the even neighbour; nothing when the value lies
/// outside the 16-bit range or is not a number.
std::optional<int16_t> RoundToInt16(double value);

/// `LenientNumber` rounded to 16 bits; a value outside the range fails with a `ModelError` that
/// names the text.
int16_t LenientInt16(const QString& text);
int16_t LenientInt16(QStringView text);

/// Decodes the bytes of a counted string of a file: UTF-8 when they are valid UTF-8, else
/// Windows-1252, so older files load.
QString DecodeFileText(QByteArrayView bytes);

/// Decodes Windows-1252; its five undefined bytes map to the C1 controls of the same value, so
/// every byte sequence decodes.
QString DecodeWindows1252(QByteArrayView bytes);

/// A text from a database or a file as the program shows it inside its own texts (window titles,
/// list rows, messages, tool output): control characters are written as escapes ("\n", "\t",
/// "\x01", "\u2028"), so a name cannot break a line, and a text holding bidirectional controls or
/// right-to-left letters is isolated (U+2068 ... U+2069) with any embedding it leaves open closed,
/// so it cannot turn the text around it. Plain text comes back unchanged.
QString DisplayText(const QString& text);

/// `DisplayText` of each line of a text whose lines are joined by CR LF (an agent and its task), the
/// line breaks kept; a lone CR or LF inside a line is escaped. Plain lines come back unchanged.
QString DisplayLines(const QString& text);
