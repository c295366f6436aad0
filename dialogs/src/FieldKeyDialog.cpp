/*
 * Asks for a text key and the names of eight fields, and lets the person look them up in real
 * notes. readByKey() goes to the first note for the key and step() to its neighbours; when a note
 * opens, both refresh the field list and the shown value. takeOver() copies the chosen name into
 * the box of the current tab, and ok() gathers all boxes in choice_. Tabs, stack pages, fields_
 * and kTabResults share one order and must change together. Load() has to come before SetFields(),
 * because it empties the key box.
 */
#include "dialogs/FieldKeyDialog.h"

#include "windows/Prompt.h"

#include "model/DateText.h"
#include "model/NotesAccess.h"
#include "model/StringHelpers.h"

#include <QEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QStackedWidget>
#include <QTabBar>
#include <QVBoxLayout>

namespace {
// Item types of a field listing.
enum : int { TypeText = 1, TypeTextList = 2, TypeTime = 5, TypeTimeList = 6 };

// The results in the order of the tabs.
constexpr QString FieldChoice::*kTabResults[] = {&FieldChoice::AgentField,   &FieldChoice::TaskField,
                                                 &FieldChoice::TypeField,    &FieldChoice::JobField,
                                                 &FieldChoice::CreatedField, &FieldChoice::ModifiedField,
                                                 &FieldChoice::NumberField,  &FieldChoice::PredecessorsField};
// The field's own name beside the row's shown text.
constexpr int kNameRole = Qt::UserRole + 1;
} // namespace

// The dialog borrows notes and may get null, which leaves browsing disabled. Otherwise the object
// must outlive the dialog, whose destructor still calls it.
FieldKeyDialog::FieldKeyDialog(QWidget* parent, Prompt& prompt, NotesAccess* notes)
    : DialogBase(parent, prompt), notes_(notes) {
    auto* keyFrame = new QGroupBox(this);
    keyFrame->setObjectName(QStringLiteral("fraPrimaryKey"));
    key_ = new QLineEdit(keyFrame);
    key_->setObjectName(QStringLiteral("txtTextKey"));
    (new QVBoxLayout(keyFrame))->addWidget(key_);

    auto* nameFrame = new QGroupBox(this);
    nameFrame->setObjectName(QStringLiteral("frmFieldName"));
    tabs_ = new QTabBar(nameFrame);
    tabs_->setObjectName(QStringLiteral("myTab"));
    tabs_->setExpanding(false);
    // Every tab in view at once: the dialog grows to the width of the captions.
    tabs_->setUsesScrollButtons(false);
    tabs_->setElideMode(Qt::ElideNone);
    stack_ = new QStackedWidget(nameFrame);
    for (int i = 0; i < 8; ++i) {
        tabs_->addTab(QString());
        auto* box = new QLineEdit(stack_);
        box->setObjectName(QStringLiteral("txtField"));
        // All eight boxes share one object name and differ by this number. It counts from 1, so
        // fields_[0] has index 1.
        box->setProperty("index", i + 1);
        stack_->addWidget(box);
        fields_[static_cast<size_t>(i)] = box;
    }
    auto* nameColumn = new QVBoxLayout(nameFrame);
    nameColumn->addWidget(tabs_);
    nameColumn->addWidget(stack_);

    auto* listLabel = new QLabel(this);
    listLabel->setObjectName(QStringLiteral("lblAvailableFields"));
    fieldList_ = new QListWidget(this);
    fieldList_->setObjectName(QStringLiteral("lboFieldsInNote"));
    fieldList_->setMinimumHeight(150);
    listLabel->setBuddy(fieldList_);
    auto* contentLabel = new QLabel(this);
    contentLabel->setObjectName(QStringLiteral("lblFieldContent"));
    content_ = new QLineEdit(this);
    content_->setObjectName(QStringLiteral("txtFieldContent"));
    content_->setReadOnly(true);
    contentLabel->setBuddy(content_);

    previous_ = NewButton("cmdPrevNote");
    next_ = NewButton("cmdNextNote");
    QPushButton* takeOverButton = NewButton("cmdTakeOver");
    QPushButton* okButton = NewButton("cmdOK");
    QPushButton* cancelButton = NewButton("cmdCancel");

    auto* grid = new QGridLayout(this);
    grid->addWidget(keyFrame, 0, 0);
    grid->addWidget(nameFrame, 1, 0);
    grid->addWidget(listLabel, 2, 0);
    grid->addWidget(fieldList_, 3, 0);
    grid->addWidget(contentLabel, 4, 0);
    grid->addWidget(content_, 5, 0);
    auto* browse = new QHBoxLayout;
    browse->addWidget(previous_);
    browse->addWidget(next_);
    browse->addStretch(1);
    grid->addLayout(browse, 6, 0);
    auto* buttons = new QVBoxLayout;
    buttons->addWidget(okButton);
    buttons->addWidget(cancelButton);
    buttons->addStretch(1);
    grid->addLayout(buttons, 0, 1, 2, 1);
    grid->addWidget(takeOverButton, 3, 1, Qt::AlignTop);
    grid->setRowStretch(3, 1);
    grid->setColumnMinimumWidth(0, 420);

    connect(okButton, &QPushButton::clicked, this, &FieldKeyDialog::ok);
    connect(cancelButton, &QPushButton::clicked, this, &FieldKeyDialog::reject);
    connect(previous_, &QPushButton::clicked, this, [this] { step(-1); });
    connect(next_, &QPushButton::clicked, this, [this] { step(1); });
    connect(takeOverButton, &QPushButton::clicked, this, &FieldKeyDialog::takeOver);
    connect(fieldList_, &QListWidget::itemDoubleClicked, this, &FieldKeyDialog::takeOver);
    connect(fieldList_, &QListWidget::itemSelectionChanged, this, &FieldKeyDialog::showValue);
    // A bare tab bar has no pages of its own; this connection makes the stack show the box of the
    // chosen tab.
    connect(tabs_, &QTabBar::currentChanged, stack_, &QStackedWidget::setCurrentIndex);
    // textChanged also fires when the program sets the text, which is why Load() and SetTextKey()
    // reset the flag afterwards.
    connect(key_, &QLineEdit::textChanged, this, [this] { keyChanged_ = true; });
    key_->installEventFilter(this);
}

