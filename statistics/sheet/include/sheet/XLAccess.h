#pragma once

#include "sheet/SheetApplication.h"

#include "model/TraceToken.h"

#include <QString>
#include <QVariant>
#include <functional>
#include <memory>
#include <optional>

class ProgramObjects;
class Prompt;

using WorkbookRef = std::shared_ptr<SheetWorkbook>;
using SheetRef = std::shared_ptr<Sheet>;

/// Starts the spreadsheet application (the program's also opens the statistics window); none when
/// it cannot be started.
using SheetStarter = std::function<std::shared_ptr<SheetApplication>()>;

/// The statistics' one door to the spreadsheet: starts or reuses the application, makes workbooks
/// from templates, hands out sheets, pastes text tables, points charts, and sets visibility and
/// window state. It keeps only the application; workbooks and sheets are the callers'.
///
/// Failures never reach the caller as exceptions: they are shown as critical boxes titled with
/// text 2000 (2201 start, 2202 workbook, 2203 sheet; the sheet's own texts for a table or range
/// that does not fit) and the call gives an empty result or false.
class XLAccess {
  public:
    /// Window states at this interface.
    enum State { StateNormal = 0, StateMinimized = 1, StateMaximized = 2 };

    /// Starts nothing yet. No `starter`: a spreadsheet without a window.
    explicit XLAccess(Prompt& prompt, SheetStarter starter = {});
    /// Quits an application that is still alive.
    ~XLAccess();
    XLAccess(const XLAccess&) = delete;
    XLAccess& operator=(const XLAccess&) = delete;

    /// Shows or hides the application; nothing when none is held.
    void Visible(bool bV);
    /// False when no application is held.
    bool Visible() const;
    /// 0 normal, 1 minimised, 2 maximised; other values change nothing.
    void WindowState(int nState);
    /// 0 normal, 2 maximised, 1 for minimised and every other state (also when none is held).
    int WindowState() const;

    /// The cell and row ends of a pasted text: TAB and CR.
    static QString NextColumn() { return QStringLiteral("\t"); }
    static QString NextRow() { return QStringLiteral("\r"); }

    /// Starts a new application unless a live one is held (a live one is reused as it is).
    void OpenApplication();
    /// A new workbook made from the template `sPathName` + `sFileName`, every call a new one
    /// (named after the file, with a running number). A folder without a trailing separator gets
    /// "/" appended, in the caller's variable too; a backslash counts as a separator as "/" does. Empty after
    /// message 2202 (and 2201 first when the application cannot start).
    WorkbookRef OpenWorkBook(QString& sPathName, const QString& sFileName);
    /// Closes the workbook unsaved and clears the caller's reference (in every case).
    void CloseWorkBook(WorkbookRef& xlWorkbook, bool bSave);
    /// The workbook's sheet `sSheetName` (worksheet or chart sheet, without regard to case). Empty
    /// without a message for an empty or closed workbook; empty after message 2203 when missing.
    SheetRef OpenSheet(const WorkbookRef& xlWorkbook, const QString& sSheetName);
    /// Closes the workbook holding the sheet; clears the caller's reference.
    void CloseSheet(SheetRef& xlSheet, bool bSave);

    /// Pastes `Data` with its first cell at (`Row`, `Column`). A text is pasted as it stands
    /// (`Worksheet::Paste`); a list becomes its elements as text, each followed by TAB
    /// (`Direction` 1 or omitted) or CR (any other `Direction`). The cells are filled directly: the
    /// system clipboard is never touched. False after a message when the sheet is no open worksheet
    /// or the table does not fit on it; nothing is pasted then.
    bool Paste(const SheetRef& xlSheet, int Column, int Row, const QVariant& Data,
               std::optional<int> Direction = std::nullopt);
    /// Puts the cells of `Table` with its first cell at (`Row`, `Column`) as pasting its text would,
    /// without making the text: a matrix of thousands of items stays as small as the table. False
    /// after a message as for `Paste`.
    bool Paste(const SheetRef& xlSheet, int Column, int Row, const CellTable& Table);
    /// The text `Paste` makes of `Data` and `Direction`.
    static QString PasteText(const QVariant& Data, std::optional<int> Direction = std::nullopt);

    /// Points the chart sheet at the range of `dataSheet` from (row1, column1) to (row2, column2)
    /// (corners in either order). False after a message when either sheet is not what it should
    /// be or the range leaves the sheet.
    bool ChartWizard(const SheetRef& chartSheet, const SheetRef& dataSheet, int row1, int column1, int row2,
                     int column2);

    /// The application held (alive or not); none before the first start.
    std::shared_ptr<SheetApplication> Application() const { return application_; }

  private:
    bool IsApplicationAlive() const;
    // The worksheet a table of `size` is pasted into; none after a message.
    std::shared_ptr<Worksheet> PasteTarget(const SheetRef& xlSheet, int Column, int Row,
                                           const TableSize& size);
    void Report(int textId);
    void ReportText(const QString& text);

    Prompt& prompt_;
    SheetStarter starter_;
    std::shared_ptr<SheetApplication> application_;
    TraceToken trace_;
};

/// The program's one spreadsheet access, made at start-up and released at its end.
extern std::unique_ptr<XLAccess> TheXLAccess;

/// Installs `TheXLAccess` and hands its end to `objects`: after the library access, before the
/// program settings (its end closes the statistics window, whose texts need them).
void InstallXLAccess(ProgramObjects& objects, std::unique_ptr<XLAccess> access);
