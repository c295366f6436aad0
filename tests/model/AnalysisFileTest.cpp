// The analysis file: the hand-written golden file, round trips of imported workflows, older
// Windows-1252 files, and damaged files that must be refused without a trace.
#include "ImportSupport.h"
#include "WorkflowText.h"

#include "model/ADJList.h"
#include "model/LoadAhead.h"
#include "model/ModelError.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <algorithm>
#include <cstring>
#include <functional>
#include <gtest/gtest.h>
#include <ostream>
#include <sys/stat.h>

namespace {
const QString kData = QStringLiteral(MODEL_TEST_DATA);
const QString V = QStringLiteral("V");

QByteArray DataFile(const QString& name) {
    QFile file(kData + u'/' + name);
    EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << qPrintable(file.fileName());
    return file.readAll();
}

QByteArray Saved(const Workflow& wf) {
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    wf.Save(buffer);
    return buffer.data();
}

void LoadBytes(Workflow& wf, QByteArray bytes) {
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::ReadOnly);
    wf.Load(buffer);
}

// The golden workflow, field by field: agents and tasks, a full name with keys and one with a
// character beyond ASCII, two documents, one with a chain of two steps.
struct Field {
    const char* what;
    const char* hex;
};
const Field kGolden[] = {
    {"version text", "2031 2E33 30"},
    {"mode 3", "0300"},
    {"settings: database \"db\"", "0200 6462"},
    {"settings: view \"v\"", "0100 76"},
    {"settings: agent filter 255", "FF00"},
    {"settings: type field \"Typ\"", "0300 547970"},
    {"settings: job field \"Auftrag\"", "0700 41756674726167"},
    {"settings: no key", "0000"},
    {"settings: created field \"Erstellt\"", "0800 4572737465 6C6C74"},
    {"settings: modified field \"Geaendert\"", "0900 476561656E64657274"},
    {"settings: agent field \"Bearbeiter\"", "0A00 42656172626569746572"},
    {"settings: task field \"Aufgabe\"", "0700 41756667616265"},
    {"settings: no number field", "0000"},
    {"settings: no predecessors field", "0000"},
    {"settings: field missing 0", "0000"},
    {"title \"X\"", "0100 58"},
    {"last update 02.01.2020", "0000 0000 0067 E540"},
    {"full names: 2", "0200"},
    {"full name 1 \"CN=Anna/O=Firma\", icon 0", "0F00 434E3D416E6E612F4F3D4669726D61 0100 0000"},
    {"full name 2 \"B\xc3\xb6rt\" in UTF-8, icon 0", "0500 42C3B67274 0200 0000"},
    {"agents: 2", "0200"},
    {"agent 1 \"Anna/Firma\", icon 1", "0A00 416E6E612F4669726D61 0100 0100"},
    {"agent 2 \"B\xc3\xb6rt\", icon 2", "0500 42C3B67274 0200 0200"},
    {"tasks: 2", "0200"},
    {"task 1 \"P\", icon 1", "0100 50 0100 0100"},
    {"task 2 \"Q\", icon 2", "0100 51 0200 0200"},
    {"worksteps: 2", "0200"},
    {"workstep 1 \"Anna/Firma\\r\\nP\", icon 1", "0D00 416E6E612F4669726D610D0A50 0100 0100"},
    {"workstep 2 \"B\xc3\xb6rt\\r\\nQ\", icon 2", "0800 42C3B672740D0A51 0200 0200"},
    {"highest level 2", "0200"},
    {"documents: 2", "0200"},
    {"document 1: type \"T\"", "0100 54"},
    {"document 1: job \"1\"", "0100 31"},
    {"document 1: created 01.01.2020 12:00", "0000 0000 F066 E540"},
    {"document 1: no modification date", "0000 0000 0000 0000"},
    {"document 1: note ID 0x101", "0101 0000"},
    {"document 1: steps: 2", "0200"},
    {"document 1: step 1|1|1 at level 1", "0100 0100 0100 0100"},
    {"document 1: step 2|2|2 at level 2", "0200 0200 0200 0200"},
    {"document 1: vertices: 2", "0200"},
    {"document 1: vertex 1, no predecessor, successor 2", "0100 0000 0100 0200 0200"},
    {"document 1: vertex 2, predecessor 1, no successor", "0200 0100 0200 0100 0000"},
    {"document 2: type \"[Typ]\"", "0500 5B5479705D"},
    {"document 2: job \"2\"", "0100 32"},
    {"document 2: no creation date", "0000 0000 0000 0000"},
    {"document 2: modified 02.01.2020", "0000 0000 0067 E540"},
    {"document 2: note ID 0x102", "0201 0000"},
    {"document 2: steps: 1", "0100"},
    {"document 2: step 2|2|1 at level 1", "0200 0200 0100 0100"},
    {"document 2: vertices: 1", "0100"},
    {"document 2: vertex 1, no predecessor, no successor", "0100 0000 0000"},
};

QByteArray GoldenBytes() {
    QByteArray bytes;
    for (const Field& field : kGolden)
        bytes += Hex(field.hex);
    return bytes;
}

