#include "sheet/XlsxExport.h"

#include "SheetTexts.h"

#include "model/ProgramTexts.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QTemporaryFile>
#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <xlsxwriter.h>

namespace {
// Longest text one cell of an .xlsx file holds, in characters.
constexpr qsizetype CellTextMax = 32767;
// A workbook with a sheet of more cells is written a row at a time, through temporary files: held
// whole, the writer takes some hundred bytes a cell. Smaller ones are written as they always were.
constexpr size_t StreamedCellsFrom = size_t(1) << 18;
// Column widths in characters: an empty column keeps the spreadsheet's own, a wide one is capped.
constexpr double ColumnWidthMin = 8.43;
constexpr double ColumnWidthMax = 80;

uint8_t ChartType(ChartDesign::Type type) {
    switch (type) {
    case ChartDesign::Column:
        return LXW_CHART_COLUMN;
    case ChartDesign::ColumnStacked:
        return LXW_CHART_COLUMN_STACKED;
    case ChartDesign::Bar:
        return LXW_CHART_BAR;
    case ChartDesign::BarStacked:
        return LXW_CHART_BAR_STACKED;
    case ChartDesign::Line:
        return LXW_CHART_LINE;
    case ChartDesign::Pie:
        return LXW_CHART_PIE;
    }
    return LXW_CHART_COLUMN;
}

bool IsBar(ChartDesign::Type type) {
    return type == ChartDesign::Bar || type == ChartDesign::BarStacked;
}

lxw_row_t Row(int row) {
    return lxw_row_t(row - 1);
}

lxw_col_t Col(int column) {
    return lxw_col_t(column - 1);
}

// A character XML 1.0 cannot carry at all, or carries only altered (a CR becomes a line feed).
bool NeedsEscape(char32_t c) {
    if (c < 0x20) return c != u'\t' && c != u'\n';
    return c == 0xFFFE || c == 0xFFFF;
}

// "_x" four hex digits "_": how a spreadsheet file writes a character by its code.
bool IsCodeEscape(QStringView text, qsizetype at) {
    if (at + 7 > text.size() || text[at] != u'_' || text[at + 1] != u'x' || text[at + 6] != u'_')
        return false;
    for (qsizetype i = at + 2; i < at + 6; ++i)
        if (!isxdigit(text[i].unicode() < 0x80 ? int(text[i].unicode()) : 'g')) return false;
    return true;
}

// A cell's text as a spreadsheet file keeps it: characters XML cannot carry written by their code
// ("_x0001_"), a text that looks like such a code kept from being read as one ("_x005F_x0041_"),
// unpaired surrogates replaced. At most `limit` characters; `cut` tells whether the text was longer.
QString CellXml(const QString& text, qsizetype limit, bool& cut) {
    QString out;
    out.reserve(std::min(text.size(), limit));
    qsizetype characters = 0;
    cut = false;
    auto add = [&](const QString& piece) {
        if (characters + 1 > limit) return false;
        out += piece;
        ++characters;
        return true;
    };
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        bool kept = true;
        if (c.isHighSurrogate() && i + 1 < text.size() && text.at(i + 1).isLowSurrogate()) {
            kept = add(text.mid(i, 2));
            ++i;
        } else if (c.isSurrogate()) {
            kept = add(QString(QChar::ReplacementCharacter));
        } else if (NeedsEscape(c.unicode())) {
            kept = add(QStringLiteral("_x%1_")
                           .arg(c.unicode(), 4, 16, QLatin1Char('0'))
                           .toUpper()
                           .replace(u'X', u'x'));
        } else if (IsCodeEscape(text, i)) {
            kept = add(QStringLiteral("_x005F_"));
        } else {
            kept = add(QString(c));
        }
        if (!kept) {
            cut = true;
            break;
        }
    }
    return out;
}

// A name or title with every character XML cannot carry replaced by `with`, unpaired surrogates too.
QString PlainXml(const QString& text, QChar with) {
    QString out = text;
    for (qsizetype i = 0; i < out.size(); ++i) {
        const QChar c = out.at(i);
        if (c.isHighSurrogate() && i + 1 < out.size() && out.at(i + 1).isLowSurrogate()) {
            ++i;
            continue;
        }
        if (c.isSurrogate() || c.unicode() < 0x20 || c.unicode() == 0xFFFE || c.unicode() == 0xFFFF)
            out[i] = with;
    }
    return out;
}

