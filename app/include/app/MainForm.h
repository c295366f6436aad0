#pragma once

#include "app/MainAnalysis.h"
#include "app/MainFileCommands.h"
#include "app/MainFrame.h"
#include "app/NodeIconLists.h"
#include "app/ViewHost.h"
#include "app/Workbook.h"
#include "windows/FormBase.h"
#include "windows/Icons.h"

#include "model/Codes.h"
#include "model/Entity.h"

#include <QMainWindow>
#include <functional>
#include <memory>

class Dialogs;
class FileDialogs;
class HelpViewer;
class ImportAccess;
class MyDebug;
class NotesAccess;
class ProgramObjects;
class Prompt;
class QMdiArea;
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
class MainForm : public QMainWindow, public ViewHost {
  public:
    explicit MainForm(MainFormSeams seams, QWidget* parent = nullptr);
    ~MainForm() override;

    /// The start-up: trace log, program settings, welcome window, library, texts, menus, icons.
    /// A failure throws; the program then ends.
    void Load(const StartOptions& options = {});
    /// The end of the window: closes an open analysis, writes "T mdiMainForm" (once).
    void Terminate();
    /// Quit as the session asks for it (a logout, a kill): the window closes as on File > Exit, but
    /// without its question, since no one may be there to answer.
    void CloseWithoutAsking();

    /// The workflow the save, settings and view commands act on: a filled slot, or 0 without one.
    int16_t ActiveWorkflow() const { return analysis_.ActiveWorkflow(); }
    void SetActiveWorkflow(int16_t number) override { analysis_.SetActiveWorkflow(number); }
    std::shared_ptr<Workbook> TheWorkbook() const { return analysis_.TheWorkbook(); }
    bool ViewOpened() const { return analysis_.ViewOpened(); }

    /// The menu item (or menu) of that name; nullptr for none. Its text carries the mnemonic ("&").
    QAction* Action(const QString& name) const { return frame_.Menus().Action(name); }
    /// The caption of a menu item as the person reads it, without the mnemonic mark.
    QString Caption(const QString& name) const { return frame_.Menus().Caption(name); }
    QString StatusText() const { return frame_.StatusText(); }
    void SetStatusText(const QString& text) override { frame_.SetStatusText(text); }
    void SetViewStatus(const QString& text) override { frame_.SetViewStatus(text); }
    /// The node icons of an image list: plain and marked ones per entity; empty for the others.
    const PictureList& IconList(ImageList list) const override { return iconLists_.Of(list); }
    QMdiArea* MdiArea() const override { return frame_.Area(); }
    QStatusBar* StatusBar() override { return statusBar(); }
    QWidget* HostWindow() override { return this; }
    /// Shows the menus of the active child window that brings its own (a graph view), else the
    /// window's own once no child window is shown.
    void UpdateMenuBar() override { frame_.UpdateMenuBar(); }
    /// The views of workbooks made from now on.
    void SetViewFactory(GraphViewFactory* views) { seams_.views = views; }

    // The commands; the views forward theirs here.
    void mnuFileDatabaseOpen_Click() override { files_.mnuFileDatabaseOpen_Click(); }
    void mnuFileOpenWithSettings_Click() override { files_.mnuFileOpenWithSettings_Click(); }
    void mnuFileLoad_Click() override { files_.mnuFileLoad_Click(); }
    void mnuFileSave_Click() override { files_.mnuFileSave_Click(); }
    void mnuFileSaveSettings_Click() override { files_.mnuFileSaveSettings_Click(); }
    void mnuFileDatabaseClose_Click() override { files_.mnuFileDatabaseClose_Click(); }
    void mnuExtrasOptions_Click() override { files_.mnuExtrasOptions_Click(); }
    void mnuOnlineHelp_Click() override;
    void mnuAbout_Click() override;

    /// Files given on the command line or dropped on the window, in their order (see
    /// `MainFileCommands::OpenFiles`).
    void OpenFiles(const QStringList& files) { files_.OpenFiles(files); }
    /// Size, position and state of the window as the person left them at the last end; on the
    /// first start 80 % of the screen's free area, centred.
    void RestoreWindowGeometry();

  protected:
    void closeEvent(QCloseEvent* event) override;

  private:
    void mnuExit_Click() override;
    void SetMenuCaptions() { frame_.Menus().SetCaptions(); }
    void DisableWorkbookMenus() { analysis_.DisableWorkbookMenus(); }

    MainFormSeams seams_;
    std::unique_ptr<FormBase> formBase_;
    NodeIconLists iconLists_;
    MainFrame frame_;
    MainAnalysis analysis_;
    MainFileCommands files_;
    bool closingFromCode_ = false;
    bool terminated_ = false;
};
