/*
 * Lets the person pick a database: from a server or the local data directory, by walking through
 * folders, by typing a name, or by browsing for a file. Load() fills the servers, sets path_ and
 * top_ for the current one and lists that folder; each later folder step changes path_ and lists
 * again. Every row carries an index into entries_, which keeps the raw names while the rows show
 * display text. A chosen row and a typed name exclude each other, and nameTyped_ tells open()
 * whether the text box counts. The result goes into dbName_ before the dialog finishes.
 */
#include "dialogs/DatabaseDialog.h"

#include "windows/Dialogs.h"
#include "windows/Prompt.h"

#include "model/MyDebug.h"
#include "model/NotesAccess.h"
#include "model/StringHelpers.h"
#include "model/TraceToken.h"

#include <QComboBox>
#include <QGridLayout>
#include <QHash>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>

#include <algorithm>

namespace {
const QString kLocal = QStringLiteral("Local");
// Whether a row stands for a file that does not open as a database.
constexpr int kUnreadableRole = Qt::UserRole + 2;
// The row that leads back up to the parent folder.
const QString kUp = QStringLiteral("..");

// Joins with "/" even when the folder itself is written with "\", so a path can hold both; open()
// looks for either one when it goes up.
QString Below(const QString& folder, const QString& name) {
    return folder + QLatin1Char('/') + name;
}
} // namespace

// The dialog borrows notes, which may be null: then only "Local" and an empty list are offered,
// while typing and browsing still work.
DatabaseDialog::DatabaseDialog(QWidget* parent, Prompt& prompt, FileDialogs& files, NotesAccess* notes)
    : DialogBase(parent, prompt), files_(files), notes_(notes) {
    auto* serverLabel = new QLabel(this);
    serverLabel->setObjectName(QStringLiteral("lblServer"));
    servers_ = new QComboBox(this);
    servers_->setObjectName(QStringLiteral("lboServerNames"));
    auto* databaseLabel = new QLabel(this);
    databaseLabel->setObjectName(QStringLiteral("lblDatabase"));
    databases_ = new QListWidget(this);
    databases_->setObjectName(QStringLiteral("lboDatabaseNames"));
    // rowChosen() and open() read the selection, not the current row, so the two are kept together
    // when the person moves by keyboard.
    SelectionFollowsCurrent(*databases_);
    auto* fileLabel = new QLabel(this);
    fileLabel->setObjectName(QStringLiteral("lblFileName"));
    fileName_ = new QLineEdit(this);
    fileName_->setObjectName(QStringLiteral("txtDatabaseFileName"));
    serverLabel->setBuddy(servers_);
    databaseLabel->setBuddy(databases_);
    fileLabel->setBuddy(fileName_);
    QPushButton* openButton = NewButton("cmdOpen");
    // NewButton() switches auto-default off, so Enter needs this one button named as the default.
    openButton->setDefault(true);
    QPushButton* cancelButton = NewButton("cmdCancel");
    QPushButton* browseButton = NewButton("cmdBrowse");

    auto* grid = new QGridLayout(this);
    grid->addWidget(serverLabel, 0, 0);
    grid->addWidget(servers_, 1, 0);
    grid->addWidget(databaseLabel, 2, 0);
    grid->addWidget(databases_, 3, 0, 3, 1);
    grid->addWidget(fileLabel, 6, 0);
    grid->addWidget(fileName_, 7, 0);
    grid->addWidget(openButton, 1, 1);
    grid->addWidget(cancelButton, 2, 1);
    grid->addWidget(browseButton, 7, 1);
    grid->setRowStretch(5, 1);
    databases_->setMinimumSize(380, 220);

    connect(openButton, &QPushButton::clicked, this, &DatabaseDialog::open);
    connect(cancelButton, &QPushButton::clicked, this, &DatabaseDialog::reject);
    connect(browseButton, &QPushButton::clicked, this, &DatabaseDialog::browse);
    connect(databases_, &QListWidget::itemDoubleClicked, this, &DatabaseDialog::open);
    connect(databases_, &QListWidget::itemSelectionChanged, this, &DatabaseDialog::rowChosen);
    // Only the person's own edits: the texts the dialog puts in do not count as typed.
    connect(fileName_, &QLineEdit::textEdited, this, &DatabaseDialog::typed);
    connect(servers_, &QComboBox::activated, this, &DatabaseDialog::serverChosen);
}

DatabaseDialog::~DatabaseDialog() {
    TracePrint('T', "frmDatabaseOpen");
}

