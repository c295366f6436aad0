/*
 * Builds a throwaway workflow database and removes it again. The constructor does all the work: it
 * makes a temporary directory, points NOTESRT_DATA at it, starts the runtime, then writes the
 * documents and, last, the view that lists them. Setup calls go through check(), which turns a bad
 * status into an exception naming the step. The database is closed at the end, but the runtime
 * keeps running until the destructor.
 */
#include "WorkflowDb.h"

#include "notesrt/notesrt.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <vector>

namespace benchlib {
namespace {

void check(NRT_STATUS status, const char* what) {
    if (status != NRT_OK) throw std::runtime_error(std::string(what) + ": status " + std::to_string(status));
}

// The first entry sets the item and the others are appended to it, so entries must hold at least
// one string.
void setList(NRT_HANDLE note, const char* name, const std::vector<std::string>& entries) {
    check(nrt_item_set_text_list(note, name, entries[0].c_str(), 0xFFFF), "text list");
    for (std::size_t i = 1; i < entries.size(); ++i)
        check(nrt_item_append_text_list(note, name, entries[i].c_str(), 0xFFFF, 1), "append");
}

// The length is passed in 16 bits, so text must stay below 65,536 bytes.
void setText(NRT_HANDLE note, const char* name, const std::string& text) {
    check(nrt_item_set_text(note, name, text.data(), static_cast<uint16_t>(text.size())), "text");
}

} // namespace

WorkflowDb::WorkflowDb(int documents) : documents_(documents) {
    std::string pattern = (std::filesystem::temp_directory_path() / "brellin32-bench-XXXXXX").string();
    if (mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp");
    dir_ = pattern;
    // The temporary stream is closed at the end of the statement, so the file is complete before
    // nrt_start.
    std::ofstream(dir_ + "/notesrt.ini") << "UserName=CN=Bench/O=Firma\n";
    setenv("NOTESRT_DATA", dir_.c_str(), 1);
    check(nrt_start(), "start");
    check(nrt_db_create(kDatabase, 0xFF01, 0), "create");
    NRT_HANDLE db = 0;
    check(nrt_db_open(kDatabase, &db), "open");
    check(nrt_db_info_put(db, "Workflow\nMeasurement data"), "info");

    const char* types[] = {"Antrag", "Beschwerde", "Reklamation", "Anfrage", "Auftrag"};
    // A fixed seed: the same number of documents gives the same content on each run with the same
    // C library.
    std::srand(42);
    for (int d = 0; d < documents; ++d) {
        NRT_HANDLE note = 0;
        check(nrt_note_create(db, &note), "note");
        // 8 to 12 steps.
        const int steps = 8 + std::rand() % 5;
        std::vector<std::string> agents, tasks, numbers, predecessors;
        for (int s = 1; s <= steps; ++s) {
            agents.push_back("CN=Bearbeiter " + std::to_string(std::rand() % 40) + "/OU=Team " +
                             std::to_string(std::rand() % 5) + "/O=Firma");
            tasks.push_back("Aufgabe " + std::to_string(std::rand() % 25));
            numbers.push_back(std::to_string(s));
            // Each step follows the one before it: 8 steps give the numbers 1 to 8 and the
            // predecessors 0 to 7.
            predecessors.push_back(std::to_string(s - 1));
        }
        setText(note, "Form", "Vorgang");
        setList(note, "Bearbeiter", agents);
        setList(note, "Aufgabe", tasks);
        setList(note, "Nummer", numbers);
        setList(note, "Vorgaenger", predecessors);
        setText(note, "Typ", types[d % 5]);
        char job[16];
        std::snprintf(job, sizeof job, "A-%06d", d);
        setText(note, "Auftrag", job);
        NRT_TIMEDATE created{};
        NRT_TIMEDATE changed{};
        // Days stop at 28, so the date exists in every month. Document 30 is created on 3 July
        // 2022 at 06:30; years end at 2023, before any change date.
        nrt_timedate_make(2020 + d % 4, 1 + d % 12, 1 + d % 28, d % 24, d % 60, 0, &created);
        nrt_timedate_make(2024, 1 + d % 12, 1 + d % 28, 12, 0, 0, &changed);
        check(nrt_item_set_time(note, "Erstellt", &created), "time");
        check(nrt_item_set_time(note, "Geaendert", &changed), "time");
        check(nrt_note_update(note, NRT_UPDATE_FAST), "update");
        nrt_note_close(note);
    }

    NRT_HANDLE view = 0;
    check(nrt_note_create(db, &view), "view");
    const uint16_t viewClass = NRT_NOTE_CLASS_VIEW;
    check(nrt_note_header_set(view, NRT_HEADER_CLASS, &viewClass), "class");
    setText(view, NRT_VIEW_ITEM_TITLE, std::string(kView) + "|cases");
    setList(view, NRT_VIEW_ITEM_COLUMNS, {"Typ", "Auftrag"});
    // Entries match the columns above by position: Typ is sorted and categorised, Auftrag only
    // sorted.
    setList(view, NRT_VIEW_ITEM_SORT, {"asc,category", "asc"});
    setList(view, NRT_VIEW_ITEM_FORMS, {"Vorgang"});
    check(nrt_note_update(view, 0), "view update");
    nrt_note_close(view);
    nrt_db_close(db);
}

WorkflowDb::~WorkflowDb() {
    nrt_end();
    std::error_code ignored;
    std::filesystem::remove_all(dir_, ignored);
}

} // namespace benchlib
