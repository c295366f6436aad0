// Graph views on a workflow of the real shape (32,767 cases, 200 agents, 40 tasks, 6 to 14 steps each;
// KELVO_BENCH_SMALL=1 takes the small one): each view of the menu opened through the main window's
// view command up to its first painted frame (offscreen), against building that graph alone and
// against importing the view, in the same run; and one repaint while scrolling the largest drawing,
// the agent-task interaction graph, against the step-sequence view. Ratios at the end.
#include "ImportAlone.h"
#include "ViewBenchProgram.h"
#include "workflow_db.h"

#include "StandIns.h"
#include "app/ElementRenderer.h"
#include "app/GraphViewWindow.h"
#include "app/ImportAccess.h"
#include "app/MainForm.h"
#include "app/ProgramMainWindow.h"
#include "model/ProgramTexts.h"

#include "graphs/GraphKinds.h"
#include "model/ApplicationInfo.h"
#include "model/LoadedNotesLibrary.h"
#include "model/MyDebug.h"
#include "model/NotesAccess.h"

#include <QAction>
#include <QApplication>
#include <QBuffer>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QScrollBar>
#include <QSettings>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <cstdio>
#include <iterator>
#include <map>
#include <unistd.h>

namespace {

BenchProgram* program = nullptr;

struct Kind {
    const char* item;
    int16_t kind;
    int16_t entity;
};
// Every view of the menu: the step-sequence, interaction and one-in-the-centre graphs of agents,
// tasks and agent-task combinations.
const Kind kKinds[] = {{"mnuViewWorkstepAgent", GraphModeWorkstep, ViewModeAgent},
                       {"mnuViewSingleAgent", GraphModeSingle, ViewModeAgent},
                       {"mnuViewOneAgent", GraphModeOneTask, ViewModeAgent},
                       {"mnuViewWorkstepTask", GraphModeWorkstep, ViewModeTask},
                       {"mnuViewSingleTask", GraphModeSingle, ViewModeTask},
                       {"mnuViewOneTask", GraphModeOneTask, ViewModeTask},
                       {"mnuViewWorkstepAgentTask", GraphModeWorkstep, ViewModeAgentTask},
                       {"mnuViewSingleAgentTask", GraphModeSingle, ViewModeAgentTask},
                       {"mnuViewOneAgentTask", GraphModeOneTask, ViewModeAgentTask}};
constexpr int kLastKind = static_cast<int>(std::size(kKinds)) - 1;

// The import of the same view in the same run: what opening a view is measured against.
void BM_ImportOfTheView(benchmark::State& state) {
    ImportTheView(state);
}

// The process's resident memory now, in MB.
double ResidentMB() {
    long pages = 0, resident = 0;
    if (FILE* f = std::fopen("/proc/self/statm", "r")) {
        if (std::fscanf(f, "%ld %ld", &pages, &resident) != 2) resident = 0;
        std::fclose(f);
    }
    return static_cast<double>(resident) * static_cast<double>(sysconf(_SC_PAGESIZE)) / (1024.0 * 1024.0);
}

void BM_OpenViewToFirstFrame(benchmark::State& state) {
    const Kind& k = kKinds[state.range(0)];
    state.SetLabel(k.item);
    int nodes = 0;
    double resident = 0;
    for (auto _ : state) {
        program->window->Action(QString::fromLatin1(k.item))->trigger();
        GraphViewWindow* view = program->Newest();
        if (!view || !program->window->ViewOpened()) {
            state.SkipWithError("the view was not opened");
            break;
        }
        view->Surface().Window()->repaint();
        nodes = view->Surface().Elements().Node.Count();
        state.PauseTiming();
        // What the program holds with this view open: the workflow, the graph and its drawing.
        if (resident == 0) resident = ResidentMB();
        program->CloseViews();
        state.ResumeTiming();
    }
    state.counters["nodes"] = nodes;
    state.counters["resident_MB"] = resident;
}

void BM_GraphBuildAlone(benchmark::State& state) {
    const Kind& k = kKinds[state.range(0)];
    state.SetLabel(k.item);
    auto workbook = program->window->TheWorkbook();
    for (auto _ : state) {
        std::shared_ptr<WFGraph> graph = MakeGraph(k.kind);
        if (!graph) {
            state.SkipWithError("no graph of this kind in this build");
            break;
        }
        if (k.kind == GraphModeOneTask) {
            graph->SetOneTaskMode(OneTaskModeOn);
            graph->SetOneAgentNumber(workbook->TheWorkflow(1)->AvailableAgents()->Item(1));
        }
        graph->SetTheWorkbook(MakeWorkflowSource(workbook));
        graph->SetTheWorkflowNumber(1);
        graph->Initialize(k.entity);
        benchmark::DoNotOptimize(graph->AvailableAgents());
        state.PauseTiming();
        graph.reset();
        state.ResumeTiming();
    }
}

// The views scrolled: the step-sequence view of the agents (the baseline) and the largest drawing of
// the workflow, the agent-task interaction graph (about 8,000 nodes and 294,000 edges).
const char* const kScrolled[] = {"mnuViewWorkstepAgent", "mnuViewSingleAgentTask"};

// state.range(0): the view in kScrolled. state.range(1): 0 repaints the whole viewport at every
// step; 1 lets the window repaint what the step exposed, as the event loop does while the person
// scrolls.
void BM_RepaintWhileScrolling(benchmark::State& state) {
    const char* item = kScrolled[state.range(0)];
    const bool whole = state.range(1) == 0;
    state.SetLabel(std::string(item) + (whole ? ", whole viewport" : ", exposed strip"));
    const double before = ResidentMB();
    program->window->Action(QString::fromLatin1(item))->trigger();
    GraphViewWindow* view = program->Newest();
    if (!view) {
        state.SkipWithError("the view was not opened");
        return;
    }
    view->Surface().Window()->showMaximized();
    QApplication::processEvents();
    QScrollBar* bar = view->Surface().VScrollbar()->isVisible() ? view->Surface().VScrollbar()
                                                                : view->Surface().HScrollbar();
    // The first step after the view opened builds the renderer's index of where the elements lie:
    // timed on its own, the loop then times the steps that follow.
    QElapsedTimer first;
    first.start();
    int value = bar->singleStep();
    bar->setValue(value);
    if (whole)
        view->Surface().Frame()->repaint();
    else
        QApplication::processEvents();
    const double firstMs = static_cast<double>(first.nsecsElapsed()) / 1e6;
    // What the program holds with this view open and scrolled once (the cells built).
    const double resident = ResidentMB();
    for (auto _ : state) {
        value = (value + bar->singleStep()) % std::max(1, bar->maximum() + 1);
        bar->setValue(value);
        if (whole)
            view->Surface().Frame()->repaint();
        else
            QApplication::processEvents();
    }
    state.counters["drawing_px"] = view->Surface().Pic()->width() * view->Surface().Pic()->height();
    state.counters["edges"] = view->Surface().Elements().Edge.Count();
    state.counters["scroll_max"] = bar->maximum();
    state.counters["resident_MB"] = resident;
    state.counters["view_MB"] = resident - before;
    state.counters["first_step_ms"] = firstMs;
    program->CloseViews();
}

BENCHMARK(BM_ImportOfTheView)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(BM_GraphBuildAlone)->DenseRange(0, kLastKind)->Unit(benchmark::kMillisecond)->MinTime(1.0);
BENCHMARK(BM_OpenViewToFirstFrame)->DenseRange(0, kLastKind)->Unit(benchmark::kMillisecond)->MinTime(1.0);
BENCHMARK(BM_RepaintWhileScrolling)
    ->ArgsProduct({{0, 1}, {0, 1}})
    ->Unit(benchmark::kMillisecond)
    ->MinTime(1.0);

} // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QTemporaryDir dir;
    if (!PrepareWorkflowData(dir, "bench-app-views", ViewShape())) return 1;
    benchmark::Initialize(&argc, argv);
    RatioReporter reporter(nullptr, RatioReporter::Naming::Full);
    if (!RunOnProgram("bench-app-views", program, reporter)) return 1;
    const double import = reporter.Real("BM_ImportOfTheView/min_time:2.000");
    for (int i = 0; i <= kLastKind; ++i) {
        std::string suffix = "/";
        suffix += std::to_string(i);
        suffix += "/min_time:1.000";
        const double open = reporter.Real("BM_OpenViewToFirstFrame" + suffix);
        const double build = reporter.Real("BM_GraphBuildAlone" + suffix);
        if (open > 0 && build > 0)
            std::printf("%s: view to first frame / graph build alone: %.3f\n", kKinds[i].item, open / build);
        if (open > 0 && import > 0)
            std::printf("%s: view to first frame / import of the view: %.3f (%.0f ms / %.0f ms)\n",
                        kKinds[i].item, open / import, open, import);
    }
    for (int whole = 0; whole < 2; ++whole) {
        auto ms = [&](int view) {
            return reporter.Real("BM_RepaintWhileScrolling/" + std::to_string(view) + "/" +
                                 std::to_string(whole) + "/min_time:1.000");
        };
        if (ms(0) > 0 && ms(1) > 0)
            std::printf(
                "scroll repaint, %s: interaction graph / step-sequence view: %.3f (%.1f ms / %.1f ms)\n",
                whole == 0 ? "whole viewport" : "exposed strip", ms(1) / ms(0), ms(1), ms(0));
    }
    benchmark::Shutdown();
    return 0;
}
