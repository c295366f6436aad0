#pragma once

#include <QString>
#include <cstdint>

class Workflow;

/// The calls the open road makes on the access library: open and close database and view (the
/// opens ask Retry or Cancel themselves after a failure) and the import. `NotesImport` goes
/// through `TheNotesAccess`; tests record the calls.
class ImportAccess {
  public:
    virtual ~ImportAccess() = default;
    /// Non-zero when the database is open.
    virtual int16_t DBOpen(const QString& database) = 0;
    virtual QString DBTitle() = 0;
    virtual int16_t ViewOpen(const QString& view) = 0;
    virtual void ViewClose() = 0;
    virtual void DBClose() = 0;
    /// Reads the open view into `workflow`.
    virtual bool Read(Workflow& workflow) = 0;
};

/// The access through the program's `TheNotesAccess`.
class NotesImport : public ImportAccess {
  public:
    int16_t DBOpen(const QString& database) override;
    QString DBTitle() override;
    int16_t ViewOpen(const QString& view) override;
    void ViewClose() override;
    void DBClose() override;
    bool Read(Workflow& workflow) override;
};
