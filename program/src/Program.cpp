#include "program/Program.h"

#include "app/ProgramMainWindow.h"
#include "app/WelcomeForm.h"
#include "windows/ProgramTexts.h"

#include "stats/ProgramStatistics.h"

#include "sheet/StatisticsWindow.h"
#include "sheet/XLAccess.h"

#include "graphs/GraphKinds.h"

#include "model/ApplicationInfo.h"
#include "model/MyDebug.h"
#include "model/NotesAccess.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QLocale>

Program::Program() {
    MainFormSeams seams;
    seams.prompt = &prompt_;
    seams.files = &files_;
    seams.dialogs = &dialogs_;
    seams.help = &help_;
    seams.import = &import_;
    seams.tools = &tools_;
    seams.about = [this](QWidget& parent) {
        // A window of its own per command: a second About cannot re-enter the first one's wait.
        WelcomeForm about(&parent);
        about.Load(prompt_, &parent);
        about.exec();
    };
    window_ = std::make_unique<MainForm>(seams);
    statistics_ = std::make_unique<ProgramStatistics>(prompt_, dialogs_);
    ViewServices views;
    views.main = window_.get();
    views.dialogs = &dialogs_;
    views.prompt = &prompt_;
    views.files = &files_;
    views.statistics = statistics_.get();
    views.makeGraph = MakeGraph;
    views_ = std::make_unique<GraphViewWindowFactory>(views);
    // The factory needs the window's frame, so it joins after the window is made.
    window_->SetViewFactory(views_.get());
    prompt_.SetParent(window_.get());
    files_.SetParent(window_.get());
    dialogs_.SetParent(window_.get());
    dialogs_.SetSeams(&prompt_, &files_);
    tools_.SetMainWindow(window_.get());
    help_.SetParent(window_.get());
}

Program::~Program() {
    RouteLibraryMessages(nullptr);
    if (window_) window_->Terminate();
    window_.reset();
    TheMainWindow.reset();
    TheNotesAccess.reset();
    TheXLAccess.reset(); // closes the statistics window
    TheApplicationInfo.reset();
    TheDebug.reset();
}

void Program::Start(const StartOptions& options) {
    RouteLibraryMessages(&prompt_);
    TheMainWindow = std::make_unique<ProgramMainWindow>(prompt_, window_.get());
    window_->Load(options);
    qtTexts_ = QtTranslations(LanguageOffset());
    StatisticsWindowSeams sheet;
    sheet.prompt = &prompt_;
    sheet.files = &files_;
    TheXLAccess = std::make_unique<XLAccess>(prompt_, StatisticsWindow::Starter(sheet));
    window_->RestoreWindowGeometry();
    window_->show();
}

std::unique_ptr<QTranslator> Program::QtTranslations(int languageOffset) {
    if (languageOffset == LanguageOffsetEnglish) return nullptr;
    auto texts = std::make_unique<QTranslator>();
    if (!texts->load(QLocale(QLocale::German, QLocale::Germany), QStringLiteral("qtbase"),
                     QStringLiteral("_"), QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        return nullptr;
    QCoreApplication::installTranslator(texts.get());
    return texts;
}
