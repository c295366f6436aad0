#pragma once

#include "model/NotesLibrary.h"
#include "model/TraceToken.h"

#include <QByteArray>
#include <QString>
#include <cstdint>
#include <functional>
#include <memory>

/// The program's one door to the access library. Members call the library's entry points, copy its
/// text results at once and add a little logic: the retry boxes of database and view opening,
/// first-line cuts, date conversion, name abbreviation and navigation that skips category rows.
/// The library keeps every open database, view and note; the program keeps none. Statuses are -1
/// (true) or 0 (false).
class NotesAccess {
  public:
    /// Loads the access library (`LoadedNotesLibrary`) and starts the runtime.
    NotesAccess();
    /// Starts the runtime through the given library (a double in tests).
    explicit NotesAccess(std::unique_ptr<NotesLibrary> library);
    /// Ends the runtime.
    ~NotesAccess();
    NotesAccess(const NotesAccess&) = delete;
    NotesAccess& operator=(const NotesAccess&) = delete;

    /// For the format "[Abbreviate]" a canonical name ("CN=Anna Berg/OU=Sales/O=Firm/C=DE") without
    /// its labels ("Anna Berg/Sales/Firm/DE"), any other name unchanged; "" for any other format.
    static QString sAtName(const QString& format, const QString& name);
    QString sDataDirectory();
    /// Opens the database; after a failure asks Retry or Cancel with the database's name and the
    /// library's error text.
    int16_t nDBOpen(const QString& database);
    int16_t nDBClose();
    /// True for a name in square brackets (a folder of a directory listing).
    static bool IsDirectory(const QString& name);
    /// True for the display text the library lists a file under that does not open as a database.
    static bool IsUnreadable(const QString& display);
    int16_t nErrorNumber();
    /// The library's error text; the reason when the library or an entry point is missing.
    QString sErrorText();
    int16_t nEndOfView();
    /// False for the empty name without asking the library.
    bool bFieldIsPresent(const QString& field);
    /// -1 when no document row lies before the current row; 0 on a category row. The cursor ends
    /// where it was.
    int16_t nFirstNote();
    QString sGetAttachmentList();
    QString sGetCurrentTimeDate();
    /// The database title: the first line of its info text, trimmed.
    QString sGetDBTitle();
    QString sGetDirectory(const QString& path);
    QString sGetNames(const QString& noteClass);
    QString sGetNoteCreated();
    QString sGetNoteFields();
    int32_t nGetNoteID();
    QString sGetNoteInfo(const QString& info);
    QString sGetNoteLastModified();
    /// The server list's first line, trimmed (the whole text untrimmed when it has one line).
    QString sGetServerNames();
    QString sGetTextField(const QString& field);
    int16_t nGetTextListEntries(const QString& field);
    QString sGetTextListEntry(const QString& field, int16_t position);
    /// The field's date; 0 for a missing field or a text that is no date.
    double dGetTimeDateField(const QString& field);
    int16_t nGoEndOfView();
    int16_t nGoTopOfView();
    int16_t nIsCategory();
    /// -1 when no document row lies after the current row; 0 on a category row. The cursor ends
    /// where it was.
    int16_t nLastNote();
    QString sMailServer();
    /// Steps forward over category rows (while steps succeed) and opens the note at the cursor.
    int16_t nNextNoteOpen();
    int16_t nNoteOpen();
    int16_t nNoteClose();
    int16_t nNoteUpdate();
    /// Steps back over category rows (until the top) and opens the note at the cursor.
    int16_t nPrevNoteOpen();
    QString sServerPath(const QString& port, const QString& server, const QString& path);
    int16_t nSetTextField(const QString& field, const QString& content);
    int16_t nSkip(int32_t steps);
    int16_t nTopOfView();
    QString sUserName();
    int16_t nViewClose();
    /// Opens the view; after a failure asks Retry or Cancel with the view's name and the library's
    /// error text.
    int16_t nViewOpen(const QString& view);
    /// Reads the entries matching the key without its surrounding blanks ("" reads all).
    int16_t nViewReadEntries(const QString& key);
    /// The text before the first line feed, trimmed; the whole text untrimmed without one.
    static QString sGetCurrentName(const QString& name);
    /// The text before the first "|", trimmed; the whole text untrimmed without one.
    static QString sGetNameWithoutAlias(const QString& name);

    // `bFieldIsPresent`, `sGetTextField` and `dGetTimeDateField` for a field name already in UTF-8,
    // for a reader that asks for the same names in every note. The text read lands in `out`,
    // whose memory serves again for the next read.
    bool FieldIsPresent(const QByteArray& field);
    void ReadTextField(const QByteArray& field, QString& out);
    double TimeDateField(const QByteArray& field);

    /// Number of entry points (and the library itself) found missing so far; an import compares it
    /// before and after, since a missing entry point answers like a failing call.
    int BindingFailures() const;
    /// Holds the library's failure reports while a reader works beside the program's other threads.
    void HoldReports(bool hold);

  private:
    int16_t retryOpen(const std::function<int32_t(const char*)>& open, const QString& name);

    std::unique_ptr<NotesLibrary> library_;
    std::unique_ptr<TraceToken> trace_; // written once the runtime is started
};

/// Turns a text result of the library into a program string: a null result is the empty text.
QString StringFromPointer(const char* text);

/// The one instance; created by the main window's start, released at the program's end.
extern std::unique_ptr<NotesAccess> TheNotesAccess;
