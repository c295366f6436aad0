// The step-sequence graph of workflows imported from a fixture database through the access library
// and the runtime, against the same workflows read from the library double; and the drawing tool
// on that database.
#include "OpenRoad.h"
#include "WorkbookDouble.h"

#include "fixture/FixtureBuilder.h"
#include "graphs/DrawingText.h"
#include "graphs/GraphDrawing.h"
#include "graphs/GraphKinds.h"
#include "graphs/HeadlessView.h"
#include "model/ApplicationInfo.h"
#include "model/LoadedNotesLibrary.h"
#include "model/NotesAccess.h"
#include "model/ProgramObjects.h"

#include "GraphDoubles.h"
#include "OddFiles.h"

#include <QFile>
#include <QProcess>
#include <QSettings>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <initializer_list>

namespace {
// GRAPHS_TEST_DATA has to expand to a quoted string, since QStringLiteral takes nothing but a
// literal.
const QString kData = QStringLiteral(GRAPHS_TEST_DATA);

// The fixture database, built on first use, before the runtime starts in this process.
QString FixtureData() {
    // Static, so the folder with the database lasts until the process ends and is shared by the
    // tests that ask for it; a local one would be deleted on return.
    static QTemporaryDir dir;
    static bool built = false;
    const QString path = dir.filePath(QStringLiteral("graphs"));
    if (!built) {
        std::string error;
        EXPECT_TRUE(kelvo::fixture::buildFixtureFromFile(
            (kData + QStringLiteral("/graphs.json")).toStdString(), path.toStdString(), error))
            << error;
        // EXPECT_TRUE does not stop the function, so this is reached after a failed build too: the
        // failure is reported once, and later callers get the path without a second attempt.
        built = true;
    }
    return path;
}

// Both the import in this process and the settings file handed to the tool come from here, so the
// two read a view with the same options.
std::shared_ptr<DBSetting> SettingsOf(const QString& view) {
    std::shared_ptr<DBSetting> s = HandSettings(true, false, true, true);
    s->Database = QStringLiteral("graphs.nsf");
    s->View = view;
    return s;
}

// The view read through the access library and the runtime.
std::unique_ptr<Workflow> Imported(const QString& view) {
    // Fetched first, because the database has to be complete before the library further down is
    // created.
    const QString data = FixtureData();
    // The program's user settings are looked up in an empty folder, so what is stored on the
    // developer's machine cannot change the import. The path has to be set before the settings
    // objects are created.
    QTemporaryDir settingsDir;
    QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, settingsDir.path());
    qputenv("NOTESRT_DATA", QFile::encodeName(data));
    OpenResult opened;
    {
        // The inner scope destroys the program objects, and with them the library, before the
        // workflow is handed out. What is returned has to stand on its own, without a connection
        // to the database.
        ProgramObjects objects;
        objects.SetApplicationInfo(std::make_unique<ApplicationInfo>(ShippedIconCounts()));
        objects.SetNotesAccess(std::make_unique<NotesAccess>(
            std::make_unique<LoadedNotesLibrary>(QStringLiteral(BRELLIN32_PATH))));
        opened = OpenWorkflow(SettingsOf(view));
        // An ASSERT would not compile here, since it returns without a value. A failed import
        // comes back as a null workflow, and the caller has to check for it.
        EXPECT_TRUE(opened.workflow) << qPrintable(opened.error);
    }
    // The move is needed: a member of a local is not moved by a plain return, and a unique_ptr
    // cannot be copied.
    return std::move(opened.workflow);
}

