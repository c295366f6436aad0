#pragma once

#include "model/TraceToken.h"

#include <QString>
#include <cstdint>
#include <vector>

class Workflow;

/// Compares two workflows document by document, matching documents by their note ID. For each
/// workflow it lists the documents that the other one lacks or holds in an older version: the later
/// modification date is the newer version; when either document has no date, the one with more
/// steps. The workflows are not owned and must outlive the comparison's results; their cursors are
/// left alone.
class DiffWorkflow {
  public:
    DiffWorkflow() : trace_("DiffWorkflow") {}

    void SetWorkflow1(const Workflow* NewWF) { workflows_[0] = NewWF; }
    void SetWorkflow2(const Workflow* NewWF) { workflows_[1] = NewWF; }
    /// Document numbers of workflow 1 missing from workflow 2 or newer there; empty for none.
    const std::vector<int16_t>& DiffWorkflow1() const { return results_[0]; }
    /// The same for workflow 2.
    const std::vector<int16_t>& DiffWorkflow2() const { return results_[1]; }

    /// Computes both results. The workflow with fewer documents (workflow 1 on a tie) is A, the
    /// other B. A's list holds A's newer versions in the order of their counterparts in B, then A's
    /// documents without counterpart in ascending order; B's list, in ascending order, B's newer
    /// versions and documents without counterpart. A document B holds twice under one note ID is
    /// compared once and then listed as without counterpart. False, with the results unchanged,
    /// when a workflow is missing or A holds a note ID twice (`Failure` says which).
    bool CreateDiffWorkflows();
    /// Why the last `CreateDiffWorkflows` returned false; "" after a success.
    QString Failure() const { return failure_; }

  private:
    /// Which of the two documents is the newer version: `a`, `b` (workflow numbers), or 0.
    int16_t CompareDocVersions(int16_t a, int16_t docA, int16_t b, int16_t docB) const;
    const Workflow& workflow(int16_t number) const { return *workflows_[number - 1]; }

    TraceToken trace_;
    const Workflow* workflows_[2] = {nullptr, nullptr};
    std::vector<int16_t> results_[2];
    QString failure_;
};
