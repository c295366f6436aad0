/*
 * Replays documents as icons moving over a drawn graph and checks where the icons are at each
 * wait. The fixture draws the three agents of W1 in a matrix and hooks the test loop, so that each
 * tick appends the visible icons to seen; AtTick runs a command inside a given wait. A level of
 * steps takes three ticks. A pause, a stop or a deselected document takes effect at the end of the
 * level, while a cleared drawing or a closed view ends the replay at once.
 */
#include "KindFixture.h"

#include "model/Codes.h"

namespace {
// The corners of the animation icons shown at one tick, "x,y" each.
QStringList Icons(const ElementModel& model) {
    QStringList icons;
    // Indexes start at 1 and Bound is one past the last; At can give null, so that is checked
    // before Visible.
    for (int16_t i = 1; i < model.AnimationIcon.Bound(); ++i)
        if (const ImageElement* e = model.AnimationIcon.At(i); e && e->Visible)
            icons << QStringLiteral("%1,%2").arg(e->Left, 0, 'f', 2).arg(e->Top, 0, 'f', 2);
    return icons;
}

class SingleAnimation : public KindTest {
  protected:
    SingleAnimation() {
        mainWindow.Strings = {{4012, QStringLiteral("Animation Stop")},
                              {4013, QStringLiteral("Animation Pause")}};
        graph = Make(W1(), GraphModeSingle, ViewModeAgent, DrawModeMatrix);
        graph->Draw(*engine); // A (100, 100), B (1600, 100), C (100, 2100)
        loop.OnTick = [this](int) { seen << Icons(el()).join(u' '); };
    }

    std::shared_ptr<NodeArrayGraph> graph;
    QStringList seen;
};
} // namespace

TEST_F(SingleAnimation, ReplaysADocumentLevelByLevel) {
    graph->AnimationStart(*engine, Docs({1}));
    // Each level shows its step, then the icon one third and two thirds of the way to the next: A
    // to B covers 1500, so 600 and 1100. C has no successor, and its last two ticks show nothing.
    EXPECT_EQ(seen, (QStringList{"100.00,100.00", "600.00,100.00", "1100.00,100.00",   // A, A to B
                                 "1600.00,100.00", "1100.00,766.67", "600.00,1433.33", // B, B to C
                                 "100.00,2100.00", "", ""}));                          // C
    EXPECT_EQ(mainWindow.Status, (QStringList{"1: T1", "1: Animation Stop"}));
    EXPECT_EQ(graph->AnimationStatus(), AnimationStatusStopped);
    EXPECT_EQ(el().AnimationIcon.Count(), 0);
}

TEST_F(SingleAnimation, WithoutDocumentsItEndsAtOnce) {
    mainWindow.Language = LanguageOffsetEnglish;
    // With English set the text comes from 14012, not from 4012 as in the fixture.
    mainWindow.Strings[14012] = QStringLiteral("Animation Stopped");
    graph->AnimationStart(*engine);
    EXPECT_EQ(loop.Ticks, 0);
    EXPECT_EQ(mainWindow.Status, (QStringList{"1: Animation Stopped"}));
    EXPECT_EQ(graph->AnimationStatus(), AnimationStatusStopped);
}

TEST_F(SingleAnimation, APauseTakesEffectAfterTheLevelAndTheNextStartGoesOn) {
    loop.AtTick[5] = [this] {
        graph->AnimationPause();
        EXPECT_EQ(graph->AnimationStatus(), AnimationStatusPaused);
    };
    graph->AnimationStart(*engine, Docs({1, 4}));
    // Tick 5 falls in the level of B, ticks 4 to 6, which is finished before the pause.
    EXPECT_EQ(loop.Ticks, 6);
    EXPECT_EQ(graph->AnimationStatus(), AnimationStatusPaused);
    EXPECT_EQ(mainWindow.Status, (QStringList{"1: T1", "1: Animation Pause"}));

    graph->AnimationStart(*engine, Docs({3})); // documents are kept while paused
    // The first six entries are from before the pause. The rest of d1 follows, then d4 from the
    // first list; d3 is ignored.
    EXPECT_EQ(seen.mid(6, 4), (QStringList{"100.00,2100.00", "", "", "1600.00,100.00"}));
    EXPECT_EQ(mainWindow.Status,
              (QStringList{"1: T1", "1: Animation Pause", "1: T1", "1: T4", "1: Animation Stop"}));
    EXPECT_EQ(graph->AnimationStatus(), AnimationStatusStopped);
}

TEST_F(SingleAnimation, AStopEndsTheReplayAndTheNextStartIsFresh) {
    loop.AtTick[2] = [this] { graph->AnimationStop(); };
    graph->AnimationStart(*engine, Docs({1}));
    EXPECT_EQ(loop.Ticks, 3);
    EXPECT_EQ(mainWindow.Status, (QStringList{"1: T1", "1: Animation Stop"}));
    EXPECT_EQ(graph->AnimationStatus(), AnimationStatusStopped);

    graph->AnimationStart(*engine, Docs({4}));
    EXPECT_EQ(seen.at(3), "1600.00,100.00");
    EXPECT_EQ(mainWindow.Status.mid(2), (QStringList{"1: T4", "1: Animation Stop"}));
}