// The step-sequence graph of a workflow for an entity, with captions, the ways of some documents
// marked, as text.
QString GraphText(Workflow& workflow, int16_t entity, std::initializer_list<int16_t> marked) {
    // View, engine and graph are made anew per call, so element numbers start from the beginning
    // and two texts can be compared line by line. The workflow is borrowed through a plain pointer
    // and has to outlive the call.
    HeadlessView view;
    view.Mode = entity;
    GraphMainWindowDouble mainWindow;
    EventLoopDouble loop(view);
    auto engine = std::make_shared<GraphDrawing>(mainWindow, loop);
    engine->MyForm = &view;
    engine->Initialize();
    auto workbook = std::make_shared<WorkbookDouble>();
    workbook->Slots[0] = &workflow;
    std::shared_ptr<WFGraph> graph = MakeGraph(GraphModeWorkstep);
    graph->SetTheWorkbook(workbook);
    graph->SetTheWorkflowNumber(1);
    graph->Initialize(entity);
    graph->Draw(*engine);
    auto docs = std::make_shared<Collection<std::shared_ptr<DocIdentifier>>>();
    for (int16_t d : marked) {
        auto doc = std::make_shared<DocIdentifier>();
        // Type, job and date stay unset; the marking has to get by with the number.
        doc->DocNumber = d;
        docs->Add(doc, QString::number(d));
    }
    // Marked after drawing, so the marks land on existing elements and show up in the text.
    graph->MarkEdges(*engine, docs);
    const QString text = DrawingText(*graph, view.Model);
    // The text has been taken by now. The engine lets go of the view here, so it holds no pointer
    // to it while the locals are destroyed.
    engine->MyForm = nullptr;
    return text;
}

// The workflow of hand-written documents, read as the step-sequence graph tests read it.
std::unique_ptr<Workflow> HandBuilt(const std::vector<HandDoc>& docs) {
    // The icons have to be given out as in the import, which uses the shipped icon counts: the
    // text names an icon number per node and would differ otherwise.
    return ReadHand(docs, {.programIcons = true}).Take();
}

// A file that cannot be opened fails the expectation and yields an empty text, so the comparison
// that follows fails as well.
QString Expected(const QString& name) {
    QFile file(kData + u'/' + name);
    EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << qPrintable(file.fileName());
    return QString::fromUtf8(file.readAll());
}
} // namespace

// Runs the same drawing and marking over two workflows that differ in their source alone, so a
// difference in the text points to the import. The hand-built side is the reference.
TEST(WorkstepGraphImport, TheImportedDatabaseGivesTheGraphOfTheHandBuiltWorkflow) {
    struct Case {
        const char* view;
        std::vector<HandDoc> (*handBuilt)();
        std::initializer_list<int16_t> marked;
    };
    for (const Case& c : {Case{"w1", &W1, {1, 3}}, Case{"w4", &W4, {2}}}) {
        SCOPED_TRACE(c.view);
        std::unique_ptr<Workflow> hand = HandBuilt(c.handBuilt());
        std::unique_ptr<Workflow> imported = Imported(QString::fromLatin1(c.view));
        ASSERT_TRUE(hand && imported);
        const QString expected = GraphText(*hand, ViewModeAgent, c.marked);
        EXPECT_EQ(GraphText(*imported, ViewModeAgent, c.marked).toStdString(), expected.toStdString());
        // Two texts without a mark would be equal as well; this makes sure the marking reached
        // something in the drawing.
        EXPECT_TRUE(expected.contains(QStringLiteral(" marked ")));
    }
}

#ifdef GRAPHS_PNG
namespace {
struct ToolRun {
    int exitCode = -1;
    QString out, err;
};

// Runs the tool to its end and returns its exit code and both outputs. Its settings folder is
// empty and temporary, and the offscreen platform lets it draw without a display.
ToolRun RunTool(const QStringList& args) {
    QTemporaryDir home;
    QProcess tool;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), home.path());
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    tool.setProcessEnvironment(env);
    tool.start(QStringLiteral(GRAPHS_PNG), args);
    // Two minutes at most. Running out of time fails the expectation but does not stop the
    // function, so the values returned then are not a finished run's.
    EXPECT_TRUE(tool.waitForFinished(120000));
    return {tool.exitCode(), QString::fromUtf8(tool.readAllStandardOutput()),
            QString::fromUtf8(tool.readAllStandardError())};
}
} // namespace

