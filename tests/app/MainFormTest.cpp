// The main window offscreen, against fixture databases through the access library and the runtime,
// with every dialog, box and file dialog scripted.
#include "Doubles.h"
#include "OddFiles.h"
#include "Pictures.h"
#include "TestProgram.h"
#include "WindowTestSupport.h"
#include "WriteFaults.h"

#include "StandIns.h"
#include "app/MainForm.h"
#include "app/MenuAppearance.h"
#include "app/WelcomeForm.h"
#include "model/ProgramTexts.h"
#include "model/ReasonTexts.h"
#include "program/Program.h"
#include "windows/BusyCursor.h"
#include "windows/CommandBoundary.h"
#include "windows/HelpPages.h"
#include "windows/HelpWindow.h"
#include "windows/Icons.h"
#include "windows/QtPrompt.h"

#include "dialogs/ViewTitleDialog.h"
#include "fixture/FixtureBuilder.h"
#include "model/ApplicationInfo.h"
#include "model/DBSetting.h"
#include "model/MainWindow.h"
#include "model/ModelError.h"
#include "model/MyDebug.h"
#include "model/NotesAccess.h"
#include "platformui/platformui.h"
#include "sheet/SheetTemplate.h"
#include "sheet/SheetWorkbook.h"
#include "sheet/XLAccess.h"
#include "sheet/XlsxExport.h"

#include <QApplication>
#include <QBuffer>
#include <QDialogButtonBox>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QKeyEvent>
#include <QLabel>
#include <QLibraryInfo>
#include <QLineEdit>
#include <QListWidget>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QMimeData>
#include <QPainter>
#include <QPushButton>
#include <QRegularExpression>
#include <QScreen>
#include <QScrollBar>
#include <QSettings>
#include <QTemporaryDir>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <functional>
#include <gtest/gtest.h>
#include <optional>
#include <stdexcept>
#include <sys/stat.h>

namespace {
// Both folders come in as macros from the build, so the paths are fixed when the tests are
// compiled.
const QString kAppData = QStringLiteral(APP_TEST_DATA);
const QString kModelData = QStringLiteral(MODEL_TEST_DATA);

// Created and deleted by the suite's static set-up and tear-down, and null outside them. Temp()
// dereferences it, so it may only be used while the suite runs. Files written here stay for later
// tests of the same process.
QTemporaryDir* fixtureDir = nullptr;

class CountingHelp : public HelpViewer {
  public:
    int Shown = 0;
    QStringList Pages; ///< the pages asked for by page
    // The comma operator counts first and then returns true, so the main window is told the help
    // was shown. ShowPage does the same with the page name.
    bool ShowContents() override { return ++Shown, true; }
    bool ShowPage(const QString& page) override { return Pages.append(page), true; }
};

/// The scripted dialogs, with a settings editor that can be made to fail or be cancelled.
class CommandDialogs : public ScriptedDialogs {
  public:
    using ScriptedDialogs::ScriptedDialogs;
    // Runs after the scripted base has recorded the call, so an edit that throws still counts in
    // SettingsShown. An empty function leaves the plain scripted editor.
    std::function<void()> OnEditSettings;
    void EditSettings(std::shared_ptr<DBSetting> settings) override {
        ScriptedDialogs::EditSettings(std::move(settings));
        if (OnEditSettings) OnEditSettings();
    }
};

/// Views that cannot be made.
class BrokenViewFactory : public GraphViewFactory {
  public:
    std::shared_ptr<WorkbookView> NewView(Workbook&) override {
        throw std::runtime_error("Kein Platz für das Fenster");
    }
};

/// A started main window on the fixture data directory.
struct AppRig {
    const char* language;
    explicit AppRig(const char* lang = "g") : language(lang) {
        // The language is set before the program is built, because the captions checked by the
        // tests are taken from it while the window is made and loaded.
        SetLanguage(lang);
        // The buffer has to be open before it is handed to the start options, since the program
        // writes its trace from the very start of loading.
        trace.open(QIODevice::WriteOnly);
        ProgramParts parts = TestProgramParts(prompt, files, &dialogs, import, &tools);
        parts.help = &help;
        parts.about = [this](QWidget&) { ++aboutShown; };
        parts.makeViews = StandInViews;
        parts.afterWindow = Settle;
        program = std::make_unique<Program>(std::move(parts));
        window = &program->Window();
        StartOptions options = TestStartOptions(trace);
        // The welcome window exists only while the program loads. Its title, visibility and
        // picture are therefore taken inside this callback; a test that looked afterwards would
        // find the window gone.
        options.onWelcomeShown = [this](WelcomeForm& welcome) {
            welcomeTitle = welcome.windowTitle();
            welcomeVisible = welcome.isVisible();
            SavePicture(welcome, QStringLiteral("welcome-") + QLatin1String(language));
        };
        program->Load(options);
        // A fixed size set after loading makes the pictures and the drop positions independent of
        // any window place stored by an earlier start.
        window->resize(900, 600);
        window->show();
    }
    ~AppRig() {
        // The program ends first, still in the rig's language and with its doubles alive. Only
        // then is German set again, so a rig in English does not change the language for what
        // follows it.
        program.reset();
        SetLanguage("g");
    }
    AppRig(const AppRig&) = delete;
    AppRig& operator=(const AppRig&) = delete;

    /// The trace lines so far (the log is ended first).
    QStringList TraceLines() {
        // Ending the log closes it for this rig, so a test reads it once and after the last
        // command whose lines it wants to see.
        program->Objects().EndDebug();
        return QString::fromUtf8(trace.data()).split(QStringLiteral("\r\n"), Qt::SkipEmptyParts);
    }
    /// The "LOG: " lines so far (the log is ended first).
    QStringList LogLines() { return TraceLines().filter(QRegularExpression(QStringLiteral("^LOG: "))); }
    bool Enabled(const char* name) const { return window->Action(QString::fromLatin1(name))->isEnabled(); }
    QString Caption(const char* name) const { return window->Caption(QString::fromLatin1(name)); }
    void Trigger(const char* name) { window->Action(QString::fromLatin1(name))->trigger(); }

    /// Scripts one whole open of a fixture database with every field named.
    void ScriptOpen(const char* database, const QString& firstView) {
        dialogs.Databases << QString::fromLatin1(database);
        dialogs.ViewNames << QStringLiteral("faelle");
        FieldChoice f;
        f.AgentField = "Bearbeiter";
        f.TaskField = "Aufgabe";
        f.TypeField = "Typ";
        f.JobField = "Auftrag";
        f.CreatedField = "Erstellt";
        f.ModifiedField = "Geaendert";
        dialogs.Fields << f;
        dialogs.Filters << NamePartAll;
        dialogs.ViewTitles << firstView;
    }
    // Counts only visible children. A child that was closed but is still in the area's list is not
    // taken for an open view.
    QList<QMdiSubWindow*> Views() const {
        QList<QMdiSubWindow*> shown;
        for (QMdiSubWindow* w : window->MdiArea()->subWindowList())
            if (w->isVisible()) shown.append(w);
        return shown;
    }

