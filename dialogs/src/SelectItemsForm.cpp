/*
 * Lets the user build a choice of agents or tasks by moving names from a list of available ones to
 * a list of selected ones. The numbers chosen live in chosen_, and the right-hand list mirrors
 * them row by row, so code that changes one must change the other. Callers have to set the names
 * first, then call SetAvailable, which empties the choice, and then SetSelected, which creates it.
 * The left-hand list keeps its names when they are added; the filter merely hides rows. Selected
 * hands out the choice only after OK.
 */
#include "dialogs/SelectItemsForm.h"

#include "ui_SelectItemsForm.h"

#include <QFontMetrics>
#include <QLineEdit>
#include <QScreen>
#include <algorithm>

namespace {
// What differs between the two kinds: the object names of the form and its lists, and the first of
// the two text numbers Load passes on, such as 1300 and 1301 for agents.
struct KindTexts {
    const char* form;
    const char* available;
    const char* selected;
    int caption;
};

constexpr int kFilterText = 1553;

// Any kind other than Agents gets the task texts, so a new kind needs its own branch here.
KindTexts TextsOf(SelectItemsForm::Kind kind) {
    if (kind == SelectItemsForm::Kind::Agents)
        return {"frmSelectAgents", "lboAvailableAgents", "lboSelectedAgents", 1300};
    return {"frmSelectTasks", "lboAvailableTasks", "lboSelectedTasks", 1350};
}

// Decimal text is the key for each lookup, addition and removal in the item lists: 12 becomes
// "12". All of them must build it the same way to find the same entry.
QString KeyOf(int16_t number) {
    return QString::number(number);
}

// Reads back the number stored under Qt::UserRole, so a row added to either list needs that data;
// a row without it would read as 0.
int16_t NumberOf(const QListWidgetItem& item) {
    return static_cast<int16_t>(item.data(Qt::UserRole).toInt());
}
} // namespace

SelectItemsForm::SelectItemsForm(Kind kind, QWidget* parent, Prompt& prompt)
    : DialogBase(parent, prompt), ui_(std::make_unique<Ui::SelectItemsForm>()), kind_(kind),
      result_(DialogResultCancel) {
    ui_->setupUi(this);
    const KindTexts texts = TextsOf(kind);
    setObjectName(QLatin1String(texts.form));
    // From here on the lists carry kind-specific object names, so a search by the name used in the
    // design no longer finds them; the ui_ pointers still do.
    ui_->lboAvailable->setObjectName(QLatin1String(texts.available));
    ui_->lboSelected->setObjectName(QLatin1String(texts.selected));
    connect(ui_->cmdAdd, &QPushButton::clicked, this, &SelectItemsForm::Add);
    connect(ui_->cmdAddAll, &QPushButton::clicked, this, &SelectItemsForm::AddAll);
    connect(ui_->cmdRemove, &QPushButton::clicked, this, &SelectItemsForm::Remove);
    connect(ui_->cmdRemoveAll, &QPushButton::clicked, this, &SelectItemsForm::RemoveAll);
    connect(ui_->cmdOK, &QPushButton::clicked, this, &SelectItemsForm::ok);
    connect(ui_->cmdCancel, &QPushButton::clicked, this, &SelectItemsForm::reject);
    // Below the available names, a filter keeps those that contain its text.
    filter_ = new QLineEdit(this);
    filter_->setObjectName(QStringLiteral("txtFilter"));
    filter_->setClearButtonEnabled(true);
    ui_->grid->addWidget(filter_, 2, 0);
    setTabOrder(filter_, ui_->lboAvailable);
    connect(filter_, &QLineEdit::textChanged, this, &SelectItemsForm::applyFilter);
}

SelectItemsForm::~SelectItemsForm() = default;

void SelectItemsForm::Load() {
    const int caption = TextsOf(kind_).caption;
    LoadTexts(caption, caption + 1,
              QStringLiteral("lblAvailable, lblSelected, cmdAdd, cmdRemove, cmdAddAll, cmdRemoveAll"));
    filter_->setPlaceholderText(Form().GetResString(kFilterText));
    // Any way of closing other than OK then leaves the form reading as cancelled.
    result_ = DialogResultCancel;
}

