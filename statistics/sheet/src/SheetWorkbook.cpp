/*
 * Builds a workbook's sheets from a template, finds them by name and passes changes on to the
 * application. Once the application has removed the workbook, Close and Changed do nothing.
 */
#include "sheet/SheetWorkbook.h"

#include "sheet/SheetApplication.h"

#include "model/StringHelpers.h"

std::shared_ptr<SheetWorkbook> SheetWorkbook::Create(const QString& name, const SheetTemplate& tmpl,
                                                     SheetApplication* application) {
    // The workbook needs its shared_ptr before the sheets are made, since each is handed it.
    std::shared_ptr<SheetWorkbook> workbook(new SheetWorkbook(name, application));
    for (const SheetTemplate::SheetDesign& design : tmpl.sheets) {
        if (design.kind == Sheet::ChartKind)
            workbook->sheets_.push_back(std::make_shared<ChartSheet>(design.name, design.chart, workbook));
        else
            workbook->sheets_.push_back(std::make_shared<Worksheet>(design.name, workbook));
        if (design.alias != design.name) workbook->sheets_.back()->SetAlias(design.alias);
    }
    return workbook;
}

// All names are tried before any alias, so a sheet's current name wins over another sheet's alias.
std::shared_ptr<Sheet> SheetWorkbook::FindSheet(const QString& name) const {
    const QString key = FoldKey(name);
    for (const auto& sheet : sheets_)
        if (FoldKey(sheet->Name()) == key) return sheet;
    for (const auto& sheet : sheets_)
        if (!sheet->Alias().isEmpty() && FoldKey(sheet->Alias()) == key) return sheet;
    return nullptr;
}

void SheetWorkbook::Close() {
    if (application_) application_->Remove(*this);
}

void SheetWorkbook::SetCaption(const QString& caption) {
    // Stored first, because the observer reads the caption back during Changed().
    caption_ = caption;
    Changed();
}

void SheetWorkbook::SetWindowState(int state) {
    windowState_ = state;
    Changed();
}

void SheetWorkbook::Changed() {
    if (application_) application_->Changed(*this);
}
