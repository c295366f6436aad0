/*
 * Checks where the drawing engine puts the parts of an edge: its line, the two strokes of its
 * arrow head and its caption. Most tests draw through `engine` and read the elements back with
 * `el()`, under the number DrawNewEdge returned, which the line, the strokes and the caption
 * share. The caption arithmetic is also checked on its own through PlaceEdgeCaption, which needs
 * no engine. Later tests move, recolour, hide and show an edge already drawn, and check both what
 * a step changes and what it leaves alone.
 */
#include "EngineFixture.h"

#include <utility>
#include <vector>

namespace {
struct Point {
    double x, y;
};

// The expected points are whole numbers while the drawn ones come out of floating-point
// arithmetic, so an exact comparison could fail on rounding.
void ExpectNear(double x, double y, Point p) {
    EXPECT_NEAR(x, p.x, 0.01);
    EXPECT_NEAR(y, p.y, 0.01);
}
} // namespace

// The tip lies 340 short of the destination, and the strokes start 100 further back and 50 to
// either side. For 0,0 -> 3000,4000 the direction is (0.6, 0.8), so the tip is 3000 - 204, 4000 -
// 272 = 2796, 3728. Going 100 further back gives 2736, 3648, and the side step of (40, -30) gives
// 2776, 3618 for Arrow1 and 2696, 3678 for Arrow2. Arrow1 keeps its side relative to the
// direction, so the two swap places between right and left.
TEST_F(EngineTest, ArrowHeadEndsBeforeTheDestinationInEveryDirection) {
    struct Case {
        int32_t sx, sy, dx, dy;
        Point tip, arrow1, arrow2;
    } cases[] = {
        {0, 1000, 3000, 1000, {2660, 1000}, {2560, 950}, {2560, 1050}}, // right
        {3000, 1000, 0, 1000, {340, 1000}, {440, 1050}, {440, 950}},    // left
        {1000, 3000, 1000, 0, {1000, 340}, {950, 440}, {1050, 440}},    // up
        {340, 340, 340, 2340, {340, 2000}, {390, 1900}, {290, 1900}},   // down
        {0, 0, 3000, 4000, {2796, 3728}, {2776, 3618}, {2696, 3678}},   // down right
        {3000, 4000, 0, 0, {204, 272}, {224, 382}, {304, 322}},         // up left
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.sx << "," << c.sy << " -> " << c.dx << "," << c.dy);
        int32_t i = engine->DrawNewEdge(c.sx, c.sy, c.dx, c.dy, "1");
        const LineElement& a1 = *Present(el().Arrow1.At(i));
        const LineElement& a2 = *Present(el().Arrow2.At(i));
        ExpectNear(a1.X2, a1.Y2, c.tip);
        ExpectNear(a2.X2, a2.Y2, c.tip);
        ExpectNear(a1.X1, a1.Y1, c.arrow1);
        ExpectNear(a2.X1, a2.Y1, c.arrow2);
        EXPECT_TRUE(a1.Visible);
        EXPECT_TRUE(a2.Visible);
        const LineElement& line = *el().Edge.At(i);
        EXPECT_EQ(line.X1, c.sx);
        EXPECT_EQ(line.Y2, c.dy);
        EXPECT_TRUE(line.Visible);
    }
}

// Lines of the same direction share the angles of their arrow heads: a line gets the same head
// whatever lines of other directions, and how many, were drawn before it.
TEST_F(EngineTest, ArrowHeadsDoNotDependOnTheLinesDrawnBefore) {
    struct Head {
        double x1, y1, x2, y2;
        // Compared without a tolerance: a head drawn again must have the very same coordinates.
        bool operator==(const Head&) const = default;
    };
    constexpr int kLines = 6000; // more directions than are kept
    auto draw = [&](int k) {
        const int32_t sx = 1000 + (k % 7) * 10, sy = 2000;
        // The modulo binds before the subtraction, so the end lies 3000 - (7k mod 6000) across and
        // 3000 - k down from the start. For k = 2572 to 3428 the first is seven times the second,
        // so these lines share one slope at many lengths, and k = 3000 has no length.
        const int32_t i = engine->DrawNewEdge(sx, sy, sx + 3000 - k * 7 % 6000, sy + 3000 - k % 6000, "1");
        const LineElement& a1 = *Present(el().Arrow1.At(i));
        const LineElement& a2 = *Present(el().Arrow2.At(i));
        return std::pair{Head{a1.X1, a1.Y1, a1.X2, a1.Y2}, Head{a2.X1, a2.Y1, a2.X2, a2.Y2}};
    };
    std::vector<std::pair<Head, Head>> first;
    for (int k = 0; k < kLines; ++k)
        first.push_back(draw(k));
    // Going backwards in steps of 3 redraws the lines after a different run of others than in the
    // first pass. It visits 5999, 5996 and so on down to 2, which leaves out k = 3000.
    for (int k = kLines - 1; k >= 0; k -= 3) {
        SCOPED_TRACE(k);
        EXPECT_TRUE(draw(k) == first[static_cast<size_t>(k)]);
    }
}