FieldKeyDialog::~FieldKeyDialog() {
    // However the dialog goes, no note stays open behind it.
    if (notes_) notes_->nNoteClose();
}

void FieldKeyDialog::Load() {
    choice_ = FieldChoice();
    selectedField_.clear();
    key_->clear();
    Form().InitControls(
        1001,
        QStringLiteral("fraPrimaryKey, frmFieldName, cmdPrevNote, cmdNextNote, lblAvailableFields, "
                       "lblFieldContent"),
        Messages());
    CaptionCommonButtons();
    Form().InitForm(1000);
    // Clearing the key box above may have set the flag; left set, it would cause a second read as
    // soon as the box loses the focus.
    keyChanged_ = false;
    readByKey();
    for (int i = 0; i < 8; ++i)
        tabs_->setTabText(i, FormBase::GetResString(1008 + i));
    stack_->setCurrentIndex(tabs_->currentIndex());
}

void FieldKeyDialog::SetTextKey(const QString& key) {
    key_->setText(key);
    // The read follows at once, so leaving the box later must not repeat it.
    keyChanged_ = false;
    readByKey();
}

void FieldKeyDialog::SetFields(const FieldChoice& start) {
    for (size_t i = 0; i < fields_.size(); ++i)
        fields_[i]->setText(start.*kTabResults[i]);
    // Load() has already read with an empty key, so the view is read again only for a different
    // one.
    if (start.TextKey != key_->text()) SetTextKey(start.TextKey);
}

bool FieldKeyDialog::eventFilter(QObject* watched, QEvent* event) {
    // The key is read when the box loses the focus, not at each keystroke, and only if it has
    // changed. The event still goes on to the base class and the box.
    if (watched == key_ && event->type() == QEvent::FocusOut && keyChanged_) {
        keyChanged_ = false;
        readByKey();
    }
    return DialogBase::eventFilter(watched, event);
}

void FieldKeyDialog::readByKey() {
    // Reading starts at the top of the view, where there is no earlier note to go back to.
    previous_->setEnabled(false);
    if (!notes_) {
        next_->setEnabled(false);
        return;
    }
    notes_->nViewReadEntries(key_->text());
    notes_->nGoTopOfView();
    // A result of 0 means that the last note is not reached yet, so there is something to step to.
    next_->setEnabled(notes_->nLastNote() == 0);
    if (notes_->nNextNoteOpen() != 0) {
        listFields();
        showValue();
    }
}

