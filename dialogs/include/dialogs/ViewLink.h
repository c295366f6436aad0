#pragma once

#include "windows/ToolWindowLinks.h"

#include <QObject>
#include <QPointer>
#include <functional>

class Prompt;
class QKeyEvent;
class QWidget;

/// A tool window's hold on the view that fed it. It hands the view out only while the view is open
/// and not destroyed, so a window that outlives its view never calls into it; and it forwards the
/// window's key strokes to the view.
class ViewLink : public QObject {
  public:
    /// The view to drive; nullptr lets go of it.
    void Set(ToolWindowView* view);
    /// The view while it is open; nullptr once it has closed or gone.
    ToolWindowView* Live() const;
    /// Where a failure of the view is shown; nullptr: the trace log alone keeps it.
    void SetPrompt(Prompt* prompt) { prompt_ = prompt; }
    /// Runs `call` on the view while it is open, as a command of the window: a failure of the view
    /// stops there, goes to the trace log and into a box, never out of the window's event handler.
    template <typename Call> void Drive(Call call) {
        if (ToolWindowView* view = Live()) run([&] { call(*view); });
    }

    /// Sends key presses and releases of every focusable control of `window` to the view; the
    /// window itself passes its focus to `focus`, so no key reaches it without one of them.
    void WatchKeys(QWidget& window, QWidget& focus);

    /// The key code a view expects (16 Shift, 17 Ctrl, 18 Alt, letters and digits as their
    /// capitals) and the shift state (1 Shift, 2 Ctrl, 4 Alt).
    static int KeyCode(const QKeyEvent& event);
    static int ShiftState(const QKeyEvent& event);

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    void run(const std::function<void()>& command);

    Prompt* prompt_ = nullptr;

    ToolWindowView* view_ = nullptr;
    // Set when the view is also a QObject: it then tells when it is destroyed.
    QPointer<QObject> object_;
    bool watched_ = false;
};
