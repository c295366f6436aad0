#pragma once

#include "sheet/ChartSheet.h"
#include "sheet/SheetTemplate.h"
#include "sheet/Worksheet.h"

#include <QString>
#include <memory>
#include <vector>

class SheetApplication;

/// Window states of the spreadsheet application's window and of a workbook's window.
enum SheetWindowState : int {
    SheetStateNormal = -4143,
    SheetStateMinimized = -4140,
    SheetStateMaximized = -4137,
};

/// A workbook of the spreadsheet: its sheets in order and the state of its window. Made from a
/// template, it has no file until it is saved as .xlsx.
class SheetWorkbook : public std::enable_shared_from_this<SheetWorkbook> {
  public:
    /// A workbook named `name` with the sheets of `tmpl`; use `Create`, which makes the sheets.
    static std::shared_ptr<SheetWorkbook> Create(const QString& name, const SheetTemplate& tmpl,
                                                 SheetApplication* application);
    SheetWorkbook(const SheetWorkbook&) = delete;
    SheetWorkbook& operator=(const SheetWorkbook&) = delete;

    QString Name() const { return name_; }
    /// The title its window shows: what the workbook holds once it is given, else its name.
    QString Caption() const { return caption_.isEmpty() ? name_ : caption_; }
    void SetCaption(const QString& caption);
    /// The sheets in order.
    const std::vector<std::shared_ptr<Sheet>>& Sheets() const { return sheets_; }
    /// The sheet named `name` without regard to case, else the one with that alias; none when there
    /// is none.
    std::shared_ptr<Sheet> FindSheet(const QString& name) const;

    /// False once closed; a closed workbook belongs to no application and is shown nowhere.
    bool IsOpen() const { return application_ != nullptr; }
    /// The application holding the workbook; none once closed.
    SheetApplication* Application() const { return application_; }
    /// Takes the workbook out of its application (`bSave` cannot apply: it has no file of its own).
    void Close();

    int WindowState() const { return windowState_; }
    /// Sets the state of the workbook's window (a `SheetWindowState`; other values are kept as given).
    void SetWindowState(int state);

    /// Tells the application's window that something in the workbook changed.
    void Changed();

  private:
    friend class SheetApplication;
    SheetWorkbook(QString name, SheetApplication* application)
        : name_(std::move(name)), application_(application) {}

    QString name_;
    QString caption_;
    SheetApplication* application_;
    std::vector<std::shared_ptr<Sheet>> sheets_;
    int windowState_ = SheetStateNormal;
};
