// The graph kinds on a workflow of the real shape (32,767 cases, 200 agents, 40 tasks, 6 to 14 steps
// each; KELVO_BENCH_SMALL=1 takes the small one of 40 agents, 25 tasks, ten steps): the import as the program
// runs it (trace log on), then, in the same process on the imported workflow, each kind built,
// laid out and drawn into the element model of a headless view, per entity (agents, tasks, agent-
// task combinations). The ratio of every kind to the import is printed at the end; each kind also
// reports its first build after the import (first_ms).
#include "GraphDoubles.h"
#include "RatioReporter.h"
#include "workflow_process.h"

#include "graphs/GraphDrawing.h"
#include "graphs/GraphKinds.h"
#include "graphs/WorkflowSource.h"
#include "model/NotesAccess.h"
#include "model/Workflow.h"

#include <QCoreApplication>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <chrono>
#include <iostream>
#include <memory>
#include <vector>

namespace {
class OneWorkflow : public WorkflowSource {
  public:
    Workflow* workflow = nullptr;
    Workflow* TheWorkflow(int16_t i) const override { return i == 1 ? workflow : nullptr; }
};

std::unique_ptr<Workflow> g_workflow;

void BM_Import(benchmark::State& state) {
    auto settings = bench::workflow_settings();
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
        // Kept until the end, so each import allocates into a heap as fresh as the first one.
        kept.push_back(std::move(wf));
    }
    state.counters["documents"] = kept.empty() ? 0 : kept.front()->NumOfDocs();
    if (!kept.empty() && !g_workflow) g_workflow = std::move(kept.front());
}

// One kind for one entity: made, bound, built and drawn into an empty drawing, as a view does when
// it opens; the teardown between two runs is not timed.
void BM_Kind(benchmark::State& state, int16_t kind, int16_t entity) {
    if (!g_workflow) return state.SkipWithError("no workflow imported");
    if (!MakeGraph(kind)) return state.SkipWithError("kind not part of this build");
    HeadlessView view;
    view.Mode = entity;
    GraphMainWindowDouble mainWindow;
    EventLoopDouble events(view);
    auto engine = std::make_shared<GraphDrawing>(mainWindow, events);
    engine->MyForm = &view;
    engine->Initialize();
    auto workbook = std::make_shared<OneWorkflow>();
    workbook->workflow = g_workflow.get();
    int nodes = 0, edges = 0;
    double first = 0;
    int32_t elements = 0;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        std::shared_ptr<WFGraph> graph = MakeGraph(kind);
        graph->SetTheWorkbook(workbook);
        graph->SetTheWorkflowNumber(1);
        if (kind == GraphModeOneTask) {
            graph->SetOneTaskMode(OneTaskModeOn);
            graph->SetOneAgentNumber(1);
        }
        graph->Initialize(entity);
        graph->Draw(*engine);
        // The first drawing after the import finds the allocator and the element arrays cold, as a
        // view opened after an import does.
        if (first == 0)
            first =
                std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
        // Taking the drawing and the graph down again is no part of opening a view.
        state.PauseTiming();
        nodes = graph->AvailableAgents() ? graph->AvailableAgents()->Count() : 0;
        edges = graph->AvailableEdges() ? graph->AvailableEdges()->Count() : 0;
        elements = engine->NumOfNodes() + engine->NumOfEdges();
        engine->ClearDrawing();
        graph.reset();
        state.ResumeTiming();
    }
    state.counters["first_ms"] = first;
    state.counters["nodes"] = nodes;
    state.counters["edges"] = edges;
    state.counters["elements"] = elements;
    engine->MyForm = nullptr;
}

struct Registered {
    const char* name;
    int16_t kind;
    int16_t entity;
};
const Registered kKinds[] = {
    {"BM_Workstep/agents", GraphModeWorkstep, ViewModeAgent},
    {"BM_Workstep/tasks", GraphModeWorkstep, ViewModeTask},
    {"BM_Workstep/worksteps", GraphModeWorkstep, ViewModeAgentTask},
    {"BM_Single/agents", GraphModeSingle, ViewModeAgent},
    {"BM_Single/tasks", GraphModeSingle, ViewModeTask},
    {"BM_Single/worksteps", GraphModeSingle, ViewModeAgentTask},
    {"BM_OneTask/agents", GraphModeOneTask, ViewModeAgent},
    {"BM_OneTask/tasks", GraphModeOneTask, ViewModeTask},
    {"BM_OneTask/worksteps", GraphModeOneTask, ViewModeAgentTask},
};

// Each kind over the import, by name.
void PrintRatios(const RatioReporter& r) {
    const auto import = std::find_if(r.All().begin(), r.All().end(),
                                     [](const auto& run) { return run.first.rfind("BM_Import", 0) == 0; });
    if (import == r.All().end() || import->second.real <= 0) return;
    const RatioReporter::Times base = import->second;
    for (const auto& [name, t] : r.All())
        if (name != import->first)
            std::cout << name << " / import: " << t.real / base.real << " (CPU time " << t.cpu / base.cpu
                      << ")\n";
}
} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;

    QTemporaryDir dir;
    const bench::WorkflowShape shape =
        qEnvironmentVariableIsSet("KELVO_BENCH_SMALL") ? bench::WorkflowShape{} : bench::kRealShape;
    if (bench::start_workflow_process(dir, "bench-graph-kinds", QStringLiteral(BRELLIN32_PATH), shape)
            .isEmpty())
        return 1;

    benchmark::RegisterBenchmark("BM_Import", BM_Import)->Unit(benchmark::kMillisecond)->MinTime(2.0);
    for (const Registered& r : kKinds)
        benchmark::RegisterBenchmark(r.name, BM_Kind, r.kind, r.entity)
            ->Unit(benchmark::kMillisecond)
            ->MinTime(6.0);
    RatioReporter reporter(PrintRatios, RatioReporter::Naming::Full);
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();

    g_workflow.reset();
    bench::end_workflow_process();
    return 0;
}
