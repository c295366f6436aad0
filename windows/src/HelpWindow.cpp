#include "windows/HelpWindow.h"

#include "model/ProgramTexts.h"
#include "windows/HelpPages.h"
#include "windows/WindowPlace.h"

#include <QApplication>
#include <QShortcut>
#include <QUrl>

HelpWindow::~HelpWindow() {
    delete window_;
}

QString HelpWindow::ContentsUrl(int languageOffset) {
    return HelpUrl(languageOffset, QStringLiteral("index.html"));
}

bool HelpWindow::ShowContents() {
    return ShowPage(QStringLiteral("index.html"));
}

bool HelpWindow::ShowPage(const QString& page) {
    // Over a modal dialog the help belongs to the dialog, which would block it otherwise; it goes
    // with the dialog.
    QWidget* owner = QApplication::activeModalWidget();
    if (!owner) owner = parent_;
    if (QTextBrowser* window = window_.data(); window && window->parentWidget() != owner)
        window->setParent(owner, window->windowFlags());
    if (!window_) {
        window_ = new QTextBrowser(owner);
        window_->setWindowFlag(Qt::Window);
        window_->setAttribute(Qt::WA_DeleteOnClose);
        window_->setOpenExternalLinks(false);
        // Over the window it explains, inside the screen; Escape puts it away as a dialog's would.
        PlaceOver(*window_, owner, QSize(760, 600));
        auto* escape = new QShortcut(QKeySequence(Qt::Key_Escape), window_);
        QObject::connect(escape, &QShortcut::activated, window_.data(), &QWidget::close);
    }
    window_->setSource(QUrl(HelpUrl(LanguageOffset(), page)));
    if (window_->toPlainText().isEmpty()) return false;
    window_->setWindowTitle(window_->documentTitle());
    window_->show();
    window_->raise();
    return true;
}