// Imports the golden workflow as the open command would leave it.
std::unique_ptr<Workflow> ImportGolden(FakeSession& s) {
    s.Fake
        ->Doc(V, 0x101,
              {"Bearbeiter", "CN=Anna/O=Firma; B\xc3\xb6rt", "Aufgabe", "P;Q", "Typ", "T", "Auftrag", "1",
               "Erstellt", "01.01.2020 12:00:00"})
        .Doc(V, 0x102, {"Bearbeiter", "B\xc3\xb6rt", "Aufgabe", "Q", "Geaendert", "02.01.2020"});
    auto wf = s.Read(V, QStringLiteral("Bearbeiter"), QStringLiteral("Aufgabe"));
    EXPECT_TRUE(s.LastRead) << qPrintable(wf->ImportFailure());
    s.Settings->Database = QStringLiteral("db");
    s.Settings->View = QStringLiteral("v");
    s.Settings->FieldMissing = 0;
    wf->DBTitle = QStringLiteral("X");
    return wf;
}

TEST(AnalysisFile, AnImportedWorkflowSavesAsTheHandWrittenGoldenFile) {
    FakeSession s;
    auto wf = ImportGolden(s);
    const QByteArray golden = GoldenBytes();
    EXPECT_EQ(DataFile(QStringLiteral("awb-golden.awb")).toHex(' '), golden.toHex(' '));
    EXPECT_EQ(Saved(*wf).toHex(' '), golden.toHex(' '));

    // Through a file, over a longer one: nothing of the earlier file stays behind.
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("a.awb"));
    QFile longer(path);
    ASSERT_TRUE(longer.open(QIODevice::WriteOnly));
    longer.write(QByteArray(1000, 'x'));
    longer.close();
    wf->Save(path);
    QFile written(path);
    ASSERT_TRUE(written.open(QIODevice::ReadOnly));
    EXPECT_EQ(written.readAll(), golden);
}

TEST(AnalysisFile, ATasksOnlyWorkflowHasNoAgentsAndNoWorksteps) {
    FakeSession s;
    s.Fake->Doc(V, 0x104, {"T", "P;Q"});
    auto wf = s.Read(V, QString(), QStringLiteral("T"));
    ASSERT_TRUE(s.LastRead);
    *s.Settings = DBSetting();
    s.Settings->Database = QStringLiteral("db");
    s.Settings->View = QStringLiteral("v");
    s.Settings->AgentFilter = 0;
    s.Settings->TaskField = QStringLiteral("T");
    s.Settings->FieldMissing = 0;
    wf->DBTitle = QStringLiteral("X");
    const QByteArray golden = Hex("2031 2E33 30  0200"                         // version, mode 2
                                  "0200 6462  0100 76  0000"                   // "db", "v", filter 0
                                  "0000 0000 0000 0000 0000 0000  0100 54"     // fields, task field "T"
                                  "0000 0000  0000"                            // field missing 0
                                  "0100 58  0000 0000 0000 0000"               // title "X", no update
                                  "0200  0100 50 0100 0100  0100 51 0200 0200" // tasks P, Q
                                  "0200  0100"                                 // level 2, one document
                                  "0500 5B5479705D  0100 31"                   // "[Typ]", "1"
                                  "0000 0000 0000 0000  0000 0000 0000 0000  0401 0000"
                                  "0200  0000 0100 0100 0100  0000 0200 0200 0200"
                                  "0200  0100 0000 0100 0200 0200  0200 0100 0200 0100 0000");
    EXPECT_EQ(Saved(*wf).toHex(' '), golden.toHex(' '));
    Workflow loaded;
    LoadBytes(loaded, golden);
    EXPECT_EQ(WorkflowText(loaded).toStdString(), WorkflowText(*wf).toStdString());
}

// A workflow read from the fake, maybe changed afterwards, then saved and loaded.
struct RoundTrip {
    const char* name;
    std::function<void(FakeNotesLibrary&)> fill;
    const char* agentField;
    const char* taskField;
    int16_t filter = NamePartAll;
    /// Applied after the import, before saving; false when the loaded workflow must show the state
    /// before it (a selection is not stored).
    std::function<void(Workflow&)> change = nullptr;
    bool stored = true;
};

void PrintTo(const RoundTrip& c, std::ostream* os) {
    *os << c.name;
}

class AnalysisFileRoundTrip : public ::testing::TestWithParam<RoundTrip> {};

TEST_P(AnalysisFileRoundTrip, GivesBackTheImportedWorkflowAndTheSameBytes) {
    const RoundTrip& c = GetParam();
    FakeSession s;
    c.fill(*s.Fake);
    auto wf = s.Read(V, QString::fromUtf8(c.agentField), QString::fromUtf8(c.taskField), QStringLiteral("Nr"),
                     QStringLiteral("Vorg"), c.filter);
    ASSERT_TRUE(s.LastRead) << qPrintable(wf->ImportFailure());
    wf->DBTitle = QStringLiteral("Titel");
    QString expected = WorkflowText(*wf);
    if (c.change) c.change(*wf);
    if (c.stored) expected = WorkflowText(*wf);
    const QByteArray bytes = Saved(*wf);

    Workflow loaded;
    LoadBytes(loaded, bytes);
    EXPECT_EQ(WorkflowText(loaded).toStdString(), expected.toStdString());
    EXPECT_EQ(loaded.DocCursor(), loaded.NumOfDocs());
    EXPECT_EQ(Saved(loaded).toHex(' '), bytes.toHex(' '));
}

