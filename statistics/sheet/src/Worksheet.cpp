/*
 * Holds a worksheet's cells sparsely: an ordered map from row number to runs, each a block of
 * neighbouring cells or one number repeated over a stretch of columns. Tab- and CR-separated text
 * arrives through Paste, a prepared CellTable through Put and single values through SetCell. They
 * share one order of work: check the bounds, clear the target columns, place the new runs, then
 * tell the workbook. Between edits the runs of a row are sorted and disjoint, start and end with a
 * filled cell, and a row without runs is not kept; lookups and the used-size queries lean on this.
 * count_ follows the number of filled cells, so code that adds or removes cells must adjust it.
 */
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
        // Reading on to the row's end leaves pos_ just past its CR, so a caller may stop in the
        // middle of a row and still get the next one whole.
        QStringView rest;
        while (inRow_ && NextCell(rest)) {
        }
        // A CR that ends the text opens no further row: "a\r" is one row, "\r" is one row without
        // cells, and empty text has none.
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
        // A tab leaves the row open even when nothing follows it, so "a\t\t" yields "a" and one
        // empty cell; the empty piece after the second tab is the one that isn't counted.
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
        // A non-empty last cell has already closed the row when it is returned, so nothing is left
        // to count here.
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

// The number a cell text stands for, when it is an integer written canonically.
std::optional<int64_t> CanonicalInteger(QStringView text) {
    const bool negative = text.startsWith(u'-');
    const QStringView digits = negative ? text.sliced(1) : text;
    // At most 15 digits: every such integer is exact as a spreadsheet number.
    if (digits.isEmpty() || digits.size() > 15) return std::nullopt;
    // Leading zeros and "-0" would be lost in a number, so "007" stays text; an accepted text
    // comes back from CellText exactly as it was written.
    if (digits.front() == u'0' && (digits.size() > 1 || negative)) return std::nullopt;
    int64_t number = 0;
    for (const QChar c : digits) {
        if (c < u'0' || c > u'9') return std::nullopt;
        number = number * 10 + (c.unicode() - u'0');
    }
    return negative ? -number : number;
}

// Drops the empty cells at either end of a run.
template <class Run> void TrimFront(Run& run) {
    const auto held =
        std::find_if(run.cells.begin(), run.cells.end(), [](const auto& s) { return !s.IsEmpty(); });
    // first must move along with the dropped cells so that the others keep their columns: a run at
    // column 3 that loses two empty cells starts at column 5. This is computed before the erase,
    // which invalidates held.
    run.first += int(held - run.cells.begin());
    run.cells.erase(run.cells.begin(), held);
}
template <class Run> void TrimBack(Run& run) {
    while (!run.cells.empty() && run.cells.back().IsEmpty())
        run.cells.pop_back();
}
} // namespace

// A number is tried first; what isn't canonical, such as "1.5" or "+3", is kept as text unchanged.
CellValue TypedCell(QStringView text) {
    if (const std::optional<int64_t> number = CanonicalInteger(text)) return *number;
    return text.toString();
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

// Uses the same reader as Paste, so the size checked beforehand agrees with what is then stored. A
// row without cells still counts as a row, and the columns are those of the widest row.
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
    // There is no zero digit, as A to Z stand for 1 to 26, hence the n - 1 in both places. Column
    // 28: 27 % 26 gives B, 27 / 26 leaves 1, which gives A, so the result is "AB". Column 26 gives
    // Z and ends there.
    for (int n = column; n > 0; n = (n - 1) / 26)
        letters.prepend(QChar(u'A' + (n - 1) % 26));
    return letters;
}

// Rows and columns count from 1 and both ends belong to the range, so a single cell has top ==
// bottom and left == right.
bool CellRange::IsValid() const {
    return top >= 1 && left >= 1 && top <= bottom && left <= right && bottom <= SheetMaxRows &&
           right <= SheetMaxColumns;
}

// A closed workbook counts as no workbook, which gives callers a single null test. Holding the
// returned pointer keeps the workbook alive while it is used.
std::shared_ptr<SheetWorkbook> Sheet::Parent() const {
    auto parent = parent_.lock();
    return parent && parent->IsOpen() ? parent : nullptr;
}

