// The workbook against scripted dialogs, library calls, views and tool windows.
#include "Doubles.h"

#include "windows/BusyCursor.h"
#include "windows/CommandBoundary.h"

#include "model/ApplicationInfo.h"
#include "model/Codes.h"
#include "model/DiffWorkflow.h"
#include "model/MyDebug.h"
#include "model/ProgramObjects.h"
#include "model/ProgramTexts.h"
#include "model/ReasonTexts.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <gtest/gtest.h>
#include <stdexcept>

namespace {
// The macro has to expand to a string literal, because QStringLiteral builds the text at compile
// time. The folder carries no trailing slash; the tests add "/" and the file name themselves.
const QString kModelData = QStringLiteral(MODEL_TEST_DATA);

// One entry per line, so that a failed comparison of a long log prints as a line-by-line
// difference instead of one long string.
QString Joined(const QStringList& lines) {
    return lines.join(QLatin1Char('\n'));
}

// A scripted answer for the field dialog. The key is padded with blanks on purpose: the good-open
// test expects plain "B-1" in the settings afterwards, which shows that the open trims what was
// typed. An empty agent or task name stands for a field left out.
FieldChoice Fields(const QString& agent, const QString& task) {
    FieldChoice f;
    f.AgentField = agent;
    f.TaskField = task;
    f.TextKey = QStringLiteral("  B-1 ");
    return f;
}

// A complete workbook on doubles, usable without a fixture, so a table-driven test can build a new
// one per case and no slot, log entry or queued answer leaks from one case into the next. The
// workbook has two owners here, the rig and the host double, which lets the tests watch what
// happens when the host lets go.
struct Rig {
    Rig() {
        objects.SetApplicationInfo(std::make_unique<ApplicationInfo>([](int id) {
            return id == 3400 ? QStringLiteral("30")
                              : (id == 3000 || id == 3100 ? QStringLiteral("24") : QString());
        }));
        // The services hold plain addresses of the doubles, so the doubles must outlive every
        // workbook made from them. They are filled in before the workbook is constructed; a test
        // that swaps a service afterwards builds a new workbook.
        services.dialogs = &dialogs;
        services.prompt = &prompt;
        services.import = &import;
        services.views = &views;
        services.tools = &tools;
        services.host = &host;
        workbook = std::make_shared<Workbook>(services);
        host.Held = workbook;
    }
    // Both owners let go in the destructor's body, while the doubles are still whole. Left to
    // member destruction, the host's reference would go only while the host itself was being taken
    // down, and the workbook would end against a half-destroyed double.
    ~Rig() {
        workbook.reset();
        host.Held.reset();
    }

    // Fills the next free slot through a whole open with every dialog answered.
    int16_t Open(int16_t mode = WorkflowModeAgentsTasks) {
        // Each dialog takes its answer from a queue, so one answer of each kind is laid out per
        // open.
        dialogs.Databases << QStringLiteral("eins.nsf");
        dialogs.ViewNames << QStringLiteral("faelle");
        // The mode decides which names are given: tasks alone leaves the agent field empty, agents
        // alone leaves the task field empty, and the combined mode names both. The import double
        // reports the mode set in ReadMode, so the two have to agree.
        dialogs.Fields << Fields(mode == WorkflowModeTasks ? QString() : QStringLiteral("Bearbeiter"),
                                 mode == WorkflowModeAgents ? QString() : QStringLiteral("Aufgabe"));
        // With tasks alone the filter dialog is not asked and this answer goes unused. That does
        // no harm, since each call here queues the same value.
        dialogs.Filters << NamePartAll;
        import.ReadMode = mode;
        return workbook->OpenWorkBook(std::make_shared<DBSetting>());
    }

