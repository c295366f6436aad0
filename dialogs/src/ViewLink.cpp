/*
 * Connects a window to a tool window view that may close or be destroyed before it. Set records
 * the view, and Live hands it out only while it is usable. After WatchKeys, key events of the
 * window's focusable children are translated to numeric codes and passed to the view, and the
 * children still receive them.
 */
#include "dialogs/ViewLink.h"

#include "windows/CommandBoundary.h"

#include <QKeyEvent>
#include <QWidget>

void ViewLink::Set(ToolWindowView* view) {
    view_ = view;
    object_ = dynamic_cast<QObject*>(view);
    // Remembers whether there was a QObject to watch, so that a null object_ later means the view
    // is gone and not that it never was a QObject.
    watched_ = object_ != nullptr;
}

ToolWindowView* ViewLink::Live() const {
    if (!view_) return nullptr;
    if (watched_ && !object_) return nullptr;
    // For a view that is no QObject this call is the only test, so such a view must be unlinked
    // with Set before it is destroyed.
    return view_->IsOpen() ? view_ : nullptr;
}

// Call this once the window's children exist; widgets added later are not watched.
void ViewLink::WatchKeys(QWidget& window, QWidget& focus) {
    window.setFocusProxy(&focus);
    for (QWidget* child : window.findChildren<QWidget*>())
        if (child->focusPolicy() != Qt::NoFocus) child->installEventFilter(this);
}

// Gives 0 for a key without a code, and eventFilter then does not forward it.
int ViewLink::KeyCode(const QKeyEvent& event) {
    switch (event.key()) {
    case Qt::Key_Shift:
        return 16;
    case Qt::Key_Control:
        return 17;
    case Qt::Key_Alt:
        return 18;
    case Qt::Key_Escape:
        return 27;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        return 13;
    case Qt::Key_Space:
        return 32;
    case Qt::Key_Backspace:
        return 8;
    case Qt::Key_Tab:
        return 9;
    case Qt::Key_Delete:
        return 46;
    default:
        break;
    }
    const int key = event.key();
    // Qt numbers these keys by their upper-case ASCII values, so A gives 65 without conversion.
    if ((key >= Qt::Key_A && key <= Qt::Key_Z) || (key >= Qt::Key_0 && key <= Qt::Key_9)) return key;
    // Home, End, the four arrows, Page Up and Page Down follow each other in Qt.
    if (key >= Qt::Key_Home && key <= Qt::Key_PageDown) {
        // Indexed by distance from Home, so the order must match Qt's: Left is two after Home and
        // gives 37.
        static constexpr int codes[] = {36, 35, 37, 38, 39, 40, 33, 34};
        return codes[key - Qt::Key_Home];
    }
    if (key >= Qt::Key_F1 && key <= Qt::Key_F12) return 112 + (key - Qt::Key_F1);
    return 0;
}

// Adds one bit per modifier: Shift with Alt gives 1 + 4 = 5.
int ViewLink::ShiftState(const QKeyEvent& event) {
    const Qt::KeyboardModifiers m = event.modifiers();
    return (m.testFlag(Qt::ShiftModifier) ? 1 : 0) | (m.testFlag(Qt::ControlModifier) ? 2 : 0) |
           (m.testFlag(Qt::AltModifier) ? 4 : 0);
}

void ViewLink::run(const std::function<void()>& command) {
    RunCommand(prompt_, command, FailureBox::Show, QStringLiteral("tool window"));
}

bool ViewLink::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::KeyPress || event->type() == QEvent::KeyRelease) {
        const auto* key = static_cast<QKeyEvent*>(event);
        const int code = KeyCode(*key);
        const int shift = ShiftState(*key);
        if (code != 0) {
            if (event->type() == QEvent::KeyPress)
                Drive([&](ToolWindowView& view) { view.KeyDown(code, shift); });
            else
                Drive([&](ToolWindowView& view) { view.KeyUp(code, shift); });
        }
    }
    // The base class returns false, so the key also reaches the widget it was meant for.
    return QObject::eventFilter(watched, event);
}
