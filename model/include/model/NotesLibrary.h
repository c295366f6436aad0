#pragma once

#include <QString>
#include <cstdint>

/// The entry points of the access library that the program calls, at the level of the library's
/// C interface: texts in and out are NUL-terminated UTF-8, a text result lives in a buffer of the
/// library until its next call and may be null, statuses are -1 (true) or 0 (false) of which only
/// the low 16 bits count. `NotesAccess` calls the library only through this seam; the program's
/// implementation loads the shared library at run time (`LoadedNotesLibrary`), tests put a double
/// in its place.
class NotesLibrary {
  public:
    virtual ~NotesLibrary() = default;

    /// Number of failed bindings so far (a missing library or entry point); 0 for a double.
    virtual int BindingFailures() const { return 0; }
    /// Why the last binding failed ("" while none did).
    virtual QString BindingFailureText() const { return QString(); }
    /// While held, failure reports wait and go out, in order, when released; the counts and texts
    /// above change at once. A reader on another thread than the reports' receivers holds them.
    virtual void HoldReports(bool /*hold*/) {}

    virtual int32_t InitNotes() = 0;
    virtual int32_t TermNotes() = 0;
    virtual int32_t ErrorNumber() = 0;
    virtual const char* ErrorText() = 0;

    virtual int32_t DBOpen(const char* path) = 0;
    virtual int32_t DBClose() = 0;
    virtual const char* GetDBTitle() = 0;
    virtual const char* ServerPath(const char* port, const char* server, const char* file) = 0;

    virtual int32_t ViewOpen(const char* name) = 0;
    virtual int32_t ViewClose() = 0;
    virtual int32_t ViewReadEntries(const char* key) = 0;
    virtual int32_t Skip(int32_t rows) = 0;
    virtual int32_t GoTopOfView() = 0;
    virtual int32_t GoEndOfView() = 0;
    virtual int32_t TopOfView() = 0;
    virtual int32_t EndOfView() = 0;
    virtual int32_t IsCategory() = 0;

    virtual int32_t NoteOpen() = 0;
    virtual int32_t NoteClose() = 0;
    virtual int32_t NoteUpdate() = 0;
    virtual uint32_t GetNoteID() = 0;
    virtual const char* GetNoteInfo(const char* what) = 0;
    virtual const char* GetAttachmentList() = 0;

    virtual int32_t FieldIsPresent(const char* name) = 0;
    virtual const char* GetTextField(const char* name) = 0;
    virtual int32_t SetTextField(const char* name, const char* text) = 0;
    virtual const char* GetTimeDateField(const char* name) = 0;
    virtual const char* GetNoteFields() = 0;
    virtual uint16_t GetTextListEntries(const char* name) = 0;
    virtual const char* GetTextListEntry(const char* name, int32_t position) = 0;

    virtual const char* GetNames(const char* noteClass) = 0;
    virtual const char* MailServer() = 0;
    virtual const char* DataDirectory() = 0;
    virtual const char* UserName() = 0;
    virtual const char* GetCurrentTimeDate() = 0;
    virtual const char* GetServerNames() = 0;
    virtual const char* GetDirectory(const char* path) = 0;
};
