/*
 * Reads workbook templates from JSON into a list of sheet designs, each with its texts in two
 * languages. Read opens the file and hands its bytes to Parse, which stops at the first problem
 * and describes it in `error`. InLanguage then makes a copy whose plain names and charts are in
 * the wanted language, which is the form a workbook is built from.
 */
#include "sheet/SheetTemplate.h"

#include "model/StringHelpers.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSet>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {
const QString FormatTag = QStringLiteral("kelvo-template/1");

// Ties a word of the template to its enum value. Lookup compares exactly, so "Column" does not
// match "column".
struct Named {
    const char* name;
    int value;
};
const Named ChartTypes[] = {
    {"column", ChartDesign::Column}, {"column-stacked", ChartDesign::ColumnStacked},
    {"bar", ChartDesign::Bar},       {"bar-stacked", ChartDesign::BarStacked},
    {"line", ChartDesign::Line},     {"pie", ChartDesign::Pie},
};
const Named SeriesPlaces[] = {{"rows", ChartDesign::SeriesInRows}, {"columns", ChartDesign::SeriesInColumns}};

template <size_t N> std::optional<int> Lookup(const Named (&table)[N], const QString& name) {
    for (const Named& n : table)
        if (name == QLatin1String(n.name)) return n.value;
    return std::nullopt;
}

// Gives back false so that a reader can report and leave in one statement. `error` may be null
// when the caller does not want the reason.
bool Fail(QString* error, const QString& text) {
    if (error) *error = text;
    return false;
}

// A missing text member is empty; one of another type is an error.
bool ReadText(const QJsonObject& object, const char* key, QString& out, QString* error,
              const QString& where) {
    const QJsonValue value = object.value(QLatin1String(key));
    // `out` keeps what it held, and the callers rely on it: a sheet without "nameEn" keeps its
    // first name as the English one. A JSON null is not undefined and fails the next test.
    if (value.isUndefined()) return true;
    if (!value.isString()) return Fail(error, where + QStringLiteral(": \"%1\" is not a text").arg(key));
    out = value.toString();
    return true;
}

// Fills both language versions of a chart. Only the type is required; a missing "seriesIn" keeps
// the design's default and a missing "legend" means true.
bool ReadChart(const QJsonObject& object, ChartDesign& chart, ChartDesign& english, QString* error,
               const QString& where) {
    // A type that is missing or not a text becomes an empty string, which matches no entry and so
    // is refused.
    const std::optional<int> type = Lookup(ChartTypes, object.value(QLatin1String("type")).toString());
    if (!type) return Fail(error, where + QStringLiteral(": unknown chart type"));
    chart.type = ChartDesign::Type(*type);
    const QJsonValue seriesIn = object.value(QLatin1String("seriesIn"));
    if (!seriesIn.isUndefined()) {
        const std::optional<int> place = Lookup(SeriesPlaces, seriesIn.toString());
        if (!place)
            return Fail(error, where + QStringLiteral(": \"seriesIn\" must be \"rows\" or \"columns\""));
        chart.seriesIn = ChartDesign::SeriesIn(*place);
    }
    const QJsonValue legend = object.value(QLatin1String("legend"));
    if (!legend.isUndefined() && !legend.isBool())
        return Fail(error, where + QStringLiteral(": \"legend\" is not true or false"));
    chart.legend = legend.toBool(true);
    if (!ReadText(object, "title", chart.title, error, where) ||
        !ReadText(object, "categoryAxis", chart.categoryAxis, error, where) ||
        !ReadText(object, "valueAxis", chart.valueAxis, error, where))
        return false;
    // Copied only once the first language is complete, so the English chart shares type, series
    // direction and legend, and any English text not given falls back to the other one.
    english = chart;
    return ReadText(object, "titleEn", english.title, error, where) &&
           ReadText(object, "categoryAxisEn", english.categoryAxis, error, where) &&
           ReadText(object, "valueAxisEn", english.valueAxis, error, where);
}
} // namespace

// Gives an empty string for a usable name, otherwise the problem as a phrase that Parse puts after
// the sheet's number.
QString SheetTemplate::SheetNameProblem(const QString& name) {
    if (name.isEmpty()) return QStringLiteral("a sheet name is empty");
    // The size counts UTF-16 units, so a character outside the basic plane, such as an emoji, uses
    // two of the 31.
    if (name.size() > 31) return QStringLiteral("sheet name \"%1\" is longer than 31 characters").arg(name);
    // A control character is shown as "?" with its code beside it: a tab inside "a b" is reported
    // as "a?b" and U+0009, which keeps the message readable.
    for (QChar c : name) {
        if (QStringLiteral("[]:*?/\\").contains(c))
            return QStringLiteral("sheet name \"%1\" holds \"%2\"").arg(name, c);
        // No file could carry them: control characters and the two non-characters.
        if (c.unicode() < 0x20 || c.unicode() == 0xFFFE || c.unicode() == 0xFFFF)
            return QStringLiteral("sheet name \"%1\" holds the character U+%2")
                .arg(QString(name).replace(c, u'?'))
                .arg(c.unicode(), 4, 16, QLatin1Char('0'));
    }
    if (name.startsWith(u'\'') || name.endsWith(u'\''))
        return QStringLiteral("sheet name \"%1\" starts or ends with an apostrophe").arg(name);
    return QString();
}