void Branches(FakeNotesLibrary& fake) {
    // A join, a step without predecessor, parallel edges, a cycle (levels 0), a self-loop.
    fake.Doc(V, 1, {"Bearbeiter", "A;B;C;D", "Nr", "1;2;3;4", "Vorg", ";A!!1;A!!1;B!!2|C!!3|C!!3"})
        .Doc(V, 2, {"Bearbeiter", "B;A", "Nr", "1;2", "Vorg", "A!!2;B!!1"})
        .Doc(V, 3, {"Bearbeiter", "C", "Nr", "7", "Vorg", "C!!7"});
}

void Tasks(FakeNotesLibrary& fake) {
    fake.Doc(V, 1,
             {"Aufgabe",
              "erfassen;pr\xc3\xbc"
              "fen;buchen",
              "Erstellt", "03.02.2020 09:15:00"})
        .Doc(V, 2, {"Aufgabe", "Erfassen;buchen", "Geaendert", "01.01.2030"})
        .Doc(V, 3, {"Aufgabe", "ablegen"});
}

void Names(FakeNotesLibrary& fake) {
    // Names whose rebuilt form splits differently or equals another one, and units beyond four.
    fake.Doc(V, 1, {"Bearbeiter", "Meier/Einkauf;CN=Meier/OU=Einkauf", "Aufgabe", "P;Q"})
        .Doc(V, 2, {"Bearbeiter", "O=A/CN=x;CN=x;CN=y/OU=1/OU=2/OU=3/OU=4/OU=5/O=F", "Aufgabe", "Q;P;R"})
        .Doc(V, 3,
             {"Bearbeiter", "CN=Hans Meier/OU=Einkauf/O=Firma;CN=Hans Meier/OU=Verkauf/O=Firma", "Aufgabe",
              "P;P"});
}

TEST(DocsWithoutFirstStep, CountsDocumentsWhoseStepsOnlyFormCyclesImportedAndLoaded) {
    FakeSession s;
    Branches(*s.Fake);
    s.Fake->Doc(V, 4, {"Bearbeiter", "", "Nr", "", "Vorg", ""}); // no steps at all: nothing left out
    auto wf = s.Read(V, QStringLiteral("Bearbeiter"), QString(), QStringLiteral("Nr"), QStringLiteral("Vorg"),
                     NamePartAll);
    ASSERT_TRUE(s.LastRead) << qPrintable(wf->ImportFailure());
    EXPECT_EQ(wf->DocsWithoutFirstStep(), 2) << "the two-step cycle and the self-loop";
    Workflow loaded;
    LoadBytes(loaded, Saved(*wf));
    EXPECT_EQ(loaded.DocsWithoutFirstStep(), 2);
}

std::shared_ptr<Workflow::ItemList> Items(std::initializer_list<int16_t> numbers) {
    auto items = std::make_shared<Workflow::ItemList>();
    for (int16_t n : numbers)
        items->Add(n, QString::number(n));
    return items;
}

INSTANTIATE_TEST_SUITE_P(
    Modes, AnalysisFileRoundTrip,
    ::testing::Values(RoundTrip{"agents_only", Branches, "Bearbeiter", ""},
                      RoundTrip{"tasks_only", Tasks, "", "Aufgabe"},
                      RoundTrip{"agents_and_tasks", Names, "Bearbeiter", "Aufgabe"},
                      RoundTrip{"filtered_names_merged", Names, "Bearbeiter", "Aufgabe", NamePartCommonName},
                      RoundTrip{"filter_changed_after_the_import", Names, "Bearbeiter", "Aufgabe",
                                NamePartAll,
                                [](Workflow& wf) { wf.SetAgentFilter(NamePartCommonName | NamePartOU1); }},
                      RoundTrip{"agents_selected", Names, "Bearbeiter", "Aufgabe", NamePartAll,
                                [](Workflow& wf) { wf.SetSelectedAgents(Items({2})); }, false},
                      RoundTrip{"tasks_selected", Tasks, "", "Aufgabe", NamePartAll,
                                [](Workflow& wf) { wf.SetSelectedTasks(Items({3})); }, false}),
    [](const auto& param) { return std::string(param.param.name); });

TEST(AnalysisFile, LoadsAnOlderWindows1252File) {
    AppInfoScope appInfo;
    Workflow wf;
    LoadBytes(wf, GoldenBytes()); // loading replaces everything an earlier load filled
    wf.Load(kData + QStringLiteral("/awb-windows1252.awb"));
    EXPECT_EQ(wf.Mode(), WorkflowModeAgents);
    EXPECT_EQ(wf.DBTitle, QStringLiteral("Bestellungen B\u00fcro"));
    EXPECT_EQ(wf.TheSettings()->Database, QStringLiteral("b\u00fcro.nsf"));
    EXPECT_EQ(wf.TheSettings()->ModifiedField, QStringLiteral("Ge\u00e4ndert"));
    EXPECT_EQ(wf.mapAvailableAgents()->GetOriginalName(1),
              QStringLiteral("CN=J\u00fcrgen Wei\u00df/O=Firma"));
    EXPECT_EQ(wf.mapAgents->GetAgentName(2), QStringLiteral("Zo\u00eb \u00c6r\u00f8/Firma"));
    EXPECT_EQ(wf.DocJob(1), QStringLiteral("Gr\u00f6\u00dfe \u20ac"));
    auto steps = wf.AllTaskInfosOf(1);
    ASSERT_EQ(steps.Count(), 2);
    EXPECT_EQ(steps.Item(1)->AgentNumber, 1);
    EXPECT_EQ(steps.Item(2)->AgentNumber, 2);
    EXPECT_EQ(wf.NumOfDocsUpdatedByAgent(2), 1);

    Workflow fresh;
    fresh.Load(kData + QStringLiteral("/awb-windows1252.awb"));
    EXPECT_EQ(WorkflowText(wf).toStdString(), WorkflowText(fresh).toStdString());

    // Saved again, the texts are UTF-8 and load back the same.
    const QByteArray utf8 = Saved(wf);
    EXPECT_TRUE(utf8.contains("Bestellungen B\xc3\xbcro"));
    Workflow again;
    LoadBytes(again, utf8);
    EXPECT_EQ(WorkflowText(again).toStdString(), WorkflowText(wf).toStdString());
}

