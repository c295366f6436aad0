#pragma once

#include <QString>
#include <cstdint>
#include <vector>

/// One statistic's table as the text pasted into the data sheet: every cell followed by a TAB,
/// every row by a CR. Cell texts lose their TABs and CRs (each becomes a blank), so no name can
/// shift a cell or a row. It also knows the part of itself each chart shows.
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

    /// Makes room for a text of this many characters.
    void Reserve(qsizetype characters) { text_.reserve(characters); }
    /// Starts the next row.
    void NewRow();
    /// Appends a text cell, or a count, to the current row.
    void Cell(const QString& text);
    void Count(int64_t count);

    /// The number of rows and the width of the widest row.
    int Rows() const { return rows_; }
    int Columns() const { return columns_; }
    /// The text to paste; "" for a table without rows.
    QString Text() const { return rows_ > 0 ? text_ + u'\r' : QString(); }

    /// The charts in the order they are pointed.
    std::vector<Extent> Charts;
    /// The sheet cells chart `i` shows when the table starts at (`firstRow`, `firstColumn`).
    Corners ChartRange(size_t i, int firstRow, int firstColumn) const;

  private:
    QString text_; ///< without the last row's CR
    int rows_ = 0;
    int columns_ = 0;
    int cellsInRow_ = 0;
};
