/*
 * Puts Qt types around a NotesLibrary: arguments go out as UTF-8, returned C strings come back as
 * QString, and status results are cut to int16_t, where -1 means true. Opening a database or a
 * view repeats for as long as it fails and the user wants to retry. The library keeps one cursor
 * in the open view, and the methods at the end move it past category rows. The constructor starts
 * the library and the destructor ends it, so all other library calls belong in between.
 */
#include "model/NotesAccess.h"

#include "model/DateText.h"
#include "model/LoadedNotesLibrary.h"
#include "model/MainWindow.h"
#include "model/MyDebug.h"
#include "model/StringHelpers.h"

#include <QStringDecoder>
#include <cstdio>
#include <cstring>

std::unique_ptr<NotesAccess> TheNotesAccess;

namespace {
constexpr int16_t kTrue = -1;

int16_t Status(int32_t result) {
    // Only the low 16 bits count: a result of 65535 becomes -1 and so passes for true.
    return static_cast<int16_t>(result);
}

bool IsTrue(int32_t result) {
    return Status(result) == kTrue;
}

// A fresh NUL-terminated copy for the library.
QByteArray Arg(const QString& text) {
    return text.toUtf8();
}

std::unique_ptr<NotesLibrary> LoadLibrary() {
    auto library = std::make_unique<LoadedNotesLibrary>();
    // The log and the window are looked up when a message arrives, so ones created after the
    // library are used too.
    library->SetReporter([](const QString& message) {
        if (TheDebug) TheDebug->myLog(message);
        if (TheMainWindow)
            TheMainWindow->ErrorBox(message);
        else
            std::fprintf(stderr, "%s\n", qUtf8Printable(message));
    });
    return library;
}
} // namespace

QString StringFromPointer(const char* text) {
    // The text is copied, so the result does not change if the library reuses its buffer. Null
    // gives an empty string.
    return text ? QString::fromUtf8(text) : QString();
}

NotesAccess::NotesAccess() : NotesAccess(LoadLibrary()) {}

NotesAccess::NotesAccess(std::unique_ptr<NotesLibrary> library) : library_(std::move(library)) {
    // A failing start is reported by the library itself.
    library_->InitNotes();
    trace_ = std::make_unique<TraceToken>("NotesAccess");
}

NotesAccess::~NotesAccess() {
    library_->TermNotes();
    trace_.reset();
}

int NotesAccess::BindingFailures() const {
    return library_->BindingFailures();
}

void NotesAccess::HoldReports(bool hold) {
    library_->HoldReports(hold);
}

// Shortens a hierarchical name to its bare parts: "CN=Name/OU=Unit/O=Org/C=XX" becomes
// "Name/Unit/Org/XX". A name that does not start with CN= comes back unchanged, and a format other
// than [Abbreviate] gives an empty string.
QString NotesAccess::sAtName(const QString& format, const QString& name) {
    if (format != u"[Abbreviate]") return QString();
    if (!name.startsWith(u"CN=")) return name;
    // The added slash closes the last part too, so upToSlash finds an end for each of them.
    QString s = name.mid(3) + u'/';
    auto upToSlash = [](const QString& text) { return text.left(text.indexOf(u'/')); };
    QString r = upToSlash(s);
    const qsizetype units = s.count(u"OU=");
    for (qsizetype i = 0; i < units; ++i) {
        // Cutting s behind the label just found makes the next round find the following unit.
        s = s.mid(s.indexOf(u"OU=") + 3);
        r += u'/' + upToSlash(s);
    }
    for (const char16_t* label : {u"O=", u"C="}) {
        qsizetype at = s.indexOf(label);
        // A missing label is left out, and the search for the next one goes on from the same
        // place.
        if (at < 0) continue;
        s = s.mid(at + 2);
        r += u'/' + upToSlash(s);
    }
    return r;
}

bool NotesAccess::IsDirectory(const QString& name) {
    // The size test has to come first, since front and back need a non-empty string.
    return name.size() >= 2 && name.front() == u'[' && name.back() == u']';
}

// Needs the text as the library gave it: sGetCurrentName would cut the mark down to an empty
// string.
bool NotesAccess::IsUnreadable(const QString& display) {
    // The library's mark: an empty title, a line feed and "$Unreadable".
    return display == QLatin1String("\n$Unreadable");
}

// Keeps what stands before the first line feed, trimmed. Text without a line feed is returned as
// it is, untrimmed.
QString NotesAccess::sGetCurrentName(const QString& name) {
    qsizetype at = name.indexOf(u'\n');
    return at < 0 ? name : TrimBlanks(name.left(at));
}

// Does the same with a vertical bar: "Inbox|in" gives "Inbox".
QString NotesAccess::sGetNameWithoutAlias(const QString& name) {
    qsizetype at = name.indexOf(u'|');
    return at < 0 ? name : TrimBlanks(name.left(at));
}