TEST(AnalysisFile, NumbersFullNamesByPositionSoNamesEqualWithoutCaseKeepTheirSteps) {
    // An older file stored the rebuilt names, two of which are equal without regard to case.
    AppInfoScope appInfo;
    Workflow wf;
    wf.Load(kData + QStringLiteral("/awb-rebuilt-names-collide.awb"));
    auto full = wf.mapAvailableAgents();
    ASSERT_EQ(full->NumOfAgents(), 3);
    EXPECT_EQ(full->GetOriginalName(3), "CN=Uta");
    auto steps = wf.AllTaskInfosOf(1);
    ASSERT_EQ(steps.Count(), 3);
    EXPECT_EQ(wf.mapAgents->GetAgentName(steps.Item(1)->AgentNumber), "Hans");
    EXPECT_EQ(wf.mapAgents->GetAgentName(steps.Item(2)->AgentNumber), "Hans");
    EXPECT_EQ(wf.mapAgents->GetAgentName(steps.Item(3)->AgentNumber), "Uta");
    EXPECT_EQ(wf.mapAgents->NumOfAgents(), 2);
}

TEST(AnalysisFile, NamesEqualUnderFullCaseFoldingStayOneNameThroughAFile) {
    FakeSession s;
    s.Fake->Doc(V, 1, {"Bearbeiter", "Wei\xc3\x9f;WEISS", "Aufgabe", "Gro\xc3\x9f;GROSS"})
        .Doc(V, 2, {"Bearbeiter", "weiss", "Aufgabe", "gross"});
    auto wf = s.Read(V, QStringLiteral("Bearbeiter"), QStringLiteral("Aufgabe"));
    ASSERT_TRUE(s.LastRead) << qPrintable(wf->ImportFailure());
    Workflow loaded;
    LoadBytes(loaded, Saved(*wf));
    for (const Workflow* w : {wf.get(), &loaded}) {
        EXPECT_EQ(w->mapAvailableAgents()->NumOfAgents(), 1);
        EXPECT_EQ(w->mapAgents->NumOfAgents(), 1);
        EXPECT_EQ(w->mapAgents->GetAgentName(1), QStringLiteral("Wei\u00df"));
        EXPECT_EQ(w->mapTasks->NumOfTasks(), 1);
        EXPECT_EQ(w->mapTasks->GetTaskName(1), QStringLiteral("Gro\u00df"));
        EXPECT_EQ(w->mapAgentsTasks->NumOfNames(), 1);
        EXPECT_EQ(w->NumOfDocsUpdatedByAgent(1), 2);
        EXPECT_EQ(w->NumOfDocsUpdatedByTask(1), 2);
    }
    EXPECT_EQ(WorkflowText(loaded).toStdString(), WorkflowText(*wf).toStdString());
}

TEST(AnalysisFile, AWorkflowSavedAfterADocumentSelectionLoadsWithEveryDocumentUsable) {
    FakeSession s;
    s.Fake->Doc(V, 11, {"Bearbeiter", "A;B", "Aufgabe", "X;Y"})
        .Doc(V, 13, {"Bearbeiter", "A;B", "Aufgabe", "Y;X"})
        .Doc(V, 14, {"Bearbeiter", "B", "Aufgabe", "Z"});
    auto wf = s.Read(V, QStringLiteral("Bearbeiter"), QStringLiteral("Aufgabe"));
    Workflow::DocList third;
    auto label = std::make_shared<DocIdentifier>();
    label->DocNumber = 3;
    third.Add(label, QStringLiteral("3"));
    wf->SetSelectedDocs(&third); // agents and worksteps now hold those of document 3 only
    ASSERT_EQ(wf->mapAgents->NumOfAgents(), 1);

    Workflow loaded;
    LoadBytes(loaded, Saved(*wf));
    // The stored agent keeps number and icon; the others follow it.
    ASSERT_EQ(loaded.mapAgents->NumOfAgents(), 2);
    EXPECT_EQ(loaded.mapAgents->GetAgentName(1), "B");
    EXPECT_EQ(loaded.mapAgents->GetAgentIconNumber(1), wf->mapAgents->GetAgentIconNumber(1));
    EXPECT_EQ(loaded.mapAgents->GetAgentName(2), "A");
    EXPECT_EQ(loaded.mapAgentsTasks->NumOfNames(), 5); // A-X, B-Y, A-Y, B-X, B-Z
    for (int16_t d = 1; d <= 3; ++d) {
        EXPECT_TRUE(loaded.DocSelected(d));
        for (const auto& step : loaded.AllTaskInfosOf(d)) {
            EXPECT_NE(step->AgentNumber, 0) << d;
            EXPECT_NE(step->AgentTaskNumber, 0) << d;
            EXPECT_TRUE(loaded.IsDocUpdatedByAgent(d, step->AgentNumber)) << d;
            EXPECT_TRUE(loaded.IsDocUpdatedByAgentTask(d, step->AgentTaskNumber)) << d;
        }
    }
    EXPECT_EQ(loaded.NumOfDocsUpdatedByAgent(2), 2);
    EXPECT_EQ(loaded.AvailableAgents()->Count(), 2);
    // Saved again it is a complete file.
    Workflow again;
    LoadBytes(again, Saved(loaded));
    EXPECT_EQ(Saved(again), Saved(loaded));
}

