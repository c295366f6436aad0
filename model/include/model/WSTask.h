#pragma once

#include "model/TraceToken.h"

#include <QString>
#include <QtEndian>
#include <QtGlobal>
#include <cstdint>
#include <optional>

class BinaryReader;
class BinaryWriter;

/// One step of a document: the payload of a vertex of its step graph.
class WSTask {
  public:
    static constexpr const char* kTraceName = "WSTask";

    WSTask() = default;
    /// A step whose creation line its maker wrote already.
    explicit WSTask(TraceToken::Announced announced) : trace_(announced) {}

    int16_t AgentNumber = 0; ///< number of the agent's full name (0 without agents)
    int16_t TaskNumber = 0;  ///< number of the task (0 without tasks)
    int16_t Number = 0;      ///< step number from the document, or the step's position
    int16_t WorkStep = 0;    ///< workstep level, 0 until assigned

    /// The step's identity in its graph: agent, task and step number joined by "|" (the level
    /// is no part of it).
    QString GetTaskID() const;
    /// The identity as one number: equal for two steps exactly when their ids are equal.
    quint64 Key() const { return KeyOf(AgentNumber, TaskNumber, Number); }
    static quint64 KeyOf(int16_t agent, int16_t task, int16_t number) {
        return (quint64(quint16(agent)) << 32) | (quint64(quint16(task)) << 16) | quint16(number);
    }
    /// The key of an id text, if the text is an id as `GetTaskID` writes it.
    static std::optional<quint64> KeyOfTaskID(const QString& id);

    /// Writes the four numbers.
    void Save(BinaryWriter& out) const;
    /// Reads the four numbers; a short record or a negative level fails with a `ModelError`.
    void Load(BinaryReader& in);
    /// The same from the record's eight bytes in memory.
    void Load(const char* record) {
        set(qFromLittleEndian<int16_t>(record), qFromLittleEndian<int16_t>(record + 2),
            qFromLittleEndian<int16_t>(record + 4), qFromLittleEndian<int16_t>(record + 6));
    }
    /// The size of a stored step.
    static constexpr int kRecordSize = 8;

  private:
    void set(int16_t agent, int16_t task, int16_t number, int16_t level) {
        if (level < 0) negativeLevel(level);
        AgentNumber = agent;
        TaskNumber = task;
        Number = number;
        WorkStep = level;
    }
    [[noreturn]] static void negativeLevel(int16_t level);

    FixedTraceToken<WSTask> trace_;
};
