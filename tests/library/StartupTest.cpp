// Start and end of the state, the prologue without a state, modes, errors and their boxes.
#include "Fixture.h"
#include "LibraryApi.h"
#include "messages.h"

#include "platformui/platformui.h"

#include <functional>

using namespace libtest;

namespace {

// Expected in full by NoStateTest, so the blank before each exclamation mark and the blank that
// ends the first literal are part of the comparison.
constexpr const char* kMissingState = "The Notes runtime system has not been initialized for this task ! Use "
                                      "InitNotes() on your program startup !";

// Takes the wording from the runtime at test time, so the expected boxes hold no copy of it. The
// buffer starts zeroed and therefore reads as an empty string if nothing is written to it.
std::string runtimeText(NRT_STATUS status) {
    char buffer[256] = {};
    nrt_status_text(0, status, buffer, sizeof buffer);
    return buffer;
}

// Checks the structure only: a lead byte announces the length and that many bytes must follow,
// each of the form 10xxxxxx. For "ö" (C3 B6), C3 & E0 gives C0, so n is 2, and B6 & C0 gives 80.
// Overlong forms and surrogates pass, which is enough here, since the check has to notice a
// character cut in half. An empty string is valid.
bool validUtf8(const std::string& s) {
    for (std::size_t i = 0; i < s.size();) {
        // Without the cast a platform with signed char would turn C3 into a negative number, which
        // is below 0x80 and would pass as plain ASCII.
        const auto c = static_cast<unsigned char>(s[i]);
        std::size_t n = c < 0x80             ? 1
                        : (c & 0xE0) == 0xC0 ? 2
                        : (c & 0xF0) == 0xE0 ? 3
                        : (c & 0xF8) == 0xF0 ? 4
                                             : 0;
        // A length of 0 means a stray continuation byte or a lead byte of F8 and above. The size
        // test has to stand before the inner loop, because that loop reads up to s[i + n - 1]; a
        // lone C3 at the end stops here.
        if (n == 0 || i + n > s.size()) return false;
        for (std::size_t k = 1; k < n; ++k)
            if ((static_cast<unsigned char>(s[i + k]) & 0xC0) != 0x80) return false;
        i += n;
    }
    return true;
}

class StartupTest : public LibraryTest {};

// Every entry point that needs the state refuses without one, shows the English notice once and answers
// its failure result; those that need no state show nothing.
struct NoStateCase {
    const char* name;
    // Results come back as text so that numbers, truth values and strings fit into one table.
    std::function<std::string()> call;
    // "-1" has two meanings in this table: BRL_TRUE for TermNotes, TermNotesDBM and
    // DisplayMessage, and "no area" for CurrentArea and AreaNumber.
    std::string expected;
    bool showsNotice;
};

// The test body doesn't call InitNotes, so its cases hold only while no state is left over from an
// earlier test in the same process.
class NoStateTest : public LibraryTest, public ::testing::WithParamInterface<NoStateCase> {};

TEST_P(NoStateTest, AnswersTheFailureResult) {
    // A wrong result doesn't end the test here, so the boxes are still compared afterwards.
    EXPECT_EQ(GetParam().call(), GetParam().expected);
    if (GetParam().showsNotice) {
        // Exactly one box is demanded, so a second notice for the same call fails too. It is an
        // ASSERT because the next lines index box 0.
        ASSERT_EQ(boxes_.boxes().size(), 1u);
        EXPECT_EQ(boxes_.boxes()[0].text, kMissingState);
        EXPECT_EQ(boxes_.boxes()[0].caption, "Zorvane Ferrundel V2.0");
        EXPECT_EQ(boxes_.boxes()[0].type, unsigned{PUI_ICON_WARNING});
    } else {
        EXPECT_TRUE(boxes_.boxes().empty());
    }
}

// The 64-bit parameter takes signed results such as -1 as well as unsigned 32-bit ids without
// changing their value.
std::string num(int64_t v) {
    return std::to_string(v);
}

// The name of a case becomes part of the test's name, so it has to be unique within the table and
// may hold only letters, digits and underscores. SetDebugMode(1) expects the missing-state notice
// alone: with its deprecation notice there would be two boxes and the size check would fail.
INSTANTIATE_TEST_SUITE_P(
    EntryPoints, NoStateTest,
    ::testing::Values(
        NoStateCase{"DBOpen", [] { return num(BRL(DBOpen)("x.nsf")); }, "0", true},
        NoStateCase{"CurrentArea", [] { return num(BRL(CurrentArea)()); }, "-1", true},
        NoStateCase{"AreaNumber", [] { return num(BRL(AreaNumber)("")); }, "-1", true},
        NoStateCase{"ErrorNumber", [] { return num(BRL(ErrorNumber)()); }, "0", true},
        NoStateCase{"ErrorText", [] { return text(BRL(ErrorText)()); }, "", true},
        NoStateCase{"GetTextField", [] { return text(BRL(GetTextField)("Subject")); }, "", true},
        NoStateCase{"GetNoteID", [] { return num(BRL(GetNoteID)()); }, "0", true},
        NoStateCase{"UserNameWritesNoStatus", [] { return text(BRL(UserName)()); }, "", true},
        NoStateCase{"DataDirectory", [] { return text(BRL(DataDirectory)()); }, "", true},
        NoStateCase{"ServerPath", [] { return text(BRL(ServerPath)("", "Hub", "a.nsf")); }, "", true},
        NoStateCase{"SetDebugModeShowsNoDeprecationNotice", [] { return num(BRL(SetDebugMode)(1)); }, "0",
                    true},
        NoStateCase{"GetViewNames", [] { return text(BRL(GetViewNames)()); }, "", true},
        NoStateCase{"DisplayMessageStillTrue", [] { return num(BRL(DisplayMessage)("hello")); }, "-1", true},
        NoStateCase{"TermNotes", [] { return num(BRL(TermNotes)()); }, "-1", false},
        NoStateCase{"TermNotesDBM", [] { return num(BRL(TermNotesDBM)()); }, "-1", false},
        NoStateCase{"SetIniEntryFailsQuietly", [] { return num(BRL(SetIniEntry)("Key", "v")); }, "0", false}),
    [](const auto& c) { return std::string(c.param.name); });

TEST_F(StartupTest, TermNotesTwiceEndsOnceAndShowsNothing) {
    ASSERT_EQ(BRL(InitNotes)(), BRL_TRUE);
    EXPECT_EQ(BRL(TermNotes)(), BRL_TRUE);
    // The second call finds no state and still answers true, the same result the TermNotes row of
    // the table above expects.
    EXPECT_EQ(BRL(TermNotes)(), BRL_TRUE);
    EXPECT_TRUE(boxes_.boxes().empty());
    // Proves that the state is gone. It has to come after the check for boxes, because CurrentArea
    // without a state shows the notice itself.
    EXPECT_EQ(BRL(CurrentArea)(), -1);
}

TEST_F(StartupTest, InitNotesTwiceClosesEveryAreaAndKeepsTheLanguage) {
    // The database is written and closed before the library opens it further down.
    DbBuilder("one.nsf").close();
    ASSERT_EQ(BRL(InitNotes)(), BRL_TRUE);
    BRL(SetMode)("Language", "English");
    BRL(SetMode)("Debug", "On");
    // Area 3 rather than 0, the area a new state starts in. Had the second InitNotes changed
    // nothing, CurrentArea would still answer 3.
    BRL(AreaSelect)(3);
    ASSERT_EQ(BRL(DBOpen)("one.nsf"), BRL_TRUE);
    BRL(SetAlias)("third");

    ASSERT_EQ(BRL(InitNotes)(), BRL_TRUE);
    // Three traces of the old area are looked for: the selection, the use of area 3 and its alias.
    // Closing the database alone would not satisfy the first and the last.
    EXPECT_EQ(BRL(CurrentArea)(), 0);
    EXPECT_EQ(BRL(IsUsed)(3), BRL_FALSE);
    EXPECT_EQ(BRL(AreaNumber)("third"), -1);
    // Debug is off again, so this failure shows nothing; the language stayed English.
    EXPECT_EQ(BRL(DBOpen)("missing.nsf"), BRL_FALSE);
    EXPECT_TRUE(boxes_.boxes().empty());
    // The language can be seen only in a message, and that needs Debug on. Had it fallen back to
    // German, the box would begin with "Datenbank".
    BRL(SetMode)("Debug", "On");
    BRL(DBOpen)("missing.nsf");
    ASSERT_EQ(boxes_.boxes().size(), 1u);
    // rfind with position 0 can match only at the very start, so this is a prefix test. The rest
    // of the box carries the status code and its text.
    EXPECT_EQ(boxes_.boxes()[0].text.rfind("Database 'missing.nsf' could not be opened!", 0), 0u);
}

TEST_F(StartupTest, FailedRuntimeStartShowsItsBoxInEveryModeAndKeepsTheState) {
    // Makes the runtime's start fail with the given status. The failure is used up by the first
    // InitNotes: the one at the end of this test succeeds.
    nrt_test_fail("start", NRT_ERR_BAD_SETTINGS, 1);
    EXPECT_EQ(BRL(InitNotes)(), BRL_FALSE);
    ASSERT_EQ(boxes_.boxes().size(), 1u);
    // No language has been set yet, so the message comes in German, the default. Debug hasn't been
    // turned on either, and the box appears all the same.
    EXPECT_EQ(boxes_.boxes()[0].text, "Notes kann nicht initialisiert werden !");
    EXPECT_EQ(boxes_.boxes()[0].caption, "Zorvane Sundrel : InitNotes");
    EXPECT_EQ(BRL(ErrorNumber)(), NRT_ERR_BAD_SETTINGS);

    // The state stays: later calls run (and fail in the runtime) without the missing-state notice.
    boxes_.clear();
    // After a successful start TermNotes removes the state and CurrentArea answers -1. After a
    // failed start it also answers true but leaves the state in place, so CurrentArea gives 0 on
    // the next line.
    EXPECT_EQ(BRL(TermNotes)(), BRL_TRUE);
    EXPECT_EQ(BRL(CurrentArea)(), 0);
    EXPECT_EQ(BRL(DBOpen)("any.nsf"), BRL_FALSE);
    EXPECT_TRUE(boxes_.boxes().empty());
    EXPECT_EQ(BRL(InitNotes)(), BRL_TRUE);
}

TEST_F(StartupTest, InitNotesDBMStartsNoRuntimeButGivesAState) {
    EXPECT_EQ(BRL(InitNotesDBM)(), BRL_TRUE);
    EXPECT_EQ(BRL(CurrentArea)(), 0);
    // This separates InitNotesDBM from InitNotes: there is a state with a current area 0, yet the
    // runtime has not been started.
    EXPECT_EQ(nrt_is_started(), 0);
    EXPECT_EQ(BRL(TermNotesDBM)(), BRL_TRUE);
    // -1 here against 0 above shows that TermNotesDBM took the state away.
    EXPECT_EQ(BRL(CurrentArea)(), -1);
}

struct ModeCase {
    const char* name;
    const char* key;
    const char* value;
    BRL_BOOL result;
    // Whether a failing DBOpen shows a box after the call, which is how the test reads the Debug
    // setting.
    bool debugAfter;
};

class SetModeTest : public LibraryTest, public ::testing::WithParamInterface<ModeCase> {};

// Debug mode is seen through the box of a failing call.
TEST_P(SetModeTest, SetsTheModeOrRefusesTheKey) {
    ASSERT_EQ(BRL(InitNotes)(), BRL_TRUE);
    EXPECT_EQ(BRL(SetMode)(GetParam().key, GetParam().value), GetParam().result);
    // Zero is expected for the refused key as well, so a caller learns of the refusal from the
    // return value and not from the status.
    EXPECT_EQ(BRL(ErrorNumber)(), 0);
    // Drops whatever SetMode may have shown, so that the count below belongs to DBOpen alone.
    boxes_.clear();
    BRL(DBOpen)("missing.nsf");
    EXPECT_EQ(boxes_.boxes().size(), GetParam().debugAfter ? 1u : 0u);
}

// Keys and values match without regard to case: "debug" with "ON" turns Debug on. A known key with
// an unknown value is not refused: "DEBUG" with "yes" answers true and leaves Debug off. Only the
// unknown key "Verbose" gives false.
INSTANTIATE_TEST_SUITE_P(Keys, SetModeTest,
                         ::testing::Values(ModeCase{"DebugOtherCase", "debug", "ON", BRL_TRUE, true},
                                           ModeCase{"DebugOff", "Debug", "Off", BRL_TRUE, false},
                                           ModeCase{"DebugAnythingElseIsOff", "DEBUG", "yes", BRL_TRUE,
                                                    false},
                                           ModeCase{"Update", "update", "fast", BRL_TRUE, false},
                                           ModeCase{"Language", "Language", "english", BRL_TRUE, false},
                                           ModeCase{"UnknownKey", "Verbose", "On", BRL_FALSE, false}),
                         [](const auto& c) { return std::string(c.param.name); });

TEST_F(StartupTest, UnknownModeKeyShowsItsMessageInDebugModeWithStatusZero) {
    ASSERT_EQ(BRL(InitNotes)(), BRL_TRUE);
    BRL(SetMode)("Debug", "On");
    EXPECT_EQ(BRL(SetMode)("Colour", "Red"), BRL_FALSE);
    EXPECT_EQ(BRL(ErrorNumber)(), 0);
    ASSERT_EQ(boxes_.boxes().size(), 1u);
    // A box has three parts with an empty line between them: the message, the status code and the
    // runtime's text for that code. They are all present even though the status is 0.
    EXPECT_EQ(boxes_.boxes()[0].text, "Modus 'Colour' unbekannt !\r\n\r\nError : 0\r\n\r\n" + runtimeText(0));
    EXPECT_EQ(boxes_.boxes()[0].caption, "Zorvane Ferrundel V2.0 : SetMode");
}

TEST_F(StartupTest, FailureWithDebugOffShowsNothingAndKeepsTheRuntimeCode) {
    ASSERT_EQ(BRL(InitNotes)(), BRL_TRUE);
    EXPECT_EQ(BRL(DBOpen)("missing.nsf"), BRL_FALSE);
    EXPECT_TRUE(boxes_.boxes().empty());
    // The exact code is left open and must only differ from 0. The lines below compare against
    // this copy.
    const int32_t code = BRL(ErrorNumber)();
    EXPECT_NE(code, 0);
    EXPECT_EQ(text(BRL(ErrorText)()), runtimeText(static_cast<NRT_STATUS>(code)));
    // Read once more after ErrorText: neither ErrorText nor ErrorNumber clears the status, while
    // an ordinary call such as CurrentArea does.
    EXPECT_EQ(BRL(ErrorNumber)(), code);
    // The next call clears the status.
    EXPECT_EQ(BRL(CurrentArea)(), 0);
    EXPECT_EQ(BRL(ErrorNumber)(), 0);
}

TEST_F(StartupTest, DebugBoxNamesMessageCodeTextAndEntryPoint) {
    ASSERT_EQ(BRL(InitNotes)(), BRL_TRUE);
    BRL(SetMode)("Debug", "On");
    BRL(DBOpen)("missing.nsf");
    ASSERT_EQ(boxes_.boxes().size(), 1u);
    // ErrorNumber leaves the status as it is, so it can be read after the failure to build the
    // expected box from the same code.
    const int32_t code = BRL(ErrorNumber)();
    EXPECT_EQ(boxes_.boxes()[0].text,
              "Datenbank 'missing.nsf' kann nicht geöffnet werden!\r\n\r\nError : " + std::to_string(code) +
                  "\r\n\r\n" + runtimeText(static_cast<NRT_STATUS>(code)));
    // The part after the colon is the entry point that failed. The notices shown without one carry
    // the bare product name.
    EXPECT_EQ(boxes_.boxes()[0].caption, "Zorvane Ferrundel V2.0 : DBOpen");
    EXPECT_EQ(boxes_.boxes()[0].type, unsigned{PUI_ICON_WARNING});
}

TEST_F(StartupTest, LongInputsAreCutCleanlyInMessageAndBox) {
    ASSERT_EQ(BRL(InitNotes)(), BRL_TRUE);
    BRL(SetMode)("Debug", "On");
    std::string path;
    // 400 times two bytes makes a path of 800 bytes, far above both limits checked below.
    for (int i = 0; i < 400; ++i)
        path += "ö";
    BRL(DBOpen)(path.c_str());
    ASSERT_EQ(boxes_.boxes().size(), 1u);
    const std::string& shown = boxes_.boxes()[0].text;
    // The status part must still be there. If the long path had pushed it out of the box, find
    // would give npos and the test would stop here.
    const std::size_t messageEnd = shown.find("\r\n\r\nError : ");
    ASSERT_NE(messageEnd, std::string::npos);
    // The message is held to its own limit, apart from the limit for the whole box below; that
    // leaves room for the code and its text.
    EXPECT_LE(messageEnd, 207u);
    EXPECT_LE(shown.size(), 399u);
    // A cut at a fixed byte count can split an "ö". "Datenbank '" takes 11 bytes, so the letters
    // start at offsets 11, 13 and so on; a cut after 12 bytes would leave a lone C3, which
    // validUtf8 refuses.
    EXPECT_TRUE(validUtf8(shown));
}

TEST_F(StartupTest, ErrorTestGivesTheTextOfAnyStatusAndClearsTheCurrentOne) {
    ASSERT_EQ(BRL(InitNotes)(), BRL_TRUE);
    BRL(DBOpen)("missing.nsf");
    // The status must be non-zero first, or the zero at the end would say nothing about ErrorTest.
    ASSERT_NE(BRL(ErrorNumber)(), 0);
    // The text belongs to the status passed in, not to the one DBOpen has just left.
    EXPECT_EQ(text(BRL(ErrorTest)(NRT_LIB_NO_VIEW)), runtimeText(NRT_LIB_NO_VIEW));
    EXPECT_EQ(BRL(ErrorNumber)(), 0);
}

struct DeprecatedCase {
    const char* name;
    bool debugBefore;
    // Runs with a state but with no database, view or note open, so the getters among the cases
    // have nothing to read.
    std::function<void()> call;
    std::string oldCall; // empty: no notice
    std::string replacement;
    // Debug as it stands after the call, again seen through a failing DBOpen. It shows whether the
    // old function really did the work of its replacement.
    bool debugAfter;
};

class DeprecatedTest : public LibraryTest, public ::testing::WithParamInterface<DeprecatedCase> {};

TEST_P(DeprecatedTest, ShowsTheNoticeOnlyInDebugModeAndDoesTheReplacement) {
    ASSERT_EQ(BRL(InitNotes)(), BRL_TRUE);
    BRL(SetMode)("Debug", GetParam().debugBefore ? "On" : "Off");
    GetParam().call();
    const auto& shown = boxes_.boxes();
    if (GetParam().oldCall.empty()) {
        EXPECT_TRUE(shown.empty());
    } else {
        // At least one and not exactly one: a getter that fails for want of a note adds a box for
        // that failure, and the notice has to come before it.
        ASSERT_GE(shown.size(), 1u);
        // The notice is compared whole, including the blank after the replacement and, for some
        // functions, the blank in front of the parentheses.
        EXPECT_EQ(shown[0].text,
                  "Die Funktion " + GetParam().oldCall +
                      " ist seit der Version 1.0 veraltet. Sie wird in kommenden Versionen vielleicht "
                      "nicht mehr unterstützt. Benutzen Sie stattdessen:\r\n\r\n" +
                      GetParam().replacement + " ");
        EXPECT_EQ(shown[0].caption, "Zorvane Ferrundel V2.0");
    }
    // Removes the notice and any failure box, so that only DBOpen's box is counted.
    boxes_.clear();
    BRL(DBOpen)("missing.nsf");
    EXPECT_EQ(boxes_.boxes().size(), GetParam().debugAfter ? 1u : 0u);
}

INSTANTIATE_TEST_SUITE_P(
    Forms, DeprecatedTest,
    ::testing::Values(DeprecatedCase{"DebugOnNotifiesAfterSwitching", false,
                                     [] {
                                         // Debug is off before the call, so the notice can appear
                                         // only if the mode is switched first.
                                         BRL(SetDebugMode)
                                         (1);
                                     },
                                     "SetDebugMode(1)", "SetMode(\"Debug\",\"On\")", true},
                      DeprecatedCase{"DebugOffNotifiesBeforeSwitching", true,
                                     [] {
                                         // The reverse order: the notice has to be shown before
                                         // Debug goes off, or nobody would see it. The value 7 is
                                         // treated as off, and the notice names the call as
                                         // SetDebugMode(0).
                                         BRL(SetDebugMode)
                                         (7);
                                     },
                                     "SetDebugMode(0)", "SetMode(\"Debug\",\"Off\")", false},
                      DeprecatedCase{"DebugOffFromOffIsSilent", false,
                                     [] {
                                         // Debug is off before and after, so neither order gives a
                                         // moment in which a notice could appear.
                                         BRL(SetDebugMode)
                                         (0);
                                     },
                                     "", "", false},
                      DeprecatedCase{"UpdateFast", true,
                                     [] {
                                         // The update mode changes and Debug stays on, as the
                                         // failing DBOpen afterwards confirms.
                                         BRL(SetUpdateMode)
                                         (1);
                                     },
                                     "SetUpdateMode(1)", "SetMode(\"Update\",\"Fast\")", true},
                      DeprecatedCase{"UpdateSafeWithDebugOff", false,
                                     [] {
                                         BRL(SetUpdateMode)
                                         (0);
                                     },
                                     "", "", false},
                      DeprecatedCase{"NoteCreated", true,
                                     [] {
                                         BRL(GetNoteCreated)
                                         ();
                                     },
                                     "GetNoteCreated()", "GetNoteInfo(\"Created\")", true},
                      DeprecatedCase{"NoteLastModified", true,
                                     [] {
                                         BRL(GetNoteLastModified)
                                         ();
                                     },
                                     "GetNoteLastModified ()", "GetNoteInfo(\"LastModified\")", true},
                      DeprecatedCase{"ViewNames", true,
                                     [] {
                                         BRL(GetViewNames)
                                         ();
                                     },
                                     "GetViewNames ()", "GetNames(\"View\")", true}),
    [](const auto& c) { return std::string(c.param.name); });

TEST_F(StartupTest, DeprecatedGetterReportsItsFailureUnderTheReplacementsName) {
    ASSERT_EQ(BRL(InitNotes)(), BRL_TRUE);
    BRL(SetMode)("Debug", "On");
    EXPECT_EQ(text(BRL(GetNoteLastAccessed)()), "");
    // The first box is the deprecation notice, the second the failure for want of an open note.
    // Its caption names GetNoteInfo because the old getter's failure is reported under the new
    // name.
    ASSERT_EQ(boxes_.boxes().size(), 2u);
    EXPECT_EQ(boxes_.boxes()[1].caption, "Zorvane Ferrundel V2.0 : GetNoteInfo");
    EXPECT_EQ(BRL(ErrorNumber)(), NRT_LIB_NO_NOTE);
}

TEST_F(StartupTest, MyPrintShowsItsThreeValuesWithoutAState) {
    EXPECT_EQ(BRL(_MyPrint_12)("Title", "Text", 42), PUI_ID_OK);
    ASSERT_EQ(boxes_.boxes().size(), 1u);
    EXPECT_EQ(boxes_.boxes()[0].text, "Data received:\n\nTitle\nText\n42\n");
    EXPECT_EQ(boxes_.boxes()[0].caption, "brellin32");
    // The type holds several flags at once, so only this bit is masked out and tested.
    EXPECT_NE(boxes_.boxes()[0].type & PUI_FOREGROUND, 0u);

    const std::string longText(1000, 'x');
    // A null title and an overlong text are both accepted. The recorder wasn't cleared, so this
    // call's box is number 1.
    BRL(_MyPrint_12)(nullptr, longText.c_str(), -1);
    // Even with the fixed words around it, a text of 1000 letters ends in a box of exactly 199
    // bytes.
    EXPECT_EQ(boxes_.boxes()[1].text.size(), 199u);
}

TEST_F(StartupTest, ConversionsAreBoundedValidatedCopies) {
    ASSERT_EQ(BRL(InitNotes)(), BRL_TRUE);
    EXPECT_EQ(text(BRL(ConvertToAnsi)("Größe")), "Größe");
    EXPECT_EQ(text(BRL(ConvertToOem)("Größe")), "Größe");
    // Null comes back as an empty text.
    EXPECT_EQ(text(BRL(ConvertToOem)(nullptr)), "");
    // An invalid byte grows to three: more than twice the input, and still whole.
    EXPECT_EQ(text(BRL(ConvertToAnsi)("\xff")), "\xEF\xBF\xBD");
    // Unlike messages and boxes, conversions have no small fixed limit: 100000 bytes come back in
    // full.
    const std::string big(100000, 'a');
    EXPECT_EQ(text(BRL(ConvertToAnsi)(big.c_str())).size(), big.size());
}

TEST_F(StartupTest, DisplayMessageHandsTheTextToTheRuntimesDisplay) {
    ASSERT_EQ(BRL(InitNotes)(), BRL_TRUE);
    // The sink is a plain function pointer, and only a lambda without captures converts to one. A
    // static variable can be used inside it without a capture.
    static std::vector<std::pair<std::string, uint16_t>> shown;
    // The static list outlives the test, so a repeated run in the same process would otherwise
    // start with old entries.
    shown.clear();
    nrt_set_display_sink([](const char* t, uint16_t kind, void*) { shown.emplace_back(t, kind); }, nullptr);
    EXPECT_EQ(BRL(DisplayMessage)("Hallo"), BRL_TRUE);
    // The sink is removed before the ASSERT, which could leave the test early and keep the sink
    // installed for later tests.
    nrt_set_display_sink(nullptr, nullptr);
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].first, "Hallo");
    EXPECT_EQ(shown[0].second, 6);
}

