// KelvoAnalyzer: analyses case histories imported from a document database view.
#include "app/Program.h"

#include <QApplication>
#include <QMessageBox>
#include <cstdio>
#include <exception>

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("KelvoAnalyzer"));
    QApplication::setOrganizationName(QStringLiteral("KelvoAnalyzer"));
    int status = 0;
    {
        // The inner block destroys the program before the application object it runs under, both
        // after the event loop ends and on the early return below.
        Program program;
        try {
            program.Start();
        } catch (const std::exception& e) {
            QMessageBox::critical(nullptr, QStringLiteral("Kelvo Analyzer"), QString::fromUtf8(e.what()));
            return 1;
        }
        // Reached only when the start threw nothing; a failed start exits with 1.
        status = QApplication::exec();
    }
    return status;
}