    ProgramObjects objects; // first: ends after everything else
    // Declared ahead of the doubles because their initialisers take it. They write into this one
    // shared list, so the order of calls across dialogs, import, views, tool windows and host can
    // be compared. The prompt gets no log and keeps its texts, flags and details in lists of its
    // own.
    Log log = std::make_shared<QStringList>();
    ScriptedDialogs dialogs{log};
    ScriptedPrompt prompt;
    RecordingImport import{log};
    FakeViewFactory views{log};
    FakeToolWindows tools{log};
    FakeHost host{log};
    WorkbookServices services;
    std::shared_ptr<Workbook> workbook;
};

// The fixture adds nothing to Rig; it exists so that TEST_F cases can name the rig's members
// directly, with a new instance for each test.
class WorkbookRig : public ::testing::Test, public Rig {};

// Settings that name database, view and fields but leave the fields to be confirmed.
std::shared_ptr<DBSetting> SettingsToConfirm() {
    auto s = std::make_shared<DBSetting>();
    s->Database = "eins.nsf";
    s->View = "faelle";
    s->AgentField = "Bearbeiter";
    s->TaskField = "Aufgabe";
    s->NumberField = "Nummer";
    s->Key = "B-1";
    s->AgentFilter = NamePartAll;
    // -1 makes the open ask the field dialog although the names are already there. Tests that want
    // the open to run through without that dialog set this to 0 afterwards.
    s->FieldMissing = -1;
    return s;
}

TEST_F(WorkbookRig, AGoodOpenAsksEachDialogInOrderAndClosesViewThenDatabase) {
    auto settings = std::make_shared<DBSetting>();
    dialogs.Databases << QStringLiteral("eins.nsf");
    dialogs.ViewNames << QStringLiteral("faelle");
    dialogs.Fields << Fields(QStringLiteral("Bearbeiter"), QStringLiteral("Aufgabe"));
    dialogs.Filters << NamePartCommonName;

    // The return value is the mode of the workflow that was read; 0 stands for any open that did
    // not come about.
    EXPECT_EQ(workbook->OpenWorkBook(settings), WorkflowModeAgentsTasks);
    // The whole log is compared, so an extra or missing call fails just as a wrong order does. The
    // slot becomes active after the read and before the view and database are closed.
    EXPECT_EQ(Joined(*log).toStdString(),
              "dialog database\ndb open eins.nsf\ndialog view\nview open faelle\n"
              "dialog fields\ndialog filter\nread\nactive 1\nview close\ndb close");
    EXPECT_EQ(settings->Key, "B-1");
    EXPECT_EQ(settings->FieldMissing, 0);
    EXPECT_EQ(settings->AgentFilter, NamePartCommonName);
    // An assertion rather than an expectation, because the next lines go through the workflow's
    // pointer.
    ASSERT_TRUE(workbook->SlotFilled(1));
    EXPECT_EQ(workbook->TheWorkflow(1)->DBTitle, "Bestellungen");
    // The slot holds the very settings object passed in, not an equal one, so the values the
    // dialogs wrote can be read through either.
    EXPECT_EQ(workbook->TheWorkflow(1)->TheSettings(), settings);
    EXPECT_EQ(workbook->Mode(), WorkbookModeEmpty); // an open files the workflow, views change the mode
    EXPECT_EQ(BusyCursor::Depth(), 0);
}

// Each case queues answers up to the step where it should stop; an empty queue counts as a cancel.
// The expected logs also show that something refused at opening is not closed: a refused database
// is followed by no "db close", and a refused view by "db close" alone.
TEST_F(WorkbookRig, EveryStopClosesWhatItOpenedViewThenDatabase) {
    struct Case {
        const char* name;
        // The script gets the rig of its own case, so it must go through the parameter and not
        // through the fixture's members of the same names.
        std::function<void(Rig&)> script;
        const char* log;
    };
    const Case cases[] = {
        {"database cancelled", [](Rig&) {}, "dialog database"},
        {"database refused",
         [](Rig& r) {
             r.dialogs.Databases << "x.nsf";
             r.import.DBOpens = false;
         },
         "dialog database|db open x.nsf"},
        {"view cancelled", [](Rig& r) { r.dialogs.Databases << "x.nsf"; },
         "dialog database|db open x.nsf|dialog view|db close"},
        {"view refused",
         [](Rig& r) {
             r.dialogs.Databases << "x.nsf";
             r.dialogs.ViewNames << "v";
             r.import.ViewOpens = false;
         },
         "dialog database|db open x.nsf|dialog view|view open v|db close"},
        {"fields cancelled",
         [](Rig& r) {
             r.dialogs.Databases << "x.nsf";
             r.dialogs.ViewNames << "v";
         },
         "dialog database|db open x.nsf|dialog view|view open v|dialog fields|view close|db close"},
        {"neither field named",
         [](Rig& r) {
             r.dialogs.Databases << "x.nsf";
             r.dialogs.ViewNames << "v";
             // With both names empty the open stops right after the field dialog, before any
             // filter is asked or anything is read.
             r.dialogs.Fields << Fields({}, {});
         },
         "dialog database|db open x.nsf|dialog view|view open v|dialog fields|view close|db close"},
        {"filter cancelled",
         [](Rig& r) {
             r.dialogs.Databases << "x.nsf";
             r.dialogs.ViewNames << "v";
             // An agent field without a task field is enough to go on, and it is the agent field
             // that brings up the filter dialog. No answer is queued for it, so it is cancelled.
             r.dialogs.Fields << Fields("A", {});
         },
         "dialog database|db open x.nsf|dialog view|view open v|dialog fields|dialog filter|view close|db "
         "close"},
        {"read failed",
         [](Rig& r) {
             r.dialogs.Databases << "x.nsf";
             r.dialogs.ViewNames << "v";
             // A task field alone skips the filter dialog, so the read follows the field dialog
             // directly.
             r.dialogs.Fields << Fields({}, "T");
             r.import.ReadSucceeds = false;
         },
         "dialog database|db open x.nsf|dialog view|view open v|dialog fields|read|view close|db close"},
        {"read threw",
         [](Rig& r) {
             r.dialogs.Databases << "x.nsf";
             r.dialogs.ViewNames << "v";
             r.dialogs.Fields << Fields({}, "T");
             // The return type is spelled out because the body only throws and would otherwise be
             // deduced as void, which does not fit the hook. The expected log equals that of a
             // read that returns false: an exception must not skip the closing.
             r.import.OnRead = [](Workflow&) -> bool { throw std::runtime_error("broken"); };
         },
         "dialog database|db open x.nsf|dialog view|view open v|dialog fields|read|view close|db close"},
    };
    for (const Case& c : cases) {
        Rig rig;
        c.script(rig);
        auto settings = std::make_shared<DBSetting>();
        EXPECT_EQ(rig.workbook->OpenWorkBook(settings), 0) << c.name;
        EXPECT_EQ(rig.log->join('|').toStdString(), c.log) << c.name;
        EXPECT_FALSE(rig.workbook->SlotFilled(1)) << c.name;
        // The host's active slot is still 0, so a stopped open did not announce a workflow it then
        // failed to deliver.
        EXPECT_EQ(rig.host.Active, 0) << c.name;
        // The busy cursor is counted, so a depth of 0 shows that each raise on the way was matched
        // by a release, including on the path with the exception.
        EXPECT_EQ(BusyCursor::Depth(), 0) << c.name;
    }
}

TEST_F(WorkbookRig, SettingsThatNameEverythingAskNothingAndTasksAloneNeedNoFilter) {
    auto settings = std::make_shared<DBSetting>();
    settings->Database = "eins.nsf";
    settings->View = "faelle";
    settings->TaskField = "Aufgabe";
    // Names alone are not enough to skip the field dialog; this value of 0 says that they need no
    // confirming.
    settings->FieldMissing = 0;
    import.ReadMode = WorkflowModeTasks;
    EXPECT_EQ(workbook->OpenWorkBook(settings), WorkflowModeTasks);
    EXPECT_EQ(log->join('|').toStdString(),
              "db open eins.nsf|view open faelle|read|active 1|view close|db close");
    // The open wrote this 0 itself. The default is not 0, as the second half shows: there an
    // untouched filter leads to the question, whereas a stored 0 is accepted without one.
    EXPECT_EQ(settings->AgentFilter, 0);

    // A cancelled filter stays in the settings, so the next open with them stops again at once.
    auto agents = std::make_shared<DBSetting>();
    agents->Database = "eins.nsf";
    agents->View = "faelle";
    agents->AgentField = "Bearbeiter";
    agents->FieldMissing = 0;
    log->clear();
    // No filter answer is queued, so this open is cancelled at the filter and leaves
    // FilterCancelled behind in the settings.
    EXPECT_EQ(workbook->OpenWorkBook(agents), 0);
    EXPECT_EQ(agents->AgentFilter, FilterCancelled);
    log->clear();
    EXPECT_EQ(workbook->OpenWorkBook(agents), 0);
    // There is no "dialog filter" entry this time: the stored cancel counts as an answer. The
    // database and view are still opened first, so they must still be closed.
    EXPECT_EQ(log->join('|').toStdString(), "db open eins.nsf|view open faelle|view close|db close");
}

// The workbook has two slots. Once both are filled, opening and loading return 0 before touching a
// dialog, the database or the prompt.
TEST_F(WorkbookRig, AThirdWorkflowIsRefusedWithoutAnyDialog) {
    ASSERT_EQ(Open(), WorkflowModeAgentsTasks);
    ASSERT_EQ(Open(WorkflowModeAgents), WorkflowModeAgents);
    // A newly filled slot becomes the active one, so the second open moved the host from 1 to 2.
    EXPECT_EQ(host.Active, 2);
    log->clear();
    EXPECT_EQ(workbook->OpenWorkBook(std::make_shared<DBSetting>()), 0);
    // The file is one that loads in another test, so the refusal here can only come from the full
    // workbook and not from the file.
    EXPECT_EQ(workbook->LoadWorkFlow(kModelData + "/awb-golden.awb"), 0);
    EXPECT_TRUE(log->isEmpty()) << Joined(*log).toStdString();
    EXPECT_TRUE(prompt.Texts.isEmpty());
}

TEST_F(WorkbookRig, AFailedLoadShowsItsMessageAndLeavesTheWorkbookAsItWas) {
    ASSERT_EQ(Open(WorkflowModeTasks), WorkflowModeTasks);
    // Kept to compare by address: after each failed load slot 1 must still hold the same object,
    // not merely a workflow that looks alike.
    Workflow* first = workbook->TheWorkflow(1);
    // Three different ways to fail, a file cut short, one of another version and one that does not
    // exist, must all end in the same text and the same untouched state.
    for (const char* file : {"awb-truncated.awb", "awb-wrong-version.awb", "no-such-file.awb"}) {
        prompt.Texts.clear();
        EXPECT_EQ(workbook->LoadWorkFlow(kModelData + "/" + file), 0) << file;
        // Asserted so that the call to last() on the next line cannot run on an empty list.
        ASSERT_EQ(prompt.Texts, QStringList{LoadFailedText()}) << file;
        EXPECT_EQ(prompt.Flags.last(), BoxOKOnly);
        EXPECT_EQ(workbook->TheWorkflow(1), first);
        EXPECT_FALSE(workbook->SlotFilled(2));
        EXPECT_EQ(host.Active, 1);
        EXPECT_EQ(BusyCursor::Depth(), 0);
    }
    // A good file loaded after the three failures lands in slot 2, so the failed attempts did not
    // use up the slot.
    const int16_t mode = workbook->LoadWorkFlow(kModelData + "/awb-golden.awb");
    EXPECT_NE(mode, 0);
    EXPECT_EQ(mode, workbook->TheWorkflow(2)->Mode());
    EXPECT_EQ(host.Active, 2);
}

TEST_F(WorkbookRig, SavingAnEmptySlotFailsSilentlyAndAFailedSaveSaysSo) {
    // With no workflow in the slot there is nothing to save, and the call returns false before any
    // box. Only once the slot is filled does a failed write bring up a message.
    EXPECT_FALSE(workbook->SaveWorkFlow("/tmp/x.awb", 1));
    EXPECT_TRUE(prompt.Texts.isEmpty());
    ASSERT_NE(Open(), 0);
    EXPECT_FALSE(workbook->SaveWorkFlow("/no/such/folder/x.awb", 1));
    EXPECT_EQ(prompt.Texts, QStringList{SaveFailedText()});
    EXPECT_EQ(BusyCursor::Depth(), 0);
}

TEST_F(WorkbookRig, ANewViewIsBuiltInOrderAndReceivesModeEntityKindThenWorkbookMode) {
    ASSERT_EQ(Open(), WorkflowModeAgentsTasks);
    log->clear();
    ASSERT_TRUE(workbook->OpenView(GraphModeSingle, Entity::Agent, 1, "Interaktion"));
    const QString caption = "Bestellungen, , Interaktion(1)"; // no documents: no last update
    // Views put their serial number in front of each log entry, which keeps the calls of several
    // views apart in the shared log.
    const QString v = QStringLiteral("view%1: ").arg(views.Last()->Serial());
    // Entity, kind, workflow, caption and index must be set before "initialize", because the build
    // relies on them, and "show" comes only after the build succeeded. The four events follow: 3
    // is the workflow's mode, 9 and 7 repeat the entity and kind set above, and 5 is the
    // workbook's mode.
    const QStringList expected = {"entity 9",
                                  "kind 7",
                                  "workflow 1",
                                  "caption " + caption,
                                  "index Interaktion|1",
                                  "initialize",
                                  "show",
                                  "event 3",
                                  "event 9",
                                  "event 7",
                                  "event 5"};
    QStringList prefixed;
    for (const QString& e : expected)
        prefixed << v + e;
    EXPECT_EQ(Joined(*log).toStdString(), Joined(prefixed).toStdString());
    // The first view moves the workbook from empty to one workflow; filling the slot had not done
    // so.
    EXPECT_EQ(workbook->Mode(), WorkbookModeOneWorkflow);

    // A second workflow's view switches every view to two workflows.
    ASSERT_NE(Open(WorkflowModeTasks), 0);
    ASSERT_TRUE(workbook->OpenView(GraphModeWorkstep, Entity::Task, 2, "Schritte"));
    auto second = views.Last();
    // The same four steps for the second view, ending in 6 because views now stand on both
    // workflows.
    EXPECT_EQ(second->Events, (QList<int16_t>{WorkflowModeTasks, ViewModeTask, GraphModeWorkstep, 6}));
    // The older view receives just the new workbook mode as a fifth event. Its own workflow mode,
    // entity and kind are not sent again.
    EXPECT_EQ(views.Made.first()->Events, (QList<int16_t>{3, 9, 7, 5, 6}));
}

TEST_F(WorkbookRig, ARefusedViewIsUnloadedAndChangesNothing) {
    ASSERT_NE(Open(), 0);
    // Queues one failing build; the view is made, but Initialize reports false.
    views.Initializes << false;
    EXPECT_FALSE(workbook->OpenView(GraphModeOneTask, Entity::Agent, 1, "Einer"));
    EXPECT_TRUE(views.Last()->Unloaded);
    // A refused view gets no event at all, so the events have to wait until the build has
    // succeeded. For the same reason the workbook's mode is still empty below.
    EXPECT_TRUE(views.Last()->Events.isEmpty());
    EXPECT_TRUE(workbook->Views(1).isEmpty());
    EXPECT_EQ(workbook->Mode(), WorkbookModeEmpty);
    // No view for an empty slot.
    EXPECT_FALSE(workbook->OpenView(GraphModeSingle, Entity::Agent, 2, "X"));
    EXPECT_EQ(BusyCursor::Depth(), 0);
}

TEST_F(WorkbookRig, AViewClosedByTheUserLeavesTheWorkbook) {
    ASSERT_NE(Open(), 0);
    ASSERT_TRUE(workbook->OpenView(GraphModeSingle, Entity::Agent, 1, "A"));
    // The test's own reference keeps the closed view alive, so it can still be asked later whether
    // anything reached it.
    auto first = views.Last();
    ASSERT_TRUE(workbook->OpenView(GraphModeSingle, Entity::Task, 1, "B"));
    auto second = views.Last();
    first->UserCloses();
    EXPECT_EQ(workbook->Views(1), QList<WorkbookView*>{second.get()});

    // Opening the closed kind again makes a new view rather than a second key; the open one comes
    // to the front.
    ASSERT_TRUE(workbook->OpenView(GraphModeSingle, Entity::Agent, 1, "A"));
    EXPECT_NE(views.Last(), first);
    const int made = static_cast<int>(views.Made.size());
    ASSERT_TRUE(workbook->OpenView(GraphModeSingle, Entity::Task, 1, "B"));
    // No new view was made: an open view with the same title, entity, kind and workflow is found
    // and raised instead.
    EXPECT_EQ(views.Made.size(), made);
    EXPECT_EQ(log->last().toStdString(), "view" + std::to_string(second->Serial()) + ": front");

    // Mode events and refreshes reach only live views.
    first->Events.clear();
    workbook->SetMode(WorkbookModeOneWorkflow);
    workbook->RefreshAllViews(1);
    EXPECT_TRUE(first->Events.isEmpty());
}

TEST_F(WorkbookRig, OpeningAViewRebuildsTheOthersOnlyWhenTheWorkflowChangedMeanwhile) {
    ASSERT_NE(Open(), 0);
    ASSERT_TRUE(workbook->OpenView(GraphModeSingle, Entity::Agent, 1, "A"));
    // The first view's own refresh entry, serial included, so a refresh of any other view cannot
    // satisfy the checks below.
    const QString refreshed = QStringLiteral("view%1: refresh").arg(views.Last()->Serial());
    log->clear();
    ASSERT_TRUE(workbook->OpenView(GraphModeSingle, Entity::Task, 1, "B"));
    // Nothing changed in the workflow during the build, so the older view is left alone and spared
    // a rebuild.
    EXPECT_FALSE(log->contains(refreshed));

    // A command that ran while the new view was built changed what the open views stand on.
    struct Case {
        const char* name;
        std::function<void(Workflow&)> change;
    };
    const Case cases[] = {
        {"agents selected",
         [](Workflow& wf) { wf.SetSelectedAgents(std::make_shared<Workflow::ItemList>()); }},
        {"no document selected",
         [](Workflow& wf) {
             // An empty selection is a selection too: choosing no documents must count as a change
             // just as much as choosing some.
             const Workflow::DocList none;
             wf.SetSelectedDocs(&none);
         }},
    };
    // Gives each case its own title, C1 and then C2. With one title for both, the second case
    // would merely raise the first case's view, no build would run, and the change would never
    // happen.
    int opened = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        log->clear();
        // The change runs inside the new view's Initialize, that is, after OpenView has begun and
        // before it finishes.
        views.DuringNextInitialize = [&] { c.change(*workbook->TheWorkflow(1)); };
        ASSERT_TRUE(
            workbook->OpenView(GraphModeWorkstep, Entity::Agent, 1, QStringLiteral("C%1").arg(++opened)));
        EXPECT_TRUE(log->contains(refreshed));
    }
}

