#include "stats/StatisticTable.h"

void StatisticTable::NewRow() {
    if (rows_ > 0) text_ += u'\r';
    ++rows_;
    cellsInRow_ = 0;
}

void StatisticTable::Cell(const QString& text) {
    if (rows_ == 0) NewRow();
    const qsizetype start = text_.size();
    text_ += text;
    for (qsizetype i = start; i < text_.size(); ++i)
        if (text_.at(i) == u'\t' || text_.at(i) == u'\r') text_[i] = u' ';
    text_ += u'\t';
    if (++cellsInRow_ > columns_) columns_ = cellsInRow_;
}

void StatisticTable::Count(int64_t count) {
    if (rows_ == 0) NewRow();
    text_ += QString::number(count);
    text_ += u'\t';
    if (++cellsInRow_ > columns_) columns_ = cellsInRow_;
}

StatisticTable::Corners StatisticTable::ChartRange(size_t i, int firstRow, int firstColumn) const {
    const Extent e = i < Charts.size() ? Charts[i] : Extent{rows_, columns_};
    return {firstRow, firstColumn, firstRow + e.Rows - 1, firstColumn + e.Columns - 1};
}
