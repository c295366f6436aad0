#pragma once

#include "model/DBSetting.h"
#include "model/Workflow.h"

#include <cstdint>
#include <functional>
#include <memory>

class Dialogs;
class ImportAccess;
class Prompt;

/// One open of a database view into a new workflow: asks for what the settings leave open
/// (database, view, fields and key, filter), opens the library on the way and reads the view.
/// `Close` closes what it opened, the view, then the database; call it on every way out.
class WorkflowImport {
  public:
    /// Takes the read workflow; the slot it went to, or 0 when it was dropped.
    using Filing = std::function<int16_t(std::unique_ptr<Workflow>)>;

    WorkflowImport(Dialogs& dialogs, ImportAccess& access, Prompt* prompt)
        : dialogs_(dialogs), access_(access), prompt_(prompt) {}

    /// The workflow mode (1-3) once `file` took the workflow, or 0 when the open stopped. A failed
    /// read shows its reason in a box; a failure of the dialogs or the library is thrown.
    int16_t Run(const std::shared_ptr<DBSetting>& settings, const Filing& file);
    void Close();

  private:
    Dialogs& dialogs_;
    ImportAccess& access_;
    Prompt* prompt_;
    bool databaseOpen_ = false;
    bool viewOpen_ = false;
};
