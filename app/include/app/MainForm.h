#pragma once

#include "app/Workbook.h"
#include "windows/FormBase.h"
#include "windows/Icons.h"

#include "model/Codes.h"
#include "model/Entity.h"

#include <QHash>
#include <QMainWindow>
#include <QPointer>
#include <QRect>
#include <functional>
#include <memory>

class Dialogs;
class FileDialogs;
class HelpKey;
class HelpViewer;
class ImportAccess;
class MyDebug;
class NotesAccess;
class ProgramObjects;
class Prompt;
class QLabel;
class QMdiArea;
class QDragEnterEvent;
class QDropEvent;
class QMdiSubWindow;
class WelcomeForm;

/// The collaborators of the main window; all must outlive it.
struct MainFormSeams {
    Prompt* prompt = nullptr;
    FileDialogs* files = nullptr;
    Dialogs* dialogs = nullptr;
    HelpViewer* help = nullptr;
    GraphViewFactory* views = nullptr;
    ToolWindowFactory* tools = nullptr;
    ImportAccess* import = nullptr;
    /// Shows the About box modally over the window.
    std::function<void(QWidget& parent)> about;
};

/// How the start-up makes the program's global objects (tests give in-memory ones).
struct StartOptions {
    ProgramObjects* objects = nullptr; ///< keeps and later ends them; the start-up needs one
    std::function<std::unique_ptr<MyDebug>()> makeDebug;      ///< none: "Debug.log" here
    std::function<std::unique_ptr<NotesAccess>()> makeNotes;  ///< none: the access library
    std::function<void(WelcomeForm& welcome)> onWelcomeShown; ///< tests look at the welcome window
};

/// The program's main window: a frame for the graph views with the File, View and Help menus, the
/// status line, the six node image lists and at most one workbook.
class MainForm : public QMainWindow, public WorkbookHost {
  public:
    explicit MainForm(MainFormSeams seams, QWidget* parent = nullptr);
    ~MainForm() override;

    /// The start-up: trace log, program settings, welcome window, library, texts, menus, icons.
    /// A failure throws; the program then ends.
    void Load(const StartOptions& options = {});
    /// The end of the window: closes an open analysis, writes "T mdiMainForm" (once).
    void Terminate();

    /// The workflow the save, settings and view commands act on: a filled slot, or 0 without one.
    int16_t ActiveWorkflow() const { return activeWorkflow_; }
    void SetActiveWorkflow(int16_t number) override {
        activeWorkflow_ = number;
        ShowOpenCommandsState();
    }
    void CloseWorkBook() override;
    void DiffCalculated(const DiffWorkflow* diff, const QString& failure) override;
    std::shared_ptr<Workbook> TheWorkbook() const { return workbook_; }
    bool ViewOpened() const { return viewOpened_; }

    /// The menu item (or menu) of that name; nullptr for none. Its text carries the mnemonic ("&").
    QAction* Action(const QString& name) const { return actions_.value(name); }
    /// The caption of a menu item as the person reads it, without the mnemonic mark.
    QString Caption(const QString& name) const;
    QString StatusText() const;
    void SetStatusText(const QString& text);
    /// The node icons of an image list: plain and marked ones per entity; empty for the others.
    const PictureList& IconList(ImageList list) const;
    QMdiArea* MdiArea() const { return mdi_; }
    /// Shows the menus of the active child window that brings its own (a graph view), else the
    /// window's own once no child window is shown.
    void UpdateMenuBar();
    /// The views of workbooks made from now on.
    void SetViewFactory(GraphViewFactory* views) { seams_.views = views; }

