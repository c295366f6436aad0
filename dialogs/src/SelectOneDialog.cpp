#include "dialogs/SelectOneDialog.h"

#include "model/Entity.h"
#include "model/StringHelpers.h"

#include <QApplication>
#include <QCheckBox>
#include <QCollator>
#include <QFontMetrics>
#include <QGridLayout>
#include <QKeyEvent>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QScreen>
#include <algorithm>

namespace {
constexpr int kFilterText = 1553;
constexpr int kSortText = 1554;

/// A row that sorts by its name as a person reads it (letter case and accents second), or by its
/// position in the caller's list while the dialog shows that order.
class NameRow : public QListWidgetItem {
  public:
    NameRow(const QString& name, int position, QListWidget* list) : QListWidgetItem(name, list) {
        setData(Qt::UserRole, position);
    }
    bool operator<(const QListWidgetItem& other) const override {
        if (!byName_) return data(Qt::UserRole).toInt() < other.data(Qt::UserRole).toInt();
        static const QCollator collator = [] {
            QCollator c;
            c.setCaseSensitivity(Qt::CaseInsensitive);
            c.setNumericMode(true);
            return c;
        }();
        const int order = collator.compare(text(), other.text());
        return order != 0 ? order < 0 : data(Qt::UserRole).toInt() < other.data(Qt::UserRole).toInt();
    }
    static inline bool byName_ = false;
};
} // namespace

SelectOneDialog::SelectOneDialog(QWidget* parent, Prompt& prompt) : DialogBase(parent, prompt) {
    list_ = new QListWidget(this);
    list_->setObjectName(QStringLiteral("lboList"));
    list_->setSelectionMode(QAbstractItemView::SingleSelection);
    list_->setMinimumSize(200, 180);
    filter_ = new QLineEdit(this);
    filter_->setObjectName(QStringLiteral("txtFilter"));
    filter_->setClearButtonEnabled(true);
    sorted_ = new QCheckBox(this);
    sorted_->setObjectName(QStringLiteral("chkSorted"));
    okButton_ = NewButton("cmdOK");
    okButton_->setDefault(true);
    QPushButton* cancelButton = NewButton("cmdCancel");

    auto* grid = new QGridLayout(this);
    grid->addWidget(filter_, 0, 0);
    grid->addWidget(list_, 1, 0, 3, 1);
    grid->addWidget(sorted_, 4, 0);
    grid->addWidget(okButton_, 1, 1);
    grid->addWidget(cancelButton, 2, 1);
    grid->setRowStretch(3, 1);
    setTabOrder(filter_, list_);

    connect(filter_, &QLineEdit::textChanged, this, &SelectOneDialog::applyFilter);
    connect(sorted_, &QCheckBox::toggled, this, &SelectOneDialog::sortRows);
    // Up and down in the filter box move through the rows still shown, so the keyboard alone picks.
    filter_->installEventFilter(this);

    connect(okButton_, &QPushButton::clicked, this, &SelectOneDialog::ok);
    connect(cancelButton, &QPushButton::clicked, this, &SelectOneDialog::reject);
    connect(list_, &QListWidget::itemDoubleClicked, this, &SelectOneDialog::ok);
    // OK, the default button, acts only on a chosen row: Enter never closes the picker on nothing.
    connect(list_, &QListWidget::itemSelectionChanged, this, &SelectOneDialog::enableOk);
}

SelectOneDialog::~SelectOneDialog() {
    if (arrowPushed_) QApplication::restoreOverrideCursor();
}

void SelectOneDialog::Load() {
    CaptionCommonButtons();
    filter_->setPlaceholderText(Form().GetResString(kFilterText));
    sorted_->setText(Form().GetResString(kSortText));
}

void SelectOneDialog::SetMode(Entity entity) {
    Form().InitForm(entity.Pick(1550, 1551, 1552));
}

void SelectOneDialog::SetAvailable(const QStringList& names) {
    list_->clear();
    int widest = 0;
    const QFontMetrics metrics(list_->font());
    for (qsizetype i = 0; i < names.size(); ++i) {
        auto* row = new NameRow(DisplayText(names[i]), static_cast<int>(i + 1), list_);
        widest = std::max(widest, metrics.horizontalAdvance(row->text()));
    }
    // Wide enough for the longest name, but never wider than most of the screen.
    const QScreen* screen = this->screen();
    const int limit = screen ? screen->availableGeometry().width() * 2 / 3 : 1200;
    list_->setMinimumWidth(std::clamp(widest + 40, 200, std::max(200, limit)));
    sortRows(sorted_->isChecked());
    applyFilter(filter_->text());
    // The first row stands chosen, so OK and Enter take it at once.
    if (list_->selectedItems().isEmpty())
        for (int i = 0; i < list_->count(); ++i)
            if (QListWidgetItem* row = list_->item(i); !row->isHidden()) {
                list_->setCurrentItem(row);
                row->setSelected(true);
                break;
            }
    enableOk();
}

void SelectOneDialog::enableOk() {
    const QList<QListWidgetItem*> chosen = list_->selectedItems();
    okButton_->setEnabled(!chosen.isEmpty() && !chosen.first()->isHidden());
}

void SelectOneDialog::applyFilter(const QString& text) {
    const QString wanted = text.trimmed();
    QListWidgetItem* firstShown = nullptr;
    for (int i = 0; i < list_->count(); ++i) {
        QListWidgetItem* row = list_->item(i);
        const bool shown = wanted.isEmpty() || row->text().contains(wanted, Qt::CaseInsensitive);
        row->setHidden(!shown);
        if (shown && !firstShown) firstShown = row;
    }
    // What looks chosen is what OK takes: a hidden row is never the selection, and while a filter
    // is typed the first row it keeps is chosen unless a shown one already is.
    const QList<QListWidgetItem*> chosen = list_->selectedItems();
    QListWidgetItem* keep = chosen.isEmpty() || chosen.first()->isHidden() ? nullptr : chosen.first();
    if (!keep && !wanted.isEmpty()) keep = firstShown;
    if (keep == (chosen.isEmpty() ? nullptr : chosen.first())) return enableOk();
    list_->clearSelection();
    if (keep) {
        list_->setCurrentItem(keep);
        keep->setSelected(true);
        list_->scrollToItem(keep);
    }
}

void SelectOneDialog::sortRows(bool byName) {
    NameRow::byName_ = byName;
    list_->sortItems();
    if (QListWidgetItem* current = list_->currentItem()) list_->scrollToItem(current);
}

bool SelectOneDialog::eventFilter(QObject* watched, QEvent* event) {
    if (watched == filter_ && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Up || key == Qt::Key_Down || key == Qt::Key_PageUp || key == Qt::Key_PageDown) {
            QApplication::sendEvent(list_, event);
            if (QListWidgetItem* current = list_->currentItem()) current->setSelected(true);
            return true;
        }
    }
    return DialogBase::eventFilter(watched, event);
}

void SelectOneDialog::ok() {
    const QList<QListWidgetItem*> chosen = list_->selectedItems();
    selected_ = chosen.isEmpty() || chosen.first()->isHidden() ? SelectOneNone
                                                               : chosen.first()->data(Qt::UserRole).toInt();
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
