/*
 * Writes a synthetic workflow database through the runtime: Build prepares the data directory,
 * creates and opens the file, adds one view note and then one note per case, and closes the
 * database again. A status is handed from step to step, and the first failure skips the remaining
 * writes but not the closing. One generator runs through all cases, so the steps depend only on
 * the fixed seed and the number of documents.
 */
#include "StepDatabase.h"

#include "workflow_db.h"

#include <cstdio>
#include <cstdlib>

namespace stepdb {
namespace {

// The multiplication wraps at 32 bits, and the low eight bits are dropped because they repeat
// after short periods. From 4711 the first next(40) makes the state 265546906, shifts it to
// 1037292 and returns 12. bound must not be 0.
struct Lcg {
    uint32_t state;
    uint32_t next(uint32_t bound) {
        state = state * 1664525u + 1013904223u;
        return (state >> 8) % bound;
    }
};

// The first entry sets the list and later ones are appended to it; a count of 0 writes nothing.
NRT_STATUS SetList(NRT_HANDLE note, const char* name, const std::string* entries, int count) {
    for (int i = 0; i < count; ++i) {
        NRT_STATUS s = i == 0 ? nrt_item_set_text_list(note, name, entries[i].c_str(), 0xFFFF)
                              : nrt_item_append_text_list(note, name, entries[i].c_str(), 0xFFFF, 1);
        if (s) return s;
    }
    return NRT_OK;
}

NRT_STATUS AddView(NRT_HANDLE db) {
    NRT_HANDLE note = 0;
    if (NRT_STATUS s = nrt_note_create(db, &note)) return s;
    uint16_t cls = NRT_NOTE_CLASS_VIEW;
    const std::string columns[] = {"Auftrag"};
    const std::string sort[] = {"asc"};
    NRT_STATUS s = nrt_note_header_set(note, NRT_HEADER_CLASS, &cls);
    if (!s) s = nrt_item_set_text(note, NRT_VIEW_ITEM_TITLE, kView, 0xFFFF);
    if (!s) s = SetList(note, NRT_VIEW_ITEM_COLUMNS, columns, 1);
    if (!s) s = SetList(note, NRT_VIEW_ITEM_SORT, sort, 1);
    if (!s) s = nrt_note_update(note, 0);
    // The note is closed even after a failed write; the close status counts only if nothing failed
    // before.
    NRT_STATUS c = nrt_note_close(note);
    return s ? s : c;
}

NRT_STATUS AddCase(NRT_HANDLE db, uint32_t n, Lcg& rng) {
    NRT_HANDLE note = 0;
    if (NRT_STATUS s = nrt_note_create(db, &note)) return s;
    std::string agents[kSteps], tasks[kSteps], numbers[kSteps], predecessors[kSteps], ids[kSteps];
    for (int i = 0; i < kSteps; ++i) {
        uint32_t agent = rng.next(40);
        agents[i] = "CN=Bearbeiter " + std::to_string(agent) + "/OU=Abteilung " + std::to_string(agent % 6) +
                    "/O=Firma";
        tasks[i] = "Aufgabe " + std::to_string(rng.next(25));
        numbers[i] = std::to_string(i + 1);
        ids[i] = agents[i] + "!" + tasks[i] + "!" + numbers[i];
        if (i > 0) predecessors[i] = ids[i - 1];
        // i = 3, 6 and 9 get a second predecessor: step 4 names step 3 and then step 2.
        if (i > 1 && i % 3 == 0) predecessors[i] += "|" + ids[i - 2];
    }
    char order[16];
    std::snprintf(order, sizeof order, "A-%06u", n);
    NRT_TIMEDATE created{}, changed{};
    // Days stop at 28 so that they exist in every month: n = 27 gives 28 January, n = 28 gives 1
    // February. Creation years end at 2024, so no case is changed before it is created.
    const int day = static_cast<int>(n % 28) + 1, month = static_cast<int>(n / 28 % 12) + 1;
    NRT_STATUS s = nrt_timedate_make(2020 + static_cast<int>(n % 5), month, day, 8, static_cast<int>(n % 60),
                                     0, &created);
    if (!s) s = nrt_timedate_make(2025, month, day, 17, static_cast<int>(n % 60), 30, &changed);
    if (!s) s = SetList(note, "Bearbeiter", agents, kSteps);
    if (!s) s = SetList(note, "Aufgabe", tasks, kSteps);
    if (!s) s = SetList(note, "Nummer", numbers, kSteps);
    if (!s) s = SetList(note, "Vorgaenger", predecessors, kSteps);
    if (!s) s = nrt_item_set_text(note, "Typ", n % 2 ? "Antrag" : "Rechnung", 0xFFFF);
    if (!s) s = nrt_item_set_text(note, "Auftrag", order, 0xFFFF);
    if (!s) s = nrt_item_set_time(note, "Erstellt", &created);
    if (!s) s = nrt_item_set_time(note, "Geaendert", &changed);
    if (!s) s = nrt_note_update(note, NRT_UPDATE_FAST);
    NRT_STATUS c = nrt_note_close(note);
    return s ? s : c;
}

} // namespace

bool Build(const std::string& dataDir, uint32_t documents, std::string* error) {
    if (!bench::write_workflow_settings(dataDir, error)) return false;
    ::setenv("NOTESRT_DATA", dataDir.c_str(), 1);
    if (nrt_start() != NRT_OK) {
        if (error) *error = "the runtime does not start over " + dataDir;
        return false;
    }
    const std::string file = dataDir + "/" + kFile;
    NRT_HANDLE db = 0;
    NRT_STATUS s = nrt_db_create(file.c_str(), 0xFF01, 0);
    if (!s) s = nrt_db_open(file.c_str(), &db);
    if (!s) s = nrt_db_info_put(db, "Schritte\nBenchmark");
    if (!s) s = AddView(db);
    Lcg rng{4711};
    for (uint32_t n = 1; n <= documents && !s; ++n)
        s = AddCase(db, n, rng);
    if (db) nrt_db_close(db);
    nrt_end();
    if (s && error) *error = "building " + file + " failed with status " + std::to_string(s);
    return s == NRT_OK;
}

} // namespace stepdb
