#include "stats/StatisticTable.h"

void StatisticTable::Cell(const QString& text) {
    QString cell = text;
    for (QChar& c : cell)
        if (c == u'\t' || c == u'\r') c = u' ';
    // Typed as a pasted cell is: a name that reads as a whole number becomes one.
    cells_.Add(TypedCell(cell));
}

void StatisticTable::Count(int64_t count, int times) {
    // More digits than a spreadsheet number keeps exactly: a paste would keep the text.
    if (count > 999999999999999 || count < -999999999999999)
        cells_.Add(QString::number(count), times);
    else
        cells_.Add(count, times);
}

StatisticTable::Corners StatisticTable::ChartRange(size_t i, int firstRow, int firstColumn) const {
    const Extent e = i < Charts.size() ? Charts[i] : Extent{Rows(), Columns()};
    return {firstRow, firstColumn, firstRow + e.Rows - 1, firstColumn + e.Columns - 1};
}
