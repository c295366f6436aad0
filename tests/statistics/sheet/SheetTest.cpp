// The spreadsheet layer without windows: typing and splitting of pasted tables, sheet limits,
// sheets by name, templates, chart ranges and the application's workbooks.
#include "SheetDoubles.h"

#include "sheet/SheetApplication.h"

#include <QDir>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <limits>
#include <map>
#include <random>
#include <sys/stat.h>

namespace {
// Worksheet at index 0, chart sheet at index 1. Book casts its sheets by these positions without
// checking their kind, so the order of the two push_back calls must stay.
SheetTemplate DataAndChart(ChartDesign::SeriesIn seriesIn = ChartDesign::SeriesInColumns) {
    SheetTemplate t;
    t.sheets.push_back({QStringLiteral("Daten"), Sheet::WorksheetKind, {}});
    ChartDesign chart;
    chart.seriesIn = seriesIn;
    t.sheets.push_back({QStringLiteral("Diagramm"), Sheet::ChartKind, chart});
    return t;
}

// A workbook of one worksheet and one chart sheet in an application of its own.
struct Book {
    // The members are set up in the order of their declaration: the application makes the
    // workbook, and the workbook's sheets give the two typed pointers. static_pointer_cast checks
    // nothing at run time, so a template with another order of sheets would be undefined behaviour
    // here, not a failed test.
    explicit Book(ChartDesign::SeriesIn seriesIn = ChartDesign::SeriesInColumns)
        : workbook(app.AddWorkbook(QStringLiteral("Stat"), DataAndChart(seriesIn))),
          data(std::static_pointer_cast<Worksheet>(workbook->Sheets()[0])),
          chart(std::static_pointer_cast<ChartSheet>(workbook->Sheets()[1])) {}
    // Declared first because the other three are made from it. Members are destroyed in reverse
    // order, so the application also outlives the pointers held below.
    SheetApplication app;
    std::shared_ptr<SheetWorkbook> workbook;
    std::shared_ptr<Worksheet> data;
    std::shared_ptr<ChartSheet> chart;
};

// A text becomes a number only if writing the number gives the same text back: "007" would come
// back as "7" and so stays text. Length is a second limit: 15 digits pass, 16 do not, although an
// int64_t could hold them.
TEST(PastedCells, OnlyCanonicalIntegersBecomeNumbers) {
    struct Case {
        const char* text;
        // Empty where the text must stay a text.
        std::optional<int64_t> number;
    };
    // The minus sign does not count as a digit: "-999999999999999" has 15 digits and is still a
    // number. Blanks are not trimmed, and formulas, fractions and exponents are not evaluated.
    const Case cases[] = {
        {"12", 12},
        {"-3", -3},
        {"0", 0},
        {"123456789012345", 123456789012345},
        {"-999999999999999", -999999999999999},
        {"-0", {}},
        {"007", {}},
        {"0815", {}},
        {"+5", {}},
        {"1234567890123456", {}}, // more digits than a spreadsheet number holds exactly
        {"", {}},
        {"-", {}},
        {" 1", {}},
        {"1 ", {}},
        {"1.0", {}},
        {"1e3", {}},
        {"1/2", {}},
        {"3-4", {}},
        {"=A1", {}},
        {"=1+1", {}},
        {"Schritt 1", {}},
        {"\xd9\xa1\xd9\xa2", {}}, // digits of another script
    };
    for (const Case& c : cases) {
        const QString text = QString::fromUtf8(c.text);
        const CellValue value = TypedCell(text);
        if (c.number) {
            // ASSERT rather than EXPECT, since std::get on the other alternative would throw
            // instead of reporting the text that failed.
            ASSERT_TRUE(std::holds_alternative<int64_t>(value)) << c.text;
            EXPECT_EQ(std::get<int64_t>(value), *c.number) << c.text;
        } else {
            ASSERT_TRUE(std::holds_alternative<QString>(value)) << c.text;
            // The text must come back unchanged, so " 1" keeps its blank and "=A1" its equals
            // sign.
            EXPECT_EQ(std::get<QString>(value), text) << c.text;
        }
    }
}

// TAB and CR are terminators, not separators: "c\t\r" is the one cell "c", with no empty cell
// after the TAB and no empty row after the CR. A last cell or row that lacks its end still counts.
TEST(PastedCells, TabEndsACellCrEndsARowAndLfStaysInside) {
    struct Case {
        const char* name;
        const char* text;
        std::vector<QStringList> rows;
    };
    // In "a\t\r\rb\t\r" the second CR ends a row in which no cell was begun, which gives a row of
    // no cells and not a row with one empty cell.
    const Case cases[] = {
        {"every cell and row ended", "a\tb\t\rc\t\r", {{"a", "b"}, {"c"}}},
        {"last cell and row without end", "a\tb\rc", {{"a", "b"}, {"c"}}},
        {"empty cell inside", "a\t\tb\t\r", {{"a", "", "b"}}},
        {"empty row inside", "a\t\r\rb\t\r", {{"a"}, {}, {"b"}}},
        {"line feed in a name", "A\nB\tx\t\r", {{"A\nB", "x"}}},
        {"cr lf: the lf opens the next row's first cell", "a\t\r\nb\t\r", {{"a"}, {"\nb"}}},
        {"nothing", "", {}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(SplitTable(QString::fromUtf8(c.text)), c.rows) << c.name;
}

TEST(PastedCells, TheTableLandsAtItsFirstCell) {
    Book book;
    // Rows and columns count from 1, row first. The two rows differ in length: "a" and "b" go to
    // (3, 2) and (3, 3), "c" goes to (4, 2).
    ASSERT_TRUE(book.data->Paste(3, 2, QStringLiteral("a\tb\t\rc\t\r")));
    EXPECT_EQ(book.data->Text(3, 2), "a");
    EXPECT_EQ(book.data->Text(3, 3), "b");
    EXPECT_EQ(book.data->Text(4, 2), "c");
    EXPECT_EQ(book.data->CellCount(), 3u);
    // The used extent is the highest row and column that hold a cell, counted from the sheet's
    // edge: 4 and 3 here, although only two rows and two columns are filled.
    EXPECT_EQ(book.data->UsedRows(), 4);
    EXPECT_EQ(book.data->UsedColumns(), 3);

    // A second table replaces the cells it covers, empty ones too.
    ASSERT_TRUE(book.data->Paste(3, 2, QStringLiteral("\t7\t\r")));
    // The new table's first cell is empty, so the old "a" is gone and Cell() returns no value. Row
    // 4 lies outside the new table and keeps its "c".
    EXPECT_FALSE(book.data->Cell(3, 2));
    EXPECT_EQ(std::get<int64_t>(*book.data->Cell(3, 3)), 7);
    EXPECT_EQ(book.data->Text(4, 2), "c");
}

// The whole extent of the table is checked before anything is written, so a refused paste leaves
// the sheet as it was and gives an error text.
TEST(PastedCells, ATableThatLeavesTheSheetIsRefusedWhole) {
    struct Case {
        const char* name;
        int row, column;
        const char* text;
        bool fits;
    };
    // A table of w columns put at column c ends at column c + w - 1. Three columns from
    // SheetMaxColumns - 1 end at SheetMaxColumns + 1, one too far, while a single column at
    // SheetMaxColumns just fits.
    const Case cases[] = {
        {"last row", SheetMaxRows, 1, "a\tb\t\r", true},
        {"one row past the last", SheetMaxRows, 1, "a\t\rb\t\r", false},
        {"last column", 1, SheetMaxColumns, "a\t\rb\t\r", true},
        {"one column past the last", 1, SheetMaxColumns - 1, "a\tb\tc\t\r", false},
        {"row 0", 0, 1, "a\t\r", false},
        {"column 0", 1, 0, "a\t\r", false},
        {"negative", -5, -5, "a\t\r", false},
        {"far out, where a sum would wrap", 2147483647, 2147483647, "a\tb\t\rc\t\r", false},
    };
    for (const Case& c : cases) {
        // A new workbook for each case, so that the cells of a paste that fits do not count in the
        // next case.
        Book book;
        // A marker cell that none of the fitting tables covers. After a refusal it must be the
        // only cell on the sheet.
        book.data->SetCell(1, 1, QStringLiteral("kept"));
        QString error;
        EXPECT_EQ(book.data->Paste(c.row, c.column, QString::fromUtf8(c.text), &error), c.fits) << c.name;
        if (!c.fits) {
            // In the case one row past the last, the first row "a" would fit by itself. A count of
            // 1 shows that it was not written before the second row was found to be outside.
            EXPECT_EQ(book.data->CellCount(), 1u) << c.name;
            EXPECT_FALSE(error.isEmpty()) << c.name;
        }
        EXPECT_EQ(book.data->Text(1, 1), "kept") << c.name;
    }
}

// Tables pasted over parts of earlier ones and single cells set among them, checked after every step
// against a plain map of cells: every cell of the area, the count, the used extent and the walk order.
TEST(PastedCells, LaterTablesAndCellsReplaceExactlyWhatTheyCover) {
    // Start rows run from 1 to 10 and tables have at most 4 rows, so no table gets below row 13.
    // Columns may go past 14 when numbers are repeated; those cells are checked through the count,
    // the used extent and the walk, not by the cell-by-cell comparison.
    constexpr int Area = 14;
    // The empty text stands twice, so that about two picks in nine clear a cell. The rest mixes
    // numbers, plain text, texts that look like numbers or formulas, and one with a line feed
    // inside.
    const QString texts[] = {"", "", "7", "-12", "0", "x", "0815", "=A1", "a\nb"};
    // The seed is fixed, so each run takes the same steps and the step number in a failure can be
    // reached again.
    std::mt19937 random(20261213);
    // Gives 0 to n - 1; n must be above 0.
    const auto pick = [&random](int n) { return int(random() % unsigned(n)); };
    Book book;
    std::map<std::pair<int, int>, CellValue> expected;
    for (int step = 0; step < 3000; ++step) {
        const int row = 1 + pick(Area - 4), column = 1 + pick(Area - 5);
        QString what;
        if (pick(4) == 0) {
            const QString text = texts[pick(std::size(texts))];
            // SetCell keeps a QString as text and does not type it: "7" set here stays the text
            // "7", while the same "7" in a pasted table becomes the number 7. The map follows that
            // difference.
            ASSERT_TRUE(book.data->SetCell(row, column, text));
            if (text.isEmpty())
                expected.erase({row, column});
            else
                expected[{row, column}] = text;
            what = QStringLiteral("cell (%1, %2) set to \"%3\"").arg(row).arg(column).arg(text);
        } else {
            // Every cell ends with a TAB, so an empty last one empties its cell too. Half the tables
            // are put as cells, where a number may stand for several alike neighbours.
            const bool asCells = pick(2) == 0;
            QString table;
            CellTable cells;
            const int rows = 1 + pick(4), columns = 1 + pick(5);
            for (int r = 0; r < rows; ++r) {
                // Called ahead of the first row too. This must not leave an empty row at the top,
                // or Text() would begin with a CR that the expected table lacks.
                cells.NewRow();
                // c counts sheet columns and k counts entries; they part when an entry is
                // repeated. With 7 three times and then "x", the 7 takes c = 0 to 2 and "x" takes
                // c = 3, although k is only 1.
                int c = 0;
                for (int k = 0; k < columns; ++k) {
                    const QString text = texts[pick(std::size(texts))];
                    const CellValue value = TypedCell(text);
                    // Only numbers are repeated, 1 to 6 times, and only when the table goes in
                    // through Put(). A pasted text has no short form for repeats.
                    const int times = asCells && std::holds_alternative<int64_t>(value) ? 1 + pick(6) : 1;
                    cells.Add(value, times);
                    for (int t = 0; t < times; ++t, ++c) {
                        table += text + u'\t';
                        // An empty cell is an absent one. TypedCell("") gives an empty text, which
                        // must not enter the map, or the count and the walk would differ from the
                        // sheet's.
                        if (text.isEmpty())
                            expected.erase({row + r, column + c});
                        else
                            expected[{row + r, column + c}] = value;
                    }
                }
                table += u'\r';
            }
            if (asCells) {
                // A table of cells must write out its repeated numbers one by one, giving the very
                // text that Paste() would get. This is what makes one expected map valid for both
                // ways.
                ASSERT_EQ(cells.Text(), table);
                ASSERT_TRUE(book.data->Put(row, column, cells));
            } else {
                ASSERT_TRUE(book.data->Paste(row, column, table));
            }
            what = QStringLiteral("%1 at (%2, %3): %4")
                       .arg(asCells ? "cells" : "table")
                       .arg(row)
                       .arg(column)
                       .arg(table);
        }
        // Attaches the step and what it wrote to each failure reported until the end of this pass
        // of the loop.
        SCOPED_TRACE(qPrintable(QStringLiteral("step %1, %2").arg(step).arg(what)));
        for (int r = 1; r <= Area; ++r)
            for (int c = 1; c <= Area; ++c) {
                // find() rather than [], which would insert an empty entry for each absent cell
                // and spoil the comparisons of size and content below.
                const auto it = expected.find({r, c});
                const auto want = it == expected.end() ? std::nullopt : std::optional<CellValue>(it->second);
                ASSERT_EQ(book.data->Cell(r, c), want) << "cell (" << r << ", " << c << ")";
            }
        ASSERT_EQ(book.data->CellCount(), expected.size());
        // The map is sorted by row, then column, so its last key has the highest row. That key's
        // column is only the last one of that row, which is why the columns need the scan below.
        ASSERT_EQ(book.data->UsedRows(), expected.empty() ? 0 : expected.rbegin()->first.first);
        int usedColumns = 0;
        for (const auto& [at, value] : expected)
            usedColumns = std::max(usedColumns, at.second);
        ASSERT_EQ(book.data->UsedColumns(), usedColumns);
        std::map<std::pair<int, int>, CellValue> walked;
        // Lies before any cell, as rows and columns start at 1. The comparison in the walk is
        // strict, so it catches a cell visited twice as well as one out of order.
        std::pair<int, int> last{0, 0};
        book.data->ForEachCell([&](int r, int c, const CellValue& value) {
            EXPECT_LT(last, std::make_pair(r, c)) << "cells walked out of order";
            last = {r, c};
            walked[{r, c}] = value;
        });
        // Equal maps mean that the walk left out no cell and reported no emptied one.
        ASSERT_EQ(walked, expected);
    }
}

// A hand-over matrix of thousands of items is nearly all zeros: held as stretches, it costs what
// it holds (a name and a count a row), not a word for each of its sixteen million cells.
TEST(PastedCells, AMatrixOfZerosTakesWhatItHoldsNotItsSquare) {
    constexpr int n = 4000;
    const CellTable table = DiagonalMatrix(n);
    // One row and one column more than there are agents, for the heads.
    EXPECT_EQ(table.Size().rows, n + 1);
    EXPECT_EQ(table.Size().columns, n + 1);
    const size_t held = size_t(n + 1) * 2; // a name and a count a row; a word a cell would be 128 MB
    // The bound is 8002 * 256 = 2,048,512 bytes, about 2 MB. It leaves ample room for per-row
    // overhead and still fails at once if the zeros were stored one by one.
    EXPECT_LT(table.HeapBytes(), held * 256);

    Book book;
    // Stands in row 3 to the right of the table's last column, n + 1. Putting the table over the
    // same row must replace that row's first 4001 columns and keep this cell, hence the + 1 in the
    // count.
    ASSERT_TRUE(book.data->SetCell(3, n + 5, QStringLiteral("beyond the table")));
    ASSERT_TRUE(book.data->Put(1, 1, table));
    EXPECT_EQ(book.data->CellCount(), size_t(n + 1) * size_t(n + 1) + 1);
    EXPECT_LT(book.data->HeapBytes(), held * 256);
    EXPECT_EQ(book.data->UsedRows(), n + 1);
    EXPECT_EQ(book.data->UsedColumns(), n + 5);
    EXPECT_EQ(book.data->Cell(1, 1), std::optional<CellValue>(QStringLiteral("von\\nach")));
    EXPECT_EQ(book.data->Cell(2, 2), std::optional<CellValue>(int64_t(1)));
    EXPECT_EQ(book.data->Cell(2, 3), std::optional<CellValue>(int64_t(0)));
    EXPECT_EQ(book.data->Cell(1000, 999), std::optional<CellValue>(int64_t(0)));
    // Row 1 holds the heads, so agent r stands in row and column r + 1, and the diagonal cell at
    // (1000, 1000) holds 999.
    EXPECT_EQ(book.data->Cell(1000, 1000), std::optional<CellValue>(int64_t(999)));
    EXPECT_EQ(book.data->Cell(n + 1, n + 1), std::optional<CellValue>(int64_t(n)));
    EXPECT_EQ(book.data->Text(3, n + 5), QStringLiteral("beyond the table"));

    // A cell set inside a stretch splits it; the rest of the stretch stays.
    ASSERT_TRUE(book.data->SetCell(1000, 500, QStringLiteral("x")));
    ASSERT_TRUE(book.data->SetCell(1000, 501, QString()));
    EXPECT_EQ(book.data->Cell(1000, 499), std::optional<CellValue>(int64_t(0)));
    EXPECT_EQ(book.data->Cell(1000, 500), std::optional<CellValue>(QStringLiteral("x")));
    EXPECT_EQ(book.data->Cell(1000, 501), std::nullopt);
    EXPECT_EQ(book.data->Cell(1000, 502), std::optional<CellValue>(int64_t(0)));
    // The "x" replaced a zero and changed no count, while the empty text removed one cell. That
    // cancels the one beyond the table.
    EXPECT_EQ(book.data->CellCount(), size_t(n + 1) * size_t(n + 1));
    int64_t walked = 0, sum = 0;
    book.data->ForEachCell([&](int, int, const CellValue& value) {
        ++walked;
        if (const auto* number = std::get_if<int64_t>(&value)) sum += *number;
    });
    EXPECT_EQ(walked, int64_t(n + 1) * (n + 1));
    // Only the diagonal adds to the sum: 1 + 2 + ... + 4000 = 4000 * 4001 / 2 = 8,002,000. The
    // names are texts and are passed over.
    EXPECT_EQ(sum, int64_t(n) * (n + 1) / 2);
    // Splitting a stretch must not unfold it into single cells, so the bound from before the
    // changes still holds.
    EXPECT_LT(book.data->HeapBytes(), held * 256);
}

TEST(PastedCells, ARowAsWideAsTheSheetAndNumbersOfEverySizeAreHeld) {
    Book book;
    QString row;
    for (int c = 1; c <= SheetMaxColumns; ++c)
        row += QString::number(c) + u'\t';
    // Each cell holds its own column number, so a value that landed in the wrong column would
    // show. The row starts at column 1 and ends exactly at the last one.
    ASSERT_TRUE(book.data->Paste(2, 1, row));
    EXPECT_EQ(book.data->CellCount(), size_t(SheetMaxColumns));
    EXPECT_EQ(book.data->UsedColumns(), SheetMaxColumns);
    EXPECT_EQ(book.data->Cell(2, SheetMaxColumns), std::optional<CellValue>(int64_t(SheetMaxColumns)));
    QString error;
    // The same row begun one column further right ends one past the last column. UsedRows()
    // staying at 2 shows that nothing reached row 3.
    EXPECT_FALSE(book.data->Paste(3, 2, row, &error));
    EXPECT_FALSE(error.isEmpty());
    EXPECT_EQ(book.data->UsedRows(), 2);

    // Numbers set directly may use all 64 bits.
    const int64_t numbers[] = {std::numeric_limits<int64_t>::max(),
                               std::numeric_limits<int64_t>::min(),
                               int64_t(1) << 62,
                               -(int64_t(1) << 62),
                               (int64_t(1) << 62) - 1,
                               -1};
    int column = 1;
    for (int64_t number : numbers) {
        // The 15-digit limit belongs to the typing of text. An int64_t given to SetCell is not
        // passed through it and must come back exact, from the smallest value to the largest.
        ASSERT_TRUE(book.data->SetCell(1, column, number));
        EXPECT_EQ(book.data->Cell(1, column), std::optional<CellValue>(number)) << number;
        EXPECT_EQ(book.data->Text(1, column), QString::number(number)) << number;
        ++column;
    }
    // Filling row 1 left the wide row below it as it was.
    EXPECT_EQ(book.data->Cell(2, 1), std::optional<CellValue>(int64_t(1)));
}

// The whole name must match; a beginning such as "Kreis" finds nothing, nor does an empty name.
TEST(Sheets, AreFoundByNameWithoutRegardToCase) {
    SheetTemplate t;
    for (const char* name : {"Bearbeitete Vorgänge", "Straße", "Kreisdiagramm"})
        t.sheets.push_back({QString::fromUtf8(name), Sheet::WorksheetKind, {}});
    SheetApplication app;
    auto workbook = app.AddWorkbook(QStringLiteral("Stat"), t);
    EXPECT_EQ(workbook->FindSheet(QStringLiteral("BEARBEITETE VORGÄNGE")), workbook->Sheets()[0]);
    // The sharp s folds to "ss", so a name of six letters is found by one of seven. Comparing
    // letter by letter, or only lower-casing both names, would miss it.
    EXPECT_EQ(workbook->FindSheet(QStringLiteral("STRASSE")), workbook->Sheets()[1]);
    EXPECT_EQ(workbook->FindSheet(QStringLiteral("kreisdiagramm")), workbook->Sheets()[2]);
    EXPECT_FALSE(workbook->FindSheet(QStringLiteral("Kreis")));
    EXPECT_FALSE(workbook->FindSheet(QString()));
}

TEST(Templates, BrokenOnesAreRefusedWithTheirCause) {
    struct Case {
        const char* name;
        const char* json;
        const char* cause; // a piece of the error text
    };
    const Case cases[] = {
        {"not JSON", "PK\x03\x04 binary", "not JSON"},
        {"another format", R"({"format":"other","sheets":[{"name":"A","kind":"worksheet"}]})", "format"},
        {"no sheets", R"({"format":"kelvo-template/1","sheets":[]})", "no sheets"},
        {"a name twice", R"({"format":"kelvo-template/1","sheets":[{"name":"Daten","kind":"worksheet"},
            {"name":"DATEN","kind":"worksheet"}]})",
         "twice"},
        {"empty name", R"({"format":"kelvo-template/1","sheets":[{"name":"","kind":"worksheet"}]})", "empty"},
        {"name with a slash", R"({"format":"kelvo-template/1","sheets":[{"name":"a/b","kind":"worksheet"}]})",
         "a/b"},
        {"name of 32 characters",
         R"({"format":"kelvo-template/1","sheets":[{"name":"abcdefghijabcdefghijabcdefghijab","kind":"worksheet"}]})",
         "31"},
        {"unknown kind", R"({"format":"kelvo-template/1","sheets":[{"name":"A","kind":"table"}]})", "kind"},
        {"unknown chart type",
         R"({"format":"kelvo-template/1","sheets":[{"name":"A","kind":"chart","chart":{"type":"radar"}}]})",
         "chart type"},
        {"series neither in rows nor columns",
         R"({"format":"kelvo-template/1","sheets":[{"name":"A","kind":"chart",
            "chart":{"type":"pie","seriesIn":"diagonal"}}]})",
         "seriesIn"},
        {"title not a text", R"({"format":"kelvo-template/1","sheets":[{"name":"A","kind":"chart",
            "chart":{"type":"pie","title":3}}]})",
         "title"},
        {"control character in a name",
         R"({"format":"kelvo-template/1","sheets":[{"name":"A\u0001B","kind":"worksheet"}]})", "U+0001"},
        {"non-character in an English name",
         R"({"format":"kelvo-template/1","sheets":[{"name":"A","nameEn":"A\uFFFE","kind":"worksheet"}]})",
         "U+fffe"},
        {"an English name twice",
         R"({"format":"kelvo-template/1","sheets":[{"name":"A","nameEn":"X","kind":"worksheet"},
            {"name":"B","nameEn":"x","kind":"worksheet"}]})",
         "twice"},
    };
    for (const Case& c : cases) {
        QString error;
        EXPECT_FALSE(SheetTemplate::Parse(QByteArray(c.json), &error)) << c.name;
        // The cause is searched with regard to case, so "U+fffe" fixes the lower-case hex digits
        // of the message.
        EXPECT_TRUE(error.contains(QLatin1String(c.cause))) << c.name << ": " << error.toStdString();
    }

    QString error;
    const QString missing = QDir::temp().filePath(QStringLiteral("no-such-template.xlt"));
    EXPECT_FALSE(SheetTemplate::Read(missing, &error));
    // Read() puts the path ahead of the cause, so a user can tell which template failed.
    EXPECT_TRUE(error.startsWith(missing)) << error.toStdString();
}

