#pragma once

#include "model/TraceToken.h"

#include <QString>
#include <cstdint>

class BinaryReader;
class BinaryWriter;

/// One step of a document: the payload of a vertex of its step graph.
class WSTask {
  public:
    WSTask() : trace_("WSTask") {}

    int16_t AgentNumber = 0; ///< number of the agent's full name (0 without agents)
    int16_t TaskNumber = 0;  ///< number of the task (0 without tasks)
    int16_t Number = 0;      ///< step number from the document, or the step's position
    int16_t WorkStep = 0;    ///< workstep level, 0 until assigned

    /// The step's identity in its graph: agent, task and step number joined by "|" (the level
    /// is no part of it).
    QString GetTaskID() const;

    /// Writes the four numbers.
    void Save(BinaryWriter& out) const;
    /// Reads the four numbers; a short record or a negative level fails with a `ModelError`.
    void Load(BinaryReader& in);

  private:
    TraceToken trace_;
};
