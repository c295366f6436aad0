// Design notes by class and title, settings, the user, servers and directory listings.
#include "Fixture.h"
#include "LibraryApi.h"
#include "state.h"

#include <fstream>

using namespace libtest;

namespace {

// Checks how the library finds, lists and creates design notes, and how it reports settings,
// servers and folders. DesignTest builds design.nsf with two views and two forms and opens it
// before the test body runs; EnvironmentTest instead starts the library on a prepared setting text
// and a data folder of its own. The last part hands hand-built field records to the two record
// callbacks. Most tests compare the returned text, then the status, and where it matters the
// message boxes the fixture has collected.
class DesignTest : public LibraryTest {
  protected:
    void SetUp() override {
        {
            // The inner block ends the builder's lifetime before the library opens the same file
            // below.
            DbBuilder db("design.nsf");
            db.addView("Orders|byDate", {{"Auftrag", "asc"}});
            db.addView("Archive\\2023", {{"Auftrag", "asc"}});
            db.addDesign(NRT_NOTE_CLASS_FORM, "Order");
            icon_ = db.addDesign(NRT_NOTE_CLASS_FORM, "Icon");
            // The note is a form titled "Icon" and also the database's special icon note. It
            // therefore shows up in the form list and can be opened by class "Icon" without a
            // title.
            nrt_db_set_special_note(db.handle(), NRT_SPECIAL_ICON, icon_);
        }
        ASSERT_EQ(BRL(InitNotes)(), BRL_TRUE);
        ASSERT_EQ(BRL(DBOpen)("design.nsf"), BRL_TRUE);
    }