TEST_F(WorkbookRig, ChangeViewReplacesTheOldestViewOrBringsTheSameKindToTheFront) {
    ASSERT_NE(Open(), 0);
    ASSERT_TRUE(workbook->OpenView(GraphModeSingle, Entity::Agent, 1, "A"));
    auto a = views.Last();
    ASSERT_TRUE(workbook->ChangeView(GraphModeSingle, Entity::Agent, 1, "A"));
    // Asking for the view that is already there leaves it standing; it is not torn down and
    // rebuilt.
    EXPECT_FALSE(a->Unloaded);
    ASSERT_TRUE(workbook->ChangeView(GraphModeWorkstep, Entity::Agent, 1, "B"));
    EXPECT_TRUE(a->Unloaded);
    // The old view is gone and the new one took its place, so the count stays at 1. With OpenView
    // it would have become 2.
    EXPECT_EQ(workbook->Views(1).size(), 1);
    // The index joins title and workflow number with a bar, here "B" and 1. It is the name under
    // which a view appears in the trace log as well.
    EXPECT_EQ(workbook->Views(1).first()->Index(), "B|1");
}

// A replacement that does not come (its picker cancelled, its build failed) brings back the view it
// replaced, on that view's centre, after the same road as a replacement that comes.
TEST_F(WorkbookRig, AChangeThatDoesNotComeBringsBackTheReplacedView) {
    ASSERT_NE(Open(), 0);
    ASSERT_TRUE(workbook->OpenView(GraphModeOneTask, Entity::Agent, 1, "A"));
    auto a = views.Last();
    // A recognisable number, so that "preset 7" below can come only from the replaced view.
    a->Centre = 7;
    log->clear();
    // One failure is queued: it hits the replacement, and the build that brings the old view back
    // succeeds.
    views.Initializes << false;
    EXPECT_FALSE(workbook->ChangeView(GraphModeOneTask, Entity::Task, 1, "B"));
    // Three views have been made by now: the original, the refused one and the restored one. The
    // second from the end is therefore the refused one.
    auto b = views.Made[views.Made.size() - 2];
    auto again = views.Last();
    const QString old = QStringLiteral("view%1: ").arg(a->Serial());
    const QString refused = QStringLiteral("view%1: ").arg(b->Serial());
    const QString back = QStringLiteral("view%1: ").arg(again->Serial());
    // The old view is unloaded before the replacement is built, so it cannot simply stay; a new
    // view is built with the old entity, kind and title. The refused view gets no "preset", the
    // restored one gets it before "initialize", so that the build already finds the centre.
    const QStringList expected = {old + "unload",
                                  refused + "entity 10",
                                  refused + "kind 17",
                                  refused + "workflow 1",
                                  refused + "caption Bestellungen, , B(1)",
                                  refused + "index B|1",
                                  refused + "initialize",
                                  refused + "unload",
                                  back + "entity 9",
                                  back + "kind 17",
                                  back + "workflow 1",
                                  back + "caption Bestellungen, , A(1)",
                                  back + "index A|1",
                                  back + "preset 7",
                                  back + "initialize",
                                  back + "show",
                                  back + "event 3",
                                  back + "event 9",
                                  back + "event 17",
                                  back + "event 5"};
    EXPECT_EQ(Joined(*log).toStdString(), Joined(expected).toStdString());
    // The restored view is a new object with a new serial, and it is the only one listed.
    EXPECT_EQ(workbook->Views(1), QList<WorkbookView*>{again.get()});

    // When the old one cannot come back either, nothing is left, and nothing loops.
    views.Initializes << false << false;
    EXPECT_FALSE(workbook->ChangeView(GraphModeSingle, Entity::Agent, 1, "C"));
    EXPECT_TRUE(workbook->Views(1).isEmpty());
    EXPECT_TRUE(views.Last()->Unloaded);
}

