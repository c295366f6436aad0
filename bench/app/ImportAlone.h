#pragma once

// The import of the bench view alone, as the import tool runs it: what the benchmarks of the
// program's start and of its first view time the program against.
#include "AppBenchSupport.h"
#include "OpenRoad.h"

#include "model/ProgramObjects.h"
#include "model/ProgramTexts.h"

/// Imports the bench view as the import tool does, with the program's objects already installed,
/// once per iteration; the workflow is released outside the timing.
inline void ImportTheView(benchmark::State& state) {
    int documents = 0;
    for (auto _ : state) {
        auto settings = std::make_shared<DBSetting>();
        settings->Database = QString::fromLatin1(bench::kWorkflowFile);
        settings->View = QString::fromLatin1(bench::kWorkflowView);
        settings->AgentFilter = NamePartAll;
        Fields(*settings);
        OpenResult result = OpenWorkflow(settings);
        if (!result.workflow) {
            state.SkipWithError(qPrintable(result.error));
            break;
        }
        documents = result.workflow->NumOfDocs();
        state.PauseTiming();
        result.workflow.reset();
        state.ResumeTiming();
    }
    state.counters["documents"] = documents;
}

/// The same on objects of its own: trace log `trace`, program settings, the library.
inline void ImportTheViewEachIteration(benchmark::State& state, std::unique_ptr<MyDebug> trace) {
    ProgramObjects objects;
    objects.SetDebug(std::move(trace));
    objects.SetApplicationInfo(std::make_unique<ApplicationInfo>(&RawResString));
    objects.SetNotesAccess(Library());
    ImportTheView(state);
}
