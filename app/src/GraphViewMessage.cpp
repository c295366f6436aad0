#include "app/GraphViewWindow.h"
#include "app/ViewHost.h"
#include "windows/Prompt.h"

#include <QPointer>
#include <QTimer>

// The engine has written the text to the trace log already; here it reaches the person. It speaks
// while it draws, before the view that holds the drawing is shown: the box comes once control is
// back in the event loop, over the view as it is drawn rather than over an empty frame.
void ProgramGraphMainWindow::ShowMessage(const QString& text) {
    if (!prompt_) return;
    QWidget* main = window_.data();
    if (!main) {
        prompt_->MsgBox(text, BoxOKOnly + BoxExclamation);
        return;
    }
    Prompt* prompt = prompt_;
    const QPointer<QWidget> window = main;
    QTimer::singleShot(0, main, [prompt, text, window] {
        // A hidden window ignores the repaint.
        if (window) window->repaint();
        prompt->MsgBox(text, BoxOKOnly + BoxExclamation);
    });
}
