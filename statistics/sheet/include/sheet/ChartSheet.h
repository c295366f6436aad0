#pragma once

#include "sheet/Worksheet.h"

#include <QString>
#include <QStringList>
#include <cstdint>
#include <limits>
#include <vector>

/// What a chart of a template draws and how.
struct ChartDesign {
    enum Type { Column, ColumnStacked, Bar, BarStacked, Line, Pie };
    /// Where the series lie in the source range: each row after the first is a series named by its
    /// first cell (categories: the first row), or each column after the first (categories: the
    /// first column).
    enum SeriesIn { SeriesInRows, SeriesInColumns };

    Type type = Column;
    SeriesIn seriesIn = SeriesInColumns;
    QString title;
    QString categoryAxis; ///< axis titles; unused by pies
    QString valueAxis;
    bool legend = true;
};

/// A chart's series read from its source range, with the cells each part comes from.
struct ChartData {
    struct Series {
        QString name;
        std::vector<double> values; ///< a cell that holds no number counts 0
        int nameRow = 0, nameColumn = 0;
        int firstRow = 0, firstColumn = 0, lastRow = 0, lastColumn = 0; ///< the values' cells
    };
    QStringList categories;
    int categoryFirstRow = 0, categoryFirstColumn = 0, categoryLastRow = 0, categoryLastColumn = 0;
    std::vector<Series> series; ///< empty when the range holds no value cell
    size_t allSeries = 0;       ///< the series of the range, also those not read
};

/// The colour of series `index` (0-based) as 0xRRGGBB, the same in the window and in an .xlsx file:
/// a dozen colours far apart first, then further hues, every one dark and saturated enough to
/// stand out on white.
uint32_t SeriesColor(int index);

/// Reads the series of `design` from `range`; a range of one row or column, or of a sheet that is
/// gone, gives no series. Of a large range only the first `mostSeries` series are read, each with
/// the values of its first `mostValues` categories: a matrix of thousands of items would be millions.
ChartData ResolveChart(const ChartDesign& design, const CellRange& range, size_t mostSeries = SIZE_MAX,
                       qsizetype mostValues = std::numeric_limits<qsizetype>::max());

/// A sheet holding one chart over a range of a worksheet of the same workbook.
class ChartSheet : public Sheet {
  public:
    ChartSheet(QString name, ChartDesign design, std::weak_ptr<SheetWorkbook> parent)
        : Sheet(ChartKind, std::move(name), std::move(parent)), design_(std::move(design)) {}

    const ChartDesign& Design() const { return design_; }
    /// Points the chart at `source`, keeping its type, titles and look. False (nothing changed)
    /// for an invalid range or a worksheet of another workbook.
    bool ChartWizard(const CellRange& source);
    /// The range the chart shows; empty (no sheet) until it is pointed.
    const CellRange& Source() const { return source_; }
    /// The series as the source's cells hold them now.
    ChartData Data(size_t mostSeries = SIZE_MAX,
                   qsizetype mostValues = std::numeric_limits<qsizetype>::max()) const {
        return ResolveChart(design_, source_, mostSeries, mostValues);
    }

  private:
    ChartDesign design_;
    CellRange source_;
};
