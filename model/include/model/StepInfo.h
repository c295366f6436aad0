#pragma once

#include <cstdint>

/// One step in the numbers the views use: what `TaskInfo` tells, without the id text and without an
/// object of its own, for walks over many steps.
struct StepInfo {
    int16_t AgentNumber = 0;     ///< filtered agent; 0 without agents (or unknown to the mapping)
    int16_t TaskNumber = 0;      ///< 0 without tasks
    int16_t WorkStep = 0;        ///< the step's level
    int16_t AgentTaskNumber = 0; ///< 0 unless the workflow has agents and tasks
    int16_t Vertex = 0;          ///< the step's vertex number in its document's graph
};
