#pragma once

#include "app/NodeDrag.h"
#include "app/ViewMenuBar.h"

#include "graphs/ElementModel.h"

#include <QWidget>
#include <memory>

class ElementRenderer;
class GraphViewWindow;
class QMdiArea;
class QScrollBar;
class QTimer;
class QToolBar;

/// The widget of a graph view: toolbar, information panel, viewport with the drawing, scroll bars,
/// timer and menus. It turns mouse, key and window events into the view's events and reaches its
/// view only through `owner`, which the view clears when it unloads.
class ViewForm : public QWidget, public MenuBarOwner {
  public:
    ViewForm(GraphViewWindow& owner, std::shared_ptr<ElementModel> model, QMdiArea* area);
    ~ViewForm() override;

    /// The view lets go of its window: no more events reach it.
    void Detach();
    QList<QAction*> MenuBarActions() const override { return menus->TopLevel(); }

    QToolBar* toolbar;
    QWidget* panel;
    QWidget* frame;
    ElementRenderer* pic;
    QScrollBar* hbar;
    QScrollBar* vbar;
    QTimer* timer;
    std::unique_ptr<ViewMenuBar> menus;
    /// Closes that the program starts itself ask nothing.
    bool closingFromCode = false;

  protected:
    void resizeEvent(QResizeEvent* event) override;
    void changeEvent(QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void keyReleaseEvent(QKeyEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    struct Place {
        DropPlace place = DropPlace::Outside;
        int32_t index = 0;
        int32_t x = 0; // twips of the drawing
        int32_t y = 0;
        bool operator==(const Place& o) const { return place == o.place && index == o.index; }
    };

    bool filter(QObject* watched, QEvent* event);
    bool mousePress(QMouseEvent* event);
    /// A wheel turn: Ctrl zooms about the pointer, Shift (or a sideways turn) scrolls sideways,
    /// else it scrolls up or down.
    void wheel(QWheelEvent* event);
    /// What lies under the pointer, and the pointer in twips of the drawing.
    Place placeAt(QPoint global) const;
    void dragMove(QPoint global);
    void notify(const Place& p, int state);
    void dragRelease(QPoint global);
    void showDragCursor();
    void applyTimer();

    GraphViewWindow* owner_;
    std::shared_ptr<ElementModel> model_;
    Place current_;
    double wheelTurns_ = 0; ///< Ctrl+wheel turns not yet a whole zoom step
};