// The head takes up 340 + 100 = 440 along the line, and an edge gets one when it is longer than
// that: 1441 - 1000 = 441 is enough, 440 is not. Upwards the same limit falls between 559 and 560.
TEST_F(EngineTest, ShortEdgesGetNoArrowHead) {
    struct Case {
        int32_t dx, dy;
        bool arrows;
    } cases[] = {
        {1441, 1000, true}, {1440, 1000, false}, {1000, 1000, false}, {1000, 559, true}, {1000, 560, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.dx << "," << c.dy);
        // ShowArrow needs only the coordinates, so it can be asked before the edge exists.
        // DrawArrow must return the same answer for the drawn edge and leave both strokes in that
        // state.
        EXPECT_EQ(engine->ShowArrow(1000, 1000, c.dx, c.dy), c.arrows);
        int32_t i = engine->DrawNewEdge(1000, 1000, c.dx, c.dy, "1");
        EXPECT_EQ(engine->DrawArrow(i, 1000, 1000, c.dx, c.dy), c.arrows);
        EXPECT_EQ(Present(el().Arrow1.At(i))->Visible, c.arrows);
        EXPECT_EQ(Present(el().Arrow2.At(i))->Visible, c.arrows);
        // Showing the edge again must not simply turn on every part: the strokes of a short edge
        // stay hidden while its line comes back.
        engine->HideEdge(i);
        engine->ShowEdge(i);
        EXPECT_EQ(Present(el().Arrow1.At(i))->Visible, c.arrows);
        EXPECT_TRUE(Present(el().Edge.At(i))->Visible);
    }
}

// The last three arguments are the caption's width and height and its distance from the line. A
// gentle line centres the caption sideways on the point at two thirds. For 0,0 -> 3000,1000 that
// point is 2000, 667, so Left is 2000 - 150 = 1850; the line is at 616.7 there, and 616.7 - 200 -
// 60 rounds to 357.
TEST(EdgeCaptionPlace, BesideTheLineAtTwoThirds) {
    struct Case {
        int32_t x1, y1, x2, y2, top, left;
    } cases[] = {
        {0, 1000, 3000, 1000, 1060, 1850}, // horizontal: below
        {1000, 0, 1000, 3000, 1900, 1060}, // vertical: right
        {0, 3000, 1000, 0, 900, 760},      // steep downwards slope
        {3000, 0, 0, 3000, 1900, 1160},    // slope -1
        {0, 1000, 3000, 0, 443, 1850},     // gentle, rising
        {0, 0, 3000, 1000, 357, 1850},     // gentle, falling: above
        {0, 0, 3000, 3000, 1590, 1850},    // slope 1
        {0, 0, 1000, 3000, 1900, 760},     // steep
        {3000, 1000, 0, 0, 23, 850},       // gentle, leftwards
        {100, 100, 3000, 150, -129, 1883}, // above the origin
        {1000, 1000, 1000, 1000, -1, -1},  // no length
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.x1 << "," << c.y1 << " -> " << c.x2 << "," << c.y2);
        // Steep lines centre the caption up and down instead and put it to the right. For 0,0 ->
        // 1000,3000 Top is 2000 - 100 = 1900, the line has reached x = 700 at the caption's lower
        // edge, 2100, and Left is 760. Slope 1 is treated as gentle, slope -1 as steep. A negative
        // place such as -129 is returned as it is; refusing it is left to the caller.
        GraphDrawing::CaptionPlace p = GraphDrawing::PlaceEdgeCaption(c.x1, c.y1, c.x2, c.y2, 300, 200, 60);
        EXPECT_EQ(p.Top, c.top);
        EXPECT_EQ(p.Left, c.left);
    }
}

