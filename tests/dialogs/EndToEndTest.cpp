// File > Open database in the program on the real dialogs: the sample's purchase requests opened
// through every dialog, and the failures the person is told about.
#include "DialogRig.h"
#include "Doubles.h"
#include "ModalDriver.h"
#include "TestProgram.h"

#include "StandIns.h"
#include "app/MainForm.h"
#include "dialogs/DatabaseDialog.h"
#include "dialogs/FieldKeyDialog.h"
#include "dialogs/FilterDialog.h"
#include "dialogs/ProgramDialogs.h"
#include "dialogs/ViewDialog.h"
#include "dialogs/ViewTitleDialog.h"
#include "windows/QtPrompt.h"

#include "model/ApplicationInfo.h"
#include "model/DBSetting.h"
#include "model/MyDebug.h"
#include "model/NotesAccess.h"

#include <QAction>
#include <QApplication>
#include <QBuffer>
#include <QLineEdit>
#include <QListWidget>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPointer>
#include <QTabBar>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QTreeWidget>
#include <gtest/gtest.h>

namespace {
/// The program's main window on the real dialogs, with scripted boxes and file dialogs.
struct ProgramRig {
    // The language is set before the program is built, and the trace buffer is opened for writing
    // before Load receives it through the start options.
    explicit ProgramRig(const char* language = "g") {
        SetLanguage(language);
        trace.open(QIODevice::WriteOnly);
        // The program's own dialogs over the scripted boxes and file dialogs.
        ProgramParts parts = TestProgramParts(prompt, files, nullptr, import, &tools);
        // About does nothing here, so no box comes up outside the scripted ones.
        parts.about = [](QWidget&) {};
        parts.makeViews = StandInViews;
        parts.libraryBoxes = true;
        // The parts are moved into the program and must not be used after this; the window is
        // borrowed from the program and ends with it.
        program = std::make_unique<Program>(std::move(parts));
        window = &program->Window();
        program->Load(TestStartOptions(trace));
        window->resize(900, 600);
        window->show();
    }
    // The program goes first, while the prompt, the file dialogs, the tools, the trace and the
    // driver still exist. Only then does the language return to "g", so a test that chose another
    // one doesn't pass it on to the next.
    ~ProgramRig() {
        program.reset();
        SetLanguage("g");
    }
    // The program is built with the address of this rig's tools, so a rig must stay where it was
    // made. Declaring the copy deleted also rules out a move.
    ProgramRig(const ProgramRig&) = delete;
    ProgramRig& operator=(const ProgramRig&) = delete;

    // The tests read the result right after this call, so the whole open, with its modal dialogs,
    // has to be over when trigger() returns. The driver answers those dialogs meanwhile.
    void Trigger(const char* name) { window->Action(QString::fromLatin1(name))->trigger(); }
    // Hidden subwindows are left out, because the window may hold some that the person doesn't
    // see.
    QList<QMdiSubWindow*> Views() const {
        QList<QMdiSubWindow*> shown;
        for (QMdiSubWindow* w : window->MdiArea()->subWindowList())
            if (w->isVisible()) shown.append(w);
        return shown;
    }

    QBuffer trace;
    // Declared before the tools, which are initialised from it: members are built in the order of
    // their declaration.
    Log log = std::make_shared<QStringList>();
    ScriptedPrompt prompt;
    ScriptedFileDialogs files;
    NotesImport import;
    FakeToolWindows tools{log};
    std::unique_ptr<Program> program;
    // Not owned; it points into the program and dangles once that is reset.
    MainForm* window = nullptr;
    ModalDriver driver;
};

// Rows of a list by their text.
int RowOf(QListWidget& list, const QString& text) {
    // The first row with the text wins. A missing text marks the test as failed but doesn't stop
    // it: the caller goes on with row 0.
    for (int i = 0; i < list.count(); ++i)
        if (list.item(i)->text() == text) return i;
    ADD_FAILURE() << "no row " << text.toStdString();
    return 0;
}

// The list is looked up anew on each call and the row found by its text, so two calls in a row
// work although the first one changes the list's content.
void OpenRow(QDialog& dialog, const QString& text) {
    auto& list = Child<QListWidget>(dialog, "lboDatabaseNames");
    ClickRow(list, RowOf(list, text));
    Click(dialog, "cmdOpen");
}

// The sample's field of each tab, in the tabs' order.
const char* const kSampleFields[] = {"Bearbeiter", "Aufgabe",   "Typ",    "Auftrag",
                                     "Erstellt",   "Geaendert", "Nummer", "Vorgaenger"};

// The open stopped at the retry box of the library's error, answered Cancel.
void ExpectRetryBoxAndNothingOpen(ProgramRig& rig) {
    // No further dialog may follow the database dialog once the open has failed.
    EXPECT_EQ(rig.driver.Seen, QStringList({"DatabaseDialog"}));
    // The ASSERT guards the index 0 used below. It leaves only this helper, not the test that
    // called it.
    ASSERT_EQ(rig.prompt.Texts.size(), 1);
    EXPECT_FALSE(rig.prompt.Texts[0].isEmpty());
    EXPECT_EQ(rig.prompt.Flags[0], BoxRetryCancel + BoxExclamation);
    EXPECT_EQ(rig.window->StatusText(), QString::fromUtf8("Öffnen abgebrochen"));
    // Passes both without any workbook and with a workbook that has no first workflow.
    EXPECT_FALSE(rig.window->TheWorkbook() && rig.window->TheWorkbook()->TheWorkflow(1));
}

class EndToEnd : public ::testing::Test {
  protected:
    // Runs once before the first test of the fixture, so all its tests work on the same sample
    // data. The reason for a failure comes back in error and goes into the message.
    static void SetUpTestSuite() {
        QString error;
        ASSERT_TRUE(UseData(QStringLiteral(SAMPLE_DESCRIPTION), error)) << error.toStdString();
    }
};
} // namespace

