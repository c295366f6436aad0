// The item of a step asked of the entity in a walk over the steps of 32,767 cases with ten steps
// each: the entity taken once before the walk, and taken from the view mode at every step, against
// a walk that reads the one field directly and against a call per step that switches on the mode.
// Ratios of CPU times in one run are printed at the end (a single thread; CPU time holds on a busy
// machine).
#include "RatioReporter.h"
#include "model/Entity.h"

#include <benchmark/benchmark.h>
#include <iostream>
#include <vector>

namespace {
std::vector<StepInfo> Steps() {
    std::vector<StepInfo> steps(size_t(32767) * 10);
    for (size_t i = 0; i < steps.size(); ++i) {
        const auto n = static_cast<int16_t>(i % 97 + 1);
        steps[i] = {n, static_cast<int16_t>(i % 13 + 1), static_cast<int16_t>(i % 10 + 1),
                    static_cast<int16_t>(i % 301 + 1), static_cast<int16_t>(i % 10 + 1)};
    }
    return steps;
}

const std::vector<StepInfo> kSteps = Steps();
// Read at run time, so the walks cannot fold the mode into the loop.
volatile int16_t g_mode = ViewModeAgentTask;

[[gnu::noinline]] int16_t ItemOfMode(const StepInfo& step, int16_t mode) {
    switch (mode) {
    case ViewModeAgent:
        return step.AgentNumber;
    case ViewModeTask:
        return step.TaskNumber;
    default:
        return step.AgentTaskNumber;
    }
}

template <typename Item> void Walk(benchmark::State& state, Item item) {
    for (auto _ : state) {
        int64_t hits = 0;
        for (const StepInfo& step : kSteps)
            hits += item(step) == 7;
        benchmark::DoNotOptimize(hits);
    }
    state.SetItemsProcessed(state.iterations() * int64_t(kSteps.size()));
}

void BM_Field(benchmark::State& state) {
    Walk(state, [](const StepInfo& step) { return step.AgentTaskNumber; });
}
void BM_CallPerStep(benchmark::State& state) {
    const int16_t mode = g_mode;
    Walk(state, [mode](const StepInfo& step) { return ItemOfMode(step, mode); });
}
void BM_EntityOnce(benchmark::State& state) {
    const Entity entity = Entity::OfViewMode(g_mode);
    Walk(state, [entity](const StepInfo& step) { return entity.ItemOf(step); });
}
void BM_EntityPerStep(benchmark::State& state) {
    Walk(state, [](const StepInfo& step) { return Entity::OfViewMode(g_mode).ItemOf(step); });
}
BENCHMARK(BM_Field);
BENCHMARK(BM_CallPerStep);
BENCHMARK(BM_EntityOnce);
BENCHMARK(BM_EntityPerStep);

void PrintRatios(const RatioReporter& r) {
    r.CpuRatio("entity taken once / the field read directly", "BM_EntityOnce", "BM_Field");
    r.CpuRatio("entity taken once / a call per step", "BM_EntityOnce", "BM_CallPerStep");
    r.CpuRatio("entity taken per step / a call per step", "BM_EntityPerStep", "BM_CallPerStep");
}
} // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    RatioReporter reporter(PrintRatios);
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    return 0;
}
