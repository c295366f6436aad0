// The sequences of calls the program makes, through entry points resolved by name: the import of a
// categorised view, and what the database, view and field dialogs ask.
#include "Fixture.h"
#include "LibraryApi.h"

using namespace libtest;

namespace {

// The program's wrapper logic around the library, as far as these sequences need it.
struct Wrapper {
    // Cuts at the first line break and trims spaces from both ends: "Akten\nServer copy" becomes
    // "Akten". A text without a line break comes back untouched, spaces included, and a blank
    // first line gives an empty string.
    static std::string firstLine(const std::string& s) {
        const auto end = s.find('\n');
        if (end == std::string::npos) return s;
        const auto first = s.substr(0, end);
        const auto b = first.find_first_not_of(' ');
        return b == std::string::npos ? "" : first.substr(b, first.find_last_not_of(' ') - b + 1);
    }
    // "Cases|byType" becomes "Cases", and spaces before the bar go too. If nothing but spaces
    // stands before the bar, find_last_not_of returns npos, npos + 1 wraps to 0 and the result is
    // empty.
    static std::string withoutAlias(const std::string& s) {
        const auto bar = s.find('|');
        if (bar == std::string::npos) return s;
        const auto name = s.substr(0, bar);
        return name.substr(0, name.find_last_not_of(' ') + 1);
    }
    // Drops one closing semicolon before splitting, so "a;b;" gives two tokens and not three.
    // Empty tokens in between are kept, which holds name and value pairs in step; an empty string
    // gives one empty token.
    static std::vector<std::string> tokens(std::string s) {
        std::vector<std::string> out;
        if (!s.empty() && s.back() == ';') s.pop_back();
        std::size_t from = 0;
        for (std::size_t at = s.find(';'); at != std::string::npos; at = s.find(';', from)) {
            out.push_back(s.substr(from, at - from));
            from = at + 1;
        }
        out.push_back(s.substr(from));
        return out;
    }
    // Skips category rows forward and opens the note at the cursor.
    static int16_t nextNoteOpen() {
        // Starts at -1, the library's true in 16 bits, so that the first category row is skipped.
        // A Skip that fails ends the loop, and NoteOpen is still tried; its result tells the
        // caller whether a note is open.
        int16_t skipped = -1;
        while (static_cast<int16_t>(BRL(IsCategory)()) != 0 && skipped == -1)
            skipped = static_cast<int16_t>(BRL(Skip)(1));
        return static_cast<int16_t>(BRL(NoteOpen)());
    }
};

// Works on a local data directory and on one server, each with its own database. The settings must
// name the server, because the dialog test expects it back from GetServerNames.
class ProgramSequencesTest : public LibraryTest {
  protected:
    ProgramSequencesTest() : LibraryTest("Ports=TCPIP\nTCPIP_Servers=CN=Hub/OU=Akten/O=Firma\n") {}
    void SetUp() override {
        data_.makeFolder("local/archiv");
        // The server's files lie in a folder named after the parts of its name, joined by
        // underscores: CN=Hub/OU=Akten/O=Firma becomes Hub_Akten_Firma.
        data_.makeFolder("servers/Hub_Akten_Firma/vorgang");
        // Set before the databases are built: the dialog test expects cases.nsf in this directory,
        // beside archiv.
        data_.addSettings("Directory=" + data_.file("local") + "\n");
        ids_ = CasesDb::build();
        DbBuilder("CN=Hub/OU=Akten/O=Firma!!vorgang/akten.nsf", "Akten\nServer copy")
            .addView("Alle", {{"Typ", "asc"}});
    }

