/*
 * Checks `NotesAccess`, the wrapper over a Notes library, together with the dynamically loaded
 * library and the conversion between date texts and numbers. Most tests fill the fake inside a
 * `FakeSession` and then go through `TheNotesAccess` in the order the wrapper needs: open the
 * database, open the view, read its entries, and only then move the cursor or open a note and read
 * fields. Calls of this kind answer -1 for success and 0 for failure. The loader tests use
 * libraries that cannot serve the calls and look at what gets reported.
 */
#include "ImportSupport.h"

#include "model/DateText.h"
#include "model/LoadedNotesLibrary.h"
#include "model/ProgramTexts.h"
#include "model/ReasonTexts.h"
#include "model/StringHelpers.h"

#include <gtest/gtest.h>

namespace {
// One call of `sAtName`: the format, the name given to it and the text it has to return.
struct NameCase {
    const char* format;
    const char* name;
    const char* expected;
};

class AtName : public ::testing::TestWithParam<NameCase> {};

TEST_P(AtName, AbbreviatesCanonicalNamesOnly) {
    const NameCase& c = GetParam();
    EXPECT_EQ(NotesAccess::sAtName(QString::fromUtf8(c.format), QString::fromUtf8(c.name)),
              QString::fromUtf8(c.expected));
}

// Abbreviating takes the labels off and keeps the parts, so "CN=Hub/O=Firma" becomes "Hub/Firma".
// A name without the expected labels comes back unchanged. The format has to match exactly: in
// small letters, or with another function name, the result is empty.
INSTANTIATE_TEST_SUITE_P(NotesAccess, AtName,
                         ::testing::Values(NameCase{"[Abbreviate]",
                                                    "CN=Anna Berg/OU=Sales/OU=North/O=Firm/C=DE",
                                                    "Anna Berg/Sales/North/Firm/DE"},
                                           NameCase{"[Abbreviate]", "CN=Hub/O=Firma", "Hub/Firma"},
                                           NameCase{"[Abbreviate]", "CN=Solo", "Solo"},
                                           NameCase{"[Abbreviate]", "Anna Berg/Sales", "Anna Berg/Sales"},
                                           NameCase{"[Abbreviate]", "cn=anna/o=firm",
                                                    "cn=anna/o=firm"}, // labels are case-sensitive
                                           NameCase{"[abbreviate]", "CN=Anna/O=Firm", ""},
                                           NameCase{"[Canonicalize]", "Anna Berg/Sales", ""}));

// The alias is cut off at the bar and the current name at the line feed, and blanks are removed
// only if such a separator was found: " Orders " keeps its blanks. A directory needs both
// brackets, so a lone "[" is not one.
TEST(NotesAccess, NameHelpersCutAtTheFirstSeparatorAndTrimOnlyThen) {
    EXPECT_EQ(NotesAccess::sGetNameWithoutAlias(QStringLiteral("Orders | ByDate")), "Orders");
    EXPECT_EQ(NotesAccess::sGetNameWithoutAlias(QStringLiteral(" Orders ")), " Orders ");
    EXPECT_EQ(NotesAccess::sGetCurrentName(QStringLiteral("  Title \nsecond")), "Title");
    EXPECT_EQ(NotesAccess::sGetCurrentName(QStringLiteral(" Title ")), " Title ");
    EXPECT_TRUE(NotesAccess::IsDirectory(QStringLiteral("[archiv]")));
    EXPECT_FALSE(NotesAccess::IsDirectory(QStringLiteral("archiv.nsf")));
    EXPECT_FALSE(NotesAccess::IsDirectory(QStringLiteral("[")));
    EXPECT_FALSE(NotesAccess::IsDirectory(QString()));
}

TEST(NotesAccess, TextResultsAreCopiedAndANullResultIsEmpty) {
    FakeSession s;
    s.Fake->Title = QStringLiteral(" Beschaffung ");
    // The title also loses its surrounding blanks on the way through the wrapper.
    EXPECT_EQ(TheNotesAccess->sGetDBTitle(), "Beschaffung");
    s.Fake->Title = QString();
    EXPECT_EQ(TheNotesAccess->sGetDBTitle(), "");
    EXPECT_EQ(StringFromPointer(nullptr), "");
}

TEST(NotesAccess, TheEmptyFieldNameIsAbsentWithoutAskingTheLibrary) {
    FakeSession s;
    EXPECT_FALSE(TheNotesAccess->bFieldIsPresent(QString()));
    // The count stays at 0 because the wrapper answers by itself; passing the empty name on would
    // raise it.
    EXPECT_EQ(s.Fake->Calls.value(QStringLiteral("FieldIsPresent")), 0);
}

TEST(NotesAccess, DatesAreParsedAndOtherTextsGiveZero) {
    // One document with a date and an ordinary text; "Fehlt" is left out on purpose to stand for a
    // missing field.
    FakeSession s;
    s.Fake->Doc(QStringLiteral("V"), 1,
                {QStringLiteral("Am"), QStringLiteral("31.12.1899 12:00:00"), QStringLiteral("Text"),
                 QStringLiteral("gestern")});
    TheNotesAccess->nDBOpen(QStringLiteral("x"));
    TheNotesAccess->nViewOpen(QStringLiteral("V"));
    TheNotesAccess->nViewReadEntries(QString());
    // The field reads below need an open note, so the test stops here if there is none.
    ASSERT_EQ(TheNotesAccess->nNoteOpen(), -1);
    // Day 0 is 30.12.1899: one day later at noon is 1 + 0.5.
    EXPECT_DOUBLE_EQ(TheNotesAccess->dGetTimeDateField(QStringLiteral("Am")), 1.5);
    EXPECT_EQ(TheNotesAccess->dGetTimeDateField(QStringLiteral("Text")), 0.0);
    EXPECT_EQ(TheNotesAccess->dGetTimeDateField(QStringLiteral("Fehlt")), 0.0);
}

TEST(NotesAccess, ReadsByUtf8NamesAsByTextNamesIntoOneReusedString) {
    FakeSession s;
    s.Fake->Doc(QStringLiteral("V"), 1,
                {QStringLiteral("Lang"), QStringLiteral("Größere Aufgabe;B"), QStringLiteral("Kurz"),
                 QStringLiteral("x"), QStringLiteral("Am"), QStringLiteral("31.12.1899 12:00:00")});
    // The wrapper offers field access by `QString` name and by UTF-8 bytes. Both run on the same
    // note, and the first serves as the yardstick for the second.
    NotesAccess& notes = *TheNotesAccess;
    notes.nDBOpen(QStringLiteral("x"));
    notes.nViewOpen(QStringLiteral("V"));
    notes.nViewReadEntries(QString());
    ASSERT_EQ(notes.nNoteOpen(), -1);
    // Starts out filled, so a read that only writes over the beginning or does not touch the
    // string would show.
    QString text = QStringLiteral("left over from before");
    // The order is deliberate: a long text, a shorter one, a missing field and the long one again,
    // so the reused string has to shrink, be emptied and grow.
    for (const char* name : {"Lang", "Kurz", "Fehlt", "Lang"}) {
        const QString field = QString::fromUtf8(name);
        EXPECT_EQ(notes.FieldIsPresent(field.toUtf8()), notes.bFieldIsPresent(field)) << name;
        notes.ReadTextField(field.toUtf8(), text);
        EXPECT_EQ(text, notes.sGetTextField(field)) << name; // shorter texts leave nothing behind
    }
    // The empty name is absent in the byte form as well.
    EXPECT_FALSE(notes.FieldIsPresent(QByteArray()));
    EXPECT_DOUBLE_EQ(notes.TimeDateField("Am"), 1.5);
    EXPECT_EQ(notes.TimeDateField("Lang"), 0.0);
}

// Only the outer blanks go: "  A 1 " finds the entry "A 1", whose inner blank is kept. The shorter
// "A" finds nothing and gives 0, so the beginning of a key is not enough.
TEST(NotesAccess, TheKeyIsPassedWithoutSurroundingBlanks) {
    FakeSession s;
    s.Fake->Doc(QStringLiteral("V"), 1, {}, QStringLiteral("A 1"));
    TheNotesAccess->nDBOpen(QStringLiteral("x"));
    TheNotesAccess->nViewOpen(QStringLiteral("V"));
    EXPECT_EQ(TheNotesAccess->nViewReadEntries(QStringLiteral("  A 1 ")), -1);
    EXPECT_EQ(TheNotesAccess->nViewReadEntries(QStringLiteral("A")), 0);
}

TEST(NotesAccess, AFailedOpenAsksRetryOrCancelNamingWhatWouldNotOpenWithTheLibrarysText) {
    FakeSession s;
    // Two failures answered with Retry, then a success: three calls to the library, two boxes and
    // the result -1.
    s.Fake->DBOpenAnswers = {false, false, true};
    s.Window->RetryAnswers = {true, true};
    EXPECT_EQ(TheNotesAccess->nDBOpen(QStringLiteral("x.nsf")), -1);
    EXPECT_EQ(s.Fake->Calls.value(QStringLiteral("DBOpen")), 3);
    const QString box = QStringLiteral("x.nsf: ") + s.Fake->Error;
    EXPECT_EQ(s.Window->Boxes, QStringList({box, box}));

    // One failure with both Retry answers already used up, so the box is shown once and the open
    // gives up with 0.
    s.Fake->DBOpenAnswers = {false};
    s.Window->Boxes.clear();
    EXPECT_EQ(TheNotesAccess->nDBOpen(QStringLiteral("x.nsf")), 0); // no answers left: Cancel
    EXPECT_EQ(s.Window->Boxes.size(), 1);

    // A view open asks the same way.
    EXPECT_EQ(TheNotesAccess->nViewOpen(QStringLiteral("none")), 0);
    // The boxes were not cleared since the failed database open, so the view's box is the second.
    EXPECT_EQ(s.Window->Boxes.size(), 2);
    EXPECT_EQ(s.Window->Boxes.last(), QStringLiteral("none: ") + s.Fake->Error);

    // A name from a listing or a settings file cannot break the box's lines or turn them around.
    s.Window->Boxes.clear();
    s.Fake->DBOpenAnswers = {false};
    // The name holds a right-to-left override and a line break. The box has to show it in the form
    // `DisplayText` gives it.
    EXPECT_EQ(TheNotesAccess->nDBOpen(QString::fromUtf8("a\u202Eb\nc.nsf")), 0);
    ASSERT_EQ(s.Window->Boxes.size(), 1);
    // Only the beginning is compared, since the library's error text follows the colon.
    EXPECT_TRUE(s.Window->Boxes.first().startsWith(DisplayText(QString::fromUtf8("a\u202Eb\nc.nsf")) + ": "));
}

// Rows: 0 cat, 1 doc, 2 cat, 3 cat, 4 doc, 5 cat, 6 cat. What each navigation member answers with
// the cursor on a row, and where the cursor ends.
struct NavigationCase {
    // Picks the navigation call: "first", "last" and "next" by name, and whatever else is given
    // stands for the previous note.
    const char* member;
    // The row the cursor is put on before the call, counted from 0.
    int from;
    int16_t result;
    int cursorAfter;
    // Whether a note is open afterwards; of the calls tested, only next and previous open one.
    bool noteOpen;
};

class Navigation : public ::testing::TestWithParam<NavigationCase> {};

TEST_P(Navigation, SkipsCategoryRowsAndRestoresTheCursor) {
    const NavigationCase& c = GetParam();
    FakeSession s;
    const QString v = QStringLiteral("V");
    // Builds the seven rows described above the case type, with documents 11 and 14 on rows 1 and
    // 4.
    s.Fake->Category(v).Doc(v, 11, {}).Category(v).Category(v).Doc(v, 14, {}).Category(v).Category(v);
    TheNotesAccess->nDBOpen(QStringLiteral("x"));
    TheNotesAccess->nViewOpen(v);
    TheNotesAccess->nViewReadEntries(QString());
    // Reading the entries leaves the cursor on row 0, so skipping by `from` lands on the row of
    // that number.
    TheNotesAccess->nSkip(c.from);
    std::string member = c.member;
    int16_t result = member == "first"  ? TheNotesAccess->nFirstNote()
                     : member == "last" ? TheNotesAccess->nLastNote()
                     : member == "next" ? TheNotesAccess->nNextNoteOpen()
                                        : TheNotesAccess->nPrevNoteOpen();
    EXPECT_EQ(result, c.result);
    EXPECT_EQ(s.Fake->Cursor(), c.cursorAfter);
    EXPECT_EQ(s.Fake->NoteIsOpen(), c.noteOpen);
}

// "first" and "last" ask whether the current row is the first or last document, and leave the
// cursor in place: row 1 is the first, row 4 the last. "next" from row 2 passes category row 3 and
// opens row 4; from row 5 it finds only categories, ends on row 6 and answers 0. "prev" from row 3
// passes row 2 and opens row 1.
INSTANTIATE_TEST_SUITE_P(
    NotesAccess, Navigation,
    ::testing::Values(NavigationCase{"first", 1, -1, 1, false}, NavigationCase{"first", 4, 0, 4, false},
                      NavigationCase{"first", 2, 0, 2, false}, // a category row
                      NavigationCase{"last", 4, -1, 4, false}, NavigationCase{"last", 1, 0, 1, false},
                      NavigationCase{"next", 0, -1, 1, true}, NavigationCase{"next", 2, -1, 4, true},
                      NavigationCase{"next", 5, 0, 6, false}, // trailing categories
                      NavigationCase{"prev", 3, -1, 1, true}, NavigationCase{"prev", 0, 0, 0, false}),
    [](const auto& param) {
        // Gives readable test names such as "nextFrom2". GoogleTest wants them unique, so a new
        // case may not repeat a pair of member and row.
        return std::string(param.param.member) + "From" + std::to_string(param.param.from);
    });

TEST(NotesAccess, StartAndEndOfTheRuntimeBracketTheTraceLines) {
    FakeSession s;
    // Building the session has already started the runtime, once.
    EXPECT_EQ(s.Fake->Calls.value(QStringLiteral("InitNotes")), 1);
    // Ends the wrapper early so that its T line is in the log before `Finish`. The fake was handed
    // over to the wrapper, so `s.Fake` is not used from here on.
    TheNotesAccess.reset();
    QStringList lines = s.Trace.Finish();
    EXPECT_TRUE(lines.contains(QStringLiteral("I NotesAccess")));
    EXPECT_TRUE(lines.contains(QStringLiteral("T NotesAccess")));
}

TEST(LoadedNotesLibrary, AMissingLibraryIsReportedOnceAndEveryCallFails) {
    // Building the object reports nothing yet; the failure comes up with the first call, which
    // leaves time to set the reporter.
    LoadedNotesLibrary library(QStringLiteral("/nonexistent/libbrellin32.so"));
    QStringList reports;
    library.SetReporter([&](const QString& message) { reports << message; });
    EXPECT_EQ(library.InitNotes(), 0);
    EXPECT_EQ(library.DBOpen("x"), 0);
    // A failed call gives the zero value of its return type: 0 for numbers, a null pointer for
    // texts.
    EXPECT_EQ(library.GetDBTitle(), nullptr);
    EXPECT_EQ(library.GetNoteID(), 0u);
    // Four calls failed, but the cause is a single one, the library itself, so it is reported and
    // counted once.
    ASSERT_EQ(reports.size(), 1);
    EXPECT_TRUE(reports.first().contains(QStringLiteral("/nonexistent/libbrellin32.so")));
    EXPECT_EQ(library.BindingFailures(), 1);
    EXPECT_FALSE(library.Load());
}

TEST(LoadedNotesLibrary, EachMissingEntryPointIsReportedOnceByName) {
    // The C library is loadable but exports none of the entry points.
    LoadedNotesLibrary library(QStringLiteral("libm.so.6"));
    QStringList reports;
    library.SetReporter([&](const QString& message) { reports << message; });
    // The same entry point is asked for twice and another one once: three failed calls, but two
    // reports, each ending with the name that was not found.
    EXPECT_EQ(library.InitNotes(), 0);
    EXPECT_EQ(library.InitNotes(), 0);
    EXPECT_EQ(library.Skip(1), 0);
    ASSERT_EQ(reports.size(), 2);
    EXPECT_TRUE(reports.at(0).endsWith(QStringLiteral("InitNotes")));
    EXPECT_TRUE(reports.at(1).endsWith(QStringLiteral("Skip")));
    EXPECT_EQ(library.BindingFailures(), 2);

    // Through the wrapper the reason stands in for the library's own error text.
    NotesAccess notes(std::make_unique<LoadedNotesLibrary>(QStringLiteral("libm.so.6")));
    // Takes the part of the message after its first placeholder and fills the next one with the
    // entry's name. The text put in the first place is left out of the comparison, so only the
    // ending is checked.
    const QString missing = ResString(ReasonText::LibraryEntryMissing)
                                .section(QStringLiteral("%1"), 1)
                                .arg(QStringLiteral("ErrorText"));
    EXPECT_TRUE(notes.sErrorText().endsWith(missing)) << qPrintable(notes.sErrorText());
}

// An import holds the reports while its builder thread writes the trace log: they wait, in order,
// and the counts the import compares change at once.
TEST(LoadedNotesLibrary, HeldReportsGoOutInOrderWhenReleased) {
    LoadedNotesLibrary library(QStringLiteral("libm.so.6"));
    QStringList reports;
    library.SetReporter([&](const QString& message) { reports << message; });
    // From here on failures are collected instead of going to the reporter.
    library.HoldReports(true);
    EXPECT_EQ(library.InitNotes(), 0);
    EXPECT_EQ(library.Skip(1), 0);
    EXPECT_TRUE(reports.isEmpty());
    // The count and the latest failure text do not wait for the release, so a caller can tell that
    // something failed while the reports are still held.
    EXPECT_EQ(library.BindingFailures(), 2);
    EXPECT_TRUE(library.BindingFailureText().endsWith(QStringLiteral("Skip")));
    // Releasing hands out what was collected, in the order in which it happened.
    library.HoldReports(false);
    ASSERT_EQ(reports.size(), 2);
    EXPECT_TRUE(reports.at(0).endsWith(QStringLiteral("InitNotes")));
    EXPECT_TRUE(reports.at(1).endsWith(QStringLiteral("Skip")));
    // Released, a new failure is reported at once; nothing held goes out twice.
    EXPECT_EQ(library.GoTopOfView(), 0);
    ASSERT_EQ(reports.size(), 3);
    // A second release with nothing collected must not repeat the earlier reports.
    library.HoldReports(false);
    EXPECT_EQ(reports.size(), 3);
}

// A text and the number of days since 30.12.1899 expected for it, with the time of day as a
// fraction.
struct DateCase {
    const char* text;
    double date;
};

class DateFromTextCase : public ::testing::TestWithParam<DateCase> {};

TEST_P(DateFromTextCase, ReadsTheRuntimesThreeFormsAndNothingElse) {
    EXPECT_DOUBLE_EQ(DateFromText(QString::fromUtf8(GetParam().text)), GetParam().date);
    // The reader for raw UTF-8 bytes has to agree with the one for `QString` on each case, refused
    // texts included.
    EXPECT_DOUBLE_EQ(DateFromUtf8(GetParam().text), GetParam().date); // the library's bytes as they come
}

// Accepted are a date, a time, or both with one blank between them. Before day 0 the time counts
// away from zero: 29.12.1899 06:00 is -1 - 0.25 = -1.25. Days the calendar lacks, such as
// 29.02.2021, single digits, missing seconds, other separators and non-ASCII letters all give 0,
// which is also the value of 30.12.1899 itself.
INSTANTIATE_TEST_SUITE_P(
    DateText, DateFromTextCase,
    ::testing::Values(DateCase{"30.12.1899", 0.0}, DateCase{"31.12.1899", 1.0},
                      DateCase{"01.01.1900 06:00:00", 2.25}, DateCase{"29.12.1899 06:00:00", -1.25},
                      DateCase{"12:00:00", 0.5}, DateCase{"29.02.2020", 43890.0}, DateCase{"29.02.2021", 0.0},
                      DateCase{"31.04.2020", 0.0}, DateCase{"24:00:00", 0.0}, DateCase{"1.1.2020", 0.0},
                      DateCase{"2020-01-01", 0.0}, DateCase{"01.01.2020 12:00", 0.0}, DateCase{"", 0.0},
                      DateCase{"01.01.2020T12:00:00", 0.0}, DateCase{"aa.bb.cccc", 0.0},
                      DateCase{"01.01.2020 12:00:\xC3\xA4", 0.0}, DateCase{"\xC3\xA4.01.2020", 0.0}));

TEST(DateText, TextsOfDatesRoundTripAndLeaveOutWhatIsZero) {
    // Zero means no date and gives an empty text, so midnight of 30.12.1899 cannot be written out.
    EXPECT_EQ(DateToText(0.0), "");
    EXPECT_EQ(DateToText(43890.0), "29.02.2020");
    EXPECT_EQ(DateToText(0.5), "12:00:00");
    // The reverse of the negative case: the whole part -1 gives the day, and 0.25 is read as six
    // in the morning, not as a quarter day before it.
    EXPECT_EQ(DateToText(-1.25), "29.12.1899 06:00:00");
    // A tenth of a second before day 1. Rounding to whole seconds has to carry into the date,
    // otherwise the text would show a time of 24:00:00 or the wrong day.
    EXPECT_EQ(DateToText(1.0 - 0.1 / 86400), "31.12.1899"); // rounds up to the next midnight
    // Goes from text to number and back at the edges: the last second of the year 9999, one second
    // into the year 100, far on the negative side, and a time without a date. A loss of precision
    // would show as a second too many or too few.
    for (const char* text : {"05.01.2021 07:46:00", "31.12.9999 23:59:59", "01.01.0100 00:00:01", "23:59:59"})
        EXPECT_EQ(DateToText(DateFromText(QString::fromUtf8(text))), QString::fromUtf8(text)) << text;
}
} // namespace
