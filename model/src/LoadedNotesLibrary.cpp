/*
 * Binds the functions of libbrellin32.so at run time, so the program can start without the
 * library. Each wrapper method resolves its entry on first use, which loads the library if that
 * has not been tried yet, and the address then stays in the entry. If the library or the entry is
 * missing, the wrapper returns a fallback of 0 or nullptr. Such a failure is counted, its text is
 * kept, and it is reported once, either through reporter_ or later from heldReports_.
 */
#include "model/LoadedNotesLibrary.h"

#include "model/ProgramTexts.h"
#include "model/ReasonTexts.h"

#include <brellin32.h>

#include <QFile>
#include <QFileInfo>
#include <cstdio>
#include <cstring>
#include <dlfcn.h>
#include <type_traits>
#include <utility>

namespace {
constexpr const char* kLibraryName = "libbrellin32.so";

// Declared by the library's later families; its shape is fixed by the program's use.
using GetAttachmentListFn = const char* (*)();

template <typename Fn> Fn AsFunction(void* address) {
    // Copying the bytes avoids a cast between object and function pointers; the assertion makes
    // sure that both have the same size.
    static_assert(std::is_pointer_v<Fn> && sizeof(Fn) == sizeof(void*));
    Fn fn = nullptr;
    std::memcpy(&fn, &address, sizeof fn);
    return fn;
}

QString ExecutableFolder() {
    // On Linux this link leads to the running program, so the folder does not depend on the
    // working directory.
    return QFileInfo(QFileInfo(QStringLiteral("/proc/self/exe")).symLinkTarget()).absolutePath();
}
} // namespace

