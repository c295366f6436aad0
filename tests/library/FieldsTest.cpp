// Fields of the open note: texts, numbers, times, copying, deleting, the item list and text lists.
#include "Fixture.h"
#include "LibraryApi.h"

#include <cmath>
#include <limits>

using namespace libtest;

namespace {

// Each test starts with a database that was written through the runtime alone and then reopened
// through the library. Area 0 therefore holds an open note with exactly two items, Subject as text
// and Body as rich text, in that order.
class FieldsTest : public LibraryTest {
  protected:
    // The builder comes first because its constructor starts the runtime that the nrt_ calls need.
    // Note and database are closed again before the library opens the same file, so the library
    // reads what was saved and not a handle still held here.
    void SetUp() override {
        DbBuilder db("fields.nsf");
        NRT_HANDLE note = 0;
        ASSERT_EQ(nrt_note_create(db.handle(), &note), NRT_OK);
        nrt_item_set_text(note, "Subject", "Betreff", 0xFFFF);
        const char body[] = "rich";
        // Both fours are byte counts without the terminating zero: "Body" and "rich" have four
        // letters each.
        nrt_item_append(note, 0, "Body", 4, NRT_TYPE_RICH_TEXT, body, 4);
        ASSERT_EQ(nrt_note_update(note, 0), NRT_OK);
        // The ID is read while the handle is still open and after the update has saved the note;
        // NoteOpenByID finds the note by it later.
        nrt_note_header_get(note, NRT_HEADER_NOTEID, &id_);
        nrt_note_close(note);
        db.close();
        ASSERT_EQ(BRL(InitNotes)(), BRL_TRUE);
        ASSERT_EQ(BRL(DBOpen)("fields.nsf"), BRL_TRUE);
        ASSERT_EQ(BRL(NoteOpenByID)(id_), BRL_TRUE);
    }

    // The bytes the runtime stores for a text item.
    std::string stored(const char* name) {
        // Reads past the library, straight from the note it holds open. The string is built from
        // the returned length, because a stored text can contain NUL bytes that would end a C
        // string early. Meant for short values that fit the 256 bytes.
        char buffer[256] = {};
        const uint16_t n = nrt_item_get_text(BRL(GetNoteHandle)(), name, buffer, sizeof buffer, nullptr);
        return std::string(buffer, n);
    }

