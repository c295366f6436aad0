#include "dialogs/SelectOneDialog.h"

#include "model/Entity.h"

#include <QApplication>
#include <QGridLayout>
#include <QListWidget>
#include <QPushButton>

SelectOneDialog::SelectOneDialog(QWidget* parent, Prompt& prompt) : DialogBase(parent, prompt) {
    list_ = new QListWidget(this);
    list_->setObjectName(QStringLiteral("lboList"));
    list_->setSelectionMode(QAbstractItemView::SingleSelection);
    list_->setMinimumSize(200, 180);
    QPushButton* okButton = NewButton("cmdOK");
    okButton->setDefault(true);
    QPushButton* cancelButton = NewButton("cmdCancel");

    auto* grid = new QGridLayout(this);
    grid->addWidget(list_, 0, 0, 3, 1);
    grid->addWidget(okButton, 0, 1);
    grid->addWidget(cancelButton, 1, 1);
    grid->setRowStretch(2, 1);

    connect(okButton, &QPushButton::clicked, this, &SelectOneDialog::ok);
    connect(cancelButton, &QPushButton::clicked, this, &SelectOneDialog::reject);
    connect(list_, &QListWidget::itemDoubleClicked, this, &SelectOneDialog::ok);
}

SelectOneDialog::~SelectOneDialog() {
    if (arrowPushed_) QApplication::restoreOverrideCursor();
}

void SelectOneDialog::Load() {
    CaptionCommonButtons();
}

void SelectOneDialog::SetMode(int16_t mode) {
    Form().InitForm(Entity::OfViewMode(mode).Pick(1550, 1551, 1552));
}

void SelectOneDialog::SetAvailable(const QStringList& names) {
    list_->clear();
    for (qsizetype i = 0; i < names.size(); ++i) {
        auto* row = new QListWidgetItem(names[i], list_);
        row->setData(Qt::UserRole, static_cast<int>(i + 1));
    }
}

void SelectOneDialog::ok() {
    const QList<QListWidgetItem*> chosen = list_->selectedItems();
    selected_ = chosen.isEmpty() ? SelectOneNone : chosen.first()->data(Qt::UserRole).toInt();
    Finish();
}

// One push while shown and one pop when hidden, so the caller gets back exactly the pointer it had,
// however often the dialog is activated in between.
void SelectOneDialog::showEvent(QShowEvent* event) {
    if (!arrowPushed_) {
        QApplication::setOverrideCursor(Qt::ArrowCursor);
        arrowPushed_ = true;
    }
    DialogBase::showEvent(event);
}

void SelectOneDialog::hideEvent(QHideEvent* event) {
    if (arrowPushed_) {
        QApplication::restoreOverrideCursor();
        arrowPushed_ = false;
    }
    DialogBase::hideEvent(event);
}
