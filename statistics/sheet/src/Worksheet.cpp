#include "sheet/Worksheet.h"

#include "sheet/SheetWorkbook.h"

#include <algorithm>
#include <iterator>

namespace {
// Reads a text table as `SplitTable` splits it, row by row and cell by cell, without copying a cell.
class TableReader {
  public:
    explicit TableReader(QStringView text) : text_(text) {}

    // Starts the next row, passing what is left of the current one; false after the last row.
    bool NextRow() {
        QStringView rest;
        while (inRow_ && NextCell(rest)) {
        }
        inRow_ = pos_ < text_.size();
        return inRow_;
    }

    // The next cell of the current row; false at the row's end.
    bool NextCell(QStringView& cell) {
        if (!inRow_) return false;
        const char16_t* chars = text_.utf16();
        const qsizetype size = text_.size();
        qsizetype end = pos_;
        while (end < size && chars[end] != u'\t' && chars[end] != u'\r')
            ++end;
        cell = text_.sliced(pos_, end - pos_);
        if (end < size && chars[end] == u'\t') {
            pos_ = end + 1;
            return true;
        }
        // A CR or the text's end closes the row; an empty last cell is none.
        pos_ = end < size ? end + 1 : end;
        inRow_ = false;
        return !cell.isEmpty();
    }

    // How many cells the current row has left at most: enough to reserve for them.
    qsizetype CellsLeft() const {
        if (!inRow_) return 0;
        QStringView rest = text_.sliced(pos_);
        const qsizetype end = rest.indexOf(u'\r');
        if (end >= 0) rest.truncate(end);
        return rest.count(u'\t') + 1;
    }

  private:
    QStringView text_;
    qsizetype pos_ = 0;
    bool inRow_ = false;
};

bool BeforeColumn(const Worksheet::RowCell& cell, int column) {
    return cell.column < column;
}
} // namespace

CellValue TypedCell(QStringView text) {
    const bool negative = text.startsWith(u'-');
    const QStringView digits = negative ? text.sliced(1) : text;
    // At most 15 digits: every such integer is exact as a spreadsheet number.
    if (digits.isEmpty() || digits.size() > 15) return text.toString();
    if (digits.front() == u'0' && (digits.size() > 1 || negative)) return text.toString();
    int64_t number = 0;
    for (const QChar c : digits) {
        if (c < u'0' || c > u'9') return text.toString();
        number = number * 10 + (c.unicode() - u'0');
    }
    return negative ? -number : number;
}

QString CellText(const CellValue& value) {
    if (const auto* number = std::get_if<int64_t>(&value)) return QString::number(*number);
    return std::get<QString>(value);
}

std::vector<QStringList> SplitTable(QStringView text) {
    std::vector<QStringList> rows;
    TableReader reader(text);
    QStringView cell;
    while (reader.NextRow()) {
        QStringList& row = rows.emplace_back();
        while (reader.NextCell(cell))
            row.append(cell.toString());
    }
    return rows;
}

TableSize MeasureTable(QStringView text) {
    TableSize size;
    TableReader reader(text);
    QStringView cell;
    while (reader.NextRow()) {
        ++size.rows;
        int64_t cells = 0;
        while (reader.NextCell(cell))
            ++cells;
        size.columns = std::max(size.columns, cells);
    }
    return size;
}

QString ColumnLetters(int column) {
    if (column < 1 || column > SheetMaxColumns) return QString();
    QString letters;
    for (int n = column; n > 0; n = (n - 1) / 26)
        letters.prepend(QChar(u'A' + (n - 1) % 26));
    return letters;
}

bool CellRange::IsValid() const {
    return top >= 1 && left >= 1 && top <= bottom && left <= right && bottom <= SheetMaxRows &&
           right <= SheetMaxColumns;
}

std::shared_ptr<SheetWorkbook> Sheet::Parent() const {
    auto parent = parent_.lock();
    return parent && parent->IsOpen() ? parent : nullptr;
}

void Sheet::Changed() {
    if (auto parent = Parent()) parent->Changed();
}

const CellValue* Worksheet::find(int row, int column) const {
    const auto held = rows_.find(row);
    if (held == rows_.end()) return nullptr;
    const RowCells& cells = held->second;
    const auto at = std::lower_bound(cells.begin(), cells.end(), column, BeforeColumn);
    return at != cells.end() && at->column == column ? &at->value : nullptr;
}

std::optional<CellValue> Worksheet::Cell(int row, int column) const {
    const CellValue* value = find(row, column);
    if (!value) return std::nullopt;
    return *value;
}