TEST_F(EngineTest, EdgeCaptionIsPlacedOnlyWhereItFits) {
    int32_t placed = engine->DrawNewEdge(0, 1000, 3000, 1000, "12");
    const LabelElement& label = *el().EdgeCaption.At(placed);
    EXPECT_TRUE(label.Visible);
    EXPECT_EQ(label.Top, 1060);
    EXPECT_EQ(label.Left, 1850); // by the template's 300 x 200, not the text's size
    EXPECT_EQ(label.Caption, QStringLiteral("12"));
    EXPECT_EQ(label.Width, 180);

    // The place worked out for this line has a negative Top, so the caption stays hidden, but its
    // element is loaded and already has its text.
    int32_t refused = engine->DrawNewEdge(100, 100, 3000, 150, "7");
    EXPECT_FALSE(Present(el().EdgeCaption.At(refused))->Visible);
    EXPECT_EQ(Present(el().EdgeCaption.At(refused))->Caption, QStringLiteral("7"));

    // With captions switched off in the view no caption element is loaded at all, which is not the
    // same as one loaded but hidden.
    view.EdgeCaptions = false;
    int32_t bare = engine->DrawNewEdge(0, 1000, 3000, 1000, "12");
    EXPECT_FALSE(el().EdgeCaption.Exists(bare));
}

TEST_F(EngineTest, EdgeDrawnAtZeroLengthIsCompletedByMovingItsEnd) {
    int32_t i = engine->DrawNewEdge(0, 1000, 0, 1000, "12");
    EXPECT_TRUE(Present(el().Edge.At(i))->Visible);
    EXPECT_FALSE(Present(el().Arrow1.At(i))->Visible);
    EXPECT_FALSE(Present(el().EdgeCaption.At(i))->Visible);
    EXPECT_EQ(Present(el().EdgeCaption.At(i))->Caption, QStringLiteral("12"));

    // Only the end moves. The line now has a length, so the head and the caption must appear
    // without a call of ShowEdge.
    engine->DrawEdgeTo(i, 3000, 1000);
    const LineElement& line = *el().Edge.At(i);
    EXPECT_EQ(line.X2, 3000);
    EXPECT_EQ(line.X1, 0);
    EXPECT_TRUE(Present(el().Arrow1.At(i))->Visible);
    EXPECT_TRUE(Present(el().Arrow2.At(i))->Visible);
    EXPECT_NEAR(Present(el().Arrow1.At(i))->X2, 2660, 0.01);
    // Now placed by the caption's own size, 180 x 195.
    const LabelElement& label = *el().EdgeCaption.At(i);
    // Left is 2000 - 180 / 2 = 1910, where the template's width would give 1850.
    EXPECT_TRUE(label.Visible);
    EXPECT_EQ(label.Top, 1060);
    EXPECT_EQ(label.Left, 1910);

    // `line` and `label` refer to the elements themselves, so they show the new state. The edge
    // now runs up from 3000,4000 to 3000,1000, which puts the tip at 1000 + 340.
    engine->DrawEdgeFrom(i, 3000, 4000);
    EXPECT_EQ(line.X1, 3000);
    EXPECT_EQ(line.Y1, 4000);
    EXPECT_EQ(line.X2, 3000);
    EXPECT_EQ(line.Y2, 1000);
    EXPECT_NEAR(Present(el().Arrow1.At(i))->Y2, 1340, 0.01);
    EXPECT_TRUE(label.Visible);
}

