/*
 * Places windows within the available area of a screen, either centred over an owner or beside it
 * among other tool windows. Both routes work with the outer rectangle, frame included, because
 * moving a top-level window positions its frame.
 */
#include "windows/WindowPlace.h"

#include <QGuiApplication>
#include <QScreen>
#include <QWidget>
#include <algorithm>

namespace {
// Can still be null when there is no screen at all, which both callers check.
const QScreen* ScreenOf(const QWidget* widget) {
    return widget && widget->screen() ? widget->screen() : QGuiApplication::primaryScreen();
}

// The window manager's frame; guessed while the window has none yet.
QSize FrameOf(const QWidget& window) {
    // Before a window is first shown both rectangles are equal, the difference is 0, and 16 by 40
    // is assumed.
    const QSize frame = window.frameGeometry().size() - window.geometry().size();
    return frame.width() <= 0 || frame.height() <= 0 ? QSize(16, 40) : frame;
}

QRect Inside(QRect outer, const QRect& free) {
    // With free space 0 to 1919 and a width of 760, a left of 1500 becomes 1160. The outer max
    // wins, so an oversized window keeps its top left corner visible.
    outer.moveLeft(std::max(free.left(), std::min(outer.left(), free.right() + 1 - outer.width())));
    outer.moveTop(std::max(free.top(), std::min(outer.top(), free.bottom() + 1 - outer.height())));
    return outer;
}
} // namespace

void PlaceOver(QWidget& window, const QWidget* owner, QSize wanted) {
    const QWidget* anchor = owner ? owner->window() : nullptr;
    const QScreen* screen = ScreenOf(anchor);
    if (!screen) {
        window.resize(wanted);
        return;
    }
    const QRect free = screen->availableGeometry();
    const QSize frame = FrameOf(window);
    // The minimum is applied last and so wins over the screen limit.
    const QSize size = wanted.boundedTo(free.size() - frame).expandedTo(QSize(200, 150));
    window.resize(size);
    QRect outer(QPoint(), size + frame);
    outer.moveCenter(anchor && anchor->isVisible() ? anchor->frameGeometry().center() : free.center());
    window.move(Inside(outer, free).topLeft());
}

void PlaceBeside(QWidget& window, const QWidget& owner, const QList<const QWidget*>& others) {
    const QWidget& anchor = *owner.window();
    const QScreen* screen = ScreenOf(&anchor);
    if (!screen) return;
    const QRect free = screen->availableGeometry();
    const QRect main = anchor.frameGeometry();
    QRect outer(QPoint(), (window.size() + FrameOf(window)).boundedTo(free.size()));
    outer.moveTopLeft(QPoint(main.right() + 1, main.top()));
    // With no room on the right, it lies over the main window, right edges aligned.
    if (outer.right() > free.right()) outer.moveRight(main.right());
    outer = Inside(outer, free);
    // Below the tool windows that stand there, top to bottom.
    QList<QRect> taken;
    for (const QWidget* other : others)
        if (other && other != &window && other->isVisible()) taken.append(other->frameGeometry());
    // Sorted by top, one pass suffices to step down a stack: past a window ending at 299 to 300,
    // then past the next one.
    std::sort(taken.begin(), taken.end(), [](const QRect& a, const QRect& b) { return a.top() < b.top(); });
    for (const QRect& t : taken)
        if (t.intersects(outer)) outer.moveTop(t.bottom() + 1);
    // A full column can push it off the bottom; it is pulled back even if it then overlaps.
    window.move(Inside(outer, free).topLeft());
}
