#pragma once

#include "sheet/SheetTemplate.h"
#include "sheet/SheetWorkbook.h"

#include <QHash>
#include <QString>
#include <memory>
#include <vector>

/// What a window showing the spreadsheet is told. Every call comes from the application as the
/// change happens.
class SheetObserver {
  public:
    virtual ~SheetObserver() = default;
    virtual void WorkbookAdded(const std::shared_ptr<SheetWorkbook>& workbook) = 0;
    /// The workbook is out of the application; the window forgets it.
    virtual void WorkbookClosed(SheetWorkbook& workbook) = 0;
    /// Cells, charts or the workbook window's state changed.
    virtual void WorkbookChanged(SheetWorkbook& workbook) = 0;
    /// `Visible` or `WindowState` of the application changed.
    virtual void ApplicationStateChanged() = 0;
    /// The application quits: the window goes.
    virtual void ApplicationQuit() = 0;
};

/// The spreadsheet application: its workbooks, visibility and window state. It lives from its
/// start to `Quit` (at the program's end, or when the person closes its window); a quit
/// application holds nothing, shows nothing and is replaced by a new one on the next request.
class SheetApplication {
  public:
    SheetApplication() = default;
    ~SheetApplication();
    SheetApplication(const SheetApplication&) = delete;
    SheetApplication& operator=(const SheetApplication&) = delete;

    bool IsAlive() const { return alive_; }
    /// Closes every workbook unsaved and ends the application.
    void Quit();

    /// A new application starts hidden, its window in the normal state.
    bool Visible() const { return visible_; }
    void SetVisible(bool visible);
    /// A `SheetWindowState`, or another value the window reported.
    int WindowState() const { return windowState_; }
    void SetWindowState(int state);
    /// The window reports a state the person chose; its observer is not told again.
    void NoteWindowState(int state) { windowState_ = state; }

    /// The open workbooks, oldest first.
    const std::vector<std::shared_ptr<SheetWorkbook>>& Workbooks() const { return workbooks_; }
    /// The open workbook named `name` without regard to case; none when there is none.
    std::shared_ptr<SheetWorkbook> FindWorkbook(const QString& name) const;
    /// A new workbook from `tmpl`, named `baseName` and the next number for that name ("Stat1",
    /// "Stat2"), added last; none when the application is not alive.
    std::shared_ptr<SheetWorkbook> AddWorkbook(const QString& baseName, const SheetTemplate& tmpl);

    /// The window that shows the application (none: headless); it must tell the application
    /// before it goes.
    void SetObserver(SheetObserver* observer) { observer_ = observer; }
    SheetObserver* Observer() const { return observer_; }

  private:
    friend class SheetWorkbook;
    void Remove(SheetWorkbook& workbook);
    void Changed(SheetWorkbook& workbook);

    bool alive_ = true;
    bool visible_ = false;
    int windowState_ = SheetStateNormal;
    std::vector<std::shared_ptr<SheetWorkbook>> workbooks_;
    QHash<QString, int> lastNumber_; ///< per folded base name
    SheetObserver* observer_ = nullptr;
};
