/*
 * Owns the open workbooks and reports what happens to them to a single observer, which may be
 * absent. Quit ends it for good: alive_ never becomes true again here, and AddWorkbook then gives
 * null.
 */
#include "sheet/SheetApplication.h"

#include "model/StringHelpers.h"

#include <algorithm>

SheetApplication::~SheetApplication() {
    Quit();
}

void SheetApplication::Quit() {
    if (!alive_) return;
    // Cleared before the workbooks go, so a second Quit from an observer returns at once.
    alive_ = false;
    visible_ = false;
    // Newest first, so a window closes them the way they were stacked.
    while (!workbooks_.empty())
        Remove(*workbooks_.back());
    // The observer may delete itself and hold the last reference to this object, so nothing is
    // touched after the call.
    if (SheetObserver* observer = std::exchange(observer_, nullptr)) observer->ApplicationQuit();
}

void SheetApplication::SetVisible(bool visible) {
    if (!alive_ || visible_ == visible) return;
    visible_ = visible;
    if (observer_) observer_->ApplicationStateChanged();
}

void SheetApplication::SetWindowState(int state) {
    if (!alive_) return;
    windowState_ = state;
    if (observer_) observer_->ApplicationStateChanged();
}

std::shared_ptr<SheetWorkbook> SheetApplication::FindWorkbook(const QString& name) const {
    const QString key = FoldKey(name);
    for (const auto& workbook : workbooks_)
        if (FoldKey(workbook->Name()) == key) return workbook;
    return nullptr;
}

std::shared_ptr<SheetWorkbook> SheetApplication::AddWorkbook(const QString& baseName,
                                                             const SheetTemplate& tmpl) {
    if (!alive_) return nullptr;
    // Numbers count on after a workbook closes: with "Stat1" closed, the next is "Stat2".
    int& number = lastNumber_[FoldKey(baseName)];
    QString name;
    // Base names ending in digits can meet ("Stat1" + 1, "Stat" + 11).
    do {
        name = baseName + QString::number(++number);
    } while (FindWorkbook(name));
    auto workbook = SheetWorkbook::Create(name, tmpl, this);
    workbooks_.push_back(workbook);
    if (observer_) observer_->WorkbookAdded(workbook);
    return workbook;
}

void SheetApplication::Remove(SheetWorkbook& workbook) {
    auto it = std::find_if(workbooks_.begin(), workbooks_.end(),
                           [&](const std::shared_ptr<SheetWorkbook>& w) { return w.get() == &workbook; });
    if (it == workbooks_.end()) return;
    // Held until the window has let go of it.
    std::shared_ptr<SheetWorkbook> keep = *it;
    workbooks_.erase(it);
    // Cut off before the observer hears, so a Close() or Changed() from there does nothing.
    workbook.application_ = nullptr;
    if (observer_) observer_->WorkbookClosed(workbook);
}

void SheetApplication::Changed(SheetWorkbook& workbook) {
    if (observer_) observer_->WorkbookChanged(workbook);
}