// A FIFO or a device would keep a read waiting for good: each is refused before a byte is read.
TEST(Templates, WhatIsNoRegularFileIsRefusedAtOnce) {
    QTemporaryDir dir;
    const QString fifo = dir.filePath(QStringLiteral("Fifo.xlt"));
    // mkfifo returns 0 on success. Without the FIFO the loop would only meet a missing file, which
    // is refused for another reason, and the test would prove nothing.
    ASSERT_EQ(mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    // Three kinds that are no regular file: a FIFO without a writer, a device that gives zeros
    // without end, and a folder.
    for (const QString& file : {fifo, QStringLiteral("/dev/zero"), dir.path()}) {
        QString error;
        EXPECT_FALSE(SheetTemplate::Read(file, &error)) << file.toStdString();
        EXPECT_TRUE(error.startsWith(file)) << error.toStdString();
    }
    QString error;
    // The result was checked in the loop. This call only fetches the message, which must name the
    // kind of file as the reason and not a failed read.
    SheetTemplate::Read(fifo, &error);
    EXPECT_TRUE(error.contains(u"not a regular file")) << error.toStdString();
}

// English texts stand beside the German ones; a sheet is found by its name in either language.
TEST(Templates, EachLanguageGetsItsNamesAndTitles) {
    const auto t = SheetTemplate::Parse(R"({"format":"kelvo-template/1","sheets":[
        {"name":"Daten","nameEn":"Data","kind":"worksheet"},
        {"name":"Balken","kind":"chart","chart":{"type":"bar","title":"Titel","titleEn":"Title",
         "categoryAxis":"Aufgabe","categoryAxisEn":"Task","valueAxis":"Anzahl"}}]})");
    // Parse() gives an empty result on failure, so this must hold before t is used.
    ASSERT_TRUE(t);
    SheetApplication app;
    auto german = app.AddWorkbook(QStringLiteral("T"), t->InLanguage(false));
    auto english = app.AddWorkbook(QStringLiteral("T"), t->InLanguage(true));
    EXPECT_EQ(german->Sheets()[0]->Name(), "Daten");
    EXPECT_EQ(english->Sheets()[0]->Name(), "Data");
    EXPECT_EQ(english->Sheets()[1]->Name(), "Balken") << "no English name: the one name serves both";
    // InLanguage() picks the name that is shown, but both names stay known to the sheet: the
    // German workbook answers to "DATA" and the English one to "daten".
    for (const auto& workbook : {german, english}) {
        EXPECT_EQ(workbook->FindSheet(QStringLiteral("daten")), workbook->Sheets()[0]);
        EXPECT_EQ(workbook->FindSheet(QStringLiteral("DATA")), workbook->Sheets()[0]);
    }
    // The template's second sheet is of kind "chart", which is what allows the unchecked cast.
    const auto& chart = static_cast<const ChartSheet&>(*english->Sheets()[1]).Design();
    EXPECT_EQ(chart.title, "Title");
    EXPECT_EQ(chart.categoryAxis, "Task");
    // The template has no valueAxisEn, so the German text stands in the English chart, just as the
    // sheet name "Balken" does.
    EXPECT_EQ(chart.valueAxis, "Anzahl");
    EXPECT_EQ(static_cast<const ChartSheet&>(*german->Sheets()[1]).Design().title, "Titel");
}

