#pragma once

#include "sheet/SheetWorkbook.h"

#include <QString>
#include <QStringList>

/// Most series one chart of an .xlsx file holds; further ones are left out with a warning.
inline constexpr int XlsxMaxSeriesPerChart = 255;
/// Most entries a chart's legend in an .xlsx file shows; a chart with more has none.
inline constexpr size_t XlsxMaxLegendEntries = 30;

/// Writes the workbook as an .xlsx file: each worksheet with its cells (numbers as numbers, all
/// else as text, never a formula) and each chart sheet with a native chart over its range. The
/// file appears whole or not at all. False with `error` naming the file and the cause; `warnings`
/// gets what was left out (series beyond the limit, a chart without series).
bool WriteXlsx(const SheetWorkbook& workbook, const QString& fileName, QString* error = nullptr,
               QStringList* warnings = nullptr);

/// For tests: while not 0, each workbook's file is written and closed as usual and then fails as a
/// disk running full makes its packing fail, with the system's `error`.
void InjectXlsxCloseError(int error);
