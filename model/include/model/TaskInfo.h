#pragma once

#include "model/TraceToken.h"

#include <QString>
#include <cstdint>

/// One step as handed to graphs and statistics, in the numbers the views use.
class TaskInfo {
  public:
    TaskInfo() : trace_("TaskInfo") {}

    int16_t AgentNumber = 0;     ///< number of the filtered agent name; 0 without agents
    int16_t TaskNumber = 0;      ///< 0 without tasks
    int16_t WorkStep = 0;        ///< the step's level
    int16_t AgentTaskNumber = 0; ///< 0 unless the workflow has agents and tasks
    QString ID;                  ///< the step's id in its document's graph

  private:
    TraceToken trace_;
};
