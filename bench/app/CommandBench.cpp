// View commands on a workflow of a real log's shape (32,767 cases, 200 agents): an agent filter
// (rebuild and redraw), a distance change (redraw) and switching the marking on for a selected node,
// each against building the interaction graph alone on the same workflow in the same run. Ratios at
// the end.
#include "ViewBenchProgram.h"

#include <QAction>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <cstdio>

namespace {

// The benchmarks use this pointer unchecked, so they must run through `RunOnProgram`, to which
// `main` hands it.
BenchProgram* program = nullptr;

// Goes through the menu action, as a person would, and returns the newest view; callers check for
// null and skip.
GraphViewWindow* OpenSingleAgentView() {
    program->window->Action(QStringLiteral("mnuViewSingleAgent"))->trigger();
    return program->Newest();
}

// The yardstick for the other three: each turn builds a fresh graph on workflow 1 with no view
// window around it.
void BM_GraphBuildAlone(benchmark::State& state) {
    auto workbook = program->window->TheWorkbook();
    for (auto _ : state) {
        std::shared_ptr<WFGraph> graph = MakeGraph(GraphModeSingle);
        graph->SetDrawMode(DrawModeCircle);
        graph->SetTheWorkbook(MakeWorkflowSource(workbook));
        graph->SetTheWorkflowNumber(1);
        graph->Initialize(ViewModeAgent);
        benchmark::DoNotOptimize(graph->AvailableAgents());
        // Freeing the graph is kept out of the time, so only the build counts.
        state.PauseTiming();
        graph.reset();
        state.ResumeTiming();
    }
}

void BM_AgentFilter(benchmark::State& state) {
    GraphViewWindow* view = OpenSingleAgentView();
    if (!view) {
        state.SkipWithError("the view was not opened");
        return;
    }
    Workflow* wf = program->window->TheWorkbook()->TheWorkflow(1);
    // All agents but the last: a real filter, the same one each time.
    Workflow::ItemList agents;
    // Items count from 1, and the loop stops before `Count()`: of 200 agents it takes 1 to 199.
    // Without a list the filter stays empty.
    const auto available = wf->AvailableAgents();
    for (int i = 1; available && i < available->Count(); ++i)
        agents.Add(available->Item(i));
    for (auto _ : state) {
        // The dialog's answer has to be in place before the trigger, which asks for it; setting it
        // each turn keeps the turns alike.
        program->dialogs.Agents = agents;
        view->Controls().MenuItem(QStringLiteral("mnuFilterCalculationAgent"))->trigger();
    }
    state.counters["nodes"] = view->Surface().Elements().Node.Count();
    // Closed here so that the next benchmark starts without this view.
    program->CloseViews();
}

void BM_DistanceChange(benchmark::State& state) {
    GraphViewWindow* view = OpenSingleAgentView();
    if (!view) {
        state.SkipWithError("the view was not opened");
        return;
    }
    int i = 0;
    for (auto _ : state) {
        // Alternates 1400, 1200, 1400 and so on, so that each turn differs from the one before and
        // is a real change.
        program->dialogs.Circle = (i++ % 2) ? 1200 : 1400;
        view->Controls().MenuItem(QStringLiteral("mnuViewDistance"))->trigger();
    }
    state.counters["nodes"] = view->Surface().Elements().Node.Count();
    program->CloseViews();
}

void BM_MarkSelection(benchmark::State& state) {
    GraphViewWindow* view = OpenSingleAgentView();
    // Node 1 is selected below, so a view without nodes is skipped as well.
    if (!view || view->Surface().Elements().Node.Count() < 1) {
        state.SkipWithError("the view was not opened");
        return;
    }
    view->Commands().Selection().NodeRightClick(1, false);
    QAction* mark = view->Controls().MenuItem(QStringLiteral("mnuFilterPresentationAgent"));
    int marked = 0;
    for (auto _ : state) {
        mark->trigger(); // on: marks the node's documents
        // The count must be read while the marking is on, and switching it off again makes the
        // next timed trigger switch it on. Both happen with the clock stopped, so only switching
        // on is timed.
        state.PauseTiming();
        marked = view->State().markedDocuments ? view->State().markedDocuments->Count() : 0;
        mark->trigger(); // off
        state.ResumeTiming();
    }
    state.counters["marked_docs"] = marked;
    program->CloseViews();
}

// The minimum time becomes part of the reported name, as in "BM_AgentFilter/min_time:1.000".
// `main` looks results up by that name, so a change here needs the same change there.
BENCHMARK(BM_GraphBuildAlone)->Unit(benchmark::kMillisecond)->MinTime(1.0);
BENCHMARK(BM_AgentFilter)->Unit(benchmark::kMillisecond)->MinTime(1.0);
BENCHMARK(BM_DistanceChange)->Unit(benchmark::kMillisecond)->MinTime(1.0);
BENCHMARK(BM_MarkSelection)->Unit(benchmark::kMillisecond)->MinTime(1.0);

} // namespace

int main(int argc, char** argv) {
    // Must come before the `QApplication`, which picks its platform plugin when constructed.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QTemporaryDir dir;
    if (!PrepareWorkflowData(dir, "bench-app-commands", ViewShape())) return 1;
    benchmark::Initialize(&argc, argv);
    RatioReporter reporter(nullptr, RatioReporter::Naming::Full);
    if (!RunOnProgram("bench-app-commands", program, reporter)) return 1;
    const double build = reporter.Real("BM_GraphBuildAlone/min_time:1.000");
    for (const char* name : {"BM_AgentFilter", "BM_DistanceChange", "BM_MarkSelection"}) {
        const double command = reporter.Real(std::string(name) + "/min_time:1.000");
        // A ratio needs both times above zero, otherwise its line is left out. A command of 50 ms
        // against a build of 40 ms prints 1.250.
        if (command > 0 && build > 0) std::printf("%s / graph build alone: %.3f\n", name, command / build);
    }
    benchmark::Shutdown();
    return 0;
}
