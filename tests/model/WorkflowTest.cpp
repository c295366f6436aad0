/*
 * Tests the import of a view into a Workflow and the selections, filters, cursors and queries that
 * work on the result. Notes are arranged in the fake library of a FakeSession, read into a
 * Workflow, and the numbers given to documents, agents, tasks and their combinations are then
 * compared. Those numbers start at 1, and 0 stands for none. Where a test calls Read itself
 * through the program-wide access, the database is opened first and then the view. Selections and
 * filter changes rebuild the indexes, so the order of calls within a test matters.
 */
#include "ImportSupport.h"

#include "model/ADJList.h"
#include "model/ProgramTexts.h"
#include "model/ReasonTexts.h"

#include <QBuffer>
#include <algorithm>
#include <gtest/gtest.h>

namespace {
// The view and field names serve both the arranged notes and the import settings, so the two sides
// must use the same constants.
const QString V = QStringLiteral("V");
const QString Agents = QStringLiteral("Bearbeiter");
const QString Tasks = QStringLiteral("Aufgabe");

// Builds the alternating list of field names and values that a note takes. A null argument leaves
// the field out altogether, which differs from a field with an empty value.
QStringList Fields(const char* agents, const char* tasks) {
    QStringList fields;
    if (agents) fields << Agents << QString::fromUtf8(agents);
    if (tasks) fields << Tasks << QString::fromUtf8(tasks);
    return fields;
}

// Agents A, B and tasks X, Y, Z over three documents; document 3 has only B and Z.
void ThreeDocuments(FakeNotesLibrary& fake) {
    // The category rows and note 12, which has no steps, are there to be skipped: notes 11, 13 and
    // 14 become documents 1, 2 and 3. Agents are numbered A 1, B 2, and tasks X 1, Y 2, Z 3. The
    // combinations in order of appearance are A-X, B-Y, A-Y, B-X and B-Z.
    fake.Category(V)
        .Doc(V, 11, Fields("A;B", "X;Y"))
        .Doc(V, 12, {QStringLiteral("Betreff"), QStringLiteral("no steps")})
        .Category(V)
        .Doc(V, 13, Fields("A;B", "Y;X"))
        .Doc(V, 14, Fields("B", "Z"))
        .Category(V);
}

// Copies the numbers into a list that can be compared. A null pointer and an empty container both
// give an empty list, so tests that care about the difference compare the pointer itself.
QList<int16_t> Items(const Workflow::ItemListPtr& items) {
    QList<int16_t> out;
    if (items)
        for (int16_t n : *items)
            out << n;
    return out;
}

// Lists the numbers of the selected documents in ascending order.
QList<int16_t> Selected(const Workflow& wf) {
    QList<int16_t> out;
    for (int16_t d = 1; d <= wf.NumOfDocs(); ++d)
        if (wf.DocSelected(d)) out << d;
    return out;
}

// An import's records and graphs lie in memory of its own: a graph held on outlives a second
// import, a load over it and the workflow itself, and every record is released once.
TEST(WorkflowImport, AGraphHeldOnOutlivesReimportLoadAndTheWorkflow) {
    FakeSession s;
    ThreeDocuments(*s.Fake);
    auto wf = s.Read(V, Agents, Tasks);
    ASSERT_TRUE(s.LastRead) << qPrintable(wf->ImportFailure());
    // Shares ownership of the graph of document 3, which has the single step B-Z.
    std::shared_ptr<ADJList> kept = wf->Document(3)->UpdatedBy;
    // The second import runs on the same workflow, so the database and view are opened here by
    // hand and closed again in reverse order.
    TheNotesAccess->nDBOpen(QStringLiteral("fake.nsf"));
    TheNotesAccess->nViewOpen(V);
    ASSERT_TRUE(wf->Read()) << qPrintable(wf->ImportFailure());
    TheNotesAccess->nViewClose();
    TheNotesAccess->nDBClose();
    QBuffer file;
    file.open(QIODevice::ReadWrite);
    wf->Save(file);
    // Saving leaves the position at the end of the buffer; without going back, the load would find
    // nothing to read.
    file.seek(0);
    wf->Load(file);
    EXPECT_EQ(wf->NumOfDocs(), 3);
    EXPECT_EQ(wf->DocJob(3), "3");
    // The workflow has to go before the graph is read, otherwise it could still be what keeps the
    // records alive.
    wf.reset();
    ASSERT_EQ(kept->NumOfTasks(), 1);
    EXPECT_EQ(kept->Step(1).Number, 1);
    EXPECT_EQ(kept->Step(1).WorkStep, 1);
    // The last owner must let go before the trace is finished, or the graph would still be missing
    // from the second count.
    kept.reset();
    const QStringList log = s.Trace.Finish();
    // Each class has a line in the trace with two counts, such as "ADJList, I: 6, T: 6". A
    // difference would mean a record not released, or released more than once.
    for (const char* name : {"DocumentInfo", "ADJList", "VertexMapping", "ADJVertex", "WSTask"}) {
        const QString prefix = QString::fromLatin1(name) + QStringLiteral(", I: ");
        auto line =
            std::find_if(log.begin(), log.end(), [&](const QString& l) { return l.startsWith(prefix); });
        ASSERT_NE(line, log.end()) << name;
        const QStringList counts = line->mid(prefix.size()).split(QStringLiteral(", T: "));
        ASSERT_EQ(counts.size(), 2) << qPrintable(*line);
        EXPECT_EQ(counts[0], counts[1]) << qPrintable(*line);
    }
}

TEST(WorkflowImport, KeepsDocumentsWithStepsInViewOrderAndCountsThemInTheProgressWindow) {
    FakeSession s;
    ThreeDocuments(*s.Fake);
    auto wf = s.Read(V, Agents, Tasks);
    ASSERT_TRUE(s.LastRead) << qPrintable(wf->ImportFailure());
    EXPECT_EQ(wf->NumOfDocs(), 3);
    EXPECT_EQ(wf->DocID(1), 11);
    EXPECT_EQ(wf->DocID(2), 13); // the note without steps takes no number
    EXPECT_EQ(wf->DocID(3), 14);
    // No note here has a type field, so the name of the field in brackets stands in for the value.
    EXPECT_EQ(wf->DocType(3), "[Typ]");
    EXPECT_EQ(wf->DocJob(3), "3");
    EXPECT_EQ(wf->MaxNumOfSteps(), 2);
    EXPECT_EQ(wf->Mode(), WorkflowModeAgentsTasks);
    // The window is created and shown before the first document and unloaded after the last. Only
    // documents kept are counted, so the three steps of the count show that note 12 caused no
    // update.
    EXPECT_EQ(*s.Window->Progress,
              QStringList({"new", "documents 0", "show", "documents 1", "repaint", "documents 2", "repaint",
                           "documents 3", "repaint", "unload"}));
    // Every step was registered: A in 1 and 2, B everywhere; combinations numbered as met.
    EXPECT_EQ(wf->NumOfDocsUpdatedByAgent(1), 2);
    EXPECT_EQ(wf->NumOfDocsUpdatedByAgent(2), 3);
    // Document 1 gives combinations 1 (A-X) and 2 (B-Y), document 2 gives 3 (A-Y) and 4 (B-X). The
    // name joins agent and task with CR LF.
    EXPECT_EQ(wf->mapAgentsTasks->GetName(4), "B\r\nX");
    EXPECT_EQ(Items(wf->SelectedTasks()), QList<int16_t>({1, 2, 3}));
}

// One import that must fail: how the library is arranged, the key to read by and the words
// expected in the reason.
struct FailureCase {
    const char* name;
    std::function<void(FakeNotesLibrary&)> arrange;
    const char* key;
    const char* failure; // part of ImportFailure()
};

class ImportFailure : public ::testing::TestWithParam<FailureCase> {};

TEST_P(ImportFailure, EndsFalseWithTheProgressWindowClosedAndTheReasonLogged) {
    const FailureCase& c = GetParam();
    FakeSession s;
    LanguageScope english(LanguageOffsetEnglish); // the failures are parts of the English texts
    // Indexing creates the view if it is absent, so the case with no rows fails for want of
    // documents and not for want of a view.
    s.Fake->Views[V]; // the view exists, maybe empty
    c.arrange(*s.Fake);
    auto settingsKey = QString::fromUtf8(c.key);
    auto settings = std::make_shared<DBSetting>();
    settings->AgentField = Agents;
    settings->TaskField = Tasks;
    // The number and predecessor fields are set for every case, although only the cases about step
    // numbers have notes that contain them.
    settings->NumberField = QStringLiteral("Nr");
    settings->PredecessorsField = QStringLiteral("Vorg");
    settings->Key = settingsKey;
    TheNotesAccess->nDBOpen(QStringLiteral("x"));
    TheNotesAccess->nViewOpen(V);
    Workflow wf;
    wf.SetTheSettings(settings);
    EXPECT_FALSE(wf.Read());
    EXPECT_TRUE(wf.ImportFailure().contains(QString::fromUtf8(c.failure))) << qPrintable(wf.ImportFailure());
    // The window must be closed on failure too, or it would stay open over the program.
    EXPECT_TRUE(s.Window->ProgressClosed());
    QStringList trace = s.Trace.Finish();
    // The reason kept by the workflow and the one logged have to be the same text.
    EXPECT_TRUE(trace.contains(QStringLiteral("LOG: Workflow: ") + wf.ImportFailure()));
}

INSTANTIATE_TEST_SUITE_P(
    Workflow, ImportFailure,
    ::testing::Values(FailureCase{"EmptyView", [](FakeNotesLibrary&) {}, "", "no document"},
                      FailureCase{"OnlyCategories", [](FakeNotesLibrary& f) { f.Category(V).Category(V); },
                                  "", "no document"},
                      FailureCase{"NoStepFields",
                                  [](FakeNotesLibrary& f) {
                                      // A type alone makes no step, so the note is passed over and
                                      // no document remains.
                                      f.Doc(V, 1, {QStringLiteral("Typ"), QStringLiteral("T")});
                                  },
                                  "", "no document"},
                      // The read fails: the rows of an earlier read must not be walked.
                      FailureCase{
                          "KeyWithoutEntries",
                          [](FakeNotesLibrary& f) { f.Doc(V, 1, Fields("A", "X"), QStringLiteral("k")); },
                          "other", "cannot be read"},
                      FailureCase{"MissingEntryPoint",
                                  [](FakeNotesLibrary& f) {
                                      f.Doc(V, 1, Fields("A", "X"));
                                      // The note itself is in order; the import fails because a
                                      // function of the library is absent.
                                      f.Missing << QStringLiteral("GetNoteID");
                                  },
                                  "", "incomplete"},
                      FailureCase{"DocumentThatCannotBeOpened",
                                  [](FakeNotesLibrary& f) {
                                      f.Doc(V, 1, Fields("A", "X")).Doc(V, 2, Fields("B", "Y"));
                                      f.Unreadable << 2;
                                  },
                                  "", "Document 2 cannot be opened"},
                      FailureCase{"StepNumberBeyond16Bits",
                                  [](FakeNotesLibrary& f) {
                                      // 40000 exceeds the sixteen-bit maximum of 32767. The
                                      // predecessor value starts with a semicolon because the
                                      // first step has none, and the second step names the first
                                      // as agent, task and number.
                                      f.Doc(V, 1,
                                            Fields("A;B", "X;Y")
                                                << QStringLiteral("Nr") << QStringLiteral("1;40000")
                                                << QStringLiteral("Vorg") << QStringLiteral(";A!X!1"));
                                  },
                                  "", "40000"},
                      // Notes are built behind the reading: a failure of a build is the one
                      // reported, with its document, even when the reading failed further on.
                      FailureCase{"BuildFailsBeforeLaterNotes",
                                  [](FakeNotesLibrary& f) {
                                      f.Doc(V, 1, Fields("A", "X"))
                                          .Doc(V, 2,
                                               Fields("A;B", "X;Y")
                                                   << QStringLiteral("Nr") << QStringLiteral("1;40000")
                                                   << QStringLiteral("Vorg") << QStringLiteral(";A!X!1"))
                                          .Doc(V, 3, Fields("B", "Y"))
                                          .Doc(V, 4, Fields("C", "Z"));
                                      // Two failures compete: the build of document 2 and the
                                      // opening of note 4. The earlier document has to be the one
                                      // reported.
                                      f.Unreadable << 4;
                                  },
                                  "", "Import of document 2 failed: The number \"40000\""}),
    [](const auto& param) { return std::string(param.param.name); });

TEST(WorkflowImport, AKeyThatMatchesNothingNeverWalksTheRowsOfAnEarlierRead) {
    FakeSession s;
    s.Fake->Doc(V, 1, Fields("A", "X"), QStringLiteral("k"));
    TheNotesAccess->nDBOpen(QStringLiteral("x"));
    TheNotesAccess->nViewOpen(V);
    // This first read has to succeed, so that rows are there for a later read to walk by mistake.
    ASSERT_EQ(TheNotesAccess->nViewReadEntries(QString()), -1);
    auto settings = std::make_shared<DBSetting>();
    settings->AgentField = Agents;
    settings->Key = QStringLiteral("other");
    Workflow wf;
    wf.SetTheSettings(settings);
    EXPECT_FALSE(wf.Read());
    // A false result alone could also come from a later failure. That no note was opened shows the
    // old rows were left alone.
    EXPECT_EQ(s.Fake->Calls.value(QStringLiteral("NoteOpen")), 0);
}

TEST(WorkflowImport, AMoveThatFailsEndsTheWalkEvenWhenTheLibraryNeverReportsTheEnd) {
    FakeSession s;
    s.Fake->Doc(V, 1, Fields("A", "X")).Doc(V, 2, Fields("B", "Y"));
    // The fake now never reports the end of the view, so only the failing move can stop the walk.
    s.Fake->SkipNeverEnds = true;
    auto wf = s.Read(V, Agents, Tasks);
    EXPECT_TRUE(s.LastRead);
    EXPECT_EQ(wf->NumOfDocs(), 2);
    // Two openings for two notes: the last note was not read again in a loop.
    EXPECT_EQ(s.Fake->Calls.value(QStringLiteral("NoteOpen")), 2);
}

// Imports the largest number of documents a signed sixteen-bit number can hold, then one more. The
// notes have only an agent, the same in all of them, so that the index of this one agent reaches
// the limit as well.
TEST(WorkflowImport, HoldsExactly32767DocumentsAndRefusesOneMore) {
    for (int count : {32767, 32768}) {
        FakeSession s;
        auto& rows = s.Fake->Views[V];
        // Reserved up front because the loop below appends tens of thousands of rows to this view.
        rows.reserve(static_cast<size_t>(count));
        for (int i = 1; i <= count; ++i)
            s.Fake->Doc(V, static_cast<uint32_t>(i), {Agents, QStringLiteral("A")});
        auto wf = s.Read(V, Agents, QString());
        if (count == 32767) {
            ASSERT_TRUE(s.LastRead) << qPrintable(wf->ImportFailure());
            EXPECT_EQ(wf->NumOfDocs(), 32767);
            EXPECT_EQ(wf->DocJob(32767), "32767");
            EXPECT_EQ(wf->NumOfDocsUpdatedByAgent(1), 32767);
            EXPECT_EQ(wf->UpdatedByAgentDoc(1, 32767), 32767);
            // Loops over every document end at 32767 instead of wrapping.
            EXPECT_EQ(wf->AvailableDocs().Count(), 32767);
            // Kept in a variable because the selection takes an address.
            auto all = wf->AvailableDocs();
            wf->SetSelectedDocs(&all);
            EXPECT_EQ(wf->DocCursor(), 32767);
            // Changing the filter builds the index of agents anew, which must also stop at the
            // limit.
            wf->SetAgentFilter(NamePartCommonName);
            EXPECT_EQ(wf->NumOfDocsUpdatedByAgent(1), 32767);
            wf->ResetPointers();
            int visited = 0;
            // The cursor has to report the end after document 32767, although 32768 does not fit
            // sixteen bits. The visits are counted in an int, which cannot wrap here.
            for (; !wf->LastDoc(); wf->NextDoc())
                ++visited;
            EXPECT_EQ(visited, 32767);
        } else {
            EXPECT_FALSE(s.LastRead);
            // What the limit is, and what the person can do.
            EXPECT_EQ(wf->ImportFailure(), ResString(ReasonText::ImportOfDocument)
                                               .arg(32768)
                                               .arg(ResString(ReasonText::ViewTooLarge).arg(32767)));
        }
    }
}

TEST(WorkflowSelection, ByAgentsSharesTheTaskContainerAndSelectsTheAgentsDocuments) {
    FakeSession s;
    ThreeDocuments(*s.Fake);
    auto wf = s.Read(V, Agents, Tasks);
    auto a = std::make_shared<Workflow::ItemList>();
    a->Add(1, QStringLiteral("1"));
    a->Add(99, QStringLiteral("99")); // no index entry: passed over
    wf->SetSelectedAgents(a);
    EXPECT_EQ(wf->SelectedAgents(), a);
    // A selection by agents does not narrow the tasks: the selected tasks are the very container
    // of the available ones.
    EXPECT_EQ(wf->SelectedTasks(), wf->AvailableTasks());
    // Agent 1 is A, who has steps in documents 1 and 2 but not in 3.
    EXPECT_EQ(Selected(*wf), QList<int16_t>({1, 2}));

    auto t = std::make_shared<Workflow::ItemList>();
    t->Add(3, QStringLiteral("3"));
    // Selecting by tasks replaces the selection by agents instead of adding to it, and all agents
    // count as selected again.
    wf->SetSelectedTasks(t);
    EXPECT_EQ(wf->SelectedAgents(), wf->AvailableAgents());
    EXPECT_EQ(Selected(*wf), QList<int16_t>({3}));
    // A null selection is ignored and the earlier one stays.
    wf->SetSelectedTasks(nullptr);
    EXPECT_EQ(wf->SelectedTasks(), t);
}

TEST(WorkflowSelection, ByDocumentsRenumbersAgentsAndKeepsTaskNumbers) {
    FakeSession s;
    ThreeDocuments(*s.Fake);
    auto wf = s.Read(V, Agents, Tasks);
    Workflow::DocList docs;
    auto label = std::make_shared<DocIdentifier>();
    label->DocNumber = 3;
    docs.Add(label, QStringLiteral("3"));
    auto outside = std::make_shared<DocIdentifier>();
    // The workflow has three documents, so number 9 designates none and must be passed over
    // without disturbing the selection of document 3.
    outside->DocNumber = 9;
    docs.Add(outside, QStringLiteral("9"));
    wf->SetSelectedDocs(&docs);

    EXPECT_EQ(Selected(*wf), QList<int16_t>({3}));
    // The cursor rests on the last valid document of the selection.
    EXPECT_EQ(wf->DocCursor(), 3);
    EXPECT_EQ(Items(wf->AvailableAgents()), QList<int16_t>({1}));
    // B was agent 2 after the import and is agent 1 now, since only the agents of the selected
    // document are mapped. Agent numbers noted before a document selection are therefore stale,
    // while Z is still task 3.
    EXPECT_EQ(wf->mapAgents->GetAgentName(1), "B");
    EXPECT_EQ(wf->NumOfDocsUpdatedByAgent(1), 1);
    EXPECT_EQ(Items(wf->AvailableTasks()), QList<int16_t>({3}));
    EXPECT_EQ(wf->mapTasks->GetTaskName(3), "Z");
    EXPECT_EQ(wf->AvailableDocs().Count(), 3); // every document, selected or not

    // Steps of a document outside the selection name agents the new mapping does not hold.
    auto infos = wf->AllTaskInfosOf(1);
    ASSERT_EQ(infos.Count(), 2);
    // The first step of document 1 belongs to A, who is absent from the new mapping and so answers
    // 0; the second belongs to B, now 1.
    EXPECT_EQ(infos.Item(1)->AgentNumber, 0);
    EXPECT_EQ(infos.Item(2)->AgentNumber, 1);
}

TEST(WorkflowSelection, AFilterChangeAfterADocumentSelectionIndexesEveryTaskAgain) {
    FakeSession s;
    ThreeDocuments(*s.Fake);
    auto wf = s.Read(V, Agents, Tasks);
    Workflow::DocList docs;
    auto label = std::make_shared<DocIdentifier>();
    label->DocNumber = 3;
    docs.Add(label, QStringLiteral("3"));
    wf->SetSelectedDocs(&docs);
    // The filter change starts from all documents and drops the selection made just before. An
    // index left at document 3 alone would give tasks 1 and 2 no documents below.
    wf->SetAgentFilter(NamePartCommonName);

    EXPECT_EQ(Selected(*wf), QList<int16_t>({1, 2, 3}));
    EXPECT_EQ(Items(wf->AvailableTasks()), QList<int16_t>({1, 2, 3}));
    EXPECT_EQ(Items(wf->SelectedTasks()), QList<int16_t>({1, 2, 3}));
    EXPECT_EQ(wf->NumOfDocsUpdatedByTask(1), 2);
    EXPECT_EQ(wf->NumOfDocsUpdatedByTask(2), 2);
    EXPECT_EQ(wf->NumOfDocsUpdatedByTask(3), 1);
    EXPECT_TRUE(wf->IsDocUpdatedByTask(2, 1));
    // The combination is looked up by name because its number may have changed with the agents.
    EXPECT_EQ(wf->NumOfDocsUpdatedByAgentTask(wf->mapAgentsTasks->GetNumber(QStringLiteral("B\r\nZ"))), 1);
}

TEST(WorkflowFilter, MergesFullNamesThatCutToOneNameAndNumbersAgentsInFullNameOrder) {
    FakeSession s;
    // Three different full names, two of which share the common name Hans.
    s.Fake->Doc(V, 1, {Agents, QStringLiteral("Eva;CN=Hans/OU=Nord/O=F")})
        .Doc(V, 2, {Agents, QStringLiteral("CN=Hans/OU=Sued/O=F")});
    auto wf = s.Read(V, Agents, QString());
    ASSERT_EQ(wf->mapAgents->NumOfAgents(), 3);
    auto before = wf->AvailableAgents();
    wf->SetAgentFilter(NamePartAll); // the same value: nothing happens
    // The same container must come back: a rebuild would give an equal one at another address.
    EXPECT_EQ(wf->AvailableAgents(), before);

    wf->SetAgentFilter(NamePartCommonName);
    // The workflow writes the new filter through to the settings it was given.
    EXPECT_EQ(s.Settings->AgentFilter, NamePartCommonName);
    ASSERT_EQ(wf->mapAgents->NumOfAgents(), 2);
    EXPECT_EQ(wf->mapAgents->GetAgentName(2), "Hans");
    // Eva keeps number 1 and both forms of Hans share number 2. Document 1 has one of them and
    // document 2 the other, so the merged agent counts two documents.
    EXPECT_EQ(wf->NumOfDocsUpdatedByAgent(2), 2);
    EXPECT_EQ(wf->AllTaskInfosOf(1).Item(2)->AgentNumber, 2);
    EXPECT_EQ(wf->AllTaskInfosOf(2).Item(1)->AgentNumber, 2);
}

TEST(WorkflowFilter, OnlyStoresTheValueBeforeTheImportAndWithoutAgents) {
    FakeSession s;
    auto settings = std::make_shared<DBSetting>();
    Workflow empty;
    empty.SetTheSettings(settings);
    empty.SetAgentFilter(33);
    // Before an import there is nothing to rebuild; the value is stored as given and no container
    // appears.
    EXPECT_EQ(settings->AgentFilter, 33);
    EXPECT_EQ(empty.AvailableAgents(), nullptr);

    s.Fake->Doc(V, 1, {Tasks, QStringLiteral("X;Y")});
    auto wf = s.Read(V, QString(), Tasks);
    ASSERT_TRUE(s.LastRead);
    wf->SetAgentFilter(1);
    EXPECT_EQ(wf->AgentFilter(), 1);
    EXPECT_EQ(wf->mapAgents, nullptr);
    // A combination needs an agent and a task, so without agents there are none.
    EXPECT_EQ(wf->AvailableAgentsTasks().Count(), 0);
}

TEST(WorkflowQueries, NumbersOfAnEntityTheWorkflowLacksAreZero) {
    FakeSession s;
    s.Fake->Doc(V, 1, Fields("A;B", "X;Y"));
    auto agentsOnly = s.Read(V, Agents, QString());
    for (const auto& info : agentsOnly->AllTaskInfosOf(1)) {
        EXPECT_EQ(info->TaskNumber, 0);
        EXPECT_EQ(info->AgentTaskNumber, 0);
    }
    EXPECT_EQ(agentsOnly->Mode(), WorkflowModeAgents);
    // The session can be read again and gives a separate workflow, this time with tasks only.
    auto tasksOnly = s.Read(V, QString(), Tasks);
    for (const auto& info : tasksOnly->AllTaskInfosOf(1))
        EXPECT_EQ(info->AgentNumber, 0);
    EXPECT_EQ(tasksOnly->AvailableAgents(), nullptr);

    Workflow none;
    // A workflow without an import already has a mode, that of tasks.
    EXPECT_EQ(none.Mode(), WorkflowModeTasks);
    none.SetMode(WorkflowModeAgents);
    EXPECT_TRUE(none.AgentsPresent());
    EXPECT_FALSE(none.TasksPresent());
    // A value that is no known mode counts as neither agents nor tasks.
    none.SetMode(7);
    EXPECT_FALSE(none.AgentsPresent() || none.TasksPresent());
}

TEST(WorkflowQueries, IndexQueriesAnswerZeroForItemsAndPositionsWithoutEntry) {
    FakeSession s;
    ThreeDocuments(*s.Fake);
    auto wf = s.Read(V, Agents, Tasks);
    EXPECT_FALSE(wf->IsDocUpdatedByAgent(1, 99));
    EXPECT_EQ(wf->NumOfDocsUpdatedByAgent(99), 0);
    EXPECT_EQ(wf->NumOfDocsUpdatedByTask(99), 0);
    EXPECT_EQ(wf->NumOfDocsUpdatedByAgentTask(0), 0);
    // The queries order their arguments differently: this one takes the item and then a position
    // in its list of documents, while the test of a single document below takes the document
    // first. Task 3 occurs in one document, so position 1 answers 3 and position 2 answers 0.
    EXPECT_EQ(wf->UpdatedByTaskDoc(3, 1), 3);
    EXPECT_EQ(wf->UpdatedByTaskDoc(3, 2), 0);
    EXPECT_TRUE(wf->IsDocUpdatedByAgent(3, 2));
    EXPECT_FALSE(wf->IsDocUpdatedByAgent(3, 1));
    // The five pairs are A-X, B-Y, A-Y, B-X and B-Z.
    EXPECT_EQ(wf->AvailableAgentsTasks().Count(), 5);
}

TEST(WorkflowCursors, VisitSelectedDocumentsAndAnswerEmptyValuesWhereTheyDesignateNone) {
    FakeSession s;
    // A has steps in documents 1 and 3 only, which leaves a gap at 2 that the cursor must jump.
    s.Fake->Doc(V, 1, Fields("A;B", "X;Y")).Doc(V, 2, Fields("B", "Y")).Doc(V, 3, Fields("A", "Z"));
    auto wf = s.Read(V, Agents, Tasks);
    auto a = std::make_shared<Workflow::ItemList>();
    a->Add(1, QStringLiteral("1"));
    wf->SetSelectedAgents(a);
    ASSERT_EQ(Selected(*wf), QList<int16_t>({1, 3}));

    wf->ResetPointers();
    EXPECT_EQ(wf->DocCursor(), 1);
    wf->NextDoc();
    EXPECT_EQ(wf->DocCursor(), 3);
    wf->NextDoc();
    // One past the last document is the end position, and a further move must not leave it.
    EXPECT_EQ(wf->DocCursor(), 4);
    EXPECT_TRUE(wf->LastDoc());
    wf->NextDoc();
    EXPECT_EQ(wf->DocCursor(), 4);
    // Past the end every read answers an empty value.
    EXPECT_EQ(wf->GetType(), "");
    EXPECT_EQ(wf->GetCreated(), "");
    EXPECT_EQ(wf->GetID(), 0);
    EXPECT_EQ(wf->GetAllTaskInfos().Count(), 0);
    EXPECT_EQ(wf->GetTaskInfos().Count(), 0);

    // Document 2 is not selected, so the pointer is refused and designates no document; the job is
    // then empty.
    EXPECT_EQ(wf->SetDocPointer(2), 0);
    EXPECT_EQ(wf->GetJob(), "");
    // The second argument admits documents outside the selection, but still only numbers from 1 to
    // 3.
    EXPECT_EQ(wf->SetDocPointer(2, true), 2);
    EXPECT_EQ(wf->GetJob(), "2");
    EXPECT_EQ(wf->SetDocPointer(0, true), 0);
    EXPECT_EQ(wf->SetDocPointer(4, true), 0);

    EXPECT_TRUE(wf->SetWFStepPointer(wf->MaxNumOfSteps()));
    EXPECT_FALSE(wf->SetWFStepPointer(static_cast<int16_t>(wf->MaxNumOfSteps() + 1)));
    wf->ResetWFStepPointer();
    // Five moves are more than the two steps there are. The cursor stops one past the maximum, at
    // 3.
    for (int i = 0; i < 5; ++i)
        wf->NextWFStep();
    EXPECT_EQ(wf->StepCursor(), wf->MaxNumOfSteps() + 1);

    wf->SetSelectedAgents(std::make_shared<Workflow::ItemList>());
    wf->ResetPointers();
    // An empty container selects no document, unlike a null pointer, which would be ignored.
    EXPECT_TRUE(wf->LastDoc()); // nothing selected: past the end at once
}

// Queries that take a document and a level as arguments must neither read nor change the cursors,
// so that one walk cannot disturb another.
TEST(WorkflowCursors, CursorFreeQueriesDoNotDependOnOrMoveTheCursors) {
    FakeSession s;
    // In document 1 step A-X (10) comes first, B-Y (20) follows it, and C-Z (30) follows both.
    // This puts the three steps on levels 1, 2 and 3.
    s.Fake
        ->Doc(V, 1,
              Fields("A;B;C", "X;Y;Z") << QStringLiteral("Nr") << QStringLiteral("10;20;30")
                                       << QStringLiteral("Vorg") << QStringLiteral(";A!X!10;A!X!10|B!Y!20"))
        .Doc(V, 2, Fields("C", "Z"));
    auto wf = s.Read(V, Agents, Tasks, QStringLiteral("Nr"), QStringLiteral("Vorg"));
    ASSERT_TRUE(s.LastRead);
    // The cursors are set on another document on purpose: a query that used them would answer from
    // document 2.
    wf->SetDocPointer(2);
    wf->SetWFStepPointer(1);
    auto level3 = wf->TaskInfosAt(1, 3);
    ASSERT_EQ(level3.Count(), 1);
    // The identifier joins the agent number, the task number and the step's own number.
    EXPECT_EQ(level3.Item(1)->ID, "3|3|30");
    EXPECT_EQ(level3.Item(1)->AgentTaskNumber, 3);
    auto previous = wf->PrevTaskInfosOf(1, *level3.Item(1));
    ASSERT_EQ(previous.Count(), 2);
    EXPECT_EQ(previous.KeyAt(2), "2");
    EXPECT_EQ(previous.Item(2)->ID, "2|2|20");
    // A-X precedes both other steps, directly in each case.
    EXPECT_EQ(wf->NextTaskInfosOf(1, *previous.Item(1)).Count(), 2);
    EXPECT_EQ(wf->DocCursor(), 2);
    EXPECT_EQ(wf->StepCursor(), 1);
    // Note 2 has no number field, so its only step is given number 1.
    EXPECT_EQ(wf->GetTaskInfos().Item(1)->ID, "3|3|1");
    EXPECT_EQ(wf->GetNextTaskInfos(*level3.Item(1)).Count(), 0); // not in document 2's graph
}
// The walks of graphs and statistics read the same numbers through the cursor-free step queries as
// through the TaskInfo queries, in every mode and after a filter merges full names.
TEST(WorkflowQueries, StepListsAgreeWithTheTaskInfos) {
    // Names, fields and filter of one run. A negative filter value leaves the one from the import
    // in place.
    struct Case {
        const char* name;
        const char* agents;
        const char* tasks;
        int16_t refilter;
    };
    const Case cases[] = {{"agents and tasks", "CN=A/O=X;CN=B/O=Y;CN=A/O=Y", "X;Y;X", -1},
                          {"merged by the filter", "CN=A/O=X;CN=B/O=Y;CN=A/O=Y", "X;Y;X", 1},
                          {"agents only", "A;B;A", nullptr, -1},
                          {"tasks only", nullptr, "X;Y;Z", -1}};
    for (const Case& c : cases) {
        FakeSession s;
        // The first note brings numbers and predecessors, one of which, Q!Q!9, matches no step in
        // it. The second note has neither field, so both ways of building a graph are compared.
        s.Fake
            ->Doc(V, 1,
                  Fields(c.agents, c.tasks) << QStringLiteral("Nr") << QStringLiteral("1;2;3")
                                            << QStringLiteral("Vorg") << QStringLiteral(";1!1!1|Q!Q!9;2!2!2"))
            .Doc(V, 2, Fields(c.agents, c.tasks));
        auto wf = s.Read(V, c.agents ? Agents : QString(), c.tasks ? Tasks : QString(), QStringLiteral("Nr"),
                         QStringLiteral("Vorg"));
        ASSERT_TRUE(s.LastRead) << c.name;
        if (c.refilter >= 0) wf->SetAgentFilter(c.refilter);
        // One buffer serves all the calls, so each query must replace what the one before it left
        // there.
        std::vector<StepInfo> steps;
        StepCounts counts;
        std::vector<int32_t> agents, tasks, agentTasks;
        // Compares the infos with the present content of the buffer, and so has to be called
        // directly after the query that filled it.
        auto same = [&](const Workflow::TaskInfoList& infos, const char* what) {
            // A failed assertion leaves only this lambda, but it does so before the loop could
            // index past the end of the steps.
            ASSERT_EQ(static_cast<size_t>(infos.Count()), steps.size()) << c.name << " " << what;
            for (int k = 1; k <= infos.Count(); ++k) {
                const TaskInfo& info = *infos.Item(k);
                // The infos are counted from 1, the steps from 0.
                const StepInfo& step = steps[static_cast<size_t>(k - 1)];
                EXPECT_EQ(step.AgentNumber, info.AgentNumber) << c.name << " " << what;
                EXPECT_EQ(step.TaskNumber, info.TaskNumber) << c.name << " " << what;
                EXPECT_EQ(step.WorkStep, info.WorkStep) << c.name << " " << what;
                EXPECT_EQ(step.AgentTaskNumber, info.AgentTaskNumber) << c.name << " " << what;
            }
        };
        // Counts a number in a list that grows as needed. The first number 3 makes the list four
        // long; slot 0 collects steps without that entity.
        auto add = [](std::vector<int32_t>& list, int16_t n) {
            if (static_cast<size_t>(n) >= list.size()) list.resize(static_cast<size_t>(n) + 1, 0);
            ++list[static_cast<size_t>(n)];
        };
        // Documents and levels run from 0 to one past the end, so both kinds of query must also
        // agree on being empty outside the range.
        for (int16_t d = 0; d <= wf->NumOfDocs() + 1; ++d) {
            for (int16_t level = 0; level <= wf->MaxNumOfSteps() + 1; ++level) {
                wf->StepsAt(d, level, steps);
                same(wf->TaskInfosAt(d, level), "level");
            }
            wf->AllStepsOf(d, steps);
            same(wf->AllTaskInfosOf(d), "all");
            // The counts are added to those of earlier documents, which is why they are declared
            // outside this loop and compared only after it.
            wf->CountSteps(d, counts);
            for (const StepInfo& step : steps) {
                add(agents, step.AgentNumber);
                add(tasks, step.TaskNumber);
                add(agentTasks, step.AgentTaskNumber);
            }
        }
        // Whole vectors are compared, so their lengths must agree too: each ends at the highest
        // number met.
        EXPECT_EQ(counts.agents, agents) << c.name;
        EXPECT_EQ(counts.tasks, tasks) << c.name;
        EXPECT_EQ(counts.agentTasks, agentTasks) << c.name;
    }
}

// A workflow given its collaborators imports without the program's objects; without program
// settings it takes the default names, without a main window it shows no progress.
TEST(WorkflowImport, ReadsThroughTheServicesItIsGiven) {
    FakeSession s;
    s.Fake->Doc(V, 1, Fields("A;", "X;Y"));
    // Taking the access away leaves the program-wide pointer null, so an import that still used it
    // could not succeed.
    std::unique_ptr<NotesAccess> notes = std::move(TheNotesAccess);
    notes->nDBOpen(QStringLiteral("fake.nsf"));
    notes->nViewOpen(V);
    auto settings = std::make_shared<DBSetting>();
    settings->AgentField = Agents;
    settings->TaskField = Tasks;
    settings->AgentFilter = NamePartAll;
    // The workflow gets a plain pointer; the local owner has to keep the access alive during the
    // read.
    Workflow wf(ImportServices{notes.get(), nullptr, nullptr});
    wf.SetTheSettings(settings);
    ASSERT_TRUE(wf.Read()) << qPrintable(wf.ImportFailure());
    // "A;" splits into one agent while there are two tasks, so the second step has no agent and
    // gets the field's name in brackets.
    EXPECT_EQ(wf.mapAgents->GetAgentName(2), "[Bearbeiter]");
    EXPECT_TRUE(s.Window->Progress->isEmpty());

    Workflow without(ImportServices{});
    without.SetTheSettings(settings);
    // Without any services the read has to fail with a reason, not crash.
    EXPECT_FALSE(without.Read());
    EXPECT_FALSE(without.ImportFailure().isEmpty());
    // Handed back so that the program-wide pointer is set again when the session ends.
    TheNotesAccess = std::move(notes);
}
} // namespace
