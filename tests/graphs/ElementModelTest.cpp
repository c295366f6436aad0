/*
 * Checks the model that holds the elements of a drawing: arrays of numbered elements copied from a
 * template, one stacking order over the arrays, labels sized by their text, and a timer that
 * reports its changes. It also covers FixedTextMeasure, whose plain arithmetic makes label sizes
 * predictable, and NumberTable, a look-up from keys to numbers. An element has to be loaded under
 * a number before At returns it, and further loading does not move it. The stacking tests rely on
 * this when they keep pointers to Z while more elements are loaded.
 */
#include "graphs/ElementModel.h"
#include "EngineFixture.h"
#include "graphs/NumberTable.h"

#include <algorithm>
#include <cstdlib>
#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>
#include <vector>

TEST(ElementArray, LoadedElementCopiesTheTemplateAndStartsInvisible) {
    ElementArray<ImageElement> nodes;
    ImageElement& t = nodes.Template();
    t.Left = 7;
    t.Width = 480;
    t.Tag = QStringLiteral("template");
    t.BorderStyle = 1;
    t.Picture = {ImageList::Program, 3601};
    t.Visible = true; // a template made visible by mistake still gives invisible elements

    // Load copies the template as it stands at this moment; of the fields checked here only
    // Visible is not taken over.
    ASSERT_TRUE(nodes.Load(1));
    const ImageElement* e = nodes.At(1);
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(e->Left, 7);
    EXPECT_EQ(e->Width, 480);
    EXPECT_EQ(e->Tag, QStringLiteral("template"));
    EXPECT_EQ(e->BorderStyle, 1);
    EXPECT_EQ(e->Picture, (ImageRef{ImageList::Program, 3601}));
    EXPECT_FALSE(e->Visible);

    // Changing the template later changes only elements loaded afterwards.
    t.Left = 99;
    // Numbers may have gaps: 3 is loaded while 2 is not, At gives null for the gap, and Count is
    // the number of loaded elements, not the highest number.
    ASSERT_TRUE(nodes.Load(3));
    EXPECT_EQ(Present(nodes.At(1))->Left, 7);
    EXPECT_EQ(Present(nodes.At(3))->Left, 99);
    EXPECT_EQ(nodes.At(2), nullptr);
    EXPECT_EQ(nodes.Count(), 2);
}

TEST(ElementArray, TheTemplateIsNeverHandedOutLoadedTwiceOrRemoved) {
    ElementArray<LineElement> lines;
    // The template occupies number 0, so Exists(0) is true although At(0) gives null; it is
    // reached through Template() instead. Load and Unload refuse 0, and Count leaves it out.
    EXPECT_EQ(lines.At(0), nullptr);
    EXPECT_EQ(lines.At(-1), nullptr);
    EXPECT_TRUE(lines.Exists(0));
    EXPECT_FALSE(lines.Load(0));
    EXPECT_FALSE(lines.Load(-4));
    EXPECT_FALSE(lines.Unload(0));
    EXPECT_TRUE(lines.Exists(0));

    ASSERT_TRUE(lines.Load(1));
    // The changed colour would be lost if the refused second Load copied the template over the
    // element.
    Present(lines.At(1))->BorderColor = 0xFF0000;
    EXPECT_FALSE(lines.Load(1)); // an existing element is left as it is
    EXPECT_EQ(Present(lines.At(1))->BorderColor, 0xFF0000u);
    EXPECT_TRUE(lines.Unload(1));
    EXPECT_FALSE(lines.Unload(1));
    EXPECT_FALSE(lines.Unload(7));
    EXPECT_EQ(lines.At(1), nullptr);
    EXPECT_EQ(lines.Count(), 0);
    EXPECT_EQ(lines.Template().BorderColor, 0u);
}