TEST(Templates, AGoodOneGivesItsSheetsAndCharts) {
    const auto t = SheetTemplate::Parse(R"({"format":"kelvo-template/1","sheets":[
        {"name":"Bearbeitete Vorgänge","kind":"worksheet"},
        {"name":"Balken","kind":"chart","chart":{"type":"bar-stacked","seriesIn":"rows","title":"T",
         "categoryAxis":"C","valueAxis":"V","legend":false}}]})");
    ASSERT_TRUE(t);
    // Stops here on a wrong count, as the lines below index both sheets.
    ASSERT_EQ(t->sheets.size(), 2u);
    EXPECT_EQ(t->sheets[0].name, QStringLiteral("Bearbeitete Vorgänge"));
    EXPECT_EQ(t->sheets[0].kind, Sheet::WorksheetKind);
    const ChartDesign& chart = t->sheets[1].chart;
    EXPECT_EQ(t->sheets[1].kind, Sheet::ChartKind);
    EXPECT_EQ(chart.type, ChartDesign::BarStacked);
    EXPECT_EQ(chart.seriesIn, ChartDesign::SeriesInRows);
    EXPECT_EQ(chart.title, "T");
    EXPECT_EQ(chart.categoryAxis, "C");
    EXPECT_EQ(chart.valueAxis, "V");
    EXPECT_FALSE(chart.legend);
}