TEST_F(WorkbookRig, ClosingOneThenTheOtherWorkflow) {
    ASSERT_NE(Open(), 0);
    ASSERT_NE(Open(WorkflowModeAgents), 0);
    ASSERT_TRUE(workbook->OpenView(GraphModeSingle, Entity::Agent, 1, "A"));
    auto v1 = views.Last();
    ASSERT_TRUE(workbook->OpenView(GraphModeSingle, Entity::Agent, 1, "B"));
    auto v1b = views.Last();
    ASSERT_TRUE(workbook->OpenView(GraphModeSingle, Entity::Agent, 2, "A"));
    auto v2 = views.Last();
    // The document list is tied to a view of workflow 2, so it has a reason to remain when
    // workflow 1 is closed.
    workbook->Tools().ShowDocuments(Workflow::DocList(), v2.get());
    ASSERT_TRUE(workbook->Difference().CalcDiffWorkflow());

    log->clear();
    // Slot 2 became active when it was filled. Going back to 1 makes the switch to the remaining
    // workflow visible after the close.
    host.Active = 1;
    workbook->CloseWorkflow(1);
    EXPECT_EQ(host.Active, 2);
    EXPECT_TRUE(v1->Unloaded);
    EXPECT_TRUE(v1b->Unloaded); // every view of the workflow, not only its first
    // A difference stands on both workflows, so it cannot outlive either of them.
    EXPECT_FALSE(workbook->Difference().HasDiffWorkflow());
    EXPECT_FALSE(v2->Unloaded);
    // The view of the other workflow stays open and is told that the workbook is back to one
    // workflow.
    EXPECT_EQ(v2->Events.last(), WorkbookModeOneWorkflow);
    EXPECT_FALSE(log->contains("host close"));
    EXPECT_TRUE(workbook->Tools().SelectDocumentsLoad());

    // The last one: tool windows go, the host drops the workbook while it is still closing.
    std::weak_ptr<Workbook> watch = workbook;
    // The test gives up its own reference, which leaves the host double as the only owner.
    workbook.reset();
    // The temporary from lock() keeps the workbook alive to the end of this statement, so
    // CloseWorkflow can finish on a living object although the host lets go in the middle of it.
    // After the statement no owner is left, which the expired pointer below confirms.
    watch.lock()->CloseWorkflow(2);
    EXPECT_TRUE(v2->Unloaded);
    EXPECT_TRUE(log->contains("documents1: unload"));
    EXPECT_TRUE(log->contains("host close"));
    EXPECT_TRUE(watch.expired());
    EXPECT_EQ(BusyCursor::Depth(), 0);
}

