/*
 * Lets the user pick one title from a list that the caller fills through SetAvailableViews. The
 * list is sized to its content each time, and the chosen text is kept in selected_ when the dialog
 * finishes.
 */
#include "dialogs/ViewTitleDialog.h"

#include <QGridLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QScreen>
#include <QScrollBar>
#include <algorithm>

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
    // Wide and high enough for every title and row, within the screen.
    const int widest = std::max(list_->sizeHintForColumn(0), 0);
    const int frame = 2 * list_->frameWidth();
    // Three rows of 20 with a frame of 1 on each side need 3 * 20 + 2 + 4 = 66 in height, which
    // the minimum below raises to 160.
    QSize wanted(widest + frame + list_->verticalScrollBar()->sizeHint().width() + 8,
                 list_->sizeHintForRow(0) * static_cast<int>(views.size()) + frame + 4);
    if (const QScreen* screen = this->screen())
        wanted = wanted.boundedTo(screen->availableGeometry().size() * 3 / 4);
    // The lower limit comes after the screen limit, so 260 by 160 holds even on a very small
    // screen.
    list_->setMinimumSize(wanted.expandedTo(QSize(260, 160)));
    adjustSize();
}

void ViewTitleDialog::Open() {
    const QList<QListWidgetItem*> chosen = list_->selectedItems();
    // With nothing selected the dialog stays open.
    if (chosen.isEmpty()) return;
    selected_ = chosen.first()->text();
    Finish();
}