TEST_F(SingleAnimation, PauseAndStopTogetherReturnAsAPauseThenStartAfresh) {
    loop.AtTick[1] = [this] {
        graph->AnimationPause();
        graph->AnimationStop();
    };
    graph->AnimationStart(*engine, Docs({1}));
    EXPECT_EQ(loop.Ticks, 3);
    EXPECT_EQ(mainWindow.Status, (QStringList{"1: T1", "1: Animation Stop"}));
    EXPECT_EQ(graph->AnimationStatus(), AnimationStatusStopped);
    graph->AnimationStart(*engine, Docs({4}));
    EXPECT_EQ(seen.at(3), "1600.00,100.00");
}

TEST_F(SingleAnimation, CommandsDuringTheWaitsDoNotChangeWhatIsReplayed) {
    loop.AtTick[2] = [this] {
        // A click on a node, a marking and the start of another replay, nested in the wait.
        wf->Wf().SetDocPointer(3);
        wf->Wf().SetWFStepPointer(1);
        graph->GetUpdatedDocs(graph->AvailableAgents());
        graph->MarkEdges(*engine, Docs({4}));
        // A start while a replay is running has to be ignored; d3 would add a further icon run at
        // C.
        graph->AnimationStart(*engine, Docs({3}));
    };
    graph->AnimationStart(*engine, Docs({1}));
    EXPECT_EQ(seen, (QStringList{"100.00,100.00", "600.00,100.00", "1100.00,100.00", "1600.00,100.00",
                                 "1100.00,766.67", "600.00,1433.33", "100.00,2100.00", "", ""}));
    EXPECT_EQ(mainWindow.Status, (QStringList{"1: T1", "1: Animation Stop"}));
}

TEST_F(SingleAnimation, ADocumentDeselectedDuringAWaitEndsItsReplay) {
    loop.AtTick[2] = [this] { wf->Select({2, 3, 4}); };
    graph->AnimationStart(*engine, Docs({1, 4}));
    EXPECT_EQ(seen.at(3), "1600.00,100.00"); // the first level of d4
    EXPECT_EQ(mainWindow.Status, (QStringList{"1: T1", "1: T4", "1: Animation Stop"}));
}

TEST_F(SingleAnimation, AClearedDrawingOrAClosedViewStopsTheReplay) {
    for (bool close : {false, true}) {
        SCOPED_TRACE(close);
        loop.AtTick[2] = [this, close] {
            if (close)
                view.IsClosing = true;
            else
                engine->ClearDrawing();
        };
        const int before = loop.Ticks;
        graph->AnimationStart(*engine, Docs({1}));
        // The replay ends in the very tick that cleared or closed, so at 2 and not at the end of
        // the level. No closing status text is written either; the last one is still that of d1.
        EXPECT_EQ(loop.Ticks - before, 2);
        EXPECT_EQ(graph->AnimationStatus(), AnimationStatusStopped);
        EXPECT_EQ(mainWindow.Status.last(), "1: T1");
        EXPECT_EQ(el().AnimationIcon.Count(), 0);
        view.IsClosing = false;
        // Back to 0 so that tick 2 comes round again in the second pass.
        loop.Ticks = 0;
        engine->ClearDrawing();
        graph->Draw(*engine);
    }
}

TEST_F(SingleAnimation, TheGraphOutlivesItsViewDroppingItDuringAWait) {
    std::weak_ptr<NodeArrayGraph> weak = graph;
    NodeArrayGraph* running = graph.get();
    // The fixture's reference goes during the first wait, so the running start must keep the graph
    // alive itself until its 9 ticks are done. After it returns, running dangles and only weak may
    // be asked.
    loop.AtTick[1] = [this] { graph.reset(); };
    running->AnimationStart(*engine, Docs({1}));
    EXPECT_TRUE(weak.expired());
    EXPECT_EQ(loop.Ticks, 9);
}

TEST_F(SingleAnimation, StepsOnACycleAreNotReplayed) {
    // Step 2 of X follows A and Y, and step 3 of Y follows X, so neither gets a level to be
    // replayed at. Marking goes by hand-overs and still reaches edges 2 and 3.
    graph = Make({{{"A", "X", "Y"}, {}, {"1", "2", "3"}, {"", "A!!1|Y!!3", "X!!2"}}}, GraphModeSingle,
                 ViewModeAgent, DrawModeMatrix);
    engine->ClearDrawing();
    graph->Draw(*engine);
    graph->AnimationStart(*engine, Docs({1}));
    EXPECT_EQ(loop.Ticks, 3); // level 1 only: X and Y have level 0
    graph->MarkEdges(*engine, Docs({1}));
    EXPECT_EQ(Keys(graph->SelectedEdges()), (QStringList{"1", "2", "3"}));
}
