#pragma once

#include "model/MainWindow.h"

#include <QTextStream>
#include <cstdio>

/// The main window of command-line tools: boxes go to standard error and answer Cancel (nobody is
/// there to retry); the progress window writes its caption when shown and the final count when
/// unloaded, and rewrites its count line while it runs only when standard error is a terminal.
class ConsoleMainWindow : public MainWindow {
  public:
    explicit ConsoleMainWindow(std::FILE* out = stderr) : out_(out) {}

    bool RetryCancelBox(const QString& text) override;
    void ErrorBox(const QString& text) override;
    std::unique_ptr<ProgressWindow> NewProgressWindow() override;

  private:
    std::FILE* out_;
};
