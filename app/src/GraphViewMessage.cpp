#include "app/GraphViewWindow.h"
#include "app/MainForm.h"
#include "windows/Prompt.h"

// The engine has written the text to the trace log already; here it reaches the person.
void ProgramGraphMainWindow::ShowMessage(const QString& text) {
    if (prompt_) prompt_->MsgBox(text, BoxOKOnly + BoxExclamation);
}
