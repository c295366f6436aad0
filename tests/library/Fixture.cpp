/*
 * Sets up and clears away what a library test needs: a temporary data directory, databases filled
 * through the runtime, and a record of the message boxes shown. The directory has to exist before
 * the runtime starts, because its path and settings reach the runtime through the environment and
 * notesrt.ini. A builder then starts the runtime, creates a database and turns Item values into
 * stored items; it must be closed before the library takes over the file. Afterwards the library
 * is ended first, then the runtime, and last the directory is removed.
 */
#include "Fixture.h"

#include "LibraryApi.h"
#include "platformui/platformui.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>

namespace libtest {

namespace fs = std::filesystem;

DataDir::DataDir(const std::string& settings) {
    // mkdtemp replaces the six X in place, so it needs a writable string and not a literal.
    std::string pattern = (fs::temp_directory_path() / "brellin32-test-XXXXXX").string();
    if (mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
    path_ = pattern;
    // The stream is a temporary that closes at the end of the statement, so the file is complete
    // before anything can read it.
    std::ofstream(file("notesrt.ini")) << "UserName=CN=Anna Berg/O=Firma\n" << settings;
    setenv("NOTESRT_DATA", path_.c_str(), 1);
}

// The error code overload keeps a failed removal from throwing out of the destructor. The
// environment variable stays set until the next DataDir overwrites it.
DataDir::~DataDir() {
    std::error_code ignored;
    fs::remove_all(path_, ignored);
}

void DataDir::makeFolder(const std::string& relative) const {
    fs::create_directories(file(relative));
}

void DataDir::addSettings(const std::string& lines) const {
    // Lines are appended exactly as given. Each must bring its own line feed, or the next addition
    // continues on the same line.
    std::ofstream(file("notesrt.ini"), std::ios::app) << lines;
}

Item Item::text(std::string name, std::string value) {
    Item i;
    i.name = std::move(name);
    i.kind = Text;
    // A text item holds exactly one entry, because setItem reads the first one without checking.
    i.texts = {std::move(value)};
    return i;
}

Item Item::list(std::string name, std::vector<std::string> values) {
    Item i;
    i.name = std::move(name);
    i.kind = TextList;
    i.texts = std::move(values);
    return i;
}

Item Item::num(std::string name, double value) {
    Item i;
    i.name = std::move(name);
    i.kind = Number;
    i.number = value;
    return i;
}

// Year is written in full and months count from 1: 2022, 12, 24 is 24 December 2022.
Item Item::date(std::string name, int year, int month, int day, int hour, int minute, int second) {
    Item i;
    i.name = std::move(name);
    i.kind = Time;
    nrt_timedate_make(year, month, day, hour, minute, second, &i.when);
    return i;
}

namespace {

// Throws instead of using a test assertion, because constructors and functions that return a value
// cannot use ASSERT macros. The test framework reports the exception as a failure of the running
// test.
void check(NRT_STATUS status, const char* what) {
    if (status != NRT_OK)
        throw std::runtime_error(std::string(what) + " failed with status " + std::to_string(status));
}

void setItem(NRT_HANDLE note, const Item& item) {
    const char* name = item.name.c_str();
    switch (item.kind) {
    case Item::Text:
        // The byte count is passed in 16 bits, so a text may have at most 65535 bytes.
        check(
            nrt_item_set_text(note, name, item.texts[0].data(), static_cast<uint16_t>(item.texts[0].size())),
            "set text");
        break;
    case Item::TextList:
        // The first entry creates the list and the loop below appends the rest: {"1", "2"} is one
        // set and one append. An empty vector still creates the item, with a single empty entry.
        check(nrt_item_set_text_list(note, name, item.texts.empty() ? "" : item.texts[0].c_str(), 0xFFFF),
              "set text list");
        for (std::size_t k = 1; k < item.texts.size(); ++k)
            check(nrt_item_append_text_list(note, name, item.texts[k].c_str(), 0xFFFF, 1),
                  "append text list");
        break;
    case Item::Number:
        check(nrt_item_set_number(note, name, &item.number), "set number");
        break;
    case Item::Time:
        check(nrt_item_set_time(note, name, &item.when), "set time");
        break;
    case Item::Error:
        check(nrt_item_set_error(note, name, NRT_ERR_INVALID_ARGUMENT), "set error");
        break;
    }
}

} // namespace

// The order is fixed: the runtime must run before a database can be created, and the file must
// exist before it can be opened. Only the open fills the handle.
DbBuilder::DbBuilder(const std::string& path, const std::string& info) {
    check(nrt_start(), "start");
    check(nrt_db_create(path.c_str(), 0xFF01, 0), "create database");
    check(nrt_db_open(path.c_str(), &db_), "open database");
    if (!info.empty()) check(nrt_db_info_put(db_, info.c_str()), "write info");
}

DbBuilder::~DbBuilder() {
    close();
}

// Setting the handle to 0 makes a second call harmless, so a test can close early and the
// destructor still runs afterwards.
void DbBuilder::close() {
    if (db_ != 0) nrt_db_close(db_);
    db_ = 0;
}

NRT_NOTEID DbBuilder::addDocument(const std::vector<Item>& items) {
    NRT_HANDLE note = 0;
    check(nrt_note_create(db_, &note), "create note");
    for (const Item& item : items)
        setItem(note, item);
    check(nrt_note_update(note, 0), "update note");
    NRT_NOTEID id = 0;
    // The ID is fetched between update and close, as the handle is of no use once the note is
    // closed.
    nrt_note_header_get(note, NRT_HEADER_NOTEID, &id);
    nrt_note_close(note);
    return id;
}

NRT_NOTEID DbBuilder::addDesign(uint16_t noteClass, const std::string& title) {
    NRT_HANDLE note = 0;
    check(nrt_note_create(db_, &note), "create design note");
    check(nrt_note_header_set(note, NRT_HEADER_CLASS, &noteClass), "set class");
    setItem(note, Item::text(NRT_VIEW_ITEM_TITLE, title));
    check(nrt_note_update(note, 0), "update design note");
    NRT_NOTEID id = 0;
    nrt_note_header_get(note, NRT_HEADER_NOTEID, &id);
    nrt_note_close(note);
    return id;
}

// A view is stored as a note with parallel lists: sort entry k belongs to column k. Unsorted
// columns must therefore add an empty entry, or the later ones would move up. Two columns {"Typ",
// "asc"} and {"Betrag", ""} give the lists "Typ", "Betrag" and "asc", "". Without forms the item
// is left out altogether.
NRT_NOTEID DbBuilder::addView(const std::string& title, const std::vector<ViewColumn>& columns,
                              const std::vector<std::string>& forms) {
    NRT_HANDLE note = 0;
    check(nrt_note_create(db_, &note), "create view");
    const uint16_t viewClass = NRT_NOTE_CLASS_VIEW;
    check(nrt_note_header_set(note, NRT_HEADER_CLASS, &viewClass), "set view class");
    setItem(note, Item::text(NRT_VIEW_ITEM_TITLE, title));
    std::vector<std::string> items;
    std::vector<std::string> sorts;
    for (const ViewColumn& c : columns) {
        items.push_back(c.item);
        sorts.push_back(c.sort);
    }
    setItem(note, Item::list(NRT_VIEW_ITEM_COLUMNS, items));
    setItem(note, Item::list(NRT_VIEW_ITEM_SORT, sorts));
    if (!forms.empty()) setItem(note, Item::list(NRT_VIEW_ITEM_FORMS, forms));
    check(nrt_note_update(note, 0), "update view");
    NRT_NOTEID id = 0;
    nrt_note_header_get(note, NRT_HEADER_NOTEID, &id);
    nrt_note_close(note);
    return id;
}

CasesDb CasesDb::build(const std::string& path) {
    DbBuilder db(path, "Cases\nAll cases of the year");
    CasesDb ids;
    // A-2 is added before A-1, so a view that lists them as a1, a2 has really sorted and not just
    // kept the order of creation.
    ids.a2 =
        db.addDocument({Item::text("Form", "Case"), Item::text("Typ", "Antrag"), Item::text("Auftrag", "A-2"),
                        Item::num("Betrag", 12.5), Item::date("Erstellt", 2023, 1, 2, 8, 0, 0),
                        Item::list("Nummer", {"1", "2"}), Item::text("Subject", "Zeile 1\nZeile 2")});
    ids.a1 = db.addDocument({Item::text("Form", "Case"), Item::text("Typ", "Antrag"),
                             Item::text("Auftrag", "A-1"), Item::num("Betrag", -3.75),
                             Item::date("Erstellt", 2022, 12, 24, 18, 30, 5), Item::list("Nummer", {"7"})});
    // This case has no Betrag, Erstellt or Nummer, which gives the view a row with missing column
    // values.
    ids.b1 = db.addDocument(
        {Item::text("Form", "Case"), Item::text("Typ", "Beschwerde"), Item::text("Auftrag", "B-1")});
    ids.memo =
        db.addDocument({Item::text("Form", "Memo"), Item::text("Typ", "Memo"), Item::text("Auftrag", "M-1")});
    db.addView(
        "Cases|byType",
        {{"Typ", "asc,category"}, {"Auftrag", "asc"}, {"Betrag", ""}, {"Erstellt", ""}, {"Nummer", ""}},
        {"Case"});
    db.addView("Flat", {{"Auftrag", "asc"}}, {"Case"});
    db.addView("Nothing", {{"Auftrag", "asc"}}, {"None"});
    return ids;
}

BoxCapture::BoxCapture() {
    // The handler gets this object's address, so the object must stay where it is while
    // registered.
    pui_set_message_handler(&BoxCapture::handler, this);
}

BoxCapture::~BoxCapture() {
    // Removes the handler without restoring an earlier one, so two captures must not overlap.
    pui_set_message_handler(nullptr, nullptr);
}

int BoxCapture::handler(const char* text, const char* caption, unsigned type, void* context) {
    // The strings are copied into the record, so they stay readable after the box call returns.
    // Answering OK at once lets the caller go on without a user.
    static_cast<BoxCapture*>(context)->boxes_.push_back({text, caption, type});
    return PUI_ID_OK;
}

LibraryTest::LibraryTest(const std::string& settings) : data_(settings) {}

void LibraryTest::TearDown() {
    // Faults go first; one still waiting could otherwise strike the calls below and leave state
    // for the next test.
    nrt_test_clear_faults();
    // Every test ends with no state and German messages, whatever it left behind.
    BRL(InitNotesDBM)();
    BRL(SetMode)("Language", "German");
    BRL(TermNotes)();
    // The runtime ends after the library that uses it, and before the data directory member is
    // destroyed.
    nrt_end();
}

} // namespace libtest
