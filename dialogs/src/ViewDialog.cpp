/*
 * Offers the database's views as a tree and keeps the name of the one chosen. Load fetches the
 * names as one semicolon-separated string, FillTree splits each at its backslashes, and addPath
 * creates the levels still missing. The map nodes_ lets names with a common beginning share their
 * parent nodes. A choice is accepted only from a selected node without children.
 */
#include "dialogs/ViewDialog.h"

#include "windows/Prompt.h"

#include "model/NotesAccess.h"
#include "model/StringHelpers.h"
#include "model/TraceToken.h"

#include <QGridLayout>
#include <QLabel>
#include <QPushButton>
#include <QTreeWidget>

namespace {
// Role of the view name a node stands for; a node made only as a parent has none.
constexpr int ViewNameRole = Qt::UserRole;
} // namespace

ViewDialog::ViewDialog(QWidget* parent, Prompt& prompt, NotesAccess* notes)
    : DialogBase(parent, prompt), notes_(notes) {
    auto* label = new QLabel(this);
    label->setObjectName(QStringLiteral("lblView"));
    tree_ = new QTreeWidget(this);
    tree_->setObjectName(QStringLiteral("trvViews"));
    SelectionFollowsCurrent(*tree_);
    tree_->setHeaderHidden(true);
    tree_->setColumnCount(1);
    label->setBuddy(tree_);
    QPushButton* openButton = NewButton("cmdOpen");
    openButton->setDefault(true);
    QPushButton* cancelButton = NewButton("cmdCancel");

    auto* grid = new QGridLayout(this);
    grid->addWidget(label, 0, 0);
    // The tree spans rows 1 to 3 while the buttons use 1 and 2; the empty third row takes the
    // spare height and keeps the buttons at the top.
    grid->addWidget(tree_, 1, 0, 3, 1);
    grid->addWidget(openButton, 1, 1);
    grid->addWidget(cancelButton, 2, 1);
    grid->setRowStretch(3, 1);
    tree_->setMinimumSize(300, 260);

    connect(openButton, &QPushButton::clicked, this, &ViewDialog::open);
    connect(cancelButton, &QPushButton::clicked, this, &ViewDialog::reject);
    connect(tree_, &QTreeWidget::itemDoubleClicked, this, &ViewDialog::doubleClicked);
}

ViewDialog::~ViewDialog() {
    TracePrint('T', "frmViewOpen");
}

void ViewDialog::Load() {
    LoadTexts(1400, 1401, QStringLiteral("lblView"));
    // Cleared first, so a cancelled dialog leaves no name from an earlier run.
    viewName_.clear();
    FillTree(notes_ ? notes_->sGetNames(QStringLiteral("View")) : QString());
    TracePrint('L', "frmViewOpen");
}

void ViewDialog::FillTree(const QString& names) {
    const QStringList all = GetTokens(names, QStringLiteral(";"));
    // With no names the tree keeps its former content.
    if (all.isEmpty()) return;
    // The map points at items that clearing the tree deletes, so the two must be emptied together.
    nodes_.clear();
    tree_->clear();
    for (const QString& name : all) {
        const QString view = NotesAccess::sGetNameWithoutAlias(name);
        // The tree is built from the trimmed pieces, so "A \ B" sits under "A"; the node keeps the
        // exact name, which is what the database opens.
        const QStringList pieces = GetTokens(view, QStringLiteral("\\"));
        if (pieces.isEmpty()) continue;
        QTreeWidgetItem* node = addPath(pieces, pieces.size());
        // The first name to reach a node stays. A node made earlier as a parent has no name yet
        // and gets one here when its own entry comes.
        if (!node->data(0, ViewNameRole).isValid()) node->setData(0, ViewNameRole, view);
    }
}

// Returns the node for the first count pieces, creating parents by recursion; count must be at
// least 1. For A, B, C with only A present, count 3 asks for 2, which finds A at 1; then B and C
// are added beneath it.
QTreeWidgetItem* ViewDialog::addPath(const QStringList& pieces, qsizetype count) {
    const QString key = FoldKey(pieces.mid(0, count).join(QLatin1Char('\\')));
    if (QTreeWidgetItem* known = nodes_.value(key)) return known;
    const QStringList text{DisplayText(pieces[count - 1])};
    QTreeWidgetItem* node =
        count == 1 ? new QTreeWidgetItem(tree_, text) : new QTreeWidgetItem(addPath(pieces, count - 1), text);
    nodes_.insert(key, node);
    return node;
}

void ViewDialog::open() {
    QTreeWidgetItem* node = tree_->currentItem();
    // The current item can be unselected, so both conditions are tested.
    if (!node || !node->isSelected()) return;
    // A node with children is refused here even when it carries a view name.
    if (node->childCount() > 0) {
        Messages().MsgBox(QStringLiteral("Ungültige Auswahl"), BoxOKCancel);
        return;
    }
    viewName_ = node->data(0, ViewNameRole).toString();
    Finish();
}

void ViewDialog::doubleClicked(QTreeWidgetItem* item) {
    // On a node with children the tree's own expanding or collapsing is all.
    if (item && item->childCount() == 0) open();
}
