#include "model/DBSetting.h"

#include "model/BinaryReader.h"
#include "model/BinaryWriter.h"
#include "model/ModelError.h"
#include "model/ReadableFile.h"

#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

void DBSetting::WriteRecord(BinaryWriter& out) const {
    out.WriteCountedString(Database);
    out.WriteCountedString(View);
    out.WriteInt16(AgentFilter);
    out.WriteCountedString(TypeField);
    out.WriteCountedString(JobField);
    out.WriteCountedString(Key);
    out.WriteCountedString(CreatedField);
    out.WriteCountedString(ModifiedField);
    out.WriteCountedString(AgentField);
    out.WriteCountedString(TaskField);
    out.WriteCountedString(NumberField);
    out.WriteCountedString(PredecessorsField);
    out.WriteInt16(FieldMissing);
}

void DBSetting::ReadRecord(BinaryReader& in) {
    // Read into locals first: members change only once the whole record is there.
    QString database = in.ReadCountedString("Database");
    QString view = in.ReadCountedString("View");
    int16_t agentFilter = in.ReadInt16("AgentFilter");
    QString typeField = in.ReadCountedString("TypeField");
    QString jobField = in.ReadCountedString("JobField");
    QString key = in.ReadCountedString("Key");
    QString createdField = in.ReadCountedString("CreatedField");
    QString modifiedField = in.ReadCountedString("ModifiedField");
    QString agentField = in.ReadCountedString("AgentField");
    QString taskField = in.ReadCountedString("TaskField");
    QString numberField = in.ReadCountedString("NumberField");
    QString predecessorsField = in.ReadCountedString("PredecessorsField");
    int16_t fieldMissing = in.ReadInt16("FieldMissing");

    Database = database;
    View = view;
    AgentFilter = agentFilter;
    TypeField = typeField;
    JobField = jobField;
    Key = key;
    CreatedField = createdField;
    ModifiedField = modifiedField;
    AgentField = agentField;
    TaskField = taskField;
    NumberField = numberField;
    PredecessorsField = predecessorsField;
    FieldMissing = fieldMissing;
}

bool DBSetting::SaveSettingsAs(const QString& sFileName) const {
    // Saving renames a new file into place: a FIFO or device there would be replaced, not written.
    const QFileInfo target(sFileName);
    if (target.exists() && !target.isFile()) return false;
    QSaveFile file(sFileName);
    if (!file.open(QIODevice::WriteOnly)) return false;
    try {
        BinaryWriter out(&file);
        WriteRecord(out);
    } catch (const ModelError&) {
        file.cancelWriting();
        return false;
    }
    return file.commit();
}

bool DBSetting::LoadSettings(const QString& sFileName) {
    try {
        ReadSettingsFile(sFileName);
    } catch (const ModelError&) {
        return false;
    }
    return true;
}

void DBSetting::ReadSettingsFile(const QString& sFileName) {
    QFile file;
    try {
        OpenForReading(file, sFileName);
    } catch (const ModelError& e) {
        throw ModelError(QStringLiteral("Settings file %1 cannot be opened: %2").arg(sFileName, e.Message()),
                         e.Number());
    }
    // A record is a few counted strings: it is read field by field and whatever follows stays unread.
    try {
        BinaryReader in(&file);
        ReadRecord(in);
    } catch (const ModelError& e) {
        throw ModelError(QStringLiteral("Settings file %1: %2").arg(sFileName, e.Message()), e.Number());
    }
}
