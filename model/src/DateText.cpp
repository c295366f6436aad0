#include "model/DateText.h"

#include <QDate>
#include <cmath>
#include <cstdint>
#include <cstring>

namespace {
constexpr qint64 kSecondsPerDay = 86400;
// Julian day number of 30 December 1899, day 0 of the date values.
constexpr qint64 kDayZero = 2415019;

// Reads `width` digits at `pos`; -1 when any of them is not a digit.
template <typename Text> int Digits(const Text& text, qsizetype pos, int width) {
    int value = 0;
    for (int i = 0; i < width; ++i) {
        const char16_t c = text[pos + i];
        if (c < u'0' || c > u'9') return -1;
        value = value * 10 + (c - u'0');
    }
    return value;
}

// "dd.MM.yyyy" at pos: the day number relative to day zero.
template <typename Text> bool ParseDay(const Text& text, qsizetype pos, qint64& day) {
    if (text[pos + 2] != u'.' || text[pos + 5] != u'.') return false;
    int d = Digits(text, pos, 2), m = Digits(text, pos + 3, 2), y = Digits(text, pos + 6, 4);
    if (d < 0 || m < 0 || y < 0) return false;
    QDate date(y, m, d);
    if (!date.isValid() || date.year() != y) return false;
    day = date.toJulianDay() - kDayZero;
    return true;
}

// "HH:mm:ss" at pos: seconds since midnight.
template <typename Text> bool ParseTime(const Text& text, qsizetype pos, qint64& seconds) {
    if (text[pos + 2] != u':' || text[pos + 5] != u':') return false;
    int h = Digits(text, pos, 2), m = Digits(text, pos + 3, 2), s = Digits(text, pos + 6, 2);
    if (h < 0 || h > 23 || m < 0 || m > 59 || s < 0 || s > 59) return false;
    seconds = h * 3600 + m * 60 + s;
    return true;
}

double Compose(qint64 day, qint64 seconds) {
    double fraction = static_cast<double>(seconds) / kSecondsPerDay;
    return day >= 0 ? static_cast<double>(day) + fraction : static_cast<double>(day) - fraction;
}
} // namespace

namespace {
// Characters of a text by position, as UTF-16 units or as bytes (any byte beyond ASCII is no digit
// and no separator, so a UTF-8 text parses as its characters would).
struct Units {
    const QChar* data;
    char16_t operator[](qsizetype i) const { return data[i].unicode(); }
};
struct Bytes {
    const char* data;
    char16_t operator[](qsizetype i) const { return static_cast<unsigned char>(data[i]); }
};

template <typename Text> double Parse(const Text& text, qsizetype size) {
    qint64 day = 0;
    qint64 seconds = 0;
    switch (size) {
    case 19:
        if (text[10] != u' ' || !ParseDay(text, 0, day) || !ParseTime(text, 11, seconds)) return 0.0;
        return Compose(day, seconds);
    case 10:
        return ParseDay(text, 0, day) ? Compose(day, 0) : 0.0;
    case 8:
        return ParseTime(text, 0, seconds) ? Compose(0, seconds) : 0.0;
    default:
        return 0.0;
    }
}
} // namespace

double DateFromText(const QString& text) {
    return Parse(Units{text.constData()}, text.size());
}

double DateFromUtf8(const char* text) {
    return text ? Parse(Bytes{text}, static_cast<qsizetype>(std::strlen(text))) : 0.0;
}

QString DateToText(double date) {
    if (date == 0.0 || !std::isfinite(date) || std::fabs(date) > 3.0e6) return QString();
    double whole = std::trunc(date);
    auto day = static_cast<qint64>(whole);
    auto seconds = static_cast<qint64>(std::llround(std::fabs(date - whole) * kSecondsPerDay));
    if (seconds >= kSecondsPerDay) {
        // Rounded up to the next midnight: the fraction counts forward on either side of day zero.
        seconds = 0;
        day += 1;
    }
    QString time = QStringLiteral("%1:%2:%3")
                       .arg(seconds / 3600, 2, 10, QChar(u'0'))
                       .arg(seconds / 60 % 60, 2, 10, QChar(u'0'))
                       .arg(seconds % 60, 2, 10, QChar(u'0'));
    if (day == 0 && seconds != 0) return time;
    QString dayText = QDate::fromJulianDay(day + kDayZero).toString(QStringLiteral("dd.MM.yyyy"));
    return seconds == 0 ? dayText : dayText + u' ' + time;
}
