#pragma once

#include "model/Codes.h"
#include "model/TraceToken.h"

#include <QString>
#include <cstdint>

class BinaryReader;
class BinaryWriter;
class QSaveFile;

/// The thirteen settings of one analysis: database, view, agent-name filter, key and field names.
/// Stored as one record, alone in a settings file or inside the analysis file.
class DBSetting {
  public:
    QString Database;
    QString View;
    int16_t AgentFilter = AgentFilterAsk; ///< -1 ask, 30000 cancelled, else a name-part mask
    QString TypeField;
    QString JobField;
    QString Key;
    QString CreatedField;
    QString ModifiedField;
    QString AgentField;
    QString TaskField;
    QString NumberField;
    QString PredecessorsField;
    int16_t FieldMissing = -1; ///< -1: the field names still have to be asked for

    /// Writes the record as the whole content of the named file, through a temporary file, so a
    /// failed save leaves any earlier file untouched. False on any failure.
    bool SaveSettingsAs(const QString& sFileName) const;
    /// As `SaveSettingsAs`, but a failure throws a `ModelError` that names the file and gives the
    /// system's reason; a folder, FIFO or device in its place is refused, never replaced.
    void WriteSettingsFile(const QString& sFileName) const;
    /// The same through `file`, not yet open, on the named file: a test hands one whose writes fail.
    void WriteSettingsFile(QSaveFile& file) const;
    /// Reads one record from the start of the named file. False on any failure (missing file, short
    /// or damaged record); then every member is left as it was.
    bool LoadSettings(const QString& sFileName);
    /// As `LoadSettings`, but a failure throws a `ModelError` that names the file and says why; a
    /// name that is not a regular file fails with the number `OpenForReading` gives it.
    void ReadSettingsFile(const QString& sFileName);

    /// Writes the record at the writer's position.
    void WriteRecord(BinaryWriter& out) const;
    /// Reads a record at the reader's position and assigns it only when it was read whole; a short
    /// or damaged record fails with a `ModelError` and changes nothing.
    void ReadRecord(BinaryReader& in);

  private:
    TraceToken trace_{"DBSettings"};
};
