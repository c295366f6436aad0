#pragma once

#include "model/Entity.h"

#include <QHash>
#include <QList>
#include <QPixmap>
#include <QPointer>
#include <QString>
#include <cstdint>

class QAction;
class QMdiArea;
class QMenu;
class QToolBar;
class QWidget;

/// A menu text without its mnemonic marks ("&&" stays one "&").
QString PlainMenuText(const QString& text);

/// A child window of the main window that brings its own menu bar: while it is the active one,
/// its menus stand in the main window's bar.
class MenuBarOwner {
  public:
    virtual ~MenuBarOwner() = default;
    /// The menu actions of the bar, left to right.
    virtual QList<QAction*> MenuBarActions() const = 0;
};

/// The menus of a graph view: File, View, Filter, Extras, Window and Help with every item named as
/// the menu state and the commands address it. The menus belong to the owner widget.
class ViewMenuBar {
  public:
    /// The Window menu lists the child windows of `area` below its own items.
    ViewMenuBar(QWidget& owner, QMdiArea* area);

    /// Writes the texts in the program's language; the entity-dependent ones by `entity`.
    void SetMenuCaptions(Entity entity);

    /// The item or menu of that name; nullptr for none.
    QAction* Action(const QString& name) const { return actions_.value(name); }
    QMenu* Menu(const QString& name) const;
    /// The six menus' actions, left to right.
    QList<QAction*> TopLevel() const { return topLevel_; }
    /// Every named item, separators included, in menu order.
    QStringList Names() const { return names_; }

    /// The text id an item shows for an entity; 0 for a separator, -1 for an unknown name.
    static int TextId(const QString& name, Entity entity);

  private:
    void fillWindowMenu();

    QPointer<QMdiArea> area_;
    QHash<QString, QAction*> actions_;
    QHash<QString, QMenu*> menus_;
    QList<QAction*> topLevel_;
    QStringList names_;
    QList<QAction*> windowEntries_;
};

/// The view's toolbar: buttons "k1" to "k16" with their number as tag; "k6", "k7", "k8", "k10" and
/// "k11" keep a pressed state.
void BuildViewToolbar(QToolBar& toolbar);
/// The toolbar button with that key; nullptr for none.
QAction* ToolbarButton(const QToolBar& toolbar, const QString& key);
/// Image of toolbar button `n` (1 to 16), as its command record paints it; empty for another number.
QPixmap ToolbarIcon(int n);

/// How the main window lays out its child windows.
enum class Arrangement { Cascade = 0, TileHorizontal = 1, TileVertical = 2, ArrangeIcons = 3 };
/// Cascade; one above the other at full width; side by side at full height; minimised windows
/// lined up along the bottom edge.
void ArrangeSubWindows(QMdiArea& area, Arrangement how);