void Sheet::Changed() {
    if (auto parent = Parent()) parent->Changed();
}

Worksheet::Slot::Slot(CellValue value) {
    if (const auto* number = std::get_if<int64_t>(&value))
        *this = Slot(*number);
    else
        bits_ = box(std::move(value));
}

// The heap copy belongs to the slot from here on. The address of a CellValue is even, which leaves
// the low bit free to mark a number held directly in bits_.
uint64_t Worksheet::Slot::box(CellValue value) {
    return reinterpret_cast<uintptr_t>(new CellValue(std::move(value)));
}

// Only for a slot that holds a boxed value: a number's bits are no address. bits_ still holds the
// old address afterwards, so the caller has to overwrite it or let the slot go.
void Worksheet::Slot::unbox() {
    delete reinterpret_cast<CellValue*>(bits_);
}

size_t Worksheet::Slot::HeapBytes() const {
    // Zero is the empty slot and a set low bit a number held in place; neither owns heap memory.
    if (bits_ == 0 || (bits_ & 1) != 0) return 0;
    const auto* value = reinterpret_cast<const CellValue*>(bits_);
    const auto* text = std::get_if<QString>(value);
    // The capacity counts UTF-16 units of two bytes each. A boxed value that isn't text costs just
    // its CellValue.
    return sizeof(CellValue) + (text ? size_t(text->capacity()) * 2 : 0);
}

// The slot must not be empty, since zero bits would be followed as an address; callers test
// IsEmpty or go through find first. The signed shift drops the mark and keeps the sign: bits 11
// give 5.
CellValue Worksheet::Slot::Value() const {
    if (bits_ & 1) return int64_t(bits_) >> 1;
    return *reinterpret_cast<const CellValue*>(bits_);
}

// Null stands both for a column outside the runs and for an empty slot within one. The pointer
// leads into the row's storage, so an edit of the sheet can invalidate it.
const Worksheet::Slot* Worksheet::find(int row, int column) const {
    const auto held = rows_.find(row);
    if (held == rows_.end()) return nullptr;
    const Runs& runs = held->second;
    // The first run that starts after the column is found by binary search; as runs are sorted and
    // disjoint, just the one before it can hold the column.
    const auto after = std::partition_point(runs.begin(), runs.end(),
                                            [column](const Run& run) { return run.first <= column; });
    if (after == runs.begin() || column >= std::prev(after)->End()) return nullptr;
    const Slot& slot = std::prev(after)->At(column);
    return slot.IsEmpty() ? nullptr : &slot;
}

// Empties the columns from `from` up to but not including `to`, and takes the filled ones off
// count_. It may leave runs without elements; the caller then has to erase the row, unless it
// places something there.
void Worksheet::clear(Runs& runs, int from, int to) {
    auto it =
        std::partition_point(runs.begin(), runs.end(), [from](const Run& run) { return run.End() <= from; });
    while (it != runs.end() && it->first < to) {
        Run& run = *it;
        // A repeating run has one slot for all its columns, so it is cut by changing first and
        // repeat. A number held in columns 3 to 12, cleared from 5 to before 7, becomes a repeat
        // of 2 at column 3 and one of 6 at column 7.
        if (run.repeat > 0) {
            const int end = run.End();
            count_ -= size_t(std::min(to, end) - std::max(from, run.first));
            if (run.first < from && end > to) {
                Run right{to, {}, end - to};
                right.cells.emplace_back(run.cells[0].Value());
                run.repeat = from - run.first;
                // The insert may move the runs and leave `run` and `it` dangling, so the left part
                // is shortened before it and the loop isn't resumed. Nothing further right can be
                // affected, as this run reached past `to`.
                runs.insert(it + 1, std::move(right));
                return;
            }
            if (run.first < from) {
                run.repeat = from - run.first;
                ++it;
            } else if (end > to) {
                run.repeat = end - to;
                run.first = to;
                ++it;
            } else {
                it = runs.erase(it);
            }
            continue;
        }
        // Both positions are offsets from run.first, so they must be taken before first changes
        // below.
        const auto cut = run.cells.begin() + (std::max(from, run.first) - run.first);
        const auto cutEnd = run.cells.begin() + (std::min(to, run.End()) - run.first);
        // Gaps inside a run are empty slots that were never counted, so only filled ones are
        // subtracted.
        count_ -= size_t(std::count_if(cut, cutEnd, [](const Slot& slot) { return !slot.IsEmpty(); }));
        if (run.first < from && run.End() > to) {
            // The columns lie inside the run: it splits in two.
            Run right{to, {}};
            right.cells.assign(std::make_move_iterator(cutEnd), std::make_move_iterator(run.cells.end()));
            run.cells.erase(cut, run.cells.end());
            // The cut can expose gaps at the new edges: 5, empty, 7 cut at the 7 leaves 5, empty.
            // Trimming restores the filled ends. Neither part can vanish, since the old run's
            // first and last cells were filled and lie outside the cut.
            TrimBack(run);
            TrimFront(right);
            runs.insert(it + 1, std::move(right));
            return;
        }
        if (run.first < from) {
            run.cells.erase(cut, run.cells.end());
            TrimBack(run);
            ++it;
        } else if (run.End() > to) {
            run.cells.erase(run.cells.begin(), cutEnd);
            run.first = to;
            TrimFront(run);
            ++it;
        } else {
            it = runs.erase(it);
        }
    }
}