// The ten shipped templates hold the sheets their statistics' settings name by default.
TEST(Templates, TheTenShippedOnesHoldTheirSheets) {
    struct Case {
        const char* file;
        // The chart sheets the template must hold besides its one worksheet.
        std::vector<const char*> charts;
    };
    const Case cases[] = {
        {"WorkstepAgent.xlt", {"Bearbeiter Diagramm", "Bearbeitungsschritte Diagramm"}},
        {"WorkstepTask.xlt", {"Aufgaben Diagramm", "Bearbeitungsschritte Diagramm"}},
        {"WorkstepAgentTask.xlt", {"Arbeitsschritte Diagramm", "Bearbeitungsschritte Diagramm"}},
        {"SingleAgentOverview.xlt", {"Bearbeiter Diagramm", "Aufgaben Diagramm"}},
        {"SingleTaskOverview.xlt", {"Bearbeiter Diagramm", "Aufgaben Diagramm"}},
        {"SingleOneAgent.xlt", {"Kreisdiagramm", "Balkendiagramm"}},
        {"SingleOneTask.xlt", {"Kreisdiagramm", "Balkendiagramm"}},
        {"AgentMatrix.xlt", {"Balkendiagramm"}},
        {"TaskMatrix.xlt", {"Balkendiagramm"}},
        {"AgentTaskMatrix.xlt", {"Balkendiagramm"}},
    };
    // Ties the folder to the table above: a template added to the folder without a case here fails
    // this line.
    EXPECT_EQ(QDir(QStringLiteral(TEMPLATE_DIR)).entryList(QDir::Files).size(), 10);
    SheetApplication app;
    for (const Case& c : cases) {
        QString error;
        const auto t = SheetTemplate::Read(QStringLiteral(TEMPLATE_DIR "/") + QLatin1String(c.file), &error);
        ASSERT_TRUE(t) << error.toStdString();
        // Every sheet and chart has its English texts.
        for (const SheetTemplate::SheetDesign& sheet : t->sheets) {
            // Where a template gives no English name, both names are the same, so a difference
            // shows that an English one was written.
            EXPECT_NE(sheet.englishName, sheet.name) << c.file;
            if (sheet.kind == Sheet::ChartKind) {
                EXPECT_NE(sheet.englishChart.title, sheet.chart.title) << c.file;
            }
        }
        auto workbook = app.AddWorkbook(QStringLiteral("T"), *t);
        auto data = workbook->FindSheet(QStringLiteral("Bearbeitete Vorgänge"));
        ASSERT_TRUE(data) << c.file;
        EXPECT_EQ(data->SheetKind(), Sheet::WorksheetKind) << c.file;
        // The charts and the one worksheet, so a sheet that is not listed fails too.
        EXPECT_EQ(workbook->Sheets().size(), c.charts.size() + 1) << c.file;
        for (const char* name : c.charts) {
            auto chart = workbook->FindSheet(QString::fromUtf8(name));
            ASSERT_TRUE(chart) << c.file << ": " << name;
            EXPECT_EQ(chart->SheetKind(), Sheet::ChartKind) << c.file << ": " << name;
        }
    }
}

