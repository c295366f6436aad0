#include "app/ProgressForm.h"

#include "ui_ProgressForm.h"

#include "model/MyDebug.h"

ProgressForm::ProgressForm(QWidget* center, Prompt& prompt)
    : QWidget(nullptr, Qt::Tool | Qt::WindowTitleHint | Qt::CustomizeWindowHint),
      ui_(std::make_unique<Ui::ProgressForm>()) {
    ui_->setupUi(this);
    formBase_.SetMyForm(this);
    setFixedSize(size());
    if (center) formBase_.CenterFormIn(*center);
    formBase_.InitForm(2100);
    formBase_.InitControls(2101, QStringLiteral("lblLabel"), prompt);
    SetDocuments(0);
    if (TheDebug) TheDebug->myPrint(QStringLiteral("L frmProgress"));
}

ProgressForm::~ProgressForm() {
    if (TheDebug) TheDebug->myPrint(QStringLiteral("T frmProgress"));
}

void ProgressForm::SetDocuments(int16_t count) {
    ui_->lblNumNotes->setText(QString::number(count));
}

QString ProgressForm::CountText() const {
    return ui_->lblNumNotes->text();
}

ProgressWindowAdapter::ProgressWindowAdapter(QWidget* center, Prompt& prompt)
    : form_(std::make_unique<ProgressForm>(center, prompt)) {}

ProgressWindowAdapter::~ProgressWindowAdapter() {
    Unload();
}

void ProgressWindowAdapter::SetDocuments(int16_t count) {
    count_ = count;
    if (!form_->isVisible()) form_->SetDocuments(count);
}

void ProgressWindowAdapter::Show() {
    form_->show();
}

void ProgressWindowAdapter::Repaint() {
    // An import reports each of tens of thousands of documents; a person reads a running count, and
    // a screen shows some sixty pictures a second. Each paint waits for the display (a round trip
    // on a remote one), so the window is painted at that rate, each time with the latest count.
    constexpr qint64 kRefreshMs = 16;
    if (painted_.isValid() && painted_.elapsed() < kRefreshMs) return;
    form_->SetDocuments(count_);
    // Paints now without running the event loop, so no command can start during an import.
    form_->repaint();
    painted_.start();
}

void ProgressWindowAdapter::Unload() {
    form_->SetDocuments(count_);
    form_->hide();
}

#include "app/ProgramMainWindow.h"

std::unique_ptr<ProgressWindow> ProgramMainWindow::NewProgressWindow() {
    return std::make_unique<ProgressWindowAdapter>(window_, prompt_);
}