// The run's columns must have been cleared before, and the run must hold a filled cell. count_
// isn't touched here; callers keep it.
void Worksheet::place(Runs& runs, Run run) {
    auto next = std::partition_point(runs.begin(), runs.end(),
                                     [&run](const Run& held) { return held.first < run.first; });
    // Runs that touch become one, so a row filled cell by cell stays one block.
    const bool plain = run.repeat == 0;
    // Repeating runs are never joined, as their single slot stands for many columns.
    const bool joinsNext = plain && next != runs.end() && next->repeat == 0 && next->first == run.End();
    const bool joinsPrevious =
        plain && next != runs.begin() && std::prev(next)->repeat == 0 && std::prev(next)->End() == run.first;
    // The next run's cells are taken in first, so the previous run can then receive both at once:
    // with 1 to 3 and 5 to 7 held, placing column 4 leaves one run from 1 to 7, and the emptied
    // next run is erased.
    if (joinsNext)
        run.cells.insert(run.cells.end(), std::make_move_iterator(next->cells.begin()),
                         std::make_move_iterator(next->cells.end()));
    if (joinsPrevious) {
        std::vector<Slot>& left = std::prev(next)->cells;
        left.insert(left.end(), std::make_move_iterator(run.cells.begin()),
                    std::make_move_iterator(run.cells.end()));
        if (joinsNext) runs.erase(next);
    } else if (joinsNext) {
        *next = std::move(run);
    } else {
        runs.insert(next, std::move(run));
    }
}

std::optional<CellValue> Worksheet::Cell(int row, int column) const {
    const Slot* slot = find(row, column);
    if (!slot) return std::nullopt;
    return slot->Value();
}

QString Worksheet::Text(int row, int column) const {
    const Slot* slot = find(row, column);
    return slot ? CellText(slot->Value()) : QString();
}

// Setting an empty text clears the cell. Only a position off the sheet is refused, and then
// nothing changes.
bool Worksheet::SetCell(int row, int column, const CellValue& value) {
    if (row < 1 || row > SheetMaxRows || column < 1 || column > SheetMaxColumns) return false;
    const auto* text = std::get_if<QString>(&value);
    const bool empty = text && text->isEmpty();
    auto held = rows_.find(row);
    if (held != rows_.end()) clear(held->second, column, column + 1);
    if (!empty) {
        if (held == rows_.end()) held = rows_.try_emplace(row).first;
        Run run{column, {}};
        run.cells.emplace_back(value);
        place(held->second, std::move(run));
        ++count_;
    } else if (held != rows_.end() && held->second.empty()) {
        // A row without runs must go: UsedRows takes the last key as used, and UsedColumns reads
        // the last run of each row.
        rows_.erase(held);
    }
    Changed();
    return true;
}