// Characters of a cell as a person counts them for the column's width.
qsizetype ShownLength(const CellValue& value) {
    if (const auto* number = std::get_if<int64_t>(&value)) {
        // Counted, not printed: a matrix has millions of numbers.
        qsizetype digits = *number < 0 ? 2 : 1;
        for (uint64_t rest = *number < 0 ? uint64_t(0) - uint64_t(*number) : uint64_t(*number); rest >= 10;
             rest /= 10)
            ++digits;
        return digits;
    }
    const QString& text = std::get<QString>(value);
    qsizetype longest = 0;
    for (QStringView line : QStringView(text).split(u'\n'))
        longest = std::max(longest, line.size());
    return longest;
}

QString SystemReason(int error) {
    return QString::fromLocal8Bit(std::strerror(error));
}

// Why `fileName` cannot take a workbook; "" when it can (it is absent, or a regular file).
QString TargetProblem(const QString& fileName) {
    struct stat info {};
    if (::stat(QFile::encodeName(fileName).constData(), &info) != 0)
        return errno == ENOENT ? QString() : FilledText(7562, {fileName, SystemReason(errno)});
    if (S_ISDIR(info.st_mode)) return FilledText(7560, {fileName});
    if (!S_ISREG(info.st_mode)) return FilledText(7561, {fileName});
    return QString();
}

