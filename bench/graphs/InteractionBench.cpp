// The interaction graph and the one-in-the-centre graph of an imported view of 32,767 cases with ten
// steps each, against the import of that view: each graph is built from the workflow, laid out and
// drawn into the element model of a view without window (and the drawing cleared again), for
// agents, tasks and worksteps, on a circle and in a matrix. All run in one process on one
// database; every graph's time is printed as a ratio to the import's at the end.
#include "GraphDoubles.h"
#include "RatioReporter.h"
#include "workflow_process.h"

#include "graphs/GraphDrawing.h"
#include "graphs/OneTaskGraph.h"
#include "graphs/SingleGraph.h"
#include "graphs/WorkflowSource.h"
#include "model/NotesAccess.h"
#include "model/Workflow.h"

#include <QCoreApplication>
#include <QTemporaryDir>
#include <algorithm>
#include <benchmark/benchmark.h>
#include <chrono>
#include <iostream>
#include <vector>

namespace {
// The first workflow imported; the graphs are built from it.
std::unique_ptr<Workflow> g_workflow;

class Workbook : public WorkflowSource {
  public:
    Workflow* TheWorkflow(int16_t i) const override { return i == 1 ? g_workflow.get() : nullptr; }
};

void BM_Import(benchmark::State& state) {
    auto settings = bench::workflow_settings();
    // Every workflow stays until the end, so each import allocates into a heap as fresh as the
    // program's first one.
    std::vector<std::unique_ptr<Workflow>> kept;
    for (auto _ : state) {
        auto wf = std::make_unique<Workflow>();
        wf->SetTheSettings(settings);
        TheNotesAccess->nDBOpen(settings->Database);
        TheNotesAccess->nViewOpen(settings->View);
        const bool read = wf->Read();
        TheNotesAccess->nViewClose();
        TheNotesAccess->nDBClose();
        if (!read) return state.SkipWithError(qPrintable(wf->ImportFailure()));
        kept.push_back(std::move(wf));
    }
    state.counters["documents"] = kept.empty() ? 0 : kept.front()->NumOfDocs();
    if (!kept.empty() && !g_workflow) g_workflow = std::move(kept.front());
}

// Builds, lays out and draws one graph as a view does, then clears the drawing.
void BM_Graph(benchmark::State& state, int16_t kind, int16_t mode, int16_t drawMode) {
    if (!g_workflow) return state.SkipWithError("no workflow imported");
    auto workbook = std::make_shared<Workbook>();
    GraphViewDouble view;
    view.Mode = mode;
    GraphMainWindowDouble mainWindow;
    EventLoopDouble loop(view);
    auto engine = std::make_shared<GraphDrawing>(mainWindow, loop);
    engine->MyForm = &view;
    engine->Initialize();
    size_t nodes = 0, edges = 0;
    // Where the time goes: building, drawing, clearing and releasing, summed over the iterations.
    using Clock = std::chrono::steady_clock;
    Clock::duration phases[4] = {};
    for (auto _ : state) {
        Clock::time_point t0 = Clock::now();
        std::shared_ptr<NodeArrayGraph> graph;
        if (kind == GraphModeOneTask) {
            graph = std::make_shared<OneTaskGraph>();
            graph->SetOneTaskMode(OneTaskModeOn);
            graph->SetOneAgentNumber(1);
        } else {
            graph = std::make_shared<SingleGraph>();
            graph->SetDrawMode(drawMode);
        }
        graph->SetTheWorkbook(workbook);
        graph->SetTheWorkflowNumber(1);
        graph->Initialize(mode);
        Clock::time_point t1 = Clock::now();
        graph->Draw(*engine);
        Clock::time_point t2 = Clock::now();
        nodes = static_cast<size_t>(view.Model.Node.Count());
        edges = static_cast<size_t>(view.Model.Edge.Count());
        engine->ClearDrawing();
        Clock::time_point t3 = Clock::now();
        graph.reset();
        phases[0] += t1 - t0;
        phases[1] += t2 - t1;
        phases[2] += t3 - t2;
        phases[3] += Clock::now() - t3;
    }
    const char* names[4] = {"build_ms", "draw_ms", "clear_ms", "release_ms"};
    for (int i = 0; i < 4; ++i)
        state.counters[names[i]] = std::chrono::duration<double, std::milli>(phases[i]).count() /
                                   static_cast<double>(state.iterations());
    if (nodes == 0) state.SkipWithError("nothing was drawn");
    state.counters["nodes"] = static_cast<double>(nodes);
    state.counters["edges"] = static_cast<double>(edges);
    engine->MyForm = nullptr;
}

BENCHMARK(BM_Import)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK_CAPTURE(BM_Graph, interaction_agents_circle, GraphModeSingle, ViewModeAgent, DrawModeCircle)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Graph, interaction_agents_matrix, GraphModeSingle, ViewModeAgent, DrawModeMatrix)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Graph, interaction_tasks_circle, GraphModeSingle, ViewModeTask, DrawModeCircle)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Graph, interaction_tasks_matrix, GraphModeSingle, ViewModeTask, DrawModeMatrix)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Graph, interaction_worksteps_circle, GraphModeSingle, ViewModeAgentTask, DrawModeCircle)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Graph, interaction_worksteps_matrix, GraphModeSingle, ViewModeAgentTask, DrawModeMatrix)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Graph, centre_agent, GraphModeOneTask, ViewModeAgent, DrawModeCircle)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Graph, centre_task, GraphModeOneTask, ViewModeTask, DrawModeCircle)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Graph, centre_workstep, GraphModeOneTask, ViewModeAgentTask, DrawModeCircle)
    ->Unit(benchmark::kMillisecond);

// Each graph over the import, in the order they ran.
void PrintRatios(const RatioReporter& r) {
    const auto import = std::find_if(r.Order().begin(), r.Order().end(),
                                     [](const std::string& name) { return name.rfind("BM_Import", 0) == 0; });
    if (import == r.Order().end()) return;
    const RatioReporter::Times base = *r.Find(*import);
    if (base.real <= 0) return;
    for (const std::string& name : r.Order())
        if (name != *import) {
            const RatioReporter::Times& t = *r.Find(name);
            std::cout << name << " / import: " << t.real / base.real << " (CPU time " << t.cpu / base.cpu
                      << ")\n";
        }
}
} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;

    QTemporaryDir dir;
    if (bench::start_workflow_process(dir, "bench-graph-interaction", QStringLiteral(BRELLIN32_PATH))
            .isEmpty())
        return 1;

    RatioReporter reporter(PrintRatios, RatioReporter::Naming::Full);
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();

    g_workflow.reset();
    bench::end_workflow_process();
    return 0;
}
