/*
 * Plays the graph engine's animation steps against an event loop double that counts ticks and
 * passes and runs hooks at a chosen one. AnimateNode and AnimateEdge queue icons; the matching
 * Start call shows them, waits one tick for nodes or two for edges, removes them, and returns true
 * if the step ran to its end. Since no icon is left after Start returns, the tests look at them
 * from within a tick. Other tests use the hooks to clear, close, nest or release things in the
 * middle of a step, where the engine must stop or carry on without touching what has gone.
 */
#include "EngineFixture.h"

#include <utility>
#include <vector>

namespace {
// Values copied from an icon during a tick. The icon itself is removed when the step ends, so a
// pointer to it would not last until the checks.
struct Shown {
    int16_t element;
    float left, top;
    bool visible;
};

std::vector<Shown> Icons(const ElementModel& model) {
    std::vector<Shown> icons;
    // Starts at 1 because element 0 is the template from which icons are made. The bound is
    // exclusive, and At gives null for a gap.
    for (int16_t i = 1; i < model.AnimationIcon.Bound(); ++i)
        if (const ImageElement* e = model.AnimationIcon.At(i))
            icons.push_back({i, static_cast<float>(e->Left), static_cast<float>(e->Top), e->Visible});
    return icons;
}
} // namespace

class AnimationTest : public EngineTest {
  protected:
    /// A graph node on a node element drawn with its top-left corner at (left, top).
    std::shared_ptr<WFNode> At(int32_t left, int32_t top) { return NodeAt(Node(left, top).index); }

    /// The icons shown at each tick.
    std::vector<std::vector<Shown>> seen;
    // Replaces any hook set before and appends one snapshot per tick, so a test that plays several
    // steps clears the snapshots in between.
    void Watch() {
        loop.OnTick = [this](int) { seen.push_back(Icons(el())); };
    }
};

// A step without icons keeps its timing: one tick for nodes and two for edges, three in all at the
// initial interval of 1000. The timer must be off afterwards.
TEST_F(AnimationTest, EmptyStepsStillWaitTheirTicks) {
    EXPECT_TRUE(engine->AnimateNodeStart());
    EXPECT_EQ(loop.Ticks, 1);
    EXPECT_EQ(loop.Passes, 2);
    EXPECT_TRUE(engine->AnimateEdgeStart());
    EXPECT_EQ(loop.Ticks, 3);
    EXPECT_EQ(loop.Passes, 2 + 5);
    EXPECT_EQ(loop.IdleWaits, 0);
    EXPECT_FALSE(el().Timer1.Enabled());
    EXPECT_EQ(loop.TickIntervals, (std::vector<int32_t>{1000, 1000, 1000}));
}

TEST_F(AnimationTest, NodeIconsStandOnTheirNodesAboveEverythingForOneTick) {
    auto a = At(1000, 1000);
    auto b = At(4000, 2500);
    engine->AnimateNode(*a);
    engine->AnimateNode(*b);
    ASSERT_EQ(engine->NodeAnimations().size(), 2u);
    // Taken before the step, as the higher of the two captions. Each icon has to lie above it
    // while shown.
    int64_t topNode = std::max(Present(el().NodeCaption.At(1))->Z, Present(el().NodeCaption.At(2))->Z);
    loop.OnTick = [&](int) {
        seen.push_back(Icons(el()));
        for (int16_t i : {int16_t(1), int16_t(2)})
            EXPECT_GT(Present(el().AnimationIcon.At(i))->Z, topNode);
    };
    EXPECT_TRUE(engine->AnimateNodeStart());
    // One snapshot means one tick; the assertions also protect the indexing below.
    ASSERT_EQ(seen.size(), 1u);
    ASSERT_EQ(seen[0].size(), 2u);
    EXPECT_EQ(seen[0][0].element, 1);
    EXPECT_EQ(seen[0][0].left, 1000);
    EXPECT_EQ(seen[0][1].left, 4000);
    EXPECT_EQ(seen[0][1].top, 2500);
    EXPECT_TRUE(seen[0][1].visible);
    EXPECT_EQ(el().AnimationIcon.Count(), 0);
    EXPECT_TRUE(engine->NodeAnimations().empty());
    // The icon is the view's moving-document picture, taken from the template.
    engine->AnimateNode(*a);
    // Replaces the recording hook, because this second step checks only the picture.
    loop.OnTick = [&](int) {
        EXPECT_EQ(Present(el().AnimationIcon.At(1))->Picture, (ImageRef{ImageList::Program, 3601}));
    };
    engine->AnimateNodeStart();
}