std::optional<SheetTemplate> SheetTemplate::Parse(const QByteArray& json, QString* error) {
    QJsonParseError parseError{};
    const QJsonDocument document = QJsonDocument::fromJson(json, &parseError);
    if (parseError.error != QJsonParseError::NoError) {
        Fail(error,
             QStringLiteral("not JSON (%1 at byte %2)").arg(parseError.errorString()).arg(parseError.offset));
        return std::nullopt;
    }
    // For a document that is an array, object() gives an empty object, so reading it before the
    // isObject() test does no harm.
    const QJsonObject root = document.object();
    if (!document.isObject() || root.value(QLatin1String("format")).toString() != FormatTag) {
        Fail(error, QStringLiteral("not a workbook template (\"format\" is not \"%1\")").arg(FormatTag));
        return std::nullopt;
    }
    // A missing "sheets", or one that is not an array, also ends up as an empty array and gets the
    // same message.
    const QJsonArray sheets = root.value(QLatin1String("sheets")).toArray();
    if (sheets.isEmpty()) {
        Fail(error, QStringLiteral("the template has no sheets"));
        return std::nullopt;
    }
    SheetTemplate result;
    // Names must be unique within each language, not across them, so a sheet may be called the
    // same in both. They are compared by FoldKey, the key FindSheet searches with; two names with
    // one key would leave the second sheet out of reach.
    QSet<QString> seen, seenEnglish;
    for (qsizetype i = 0; i < sheets.size(); ++i) {
        const QString where = QStringLiteral("sheet %1").arg(i + 1);
        // An entry that is not an object reads as an empty one and fails below for its empty name.
        const QJsonObject object = sheets.at(i).toObject();
        SheetDesign design;
        design.name = object.value(QLatin1String("name")).toString();
        if (QString problem = SheetNameProblem(design.name); !problem.isEmpty()) {
            Fail(error, where + QStringLiteral(": ") + problem);
            return std::nullopt;
        }
        if (seen.contains(FoldKey(design.name))) {
            Fail(error, where + QStringLiteral(": the name \"%1\" is given twice").arg(design.name));
            return std::nullopt;
        }
        seen.insert(FoldKey(design.name));
        design.englishName = design.name;
        if (!ReadText(object, "nameEn", design.englishName, error, where)) return std::nullopt;
        // Checked again because an English name that is given can break the rules on its own.
        if (QString problem = SheetNameProblem(design.englishName); !problem.isEmpty()) {
            Fail(error, where + QStringLiteral(": ") + problem);
            return std::nullopt;
        }
        if (seenEnglish.contains(FoldKey(design.englishName))) {
            Fail(error, where + QStringLiteral(": the name \"%1\" is given twice").arg(design.englishName));
            return std::nullopt;
        }
        seenEnglish.insert(FoldKey(design.englishName));
        const QString kind = object.value(QLatin1String("kind")).toString();
        if (kind == u"worksheet") {
            design.kind = Sheet::WorksheetKind;
        } else if (kind == u"chart") {
            design.kind = Sheet::ChartKind;
            if (!ReadChart(object.value(QLatin1String("chart")).toObject(), design.chart, design.englishChart,
                           error, where + QStringLiteral(" \"") + design.name + u'"'))
                return std::nullopt;
        } else {
            Fail(error, where + QStringLiteral(": \"kind\" must be \"worksheet\" or \"chart\""));
            return std::nullopt;
        }
        result.sheets.push_back(std::move(design));
    }
    return result;
}

SheetTemplate SheetTemplate::InLanguage(bool english) const {
    SheetTemplate result = *this;
    for (SheetDesign& sheet : result.sheets) {
        // The alias takes the name of the language not chosen, so a sheet can be found by either.
        // With name "Daten" and English name "Data", English gives name "Data" and alias "Daten".
        // It must be set before the name is overwritten below.
        sheet.alias = english ? sheet.name : sheet.englishName;
        if (english) {
            sheet.name = sheet.englishName;
            sheet.chart = sheet.englishChart;
        }
    }
    return result;
}

std::optional<SheetTemplate> SheetTemplate::Read(const QString& fileName, QString* error) {
    // Opened without waiting and looked at before a byte is read: a FIFO or a device would keep
    // the read, and the program, waiting for good.
    const int fd = ::open(QFile::encodeName(fileName).constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        Fail(error, fileName + QStringLiteral(": ") + QString::fromLocal8Bit(strerror(errno)));
        return std::nullopt;
    }
    struct stat info {};
    // Asks about the open descriptor, not the path, so the answer holds for the very file that
    // will be read. If fstat fails, the zeroed mode is no folder and the general message is used.
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
        ::close(fd);
        Fail(error, fileName + (S_ISDIR(info.st_mode) ? QStringLiteral(": is a folder, not a regular file")
                                                      : QStringLiteral(": not a regular file")));
        return std::nullopt;
    }
    ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    QFile file;
    // Once open succeeds the QFile owns the descriptor and closes it; only on failure is it still
    // ours to close.
    if (!file.open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
        ::close(fd);
        Fail(error, fileName + QStringLiteral(": ") + file.errorString());
        return std::nullopt;
    }
    // Templates are a few hundred bytes; anything large is not one of ours.
    const QByteArray data = file.read(1 << 20);
    QString why;
    // `data` stops at 1,048,576 bytes, so a longer file reaches Parse cut short. The reason goes
    // to `why` first so that the file name can be put before it.
    std::optional<SheetTemplate> result = Parse(data, &why);
    if (!result) Fail(error, fileName + QStringLiteral(": ") + why);
    return result;
}