// Moves one note on or back. For step(1), a successful skip enables previous_, since a note now
// lies behind, and reaching the last note disables next_; step(-1) does the same with the roles
// swapped.
void FieldKeyDialog::step(int direction) {
    if (!notes_) return;
    const bool forward = direction > 0;
    notes_->nNoteClose();
    // A skip that returns 0 leaves the field list and the shown value as they are.
    if (notes_->nSkip(direction) != 0) {
        (forward ? previous_ : next_)->setEnabled(true);
        if ((forward ? notes_->nNextNoteOpen() : notes_->nPrevNoteOpen()) != 0) {
            listFields();
            showValue();
        }
    }
    if ((forward ? notes_->nLastNote() : notes_->nFirstNote()) != 0)
        (forward ? next_ : previous_)->setEnabled(false);
    // Runs after a failed skip too, when nothing has been opened since nNoteClose() above.
    notes_->nNoteOpen();
}

void FieldKeyDialog::listFields() {
    const QString listing = notes_->sGetNoteFields();
    // An empty listing leaves the present rows in place.
    if (listing.isEmpty()) return;
    const QStringList pieces = GetTokens(listing, QStringLiteral(";"));
    // A copy, because selecting a row below runs showValue(), which writes selectedField_.
    const QString keep = selectedField_;
    fieldList_->clear();
    // Names and types alternate: "Subject;1;Due;5" gives two rows, of types 1 and 5.
    for (qsizetype i = 0; i < pieces.size(); i += 2) {
        // A name without a type, or a type that is no number, counts as "other".
        const int type = i + 1 < pieces.size() ? pieces[i + 1].toInt() : 0;
        // The row shows the name so that it cannot break or turn the list; the name itself is kept.
        auto* row = new QListWidgetItem(DisplayText(pieces[i]), fieldList_);
        row->setData(Qt::UserRole, type);
        row->setData(kNameRole, pieces[i]);
        // Keeps the person's field chosen from note to note. This comes after both setData() calls
        // because making the row current also selects it, and showValue() then reads the two roles
        // at once.
        if (pieces[i] == keep) fieldList_->setCurrentItem(row);
    }
}

void FieldKeyDialog::showValue() {
    const QList<QListWidgetItem*> chosen = fieldList_->selectedItems();
    if (chosen.isEmpty() || !notes_) return;
    // The raw name is used here, since the row's text has been through DisplayText() and may not
    // match the field.
    selectedField_ = chosen.first()->data(kNameRole).toString();
    switch (chosen.first()->data(Qt::UserRole).toInt()) {
    case TypeText:
    case TypeTextList:
        content_->setText(notes_->sGetTextField(selectedField_));
        content_->setCursorPosition(0); // a long value shows its start
        break;
    case TypeTime:
    case TypeTimeList:
        content_->setText(DateToText(notes_->dGetTimeDateField(selectedField_)));
        break;
    // Other types, including the 0 of a missing type, have no text form here, so the box is
    // emptied.
    default:
        content_->clear();
    }
}

void FieldKeyDialog::takeOver() {
    // Without a chosen field the name typed in the box stays.
    const QList<QListWidgetItem*> chosen = fieldList_->selectedItems();
    if (chosen.isEmpty()) return;
    // The stack page index is also the index into fields_, so the name goes to the box the person
    // sees.
    fields_[static_cast<size_t>(stack_->currentIndex())]->setText(chosen.first()->data(kNameRole).toString());
}

void FieldKeyDialog::ok() {
    // Without an agent or a task field the import has nothing to build a workflow from: the person
    // hears so here, with the dialog still open, rather than seeing the open stop without a word.
    if (fields_[0]->text().trimmed().isEmpty() && fields_[1]->text().trimmed().isEmpty()) {
        Messages().MsgBox(Form().GetResString(7404), BoxOKOnly + BoxExclamation);
        // The agent and task boxes may lie on hidden pages, so the focus goes to the visible one.
        fields_[static_cast<size_t>(stack_->currentIndex())]->setFocus();
        return;
    }
    // The names are stored as typed; trimming served only the test above.
    for (size_t i = 0; i < fields_.size(); ++i)
        choice_.*kTabResults[i] = fields_[i]->text();
    choice_.TextKey = key_->text();
    Finish();
}