// Table of 3 x 3: a corner, two column heads, two named rows of counts.
void FillSquare(Worksheet& sheet) {
    ASSERT_TRUE(sheet.Paste(1, 1, QStringLiteral("von\\nach\tX\tY\t\rA\t1\t2\t\rB\t3\t4\t\r")));
}

TEST(ChartRanges, SeriesComeFromRowsOrColumnsOfTheRange) {
    {
        Book book(ChartDesign::SeriesInRows);
        FillSquare(*book.data);
        // The range takes in the heads as well. The first row and the first column give the names,
        // and the values are what remains, here 2 x 2.
        ASSERT_TRUE(book.chart->ChartWizard(book.data->Range(1, 1, 3, 3)));
        const ChartData data = book.chart->Data();
        EXPECT_EQ(data.categories, QStringList({"X", "Y"}));
        ASSERT_EQ(data.series.size(), 2u);
        EXPECT_EQ(data.series[0].name, "A");
        EXPECT_EQ(data.series[0].values, std::vector<double>({1, 2}));
        EXPECT_EQ(data.series[1].name, "B");
        EXPECT_EQ(data.series[1].values, std::vector<double>({3, 4}));
        // A series' own range covers its values without the name cell: "B" stands at (3, 1), its
        // values at (3, 2) and (3, 3).
        EXPECT_EQ(std::tie(data.series[1].firstRow, data.series[1].firstColumn, data.series[1].lastRow,
                           data.series[1].lastColumn),
                  std::make_tuple(3, 2, 3, 3));
    }
    {
        // The same cells read the other way: "X" takes its values downwards from (2, 2) and (3,
        // 2), which gives 1 and 3, and the row names become the categories.
        Book book(ChartDesign::SeriesInColumns);
        FillSquare(*book.data);
        ASSERT_TRUE(book.chart->ChartWizard(book.data->Range(1, 1, 3, 3)));
        const ChartData data = book.chart->Data();
        EXPECT_EQ(data.categories, QStringList({"A", "B"}));
        ASSERT_EQ(data.series.size(), 2u);
        EXPECT_EQ(data.series[0].name, "X");
        EXPECT_EQ(data.series[0].values, std::vector<double>({1, 3}));
        EXPECT_EQ(data.series[1].name, "Y");
        EXPECT_EQ(data.series[1].values, std::vector<double>({2, 4}));
    }
}

