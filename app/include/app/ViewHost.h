#pragma once

#include "windows/Icons.h"

#include "model/Entity.h"

#include <QString>
#include <cstdint>

class QMdiArea;
class QStatusBar;
class QWidget;

/// What a graph view needs of the main window around it: the window's commands that the view's
/// menus forward, the frame its child window stands in and the status bar it speaks in. The main
/// window implements it; tests give a small double.
class ViewHost {
  public:
    virtual ~ViewHost() = default;

    // The main window's commands; a view's menus forward theirs here.
    virtual void mnuFileDatabaseOpen_Click() = 0;
    virtual void mnuFileOpenWithSettings_Click() = 0;
    virtual void mnuFileLoad_Click() = 0;
    virtual void mnuFileSave_Click() = 0;
    virtual void mnuFileSaveSettings_Click() = 0;
    virtual void mnuFileDatabaseClose_Click() = 0;
    virtual void mnuExtrasOptions_Click() = 0;
    virtual void mnuOnlineHelp_Click() = 0;
    virtual void mnuAbout_Click() = 0;
    /// Exit: asks, and on Yes closes the analysis and the window. Only the main window's menu has it.
    virtual void mnuExit_Click() = 0;

    /// The window itself: a view holds on to the host only while this widget lives.
    virtual QWidget* HostWindow() = 0;
    /// The frame the views' child windows stand in; nullptr before it is made.
    virtual QMdiArea* MdiArea() const = 0;
    /// The status bar, for the zoom of the active view.
    virtual QStatusBar* StatusBar() = 0;
    /// The workflow the main window's save, settings and view commands act on.
    virtual void SetActiveWorkflow(int16_t number) = 0;
    virtual void SetStatusText(const QString& text) = 0;
    /// The view's own part of the status line: what its drawing left out.
    virtual void SetViewStatus(const QString& text) = 0;
    /// The node icons of an image list: plain and marked ones per entity; empty for the others.
    virtual const PictureList& IconList(ImageList list) const = 0;
    /// Shows the menus of the active child window that brings its own, else the window's own.
    virtual void UpdateMenuBar() = 0;
};
