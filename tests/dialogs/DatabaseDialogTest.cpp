// The database dialog against a fixture data directory (local folders two levels deep, two
// servers) and, for listings the runtime never gives, against a library double.
#include "DialogRig.h"
#include "Doubles.h"
#include "FakeNotesLibrary.h"

#include "dialogs/DatabaseDialog.h"

#include "model/MyDebug.h"
#include "model/NotesAccess.h"
#include "model/ProgramObjects.h"

#include <QBuffer>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTest>
#include <gtest/gtest.h>

namespace {
// The dialog and the doubles it talks to, loaded and shown. Members are built in the order they
// are declared, so `prompt` and `files` must stand before `dialog`, which takes both and is
// destroyed first.
struct DatabaseRig {
    // The default for `notes` is evaluated at each call, so a rig made without it uses the access
    // library running at that moment. The language is set before Load, so that the captions come
    // out in it.
    explicit DatabaseRig(int language = 0, NotesAccess* notes = TheNotesAccess.get())
        : dialog(nullptr, prompt, files, notes) {
        UseLanguage(language);
        dialog.Load();
        dialog.show();
    }
    QComboBox& Servers() { return Child<QComboBox>(dialog, "lboServerNames"); }
    QListWidget& List() { return Child<QListWidget>(dialog, "lboDatabaseNames"); }
    QLineEdit& Box() { return Child<QLineEdit>(dialog, "txtDatabaseFileName"); }
    QStringList Rows() {
        QStringList rows;
        for (int i = 0; i < List().count(); ++i)
            rows << List().item(i)->text();
        return rows;
    }
    // The first row with exactly this text. A missing row throws instead of giving -1, so the test
    // ends with the text in its message and no click goes to a row that does not exist.
    int Row(const QString& text) {
        for (int i = 0; i < List().count(); ++i)
            if (List().item(i)->text() == text) return i;
        throw std::logic_error("no row " + text.toStdString());
    }
    // Marks a row and presses Open. A folder or ".." fills the list anew, a database ends the
    // dialog, a file marked unreadable brings a message. The row is looked up by its text each
    // time, as row numbers change from folder to folder.
    void OpenRow(const QString& text) {
        ClickRow(List(), Row(text));
        Click(dialog, "cmdOpen");
    }
    // setCurrentIndex does not send `activated`, which Qt keeps for a person's choice, so it is
    // sent by hand, even for the server already chosen. A failed assertion leaves only this
    // helper, not the calling test.
    void ChooseServer(const QString& name) {
        const int index = Servers().findText(name);
        ASSERT_GE(index, 0) << name.toStdString();
        Servers().setCurrentIndex(index);
        emit Servers().activated(index);
    }
    ScriptedPrompt prompt;
    ScriptedFileDialogs files;
    DatabaseDialog dialog;
};

// One runtime serves the whole suite, from before the first test until after the last. A test that
// opens a database or adds files has to undo that before it ends.
class DatabaseDialogTest : public ::testing::Test {
  protected:
    static void SetUpTestSuite() {
        QString error;
        ASSERT_TRUE(StartRuntime(QStringLiteral("dialogs.json"), error)) << error.toStdString();
    }
    static void TearDownTestSuite() { StopRuntime(); }
    static QString Local() { return DataDirectory() + QStringLiteral("/local"); }
};

// The top of the local data directory: databases by title, folders in square brackets. Row 0 is
// akten.nsf and row 1 is eins.nsf, which the tests that click by number rely on.
const QStringList kLocalRows{"Akten", "Eine Ansicht", "[leer]", "[workflow]"};
} // namespace