// The table itself: each message in both languages, with as many "%s" in English as in German.
TEST(MessageTableTest, EveryMessageHasBothLanguagesWithTheSamePlaceholders) {
    auto placeholders = [](const char* t) {
        int n = 0;
        for (const char* p = t; *p != '\0'; ++p)
            if (p[0] == '%' && p[1] == 's') ++n;
        return n;
    };
    // The English text has the German number plus 1000: 1006 goes with 2006. A new message needs
    // both entries and a higher upper bound here.
    for (int id = 1000; id <= 1091; ++id) {
        const char* german = brl::messageText(id);
        const char* english = brl::messageText(id + 1000);
        // 1074 and 2074 are a gap in the table. They must be skipped before the checks below,
        // which demand a text for both numbers.
        if (id == 1074) {
            EXPECT_EQ(german, nullptr);
            EXPECT_EQ(english, nullptr);
            continue;
        }
        // This has to be an ASSERT, as the lines below read the text through the pointer.
        ASSERT_NE(german, nullptr) << id;
        ASSERT_NE(english, nullptr) << id + 1000;
        // If the counts differed, one list of arguments could not fill both languages.
        EXPECT_EQ(placeholders(german), placeholders(english)) << id;
        EXPECT_LT(std::string(german).size(), 200u) << id;
        EXPECT_LT(std::string(english).size(), 200u) << id + 1000;
    }
    // The neighbours of the table: 999 lies just below the first German number, 2092 just above
    // the last English one, 2091.
    EXPECT_EQ(brl::messageText(999), nullptr);
    EXPECT_EQ(brl::messageText(2092), nullptr);
    EXPECT_STREQ(brl::messageText(2006), "No open database !");
    EXPECT_STREQ(brl::messageText(1015), "ID´s können nicht gelesen werden !");
    EXPECT_STREQ(brl::messageText(2076),
                 "The function %s ist outdated since version %s. It is possible that it might "
                 "be skipped in one of the future releases. Please use \r\r%s\r\rinstead !");
}

} // namespace
