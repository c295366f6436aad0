#include "stats/StatisticTable.h"

#include <algorithm>
#include <iterator>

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
    // Written digit by digit: a matrix has a million cells, and a text per count would cost more than
    // the counting.
    char16_t digits[24];
    char16_t* const end = digits + std::size(digits) - 1; // the TAB's place
    char16_t* p = end;
    uint64_t rest = count < 0 ? uint64_t(0) - uint64_t(count) : uint64_t(count);
    do {
        *--p = char16_t(u'0' + rest % 10);
        rest /= 10;
    } while (rest != 0);
    if (count < 0) *--p = u'-';
    *end = u'\t';
    const qsizetype length = end + 1 - p;
    const qsizetype at = text_.size();
    text_.resize(at + length);
    std::copy(p, end + 1, reinterpret_cast<char16_t*>(text_.data()) + at);
    if (++cellsInRow_ > columns_) columns_ = cellsInRow_;
}

StatisticTable::Corners StatisticTable::ChartRange(size_t i, int firstRow, int firstColumn) const {
    const Extent e = i < Charts.size() ? Charts[i] : Extent{rows_, columns_};
    return {firstRow, firstColumn, firstRow + e.Rows - 1, firstColumn + e.Columns - 1};
}
