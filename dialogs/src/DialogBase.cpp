/*
 * Gives dialogs their shared frame: form_ is bound to the dialog for texts and centring, and the
 * dialog ends in one of two ways. Finish() accepts without calling Cancel(), while reject(), which
 * Escape and the close box also reach, calls Cancel() first so that a derived class can set its
 * result.
 */
#include "dialogs/DialogBase.h"

#include <QAbstractItemView>
#include <QItemSelectionModel>
#include <QPushButton>

const QString DialogBase::CommonButtons =
    QStringLiteral("cmdOK, cmdCancel, cmdOpen, cmdSave, cmdTakeOver, cmdBrowse, cmdClose");

DialogBase::DialogBase(QWidget* parent, Prompt& prompt) : QDialog(parent), prompt_(prompt) {
    form_.SetMyForm(this);
    // The dialogs have no context help; the title bar keeps only the close box.
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);
}

DialogBase::~DialogBase() {
    form_.SetMyForm(nullptr);
}

void DialogBase::LoadTexts(int captionId, int firstId, const QString& controls) {
    form_.InitForm(captionId);
    form_.InitControls(firstId, controls, prompt_);
    CaptionCommonButtons();
}

void DialogBase::showEvent(QShowEvent* event) {
    if (!centred_) {
        // Only the first show places the dialog. The size is settled before centring, which
        // depends on it.
        centred_ = true;
        adjustSize();
        if (QWidget* owner = parentWidget()) form_.CenterFormIn(*owner->window());
    }
    QDialog::showEvent(event);
}

void DialogBase::CaptionCommonButtons() {
    form_.InitControls(CommonButtonBase, CommonButtons, prompt_);
}

void DialogBase::reject() {
    Cancel();
    QDialog::reject();
}

void DialogBase::Finish() {
    done(Accepted);
}

QPushButton* DialogBase::NewButton(const char* name) {
    auto* button = new QPushButton(this);
    button->setObjectName(QLatin1String(name));
    // Push buttons in a dialog are auto-default otherwise, and Enter could press one unasked.
    button->setAutoDefault(false);
    return button;
}

void SelectionFollowsCurrent(QAbstractItemView& list) {
    QObject::connect(list.selectionModel(), &QItemSelectionModel::currentChanged, &list,
                     [&list](const QModelIndex& current) {
                         // A row that is already selected is left alone, so a wider selection
                         // around it does not collapse.
                         if (current.isValid() && !list.selectionModel()->isSelected(current))
                             list.selectionModel()->select(current, QItemSelectionModel::ClearAndSelect |
                                                                        QItemSelectionModel::Rows);
                     });
}
