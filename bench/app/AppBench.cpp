// The program against the import tool on one view of 32,767 cases with ten steps each: File > Open
// through the main window and the workbook (dialogs answered at once) against the tool's open road,
// and the start-up to a shown main window. Run offscreen; the ratio is printed at the end.
#include "AppBenchSupport.h"
#include "ImportAlone.h"
#include "workflow_db.h"

#include "OpenRoad.h"

#include "StandIns.h"
#include "app/ImportAccess.h"
#include "app/MainForm.h"

#include "model/ApplicationInfo.h"
#include "model/LoadedNotesLibrary.h"
#include "model/MyDebug.h"
#include "model/NotesAccess.h"
#include "model/ProgramObjects.h"
#include "model/ProgramTexts.h"

#include <QApplication>
#include <QBuffer>
#include <QDir>
#include <QSettings>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <cstdio>
#include <map>

namespace {

struct Seams {
    Silent prompt;
    NoFiles files;
    Answers dialogs;
    NotesImport import;
    ProgramParts Get() { return BenchProgramParts(prompt, files, dialogs, import); }
};

void BM_ImportTool(benchmark::State& state) {
    // As the import tool starts: trace log, program settings, the library.
    ImportTheViewEachIteration(state, FileTrace());
}

void BM_FileOpenThroughWorkbook(benchmark::State& state) {
    Seams seams;
    int documents = 0;
    {
        ProgramParts parts = seams.Get();
        parts.makeViews = StandInViews;
        Program program(std::move(parts));
        MainForm& window = program.Window();
        program.Load(BenchStartOptions());
        window.show();
        for (auto _ : state) {
            window.mnuFileDatabaseOpen_Click();
            if (!window.TheWorkbook() || !window.ViewOpened()) {
                state.SkipWithError("the view was not opened");
                break;
            }
            documents = window.TheWorkbook()->TheWorkflow(1)->NumOfDocs();
            state.PauseTiming();
            window.mnuFileDatabaseClose_Click();
            QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            state.ResumeTiming();
        }
    }
    state.counters["documents"] = documents;
}

void BM_StartUpToShownWindow(benchmark::State& state) {
    Seams seams;
    for (auto _ : state) {
        {
            Program program(seams.Get());
            program.Load(BenchStartOptions());
            program.Window().show();
            QApplication::processEvents();
            state.PauseTiming();
        }
        state.ResumeTiming();
    }
}

BENCHMARK(BM_ImportTool)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(BM_FileOpenThroughWorkbook)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(BM_StartUpToShownWindow)->Unit(benchmark::kMillisecond)->MinTime(1.0);

} // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QTemporaryDir dir;
    if (!PrepareWorkflowData(dir, "bench-app")) return 1;
    benchmark::Initialize(&argc, argv);
    RatioReporter reporter(nullptr, RatioReporter::Naming::Full);
    benchmark::RunSpecifiedBenchmarks(&reporter);
    const double tool = reporter.Real("BM_ImportTool/min_time:2.000");
    const double program = reporter.Real("BM_FileOpenThroughWorkbook/min_time:2.000");
    if (tool > 0 && program > 0)
        std::printf("File > Open through the workbook / import tool: %.3f\n", program / tool);
    benchmark::Shutdown();
    return 0;
}
