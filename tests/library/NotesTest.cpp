// Notes: open and close, create and respond, copy between areas, header information, signatures.
#include "Fixture.h"
#include "LibraryApi.h"

using namespace libtest;

namespace {

// Each test starts in area 0 with cases.nsf open and the view Flat read, so there is a current row
// but no open note. other.nsf stands ready as a second database for the copy test.
class NotesTest : public LibraryTest {
  protected:
    void SetUp() override {
        ids_ = CasesDb::build();
        DbBuilder("other.nsf").close();
        ASSERT_EQ(BRL(InitNotes)(), BRL_TRUE);
        ASSERT_EQ(BRL(DBOpen)("cases.nsf"), BRL_TRUE);
        ASSERT_EQ(BRL(ViewOpen)("Flat"), BRL_TRUE);
        ASSERT_EQ(BRL(ViewReadEntries)(""), BRL_TRUE);
    }

    // The note ids that the build gave out: a1, a2 and b1 are rows of Flat in that order, and memo
    // is opened by its id.
    CasesDb ids_;
};

TEST_F(NotesTest, NoteIdOfTheFirstRowWithoutOpeningANote) {
    // The id comes from the row at the cursor. The handle of 0 shows that asking for it opened
    // nothing.
    EXPECT_EQ(BRL(GetNoteID)(), ids_.a1);
    EXPECT_EQ(BRL(GetNoteHandle)(), 0u);
}

TEST_F(NotesTest, CloseWithoutNoteIsTrue) {
    EXPECT_EQ(BRL(NoteClose)(), BRL_TRUE);
    EXPECT_EQ(BRL(ErrorNumber)(), 0);
}

TEST_F(NotesTest, OpenByIdMakesTheIdCurrentOnlyWhenItOpens) {
    ASSERT_EQ(BRL(NoteOpenByID)(ids_.memo), BRL_TRUE);
    EXPECT_EQ(BRL(GetNoteID)(), ids_.memo);
    EXPECT_EQ(text(BRL(GetTextField)("Auftrag")), "M-1");
    // A failed open still closes the note that was open, so the handle drops to 0, while the
    // current id stays at the last one that opened.
    EXPECT_EQ(BRL(NoteOpenByID)(999999), BRL_FALSE);
    EXPECT_EQ(BRL(ErrorNumber)(), NRT_ERR_INVALID_NOTEID);
    EXPECT_EQ(BRL(GetNoteID)(), ids_.memo);
    EXPECT_EQ(BRL(GetNoteHandle)(), 0u);
}

TEST_F(NotesTest, NoteInfoKeysAnyLetterCase) {
    ASSERT_EQ(BRL(NoteOpen)(), BRL_TRUE);
    const std::string created = text(BRL(GetNoteInfo)("Created"));
    // The length is 10 for the date, 1 for the space and 8 for the time.
    EXPECT_EQ(created.size(), 19u) << created; // dd.MM.yyyy HH:mm:ss
    EXPECT_EQ(text(BRL(GetNoteInfo)("created")), created);
    EXPECT_EQ(text(BRL(GetNoteInfo)("LASTMODIFIED")).size(), 19u);
    EXPECT_EQ(text(BRL(GetNoteInfo)("LastAccessed")).size(), 19u);
    // An unknown key gives an empty text and leaves the error number at 0, so callers can't tell
    // it from an empty value by the status.
    EXPECT_EQ(text(BRL(GetNoteInfo)("Size")), "");
    EXPECT_EQ(BRL(ErrorNumber)(), 0);
}

TEST_F(NotesTest, CreateSetsTheFormAndUpdateGivesTheNewId) {
    ASSERT_EQ(BRL(NoteCreate)("Memo"), BRL_TRUE);
    EXPECT_EQ(text(BRL(GetTextField)("FORM")), "Memo");
    // A new note has no id until it is stored, so 0 is the right answer here and not a failure.
    EXPECT_EQ(BRL(GetCreatedNoteID)(), 0u);
    ASSERT_EQ(BRL(SetTextField)("Subject", "Neu"), BRL_TRUE);
    // Unlike NoteUpdate, this returns the id of the stored note, with 0 for failure.
    const uint32_t id = BRL(NoteUpdate2)();
    ASSERT_NE(id, 0u);
    EXPECT_EQ(BRL(GetCreatedNoteID)(), id);
    // The current row is still the one of the view.
    EXPECT_EQ(BRL(GetNoteID)(), ids_.a1);
    ASSERT_EQ(BRL(NoteOpenByID)(id), BRL_TRUE);
    EXPECT_EQ(text(BRL(GetTextField)("Subject")), "Neu");
}

TEST_F(NotesTest, ResponseCarriesTheParentsReference) {
    ASSERT_EQ(BRL(NoteCreateResponse)("Reply"), BRL_TRUE);
    // The list holds name and type digit in turn, each ended by a semicolon: FORM is text (1),
    // $REF has type 0. The lookup below finds FORM as "Form", so names match in any letter case.
    EXPECT_EQ(text(BRL(GetNoteFields)()), "FORM;1;$REF;0;");
    EXPECT_EQ(text(BRL(GetTextField)("Form")), "Reply");
}

TEST_F(NotesTest, ResponseNeedsACurrentNote) {
    // Reading the view Nothing leaves no row to respond to. The refusal is quiet: false, error
    // number 0 and no note left open.
    ASSERT_EQ(BRL(ViewOpen)("Nothing"), BRL_TRUE);
    ASSERT_EQ(BRL(ViewReadEntries)(""), BRL_TRUE);
    EXPECT_EQ(BRL(NoteCreateResponse)("Reply"), BRL_FALSE);
    EXPECT_EQ(BRL(ErrorNumber)(), 0);
    EXPECT_EQ(BRL(GetNoteHandle)(), 0u);
}

TEST_F(NotesTest, CopyTakesTheCurrentRowOfTheSourceArea) {
    // Two rows on from a1 comes a2 and then b1, whose Auftrag is the "B-1" checked at the end.
    BRL(Skip)(2);
    BRL(AreaSelect)(4);
    ASSERT_EQ(BRL(DBOpen)("other.nsf"), BRL_TRUE);
    EXPECT_EQ(BRL(NoteCopy)(0, 4), BRL_TRUE);
    BRL(AreaSelect)(0);
    // NoteCopy2 returns the id of the copy. That id belongs to other.nsf, so area 4 has to be
    // selected before it can be opened.
    const uint32_t copy = BRL(NoteCopy2)(0, 4);
    ASSERT_NE(copy, 0u);
    BRL(AreaSelect)(4);
    ASSERT_EQ(BRL(NoteOpenByID)(copy), BRL_TRUE);
    EXPECT_EQ(text(BRL(GetTextField)("Auftrag")), "B-1");
}

// Two areas hold the same note: the second update would write over the first one's change, so it fails
// as other updates fail, with the conflict's status and text; reopened, it goes through.
TEST_F(NotesTest, AnUpdateOverAnotherAreasChangeFailsWithTheConflict) {
    // Both areas must open the note before either one stores it; otherwise the second would
    // already hold the first one's change and no conflict would arise.
    ASSERT_EQ(BRL(NoteOpenByID)(ids_.memo), BRL_TRUE);
    BRL(AreaSelect)(4);
    ASSERT_EQ(BRL(DBOpen)("cases.nsf"), BRL_TRUE);
    ASSERT_EQ(BRL(NoteOpenByID)(ids_.memo), BRL_TRUE);
    BRL(AreaSelect)(0);
    ASSERT_EQ(BRL(SetTextField)("Auftrag", "first"), BRL_TRUE);
    ASSERT_EQ(BRL(NoteUpdate)(), BRL_TRUE);
    BRL(AreaSelect)(4);
    ASSERT_EQ(BRL(SetTextField)("Auftrag", "second"), BRL_TRUE);
    EXPECT_EQ(BRL(NoteUpdate)(), BRL_FALSE);
    EXPECT_EQ(BRL(ErrorNumber)(), NRT_ERR_CONFLICT);
    EXPECT_NE(text(BRL(ErrorText)()).find("changed by someone else"), std::string::npos)
        << text(BRL(ErrorText)());
    // Opening again drops the unsaved "second" and reads the stored "first", so the field has to
    // be set once more before the update can succeed under the same id.
    ASSERT_EQ(BRL(NoteOpenByID)(ids_.memo), BRL_TRUE);
    EXPECT_EQ(text(BRL(GetTextField)("Auftrag")), "first");
    ASSERT_EQ(BRL(SetTextField)("Auftrag", "second"), BRL_TRUE);
    EXPECT_EQ(BRL(NoteUpdate2)(), ids_.memo);
}

TEST_F(NotesTest, CopyRefusals) {
    // A status of 0 means that the call is refused without an error number, as it is for an area
    // number out of range.
    struct Case {
        const char* name;
        int32_t source;
        int32_t destination;
        int32_t status;
    };
    // Areas 2 and 3 are valid numbers with nothing open in them, so they get a status, while 11
    // and -1 do not.
    for (const Case c : {Case{"DestinationOutOfRange", 0, 11, 0}, Case{"SourceOutOfRange", -1, 0, 0},
                         Case{"SourceWithoutView", 2, 0, NRT_LIB_NO_VIEW},
                         Case{"DestinationWithoutDatabase", 0, 3, NRT_LIB_NO_DATABASE}}) {
        EXPECT_EQ(BRL(NoteCopy)(c.source, c.destination), BRL_FALSE) << c.name;
        EXPECT_EQ(BRL(ErrorNumber)(), c.status) << c.name;
    }
    // For an empty source area NoteCopy2 reports the missing database, where NoteCopy above
    // reports the missing view.
    EXPECT_EQ(BRL(NoteCopy2)(5, 0), 0u);
    EXPECT_EQ(BRL(ErrorNumber)(), NRT_LIB_NO_DATABASE);
}

TEST_F(NotesTest, DeleteRemovesTheNoteOfTheCurrentRow) {
    // No note is open here: the row at the cursor, a1, decides what is deleted.
    ASSERT_EQ(BRL(NoteDelete)(), BRL_TRUE);
    EXPECT_EQ(BRL(NoteOpenByID)(ids_.a1), BRL_FALSE);
}

TEST_F(NotesTest, SignatureAndSealFlags) {
    ASSERT_EQ(BRL(NoteOpen)(), BRL_TRUE);
    EXPECT_EQ(BRL(NoteIsSigned)(), BRL_FALSE);
    EXPECT_EQ(BRL(NoteIsEncrypted)(), BRL_FALSE);
    ASSERT_EQ(BRL(NoteSign)(), BRL_TRUE);
    EXPECT_EQ(BRL(NoteIsSigned)(), BRL_TRUE);
    EXPECT_EQ(BRL(NoteDecrypt)(), BRL_FALSE);
    EXPECT_EQ(BRL(ErrorNumber)(), NRT_ERR_NOT_SEALED);

    // The seal is set through the runtime on the library's own handle, which works because both
    // share one runtime. The note is then stored and opened again before its flag is read.
    ASSERT_EQ(nrt_note_set_sealed(BRL(GetNoteHandle)(), "CN=Anna Berg/O=Firma"), NRT_OK);
    ASSERT_EQ(BRL(NoteUpdate)(), BRL_TRUE);
    ASSERT_EQ(BRL(NoteOpen)(), BRL_TRUE);
    EXPECT_EQ(BRL(NoteIsEncrypted)(), BRL_TRUE);
    EXPECT_EQ(BRL(NoteDecrypt)(), BRL_TRUE);
}

TEST_F(NotesTest, FlagsOfAFailedQueryAreFalseNeverGarbage) {
    ASSERT_EQ(BRL(NoteOpen)(), BRL_TRUE);
    ASSERT_EQ(BRL(NoteSign)(), BRL_TRUE);
    // The last argument matches the two flag queries below. The note is signed, so a false from
    // NoteIsSigned can only come from the failed query.
    nrt_test_fail("note_sig_flags", 0, 2);
    EXPECT_EQ(BRL(NoteIsSigned)(), BRL_FALSE);
    EXPECT_EQ(BRL(NoteIsEncrypted)(), BRL_FALSE);
    nrt_test_fail("note_header_get", 0, 1);
    EXPECT_EQ(BRL(GetCreatedNoteID)(), 0u);
}

TEST_F(NotesTest, EveryNoteCallNeedsAnOpenNote) {
    // The results differ in kind (flag, id, text), so each is widened to int64_t and compared with
    // 0. GetNoteInfo gives its text length, which is 0 for an empty string but 6 for the "(null)"
    // of a null pointer.
    const std::vector<std::pair<const char*, std::function<int64_t()>>> calls = {
        {"NoteUpdate", [] { return BRL(NoteUpdate)(); }},
        {"NoteUpdate2", [] { return BRL(NoteUpdate2)(); }},
        {"GetCreatedNoteID", [] { return BRL(GetCreatedNoteID)(); }},
        {"SetDefaultForm", [] { return BRL(SetDefaultForm)("F"); }},
        {"GetNoteInfo", [] { return static_cast<int64_t>(text(BRL(GetNoteInfo)("Created")).size()); }},
        {"NoteSign", [] { return BRL(NoteSign)(); }},
        {"NoteIsSigned", [] { return BRL(NoteIsSigned)(); }},
        {"NoteIsEncrypted", [] { return BRL(NoteIsEncrypted)(); }},
        {"NoteDecrypt", [] { return BRL(NoteDecrypt)(); }},
    };
    // SetUp leaves a current row but no open note, and a row alone is not enough for these calls.
    for (const auto& [name, call] : calls) {
        EXPECT_EQ(call(), 0) << name;
        EXPECT_EQ(BRL(ErrorNumber)(), NRT_LIB_NO_NOTE) << name;
    }
}

} // namespace