// The last row and column are filled in even when the table doesn't fit, because Paste reports
// them. Both ends are inclusive: 4 columns from column 3 end at 6. A table without rows ends one
// row before its start and fits wherever the start is on the sheet.
bool Worksheet::TableFits(int row, int column, const TableSize& size, int64_t& lastRow, int64_t& lastColumn) {
    // In 64 bits: a start far out must not wrap back onto the sheet.
    lastRow = int64_t(row) + size.rows - 1;
    lastColumn = int64_t(column) + size.columns - 1;
    return row >= 1 && column >= 1 && row <= SheetMaxRows && column <= SheetMaxColumns &&
           lastRow <= SheetMaxRows && lastColumn <= SheetMaxColumns;
}

bool Worksheet::Paste(int row, int column, QStringView text, QString* error) {
    int64_t lastRow = 0, lastColumn = 0;
    // The whole table is measured before the first row is touched, so a refused paste leaves the
    // sheet as it was.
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
    for (int r = row; reader.NextRow(); ++r) {
        // The row's cells become one run, without the empty ones at either end.
        Run run;
        int end = column;
        for (; reader.NextCell(cell); ++end) {
            if (cell.isEmpty()) {
                // An empty cell is stored only after a filled one, where it keeps the later cells
                // in their columns; leading ones just move the run's start through `end`.
                if (!run.cells.empty()) run.cells.emplace_back();
                continue;
            }
            if (run.cells.empty()) {
                run.first = end;
                // CellsLeft no longer includes the cell just read, hence the one more.
                run.cells.reserve(size_t(reader.CellsLeft()) + 1);
            }
            if (const std::optional<int64_t> number = CanonicalInteger(cell))
                run.cells.emplace_back(*number);
            else
                run.cells.emplace_back(cell.toString());
            // Counted before the old cells are cleared; clear then subtracts what the row held,
            // and the new run isn't in the row yet, so the two don't mix.
            ++count_;
        }
        TrimBack(run);
        // The table replaces whatever the row held from its first column to its last.
        auto held = rows_.find(r);
        // `end` is where this row's own cells stop, not the width of the table: a row of two cells
        // leaves the third column as it was, even if another row is wider. Empty cells within the
        // row do erase what was there.
        if (held != rows_.end()) clear(held->second, column, end);
        if (!run.cells.empty()) {
            if (held == rows_.end()) held = rows_.try_emplace(r).first;
            place(held->second, std::move(run));
        } else if (held != rows_.end() && held->second.empty()) {
            rows_.erase(held);
        }
    }
    Changed();
    return true;
}

// The corners may come in any order. Limits aren't checked here; that is what CellRange::IsValid
// is for. The sheet is null if no shared_ptr owns this worksheet.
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
    for (const auto& [row, runs] : rows_)
        columns = std::max(columns, runs.back().End() - 1);
    return columns;
}

// Visits filled cells by row and then by column, and a repeating run once for each of its columns.
// The visitor must not edit this sheet, as the loops hold references into its rows.
void Worksheet::ForEachCell(
    const std::function<void(int row, int column, const CellValue& value)>& visit) const {
    for (const auto& [row, runs] : rows_)
        for (const Run& run : runs) {
            if (run.repeat > 0) {
                const CellValue value = run.cells[0].Value();
                for (int column = run.first; column < run.End(); ++column)
                    visit(row, column, value);
                continue;
            }
            for (size_t i = 0; i < run.cells.size(); ++i)
                if (!run.cells[i].IsEmpty()) visit(row, run.first + int(i), run.cells[i].Value());
        }
}

size_t Worksheet::HeapBytes() const {
    // A map node holds its key and value beside three links and a colour.
    size_t bytes = rows_.size() * (sizeof(std::pair<const int, Runs>) + 4 * sizeof(void*));
    for (const auto& [row, runs] : rows_) {
        bytes += runs.capacity() * sizeof(Run);
        for (const Run& run : runs) {
            bytes += run.cells.capacity() * sizeof(Slot);
            for (const Slot& slot : run.cells)
                bytes += slot.HeapBytes();
        }
    }
    return bytes;
}

namespace {
// A stretch of equal numbers at least this long is held as one repeating run; shorter ones cost
// less as cells of their own.
constexpr int RepeatAtLeast = 4;
} // namespace

