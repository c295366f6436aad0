#include "dialogs/SelectDocumentsForm.h"

#include "ui_SelectDocumentsForm.h"

#include "model/DocIdentifier.h"
#include "model/ProgramTexts.h"
#include "model/StringHelpers.h"

#include <QCloseEvent>
#include <QHeaderView>
#include <QLabel>
#include <QScreen>
#include <QStyle>
#include <algorithm>

namespace {
QString RowKey(int16_t number) {
    return QLatin1Char('#') + QString::number(number);
}
constexpr int kCountText = 7620;    // "Cases: |1"
constexpr int kSelectedText = 7621; // "Cases: |1, selected: |2"
} // namespace

SelectDocumentsForm::SelectDocumentsForm(QWidget* parent, Prompt& prompt)
    : DialogBase(parent, prompt), ui_(std::make_unique<Ui::SelectDocumentsForm>()) {
    ui_->setupUi(this);
    ClickList& list = *ui_->livDocuments;
    list.header()->setSortIndicatorShown(true);
    list.setColumnWidth(0, 1400 / 15);
    list.setColumnWidth(1, 1400 / 15);
    // Room for a whole date in the last column, also when the window opens at its smallest.
    list.setMinimumWidth(2 * 1400 / 15 + list.fontMetrics().horizontalAdvance(QStringLiteral("00.00.0000")) +
                         4 * list.style()->pixelMetric(QStyle::PM_ScrollBarExtent));
    connect(&list, &ClickList::Clicked, this, &SelectDocumentsForm::SelectionEvent);
    // Beneath the list: how many cases it holds, and how many of them are chosen.
    count_ = new QLabel(this);
    count_->setObjectName(QStringLiteral("lblCount"));
    ui_->layout->addWidget(count_);
    connect(&list, &QTreeWidget::itemSelectionChanged, this, &SelectDocumentsForm::showCount);
    connect(list.header(), &QHeaderView::sectionClicked, this, &SelectDocumentsForm::SortBy);
    connect(ui_->cmdSelectAll, &QPushButton::clicked, this, &SelectDocumentsForm::SelectAll);
    connect(ui_->cmdOK, &QPushButton::clicked, this, &SelectDocumentsForm::ok);
    connect(ui_->cmdCancel, &QPushButton::clicked, this, &SelectDocumentsForm::reject);
    view_.WatchKeys(*this, list);
    view_.SetPrompt(&prompt);
    SetMode(DocListModeMark);
}

SelectDocumentsForm::~SelectDocumentsForm() = default;

void SelectDocumentsForm::Load() {
    LoadTexts(1700, 1705, QStringLiteral("cmdSelectAll"));
    ui_->livDocuments->setHeaderLabels({ResString(1702), ResString(1704), ResString(1703)});
    defaultTitle_ = windowTitle();
    sortRows();
}

void SelectDocumentsForm::SetMode(int16_t mode) {
    mode_ = mode;
    const bool mark = mode == DocListModeMark;
    ui_->buttonRow->setVisible(!mark);
    // A tool window floats above the main window and does not take the focus from it; the choice
    // is an ordinary modal dialog.
    const bool shown = isVisible();
    setWindowFlags((windowFlags() & ~Qt::WindowType_Mask) | (mark ? Qt::Tool : Qt::Dialog));
    setAttribute(Qt::WA_ShowWithoutActivating, mark);
    setModal(!mark);
    if (shown) show();
}

void SelectDocumentsForm::SetAvailableDocuments(const Workflow::DocList* documents) {
    if (mode_ == DocListModeMark) raise();
    available_ = documents ? std::make_unique<Workflow::DocList>(*documents) : nullptr;
    ClickList& list = *ui_->livDocuments;
    list.clear();
    rows_.clear();
    if (available_)
        for (const auto& document : *available_) {
            if (!document) continue;
            const QString key = RowKey(document->DocNumber);
            // A document listed twice keeps its first row.
            if (rows_.contains(key)) continue;
            auto* row =
                new QTreeWidgetItem(QStringList{DisplayText(document->DocType), DisplayText(document->DocJob),
                                                DisplayText(document->DocCreated)});
            list.addTopLevelItem(row);
            rows_.insert(key, row);
        }
    sortRows();
    fitColumns();
    showCount();
}

