// A hand-over matrix of n x n counts as the statistics paste it: splitting its text into string lists
// (the baseline), pasting it into a worksheet, empty or holding the same table already, and writing the
// workbook with a chart as .xlsx.
#include "sheet/SheetApplication.h"
#include "sheet/XlsxExport.h"

#include <QCoreApplication>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

namespace {
// Each cell ends with a tab and each row with a carriage return, the last ones included, which
// gives n + 1 rows of n + 1 cells with the labels. The counts follow from their position and lie
// between 0 and 10: r = 1, c = 2 holds (7 + 6) % 11 = 2.
QString Matrix(int n) {
    QString text = QStringLiteral("von\\nach\t");
    for (int c = 0; c < n; ++c)
        text += QStringLiteral("Bearbeiter %1\t").arg(c);
    text += u'\r';
    for (int r = 0; r < n; ++r) {
        text += QStringLiteral("Bearbeiter %1\t").arg(r);
        for (int c = 0; c < n; ++c)
            text += QString::number((r * 7 + c * 3) % 11) + u'\t';
        text += u'\r';
    }
    return text;
}

// The order matters: the benchmarks cast sheet 0 to Worksheet and sheet 1 to ChartSheet without a
// check.
SheetTemplate DataAndChart() {
    SheetTemplate t;
    t.sheets.push_back({QStringLiteral("Bearbeitete Vorgänge"), Sheet::WorksheetKind, {}});
    ChartDesign chart;
    chart.seriesIn = ChartDesign::SeriesInRows;
    t.sheets.push_back({QStringLiteral("Balkendiagramm"), Sheet::ChartKind, chart});
    return t;
}

void SplitOnly(benchmark::State& state) {
    const QString text = Matrix(int(state.range(0)));
    for (auto _ : state)
        benchmark::DoNotOptimize(SplitTable(text));
    // Items are cells, label row and column included: n = 100 counts 101 * 101 = 10,201 per
    // iteration.
    state.SetItemsProcessed(state.iterations() * (state.range(0) + 1) * (state.range(0) + 1));
}

// Making and closing the workbook is timed along with the paste; a new workbook per iteration
// means that the paste meets an empty sheet.
void Paste(benchmark::State& state) {
    const QString text = Matrix(int(state.range(0)));
    SheetApplication app;
    for (auto _ : state) {
        auto workbook = app.AddWorkbook(QStringLiteral("AgentMatrix"), DataAndChart());
        auto& sheet = static_cast<Worksheet&>(*workbook->Sheets()[0]);
        benchmark::DoNotOptimize(sheet.Paste(1, 1, text));
        workbook->Close();
    }
    state.SetItemsProcessed(state.iterations() * (state.range(0) + 1) * (state.range(0) + 1));
}

// The second table replaces the first cell by cell.
void PasteOver(benchmark::State& state) {
    const QString text = Matrix(int(state.range(0)));
    SheetApplication app;
    for (auto _ : state) {
        // The first paste into the new workbook runs with the clock stopped, so only the paste
        // over existing cells is measured.
        state.PauseTiming();
        auto workbook = app.AddWorkbook(QStringLiteral("AgentMatrix"), DataAndChart());
        auto& sheet = static_cast<Worksheet&>(*workbook->Sheets()[0]);
        sheet.Paste(1, 1, text);
        state.ResumeTiming();
        benchmark::DoNotOptimize(sheet.Paste(1, 1, text));
        state.PauseTiming();
        workbook->Close();
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * (state.range(0) + 1) * (state.range(0) + 1));
}

void WriteFile(benchmark::State& state) {
    const int n = int(state.range(0));
    SheetApplication app;
    auto workbook = app.AddWorkbook(QStringLiteral("AgentMatrix"), DataAndChart());
    auto sheet = std::static_pointer_cast<Worksheet>(workbook->Sheets()[0]);
    // Table and chart are made once, before the loop. The chart's range ends at n + 1 both ways to
    // take in the labels.
    sheet->Paste(1, 1, Matrix(n));
    std::static_pointer_cast<ChartSheet>(workbook->Sheets()[1])
        ->ChartWizard(sheet->Range(1, 1, n + 1, n + 1));
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("matrix.xlsx"));
    // Every iteration writes to the same path; the directory goes away with dir when the function
    // returns.
    for (auto _ : state)
        benchmark::DoNotOptimize(WriteXlsx(*workbook, file));
    state.SetItemsProcessed(state.iterations() * (n + 1) * (n + 1));
}

BENCHMARK(SplitOnly)->Arg(100)->Arg(400)->Arg(1000)->Unit(benchmark::kMillisecond);
BENCHMARK(Paste)->Arg(100)->Arg(400)->Arg(1000)->Unit(benchmark::kMillisecond);
BENCHMARK(PasteOver)->Arg(400)->Arg(1000)->Unit(benchmark::kMillisecond);
BENCHMARK(WriteFile)->Arg(100)->Arg(400)->Unit(benchmark::kMillisecond);
} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