void DatabaseDialog::log(const QString& line) {
    if (TheDebug) TheDebug->myLog(line);
}

// The order matters: server_ is set before setCurrentPath() reads it, and path_ before
// fillDatabases() lists it. dbName_ is emptied here and filled only by open().
void DatabaseDialog::Load() {
    log(QStringLiteral("Form_Load frmDatabaseOpen Begin"));
    LoadTexts(1100, 1101, QStringLiteral("lblDatabase, lblFileName, lblServer"));
    dbName_.clear();
    server_ = kLocal;
    log(QStringLiteral("FillServerNamesListBox"));
    fillServers();
    log(QStringLiteral("SetCurPathName"));
    setCurrentPath();
    log(QStringLiteral("FillDataBaseListBox"));
    fillDatabases();
    nameTyped_ = false;
    log(QStringLiteral("Form_Load frmDatabaseOpen End"));
}

void DatabaseDialog::fillServers() {
    log(QStringLiteral("FSNLB GetServerNames : "));
    const QString names = notes_ ? notes_->sGetServerNames() : QString();
    log(QStringLiteral("servernames: ") + names);
    servers_->clear();
    // This row gets no item data, unlike the servers below; serverChosen() falls back to its text,
    // which equals kLocal.
    servers_->addItem(kLocal);
    servers_->setCurrentIndex(0);
    if (names.isEmpty()) return;
    const QStringList pieces = GetTokens(names, QStringLiteral(";"));
    for (qsizetype i = 0; i < pieces.size(); ++i) {
        log(QStringLiteral("Server(%1) = ").arg(i) + pieces[i]);
        const QString server = NotesAccess::sAtName(QStringLiteral("[Abbreviate]"), pieces[i]);
        servers_->addItem(DisplayText(server), server); // the name itself is what opens it
    }
}

// Goes to the starting folder of server_. top_ remembers it, so that fillDatabases() can tell when
// there is a folder to go back up to.
void DatabaseDialog::setCurrentPath() {
    if (server_ == kLocal) {
        log(QStringLiteral("SCPN DataDirectory"));
        path_ = notes_ ? notes_->sDataDirectory() : QString();
        log(QStringLiteral("PathName : ") + path_);
    } else {
        log(QStringLiteral("ServerPath "));
        path_ = notes_ ? notes_->sServerPath(QString(), server_, QString()) : QString();
        log(QStringLiteral("Path: ") + path_);
    }
    top_ = path_;
}

void DatabaseDialog::fillDatabases() {
    databases_->clear();
    entries_.clear();
    if (path_ != top_) {
        auto* up = new QListWidgetItem(kUp, databases_);
        // The index is taken before the append. With this row present the first listed name is
        // entry 1, so rows must not be matched to pieces by their own position.
        up->setData(Qt::UserRole, static_cast<int>(entries_.size()));
        up->setData(Qt::UserRole + 1, true);
        entries_.append(kUp);
    }
    log(QStringLiteral("FDBLB GetDir"));
    QString listing = notes_ ? notes_->sGetDirectory(path_) : QString();
    // A listing of one character or none has nothing to show. A longer one loses its last
    // character before it is split at the semicolons.
    if (listing.size() < 2) return;
    listing.chop(1);
    log(QStringLiteral("Dir: ") + listing);
    const QStringList pieces = GetTokens(listing, QStringLiteral(";"));
    if (pieces.isEmpty()) return;
    // The pieces alternate between name and display text. With 5 pieces ub is 4: the pairs start
    // at 0 and 2, and the name at 4 stands alone.
    const qsizetype ub = pieces.size() - 1;
    log(QStringLiteral("UB Directory: %1").arg(ub));
    // Two databases of one title are told apart by their file names.
    QHash<QString, int> titles;
    for (qsizetype i = 1; i <= ub; i += 2)
        ++titles[pieces[i].section(QLatin1Char('\n'), 0, 0)];
    for (qsizetype i = 0; i <= ub; i += 2) {
        // A last name without its display text shows under its name rather than reading past the end.
        const bool paired = i + 1 <= ub;
        const QString shown = paired ? pieces[i + 1] : pieces[i];
        log(QStringLiteral("%1 : ").arg(i) + pieces[i]);
        if (paired) log(QStringLiteral("%1 : ").arg(i + 1) + shown);
        const QString firstLine = shown.section(QLatin1Char('\n'), 0, 0);
        // A file that does not open is listed under its name, marked, so the person sees it is there.
        const bool unreadable = paired && NotesAccess::IsUnreadable(shown);
        QString text =
            unreadable ? DisplayText(pieces[i]) + Form().GetResString(7401) : DisplayText(firstLine);
        // If two files are both titled "Plans", the count is 2 and each row adds its own file
        // name, as in "Plans (a.nsf)"; a title that occurs once stays as it is.
        if (paired && !unreadable && titles.value(firstLine) > 1)
            text += QStringLiteral(" (") + DisplayText(pieces[i]) + u')';
        auto* row = new QListWidgetItem(text, databases_);
        row->setData(Qt::UserRole, static_cast<int>(entries_.size()));
        row->setData(kUnreadableRole, unreadable);
        // Whether it is a folder is read from the listing's own text, not from what the row shows.
        row->setData(Qt::UserRole + 1, NotesAccess::IsDirectory(firstLine));
        entries_.append(pieces[i]);
    }
}

