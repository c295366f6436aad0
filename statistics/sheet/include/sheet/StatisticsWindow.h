#pragma once

#include "sheet/SheetApplication.h"
#include "sheet/XLAccess.h"

#include <QMainWindow>
#include <QPointer>
#include <QUrl>
#include <functional>
#include <memory>

class FileDialogs;
class Prompt;
class QMdiArea;
class QMdiSubWindow;
class QDate;
class QTabWidget;

/// What the statistics window asks of the program: boxes, the save dialog, and a way to open a
/// saved file in the desktop's spreadsheet program.
struct StatisticsWindowSeams {
    Prompt* prompt = nullptr;
    FileDialogs* files = nullptr;
    std::function<bool(const QUrl&)> openUrl; ///< none: the desktop's handler
    QString saveFolder; ///< where the save dialog starts ("": the program setting "SavePathName")
    QPointer<QWidget> owner; ///< the window the statistics belong to: they open over it
};

/// The spreadsheet's window: one framed window per workbook with a tab per sheet (the cells as a
/// grid, each chart drawn). It follows the application's visibility and window state, tells it
/// the states the person chooses, and ends the application when the person closes it. It deletes
/// itself when it is closed or the application quits.
class StatisticsWindow : public QMainWindow, public SheetObserver {
  public:
    StatisticsWindow(std::shared_ptr<SheetApplication> application, StatisticsWindowSeams seams);
    ~StatisticsWindow() override;

    /// A starter for `XLAccess` that opens a new statistics window with each application.
    static SheetStarter Starter(StatisticsWindowSeams seams);

    QMdiArea* Area() const { return area_; }
    /// The framed window of a workbook; none when it is not shown here.
    QMdiSubWindow* WorkbookWindow(const SheetWorkbook& workbook) const;
    /// The sheet tabs of a workbook's window.
    QTabWidget* SheetTabs(const SheetWorkbook& workbook) const;
    /// The workbook of the active framed window; none when there is none.
    std::shared_ptr<SheetWorkbook> ActiveWorkbook() const;

    /// Asks for a file name and saves the workbook as .xlsx; false when cancelled or failed (then
    /// after a message).
    bool SaveWorkbookAs(const std::shared_ptr<SheetWorkbook>& workbook);
    /// The name the save dialog proposes: the workbook's (the statistic's) and the date.
    static QString ProposedFileName(const SheetWorkbook& workbook, const QDate& date);
    /// Saves the workbook as .xlsx into a private folder of this run (removed when the program
    /// ends) and opens it in the desktop's spreadsheet program; false after a message when that
    /// fails.
    bool OpenInSpreadsheetProgram(const std::shared_ptr<SheetWorkbook>& workbook);
    /// Sets the window's texts in the program's language.
    void RetranslateUi();

    // SheetObserver
    void WorkbookAdded(const std::shared_ptr<SheetWorkbook>& workbook) override;
    void WorkbookClosed(SheetWorkbook& workbook) override;
    void WorkbookChanged(SheetWorkbook& workbook) override;
    void ApplicationStateChanged() override;
    void ApplicationQuit() override;

  protected:
    void closeEvent(QCloseEvent* event) override;
    void changeEvent(QEvent* event) override;

  private:
    struct Shown;
    void applyState();
    void fillWorkbook(Shown& shown);
    Shown* find(const SheetWorkbook& workbook) const;

    std::shared_ptr<SheetApplication> application_;
    StatisticsWindowSeams seams_;
    QMdiArea* area_ = nullptr;
    std::vector<std::unique_ptr<Shown>> shown_;
    bool applying_ = false; ///< while the window follows the application, its changes are not echoed
};