// The prototype comes from the library's own header, so a call cannot drift from the export.
#define KELVO_CALL(name, failure, ...)                                                                       \
    do {                                                                                                     \
        auto fn = AsFunction<decltype(&::name)>(resolve(name##_));                                           \
        return fn ? fn(__VA_ARGS__) : (failure);                                                             \
    } while (false)

LoadedNotesLibrary::LoadedNotesLibrary(QString fileName) : fileName_(std::move(fileName)) {
    // Until another reporter is set, messages go to stderr.
    reporter_ = [](const QString& message) { std::fprintf(stderr, "%s\n", qUtf8Printable(message)); };
}

LoadedNotesLibrary::~LoadedNotesLibrary() {
    // The addresses kept in the entries point into the library, so none of them may be called
    // after this.
    if (handle_) dlclose(handle_);
}

// A given file name is the only candidate. Otherwise the order decides which copy wins: the lib
// folder next to the program's folder, then the program's own folder, then the plain name.
QStringList LoadedNotesLibrary::candidates() const {
    if (!fileName_.isEmpty()) return {fileName_};
    const QString folder = ExecutableFolder();
    return {folder + QStringLiteral("/../lib/") + QLatin1String(kLibraryName),
            folder + u'/' + QLatin1String(kLibraryName), QLatin1String(kLibraryName)};
}

bool LoadedNotesLibrary::Load() {
    // There is one attempt per object: after a failure later calls return false at once, without a
    // new search or a second report.
    if (loadTried_) return handle_ != nullptr;
    loadTried_ = true;
    QStringList errors;
    for (const QString& candidate : candidates()) {
        // A path is tried only where a file is; the plain name goes to the system's search.
        if (candidate.contains(u'/') && !QFileInfo::exists(candidate)) continue;
        // RTLD_NOW resolves the library's own symbols here, so an unmet dependency fails the load
        // and not some later call. RTLD_LOCAL keeps its symbols out of the lookups of other
        // libraries.
        handle_ = dlopen(QFile::encodeName(candidate).constData(), RTLD_NOW | RTLD_LOCAL);
        if (handle_) {
            loadedFrom_ = QFileInfo(candidate).absoluteFilePath();
            return true;
        }
        // The text is fetched right away, since the next dlopen replaces it.
        errors << QString::fromLocal8Bit(dlerror());
    }
    ++failures_;
    // Both values go into one arg call, so a %1 or %2 inside a path or error text is not replaced
    // in turn. The error list is empty only if fileName_ is a path where no file exists, because
    // the default candidates end with the plain name, which is tried without that check.
    failure_ = ResString(ReasonText::LibraryNotLoaded)
                   .arg(fileName_.isEmpty() ? QLatin1String(kLibraryName) : fileName_,
                        errors.isEmpty() ? ResString(ReasonText::LibraryFileNotFound)
                                         : errors.join(QStringLiteral("; ")));
    report(failure_);
    return false;
}

void* LoadedNotesLibrary::resolve(Entry& entry) {
    if (entry.tried) return entry.address;
    if (!Load()) return nullptr; // reported once by Load
    // Set only once the library is loaded, and before the lookup's outcome is known: a missing
    // entry is looked up and reported once, and later calls quietly get null.
    entry.tried = true;
    dlerror();
    entry.address = dlsym(handle_, entry.name);
    if (!entry.address) {
        ++failures_;
        failure_ = ResString(ReasonText::LibraryEntryMissing).arg(loadedFrom_, QLatin1String(entry.name));
        report(failure_);
    }
    return entry.address;
}

// Without a reporter the message is dropped, but failures_ and failure_ still record what
// happened.
void LoadedNotesLibrary::report(const QString& message) {
    if (holdReports_)
        heldReports_.append(message);
    else if (reporter_)
        reporter_(message);
}

void LoadedNotesLibrary::HoldReports(bool hold) {
    holdReports_ = hold;
    if (hold) return;
    // The list is emptied before the first message goes out, so a reporter that calls back into
    // this object cannot cause a message to be sent twice. holdReports_ is already false, so
    // report passes the messages on in their old order.
    const QStringList held = std::exchange(heldReports_, QStringList());
    for (const QString& message : held)
        report(message);
}

int32_t LoadedNotesLibrary::InitNotes() {
    // The macro returns on both paths, so nothing may follow it. Its second argument is the answer
    // when the entry cannot be resolved.
    KELVO_CALL(InitNotes, 0);
}
int32_t LoadedNotesLibrary::TermNotes() {
    KELVO_CALL(TermNotes, 0);
}
int32_t LoadedNotesLibrary::ErrorNumber() {
    KELVO_CALL(ErrorNumber, 0);
}
const char* LoadedNotesLibrary::ErrorText() {
    // A null text becomes an empty QString in StringFromPointer.
    KELVO_CALL(ErrorText, nullptr);
}
int32_t LoadedNotesLibrary::DBOpen(const char* path) {
    KELVO_CALL(DBOpen, 0, path);
}
int32_t LoadedNotesLibrary::DBClose() {
    KELVO_CALL(DBClose, 0);
}
const char* LoadedNotesLibrary::GetDBTitle() {
    KELVO_CALL(GetDBTitle, nullptr);
}
const char* LoadedNotesLibrary::ServerPath(const char* port, const char* server, const char* file) {
    KELVO_CALL(ServerPath, nullptr, port, server, file);
}
int32_t LoadedNotesLibrary::ViewOpen(const char* name) {
    KELVO_CALL(ViewOpen, 0, name);
}
int32_t LoadedNotesLibrary::ViewClose() {
    KELVO_CALL(ViewClose, 0);
}
int32_t LoadedNotesLibrary::ViewReadEntries(const char* key) {
    KELVO_CALL(ViewReadEntries, 0, key);
}
int32_t LoadedNotesLibrary::Skip(int32_t rows) {
    KELVO_CALL(Skip, 0, rows);
}
int32_t LoadedNotesLibrary::GoTopOfView() {
    KELVO_CALL(GoTopOfView, 0);
}
int32_t LoadedNotesLibrary::GoEndOfView() {
    KELVO_CALL(GoEndOfView, 0);
}
int32_t LoadedNotesLibrary::TopOfView() {
    KELVO_CALL(TopOfView, 0);
}
int32_t LoadedNotesLibrary::EndOfView() {
    KELVO_CALL(EndOfView, 0);
}
int32_t LoadedNotesLibrary::IsCategory() {
    KELVO_CALL(IsCategory, 0);
}
int32_t LoadedNotesLibrary::NoteOpen() {
    KELVO_CALL(NoteOpen, 0);
}
int32_t LoadedNotesLibrary::NoteClose() {
    KELVO_CALL(NoteClose, 0);
}
int32_t LoadedNotesLibrary::NoteUpdate() {
    KELVO_CALL(NoteUpdate, 0);
}
uint32_t LoadedNotesLibrary::GetNoteID() {
    KELVO_CALL(GetNoteID, 0u);
}
const char* LoadedNotesLibrary::GetNoteInfo(const char* what) {
    KELVO_CALL(GetNoteInfo, nullptr, what);
}
const char* LoadedNotesLibrary::GetAttachmentList() {
    // The macro takes its type from a declaration in the library's header; here the type declared
    // above is used instead.
    auto fn = AsFunction<GetAttachmentListFn>(resolve(GetAttachmentList_));
    return fn ? fn() : nullptr;
}
int32_t LoadedNotesLibrary::FieldIsPresent(const char* name) {
    KELVO_CALL(FieldIsPresent, 0, name);
}
const char* LoadedNotesLibrary::GetTextField(const char* name) {
    KELVO_CALL(GetTextField, nullptr, name);
}
int32_t LoadedNotesLibrary::SetTextField(const char* name, const char* text) {
    KELVO_CALL(SetTextField, 0, name, text);
}
const char* LoadedNotesLibrary::GetTimeDateField(const char* name) {
    KELVO_CALL(GetTimeDateField, nullptr, name);
}
const char* LoadedNotesLibrary::GetNoteFields() {
    KELVO_CALL(GetNoteFields, nullptr);
}
uint16_t LoadedNotesLibrary::GetTextListEntries(const char* name) {
    // The fallback has the function's own return type, so both branches of the macro's conditional
    // agree and nothing is converted.
    KELVO_CALL(GetTextListEntries, uint16_t{0}, name);
}
const char* LoadedNotesLibrary::GetTextListEntry(const char* name, int32_t position) {
    KELVO_CALL(GetTextListEntry, nullptr, name, position);
}
const char* LoadedNotesLibrary::GetNames(const char* noteClass) {
    KELVO_CALL(GetNames, nullptr, noteClass);
}
const char* LoadedNotesLibrary::MailServer() {
    KELVO_CALL(MailServer, nullptr);
}
const char* LoadedNotesLibrary::DataDirectory() {
    KELVO_CALL(DataDirectory, nullptr);
}
const char* LoadedNotesLibrary::UserName() {
    KELVO_CALL(UserName, nullptr);
}
const char* LoadedNotesLibrary::GetCurrentTimeDate() {
    KELVO_CALL(GetCurrentTimeDate, nullptr);
}
const char* LoadedNotesLibrary::GetServerNames() {
    KELVO_CALL(GetServerNames, nullptr);
}
const char* LoadedNotesLibrary::GetDirectory(const char* path) {
    KELVO_CALL(GetDirectory, nullptr, path);
}
