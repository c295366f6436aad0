// The fold of names (FoldKey) against a plain copy of the same names, and beyond ASCII against Qt's
// one-character fold. Ratios in one run are printed at the end.
#include "RatioReporter.h"
#include "model/StringHelpers.h"

#include <QString>
#include <QStringList>
#include <benchmark/benchmark.h>
#include <iostream>

namespace {
QStringList Names(const char* pattern) {
    QStringList names;
    for (int i = 0; i < 1000; ++i)
        names << QString::fromUtf8(pattern).arg(i);
    return names;
}

const QStringList kAscii = Names("CN=Hans Meier %1/OU=Einkauf/O=Firma");
const QStringList kAsciiLower = Names("hans meier %1/einkauf/firma");
const QStringList kBeyond = Names("CN=J\xc3\xbcrgen Wei\xc3\x9f %1/OU=B\xc3\xbcro/O=Firma");

template <typename Fold> void Run(benchmark::State& state, const QStringList& names, Fold fold) {
    for (auto _ : state)
        for (const QString& name : names) {
            QString folded = fold(name);
            benchmark::DoNotOptimize(folded.constData());
        }
    state.SetItemsProcessed(state.iterations() * names.size());
}

// What any fold of a name with capitals must at least do: one new string of its length.
void BM_CopyAscii(benchmark::State& state) {
    Run(state, kAscii, [](const QString& s) { return QString(s.constData(), s.size()); });
}
void BM_FoldAscii(benchmark::State& state) {
    Run(state, kAscii, [](const QString& s) { return FoldKey(s); });
}
void BM_FoldAsciiLower(benchmark::State& state) {
    Run(state, kAsciiLower, [](const QString& s) { return FoldKey(s); });
}
void BM_FoldBeyondAscii(benchmark::State& state) {
    Run(state, kBeyond, [](const QString& s) { return FoldKey(s); });
}
void BM_QtFoldBeyondAscii(benchmark::State& state) {
    Run(state, kBeyond, [](const QString& s) { return s.toCaseFolded(); });
}
BENCHMARK(BM_CopyAscii);
BENCHMARK(BM_FoldAscii);
BENCHMARK(BM_FoldAsciiLower);
BENCHMARK(BM_FoldBeyondAscii);
BENCHMARK(BM_QtFoldBeyondAscii);

void PrintRatios(const RatioReporter& r) {
    r.Ratio("fold ASCII / copy ASCII", "BM_FoldAscii", "BM_CopyAscii");
    r.Ratio("fold lower-case ASCII / copy ASCII", "BM_FoldAsciiLower", "BM_CopyAscii");
    r.Ratio("fold beyond ASCII / fold ASCII", "BM_FoldBeyondAscii", "BM_FoldAscii");
    r.Ratio("fold beyond ASCII / Qt's one-character fold", "BM_FoldBeyondAscii", "BM_QtFoldBeyondAscii");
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
