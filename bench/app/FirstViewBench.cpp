// The program's first view at real size (32,767 cases, 200 agents, 40 tasks, 6 to 14 steps each;
// KELVO_BENCH_SMALL=1 takes the small shape): the program started offscreen through its main
// window, the open road answered at once, up to the first painted frame of the first view (the
// step-sequence graph of the agents), against the import of the same view alone, in one run. Both
// write their trace log to a file, as the program does. The ratio and the process's memory with
// the view open are printed at the end. KELVO_BENCH_DATA=DIR keeps the database there between runs.
#include "AppBenchSupport.h"
#include "ImportAlone.h"
#include "workflow_db.h"

#include "OpenRoad.h"

#include "StandIns.h"
#include "app/ImportAccess.h"
#include "app/MainForm.h"
#include "program/Program.h"

#include "model/ApplicationInfo.h"
#include "model/MyDebug.h"
#include "model/ProgramObjects.h"

#include <QApplication>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <cstdio>
#include <cstring>

namespace {

// The process's resident memory now and its peak so far, in MB.
void Memory(double& resident, double& peak) {
    resident = peak = 0;
    FILE* f = std::fopen("/proc/self/status", "r");
    if (!f) return;
    char line[256];
    while (std::fgets(line, sizeof line, f)) {
        if (std::strncmp(line, "VmRSS:", 6) == 0) resident = std::atof(line + 6) / 1024.0;
        if (std::strncmp(line, "VmHWM:", 6) == 0) peak = std::atof(line + 6) / 1024.0;
    }
    std::fclose(f);
}

double residentWithView = 0, peakWithView = 0;

// The program as a person starts it: main window, start-up, File > Open database with its answers;
// the first view opens on its own. Timed to the first frame of the whole window, the view in it.
void BM_StartUpToFirstFrame(benchmark::State& state) {
    Silent prompt;
    NoFiles files;
    Answers dialogs;
    NotesImport import;
    for (auto _ : state) {
        auto program = std::make_unique<Program>(BenchProgramParts(prompt, files, dialogs, import));
        StartOptions options = BenchStartOptions();
        options.makeDebug = FileTrace;
        program->Load(options);
        MainForm& window = program->Window();
        window.resize(1000, 680);
        window.show();
        window.mnuFileDatabaseOpen_Click();
        if (!window.TheWorkbook() || !window.ViewOpened()) {
            state.SkipWithError("the first view was not opened");
            break;
        }
        window.repaint();
        state.PauseTiming();
        if (residentWithView == 0) Memory(residentWithView, peakWithView);
        program.reset();
        QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        state.ResumeTiming();
    }
    state.counters["resident_MB"] = residentWithView;
    state.counters["peak_MB"] = peakWithView;
}

// The same view's import alone, as the import tool opens it: trace log, settings, the library.
void BM_ImportOfTheView(benchmark::State& state) {
    ImportTheViewEachIteration(state, FileTrace());
}

// The program first: the peak printed at the end is then its own.
BENCHMARK(BM_StartUpToFirstFrame)->Unit(benchmark::kMillisecond)->MinTime(3.0);
BENCHMARK(BM_ImportOfTheView)->Unit(benchmark::kMillisecond)->MinTime(3.0);

} // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QTemporaryDir dir;
    if (!PrepareWorkflowData(dir, "bench-app-first-view", ViewShape())) return 1;
    benchmark::Initialize(&argc, argv);
    RatioReporter reporter(nullptr, RatioReporter::Naming::Full);
    benchmark::RunSpecifiedBenchmarks(&reporter);
    const double program = reporter.Real("BM_StartUpToFirstFrame/min_time:3.000");
    const double import = reporter.Real("BM_ImportOfTheView/min_time:3.000");
    if (program > 0 && import > 0)
        std::printf(
            "start-up to the first view's first frame / import of the view: %.3f (%.0f ms / %.0f ms)\n",
            program / import, program, import);
    if (residentWithView > 0)
        std::printf("process with the first view open: resident %.1f MB, peak %.1f MB\n", residentWithView,
                    peakWithView);
    benchmark::Shutdown();
    return 0;
}