    // The order of these members matters. The buffer, the prompt and the scripted dialogs come
    // before the program, which works with them by reference and must be destroyed earlier; the
    // log comes before the dialogs and tools that are built from it.
    QBuffer trace;
    Log log = std::make_shared<QStringList>();
    ScriptedPrompt prompt;
    ScriptedFileDialogs files;
    CommandDialogs dialogs{log};
    CountingHelp help;
    NotesImport import;
    FakeToolWindows tools{log};
    std::unique_ptr<Program> program;
    // Points into the program and is not owned; it is valid from the constructor until the program
    // is reset.
    MainForm* window = nullptr;
    int aboutShown = 0;
    QString welcomeTitle;
    bool welcomeVisible = false;
};

class MainWindowTest : public ::testing::Test {
  protected:
    // Builds the databases from the JSON description once for the whole suite and names their
    // folder in NOTESRT_DATA. This has to happen before the first rig, whose open commands look
    // for eins.nsf and zwei.nsf there.
    static void SetUpTestSuite() {
        fixtureDir = new QTemporaryDir;
        std::string error;
        const QString data = fixtureDir->filePath("data");
        ASSERT_TRUE(kelvo::fixture::buildFixtureFromFile((kModelData + "/diff-pair.json").toStdString(),
                                                         data.toStdString(), error))
            << error;
        qputenv("NOTESRT_DATA", QFile::encodeName(data));
    }
    static void TearDownTestSuite() {
        delete fixtureDir;
        fixtureDir = nullptr;
    }
    // Only composes a path in the shared folder; nothing is created.
    QString Temp(const QString& name) const { return fixtureDir->filePath(name); }
};

// The strings are the captions without mnemonic marks. language begins with 'g' or 'e', and its
// first letter also decides the text offset and the name of the test instance.
struct LanguageCase {
    const char* language;
    const char *file, *view, *help, *quitCaption, *firstView;
    const char* quit;
};

// MainWindowTest already derives from testing::Test, so the parameter comes in through
// WithParamInterface. TestWithParam would add a second Test base.
class StartUp : public MainWindowTest, public ::testing::WithParamInterface<LanguageCase> {};

TEST_P(StartUp, CaptionsMenusIconListsTraceAndNoWelcomeLeft) {
    const LanguageCase& c = GetParam();
    AppRig rig(c.language);
    EXPECT_EQ(rig.window->windowTitle(), "Kelvo Analyzer");
    EXPECT_EQ(rig.welcomeTitle, "Kelvo Analyzer");
    EXPECT_TRUE(rig.welcomeVisible);
    EXPECT_EQ(rig.Caption("mnuFile").toStdString(), c.file);
    EXPECT_EQ(rig.Caption("mnuView").toStdString(), c.view);
    EXPECT_EQ(rig.Caption("mnuHelp").toStdString(), c.help);
    EXPECT_EQ(rig.Caption("mnuExit").toStdString(), c.quitCaption);
    EXPECT_EQ(rig.Caption("mnuViewSingleAgent").toStdString(), c.firstView);
    // A text's English form has the number of the German one plus the offset. The load caption is
    // therefore looked up at 1812 in German and at 1812 + LanguageOffsetEnglish in English.
    const int offset = c.language[0] == 'e' ? LanguageOffsetEnglish : 0;
    for (const char* name : {"mnuFileDatabaseOpen", "mnuFileSaveSettings", "mnuViewOneAgentTask", "mnuAbout"})
        EXPECT_FALSE(rig.Caption(name).isEmpty()) << name;
    EXPECT_EQ(rig.Caption("mnuFileLoad"), ProgramTextTable().At(1812 + offset));

    // With no analysis open, everything that needs one is off: the View menu with its items,
    // closing and saving. The commands that open or load something, the options, help and exit are
    // on.
    for (const char* name :
         {"mnuView", "mnuViewWorkstepAgent", "mnuViewWorkstepTask", "mnuFileDatabaseClose", "mnuFileSave",
          "mnuFileSaveSettings", "mnuViewSingleAgent", "mnuViewOneAgentTask"})
        EXPECT_FALSE(rig.Enabled(name)) << name;
    for (const char* name :
         {"mnuFileDatabaseOpen", "mnuFileOpenWithSettings", "mnuFileLoad", "mnuExtrasOptions", "mnuExit",
          "mnuOnlineHelp", "mnuAbout", "mnuFile", "mnuHelp"})
        EXPECT_TRUE(rig.Enabled(name)) << name;
    // The two titles are hidden as well as disabled, while the item mnuExtrasOptions stays
    // enabled. That is why other tests can trigger the options command through its action.
    for (const char* name : {"mnuExtras", "mnuDebug"}) {
        EXPECT_FALSE(rig.window->Action(name)->isVisible()) << name;
        EXPECT_FALSE(rig.Enabled(name)) << name;
    }

    // The counts pair up: a plain list and its marked list are equally long, 24 for agents and
    // tasks and 30 for agent tasks. None and Program give an empty list, not a failure.
    const std::pair<ImageList, int> sizes[] = {{ImageList::Agent, 24},     {ImageList::Task, 24},
                                               {ImageList::MarkAgent, 24}, {ImageList::MarkTask, 24},
                                               {ImageList::AgentTask, 30}, {ImageList::MarkAgentTask, 30},
                                               {ImageList::None, 0},       {ImageList::Program, 0}};
    for (const auto& [list, size] : sizes)
        EXPECT_EQ(rig.window->IconList(list).Count(), size) << int(list);
    EXPECT_EQ(rig.window->ActiveWorkflow(), 0);

    // All top-level widgets are searched because the rig keeps no pointer to the welcome window. A
    // hidden one may still exist; only a visible one is an error.
    for (QWidget* w : QApplication::topLevelWidgets())
        EXPECT_FALSE(dynamic_cast<WelcomeForm*>(w) && w->isVisible()) << "welcome window left";

    SavePicture(*rig.window, QStringLiteral("main-") + c.language);
    for (const char* name : {"mnuFile", "mnuHelp"}) {
        auto* menu = rig.window->findChild<QMenu*>(QString::fromLatin1(name));
        ASSERT_TRUE(menu) << name;
        // popup() returns at once, where exec() would wait for a choice. The events are processed
        // so that the menu is laid out and painted before its picture is taken.
        menu->popup(rig.window->mapToGlobal(QPoint(0, 20)));
        QApplication::processEvents();
        SavePicture(*menu, QStringLiteral("menu-") + QLatin1String(name) + QLatin1Char('-') + c.language);
        menu->hide();
    }
    // The window is ended before the trace is read, because its "T" line is written only then. The
    // line must appear exactly once although the rig's destructor ends the program again later.
    rig.window->Terminate();
    const QStringList lines = rig.TraceLines();
    const auto at = [&](const char* line) { return lines.indexOf(QString::fromLatin1(line)); };
    // indexOf gives -1 for a line that is not there, so the presence of the load line is asserted
    // before the others are compared with its position.
    ASSERT_GE(at("L mdiMainForm"), 0);
    EXPECT_LT(at("I ApplicationInfo"), at("L mdiMainForm"));
    EXPECT_LT(at("I FormBase"), at("L mdiMainForm"));
    EXPECT_GT(at("T mdiMainForm"), at("L mdiMainForm"));
    EXPECT_EQ(lines.count("T mdiMainForm"), 1);
}

INSTANTIATE_TEST_SUITE_P(Languages, StartUp,
                         ::testing::Values(LanguageCase{"g", "Datei", "Ansicht", "Hilfe", "Beenden",
                                                        "Kommunikationsbeziehungen Bearbeiter",
                                                        "Kelvo Analyzer schließen?"},
                                           LanguageCase{"e", "File", "View", "Help", "Exit",
                                                        "Interaction of Agents", "Quit Kelvo Analyzer?"}),
                         [](const ::testing::TestParamInfo<LanguageCase>& p) {
                             // The name becomes part of the test's name, where GoogleTest takes
                             // only letters, digits and underscores.
                             return std::string(p.param.language[0] == 'e' ? "English" : "German");
                         });

// Each script answers the dialogs up to the one under test and leaves that one without an answer,
// which counts as cancelling. The last entry of the dialog log then proves that the open got
// exactly that far and asked nothing more.
TEST_F(MainWindowTest, CancellingAtEachDialogLeavesNoAnalysis) {
    struct Case {
        const char* name;
        std::function<void(AppRig&)> script;
        const char* lastDialog;
        const char* status;
    };
    const Case cases[] = {
        {"database", [](AppRig&) {}, "dialog database", "Öffnen abgebrochen"},
        {"view", [](AppRig& r) { r.dialogs.Databases << "eins.nsf"; }, "dialog view", "Öffnen abgebrochen"},
        {"fields",
         [](AppRig& r) {
             r.dialogs.Databases << "eins.nsf";
             r.dialogs.ViewNames << "faelle";
         },
         "dialog fields", "Öffnen abgebrochen"},
        {"filter",
         [](AppRig& r) {
             r.ScriptOpen("eins.nsf", {});
             // Replaces the filter that ScriptOpen queued. The title queued after it is never
             // used, as the cancelled filter already ends the open.
             r.dialogs.Filters = {FilterCancelled};
         },
         "dialog filter", "Öffnen abgebrochen"},
        {"first view", [](AppRig& r) { r.ScriptOpen("eins.nsf", {}); }, "dialog viewtitle",
         "Vorgangsdaten geschlossen"},
    };
    for (const Case& c : cases) {
        AppRig rig;
        c.script(rig);
        rig.Trigger("mnuFileDatabaseOpen");
        EXPECT_EQ(rig.log->last().toStdString(), c.lastDialog) << c.name;
        EXPECT_EQ(rig.window->StatusText().toStdString(), c.status) << c.name;
        EXPECT_FALSE(rig.window->TheWorkbook()) << c.name;
        EXPECT_FALSE(rig.Enabled("mnuView")) << c.name;
        EXPECT_FALSE(rig.Enabled("mnuFileSave")) << c.name;
        EXPECT_TRUE(rig.Views().isEmpty()) << c.name;
        EXPECT_TRUE(rig.prompt.Texts.isEmpty()) << c.name << ": " << rig.prompt.Texts.join('|').toStdString();
        // A depth of 0 shows that each busy cursor set on the way was taken back, on the cancelled
        // paths too.
        EXPECT_EQ(BusyCursor::Depth(), 0);
    }
}

TEST_F(MainWindowTest, OpenSaveCloseLoadEndToEnd) {
    AppRig rig;
    rig.ScriptOpen("eins.nsf", QStringLiteral("Kommunikationsbeziehungen Bearbeiter"));
    rig.Trigger("mnuFileDatabaseOpen");
    EXPECT_EQ(rig.window->StatusText(), "Vorgangsdaten geöffnet");
    ASSERT_TRUE(rig.window->TheWorkbook());
    // Workflow slots count from 1; 0 means that none is active, as after the start.
    EXPECT_EQ(rig.window->ActiveWorkflow(), 1);
    // All nine views are offered, in the menu's order, in the program's language.
    ASSERT_EQ(rig.dialogs.OfferedTitles.size(), 1);
    const QStringList offered = rig.dialogs.OfferedTitles.first();
    ASSERT_EQ(offered.size(), 9);
    EXPECT_EQ(offered.first(), "Bearbeitungsschritte Bearbeiter");
    EXPECT_EQ(offered.last(), "Ein Arbeitsschritt im Mittelpunkt");
    ASSERT_EQ(rig.Views().size(), 1);
    // Only the database title at the front and the view title with its number at the end are
    // compared. What stands between them is left open.
    const QString title = rig.Views().first()->windowTitle();
    EXPECT_TRUE(title.startsWith("Bestellungen Januar, ")) << title.toStdString();
    EXPECT_TRUE(title.endsWith(", Kommunikationsbeziehungen Bearbeiter(1)")) << title.toStdString();
    for (const char* name : {"mnuView", "mnuFileSave", "mnuFileDatabaseClose", "mnuViewOneTask"})
        EXPECT_TRUE(rig.Enabled(name)) << name;
    // Saving the settings stays disabled in this menu even with an analysis open, so the tests of
    // that command call its handler directly.
    EXPECT_FALSE(rig.Enabled("mnuFileSaveSettings"));
    Workflow* workflow = rig.window->TheWorkbook()->TheWorkflow(1);
    ASSERT_TRUE(workflow);
    EXPECT_EQ(workflow->NumOfDocs(), 3);
    SavePicture(*rig.window, QStringLiteral("main-opened-g"));

    // Save: the dialog starts in the stored folder each time (home when it does not exist here).
    const QString saved = Temp("eins.awb");
    rig.files.Answers << saved;
    rig.Trigger("mnuFileSave");
    EXPECT_EQ(rig.window->StatusText(), "Vorgangsdaten gespeichert");
    EXPECT_TRUE(QFile::exists(saved));
    ASSERT_EQ(rig.files.Requests.size(), 1);
    const FileRequest& request = rig.files.Requests.first();
    EXPECT_TRUE(request.save);
    EXPECT_EQ(request.defaultExt, "AWB");
    EXPECT_EQ(request.filter, "Auswertungsdateien|*.AWB|Alle Dateien|*.*");
    EXPECT_EQ(request.title, "Auswertung speichern");
    const QString stored = ApplicationInfo::DefaultSavePath();
    // The expected folder is worked out as the program must do it: the stored one if it exists on
    // this machine, else the home folder. The test thus passes whatever an earlier run has stored.
    EXPECT_EQ(request.folder, QDir(stored).exists() ? stored : QDir::homePath());
    {
        // The settings object lives in a block of its own because its destructor writes pending
        // changes to the file. The next save command must already find the new folder.
        QSettings store(QSettings::IniFormat, QSettings::UserScope, "KelvoAnalyzer", "KelvoAnalyzer");
        store.setValue("ApplicationInfo/SavePathName", "/no/such/folder");
    }
    rig.Trigger("mnuFileSave"); // cancelled: nothing
    EXPECT_EQ(rig.window->StatusText(), "Vorgangsdaten gespeichert");
    EXPECT_EQ(rig.files.Requests.last().folder, QDir::homePath());
    {
        QSettings store(QSettings::IniFormat, QSettings::UserScope, "KelvoAnalyzer", "KelvoAnalyzer");
        // Falling back to the home folder concerns only the dialog. The stored path must not be
        // overwritten by it, since the folder may only be out of reach for a while.
        EXPECT_EQ(store.value("ApplicationInfo/SavePathName").toString(), "/no/such/folder"); // kept
        store.setValue("ApplicationInfo/SavePathName", fixtureDir->path());
    }
    // Again no answer is queued, so nothing is saved; the request alone shows that an existing
    // stored folder is used as it stands.
    rig.Trigger("mnuFileSave");
    EXPECT_EQ(rig.files.Requests.last().folder, fixtureDir->path());

    rig.Trigger("mnuFileDatabaseClose");
    // The view windows are counted only after Settle(), so that closing them has had time to
    // finish.
    Settle();
    EXPECT_EQ(rig.window->StatusText(), "Vorgangsdaten geschlossen");
    EXPECT_FALSE(rig.window->TheWorkbook());
    EXPECT_TRUE(rig.Views().isEmpty());
    EXPECT_FALSE(rig.Enabled("mnuViewOneTask"));

    // Load what was saved, first view by its title.
    rig.files.Answers << saved;
    rig.dialogs.ViewTitles << QStringLiteral("Eine Aufgabe im Mittelpunkt");
    rig.Trigger("mnuFileLoad");
    EXPECT_EQ(rig.window->StatusText(), "Vorgangsdaten geladen");
    ASSERT_TRUE(rig.window->TheWorkbook());
    EXPECT_EQ(rig.window->TheWorkbook()->TheWorkflow(1)->NumOfDocs(), 3);
    ASSERT_EQ(rig.Views().size(), 1);
    EXPECT_TRUE(rig.Views().first()->windowTitle().endsWith("Eine Aufgabe im Mittelpunkt(1)"));
    EXPECT_EQ(BusyCursor::Depth(), 0);
    EXPECT_TRUE(rig.prompt.Texts.isEmpty());
}

TEST_F(MainWindowTest, FileDialogsNameWhatTheyOpenInThePersonsLanguage) {
    struct Case {
        const char* language;
        const char* command;
        const char* title;
        const char* filter;
    };
    const Case cases[] = {
        {"g", "mnuFileLoad", "Auswertung laden", "Auswertungsdateien|*.AWB|Alle Dateien|*.*"},
        {"g", "mnuFileOpenWithSettings", "Einstellungsdatei öffnen",
         "Einstellungsdateien|*.SET|Alle Dateien|*.*"},
        {"e", "mnuFileLoad", "Open Analysis File", "Analysis files|*.AWB|All files|*.*"},
        {"e", "mnuFileOpenWithSettings", "Open Settings File", "Settings files|*.SET|All files|*.*"},
    };
    for (const Case& c : cases) {
        // Every case needs a rig of its own, as the language is set when the rig is built. The
        // queue of answers is empty, so the dialog is cancelled and no file is read.
        AppRig rig(c.language);
        rig.Trigger(c.command); // cancelled: only the request counts
        ASSERT_EQ(rig.files.Requests.size(), 1) << c.command;
        EXPECT_EQ(rig.files.Requests.first().title, QString::fromUtf8(c.title)) << c.command;
        EXPECT_EQ(rig.files.Requests.first().filter, QString::fromUtf8(c.filter)) << c.command;
    }
}

TEST_F(MainWindowTest, AFailedLoadSaysSoAndACancelledLoadSaysNothing) {
    AppRig rig;
    // With no answer queued the file dialog is cancelled. The status stays empty and no box
    // appears, which the exact comparison of the texts after the second load confirms.
    rig.Trigger("mnuFileLoad");
    EXPECT_EQ(rig.window->StatusText(), "");
    rig.files.Answers << kModelData + "/awb-truncated.awb";
    rig.Trigger("mnuFileLoad");
    EXPECT_EQ(rig.prompt.Texts, QStringList{LoadFailedText()});
    EXPECT_EQ(rig.window->StatusText(), "Laden abgebrochen");
    EXPECT_FALSE(rig.window->TheWorkbook());
    // A damaged file is refused before the view is chosen, so no titles were ever offered.
    EXPECT_TRUE(rig.dialogs.OfferedTitles.isEmpty());
}

TEST_F(MainWindowTest, ACommandThatFailsShowsItsTextAndTracesItACancelDoesNeither) {
    // An exception thrown by the settings editor stands for any command that fails.
    // CommandCancelled passes through the same handler but must leave neither a box nor a log
    // line.
    struct Case {
        const char* name;
        std::function<void()> editor;
        QStringList boxes;
        QStringList trace;
    };
    const Case cases[] = {
        {"failure",
         [] { throw std::runtime_error("Die Einstellungen sind gesperrt"); },
         {"Die Einstellungen sind gesperrt"},
         {"LOG: mnuExtrasOptions: Die Einstellungen sind gesperrt"}},
        {"cancel", [] { throw CommandCancelled(); }, {}, {}},
    };
    for (const Case& c : cases) {
        AppRig rig;
        rig.dialogs.OnEditSettings = c.editor;
        rig.Trigger("mnuExtrasOptions");
        EXPECT_EQ(rig.prompt.Texts, c.boxes) << c.name;
        // In the cancelled case the list is empty and the loop checks nothing; the comparison of
        // the texts above already covers that case.
        for (int flags : rig.prompt.Flags)
            EXPECT_EQ(flags, BoxOKOnly + BoxCritical) << c.name;
        // The window goes on: the next command runs.
        rig.dialogs.OnEditSettings = nullptr;
        rig.Trigger("mnuExtrasOptions");
        EXPECT_EQ(rig.dialogs.SettingsShown, 2) << c.name;
        EXPECT_EQ(rig.LogLines(), c.trace) << c.name;
    }
}

TEST_F(MainWindowTest, AnImportThatFindsNothingToReadSaysWhy) {
    AppRig rig;
    rig.ScriptOpen("eins.nsf", QStringLiteral("Kommunikationsbeziehungen Bearbeiter"));
    // Both fields are renamed to ones the fixture does not have, in the answer ScriptOpen has
    // queued. The open then runs through all its dialogs up to the import, which finds no step to
    // read.
    rig.dialogs.Fields.first()->AgentField = "Niemand";
    rig.dialogs.Fields.first()->TaskField = "Nichts";
    rig.Trigger("mnuFileDatabaseOpen");
    // Fetched while the rig is alive, so it comes in the rig's language. The same reason must
    // appear in the box and, with its prefix, in the trace log.
    const QString why = ResString(ReasonText::ViewWithoutSteps);
    EXPECT_EQ(rig.prompt.Texts, QStringList{why});
    EXPECT_EQ(rig.window->StatusText(), "Öffnen abgebrochen");
    EXPECT_FALSE(rig.window->TheWorkbook());
    EXPECT_TRUE(rig.dialogs.OfferedTitles.isEmpty());
    EXPECT_EQ(rig.LogLines(), QStringList{"LOG: Workflow: " + why});
}

TEST_F(MainWindowTest, AFirstViewThatCannotBeMadeSaysWhyAndClosesTheAnalysis) {
    AppRig rig;
    BrokenViewFactory broken;
    rig.window->SetViewFactory(&broken);
    rig.ScriptOpen("eins.nsf", QStringLiteral("Kommunikationsbeziehungen Bearbeiter"));
    rig.Trigger("mnuFileDatabaseOpen");
    EXPECT_EQ(rig.prompt.Texts, QStringList{"Kein Platz für das Fenster"});
    EXPECT_EQ(rig.window->StatusText(), "Vorgangsdaten geschlossen");
    EXPECT_FALSE(rig.window->TheWorkbook());
    EXPECT_TRUE(rig.Views().isEmpty());
    EXPECT_EQ(rig.LogLines(),
              QStringList{
                  "LOG: Workbook: view Kommunikationsbeziehungen Bearbeiter|1: Kein Platz für das Fenster"});
    EXPECT_EQ(BusyCursor::Depth(), 0);
}

namespace {
// Why a settings file cannot be read, as the model says it.
QString ReadFailure(const QString& file) {
    // Reads the file directly through the model and returns its message, so the tests compare the
    // window with the model and need not repeat the wording. The message is in the language set at
    // the time of the call; a file that can be read gives an empty string.
    try {
        DBSetting().ReadSettingsFile(file);
    } catch (const ModelError& e) {
        return e.Message();
    }
    return {};
}
} // namespace

TEST_F(MainWindowTest, OpenWithSettingsReadsTheFileAndSaveSettingsWritesIt) {
    AppRig rig;
    const QString damaged = kModelData + "/settings-truncated.set";
    rig.files.Answers << damaged;
    rig.Trigger("mnuFileOpenWithSettings");
    // A failure, not a cancel: as from the command line, the box names the file and says why
    // beneath, and the trace log keeps it.
    EXPECT_EQ(rig.window->StatusText(), "");
    // The dialog log is empty: the damaged file was refused before any question was put to the
    // person.
    EXPECT_TRUE(rig.log->isEmpty());
    const QString why = ReadFailure(damaged);
    EXPECT_TRUE(why.startsWith(damaged + " ist keine Einstellungsdatei oder ist beschädigt: "))
        << why.toStdString();
    EXPECT_EQ(rig.prompt.Texts,
              QStringList{"Die Einstellungsdatei " + damaged + " kann nicht gelesen werden."});
    EXPECT_EQ(rig.prompt.Details, QStringList{why});
    EXPECT_EQ(rig.prompt.Flags, QList<int>{BoxOKOnly + BoxCritical});
    EXPECT_FALSE(rig.window->TheWorkbook());
    rig.Trigger("mnuFileOpenWithSettings"); // no file
    EXPECT_EQ(rig.window->StatusText(), "Öffnen abgebrochen");
    // Still one box, the one from the damaged file. A cancelled file dialog changes the status and
    // nothing else.
    EXPECT_EQ(rig.prompt.Texts.size(), 1);
    EXPECT_EQ(rig.LogLines(), QStringList{"LOG: settings file: load: " + why});
    rig.prompt.Texts.clear();

    // The settings name everything the dialogs would ask for: database, view, fields and filter.
    // Only the title of the first view remains open, so it is the one dialog logged further down.
    DBSetting settings;
    settings.Database = "zwei.nsf";
    settings.View = "faelle";
    settings.AgentField = "Bearbeiter";
    settings.TaskField = "Aufgabe";
    settings.AgentFilter = NamePartAll;
    settings.FieldMissing = 0;
    const QString file = Temp("zwei.set");
    ASSERT_TRUE(settings.SaveSettingsAs(file));
    rig.files.Answers << file;
    rig.dialogs.ViewTitles << QStringLiteral("Bearbeitungsschritte Aufgabe");
    rig.Trigger("mnuFileOpenWithSettings");
    EXPECT_EQ(rig.log->join('|').toStdString(), "dialog viewtitle"); // nothing else asked
    EXPECT_EQ(rig.window->StatusText(), "Vorgangsdaten geöffnet");
    ASSERT_TRUE(rig.window->TheWorkbook());
    // zwei.nsf has 5 documents and eins.nsf 3, so the count also proves that the database named in
    // the file was opened.
    EXPECT_EQ(rig.window->TheWorkbook()->TheWorkflow(1)->NumOfDocs(), 5);

    const QString again = Temp("again.set");
    rig.files.Answers << again;
    rig.window->mnuFileSaveSettings_Click(); // its menu item is off; the views' menus reach it
    // A fresh object is read back from the written file, so the value comes from the file and not
    // from the settings still held by the open workflow.
    DBSetting read;
    ASSERT_TRUE(read.LoadSettings(again));
    EXPECT_EQ(read.Database, "zwei.nsf");
    EXPECT_EQ(rig.files.Requests.last().defaultExt, "SET");
}

// File > Save settings where the file cannot be written is a failure, not a cancel: the box says
// why beneath its fixed text, the trace log keeps it, and an older file stays whole with nothing
// left beside it.
TEST_F(MainWindowTest, SaveSettingsThatCannotBeWrittenSaysWhyAndKeepsTheOlderFile) {
    const QByteArray older = "older settings";
    struct Case {
        const char* name;
        const char* place; ///< in a folder of its own
        std::function<bool(const QString& folder, const QString& file)> make;
        const char* reason;
        bool withoutRootRights = false;
    };
    // Writes the older file and reports success only if every byte was taken. The file is closed
    // when f goes out of scope, before the case changes anything else.
    const auto keepOlder = [&](const QString&, const QString& file) {
        QFile f(file);
        return f.open(QIODevice::WriteOnly) && f.write(older) == older.size();
    };
    const Case cases[] = {
        {"a read-only folder", "s.SET",
         [&](const QString& folder, const QString& file) {
             // The older file is written first, because with mode 0555 the folder takes no new
             // entries. An account with root rights would ignore that mode, hence the flag on this
             // case.
             return keepOlder(folder, file) && ::chmod(QFile::encodeName(folder).constData(), 0555) == 0;
         },
         "Permission denied", true},
        {"a folder in its place", "s.SET",
         [](const QString&, const QString& file) { return QDir().mkpath(file); },
         "ist ein Ordner und wird nicht durch eine Einstellungsdatei ersetzt."},
        {"a missing folder", "fehlt/s.SET", [](const QString&, const QString&) { return true; },
         "No such file or directory"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        AppRig rig;
        rig.ScriptOpen("eins.nsf", QStringLiteral("Kommunikationsbeziehungen Bearbeiter"));
        rig.Trigger("mnuFileDatabaseOpen");
        ASSERT_TRUE(rig.window->TheWorkbook());
        // Taken after the open and compared after the failed save, as a failure must leave the
        // status line alone.
        const QString status = rig.window->StatusText();
        SaveTarget target;
        ASSERT_TRUE(target.Prepare(c.place, c.make));
        const QString& folder = target.folder;
        const QString& file = target.file;
        rig.files.Answers << file;
        {
            // The optional holds the override for this block only. It is lifted at the closing
            // brace, so reopening the folder and reading the results run with the usual rights.
            std::optional<WithoutRootOverride> rights;
            if (c.withoutRootRights) rights.emplace();
            // Tests whether the folder really refuses entries here. Where it does not, the save
            // would succeed and the case would say nothing, so it is passed over.
            if (c.withoutRootRights && !WithoutRootOverride::Refuses(folder)) {
                // A printed note and continue are used because GTEST_SKIP would return from the
                // whole test and drop the remaining cases.
                std::printf("[ SKIPPED  ] %s: this machine cannot make it\n", c.name);
                target.Reopen();
                continue;
            }
            rig.window->mnuFileSaveSettings_Click();
        }
        target.Reopen();
        ASSERT_EQ(rig.prompt.Texts, QStringList{"Die Einstellungen wurden nicht gespeichert."});
        const QString why = rig.prompt.Details.value(0);
        EXPECT_TRUE(why.startsWith(file)) << why.toStdString();
        EXPECT_TRUE(why.contains(QString::fromUtf8(c.reason))) << why.toStdString();
        EXPECT_EQ(rig.prompt.Flags, QList<int>{BoxOKOnly + BoxCritical});
        EXPECT_EQ(rig.window->StatusText(), status); // not "Speichern abgebrochen": nothing was cancelled
        EXPECT_EQ(rig.LogLines(), QStringList{"LOG: settings file: save: " + why});
        // Compares the folder's content with that from before the save, so a leftover temporary
        // file or a half-written target would show.
        EXPECT_EQ(target.Entries(), target.before);
        // True only for the read-only folder, where an older file was laid down. In the other
        // cases the path is a folder or does not exist.
        if (QFileInfo(file).isFile()) {
            QFile kept(file);
            ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
            EXPECT_EQ(kept.readAll(), older);
        }
    }
}

// A sample of the failures of files read and written, each in the person's language: the fixed
// texts and the program's own reasons follow the language, the system's reasons stay as it says them.
TEST_F(MainWindowTest, FileFailuresReadInThePersonsLanguage) {
    const QString damaged = kModelData + "/settings-truncated.set";
    QTemporaryDir out;
    struct Case {
        const char* name;
        const char* language;
        std::function<QString(AppRig&)> fail; ///< what the person reads
        QStringList holds;
    };
    // Takes the whole road through the menu and joins the box's text and the detail beneath it, so
    // that one list of expected parts can cover both.
    const auto openDamaged = [&](AppRig& rig) {
        rig.files.Answers << damaged;
        rig.Trigger("mnuFileOpenWithSettings");
        return rig.prompt.Texts.value(0) + u'\n' + rig.prompt.Details.value(0);
    };
    // Goes straight to the model, with a file that fails as on a full disk. If the write went
    // through, the empty string returned here would lack the expected parts and fail the case.
    const auto saveSettings = [&](AppRig&) {
        FullDiskSaveFile file(out.filePath("voll.SET"));
        try {
            DBSetting().WriteSettingsFile(file);
        } catch (const ModelError& e) {
            return e.Message();
        }
        return QString();
    };
    const auto saveWorkbook = [&](AppRig&) {
        SheetTemplate::SheetDesign sheet;
        sheet.name = QStringLiteral("Tabelle");
        SheetTemplate design;
        design.sheets.push_back(sheet);
        const auto workbook = SheetWorkbook::Create(QStringLiteral("Mappe"), design, nullptr);
        QString error;
        // The error is injected only around this one write and set back to 0 at once; otherwise
        // every later workbook write in the process would fail as well.
        InjectXlsxCloseError(ENOSPC);
        WriteXlsx(*workbook, out.filePath("voll.xlsx"), &error);
        InjectXlsxCloseError(0);
        return error;
    };
    // The system's reason is fetched as the system words it and is expected unchanged in both
    // languages. Only the sentence around it is translated.
    const QString space = QString::fromLocal8Bit(std::strerror(ENOSPC));
    const Case cases[] = {
        {"a damaged settings file",
         "g",
         openDamaged,
         {"Die Einstellungsdatei " + damaged + " kann nicht gelesen werden.",
          damaged + " ist keine Einstellungsdatei oder ist beschädigt: "}},
        {"a damaged settings file",
         "e",
         openDamaged,
         {"The settings file " + damaged + " cannot be read.",
          damaged + " is not a settings file or is damaged: "}},
        {"a settings write that fails",
         "g",
         saveSettings,
         {"voll.SET kann nicht geschrieben werden: " + space}},
        {"a settings write that fails", "e", saveSettings, {"voll.SET cannot be written: " + space}},
        {"a workbook write that fails",
         "g",
         saveWorkbook,
         {"voll.xlsx kann nicht geschrieben werden: " + space}},
        {"a workbook write that fails", "e", saveWorkbook, {"voll.xlsx cannot be written: " + space}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.name) + " (" + c.language + ")");
        // The rig is built before the failure is provoked, because it sets the language that the
        // direct calls to the model use too.
        AppRig rig(c.language);
        const QString read = c.fail(rig);
        for (const QString& part : c.holds)
            EXPECT_TRUE(read.contains(part)) << read.toStdString() << "\nlacks " << part.toStdString();
    }
}

// A name that is no file to read, chosen in File > Open analysis file or File > Open with settings,
// named on the command line or dropped: refused at once (a FIFO would hold the window for good),
// the box saying what the name is.
TEST_F(MainWindowTest, TheOpenRoadsRefuseANameThatIsNoFileSayingWhatItIs) {
    // Keyed by the text number that each odd file carries; |1 stands for the path. A folder
    // /tmp/x.awb with number 20011 gives "/tmp/x.awb ist ein Ordner, keine Datei."
    const QMap<int, QString> says{
        {20010, "Die Datei |1 ist nicht zu finden."},
        {20011, "|1 ist ein Ordner, keine Datei."},
        {20012, "|1 ist keine gewöhnliche Datei, sondern etwa eine Pipe oder ein Gerät."},
        {20013, "|1 ist eine Verknüpfung, die im Kreis verweist."},
        {20014, "Die Datei |1 darf nicht gelesen werden: Die Berechtigung fehlt."},
    };
    for (const char* suffix : {".awb", ".SET"}) {
        OddFiles odd{QLatin1String(suffix)};
        ASSERT_TRUE(odd.Made());
        // The suffix decides the road: .awb goes through loading an analysis, .SET through opening
        // with settings. The reason is the same on both, only the fixed text above it differs.
        const bool analysis = QLatin1String(suffix) == QLatin1String(".awb");
        for (const OddFile& f : odd.Files()) {
            const QString text = QString(says.value(f.number)).replace("|1", f.path);
            {
                SCOPED_TRACE(std::string("menu, ") + f.name + suffix);
                AppRig rig;
                rig.files.Answers << f.path;
                rig.Trigger(analysis ? "mnuFileLoad" : "mnuFileOpenWithSettings");
                if (analysis) {
                    EXPECT_EQ(rig.prompt.Texts, QStringList{LoadFailedText()});
                    // From the menu the reason stands beneath a fixed text. From the command line,
                    // further down, the reason is the box's text itself and is logged under "open
                    // file".
                    EXPECT_EQ(rig.prompt.Details, QStringList{text});
                    EXPECT_EQ(rig.window->StatusText(), "Laden abgebrochen");
                } else {
                    EXPECT_EQ(rig.prompt.Texts,
                              QStringList{"Die Einstellungsdatei " + f.path + " kann nicht gelesen werden."});
                    EXPECT_EQ(rig.prompt.Details, QStringList{text});
                    EXPECT_EQ(rig.LogLines(),
                              QStringList{"LOG: settings file: load: " + ReadFailure(f.path)});
                    EXPECT_EQ(rig.window->StatusText(), "");
                }
                EXPECT_FALSE(rig.window->TheWorkbook());
            }
            {
                SCOPED_TRACE(std::string("command line, ") + f.name + suffix);
                AppRig rig;
                // A name that is no file is refused before its kind matters, so both suffixes give
                // the same box, the same log line and an untouched status here.
                rig.window->OpenFiles({f.path});
                EXPECT_EQ(rig.prompt.Texts, QStringList{text});
                EXPECT_EQ(rig.LogLines(), QStringList{"LOG: open file: " + text});
                EXPECT_EQ(rig.window->StatusText(), "");
                EXPECT_FALSE(rig.window->TheWorkbook());
            }
        }
    }
}

TEST_F(MainWindowTest, CancellingTheFirstViewOfASecondWorkflowClosesOnlyThatOne) {
    AppRig rig;
    rig.ScriptOpen("eins.nsf", QStringLiteral("Kommunikationsbeziehungen Aufgabe"));
    rig.Trigger("mnuFileDatabaseOpen");
    ASSERT_EQ(rig.Views().size(), 1);
    // The null title cancels the first view of the second open, after its workflow has been read
    // into slot 2.
    rig.ScriptOpen("zwei.nsf", QString());
    rig.Trigger("mnuFileDatabaseOpen");
    Settle();
    auto workbook = rig.window->TheWorkbook();
    ASSERT_TRUE(workbook);
    EXPECT_TRUE(workbook->SlotFilled(1));
    EXPECT_FALSE(workbook->SlotFilled(2));
    EXPECT_EQ(rig.Views().size(), 1);
    EXPECT_EQ(rig.window->ActiveWorkflow(), 1); // never the slot just freed
    // Saving afterwards shows that the workbook is still whole with slot 2 empty again.
    rig.files.Answers << Temp("remaining.awb");
    rig.Trigger("mnuFileSave");
    EXPECT_EQ(rig.window->StatusText(), "Vorgangsdaten gespeichert");
}

TEST_F(MainWindowTest, AViewThePersonClosesLeavesTheWorkbookAndCanBeOpenedAgain) {
    AppRig rig;
    rig.ScriptOpen("eins.nsf", QStringLiteral("Kommunikationsbeziehungen Bearbeiter"));
    rig.Trigger("mnuFileDatabaseOpen");
    ASSERT_EQ(rig.Views().size(), 1);
    rig.Views().first()->close();
    Settle();
    auto workbook = rig.window->TheWorkbook();
    ASSERT_TRUE(workbook);
    // Closing a view removes it from the workbook, while the workflow in slot 1 stays loaded. That
    // is what lets the menu command below open the view again without a new import.
    EXPECT_TRUE(workbook->Views(1).isEmpty());
    EXPECT_TRUE(workbook->SlotFilled(1));
    rig.Trigger("mnuViewSingleAgent");
    EXPECT_TRUE(rig.window->ViewOpened());
    ASSERT_EQ(rig.Views().size(), 1);
    EXPECT_EQ(workbook->Views(1).size(), 1);
    // The same view again comes to the front instead of a second one.
    rig.Trigger("mnuViewSingleAgent");
    EXPECT_EQ(rig.Views().size(), 1);
}

TEST_F(MainWindowTest, TheDifferenceOfTwoOpenedDatabases) {
    AppRig rig;
    rig.ScriptOpen("eins.nsf", QStringLiteral("Kommunikationsbeziehungen Bearbeiter"));
    rig.Trigger("mnuFileDatabaseOpen");
    rig.ScriptOpen("zwei.nsf", QStringLiteral("Kommunikationsbeziehungen Bearbeiter"));
    rig.Trigger("mnuFileDatabaseOpen");
    auto workbook = rig.window->TheWorkbook();
    ASSERT_TRUE(workbook && workbook->SlotFilled(2));
    // Opening a second database adds to the same workbook instead of replacing it, and this
    // switches the workbook to comparing the two workflows.
    EXPECT_EQ(workbook->Mode(), WorkbookModeTwoWorkflows);
    EXPECT_EQ(rig.Views().size(), 2);
    auto first = workbook->Difference().GetDiffDocuments(1);
    auto second = workbook->Difference().GetDiffDocuments(2);
    ASSERT_TRUE(first && second);
    // The first list is empty and the second holds 4 of the 5 documents of zwei.nsf, those
    // numbered 2 to 5. Document 1 is missing from it because it is no difference.
    EXPECT_EQ(first->Count(), 0);
    ASSERT_EQ(second->Count(), 4);
    QStringList labels;
    // The list counts from 1, so the loop includes Count() itself.
    for (int i = 1; i <= second->Count(); ++i)
        labels << QString::number(second->Item(i)->DocNumber) + " " + second->Item(i)->Title();
    EXPECT_EQ(
        labels.join('|').toStdString(),
        "2 Bestellung, B-2, 02.03.2021 09:00:00|3 Reklamation, B-3|4 Bestellung, B-4, 03.03.2021 09:00:00|"
        "5 [Typ], B-5");
    // A document taken out of the selection leaves the difference list.
    Workflow::DocList keep;
    // Keeps documents 1, 2 and 4. The difference was 2, 3, 4 and 5, so 2 and 4 remain and the
    // count below is 2. Each entry is keyed by its number as text.
    for (int16_t d : {int16_t(1), int16_t(2), int16_t(4)}) {
        auto id = std::make_shared<DocIdentifier>();
        id->DocNumber = d;
        keep.Add(id, QString::number(d));
    }
    workbook->TheWorkflow(2)->SetSelectedDocs(&keep);
    EXPECT_EQ(workbook->Difference().GetDiffDocuments(2)->Count(), 2);
    SavePicture(*rig.window, QStringLiteral("main-two-workflows-g"));
}

TEST_F(MainWindowTest, QuitAsksOnceAndNoKeepsEverything) {
    struct Case {
        const char* name;
        bool fromMenu;
        int answer;
    };
    const Case cases[] = {{"exit, no", true, AnswerNo},
                          {"exit, yes", true, AnswerYes},
                          {"close box, no", false, AnswerNo},
                          {"close box, yes", false, AnswerYes}};
    for (const Case& c : cases) {
        AppRig rig("e");
        rig.ScriptOpen("eins.nsf", QStringLiteral("Interaction of Agents"));
        rig.Trigger("mnuFileDatabaseOpen");
        ASSERT_EQ(rig.Views().size(), 1) << c.name;
        // The answer is set after the open, just before the one question it is meant for.
        rig.prompt.Answers = {c.answer};
        if (c.fromMenu)
            rig.Trigger("mnuExit");
        else
            rig.window->close();
        Settle();
        // Compared as a whole list, so a second question would fail the test, also on the menu's
        // road, where the exit command goes on to close the window.
        EXPECT_EQ(rig.prompt.Texts, QStringList{"Quit Kelvo Analyzer?"}) << c.name;
        EXPECT_EQ(rig.prompt.Flags.value(0), BoxYesNo + BoxQuestion) << c.name;
        const bool quit = c.answer == AnswerYes;
        EXPECT_EQ(rig.window->isVisible(), !quit) << c.name;
        // "No" must leave the window, the analysis and its view as they were; "yes" must take away
        // all three.
        EXPECT_EQ(bool(rig.window->TheWorkbook()), !quit) << c.name;
        EXPECT_EQ(rig.Views().size(), quit ? 0 : 1) << c.name;
    }
}

TEST_F(MainWindowTest, HelpAboutAndSettingsReachTheirWindows) {
    AppRig rig;
    rig.Trigger("mnuOnlineHelp");
    rig.Trigger("mnuAbout");
    rig.Trigger("mnuAbout");
    rig.Trigger("mnuExtrasOptions");
    EXPECT_EQ(rig.help.Shown, 1);
    EXPECT_EQ(rig.aboutShown, 2);
    EXPECT_EQ(rig.dialogs.SettingsShown, 1);
    EXPECT_FALSE(rig.dialogs.SettingsGiven); // no analysis: no settings handed over

    rig.ScriptOpen("eins.nsf", QStringLiteral("Kommunikationsbeziehungen Aufgabe"));
    rig.Trigger("mnuFileDatabaseOpen");
    rig.Trigger("mnuExtrasOptions");
    ASSERT_TRUE(rig.dialogs.SettingsGiven);
    // Compares pointers: the editor must receive the workflow's own settings object, so that
    // changes made in it reach the open workflow.
    EXPECT_EQ(rig.dialogs.SettingsGiven, rig.window->TheWorkbook()->TheWorkflow(1)->TheSettings());
}

TEST_F(MainWindowTest, TheFirstViewChoiceOffersTheViewsOfTheWorkflowsFields) {
    struct Case {
        const char* language;
        bool agents, tasks;
        QStringList offered;
        QStringList enabled;
    };
    const Case cases[] = {
        {"g",
         true,
         false,
         {"Bearbeitungsschritte Bearbeiter", "Kommunikationsbeziehungen Bearbeiter",
          "Ein Bearbeiter im Mittelpunkt"},
         {"mnuViewWorkstepAgent", "mnuViewSingleAgent", "mnuViewOneAgent"}},
        {"e",
         false,
         true,
         {"Sequence of Tasks", "Interaction of Tasks", "One Task in Center"},
         {"mnuViewWorkstepTask", "mnuViewSingleTask", "mnuViewOneTask"}},
    };
    for (const Case& c : cases) {
        AppRig rig(c.language);
        // The title at index 1 of the expected offer is chosen as the first view, so it must be
        // among those offered and then appear in the child's window title.
        rig.ScriptOpen("eins.nsf", c.offered.value(1));
        FieldChoice& f = *rig.dialogs.Fields.first();
        // Clearing a field in the queued answer imports the workflow without it. With agents only,
        // 3 of the 9 views remain; the three that combine agent and task need both fields and drop
        // out in either case.
        if (!c.agents) f.AgentField.clear();
        if (!c.tasks) f.TaskField.clear();
        rig.Trigger("mnuFileDatabaseOpen");
        ASSERT_EQ(rig.dialogs.OfferedTitles.size(), 1) << c.language;
        EXPECT_EQ(rig.dialogs.OfferedTitles.first(), c.offered) << c.language;
        ASSERT_EQ(rig.Views().size(), 1) << c.language;
        EXPECT_TRUE(rig.Views().first()->windowTitle().endsWith(c.offered.value(1) + "(1)"));
        // Goes through all nine view items, so the items that must be disabled are checked as
        // strictly as the enabled ones.
        for (const char* name : {"mnuViewWorkstepAgent", "mnuViewWorkstepTask", "mnuViewWorkstepAgentTask",
                                 "mnuViewSingleAgent", "mnuViewSingleTask", "mnuViewSingleAgentTask",
                                 "mnuViewOneAgent", "mnuViewOneTask", "mnuViewOneAgentTask"})
            EXPECT_EQ(rig.Enabled(name), c.enabled.contains(QLatin1String(name)))
                << c.language << " " << name;
    }
}

TEST_F(MainWindowTest, ADatabaseTheLibraryCannotOpenAsksRetryOrCancel) {
    AppRig rig;
    // Library boxes go to the rig's prompt from here on. The route is removed at the end of the
    // test, before that prompt is destroyed with the rig.
    RouteLibraryMessages(&rig.prompt);
    rig.dialogs.Databases << QStringLiteral("fehlt.nsf");
    // Cancel ends the open after one box. Retry would make the library try the missing database
    // again and ask once more.
    rig.prompt.Answers = {AnswerCancel};
    rig.Trigger("mnuFileDatabaseOpen");
    ASSERT_EQ(rig.prompt.Texts.size(), 1);
    EXPECT_FALSE(rig.prompt.Texts.first().isEmpty());
    EXPECT_EQ(rig.prompt.Flags.first(), BoxRetryCancel + BoxExclamation);
    EXPECT_EQ(rig.window->StatusText(), "Öffnen abgebrochen");
    EXPECT_FALSE(rig.window->TheWorkbook());

    // The library's own boxes reach the program's prompt with their buttons and answer.
    rig.prompt.Answers = {AnswerRetry};
    // Calls the library's box directly to check both directions of the translation: its button and
    // icon flags become the prompt's flags, and the prompt's retry answer becomes PUI_ID_RETRY.
    EXPECT_EQ(pui_message_box("Netz weg", "brellin32",
                              PUI_BUTTONS_RETRY_CANCEL | PUI_ICON_WARNING | PUI_FOREGROUND),
              PUI_ID_RETRY);
    EXPECT_EQ(rig.prompt.Texts.last(), "Netz weg");
    EXPECT_EQ(rig.prompt.Flags.last(), BoxRetryCancel + BoxExclamation);
    RouteLibraryMessages(nullptr);
}

TEST_F(MainWindowTest, TheProgramsOwnWindowsInBothLanguages) {
    for (const char* language : {"g", "e"}) {
        AppRig rig(language);
        const bool english = language[0] == 'e';
        // The help in the program's language.
        HelpWindow help;
        // A real help window, unlike the counting double that the rig gives to its program. It
        // must find its contents page in the language the rig has set.
        ASSERT_TRUE(help.ShowContents());
        EXPECT_FALSE(help.Window()->windowTitle().isEmpty());
        help.Window()->resize(640, 480);
        SavePicture(*help.Window(), QStringLiteral("help-") + language);
        // The About box's texts and the progress window of an import.
        WelcomeForm about(rig.window);
        about.Load(rig.prompt, rig.window);
        EXPECT_EQ(about.findChild<QLabel*>("Label2")->text(), "Analyzer");
        EXPECT_EQ(about.findChild<QLabel*>("Label3")->text(), "Version: 1.1");
        about.show();
        SavePicture(about, QStringLiteral("about-") + language);
        auto progress = TheMainWindow->NewProgressWindow();
        progress->Show();
        // The progress object hands out no widget, so its window is found among the visible
        // top-level widgets by the label that shows the count.
        QWidget* counting = nullptr;
        for (QWidget* w : QApplication::topLevelWidgets())
            if (w->isVisible() && w->findChild<QLabel*>("lblNumNotes")) counting = w;
        ASSERT_TRUE(counting);
        EXPECT_EQ(counting->findChild<QLabel*>("lblNumNotes")->text(), "0");
        // The new number is read only after Repaint(), which brings the window up to date while an
        // import keeps the event loop busy.
        progress->SetDocuments(1234);
        progress->Repaint();
        QWidget* form = nullptr;
        for (QWidget* w : QApplication::topLevelWidgets())
            if (w->isVisible() &&
                w->windowTitle() == (english ? "Loading Workflow Information" : "Vorgangsdaten laden"))
                form = w;
        ASSERT_TRUE(form) << language;
        EXPECT_EQ(form->findChild<QLabel*>("lblNumNotes")->text(), "1234");
        EXPECT_EQ(form->findChild<QLabel*>("lblLabel")->text(),
                  english ? "Processed Workflows" : "gelesene Vorgänge");
        SavePicture(*form, QStringLiteral("progress-") + language);
        progress->Unload();
        EXPECT_FALSE(form->isVisible());
    }
}

TEST_F(MainWindowTest, TheProgramStartsShowsItsWindowAndEndsWithTheTraceLogLast) {
    SetLanguage("e");
    QBuffer trace;
    trace.open(QIODevice::WriteOnly);
    {
        // A program with its own default parts, not the doubles of a rig. The block ends it, so
        // the checks below see the globals cleared and the closing lines in the trace.
        Program program;
        program.Start(TestStartOptions(trace));
        EXPECT_TRUE(program.Window().isVisible());
        EXPECT_EQ(program.Window().Caption("mnuFile"), "File");
        ASSERT_TRUE(TheMainWindow);
        EXPECT_TRUE(TheNotesAccess && TheXLAccess && TheApplicationInfo && TheDebug);
    }
    EXPECT_FALSE(TheMainWindow || TheNotesAccess || TheXLAccess || TheApplicationInfo || TheDebug);
    const QStringList lines =
        QString::fromUtf8(trace.data()).split(QStringLiteral("\r\n"), Qt::SkipEmptyParts);
    // The order of the end is fixed: first the main window, then the Notes access, the sheet
    // access and last the application information. The last occurrence of each line is taken, as
    // an object may end more than once in a run.
    const qsizetype end = lines.indexOf("T mdiMainForm");
    ASSERT_GE(end, 0);
    EXPECT_LT(end, lines.lastIndexOf("T NotesAccess"));
    EXPECT_LT(lines.lastIndexOf("T NotesAccess"), lines.lastIndexOf("T XLAccess"));
    EXPECT_LT(lines.lastIndexOf("T XLAccess"), lines.lastIndexOf("T ApplicationInfo"));
    // Set back by hand, because no rig does it in this test.
    SetLanguage("g");
}

// A file named on the command line or dropped on the window takes the menu command's road: the same
// status, the same failure box; what the window cannot open is refused with a box naming the file.
TEST_F(MainWindowTest, FilesFromTheCommandLineOrADropOpenAsTheMenuCommandsDo) {
    DBSetting settings;
    settings.Database = "zwei.nsf";
    settings.View = "faelle";
    settings.AgentField = "Bearbeiter";
    settings.TaskField = "Aufgabe";
    settings.AgentFilter = NamePartAll;
    settings.FieldMissing = 0;
    for (const char* name : {"zwei.SET", "zwei.set"})
        ASSERT_TRUE(settings.SaveSettingsAs(Temp(name)));
    const QString golden = kModelData + "/awb-golden.awb";
    // QFile::copy refuses to overwrite, so a copy left by an earlier test in the same folder is
    // accepted as well.
    ASSERT_TRUE(QFile::copy(golden, Temp("golden.AWB")) || QFile::exists(Temp("golden.AWB")));
    {
        QFile note(Temp("notiz.txt"));
        ASSERT_TRUE(note.open(QIODevice::WriteOnly));
        note.write("kein Workflow");
    }
    // A documents value of -1 means that an analysis is opened but its number of documents is not
    // checked; 0 means that nothing opens, and a positive number must match exactly.
    struct Case {
        const char* name;
        QString file;
        const char* status;
        int documents; ///< of the opened workflow; 0: nothing opened
        QString box;   ///< "" none
        QString trace; ///< the LOG line; "" none
        QString detail = {}; ///< beneath the box's text; "" none
    };
    const QString missing = Temp("fehlt.awb");
    const QString note = Temp("notiz.txt");
    const QString damaged = kModelData + "/settings-truncated.set";
    const Case cases[] = {
        {"settings, upper case", Temp("zwei.SET"), "Vorgangsdaten geöffnet", 5, {}, {}},
        {"settings, lower case", Temp("zwei.set"), "Vorgangsdaten geöffnet", 5, {}, {}},
        {"analysis, upper case", Temp("golden.AWB"), "Vorgangsdaten geladen", -1, {}, {}},
        {"analysis, damaged",
         kModelData + "/awb-truncated.awb",
         "Laden abgebrochen",
         0,
         LoadFailedText(),
         {}},
        {"missing", missing, "", 0, "Die Datei " + missing + " ist nicht zu finden.",
         "LOG: open file: Die Datei " + missing + " ist nicht zu finden."},
        {"not ours", note, "", 0,
         "Kelvo Analyzer öffnet Auswertungen (*.AWB) und Einstellungsdateien (*.SET), nicht " + note + ".",
         "LOG: open file: Kelvo Analyzer öffnet Auswertungen (*.AWB) und Einstellungsdateien (*.SET), "
         "nicht " +
             note + "."},
        {"settings unreadable", damaged, "", 0,
         "Die Einstellungsdatei " + damaged + " kann nicht gelesen werden.",
         "LOG: settings file: load: " + ReadFailure(damaged), ReadFailure(damaged)},
    };
    for (const Case& c : cases) {
        for (const bool dropped : {false, true}) {
            AppRig rig;
            // Queued for every case but used only where a file opens; the refused ones never come
            // to the choice of a view.
            rig.dialogs.ViewTitles << QStringLiteral("Kommunikationsbeziehungen Bearbeiter");
            const std::string name = std::string(c.name) + (dropped ? " (dropped)" : "");
            if (dropped) {
                QMimeData data;
                data.setUrls({QUrl::fromLocalFile(c.file)});
                QDragEnterEvent enter(QPoint(20, 40), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
                QApplication::sendEvent(rig.window, &enter);
                // The drag is judged by the kind of file named, not by whether it can be read. The
                // missing and the damaged file are accepted here and fail later with their box,
                // while the note is refused and no drop follows.
                const bool ours = c.file != note;
                EXPECT_EQ(enter.isAccepted(), ours) << name;
                if (!ours) continue;
                QDropEvent drop(QPointF(20, 40), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
                QApplication::sendEvent(rig.window, &drop);
                EXPECT_TRUE(rig.prompt.Texts.isEmpty()) << name << ": nothing is asked inside the drop";
                // Opening starts only after the drop event has returned. Settle() lets it run, and
                // from here on both roads are held to the same results.
                Settle();
            } else {
                rig.window->OpenFiles({c.file});
            }
            EXPECT_EQ(rig.window->StatusText().toStdString(), c.status) << name;
            auto workbook = rig.window->TheWorkbook();
            EXPECT_EQ(bool(workbook), c.documents != 0) << name;
            if (workbook && c.documents > 0) {
                EXPECT_EQ(workbook->TheWorkflow(1)->NumOfDocs(), c.documents) << name;
            }
            EXPECT_EQ(rig.Views().size(), c.documents != 0 ? 1 : 0) << name;
            EXPECT_EQ(rig.prompt.Texts, c.box.isEmpty() ? QStringList() : QStringList{c.box}) << name;
            if (!c.detail.isEmpty()) {
                EXPECT_EQ(rig.prompt.Details, QStringList{c.detail}) << name;
            }
            // Only the lines of these two kinds are compared. The damaged analysis may log others,
            // which this test does not judge.
            EXPECT_EQ(rig.LogLines().filter(QRegularExpression("^LOG: (open file|settings file)")),
                      c.trace.isEmpty() ? QStringList() : QStringList{c.trace})
                << name;
        }
    }
    // Only settings and analysis files are taken; one other file refuses the whole drop.
    AppRig rig;
    QMimeData mixed;
    mixed.setUrls({QUrl::fromLocalFile(Temp("zwei.set")), QUrl::fromLocalFile(note)});
    QDragEnterEvent enter(QPoint(20, 40), Qt::CopyAction, &mixed, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(rig.window, &enter);
    EXPECT_FALSE(enter.isAccepted());
    QMimeData text;
    // The path is offered as plain text and not as a file URL. It names a file the program could
    // open, but a dragged text must be refused all the same.
    text.setText(Temp("zwei.set"));
    QDragEnterEvent plain(QPoint(20, 40), Qt::CopyAction, &text, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(rig.window, &plain);
    EXPECT_FALSE(plain.isAccepted());
}

// F1 anywhere shows the page of the window in front: the main window, its active view, a dialog.
TEST_F(MainWindowTest, F1ShowsTheHelpPageOfTheWindowInFront) {
    AppRig rig;
    // Sends the key straight to the given widget, so neither the focus nor an active window is
    // needed offscreen. sendEvent returns after the key has been handled.
    auto press = [](QWidget* target, Qt::KeyboardModifiers modifiers) {
        QKeyEvent key(QEvent::KeyPress, Qt::Key_F1, modifiers);
        QApplication::sendEvent(target, &key);
    };
    press(rig.window->MdiArea(), Qt::NoModifier);
    press(rig.window->menuBar(), Qt::NoModifier);
    press(rig.window->findChild<QMenu*>("mnuFile"), Qt::NoModifier); // an open menu: its window
    QDialog dialog(rig.window);
    // The help page is looked up by the object name of the window around the pressed widget. The
    // name on the dialog is therefore enough, and the line edit inside needs none.
    dialog.setObjectName("frmGetViewTitle");
    auto* edit = new QLineEdit(&dialog);
    dialog.show();
    press(edit, Qt::NoModifier);
    press(edit, Qt::ShiftModifier); // not F1 alone: left to the widget
    dialog.hide();
    // It has the main window as parent but is a window itself, so the search for a page stops at
    // it. Its name is not known, which leads to index.html and not to the main window's page.
    QWidget helpWindow(rig.window, Qt::Window); // a window of its own speaks for itself only
    auto* page = new QLineEdit(&helpWindow);
    press(page, Qt::NoModifier);
    rig.ScriptOpen("eins.nsf", QStringLiteral("Kommunikationsbeziehungen Bearbeiter"));
    rig.Trigger("mnuFileDatabaseOpen");
    ASSERT_EQ(rig.Views().size(), 1);
    QMdiSubWindow* view = rig.Views().first();
    view->widget()->setObjectName("frmView"); // the stand-in stands for a graph view
    press(view->widget(), Qt::NoModifier);
    press(rig.window->MdiArea(), Qt::NoModifier); // the frame with an active view: the view's page
    // Eight keys give seven pages, as the one with Shift is missing. The two presses on the MDI
    // area differ: without a view it gives the main window's page, with an active view that view's
    // page.
    EXPECT_EQ(rig.help.Pages,
              QStringList({"main-window.html", "main-window.html", "main-window.html",
                           "dialogs.html#view-title", "index.html", "graph-view.html", "graph-view.html"}));
    EXPECT_EQ(rig.help.Shown, 0);
}

TEST_F(MainWindowTest, MenusHaveMnemonicsOnceAMenuAndTheUsualShortcuts) {
    for (const char* language : {"g", "e"}) {
        AppRig rig(language);
        QList<QList<QAction*>> menus;
        // The bar itself is treated as the first menu, because its titles share their letters just
        // as the items of one menu do.
        menus.append(rig.window->menuBar()->actions());
        for (QAction* title : rig.window->menuBar()->actions())
            if (title->menu()) menus.append(title->menu()->actions());
        ASSERT_EQ(menus.size(), 6) << language; // the bar, File, View, Extras, Debug, Help
        for (const QList<QAction*>& menu : menus) {
            QSet<QChar> seen;
            for (QAction* a : menu) {
                // Hidden entries such as the Extras and Debug titles cannot be reached by a
                // letter, so they may lack one or repeat one.
                if (a->isSeparator() || !a->isVisible()) continue;
                const QChar key = MnemonicOf(a->text());
                EXPECT_FALSE(key.isNull()) << language << " " << a->text().toStdString();
                // Letters must differ only within one menu. The set is made anew for each, so File
                // and Help may use the same letter.
                EXPECT_FALSE(seen.contains(key)) << language << " " << a->text().toStdString() << " repeats "
                                                 << QString(key).toStdString();
                seen.insert(key);
            }
        }
        // The letters people look for first.
        const QString expected = language[0] == 'e' ? "&File|&View|&Help|&Open...|E&xit"
                                                    : "&Datei|&Ansicht|&Hilfe|&Öffnen...|&Beenden";
        QStringList shown;
        for (const char* name : {"mnuFile", "mnuView", "mnuHelp", "mnuFileDatabaseOpen", "mnuExit"})
            shown << rig.window->Action(name)->text();
        EXPECT_EQ(shown.join('|'), expected);
        // The view items still carry their plain captions as titles.
        EXPECT_EQ(rig.Caption("mnuViewSingleAgent"),
                  language[0] == 'e' ? "Interaction of Agents" : "Kommunikationsbeziehungen Bearbeiter");

        // The standard keys are compared by their meaning, since Qt resolves Open, Save and Close
        // to the platform's own keys. Quit is compared with Ctrl+Q itself.
        EXPECT_EQ(rig.window->Action("mnuFileDatabaseOpen")->shortcut(), QKeySequence(QKeySequence::Open));
        EXPECT_EQ(rig.window->Action("mnuFileSave")->shortcut(), QKeySequence(QKeySequence::Save));
        EXPECT_EQ(rig.window->Action("mnuFileDatabaseClose")->shortcut(), QKeySequence(QKeySequence::Close));
        EXPECT_EQ(rig.window->Action("mnuExit")->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_Q));
        // Quit is the window's own too: it stays reachable while a view's menus stand in the bar.
        EXPECT_TRUE(rig.window->actions().contains(rig.window->Action("mnuExit")));
    }
}

// Qt's own boxes and file dialogs speak German with the program; English is Qt's own.
TEST(QtTexts, BoxesAndFileDialogsSpeakTheProgramsLanguage) {
    const QString folder = QLibraryInfo::path(QLibraryInfo::TranslationsPath);
    {
        auto english = Program::QtTranslations(LanguageOffsetEnglish);
        // Null means that no translation is installed, which is right for English because Qt's
        // built-in texts are English.
        EXPECT_FALSE(english);
        QMessageBox box(QMessageBox::Question, "", "", QMessageBox::Yes | QMessageBox::No);
        EXPECT_EQ(box.button(QMessageBox::Yes)->text(), "&Yes");
    }
    auto german = Program::QtTranslations(0);
    // Null is allowed only where the translation file is absent; the test is then skipped. If the
    // file is there but was not loaded, the assertion fails first.
    if (!german) {
        ASSERT_FALSE(QFile::exists(folder + "/qtbase_de.qm")) << "qtbase_de.qm is there but was not loaded";
        GTEST_SKIP() << "Qt's German translations are not installed in " << folder.toStdString()
                     << " (Debian: qt6-translations-l10n)";
    }
    QMessageBox box(QMessageBox::Question, "", "", QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel);
    EXPECT_EQ(box.button(QMessageBox::Yes)->text(), "&Ja");
    EXPECT_EQ(box.button(QMessageBox::No)->text(), "&Nein");
    EXPECT_EQ(box.button(QMessageBox::Cancel)->text(), "Abbrechen");
    QFileDialog files;
    // Only Qt's own dialog has a button box among its children; a native one would leave nothing
    // to find here.
    files.setOption(QFileDialog::DontUseNativeDialog);
    files.setAcceptMode(QFileDialog::AcceptSave);
    auto* buttons = files.findChild<QDialogButtonBox*>();
    ASSERT_TRUE(buttons);
    EXPECT_EQ(buttons->button(QDialogButtonBox::Cancel)->text(), "Abbrechen");
    // The mnemonic mark is taken out before comparing, so only the word itself has to match.
    EXPECT_EQ(buttons->button(QDialogButtonBox::Save)->text().remove('&'), "Speichern");
    // The returned object keeps the translation installed for as long as it lives. Releasing it
    // must bring English back for boxes made afterwards.
    german.reset(); // and Qt speaks English again
    QMessageBox after(QMessageBox::Question, "", "", QMessageBox::Yes);
    EXPECT_EQ(after.button(QMessageBox::Yes)->text(), "&Yes");
}

// The choice of the first view shows every title whole and every row at once, in both languages.
TEST_F(MainWindowTest, TheFirstViewChoiceShowsTheLongestTitleUncut) {
    for (const char* language : {"g", "e"}) {
        AppRig rig(language);
        QStringList offered;
        for (const char* item : {"mnuViewWorkstepAgent", "mnuViewWorkstepTask", "mnuViewWorkstepAgentTask",
                                 "mnuViewSingleAgent", "mnuViewSingleTask", "mnuViewSingleAgentTask",
                                 "mnuViewOneAgent", "mnuViewOneTask", "mnuViewOneAgentTask"})
            offered << rig.Caption(item);
        ViewTitleDialog dialog(rig.window, rig.prompt);
        dialog.Load();
        dialog.SetAvailableViews(offered);
        dialog.show();
        // The list's geometry is final only after the pending layout and show events have been
        // handled, so measuring waits for them.
        QApplication::processEvents();
        auto* list = dialog.findChild<QListWidget*>("lboView");
        ASSERT_TRUE(list);
        ASSERT_EQ(list->count(), 9);
        EXPECT_FALSE(list->horizontalScrollBar()->isVisible()) << language;
        for (int i = 0; i < list->count(); ++i) {
            const QRect row = list->visualItemRect(list->item(i));
            const int text = list->fontMetrics().horizontalAdvance(list->item(i)->text());
            // The text's width is measured in the list's own font and added to the left edge of
            // its row. With a row starting at 0 and a text of 250 pixels, a viewport 250 wide just
            // passes and 249 fails.
            EXPECT_LE(row.left() + text, list->viewport()->width()) << language << " " << i << " is cut";
            EXPECT_LE(row.bottom(), list->viewport()->height()) << language << " " << i << " is hidden";
        }
        // expandedTo takes the larger value in each direction. If the dialog fits, the screen's
        // size comes back unchanged; on 1920 x 1080 a dialog 2000 wide would give 2000 x 1080 and
        // fail.
        EXPECT_TRUE(dialog.screen()->availableGeometry().size().expandedTo(dialog.size()) ==
                    dialog.screen()->availableGeometry().size());
        SavePicture(dialog, QStringLiteral("view-title-") + language);
    }
}

// The first start fills 80 % of the screen's free area, centred; later starts come back where the
// person left the window.
TEST_F(MainWindowTest, TheWindowFitsTheScreenAtFirstAndComesBackWhereItWasLeft) {
    {
        QSettings store(QSettings::IniFormat, QSettings::UserScope, "KelvoAnalyzer", "KelvoAnalyzer");
        // Removes the stored place, so the first rig really behaves like a first start, whatever
        // earlier tests have left behind.
        store.remove("MainWindow");
    }
    {
        AppRig rig;
        // The rig has already resized and shown the window. It is hidden and its geometry restored
        // again, so that the program's own placement is measured and not the rig's 900 x 600.
        rig.window->hide();
        rig.window->RestoreWindowGeometry();
        const QRect free = rig.window->screen()->availableGeometry();
        const QRect frame = rig.window->frameGeometry();
        // The frame's border, which the window system adds, may come on top.
        EXPECT_NEAR(frame.width(), free.width() * 4 / 5, 8);
        EXPECT_NEAR(frame.height(), free.height() * 4 / 5, 8);
        EXPECT_NEAR(frame.center().x(), free.center().x(), 2);
        EXPECT_NEAR(frame.center().y(), free.center().y(), 2);
        EXPECT_TRUE(free.contains(frame));
        rig.window->show();
        rig.window->setGeometry(40, 50, 610, 430);
        rig.prompt.Answers = {AnswerYes};
        rig.Trigger("mnuExit"); // the person quits: the place is kept
    }
    // Made after the first program has ended, so the place can only come from the stored settings.
    // It must match exactly, unlike the computed first placement.
    AppRig again;
    again.window->hide();
    again.window->RestoreWindowGeometry();
    again.window->show();
    EXPECT_EQ(again.window->geometry(), QRect(40, 50, 610, 430));
}

// A sheet of every icon, one group a row, for the eye; every icon is there at 32 px.
TEST(Icons, EveryGroupIsDrawnAtThirtyTwoPixels) {
    const std::pair<int, int> groups[] = {{3001, 24}, {3201, 24}, {3101, 24},
                                          {3301, 24}, {3401, 30}, {3501, 30}};
    // Each icon takes a cell of 34 pixels, 32 and a gap of 2, after a margin of 4. The widest
    // group has 30 icons, so the sheet is 30 * 34 + 4 = 1024 wide; six groups and one row of
    // single icons make it 7 * 34 + 4 = 242 high.
    QPixmap sheet(30 * 34 + 4, 7 * 34 + 4);
    sheet.fill(Qt::white);
    QPainter p(&sheet);
    int row = 0;
    for (const auto& [base, count] : groups) {
        for (int i = 0; i < count; ++i) {
            // The icons of a group have consecutive numbers from its base, so the first group runs
            // from 3001 to 3024. The size is asserted before drawing because a missing icon would
            // otherwise only leave an empty cell.
            const QPixmap icon = ResIcon(base + i);
            ASSERT_EQ(icon.size(), QSize(32, 32)) << base + i;
            p.drawPixmap(4 + i * 34, 4 + row * 34, icon);
        }
        ++row;
    }
    int column = 0;
    // These belong to no group and go into the seventh row; row is already 6 after the loop. Their
    // sizes are not checked.
    for (int id : {1, 3600, 3601})
        p.drawPixmap(4 + 34 * column++, 4 + row * 34, ResIcon(id));
    // The painter is ended before the pixmap is saved, so that all drawing has reached it.
    p.end();
    QDir().mkpath(QStringLiteral(PICTURE_DIR));
    sheet.save(QStringLiteral(PICTURE_DIR "/icons.png"));
}

// Start-up, the file commands, the quit question and the program's own windows ask for their texts;
// every id asked for exists in both languages (ctest runs each test in a process of its own, so
// this one walks the roads itself).
TEST_F(MainWindowTest, EveryTextAskedForExistsInBothLanguages) {
    {
        AppRig rig("e");
        rig.ScriptOpen("eins.nsf", QStringLiteral("Interaction of Agents"));
        rig.Trigger("mnuFileDatabaseOpen");
        rig.files.Answers << Temp("texts.awb");
        rig.Trigger("mnuFileSave");
        rig.Trigger("mnuFileDatabaseClose");
        rig.files.Answers << kModelData + "/awb-truncated.awb";
        rig.Trigger("mnuFileLoad");
        // No answer is left in the queue, so this open is cancelled. It still asks for the texts
        // of its file dialog and of the cancelled status.
        rig.Trigger("mnuFileOpenWithSettings");
        rig.Trigger("mnuExit");
        WelcomeForm about;
        about.Load(rig.prompt);
        // The progress window is made and dropped at once; making it is enough to have its texts
        // asked for.
        TheMainWindow->NewProgressWindow();
    }
    // The set holds the numbers without the language offset, although the rig runs in English.
    // That is why the loop below can look for each number both as it stands and with the offset
    // added.
    const QSet<int> asked = RequestedTextIds();
    // Guards the check below against proving nothing: if one of the roads above were no longer
    // walked, its texts would be missing here.
    for (int id : {1250, 1801, 1825, 2100, 2101, 4001, 4002, 4004, 4006, 4007, 4008, 4009, 4010, 4011, 5005,
                   7000, 7004})
        EXPECT_TRUE(asked.contains(id)) << id;
    for (int id : asked) {
        EXPECT_TRUE(ProgramTextTable().Contains(id)) << id;
        EXPECT_TRUE(ProgramTextTable().Contains(id + LanguageOffsetEnglish)) << id;
    }
}
} // namespace
