/*
 * Builds a workflow database whose item values depend only on the requested shape. Building a data
 * directory writes the settings file, starts the runtime if it is not yet running, then creates
 * the database with two views and adds the documents one by one. One generator is passed through
 * all documents, so the content of each depends on the draws before it. The first failing status
 * stops the work, and a note or database already opened is still closed.
 */
#include "workflow_db.h"

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

namespace bench {

namespace {

// A small fixed generator, so every run builds the same database.
struct Lcg {
    uint32_t state;
    uint32_t next(uint32_t bound) {
        state = state * 1664525u + 1013904223u;
        // The low eight bits are dropped because the low bits of such a generator repeat after few
        // steps. The bound must not be 0. From the seed 12345 the first state is 87628868, which
        // gives 342300 before the remainder.
        return (state >> 8) % bound;
    }
};

const char* const kTypes[] = {"Antrag", "Beschwerde", "Rechnung", "Reklamation", "Vertrag"};

// The first entry sets the item and later ones are appended to it; a count of 0 leaves the note
// untouched.
NRT_STATUS set_list(NRT_HANDLE note, const char* name, const std::string* entries, int count) {
    for (int i = 0; i < count; ++i) {
        NRT_STATUS s = i == 0 ? nrt_item_set_text_list(note, name, entries[i].c_str(), 0xFFFF)
                              : nrt_item_append_text_list(note, name, entries[i].c_str(), 0xFFFF, 1);
        if (s) return s;
    }
    return NRT_OK;
}

// Draws in a fixed order: the step count if it varies, then agent and task for each step, then the
// type. Adding or moving a draw changes this document and those after it. With 6 to 14 steps the
// first document draws 342300 % 9 = 3 and gets 9 steps.
NRT_STATUS add_document(NRT_HANDLE db, uint32_t n, Lcg& rng, const WorkflowShape& shape) {
    NRT_HANDLE note = 0;
    if (NRT_STATUS s = nrt_note_create(db, &note)) return s;
    // A fixed count draws nothing, so the small shape stays the database it always was.
    const int steps =
        shape.maxSteps > shape.minSteps
            ? shape.minSteps +
                  static_cast<int>(rng.next(static_cast<uint32_t>(shape.maxSteps - shape.minSteps + 1)))
            : shape.minSteps;
    // The lists are parallel: entry i of each belongs to the same step.
    std::vector<std::string> agents(steps), tasks(steps), numbers(steps), predecessors(steps), ids(steps);
    for (int i = 0; i < steps; ++i) {
        uint32_t agent = rng.next(shape.agents);
        agents[i] = "CN=Bearbeiter " + std::to_string(agent) + "/OU=Abteilung " + std::to_string(agent % 6) +
                    "/O=Firma";
        tasks[i] = "Aufgabe " + std::to_string(rng.next(shape.tasks));
        numbers[i] = std::to_string(i + 1);
        // References as the import reads them: a chain, every third step also joined from two back.
        ids[i] = agents[i] + "!" + tasks[i] + "!" + numbers[i];
        if (i > 0) predecessors[i] = ids[i - 1];
        // For i = 3 this joins the ids ending in !3 and !2 with a bar. The first step keeps an
        // empty entry, so the lists stay equally long.
        if (i > 1 && i % 3 == 0) predecessors[i] += "|" + ids[i - 2];
    }
    char order[16];
    std::snprintf(order, sizeof order, "A-%06u", n);
    NRT_TIMEDATE created{}, changed{};
    // Days stop at 28, so they exist in every month. Document 100 gets day 17 of month 4, created
    // in 2020 at 9:40; creation years end at 2024, before the change in 2025.
    int day = static_cast<int>(n % 28) + 1, month = static_cast<int>(n / 28 % 12) + 1;
    NRT_STATUS s = nrt_timedate_make(2020 + static_cast<int>(n % 5), month, day, 8 + static_cast<int>(n % 9),
                                     static_cast<int>(n % 60), 0, &created);
    if (!s) s = nrt_timedate_make(2025, month, day, 17, static_cast<int>(n % 60), 30, &changed);
    if (!s) s = nrt_item_set_text(note, "Form", kWorkflowForm, 0xFFFF);
    if (!s) s = set_list(note, "Bearbeiter", agents.data(), steps);
    if (!s) s = set_list(note, "Aufgabe", tasks.data(), steps);
    if (!s) s = nrt_item_set_text(note, "Typ", kTypes[rng.next(5)], 0xFFFF);
    if (!s) s = nrt_item_set_text(note, "Auftrag", order, 0xFFFF);
    if (!s) s = nrt_item_set_time(note, "Erstellt", &created);
    if (!s) s = nrt_item_set_time(note, "Geaendert", &changed);
    if (!s) s = set_list(note, "Nummer", numbers.data(), steps);
    if (!s) s = set_list(note, "Vorgaenger", predecessors.data(), steps);
    if (!s) s = nrt_note_update(note, NRT_UPDATE_FAST);
    // The note is closed even after a failure, and the earlier status wins over the one from
    // closing.
    NRT_STATUS c = nrt_note_close(note);
    return s ? s : c;
}

NRT_STATUS add_view(NRT_HANDLE db, const std::string& title, const char* firstSort) {
    NRT_HANDLE note = 0;
    if (NRT_STATUS s = nrt_note_create(db, &note)) return s;
    uint16_t cls = NRT_NOTE_CLASS_VIEW;
    const std::string columns[] = {"Typ", "Auftrag", "Erstellt"};
    // Entry i sorts column i, so firstSort applies to Typ.
    const std::string sort[] = {firstSort, "asc", ""};
    const std::string form = kWorkflowForm;
    NRT_STATUS s = nrt_note_header_set(note, NRT_HEADER_CLASS, &cls);
    if (!s) s = nrt_item_set_text(note, NRT_VIEW_ITEM_TITLE, title.c_str(), 0xFFFF);
    if (!s) s = set_list(note, NRT_VIEW_ITEM_FORMS, &form, 1);
    if (!s) s = set_list(note, NRT_VIEW_ITEM_COLUMNS, columns, 3);
    if (!s) s = set_list(note, NRT_VIEW_ITEM_SORT, sort, 3);
    if (!s) s = nrt_note_update(note, 0);
    NRT_STATUS c = nrt_note_close(note);
    return s ? s : c;
}

} // namespace

bool write_workflow_settings(const std::string& data_dir, std::string* error) {
    std::string path = data_dir + "/notesrt.ini";
    std::ofstream f(path, std::ios::binary | std::ios::trunc);
    f << "UserName=CN=Bench/O=Firma\n"
         "Ports=TCPIP\n"
         "TCPIP_Servers=CN=Hub/O=Firma\n";
    // Flushing first makes a failed write of buffered text show in the stream's state.
    f.flush();
    if (!f) {
        if (error) *error = "cannot write " + path;
        return false;
    }
    return true;
}

std::string WorkflowShape::name() const {
    std::string text = std::to_string(documents) + "x" + std::to_string(agents) + "x" +
                       std::to_string(tasks) + "x" + std::to_string(minSteps);
    if (maxSteps != minSteps) {
        text += '-';
        text += std::to_string(maxSteps);
    }
    return text;
}

NRT_STATUS build_workflow_db(const std::string& file, uint32_t documents) {
    WorkflowShape shape;
    shape.documents = documents;
    return build_workflow_db(file, shape);
}

NRT_STATUS build_workflow_db(const std::string& file, const WorkflowShape& shape) {
    // Checked before anything is created: agents and tasks become divisors in the generator, so
    // neither may be 0.
    if (shape.agents < 1 || shape.tasks < 1 || shape.minSteps < 1 || shape.maxSteps < shape.minSteps)
        return NRT_ERR_INVALID_ARGUMENT;
    if (NRT_STATUS s = nrt_db_create(file.c_str(), 0xFF01, 0)) return s;
    NRT_HANDLE db = 0;
    if (NRT_STATUS s = nrt_db_open(file.c_str(), &db)) return s;
    NRT_STATUS s = nrt_db_info_put(db, "Vorgangsverfolgung\nBenchmark");
    if (!s) s = add_view(db, std::string(kWorkflowView) + "|Alle", "asc");
    if (!s) s = add_view(db, kWorkflowCategorisedView, "asc,category");
    Lcg rng{12345};
    for (uint32_t n = 1; n <= shape.documents && !s; ++n)
        s = add_document(db, n, rng, shape);
    NRT_STATUS c = nrt_db_close(db);
    return s ? s : c;
}

NRT_STATUS build_workflow_data_dir(const std::string& data_dir, uint32_t documents, std::string* error) {
    WorkflowShape shape;
    shape.documents = documents;
    return build_workflow_data_dir(data_dir, shape, error);
}

NRT_STATUS build_workflow_data_dir(const std::string& data_dir, const WorkflowShape& shape,
                                   std::string* error) {
    if (!write_workflow_settings(data_dir, error)) return NRT_ERR_IO;
    bool started_here = false;
    // A runtime already running is used as it is and left running; one started here is also ended
    // here.
    if (!nrt_is_started()) {
        ::setenv("NOTESRT_DATA", data_dir.c_str(), 1);
        if (NRT_STATUS s = nrt_start()) {
            if (error) *error = "the runtime does not start over " + data_dir;
            return s;
        }
        started_here = true;
    }
    NRT_STATUS s = build_workflow_db(data_dir + "/" + kWorkflowFile, shape);
    if (s && error)
        *error = "building " + data_dir + "/" + kWorkflowFile + " failed with status " + std::to_string(s);
    if (started_here) nrt_end();
    return s;
}

} // namespace bench