struct Damaged {
    const char* file;
    int number;
    const char* culprit; // part of the message
};

void PrintTo(const Damaged& c, std::ostream* os) {
    *os << c.file;
}

class AnalysisFileDamaged : public ::testing::TestWithParam<Damaged> {};

TEST_P(AnalysisFileDamaged, IsRefusedWithItsCulpritAndChangesNothing) {
    const Damaged& c = GetParam();
    AppInfoScope appInfo;
    LanguageScope english(LanguageOffsetEnglish); // the culprits are the English texts
    Workflow wf;
    LoadBytes(wf, GoldenBytes());
    const QString before = WorkflowText(wf);
    const QString path = kData + u'/' + QString::fromUtf8(c.file);
    try {
        wf.Load(path);
        ADD_FAILURE() << "loaded";
    } catch (const ModelError& e) {
        EXPECT_EQ(e.Number(), c.number);
        EXPECT_TRUE(e.Message().contains(path)) << qPrintable(e.Message());
        EXPECT_TRUE(e.Message().contains(QString::fromUtf8(c.culprit))) << qPrintable(e.Message());
    }
    EXPECT_EQ(WorkflowText(wf).toStdString(), before.toStdString());

    Workflow fresh;
    EXPECT_THROW(fresh.Load(path), ModelError);
    EXPECT_EQ(fresh.NumOfDocs(), 0);
    EXPECT_FALSE(fresh.mapAgents || fresh.mapTasks || fresh.TheSettings());
}

constexpr int General = ModelError::General;

INSTANTIATE_TEST_SUITE_P(
    Files, AnalysisFileDamaged,
    ::testing::Values(
        Damaged{"awb-wrong-version.awb", ErrWrongFileVersion, "does not begin with \" 1.30\""},
        Damaged{"settings-windows1252.set", ErrWrongFileVersion, "does not begin with"},
        Damaged{"awb-empty.awb", ErrWrongFileVersion, "The file is empty"},
        Damaged{"awb-mode-outside.awb", General, "workflow mode 4 lies outside 1..3"},
        Damaged{"awb-negative-count.awb", General, "Negative count -2 for: number of agents"},
        Damaged{"awb-agent-number-outside.awb", General,
                "Document 1 of 2: Step 2 (3|2|2): agent number 3 lies outside 1..2"},
        Damaged{"awb-task-number-outside.awb", General, "Document 2 of 2: Step 1 (2|0|1): task number 0"},
        Damaged{"awb-level-above-highest.awb", General, "level 3 lies outside 0..2"},
        Damaged{"awb-icon-outside.awb", General, "tasks, record 2: icon 25 lies outside 1..24"},
        Damaged{"awb-record-number-wrong.awb", General, "tasks, record 2: number 5 instead of 2"},
        Damaged{"awb-task-twice.awb", General, "Task record 2 repeats the task \"p\""},
        Damaged{"awb-no-documents.awb", General, "holds no document"},
        Damaged{"awb-vertex-reference-outside.awb", General,
                "Document 1 of 2: vertex reference 3 lies outside 1..2"},
        Damaged{"awb-reference-type.awb", General, "Vertex reference of type 3"},
        Damaged{"awb-date-not-a-number.awb", General, "last update is not a number"},
        Damaged{"awb-truncated.awb", General, "Document 2 of 2: Data end before"},
        Damaged{"does-not-exist.awb", ErrFileMissing, "cannot be opened: it does not exist"}),
    [](const auto& param) {
        std::string name = param.param.file;
        for (char& ch : name)
            if (ch == '-' || ch == '.') ch = '_';
        return name;
    });

TEST(AnalysisFile, BytesAfterTheDataAreLeftUnreadAndTheFileLoads) {
    // A longer file saved over without truncation, as older systems left it.
    AppInfoScope appInfo;
    Workflow golden;
    LoadBytes(golden, GoldenBytes());
    Workflow fromFile;
    fromFile.Load(kData + QStringLiteral("/awb-trailing-bytes.awb"));
    EXPECT_EQ(WorkflowText(fromFile).toStdString(), WorkflowText(golden).toStdString());

    for (const QByteArray& after : {QByteArray(1, '\0'), QByteArray(5000, 'x'), GoldenBytes()}) {
        QByteArray bytes = GoldenBytes() + after;
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::ReadOnly);
        Workflow wf;
        wf.Load(buffer);
        EXPECT_EQ(buffer.pos(), GoldenBytes().size()) << after.size() << " bytes after";
        EXPECT_EQ(Saved(wf).toHex(' '), GoldenBytes().toHex(' '));
    }
}