// Returns kTrue once open succeeds and 0 when the user cancels. Without a main window there is
// nobody to ask, so the first failure is final.
int16_t NotesAccess::retryOpen(const std::function<int32_t(const char*)>& open, const QString& name) {
    const QByteArray arg = Arg(name);
    for (;;) {
        if (IsTrue(open(arg.constData()))) return kTrue;
        // The box names what would not open: the library's text alone does not say which.
        if (!TheMainWindow ||
            !TheMainWindow->RetryCancelBox(DisplayText(name) + QStringLiteral(": ") + sErrorText()))
            return 0;
    }
}

int16_t NotesAccess::nDBOpen(const QString& database) {
    return retryOpen([this](const char* path) { return library_->DBOpen(path); }, database);
}

int16_t NotesAccess::nViewOpen(const QString& view) {
    return retryOpen([this](const char* name) { return library_->ViewOpen(name); }, view);
}

QString NotesAccess::sErrorText() {
    QString text = StringFromPointer(library_->ErrorText());
    // If the library could not be bound, ErrorText has nothing to say either, so the text of the
    // binding failure takes its place.
    if (text.isEmpty() && library_->BindingFailures() > 0) return library_->BindingFailureText();
    return text;
}

int16_t NotesAccess::nDBClose() {
    return Status(library_->DBClose());
}
int16_t NotesAccess::nErrorNumber() {
    return Status(library_->ErrorNumber());
}
int16_t NotesAccess::nEndOfView() {
    return Status(library_->EndOfView());
}
int16_t NotesAccess::nGoEndOfView() {
    return Status(library_->GoEndOfView());
}
int16_t NotesAccess::nGoTopOfView() {
    return Status(library_->GoTopOfView());
}
int16_t NotesAccess::nIsCategory() {
    return Status(library_->IsCategory());
}
int16_t NotesAccess::nNoteOpen() {
    return Status(library_->NoteOpen());
}
int16_t NotesAccess::nNoteClose() {
    return Status(library_->NoteClose());
}
int16_t NotesAccess::nNoteUpdate() {
    return Status(library_->NoteUpdate());
}
int16_t NotesAccess::nSkip(int32_t steps) {
    return Status(library_->Skip(steps));
}
int16_t NotesAccess::nTopOfView() {
    return Status(library_->TopOfView());
}
int16_t NotesAccess::nViewClose() {
    return Status(library_->ViewClose());
}
int32_t NotesAccess::nGetNoteID() {
    // The bits are kept, so an ID of 0x80000000 or more shows as a negative number.
    return static_cast<int32_t>(library_->GetNoteID());
}

int16_t NotesAccess::nViewReadEntries(const QString& key) {
    return Status(library_->ViewReadEntries(Arg(TrimBlanks(key)).constData()));
}

bool NotesAccess::bFieldIsPresent(const QString& field) {
    if (field.isEmpty()) return false;
    // Unlike the open calls this accepts each non-zero status as yes, not just -1.
    return Status(library_->FieldIsPresent(Arg(field).constData())) != 0;
}

int16_t NotesAccess::nSetTextField(const QString& field, const QString& content) {
    // The temporary byte arrays live until the end of the full expression, so both pointers stay
    // valid during the call.
    return Status(library_->SetTextField(Arg(field).constData(), Arg(content).constData()));
}

int16_t NotesAccess::nGetTextListEntries(const QString& field) {
    return static_cast<int16_t>(library_->GetTextListEntries(Arg(field).constData()));
}

QString NotesAccess::sGetTextListEntry(const QString& field, int16_t position) {
    return StringFromPointer(library_->GetTextListEntry(Arg(field).constData(), position));
}

QString NotesAccess::sDataDirectory() {
    return StringFromPointer(library_->DataDirectory());
}
QString NotesAccess::sGetAttachmentList() {
    return StringFromPointer(library_->GetAttachmentList());
}
QString NotesAccess::sGetCurrentTimeDate() {
    return StringFromPointer(library_->GetCurrentTimeDate());
}
QString NotesAccess::sGetNoteFields() {
    return StringFromPointer(library_->GetNoteFields());
}
QString NotesAccess::sMailServer() {
    return StringFromPointer(library_->MailServer());
}
QString NotesAccess::sUserName() {
    return StringFromPointer(library_->UserName());
}

QString NotesAccess::sGetDBTitle() {
    return sGetCurrentName(StringFromPointer(library_->GetDBTitle()));
}

QString NotesAccess::sGetServerNames() {
    return sGetCurrentName(StringFromPointer(library_->GetServerNames()));
}

QString NotesAccess::sGetDirectory(const QString& path) {
    return StringFromPointer(library_->GetDirectory(Arg(path).constData()));
}

QString NotesAccess::sGetNames(const QString& noteClass) {
    return StringFromPointer(library_->GetNames(Arg(noteClass).constData()));
}

QString NotesAccess::sGetNoteInfo(const QString& info) {
    return StringFromPointer(library_->GetNoteInfo(Arg(info).constData()));
}