// A selected row comes before any typed text. With neither a selected row nor a typed name nothing
// happens and the dialog stays open.
void DatabaseDialog::open() {
    const QList<QListWidgetItem*> chosen = databases_->selectedItems();
    if (!chosen.isEmpty()) {
        const int pair = chosen.first()->data(Qt::UserRole).toInt();
        if (chosen.first()->data(kUnreadableRole).toBool()) {
            // Opening it would only fail: the person hears which file and chooses again.
            const QString file = Below(path_, entries_.value(pair));
            Messages().MsgBox(Form().GetResString(7402).replace(QStringLiteral("|1"), DisplayText(file)),
                              BoxOKOnly + BoxExclamation);
            return;
        }
        // Checked before the folder flag, which this row carries too; otherwise ".." would be
        // appended to the path as if it were a folder name.
        if (entries_.value(pair) == kUp) {
            // Cuts at the last separator of either kind: in "data/mail/old" that is position 9,
            // which leaves "data/mail".
            path_.truncate(
                std::max(path_.lastIndexOf(QLatin1Char('/')), path_.lastIndexOf(QLatin1Char('\\'))));
            fillDatabases();
            return;
        }
        path_ = Below(path_, entries_.value(pair));
        // For a folder, the extended path_ is simply the next one to list; for a database, the
        // same string is the result.
        if (chosen.first()->data(Qt::UserRole + 1).toBool()) {
            fillDatabases();
            return;
        }
        dbName_ = path_;
        Finish();
    } else if (nameTyped_) {
        // The text is taken as it stands, without path_ in front.
        dbName_ = fileName_->text();
        Finish();
    }
}

void DatabaseDialog::rowChosen() {
    const QList<QListWidgetItem*> chosen = databases_->selectedItems();
    // typed() and browse() clear the selection, which leads here; returning early keeps the
    // nameTyped_ that belongs to their text.
    if (chosen.isEmpty()) return;
    nameTyped_ = false;
    const QString entry = entries_.value(chosen.first()->data(Qt::UserRole).toInt());
    // The row leading up has no file name to offer, so the box is emptied. setText() does not emit
    // textEdited, so typed() is not called.
    fileName_->setText(entry == kUp ? QString() : entry);
}

void DatabaseDialog::typed() {
    nameTyped_ = true;
    databases_->clearSelection();
}

void DatabaseDialog::browse() {
    FileRequest request;
    // The file dialog knows only "/" as a separator; the listed path may hold the library's "\".
    request.folder = QString(path_).replace(QLatin1Char('\\'), QLatin1Char('/'));
    request.title = windowTitle();
    request.filter = Form().GetResString(1116);
    const QString chosen = files_.Run(request);
    // Nothing was picked: the text, the selection and nameTyped_ all stay as they were.
    if (chosen.isEmpty()) return;
    fileName_->setText(chosen);
    databases_->clearSelection();
    // Set by hand because setText() emits no textEdited; without it open() would ignore the picked
    // file.
    nameTyped_ = true;
}

void DatabaseDialog::serverChosen() {
    const QVariant name = servers_->currentData();
    // Prefers the stored server name to the shown text, which has gone through DisplayText() and
    // may differ.
    const QString chosen = name.isValid() ? name.toString() : servers_->currentText();
    // Choosing the current server again keeps the folder the person has reached instead of jumping
    // back to the top.
    if (chosen.isEmpty() || chosen == server_) return;
    server_ = chosen;
    setCurrentPath();
    fillDatabases();
}
