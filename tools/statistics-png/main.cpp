// statistics-png --load FILE.AWB --out DIR: runs the ten statistics over every document of an
// analysis file's first workflow, as a view's statistics commands do, offscreen; writes a picture of
// each sheet of the statistics window (DIR/LANG-NN-ENTRY-SHEET-WIDTH.png, at 1000 x 700 and at
// 1600 x 1000) and each workbook as DIR/LANG-NN-ENTRY.xlsx. The language and the statistics' settings
// are the program settings' (XDG_CONFIG_HOME); the single-item statistics take the first item.
#include "model/ApplicationInfo.h"
#include "model/Codes.h"
#include "model/ConsoleMainWindow.h"
#include "model/ProgramObjects.h"
#include "model/ProgramTexts.h"
#include "model/Workflow.h"
#include "sheet/StatisticsWindow.h"
#include "sheet/XLAccess.h"
#include "sheet/XlsxExport.h"
#include "stats/ProgramStatistics.h"
#include "windows/Unattended.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QDir>
#include <QElapsedTimer>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QTabWidget>
#include <cstdio>
#include <exception>
#include <new>

namespace {
// Looks through the application's top-level widgets and returns the first statistics window, or
// null when there is none. Nothing in main holds a pointer to the window, so Pictures asks for it
// anew for each workbook.
StatisticsWindow* TheWindow() {
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* window = dynamic_cast<StatisticsWindow*>(w)) return window;
    return nullptr;
}

// Pictures of every sheet of the workbook just made, at two window sizes.
bool Pictures(const SheetWorkbook& workbook, const QString& stem) {
    StatisticsWindow* window = TheWindow();
    // Without a window SheetTabs is not called, so the single null test below covers both a
    // missing window and missing tabs.
    QTabWidget* tabs = window ? window->SheetTabs(workbook) : nullptr;
    if (!tabs) return false;
    window->showNormal();
    // The picture is taken of the whole window, so this workbook has to be the active one in it
    // first.
    window->Area()->setActiveSubWindow(window->WorkbookWindow(workbook));
    bool written = true;
    for (const QSize size : {QSize(1000, 700), QSize(1600, 1000)}) {
        window->resize(size);
        for (int tab = 0; tab < tabs->count(); ++tab) {
            tabs->setCurrentIndex(tab);
            // The new size and tab reach the widgets through events; without handling them here
            // the grab could show the previous layout.
            QCoreApplication::processEvents();
            // For stem DIR/en-03-ENTRY the first sheet at the smaller size gives
            // DIR/en-03-ENTRY-0-1000.png; sheets count from 0.
            const QString file = QStringLiteral("%1-%2-%3.png").arg(stem).arg(tab).arg(size.width());
            // The save stands left of && so that it still runs after an earlier failure; one
            // failed picture keeps the result false to the end.
            written = window->grab().save(file) && written;
            std::printf("%s\n", qUtf8Printable(file));
        }
    }
    return written;
}
} // namespace

// Returns 0 when all went well, 1 when an option is missing and 2 when a statistic, picture,
// workbook or the run itself failed.
int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QCommandLineParser parser;
    parser.addHelpOption();
    parser.addOption({QStringLiteral("load"), QStringLiteral("Analysis file."), QStringLiteral("FILE")});
    parser.addOption(
        {QStringLiteral("out"), QStringLiteral("Folder of the pictures."), QStringLiteral("DIR")});
    parser.process(app);
    if (!parser.isSet(QStringLiteral("load")) || !parser.isSet(QStringLiteral("out"))) {
        std::fprintf(stderr, "usage: statistics-png --load FILE.AWB --out DIR\n");
        return 1;
    }
    const QDir out(parser.value(QStringLiteral("out")));
    QDir().mkpath(out.path());
    ProgramObjects objects;
    // Has to come before the language is read from TheApplicationInfo below.
    objects.SetApplicationInfo(std::make_unique<ApplicationInfo>(&RawResString));
    const QString lang =
        TheApplicationInfo->nLanguage == LanguageOffsetEnglish ? QStringLiteral("en") : QStringLiteral("de");
    objects.SetMainWindow(std::make_unique<ConsoleMainWindow>());
    PrintedPrompt prompt("statistics-png");
    NoFileDialogs files;
    CancellingDialogs dialogs; // the single-item statistics take the first item
    // The seams carry plain pointers to the locals above. Those are declared before sheets and so
    // are destroyed after it; keep that order.
    StatisticsWindowSeams seams;
    seams.prompt = &prompt;
    seams.files = &files;
    seams.openUrl = [](const QUrl&) { return false; };
    auto sheets = std::make_unique<XLAccess>(prompt, StatisticsWindow::Starter(seams));
    int status = 0;
    try {
        Workflow workflow;
        workflow.Load(parser.value(QStringLiteral("load")));
        const Workflow::DocList documents = workflow.AvailableDocs();
        ProgramStatistics statistics(prompt, dialogs, sheets.get());
        int number = 0;
        for (StatisticKind kind : kAllStatistics) {
            // Counted before anything can fail, so the numbers in the file names stay put: if the
            // third statistic is not made, the fourth is still 04.
            ++number;
            const QString stem = out.filePath(QStringLiteral("%1-%2-%3")
                                                  .arg(lang)
                                                  .arg(number, 2, 10, QLatin1Char('0'))
                                                  .arg(EntryName(kind)));
            // Times the making of the statistic only; pictures and export come after the time is
            // read.
            QElapsedTimer made;
            made.start();
            // The order of the tests matters: the application is checked before its workbooks are
            // read, and the list must not be empty for back() below.
            if (!statistics.Run(RequestOf(kind), workflow, documents) || !sheets->Application() ||
                sheets->Application()->Workbooks().empty()) {
                std::fprintf(stderr, "statistics-png: %s was not made\n", qUtf8Printable(EntryName(kind)));
                status = 2;
                continue;
            }
            std::fprintf(stderr, "statistics-png: %s made in %lld ms\n", qUtf8Printable(EntryName(kind)),
                         static_cast<long long>(made.elapsed()));
            // The newest workbook is the last in the list. Holding a shared pointer keeps it alive
            // through the pictures and the export.
            std::shared_ptr<SheetWorkbook> workbook = sheets->Application()->Workbooks().back();
            // A failed picture only sets the status; the workbook is still exported.
            if (!Pictures(*workbook, stem)) status = 2;
            QString error;
            QStringList warnings;
            if (!WriteXlsx(*workbook, stem + QStringLiteral(".xlsx"), &error, &warnings)) {
                std::fprintf(stderr, "statistics-png: %s\n", qUtf8Printable(error));
                status = 2;
            }
            // Warnings are printed but leave the status as it is.
            for (const QString& warning : warnings)
                std::fprintf(stderr, "statistics-png: %s: %s\n", qUtf8Printable(EntryName(kind)),
                             qUtf8Printable(warning));
            WorkbookRef closing = workbook;
            sheets->CloseWorkBook(closing, false);
        }
    } catch (const std::bad_alloc&) {
        // bad_alloc derives from std::exception, so its handler has to stand first. An exception
        // ends the whole loop, while a statistic that was not made is only skipped.
        std::fprintf(stderr, "statistics-png: not enough memory\n");
        status = 2;
    } catch (const std::exception& e) {
        std::fprintf(stderr, "statistics-png: %s\n", e.what());
        status = 2;
    }
    return status;
}