// Makes sure the written file is on the disk: a write the system kept back can still fail here.
QString Flush(const QString& fileName) {
    const int fd = ::open(QFile::encodeName(fileName).constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return SystemReason(errno);
    const int synced = ::fsync(fd);
    const int error = errno;
    ::close(fd);
    return synced == 0 ? QString() : SystemReason(error);
}

int injectedCloseError = 0;

class Writer {
  public:
    Writer(const SheetWorkbook& workbook, QStringList& warnings) : book_(workbook), warnings_(warnings) {}

    // Builds the whole file at `path`; the cause in `error` on failure.
    bool Write(const QString& path, QString& error) {
        // The writer's temporary files go beside the file, on the disk that is to hold it.
        const QByteArray folder = QFile::encodeName(QFileInfo(path).absolutePath());
        lxw_workbook_options options{};
        options.tmpdir = const_cast<char*>(folder.constData());
        for (const auto& sheet : book_.Sheets())
            if (sheet->SheetKind() == Sheet::WorksheetKind &&
                static_cast<const Worksheet&>(*sheet).CellCount() >= StreamedCellsFrom)
                options.constant_memory = options.use_zip64 = LXW_TRUE;
        errno = 0;
        lxw_workbook* file = workbook_new_opt(QFile::encodeName(path).constData(), &options);
        if (!file) {
            error = FilledText(7562, {path, errno ? SystemReason(errno) : ResString(7706)});
            return false;
        }
        // Names as the file writes them, so that the charts' references find their sheets.
        for (const auto& sheet : book_.Sheets())
            names_.insert(sheet.get(), PlainXml(sheet->Name(), u'_'));
        for (const auto& sheet : book_.Sheets()) {
            if (sheet->SheetKind() == Sheet::WorksheetKind)
                writeWorksheet(file, static_cast<const Worksheet&>(*sheet), error);
            else
                writeChartSheet(file, static_cast<const ChartSheet&>(*sheet), error);
            if (!error.isEmpty()) break;
        }
        errno = 0;
        lxw_error closed = workbook_close(file); // frees the workbook in every case
        int reason = errno;
        if (injectedCloseError != 0) {
            // As the packing fails on a full disk: the step's own error, the system's in errno.
            closed = LXW_ERROR_ZIP_FILE_OPERATION;
            reason = injectedCloseError;
        }
        if (error.isEmpty() && closed != LXW_NO_ERROR) {
            // The writer's own text names only its step ("Zip error on file operation"); the system's
            // reason is the one a person can act on.
            error = FilledText(
                7562, {path, reason ? SystemReason(reason) : QString::fromUtf8(lxw_strerror(closed))});
        }
        if (error.isEmpty()) {
            const QString unflushed = Flush(path);
            if (!unflushed.isEmpty()) error = FilledText(7562, {path, unflushed});
        }
        return error.isEmpty();
    }

  private:
    const char* keep(const QString& text) {
        keep_.push_back(text.toUtf8());
        return keep_.back().constData();
    }

    lxw_worksheet* addWorksheet(lxw_workbook* file, const Sheet& sheet, QString& error) {
        const char* name = keep(names_.value(&sheet));
        const lxw_error valid = workbook_validate_sheet_name(file, name);
        lxw_worksheet* target = valid == LXW_NO_ERROR ? workbook_add_worksheet(file, name) : nullptr;
        if (!target)
            error = SheetText(SheetTextId::SheetNotAdded)
                        .arg(names_.value(&sheet), QString::fromUtf8(lxw_strerror(valid)));
        return target;
    }

    void writeWorksheet(lxw_workbook* file, const Worksheet& sheet, QString& error) {
        lxw_worksheet* target = addWorksheet(file, sheet, error);
        if (!target) return;
        std::vector<qsizetype> widths(size_t(sheet.UsedColumns()) + 1, -1); // per column, the longest cell
        sheet.ForEachCell([&](int row, int column, const CellValue& value) {
            if (!error.isEmpty()) return;
            qsizetype& width = widths[size_t(column)];
            width = std::max(width, ShownLength(value));
            lxw_error written = LXW_NO_ERROR;
            if (const auto* number = std::get_if<int64_t>(&value)) {
                written = worksheet_write_number(target, Row(row), Col(column), double(*number), nullptr);
            } else {
                bool cut = false;
                const QString text = CellXml(std::get<QString>(value), CellTextMax, cut);
                if (cut)
                    warnings_.append(SheetText(SheetTextId::CellCut)
                                         .arg(sheet.Name(), ColumnLetters(column) + QString::number(row))
                                         .arg(text.size()));
                // Written as a string: a text starting with "=" stays text.
                written =
                    worksheet_write_string(target, Row(row), Col(column), text.toUtf8().constData(), nullptr);
            }
            if (written != LXW_NO_ERROR)
                error = SheetText(SheetTextId::CellNotWritten)
                            .arg(sheet.Name(), ColumnLetters(column) + QString::number(row),
                                 QString::fromUtf8(lxw_strerror(written)));
        });
        for (int column = 1; column < int(widths.size()); ++column) {
            const qsizetype characters = widths[size_t(column)];
            if (characters < 0) continue; // no cell: the spreadsheet's own width
            if (!error.isEmpty()) return;
            const double width = std::clamp(double(characters) + 2, ColumnWidthMin, ColumnWidthMax);
            const lxw_error set = worksheet_set_column(target, Col(column), Col(column), width, nullptr);
            if (set != LXW_NO_ERROR)
                error = SheetText(SheetTextId::ColumnNotSet)
                            .arg(sheet.Name(), ColumnLetters(column), QString::fromUtf8(lxw_strerror(set)));
        }
    }

    // A chart without series has nothing to draw, and a chart sheet without its chart is no valid
    // sheet: it becomes a worksheet of the same name that says so.
    void writeNoChart(lxw_workbook* file, const ChartSheet& sheet, QString& error) {
        lxw_worksheet* target = addWorksheet(file, sheet, error);
        if (!target) return;
        bool cut = false;
        const QString note = CellXml(SheetText(SheetTextId::ChartWithoutData), CellTextMax, cut);
        const lxw_error written = worksheet_write_string(target, 0, 0, note.toUtf8().constData(), nullptr);
        if (written != LXW_NO_ERROR) {
            error = SheetText(SheetTextId::SheetNotWritten)
                        .arg(sheet.Name(), QString::fromUtf8(lxw_strerror(written)));
            return;
        }
        warnings_.append(SheetText(SheetTextId::ChartWithoutSeries).arg(sheet.Name()));
    }

    void writeChartSheet(lxw_workbook* file, const ChartSheet& sheet, QString& error) {
        const ChartDesign& design = sheet.Design();
        // The file refers to the cells: no value is read, and no more series than a chart holds.
        const ChartData data = sheet.Data(XlsxMaxSeriesPerChart, 0);
        const auto source = sheet.Source().sheet.lock();
        if (!source || data.series.empty()) return writeNoChart(file, sheet, error);
        const char* name = keep(names_.value(&sheet));
        const lxw_error valid = workbook_validate_sheet_name(file, name);
        lxw_chartsheet* target = valid == LXW_NO_ERROR ? workbook_add_chartsheet(file, name) : nullptr;
        if (!target) {
            // A valid name that still fails leaves only memory as the cause.
            const lxw_error why = valid == LXW_NO_ERROR ? LXW_ERROR_MEMORY_MALLOC_FAILED : valid;
            error = SheetText(SheetTextId::SheetNotAdded)
                        .arg(names_.value(&sheet), QString::fromUtf8(lxw_strerror(why)));
            return;
        }
        lxw_chart* chart = workbook_add_chart(file, ChartType(design.type));
        if (!chart) {
            error = SheetText(SheetTextId::ChartNotMade).arg(sheet.Name());
            return;
        }
        const QString sourceKey = names_.value(source.get(), source->Name());
        const char* sourceName = keep(sourceKey);
        const size_t count = std::min<size_t>(data.series.size(), XlsxMaxSeriesPerChart);
        if (count < data.allSeries)
            warnings_.append(
                SheetText(SheetTextId::SeriesLeftOut).arg(sheet.Name()).arg(count).arg(data.allSeries));
        const bool pie = design.type == ChartDesign::Pie;
        for (size_t i = 0; i < count; ++i) {
            const ChartData::Series& s = data.series[i];
            lxw_chart_series* series = chart_add_series(chart, nullptr, nullptr);
            if (!series) {
                error = SheetText(SheetTextId::SeriesNotAdded).arg(sheet.Name());
                return;
            }
            chart_series_set_categories(series, sourceName, Row(data.categoryFirstRow),
                                        Col(data.categoryFirstColumn), Row(data.categoryLastRow),
                                        Col(data.categoryLastColumn));
            chart_series_set_values(series, sourceName, Row(s.firstRow), Col(s.firstColumn), Row(s.lastRow),
                                    Col(s.lastColumn));
            chart_series_set_name_range(series, sourceName, Row(s.nameRow), Col(s.nameColumn));
            if (pie) {
                if (!colourSlices(series, data.categories.size())) {
                    error = SheetText(SheetTextId::SlicesNotColoured).arg(sheet.Name());
                    return;
                }
                break; // a pie shows its first series
            }
            colourSeries(series, design.type, int(i), count);
        }
        if (!design.title.isEmpty()) chart_title_set_name(chart, keep(PlainXml(design.title, u' ')));
        lxw_chart_font title{};
        title.size = 14;
        title.bold = 1;
        chart_title_set_name_font(chart, &title);
        if (!pie) {
            // A bar chart's category axis stands upright: its names swap places with the values'.
            lxw_chart_axis* categoryAxis = IsBar(design.type) ? chart->y_axis : chart->x_axis;
            lxw_chart_axis* valueAxis = IsBar(design.type) ? chart->x_axis : chart->y_axis;
            if (!design.categoryAxis.isEmpty())
                chart_axis_set_name(categoryAxis, keep(PlainXml(design.categoryAxis, u' ')));
            if (!design.valueAxis.isEmpty())
                chart_axis_set_name(valueAxis, keep(PlainXml(design.valueAxis, u' ')));
            // Many names along the axis: smaller, and turned where they stand side by side.
            const qsizetype categories = data.categories.size();
            lxw_chart_font labels{};
            labels.size = categories > 100 ? 6 : categories > 40 ? 7 : categories > 12 ? 8 : 10;
            // Upright, a name takes its own length in height; aslant it takes that in width as well.
            if (!IsBar(design.type) && categories > 12) labels.rotation = -90;
            chart_axis_set_num_font(categoryAxis, &labels);
            chart_axis_set_num_format(valueAxis, "0");
            if (design.type != ChartDesign::Line) chart_set_series_gap(chart, categories > 40 ? 30 : 80);
        }
        // Beyond about thirty names a legend leaves the spreadsheet program no room for the plot,
        // however small its font: the names stand in the data sheet, and the program names a series
        // when the pointer rests on it.
        const size_t entries = pie ? size_t(data.categories.size()) : count;
        if (!design.legend || entries > XlsxMaxLegendEntries) {
            chart_legend_set_position(chart, LXW_CHART_LEGEND_NONE);
        } else {
            // A short legend keeps to the right of the plot. A long one goes below it, where it spreads
            // over columns: at the right it would take the plot's width. The more entries, the
            // smaller its font.
            chart_legend_set_position(chart, entries > 12 ? LXW_CHART_LEGEND_BOTTOM : LXW_CHART_LEGEND_RIGHT);
            lxw_chart_font font{};
            font.size = entries > 60 ? 5 : entries > 40 ? 6 : entries > 24 ? 7 : entries > 12 ? 8 : 10;
            chart_legend_set_font(chart, &font);
        }
        const lxw_error set = chartsheet_set_chart(target, chart);
        if (set != LXW_NO_ERROR)
            error = SheetText(SheetTextId::SheetNotWritten)
                        .arg(sheet.Name(), QString::fromUtf8(lxw_strerror(set)));
    }

    static void colourSeries(lxw_chart_series* series, ChartDesign::Type type, int index, size_t count) {
        lxw_chart_fill fill{};
        fill.color = SeriesColor(index);
        lxw_chart_line line{};
        if (type == ChartDesign::Line) {
            line.color = SeriesColor(index);
            line.width = 2.25f;
            chart_series_set_line(series, &line);
            return;
        }
        chart_series_set_fill(series, &fill);
        // Many stacked parts stay apart by a thin white edge.
        line.color = count > 1 ? 0xFFFFFF : SeriesColor(index);
        line.width = 0.5f;
        chart_series_set_line(series, &line);
    }

    static bool colourSlices(lxw_chart_series* series, qsizetype slices) {
        std::vector<lxw_chart_fill> fills(size_t(std::max<qsizetype>(slices, 0)));
        std::vector<lxw_chart_point> points(fills.size());
        std::vector<lxw_chart_point*> list;
        for (size_t i = 0; i < fills.size(); ++i) {
            fills[i].color = SeriesColor(int(i));
            points[i].fill = &fills[i];
            list.push_back(&points[i]);
        }
        list.push_back(nullptr);
        return fills.empty() || chart_series_set_points(series, list.data()) == LXW_NO_ERROR;
    }

    const SheetWorkbook& book_;
    QStringList& warnings_;
    QHash<const Sheet*, QString> names_;
    std::vector<QByteArray> keep_; // texts the library may read only when the file is closed
};
} // namespace

