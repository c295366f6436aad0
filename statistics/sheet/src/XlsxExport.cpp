#include "sheet/XlsxExport.h"

#include "SheetTexts.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryFile>
#include <cstdio>
#include <xlsxwriter.h>

namespace {
// Longest text one cell of an .xlsx file holds.
constexpr qsizetype CellTextMax = 32767;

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

class Writer {
  public:
    Writer(const SheetWorkbook& workbook, QStringList& warnings) : book_(workbook), warnings_(warnings) {}

    // Builds the whole file at `path`; the cause in `error` on failure.
    bool Write(const QString& path, QString& error) {
        lxw_workbook* file = workbook_new(QFile::encodeName(path).constData());
        if (!file) {
            error = QStringLiteral("%1: cannot be created").arg(path);
            return false;
        }
        for (const auto& sheet : book_.Sheets()) {
            const QByteArray name = sheet->Name().toUtf8();
            if (sheet->SheetKind() == Sheet::WorksheetKind) {
                lxw_worksheet* target = workbook_add_worksheet(file, name.constData());
                if (target)
                    writeCells(static_cast<const Worksheet&>(*sheet), target);
                else
                    error = QStringLiteral("sheet \"%1\" cannot be added").arg(sheet->Name());
            } else {
                lxw_chartsheet* target = workbook_add_chartsheet(file, name.constData());
                if (target)
                    writeChart(file, static_cast<const ChartSheet&>(*sheet), target);
                else
                    error = QStringLiteral("sheet \"%1\" cannot be added").arg(sheet->Name());
            }
            if (!error.isEmpty()) break;
        }
        const lxw_error closed = workbook_close(file); // frees the workbook in every case
        if (error.isEmpty() && closed != LXW_NO_ERROR)
            error = QStringLiteral("%1: %2").arg(path, QString::fromUtf8(lxw_strerror(closed)));
        return error.isEmpty();
    }

  private:
    void writeCells(const Worksheet& sheet, lxw_worksheet* target) {
        sheet.ForEachCell([&](int row, int column, const CellValue& value) {
            if (const auto* number = std::get_if<int64_t>(&value)) {
                worksheet_write_number(target, Row(row), Col(column), double(*number), nullptr);
                return;
            }
            QString text = std::get<QString>(value);
            if (text.size() > CellTextMax) {
                warnings_.append(SheetText(SheetTextId::CellCut)
                                     .arg(sheet.Name(), ColumnLetters(column) + QString::number(row))
                                     .arg(CellTextMax));
                text.truncate(CellTextMax);
            }
            // Written as a string: a text starting with "=" stays text.
            worksheet_write_string(target, Row(row), Col(column), text.toUtf8().constData(), nullptr);
        });
    }

    void writeChart(lxw_workbook* file, const ChartSheet& sheet, lxw_chartsheet* target) {
        const ChartDesign& design = sheet.Design();
        const ChartData data = sheet.Data();
        const auto source = sheet.Source().sheet.lock();
        // A chart without series cannot be written; the sheet stays empty.
        if (!source || data.series.empty()) return;
        lxw_chart* chart = workbook_add_chart(file, ChartType(design.type));
        const QByteArray sourceName = source->Name().toUtf8();
        const size_t count = std::min<size_t>(data.series.size(), XlsxMaxSeriesPerChart);
        if (count < data.series.size())
            warnings_.append(
                SheetText(SheetTextId::SeriesLeftOut).arg(sheet.Name()).arg(count).arg(data.series.size()));
        for (size_t i = 0; i < count; ++i) {
            const ChartData::Series& s = data.series[i];
            lxw_chart_series* series = chart_add_series(chart, nullptr, nullptr);
            chart_series_set_categories(series, sourceName.constData(), Row(data.categoryFirstRow),
                                        Col(data.categoryFirstColumn), Row(data.categoryLastRow),
                                        Col(data.categoryLastColumn));
            chart_series_set_values(series, sourceName.constData(), Row(s.firstRow), Col(s.firstColumn),
                                    Row(s.lastRow), Col(s.lastColumn));
            chart_series_set_name_range(series, sourceName.constData(), Row(s.nameRow), Col(s.nameColumn));
        }
        keep_.push_back(design.title.toUtf8());
        if (!design.title.isEmpty()) chart_title_set_name(chart, keep_.back().constData());
        if (design.type != ChartDesign::Pie) {
            // A bar chart's category axis stands upright: its names swap places with the values'.
            lxw_chart_axis* categoryAxis = IsBar(design.type) ? chart->y_axis : chart->x_axis;
            lxw_chart_axis* valueAxis = IsBar(design.type) ? chart->x_axis : chart->y_axis;
            keep_.push_back(design.categoryAxis.toUtf8());
            if (!design.categoryAxis.isEmpty()) chart_axis_set_name(categoryAxis, keep_.back().constData());
            keep_.push_back(design.valueAxis.toUtf8());
            if (!design.valueAxis.isEmpty()) chart_axis_set_name(valueAxis, keep_.back().constData());
        }
        if (!design.legend) chart_legend_set_position(chart, LXW_CHART_LEGEND_NONE);
        chartsheet_set_chart(target, chart);
    }

    const SheetWorkbook& book_;
    QStringList& warnings_;
    std::vector<QByteArray> keep_; // texts the library reads only when the file is closed
};
} // namespace

bool WriteXlsx(const SheetWorkbook& workbook, const QString& fileName, QString* error,
               QStringList* warnings) {
    QStringList noted;
    QString why;
    const QFileInfo target(fileName);
    // The file is built beside its target and renamed into place, so a failure leaves no half file.
    QTemporaryFile part(target.absolutePath() + QStringLiteral("/.") + target.fileName() +
                        QStringLiteral(".XXXXXX"));
    if (!part.open()) {
        why = QStringLiteral("%1: %2").arg(fileName, part.errorString());
    } else {
        part.close();
        Writer writer(workbook, noted);
        if (writer.Write(part.fileName(), why)) {
            part.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup | QFile::ReadOther);
            if (std::rename(QFile::encodeName(part.fileName()).constData(),
                            QFile::encodeName(fileName).constData()) == 0)
                part.setAutoRemove(false);
            else
                why = QStringLiteral("%1: cannot be replaced").arg(fileName);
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
