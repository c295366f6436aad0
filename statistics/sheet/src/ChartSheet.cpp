/*
 * Turns a chart's cell range into series and categories ready to draw, and gives series their
 * colours. ChartWizard only stores the range; the cells are read when ResolveChart runs, so a
 * chart shows what they hold then. The first row and first column of the range hold names, and the
 * design decides which of the two names the series.
 */
#include "sheet/ChartSheet.h"

#include "sheet/SheetWorkbook.h"

#include <QColor>
#include <algorithm>
#include <cmath>

namespace {
// An empty cell or a text counts as 0 instead of being skipped, so the n-th value of a series
// still belongs to the n-th category.
double NumberIn(const Worksheet& sheet, int row, int column) {
    const auto value = sheet.Cell(row, column);
    if (!value) return 0;
    if (const auto* number = std::get_if<int64_t>(&*value)) return double(*number);
    return 0;
}
} // namespace

uint32_t SeriesColor(int index) {
    static const uint32_t first[] = {0x1F77B4, 0xFF7F0E, 0x2CA02C, 0xD62728, 0x9467BD, 0x8C564B,
                                     0xE377C2, 0x5F5F5F, 0xA8A81A, 0x17A2B8, 0x393B79, 0x7B4173};
    constexpr int count = int(std::size(first));
    if (index < 0) index = 0;
    if (index < count) return first[index];
    // Hues a golden angle apart, at three darknesses; never light enough to fade into white.
    const int k = index - count;
    // Index 12 is k = 0: hue 15, value 0.80. Index 15 is k = 3: 15 + 412.524 wraps to hue 67.524,
    // again at 0.80.
    const double hue = std::fmod(15.0 + k * 137.508, 360.0);
    static const double values[] = {0.80, 0.55, 0.68};
    const QColor c = QColor::fromHsvF(float(hue / 360.0), 0.78f, float(values[k % 3]));
    // Drops the alpha byte, leaving 0xRRGGBB as in the table.
    return uint32_t(c.rgb() & 0xFFFFFF);
}

// The two limits cap the series read and the values in each; the categories and the first and last
// cells of a series still cover the whole range.
ChartData ResolveChart(const ChartDesign& design, const CellRange& range, size_t mostSeries,
                       qsizetype mostValues) {
    ChartData data;
    const auto sheet = range.sheet.lock();
    if (!sheet || !range.IsValid() || range.Rows() < 2 || range.Columns() < 2) return data;
    const bool inRows = design.seriesIn == ChartDesign::SeriesInRows;
    // Categories run along the first row (series in rows) or down the first column.
    if (inRows) {
        data.categoryFirstRow = data.categoryLastRow = range.top;
        data.categoryFirstColumn = range.left + 1;
        data.categoryLastColumn = range.right;
        for (int c = range.left + 1; c <= range.right; ++c)
            data.categories.append(sheet->Text(range.top, c));
    } else {
        data.categoryFirstColumn = data.categoryLastColumn = range.left;
        data.categoryFirstRow = range.top + 1;
        data.categoryLastRow = range.bottom;
        for (int r = range.top + 1; r <= range.bottom; ++r)
            data.categories.append(sheet->Text(r, range.left));
    }
    const int first = inRows ? range.top + 1 : range.left + 1;
    const int last = inRows ? range.bottom : range.right;
    data.allSeries = size_t(last - first + 1);
    // For series in rows 2 to 5 with mostSeries 3, this gives 2 + 3 - 1 = 4, while allSeries stays
    // 4 so a caller can tell that one was left out. The sum is done in 64 bits because a large
    // limit would overflow an int.
    const int lastRead =
        int(std::min<int64_t>(last, int64_t(first) + int64_t(std::min<size_t>(mostSeries, INT32_MAX)) - 1));
    const auto valuesTo = [mostValues](int from, int to) {
        return int(std::min<int64_t>(to, int64_t(from) + std::min<int64_t>(mostValues, INT32_MAX) - 1));
    };
    for (int k = first; k <= lastRead; ++k) {
        ChartData::Series series;
        if (inRows) {
            series.nameRow = k;
            series.nameColumn = range.left;
            series.firstRow = series.lastRow = k;
            series.firstColumn = range.left + 1;
            series.lastColumn = range.right;
            for (int c = series.firstColumn; c <= valuesTo(series.firstColumn, series.lastColumn); ++c)
                series.values.push_back(NumberIn(*sheet, k, c));
        } else {
            series.nameRow = range.top;
            series.nameColumn = k;
            series.firstColumn = series.lastColumn = k;
            series.firstRow = range.top + 1;
            series.lastRow = range.bottom;
            for (int r = series.firstRow; r <= valuesTo(series.firstRow, series.lastRow); ++r)
                series.values.push_back(NumberIn(*sheet, r, k));
        }
        series.name = sheet->Text(series.nameRow, series.nameColumn);
        data.series.push_back(std::move(series));
    }
    return data;
}

// The range must lie on a sheet of the chart's own workbook; otherwise the earlier source_ stays.
bool ChartSheet::ChartWizard(const CellRange& source) {
    const auto sheet = source.sheet.lock();
    if (!sheet || !source.IsValid()) return false;
    const auto own = Parent();
    if (!own || sheet->Parent() != own) return false;
    source_ = source;
    Changed();
    return true;
}