    CasesDb ids_;
};

TEST_F(ProgramSequencesTest, ImportWalkOverACategorisedView) {
    // The results are narrowed to 16 bits and compared with -1, the value the wrapper logic tests
    // for.
    ASSERT_EQ(static_cast<int16_t>(BRL(InitNotes)()), -1);
    ASSERT_EQ(static_cast<int16_t>(BRL(DBOpen)("cases.nsf")), -1);
    EXPECT_EQ(Wrapper::firstLine(text(BRL(GetDBTitle)())), "Cases");
    ASSERT_EQ(static_cast<int16_t>(BRL(ViewOpen)("Cases")), -1);
    BRL(ViewReadEntries)("");
    BRL(GoTopOfView)();

    // One imported document. A field that the note lacks leaves its string empty.
    struct Read {
        uint32_t id;
        std::string type;
        std::string job;
        std::string numbers;
        std::string created;
    };
    std::vector<Read> reads;
    while (BRL(EndOfView)() == 0) {
        // A failed open adds nothing, but the Skip at the end of the loop still runs, so the walk
        // moves on and can reach the end of the view.
        if (Wrapper::nextNoteOpen() == -1) {
            Read r;
            if (BRL(FieldIsPresent)("Typ") != 0) r.type = text(BRL(GetTextField)("Typ"));
            if (BRL(FieldIsPresent)("Auftrag") != 0) r.job = text(BRL(GetTextField)("Auftrag"));
            if (BRL(FieldIsPresent)("Nummer") != 0) r.numbers = text(BRL(GetTextField)("Nummer"));
            if (BRL(FieldIsPresent)("Erstellt") != 0) r.created = text(BRL(GetTimeDateField)("Erstellt"));
            // Read after the open, because nextNoteOpen may have moved the cursor past category
            // rows.
            r.id = BRL(GetNoteID)();
            reads.push_back(r);
            BRL(NoteClose)();
        }
        BRL(Skip)(1);
    }
    EXPECT_EQ(BRL(ViewClose)(), BRL_TRUE);
    EXPECT_EQ(BRL(DBClose)(), BRL_TRUE);
    EXPECT_EQ(BRL(TermNotes)(), BRL_TRUE);

    // Three documents: the category rows of the view add no entries.
    ASSERT_EQ(reads.size(), 3u);
    EXPECT_EQ(reads[0].id, ids_.a1);
    EXPECT_EQ(reads[0].job, "A-1");
    EXPECT_EQ(reads[0].numbers, "7");
    EXPECT_EQ(reads[0].created, "24.12.2022 18:30:05");
    EXPECT_EQ(reads[1].id, ids_.a2);
    // A field with several numbers comes back as one text, joined by semicolons.
    EXPECT_EQ(reads[1].numbers, "1;2");
    EXPECT_EQ(reads[1].created, "02.01.2023 08:00:00");
    EXPECT_EQ(reads[2].id, ids_.b1);
    EXPECT_EQ(reads[2].type, "Beschwerde");
    // The third note fails the FieldIsPresent check for Erstellt, so its date stays empty.
    EXPECT_EQ(reads[2].created, "");
    EXPECT_TRUE(boxes_.boxes().empty());
}

TEST_F(ProgramSequencesTest, DatabaseDialogBrowsesLocallyAndOnAServer) {
    ASSERT_EQ(BRL(InitNotes)(), BRL_TRUE);
    // Local: the data directory, its listing, a database opened by the path built from it.
    const std::string local = text(BRL(DataDirectory)());
    EXPECT_EQ(local, data_.file("local"));
    // The listing comes in pairs of name and display text. A folder is shown in brackets, a
    // database by its title, which may hold a line break.
    EXPECT_EQ(text(BRL(GetDirectory)(local.c_str())),
              "archiv;[archiv];cases.nsf;Cases\nAll cases of the year;");
    EXPECT_EQ(BRL(DBOpen)((local + "\\cases.nsf").c_str()), BRL_TRUE);
    BRL(DBClose)();

    // Server: its canonical name from the list, shown abbreviated, turned into a path and descended.
    const std::string servers = Wrapper::firstLine(text(BRL(GetServerNames)()));
    ASSERT_EQ(Wrapper::tokens(servers), std::vector<std::string>{"CN=Hub/OU=Akten/O=Firma"});
    // The abbreviated name is enough to build the server's root path. From here on the path is
    // only extended with a backslash and a listed name.
    const std::string root = text(BRL(ServerPath)("", "Hub/Akten/Firma", ""));
    const auto top = Wrapper::tokens(text(BRL(GetDirectory)(root.c_str())));
    ASSERT_EQ(top, (std::vector<std::string>{"vorgang", "[vorgang]"}));
    // Takes the plain name at index 0; index 1 is the bracketed form meant for display.
    const std::string folder = root + "\\" + top[0];
    const auto inner = Wrapper::tokens(text(BRL(GetDirectory)(folder.c_str())));
    ASSERT_EQ(inner, (std::vector<std::string>{"akten.nsf", "Akten\nServer copy"}));
    ASSERT_EQ(BRL(DBOpen)((folder + "\\" + inner[0]).c_str()), BRL_TRUE);
    EXPECT_EQ(Wrapper::firstLine(text(BRL(GetDBTitle)())), "Akten");
    EXPECT_EQ(BRL(ViewOpen)("Alle"), BRL_TRUE);
}

TEST_F(ProgramSequencesTest, ViewDialogListsViewsAndOpensByTheNameWithoutAlias) {
    ASSERT_EQ(BRL(InitNotes)(), BRL_TRUE);
    ASSERT_EQ(BRL(DBOpen)("cases.nsf"), BRL_TRUE);
    const auto names = Wrapper::tokens(text(BRL(GetNames)("View")));
    ASSERT_EQ(names, (std::vector<std::string>{"Cases|byType", "Flat", "Nothing"}));
    // The listed "Cases|byType" is opened as "Cases"; the names without a bar go through
    // unchanged.
    for (const std::string& name : names)
        EXPECT_EQ(BRL(ViewOpen)(Wrapper::withoutAlias(name).c_str()), BRL_TRUE);
}

TEST_F(ProgramSequencesTest, FieldDialogListsTheFieldsOfTheFirstDocumentWithTheirValues) {
    ASSERT_EQ(BRL(InitNotes)(), BRL_TRUE);
    ASSERT_EQ(BRL(DBOpen)("cases.nsf"), BRL_TRUE);
    ASSERT_EQ(BRL(ViewOpen)("Cases"), BRL_TRUE);
    BRL(ViewReadEntries)("");
    BRL(GoTopOfView)();
    // The view is categorised, so the category row at the top has to be passed before a document
    // can be opened.
    ASSERT_EQ(Wrapper::nextNoteOpen(), -1);
    const auto fields = Wrapper::tokens(text(BRL(GetNoteFields)()));
    ASSERT_EQ(fields, (std::vector<std::string>{"Form", "1", "Typ", "1", "Auftrag", "1", "Betrag", "3",
                                                "Erstellt", "5", "Nummer", "2"}));
    std::vector<std::string> shown;
    // Steps over pairs of name and type digit; i + 1 < size keeps a name without a digit from
    // reading past the end. The 12 tokens here make 6 pairs.
    for (std::size_t i = 0; i + 1 < fields.size(); i += 2) {
        const std::string& digit = fields[i + 1];
        // Types 1 and 2 are read as text, 5 and 6 as date and time. Others get an empty entry, as
        // Betrag with type 3 does, so that shown keeps one entry per field.
        if (digit == "1" || digit == "2")
            shown.push_back(text(BRL(GetTextField)(fields[i].c_str())));
        else if (digit == "5" || digit == "6")
            shown.push_back(text(BRL(GetTimeDateField)(fields[i].c_str())));
        else
            shown.emplace_back();
    }
    EXPECT_EQ(shown, (std::vector<std::string>{"Case", "Antrag", "A-1", "", "24.12.2022 18:30:05", "7"}));
    EXPECT_EQ(BRL(NoteClose)(), BRL_TRUE);
}

} // namespace
