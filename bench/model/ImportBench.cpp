// The import of a view of 32,767 cases of a real log's shape (200 agents, 40 tasks, 6 to 14 steps
// each), as the program runs it (trace log on), against a plain SQLite scan of the same rows and
// against the walk alone (the same calls through the same wrapper, reading the same fields, without
// building anything); a walk over every document's steps level by level through the cursor-free
// queries; and the load of the imported workflow's analysis file against reading its bytes. All run
// in one process on one database; the ratios and the memory the imported workflow holds are printed
// at the end.
#include "RatioReporter.h"
#include "workflow_db.h"
#include "workflow_process.h"

#include "model/LoadAhead.h"
#include "model/NotesAccess.h"
#include "model/OneTo.h"
#include "model/StepArena.h"
#include "model/Workflow.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <cstdio>
#include <ctime>
#include <iostream>
#include <malloc.h>
#include <memory>
#include <sqlite3.h>
#include <sys/resource.h>
#include <unistd.h>
#include <vector>

namespace {
long PeakKilobytes() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
}

long MinorFaults() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_minflt;
}

long ResidentKilobytes() {
    long pages = 0, resident = 0;
    if (FILE* f = std::fopen("/proc/self/statm", "r")) {
        if (std::fscanf(f, "%ld %ld", &pages, &resident) != 2) resident = 0;
        std::fclose(f);
    }
    return resident * (sysconf(_SC_PAGESIZE) / 1024);
}

// CPU seconds of the process's threads named `name` (the memory helpers), from the kernel's counts.
double ThreadSeconds(const char* name) {
    const long ticks = sysconf(_SC_CLK_TCK);
    double seconds = 0;
    const QDir tasks(QStringLiteral("/proc/self/task"));
    for (const QString& tid : tasks.entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        QFile comm(tasks.filePath(tid + QStringLiteral("/comm")));
        if (!comm.open(QIODevice::ReadOnly) || comm.readAll().trimmed() != name) continue;
        QFile stat(tasks.filePath(tid + QStringLiteral("/stat")));
        if (!stat.open(QIODevice::ReadOnly)) continue;
        // After the name in parentheses: state is field 3, user and system time fields 14 and 15.
        const QByteArray line = stat.readAll();
        const QList<QByteArray> fields = line.mid(line.lastIndexOf(')') + 2).split(' ');
        if (fields.size() > 12 && ticks > 0)
            seconds += static_cast<double>(fields[11].toLongLong() + fields[12].toLongLong()) /
                       static_cast<double>(ticks);
    }
    return seconds;
}

double CallingThreadSeconds() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