// The icon stands at one third of the way in the first tick and at two thirds in the second. From
// 1000 to 4000 that is 2000 and 3000; from 100 to 2100 it is 766.67 and 1433.33, hence the
// tolerance. The cases cover movement in both senses of each axis.
TEST_F(AnimationTest, EdgeIconsMoveFromSourceToDestinationInTwoTicks) {
    struct Case {
        int32_t sx, sy, dx, dy;
        float x1, y1, x2, y2;
    } cases[] = {
        {1000, 1000, 4000, 2500, 2000, 1500, 3000, 2000},
        {4000, 2500, 1000, 1000, 3000, 2000, 2000, 1500}, // leftwards and up
        {1000, 2500, 4000, 1000, 2000, 2000, 3000, 1500}, // right and up
        {1600, 100, 100, 2100, 1100, 766.67f, 600, 1433.33f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.sx << "," << c.sy << " -> " << c.dx << "," << c.dy);
        // Removes the nodes of the previous case, so every round draws its two nodes on an empty
        // graph.
        engine->ClearDrawing();
        seen.clear();
        Watch();
        auto s = At(c.sx, c.sy);
        auto d = At(c.dx, c.dy);
        engine->AnimateEdge(*s, *d);
        EXPECT_TRUE(engine->AnimateEdgeStart());
        ASSERT_EQ(seen.size(), 2u);
        ASSERT_EQ(seen[0].size(), 1u);
        EXPECT_NEAR(seen[0][0].left, c.x1, 0.01);
        EXPECT_NEAR(seen[0][0].top, c.y1, 0.01);
        EXPECT_NEAR(seen[1][0].left, c.x2, 0.01);
        EXPECT_NEAR(seen[1][0].top, c.y2, 0.01);
        EXPECT_TRUE(seen[1][0].visible);
        EXPECT_EQ(el().AnimationIcon.Count(), 0);
    }
}

TEST_F(AnimationTest, IconsOfOneStepMoveTogetherAndTheNextStepCountsFromOne) {
    auto a = At(0, 0);
    auto b = At(3000, 0);
    auto c = At(0, 3000);
    engine->AnimateEdge(*a, *b);
    engine->AnimateEdge(*a, *c);
    // Set after the icons are queued, which is early enough: nothing ticks before the Start call.
    Watch();
    engine->AnimateEdgeStart();
    ASSERT_EQ(seen.size(), 2u);
    for (const auto& tick : seen) {
        ASSERT_EQ(tick.size(), 2u);
        EXPECT_EQ(tick[0].element, 1);
        EXPECT_EQ(tick[1].element, 2);
    }
    // At the second tick each icon has covered 2000 of its 3000, one to the right and the other
    // downwards.
    EXPECT_EQ(seen[1][0].left, 2000);
    EXPECT_EQ(seen[1][1].top, 2000);
    seen.clear();
    engine->AnimateNode(*c);
    engine->AnimateNodeStart();
    ASSERT_EQ(seen.size(), 1u);
    // The edge step has freed its elements, so the next icon gets number 1 again and not 3.
    EXPECT_EQ(seen[0][0].element, 1);
}

TEST_F(AnimationTest, SpeedsHalveAndDoubleWithinTheirLimits) {
    std::vector<int32_t> faster;
    for (int i = 0; i < 12; ++i) {
        EXPECT_FALSE(engine->AnimationSpeedFaster());
        faster.push_back(engine->TimerInterval());
    }
    // Halves are rounded to the even neighbour: 62.5 becomes 62, but 15.5 becomes 16. Below 1 the
    // interval stays at 1, since an interval of 0 would bring no tick.
    EXPECT_EQ(faster, (std::vector<int32_t>{500, 250, 125, 62, 31, 16, 8, 4, 2, 1, 1, 1}));
    // At the fastest the tick still comes.
    EXPECT_TRUE(engine->AnimateNodeStart());
    ASSERT_FALSE(loop.TickIntervals.empty());
    EXPECT_EQ(loop.TickIntervals.back(), 1);
    EXPECT_EQ(loop.IdleWaits, 0);

    for (int i = 0; i < 15; ++i)
        EXPECT_FALSE(engine->AnimationSpeedSlower());
    // Fifteen doublings from 1 give 32768. The next would give 65536 and is refused, leaving the
    // interval as it was.
    EXPECT_EQ(engine->TimerInterval(), 32768);
    engine->AnimationSpeedSlower();
    EXPECT_EQ(engine->TimerInterval(), 32768);

    // A new engine starts at 1000 and reaches 32000 after five doublings. The sixth is dropped
    // entirely and not cut to the limit, so the highest interval depends on where the doubling
    // began.
    GraphDrawing fresh(mainWindow, loop);
    for (int i = 0; i < 5; ++i)
        fresh.AnimationSpeedSlower();
    EXPECT_EQ(fresh.TimerInterval(), 32000);
    fresh.AnimationSpeedSlower();
    EXPECT_EQ(fresh.TimerInterval(), 32000);
}