TEST_F(WorkbookRig, TheDifferenceNeedsTwoWorkflows) {
    ASSERT_NE(Open(), 0);
    EXPECT_FALSE(workbook->Difference().CalcDiffWorkflow());
    // With one workflow the answer is no value at all. That differs from the later case, where two
    // workflows give a value that holds zero documents.
    EXPECT_FALSE(workbook->Difference().GetDiffDocuments(1).has_value());
    ASSERT_NE(Open(), 0);
    auto documents = workbook->Difference().GetDiffDocuments(2); // computed on demand
    ASSERT_TRUE(documents.has_value());
    EXPECT_EQ(documents->Count(), 0);
    EXPECT_TRUE(workbook->Difference().HasDiffWorkflow());
}

// Follows the two tool windows from creation to unloading. The first call with a view makes and
// shows the window; a later call gives it new content without a second "show". Without a view
// nothing is made, for the document list and the other list alike.
TEST_F(WorkbookRig, ToolWindowsAreMadeOnceThenUpdatedAndForgetAClosedView) {
    ASSERT_NE(Open(), 0);
    ASSERT_TRUE(workbook->OpenView(GraphModeSingle, Entity::Agent, 1, "A"));
    auto view = views.Last();
    log->clear();
    workbook->Tools().ShowDocuments(Workflow::DocList(), nullptr); // no list yet, no view: nothing
    workbook->Tools().ShowDocuments(Workflow::DocList(), view.get());
    // Passing a title replaces the default one; the call before, without a title, asked for the
    // default.
    workbook->Tools().ShowDocuments(Workflow::DocList(), view.get(), "Geänderte");
    workbook->Tools().ShowTasksOrAgents(TupelList(), Entity::Task, nullptr);
    workbook->Tools().ShowTasksOrAgents(TupelList(), Entity::Task, view.get());
    EXPECT_EQ(log->join('|').toStdString(),
              "documents1: view|documents1: documents 0|documents1: show|documents1: default title|"
              "documents1: view|documents1: documents 0|documents1: title Geänderte|"
              "list: view|list: items 0|list: mode 10|list: show");
    // Two showing calls used one window.
    EXPECT_EQ(tools.DocumentLists, 1);

    log->clear();
    workbook->Tools().MinimizeToolWindows();
    workbook->Tools().NormalizeToolWindows();
    EXPECT_EQ(log->join('|').toStdString(),
              "documents1: minimized|list: minimized|documents1: normal|list: normal");

    log->clear();
    view->UserCloses();
    // Both windows pointed at the closed view. They stay open but drop the reference, so neither
    // can reach a view that is gone.
    EXPECT_EQ(log->join('|').toStdString(), "documents1: no view|list: no view");
    workbook->Tools().UnloadSelectDocuments();
    workbook->Tools().UnloadSelectDocuments(); // twice is harmless
    workbook->Tools().UnloadFrmList();
    EXPECT_FALSE(workbook->Tools().SelectDocumentsLoad());
    EXPECT_FALSE(workbook->Tools().FrmListLoad());
}
// ToolWindowsAside minimises the tool windows when it is constructed and restores them when it
// ends, which makes the restore independent of how the command leaves.
TEST_F(WorkbookRig, ToolWindowsAsideRestoresOnEveryWayOutUnlessTheAnalysisWent) {
    ASSERT_NE(Open(), 0);
    ASSERT_TRUE(workbook->OpenView(GraphModeSingle, Entity::Agent, 1, "A"));
    workbook->Tools().ShowDocuments(Workflow::DocList(), views.Last().get());
    log->clear();
    try {
        // The bracket needs a name: an unnamed temporary would end at once and restore the windows
        // before the command ran.
        ToolWindowsAside aside(workbook);
        throw std::runtime_error("the command failed");
    } catch (const std::runtime_error&) {
    }
    EXPECT_EQ(log->join('|').toStdString(), "documents1: minimized|documents1: normal");

    // The command closes the whole analysis: the bracket's end finds no workbook.
    log->clear();
    {
        ToolWindowsAside aside(workbook);
        std::weak_ptr<Workbook> watch = workbook;
        workbook.reset();
        watch.lock()->CloseWorkBook();
        // Checked while the bracket is still in scope. The workbook has ended although the bracket
        // was given the shared pointer, so the bracket does not keep it alive and has to look
        // whether it still exists before restoring.
        EXPECT_TRUE(watch.expired());
    }
    EXPECT_FALSE(log->contains("documents1: normal"));
}
/// A view whose build or rebuild can be made to fail, and a factory that can fail to make one.
class FailingView : public FakeView {
  public:
    using FakeView::FakeView;
    // Empty hooks do nothing, so a view behaves like a plain FakeView until a test sets one.
    std::function<void()> OnInitialize, OnRefresh;
    bool Initialize() override {
        // The hook runs ahead of the base build, so a throwing hook stops the view before FakeView
        // has done anything.
        if (OnInitialize) OnInitialize();
        return FakeView::Initialize();
    }
    void RefreshView() override {
        // The other way round from Initialize: the base call writes the refresh entry first, so
        // the log shows that a view was reached even when its rebuild then throws.
        FakeView::RefreshView();
        if (OnRefresh) OnRefresh();
    }
};

class FailingViews : public GraphViewFactory {
  public:
    explicit FailingViews(Log log) : log_(std::move(log)) {}
    std::function<void()> OnNewView;
    // Called after the view is made and before it is handed over, so a test can set the view's
    // hooks before its Initialize runs.
    std::function<void(FailingView&)> Prepare;
    QList<std::shared_ptr<FailingView>> Made;
    std::shared_ptr<WorkbookView> NewView(Workbook& workbook) override {
        // A throw here leaves Made as it was, because nothing has been appended yet. A test can
        // tell from the size of Made whether a view came into being.
        if (OnNewView) OnNewView();
        Made.append(std::make_shared<FailingView>(log_, workbook));
        if (Prepare) Prepare(*Made.last());
        return Made.last();
    }

  private:
    Log log_;
};

/// A workbook on failing views with the trace log in memory.
struct FailureRig : Rig {
    // The Rig part has already built a workbook on the ordinary view factory. Pointing the
    // services at the failing one is not enough; the workbook is built again and handed to the
    // host in place of the first.
    FailureRig() {
        trace.open(QIODevice::WriteOnly);
        traceOwner.SetDebug(std::make_unique<MyDebug>(&trace));
        services.views = &failing;
        workbook = std::make_shared<Workbook>(services);
        host.Held = workbook;
    }
    // The base destructor also releases the workbook, but it runs after this struct's own members
    // have gone. Releasing here lets the workbook end while the failing factory and the trace
    // buffer still exist.
    ~FailureRig() {
        workbook.reset();
        host.Held.reset();
    }
    /// The "LOG: " lines so far (the log is ended first).
    QStringList LogLines() {
        // Ending the log comes before reading the buffer, so call this after the last action whose
        // trace matters.
        traceOwner.EndDebug();
        QStringList lines;
        for (const QString& line : QString::fromUtf8(trace.data()).split(QStringLiteral("\r\n")))
            if (line.startsWith(QLatin1String("LOG: "))) lines.append(line);
        return lines;
    }
    FailingViews failing{log};
    // Declared before its user traceOwner, so the buffer is destroyed after the debug object that
    // writes into it.
    QBuffer trace;
    ProgramObjects traceOwner;
};