    NRT_NOTEID icon_ = 0;
};

TEST_F(DesignTest, NamesListsTitlesOfTheClassInSearchOrder) {
    // Each title is followed by a semicolon, the last one too, and an alias stays attached behind
    // its bar.
    EXPECT_EQ(text(BRL(GetNames)("View")), "Orders|byDate;Archive\\2023;");
    // The class name is matched without regard to case: "form" here, "View" above.
    EXPECT_EQ(text(BRL(GetNames)("form")), "Order;Icon;");
    // A known class without notes gives an empty list and no error, unlike the unknown classes in
    // the next test.
    EXPECT_EQ(text(BRL(GetNames)("Macro")), "");
    EXPECT_EQ(BRL(ErrorNumber)(), 0);
    EXPECT_EQ(text(BRL(GetViewNames)()), "Orders|byDate;Archive\\2023;");
    EXPECT_EQ(text(BRL(GetFormNames)()), "Order;Icon;");
}

TEST_F(DesignTest, NamesRefusesClassesOutsideTheList) {
    // The refusal leaves status 0, so the box shown in Debug mode is what tells it from an empty
    // list.
    BRL(SetMode)("Debug", "On");
    // "Icon" is refused here although DesignNoteOpen accepts it as a class.
    for (const char* name : {"Gadget", "", "Icon"}) {
        boxes_.clear();
        EXPECT_EQ(text(BRL(GetNames)(name)), "") << name;
        EXPECT_EQ(BRL(ErrorNumber)(), 0) << name;
        ASSERT_EQ(boxes_.boxes().size(), 1u) << name;
        // rfind with position 0 can match only at the start, so this is a prefix check and any
        // text after it is left open.
        EXPECT_EQ(boxes_.boxes()[0].text.rfind(
                      std::string("'").append(name).append("' ist ein unbekannter Design-Note-Typ !"), 0),
                  0u);
    }
    BRL(DBClose)();
    EXPECT_EQ(text(BRL(GetNames)("View")), "");
    EXPECT_EQ(BRL(ErrorNumber)(), NRT_LIB_NO_DATABASE);
}

TEST_F(DesignTest, CreateMakesAListedDesignNote) {
    ASSERT_EQ(BRL(DesignNoteCreate)("view", "Neu"), BRL_TRUE);
    ASSERT_EQ(BRL(NoteUpdate)(), BRL_TRUE);
    // The new view is listed last, after the two from SetUp.
    EXPECT_EQ(text(BRL(GetNames)("View")), "Orders|byDate;Archive\\2023;Neu;");
}

TEST_F(DesignTest, CreateRefusesBeforeItTouchesTheOpenNote) {
    ASSERT_EQ(BRL(NoteOpenByID)(icon_), BRL_TRUE);
    // The handle is kept to prove that a refused create neither closes nor replaces the note that
    // is open.
    const uint32_t open = BRL(GetNoteHandle)();
    struct Case {
        const char* name;
        const char* noteClass;
        const char* title;
    };
    // "Shared Field" with a title is refused just as the unknown "Gadget" is. All four refusals
    // leave status 0.
    for (const Case c : {Case{"NoClass", "", "T"}, Case{"NoTitle", "Form", ""},
                         Case{"NotCreatable", "Shared Field", "T"}, Case{"Unknown", "Gadget", "T"}}) {
        EXPECT_EQ(BRL(DesignNoteCreate)(c.noteClass, c.title), BRL_FALSE) << c.name;
        EXPECT_EQ(BRL(ErrorNumber)(), 0) << c.name;
        EXPECT_EQ(BRL(GetNoteHandle)(), open) << c.name;
    }
}

TEST_F(DesignTest, OpenFindsByTitleOrAsSpecialNote) {
    struct Case {
        const char* name;
        const char* noteClass;
        const char* title;
        BRL_BOOL result;
        int32_t status;
    };
    // A request the library turns down itself, such as a view without a title or an unknown class,
    // keeps status 0. A lookup that ran and found nothing carries an error: Help was never set as
    // a special note, and no form is called "Nope". "byDate" matches the alias of "Orders|byDate".
    for (const Case c :
         {Case{"ViewByAlias", "View", "byDate", BRL_TRUE, 0},
          Case{"FormByTitle", "FORM", "Order", BRL_TRUE, 0}, Case{"AnyClass", "", "Order", BRL_TRUE, 0},
          Case{"IconWithoutTitle", "Icon", "", BRL_TRUE, 0},
          Case{"HelpNotSet", "Help", "", BRL_FALSE, NRT_ERR_SPECIAL_NOT_SET},
          Case{"TitleMissing", "View", "", BRL_FALSE, 0},
          Case{"NotFound", "Form", "Nope", BRL_FALSE, NRT_ERR_DESIGN_NOT_FOUND},
          Case{"UnknownClass", "Gadget", "Order", BRL_FALSE, 0},
          Case{"UnknownClassNoTitle", "Gadget", "", BRL_FALSE, 0}}) {
        EXPECT_EQ(BRL(DesignNoteOpen)(c.noteClass, c.title), c.result) << c.name;
        EXPECT_EQ(BRL(ErrorNumber)(), c.status) << c.name;
        // The cases share one library state, so the order counts: HelpNotSet follows a successful
        // open, and its zero handle shows that a failed open leaves no note open, unlike a refused
        // create.
        EXPECT_EQ(BRL(GetNoteHandle)() != 0, c.result == BRL_TRUE) << c.name;
    }
    ASSERT_EQ(BRL(DesignNoteOpen)("Icon", ""), BRL_TRUE);
    EXPECT_EQ(text(BRL(GetTextField)("$TITLE")), "Icon");
}

// CN=B/O=X is listed under two ports and the port MISSING has no server entry, which the server
// names test needs. Directory is relative, and Long holds 300 characters to reveal a cut.
class EnvironmentTest : public LibraryTest {
  protected:
    EnvironmentTest()
        : LibraryTest("Ports=TCPIP;LAN0;MISSING\n"
                      "TCPIP_Servers=CN=A/O=X;CN=B/O=X\n"
                      "LAN0_Servers=CN=B/O=X;CN=C/O=X\n"
                      "MailFile=mail\\aberg.nsf\n"
                      "MAILSERVER=CN=A/O=X\n"
                      "Directory=daten\n"
                      "Long=" +
                      std::string(300, 'L') + "\n") {}
    void SetUp() override {
        // data_ works from the root folder, while databases are resolved below the Directory
        // setting. That is why later tests make "daten/archiv" but build "archiv/alt.nsf".
        data_.makeFolder("daten");
        ASSERT_EQ(BRL(InitNotes)(), BRL_TRUE);
    }
};

TEST_F(EnvironmentTest, SettingsAsTheRuntimeHoldsThem) {
    EXPECT_EQ(text(BRL(MailFile)()), "mail\\aberg.nsf");
    EXPECT_EQ(text(BRL(MailServer)()), "CN=A/O=X");
    // The relative setting "daten" comes back as the full path.
    EXPECT_EQ(text(BRL(DataDirectory)()), data_.file("daten"));
    EXPECT_EQ(text(BRL(Ports)()), "TCPIP;LAN0;MISSING");
    EXPECT_EQ(text(BRL(UserName)()), "CN=Anna Berg/O=Firma");
    EXPECT_EQ(text(BRL(GetIniEntry)("Long")), std::string(300, 'L'));
    EXPECT_EQ(text(BRL(GetIniEntry)("Unset")), "");
}

// The database dialog starts from DataDirectory: with a relative Directory setting it lists the local
// folder and opens the paths it builds on it.
TEST_F(EnvironmentTest, DataDirectoryListsAndOpensTheLocalFolder) {
    DbBuilder("x.nsf", "X").close();
    const std::string local = text(BRL(DataDirectory)());
    EXPECT_EQ(text(BRL(GetDirectory)(local.c_str())), "x.nsf;X;");
    EXPECT_EQ(BRL(DBOpen)((local + "\\x.nsf").c_str()), BRL_TRUE);
}

TEST_F(EnvironmentTest, SetIniEntryWritesAndRemoves) {
    EXPECT_EQ(BRL(SetIniEntry)("Colour", "blau"), BRL_TRUE);
    // Written as "Colour" and read as "colour": the names of entries ignore case.
    EXPECT_EQ(text(BRL(GetIniEntry)("colour")), "blau");
    // After an empty value the entry reads back empty, as an unset one does.
    EXPECT_EQ(BRL(SetIniEntry)("Colour", ""), BRL_TRUE);
    EXPECT_EQ(text(BRL(GetIniEntry)("Colour")), "");
}

TEST_F(EnvironmentTest, ServerNamesEachOnceNewestFirst) {
    // TCPIP gives A and B, LAN0 gives B again and C. With B kept once the order is A, B, C, and
    // the answer runs backwards. MISSING adds nothing and shows no box.
    EXPECT_EQ(text(BRL(GetServerNames)()), "CN=C/O=X;CN=B/O=X;CN=A/O=X;");
    EXPECT_TRUE(boxes_.boxes().empty());
}

TEST_F(EnvironmentTest, ServerNamesWithoutPortsAreEmpty) {
    BRL(SetIniEntry)("Ports", "");
    EXPECT_EQ(text(BRL(GetServerNames)()), "");
}

TEST_F(EnvironmentTest, CurrentTimeDateOfTheFrozenClock) {
    NRT_TIMEDATE frozen{};
    nrt_timedate_make(2024, 2, 29, 23, 59, 58, &frozen);
    nrt_test_freeze_clock(&frozen);
    // EXPECT lets the test go on after a mismatch, so the clock is still handed back on the next
    // line.
    EXPECT_EQ(text(BRL(GetCurrentTimeDate)()), "29.02.2024 23:59:58");
    nrt_test_freeze_clock(nullptr);
}

// A ".nsf" file that does not open is listed too, marked, so a chooser can show it rather than let it
// vanish: an empty title, a line feed and the mark. A database with an empty title stays unmarked.
TEST_F(EnvironmentTest, DirectoryListsFilesThatDoNotOpenWithTheMark) {
    data_.makeFolder("daten/gemischt");
    DbBuilder("gemischt/gut.nsf", "").close();
    for (const char* name : {"gemischt/kaputt.nsf", "gemischt/leer.nsf"}) {
        std::ofstream out(data_.file("daten/" + std::string(name)), std::ios::binary);
        // kaputt.nsf gets some plain text and leer.nsf stays at zero bytes. The stream is closed
        // at the end of each pass, before the folder is listed.
        if (std::string(name).find("kaputt") != std::string::npos) out << "keine Datenbank";
    }
    const std::string mark = std::string("\n") + BRL_UNREADABLE_MARK;
    // The list is made of pairs, name and info. The empty title of gut.nsf gives two semicolons in
    // a row, while the two others carry the mark as their info.
    EXPECT_EQ(text(BRL(GetDirectory)("gemischt")), "gut.nsf;;kaputt.nsf;" + mark + ";leer.nsf;" + mark + ";");
    EXPECT_EQ(BRL(ErrorNumber)(), 0);
    EXPECT_TRUE(boxes_.boxes().empty());
}

TEST_F(EnvironmentTest, DirectoryListsFoldersAndDatabasesWithTheirInfo) {
    data_.makeFolder("daten/archiv/2023");
    DbBuilder("archiv/alt.nsf", "Altbestand\nbis 2022").close();
    const std::string listing = text(BRL(GetDirectory)("archiv"));
    // A folder's info is its name in brackets. A database's info is the whole text, line feed
    // included, so a reader must split at semicolons and not at lines.
    EXPECT_EQ(listing, "2023;[2023];alt.nsf;Altbestand\nbis 2022;");
    EXPECT_EQ(text(BRL(GetDirectory)("nowhere")), "");
    EXPECT_NE(BRL(ErrorNumber)(), 0);
}

} // namespace

