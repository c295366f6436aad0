#pragma once

#include "model/NotesLibrary.h"

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QMap>
#include <QSet>
#include <QString>
#include <QStringList>
#include <cstdint>
#include <string>
#include <vector>

/// An access library in memory with the cursor rules of the real one: reading entries puts the
/// cursor on the first row; a move past either end fails, stays put and sets the top or end flag,
/// a successful move clears both and closes the open note; both flags are up while no rows are
/// read; a category row cannot be opened. One database with views of rows; a row is a category or
/// a document with fields (every field reads as text and as time/date text).
class FakeNotesLibrary : public NotesLibrary {
  public:
    struct Row {
        bool category = false;
        uint32_t id = 0;
        QString key; ///< what `ViewReadEntries` with a key matches
        QMap<QString, QString> fields;
    };

    /// Views by name; rows in view order.
    QMap<QString, std::vector<Row>> Views;
    QString Title = QStringLiteral("Fake database");
    QString Error = QStringLiteral("Datei nicht gefunden");
    /// Answers of the next DBOpen calls (true = success); success once it is empty.
    QList<bool> DBOpenAnswers;
    /// Entry points that act as missing: they fail and count as a binding failure.
    QStringList Missing;
    /// Notes that cannot be opened (a damaged document).
    QSet<uint32_t> Unreadable;
    /// Skip fails at the end without raising the end flag (a broken library).
    bool SkipNeverEnds = false;
    /// Number of calls per entry point.
    QHash<QString, int> Calls;

    /// Appends a document row to a view; `fields` alternates names and values.
    FakeNotesLibrary& Doc(const QString& view, uint32_t id, const QStringList& fields,
                          const QString& key = {});
    FakeNotesLibrary& Category(const QString& view);

    int BindingFailures() const override { return bindingFailures_; }
    QString BindingFailureText() const override { return QStringLiteral("entry point missing"); }

    int32_t InitNotes() override { return call("InitNotes") ? -1 : 0; }
    int32_t TermNotes() override { return call("TermNotes") ? -1 : 0; }
    int32_t ErrorNumber() override {
        call("ErrorNumber");
        return 0;
    }
    const char* ErrorText() override;
    int32_t DBOpen(const char* path) override;
    int32_t DBClose() override;
    const char* GetDBTitle() override;
    const char* ServerPath(const char*, const char*, const char*) override { return text("ServerPath", {}); }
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
    int32_t NoteUpdate() override { return call("NoteUpdate") ? -1 : 0; }
    uint32_t GetNoteID() override;
    const char* GetNoteInfo(const char*) override { return text("GetNoteInfo", {}); }
    const char* GetAttachmentList() override { return text("GetAttachmentList", {}); }
    int32_t FieldIsPresent(const char* name) override;
    const char* GetTextField(const char* name) override;
    int32_t SetTextField(const char*, const char*) override { return call("SetTextField") ? -1 : 0; }
    const char* GetTimeDateField(const char* name) override;
    const char* GetNoteFields() override { return text("GetNoteFields", {}); }
    uint16_t GetTextListEntries(const char*) override {
        call("GetTextListEntries");
        return 0;
    }
    const char* GetTextListEntry(const char*, int32_t) override { return text("GetTextListEntry", {}); }
    const char* GetNames(const char*) override { return text("GetNames", {}); }
    const char* MailServer() override { return text("MailServer", {}); }
    const char* DataDirectory() override { return text("DataDirectory", {}); }
    const char* UserName() override { return text("UserName", {}); }
    const char* GetCurrentTimeDate() override { return text("GetCurrentTimeDate", {}); }
    const char* GetServerNames() override { return text("GetServerNames", {}); }
    const char* GetDirectory(const char*) override { return text("GetDirectory", {}); }

    /// The row under the cursor (tests), -1 without one.
    int Cursor() const { return cursor_; }
    void SetCursor(int row) { cursor_ = row; }
    bool NoteIsOpen() const { return noteOpen_; }

  private:
    /// Counts the call; false when the entry point acts as missing.
    bool call(const char* name);
    /// A text result (null when the entry point acts as missing, or for a null text).
    const char* text(const char* name, const QString& value, bool null = false);
    const Row* row() const;

    int bindingFailures_ = 0;
    QSet<QString> reported_;
    bool dbOpen_ = false;
    QString view_;
    std::vector<const Row*> rows_;
    int cursor_ = -1;
    bool top_ = true;
    bool end_ = true;
    bool noteOpen_ = false;
    QByteArray buffer_;
};