TEST(ChartRanges, AReversedRangeIsTheSameRange) {
    Book book;
    FillSquare(*book.data);
    // Each array is row, column, row, column. The second and third have only one axis reversed, so
    // rows and columns must be put in order separately; swapping the two corners as a whole would
    // not be enough.
    for (auto corners : {std::array{3, 3, 1, 1}, std::array{1, 3, 3, 1}, std::array{3, 1, 1, 3}}) {
        const CellRange range = book.data->Range(corners[0], corners[1], corners[2], corners[3]);
        EXPECT_EQ(std::tie(range.top, range.left, range.bottom, range.right), std::make_tuple(1, 1, 3, 3));
        ASSERT_TRUE(book.chart->ChartWizard(range));
        EXPECT_EQ(book.chart->Data().series.size(), 2u);
    }
}

TEST(ChartRanges, ARangeWithoutValuesGivesNoSeriesAndABadOneIsRefused) {
    Book book;
    FillSquare(*book.data);
    // The corner of an empty table, and a header row without rows below it.
    for (auto corners : {std::array{1, 1, 1, 1}, std::array{1, 1, 1, 3}}) {
        // Such a range is accepted, since a statistic may have found nothing. After the names are
        // taken off no value cell is left, and Data() gives no series rather than series without
        // values.
        ASSERT_TRUE(
            book.chart->ChartWizard(book.data->Range(corners[0], corners[1], corners[2], corners[3])));
        EXPECT_TRUE(book.chart->Data().series.empty());
    }
    // The range of the last accepted call, with bottom 1. The refused ranges below all end in row
    // 3 or further down, so comparing the bottom is enough to show that none of them replaced it.
    const CellRange kept = book.chart->Source();
    // Range() hands out a range even for a row 0; it is ChartWizard() that checks the limits and
    // the workbook and refuses.
    EXPECT_FALSE(book.chart->ChartWizard(book.data->Range(0, 1, 3, 3)));
    EXPECT_FALSE(book.chart->ChartWizard(book.data->Range(1, 1, SheetMaxRows + 1, 3)));
    Book other;
    EXPECT_FALSE(book.chart->ChartWizard(other.data->Range(1, 1, 3, 3))) << "a sheet of another workbook";
    EXPECT_EQ(book.chart->Source().bottom, kept.bottom);
}

