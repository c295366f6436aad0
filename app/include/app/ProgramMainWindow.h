#pragma once

#include "windows/Prompt.h"

#include "model/MainWindow.h"

#include <QPointer>
#include <QWidget>

/// What the model asks of the main window (its boxes and the import's progress window), shown with
/// the program's prompt and over the program's window.
class ProgramMainWindow : public MainWindow {
  public:
    ProgramMainWindow(Prompt& prompt, QWidget* window) : prompt_(prompt), window_(window) {}

    bool RetryCancelBox(const QString& text) override {
        return prompt_.MsgBox(text, BoxRetryCancel + BoxExclamation) == AnswerRetry;
    }
    void ErrorBox(const QString& text) override { prompt_.MsgBox(text, BoxOKOnly + BoxCritical); }
    std::unique_ptr<ProgressWindow> NewProgressWindow() override;

  private:
    Prompt& prompt_;
    QPointer<QWidget> window_;
};
