#pragma once

#include "model/DBSetting.h"
#include "model/Workflow.h"

#include <QString>
#include <cstdint>
#include <memory>

/// The road of File > Open database without dialogs: what a dialog would ask for must stand in the
/// settings. Opens the database and the view through `TheNotesAccess` (a failed open shows the
/// library's error text through `TheMainWindow`), derives the workflow mode, reads the workflow
/// and closes view and database again in every case.
struct OpenResult {
    /// 1 agents, 2 tasks, 3 both; 0 when the open stopped.
    int16_t mode = WorkflowModeNone;
    /// The workflow read; none when the open stopped.
    std::unique_ptr<Workflow> workflow;
    /// Why the open stopped ("" on success).
    QString error;
};

/// With an agent field and the filter still to ask for (-1), the whole names are kept (255).
OpenResult OpenWorkflow(const std::shared_ptr<DBSetting>& settings);