    NRT_NOTEID id_ = 0;
};

// The digit after each name is the item type: 0 rich text, 1 text, 2 text list, 3 number, 5 time
// and 7 error. New items go to the end of the list, so the expected string grows only on the
// right.
TEST_F(FieldsTest, ItemListGivesNameAndTypeDigitInItemOrder) {
    EXPECT_EQ(text(BRL(GetNoteFields)()), "Subject;1;Body;0;");
    BRL(CreateTextList)("Names", "A");
    BRL(SetNumberField)("Count", 2);
    BRL(SetTimeDateField)("When", "01.02.2023");
    // The error item is put in through the runtime, on the library's own note handle, so that the
    // list also meets a type the field calls used here do not write.
    nrt_item_set_error(BRL(GetNoteHandle)(), "Broken", NRT_ERR_INVALID_ARGUMENT);
    EXPECT_EQ(text(BRL(GetNoteFields)()), "Subject;1;Body;0;Names;2;Count;3;When;5;Broken;7;");
}

// Each of the 400 entries takes 22 letters, one to three digits and ";1;". With the 17 bytes of
// the two first items that makes 11107 bytes.
TEST_F(FieldsTest, ItemListLongerThanAnyFixedBufferComesWhole) {
    std::string expected = "Subject;1;Body;0;";
    for (int i = 0; i < 400; ++i) {
        const std::string name = "Feld_mit_langem_Namen_" + std::to_string(i);
        ASSERT_EQ(BRL(SetTextField)(name.c_str(), "x"), BRL_TRUE);
        expected += name + ";1;";
    }
    // Guards the test itself: if names or count are ever reduced, the list could become too short
    // to prove anything about buffer size.
    ASSERT_GT(expected.size(), 5000u);
    EXPECT_EQ(text(BRL(GetNoteFields)()), expected);
}

// Name and value are both converted on the way in. If they shared one conversion buffer, the value
// would replace the name and the item would be stored as "Müller", which the last check looks for.
TEST_F(FieldsTest, ConvertedNameAndValueDoNotOverwriteEachOther) {
    ASSERT_EQ(BRL(SetTextField)("Kunde", "Müller"), BRL_TRUE);
    EXPECT_EQ(text(BRL(GetTextField)("Kunde")), "Müller");
    EXPECT_EQ(BRL(FieldIsPresent)("Müller"), BRL_FALSE);
}

TEST_F(FieldsTest, LinesRoundTripThroughNulSeparators) {
    ASSERT_EQ(BRL(SetTextField)("Two", "first\nsecond"), BRL_TRUE);
    // The explicit length is needed because the literal contains a NUL: 5 + 1 + 6 = 12 bytes.
    // Without it the string would stop after "first".
    EXPECT_EQ(stored("Two"), std::string("first\0second", 12));
    EXPECT_EQ(text(BRL(GetTextField)("Two")), "first\nsecond");
    ASSERT_EQ(BRL(SetTextField)("Crlf", "first\r\nsecond"), BRL_TRUE);
    // Only the line feed becomes the separator; the carriage return is kept as a space, which
    // gives 5 + 1 + 1 + 6 = 13 bytes. A text with CRLF therefore does not read back exactly as
    // written.
    EXPECT_EQ(stored("Crlf"), std::string("first \0second", 13));
}

TEST_F(FieldsTest, TextsReadBackAsWritten) {
    // A null value stands for the long text, which is built below the table. "Lines" ends with a
    // line feed to show that a trailing separator is not dropped.
    const std::pair<const char*, const char*> cases[] = {
        {"Plain", "A-1"},  {"Lines", "first\nsecond\n"}, {"Umlauts", "Grüße\nMüller"}, {"Empty", ""},
        {"Long", nullptr},
    };
    const std::string longText(20000, 'x');
    for (const auto& [name, value] : cases) {
        const std::string written = value != nullptr ? value : longText;
        ASSERT_EQ(BRL(SetTextField)(name, written.c_str()), BRL_TRUE) << name;
        EXPECT_EQ(text(BRL(GetTextField)(name)), written) << name;
        // An empty text and a failed read both give "", so the status is what tells them apart.
        EXPECT_EQ(BRL(ErrorNumber)(), 0) << name;
    }
}

// Entries are joined with ";" and no blank, and nothing follows the last one.
TEST_F(FieldsTest, TextListReadAsTextJoinsItsEntries) {
    BRL(CreateTextList)("Bearbeiter", "Anna");
    BRL(AppendTextList)("Bearbeiter", "Ben");
    EXPECT_EQ(text(BRL(GetTextField)("Bearbeiter")), "Anna;Ben");
}

// Deleting an item that is not there counts as success, and asking for it is not an error either.
// Callers can delete without checking first.
TEST_F(FieldsTest, PresenceAndDeleteOfAMissingItemLeaveStatusZero) {
    EXPECT_EQ(BRL(FieldIsPresent)("Subject"), BRL_TRUE);
    // Item names are matched without regard to case.
    EXPECT_EQ(BRL(FieldIsPresent)("subject"), BRL_TRUE);
    EXPECT_EQ(BRL(FieldIsPresent)("Missing"), BRL_FALSE);
    EXPECT_EQ(BRL(ErrorNumber)(), 0);
    EXPECT_EQ(BRL(FieldDelete)("Missing"), BRL_TRUE);
    EXPECT_EQ(BRL(ErrorNumber)(), 0);
    EXPECT_EQ(BRL(FieldDelete)("Subject"), BRL_TRUE);
    EXPECT_EQ(BRL(FieldIsPresent)("Subject"), BRL_FALSE);
}

// With Debug on, each failing read shows one box. A missing item also sets a status, but an item
// of the wrong type leaves the status at 0, so there the box is the only sign of failure beside
// the empty result.
TEST_F(FieldsTest, MissingItemsFailWithTheirMessages) {
    BRL(SetMode)("Debug", "On");
    struct Case {
        const char* name;
        std::function<std::string()> call;
        int32_t status;
        const char* message;
    };
    const Case cases[] = {
        {"Text", [] { return text(BRL(GetTextField)("Nix")); }, NRT_LIB_FIELD_NOT_FOUND,
         "Text-Feld 'Nix' kann nicht gelesen werden !"},
        {"Time", [] { return text(BRL(GetTimeDateField)("Nix")); }, NRT_LIB_FIELD_NOT_FOUND,
         "Feld 'Nix' kann nicht gefunden werden !"},
        {"TimeOfAText", [] { return text(BRL(GetTimeDateField)("Subject")); }, 0,
         "TimeDate-Feld 'Subject' nicht gelesen werden !"},
        {"Number", [] { return text(BRL(GetNumberString)("Nix")); }, NRT_LIB_FIELD_NOT_FOUND,
         "Number-Feld 'Nix' kann nicht gefunden werden !"},
        {"NumberOfAText", [] { return std::to_string(BRL(GetNumberInteger)("Subject")); }, 0,
         "Number-Feld 'Subject' kann nicht gelesen werden !"},
        {"ListEntry", [] { return text(BRL(GetTextListEntry)("Nix", 1)); }, NRT_LIB_FIELD_NOT_FOUND,
         "TextEntry kann nicht gfunden werden !"},
    };
    for (const Case& c : cases) {
        // Boxes pile up in the capture, so it is emptied before each case; otherwise the count of
        // one below would hold for the first case only.
        boxes_.clear();
        const std::string result = c.call();
        // The text calls fail with "", while GetNumberInteger fails with 0, which its lambda turns
        // into "0".
        EXPECT_TRUE(result.empty() || result == "0") << c.name << ": " << result;
        EXPECT_EQ(BRL(ErrorNumber)(), c.status) << c.name;
        ASSERT_EQ(boxes_.boxes().size(), 1u) << c.name;
        // Searching backwards from position 0 can only match at the very start, so this is a
        // prefix test. Whatever the box adds after the message is left open, but the message
        // itself must agree letter for letter.
        EXPECT_EQ(boxes_.boxes()[0].text.rfind(c.message, 0), 0u) << c.name << ": " << boxes_.boxes()[0].text;
    }
    boxes_.clear();
    EXPECT_EQ(text(BRL(GetTimeDateField)("Nix")), "");
    EXPECT_EQ(boxes_.boxes().at(0).caption, "Zorvane Ferrundel V2.0 : GetTimeDateField");
}

// The check for an open note uses captions spelled "TimeDatetField", while a missing item is
// reported under "GetTimeDateField". Both spellings are fixed by tests, so changing either one
// makes a test fail.
TEST_F(FieldsTest, NoteChecksUseTheCaptionsOfTheTimeCalls) {
    BRL(NoteClose)();
    BRL(SetMode)("Debug", "On");
    BRL(GetTimeDateField)("When");
    BRL(SetTimeDateField)("When", "01.01.2023");
    ASSERT_EQ(boxes_.boxes().size(), 2u);
    EXPECT_EQ(boxes_.boxes()[0].caption, "Zorvane Ferrundel V2.0 : GetTimeDatetField");
    EXPECT_EQ(boxes_.boxes()[1].caption, "Zorvane Ferrundel V2.0 : SetTimeDatetField");
    EXPECT_EQ(BRL(ErrorNumber)(), NRT_LIB_NO_NOTE);
}

// A null text skips the string comparison. When integerStatus is not 0, integer is the value
// returned on failure, 0 in these cases.
struct NumberCase {
    const char* name;
    double value;
    const char* text;
    int32_t integer;
    int32_t integerStatus;
};

// SetUp runs anew for each parameter, so "N" never carries over from the case before.
class NumbersTest : public FieldsTest, public ::testing::WithParamInterface<NumberCase> {};

TEST_P(NumbersTest, AsTextAndAsInteger) {
    ASSERT_EQ(BRL(SetNumberField)("N", GetParam().value), BRL_TRUE);
    if (GetParam().text != nullptr) {
        EXPECT_EQ(text(BRL(GetNumberString)("N")), GetParam().text);
    }
    EXPECT_EQ(BRL(GetNumberInteger)("N"), GetParam().integer);
    // The status belongs to the call just before it, the integer read. A number that cannot become
    // an integer is still stored, and where text is given, its string is compared too.
    EXPECT_EQ(BRL(ErrorNumber)(), GetParam().integerStatus);
}

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInf = std::numeric_limits<double>::infinity();

// The range is checked after cutting the fraction: 2147483647.5 becomes 2147483647 and passes,
// -2147483648.5 becomes -2147483648 and passes, but 2147483648.0 is refused. NaN has a status of
// its own, apart from values too large. The smallest integer is written as a subtraction because
// 2147483648 does not fit a 32-bit int. The lambda turns each name into part of the test name, so
// names must be unique and made of letters and digits.
INSTANTIATE_TEST_SUITE_P(
    Values, NumbersTest,
    ::testing::Values(NumberCase{"Half", 12.5, "12,5", 12, 0}, NumberCase{"TwoDecimals", 3.25, "3,25", 3, 0},
                      NumberCase{"Whole", 5, "5", 5, 0}, NumberCase{"NegativeFraction", -0.5, "-0,5", 0, 0},
                      NumberCase{"TruncatesTowardZero", -3.7, "-3,7", -3, 0},
                      NumberCase{"LargestInteger", 2147483647.5, "2147483647,5", 2147483647, 0},
                      NumberCase{"SmallestInteger", -2147483648.5, "-2147483648,5", -2147483647 - 1, 0},
                      NumberCase{"BeyondThirtyTwoBits", 2147483648.0, "2147483648", 0,
                                 NRT_ERR_VALUE_TOO_LARGE},
                      NumberCase{"Huge", 1e300, nullptr, 0, NRT_ERR_VALUE_TOO_LARGE},
                      NumberCase{"Infinite", -kInf, "-inf", 0, NRT_ERR_VALUE_TOO_LARGE},
                      NumberCase{"NotANumber", kNaN, "nan", 0, NRT_ERR_BAD_NUMBER}),
    [](const auto& c) { return std::string(c.param.name); });

// 10 to the power of 300 has 301 digits. The later ones come from the nearest double and are not
// all zeros, so only the length and the first two digits are compared.
TEST_F(FieldsTest, HugeNumberTextIsWholeDigits) {
    ASSERT_EQ(BRL(SetNumberField)("N", 1e300), BRL_TRUE);
    const std::string t = text(BRL(GetNumberString)("N"));
    EXPECT_EQ(t.size(), 301u);
    EXPECT_EQ(t.substr(0, 2), "10");
}

TEST_F(FieldsTest, SetNumberFromAnAddressRefusesNull) {
    const double value = 7.25;
    EXPECT_EQ(BRL(SetNumberField2)("N", &value), BRL_TRUE);
    EXPECT_EQ(text(BRL(GetNumberString)("N")), "7,25");
    // The null address is refused before the item is touched: the 7,25 written earlier is still
    // there afterwards.
    EXPECT_EQ(BRL(SetNumberField2)("N", nullptr), BRL_FALSE);
    EXPECT_EQ(BRL(ErrorNumber)(), NRT_ERR_INVALID_ARGUMENT);
    EXPECT_EQ(text(BRL(GetNumberString)("N")), "7,25");
}

// Input may be in German or ISO order, but output is German. A date given without a time reads
// back without one, not with 00:00:00. A refused text leaves the stored time as it was.
TEST_F(FieldsTest, TimeDateRoundTripAndRefusal) {
    ASSERT_EQ(BRL(SetTimeDateField)("When", "24.12.2023 18:30:00"), BRL_TRUE);
    EXPECT_EQ(text(BRL(GetTimeDateField)("When")), "24.12.2023 18:30:00");
    ASSERT_EQ(BRL(SetTimeDateField)("Day", "2023-02-01"), BRL_TRUE);
    EXPECT_EQ(text(BRL(GetTimeDateField)("Day")), "01.02.2023");
    EXPECT_EQ(BRL(SetTimeDateField)("When", "tomorrow"), BRL_FALSE);
    EXPECT_EQ(BRL(ErrorNumber)(), NRT_ERR_BAD_TIMEDATE);
    EXPECT_EQ(text(BRL(GetTimeDateField)("When")), "24.12.2023 18:30:00");
}

TEST_F(FieldsTest, CopyBetweenTheNotesOfTwoAreas) {
    // Selecting area 1 sends the next calls there, so it gets its own database and a new note
    // while area 0 keeps the one from SetUp. The GetTextField below reads from area 1, the
    // destination of the copy.
    BRL(AreaSelect)(1);
    ASSERT_EQ(BRL(DBOpen)("fields.nsf"), BRL_TRUE);
    ASSERT_EQ(BRL(NoteCreate)("Copy"), BRL_TRUE);
    EXPECT_EQ(BRL(FieldCopy)("Subject", 0, 1), BRL_TRUE);
    EXPECT_EQ(text(BRL(GetTextField)("Subject")), "Betreff");
    struct Case {
        const char* name;
        const char* field;
        int32_t source;
        int32_t destination;
        int32_t status;
    };
    // An area number out of range fails with status 0, so only the return value shows it. Area 2
    // is valid but holds no note, which gives 551 for either side. A missing field brings
    // NRT_ERR_ITEM_NOT_FOUND, not the NRT_LIB_FIELD_NOT_FOUND of the read calls.
    for (const Case c :
         {Case{"OutOfRange", "Subject", 0, 10, 0}, Case{"SourceWithoutNote", "Subject", 2, 1, 551},
          Case{"DestinationWithoutNote", "Subject", 0, 2, 551},
          Case{"MissingField", "Nix", 0, 1, NRT_ERR_ITEM_NOT_FOUND}}) {
        EXPECT_EQ(BRL(FieldCopy)(c.field, c.source, c.destination), BRL_FALSE) << c.name;
        EXPECT_EQ(BRL(ErrorNumber)(), c.status) << c.name;
    }
}

TEST_F(FieldsTest, TextListEntriesByPosition) {
    ASSERT_EQ(BRL(CreateTextList)("Steps", "eins"), BRL_TRUE);
    ASSERT_EQ(BRL(AppendTextList)("Steps", "zwei"), BRL_TRUE);
    // Equal entries are kept, so the same text added twice counts twice.
    ASSERT_EQ(BRL(AppendTextList)("Steps", "zwei"), BRL_TRUE);
    EXPECT_EQ(BRL(GetTextListEntries)("Steps"), 3);
    EXPECT_EQ(BRL(GetTextListEntries)("Missing"), 0);
    // A plain text item behaves as a list of one entry, both when counted here and when read by
    // position below.
    EXPECT_EQ(BRL(GetTextListEntries)("Subject"), 1);
    struct Case {
        int32_t position;
        const char* entry;
        int32_t status;
    };
    // Positions start at 1. With three entries, 0, 4 and -5 all lie outside and give "" with
    // status 0, so a caller cannot tell them from an empty entry by the status.
    for (const Case c :
         {Case{1, "eins", 0}, Case{3, "zwei", 0}, Case{0, "", 0}, Case{4, "", 0}, Case{-5, "", 0}}) {
        EXPECT_EQ(text(BRL(GetTextListEntry)("Steps", c.position)), c.entry) << c.position;
        EXPECT_EQ(BRL(ErrorNumber)(), c.status) << c.position;
    }
    EXPECT_EQ(text(BRL(GetTextListEntry)("Subject", 1)), "Betreff");
}

TEST_F(FieldsTest, EveryFieldCallNeedsAnOpenNote) {
    BRL(NoteClose)();
    // Text results are turned into their length so that all calls fit one function type and can be
    // compared with 0. FieldDelete fails here, although with an open note it succeeds even for a
    // missing item.
    const std::vector<std::pair<const char*, std::function<int64_t()>>> calls = {
        {"FieldIsPresent", [] { return BRL(FieldIsPresent)("Subject"); }},
        {"GetTextField", [] { return static_cast<int64_t>(text(BRL(GetTextField)("Subject")).size()); }},
        {"SetTextField", [] { return BRL(SetTextField)("A", "B"); }},
        {"GetNumberInteger", [] { return BRL(GetNumberInteger)("N"); }},
        {"SetNumberField", [] { return BRL(SetNumberField)("N", 1); }},
        {"FieldDelete", [] { return BRL(FieldDelete)("Subject"); }},
        {"GetNoteFields", [] { return static_cast<int64_t>(text(BRL(GetNoteFields)()).size()); }},
        {"CreateTextList", [] { return BRL(CreateTextList)("L", "a"); }},
        {"AppendTextList", [] { return BRL(AppendTextList)("L", "a"); }},
        {"GetTextListEntries", [] { return BRL(GetTextListEntries)("L"); }},
    };
    for (const auto& [name, call] : calls) {
        EXPECT_EQ(call(), 0) << name;
        EXPECT_EQ(BRL(ErrorNumber)(), NRT_LIB_NO_NOTE) << name;
    }
}

} // namespace