TEST(Application, NumbersTheWorkbooksOfEachTemplateAndEndsWithAllOfThem) {
    SheetApplication app;
    auto a1 = app.AddWorkbook(QStringLiteral("WorkstepAgent"), DataAndChart());
    auto a2 = app.AddWorkbook(QStringLiteral("WorkstepAgent"), DataAndChart());
    auto m1 = app.AddWorkbook(QStringLiteral("AgentMatrix"), DataAndChart());
    EXPECT_EQ(a1->Name(), "WorkstepAgent1");
    EXPECT_EQ(a2->Name(), "WorkstepAgent2");
    EXPECT_EQ(m1->Name(), "AgentMatrix1");
    // Base names ending in digits meet: the eleventh "Stat" skips the name "Stat1" gave first.
    EXPECT_EQ(app.AddWorkbook(QStringLiteral("Stat1"), DataAndChart())->Name(), "Stat11");
    std::shared_ptr<SheetWorkbook> last;
    for (int i = 0; i < 11; ++i)
        last = app.AddWorkbook(QStringLiteral("Stat"), DataAndChart());
    // Ten calls give "Stat1" to "Stat10". The eleventh finds "Stat11" taken and moves on to 12.
    EXPECT_EQ(last->Name(), "Stat12");
    EXPECT_EQ(app.FindWorkbook(QStringLiteral("workstepagent2")), a2);

    a1->Close();
    EXPECT_FALSE(a1->IsOpen());
    // 3 + 1 + 11 = 15 workbooks were added and one was closed. Most were not kept by the test, so
    // it is the application that holds them.
    EXPECT_EQ(app.Workbooks().size(), 14u);
    // The number of a closed workbook is not given again: "WorkstepAgent1" is free, yet the count
    // goes on to 3.
    EXPECT_EQ(app.AddWorkbook(QStringLiteral("WorkstepAgent"), DataAndChart())->Name(), "WorkstepAgent3");

    // Held past Quit() to show that a sheet someone still points to remains usable as an object
    // but no longer has a workbook.
    auto sheet = a2->Sheets()[0];
    app.Quit();
    EXPECT_FALSE(app.IsAlive());
    EXPECT_TRUE(app.Workbooks().empty());
    EXPECT_FALSE(a2->IsOpen());
    EXPECT_FALSE(sheet->Parent());
    // After Quit() the application object still answers calls: it hands out no workbook and
    // ignores a wish to become visible.
    EXPECT_FALSE(app.AddWorkbook(QStringLiteral("WorkstepAgent"), DataAndChart()));
    app.SetVisible(true);
    EXPECT_FALSE(app.Visible());
}
} // namespace
