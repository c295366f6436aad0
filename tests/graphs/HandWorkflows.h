// Small workflows built by hand for the graph tests: documents written down as lists of steps and
// imported through the access-library double in memory, as the program imports a view.
#pragma once

#include "graphs/WorkflowSource.h"
#include "model/NotesAccess.h"
#include "model/NotesLibrary.h"
#include "model/Workflow.h"

#include <QString>
#include <QStringList>
#include <memory>
#include <vector>

/// One document. Without numbers its steps form a chain in list order; with numbers and
/// predecessors ("agent!task!number" references, "|" between several) they form the graph those name.
struct HandDoc {
    QStringList agents;
    QStringList tasks = {};
    QStringList numbers = {};
    QStringList predecessors = {};
    QString type = QStringLiteral("T");
};

/// A workflow read from hand-written documents; agents, tasks or both by which lists are given.
class HandWorkflow : public WorkflowSource {
  public:
    explicit HandWorkflow(const std::vector<HandDoc>& docs);
    /// Reads the view of a database through another access library, with the settings the
    /// hand-written documents would get.
    HandWorkflow(std::unique_ptr<NotesLibrary> library, const QString& database, const QString& view,
                 std::shared_ptr<DBSetting> settings);
    ~HandWorkflow() override;
    HandWorkflow(const HandWorkflow&) = delete;
    HandWorkflow& operator=(const HandWorkflow&) = delete;

    /// The workflow in slot 1; slot 2 is empty.
    Workflow* TheWorkflow(int16_t i) const override { return i == 1 ? workflow_.get() : nullptr; }
    Workflow& Wf() const { return *workflow_; }
    bool ReadOk = false;

    /// Keeps only the documents of these numbers selected (the workflow renumbers its agents).
    void Select(const std::vector<int16_t>& docs);

  private:
    void read(std::unique_ptr<NotesLibrary> library, const QString& database, const QString& view,
              std::shared_ptr<DBSetting> settings);

    std::unique_ptr<NotesAccess> notes_;
    std::unique_ptr<Workflow> workflow_;
};

/// The settings a workflow of hand-written documents is read with: the item names the documents
/// are written with, for the fields that occur.
std::shared_ptr<DBSetting> HandSettings(bool agents, bool tasks, bool numbers);

/// The main fixture: d1 A>B>C, d2 A>B, d3 C, d4 B>A (agents only; A = 1, B = 2, C = 3).
std::vector<HandDoc> W1Docs();
/// The documents of data/handovers.json: W1 with tasks, a hand-over to the same agent (d5) and a
/// case whose later step is listed first (d6).
std::vector<HandDoc> Handovers();