void SelectDocumentsForm::showCount() {
    const int rows = static_cast<int>(rows_.size());
    const auto chosen = static_cast<int>(ui_->livDocuments->selectedItems().size());
    QString text = ResString(chosen == 0 ? kCountText : kSelectedText);
    count_->setText(text.replace(QStringLiteral("|2"), QString::number(chosen))
                        .replace(QStringLiteral("|1"), QString::number(rows)));
}

// Every column as wide as what it shows (a date with its time stays whole), never narrower than the
// design, and the window wide enough for all of them as far as the screen allows.
void SelectDocumentsForm::fitColumns() {
    ClickList& list = *ui_->livDocuments;
    const int designWidth = 1400 / 15;
    int total = 0;
    for (int column = 0; column < list.columnCount(); ++column) {
        const int wanted =
            std::max({designWidth, static_cast<QAbstractItemView&>(list).sizeHintForColumn(column) + 8,
                      list.header()->sectionSizeHint(column)});
        list.setColumnWidth(column, wanted);
        total += wanted;
    }
    const QScreen* screen = this->screen();
    const int limit = screen ? screen->availableGeometry().width() * 2 / 3 : 1200;
    const int room =
        total + list.style()->pixelMetric(QStyle::PM_ScrollBarExtent) + 2 * list.frameWidth() + 4;
    list.setMinimumWidth(std::min(std::max(room, list.minimumWidth()), limit));
}

void SelectDocumentsForm::collect() {
    selected_ = std::make_shared<Workflow::DocList>();
    if (!available_) return;
    for (const auto& document : *available_) {
        if (!document) continue;
        const QTreeWidgetItem* row = rows_.value(RowKey(document->DocNumber));
        if (row && row->isSelected()) selected_->Add(document, QString::number(document->DocNumber));
    }
}

void SelectDocumentsForm::SelectionEvent() {
    collect();
    if (mode_ != DocListModeMark) return;
    // The view may close itself while it switches; it is asked again before it marks.
    // One command: a view that failed to switch its mode is not asked to mark as well.
    view_.Drive([this](ToolWindowView& view) {
        view.SetDocsSelectedMode();
        view.MarkEdges(selected_);
    });
}

void SelectDocumentsForm::SortBy(int column) {
    if (column == sortColumn_)
        descending_ = !descending_;
    else
        sortColumn_ = column;
    sortRows();
}

void SelectDocumentsForm::sortRows() {
    const Qt::SortOrder order = descending_ ? Qt::DescendingOrder : Qt::AscendingOrder;
    ui_->livDocuments->sortItems(sortColumn_, order);
    ui_->livDocuments->header()->setSortIndicator(sortColumn_, order);
}

void SelectDocumentsForm::SelectAll() {
    ui_->livDocuments->selectAll();
}

void SelectDocumentsForm::ok() {
    SelectionEvent();
    if (mode_ == DocListModeMark) return;
    // Nothing chosen: the dialog stays open until something is, or the user cancels.
    if (!selected_ || selected_->IsEmpty()) return;
    result_ = DialogResultOK;
    Finish();
}

void SelectDocumentsForm::reject() {
    if (mode_ != DocListModeMark) DialogBase::reject();
}

void SelectDocumentsForm::Unload() {
    unloading_ = true;
    close();
    deleteLater();
}

void SelectDocumentsForm::closeEvent(QCloseEvent* event) {
    if (mode_ != DocListModeMark && !unloading_) {
        // The close box of the choice is Cancel; the window stays for the caller to read.
        reject();
        event->ignore();
        return;
    }
    ToolWindowOwner* owner = std::exchange(owner_, nullptr);
    view_.Set(nullptr);
    event->accept();
    hide();
    // Last: the owner may let go of everything it holds for this window.
    if (!unloading_ && owner) owner->UnloadSelectDocuments(*this);
}
