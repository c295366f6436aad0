// The program as the window tests build it, run as a child of EndSignalsTest: one workbook handed
// to the spreadsheet program, so the statistics' private folder exists, then the program's own loop.
// Prints the handed-over file, then "ready" once the loop runs (with --box: inside a modal box's
// loop). Settings stay in the folder named by KELVO_TEST_SETTINGS.
#include "Doubles.h"
#include "TestProgram.h"

#include "program/Program.h"

#include "sheet/StatisticsWindow.h"
#include "sheet/XLAccess.h"

#include <QApplication>
#include <QBuffer>
#include <QFile>
#include <QMessageBox>
#include <QSettings>
#include <QStandardPaths>
#include <QTimer>
#include <QUrl>
#include <cstdio>

namespace {
void Say(const QString& line) {
    std::printf("%s\n", QFile::encodeName(line).constData());
    std::fflush(stdout);
}
} // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QStandardPaths::setTestModeEnabled(true);
    QSettings::setPath(QSettings::IniFormat, QSettings::UserScope,
                       qEnvironmentVariable("KELVO_TEST_SETTINGS"));
    const bool withBox = QApplication::arguments().contains(QStringLiteral("--box"));
    ScriptedPrompt prompt;
    ScriptedFileDialogs files;
    RecordingImport import(std::make_shared<QStringList>());
    QBuffer trace;
    trace.open(QIODevice::WriteOnly);
    int status = 0;
    {
        Program program(TestProgramParts(prompt, files, nullptr, import, nullptr));
        program.Start(TestStartOptions(trace));
        StatisticsWindowSeams seams;
        seams.prompt = &prompt;
        seams.openUrl = [](const QUrl& url) {
            Say(url.toLocalFile());
            return true;
        };
        XLAccess xl(prompt, StatisticsWindow::Starter(seams));
        QString folder = QStringLiteral(TEMPLATE_DIR);
        const WorkbookRef workbook = xl.OpenWorkBook(folder, QStringLiteral("WorkstepAgent.xlt"));
        StatisticsWindow* window = nullptr;
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* s = dynamic_cast<StatisticsWindow*>(w)) window = s;
        if (!workbook || !window || !window->OpenInSpreadsheetProgram(workbook)) return 2;
        QTimer::singleShot(0, &program.Window(), [withBox] {
            if (!withBox) return Say(QStringLiteral("ready"));
            QMessageBox box;
            box.setText(QStringLiteral("A box whose loop runs when the signal comes"));
            QTimer::singleShot(0, &box, [] { Say(QStringLiteral("ready")); });
            box.exec();
            Say(QStringLiteral("box ended"));
        });
        status = program.Run();
    }
    return status;
}