// Element sizes take the arrays through their growing blocks into the large fixed ones: every
// element keeps its own place and value, reserved ahead or not.
TEST(ElementArray, ElementsKeepTheirPlaceAcrossAllBlocks) {
    // Loads, tags and notes the address of each element, then looks at all of them again once
    // loading is over. Each call gets an array of its own. The ASSERT macros return from this
    // lambda only, so the test goes on with the next array after a failure.
    auto check = [](auto array, int32_t count, bool reserve, auto&& tag, auto&& tagOf) {
        if (reserve) array.Reserve(count);
        // Entry 0 stays unused because the elements are numbered from 1.
        std::vector<const void*> places(static_cast<size_t>(count) + 1);
        for (int32_t i = 1; i <= count; ++i) {
            ASSERT_TRUE(array.Load(i));
            tag(*Present(array.At(i)), i);
            places[static_cast<size_t>(i)] = array.At(i);
        }
        EXPECT_EQ(array.Count(), count);
        for (int32_t i = 1; i <= count; ++i) {
            // A different address means that growing moved the element; a different tag means that
            // a later element was written over it.
            ASSERT_EQ(array.At(i), places[static_cast<size_t>(i)]) << i;
            ASSERT_EQ(tagOf(*Present(array.At(i))), i) << i;
        }
    };
    // The tag can be any field wide enough for the element's number; BorderColor and Z serve only
    // as storage here.
    const auto tagLine = [](LineElement& e, int32_t i) { e.BorderColor = static_cast<uint32_t>(i); };
    const auto lineTag = [](const LineElement& e) { return static_cast<int32_t>(e.BorderColor); };
    const auto tagLabel = [](LabelElement& e, int32_t i) { e.Z = i; };
    const auto labelTag = [](const LabelElement& e) { return static_cast<int32_t>(e.Z); };
    for (bool reserve : {false, true}) {
        check(ElementArray<LineElement>(), 400000, reserve, tagLine, lineTag);
        check(ElementArray<LabelElement>(), 200000, reserve, tagLabel, labelTag);
    }
}

// The tests look elements up through `Present`: one that is not there fails the test with its name
// at the line of the look-up, and the test goes no further with it.
TEST(ElementArray, ALookUpOfAMissingElementFailsTheTestAndGoesNoFurther) {
    ElementArray<LineElement> lines;
    lines.Load(1);
    bool wentOn = false;
    // Present has to do two things: record a non-fatal failure, which this macro expects and takes
    // in, and throw, which skips the line after the look-up. The exception is caught inside the
    // statement so that it does not end this test.
    EXPECT_NONFATAL_FAILURE(
        {
            try {
                Present(lines.At(2), "edge 2")->X1 = 5;
                wentOn = true;
            } catch (const MissingInTest& missing) {
                EXPECT_STREQ(missing.what(), "edge 2 is not there");
            }
        },
        "edge 2 is not there");
    EXPECT_FALSE(wentOn);
    // One that is there passes through untouched.
    EXPECT_EQ(Present(lines.At(1)), lines.At(1));
}

TEST(ElementModel, OneStackingOrderAcrossAllArrays) {
    ElementModel model(FixedTextMeasure);
    model.Node.Load(1);
    model.Edge.Load(1);
    model.EdgeCaption.Load(1);
    model.AnimationIcon.Load(1);
    // ToFront goes in front of, and ToBack behind, everything stacked so far, whichever array it
    // is in. After these four calls the order from back to front is edge caption, edge, node,
    // animation icon.
    model.ToFront(*model.Node.At(1));
    model.ToBack(*model.Edge.At(1));
    model.ToBack(*model.EdgeCaption.At(1));
    model.ToFront(*model.AnimationIcon.At(1));
    EXPECT_GT(Present(model.AnimationIcon.At(1))->Z, Present(model.Node.At(1))->Z);
    EXPECT_GT(Present(model.Node.At(1))->Z, Present(model.Edge.At(1))->Z);
    EXPECT_GT(Present(model.Edge.At(1))->Z, Present(model.EdgeCaption.At(1))->Z);
    model.ToFront(*model.Edge.At(1));
    EXPECT_GT(Present(model.Edge.At(1))->Z, Present(model.AnimationIcon.At(1))->Z);
}

