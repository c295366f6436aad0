#include "app/WelcomeForm.h"

#include "ui_WelcomeForm.h"

#include <QEventLoop>
#include <QTimer>

WelcomeForm::WelcomeForm(QWidget* parent) : QDialog(parent), ui_(std::make_unique<Ui::WelcomeForm>()) {
    ui_->setupUi(this);
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint |
                   Qt::WindowCloseButtonHint);
    setAttribute(Qt::WA_DeleteOnClose, false);
}

WelcomeForm::~WelcomeForm() = default;

void WelcomeForm::Load(Prompt& prompt, const QWidget* center) {
    formBase_.SetMyForm(this);
    formBase_.InitForm(7000);
    formBase_.InitControls(7001, QStringLiteral("Label1, Label2, Label3, Label4"), prompt);
    ui_->Picture1->setPixmap(FormBase::GetResIcon(7005));
    // Sized once its texts stand, so nothing is cut in either language.
    setFixedSize(sizeHint().expandedTo(QSize(440, 200)));
    if (center) formBase_.CenterFormIn(*center);
    // The first tick of the timer ends the wait; user input waits with it.
    QEventLoop wait;
    QTimer::singleShot(100, &wait, &QEventLoop::quit);
    wait.exec(QEventLoop::ExcludeUserInputEvents);
}