// Works as Paste does, but from typed entries with counts, so a long stretch of equal numbers is
// never spread out into cells. Returns false with the sheet unchanged if the table doesn't fit.
bool Worksheet::Put(int row, int column, const CellTable& table) {
    int64_t lastRow = 0, lastColumn = 0;
    if (!TableFits(row, column, table.Size(), lastRow, lastColumn)) return false;
    int r = row;
    for (const CellTable::Row& cells : table.Rows()) {
        std::vector<Run> made;
        Run plain;
        int at = column;
        // Finishes the block being gathered, without its trailing gaps, and starts a fresh one; a
        // block that never got a filled cell adds nothing.
        auto endPlain = [&] {
            TrimBack(plain);
            if (!plain.cells.empty()) made.push_back(std::move(plain));
            plain = Run{};
        };
        for (const CellTable::Entry& entry : cells) {
            const auto* text = std::get_if<QString>(&entry.value);
            if (text && text->isEmpty()) {
                // Entries 1, two empties and 5 six times, put at column 2, first gather 1 and two
                // gaps. The repeat then ends that block, trimmed to column 2 alone, and becomes a
                // run over columns 5 to 10; `at` ends at 11, the first column left uncleared.
                if (!plain.cells.empty()) plain.cells.resize(plain.cells.size() + size_t(entry.count));
            } else if (!text && entry.count >= RepeatAtLeast) {
                endPlain();
                Run repeated{at, {}, entry.count};
                repeated.cells.emplace_back(entry.value);
                made.push_back(std::move(repeated));
                count_ += size_t(entry.count);
            } else {
                if (plain.cells.empty()) plain.first = at;
                for (int i = 0; i < entry.count; ++i)
                    plain.cells.emplace_back(entry.value);
                count_ += size_t(entry.count);
            }
            at += entry.count;
        }
        endPlain();
        // The table replaces whatever the row held from its first column to its last, as a paste does.
        auto held = rows_.find(r);
        if (held != rows_.end()) clear(held->second, column, at);
        if (!made.empty()) {
            if (held == rows_.end()) held = rows_.try_emplace(r).first;
            // Clearing has to come first, as place expects free columns; the runs in `made` are in
            // column order and don't overlap.
            for (Run& run : made)
                place(held->second, std::move(run));
        } else if (held != rows_.end() && held->second.empty()) {
            rows_.erase(held);
        }
        ++r;
    }
    Changed();
    return true;
}

void CellTable::NewRow() {
    rows_.emplace_back();
    inRow_ = 0;
}

// A count of zero or less is ignored and doesn't open a row. The first cell opens one if NewRow
// wasn't called.
void CellTable::Add(const CellValue& value, int count) {
    if (count <= 0) return;
    if (rows_.empty()) NewRow();
    Row& row = rows_.back();
    const auto* number = std::get_if<int64_t>(&value);
    const auto* last = row.empty() ? nullptr : std::get_if<int64_t>(&row.back().value);
    // Equal numbers in a row grow one entry, which is what lets Put see a long stretch: 7 once and
    // then 7 three times make one entry of 4. Texts are not merged, even when equal.
    if (number && last && *number == *last)
        row.back().count += count;
    else
        row.push_back({value, count});
    // inRow_ counts cells, not entries, so the width in columns_ includes the repeats.
    inRow_ += count;
    columns_ = std::max(columns_, inRow_);
}

QString CellTable::Text() const {
    QString text;
    for (const Row& row : rows_) {
        for (const Entry& entry : row) {
            // The tab follows the last cell too. TableReader takes the nothing after it for no
            // cell, so the number of columns survives a reading back, even where a row ends in an
            // empty cell.
            const QString cell = CellText(entry.value) + u'\t';
            for (int i = 0; i < entry.count; ++i)
                text += cell;
        }
        text += u'\r';
    }
    return text;
}

size_t CellTable::HeapBytes() const {
    size_t bytes = rows_.capacity() * sizeof(Row);
    for (const Row& row : rows_) {
        bytes += row.capacity() * sizeof(Entry);
        for (const Entry& entry : row)
            if (const auto* text = std::get_if<QString>(&entry.value)) bytes += size_t(text->capacity()) * 2;
    }
    return bytes;
}