QString Worksheet::Text(int row, int column) const {
    const CellValue* value = find(row, column);
    return value ? CellText(*value) : QString();
}

bool Worksheet::SetCell(int row, int column, const CellValue& value) {
    if (row < 1 || row > SheetMaxRows || column < 1 || column > SheetMaxColumns) return false;
    const auto* text = std::get_if<QString>(&value);
    const bool empty = text && text->isEmpty();
    auto held = rows_.find(row);
    if (held == rows_.end()) {
        if (!empty) {
            rows_[row].push_back({column, value});
            ++count_;
        }
    } else {
        RowCells& cells = held->second;
        const auto at = std::lower_bound(cells.begin(), cells.end(), column, BeforeColumn);
        const bool there = at != cells.end() && at->column == column;
        if (!empty && there) {
            at->value = value;
        } else if (!empty) {
            cells.insert(at, {column, value});
            ++count_;
        } else if (there) {
            cells.erase(at);
            --count_;
            if (cells.empty()) rows_.erase(held);
        }
    }
    Changed();
    return true;
}

bool Worksheet::TableFits(int row, int column, const TableSize& size, int64_t& lastRow, int64_t& lastColumn) {
    // In 64 bits: a start far out must not wrap back onto the sheet.
    lastRow = int64_t(row) + size.rows - 1;
    lastColumn = int64_t(column) + size.columns - 1;
    return row >= 1 && column >= 1 && row <= SheetMaxRows && column <= SheetMaxColumns &&
           lastRow <= SheetMaxRows && lastColumn <= SheetMaxColumns;
}

bool Worksheet::Paste(int row, int column, QStringView text, QString* error) {
    int64_t lastRow = 0, lastColumn = 0;
    if (!TableFits(row, column, MeasureTable(text), lastRow, lastColumn)) {
        if (error)
            *error = QStringLiteral("a table placed at row %1, column %2 would end at row %3, column %4; a "
                                    "sheet has rows 1 to %5 and columns 1 to %6")
                         .arg(row)
                         .arg(column)
                         .arg(lastRow)
                         .arg(lastColumn)
                         .arg(SheetMaxRows)
                         .arg(SheetMaxColumns);
        return false;
    }
    TableReader reader(text);
    QStringView cell;
    RowCells between; // a pasted row's cells that land among cells held already
    for (int r = row; reader.NextRow(); ++r) {
        auto held = rows_.find(r);
        int c = column;
        if (held == rows_.end() || held->second.back().column < column) {
            // Nothing held from the table's first column on: the row's cells are appended.
            RowCells* cells = held == rows_.end() ? nullptr : &held->second;
            const qsizetype width = reader.CellsLeft();
            for (; reader.NextCell(cell); ++c) {
                if (cell.isEmpty()) continue;
                if (!cells) cells = &rows_.try_emplace(held, r)->second;
                if (cells->capacity() == cells->size()) cells->reserve(cells->size() + size_t(width));
                cells->push_back({c, TypedCell(cell)});
                ++count_;
            }
            continue;
        }
        between.clear();
        for (; reader.NextCell(cell); ++c)
            if (!cell.isEmpty()) between.push_back({c, TypedCell(cell)});
        // The table's cells replace whatever the row holds from its first column to its last.
        RowCells& cells = held->second;
        const auto from = std::lower_bound(cells.begin(), cells.end(), column, BeforeColumn);
        const auto to = std::lower_bound(from, cells.end(), c, BeforeColumn);
        count_ = count_ - size_t(to - from) + between.size();
        const auto at = cells.erase(from, to);
        cells.insert(at, std::make_move_iterator(between.begin()), std::make_move_iterator(between.end()));
        if (cells.empty()) rows_.erase(held);
    }
    Changed();
    return true;
}

CellRange Worksheet::Range(int row1, int column1, int row2, int column2) const {
    CellRange range;
    range.sheet = std::static_pointer_cast<const Worksheet>(weak_from_this().lock());
    range.top = std::min(row1, row2);
    range.bottom = std::max(row1, row2);
    range.left = std::min(column1, column2);
    range.right = std::max(column1, column2);
    return range;
}

int Worksheet::UsedRows() const {
    return rows_.empty() ? 0 : rows_.rbegin()->first;
}

int Worksheet::UsedColumns() const {
    int columns = 0;
    for (const auto& [row, cells] : rows_)
        columns = std::max(columns, cells.back().column);
    return columns;
}
