// Failure branches reached through the runtime's fault injection: each reports the runtime's status
// through ErrorNumber and ErrorText, shows its message in Debug mode and leaves a sound state behind.
#include "Fixture.h"
#include "LibraryApi.h"

#include <functional>

using namespace libtest;

namespace {

// Makes one runtime operation fail at a time and checks what the library reports and what state it
// keeps. SetUp opens a database, a view, its rows and a note, so that each operation has something
// to work on. Each table entry names the operation, the call that runs into it, and the expected
// result, message and caption. The shared test arms the fault, makes the call, compares the
// reports, clears the faults and then runs the entry's own checks. The status is the same in all
// cases, so one body serves the whole table.
constexpr NRT_STATUS kInjected = NRT_ERR_IO;

// Results are kept as text so that calls returning a flag and calls returning a string fit one
// table. The entry's name also becomes the name of its test.
struct FaultCase {
    const char* name;
    const char* operation;
    std::function<std::string()> call;
    std::string result;
    std::string message; // start of the box text
    std::string caption;
    // Null where the case has nothing more to check.
    std::function<void()> after; // checks of the state left behind
};

// Turns a numeric result into the table's text form, so BRL_FALSE is expected as "0".
std::string num(int64_t v) {
    return std::to_string(v);
}

class FaultsTest : public LibraryTest, public ::testing::WithParamInterface<FaultCase> {
  protected:
    void SetUp() override {
        CasesDb::build();
        // Database, view, rows and note are opened in this order since each depends on the one
        // before.
        ASSERT_EQ(BRL(InitNotes)(), BRL_TRUE);
        ASSERT_EQ(BRL(DBOpen)("cases.nsf"), BRL_TRUE);
        ASSERT_EQ(BRL(ViewOpen)("Flat"), BRL_TRUE);
        ASSERT_EQ(BRL(ViewReadEntries)(""), BRL_TRUE);
        ASSERT_EQ(BRL(NoteOpen)(), BRL_TRUE);
        // Debug mode makes failures show a box, which the checks below read.
        BRL(SetMode)("Debug", "On");
    }
};

TEST_P(FaultsTest, ReportsAndLeavesASoundState) {
    const FaultCase& c = GetParam();
    // Armed only now, because SetUp itself opens a collection and a note and would run into the
    // fault.
    nrt_test_fail(c.operation, kInjected, 1);
    EXPECT_EQ(c.call(), c.result);
    EXPECT_EQ(BRL(ErrorNumber)(), kInjected);
    char expectedText[256] = {};
    // The expected wording is taken from the runtime, so the test holds no copy of it.
    nrt_status_text(0, kInjected, expectedText, sizeof expectedText);
    EXPECT_EQ(text(BRL(ErrorText)()), expectedText);
    // Asked a second time to show that reading the text does not clear the status.
    EXPECT_EQ(BRL(ErrorNumber)(), kInjected);
    // ASSERT and not EXPECT: back() on an empty list would be undefined.
    ASSERT_GE(boxes_.boxes().size(), 1u);
    const Box& box = boxes_.boxes().back();
    // Only the start of the text is compared, as the status block follows the message.
    EXPECT_EQ(box.text.rfind(c.message, 0), 0u) << box.text;
    EXPECT_NE(box.text.find("\r\n\r\nError : " + std::to_string(kInjected) + "\r\n\r\n" + expectedText),
              std::string::npos);
    // The caption belongs to the step that failed, which need not be the entry point called. Skip
    // with a note that will not close shows NoteClose, and DesignNoteCreate with a failing title
    // shows SetTextField.
    EXPECT_EQ(box.caption, "Zorvane Ferrundel V2.0 : " + c.caption);
    // Faults go before the closing checks, since many of those repeat the same operation and
    // expect it to work this time.
    nrt_test_clear_faults();
    if (c.after) c.after();
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(Operations, FaultsTest, ::testing::Values(
    FaultCase{"DatabaseCloseKeepsTheHandle", "db_close", [] { return num(BRL(DBClose)()); }, "0",
              "NotesDB kann nicht geschlossen werden", "DBClose",
              [] { EXPECT_EQ(BRL(IsUsed)(0), BRL_TRUE); EXPECT_EQ(BRL(DBClose)(), BRL_TRUE); }},
    FaultCase{"OpenRefusedWhileTheOldDatabaseWillNotClose", "db_close", [] { return num(BRL(DBOpen)("cases.nsf")); },
              "0", "NotesDB kann nicht geschlossen werden", "DBClose",
              [] { EXPECT_EQ(BRL(IsUsed)(0), BRL_TRUE); EXPECT_EQ(BRL(DBOpen)("cases.nsf"), BRL_TRUE); }},
    FaultCase{"Title", "db_info_get", [] { return text(BRL(GetDBTitle)()); }, "",
              "Konnte DB-Info nicht ermitteln!", "GetDBTitle", nullptr},
    FaultCase{"SetTitle", "db_info_put", [] { return num(BRL(SetDBTitle)("T")); }, "0",
              "Konnte DB-Titel nicht schreiben", "SetDBTitle",
              [] { EXPECT_EQ(text(BRL(GetDBTitle)()), "Cases\nAll cases of the year"); }},
    FaultCase{"CreateDatabase", "db_create", [] { return num(BRL(DBCreate)("new.nsf")); }, "0",
              "Datenbank 'new.nsf' kann nicht erzeugt werden!", "DBCreate", nullptr},
    FaultCase{"CollectionOpenLeavesNoCursor", "collection_open", [] { return num(BRL(ViewOpen)("Cases")); }, "0",
              "Collection kann nicht geöffnet werden", "ViewOpen",
              [] { EXPECT_EQ(BRL(GetViewPointer)(), 0u); EXPECT_EQ(BRL(ViewClose)(), BRL_TRUE);
                   // The failed open of Cases has also given up the Flat view from SetUp.
                   // ViewClose answers true with no view open, and the database can still be
                   // closed.
                   EXPECT_EQ(BRL(DBClose)(), BRL_TRUE); }},
    FaultCase{"ReadLeavesNoRows", "collection_read", [] { return num(BRL(ViewReadEntries)("")); }, "0",
              "ID´s können nicht gelesen werden !", "ViewReadEntries",
              [] { EXPECT_EQ(BRL(EndOfView)(), BRL_TRUE); EXPECT_EQ(BRL(GetNoteID)(), 0u);
                   // Going to the top works on an empty set of rows, but there is no row whose
                   // note could be opened.
                   EXPECT_EQ(BRL(GoTopOfView)(), BRL_TRUE); EXPECT_EQ(BRL(NoteOpen)(), BRL_FALSE);
                   // Reading again without opening the view first shows that the view outlived the
                   // failure and only its rows were lost.
                   EXPECT_EQ(BRL(ViewReadEntries)(""), BRL_TRUE); EXPECT_EQ(BRL(EndOfView)(), BRL_FALSE); }},
    // The rows' values are read when first asked for: a failure then leaves the rows without them.
    FaultCase{"RowValuesNotRead", "collection_read", [] { return text(BRL(ViewGetRowItemValue)(1)); }, "(null)",
              "ID´s können nicht gelesen werden !", "ViewGetRowItemValue",
              [] { EXPECT_EQ(BRL(ViewGetRowItemCount)(), 0); EXPECT_NE(BRL(GetNoteID)(), 0u);
                   // The row itself is still there, as its note id is not 0; just the values are
                   // lacking. A fresh read makes them available again.
                   EXPECT_EQ(BRL(ViewReadEntries)(""), BRL_TRUE);
                   // Column 1 of the first row, where the failed call had given "(null)".
                   EXPECT_EQ(text(BRL(ViewGetRowItemValue)(1)), "A-1"); }},
    FaultCase{"KeyFind", "collection_find", [] { return num(BRL(ViewReadEntries)("A-1")); }, "0",
              "Text key wurde im View nicht gefunden !", "ViewReadEntries",
              [] { EXPECT_EQ(BRL(EndOfView)(), BRL_TRUE); }},
    FaultCase{"ViewCloseKeepsTheView", "collection_close", [] { return num(BRL(ViewClose)()); }, "0",
              "View kann nicht geschlossen werden !", "ViewClose",
              [] { EXPECT_NE(BRL(GetViewPointer)(), 0u); EXPECT_EQ(BRL(Skip)(1), BRL_TRUE); }},
    FaultCase{"ViewUpdate", "collection_update", [] { return num(BRL(ViewUpdate)()); }, "0",
              "View kann nicht upgedated werden !", "ViewUpdate", nullptr},
    FaultCase{"NoteCloseKeepsTheNote", "note_close", [] { return num(BRL(NoteClose)()); }, "0",
              "Note kann nicht geschlossen werden !", "NoteClose",
              [] { EXPECT_NE(BRL(GetNoteHandle)(), 0u); EXPECT_EQ(BRL(NoteClose)(), BRL_TRUE); }},
    FaultCase{"SkipStaysWhileTheNoteWillNotClose", "note_close", [] { return num(BRL(Skip)(1)); }, "0",
              "Note kann nicht geschlossen werden !", "NoteClose",
              [] { EXPECT_EQ(text(BRL(GetTextField)("Auftrag")), "A-1"); }},
    FaultCase{"NoteUpdate", "note_update", [] { return num(BRL(NoteUpdate)()); }, "0",
              "Note kann nicht updated werden !", "NoteUpdate", nullptr},
    FaultCase{"SetText", "item_set_text", [] { return num(BRL(SetTextField)("Auftrag", "X")); }, "0",
              "Text-Feld 'Auftrag' kann nicht geschrieben werden !", "SetTextField",
              [] { EXPECT_EQ(text(BRL(GetTextField)("Auftrag")), "A-1"); }},
    FaultCase{"TimeText", "timedate_to_text", [] { return text(BRL(GetTimeDateField)("Erstellt")); }, "",
              "Time/Date kann nicht konvertiert werden !", "GetTimeDateField", nullptr},
    FaultCase{"ItemScan", "item_scan", [] { return text(BRL(GetNoteFields)()); }, "",
              "Kann auf Feld nicht zugreifen !", "GetNoteFields", nullptr},
    FaultCase{"Delete", "item_delete", [] { return num(BRL(FieldDelete)("Auftrag")); }, "0",
              "Feld 'Auftrag' kann nicht gelöscht werden !", "FieldDelete",
              [] { EXPECT_EQ(BRL(FieldIsPresent)("Auftrag"), BRL_TRUE); }},
    FaultCase{"NamesSearch", "db_search", [] { return text(BRL(GetNames)("View")); }, "",
              "Es können nicht alle Views gefunden werden !", "GetNames", nullptr},
    FaultCase{"NamesOpenStopsTheSearch", "note_open", [] { return text(BRL(GetNames)("View")); }, "",
              "Es können nicht alle Views gefunden werden !", "GetNames",
              [] { EXPECT_EQ(text(BRL(GetNames)("View")), "Cases|byType;Flat;Nothing;"); }},
    FaultCase{"DirectorySearch", "db_search", [] { return text(BRL(GetDirectory)("")); }, "",
              "Pfad '' kann nicht ausgelesen werden !", "GetDirectory", nullptr},
    FaultCase{"NoteOpen", "note_open", [] { return num(BRL(NoteOpen)()); }, "0",
              "Note kann nicht geöffnet werden !", "NoteOpen", nullptr},
    FaultCase{"CopyReadsTheSourceId", "db_id", [] { return num(BRL(NoteCopy2)(0, 0)); }, "0",
              "ID der Source-DB kann nicht ermittelt werden!", "NoteCopy2", nullptr},
    FaultCase{"ResponseWithoutItsLinkIsDiscarded", "item_append", [] { return num(BRL(NoteCreateResponse)("Reply")); },
              "0", "Response Feld ($Ref) kann nicht geschrieben werden !", "NoteCreateResponse",
              [] { EXPECT_EQ(BRL(GetNoteHandle)(), 0u); }},
    FaultCase{"DesignTitleFailureIsNoSuccess", "item_set_text", [] { return num(BRL(DesignNoteCreate)("Form", "F")); },
              "0", "Text-Feld '$TITLE' kann nicht geschrieben werden !", "SetTextField", nullptr},
    FaultCase{"TimeFromText", "text_to_timedate", [] { return num(BRL(SetTimeDateField)("When", "01.01.2023")); }, "0",
              "Time/Date kann nicht konvertiert werden !", "SetTimeDateField",
              [] { EXPECT_EQ(BRL(FieldIsPresent)("When"), BRL_FALSE); }}),
    [](const auto& c) { return std::string(c.param.name); });
// clang-format on

// A failed replica read answers zeros without a box and keeps the status.
TEST_F(FaultsTest, ReplicaReadFailureAnswersZerosQuietly) {
    nrt_test_fail("db_replica_info", kInjected, 1);
    // The zeros keep the shape of an id, eight digits on each side of the colon, so the text alone
    // does not show the failure. A caller has to read ErrorNumber.
    EXPECT_EQ(text(BRL(GetDBReplicaID)()), "00000000:00000000");
    EXPECT_EQ(BRL(ErrorNumber)(), kInjected);
    // SetUp has switched Debug on, so an empty list means that this entry point shows no box for
    // the failure, not that boxes were off.
    EXPECT_TRUE(boxes_.boxes().empty());
}

} // namespace