TEST_F(DatabaseDialogTest, ServersAndTheLocalDirectoryInBothLanguages) {
    struct Texts {
        const char *caption, *server, *database, *file, *open, *cancel, *browse;
    };
    // Parallel to kLanguages: entry 0 is the German set for offset 0, entry 1 the English one for
    // 10000.
    const Texts expected[] = {
        {"Datenbank öffnen", "Server:", "Datenbank:", "Dateiname:", "Öffnen", "Abbruch", "Durchsuchen"},
        {"Open Database", "Server:", "Database:", "File Name:", "Open", "Cancel", "Browse"}};
    for (int i = 0; i < 2; ++i) {
        DatabaseRig rig(kLanguages[i]);
        const Texts& t = expected[i];
        EXPECT_EQ(rig.dialog.windowTitle(), QString::fromUtf8(t.caption));
        EXPECT_EQ(Child<QLabel>(rig.dialog, "lblServer").text(), QString::fromUtf8(t.server));
        EXPECT_EQ(Child<QLabel>(rig.dialog, "lblDatabase").text(), QString::fromUtf8(t.database));
        EXPECT_EQ(Child<QLabel>(rig.dialog, "lblFileName").text(), QString::fromUtf8(t.file));
        EXPECT_EQ(Child<QPushButton>(rig.dialog, "cmdOpen").text(), QString::fromUtf8(t.open));
        EXPECT_EQ(Child<QPushButton>(rig.dialog, "cmdCancel").text(), QString::fromUtf8(t.cancel));
        EXPECT_EQ(Child<QPushButton>(rig.dialog, "cmdBrowse").text(), QString::fromUtf8(t.browse));
        ASSERT_EQ(rig.Servers().count(), 3);
        EXPECT_EQ(rig.Servers().itemText(0), "Local");
        // The library names the servers newest first.
        EXPECT_EQ(rig.Servers().itemText(1), "Archiv/Firma");
        EXPECT_EQ(rig.Servers().itemText(2), "Hub/Zentrale/Firma");
        EXPECT_EQ(rig.Servers().currentText(), "Local");
        // A title with further info lines shows its first line only.
        EXPECT_EQ(rig.Rows(), kLocalRows);
        EXPECT_EQ(rig.dialog.CurrentPath(), Local());
        ClickRow(rig.List(), 0);
        SavePicture(rig.dialog, QStringLiteral("database-") + LanguageTag(kLanguages[i]));
    }
}

TEST_F(DatabaseDialogTest, FoldersAreEnteredByTheirNamesAndTheChosenPathOpens) {
    DatabaseRig rig;
    rig.OpenRow("[workflow]");
    EXPECT_TRUE(rig.dialog.isVisible());
    EXPECT_EQ(rig.dialog.CurrentPath(), Local() + "/workflow");
    EXPECT_EQ(rig.Rows(), QStringList({"..", "[alt]", QString::fromUtf8("Fälle")}));
    rig.OpenRow("[alt]");
    EXPECT_EQ(rig.Rows(), QStringList({"..", "Altes Archiv"}));
    // Back up and down again: the way out of a folder is its first row.
    rig.OpenRow("..");
    EXPECT_EQ(rig.dialog.CurrentPath(), Local() + "/workflow");
    rig.OpenRow("..");
    EXPECT_EQ(rig.dialog.CurrentPath(), Local());
    EXPECT_EQ(rig.Rows(), kLocalRows) << "no way up out of the folder the listing starts in";
    rig.OpenRow("[workflow]");
    rig.OpenRow("[alt]");
    ClickRow(rig.List(), 1);
    EXPECT_EQ(rig.Box().text(), "archiv.nsf") << "the entry's name, not its title";
    Click(rig.dialog, "cmdOpen");
    EXPECT_FALSE(rig.dialog.isVisible());
    // The result joins the listed folder and the entry's file name, so both levels entered are
    // part of it.
    EXPECT_EQ(rig.dialog.DBName(), Local() + "/workflow/alt/archiv.nsf");
    // The joined name is one the library opens.
    ASSERT_NE(TheNotesAccess->nDBOpen(rig.dialog.DBName()), 0);
    EXPECT_EQ(TheNotesAccess->sGetDBTitle(), "Altes Archiv");
    // Closed again, since the tests that follow share this runtime.
    TheNotesAccess->nDBClose();
}