void InjectXlsxCloseError(int error) {
    injectedCloseError = error;
}

bool WriteXlsx(const SheetWorkbook& workbook, const QString& fileName, QString* error,
               QStringList* warnings) {
    QStringList noted;
    QString why = TargetProblem(fileName);
    const QFileInfo target(fileName);
    // The file is built beside its target and renamed into place, so a failure leaves no half file
    // and the older file as it was.
    QTemporaryFile part(target.absolutePath() + QStringLiteral("/.") + target.fileName() +
                        QStringLiteral(".XXXXXX"));
    if (!why.isEmpty()) {
        // refused before a byte is written
    } else if (!part.open()) {
        why = FilledText(7562, {fileName, part.errorString()});
    } else {
        part.close();
        Writer writer(workbook, noted);
        if (writer.Write(part.fileName(), why)) {
            part.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup | QFile::ReadOther);
            // Looked at again: the target may have changed while the file was written.
            why = TargetProblem(fileName);
            if (why.isEmpty()) {
                if (std::rename(QFile::encodeName(part.fileName()).constData(),
                                QFile::encodeName(fileName).constData()) == 0)
                    part.setAutoRemove(false);
                else
                    why = FilledText(7563, {fileName, SystemReason(errno)});
            }
        } else if (!why.startsWith(part.fileName())) {
            why = fileName + QStringLiteral(": ") + why;
        } else {
            why.replace(part.fileName(), fileName);
        }
    }
    if (warnings) *warnings = noted;
    if (error) *error = why;
    return why.isEmpty();
}
