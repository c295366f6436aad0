/*
 * A step is identified by AgentNumber, TaskNumber and Number, which GetTaskID writes as text such
 * as "3|12|-1" and KeyOfTaskID turns into a key. WorkStep is saved and loaded with them but is not
 * part of that id.
 */
#include "model/WSTask.h"

#include "model/BinaryReader.h"
#include "model/BinaryWriter.h"
#include "model/ModelError.h"
#include "model/ProgramTexts.h"
#include "model/ReasonTexts.h"

QString WSTask::GetTaskID() const {
    return QString::number(AgentNumber) + u'|' + QString::number(TaskNumber) + u'|' + QString::number(Number);
}

std::optional<quint64> WSTask::KeyOfTaskID(const QString& id) {
    // Three decimal 16-bit numbers joined by "|", each written as QString::number writes it.
    int16_t parts[3] = {0, 0, 0};
    qsizetype at = 0;
    for (int k = 0; k < 3; ++k) {
        if (k > 0) {
            if (at >= id.size() || id.at(at) != u'|') return std::nullopt;
            ++at;
        }
        const bool negative = at < id.size() && id.at(at) == u'-';
        if (negative) ++at;
        const qsizetype first = at;
        int value = 0;
        // Six digits cannot overflow an int, and without a leading zero they already fail the
        // range check below.
        while (at < id.size() && id.at(at) >= u'0' && id.at(at) <= u'9' && at - first < 6) {
            value = value * 10 + (id.at(at).unicode() - u'0');
            ++at;
        }
        const qsizetype digits = at - first;
        // Only the spelling GetTaskID produces counts: "07" and "-0" give no key, "0" and "-7" are
        // fine.
        if (digits == 0 || (digits > 1 && id.at(first) == u'0') || (negative && value == 0))
            return std::nullopt;
        if (negative) value = -value;
        if (value < -32768 || value > 32767) return std::nullopt;
        parts[k] = static_cast<int16_t>(value);
    }
    // Text after the third number, as in "1|2|3x", gives no key.
    if (at != id.size()) return std::nullopt;
    return KeyOf(parts[0], parts[1], parts[2]);
}

void WSTask::Save(BinaryWriter& out) const {
    out.WriteInt16(AgentNumber);
    out.WriteInt16(TaskNumber);
    out.WriteInt16(Number);
    out.WriteInt16(WorkStep);
}

void WSTask::Load(BinaryReader& in) {
    // Same order as in Save; an exception from a read leaves the step as it was.
    int16_t agent = in.ReadInt16(FileField::AgentNumber);
    int16_t task = in.ReadInt16(FileField::TaskNumber);
    int16_t number = in.ReadInt16(FileField::StepNumber);
    int16_t level = in.ReadInt16(FileField::Level);
    set(agent, task, number, level);
}

void WSTask::negativeLevel(int16_t level) {
    throw ModelError(ResString(ReasonText::NegativeLevel).arg(level));
}
