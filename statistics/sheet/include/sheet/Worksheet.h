#pragma once

#include <QString>
#include <QStringList>
#include <QStringView>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <utility>
#include <variant>
#include <vector>

class SheetWorkbook;

/// Size of a sheet: what an .xlsx file can hold.
inline constexpr int SheetMaxRows = 1048576;
inline constexpr int SheetMaxColumns = 16384;

/// One cell: text, or a whole number.
using CellValue = std::variant<QString, int64_t>;

/// The value a pasted cell text becomes: a number only when it is an integer written canonically
/// (an optional "-", then 1 to 15 digits without a leading zero; "0" but not "-0"), so "0815", "1/2"
/// and "=A1" stay text. Nothing ever becomes a formula.
CellValue TypedCell(QStringView text);

/// A cell value as it is shown and written: the text itself, or the number in decimal.
QString CellText(const CellValue& value);

/// The cells of a pasted text table: TAB ends a cell, CR ends a row; a last cell or row without its
/// end mark still counts, a trailing TAB or CR adds nothing. LF is no separator and stays inside a cell.
std::vector<QStringList> SplitTable(QStringView text);

/// The extent of a text table as `SplitTable` reads it: its rows and the cells of its widest row.
struct TableSize {
    int64_t rows = 0;
    int64_t columns = 0;
};
TableSize MeasureTable(QStringView text);

/// "A", "B", ... "Z", "AA", ... for a 1-based column; "" outside 1..SheetMaxColumns.
QString ColumnLetters(int column);

/// A table of cells made row by row, as compact as a worksheet holds it: neighbouring equal numbers
/// are one entry, so a matrix of mostly zeros grows with what it holds rather than with its square.
/// Pasted (`Worksheet::Put`) it gives the cells its `Text` gives pasted as text.
class CellTable {
  public:
    /// Cells alike in a row: `count` neighbours holding `value`; an empty text is an empty cell.
    struct Entry {
        CellValue value;
        int count = 1;
    };
    using Row = std::vector<Entry>;

    /// Starts the next row.
    void NewRow();
    /// Appends `count` cells of `value` to the current row (an empty text: empty cells).
    void Add(const CellValue& value, int count = 1);

    /// The number of rows and the cells of the widest row.
    TableSize Size() const { return {int64_t(rows_.size()), columns_}; }
    const std::vector<Row>& Rows() const { return rows_; }
    /// The table as `Worksheet::Paste` takes it: every cell followed by a TAB, every row by a CR.
    QString Text() const;
    /// Bytes the table holds on the heap, about.
    size_t HeapBytes() const;

  private:
    std::vector<Row> rows_;
    int64_t columns_ = 0;
    int64_t inRow_ = 0;
};

/// A rectangle of cells of one worksheet, 1-based and inclusive, top left to bottom right.
struct CellRange {
    std::weak_ptr<const class Worksheet> sheet;
    int top = 0;
    int left = 0;
    int bottom = 0;
    int right = 0;

    /// True when the corners are ordered and lie on the sheet.
    bool IsValid() const;
    int Rows() const { return bottom - top + 1; }
    int Columns() const { return right - left + 1; }
};

/// A sheet of a workbook: a worksheet of cells or a chart sheet.
class Sheet : public std::enable_shared_from_this<Sheet> {
  public:
    enum Kind { WorksheetKind, ChartKind };

    virtual ~Sheet() = default;
    Sheet(const Sheet&) = delete;
    Sheet& operator=(const Sheet&) = delete;

    Kind SheetKind() const { return kind_; }
    QString Name() const { return name_; }
    /// The sheet's name in the program's other language ("" when it has none); it is found by
    /// either name.
    QString Alias() const { return alias_; }
    void SetAlias(const QString& alias) { alias_ = alias; }
    /// The workbook holding the sheet; none once it is closed.
    std::shared_ptr<SheetWorkbook> Parent() const;

  protected:
    Sheet(Kind kind, QString name, std::weak_ptr<SheetWorkbook> parent)
        : kind_(kind), name_(std::move(name)), parent_(std::move(parent)) {}
    /// Tells the workbook's window that the sheet's content changed.
    void Changed();

  private:
    Kind kind_;
    QString name_;
    QString alias_;
    std::weak_ptr<SheetWorkbook> parent_;
};

