// A workflow database for measurements: documents of form "Vorgang", each a case of about ten steps
// with eight items ("Bearbeiter", "Aufgabe", "Nummer", "Vorgaenger" text lists, "Typ", "Auftrag"
// texts, "Erstellt", "Geaendert" times), and the categorised view "Vorgänge" (Typ, then Auftrag).
#pragma once

#include <string>

namespace benchlib {

// A temporary data directory with the database "workflow.nsf"; removed again by the destructor. The
// runtime is left started on that data directory.
class WorkflowDb {
  public:
    explicit WorkflowDb(int documents);
    ~WorkflowDb();
    WorkflowDb(const WorkflowDb&) = delete;
    WorkflowDb& operator=(const WorkflowDb&) = delete;

    static constexpr const char* kDatabase = "workflow.nsf";
    static constexpr const char* kView = "Vorgänge";
    int documents() const { return documents_; }

  private:
    std::string dir_;
    int documents_;
};

} // namespace benchlib
