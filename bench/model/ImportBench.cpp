// The import of a view of 32,767 cases with ten steps each, against the walk alone: the same
// calls through the same wrapper, reading the same fields, without building anything. Both run in
// one process on one database; the ratio and the peak memory are printed at the end.
#include "workflow_db.h"

#include "model/ApplicationInfo.h"
#include "model/LoadedNotesLibrary.h"
#include "model/MyDebug.h"
#include "model/NotesAccess.h"
#include "model/Workflow.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QSettings>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <cstdio>
#include <iostream>
#include <map>
#include <sys/resource.h>
#include <unistd.h>
#include <vector>

namespace {
constexpr int kDocuments = 32767;

std::shared_ptr<DBSetting> Settings() {
    auto s = std::make_shared<DBSetting>();
    s->Database = QString::fromLatin1(bench::kWorkflowFile);
    s->View = QString::fromLatin1(bench::kWorkflowView);
    s->AgentFilter = NamePartAll;
    s->AgentField = QStringLiteral("Bearbeiter");
    s->TaskField = QStringLiteral("Aufgabe");
    s->NumberField = QStringLiteral("Nummer");
    s->PredecessorsField = QStringLiteral("Vorgaenger");
    s->TypeField = QStringLiteral("Typ");
    s->JobField = QStringLiteral("Auftrag");
    s->CreatedField = QStringLiteral("Erstellt");
    s->ModifiedField = QStringLiteral("Geaendert");
    return s;
}

long PeakKilobytes() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
}

long ResidentKilobytes() {
    long pages = 0, resident = 0;
    if (FILE* f = std::fopen("/proc/self/statm", "r")) {
        if (std::fscanf(f, "%ld %ld", &pages, &resident) != 2) resident = 0;
        std::fclose(f);
    }
    return resident * (sysconf(_SC_PAGESIZE) / 1024);
}

// What the import reads of the open view, and nothing more.
int Walk(const DBSetting& s) {
    NotesAccess& notes = *TheNotesAccess;
    int documents = 0;
    size_t bytes = 0;
    notes.nViewReadEntries(s.Key);
    notes.nGoTopOfView();
    while (notes.nEndOfView() == 0) {
        if (notes.nNextNoteOpen() == -1) {
            for (const QString* field : {&s.AgentField, &s.TaskField, &s.NumberField, &s.PredecessorsField,
                                         &s.TypeField, &s.JobField})
                if (notes.bFieldIsPresent(*field))
                    bytes += static_cast<size_t>(notes.sGetTextField(*field).size());
            for (const QString* field : {&s.CreatedField, &s.ModifiedField})
                if (notes.bFieldIsPresent(*field)) bytes += notes.dGetTimeDateField(*field) != 0.0 ? 1 : 0;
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

// Memory around the first import of the run: resident before and after, and the process's peak.
struct Memory {
    long before = 0, after = 0, peak = 0;
};
Memory g_walk, g_import;

void BM_WalkAlone(benchmark::State& state) {
    auto settings = Settings();
    int documents = 0;
    for (auto _ : state) {
        OpenView open(*settings);
        documents = Walk(*settings);
    }
    if (documents != kDocuments) state.SkipWithError("not every document was read");
    state.counters["documents"] = documents;
    if (g_walk.peak == 0) g_walk.peak = PeakKilobytes();
}

void BM_Import(benchmark::State& state) {
    auto settings = Settings();
    // Every workflow stays until the end, so each import allocates into a heap as fresh as the
    // program's first one (a release just before would leave the allocator consolidating).
    std::vector<std::unique_ptr<Workflow>> kept;
    for (auto _ : state) {
        const bool first = g_import.peak == 0;
        if (first) g_import.before = ResidentKilobytes();
        OpenView open(*settings);
        auto wf = std::make_unique<Workflow>();
        wf->SetTheSettings(settings);
        if (!wf->Read()) {
            state.SkipWithError(qPrintable(wf->ImportFailure()));
            return;
        }
        kept.push_back(std::move(wf));
        if (first) {
            g_import.after = ResidentKilobytes();
            g_import.peak = PeakKilobytes();
        }
    }
    state.counters["documents"] = kept.empty() ? 0 : kept.front()->NumOfDocs();
    state.counters["max_steps"] = kept.empty() ? 0 : kept.front()->MaxNumOfSteps();
}

BENCHMARK(BM_WalkAlone)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(BM_Import)->Unit(benchmark::kMillisecond)->MinTime(2.0);

class RatioReporter : public benchmark::ConsoleReporter {
  public:
    void ReportRuns(const std::vector<Run>& runs) override {
        for (const Run& run : runs)
            if (run.run_type == Run::RT_Iteration && !run.error_occurred)
                times_[run.run_name.function_name] = run.GetAdjustedRealTime();
        ConsoleReporter::ReportRuns(runs);
    }
    void Finalize() override {
        ConsoleReporter::Finalize();
        auto walk = times_.find("BM_WalkAlone");
        auto import = times_.find("BM_Import");
        if (walk != times_.end() && import != times_.end() && walk->second > 0)
            std::cout << "import / walk alone: " << import->second / walk->second << "\n";
        std::cout << "process peak after the walks: " << g_walk.peak / 1024
                  << " MB; after the first import: " << g_import.peak / 1024
                  << " MB; the imported workflow holds " << (g_import.after - g_import.before) / 1024
                  << " MB\n";
    }

  private:
    std::map<std::string, double> times_;
};
} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;

    QTemporaryDir dir;
    QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, dir.filePath(QStringLiteral("settings")));
    // KELVO_BENCH_DATA names a folder to keep the database in between runs (built when missing).
    const QString data = qEnvironmentVariableIsSet("KELVO_BENCH_DATA")
                             ? qEnvironmentVariable("KELVO_BENCH_DATA")
                             : dir.filePath(QStringLiteral("data"));
    if (!QFileInfo::exists(data + u'/' + QLatin1String(bench::kWorkflowFile))) {
        QDir().mkpath(data);
        std::string error;
        if (bench::build_workflow_data_dir(data.toStdString(), kDocuments, &error) != NRT_OK) {
            std::cerr << "bench-model: the workflow database cannot be built: " << error << "\n";
            return 1;
        }
    }
    qputenv("NOTESRT_DATA", QFile::encodeName(data));

    // As in the program: the trace log (every step object writes its lines), settings, the library.
    if (!qEnvironmentVariableIsSet("KELVO_BENCH_NO_TRACE"))
        TheDebug = std::make_unique<MyDebug>(dir.filePath(QStringLiteral("Debug.log")));
    TheApplicationInfo = std::make_unique<ApplicationInfo>(
        [](int id) { return id == 3400 ? QStringLiteral("30") : QStringLiteral("24"); });
    TheNotesAccess =
        std::make_unique<NotesAccess>(std::make_unique<LoadedNotesLibrary>(QStringLiteral(BRELLIN32_PATH)));

    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();

    TheNotesAccess.reset();
    TheApplicationInfo.reset();
    TheDebug.reset();
    return 0;
}
