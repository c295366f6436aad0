// Builds the workflow database the benchmarks read: documents of cases with about ten steps each,
// and a view over them. Used by the runtime's, the access library's and the import's benchmarks.
#pragma once

#include "notesrt/notesrt.h"

#include <string>

namespace bench {

// The view over the documents: "$TITLE" "Vorgaenge|Alle", sorted by "Typ", then "Auftrag".
inline constexpr const char* kWorkflowView = "Vorgaenge";
// The form of every document.
inline constexpr const char* kWorkflowForm = "Vorgang";
// The eight workflow items of every document.
inline constexpr const char* kWorkflowItems[8] = {"Bearbeiter", "Aufgabe",   "Typ",    "Auftrag",
                                                  "Erstellt",   "Geaendert", "Nummer", "Vorgaenger"};
inline constexpr int kStepsPerDocument = 10;

// Writes "notesrt.ini" into data_dir (user name, one port with one server). False when the file
// cannot be written; *error then names it.
bool write_workflow_settings(const std::string& data_dir, std::string* error = nullptr);

// Creates the database `file` (a path nrt_db_create takes) with `documents` workflow documents and
// the view. The runtime must be started. Content is the same on every run.
NRT_STATUS build_workflow_db(const std::string& file, uint32_t documents = 32767);

} // namespace bench