// A stream is read field by field, a file or buffer whole from memory: both must agree on every
// file, the damaged ones included, down to the message and the bytes left unread.
class SequentialBuffer : public QIODevice {
  public:
    explicit SequentialBuffer(QByteArray* bytes) : bytes_(*bytes) {}
    bool isSequential() const override { return true; }
    qint64 bytesAvailable() const override { return bytes_.size() - at_ + QIODevice::bytesAvailable(); }

  protected:
    qint64 readData(char* data, qint64 size) override {
        const qint64 n = std::min(size, bytes_.size() - at_);
        std::memcpy(data, bytes_.constData() + at_, static_cast<size_t>(n));
        at_ += n;
        return n;
    }
    qint64 writeData(const char*, qint64) override { return -1; }

  private:
    QByteArray bytes_;
    qint64 at_ = 0;
};

struct LoadOutcome {
    QString text;  // the workflow, or the failure
    qint64 unread; // bytes after the data
};

template <class Device> LoadOutcome LoadThrough(QByteArray bytes) {
    Device device(&bytes);
    device.open(QIODevice::ReadOnly);
    Workflow wf;
    try {
        wf.Load(device);
    } catch (const ModelError& e) {
        return {QStringLiteral("error %1: %2").arg(e.Number()).arg(e.Message()), device.bytesAvailable()};
    }
    return {WorkflowText(wf), device.bytesAvailable()};
}

TEST(AnalysisFile, AStreamAndAFileInMemoryLoadAlike) {
    AppInfoScope appInfo;
    const QStringList files = QDir(kData).entryList({QStringLiteral("awb-*.awb")}, QDir::Files);
    ASSERT_GE(files.size(), 10);
    for (const QString& name : files) {
        SCOPED_TRACE(name.toStdString());
        for (const QByteArray& bytes :
             {DataFile(name), DataFile(name) + QByteArray(7, 'x'), DataFile(name).left(200)}) {
            const LoadOutcome stream = LoadThrough<SequentialBuffer>(bytes);
            const LoadOutcome memory = LoadThrough<QBuffer>(bytes);
            EXPECT_EQ(stream.text.toStdString(), memory.text.toStdString());
            if (!stream.text.startsWith(QLatin1String("error"))) {
                EXPECT_EQ(stream.unread, memory.unread);
            }
        }
    }
}

TEST(AnalysisFile, TheGoldenFileCutAnywhereOrWithAnotherVersionIsRefusedAndChangesNothing) {
    AppInfoScope appInfo;
    const QByteArray golden = GoldenBytes();
    Workflow wf;
    LoadBytes(wf, DataFile(QStringLiteral("awb-windows1252.awb")));
    const QString before = WorkflowText(wf);
    qsizetype boundary = 0;
    for (const Field& field : kGolden) {
        // Cut at the start of the field and inside it.
        const qsizetype size = Hex(field.hex).size();
        for (qsizetype cut : {boundary, boundary + size / 2}) {
            try {
                LoadBytes(wf, golden.left(cut));
                ADD_FAILURE() << "cut at " << cut << " loaded";
            } catch (const ModelError& e) {
                EXPECT_EQ(e.Number(), cut < 5 ? int(ErrWrongFileVersion) : General) << field.what;
            }
        }
        boundary += size;
    }
    EXPECT_EQ(boundary, golden.size());
    for (int at = 0; at < 5; ++at) {
        QByteArray other = golden;
        other[at] = static_cast<char>(other[at] ^ 0x01);
        try {
            LoadBytes(wf, other);
            ADD_FAILURE() << "version byte " << at << " changed: loaded";
        } catch (const ModelError& e) {
            EXPECT_EQ(e.Number(), ErrWrongFileVersion) << "version byte " << at;
        }
    }
    EXPECT_EQ(WorkflowText(wf).toStdString(), before.toStdString());
}

TEST(AnalysisFile, AFailedSaveNamesTheFileAndLeavesAnEarlierOneAsItWas) {
    FakeSession s;
    LanguageScope english(LanguageOffsetEnglish); // the reasons are the English texts
    auto wf = ImportGolden(s);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("a.awb"));
    wf->Save(path);

    wf->DBTitle = QString(40000, u'x'); // longer than a counted string holds
    try {
        wf->Save(path);
        ADD_FAILURE() << "saved";
    } catch (const ModelError& e) {
        EXPECT_TRUE(e.Message().contains(path)) << qPrintable(e.Message());
        EXPECT_TRUE(e.Message().contains(QStringLiteral("longer than 32767"))) << qPrintable(e.Message());
    }
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), GoldenBytes());
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList{"a.awb"}); // no temporary left

    const QString nowhere = dir.filePath(QStringLiteral("missing/a.awb"));
    try {
        wf->Save(nowhere);
        ADD_FAILURE() << "saved";
    } catch (const ModelError& e) {
        EXPECT_TRUE(e.Message().contains(nowhere)) << qPrintable(e.Message());
    }
}

// A target that exists and is no regular file (a FIFO, a device) is refused and left as it is: saving
// would replace it with a regular file.
TEST(AnalysisFile, SavesRefuseATargetThatIsNoRegularFile) {
    FakeSession s;
    LanguageScope english(LanguageOffsetEnglish);
    auto wf = ImportGolden(s);
    QTemporaryDir dir;
    const QString fifo = dir.filePath(QStringLiteral("pipe.awb"));
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    // A FIFO of its own, not a device: a save that slipped through must not replace a system file.
    try {
        wf->Save(fifo);
        ADD_FAILURE() << "saved onto the FIFO";
    } catch (const ModelError& e) {
        EXPECT_TRUE(e.Message().contains(fifo)) << qPrintable(e.Message());
        EXPECT_TRUE(e.Message().contains(QStringLiteral("not a regular file"))) << qPrintable(e.Message());
    }
    EXPECT_FALSE(DBSetting().SaveSettingsAs(fifo));
    EXPECT_FALSE(QFileInfo(fifo).isFile()) << "the FIFO is still one";
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::System), QStringList{"pipe.awb"});
}
// ---- Documents read ahead on helper threads ----------------------------------------------------

