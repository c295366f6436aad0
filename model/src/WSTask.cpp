#include "model/WSTask.h"

#include "model/BinaryReader.h"
#include "model/BinaryWriter.h"
#include "model/ModelError.h"

QString WSTask::GetTaskID() const {
    return QString::number(AgentNumber) + u'|' + QString::number(TaskNumber) + u'|' + QString::number(Number);
}

void WSTask::Save(BinaryWriter& out) const {
    out.WriteInt16(AgentNumber);
    out.WriteInt16(TaskNumber);
    out.WriteInt16(Number);
    out.WriteInt16(WorkStep);
}

void WSTask::Load(BinaryReader& in) {
    int16_t agent = in.ReadInt16("step agent number");
    int16_t task = in.ReadInt16("step task number");
    int16_t number = in.ReadInt16("step number");
    int16_t level = in.ReadInt16("step level");
    if (level < 0) throw ModelError(QStringLiteral("Negative step level %1").arg(level));
    AgentNumber = agent;
    TaskNumber = task;
    Number = number;
    WorkStep = level;
}
