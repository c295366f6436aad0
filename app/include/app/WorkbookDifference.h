#pragma once

#include "model/DiffWorkflow.h"
#include "model/Workflow.h"

#include <QString>
#include <cstdint>
#include <memory>
#include <optional>

class Workbook;
class WorkbookHost;

/// The difference of the workbook's two workflows: computed by Calculate differences, or when a
/// show first needs it, and dropped when a workflow closes.
class WorkbookDifference {
  public:
    /// `host` (may be nullptr) hears of Calculate differences; `workbook` holds the workflows.
    WorkbookDifference(const Workbook& workbook, WorkbookHost* host) : workbook_(workbook), host_(host) {}

    /// Computes the difference of the two workflows and tells the host how it went; false with one
    /// slot empty or on failure.
    bool CalcDiffWorkflow();
    /// Documents of workflow `n` that the other lacks or holds older, selected ones only, keyed by
    /// document number; computed when needed; none when it cannot be.
    std::optional<Workflow::DocList> GetDiffDocuments(int16_t n);
    void RemoveDiffWorkflow() { diff_.reset(); }
    bool HasDiffWorkflow() const { return diff_ != nullptr; }

  private:
    /// The difference, computed without a word to the host; `failure` says why not.
    bool compute(QString& failure);

    const Workbook& workbook_;
    WorkbookHost* host_;
    std::unique_ptr<DiffWorkflow> diff_;
};