TEST_F(AnimationTest, ASpeedChangeDuringATickCountsFromTheNextTick) {
    // Tick numbers run on across steps. The first tick still takes 1000, the change made in it
    // gives the second 500, and the doubling in the second brings the third, in the node step,
    // back to 1000.
    loop.AtTick[1] = [&] { engine->AnimationSpeedFaster(); };
    loop.AtTick[2] = [&] { engine->AnimationSpeedSlower(); };
    engine->AnimateEdgeStart();
    engine->AnimateNodeStart();
    EXPECT_EQ(loop.TickIntervals, (std::vector<int32_t>{1000, 500, 1000}));
}

TEST_F(AnimationTest, AClearDuringATickEndsTheStepCleanly) {
    auto a = At(0, 0);
    auto b = At(3000, 0);
    engine->AnimateEdge(*a, *b);
    engine->AnimateEdge(*b, *a);
    // Clears the drawing while the step waits between its two ticks, so the second tick must not
    // come and Start reports false.
    loop.AtTick[1] = [&] { engine->ClearDrawing(); };
    EXPECT_FALSE(engine->AnimateEdgeStart());
    EXPECT_EQ(loop.Ticks, 1);
    EXPECT_EQ(el().AnimationIcon.Count(), 0);
    EXPECT_EQ(el().Node.Count(), 0);
    EXPECT_TRUE(engine->EdgeAnimations().empty());
    // The template survives the clear and must stay hidden, or it would show as a stray icon.
    EXPECT_FALSE(el().AnimationIcon.Template().Visible);

    // The next drawing animates as usual.
    auto c = At(0, 0);
    engine->AnimateNode(*c);
    EXPECT_TRUE(engine->AnimateNodeStart());
}

TEST_F(AnimationTest, ClosingTheViewDuringATickEndsTheWait) {
    auto a = At(0, 0);
    auto b = At(3000, 0);
    engine->AnimateEdge(*a, *b);
    // Only the flag is raised; the view object still exists. The step must nevertheless end after
    // this tick, remove its icon and stop the timer.
    loop.AtTick[1] = [&] { view.IsClosing = true; };
    EXPECT_FALSE(engine->AnimateEdgeStart());
    EXPECT_EQ(loop.Ticks, 1);
    EXPECT_EQ(el().AnimationIcon.Count(), 0);
    EXPECT_FALSE(el().Timer1.Enabled());
    // A closing view starts no new step.
    EXPECT_FALSE(engine->AnimateNodeStart());
    EXPECT_EQ(loop.Ticks, 1);
}

TEST_F(AnimationTest, AClearWhileEventsArePendingEndsTheStepBeforeItsTick) {
    auto a = At(0, 0);
    engine->AnimateNode(*a);
    // Runs in an event pass ahead of the first tick, so the step has to notice the clear before it
    // waits, and no tick is counted.
    loop.AtPass[1] = [&] { engine->ClearDrawing(); };
    EXPECT_FALSE(engine->AnimateNodeStart());
    EXPECT_EQ(loop.Ticks, 0);
    EXPECT_EQ(el().AnimationIcon.Count(), 0);
}

// Icons queued but never started must go with the drawing; otherwise the next step would refer to
// nodes that no longer exist. Element 0, the template, has to remain.
TEST_F(AnimationTest, QueuedIconsThatNeverPlayedAreDroppedByAClear) {
    auto a = At(0, 0);
    auto b = At(3000, 0);
    engine->AnimateNode(*a);
    engine->AnimateEdge(*a, *b);
    engine->ClearDrawing();
    EXPECT_TRUE(engine->NodeAnimations().empty());
    EXPECT_TRUE(engine->EdgeAnimations().empty());
    EXPECT_EQ(el().AnimationIcon.Count(), 0);
    EXPECT_TRUE(el().AnimationIcon.Exists(0));
}