QString NotesAccess::sGetNoteCreated() {
    return sGetNoteInfo(QStringLiteral("Created"));
}
QString NotesAccess::sGetNoteLastModified() {
    return sGetNoteInfo(QStringLiteral("LastModified"));
}

QString NotesAccess::sServerPath(const QString& port, const QString& server, const QString& path) {
    return StringFromPointer(
        library_->ServerPath(Arg(port).constData(), Arg(server).constData(), Arg(path).constData()));
}

QString NotesAccess::sGetTextField(const QString& field) {
    return StringFromPointer(library_->GetTextField(Arg(field).constData()));
}

double NotesAccess::dGetTimeDateField(const QString& field) {
    return DateFromUtf8(library_->GetTimeDateField(Arg(field).constData()));
}

// Takes a field name that is already UTF-8, which spares the conversion when the same field is
// asked for again and again.
bool NotesAccess::FieldIsPresent(const QByteArray& field) {
    if (field.isEmpty()) return false;
    return Status(library_->FieldIsPresent(field.constData())) != 0;
}

// Reads a field into a string the caller can reuse from call to call. A null answer counts as zero
// bytes and leaves out empty.
void NotesAccess::ReadTextField(const QByteArray& field, QString& out) {
    const char* text = library_->GetTextField(field.constData());
    const qsizetype bytes = text ? static_cast<qsizetype>(std::strlen(text)) : 0;
    // UTF-16 takes at most one unit per UTF-8 byte; decoding in place keeps out's memory.
    out.resize(bytes);
    // Step fields are mostly plain ASCII, which widens without the decoder: one plain loop the
    // compiler turns into vector code widens every byte and notes whether one was not ASCII, in
    // which case the decoder writes the text over again.
    const auto* from = reinterpret_cast<const unsigned char*>(text);
    // data() detaches out if it shares its text, so copies taken of an earlier value are not
    // overwritten.
    char16_t* to = reinterpret_cast<char16_t*>(out.data());
    unsigned char high = 0;
    for (qsizetype i = 0; i < bytes; ++i) {
        high |= from[i];
        to[i] = from[i];
    }
    // The bytes were combined with or, so high stays below 0x80 only if each of them is ASCII.
    if (high < 0x80) return;
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QChar* end = utf8.appendToBuffer(out.data(), QByteArrayView(text, bytes));
    // Characters beyond ASCII take more bytes than units: a two-byte "ä" was given two units and
    // fills one.
    out.truncate(end - out.constData());
}

double NotesAccess::TimeDateField(const QByteArray& field) {
    return DateFromUtf8(library_->GetTimeDateField(field.constData()));
}

// Looks from the current note towards the top, past category rows, and returns what nTopOfView
// says where the walk ends. A cursor on a category row gives 0 at once. The cursor is moved on the
// way and put back before the return.
int16_t NotesAccess::nFirstNote() {
    if (nIsCategory() != 0) return 0;
    // The step failed, so there is nothing to undo.
    if (nSkip(-1) != kTrue) return nTopOfView();
    int moved = 1;
    while (nIsCategory() != 0 && nTopOfView() == 0) {
        if (nSkip(-1) != kTrue) break;
        ++moved;
    }
    int16_t result = nTopOfView();
    // moved counts only the steps that succeeded, so the same number forward leads back to the
    // start: two rows up, two rows down.
    for (int i = 0; i < moved; ++i)
        nSkip(1);
    return result;
}

// The mirror image of nFirstNote: walks towards the end, asks nEndOfView there and steps back as
// many rows as it went.
int16_t NotesAccess::nLastNote() {
    if (nIsCategory() != 0) return 0;
    if (nSkip(1) != kTrue) return nEndOfView();
    int moved = 1;
    while (nIsCategory() != 0 && nEndOfView() == 0) {
        if (nSkip(1) != kTrue) break;
        ++moved;
    }
    int16_t result = nEndOfView();
    for (int i = 0; i < moved; ++i)
        nSkip(-1);
    return result;
}

// Moves forward to the next row that is not a category; a note under the cursor is opened without
// moving. The cursor stays where the walk ends, unlike in nNextNoteOpen's neighbours above.
int16_t NotesAccess::nNextNoteOpen() {
    bool moved = true;
    while (moved && nIsCategory() != 0)
        moved = nSkip(1) == kTrue;
    // Called even when the walk ended on a failed step, so the caller learns the outcome from the
    // status of nNoteOpen.
    return nNoteOpen();
}

// Moves backward past category rows and opens the row it stops at, which can still be a category
// when the top is reached; the status of nNoteOpen tells.
int16_t NotesAccess::nPrevNoteOpen() {
    // A failing step ends the walk too, so a cursor that never reports the top cannot hold it.
    while (nIsCategory() != 0 && nTopOfView() == 0)
        if (nSkip(-1) != kTrue) break;
    return nNoteOpen();
}
