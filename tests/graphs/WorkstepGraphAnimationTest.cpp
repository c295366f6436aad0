#include "WorkstepGraphFixture.h"

#include <QStringList>
#include <functional>
#include <vector>

namespace {
/// Where the moving icons stand at one tick, "x,y" each.
QStringList IconsAt(const ElementModel& model) {
    QStringList icons;
    for (int32_t i = 1; i < model.AnimationIcon.Bound(); ++i)
        if (const ImageElement* e = model.AnimationIcon.At(i); e && e->Visible)
            icons << QStringLiteral("%1,%2").arg(e->Left, 0, 'f', 0).arg(e->Top, 0, 'f', 0);
    return icons;
}

} // namespace

class WorkstepAnimationTest : public WorkstepGraphTest {
  protected:
    WorkstepAnimationTest() {
        loop.OnTick = [this](int) { ticks.push_back(IconsAt(el()).join(u' ')); };
    }

    /// The status bar texts written so far, without the panel number.
    QStringList StatusTexts() const {
        QStringList texts;
        for (const QString& line : mainWindow.Status)
            texts << line.section(QStringLiteral(": "), 1);
        return texts;
    }

    std::vector<QString> ticks;
};

TEST_F(WorkstepAnimationTest, ReplaysADocumentLevelByLevelTickByTick) {
    Use(W1());
    graph->AnimationStart(*engine, Docs({1}));
    // Per level one tick on the nodes, two along the hand-overs (a third, then two thirds of the way).
    EXPECT_EQ(ticks, (std::vector<QString>{"100,100", "100,767", "100,1433", "100,2100", "100,2767",
                                           "100,3433", "100,4100", "", ""}));
    EXPECT_EQ(StatusTexts(), (QStringList{"T1, J1, 01.01.2024", "Animation Stop"}));
    EXPECT_EQ(graph->AnimationStatus(), AnimationStatusStopped);
    EXPECT_EQ(el().AnimationIcon.Count(), 0);
    EXPECT_FALSE(el().Timer1.Enabled());
}

TEST_F(WorkstepAnimationTest, EveryStepOfALevelMovesTogether) {
    // d4 then d1: B hands over to A, then A to B; both start at level 1.
    Use(W1());
    graph->AnimationStart(*engine, Docs({4}));
    EXPECT_EQ(ticks[0], QStringLiteral("3100,100"));
    EXPECT_EQ(ticks[1], QStringLiteral("2600,767"));
    EXPECT_EQ(ticks[3], QStringLiteral("1600,2100"));
}

TEST_F(WorkstepAnimationTest, NothingToReplayEndsStoppedAtOnce) {
    Use(W1());
    struct Case {
        const char* name;
        DocListPtr docs;
    };
    auto deselected = Docs({2});
    Workflow::DocList keep;
    keep.Add(Docs({1})->Item(1), QStringLiteral("1"));
    for (const Case& c :
         {Case{"no list", nullptr}, Case{"empty list", Docs({})}, Case{"unknown", Docs({0, 77})}}) {
        SCOPED_TRACE(c.name);
        mainWindow.Status.clear();
        graph->AnimationStart(*engine, c.docs);
        EXPECT_EQ(loop.Ticks, 0);
        EXPECT_EQ(graph->AnimationStatus(), AnimationStatusStopped);
        EXPECT_EQ(StatusTexts().last(), QStringLiteral("Animation Stop"));
    }
    // A document not selected is passed over, but its title is shown first.
    workflow->SetSelectedDocs(&keep);
    mainWindow.Status.clear();
    graph->AnimationStart(*engine, deselected);
    EXPECT_EQ(loop.Ticks, 0);
    EXPECT_EQ(StatusTexts(), (QStringList{"T2, J2, 02.01.2024", "Animation Stop"}));
}

TEST_F(WorkstepAnimationTest, PauseKeepsThePlaceAndTheDocumentsAndStartGoesOn) {
    Use(W1());
    int16_t during = 0;
    loop.AtTick[4] = [&] {
        graph->AnimationPause();
        during = graph->AnimationStatus();
    };
    graph->AnimationStart(*engine, Docs({1, 2}));
    // The level being played ends first.
    EXPECT_EQ(loop.Ticks, 6);
    EXPECT_EQ(during, AnimationStatusPaused);
    EXPECT_EQ(graph->AnimationStatus(), AnimationStatusPaused);
    EXPECT_EQ(StatusTexts().last(), QStringLiteral("Animation Pause"));
    EXPECT_EQ(graph->AnimationDocPosition(), 1);
    EXPECT_EQ(graph->AnimationLevel(), 3);

    // Resumed with other documents, which are not used: d1's third level, then d2.
    graph->AnimationStart(*engine, Docs({4}));
    EXPECT_EQ(ticks[6], QStringLiteral("100,4100"));
    EXPECT_EQ(ticks[9], QStringLiteral("100,100"));
    EXPECT_EQ(ticks.size(), 9u + 6u);
    // The document's title is shown again as its replay goes on.
    EXPECT_EQ(StatusTexts().mid(1),
              (QStringList{"Animation Pause", "T1, J1, 01.01.2024", "T2, J2, 02.01.2024", "Animation Stop"}));
    EXPECT_EQ(graph->AnimationStatus(), AnimationStatusStopped);
}