/// A sheet of cells, held sparsely: by row, and in a row as runs of neighbouring cells.
class Worksheet : public Sheet {
  public:
    Worksheet(QString name, std::weak_ptr<SheetWorkbook> parent)
        : Sheet(WorksheetKind, std::move(name), std::move(parent)) {}

    /// The cell at (row, column), 1-based; none when it is empty.
    std::optional<CellValue> Cell(int row, int column) const;
    /// The cell's text; "" when it is empty.
    QString Text(int row, int column) const;
    /// Sets one cell; an empty text empties it. False (nothing changed) off the sheet.
    bool SetCell(int row, int column, const CellValue& value);

    /// Pastes a text table (`SplitTable`) with its first cell at (row, column); each cell is typed
    /// by `TypedCell`, an empty one is emptied, cells the table does not reach stay. A table that
    /// would reach past the sheet's edge is refused as a whole: false, nothing changed, and `error`
    /// says where it ends.
    bool Paste(int row, int column, QStringView text, QString* error = nullptr);
    /// Puts `table` with its first cell at (row, column) as `Paste` puts its text; a stretch of equal
    /// numbers is held as one. False (nothing changed) for a table reaching past the sheet's edge.
    bool Put(int row, int column, const CellTable& table);
    /// Whether a table of `size` placed at (row, column) lies on a sheet; `lastRow` and `lastColumn`
    /// get its far corner (past the edge when it does not fit; below the start for an empty table).
    static bool TableFits(int row, int column, const TableSize& size, int64_t& lastRow, int64_t& lastColumn);

    /// The range from (row1, column1) to (row2, column2), corners in either order.
    CellRange Range(int row1, int column1, int row2, int column2) const;

    /// Highest row and column holding a cell; 0 when the sheet is empty.
    int UsedRows() const;
    int UsedColumns() const;
    /// Number of cells held.
    size_t CellCount() const { return count_; }
    /// Bytes the cells take on the heap, about: what a sheet costs beyond its object.
    size_t HeapBytes() const;
    /// Calls `visit` with every cell held, by row, then by column.
    void ForEachCell(const std::function<void(int row, int column, const CellValue& value)>& visit) const;

  private:
    // One cell in a word, as a pasted table is mostly small numbers: 0 when empty, n * 2 + 1 for a
    // number n from -2^62 to below 2^62, else the address of a value of its own.
    class Slot {
      public:
        Slot() = default;
        explicit Slot(int64_t number)
            : bits_(number >= -InWord && number < InWord ? uint64_t(number) << 1 | 1 : box(number)) {}
        explicit Slot(QString text) : bits_(box(std::move(text))) {}
        explicit Slot(CellValue value);
        Slot(Slot&& other) noexcept : bits_(std::exchange(other.bits_, 0)) {}
        Slot& operator=(Slot&& other) noexcept {
            std::swap(bits_, other.bits_);
            return *this;
        }
        Slot(const Slot&) = delete;
        Slot& operator=(const Slot&) = delete;
        ~Slot() {
            if (bits_ != 0 && (bits_ & 1) == 0) unbox();
        }

        bool IsEmpty() const { return bits_ == 0; }
        CellValue Value() const;
        // What a boxed value takes beside the word.
        size_t HeapBytes() const;

      private:
        static constexpr int64_t InWord = int64_t(1) << 62;
        static uint64_t box(CellValue value);
        void unbox();

        uint64_t bits_ = 0;
    };
    // Neighbouring cells of a row, from column `first` on; the first and the last are never empty.
    // A repeating run stands for `repeat` neighbours all holding its one cell: the zeros of a matrix.
    struct Run {
        int first = 0;
        std::vector<Slot> cells;
        int repeat = 0;
        int End() const { return first + (repeat > 0 ? repeat : int(cells.size())); }
        const Slot& At(int column) const { return repeat > 0 ? cells[0] : cells[size_t(column - first)]; }
    };
    // The runs of a row, left to right, not overlapping; only a repeating run touches a neighbour. A
    // row held has at least one.
    using Runs = std::vector<Run>;

    const Slot* find(int row, int column) const;
    // Empties columns [from, to) of a row.
    void clear(Runs& runs, int from, int to);
    // Adds a run where the row holds nothing, joined to plain runs it touches.
    static void place(Runs& runs, Run run);

    std::map<int, Runs> rows_;
    size_t count_ = 0;
};