TEST(WorkbookFailures, AFailedImportShowsItsReasonAndClosesWhatTheOpenOpened) {
    struct Case {
        const char* name;
        std::function<bool(Workflow&)> read;
        QStringList boxes;
        QStringList trace;
    };
    const Case cases[] = {
        {"the import throws",
         [](Workflow&) -> bool { throw std::runtime_error("Dokument 7 ist beschädigt"); },
         {"Dokument 7 ist beschädigt"},
         {"LOG: Workbook: open: Dokument 7 ist beschädigt"}},
        // The model writes its own line; the person reads the same reason.
        {"the import fails with its reason",
         [](Workflow& w) {
             // Without import services the model's own Read fails and reports its reason by
             // itself. The expected trace has exactly one line, with the prefix "Workflow", so the
             // workbook shows the reason in a box without writing it a second time.
             w.SetImportServices({});
             return w.Read();
         },
         {ResString(ReasonText::NoLibraryOrSettings)},
         {"LOG: Workflow: " + ResString(ReasonText::NoLibraryOrSettings)}},
        {"the import fails without a word", [](Workflow&) { return false; }, {}, {}},
    };
    for (const Case& c : cases) {
        FailureRig rig;
        rig.import.OnRead = c.read;
        EXPECT_EQ(rig.Open(), 0) << c.name;
        EXPECT_EQ(rig.prompt.Texts, c.boxes) << c.name;
        // A failed import is reported as critical. For the silent case the list is empty and the
        // loop checks nothing.
        for (int flags : rig.prompt.Flags)
            EXPECT_EQ(flags, BoxOKOnly + BoxCritical) << c.name;
        EXPECT_EQ(rig.LogLines(), c.trace) << c.name;
        EXPECT_TRUE(rig.log->join('|').endsWith("read|view close|db close")) << c.name;
        EXPECT_FALSE(rig.workbook->SlotFilled(1)) << c.name;
        EXPECT_EQ(BusyCursor::Depth(), 0) << c.name;
    }
}

TEST(WorkbookFailures, AFailureOrACancelBeforeTheImportClosesWhatWasOpen) {
    struct Case {
        const char* name;
        std::function<void()> fields; // what the field dialog does
        QStringList boxes;
        QStringList trace;
    };
    const Case cases[] = {
        {"failure",
         [] { throw std::runtime_error("Ansicht gesperrt"); },
         {"Ansicht gesperrt"},
         {"LOG: Workbook: open: Ansicht gesperrt"}},
        {"cancel", [] { throw CommandCancelled(); }, {}, {}},
    };
    // Replaces the field dialog with one that leaves by exception. It does not write to the log,
    // which is why the expected log below holds no "dialog fields".
    class Throwing : public ScriptedDialogs {
      public:
        using ScriptedDialogs::ScriptedDialogs;
        std::function<void()> OnFields;
        std::optional<FieldChoice> ChooseFieldsAndKey() override {
            OnFields();
            // Needed for the return type; both cases throw before reaching it.
            return std::nullopt;
        }
    };
    for (const Case& c : cases) {
        FailureRig rig;
        Throwing dialogs(rig.log);
        dialogs.OnFields = c.fields;
        rig.services.dialogs = &dialogs;
        // A second workbook, because the rig's own was built with the ordinary dialogs. It is
        // declared after the throwing dialogs and therefore destroyed before them.
        auto workbook = std::make_shared<Workbook>(rig.services);
        auto settings = std::make_shared<DBSetting>();
        // Database and view are named so that the field dialog is the first one asked. At that
        // point both are open and have to be closed again.
        settings->Database = "eins.nsf";
        settings->View = "faelle";
        EXPECT_EQ(workbook->OpenWorkBook(settings), 0) << c.name;
        EXPECT_EQ(rig.log->join('|').toStdString(), "db open eins.nsf|view open faelle|view close|db close")
            << c.name;
        // A cancel is not a failure: the open stops in the same way, but without a box and without
        // a trace line.
        EXPECT_EQ(rig.prompt.Texts, c.boxes) << c.name;
        EXPECT_EQ(rig.LogLines(), c.trace) << c.name;
    }
}

TEST(WorkbookFailures, AViewThatFailsToBuildShowsWhyAndIsUnloaded) {
    struct Case {
        const char* name;
        std::function<void()> newView;    // the factory, before it makes the view
        std::function<void()> initialize; // the view's build
        QStringList boxes;
        QStringList trace;
    };
    const Case cases[] = {
        {"the graph build throws",
         nullptr,
         [] { throw std::length_error("zu viele Knoten"); },
         {"zu viele Knoten"},
         {"LOG: Workbook: view B|1: zu viele Knoten"}},
        {"the window cannot be made",
         [] { throw std::runtime_error("kein Fenster"); },
         nullptr,
         {"kein Fenster"},
         {"LOG: Workbook: view B|1: kein Fenster"}},
        {"the person cancels the build", nullptr, [] { throw CommandCancelled(); }, {}, {}},
    };
    for (const Case& c : cases) {
        FailureRig rig;
        ASSERT_EQ(rig.Open(), WorkflowModeAgentsTasks);
        ASSERT_TRUE(rig.workbook->OpenView(GraphModeSingle, Entity::Agent, 1, "A"));
        auto first = rig.failing.Made.last();
        const qsizetype made = rig.failing.Made.size();
        // Set after view A has been built, so the failure strikes only view B.
        rig.failing.OnNewView = c.newView;
        rig.failing.Prepare = [&c](FailingView& v) { v.OnInitialize = c.initialize; };

        EXPECT_FALSE(rig.workbook->OpenView(GraphModeWorkstep, Entity::Agent, 1, "B")) << c.name;
        EXPECT_EQ(rig.prompt.Texts, c.boxes) << c.name;
        for (int flags : rig.prompt.Flags)
            EXPECT_EQ(flags, BoxOKOnly + BoxCritical) << c.name;
        EXPECT_EQ(rig.LogLines(), c.trace) << c.name;
        // When the factory itself threw, no view B exists and the last entry is still view A,
        // which must not be unloaded. The check therefore applies only if a view was added.
        if (rig.failing.Made.size() > made) {
            EXPECT_TRUE(rig.failing.Made.last()->Unloaded) << c.name;
        }
        EXPECT_EQ(rig.workbook->Views(1), QList<WorkbookView*>{first.get()}) << c.name;
        EXPECT_EQ(first->Events.last(), WorkbookModeOneWorkflow) << c.name; // nothing reached it
        EXPECT_EQ(BusyCursor::Depth(), 0) << c.name;
    }
}

