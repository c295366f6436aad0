// Builds the workflow database the benchmarks read: documents of cases whose predecessors name their
// steps as the import reads them (agent!task!number), and two views. The shape (documents, agents,
// tasks, steps per document) is a parameter: the runtime's, the access library's and the import's
// benchmarks read the small shape, the graph views the real one.
#pragma once

#include "notesrt/notesrt.h"

#include <string>

namespace bench {

// The database's file name in the data directory.
inline constexpr const char* kWorkflowFile = "workflow.nsf";
// The view over the documents: "$TITLE" "Vorgaenge|Alle", sorted by "Typ", then "Auftrag".
inline constexpr const char* kWorkflowView = "Vorgaenge";
// The same documents under a category row per "Typ".
inline constexpr const char* kWorkflowCategorisedView = "Vorgaenge nach Typ";
// The form of every document.
inline constexpr const char* kWorkflowForm = "Vorgang";
// The eight workflow items of every document.
inline constexpr const char* kWorkflowItems[8] = {"Bearbeiter", "Aufgabe",   "Typ",    "Auftrag",
                                                  "Erstellt",   "Geaendert", "Nummer", "Vorgaenger"};
inline constexpr int kStepsPerDocument = 10;

// How many documents, agents and tasks, and steps per document (drawn evenly from minSteps..maxSteps).
struct WorkflowShape {
    uint32_t documents = 32767;
    uint32_t agents = 40;
    uint32_t tasks = 25;
    int minSteps = kStepsPerDocument;
    int maxSteps = kStepsPerDocument;
    // "32767x200x40x6-14": names a database of this shape.
    std::string name() const;
};

// The shape of a real log: its first step-sequence view has about 2,800 agent nodes and 214,000 edges,
// its agent-task interaction graph 8,000 nodes.
inline constexpr WorkflowShape kRealShape{32767, 200, 40, 6, 14};

// Writes "notesrt.ini" into data_dir (user name, one port with one server). False when the file
// cannot be written; *error then names it.
bool write_workflow_settings(const std::string& data_dir, std::string* error = nullptr);

// Creates the database `file` (any path nrt_db_create takes, absolute paths included) with
// `documents` workflow documents and the views. The runtime must be started. Content is the same on
// every run.
NRT_STATUS build_workflow_db(const std::string& file, uint32_t documents = 32767);
NRT_STATUS build_workflow_db(const std::string& file, const WorkflowShape& shape);

// Makes a whole data directory: the settings file and kWorkflowFile in data_dir. Starts the runtime
// over data_dir for the build (and ends it again) when it is not started; otherwise uses the running
// one. *error (optional) tells what failed.
NRT_STATUS build_workflow_data_dir(const std::string& data_dir, uint32_t documents = 32767,
                                   std::string* error = nullptr);
NRT_STATUS build_workflow_data_dir(const std::string& data_dir, const WorkflowShape& shape,
                                   std::string* error = nullptr);

} // namespace bench
