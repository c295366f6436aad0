#pragma once

#include <cstdint>

// Shared codes of the workflow program. Mode codes form one numbering space: a value means the
// same thing wherever it occurs.
enum : int16_t {
    WorkflowModeNone = 0,
    WorkflowModeAgents = 1,
    WorkflowModeTasks = 2,
    WorkflowModeAgentsTasks = 3,
    WorkbookModeEmpty = 4,
    WorkbookModeOneWorkflow = 5,
    WorkbookModeTwoWorkflows = 6,
    GraphModeSingle = 7,
    GraphModeWorkstep = 8,
    ViewModeAgent = 9,
    ViewModeTask = 10,
    DrawModeMatrix = 11,
    DrawModeCircle = 12,
    ViewModeAgentTask = 13,
    OneTaskModeOn = 16,
    GraphModeOneTask = 17,
    AnimationStatusRunning = 21,
    AnimationStatusStopped = 22,
    AnimationStatusPaused = 23,
};

// Values outside the mode codes.
enum : int16_t {
    DialogResultOK = 1,
    DialogResultCancel = 2,
    DocListModeMark = 1,
    DocListModeSelect = 2,
    SelectOneNone = 0,
    AgentFilterAsk = -1,
    FilterCancelled = 30000,
};

enum : int { ErrWrongFileVersion = 20000, LanguageOffsetEnglish = 10000 };

// What a name chosen for reading is when it is not a file that can be read (`OpenForReading`).
enum : int {
    ErrFileMissing = 20010,
    ErrFileIsFolder = 20011,
    ErrFileNotRegular = 20012, // a FIFO, a device, a socket
    ErrFileLinkLoop = 20013,
    ErrFileNoPermission = 20014,
    ErrFileUnreadable = 20015, // any other reason the system gives
};

// Bits of the agent-name filter, in the order the parts are joined.
enum : int16_t {
    NamePartCommonName = 1,
    NamePartOU4 = 2,
    NamePartOU3 = 4,
    NamePartOU2 = 8,
    NamePartOU1 = 16,
    NamePartOrganization = 32,
    NamePartCountry = 64,
    NamePartSystemUnit = 128,
    NamePartAll = 255,
};
