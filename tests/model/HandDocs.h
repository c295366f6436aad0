#pragma once

// Small workflows for the tests: documents of one view written down by hand and read through the
// program's own import from an access-library double in memory, so steps, levels, numbers and
// document indexes are exactly what the program computes.

#include "model/ApplicationInfo.h"
#include "model/DBSetting.h"
#include "model/NotesLibrary.h"
#include "model/Workflow.h"

#include <QString>
#include <QStringList>
#include <memory>
#include <ostream>
#include <utility>
#include <vector>

// Texts in test failures as text.
inline void PrintTo(const QString& text, std::ostream* out) {
    *out << '"' << text.toStdString() << '"';
}

/// One document. Without numbers its steps form a chain in list order; with numbers and
/// predecessors ("agent!task!number" references, "|" between several) they form the graph those
/// name. Document k has type "T<k>" and job "J<k>" unless given.
struct HandDoc {
    QStringList agents;
    QStringList tasks = {};
    QStringList numbers = {};
    QStringList predecessors = {};
    QString type = {};
    QString job = {};
    QString created = {}; ///< "dd.MM.yyyy"; none when empty
};

/// A chain of agents, "A>B>C"; with tasks, "A:X>B:Y".
HandDoc Chain(const QString& steps);
/// Numbered steps separated by ";": "agent/task" with "<k" for each predecessor at position k,
/// e.g. "A/X; B/Y<1; A/X<2". Without agents a step is "/task", without tasks just "agent".
HandDoc Steps(const QString& steps);
/// The documents created on day k of January 2024, document k (as the fixture databases date them).
std::vector<HandDoc> Dated(std::vector<HandDoc> docs);

/// The main fixture, agents only: d1 A>B>C, d2 A>B, d3 C, d4 B>A (A = 1, B = 2, C = 3).
std::vector<HandDoc> W1();
/// W1 with tasks: d1 A:X>B:Y>C:X, d2 A:X>B:X, d3 C:Y, d4 B:Y>A:X (X = 1, Y = 2).
std::vector<HandDoc> W1WithTasks();
/// d1 A>B; d2 A>C, C>B, A>B: A hands over to B at level 2 and, in d2, to B at level 3.
std::vector<HandDoc> W4();
/// The documents of tests/graphs/data/handovers.json: W1 with tasks X, Y, Z, a hand-over to the
/// same agent (d5) and a case whose later step is listed first (d6).
std::vector<HandDoc> Handovers();

/// How hand-written documents are read.
struct HandRead {
    /// Fields read when documents write them; an import of agents alone leaves tasks unread.
    bool agents = true;
    bool tasks = true;
    /// Names numbered with the icon counts of the program's string table (24, 24, 30), which the
    /// name mappings take from `TheApplicationInfo`: one is put in place for the read and the
    /// previous one put back (it reads the settings store the process uses; test mains sandbox it).
    /// Otherwise the read leaves the program's globals as they are.
    bool programIcons = false;
};

/// A workflow as read: also when the import failed (its failure says why).
struct HandImport {
    std::unique_ptr<Workflow> workflow;
    bool ok = false;

    /// The workflow when the import succeeded, else nullptr.
    std::unique_ptr<Workflow> Take() { return ok ? std::move(workflow) : nullptr; }
};

/// The settings documents written by hand are read with: the item names they are written with,
/// for the fields named.
std::shared_ptr<DBSetting> HandSettings(bool agents, bool tasks, bool numbers, bool created = false);

/// Reads the documents as one view, with the settings for the fields they write.
HandImport ReadHand(const std::vector<HandDoc>& docs, HandRead how = {});
/// Reads a view of a database through an access library; the workflow gets the library through
/// its import services, not through `TheNotesAccess`.
HandImport ReadView(std::unique_ptr<NotesLibrary> library, const QString& database, const QString& view,
                    std::shared_ptr<DBSetting> settings, bool programIcons = false);

/// The icon counts of the shipped string table, for program settings made in a test.
StringLookup ShippedIconCounts();

/// Labels of the documents with these numbers, in this order.
Workflow::DocList DocLabels(const std::vector<int>& numbers);