TEST_F(DatabaseDialogTest, WhatOpenTakesRowsTypedAndBrowsedNames) {
    struct Case {
        const char* name;
        std::function<void(DatabaseRig&)> steps;
        bool closes;
        std::function<QString()> result;
    };
    // The last input wins. A chosen row gives the listed folder plus its file name; typed or
    // browsed text comes back exactly as it stands, without the folder. With an empty box Open
    // gives no name and the dialog stays.
    const Case cases[] = {
        {"nothing chosen", [](DatabaseRig&) {}, false, [] { return QString(); }},
        {"a row", [](DatabaseRig& r) { ClickRow(r.List(), 0); }, true, [] { return Local() + "/akten.nsf"; }},
        {"a row, then typing",
         [](DatabaseRig& r) {
             // The click puts "akten.nsf" in the box and the x is added at its end. From then on
             // the text counts as typed: the row loses its mark and the result is "akten.nsfx"
             // without the local path.
             ClickRow(r.List(), 0);
             QTest::keyClicks(&r.Box(), "x");
             EXPECT_TRUE(r.List().selectedItems().isEmpty());
         },
         true, [] { return QStringLiteral("akten.nsfx"); }},
        {"typing, then a row",
         [](DatabaseRig& r) {
             QTest::keyClicks(&r.Box(), " eigene.nsf ");
             ClickRow(r.List(), 1);
         },
         true, [] { return Local() + "/eins.nsf"; }},
        {"typed, kept untrimmed", [](DatabaseRig& r) { QTest::keyClicks(&r.Box(), " eigene.nsf "); }, true,
         [] { return QStringLiteral(" eigene.nsf "); }},
        {"browsed, taken unchanged",
         [](DatabaseRig& r) {
             // A row is marked first to show that the browsed file takes its place: the mark goes
             // and the path comes back unjoined.
             ClickRow(r.List(), 0);
             r.files.Answers << "/anderswo/x.nsf";
             Click(r.dialog, "cmdBrowse");
             EXPECT_TRUE(r.List().selectedItems().isEmpty());
         },
         true, [] { return QStringLiteral("/anderswo/x.nsf"); }},
        {"browse cancelled",
         [](DatabaseRig& r) {
             Click(r.dialog, "cmdBrowse");
             EXPECT_EQ(r.Box().text(), "");
         },
         false, [] { return QString(); }},
    };
    for (const Case& c : cases) {
        DatabaseRig rig;
        c.steps(rig);
        Click(rig.dialog, "cmdOpen");
        EXPECT_EQ(!rig.dialog.isVisible(), c.closes) << c.name;
        EXPECT_EQ(rig.dialog.DBName(), c.result()) << c.name;
    }
}

TEST_F(DatabaseDialogTest, BrowseAsksInTheListedFolderWithTheDatabaseFilter) {
    for (int language : kLanguages) {
        DatabaseRig rig(language);
        // Entering a folder first tells the listed folder apart from the one the dialog starts in.
        rig.OpenRow("[workflow]");
        Click(rig.dialog, "cmdBrowse");
        ASSERT_EQ(rig.files.Requests.size(), 1);
        const FileRequest& r = rig.files.Requests[0];
        EXPECT_FALSE(r.save);
        EXPECT_EQ(r.folder, Local() + "/workflow");
        EXPECT_EQ(r.title, rig.dialog.windowTitle());
        EXPECT_EQ(r.filter, language == 0
                                ? "Notes Datenbankdateien|*.nsf|Notes Schablonendateien|*ntf|Alle Dateien|*.*"
                                : "Notes Database Files|*.nsf|Notes Template Files|*ntf|All Files|*.*");
    }
}

TEST_F(DatabaseDialogTest, AServerListsItsOwnTopAndSwitchingBackReturnsToTheTop) {
    DatabaseRig rig;
    // Leaves the local list inside a folder, so that the later return to "Local" shows whether it
    // starts at the top or where it was left.
    rig.OpenRow("[workflow]");
    rig.ChooseServer("Hub/Zentrale/Firma");
    EXPECT_EQ(rig.Rows(), QStringList({"Zentrale", "[vorlagen]"}));
    rig.OpenRow("[vorlagen]");
    EXPECT_EQ(rig.Rows(), QStringList({"..", "Muster"}));
    rig.ChooseServer("Hub/Zentrale/Firma"); // the same server again changes nothing
    EXPECT_EQ(rig.Rows(), QStringList({"..", "Muster"}));
    rig.OpenRow("..");
    EXPECT_EQ(rig.Rows(), QStringList({"Zentrale", "[vorlagen]"})) << "up to the server's top, no further";
    rig.ChooseServer("Archiv/Firma");
    EXPECT_TRUE(rig.Rows().isEmpty()) << "a server without databases";
    rig.ChooseServer("Local");
    EXPECT_EQ(rig.Rows(), kLocalRows);
    EXPECT_EQ(rig.dialog.CurrentPath(), Local());
    rig.ChooseServer("Hub/Zentrale/Firma");
    EXPECT_EQ(rig.Rows(), QStringList({"Zentrale", "[vorlagen]"})) << "back at the server's top";
    rig.OpenRow("Zentrale");
    EXPECT_FALSE(rig.dialog.isVisible());
    ASSERT_NE(TheNotesAccess->nDBOpen(rig.dialog.DBName()), 0) << rig.dialog.DBName().toStdString();
    EXPECT_EQ(TheNotesAccess->sGetDBTitle(), "Zentrale");
    TheNotesAccess->nDBClose();
}