// Places spread over the whole range, equal ones and the 0 of elements not yet stacked among
// them: renumbered, every pair keeps its order, and elements stacked afterwards still go in front
// of, or behind, all of them.
TEST(ElementModel, RenumberingKeepsTheStackingOrder) {
    ElementModel model(FixedTextMeasure);
    // The two arrays share some values, -7 and 5, so equal places must also stay equal between an
    // edge and a node.
    const std::vector<int32_t> edges{INT32_MIN, -7, -7, 0, 5, INT32_MAX, -1, 0};
    const std::vector<int32_t> nodes{INT32_MAX - 1, 5, -7, INT32_MIN + 1};
    std::vector<int32_t*> places;
    for (size_t i = 0; i < edges.size(); ++i) {
        model.Edge.Load(static_cast<int32_t>(i) + 1);
        // The addresses are kept, so that the values can be read again after Renumber has changed
        // them in place.
        places.push_back(&Present(model.Edge.At(static_cast<int32_t>(i) + 1))->Z);
        *places.back() = edges[i];
    }
    for (size_t i = 0; i < nodes.size(); ++i) {
        model.Node.Load(static_cast<int32_t>(i) + 1);
        places.push_back(&Present(model.Node.At(static_cast<int32_t>(i) + 1))->Z);
        *places.back() = nodes[i];
    }
    std::vector<int32_t> before;
    for (const int32_t* z : places)
        before.push_back(*z);

    // The distinct places below 0 are INT32_MIN, INT32_MIN + 1, -7 and -1. The gaps between them
    // may close, but -7, which occurs three times, must become one shared place, and 0 must stay
    // 0.
    model.Renumber();
    for (size_t a = 0; a < places.size(); ++a) {
        EXPECT_EQ(*places[a] == 0, before[a] == 0) << a;
        EXPECT_LE(std::abs(*places[a]), 5) << a; // four places below 0, four above
        // Each pair is compared both ways round, so two equal places stay equal: neither was less
        // before, and neither may be less now.
        for (size_t b = 0; b < places.size(); ++b)
            EXPECT_EQ(*places[a] < *places[b], before[a] < before[b]) << a << " " << b;
    }
    // Places had reached both ends of the 32-bit range, with no number left beyond them. After
    // renumbering there is room again at either side.
    model.EdgeCaption.Load(1);
    model.ToFront(*model.EdgeCaption.At(1));
    for (const int32_t* z : places)
        EXPECT_GT(Present(model.EdgeCaption.At(1))->Z, *z);
    model.ToBack(*model.EdgeCaption.At(1));
    for (const int32_t* z : places)
        EXPECT_LT(Present(model.EdgeCaption.At(1))->Z, *z);
}

// A drawing sent to the front and to the back more often than 32 bits count: the places are
// renumbered on the way, and the order stays what the calls made it.
TEST(ElementModel, StackingPastThirtyTwoBitsKeepsTheOrder) {
    ElementModel model(FixedTextMeasure);
    for (int32_t i = 1; i <= 3; ++i)
        model.Edge.Load(i);
    LineElement& first = *Present(model.Edge.At(1));
    LineElement& second = *Present(model.Edge.At(2));
    LineElement& mover = *Present(model.Edge.At(3));
    model.ToFront(first);
    model.ToFront(second);
    // The bound is 2147483650, above INT32_MAX, so the counter has to be 64 bits wide. `first` and
    // `second` are not stacked again, so their order holds only if renumbering keeps it.
    for (int64_t k = 0; k < (int64_t{1} << 31) + 2; ++k)
        model.ToFront(mover);
    EXPECT_LT(first.Z, second.Z);
    EXPECT_LT(second.Z, mover.Z);
    // The same run towards the other end: `mover` starts in front of both other lines and must
    // finish behind them.
    for (int64_t k = 0; k < (int64_t{1} << 31) + 2; ++k)
        model.ToBack(mover);
    EXPECT_LT(mover.Z, first.Z);
    EXPECT_LT(first.Z, second.Z);
}

