#pragma once

#include "HandDocs.h"
#include "graphs/WorkflowSource.h"
#include "model/Workflow.h"

#include <memory>
#include <stdexcept>
#include <utility>
#include <vector>

/// The analysis workbook as the graphs see it: two workflow slots, filled by the test or with a
/// workflow of its own in slot 1.
class WorkbookDouble : public WorkflowSource {
  public:
    WorkbookDouble() = default;
    /// Slot 1 holds the workflow read from these documents.
    explicit WorkbookDouble(const std::vector<HandDoc>& docs, HandRead how = {})
        : WorkbookDouble(ReadHand(docs, how)) {}
    /// Slot 1 holds this workflow, also one whose import failed.
    explicit WorkbookDouble(HandImport read) : ReadOk(read.ok), owned_(std::move(read.workflow)) {
        Slots[0] = owned_.get();
    }

    Workflow* TheWorkflow(int16_t i) const override {
        ++Asked;
        return i >= 1 && i <= 2 ? Slots[i - 1] : nullptr;
    }
    Workflow& Wf() const {
        if (!Slots[0]) throw std::logic_error("no workflow in slot 1");
        return *Slots[0];
    }

    /// Keeps only the documents of these numbers selected (the workflow renumbers its agents).
    void Select(const std::vector<int16_t>& docs) {
        Workflow::DocList list = DocLabels(std::vector<int>(docs.begin(), docs.end()));
        Wf().SetSelectedDocs(&list);
    }

    Workflow* Slots[2] = {nullptr, nullptr};
    bool ReadOk = false;
    /// How often a graph asked for a workflow.
    mutable int Asked = 0;

  private:
    std::unique_ptr<Workflow> owned_;
};
