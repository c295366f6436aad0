#pragma once

#include "sheet/Worksheet.h"

#include <QString>
#include <cstdint>
#include <vector>

/// One statistic's table, held as compactly as the data sheet holds it (a row of zeros is one entry)
/// and put there as its text would be pasted: every cell followed by a TAB, every row by a CR. Cell
/// texts lose their TABs and CRs (each becomes a blank), so no name can shift a cell or a row. It
/// also knows the part of itself each chart shows.
class StatisticTable {
  public:
    /// How much of the table one chart shows, counted from the table's first cell.
    struct Extent {
        int Rows = 1;
        int Columns = 1;
    };
    /// Sheet cells, 1-based, from the first corner to the last, both included.
    struct Corners {
        int FirstRow = 1;
        int FirstColumn = 1;
        int LastRow = 1;
        int LastColumn = 1;
        friend bool operator==(const Corners&, const Corners&) = default;
    };

    /// Starts the next row.
    void NewRow() { cells_.NewRow(); }
    /// Appends a text cell, or `times` cells of a count, to the current row.
    void Cell(const QString& text);
    void Count(int64_t count, int times = 1);

    /// The number of rows and the width of the widest row.
    int Rows() const { return int(cells_.Size().rows); }
    int Columns() const { return int(cells_.Size().columns); }
    /// The cells, to put into the data sheet.
    const CellTable& Cells() const { return cells_; }
    /// The text the cells would be pasted from; "" for a table without rows.
    QString Text() const { return cells_.Text(); }

    /// The charts in the order they are pointed.
    std::vector<Extent> Charts;
    /// The sheet cells chart `i` shows when the table starts at (`firstRow`, `firstColumn`).
    Corners ChartRange(size_t i, int firstRow, int firstColumn) const;

  private:
    CellTable cells_;
};
