/*
 * Wires the program's parts into one main window and runs it from start to exit code. The
 * constructor fills each part the caller left empty with a default, hands the parts to the window,
 * then gives the window its view factory. `Load` readies the window and the shared objects without
 * showing anything; `Start` adds Qt's own texts, geometry and showing. `Run` then turns the event
 * loop's end, or a signal, into the exit code.
 */
#include "program/Program.h"

#include "program/EndSignals.h"

#include "app/ProgramMainWindow.h"
#include "app/WelcomeForm.h"

#include "stats/ProgramStatistics.h"

#include "sheet/StatisticsWindow.h"
#include "sheet/XLAccess.h"

#include "graphs/GraphKinds.h"

#include "model/ApplicationInfo.h"
#include "model/MyDebug.h"
#include "model/NotesAccess.h"
#include "model/ProgramTexts.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QLocale>

Program::Program(ProgramParts parts) : parts_(std::move(parts)) {
    // A default's owning member is set only when the caller gave no such part; the parenting at
    // the end relies on that. The prompt comes first because later defaults dereference it.
    if (!parts_.prompt) parts_.prompt = (prompt_ = std::make_unique<QtPrompt>()).get();
    if (!parts_.files) parts_.files = (files_ = std::make_unique<QtFileDialogs>()).get();
    if (!parts_.dialogs) {
        dialogs_ = std::make_unique<ProgramDialogs>();
        dialogs_->SetSeams(parts_.prompt, parts_.files);
        parts_.dialogs = dialogs_.get();
    }
    if (!parts_.tools) parts_.tools = (tools_ = std::make_unique<ProgramToolWindows>(*parts_.prompt)).get();
    if (!parts_.help) parts_.help = (help_ = std::make_unique<HelpWindow>()).get();
    if (!parts_.import) parts_.import = (import_ = std::make_unique<NotesImport>()).get();
    if (!parts_.statistics)
        parts_.statistics =
            (statistics_ = std::make_unique<ProgramStatistics>(*parts_.prompt, *parts_.dialogs)).get();
    if (!parts_.makeGraph) parts_.makeGraph = MakeGraph;
    if (!parts_.about)
        parts_.about = [prompt = parts_.prompt](QWidget& parent) {
            // A window of its own per command: a second About cannot re-enter the first one's wait.
            WelcomeForm about(&parent);
            about.Load(*prompt, &parent);
            about.exec();
        };
    MainFormSeams seams;
    seams.prompt = parts_.prompt;
    seams.files = parts_.files;
    seams.dialogs = parts_.dialogs;
    seams.help = parts_.help;
    seams.import = parts_.import;
    seams.tools = parts_.tools;
    seams.about = parts_.about;
    window_ = std::make_unique<MainForm>(seams);
    if (parts_.makeViews) {
        views_ = parts_.makeViews(*window_);
    } else {
        ViewServices views;
        views.host = window_.get();
        views.dialogs = parts_.dialogs;
        views.prompt = parts_.prompt;
        views.files = parts_.files;
        views.statistics = parts_.statistics;
        views.makeGraph = parts_.makeGraph;
        views_ = std::make_unique<GraphViewWindowFactory>(views);
    }
    // The factory needs the window's frame, so it joins after the window is made.
    window_->SetViewFactory(views_.get());
    // Only defaults made here get the window as parent; a part the caller supplied keeps the one
    // it has.
    if (prompt_) prompt_->SetParent(window_.get());
    if (files_) files_->SetParent(window_.get());
    if (dialogs_) dialogs_->SetParent(window_.get());
    if (tools_) tools_->SetMainWindow(window_.get());
    if (help_) help_->SetParent(window_.get());
}

// The order matters: library messages leave the prompt first, the window terminates before it is
// destroyed, `afterWindow` runs once it is gone, and the shared objects end last.
Program::~Program() {
    if (parts_.libraryBoxes) RouteLibraryMessages(nullptr);
    if (window_) window_->Terminate();
    window_.reset();
    if (parts_.afterWindow) parts_.afterWindow();
    objects_.End();
}

void Program::Load(StartOptions options) {
    if (parts_.libraryBoxes) RouteLibraryMessages(parts_.prompt);
    objects_.SetMainWindow(std::make_unique<ProgramMainWindow>(*parts_.prompt, window_.get()));
    // `options` is a copy, so the caller's stays unchanged; any `objects` it carried is replaced.
    options.objects = &objects_;
    window_->Load(options);
    if (!parts_.spreadsheet) return;
    StatisticsWindowSeams sheet;
    sheet.prompt = parts_.prompt;
    sheet.files = parts_.files;
    sheet.owner = window_.get();
    InstallXLAccess(objects_, std::make_unique<XLAccess>(*parts_.prompt, StatisticsWindow::Starter(sheet)));
}

void Program::Start(const StartOptions& options) {
    Load(options);
    qtTexts_ = QtTranslations(LanguageOffset());
    window_->RestoreWindowGeometry();
    window_->show();
}

int Program::Run() {
    int ended = 0;
    // `EndSignals` restores the earlier signal handling before this runs, so a second signal
    // during the unwinding is not caught here. SIGTERM (15) gives 128 + 15 = 143.
    EndSignals endSignals([&ended](int number) {
        ended = number;
        // Every loop ends, a modal dialog's too: the command under it sees a cancel and unwinds
        // before the main loop returns.
        QCoreApplication::exit(128 + number);
    });
    const int status = QCoreApplication::exec();
    if (ended == 0) return status;
    if (TheDebug) TheDebug->myLog(QStringLiteral("ended by signal %1").arg(ended));
    window_->CloseWithoutAsking();
    return 128 + ended;
}

// Every offset but English gets the German texts. The application does not own an installed
// translator, and destroying it uninstalls it, so the caller must keep the result; null means Qt's
// built-in English stays.
std::unique_ptr<QTranslator> Program::QtTranslations(int languageOffset) {
    if (languageOffset == LanguageOffsetEnglish) return nullptr;
    auto texts = std::make_unique<QTranslator>();
    if (!texts->load(QLocale(QLocale::German, QLocale::Germany), QStringLiteral("qtbase"),
                     QStringLiteral("_"), QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        return nullptr;
    QCoreApplication::installTranslator(texts.get());
    return texts;
}