TEST_F(WorkstepAnimationTest, StopEndsAfterTheLevelAndForgetsTheDocuments) {
    Use(W1());
    loop.AtTick[2] = [&] { graph->AnimationStop(); };
    graph->AnimationStart(*engine, Docs({1, 2}));
    EXPECT_EQ(loop.Ticks, 3);
    EXPECT_EQ(graph->AnimationStatus(), AnimationStatusStopped);
    EXPECT_EQ(StatusTexts().last(), QStringLiteral("Animation Stop"));
    EXPECT_EQ(graph->AnimationDocPosition(), 1);
    EXPECT_EQ(graph->AnimationLevel(), 1);
    // The next start needs documents of its own.
    graph->AnimationStart(*engine);
    EXPECT_EQ(loop.Ticks, 3);

    // Stop while paused: the next start begins anew.
    loop.AtTick[4] = [&] { graph->AnimationPause(); };
    graph->AnimationStart(*engine, Docs({1}));
    EXPECT_EQ(graph->AnimationStatus(), AnimationStatusPaused);
    graph->AnimationStop();
    EXPECT_EQ(graph->AnimationStatus(), AnimationStatusStopped);
    ticks.clear();
    graph->AnimationStart(*engine, Docs({3}));
    ASSERT_FALSE(ticks.empty());
    EXPECT_EQ(ticks.front(), QStringLiteral("1600,100"));
}

TEST_F(WorkstepAnimationTest, ACommandDuringAWaitCannotMakeItReadAnotherDocument) {
    // A click on C|1 asks for its documents, which moves the workflow's cursor to d3, whose second
    // level is empty; the replay of d1 goes on with d1's second level.
    Use(W1());
    loop.AtTick[2] = [&] {
        graph->GetUpdatedDocs(Nodes({"3|1"}));
        workflow->SetDocPointer(3);
        workflow->SetWFStepPointer(2);
    };
    graph->AnimationStart(*engine, Docs({1, 4}));
    ASSERT_GE(ticks.size(), 7u);
    EXPECT_EQ(ticks[3], QStringLiteral("100,2100"));
    EXPECT_EQ(ticks[6], QStringLiteral("100,4100"));
    EXPECT_EQ(ticks.size(), 9u + 6u);
}

TEST_F(WorkstepAnimationTest, ADocumentDeselectedDuringAWaitEndsItsReplay) {
    Use(W1());
    // Keeping d2 keeps the numbers of A, B and C.
    Workflow::DocList keep;
    for (int16_t d : {int16_t(2), int16_t(3), int16_t(4)})
        keep.Add(Docs({d})->Item(1), QString::number(d));
    loop.AtTick[2] = [&] { workflow->SetSelectedDocs(&keep); };
    graph->AnimationStart(*engine, Docs({1, 4}));
    // d1's first level, then all of d4.
    EXPECT_EQ(ticks.size(), 3u + 6u);
    EXPECT_EQ(ticks[3], QStringLiteral("3100,100"));
}

TEST_F(WorkstepAnimationTest, ARedrawOrAClosedViewDuringAWaitEndsTheReplay) {
    struct Case {
        const char* name;
        std::function<void()> during;
    };
    for (const Case& c :
         {Case{"redraw", [this] { Redraw(); }}, Case{"view closing", [this] { view.IsClosing = true; }}}) {
        SCOPED_TRACE(c.name);
        view.IsClosing = false;
        loop.Ticks = 0;
        Use(W1());
        loop.AtTick[2] = [&] { c.during(); };
        graph->AnimationStart(*engine, Docs({1, 2}));
        EXPECT_EQ(loop.Ticks, 2);
        EXPECT_EQ(el().AnimationIcon.Count(), 0);
        EXPECT_EQ(graph->AnimationStatus(), AnimationStatusStopped);
        EXPECT_EQ(graph->AnimationDocPosition(), 1);
        EXPECT_EQ(StatusTexts().last(), QStringLiteral("Animation Stop"));
        // A new start is a fresh one.
        view.IsClosing = false;
        graph->AnimationStart(*engine);
        EXPECT_EQ(loop.Ticks, 2);
    }
}

TEST_F(WorkstepAnimationTest, AGraphReleasedDuringAWaitPlaysToItsEnd) {
    Use(W1());
    std::weak_ptr<WorkstepGraph> running = graph;
    WorkstepGraph* target = graph.get();
    loop.AtTick[2] = [&] { graph.reset(); };
    target->AnimationStart(*engine, Docs({1, 2}));
    EXPECT_EQ(loop.Ticks, 9 + 6);
    EXPECT_TRUE(running.expired());
    EXPECT_EQ(StatusTexts().last(), QStringLiteral("Animation Stop"));
}

TEST_F(WorkstepAnimationTest, NestedCommandsDuringTheReplay) {
    Use(W1());
    loop.AtTick[1] = [&] {
        // A second start of the same graph is refused; speed and marking take effect at once.
        graph->AnimationStart(*engine, Docs({3}));
        engine->AnimationSpeedFaster();
        graph->MarkEdges(*engine, Docs({1}));
    };
    graph->AnimationStart(*engine, Docs({1}));
    EXPECT_EQ(loop.Ticks, 9);
    EXPECT_EQ(loop.TickIntervals[0], 1000);
    EXPECT_EQ(loop.TickIntervals[1], 500);
    EXPECT_EQ(Present(EdgeLine(1))->BorderColor, MarkColor);
    EXPECT_EQ(graph->AnimationStatus(), AnimationStatusStopped);
}

TEST_F(WorkstepAnimationTest, TextsFollowTheLanguage) {
    Use(W1());
    mainWindow.Strings = {{14012, "Animation Stopped"}, {14013, "Animation Paused"}};
    mainWindow.Language = 10000;
    graph->AnimationPause();
    graph->AnimationStop();
    EXPECT_EQ(StatusTexts(), (QStringList{"Animation Paused", "Animation Stopped"}));
}