TEST(ElementModel, AutoSizingLabelsFollowTheirText) {
    ElementModel model(FixedTextMeasure);
    EXPECT_EQ(model.EdgeCaption.Template().Width, 300);
    EXPECT_EQ(model.EdgeCaption.Template().Height, 200);
    EXPECT_EQ(model.Pic.Width, 480);
    EXPECT_EQ(model.Pic.Height, 480);

    model.NodeCaption.Load(1);
    LabelElement& label = *model.NodeCaption.At(1);
    // The longest line, 1/2/3, has 5 characters, so the width is 5 * 90 = 450; two lines give a
    // height of 2 * 195 = 390.
    model.SetCaption(label, QStringLiteral("A\r\n1/2/3"));
    EXPECT_EQ(label.Width, 450);
    EXPECT_EQ(label.Height, 390);
    model.SetCaption(label, QString());
    EXPECT_EQ(label.Width, 0);

    // Without AutoSize the text still changes but the width set by hand stays.
    label.AutoSize = false;
    label.Width = 1000;
    model.SetCaption(label, QStringLiteral("x"));
    EXPECT_EQ(label.Width, 1000);
    EXPECT_EQ(label.Caption, QStringLiteral("x"));
}

TEST(ElementModel, TimerChangesReachTheView) {
    ElementModel model(FixedTextMeasure);
    int changes = 0;
    // A counter takes the place of the view behind OnChange; each of the two setters must call it
    // once.
    model.Timer1.OnChange = [&] { ++changes; };
    model.Timer1.SetEnabled(true);
    model.Timer1.SetInterval(250);
    EXPECT_EQ(changes, 2);
    EXPECT_TRUE(model.Timer1.Enabled());
    EXPECT_EQ(model.Timer1.Interval(), 250);
}

// Only the pair \r\n ends a line. A lone \r or \n counts as a character: "a\rb\nc" is one line of
// 5 and 450 wide, and the first line of "ab\r\r\nc" has 3 and is 270 wide. A break at the very
// start or end adds an empty line of 195.
TEST(ElementModel, FixedMeasureTakesTheLongestLineAndCountsEmptyLines) {
    struct Case {
        const char* text;
        double width;
        double height;
    };
    for (const Case& c : {Case{"abc", 270, 195}, Case{"a\r\n\r\nbcd", 270, 585}, Case{"ab\r\n", 180, 390},
                          Case{"\r\nab", 180, 390}, Case{"a\rb\nc", 450, 195}, Case{"ab\r\r\nc", 270, 390}}) {
        SCOPED_TRACE(c.text);
        TextSize size = FixedTextMeasure(QString::fromLatin1(c.text));
        EXPECT_EQ(size.Width, c.width);
        EXPECT_EQ(size.Height, c.height);
    }
}

TEST(NumberTable, FittedTableKeepsItsEntriesAndGrowsAgain) {
    NumberTable<uint64_t> table;
    table.Reserve(5000);
    // Both halves of the key depend on i: i = 2 gives 2 in the upper 32 bits and 14 in the lower.
    // The largest product, 3000 * 7 = 21000, stays within the lower half.
    const auto key = [](uint64_t i) { return (i << 32) | (i * 7); };
    for (uint64_t i = 1; i <= 1000; ++i)
        table.Slot(key(i)) = static_cast<int32_t>(i);
    // Room was reserved for 5000 entries and only 1000 are stored, so the table is fitted while
    // much of it is unused.
    table.Fit();
    for (uint64_t i = 1; i <= 1000; ++i)
        ASSERT_EQ(table.Find(key(i)), static_cast<int32_t>(i)) << i;
    // Find answers 0 for a key that is not there, which is why the stored numbers start at 1. Key
    // 0 was never stored and must give the same answer.
    EXPECT_EQ(table.Find(key(1001)), 0);
    EXPECT_EQ(table.Find(0), 0);

    // Entries added after fitting are found beside the old ones.
    for (uint64_t i = 1001; i <= 3000; ++i)
        table.Slot(key(i)) = static_cast<int32_t>(i);
    for (uint64_t i = 1; i <= 3000; ++i)
        ASSERT_EQ(table.Find(key(i)), static_cast<int32_t>(i)) << i;

    // Fit and Find must also work on a table that never had an entry or a reservation.
    NumberTable<uint64_t> empty;
    empty.Fit();
    EXPECT_EQ(empty.Find(5), 0);
}