// A throwing rebuild must not keep the remaining views from theirs. The reasons are collected into
// one box at the end, each different text once, in the order of the views; the trace log gets a
// line per failing view instead.
TEST(WorkbookFailures, ARefreshThatFailsLeavesTheOtherViewsToTheirsAndSaysWhyOnce) {
    struct Case {
        const char* name;
        QString a, b, c; // what each view's rebuild throws ("" for nothing)
        QStringList boxes;
        QStringList trace;
    };
    const Case cases[] = {
        {"one fails",
         "",
         "Speicher voll",
         "",
         {"Speicher voll"},
         {"LOG: Workbook: refresh B|1: Speicher voll"}},
        {"two fail alike",
         "Speicher voll",
         "",
         "Speicher voll",
         {"Speicher voll"},
         {"LOG: Workbook: refresh A|1: Speicher voll", "LOG: Workbook: refresh C|1: Speicher voll"}},
        {"two fail apart",
         "Speicher voll",
         "Knoten fehlt",
         "",
         {"Speicher voll\nKnoten fehlt"},
         {"LOG: Workbook: refresh A|1: Speicher voll", "LOG: Workbook: refresh B|1: Knoten fehlt"}},
        {"none fails", "", "", "", {}, {}},
    };
    for (const Case& c : cases) {
        FailureRig rig;
        ASSERT_EQ(rig.Open(), WorkflowModeAgentsTasks);
        for (const char* title : {"A", "B", "C"})
            ASSERT_TRUE(rig.workbook->OpenView(GraphModeSingle, Entity::Agent, 1, title));
        const QString throws[] = {c.a, c.b, c.c};
        // Views were made in the order A, B, C, so index 0, 1 and 2 match the three texts. For
        // "two fail apart" view A throws "Speicher voll", B throws "Knoten fehlt" and C gets no
        // hook.
        for (int i = 0; i < 3; ++i)
            if (!throws[i].isEmpty())
                rig.failing.Made[i]->OnRefresh = [what = throws[i]] {
                    throw std::runtime_error(what.toStdString());
                };
        rig.log->clear();

        rig.workbook->RefreshAllViews(1);
        EXPECT_EQ(rig.log->filter(QStringLiteral(": refresh")).size(), 3) << c.name;
        EXPECT_EQ(rig.prompt.Texts, c.boxes) << c.name;
        EXPECT_EQ(rig.LogLines(), c.trace) << c.name;
        // A view whose refresh failed stays open, unlike one whose first build failed.
        EXPECT_EQ(rig.workbook->Views(1).size(), 3) << c.name;
        EXPECT_EQ(BusyCursor::Depth(), 0) << c.name;
    }
}

TEST(WorkbookFailures, LoadAndSaveKeepTheirOwnBoxAndTraceTheReason) {
    FailureRig rig;
    const QString missing = kModelData + "/no-such-file.awb";
    EXPECT_EQ(rig.workbook->LoadWorkFlow(missing), 0);
    ASSERT_NE(rig.Open(), 0);
    EXPECT_FALSE(rig.workbook->SaveWorkFlow("/no/such/folder/x.awb", 1));
    // Exactly two boxes with the fixed texts: the reason does not bring up a further box of its
    // own.
    EXPECT_EQ(rig.prompt.Texts, QStringList({LoadFailedText(), SaveFailedText()}));
    const QStringList trace = rig.LogLines();
    // Asserted because the lines below index both entries.
    ASSERT_EQ(trace.size(), 2) << trace.join('\n').toStdString();
    EXPECT_TRUE(trace[0].startsWith("LOG: Workbook: load: ")) << trace[0].toStdString();
    EXPECT_TRUE(trace[0].contains(missing)) << trace[0].toStdString();
    EXPECT_TRUE(trace[1].startsWith("LOG: Workbook: save: ")) << trace[1].toStdString();
    EXPECT_TRUE(trace[1].contains("/no/such/folder/x.awb")) << trace[1].toStdString();
}
} // namespace

// Opening with a settings file whose field names are still to be confirmed: the field dialog starts
// from the file's names, and its Cancel stops the open like every other dialog's.
TEST_F(WorkbookRig, TheFieldDialogStartsFromASettingsFilesNamesAndItsCancelStopsTheOpen) {
    auto settings = SettingsToConfirm();
    EXPECT_EQ(workbook->OpenWorkBook(settings), 0);
    // The double records what the dialog was opened with. One entry shows that it was asked once,
    // although the file already named the fields.
    ASSERT_EQ(dialogs.FieldStarts.size(), 1);
    EXPECT_EQ(dialogs.FieldStarts[0].AgentField, "Bearbeiter");
    EXPECT_EQ(dialogs.FieldStarts[0].NumberField, "Nummer");
    EXPECT_EQ(dialogs.FieldStarts[0].TextKey, "B-1");
    EXPECT_EQ(log->join('|').toStdString(),
              "db open eins.nsf|view open faelle|dialog fields|view close|db close")
        << "nothing read after the Cancel";
    EXPECT_FALSE(workbook->TheWorkflow(1));

    // OK takes the dialog's names over, as before.
    FieldChoice chosen;
    // The agent field stays empty although the settings named one. The dialog's answer counts as a
    // whole, so this becomes an open for tasks alone.
    chosen.TaskField = "Aufgabe";
    dialogs.Fields << chosen;
    import.ReadMode = WorkflowModeTasks;
    log->clear();
    EXPECT_EQ(workbook->OpenWorkBook(SettingsToConfirm()), WorkflowModeTasks);
    EXPECT_TRUE(log->contains("read"));
}

