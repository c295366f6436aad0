#pragma once

#include "app/MainMenus.h"

#include <QHash>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QRect>
#include <QString>
#include <functional>

class QAction;
class QLabel;
class QMainWindow;
class QMdiArea;
class QMdiSubWindow;
class QWidget;

/// The frame of the main window: its own menus, the area of the graph views and where a new view
/// comes in it, the menus the bar shows (the active view's own, else the window's) and the status
/// line.
class MainFrame : public QObject {
  public:
    /// Puts the view area, the status line and the menus into `window`.
    explicit MainFrame(QMainWindow& window);

    MainMenus& Menus() { return menus_; }
    const MainMenus& Menus() const { return menus_; }
    QMdiArea* Area() const { return area_; }
    QString StatusText() const;
    void SetStatusText(const QString& text);
    /// The active view's own status (its drawing was cut), or "" for a view without one: the line
    /// shows it, and takes the last one away unless another text has replaced it since.
    void SetViewStatus(const QString& text);

    /// From now on every activation places a new view, runs `activated` and shows the menus of the
    /// active view that brings its own, else the window's.
    void FollowViews(std::function<void()> activated);
    /// The window goes: the views that close after this reach the frame no more.
    void StopFollowing();
    /// Shows the menus of the active child window that brings its own (a graph view), else the
    /// window's own once no child window is shown.
    void UpdateMenuBar();

  private:
    void ShowMenusOf(QMdiSubWindow* window);
    /// A view that has just come up: it fills the frame when it is the only one, the frame's views
    /// are tiled while they stand as the window placed them, and a view joins the person's own
    /// arrangement (maximised or free) without moving the others.
    void PlaceNewView(QMdiSubWindow* window);
    /// After the views' Cascade: a window that came out as a bare title bar gets a useful size.
    void AfterCascade();

    QMainWindow& window_;
    QMdiArea* area_ = nullptr;
    QLabel* status_ = nullptr;
    QString viewStatus_; ///< the view's status the line shows, if it still does
    MainMenus menus_;
    std::function<void()> activated_;
    QPointer<QWidget> menusOf_; ///< the child window whose menus are shown
    /// Where the frame placed each view: an invalid rect for maximised.
    QHash<QMdiSubWindow*, QRect> placed_;
};