    // The commands; the views forward theirs here.
    void mnuFileDatabaseOpen_Click();
    void mnuFileOpenWithSettings_Click();
    void mnuFileLoad_Click();
    void mnuFileSave_Click();
    void mnuFileSaveSettings_Click();
    void mnuFileDatabaseClose_Click();
    void mnuExtrasOptions_Click();
    void mnuOnlineHelp_Click();
    void mnuAbout_Click();
    void mnuViewWorkstepAgent_Click() {
        OpenViewOf(GraphModeWorkstep, ViewModeAgent, "mnuViewWorkstepAgent");
    }
    void mnuViewWorkstepTask_Click() { OpenViewOf(GraphModeWorkstep, ViewModeTask, "mnuViewWorkstepTask"); }
    void mnuViewWorkstepAgentTask_Click() {
        OpenViewOf(GraphModeWorkstep, ViewModeAgentTask, "mnuViewWorkstepAgentTask");
    }
    void mnuViewSingleAgent_Click() { OpenViewOf(GraphModeSingle, ViewModeAgent, "mnuViewSingleAgent"); }
    void mnuViewSingleTask_Click() { OpenViewOf(GraphModeSingle, ViewModeTask, "mnuViewSingleTask"); }
    void mnuViewSingleAgentTask_Click() {
        OpenViewOf(GraphModeSingle, ViewModeAgentTask, "mnuViewSingleAgentTask");
    }
    void mnuViewOneAgent_Click() { OpenViewOf(GraphModeOneTask, ViewModeAgent, "mnuViewOneAgent"); }
    void mnuViewOneTask_Click() { OpenViewOf(GraphModeOneTask, ViewModeTask, "mnuViewOneTask"); }
    void mnuViewOneAgentTask_Click() {
        OpenViewOf(GraphModeOneTask, ViewModeAgentTask, "mnuViewOneAgentTask");
    }
    /// Exit: asks, and on Yes closes the analysis and the window.
    void mnuExit_Click();

    /// After every open or load: enables what an analysis needs and asks for the first view.
    void ChooseFirstView(int16_t mode);

    /// Files given on the command line or dropped on the window, in their order: a settings file
    /// (*.SET) opens as File > Open with settings does, an analysis file (*.AWB) loads as Load
    /// analysis does (letter case aside). Any other file, or one that is not there, is refused
    /// with a message that names it.
    void OpenFiles(const QStringList& files);
    /// Whether `file` names a settings or analysis file by its extension.
    static bool IsOpenableFile(const QString& file);

    /// Size, position and state of the window as the person left them at the last end; on the
    /// first start 80 % of the screen's free area, centred.
    void RestoreWindowGeometry();
    void SaveWindowGeometry() const;

  protected:
    void closeEvent(QCloseEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dropEvent(QDropEvent* event) override;

  private:
    void BuildMenus();
    void SetMenuCaptions();
    void DisableWorkbookMenus();
    void OpenViewOf(int16_t kind, int16_t entity, const char* item);
    void OpenWithSettings(const std::shared_ptr<DBSetting>& settings);
    /// Load analysis once the file is known.
    void LoadAnalysis(const QString& file);
    void OpenFile(const QString& file);
    /// A view that has just come up: it fills the frame when it is the only one, the frame's views
    /// are tiled while they stand as the window placed them, and a view joins the person's own
    /// arrangement (maximised or free) without moving the others.
    void PlaceNewView(QMdiSubWindow* window);
    /// After the views' Cascade: a window that came out as a bare title bar gets a useful size.
    void AfterCascade();
    /// Drops the workbook after closing it; true when the user said Yes.
    bool AskQuit();
    void ReleaseOnQuit();
    QString FileDialog(bool save, const QString& filter, const QString& defaultExt);
    /// Makes the workbook if there is none; true when this call made it.
    bool EnsureWorkbook();

    void ShowMenusOf(QMdiSubWindow* window);
    /// True, after saying so in a box, when the analysis holds two workflows and can take no third.
    bool RefuseThirdWorkflow();
    /// The open and load commands, the window's and every view's, are disabled while the analysis
    /// holds two workflows, so the menus show that no third one can come.
    void ShowOpenCommandsState();

    MainFormSeams seams_;
    std::shared_ptr<Workbook> workbook_;
    std::unique_ptr<FormBase> formBase_;
    QHash<QString, QAction*> actions_;
    QList<QAction*> ownMenus_;
    QPointer<QWidget> menusOf_; ///< the child window whose menus are shown
    HelpKey* helpKey_ = nullptr;
    /// Where the window placed each view: an invalid rect for maximised.
    QHash<QMdiSubWindow*, QRect> placed_;
    PictureList iconLists_[6]; // by entity, the plain ones first
    QMdiArea* mdi_ = nullptr;
    QLabel* status_ = nullptr;
    int16_t activeWorkflow_ = 0;
    bool viewOpened_ = false;
    bool closingFromCode_ = false;
    bool terminated_ = false;
};
