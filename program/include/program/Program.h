#pragma once

#include "app/GraphViewWindow.h"
#include "app/ImportAccess.h"
#include "app/MainForm.h"
#include "dialogs/ProgramDialogs.h"
#include "program/ProgramToolWindows.h"
#include "windows/HelpWindow.h"
#include "windows/QtFileDialogs.h"
#include "windows/QtPrompt.h"
#include "windows/Statistics.h"

#include <QTranslator>
#include <memory>

/// The whole program around its main window: the real boxes, file dialogs and help, the dialogs and
/// graph views, the model's window seam and the library's boxes.
/// The order of its end is the program's: window, library access, settings, trace log last.
class Program {
  public:
    Program();
    ~Program();
    Program(const Program&) = delete;
    Program& operator=(const Program&) = delete;

    /// Starts up and shows the main window; throws on failure.
    void Start(const StartOptions& options = {});
    MainForm& Window() { return *window_; }
    /// The statistics the views' statistics commands run.
    StatisticsRunner& Statistics() { return *statistics_; }

    /// Qt's own texts (the buttons of boxes, the file dialogs) in the program's language, installed
    /// in the application while the result lives: none for English, which Qt speaks itself, and
    /// none when Qt's translations are not installed here.
    static std::unique_ptr<QTranslator> QtTranslations(int languageOffset);

  private:
    QtPrompt prompt_;
    QtFileDialogs files_;
    ProgramDialogs dialogs_;
    ProgramToolWindows tools_{prompt_};
    HelpWindow help_;
    NotesImport import_;
    std::unique_ptr<StatisticsRunner> statistics_;
    std::unique_ptr<GraphViewWindowFactory> views_;
    std::unique_ptr<MainForm> window_;
    std::unique_ptr<QTranslator> qtTexts_;
};