namespace {
// A load or save that fails keeps its fixed text; beneath it the box shows the model's reason, a file
// of another kind said first in the program's language. The trace log keeps the reason as well.
TEST(WorkbookFailures, AFailedLoadOrSaveShowsTheModelsReasonBeneathItsFixedText) {
    const QString kWrongKind = QString::fromUtf8("Die Datei ist keine Analysedatei dieser Version.");
    // The fixed words of a reason before (0) or after (1) its placeholder `mark`.
    auto words = [](int id, const char* mark, int part) {
        return ResString(id).section(QLatin1String(mark), part, part);
    };
    struct Case {
        const char* name;
        bool save;
        QString file;
        QStringList detailHolds; ///< pieces the detail holds, in this order
    };
    const Case cases[] = {
        {"a truncated analysis",
         false,
         kModelData + "/awb-truncated.awb",
         {kModelData + "/awb-truncated.awb", words(ReasonText::DataEnd, "%1", 0)}},
        {"a file of another kind",
         false,
         kModelData + "/settings-windows1252.set",
         {kWrongKind + "\n", kModelData + "/settings-windows1252.set",
          words(ReasonText::WrongVersion, "%1", 0)}},
        {"a folder that is not there",
         true,
         "/no/such/folder/x.awb",
         {"/no/such/folder/x.awb", words(ReasonText::AnalysisFileNotWritten, "%2", 0).section("%1", 1)}},
        {"a folder in the file's place",
         true,
         kModelData,
         {kModelData, ResString(ReasonText::FileNotRegular)}},
    };
    for (const Case& c : cases) {
        FailureRig rig;
        if (c.save) {
            // Saving needs a filled slot; on an empty one the call would fail silently and show no
            // box to inspect.
            ASSERT_NE(rig.Open(), 0) << c.name;
            EXPECT_FALSE(rig.workbook->SaveWorkFlow(c.file, 1)) << c.name;
        } else {
            EXPECT_EQ(rig.workbook->LoadWorkFlow(c.file), 0) << c.name;
        }
        ASSERT_EQ(rig.prompt.Texts, QStringList{c.save ? SaveFailedText() : LoadFailedText()}) << c.name;
        EXPECT_EQ(rig.prompt.Flags.last(), BoxOKOnly) << c.name;
        const QString detail = rig.prompt.Details.last();
        // Each search starts where the last piece ended, which enforces the order. A piece of 5
        // characters found at 10 moves the start to 15. A missing piece gives -1, fails the check
        // and leaves the start where it was, so the later pieces are still judged sensibly.
        qsizetype at = 0;
        for (const QString& piece : c.detailHolds) {
            const qsizetype found = detail.indexOf(piece, at);
            EXPECT_GE(found, at) << c.name << ": " << piece.toStdString() << " in " << detail.toStdString();
            at = found < 0 ? at : found + piece.size();
        }
        // Holds both ways: the sentence about the wrong kind must lead the detail in that one case
        // and must not lead it in the others.
        EXPECT_EQ(detail.startsWith(kWrongKind), c.detailHolds.first().startsWith(kWrongKind)) << c.name;
        const QStringList trace = rig.LogLines();
        ASSERT_EQ(trace.size(), 1) << c.name;
        // The last piece comes from the model's own reason, so the trace line has to carry that
        // reason and not just the fixed text.
        EXPECT_TRUE(trace[0].contains(c.detailHolds.last())) << c.name << ": " << trace[0].toStdString();
    }
}

// A name from the file reaches the box without breaking its lines or turning the text around it.
TEST(WorkbookFailures, TheReasonShowsAFileNameWithControlsAsText) {
    FailureRig rig;
    // The name holds a right-to-left override and a newline, both of which would disturb a box if
    // shown raw.
    const QString file = QDir::temp().filePath(QString::fromUtf8("kaputt\u202E\nbwa.awb"));
    {
        QFile out(file);
        ASSERT_TRUE(out.open(QIODevice::WriteOnly));
        out.write(" 1.30\x01");
    }
    EXPECT_EQ(rig.workbook->LoadWorkFlow(file), 0);
    // Removed before the checks, so a failed expectation leaves no odd file behind in the
    // temporary folder.
    QFile::remove(file);
    const QString detail = rig.prompt.Details.last();
    EXPECT_FALSE(detail.contains(QLatin1Char('\n'))) << detail.toStdString();
    // The newline appears as a backslash and an "n". The override stays in the text and is
    // contained by the marks checked next.
    EXPECT_TRUE(detail.contains(QStringLiteral("kaputt\u202E\\nbwa.awb"))) << detail.toStdString();
    // The turn ends inside the reason: an isolate around it, every embedding closed before its end.
    EXPECT_TRUE(detail.startsWith(QChar(0x2068)));
    // U+202C ends the override that came with the name, and U+2069 ends the isolate opened by
    // U+2068. Without the first, the override would still be open when the reason ends.
    EXPECT_TRUE(detail.endsWith(QString(QChar(0x202C)) + QChar(0x2069)));
}

// The database's title stands in a view's caption as text: a newline cannot break it, a right-to-left
// override cannot turn the view's own title around.
TEST_F(WorkbookRig, AViewCaptionShowsTheDatabasesTitleAsText) {
    import.Title = QString::fromUtf8("Best\u202Eellungen\nZweite Zeile");
    ASSERT_EQ(Open(), WorkflowModeAgentsTasks);
    const QString caption = workbook->ViewWindowTitle(1, QStringLiteral("Bearbeitungsschritte Bearbeiter"));
    EXPECT_FALSE(caption.contains(QLatin1Char('\n')));
    // The second line's words are still there: the newline is replaced, not the rest of the title
    // cut off.
    EXPECT_TRUE(caption.contains(QStringLiteral("Zeile")));
    const qsizetype closed = caption.indexOf(QString(QChar(0x202C)) + QChar(0x2069));
    ASSERT_GE(closed, 0) << "the override is closed within the title";
    // The closing marks stand before the view's own title, so that title and the workflow number
    // in brackets read in their normal direction.
    EXPECT_LT(closed, caption.indexOf(QStringLiteral("Bearbeitungsschritte Bearbeiter(1)")));
    EXPECT_TRUE(caption.endsWith(QStringLiteral("Bearbeitungsschritte Bearbeiter(1)")));
}

// A settings record can hold any number as its agent filter; the import takes only what the filter
// dialog gives, and says which range that is.
TEST_F(WorkbookRig, ASettingsFilterOutsideTheDialogsRangeIsRefusedWithThatRange) {
    struct Case {
        int16_t filter;
        bool opens;
    };
    // One value just above the range, one below it, and the largest an int16_t can hold, against 0
    // and NamePartAll, which the import accepts.
    const Case cases[] = {{256, false}, {-2, false}, {32767, false}, {0, true}, {NamePartAll, true}};
    for (const Case& c : cases) {
        auto settings = SettingsToConfirm();
        // Fields count as confirmed, so no dialog is asked and the filter is the only thing that
        // can stop the open.
        settings->FieldMissing = 0;
        settings->AgentFilter = c.filter;
        prompt.Texts.clear();
        log->clear();
        const int16_t mode = workbook->OpenWorkBook(settings);
        EXPECT_EQ(mode != 0, c.opens) << c.filter;
        if (c.opens) {
            EXPECT_TRUE(prompt.Texts.isEmpty()) << c.filter;
            // Frees the slot for the next case. Closing the last workflow makes the host drop its
            // reference; the fixture's own member keeps the workbook alive for the cases that
            // follow.
            workbook->CloseWorkflow(workbook->FilledSlot(2));
            continue;
        }
        ASSERT_EQ(prompt.Texts.size(), 1) << c.filter;
        EXPECT_EQ(prompt.Texts.first(),
                  QString::fromUtf8("Der Bearbeiter Filter '%1' liegt nicht zwischen 0 und "
                                    "255 (-1: beim Import fragen).")
                      .arg(c.filter));
        // The refusal comes before the read but after the database and view were opened, so both
        // still have to be closed in the usual order.
        EXPECT_FALSE(log->contains(QStringLiteral("read"))) << c.filter;
        EXPECT_TRUE(log->join('|').endsWith("view close|db close")) << c.filter;
    }
}

// Calculate differences tells the main window what came of it; the difference a show needs is
// computed without a word.
TEST_F(WorkbookRig, CalculateDifferencesTellsTheHostAndTheShowDoesNot) {
    // Turns each report into one text: the sizes of the two difference lists when there is a
    // result, or "failed: " with the reason when the pointer is null.
    struct Reporting : FakeHost {
        using FakeHost::FakeHost;
        QStringList Reports;
        void DiffCalculated(const DiffWorkflow* diff, const QString& failure) override {
            Reports.append(diff ? QStringLiteral("%1 %2")
                                      .arg(diff->DiffWorkflow1().size())
                                      .arg(diff->DiffWorkflow2().size())
                                : QStringLiteral("failed: ") + failure);
        }
    } reporting{log};
    services.host = &reporting;
    // Built again so that the workbook reports to this host instead of the fixture's.
    workbook = std::make_shared<Workbook>(services);
    reporting.Held = workbook;
    EXPECT_FALSE(workbook->Difference().CalcDiffWorkflow());
    EXPECT_EQ(reporting.Reports, QStringList{"failed: "}) << "one workflow: no reason to give";
    ASSERT_NE(Open(), 0);
    ASSERT_NE(Open(), 0);
    EXPECT_TRUE(workbook->Difference().CalcDiffWorkflow());
    EXPECT_EQ(reporting.Reports.last(), "0 0");
    // Without this the show below would find the finished difference and prove nothing; now it has
    // to compute one.
    workbook->Difference().RemoveDiffWorkflow();
    reporting.Reports.clear();
    EXPECT_TRUE(workbook->Difference().GetDiffDocuments(1).has_value());
    EXPECT_TRUE(reporting.Reports.isEmpty());
    // The host is local to this test and ends before the fixture does. Both owners let go here, so
    // the workbook does not outlive the host it was given.
    workbook.reset();
    reporting.Held.reset();
}
} // namespace
