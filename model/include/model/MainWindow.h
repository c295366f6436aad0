#pragma once

#include "model/ProgressWindow.h"

#include <QString>
#include <memory>

/// What the model needs of the main window: the message box of a failed database or view open and
/// the progress window of an import. The program puts its window behind this seam; tools use
/// `ConsoleMainWindow`, tests `MainWindowDouble`.
class MainWindow {
  public:
    virtual ~MainWindow() = default;

    /// Shows the text in a box with Retry and Cancel, the exclamation icon and the program's title;
    /// true for Retry.
    virtual bool RetryCancelBox(const QString& text) = 0;
    /// Shows the text in a box with only an OK button, the critical icon and the program's title.
    virtual void ErrorBox(const QString& text) = 0;
    /// A new, not yet shown progress window for an import.
    virtual std::unique_ptr<ProgressWindow> NewProgressWindow() = 0;
};

/// The main window of the program. While it is empty every box answers Cancel and imports show no
/// progress.
extern std::unique_ptr<MainWindow> TheMainWindow;

/// The program's title, the caption of its message boxes.
inline const QString ProgramTitle = QStringLiteral("KelvoAnalyzer");
