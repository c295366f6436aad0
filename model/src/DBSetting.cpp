#include "model/DBSetting.h"

#include "model/BinaryReader.h"
#include "model/BinaryWriter.h"
#include "model/ModelError.h"
#include "model/ProgramTexts.h"
#include "model/ReadableFile.h"
#include "model/ReasonTexts.h"

#include <QBuffer>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QStringList>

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
    QString database = in.ReadCountedString(FileField::SettingsDatabase);
    QString view = in.ReadCountedString(FileField::SettingsView);
    int16_t agentFilter = in.ReadInt16(FileField::SettingsAgentFilter);
    QString typeField = in.ReadCountedString(FileField::SettingsTypeField);
    QString jobField = in.ReadCountedString(FileField::SettingsJobField);
    QString key = in.ReadCountedString(FileField::SettingsKey);
    QString createdField = in.ReadCountedString(FileField::SettingsCreatedField);
    QString modifiedField = in.ReadCountedString(FileField::SettingsModifiedField);
    QString agentField = in.ReadCountedString(FileField::SettingsAgentField);
    QString taskField = in.ReadCountedString(FileField::SettingsTaskField);
    QString numberField = in.ReadCountedString(FileField::SettingsNumberField);
    QString predecessorsField = in.ReadCountedString(FileField::SettingsPredecessorsField);
    int16_t fieldMissing = in.ReadInt16(FileField::SettingsFieldMissing);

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
    try {
        WriteSettingsFile(sFileName);
    } catch (const ModelError&) {
        return false;
    }
    return true;
}

void DBSetting::WriteSettingsFile(const QString& sFileName) const {
    QSaveFile file(sFileName);
    WriteSettingsFile(file);
}

void DBSetting::WriteSettingsFile(QSaveFile& file) const {
    const QString name = file.fileName();
    // Saving renames a new file into place: a FIFO or device there would be replaced, not written.
    const QFileInfo target(name);
    if (target.exists() && !target.isFile())
        throw ModelError(FilledText(target.isDir() ? 7704 : 7705, {name}));
    // The record is a few hundred bytes: built whole first, then written in one go, unbuffered, so a
    // write that fails does so at once with the system's reason.
    QByteArray record;
    try {
        QBuffer buffer(&record);
        buffer.open(QIODevice::WriteOnly);
        BinaryWriter out(&buffer);
        WriteRecord(out);
    } catch (const ModelError& e) {
        throw ModelError(FilledText(7703, {name, e.Message()}), e.Number());
    }
    const auto failed = [&] {
        const QString reason = file.errorString();
        file.cancelWriting();
        return ModelError(FilledText(7703, {name, reason}));
    };
    if (!file.open(QIODevice::WriteOnly | QIODevice::Unbuffered)) throw failed();
    for (qsizetype done = 0; done < record.size();) {
        const qint64 written = file.write(record.constData() + done, record.size() - done);
        if (written <= 0) throw failed();
        done += written;
    }
    // A failed commit removes the new file and keeps the older one.
    if (!file.commit()) throw ModelError(FilledText(7703, {name, file.errorString()}));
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
        throw ModelError(FilledText(7701, {sFileName, e.Message()}), e.Number());
    }
    // A record is a few counted strings: it is read field by field and whatever follows stays unread.
    try {
        BinaryReader in(&file);
        ReadRecord(in);
    } catch (const ModelError& e) {
        throw ModelError(FilledText(7702, {sFileName, e.Message()}), e.Number());
    }
}
