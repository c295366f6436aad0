#pragma once

#include <cstdint>

class Workflow;

/// Where a graph finds its workflow: the analysis workbook, asked on every use.
class WorkflowSource {
  public:
    virtual ~WorkflowSource() = default;

    /// The workflow in slot 1 or 2, or nullptr when the slot is empty.
    virtual Workflow* TheWorkflow(int16_t i) const = 0;
};