TEST_F(DatabaseDialogTest, CancelAndTheCloseBoxReturnNothing) {
    for (bool closeBox : {false, true}) {
        DatabaseRig rig;
        // With a row chosen there is a name to drop, so the empty result proves that leaving
        // without Open discards the choice.
        ClickRow(rig.List(), 0);
        if (closeBox)
            rig.dialog.close();
        else
            Click(rig.dialog, "cmdCancel");
        EXPECT_FALSE(rig.dialog.isVisible());
        EXPECT_EQ(rig.dialog.DBName(), "");
    }
}

TEST_F(DatabaseDialogTest, TheLoadWritesItsLogLinesAndTheEndItsTraceLine) {
    QBuffer trace;
    trace.open(QIODevice::WriteOnly);
    ProgramObjects objects;
    objects.SetDebug(std::make_unique<MyDebug>(&trace));
    { DatabaseRig rig; }
    // The rig lived in a scope of its own, so its dialog is gone by now and the trace line of its
    // end is written before the log closes.
    objects.EndDebug();
    QStringList lines = QString::fromUtf8(trace.data()).split("\r\n", Qt::SkipEmptyParts);
    // The base form's lines would shift the positions compared below, so they are taken out
    // wherever they stand.
    lines.removeAll("I FormBase");
    lines.removeAll("T FormBase");
    const QStringList start{"LOG: Form_Load frmDatabaseOpen Begin", "LOG: FillServerNamesListBox",
                            "LOG: FSNLB GetServerNames : "};
    EXPECT_EQ(lines.mid(0, 3), start);
    // These lines may stand anywhere. The four local entries are names and titles in turn, eight
    // parts numbered 0 to 7, so the upper bound is 7 and the fourth name, workflow, stands at 2 *
    // 3 = 6.
    for (const char* line :
         {"LOG: Server(1) = CN=Hub/OU=Zentrale/O=Firma", "LOG: SCPN DataDirectory", "LOG: UB Directory: 7",
          "LOG: 6 : workflow", "LOG: Form_Load frmDatabaseOpen End", "T frmDatabaseOpen"})
        EXPECT_TRUE(lines.contains(QLatin1String(line))) << line;
    // indexOf gives -1 for a missing line, which would pass as the earlier one; the loop above has
    // checked that both are there.
    EXPECT_LT(lines.indexOf("LOG: Form_Load frmDatabaseOpen End"), lines.indexOf("T frmDatabaseOpen"));
}

namespace {
// Listings the runtime never gives.
class OddListings : public FakeNotesLibrary {
  public:
    // The arrays own the text behind the pointers returned below, so they must not change while a
    // caller reads it. The folder asked for is ignored: every folder gives the same listing.
    QByteArray servers, directory;
    const char* GetServerNames() override { return servers.constData(); }
    const char* GetDirectory(const char*) override { return directory.constData(); }
    const char* DataDirectory() override { return "/daten"; }
};
} // namespace

// Needs no runtime, as the double answers in its place. The suite name differs because GoogleTest
// does not allow TEST and TEST_F in one suite.
TEST(DatabaseDialogListings, OddOrEmptyListingsNeverCrash) {
    struct Case {
        const char* name;
        const char* servers;
        const char* directory;
        QStringList rows;
        int servercount;
    };
    // Names and titles alternate, each ended by a semicolon. Thus ";;;;" is two empty pairs and
    // gives two empty rows, a lone ";" gives none, and a name without a title is shown itself.
    // Server counts include "Local", so "X;;" makes three, one of them empty. Rows whose titles
    // share the first line, such as both "Akten", get their file names added; "Andere" does not.
    const Case cases[] = {
        {"nothing", "", "", {}, 1},
        {"one character", "", ";", {}, 1},
        {"one pair", "CN=A/O=B", "a.nsf;Titel\nmehr;", {"Titel"}, 2},
        {"a last name without its title", "X;;", "a.nsf;A;b.nsf;", {"A", "b.nsf"}, 3},
        {"a name alone", "", "a.nsf;", {"a.nsf"}, 1},
        {"only separators", ";;", ";;;;", {"", ""}, 3},
        {"two databases of one title",
         "",
         "a.nsf;Akten;b.nsf;Akten\nmehr;c.nsf;Andere;",
         {"Akten (a.nsf)", "Akten (b.nsf)", "Andere"},
         1},
    };
    UseLanguage(0);
    for (const Case& c : cases) {
        auto library = std::make_unique<OddListings>();
        // Filled before the pointer is moved into the access object. That object is declared
        // before the rig, so it outlives the dialog that uses it.
        library->servers = c.servers;
        library->directory = c.directory;
        NotesAccess notes(std::move(library));
        DatabaseRig rig(0, &notes);
        EXPECT_EQ(rig.Rows(), c.rows) << c.name;
        EXPECT_EQ(rig.Servers().count(), c.servercount) << c.name;
        if (!c.rows.isEmpty()) {
            // The last row is the one a cut-off pair would spoil. Even an empty name is joined to
            // the data directory, giving at least "/daten/".
            ClickRow(rig.List(), int(c.rows.size()) - 1);
            Click(rig.dialog, "cmdOpen");
            EXPECT_TRUE(rig.dialog.DBName().startsWith("/daten/")) << c.name;
        }
    }
}

