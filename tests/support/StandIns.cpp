/*
 * Gives the program simple working dialogs and views built from stock Qt widgets. The dialogs ask
 * through input boxes, some prefilled from a user INI file, and turn a cancel into the empty
 * answer of their return type. A view is an MDI subwindow with a page of counts taken from its
 * workflow. Its window comes into being with the first caption, so the caption has to be set
 * before `Initialize`, which fails without a window. View and window can each go first: a close by
 * the person is reported to the workbook through an event filter, while an unload by the program
 * silences that filter.
 */
#include "StandIns.h"

#include "app/Workbook.h"
#include "windows/Icons.h"

#include "model/Codes.h"
#include "model/GetRegString.h"
#include "model/NotesAccess.h"
#include "model/ProgramTexts.h"

#include <QDialog>
#include <QDialogButtonBox>
#include <QDirIterator>
#include <QEvent>
#include <QFormLayout>
#include <QInputDialog>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QSettings>
#include <QTextBrowser>

namespace {
// `QSettings` cannot be copied; returning the temporary directly works because it is built in the
// caller's place.
QSettings StandInStore() {
    return QSettings(QSettings::IniFormat, QSettings::UserScope, RegApplication, RegApplication);
}
// Values sit in the "StandIn" group of the INI file; a missing key gives an empty string, so the
// field concerned just starts empty.
QString StandInValue(const char* key) {
    return StandInStore().value(QStringLiteral("StandIn/") + QLatin1String(key)).toString();
}
} // namespace

QString StandInDialogs::ChooseDatabase() {
    QStringList databases;
    if (TheNotesAccess) {
        // Paths are listed relative to the data directory, and subdirectories are searched too.
        const QString root = TheNotesAccess->sDataDirectory();
        QDirIterator it(root, {QStringLiteral("*.nsf")}, QDir::Files, QDirIterator::Subdirectories);
        while (it.hasNext())
            databases.append(QDir(root).relativeFilePath(it.next()));
        databases.sort();
    }
    const QString preset = StandInValue("Database");
    int current = static_cast<int>(databases.indexOf(preset));
    // A preset that the search did not find is still offered, at the top. With a.nsf and b.nsf
    // found, preset b.nsf selects index 1, while preset x.nsf is put in front and selects index 0.
    // With no preset, `current` stays -1 and `qMax` below turns it into 0.
    if (current < 0 && !preset.isEmpty()) {
        databases.prepend(preset);
        current = 0;
    }
    bool ok = false;
    // The box is editable (the `true` argument), so a database that is not in the list can be
    // typed; hence the trimming.
    const QString chosen = QInputDialog::getItem(parent_, ResString(1100), ResString(1101), databases,
                                                 qMax(current, 0), true, &ok);
    return ok ? chosen.trimmed() : QString();
}

QString StandInDialogs::ChooseView() {
    bool ok = false;
    const QString chosen = QInputDialog::getText(parent_, ResString(1400), ResString(1401), QLineEdit::Normal,
                                                 StandInValue("View"), &ok);
    return ok ? chosen.trimmed() : QString();
}

std::optional<FieldChoice> StandInDialogs::ChooseFieldsAndKey() {
    QDialog dialog(parent_);
    dialog.setWindowTitle(ResString(1000));
    auto* form = new QFormLayout(&dialog);
    struct Row {
        const char* key;
        const char* label;
        QString FieldChoice::*member;
    };
    // One row ties together the INI key, the visible label and the member that receives the text.
    // The key is also the edit's object name, by which it can be looked up.
    const Row rows[] = {{"AgentField", "Agent", &FieldChoice::AgentField},
                        {"TaskField", "Task", &FieldChoice::TaskField},
                        {"NumberField", "Number", &FieldChoice::NumberField},
                        {"PredecessorsField", "Predecessors", &FieldChoice::PredecessorsField},
                        {"TypeField", "Type", &FieldChoice::TypeField},
                        {"JobField", "Job", &FieldChoice::JobField},
                        {"CreatedField", "Created", &FieldChoice::CreatedField},
                        {"ModifiedField", "Modified", &FieldChoice::ModifiedField},
                        {"Key", "Key", &FieldChoice::TextKey}};
    QList<QLineEdit*> edits;
    for (const Row& row : rows) {
        auto* edit = new QLineEdit(StandInValue(row.key), &dialog);
        edit->setObjectName(QLatin1String(row.key));
        form->addRow(QLatin1String(row.label), edit);
        edits.append(edit);
    }
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, &dialog);
    QObject::connect(buttons, &QDialogButtonBox::accepted, &dialog, &QDialog::accept);
    QObject::connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
    form->addRow(buttons);
    if (dialog.exec() != QDialog::Accepted) return std::nullopt;
    // The edits are children of `dialog`, which lives on the stack until the return, so they can
    // still be read after `exec`. They were appended in row order, so index i means the same field
    // in `edits` and `rows`.
    FieldChoice choice;
    for (qsizetype i = 0; i < edits.size(); ++i)
        choice.*(rows[i].member) = edits[i]->text().trimmed();
    return choice;
}

