// The layout and scrolling arithmetic of the graph views, as a table of window and drawing sizes.
#include "app/ViewBase.h"

#include <gtest/gtest.h>
#include <ostream>

namespace {
// At 15 twips to the pixel, 17 * 15 = 255.
constexpr int32_t kBar = 255; // a 17-pixel scroll bar

// One window and drawing with the layout expected for it. The range's maximum is the drawing plus
// a margin of 100 less the viewport: 3000 + 100 - 9000 = -5900 in the first case, negative because
// everything fits. The small change is a fifth of the large one, 9000 / 5 = 1800.
struct LayoutCase {
    const char* name;
    int32_t width, height;
    double picWidth, picHeight;
    int32_t infoWidth;
    int32_t topOffset;
    // expected
    bool hBar, vBar;
    int32_t frameLeft, frameTop, frameWidth, frameHeight;
    ScrollRange h;
    ScrollRange v;
};

// Lets a failing case print its name instead of the raw bytes of the struct.
std::ostream& operator<<(std::ostream& os, const LayoutCase& c) {
    return os << c.name;
}

class Layout : public ::testing::TestWithParam<LayoutCase> {};

TEST_P(Layout, BarsViewportAndRanges) {
    const LayoutCase& c = GetParam();
    ViewBase base;
    // Layout is off in a new ViewBase, so FormResize would return false without this.
    base.ResizeForm = true;
    base.InfoWidth = c.infoWidth;
    base.TopOffset = c.topOffset;
    LayoutInput in;
    in.Width = c.width;
    in.Height = c.height;
    in.PicWidth = c.picWidth;
    in.PicHeight = c.picHeight;
    in.HBarHeight = kBar;
    in.VBarWidth = kBar;
    LayoutResult r;
    ASSERT_TRUE(base.FormResize(in, r));
    EXPECT_EQ(r.HBarVisible, c.hBar);
    EXPECT_EQ(r.VBarVisible, c.vBar);
    EXPECT_EQ(r.FrameLeft, c.frameLeft);
    EXPECT_EQ(r.FrameTop, c.frameTop);
    EXPECT_EQ(r.FrameWidth, c.frameWidth);
    EXPECT_EQ(r.FrameHeight, c.frameHeight);
    EXPECT_EQ(r.H, c.h) << "H max " << r.H.Max << " scale " << r.H.Scale << " large " << r.H.LargeChange
                        << " small " << r.H.SmallChange;
    EXPECT_EQ(r.V, c.v) << "V max " << r.V.Max << " scale " << r.V.Scale << " large " << r.V.LargeChange
                        << " small " << r.V.SmallChange;
    // The bars sit along the viewport's right and bottom edges.
    EXPECT_EQ(r.HBarTop, c.frameTop + c.frameHeight);
    EXPECT_EQ(r.HBarLeft, c.frameLeft);
    EXPECT_EQ(r.HBarWidth, c.frameWidth);
    EXPECT_EQ(r.VBarLeft, c.frameLeft + c.frameWidth);
    EXPECT_EQ(r.VBarTop, c.frameTop);
    EXPECT_EQ(r.VBarHeight, c.frameHeight);
    // Whatever is shown, the far edge of the drawing and its margin can be scrolled into view.
    const int64_t reachW = r.HBarVisible ? int64_t(r.H.Max) * r.H.Scale + r.FrameWidth : r.FrameWidth;
    // With a bar, the reach is its last position times the scale plus the viewport. For the case
    // with scale 4 that is 16384 * 4 + 9000 = 74536 across, against a drawing and margin of 74535.
    const int64_t reachH = r.VBarVisible ? int64_t(r.V.Max) * r.V.Scale + r.FrameHeight : r.FrameHeight;
    // One scale step of slack is allowed, because halving and rounding the range can lose less
    // than a step at the end.
    EXPECT_GE(reachW, int64_t(c.picWidth + 100) - r.H.Scale);
    EXPECT_GE(reachH, int64_t(c.picHeight + 100) - r.V.Scale);
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(ViewBase, Layout, ::testing::Values(
    LayoutCase{"FitsWithRoomToSpare", 9000, 6000, 3000, 2000, 0, 600,
               false, false, 0, 600, 9000, 5400, {-5900, 1, 9000, 1800}, {-3300, 1, 5400, 1080}},
    // The toolbar's strip counts: a drawing that fits the window but not the room below the toolbar scrolls.
    LayoutCase{"DrawingLowerThanTheRoomBelowTheToolbar", 9000, 2500, 3000, 2300, 0, 600,
               false, true, 0, 600, 8745, 1900, {-5645, 1, 8745, 1749}, {500, 1, 1900, 380}},
    // The vertical bar's width counts: the last strip at the right stays reachable.
    LayoutCase{"DrawingWiderThanTheRoomBesideTheVerticalBar", 3200, 6000, 3000, 9000, 0, 600,
               true, true, 0, 600, 2945, 5145, {155, 1, 2945, 589}, {3955, 1, 5145, 1029}},
    LayoutCase{"HorizontalBarTakesTheHeightTheDrawingNeeded", 3000, 3000, 6000, 2300, 0, 600,
               true, true, 0, 600, 2745, 2145, {3355, 1, 2745, 549}, {255, 1, 2145, 429}},
    LayoutCase{"InformationPanelShifts", 9000, 6000, 3000, 2000, 1450, 600,
               false, false, 1450, 600, 7550, 5400, {-4450, 1, 7550, 1510}, {-3300, 1, 5400, 1080}},
    LayoutCase{"RangeOf32767KeepsScaleOne", 9000, 60000, 41667, 2000, 0, 0,
               true, false, 0, 0, 9000, 59745, {32767, 1, 9000, 1800}, {-57645, 1, 59745, 11949}},
    LayoutCase{"RangeOf32768HalvesTheRange", 9000, 60000, 41668, 2000, 0, 0,
               true, false, 0, 0, 9000, 59745, {16384, 2, 4500, 900}, {-57645, 1, 59745, 11949}},
    // 65535 / 2 = 32767.5 rounds to the even 32768, which needs one more halving.
    LayoutCase{"RangeOf65535NeedsScaleFour", 9000, 60000, 74435, 2000, 0, 0,
               true, false, 0, 0, 9000, 59745, {16384, 4, 2250, 450}, {-57645, 1, 59745, 11949}},
    // 9001 / 2 = 4500.5 rounds to 4500, 4500 / 5 = 900.
    LayoutCase{"LargeChangeRoundsHalfToEven", 9001, 60000, 41669, 2000, 0, 0,
               true, false, 0, 0, 9001, 59745, {16384, 2, 4500, 900}, {-57645, 1, 59745, 11949}},
    LayoutCase{"VerticalRangeScalesLikeTheHorizontal", 60000, 9000, 2000, 74435, 0, 0,
               false, true, 0, 0, 59745, 9000, {-57645, 1, 59745, 11949}, {16384, 4, 2250, 450}},
    LayoutCase{"ViewportNeverBelowOneTwip", 100, 300, 3000, 2000, 1450, 600,
               true, true, 1450, 600, 1, 1, {3099, 1, 1, 1}, {2099, 1, 1, 1}}
));
// clang-format on

TEST(ViewBase, NoLayoutWhileSwitchedOffOrMinimised) {
    ViewBase base;
    LayoutInput in;
    in.Width = 9000;
    in.Height = 6000;
    LayoutResult r;
    // A marker value: if it is still 77 after a refused call, FormResize left the result alone.
    r.FrameWidth = 77;
    EXPECT_FALSE(base.FormResize(in, r)) << "off after creation";
    base.ResizeForm = true;
    in.Minimized = true;
    EXPECT_FALSE(base.FormResize(in, r));
    EXPECT_EQ(r.FrameWidth, 77);
    in.Minimized = false;
    EXPECT_TRUE(base.FormResize(in, r));
    EXPECT_EQ(r.FrameWidth, 9000);
}

TEST(ViewBase, ToolbarOffsetAndPanel) {
    ViewBase base;
    base.SetToolbarHeight(435.5); // + 50 = 485.5, ties to the even 486
    EXPECT_EQ(base.TopOffset, 486);
    // A height of -1 must give 0 and not -1 + 50 = 49.
    base.SetToolbarHeight(-1);
    EXPECT_EQ(base.TopOffset, 0) << "a toolbar that cannot be measured reserves nothing";
    base.SetInfoVisible(true);
    EXPECT_EQ(base.InfoWidth, 1450);
    base.SetInfoVisible(false);
    EXPECT_EQ(base.InfoWidth, 0);
}

// The arguments are drawing size, viewport size, bar value and scale. Only a drawing larger than
// the viewport moves, by minus value times scale: 7 * 2 gives -14, and 16384 * 4 gives -65536.
TEST(ViewBase, ScrollPositions) {
    EXPECT_EQ(ViewBase::PicOffset(3000, 3000, 50, 1), 0)
        << "a drawing that fits stays at 0, whatever the bar holds";
    EXPECT_EQ(ViewBase::PicOffset(3001, 3000, 50, 1), -50);
    EXPECT_EQ(ViewBase::PicOffset(41668, 9000, 7, 2), -14);
    // 32-bit product: the last value of a scale-4 bar lies beyond 16 bits.
    EXPECT_EQ(ViewBase::PicOffset(74435, 9000, 16384, 4), -65536);
}

TEST(ViewBase, DropPositionsAndEdges) {
    // The node is centred on the pointer: 1000 - 480 / 2 = 760. At 100 the result would be -140
    // and is held at 0.
    EXPECT_EQ(ViewBase::DropStart(1000, 480), 760);
    EXPECT_EQ(ViewBase::DropStart(100, 480), 0) << "closer than half the node to the edge";
    EXPECT_EQ(ViewBase::DropStart(1001, 481), 760) << "760.5 rounds to the even 760";
    EXPECT_EQ(ViewBase::DropStart(1002, 481), 762) << "761.5 rounds to the even 762";
    // The node's far edge, 100 + 480 = 580, wins over a known edge of 300 but loses to one of 900.
    // With 580.5 the tie goes to the even 580.
    EXPECT_EQ(ViewBase::MaxEdge(100, 480, 0, 300), 580);
    EXPECT_EQ(ViewBase::MaxEdge(100, 480, 0, 900), 900);
    EXPECT_EQ(ViewBase::MaxEdge(0, 580.5, 0, 300), 580);
    EXPECT_EQ(RoundHalfEven(2.5), 2);
    EXPECT_EQ(RoundHalfEven(3.5), 4);
    EXPECT_EQ(RoundHalfEven(-2.5), -2);
    // A value too large for 32 bits is held at the largest one instead of wrapping.
    EXPECT_EQ(RoundHalfEven(1e12), INT32_MAX);
}
} // namespace