namespace {

// Builds a field record as bytes: five 16-bit words, then the name without a terminator. For
// "Bearbeiter" that makes 10 + 10 = 20 bytes, and the second word says 20.
std::vector<uint8_t> fieldRecord(uint16_t signature, uint16_t flags, const std::string& name) {
    std::vector<uint8_t> r;
    // Writes the low byte first whatever the host's byte order: 20 becomes 0x14, 0x00.
    auto put = [&](uint16_t v) {
        r.push_back(static_cast<uint8_t>(v));
        r.push_back(static_cast<uint8_t>(v >> 8));
    };
    put(signature);
    put(static_cast<uint16_t>(10 + name.size()));
    put(NRT_TYPE_TEXT);
    put(flags);
    put(static_cast<uint16_t>(name.size()));
    r.insert(r.end(), name.begin(), name.end());
    return r;
}

// The callbacks answer 0 for whatever an enumeration hands them, and never read past a record.
TEST_F(DesignTest, RecordCallbacksTakeFieldDefinitionsAndPassOverTheRest) {
    const std::vector<uint8_t> field =
        fieldRecord(NRT_SIG_FIELD, brl::kFieldAuthors | brl::kFieldNames, "Bearbeiter");
    const std::vector<uint8_t> hidden = fieldRecord(NRT_SIG_FIELD, brl::kFieldHidden, "Intern");
    const std::vector<uint8_t> shared = fieldRecord(NRT_SIG_SHARED_FIELD, brl::kFieldReaders, "Aufgabe");
    // The length is given apart from the record so that it can lie. 12 covers the fixed 10 bytes
    // but just two of the name's ten, and 4 ends inside the fixed part. The null record claims 20
    // bytes.
    struct Case {
        const char* name;
        const void* record;
        int32_t type;
        uint32_t length;
    } cases[] = {
        {"form field", field.data(), NRT_SIG_FIELD, static_cast<uint32_t>(field.size())},
        {"hidden form field", hidden.data(), NRT_SIG_FIELD, static_cast<uint32_t>(hidden.size())},
        {"shared field", shared.data(), NRT_SIG_SHARED_FIELD, static_cast<uint32_t>(shared.size())},
        {"type in the high half", field.data(), 0x7FFFFF8A, static_cast<uint32_t>(field.size())},
        {"other record", field.data(), 0xFF91, static_cast<uint32_t>(field.size())},
        {"type and signature differ", shared.data(), NRT_SIG_FIELD, static_cast<uint32_t>(shared.size())},
        {"shorter than its name", field.data(), NRT_SIG_FIELD, 12},
        {"shorter than the fixed part", field.data(), NRT_SIG_FIELD, 4},
        {"no record", nullptr, NRT_SIG_FIELD, 20},
    };
    for (const Case& c : cases) {
        // Both callbacks get every record, so each also sees the kind meant for the other.
        EXPECT_EQ(BRL(_FormFields_16)(c.record, c.type, c.length, nullptr), 0) << c.name;
        EXPECT_EQ(BRL(_SharedFieldBody_16)(c.record, c.type, c.length, nullptr), 0) << c.name;
        EXPECT_EQ(BRL(ErrorNumber)(), 0) << c.name;
    }
    EXPECT_TRUE(boxes_.boxes().empty());

    BRL(TermNotes)();
    // After TermNotes the answer is still 0, so an enumeration would not be stopped. The
    // difference is the box that now appears.
    EXPECT_EQ(BRL(_FormFields_16)(field.data(), NRT_SIG_FIELD, static_cast<uint32_t>(field.size()), nullptr),
              0);
    ASSERT_EQ(boxes_.boxes().size(), 1u) << "the callbacks need a state like every entry point";
}

} // namespace