// The steps stand in the order in which the dialogs are expected. They are set before the trigger,
// because the dialogs run inside it and the test gets no turn until the last one is closed.
TEST_F(EndToEnd, TheSampleOpensThroughEveryRealDialog) {
    ProgramRig rig;
    using D = ModalDriver;
    rig.driver.Steps = {
        D::On<DatabaseDialog>([](DatabaseDialog& d) {
            // Opening the folder row keeps the dialog up and lists what the folder holds; only the
            // second row is a database and ends the dialog.
            OpenRow(d, "[workflow]");
            OpenRow(d, "Beschaffung - Bestellanforderungen");
        }),
        D::On<ViewDialog>([](ViewDialog& d) {
            // Without the recursive flag findItems looks at the top level of the tree only. The
            // ASSERT keeps first() off an empty list; inside the lambda it ends this step, not the
            // test.
            auto& tree = Child<QTreeWidget>(d, "trvViews");
            const QList<QTreeWidgetItem*> found =
                tree.findItems(QString::fromUtf8("Vorgänge"), Qt::MatchExactly);
            ASSERT_EQ(found.size(), 1);
            tree.setCurrentItem(found.first());
            Click(d, "cmdOpen");
        }),
        D::On<FieldKeyDialog>([](FieldKeyDialog& d) {
            auto& tabs = Child<QTabBar>(d, "myTab");
            auto& fields = Child<QListWidget>(d, "lboFieldsInNote");
            // The tab is switched before the take-over, since that fills the box of the current
            // tab: tab 0 gets "Bearbeiter", tab 5 gets "Geaendert". The loop's 8 has to match the
            // length of kSampleFields.
            for (int tab = 0; tab < 8; ++tab) {
                tabs.setCurrentIndex(tab);
                ClickRow(fields, RowOf(fields, QLatin1String(kSampleFields[tab])));
                Click(d, "cmdTakeOver");
            }
            SavePicture(d, QStringLiteral("fields-sample-de"));
            Click(d, "cmdOK");
        }),
        D::On<FilterDialog>([](FilterDialog& d) { Click(d, "cmdOK"); }),
        D::On<ViewTitleDialog>([](ViewTitleDialog& d) {
            auto& list = Child<QListWidget>(d, "lboView");
            // Nine titles are on offer and just the first is chosen, which is why exactly one view
            // is expected at the end.
            ASSERT_EQ(list.count(), 9);
            ClickRow(list, 0);
            Click(d, "cmdOpen");
        }),
    };
    rig.Trigger("mnuFileDatabaseOpen");
    EXPECT_EQ(rig.driver.Seen, QStringList({"DatabaseDialog", "ViewDialog", "FieldKeyDialog", "FilterDialog",
                                            "ViewTitleDialog"}));
    // No message box may appear on the good path; if one does, its text is printed with the
    // failure.
    EXPECT_TRUE(rig.prompt.Texts.isEmpty()) << rig.prompt.Texts.join(" | ").toStdString();
    // The sample's one case whose steps only form a cycle is named as left out.
    EXPECT_EQ(
        rig.window->StatusText(),
        QString::fromUtf8("Vorgangsdaten geöffnet – 1 Vorgang ohne ersten Schritt fehlt in den Graphen und "
                          "Statistiken"));
    // Both ASSERTs come before the pointers are followed, so a failed open ends the test here
    // instead of crashing it.
    ASSERT_TRUE(rig.window->TheWorkbook());
    Workflow* workflow = rig.window->TheWorkbook()->TheWorkflow(1);
    ASSERT_TRUE(workflow);
    // A lower bound, so the test doesn't depend on the sample's exact number of documents.
    EXPECT_GT(workflow->NumOfDocs(), 400);
    const DBSetting& settings = *workflow->TheSettings();
    // Only the end of the path is compared, as its beginning depends on where the sample data
    // lies.
    EXPECT_TRUE(settings.Database.endsWith("/workflow/beschaffung.nsf")) << settings.Database.toStdString();
    EXPECT_EQ(settings.View, QString::fromUtf8("Vorgänge"));
    EXPECT_EQ(settings.AgentField, "Bearbeiter");
    EXPECT_EQ(settings.PredecessorsField, "Vorgaenger");
    // The filter dialog was confirmed untouched, so its starting mask with every name part comes
    // back.
    EXPECT_EQ(settings.AgentFilter, NamePartAll);
    EXPECT_EQ(settings.FieldMissing, 0);
    ASSERT_EQ(rig.Views().size(), 1);
    SavePicture(*rig.window, QStringLiteral("main-opened-real-dialogs-de"));
}

