// KelvoAnalyzer: analyses case histories imported from a document database view.
// Files named on the command line (*.SET settings, *.AWB analyses) open as the File menu opens them.
#include "program/Program.h"

#include <QApplication>
#include <QMessageBox>
#include <QTimer>
#include <cstdio>
#include <exception>

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("KelvoAnalyzer"));
    QApplication::setOrganizationName(QStringLiteral("KelvoAnalyzer"));
    int status = 0;
    {
        Program program;
        try {
            program.Start();
        } catch (const std::exception& e) {
            QMessageBox::critical(nullptr, QStringLiteral("Kelvo Analyzer"), QString::fromUtf8(e.what()));
            return 1;
        }
        // Once the window is on the screen, so its questions and boxes stand over it.
        const QStringList files = QApplication::arguments().mid(1);
        if (!files.isEmpty())
            QTimer::singleShot(0, &program.Window(),
                               [&program, files] { program.Window().OpenFiles(files); });
        // A logout or a kill ends the program as File > Exit does, leaving no files of its own behind.
        status = program.Run();
    }
    return status;
}
