// Reading every workflow document through the runtime against a plain SQLite scan of the same rows.
//
//   ReadDocuments        the view is open (not timed); all ids in one collection read, then per
//                        document: note open, the eight workflow items as text, note close
//   ImportWholeView      the same, and opening the database, finding the view and building its rows
//   ReadDocumentsAfterSnapshot  the per-document part once the view's snapshot is over (every note
//                        open goes to SQLite)
//   SqliteScan           one SQLite statement stepping every stored note row and touching its blob
// At the end the ratios against SqliteScan are printed.
#include "RatioReporter.h"
#include "workflow_db.h"

#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

// Also the row count that the timed view reads and the SQLite scan must return; a different count
// ends the benchmark with an error.
constexpr uint32_t kDocuments = 32767;
const char* const kFile = bench::kWorkflowFile;

// Owns the temporary data directory and the running runtime. ok turns true only once the database
// is built and the runtime has started, and the benchmarks check it before they open anything.
struct Fixture {
    std::string dir;
    bool ok = false;

    Fixture() {
        std::string tmpl = (fs::temp_directory_path() / "notesrt-bench-XXXXXX").string();
        // mkdtemp replaces the X's in place, so tmpl holds the real path only afterwards. On
        // failure dir stays empty and the destructor removes nothing.
        if (!::mkdtemp(tmpl.data())) return;
        dir = tmpl;
        std::string error;
        ::setenv("NOTESRT_DATA", dir.c_str(), 1);
        if (bench::build_workflow_data_dir(dir, kDocuments, &error) != NRT_OK || nrt_start() != NRT_OK) {
            std::fprintf(stderr, "%s\n", error.c_str());
            return;
        }
        ok = true;
    }
    ~Fixture() {
        // The runtime ends before its files are deleted; the error_code overload reports a failed
        // removal without throwing out of the destructor.
        nrt_end();
        std::error_code ec;
        if (!dir.empty()) fs::remove_all(dir, ec);
    }
};

// Built on the first call, which main makes before a benchmark runs, so the setup is not timed;
// destroyed after main returns.
Fixture& fixture() {
    static Fixture f;
    return f;
}

// A failed read gives an empty list, which then fails the row count check in ReadDocuments and
// ImportWholeView.
std::vector<NRT_NOTEID> read_ids(NRT_HANDLE coll) {
    NRT_COLLECTION_POSITION pos{};
    pos.tumbler[0] = 1;
    NRT_HANDLE buf = 0;
    uint32_t read = 0;
    std::vector<NRT_NOTEID> ids;
    if (nrt_collection_read(coll, &pos, 0, 0, NRT_NAVIGATE_NEXT, NRT_READ_ALL, NRT_READ_NOTEID, &buf, nullptr,
                            nullptr, &read, nullptr) != NRT_OK)
        return ids;
    const auto* p = static_cast<const NRT_NOTEID*>(nrt_mem_lock(buf));
    // The ids are copied out because p points into the buffer, which is unlocked and freed next.
    ids.assign(p, p + read);
    nrt_mem_unlock(buf);
    nrt_mem_free(buf);
    return ids;
}

// Opens each note, reads the eight items as text, closes it; the bytes read.
size_t read_documents(NRT_HANDLE db, const std::vector<NRT_NOTEID>& ids) {
    char buf[4096];
    size_t bytes = 0;
    for (NRT_NOTEID id : ids) {
        if (id & NRT_NOTEID_CATEGORY) continue;
        NRT_HANDLE note = 0;
        if (nrt_note_open(db, id, 0, &note) != NRT_OK) return 0;
        // Each item overwrites buf; only the lengths are summed, so the result depends on every
        // read.
        for (const char* item : bench::kWorkflowItems)
            bytes += nrt_item_get_text(note, item, buf, sizeof buf, nullptr);
        nrt_note_close(note);
    }
    return bytes;
}

struct OpenView {
    NRT_HANDLE db = 0, coll = 0;
    bool open() {
        NRT_NOTEID view = 0;
        // The chain stops at the first failure: the collection needs both the database handle and
        // the view id found before it.
        return nrt_db_open(kFile, &db) == NRT_OK &&
               nrt_design_find(db, bench::kWorkflowView, NRT_NOTE_CLASS_VIEW, &view) == NRT_OK &&
               nrt_collection_open(db, db, view, 0, 0, &coll, nullptr) == NRT_OK;
    }
    void close() {
        nrt_collection_close(coll);
        nrt_db_close(db);
    }
};

