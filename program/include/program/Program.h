#pragma once

#include "app/GraphViewWindow.h"
#include "app/ImportAccess.h"
#include "app/MainForm.h"
#include "dialogs/ProgramDialogs.h"
#include "program/ProgramToolWindows.h"
#include "windows/HelpWindow.h"
#include "windows/QtFileDialogs.h"
#include "windows/QtPrompt.h"
#include "windows/StatisticsRunner.h"

#include "model/ProgramObjects.h"

#include <QTranslator>
#include <functional>
#include <memory>

/// What the program is built from. Every part left empty is the program's own; tests and
/// benchmarks give doubles. A given part must outlive the program.
struct ProgramParts {
    Prompt* prompt = nullptr;               ///< none: message boxes over the main window
    FileDialogs* files = nullptr;           ///< none: Qt's file dialogs
    Dialogs* dialogs = nullptr;             ///< none: the program's dialogs on the prompt and files above
    HelpViewer* help = nullptr;             ///< none: the help window
    ImportAccess* import = nullptr;         ///< none: the import through the access library
    ToolWindowFactory* tools = nullptr;     ///< none: the floating tool windows
    StatisticsRunner* statistics = nullptr; ///< none: the program's statistics
    GraphMaker makeGraph;                   ///< none: the program's graph kinds
    /// The views of the window; none: graph view windows over the parts above.
    std::function<std::unique_ptr<GraphViewFactory>(MainForm& window)> makeViews;
    /// Shows the About box modally over the window; none: the program's.
    std::function<void(QWidget& parent)> about;
    /// Runs once the main window is gone and before the global objects end.
    std::function<void()> afterWindow;
    bool libraryBoxes = true; ///< the access library's messages come up as boxes of the prompt
    bool spreadsheet = true;  ///< the statistics' spreadsheet access is installed at the start
};

/// The whole program around its main window: the real boxes, file dialogs and help, the dialogs and
/// graph views, the model's window seam and the library's boxes.
/// The order of its end is the program's: window, library access, settings, trace log last.
class Program {
  public:
    explicit Program(ProgramParts parts = {});
    ~Program();
    Program(const Program&) = delete;
    Program& operator=(const Program&) = delete;

    /// Starts up and shows the main window; throws on failure.
    void Start(const StartOptions& options = {});
    /// The start-up without the show: the model's window seam, the main window's start-up (trace
    /// log, settings, library) and the spreadsheet access; throws on failure.
    void Load(StartOptions options = {});
    /// The event loop until File > Exit, or until SIGTERM, SIGHUP or SIGINT: such a signal ends every
    /// event loop, an open dialog's too, and closes the window as Exit does without asking; the
    /// program's end then removes what it made (the statistics' private folder). Gives the loop's
    /// status, or 128 + the signal's number.
    int Run();
    MainForm& Window() { return *window_; }
    /// The statistics the views' statistics commands run.
    StatisticsRunner& Statistics() { return *parts_.statistics; }
    /// The owner of the global objects the start-up made.
    ProgramObjects& Objects() { return objects_; }

    /// Qt's own texts (the buttons of boxes, the file dialogs) in the program's language, installed
    /// in the application while the result lives: none for English, which Qt speaks itself, and
    /// none when Qt's translations are not installed here.
    static std::unique_ptr<QTranslator> QtTranslations(int languageOffset);

  private:
    ProgramParts parts_;
    std::unique_ptr<QtPrompt> prompt_;
    std::unique_ptr<QtFileDialogs> files_;
    std::unique_ptr<ProgramDialogs> dialogs_;
    std::unique_ptr<ProgramToolWindows> tools_;
    std::unique_ptr<HelpWindow> help_;
    std::unique_ptr<NotesImport> import_;
    std::unique_ptr<StatisticsRunner> statistics_;
    std::unique_ptr<GraphViewFactory> views_;
    std::unique_ptr<MainForm> window_;
    std::unique_ptr<QTranslator> qtTexts_;
    ProgramObjects objects_;
};