// Loads with these read-ahead settings for the life of the object.
class AheadSettings {
  public:
    explicit AheadSettings(const LoadAhead& settings) : saved_(LoadAhead::Settings()) {
        LoadAhead::Settings() = settings;
    }
    ~AheadSettings() { LoadAhead::Settings() = saved_; }
    AheadSettings(const AheadSettings&) = delete;
    AheadSettings& operator=(const AheadSettings&) = delete;

  private:
    LoadAhead saved_;
};

// Forty documents of one to six steps in chains, agents and tasks met in varying order: chunks
// for every helper, and names first met in later documents.
QByteArray ManyDocuments() {
    FakeSession s;
    for (int d = 1; d <= 40; ++d) {
        QStringList agents, tasks, numbers, predecessors;
        for (int k = 1; k <= 1 + d % 6; ++k) {
            agents << QStringLiteral("A%1").arg((d + k) % 7);
            tasks << QStringLiteral("T%1").arg((d * k) % 5);
            numbers << QString::number(k);
            predecessors << (k == 1 ? QString()
                                    : QStringLiteral("%1!%2!%3").arg(agents[k - 2], tasks[k - 2]).arg(k - 1));
        }
        s.Fake->Doc(V, static_cast<uint32_t>(d),
                    {QStringLiteral("Bearbeiter"), agents.join(u';'), QStringLiteral("Aufgabe"),
                     tasks.join(u';'), QStringLiteral("Nr"), numbers.join(u';'), QStringLiteral("Vorg"),
                     predecessors.join(u';')});
    }
    auto wf = s.Read(V, QStringLiteral("Bearbeiter"), QStringLiteral("Aufgabe"), QStringLiteral("Nr"),
                     QStringLiteral("Vorg"));
    EXPECT_TRUE(s.LastRead) << qPrintable(wf->ImportFailure());
    EXPECT_EQ(wf->NumOfDocs(), 40);
    return Saved(*wf);
}

struct AheadOutcome {
    QString text;      // the failure, if any, and the workflow loaded into after the load
    QStringList trace; // the whole trace log of the load, its counts included
};

// Loads the bytes into a workflow that holds the golden one, which a failure must leave.
AheadOutcome LoadWith(const LoadAhead& settings, const QByteArray& bytes) {
    AheadSettings ahead(settings);
    AheadOutcome out;
    TraceCapture trace;
    {
        Workflow wf;
        LoadBytes(wf, GoldenBytes());
        try {
            LoadBytes(wf, bytes);
        } catch (const ModelError& e) {
            out.text = QStringLiteral("error %1: %2\n").arg(e.Number()).arg(e.Message());
        }
        out.text += WorkflowText(wf);
    }
    out.trace = trace.Finish();
    return out;
}

const LoadAhead kOneThread{0, 1, 1};

TEST(AnalysisFileAhead, LoadsEveryFileAsOneThreadDoesDownToTheTraceLog) {
    const QByteArray many = ManyDocuments(); // before the scope: the import's own one ends with it
    AppInfoScope appInfo;
    std::vector<std::pair<std::string, QByteArray>> files{{"forty documents", many}};
    for (const QString& name : QDir(kData).entryList({QStringLiteral("awb-*.awb")}, QDir::Files))
        files.emplace_back(name.toStdString(), DataFile(name));
    for (const auto& [name, bytes] : files) {
        SCOPED_TRACE(name);
        const AheadOutcome alone = LoadWith(kOneThread, bytes);
        for (const LoadAhead& ahead : {LoadAhead{3, 1, 1}, LoadAhead{2, 3, 1}, LoadAhead{3, 256, 2}}) {
            const AheadOutcome outcome = LoadWith(ahead, bytes);
            EXPECT_EQ(outcome.text.toStdString(), alone.text.toStdString()) << ahead.chunk;
            EXPECT_EQ(outcome.trace, alone.trace) << ahead.chunk;
        }
    }
    EXPECT_FALSE(LoadWith(kOneThread, many).text.startsWith(QLatin1String("error")));
}

// A damaged document stops the helpers where it lies: the documents before it are read ahead, it
// is read again on the loading thread and refused as there, and those after it go without a line.
TEST(AnalysisFileAhead, ADamagedDocumentAnywhereIsRefusedAsOneThreadRefusesIt) {
    const QByteArray many = ManyDocuments(); // before the scope: the import's own one ends with it
    AppInfoScope appInfo;
    const LoadAhead ahead{3, 2, 1};
    auto compare = [&](const QByteArray& bytes, const std::string& what) {
        const AheadOutcome alone = LoadWith(kOneThread, bytes);
        const AheadOutcome outcome = LoadWith(ahead, bytes);
        EXPECT_EQ(outcome.text.toStdString(), alone.text.toStdString()) << what;
        EXPECT_EQ(outcome.trace, alone.trace) << what;
        return alone.text.startsWith(QLatin1String("error"));
    };
    int refused = 0;
    for (qsizetype cut = 0; cut < many.size(); cut += 67)
        refused += compare(many.left(cut), "cut at " + std::to_string(cut));
    for (qsizetype at = 0; at < many.size(); at += 43) {
        for (char value : {char(0x7F), char(0xFF)}) {
            QByteArray bytes = many;
            bytes[at] = value;
            refused += compare(bytes, "byte " + std::to_string(at) + " set to " + std::to_string(int(value)));
        }
    }
    EXPECT_GT(refused, 30) << many.size() << " bytes"; // the cases reach the checks, not only harmless bytes
}