// The view is opened afresh in each iteration, with the clock stopped, so that every pass reads
// under a new snapshot and not under one that an earlier pass has used.
void ReadDocuments(benchmark::State& state) {
    if (!fixture().ok) return state.SkipWithError("no workflow database");
    for (auto _ : state) {
        state.PauseTiming();
        OpenView v;
        if (!v.open()) return state.SkipWithError("open failed");
        state.ResumeTiming();
        std::vector<NRT_NOTEID> ids = read_ids(v.coll);
        if (ids.size() != kDocuments) return state.SkipWithError("wrong row count");
        benchmark::DoNotOptimize(read_documents(v.db, ids));
        state.PauseTiming();
        v.close();
        state.ResumeTiming();
    }
}

// Closing the collection and the database is inside the timing as well.
void ImportWholeView(benchmark::State& state) {
    if (!fixture().ok) return state.SkipWithError("no workflow database");
    for (auto _ : state) {
        OpenView v;
        if (!v.open()) return state.SkipWithError("open failed");
        std::vector<NRT_NOTEID> ids = read_ids(v.coll);
        if (ids.size() != kDocuments) return state.SkipWithError("wrong row count");
        benchmark::DoNotOptimize(read_documents(v.db, ids));
        v.close();
    }
    // kIsRate divides the total by the measured time: 3 iterations are 98,301 documents, which
    // over 2 seconds gives about 49,150 per second.
    state.counters["docs/s"] =
        benchmark::Counter(static_cast<double>(kDocuments) * static_cast<double>(state.iterations()),
                           benchmark::Counter::kIsRate);
}

void ReadDocumentsAfterSnapshot(benchmark::State& state) {
    if (!fixture().ok) return state.SkipWithError("no workflow database");
    OpenView v;
    if (!v.open()) return state.SkipWithError("open failed");
    std::vector<NRT_NOTEID> ids = read_ids(v.coll);
    // read_ids has copied the ids, so they outlive the collection. Only the database is left to
    // close at the end, which is why v.close() is not used there.
    nrt_collection_close(v.coll); // ends the snapshot
    for (auto _ : state)
        benchmark::DoNotOptimize(read_documents(v.db, ids));
    nrt_db_close(v.db);
}

void SqliteScan(benchmark::State& state) {
    if (!fixture().ok) return state.SkipWithError("no workflow database");
    sqlite3* db = nullptr;
    std::string path = fixture().dir + "/" + kFile;
    if (sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK)
        return state.SkipWithError("sqlite open failed");
    for (auto _ : state) {
        sqlite3_stmt* st = nullptr;
        sqlite3_prepare_v2(db, "SELECT id, items FROM notes WHERE class = 1", -1, &st, nullptr);
        size_t rows = 0, bytes = 0;
        while (sqlite3_step(st) == SQLITE_ROW) {
            const auto* blob = static_cast<const unsigned char*>(sqlite3_column_blob(st, 1));
            int n = sqlite3_column_bytes(st, 1);
            // Adding the last byte makes the scan touch the blob and not just its length. SQLite
            // returns a null pointer for an empty blob, so n is tested first.
            bytes += static_cast<size_t>(n) + (n ? blob[n - 1] : 0);
            ++rows;
        }
        sqlite3_finalize(st);
        if (rows != kDocuments) return state.SkipWithError("wrong row count");
        benchmark::DoNotOptimize(bytes);
    }
    sqlite3_close(db);
}

BENCHMARK(ReadDocuments)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(ImportWholeView)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(ReadDocumentsAfterSnapshot)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(SqliteScan)->Unit(benchmark::kMillisecond)->MinTime(2.0);

// The runtime's reads over the plain SQLite scan of the same rows.
void PrintRatios(const RatioReporter& r) {
    // Without a SqliteScan result, for instance when a filter left it out, nothing is printed.
    // Real time is divided by real time: 120 ms against 40 ms prints 3.00.
    const RatioReporter::Times* base = r.Find("SqliteScan");
    if (!base || base->real <= 0) return;
    for (const char* name : {"ReadDocuments", "ImportWholeView", "ReadDocumentsAfterSnapshot"})
        if (const RatioReporter::Times* t = r.Find(name))
            std::printf("ratio %s / SqliteScan: %.2f\n", name, t->real / base->real);
}

} // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    // An unknown option ends the program before the costly fixture is built.
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    if (!fixture().ok) {
        std::fprintf(stderr, "setting up the workflow database failed\n");
        return 1;
    }
    RatioReporter reporter(PrintRatios);
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    return 0;
}