TEST_F(EngineTest, RecolouringKeepsTheGeometryAndTheArrowColour) {
    int32_t i = engine->DrawNewEdge(0, 1000, 3000, 1000, "12");
    // Both are copies, because the elements change below and a reference would only be compared
    // with itself.
    const LineElement before = *el().Edge.At(i);
    const LineElement arrowBefore = *Present(el().Arrow1.At(i));
    // -1 in all four coordinates keeps the geometry, and the colour goes to the line but not to
    // the arrow head.
    engine->DrawEdge(i, -1, -1, -1, -1, MarkColor);
    const LineElement& line = *el().Edge.At(i);
    EXPECT_EQ(line.BorderColor, MarkColor);
    EXPECT_EQ(line.X1, before.X1);
    EXPECT_EQ(line.X2, before.X2);
    EXPECT_EQ(Present(el().Arrow1.At(i))->BorderColor, 0u);
    EXPECT_EQ(Present(el().Arrow1.At(i))->X1, arrowBefore.X1);

    // Without a colour argument the present colour stays. 0 is a real colour, so passing it in the
    // next call does turn the line back from MarkColor.
    engine->DrawEdge(i, -1, -1, -1, -1);
    EXPECT_EQ(line.BorderColor, MarkColor);
    engine->DrawEdge(i, 0, 0, 0, 3000, 0);
    EXPECT_EQ(line.BorderColor, 0u);
    EXPECT_EQ(line.X2, 0);
    EXPECT_EQ(line.Y2, 3000);
    EXPECT_NEAR(Present(el().Arrow1.At(i))->Y2, 2660, 0.01);
    EXPECT_EQ(Present(el().EdgeCaption.At(i))->Left, 60); // right of the vertical line
}

TEST_F(EngineTest, EdgesLieBehindNodesAndCaptions) {
    Drawn a = Node(0, 0, "A");
    // One edge is drawn before node B exists and one after it, so neither order of drawing may
    // bring an edge to the front.
    int32_t e1 = engine->DrawNewEdge(240, 240, 3240, 240, "1");
    Drawn b = Node(3000, 0, "B");
    int32_t e2 = engine->DrawNewEdge(3240, 240, 240, 240, "2");
    int64_t lowestFront =
        std::min({Present(el().Node.At(a.index))->Z, Present(el().Node.At(b.index))->Z,
                  Present(el().NodeCaption.At(a.index))->Z, Present(el().NodeCaption.At(b.index))->Z});
    for (int32_t e : {e1, e2})
        for (int64_t z : {Present(el().Edge.At(e))->Z, Present(el().Arrow1.At(e))->Z,
                          Present(el().Arrow2.At(e))->Z, Present(el().EdgeCaption.At(e))->Z})
            EXPECT_LT(z, lowestFront);
}

TEST_F(EngineTest, HiddenEdgesStayHiddenWhileTheirNodeMoves) {
    int32_t i = engine->DrawNewEdge(0, 1000, 3000, 1000, "12");
    engine->HideEdge(i);
    engine->DrawEdgeTo(i, 3000, 3000);
    engine->DrawEdgeFrom(i, 100, 100);
    // New coordinates together with a new colour must not bring the edge back either.
    engine->DrawEdge(i, 0, 0, 4000, 1000, MarkColor);
    EXPECT_FALSE(Present(el().Edge.At(i))->Visible);
    EXPECT_FALSE(Present(el().Arrow1.At(i))->Visible);
    EXPECT_FALSE(Present(el().Arrow2.At(i))->Visible);
    EXPECT_FALSE(Present(el().EdgeCaption.At(i))->Visible);
    // Showing it again shows it where it was moved to.
    engine->ShowEdge(i);
    EXPECT_TRUE(Present(el().Arrow1.At(i))->Visible);
    EXPECT_TRUE(Present(el().EdgeCaption.At(i))->Visible);
    EXPECT_EQ(Present(el().Edge.At(i))->X2, 4000);
}

// One edge has no length and the other would need a caption above the origin. For both, ShowEdge
// brings back the line but not the caption.
TEST_F(EngineTest, ShowingAnEdgeKeepsAnUnplaceableCaptionHidden) {
    int32_t zero = engine->DrawNewEdge(500, 500, 500, 500, "3");
    int32_t above = engine->DrawNewEdge(100, 100, 3000, 150, "4");
    for (int32_t i : {zero, above}) {
        engine->HideEdge(i);
        engine->ShowEdge(i);
        EXPECT_TRUE(Present(el().Edge.At(i))->Visible);
        EXPECT_FALSE(Present(el().EdgeCaption.At(i))->Visible);
    }
}
