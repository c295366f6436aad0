#include "dialogs/ViewTitleDialog.h"

#include <QGridLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>

ViewTitleDialog::ViewTitleDialog(QWidget* parent, Prompt& prompt) : DialogBase(parent, prompt) {
    auto* label = new QLabel(this);
    label->setObjectName(QStringLiteral("lblView"));
    list_ = new QListWidget(this);
    list_->setObjectName(QStringLiteral("lboView"));
    SelectionFollowsCurrent(*list_);
    label->setBuddy(list_);
    QPushButton* open = NewButton("cmdOpen");
    open->setDefault(true);
    QPushButton* cancel = NewButton("cmdCancel");

    auto* grid = new QGridLayout(this);
    grid->addWidget(label, 0, 0);
    grid->addWidget(list_, 1, 0, 3, 1);
    grid->addWidget(open, 1, 1);
    grid->addWidget(cancel, 2, 1);
    grid->setRowStretch(3, 1);
    list_->setMinimumSize(260, 160);

    connect(open, &QPushButton::clicked, this, &ViewTitleDialog::Open);
    connect(cancel, &QPushButton::clicked, this, &ViewTitleDialog::reject);
    connect(list_, &QListWidget::itemDoubleClicked, this, &ViewTitleDialog::Open);
}

void ViewTitleDialog::Load() {
    LoadTexts(1050, 1051, QStringLiteral("lblView"));
}

void ViewTitleDialog::SetAvailableViews(const QStringList& views) {
    list_->clear();
    list_->addItems(views);
}

void ViewTitleDialog::Open() {
    const QList<QListWidgetItem*> chosen = list_->selectedItems();
    if (chosen.isEmpty()) return;
    selected_ = chosen.first()->text();
    Finish();
}