// A database that does not open (damaged, cut short, of another program) is listed under its file
// name, marked, instead of missing; choosing it names the file and leaves the dialog open.
TEST_F(DatabaseDialogTest, FilesThatDoNotOpenAreListedMarkedAndChoosingOneSaysWhich) {
    const QString folder = Local() + QStringLiteral("/defekt");
    ASSERT_TRUE(QDir().mkpath(folder));
    // Removes the folder however the test ends, also when an assertion returns early. The data
    // directory is built once per process, so a folder left behind would add "[defekt]" to the
    // local top and break later comparisons with kLocalRows.
    struct Cleanup {
        QString path;
        ~Cleanup() { QDir(path).removeRecursively(); }
    } cleanup{folder};
    const QString good = QDir(Local()).entryList({QStringLiteral("*.nsf")}, QDir::Files).value(0);
    ASSERT_FALSE(good.isEmpty());
    QFile source(Local() + QLatin1Char('/') + good);
    ASSERT_TRUE(source.open(QIODevice::ReadOnly));
    const QByteArray database = source.readAll();
    // The file closes when `out` goes out of scope, so its bytes are written before a dialog lists
    // the folder. A failed assertion leaves only the lambda.
    const auto write = [&](const char* name, const QByteArray& bytes) {
        QFile out(folder + QLatin1Char('/') + QLatin1String(name));
        ASSERT_TRUE(out.open(QIODevice::WriteOnly));
        out.write(bytes);
    };
    write("gut.nsf", database);
    // Begins like a database and then breaks off. The source has to be longer than 2048 bytes, or
    // this would be a whole copy.
    write("halb.nsf", database.left(2048));
    write("muell.nsf", QByteArrayLiteral("Keine Datenbank, nur Text.\n"));

    for (int language : kLanguages) {
        DatabaseRig rig(language);
        rig.OpenRow("[defekt]");
        const QString mark =
            language == 0 ? QStringLiteral(" (nicht lesbar)") : QStringLiteral(" (unreadable)");
        const QStringList rows = rig.Rows();
        ASSERT_EQ(rows.size(), 4) << rows.join('|').toStdString();
        EXPECT_EQ(rows[0], "..");
        EXPECT_FALSE(rows[1].endsWith(mark)) << "a good database keeps its title";
        EXPECT_EQ(rows.mid(2), QStringList({"halb.nsf" + mark, "muell.nsf" + mark}));
        SavePicture(rig.dialog, QStringLiteral("database-unreadable-") + LanguageTag(language));

        for (const char* name : {"halb.nsf", "muell.nsf"}) {
            // The double collects its messages, so it is emptied to make the count below concern
            // this file alone.
            rig.prompt.Texts.clear();
            rig.OpenRow(QLatin1String(name) + mark);
            const QString file = Local() + QStringLiteral("/defekt/") + QLatin1String(name);
            ASSERT_EQ(rig.prompt.Texts.size(), 1) << name;
            EXPECT_TRUE(rig.prompt.Texts.first().contains(file)) << rig.prompt.Texts.first().toStdString();
            EXPECT_TRUE(rig.prompt.Texts.first().startsWith(language == 0 ? "Die Datei " : "The file "));
            EXPECT_TRUE(rig.dialog.isVisible()) << name;
            EXPECT_EQ(rig.dialog.CurrentPath(), Local() + "/defekt") << name;
            EXPECT_EQ(rig.dialog.DBName(), "") << name;
        }
        // The same dialog still opens the good file after both refusals, so these leave nothing
        // behind that blocks a later choice.
        rig.OpenRow(rows[1]);
        EXPECT_FALSE(rig.dialog.isVisible());
        EXPECT_EQ(rig.dialog.DBName(), Local() + "/defekt/gut.nsf");
    }
}