TEST(AnalysisFileAhead, AFileOnDiskLoadsAheadAndSavesTheSameBytes) {
    const QByteArray many = ManyDocuments(); // before the scope: the import's own one ends with it
    AppInfoScope appInfo;
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("many.awb"));
    {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(many + QByteArray(100, 'x')); // bytes after the data stay unread
    }
    AheadSettings ahead({3, 4, 1});
    Workflow wf;
    wf.Load(path);
    EXPECT_EQ(wf.NumOfDocs(), 40);
    EXPECT_EQ(Saved(wf).toHex(' '), many.toHex(' '));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    Workflow fromDevice;
    fromDevice.Load(file);
    EXPECT_EQ(file.pos(), many.size());
    EXPECT_EQ(WorkflowText(fromDevice).toStdString(), WorkflowText(wf).toStdString());
}
// On disk a file is read in pieces only as far as its data reaches: every file, every cut and every
// damaged byte of one loads or is refused as from memory, down to the message and the bytes left
// unread, however small the pieces.
TEST(AnalysisFileAhead, OnDiskEveryFileLoadsAsFromMemoryHoweverSmallThePiecesRead) {
    const QByteArray many = ManyDocuments(); // before the scope: the import's own one ends with it
    AppInfoScope appInfo;
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("placed.awb"));
    auto fromDisk = [&](const QByteArray& bytes) {
        {
            QFile out(path);
            EXPECT_TRUE(out.open(QIODevice::WriteOnly | QIODevice::Truncate));
            out.write(bytes);
        }
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::ReadOnly));
        Workflow wf;
        try {
            wf.Load(file);
        } catch (const ModelError& e) {
            return LoadOutcome{QStringLiteral("error %1: %2").arg(e.Number()).arg(e.Message()),
                               file.bytesAvailable()};
        }
        return LoadOutcome{WorkflowText(wf), file.bytesAvailable()};
    };
    std::vector<std::pair<std::string, QByteArray>> files{{"forty documents", many},
                                                          {"forty and more", many + QByteArray(3000, 'x')}};
    for (const QString& name : QDir(kData).entryList({QStringLiteral("awb-*.awb")}, QDir::Files))
        files.emplace_back(name.toStdString(), DataFile(name));
    for (qsizetype cut = 0; cut < many.size(); cut += 67)
        files.emplace_back("cut at " + std::to_string(cut), many.left(cut));
    for (qsizetype at = 0; at < many.size(); at += 43) {
        QByteArray bytes = many;
        bytes[at] = char(0xFF); // counts turn negative, lengths reach past the end
        files.emplace_back("byte " + std::to_string(at), bytes);
    }
    int refused = 0;
    for (const qint64 piece : {qint64{3}, LoadAhead().piece}) {
        AheadSettings ahead({0, 1, 1, piece});
        for (const auto& [name, bytes] : files) {
            SCOPED_TRACE(name + ", pieces of " + std::to_string(piece));
            const LoadOutcome memory = LoadThrough<QBuffer>(bytes);
            const LoadOutcome disk = fromDisk(bytes);
            EXPECT_EQ(disk.text.toStdString(), memory.text.toStdString());
            EXPECT_EQ(disk.unread, memory.unread);
            refused += memory.text.startsWith(QLatin1String("error"));
        }
    }
    EXPECT_GT(refused, 2 * 30); // the cases reach the checks, not only harmless bytes
}

// The bytes this process has read through the system so far, page cache included; -1 unknown.
qint64 BytesRead() {
    QFile io(QStringLiteral("/proc/self/io"));
    if (!io.open(QIODevice::ReadOnly)) return -1;
    for (const QByteArray& line : io.readAll().split('\n'))
        if (line.startsWith("rchar:")) return line.mid(6).trimmed().toLongLong();
    return -1;
}

// An analysis file followed by gigabytes (sparse: no room on the disk) loads reading its data
// alone: the tail is never read, nor held in memory.
TEST(AnalysisFile, GigabytesAfterTheDataAreNeverRead) {
    AppInfoScope appInfo;
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("tail.awb"));
    {
        QFile out(path);
        ASSERT_TRUE(out.open(QIODevice::WriteOnly));
        out.write(GoldenBytes());
        if (!out.resize(GoldenBytes().size() + (qint64{2} << 30))) GTEST_SKIP() << "no sparse file here";
    }
    const qint64 before = BytesRead();
    if (before < 0) GTEST_SKIP() << "/proc/self/io cannot be read";
    Workflow wf;
    wf.Load(path);
    EXPECT_LT(BytesRead() - before, LoadAhead().piece + (qint64{1} << 20));
    EXPECT_EQ(Saved(wf).toHex(' '), GoldenBytes().toHex(' '));
}
} // namespace
