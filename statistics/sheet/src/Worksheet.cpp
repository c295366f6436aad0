#include "sheet/Worksheet.h"

#include "sheet/SheetWorkbook.h"

#include <algorithm>

CellValue TypedCell(const QString& text) {
    // At most 15 digits: every such integer is exact as a spreadsheet number.
    const qsizetype digits = text.startsWith(u'-') ? text.size() - 1 : text.size();
    if (digits < 1 || digits > 15) return text;
    const QStringView number = QStringView(text).right(digits);
    if (!std::all_of(number.begin(), number.end(), [](QChar c) { return c >= u'0' && c <= u'9'; }))
        return text;
    if (number.front() == u'0' && (digits > 1 || text.startsWith(u'-'))) return text;
    return static_cast<int64_t>(text.toLongLong());
}

QString CellText(const CellValue& value) {
    if (const auto* number = std::get_if<int64_t>(&value)) return QString::number(*number);
    return std::get<QString>(value);
}

std::vector<QStringList> SplitTable(const QString& text) {
    std::vector<QStringList> rows;
    QStringList row;
    QString cell;
    bool rowOpen = false; // something of the current row was read
    for (QChar c : text) {
        if (c == u'\t') {
            row.append(cell);
            cell.clear();
            rowOpen = true;
        } else if (c == u'\r') {
            if (!cell.isEmpty()) row.append(cell);
            rows.push_back(row);
            row.clear();
            cell.clear();
            rowOpen = false;
        } else {
            cell.append(c);
            rowOpen = true;
        }
    }
    if (rowOpen) {
        if (!cell.isEmpty()) row.append(cell);
        rows.push_back(row);
    }
    return rows;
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

std::optional<CellValue> Worksheet::Cell(int row, int column) const {
    auto it = cells_.find({row, column});
    if (it == cells_.end()) return std::nullopt;
    return it->second;
}

QString Worksheet::Text(int row, int column) const {
    auto it = cells_.find({row, column});
    return it == cells_.end() ? QString() : CellText(it->second);
}

bool Worksheet::SetCell(int row, int column, const CellValue& value) {
    if (row < 1 || row > SheetMaxRows || column < 1 || column > SheetMaxColumns) return false;
    const auto* text = std::get_if<QString>(&value);
    if (text && text->isEmpty())
        cells_.erase({row, column});
    else
        cells_[{row, column}] = value;
    Changed();
    return true;
}

bool Worksheet::TableFits(int row, int column, const std::vector<QStringList>& table, int64_t& lastRow,
                          int64_t& lastColumn) {
    qsizetype width = 0;
    for (const QStringList& cells : table)
        width = std::max(width, cells.size());
    // In 64 bits: a start far out must not wrap back onto the sheet.
    lastRow = int64_t(row) + int64_t(table.size()) - 1;
    lastColumn = int64_t(column) + int64_t(width) - 1;
    return row >= 1 && column >= 1 && row <= SheetMaxRows && column <= SheetMaxColumns &&
           lastRow <= SheetMaxRows && lastColumn <= SheetMaxColumns;
}

bool Worksheet::Paste(int row, int column, const QString& text, QString* error) {
    return PasteTable(row, column, SplitTable(text), error);
}

bool Worksheet::PasteTable(int row, int column, const std::vector<QStringList>& table, QString* error) {
    int64_t lastRow = 0, lastColumn = 0;
    if (!TableFits(row, column, table, lastRow, lastColumn)) {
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
    for (size_t r = 0; r < table.size(); ++r) {
        const QStringList& cells = table[r];
        for (qsizetype c = 0; c < cells.size(); ++c) {
            const std::pair<int, int> at{row + int(r), column + int(c)};
            if (cells[c].isEmpty())
                cells_.erase(at);
            else
                cells_[at] = TypedCell(cells[c]);
        }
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
    return cells_.empty() ? 0 : cells_.rbegin()->first.first;
}

int Worksheet::UsedColumns() const {
    int columns = 0;
    for (const auto& [at, value] : cells_)
        columns = std::max(columns, at.second);
    return columns;
}