// The box accepts 1 to `NamePartAll`; a `current` of 0 or below starts it at `NamePartAll`.
// Cancelling gives `FilterCancelled` and not the current filter, so callers can tell the two
// apart.
int16_t StandInDialogs::ChooseFilter(int16_t current) {
    bool ok = false;
    const int value =
        QInputDialog::getInt(parent_, ResString(1200), ResString(1200),
                             current > 0 ? int(current) : int(NamePartAll), 1, int(NamePartAll), 1, &ok);
    return ok ? static_cast<int16_t>(value) : int16_t(FilterCancelled);
}

// Unlike the database box this one is not editable, so the answer is one of `available`, or empty
// on cancel.
QString StandInDialogs::ChooseViewTitle(const QStringList& available) {
    bool ok = false;
    const QString chosen =
        QInputDialog::getItem(parent_, ResString(1050), ResString(1051), available, 0, false, &ok);
    return ok ? chosen : QString();
}

// Shows the settings one per line, or an empty box for null settings. The text returned by the box
// is dropped, so `settings` stays unchanged.
void StandInDialogs::EditSettings(std::shared_ptr<DBSetting> settings) {
    QStringList lines;
    if (settings)
        lines = QStringList{settings->Database, settings->View, settings->AgentField, settings->TaskField,
                            settings->Key};
    QInputDialog::getMultiLineText(parent_, ResString(1600), ResString(1600), lines.join(QLatin1Char('\n')));
}

std::optional<Workflow::ItemList> StandInDialogs::SelectAgents(const Workflow&) {
    return std::nullopt;
}
std::optional<Workflow::ItemList> StandInDialogs::SelectTasks(const Workflow&) {
    return std::nullopt;
}
std::optional<Workflow::DocList> StandInDialogs::SelectDocuments(const Workflow::DocList&) {
    return std::nullopt;
}

// The answer counts from 1, leaving 0 for a cancel or an empty list: choosing the second of three
// different names gives 2.
int StandInDialogs::SelectOne(Entity, const QStringList& names) {
    if (names.isEmpty()) return 0;
    bool ok = false;
    const QString chosen = QInputDialog::getItem(parent_, QString(), QString(), names, 0, false, &ok);
    return ok ? static_cast<int>(names.indexOf(chosen)) + 1 : 0;
}

std::optional<int> StandInDialogs::CircleDistance(int minimum, int current, int maximum) {
    bool ok = false;
    // `getInt` takes the start value before the bounds, so the arguments stand in another order
    // than this method's parameters.
    const int value =
        QInputDialog::getInt(parent_, ResString(1650), ResString(1651), current, minimum, maximum, 1, &ok);
    return ok ? std::optional<int>(value) : std::nullopt;
}

// Asks for left, then top, in two boxes. Cancelling either one discards both, so no half-changed
// distance is returned; the two minimums are passed on as they came.
std::optional<ClusterDistance> StandInDialogs::MatrixDistance(ClusterDistance current) {
    bool ok = false;
    const int left =
        QInputDialog::getInt(parent_, ResString(1750), ResString(1752), current.Left, 0, 32767, 1, &ok);
    if (!ok) return std::nullopt;
    const int top =
        QInputDialog::getInt(parent_, ResString(1750), ResString(1751), current.Top, 0, 32767, 1, &ok);
    if (!ok) return std::nullopt;
    return ClusterDistance{left, top, current.MinLeft, current.MinTop};
}

namespace {
// Tells the workbook when the person closes a stand-in view.
class CloseWatch : public QObject {
  public:
    // The window is the parent and deletes the watch with itself. The workbook is held weakly, so
    // an open window does not keep it alive.
    CloseWatch(QObject* parent, std::weak_ptr<Workbook> workbook, WorkbookView* view)
        : QObject(parent), workbook_(std::move(workbook)), view_(view) {}
    bool armed = true;

  protected:
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::Close && armed) {
            // Disarmed before the call, so that another close event arriving during or after it is
            // not reported again.
            armed = false;
            // The view object may go inside this call; nothing of it is touched afterwards.
            if (auto workbook = workbook_.lock()) workbook->ViewClosed(view_);
        }
        // False lets the close event go on to the window, which then closes as usual.
        return false;
    }

  private:
    std::weak_ptr<Workbook> workbook_;
    WorkbookView* view_;
};

class StandInView : public WorkbookView {
  public:
    // `weak_from_this` gives a usable pointer only if a `shared_ptr` already owns the workbook;
    // otherwise `workbook_` stays empty and the page is never filled.
    StandInView(QMdiArea* area, Workbook& workbook) : area_(area), workbook_(workbook.weak_from_this()) {}
    ~StandInView() override { Unload(); }

