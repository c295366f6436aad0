#pragma once

#include "model/NotesLibrary.h"

#include <QString>
#include <QStringList>
#include <functional>
#include <string>

/// The access library loaded at run time. The file is opened on the first call of any entry point
/// and each entry point is looked up by its exact name on its own first call, then kept; one that
/// is never called is never looked up. A library that cannot be loaded, or an entry point it does
/// not export, is reported once through the reporter and the call answers its failure value (0, or
/// a null text), so the program goes on without it.
class LoadedNotesLibrary : public NotesLibrary {
  public:
    using Reporter = std::function<void(const QString& message)>;

    /// Tries `fileName` when given, else the usual places: the library folder beside the
    /// executable's folder (`../lib`), the executable's folder, then the plain name through the
    /// executable's run path and the system's search.
    explicit LoadedNotesLibrary(QString fileName = QString());
    ~LoadedNotesLibrary() override;
    LoadedNotesLibrary(const LoadedNotesLibrary&) = delete;
    LoadedNotesLibrary& operator=(const LoadedNotesLibrary&) = delete;

    /// Receives each failure report (the library, or one entry point); standard error by default.
    void SetReporter(Reporter reporter) { reporter_ = std::move(reporter); }

    /// Loads the library now unless that was tried already; false when it is not available.
    bool Load();
    /// Why the library or an entry point is missing ("" while nothing failed).
    QString BindingFailureText() const override { return failure_; }
    /// Number of failed bindings (the library counts once, each missing entry point once).
    int BindingFailures() const override { return failures_; }
    void HoldReports(bool hold) override;
    /// The file the library was loaded from ("" while it is not loaded).
    QString LoadedFrom() const { return loadedFrom_; }

    int32_t InitNotes() override;
    int32_t TermNotes() override;
    int32_t ErrorNumber() override;
    const char* ErrorText() override;
    int32_t DBOpen(const char* path) override;
    int32_t DBClose() override;
    const char* GetDBTitle() override;
    const char* ServerPath(const char* port, const char* server, const char* file) override;
    int32_t ViewOpen(const char* name) override;
    int32_t ViewClose() override;
    int32_t ViewReadEntries(const char* key) override;
    int32_t Skip(int32_t rows) override;
    int32_t GoTopOfView() override;
    int32_t GoEndOfView() override;
    int32_t TopOfView() override;
    int32_t EndOfView() override;
    int32_t IsCategory() override;
    int32_t NoteOpen() override;
    int32_t NoteClose() override;
    int32_t NoteUpdate() override;
    uint32_t GetNoteID() override;
    const char* GetNoteInfo(const char* what) override;
    const char* GetAttachmentList() override;
    int32_t FieldIsPresent(const char* name) override;
    const char* GetTextField(const char* name) override;
    int32_t SetTextField(const char* name, const char* text) override;
    const char* GetTimeDateField(const char* name) override;
    const char* GetNoteFields() override;
    uint16_t GetTextListEntries(const char* name) override;
    const char* GetTextListEntry(const char* name, int32_t position) override;
    const char* GetNames(const char* noteClass) override;
    const char* MailServer() override;
    const char* DataDirectory() override;
    const char* UserName() override;
    const char* GetCurrentTimeDate() override;
    const char* GetServerNames() override;
    const char* GetDirectory(const char* path) override;

    /// One entry point: its name, its address once looked up, whether that was tried.
    struct Entry {
        const char* name;
        void* address = nullptr;
        bool tried = false;
    };

  private:
    void* resolve(Entry& entry);
    void report(const QString& message);
    QStringList candidates() const;

    QString fileName_;
    Reporter reporter_;
    void* handle_ = nullptr;
    bool loadTried_ = false;
    QString failure_;
    QString loadedFrom_;
    int failures_ = 0;
    bool holdReports_ = false;
    QStringList heldReports_;

#define KELVO_ENTRY(name) Entry name##_{#name};
    KELVO_ENTRY(InitNotes)
    KELVO_ENTRY(TermNotes)
    KELVO_ENTRY(ErrorNumber)
    KELVO_ENTRY(ErrorText)
    KELVO_ENTRY(DBOpen)
    KELVO_ENTRY(DBClose)
    KELVO_ENTRY(GetDBTitle)
    KELVO_ENTRY(ServerPath)
    KELVO_ENTRY(ViewOpen)
    KELVO_ENTRY(ViewClose)
    KELVO_ENTRY(ViewReadEntries)
    KELVO_ENTRY(Skip)
    KELVO_ENTRY(GoTopOfView)
    KELVO_ENTRY(GoEndOfView)
    KELVO_ENTRY(TopOfView)
    KELVO_ENTRY(EndOfView)
    KELVO_ENTRY(IsCategory)
    KELVO_ENTRY(NoteOpen)
    KELVO_ENTRY(NoteClose)
    KELVO_ENTRY(NoteUpdate)
    KELVO_ENTRY(GetNoteID)
    KELVO_ENTRY(GetNoteInfo)
    KELVO_ENTRY(GetAttachmentList)
    KELVO_ENTRY(FieldIsPresent)
    KELVO_ENTRY(GetTextField)
    KELVO_ENTRY(SetTextField)
    KELVO_ENTRY(GetTimeDateField)
    KELVO_ENTRY(GetNoteFields)
    KELVO_ENTRY(GetTextListEntries)
    KELVO_ENTRY(GetTextListEntry)
    KELVO_ENTRY(GetNames)
    KELVO_ENTRY(MailServer)
    KELVO_ENTRY(DataDirectory)
    KELVO_ENTRY(UserName)
    KELVO_ENTRY(GetCurrentTimeDate)
    KELVO_ENTRY(GetServerNames)
    KELVO_ENTRY(GetDirectory)
#undef KELVO_ENTRY
};
