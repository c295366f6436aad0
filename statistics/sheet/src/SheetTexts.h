#pragma once

#include <QString>

/// Texts of the spreadsheet and its window that the program's text table does not hold, in
/// German and English.
enum class SheetTextId {
    TableTooLarge,  ///< %1 sheet, %2 last row, %3 last column, %4 rows, %5 columns of a sheet
    RangeOffSheet,  ///< %1..%4 corners, %5 sheet
    NotAWorksheet,  ///< %1 sheet
    NotAChartSheet, ///< %1 sheet
    WorkbookClosed,
    WindowTitle,
    MenuFile,
    MenuSaveAs,
    MenuOpenExternal,
    MenuCloseWorkbook,
    MenuClose,
    MenuWindow,
    MenuCascade,
    MenuTile,
    SaveTitle,
    SaveFilter,
    SaveFailed,         ///< %1 the cause
    OpenFailed,         ///< %1 the file
    SavedWithWarnings,  ///< %1 the warnings, one a line
    SeriesLeftOut,      ///< %1 chart sheet, %2 series written, %3 series in all
    CellCut,            ///< %1 sheet, %2 cell, %3 characters kept
    ChartWithoutSeries, ///< %1 chart sheet
    ChartWithoutData,   ///< the note on a chart sheet written without a chart
    ClipboardCopy,      ///< the grid's copy command
    ChartCut,           ///< %1 of %2 series, %3 of %4 categories drawn in the window
    ChartSeriesCut,     ///< %1 of %2 series drawn in the window
    ChartCategoriesCut, ///< %1 of %2 categories drawn in the window
    SheetNotAdded,      ///< %1 sheet, %2 the writer's reason
    SheetNotWritten,    ///< %1 sheet, %2 the writer's reason
    CellNotWritten,     ///< %1 sheet, %2 cell, %3 the writer's reason
    ColumnNotSet,       ///< %1 sheet, %2 column, %3 the writer's reason
    ChartNotMade,       ///< %1 chart sheet
    SeriesNotAdded,     ///< %1 chart sheet
    SlicesNotColoured,  ///< %1 chart sheet
};

/// The text in the program's language (read anew at every call).
QString SheetText(SheetTextId id);