    void SetViewMode(Entity entity) override { entity_ = entity; }
    void SetGraphMode(int16_t kind) override { kind_ = kind; }
    void SetWorkflowNumber(int16_t number) override { number_ = number; }
    void SetCaption(const QString& caption) override {
        // The first caption builds the window, later ones only rename it. Closing deletes the
        // window with its text and watch, and the `QPointer` members then become null by
        // themselves. If the MDI area is gone, no window is made.
        if (!window_ && area_) {
            window_ = new QMdiSubWindow;
            window_->setAttribute(Qt::WA_DeleteOnClose);
            text_ = new QTextBrowser(window_);
            window_->setWidget(text_);
            window_->setWindowIcon(QIcon(ResIcon(1)));
            watch_ = new CloseWatch(window_, workbook_, this);
            window_->installEventFilter(watch_);
            area_->addSubWindow(window_);
            window_->resize(600, 320);
        }
        if (window_) window_->setWindowTitle(caption);
    }
    void SetIndex(const QString& key) override { index_ = key; }
    QString Index() const override { return index_; }
    int16_t WorkflowNumber() const override { return number_; }
    // Fills the page, so the workflow number and index should be set by now; the result only tells
    // whether a window exists, not whether the page was filled.
    bool Initialize() override {
        RefreshView();
        return window_ != nullptr;
    }
    void RefreshMenu(int16_t) override {}
    void RefreshView() override {
        auto workbook = workbook_.lock();
        const Workflow* workflow = workbook ? workbook->TheWorkflow(number_) : nullptr;
        // Nothing is drawn once the text widget, the workbook or the workflow is gone; a refresh
        // after closing is harmless.
        if (!text_ || !workflow) return;
        // The title is the part of the index before the first bar: "Orders|2" gives "Orders".
        const QString title = index_.section(QLatin1Char('|'), 0, 0);
        auto count = [](const Workflow::ItemListPtr& list) { return list ? list->Count() : 0; };
        const bool english = LanguageOffset() == LanguageOffsetEnglish;
        const QString page =
            english ? QStringLiteral("<h3>%1</h3><p>%2</p><table cellspacing=4>"
                                     "<tr><td>Cases</td><td align=right>%3</td></tr>"
                                     "<tr><td>Agents</td><td align=right>%4</td></tr>"
                                     "<tr><td>Tasks</td><td align=right>%5</td></tr></table>"
                                     "<p><i>The graph of this view is not drawn yet.</i></p>")
                    : QStringLiteral("<h3>%1</h3><p>%2</p><table cellspacing=4>"
                                     "<tr><td>Vorgänge</td><td align=right>%3</td></tr>"
                                     "<tr><td>Bearbeiter</td><td align=right>%4</td></tr>"
                                     "<tr><td>Aufgaben</td><td align=right>%5</td></tr></table>"
                                     "<p><i>Der Graph dieser Ansicht wird noch nicht gezeichnet.</i></p>");
        // Titles are escaped so that characters such as < show as text and are not read as markup.
        text_->setHtml(page.arg(title.toHtmlEscaped(), workflow->DBTitle.toHtmlEscaped())
                           .arg(workflow->NumOfDocs())
                           .arg(count(workflow->AvailableAgents()))
                           .arg(count(workflow->AvailableTasks())));
    }
    void Show() override {
        if (QMdiSubWindow* window = window_.data()) window->show();
    }
    void BringToFront() override {
        QMdiArea* area = area_.data();
        if (QMdiSubWindow* window = window_.data(); window && area) area->setActiveSubWindow(window);
    }
    void Unload() override {
        // Disarming comes first, so that an unload by the program is not reported as a close by
        // the person.
        if (CloseWatch* watch = watch_.data()) watch->armed = false;
        if (QMdiSubWindow* window = window_.data()) {
            window->hide();
            // Deletion is deferred because this can run inside the window's own close event, when
            // `ViewClosed` releases the view and its destructor calls `Unload`. Clearing `window_`
            // makes a second call do nothing.
            window->deleteLater();
        }
        window_ = nullptr;
    }

  private:
    QPointer<QMdiArea> area_;
    std::weak_ptr<Workbook> workbook_;
    QPointer<QMdiSubWindow> window_;
    QPointer<QTextBrowser> text_;
    QPointer<CloseWatch> watch_;
    QString index_;
    Entity entity_ = Entity::Agent;
    int16_t kind_ = 0, number_ = 0;
};
} // namespace

// The view gets its area here but shows nothing yet; its window waits for the first `SetCaption`.
std::shared_ptr<WorkbookView> StandInViewFactory::NewView(Workbook& workbook) {
    return std::make_shared<StandInView>(area_, workbook);
}
