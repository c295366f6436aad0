// The interaction and one-in-the-centre graphs of a fixture database read through the access
// library and the runtime are those of the same documents written by hand.
#include "KindFixture.h"

#include "fixture/FixtureBuilder.h"
#include "graphs/DrawingText.h"
#include "model/LoadedNotesLibrary.h"

#include <QTemporaryDir>

namespace {
// Builds the database and reads it once for all tests of the suite, since both the directory and
// the workbook are static. The tests only build graphs from the shared workbook.
class FixtureGraphs : public ::testing::Test {
  protected:
    static void SetUpTestSuite() {
        data_ = new QTemporaryDir;
        std::string error;
        ASSERT_TRUE(kelvo::fixture::buildFixtureFromFile(std::string(GRAPHS_TEST_DATA) + "/handovers.json",
                                                         data_->path().toStdString(), error))
            << error;
        // Set before the library object is created, so the variable is already in the environment
        // when the library is loaded and the database is opened by its bare name.
        qputenv("NOTESRT_DATA", QFile::encodeName(data_->path()));
        imported_ = new std::shared_ptr<WorkbookDouble>(std::make_shared<WorkbookDouble>(ReadView(
            std::make_unique<LoadedNotesLibrary>(QStringLiteral(BRELLIN32_PATH)),
            QStringLiteral("handovers.nsf"), QStringLiteral("all"), HandSettings(true, true, true))));
    }
    // The workbook goes first; deleting the QTemporaryDir then removes the directory with the
    // database in it.
    static void TearDownTestSuite() {
        delete imported_;
        delete data_;
    }

    // The graph drawn in a view of its own, as text.
    static QString Drawn(NodeArrayGraph& graph, int16_t mode) {
        GraphViewDouble view;
        view.Mode = mode;
        GraphMainWindowDouble mainWindow;
        EventLoopDouble loop(view);
        auto engine = std::make_shared<GraphDrawing>(mainWindow, loop);
        engine->MyForm = &view;
        engine->Initialize();
        graph.Draw(*engine);
        // Marking and hiding come before the text is taken, so the comparison also covers what
        // these two steps do to the drawn elements.
        graph.MarkEdges(*engine, Docs({1, 5, 6}));
        graph.Hide(*engine);
        QString text = DrawingText(graph, view.Model);
        // The view is a local of this function, so the engine's pointer to it is cleared before
        // the view goes.
        engine->MyForm = nullptr;
        return text;
    }

    static QTemporaryDir* data_;
    static std::shared_ptr<WorkbookDouble>* imported_;
};
QTemporaryDir* FixtureGraphs::data_ = nullptr;
std::shared_ptr<WorkbookDouble>* FixtureGraphs::imported_ = nullptr;
} // namespace

TEST_F(FixtureGraphs, EveryKindMatchesTheHandWrittenDocuments) {
    // Both workbooks are checked for a successful read first; otherwise two empty results could
    // agree with each other.
    const auto& imported = *imported_;
    ASSERT_TRUE(imported->ReadOk) << qPrintable(imported->Wf().ImportFailure());
    auto hand = std::make_shared<WorkbookDouble>(Handovers());
    ASSERT_TRUE(hand->ReadOk);
    ASSERT_EQ(imported->Wf().NumOfDocs(), 6);

    for (int16_t mode : {ViewModeAgent, ViewModeTask, ViewModeAgentTask}) {
        for (int16_t drawMode : {DrawModeCircle, DrawModeMatrix}) {
            SCOPED_TRACE(QStringLiteral("interaction %1 %2").arg(mode).arg(drawMode).toStdString());
            auto expected = BuildGraph(hand, GraphModeSingle, mode, drawMode);
            auto actual = BuildGraph(imported, GraphModeSingle, mode, drawMode);
            ASSERT_FALSE(expected->Empty());
            EXPECT_EQ(Describe(*actual), Describe(*expected));
            EXPECT_EQ(Drawn(*actual, mode), Drawn(*expected, mode));
        }
        // The hand-written graph gives the number of items in this mode, so each of them, from 1
        // up, gets its turn in the centre.
        const int16_t items = static_cast<int16_t>(BuildGraph(hand, GraphModeSingle, mode)->Nodes().size());
        for (int16_t centre = 1; centre <= items; ++centre) {
            SCOPED_TRACE(QStringLiteral("centre %1 of %2").arg(centre).arg(mode).toStdString());
            auto expected = BuildGraph(hand, GraphModeOneTask, mode, DrawModeCircle, centre);
            auto actual = BuildGraph(imported, GraphModeOneTask, mode, DrawModeCircle, centre);
            EXPECT_EQ(Describe(*actual), Describe(*expected));
            EXPECT_EQ(Drawn(*actual, mode), Drawn(*expected, mode));
        }
    }
}

// The numbers after "out" and "in" are places in the edge list: 1 is A>B, 2 is B>C, 3 is B>A and 4
// is A>A. A therefore has out 1,4 and in 3,4, with its edge to itself on both sides, while C has
// nothing going out.
TEST_F(FixtureGraphs, TheImportedCasesGiveTheCountsWorkedOutByHand) {
    auto graph = BuildGraph(*imported_, GraphModeSingle, ViewModeAgent);
    // d5 hands from A to A once; d6 lists B's step before A's.
    EXPECT_EQ(Describe(*graph), "A 4/6/1, B 1/5/3, C 1/2/2 | A>B 4, B>C 1, B>A 1, A>A 1 | "
                                "A: out 1,4 in 3,4; B: out 2,3 in 1; C: out  in 2");
}