// Starts over: both lists are emptied and the choice is dropped, so Add does nothing until
// SetSelected is called.
void SelectItemsForm::SetAvailable(const Workflow::ItemList& available) {
    available_ = available;
    ui_->lboAvailable->clear();
    ui_->lboSelected->clear();
    chosen_.reset();
    int widest = 0;
    const QFontMetrics metrics(ui_->lboAvailable->font());
    for (int16_t number : available_) {
        // Passing the list to the constructor appends the row and makes the list its owner.
        auto* item = new QListWidgetItem(nameOf(number), ui_->lboAvailable);
        item->setData(Qt::UserRole, int(number));
        widest = std::max(widest, metrics.horizontalAdvance(item->text()));
    }
    // Both lists wide enough for the longest name, together never wider than most of the screen.
    const QScreen* screen = this->screen();
    // Two fifths per list, so both together take at most four fifths: on a screen 1920 wide, 768
    // each and 1536 in all.
    const int limit = screen ? screen->availableGeometry().width() * 2 / 5 : 600;
    // std::clamp needs its upper bound to be no less than the lower one. At a width of 400 the
    // limit is 160, and std::max lifts it to 200.
    const int width = std::clamp(widest + 40, 200, std::max(200, limit));
    ui_->lboAvailable->setMinimumWidth(width);
    ui_->lboSelected->setMinimumWidth(width);
    // New rows start out visible, so text already in the filter has to be applied again.
    applyFilter(filter_->text());
}

void SelectItemsForm::applyFilter(const QString& text) {
    const QString wanted = text.trimmed();
    QListWidget& left = *ui_->lboAvailable;
    for (int row = 0; row < left.count(); ++row) {
        QListWidgetItem* item = left.item(row);
        const bool shown = wanted.isEmpty() || item->text().contains(wanted, Qt::CaseInsensitive);
        item->setHidden(!shown);
        // What is hidden is not chosen: Add takes only what the person sees selected.
        if (!shown) item->setSelected(false);
    }
}

// Replaces the whole choice, keeping the caller's order. With 1, 2 and 3 available, a selection of
// 9 and 2 leaves just 2.
void SelectItemsForm::SetSelected(const Workflow::ItemList& selected) {
    chosen_.emplace();
    ui_->lboSelected->clear();
    for (int16_t number : selected) {
        if (!available_.Contains(KeyOf(number))) continue;
        // A number that Add turns down gets no row, which keeps the list on screen in step with
        // chosen_.
        if (!chosen_->Add(number, KeyOf(number))) continue;
        auto* item = new QListWidgetItem(nameOf(number), ui_->lboSelected);
        item->setData(Qt::UserRole, int(number));
    }
}

// After OK this may be an empty list; it is nullopt after a cancel, or if SetSelected was never
// called.
std::optional<Workflow::ItemList> SelectItemsForm::Selected() const {
    if (result_ != DialogResultOK) return std::nullopt;
    return chosen_;
}

// Common part of Add and Add All: appends the matching names, in the order of the left-hand list,
// behind those already chosen.
void SelectItemsForm::choose(bool selectedOnly) {
    // Without an initial choice there is nothing to add to.
    if (!chosen_) return;
    QListWidget& left = *ui_->lboAvailable;
    for (int row = 0; row < left.count(); ++row) {
        const QListWidgetItem& entry = *left.item(row);
        // Add All takes the names the filter shows.
        if (entry.isHidden() || (selectedOnly && !entry.isSelected())) continue;
        const int16_t number = NumberOf(entry);
        if (!chosen_->Add(number, KeyOf(number))) continue;
        auto* item = new QListWidgetItem(entry.text(), ui_->lboSelected);
        item->setData(Qt::UserRole, int(number));
    }
}

void SelectItemsForm::Add() {
    choose(true);
}

void SelectItemsForm::AddAll() {
    choose(false);
}

void SelectItemsForm::Remove() {
    QListWidget& right = *ui_->lboSelected;
    // The row advances only past entries that stay, because takeItem moves the later ones up. With
    // A and B selected out of A, B, C, both are taken at row 0; a step after each removal would
    // skip B.
    for (int row = 0; row < right.count();) {
        if (!right.item(row)->isSelected()) {
            ++row;
            continue;
        }
        // takeItem hands over ownership, so the pointer deletes the row, but only after its number
        // has been read for chosen_.
        std::unique_ptr<QListWidgetItem> item(right.takeItem(row));
        if (chosen_) chosen_->Remove(KeyOf(NumberOf(*item)));
    }
}

// Clears the choice whether or not rows are selected; the available names stay as they are.
void SelectItemsForm::RemoveAll() {
    QListWidget& right = *ui_->lboSelected;
    while (right.count() > 0) {
        std::unique_ptr<QListWidgetItem> item(right.takeItem(0));
        if (chosen_) chosen_->Remove(KeyOf(NumberOf(*item)));
    }
}

void SelectItemsForm::ok() {
    // Set before Finish so that Selected already sees OK when exec returns. An empty choice is
    // accepted as well.
    result_ = DialogResultOK;
    Finish();
}
