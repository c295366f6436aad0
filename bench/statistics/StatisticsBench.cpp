// The ten statistics of a view of a real log's shape (32,767 cases, 200 agents, 40 tasks, 6 to 14
// steps; KELVO_BENCH_SMALL=1 takes the small shape), run as the views run them (all documents,
// settings read, a workbook made from the shipped template, the table pasted, the charts pointed)
// into the spreadsheet layer without a window; against the import of the same view in the same run.
// The largest workbook is also written as .xlsx. Ratios to the import and the peak resident memory
// of the whole run are printed at the end.
#include "RatioReporter.h"
#include "workflow_process.h"

#include "OpenRoad.h"

#include "stats/ProgramStatistics.h"
#include "stats/StatisticSettings.h"
#include "stats/StatisticTables.h"

#include "sheet/XLAccess.h"

#include "StandIns.h"
#include "windows/Dialogs.h"
#include "windows/Prompt.h"

#include "sheet/XlsxExport.h"

#include <QApplication>
#include <QFileInfo>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <cstdio>
#include <iostream>
#include <sys/resource.h>

namespace {
// A box would mean a statistic failed: it is printed, and the run counts as an error.
class Boxes : public Prompt {
  public:
    int shown = 0;
    int MsgBox(const QString& text, int, const QString&) override {
        std::fprintf(stderr, "box: %s\n", qUtf8Printable(text));
        ++shown;
        return AnswerOK;
    }
};

// The single-item picker takes the first item at once.
class FirstItem : public StandInDialogs {
  public:
    int SelectOne(Entity, const QStringList& names) override { return names.isEmpty() ? 0 : 1; }
};

std::unique_ptr<Workflow> g_workflow;
Workflow::DocList g_documents;
Boxes g_boxes;
FirstItem g_dialogs;
std::unique_ptr<XLAccess> g_sheets;
QTemporaryDir* g_dir = nullptr;

// The peak resident memory of the process so far, in MB.
double PeakMegabytes() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return double(usage.ru_maxrss) / 1024.0;
}

void BM_Import(benchmark::State& state) {
    auto settings = bench::workflow_settings();
    for (auto _ : state) {
        OpenResult opened = OpenWorkflow(settings);
        if (!opened.workflow) return state.SkipWithError(qPrintable(opened.error));
        state.PauseTiming();
        if (!g_workflow) g_workflow = std::move(opened.workflow);
        opened.workflow.reset();
        state.ResumeTiming();
    }
    state.counters["documents"] = g_workflow ? g_workflow->NumOfDocs() : 0;
    state.counters["peakMB"] = PeakMegabytes();
}

// Runs the statistics of `kinds` once per iteration; their workbooks are closed between iterations.
void RunStatistics(benchmark::State& state, std::vector<StatisticKind> kinds) {
    if (!g_workflow) return state.SkipWithError("no workflow imported");
    if (g_documents.IsEmpty()) g_documents = g_workflow->AvailableDocs();
    ProgramStatistics statistics(g_boxes, g_dialogs, g_sheets.get());
    for (auto _ : state) {
        for (StatisticKind kind : kinds)
            if (!statistics.Run(RequestOf(kind), *g_workflow, g_documents))
                return state.SkipWithError("a statistic failed");
        state.PauseTiming();
        auto workbooks = g_sheets->Application()->Workbooks();
        for (auto& workbook : workbooks)
            g_sheets->CloseWorkBook(workbook, false);
        state.ResumeTiming();
    }
    if (g_boxes.shown) state.SkipWithError("a box was shown");
    state.counters["peakMB"] = PeakMegabytes();
}

void BM_Statistic(benchmark::State& state) {
    RunStatistics(state, {kAllStatistics[state.range(0)]});
    state.SetLabel(EntryName(kAllStatistics[state.range(0)]).toStdString());
}