double ProcessSeconds() {
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

// Bytes the heap hands out: the memory a workflow holds, without what the allocator keeps aside.
// The step graphs' arenas count whole, as they are mapped.
long HeapBytes() {
    return static_cast<long>(mallinfo2().uordblks + StepArena::MappedBytes());
}

// What the import reads of the open view, through the same calls, and nothing more.
int Walk(const DBSetting& s) {
    NotesAccess& notes = *TheNotesAccess;
    int documents = 0;
    size_t bytes = 0;
    const QByteArray texts[] = {s.AgentField.toUtf8(),        s.TaskField.toUtf8(), s.NumberField.toUtf8(),
                                s.PredecessorsField.toUtf8(), s.TypeField.toUtf8(), s.JobField.toUtf8()};
    const QByteArray dates[] = {s.CreatedField.toUtf8(), s.ModifiedField.toUtf8()};
    QString text;
    notes.nViewReadEntries(s.Key);
    notes.nGoTopOfView();
    while (notes.nEndOfView() == 0) {
        if (notes.nNextNoteOpen() == -1) {
            for (const QByteArray& field : texts)
                if (notes.FieldIsPresent(field)) {
                    notes.ReadTextField(field, text);
                    bytes += static_cast<size_t>(text.size());
                }
            for (const QByteArray& field : dates)
                if (notes.FieldIsPresent(field)) bytes += notes.TimeDateField(field) != 0.0 ? 1 : 0;
            bytes += notes.nGetNoteID() != 0 ? 1 : 0;
            ++documents;
            notes.nNoteClose();
        }
        if (notes.nSkip(1) != -1) break;
    }
    benchmark::DoNotOptimize(bytes);
    return documents;
}

struct OpenView {
    explicit OpenView(const DBSetting& s) {
        TheNotesAccess->nDBOpen(s.Database);
        TheNotesAccess->nViewOpen(s.View);
    }
    ~OpenView() {
        TheNotesAccess->nViewClose();
        TheNotesAccess->nDBClose();
    }
    OpenView(const OpenView&) = delete;
    OpenView& operator=(const OpenView&) = delete;
};

// Memory around the first import of the run: resident and heap before and after, and the process's
// peak.
struct Memory {
    long before = 0, after = 0, peak = 0;
    long heapBefore = 0, heapAfter = 0;
};
Memory g_walk, g_import;
// Where the imports' CPU went, summed over the timed ones: the reading thread, the memory helpers
// and the rest (the builder thread).
struct CpuSplit {
    double reader = 0, helpers = 0, total = 0;
    int imports = 0;
} g_split;
// The first workflow imported, kept for the walk over its steps.
std::unique_ptr<Workflow> g_workflow;
QString g_dataDir;

// One statement over every stored document row, touching each row's items.
void BM_SqliteScan(benchmark::State& state) {
    sqlite3* db = nullptr;
    const QByteArray path = QFile::encodeName(g_dataDir + u'/' + QLatin1String(bench::kWorkflowFile));
    if (sqlite3_open_v2(path.constData(), &db, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK) {
        sqlite3_close(db);
        return state.SkipWithError("the database cannot be opened with SQLite");
    }
    size_t rows = 0;
    for (auto _ : state) {
        sqlite3_stmt* st = nullptr;
        sqlite3_prepare_v2(db, "SELECT id, items FROM notes WHERE class = 1", -1, &st, nullptr);
        size_t bytes = 0;
        rows = 0;
        while (sqlite3_step(st) == SQLITE_ROW) {
            const auto* blob = static_cast<const unsigned char*>(sqlite3_column_blob(st, 1));
            const int n = sqlite3_column_bytes(st, 1);
            bytes += static_cast<size_t>(n) + (n ? blob[n - 1] : 0);
            ++rows;
        }
        sqlite3_finalize(st);
        benchmark::DoNotOptimize(bytes);
    }
    sqlite3_close(db);
    if (rows != bench::kWorkflowDocuments) state.SkipWithError("wrong row count");
    state.counters["documents"] = static_cast<double>(rows);
}

void BM_WalkAlone(benchmark::State& state) {
    auto settings = bench::workflow_settings();
    int documents = 0;
    const long faultsBefore = MinorFaults();
    for (auto _ : state) {
        OpenView open(*settings);
        documents = Walk(*settings);
    }
    if (documents != bench::kWorkflowDocuments) state.SkipWithError("not every document was read");
    state.counters["documents"] = documents;
    state.counters["faults"] = benchmark::Counter(static_cast<double>(MinorFaults() - faultsBefore),
                                                  benchmark::Counter::kAvgIterations);
    if (g_walk.peak == 0) g_walk.peak = PeakKilobytes();
}

void BM_Import(benchmark::State& state) {
    auto settings = bench::workflow_settings();
    // Every workflow stays until the end, so each import allocates into a heap as fresh as the
    // program's first one (a release just before would leave the allocator consolidating).
    std::vector<std::unique_ptr<Workflow>> kept;
    const long faultsBefore = MinorFaults();
    CpuSplit split;
    const double readerBefore = CallingThreadSeconds(), helpersBefore = ThreadSeconds("hugeblocks"),
                 totalBefore = ProcessSeconds();
    for (auto _ : state) {
        ++split.imports;
        const bool first = g_import.peak == 0;
        if (first) {
            g_import.before = ResidentKilobytes();
            g_import.heapBefore = HeapBytes();
        }
        auto wf = std::make_unique<Workflow>();
        wf->SetTheSettings(settings);
        {
            OpenView open(*settings);
            if (!wf->Read()) {
                state.SkipWithError(qPrintable(wf->ImportFailure()));
                return;
            }
        }
        kept.push_back(std::move(wf));
        // Measured once the view is closed: what stays is the workflow's.
        if (first) {
            g_import.after = ResidentKilobytes();
            g_import.heapAfter = HeapBytes();
            g_import.peak = PeakKilobytes();
        }
    }
    split.reader = CallingThreadSeconds() - readerBefore;
    split.helpers = ThreadSeconds("hugeblocks") - helpersBefore;
    split.total = ProcessSeconds() - totalBefore;
    g_split = split;
    // Fresh memory is dear here: every first touch of a page is a fault.
    state.counters["faults"] = benchmark::Counter(static_cast<double>(MinorFaults() - faultsBefore),
                                                  benchmark::Counter::kAvgIterations);
    state.counters["held_MB"] =
        static_cast<double>(g_import.heapAfter - g_import.heapBefore) / (1024.0 * 1024.0);
    state.counters["documents"] = kept.empty() ? 0 : kept.front()->NumOfDocs();
    state.counters["max_steps"] = kept.empty() ? 0 : kept.front()->MaxNumOfSteps();
    if (!kept.empty() && !g_workflow) g_workflow = std::move(kept.front());
}

// Every document's steps level by level, as the graphs and statistics read them, with the step
// counts per agent, task and combination.
void BM_WalkLevels(benchmark::State& state) {
    if (!g_workflow) return state.SkipWithError("no workflow imported");
    const Workflow& wf = *g_workflow;
    std::vector<StepInfo> steps;
    StepCounts counts;
    long visited = 0;
    for (auto _ : state) {
        visited = 0;
        counts = StepCounts();
        for (int16_t doc : OneTo(wf.NumOfDocs())) {
            for (int16_t level : OneTo(wf.MaxNumOfSteps())) {
                wf.StepsAt(doc, level, steps);
                visited += static_cast<long>(steps.size());
            }
            wf.CountSteps(doc, counts);
        }
        benchmark::DoNotOptimize(counts);
    }
    state.counters["steps"] = static_cast<double>(visited);
}

// The imported workflow as an analysis file, saved once; imported here when the import benchmark
// did not run (a filter that picks the file benchmarks alone).
QString AnalysisFile() {
    static const QString file = [] {
        if (!g_workflow) {
            auto settings = bench::workflow_settings();
            auto wf = std::make_unique<Workflow>();
            wf->SetTheSettings(settings);
            OpenView open(*settings);
            if (!wf->Read()) return QString();
            g_workflow = std::move(wf);
        }
        const QString path = g_dataDir + QStringLiteral("/bench.awb");
        g_workflow->Save(path);
        return path;
    }();
    return file;
}

// The floor of a load: the file's bytes read into memory.
void BM_ReadAnalysisBytes(benchmark::State& state) {
    const QString path = AnalysisFile();
    if (path.isEmpty()) return state.SkipWithError("no workflow imported");
    qint64 bytes = 0;
    for (auto _ : state) {
        QFile f(path);
        if (!f.open(QIODevice::ReadOnly)) return state.SkipWithError("the analysis file cannot be read");
        const QByteArray all = f.readAll();
        bytes = all.size();
        benchmark::DoNotOptimize(all.constData());
    }
    state.counters["MB"] = static_cast<double>(bytes) / (1024.0 * 1024.0);
}

void LoadAnalysisFile(benchmark::State& state) {
    const QString path = AnalysisFile();
    if (path.isEmpty()) return state.SkipWithError("no workflow imported");
    int documents = 0;
    long held = -1;
    for (auto _ : state) {
        const long before = held < 0 ? HeapBytes() : 0;
        auto wf = std::make_unique<Workflow>();
        wf->Load(path);
        documents = wf->NumOfDocs();
        state.PauseTiming();
        if (held < 0) held = HeapBytes() - before; // the memory a loaded workflow holds
        wf.reset();
        state.ResumeTiming();
    }
    state.counters["documents"] = documents;
    state.counters["held_MB"] = static_cast<double>(held) / (1024.0 * 1024.0);
}

void BM_LoadAnalysisFile(benchmark::State& state) {
    LoadAnalysisFile(state);
}

// The same without helper threads: what they gain.
void BM_LoadAnalysisFileOnOneThread(benchmark::State& state) {
    LoadAhead& settings = LoadAhead::Settings();
    const LoadAhead saved = settings;
    settings.helpers = 0;
    LoadAnalysisFile(state);
    settings = saved;
}

BENCHMARK(BM_SqliteScan)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(BM_WalkAlone)->Unit(benchmark::kMillisecond)->MinTime(2.0);
// CPU time over all the process's threads: the import's reader and the helpers that touch memory
// ahead count with it.
BENCHMARK(BM_Import)->Unit(benchmark::kMillisecond)->MinTime(2.0)->MeasureProcessCPUTime()->UseRealTime();
BENCHMARK(BM_WalkLevels)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(BM_ReadAnalysisBytes)->Unit(benchmark::kMillisecond)->MinTime(1.0);
BENCHMARK(BM_LoadAnalysisFile)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(BM_LoadAnalysisFileOnOneThread)->Unit(benchmark::kMillisecond)->MinTime(2.0);

void PrintRatios(const RatioReporter& r) {
    r.RatioWithCpu("import / SQLite scan (import CPU over all threads)", "BM_Import", "BM_SqliteScan");
    r.RatioWithCpu("import / walk alone", "BM_Import", "BM_WalkAlone");
    r.RatioWithCpu("level walk / import", "BM_WalkLevels", "BM_Import");
    r.RatioWithCpu("analysis file load / reading its bytes", "BM_LoadAnalysisFile", "BM_ReadAnalysisBytes");
    r.RatioWithCpu("analysis file load / import", "BM_LoadAnalysisFile", "BM_Import");
    r.RatioWithCpu("analysis file load / the same on one thread", "BM_LoadAnalysisFile",
                   "BM_LoadAnalysisFileOnOneThread");
    if (g_split.imports > 0 && g_split.total > 0) {
        const double n = g_split.imports;
        const double builder = g_split.total - g_split.reader - g_split.helpers;
        std::cout << "import CPU per import (ms): reader " << 1e3 * g_split.reader / n << ", builder "
                  << 1e3 * builder / n << ", memory helpers " << 1e3 * g_split.helpers / n << "\n";
    }
    std::cout << "process peak after the walks: " << g_walk.peak / 1024
              << " MB; after the first import: " << g_import.peak / 1024
              << " MB; the imported workflow holds "
              << static_cast<double>(g_import.heapAfter - g_import.heapBefore) / (1024.0 * 1024.0)
              << " MB of heap (" << (g_import.after - g_import.before) / 1024 << " MB resident)\n";
}
} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;

    QTemporaryDir dir;
    // The real shape (200 agents, 40 tasks, 6 to 14 steps); KELVO_BENCH_SMALL=1: 40 agents, 25 tasks
    // and ten steps.
    const bench::WorkflowShape shape =
        qEnvironmentVariableIsSet("KELVO_BENCH_SMALL") ? bench::WorkflowShape{} : bench::kRealShape;
    g_dataDir = bench::start_workflow_process(dir, "bench-model", QStringLiteral(BRELLIN32_PATH), shape);
    if (g_dataDir.isEmpty()) return 1;

    RatioReporter reporter(PrintRatios);
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();

    g_workflow.reset();
    bench::end_workflow_process();
    return 0;
}