// Compares three ways: the tool's output with the stored text, and the stored text with the
// drawing made in this process. A change to the text format therefore needs a new stored file.
TEST(GraphsPngTool, PrintsTheDrawingOfAViewAsText) {
    QTemporaryDir dir;
    const QString settings = dir.filePath(QStringLiteral("w4.set"));
    ASSERT_TRUE(SettingsOf(QStringLiteral("w4"))->SaveSettingsAs(settings));
    const QString png = dir.filePath(QStringLiteral("w4.png"));
    ToolRun run = RunTool({"--data", FixtureData(), "--settings", settings, "--kind", "workstep", "--entity",
                           "agent", "--mark", "2", "--text", "--png", png});
    ASSERT_EQ(run.exitCode, 0) << qPrintable(run.err);
    const QString expected = Expected(QStringLiteral("w4-workstep-agent-marked.txt"));
    EXPECT_EQ(run.out.toStdString(), expected.toStdString());
    // The same as the hand-built workflow gives in this process.
    std::unique_ptr<Workflow> hand = HandBuilt(W4());
    EXPECT_EQ(GraphText(*hand, ViewModeAgent, {2}).toStdString(), expected.toStdString());
    EXPECT_TRUE(QFile::exists(png));

    // Distances and captions as options, the workflow from an analysis file.
    const QString awb = dir.filePath(QStringLiteral("w4.awb"));
    hand->Save(awb);
    // Item 3 is second in row 2, so the options show in both coordinates: 100 + 3000 = 3100 from
    // the left and 100 + 2500 = 2600 from the top.
    run = RunTool({"--load", awb, "--kind", "workstep", "--dist-left", "3000", "--dist-top", "2500",
                   "--captions", "off", "--text"});
    ASSERT_EQ(run.exitCode, 0) << qPrintable(run.err);
    EXPECT_TRUE(
        run.out.contains(QStringLiteral("node 3|2 item 3 steps 0/1/0 element 3 at 3100,2600 size 480x480 "
                                        "icon agent 3 shown caption \"\" hidden")))
        << qPrintable(run.out);
}

// --load and --settings of a name that is no file to read: refused at once, saying what it is.
TEST(GraphsPngTool, RefusesANameThatIsNoFileSayingWhatItIs) {
    OddFiles odd(QStringLiteral(".awb"));
    ASSERT_TRUE(odd.Made());
    for (const OddFile& f : odd.Files()) {
        // Each name is tried both as an analysis file and as a settings file, since the two
        // options read their files separately and both have to refuse it.
        for (const QStringList& args :
             {QStringList{"--load", f.path, "--kind", "workstep", "--text"},
              QStringList{"--data", odd.Folder(), "--settings", f.path, "--kind", "workstep", "--text"}}) {
            SCOPED_TRACE(args.join(u' ').toStdString());
            ToolRun run = RunTool(args);
            EXPECT_EQ(run.exitCode, 3);
            // In the program's language, whichever the tool's settings hold.
            EXPECT_TRUE(run.err.contains(QLatin1String(f.reason)) ||
                        run.err.contains(QString::fromUtf8(f.german)))
                << qPrintable(run.err);
        }
    }
}

TEST(GraphsPngTool, RefusesWhatItCannotDrawWithAReason) {
    QTemporaryDir dir;
    const QString awb = dir.filePath(QStringLiteral("w4.awb"));
    // A file that loads, so the cases using it fail for the option under test and not for the
    // file.
    HandBuilt(W4())->Save(awb);
    struct Case {
        QStringList args;
        int exitCode;
        const char* error;
    };
    // Exit code 1 stands for a request that cannot be met as given, 3 for a file that cannot be
    // read; scripts can tell the two apart.
    for (const Case& c : {
             Case{{"--load", awb, "--kind", "star", "--text"}, 1, "--kind takes"},
             Case{{"--load", awb, "--kind", "workstep"}, 1, "nothing to write"},
             Case{{"--load", awb, "--kind", "workstep", "--text", "--mark", "3"}, 1, "no document 3"},
             Case{{"--load", awb, "--kind", "workstep", "--text", "--dist", "-5"}, 1, "--dist takes"},
             Case{{"--load", awb, "--kind", "workstep", "--text", "--centre", "2"}, 1, "--centre goes with"},
             Case{{"--load", dir.filePath(QStringLiteral("none.awb")), "--kind", "workstep", "--text"},
                  3,
                  "none.awb"},
             Case{{"--data", dir.path(), "--settings", dir.filePath(QStringLiteral("none.set")), "--kind",
                   "workstep", "--text"},
                  3,
                  "cannot be read"},
         }) {
        SCOPED_TRACE(c.args.join(u' ').toStdString());
        ToolRun run = RunTool(c.args);
        EXPECT_EQ(run.exitCode, c.exitCode);
        // Standard output carries the drawing, so a refused run has to leave it empty and put its
        // reason on the error output.
        EXPECT_TRUE(run.out.isEmpty());
        EXPECT_TRUE(run.err.contains(QString::fromLatin1(c.error))) << qPrintable(run.err);
    }
}
#endif