TEST_F(AnimationTest, ANestedStepIsRefusedAndTheRunningOneGoesOn) {
    auto a = At(0, 0);
    auto b = At(3000, 0);
    engine->AnimateEdge(*a, *b);
    // Starts as true so that the test fails if the hook never runs. The refused step adds no tick:
    // the outer one still takes its two.
    bool nested = true;
    loop.AtTick[1] = [&] { nested = engine->AnimateNodeStart(); };
    EXPECT_TRUE(engine->AnimateEdgeStart());
    EXPECT_FALSE(nested);
    EXPECT_EQ(loop.Ticks, 2);
    EXPECT_EQ(el().AnimationIcon.Count(), 0);
}

TEST_F(AnimationTest, TheEngineOutlivesItsReleaseDuringATick) {
    auto a = At(0, 0);
    auto b = At(3000, 0);
    engine->AnimateEdge(*a, *b);
    // The hook empties the fixture's pointer during the call, so the engine must keep itself alive
    // until the step returns. This raw pointer may not be used after that.
    GraphDrawing* running = engine.get();
    TraceCapture trace;
    loop.AtTick[1] = [&] { engine.reset(); };
    EXPECT_TRUE(running->AnimateEdgeStart());
    // Released once the step was over: the drawing is cleared and the engine gone.
    EXPECT_EQ(el().Node.Count(), 0);
    EXPECT_EQ(el().AnimationIcon.Count(), 0);
    // The engine's closing line is the last in the trace, so its destruction came after everything
    // else that was logged.
    EXPECT_TRUE(trace.Lines().endsWith(QStringLiteral("T GraphDrawing")));
}

// Uses its own objects instead of the fixture, because the view has to be destroyed in the middle
// of a step.
TEST(AnimationViewGone, AViewThatUnbindsAndGoesDuringATickIsNotTouchedAgain) {
    GraphMainWindowDouble mainWindow;
    auto view = std::make_unique<GraphViewDouble>();
    EventLoopDouble loop(*view);
    auto engine = std::make_shared<GraphDrawing>(mainWindow, loop);
    engine->MyForm = view.get();
    engine->Initialize();
    // Output arguments that DrawNewNode requires; their values are not used.
    int32_t r = 0, b = 0, x = 0, y = 0;
    SingleNode n1, n2;
    n1.SetControlIndex(engine->DrawNewNode(0, 0, "1", "A", "", 1, r, b, x, y));
    n2.SetControlIndex(engine->DrawNewNode(3000, 0, "2", "B", "", 1, r, b, x, y));
    engine->AnimateEdge(n1, n2);
    loop.AtTick[1] = [&] {
        // The order matters: engine and loop both drop their pointers before the view is
        // destroyed, so neither is left holding a dangling one.
        engine->MyForm = nullptr;
        loop.ForgetView();
        view.reset();
    };
    EXPECT_FALSE(engine->AnimateEdgeStart());
    EXPECT_TRUE(engine->EdgeAnimations().empty());
    EXPECT_EQ(loop.Ticks, 1);
    // Destroyed explicitly while no view is bound, so the engine's cleanup must cope with that
    // too.
    engine.reset();
}

// The engine knows no pause or stop: a command that arrives during a tick only sets the graph's
// flag, the step plays to its end, and the graph looks at its flag afterwards.
TEST_F(AnimationTest, AStepPlaysToItsEndAndTheGraphStopsAfterIt) {
    auto a = At(0, 0);
    auto b = At(3000, 0);
    bool paused = false;
    // Tick 3 is the second tick of the first edge step, after one tick for the node step. The flag
    // is read only by the loop condition, so the round completes and no second one begins.
    loop.AtTick[3] = [&] { paused = true; };
    int steps = 0;
    // The limit of ten rounds keeps the test from running forever if the flag is never set.
    while (!paused && steps < 10) {
        engine->AnimateNode(*a);
        ASSERT_TRUE(engine->AnimateNodeStart());
        engine->AnimateEdge(*a, *b);
        ASSERT_TRUE(engine->AnimateEdgeStart());
        ++steps;
    }
    EXPECT_EQ(steps, 1);
    EXPECT_EQ(loop.Ticks, 3);
    EXPECT_EQ(el().AnimationIcon.Count(), 0);
    EXPECT_FALSE(el().Timer1.Enabled());
}
