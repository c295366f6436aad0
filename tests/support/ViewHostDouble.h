#pragma once

#include "app/NodeIconLists.h"
#include "app/ViewHost.h"

#include <QMainWindow>
#include <QMdiArea>
#include <QPointer>
#include <QStringList>
#include <memory>
#include <vector>

/// A main window as a graph view sees it: a frame for the views' child windows, a status bar and the
/// node icons (24 agents, 24 tasks, 30 combinations).
/// The commands it is asked to run are recorded in order, by name ("mnuFileLoad_Click") and as members.
class ViewHostDouble : public ViewHost {
  public:
    ViewHostDouble();
    ~ViewHostDouble() override;

    QStringList Commands;
    std::vector<void (ViewHost::*)()> Ran;
    QString Status;
    QString ViewStatus;
    QList<int16_t> ActiveWorkflows;
    int MenuBarUpdates = 0;

    /// The window as the views stand in it; nullptr once `CloseWindow` ended it.
    QMainWindow* Window() const { return window_.get(); }
    /// The main window goes: views must let go of their host.
    void CloseWindow() { window_.reset(); }

    void mnuFileDatabaseOpen_Click() override {
        ran("mnuFileDatabaseOpen_Click", &ViewHost::mnuFileDatabaseOpen_Click);
    }
    void mnuFileOpenWithSettings_Click() override {
        ran("mnuFileOpenWithSettings_Click", &ViewHost::mnuFileOpenWithSettings_Click);
    }
    void mnuFileLoad_Click() override { ran("mnuFileLoad_Click", &ViewHost::mnuFileLoad_Click); }
    void mnuFileSave_Click() override { ran("mnuFileSave_Click", &ViewHost::mnuFileSave_Click); }
    void mnuFileSaveSettings_Click() override {
        ran("mnuFileSaveSettings_Click", &ViewHost::mnuFileSaveSettings_Click);
    }
    void mnuFileDatabaseClose_Click() override {
        ran("mnuFileDatabaseClose_Click", &ViewHost::mnuFileDatabaseClose_Click);
    }
    void mnuExtrasOptions_Click() override {
        ran("mnuExtrasOptions_Click", &ViewHost::mnuExtrasOptions_Click);
    }
    void mnuOnlineHelp_Click() override { ran("mnuOnlineHelp_Click", &ViewHost::mnuOnlineHelp_Click); }
    void mnuAbout_Click() override { ran("mnuAbout_Click", &ViewHost::mnuAbout_Click); }
    void mnuExit_Click() override { ran("mnuExit_Click", &ViewHost::mnuExit_Click); }

    QWidget* HostWindow() override { return window_.get(); }
    QMdiArea* MdiArea() const override { return area_.data(); }
    QStatusBar* StatusBar() override { return window_ ? window_->statusBar() : nullptr; }
    void SetActiveWorkflow(int16_t number) override { ActiveWorkflows << number; }
    void SetStatusText(const QString& text) override { Status = text; }
    void SetViewStatus(const QString& text) override { ViewStatus = text; }
    const PictureList& IconList(ImageList list) const override { return icons_.Of(list); }
    void UpdateMenuBar() override { ++MenuBarUpdates; }

  private:
    void ran(const char* name, void (ViewHost::*command)()) {
        Commands << QLatin1String(name);
        Ran.push_back(command);
    }

    std::unique_ptr<QMainWindow> window_;
    QPointer<QMdiArea> area_; ///< the window's central widget
    NodeIconLists icons_;
};