// The table of one statistic alone: the walk and the cells, without settings and spreadsheet.
void BM_Table(benchmark::State& state) {
    if (!g_workflow) return state.SkipWithError("no workflow imported");
    if (g_documents.IsEmpty()) g_documents = g_workflow->AvailableDocs();
    const StatisticKind kind = kAllStatistics[state.range(0)];
    const StatisticSettings settings = StatisticSettings::Load(kind);
    const auto first = [](Entity, const QStringList&) { return 1; };
    double cells = 0, bytes = 0;
    for (auto _ : state) {
        auto made = StatisticTables::Make(kind, *g_workflow, g_documents, settings, {}, first);
        cells = made ? double(made->Table.Rows()) * made->Table.Columns() : 0;
        bytes = made ? double(made->Table.Cells().HeapBytes()) : 0;
        benchmark::DoNotOptimize(cells);
    }
    state.SetLabel("table " + EntryName(kind).toStdString());
    state.counters["cells"] = cells;
    state.counters["heapMB"] = bytes / 1048576.0;
}

// The workbook of one statistic written as .xlsx (made once, outside the timing).
void BM_Write(benchmark::State& state) {
    if (!g_workflow) return state.SkipWithError("no workflow imported");
    if (g_documents.IsEmpty()) g_documents = g_workflow->AvailableDocs();
    const StatisticKind kind = kAllStatistics[state.range(0)];
    ProgramStatistics statistics(g_boxes, g_dialogs, g_sheets.get());
    if (!statistics.Run(RequestOf(kind), *g_workflow, g_documents))
        return state.SkipWithError("the statistic failed");
    auto workbooks = g_sheets->Application()->Workbooks();
    if (workbooks.empty()) return state.SkipWithError("no workbook");
    const QString file = g_dir->filePath(QStringLiteral("statistic.xlsx"));
    for (auto _ : state) {
        QString error;
        if (!WriteXlsx(*workbooks.back(), file, &error)) return state.SkipWithError(qPrintable(error));
    }
    state.SetLabel("write " + EntryName(kind).toStdString());
    state.counters["fileMB"] = double(QFileInfo(file).size()) / 1048576.0;
    state.counters["peakMB"] = PeakMegabytes();
    for (auto& workbook : workbooks)
        g_sheets->CloseWorkBook(workbook, false);
}

void BM_AllTen(benchmark::State& state) {
    RunStatistics(state, std::vector<StatisticKind>(std::begin(kAllStatistics), std::end(kAllStatistics)));
}

BENCHMARK(BM_Import)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(BM_Statistic)->DenseRange(0, 9)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(BM_Table)->DenseRange(0, 9)->Unit(benchmark::kMillisecond)->MinTime(0.5);
BENCHMARK(BM_AllTen)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(BM_Write)->DenseRange(0, 9)->Unit(benchmark::kMillisecond)->MinTime(0.5);

void PrintRatios(const RatioReporter& r) {
    const RatioReporter::Times* import = r.Find("BM_Import");
    if (!import || import->real <= 0) return;
    std::cout << "ratio to the import (real time; CPU time in brackets):\n";
    for (const std::string& name : r.Order())
        if (name != "BM_Import") {
            const RatioReporter::Times& t = *r.Find(name);
            std::cout << "  " << name << ": " << t.real / import->real << " (" << t.cpu / import->cpu
                      << ")\n";
        }
    std::cout << "peak resident memory of the run: " << PeakMegabytes() << " MB\n";
}
} // namespace

int main(int argc, char** argv) {
    // No display is needed: the statistics run without their window, so none is asked for, whatever
    // platform the environment names.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;

    QTemporaryDir dir;
    g_dir = &dir;
    const bench::WorkflowShape shape =
        qEnvironmentVariableIsSet("KELVO_BENCH_SMALL") ? bench::WorkflowShape{} : bench::kRealShape;
    if (bench::start_workflow_process(dir, "bench-statistics", QStringLiteral(BRELLIN32_PATH), shape)
            .isEmpty())
        return 1;
    g_sheets = std::make_unique<XLAccess>(g_boxes);

    RatioReporter reporter(PrintRatios, RatioReporter::Naming::Label);
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();

    g_sheets.reset();
    g_documents.Clear();
    g_workflow.reset();
    bench::end_workflow_process();
    return 0;
}
