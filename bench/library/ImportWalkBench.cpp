// The program's import walk over a workflow database through the access library, against the same
// reads made straight through the runtime, in one run; the ratio of the two is printed at the end.
#include "RatioReporter.h"
#include "workflow_db.h"

#include "brellin32.h"
#include "notesrt/notesrt.h"

#include <benchmark/benchmark.h>
#include <cstdlib>
#include <cstring>
#include <dlfcn.h>
#include <filesystem>
#include <iostream>
#include <stdexcept>
#include <string>

namespace {

// Both the size of the database that is built and the count that report() demands of every walk.
constexpr int kDocuments = 32767;
constexpr const char* kTextFields[] = {"Bearbeiter", "Aufgabe", "Nummer", "Vorgaenger", "Typ", "Auftrag"};
constexpr const char* kTimeFields[] = {"Erstellt", "Geaendert"};

// A temporary data directory with the shared workflow database, removed at exit; the runtime stays
// started on it for the direct reads.
struct Database {
    std::string dir;
    Database() {
        std::string tmpl = (std::filesystem::temp_directory_path() / "bench-library-XXXXXX").string();
        // mkdtemp overwrites the six X's in place, so the path must be writable, and tmpl holds
        // the real directory name afterwards.
        if (!::mkdtemp(tmpl.data())) throw std::runtime_error("mkdtemp failed");
        dir = tmpl;
        std::string error;
        ::setenv("NOTESRT_DATA", dir.c_str(), 1);
        if (bench::build_workflow_data_dir(dir, kDocuments, &error) != NRT_OK || nrt_start() != NRT_OK)
            throw std::runtime_error("the workflow database cannot be built: " + error);
    }
    // The runtime ends before its data directory goes. The error_code overload keeps a failed
    // removal from throwing out of the destructor.
    ~Database() {
        nrt_end();
        std::error_code ignored;
        std::filesystem::remove_all(dir, ignored);
    }
    static constexpr const char* kDatabase = bench::kWorkflowFile;
    static constexpr const char* kView = bench::kWorkflowCategorisedView;
};

// Built by whichever benchmark calls first and shared by the other, so both walks read the same
// documents.
Database& database() {
    static Database db;
    return db;
}

// RTLD_NOW binds every symbol at load time, so no lazy binding falls into a timed walk.
void* library() {
    static void* handle = dlopen(BRELLIN32_PATH, RTLD_NOW | RTLD_LOCAL);
    return handle;
}

template <class F> F entry(const char* name) {
    return reinterpret_cast<F>(dlsym(library(), name));
}
// The name gives both the type, from the header's declaration, and the string to look up. decltype
// does not evaluate its operand, so the program needs no link against the library.
#define BRL(name) entry<decltype(&::name)>(#name)

// The entry points the import uses, each looked up once by name, as the program keeps them.
struct Entries {
    decltype(&::InitNotes) InitNotes = BRL(InitNotes);
    decltype(&::TermNotes) TermNotes = BRL(TermNotes);
    decltype(&::DBOpen) DBOpen = BRL(DBOpen);
    decltype(&::DBClose) DBClose = BRL(DBClose);
    decltype(&::GetDBTitle) GetDBTitle = BRL(GetDBTitle);
    decltype(&::ViewOpen) ViewOpen = BRL(ViewOpen);
    decltype(&::ViewClose) ViewClose = BRL(ViewClose);
    decltype(&::ViewReadEntries) ViewReadEntries = BRL(ViewReadEntries);
    decltype(&::GoTopOfView) GoTopOfView = BRL(GoTopOfView);
    decltype(&::EndOfView) EndOfView = BRL(EndOfView);
    decltype(&::IsCategory) IsCategory = BRL(IsCategory);
    decltype(&::Skip) Skip = BRL(Skip);
    decltype(&::NoteOpen) NoteOpen = BRL(NoteOpen);
    decltype(&::NoteClose) NoteClose = BRL(NoteClose);
    decltype(&::GetNoteID) GetNoteID = BRL(GetNoteID);
    decltype(&::FieldIsPresent) FieldIsPresent = BRL(FieldIsPresent);
    decltype(&::GetTextField) GetTextField = BRL(GetTextField);
    decltype(&::GetTimeDateField) GetTimeDateField = BRL(GetTimeDateField);
};

struct Walked {
    int documents = 0;
    std::size_t bytes = 0;
};

// No handle is passed between these calls: the library itself keeps the open database, view and
// note. The order of the calls is therefore the only thing that ties a field read to its document.
Walked walkThroughLibrary(const Entries& e) {
    Walked w;
    e.InitNotes();
    e.DBOpen(Database::kDatabase);
    std::string title = e.GetDBTitle();
    e.ViewOpen(Database::kView);
    e.ViewReadEntries("");
    e.GoTopOfView();
    while (static_cast<int16_t>(e.EndOfView()) == 0) {
        // Starting at -1 lets the first category row be skipped. The loop passes several category
        // rows in a row and stops once Skip returns something other than -1, so it cannot hang
        // there.
        int16_t moved = -1;
        while (static_cast<int16_t>(e.IsCategory()) != 0 && moved == -1)
            moved = static_cast<int16_t>(e.Skip(1));
        if (static_cast<int16_t>(e.NoteOpen()) == -1) {
            for (const char* field : kTextFields) {
                if (e.FieldIsPresent(field) != 0) w.bytes += std::string(e.GetTextField(field)).size();
            }
            for (const char* field : kTimeFields) {
                if (e.FieldIsPresent(field) != 0) w.bytes += std::string(e.GetTimeDateField(field)).size();
            }
            w.bytes += e.GetNoteID() != 0 ? 1 : 0;
            e.NoteClose();
            ++w.documents;
        }
        // Outside the if, so the walk moves on even when a note did not open; otherwise EndOfView
        // would never change.
        e.Skip(1);
    }
    e.ViewClose();
    e.DBClose();
    e.TermNotes();
    benchmark::DoNotOptimize(title);
    return w;
}

// The baseline: the same title, fields, times and string copies as the walk through the library,
// but with explicit handles and the view's rows fetched in one block.
Walked walkThroughRuntime() {
    Walked w;
    // Database has already started the runtime; this start is paired with the nrt_end below, as
    // the other walk pairs InitNotes with TermNotes.
    nrt_start();
    NRT_HANDLE db = 0;
    nrt_db_open(Database::kDatabase, &db);
    char info[NRT_DBINFO_SIZE] = {};
    nrt_db_info_get(db, info);
    std::string title = info;
    NRT_NOTEID viewId = 0;
    nrt_design_find(db, Database::kView, NRT_NOTE_CLASS_VIEW, &viewId);
    NRT_HANDLE collection = 0;
    nrt_collection_open(db, db, viewId, 0, 0, &collection, nullptr);
    NRT_COLLECTION_POSITION position{};
    position.tumbler[0] = 1;
    NRT_HANDLE buffer = 0;
    uint32_t rows = 0;
    // One call without a loop for further rows: if it returned only part of the view, the document
    // count would fall short and report() would flag the run.
    nrt_collection_read(collection, &position, 0, 0, NRT_NAVIGATE_NEXT, NRT_READ_ALL,
                        NRT_READ_NOTEID | NRT_READ_SUMMARY, &buffer, nullptr, nullptr, &rows, nullptr);
    const auto* data = static_cast<const uint8_t*>(nrt_mem_lock(buffer));
    static char text[0xFFFF];
    std::size_t at = 0;
    for (uint32_t r = 0; r < rows; ++r) {
        NRT_NOTEID id = 0;
        uint16_t total = 0;
        // Rows are packed without alignment, hence memcpy. Each has a 4-byte id, then a 2-byte
        // length that counts itself and the data after it: with total = 30 the next row starts 34
        // bytes on.
        std::memcpy(&id, data + at, 4);
        std::memcpy(&total, data + at + 4, 2);
        at += 4u + total;
        // A category row has no note to open. The offset has already moved past it, so continue is
        // fine here.
        if ((id & NRT_NOTEID_CATEGORY) != 0) continue;
        NRT_HANDLE note = 0;
        if (nrt_note_open(db, id, 0, &note) != NRT_OK) continue;
        for (const char* field : kTextFields) {
            if (nrt_item_info(note, field, static_cast<uint16_t>(std::strlen(field)), nullptr, nullptr,
                              nullptr, nullptr) != NRT_OK)
                continue;
            const uint16_t n = nrt_item_get_text(note, field, text, sizeof text, nullptr);
            // Swaps one byte for one, so n remains the length of the text.
            for (uint16_t i = 0; i < n; ++i)
                if (text[i] == '\0') text[i] = '\n';
            w.bytes += std::string(text, n).size();
        }
        for (const char* field : kTimeFields) {
            if (nrt_item_info(note, field, static_cast<uint16_t>(std::strlen(field)), nullptr, nullptr,
                              nullptr, nullptr) != NRT_OK)
                continue;
            NRT_TIMEDATE td{};
            // One byte more than the 80 passed as the limit, so the zeroed array keeps a
            // terminator.
            char when[81] = {};
            uint16_t n = 0;
            if (nrt_item_get_time(note, field, &td) &&
                nrt_timedate_to_text(nullptr, nullptr, &td, when, 80, &n) == NRT_OK)
                w.bytes += std::string(when, n).size();
        }
        w.bytes += id != 0 ? 1 : 0;
        nrt_note_close(note);
        ++w.documents;
    }
    // data points into this buffer and must not be used from here on.
    nrt_mem_unlock(buffer);
    nrt_mem_free(buffer);
    nrt_collection_close(collection);
    nrt_db_close(db);
    nrt_end();
    benchmark::DoNotOptimize(title);
    return w;
}

// Sees only the last iteration's walk. The bytes counter makes the two benchmarks comparable:
// different figures would mean that they did not read the same text.
void report(benchmark::State& state, const Walked& w) {
    if (w.documents != kDocuments) state.SkipWithError("not every document was read");
    state.counters["documents"] = w.documents;
    state.counters["bytes"] = static_cast<double>(w.bytes);
}

void BM_ImportWalkThroughLibrary(benchmark::State& state) {
    // Called ahead of the loop so that building the database is not timed, and ahead of the first
    // InitNotes so that NOTESRT_DATA is already set.
    database();
    const Entries entries;
    Walked w;
    for (auto _ : state)
        w = walkThroughLibrary(entries);
    report(state, w);
}

void BM_SameReadsThroughRuntime(benchmark::State& state) {
    database();
    Walked w;
    for (auto _ : state)
        w = walkThroughRuntime();
    report(state, w);
}

// Benchmarks run in the order of registration, the baseline first. PrintRatios finds them by these
// function names, so a rename must be made there too.
BENCHMARK(BM_SameReadsThroughRuntime)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(BM_ImportWalkThroughLibrary)->Unit(benchmark::kMillisecond)->MinTime(2.0);

// The library's time over the runtime's.
void PrintRatios(const RatioReporter& r) {
    // Numerator first: 120 ms for the library against 100 ms for the runtime gives 1.2.
    r.Ratio("library / runtime", "BM_ImportWalkThroughLibrary", "BM_SameReadsThroughRuntime");
}

} // namespace

int main(int argc, char** argv) {
    // Takes the benchmark flags it knows out of argv; anything left over makes the next check end
    // the program with 1.
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    RatioReporter reporter(PrintRatios);
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    return 0;
}