TEST_F(EndToEnd, ADatabaseThatCannotBeOpenedIsReportedAndNothingOpens) {
    ProgramRig rig;
    rig.driver.Steps = {ModalDriver::On<DatabaseDialog>([](DatabaseDialog& d) {
        // The name is typed into the box instead of being picked from the list, which is the way
        // to ask for a database the list doesn't offer.
        QTest::keyClicks(&Child<QLineEdit>(d, "txtDatabaseFileName"), "fehlt.nsf");
        Click(d, "cmdOpen");
    })};
    // One answer for one box: Cancel ends the retrying, and a second box would show up in the
    // count of texts.
    rig.prompt.Answers = {AnswerCancel};
    rig.Trigger("mnuFileDatabaseOpen");
    ExpectRetryBoxAndNothingOpen(rig);
}

TEST_F(EndToEnd, AViewThatCannotBeReadIsReportedAndNothingOpens) {
    // Settings that name a view the database lacks: the database comes from the dialog.
    QTemporaryDir dir;
    DBSetting settings;
    // With the database empty the program has to ask for it, while the view name is taken from the
    // file. That is why only the database dialog is expected here and no view dialog.
    settings.Database.clear();
    settings.View = "Fehlt";
    const QString file = dir.filePath("fehlt.SET");
    ASSERT_TRUE(settings.SaveSettingsAs(file));
    // Built after the temporary directory and so destroyed before it: the settings file exists as
    // long as the program runs.
    ProgramRig rig;
    rig.files.Answers << file;
    rig.driver.Steps = {ModalDriver::On<DatabaseDialog>([](DatabaseDialog& d) {
        OpenRow(d, "[workflow]");
        OpenRow(d, "Beschaffung - Bestellanforderungen");
    })};
    rig.prompt.Answers = {AnswerCancel};
    rig.Trigger("mnuFileOpenWithSettings");
    ExpectRetryBoxAndNothingOpen(rig);
}

TEST_F(EndToEnd, CancellingEachRealDialogStopsTheOpen) {
    const QStringList all{"DatabaseDialog", "ViewDialog", "FieldKeyDialog", "FilterDialog",
                          "ViewTitleDialog"};
    // Each round gets a new rig, so nothing opened or seen in one round can hide a mistake in the
    // next.
    for (int cancelAt = 0; cancelAt < 5; ++cancelAt) {
        ProgramRig rig;
        using D = ModalDriver;
        QList<D::Step> steps = {
            D::On<DatabaseDialog>([](DatabaseDialog& d) {
                OpenRow(d, "[workflow]");
                OpenRow(d, "Beschaffung - Bestellanforderungen");
            }),
            D::On<ViewDialog>([](ViewDialog& d) {
                auto& tree = Child<QTreeWidget>(d, "trvViews");
                // value(0) gives a null pointer when nothing is found, where first() would not be
                // allowed.
                tree.setCurrentItem(tree.findItems(QString::fromUtf8("Vorgänge"), Qt::MatchExactly).value(0));
                Click(d, "cmdOpen");
            }),
            D::On<FieldKeyDialog>([](FieldKeyDialog& d) {
                // The agent field alone is enough for OK, so the other seven boxes stay empty.
                for (QLineEdit* box : d.findChildren<QLineEdit*>("txtField"))
                    if (box->property("index").toInt() == 1) box->setText("Bearbeiter");
                Click(d, "cmdOK");
            }),
            D::On<FilterDialog>([](FilterDialog& d) { Click(d, "cmdOK"); }),
            D::On<ViewTitleDialog>([](ViewTitleDialog& d) { d.close(); }),
        };
        steps[cancelAt] = [](QDialog& d) { d.close(); }; // the close box
        // Steps behind the closed dialog are cut off. With cancelAt 2 the database and view
        // dialogs are answered, the field dialog is closed, and exactly these three names must
        // have been seen.
        rig.driver.Steps = steps.mid(0, cancelAt + 1);
        rig.Trigger("mnuFileDatabaseOpen");
        EXPECT_EQ(rig.driver.Seen, all.mid(0, cancelAt + 1)) << cancelAt;
        EXPECT_TRUE(rig.Views().isEmpty()) << cancelAt;
        EXPECT_FALSE(rig.window->TheWorkbook() && rig.window->TheWorkbook()->TheWorkflow(1)) << cancelAt;
    }
}
