#pragma once

#include "sheet/ChartSheet.h"

#include <QByteArray>
#include <QString>
#include <optional>
#include <vector>

/// A workbook template: the sheets a new workbook made from it starts with.
///
/// Templates are UTF-8 JSON files:
///   { "format": "kelvo-template/1",
///     "sheets": [ { "name": "Data", "kind": "worksheet" },
///                 { "name": "Chart", "kind": "chart",
///                   "chart": { "type": "column", "seriesIn": "rows", "title": "...",
///                              "categoryAxis": "...", "valueAxis": "...", "legend": true } } ] }
/// Chart types: column, column-stacked, bar, bar-stacked, line, pie; seriesIn: rows or columns.
/// Texts may have an English form beside them: "nameEn", and in a chart "titleEn",
/// "categoryAxisEn", "valueAxisEn"; without one the text serves both languages.
struct SheetTemplate {
    struct SheetDesign {
        QString name;
        Sheet::Kind kind = Sheet::WorksheetKind;
        ChartDesign chart; ///< chart sheets only
        QString alias = {}; ///< the name in the other language; "" or `name` for none
        QString englishName = {};
        ChartDesign englishChart = {};
    };
    std::vector<SheetDesign> sheets;

    /// The sheets with their names and titles in English or German; the other language's name
    /// becomes each sheet's alias.
    SheetTemplate InLanguage(bool english) const;

    /// Reads a template; none when the text is not a template in this format, with `error` naming
    /// the culprit. Sheet names must be 1 to 31 characters without []:*?/\ or control characters,
    /// distinct without regard to case in each language; at least one sheet.
    static std::optional<SheetTemplate> Parse(const QByteArray& json, QString* error = nullptr);
    /// `Parse` of a file; `error` names the file. Anything but a regular file (a FIFO, a device) is
    /// refused unread.
    static std::optional<SheetTemplate> Read(const QString& fileName, QString* error = nullptr);
    /// Why a sheet name cannot stand in a workbook; "" when it can.
    static QString SheetNameProblem(const QString& name);
};
