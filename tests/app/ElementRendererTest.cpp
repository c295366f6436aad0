#include "app/ElementRenderer.h"
#include "GraphDoubles.h"
#include "Present.h"
#include "app/ElementOrder.h"
#include "graphs/GraphDrawing.h"
#include "graphs/Nodes.h"

#include <QApplication>
#include <QImage>
#include <QPainter>
#include <algorithm>
#include <gtest/gtest.h>
#include <tuple>

namespace {
QColor Pixel(const QImage& image, int x, int y) {
    return image.pixelColor(x, y);
}
} // namespace

// Two nodes 200 px apart on one row, a marked edge between them, a hidden edge below, a framed
// node; painted offscreen at 15 twips per pixel.
TEST(ElementRenderer, PaintsTheDrawingInTwipsAndFindsItsElements) {
    GraphViewDouble view(ElementRenderer::MeasureWith(ElementRenderer::CaptionFont()));
    GraphMainWindowDouble mainWindow;
    EventLoopDouble loop(view);
    GraphDrawing engine(mainWindow, loop);
    engine.MyForm = &view;
    engine.Initialize();
    ElementRenderer renderer(view.Model);
    renderer.SetImageSource([](const ImageRef&) {
        QPixmap green(32, 32);
        green.fill(QColor(0, 160, 0));
        return green;
    });

    int32_t r = 0, b = 0, ax = 0, ay = 0, bx = 0, by = 0;
    int16_t a = engine.DrawNewNode(1500, 1500, "1", "Anna", "2/1/0", 1, r, b, ax, ay);
    int16_t c = engine.DrawNewNode(4500, 1500, "2", "Bert", "1/0/1", 2, r, b, bx, by);
    int32_t marked = engine.DrawNewEdge(ax, ay, bx, by, "7");
    int32_t hidden = engine.DrawNewEdge(ax, 2250, bx, 2250, "8");
    engine.DrawEdge(marked, -1, -1, -1, -1, MarkColor);
    engine.HideEdge(hidden);
    NodeList selected;
    auto node = std::make_shared<SingleNode>();
    node->SetControlIndex(c);
    selected.Add(node);
    engine.SelectNodes(&selected);

    ASSERT_EQ(renderer.size(), QSize(static_cast<int>(view.Model.Pic.Width / 15),
                                     static_cast<int>(view.Model.Pic.Height / 15)));
    QImage image = renderer.grab().toImage();
    ASSERT_FALSE(image.isNull());

    // The marked line runs at y = 1740 twips = row 116, blue between the icons; its arrow head is black.
    EXPECT_EQ(Pixel(image, 175, 116), QColor(0, 0, 255));
    EXPECT_EQ(Pixel(image, 175, 118), QColor(Qt::white));
    const LineElement& stroke = *view.Model.Arrow1.At(marked);
    QColor arrow = Pixel(image, static_cast<int>(stroke.X1 / 15), static_cast<int>(stroke.Y1 / 15));
    EXPECT_LT(arrow.lightness(), 128);
    EXPECT_EQ(arrow.blue(), arrow.red());
    // The hidden line is not painted.
    EXPECT_EQ(Pixel(image, 175, 150), QColor(Qt::white));
    // The icons are painted over the line; the framed node has a black border inside its box.
    EXPECT_EQ(Pixel(image, 110, 116), QColor(0, 160, 0));
    EXPECT_EQ(Pixel(image, 300, 100), QColor(Qt::black));
    EXPECT_EQ(Pixel(image, 331, 116), QColor(Qt::black));
    EXPECT_EQ(Pixel(image, 310, 116), QColor(0, 160, 0));
    EXPECT_EQ(Pixel(image, 100, 100), QColor(0, 160, 0)); // no frame on the other node
    // Caption text is drawn below its node.
    const LabelElement& caption = *Present(view.Model.NodeCaption.At(a));
    QRect text(static_cast<int>(caption.Left / 15), static_cast<int>(caption.Top / 15),
               static_cast<int>(caption.Width / 15), static_cast<int>(caption.Height / 15));
    ASSERT_FALSE(text.isEmpty());
    int dark = 0;
    for (int y = text.top(); y <= text.bottom(); ++y)
        for (int x = text.left(); x <= text.right(); ++x)
            dark += Pixel(image, x, y).lightness() < 128;
    EXPECT_GT(dark, 20);

    EXPECT_EQ(renderer.ElementAt({110, 110}), (ElementHit{ElementKind::Node, a}));
    EXPECT_EQ(renderer.ElementAt({175, 117}), (ElementHit{ElementKind::Edge, marked}));
    EXPECT_EQ(renderer.ElementAt({text.left() + 2, text.top() + 2}),
              (ElementHit{ElementKind::NodeCaption, a}));
    EXPECT_EQ(renderer.ElementAt({175, 150}), ElementHit{}); // hidden
    EXPECT_EQ(renderer.ElementAt({5, 5}), ElementHit{});

    // A change to the model shows at the next paint.
    engine.HideNode(a);
    image = renderer.grab().toImage();
    EXPECT_EQ(Pixel(image, 110, 100), QColor(Qt::white));
    EXPECT_EQ(renderer.ElementAt({110, 100}), ElementHit{});
    engine.MyForm = nullptr;
}

// Lines are cut to the exposed area before they are drawn: a part painted on its own shows what
// the whole painting shows there.
// A drawing reports each element it writes: the widget keeps the picture's size through any of
// them, and a change that comes after a repaint is repainted too.
TEST(ElementRenderer, FollowsThePictureAndRepaintsEachChangeAfterThePaintBefore) {
    struct Counting : ElementRenderer {
        using ElementRenderer::ElementRenderer;
        int paints = 0;
        void paintEvent(QPaintEvent* event) override {
            ++paints;
            ElementRenderer::paintEvent(event);
        }
    };
    ElementModel model(FixedTextMeasure);
    Counting renderer(model);
    renderer.show();
    QApplication::processEvents();
    model.Pic.Width = 3000;
    model.Pic.Height = 1500;
    for (int i = 0; i < 100; ++i)
        model.Changed();
    EXPECT_EQ(renderer.size(), QSize(200, 100));
    renderer.resize(10, 10); // by somebody else: the next change puts the picture's size back
    model.Changed();
    EXPECT_EQ(renderer.size(), QSize(200, 100));
    renderer.SetZoom(2.0, QPointF());
    model.Changed();
    EXPECT_EQ(renderer.size(), QSize(400, 200));
    QApplication::processEvents();
    const int painted = renderer.paints;
    EXPECT_GT(painted, 0);
    model.Changed();
    QApplication::processEvents();
    EXPECT_GT(renderer.paints, painted);
}

TEST(ElementRenderer, PaintsAnExposedPartAsTheWholeShowsIt) {
    GraphViewDouble view(ElementRenderer::MeasureWith(ElementRenderer::CaptionFont()));
    GraphMainWindowDouble mainWindow;
    EventLoopDouble loop(view);
    GraphDrawing engine(mainWindow, loop);
    engine.MyForm = &view;
    engine.Initialize();
    ElementRenderer renderer(view.Model);
    view.Model.Pic.Width = 15000;
    view.Model.Pic.Height = 9000;
    engine.DrawNewEdge(300, 300, 14700, 8700, "");  // diagonal through the part
    engine.DrawNewEdge(300, 4500, 14700, 4500, ""); // straight across it
    engine.DrawNewEdge(300, 8700, 3000, 7500, "");  // far from it
    renderer.resize(renderer.sizeHint());
    const QSize size = renderer.size();
    auto paint = [&](const QRect& exposed) {
        QImage image(size, QImage::Format_RGB32);
        image.fill(Qt::red);
        QPainter painter(&image);
        renderer.Paint(painter, exposed);
        return image;
    };
    const QImage whole = paint(QRect(QPoint(0, 0), size));
    const QRect part(480, 290, 120, 60);
    const QImage alone = paint(part);
    // Smoothing may shade a pixel differently where a line was cut: every dark pixel of one has a
    // dark pixel of the other next to it.
    auto darkNear = [](const QImage& image, int x, int y) {
        for (int dy = -1; dy <= 1; ++dy)
            for (int dx = -1; dx <= 1; ++dx)
                if (image.pixelColor(x + dx, y + dy).lightness() < 128) return true;
        return false;
    };
    int dark = 0;
    for (int y = part.top() + 1; y < part.bottom(); ++y)
        for (int x = part.left() + 1; x < part.right(); ++x) {
            if (alone.pixelColor(x, y).lightness() < 128) {
                ++dark;
                EXPECT_TRUE(darkNear(whole, x, y)) << x << "," << y;
            }
            if (whole.pixelColor(x, y).lightness() < 128) {
                EXPECT_TRUE(darkNear(alone, x, y)) << x << "," << y;
            }
        }
    EXPECT_GT(dark, 100); // both lines that cross it are there
}

// Tens of thousands of lines that cross most of a large drawing, as an interaction graph has: the
// renderer files them in coarser cells, and a part painted from the cells must be the same, pixel
// for pixel, as the part painted by going through every element.
TEST(ElementRenderer, PaintsFromTheCellsWhatEveryElementShowsWhenLinesAreLong) {
    ElementModel model(ElementRenderer::MeasureWith(ElementRenderer::CaptionFont()));
    constexpr double kSide = 1200000; // 80,000 pixels
    model.Pic.Width = model.Pic.Height = kSide;
    uint32_t seed = 7;
    auto next = [&seed] {
        seed = seed * 1664525u + 1013904223u;
        return static_cast<float>(static_cast<double>(seed >> 8) / static_cast<double>(1u << 24) * kSide);
    };
    for (int32_t i = 1; i <= 30000; ++i) {
        model.Edge.Load(i);
        LineElement& line = *Present(model.Edge.At(i));
        line.X1 = next(), line.Y1 = next(), line.X2 = next(), line.Y2 = next();
        line.BorderColor = i % 97 == 0 ? 0x0000FF : 0;
        line.Visible = true;
        model.ToFront(line);
    }
    model.Changed();
    ElementRenderer renderer(model);
    const QRect part(37000, 41000, 640, 400);
    auto paint = [&](bool cells) {
        renderer.SetCulling(cells);
        QImage image(part.size(), QImage::Format_RGB32);
        image.fill(Qt::red);
        QPainter painter(&image);
        painter.translate(-part.topLeft());
        renderer.Paint(painter, part);
        return image;
    };
    const QImage everyElement = paint(false);
    paint(true); // the cells are begun at the second paint of one drawing and built while idle
    EXPECT_EQ(paint(true), everyElement) << "while the cells are being built";
    for (int i = 0; i < 100000 && !renderer.IndexReady(); ++i)
        QCoreApplication::processEvents();
    ASSERT_TRUE(renderer.IndexReady());
    const QImage fromCells = paint(true);
    EXPECT_EQ(fromCells, everyElement);
    int dark = 0;
    for (int y = 0; y < everyElement.height(); ++y)
        for (int x = 0; x < everyElement.width(); ++x)
            dark += everyElement.pixelColor(x, y).lightness() < 128;
    EXPECT_GT(dark, 1000); // many lines cross the part
}

namespace {
// The order the renderer keeps against a full sort of the visible elements by Z, kind and index.
void ExpectStackingOrder(ElementModel& model, ElementOrder& order, int step) {
    auto rank = [](ElementKind kind) {
        switch (kind) {
        case ElementKind::Edge:
            return 0;
        case ElementKind::Arrow1:
            return 1;
        case ElementKind::Arrow2:
            return 2;
        case ElementKind::EdgeCaption:
            return 3;
        case ElementKind::Node:
            return 4;
        case ElementKind::NodeCaption:
            return 5;
        default:
            return 6;
        }
    };
    struct Expected {
        int64_t z;
        int rank;
        int32_t index;
        ElementKind kind;
    };
    model.Changed();
    std::vector<Expected> expected;
    auto add = [&](const auto& array, ElementKind kind) {
        for (int32_t i = 1; i < array.Bound(); ++i)
            if (const auto* e = array.At(i); e && e->Visible) expected.push_back({e->Z, rank(kind), i, kind});
    };
    add(model.Edge, ElementKind::Edge);
    add(model.Arrow1, ElementKind::Arrow1);
    add(model.Arrow2, ElementKind::Arrow2);
    add(model.EdgeCaption, ElementKind::EdgeCaption);
    add(model.Node, ElementKind::Node);
    add(model.NodeCaption, ElementKind::NodeCaption);
    add(model.AnimationIcon, ElementKind::AnimationIcon);
    std::sort(expected.begin(), expected.end(), [](const Expected& a, const Expected& b) {
        return std::tie(a.z, a.rank, a.index) < std::tie(b.z, b.rank, b.index);
    });
    const std::vector<ElementOrder::Item>& items = order.Items();
    ASSERT_EQ(items.size(), expected.size()) << "step " << step;
    for (size_t k = 0; k < items.size(); ++k) {
        ASSERT_EQ(items[k].Kind, expected[k].kind) << "step " << step << " at " << k;
        ASSERT_EQ(items[k].Index, expected[k].index) << "step " << step << " at " << k;
    }
}
} // namespace

// The order the renderer keeps is the model's stacking order after any change: elements brought
// to the front or back, hidden and shown again, given a Z equal to others, made in runs that go
// front to back, back to front or neither. Checked after every change against a full sort.
TEST(ElementRenderer, KeepsTheStackingOrderThroughChanges) {
    ElementModel model(FixedTextMeasure);
    ElementOrder order(model);
    uint32_t seed = 99;
    auto next = [&seed](uint32_t n) {
        seed = seed * 1664525u + 1013904223u;
        return (seed >> 8) % n;
    };
    constexpr int kCount = 300;
    // Edges made back to front as the engine makes them, nodes front to back, captions mixed.
    for (int i = 1; i <= kCount; ++i) {
        model.Edge.Load(i);
        model.ToBack(*model.Edge.At(i));
        model.Arrow1.Load(i);
        model.ToBack(*model.Arrow1.At(i));
        model.Node.Load(i);
        model.ToFront(*model.Node.At(i));
        model.EdgeCaption.Load(i);
        Present(model.EdgeCaption.At(i))->Z = static_cast<int32_t>(next(40)) - 20;
        model.NodeCaption.Load(i);
        Present(model.NodeCaption.At(i))->Z = i % 3 == 0 ? 7 : -i; // equal Z in a falling run
        model.AnimationIcon.Load(i);
        Present(model.AnimationIcon.At(i))->Z = -(i / 3); // back to front with stretches of equal Z
        Present(model.Edge.At(i))->Visible = Present(model.Arrow1.At(i))->Visible =
            Present(model.AnimationIcon.At(i))->Visible = true;
        Present(model.Node.At(i))->Visible = Present(model.EdgeCaption.At(i))->Visible =
            Present(model.NodeCaption.At(i))->Visible = true;
    }
    auto check = [&](int step) { ExpectStackingOrder(model, order, step); };
    check(0);
    for (int step = 1; step <= 400; ++step) {
        const auto i = static_cast<int32_t>(next(kCount)) + 1;
        switch (next(7)) {
        case 0:
            model.ToFront(*model.Edge.At(i));
            break;
        case 1:
            model.ToBack(*model.Node.At(i));
            break;
        case 2:
            Present(model.NodeCaption.At(i))->Visible = !Present(model.NodeCaption.At(i))->Visible;
            break;
        case 3:
            Present(model.EdgeCaption.At(i))->Z = static_cast<int32_t>(next(40)) - 20;
            break;
        case 4: // several at once, some moved within their neighbours only
            for (int k = 0; k < 5; ++k)
                Present(model.Arrow1.At(static_cast<int32_t>(next(kCount)) + 1))->Z +=
                    static_cast<int32_t>(next(3)) - 1;
            break;
        case 5:
            Present(model.AnimationIcon.At(i))->Visible = !Present(model.AnimationIcon.At(i))->Visible;
            break;
        default:
            model.Edge.At(i)->Visible = !model.Edge.At(i)->Visible;
            break;
        }
        check(step);
    }
}

// A drawing made anew, stacked as the engine stacks it (lines to the back, nodes to the front, some
// moved again, some hidden); the same with one Z held twice; and drawn again over the first.
TEST(ElementRenderer, StacksADrawingMadeAnewAsAFullSortDoes) {
    constexpr int kCount = 500;
    auto make = [](ElementModel& model) {
        for (int i = 1; i <= kCount; ++i) {
            for (auto* array : {&model.Edge, &model.Arrow1, &model.Arrow2}) {
                array->Load(i);
                model.ToBack(*array->At(i));
                Present(array->At(i))->Visible = true;
            }
            model.Node.Load(i);
            model.ToFront(*model.Node.At(i));
            model.NodeCaption.Load(i);
            model.ToFront(*model.NodeCaption.At(i));
            Present(model.Node.At(i))->Visible = Present(model.NodeCaption.At(i))->Visible = i % 7 != 0;
            if (i % 5 == 0) model.ToFront(*model.Edge.At(i / 2 + 1)); // a marked edge
        }
    };
    for (const bool twice : {false, true}) {
        SCOPED_TRACE(twice ? "one Z twice" : "each Z once");
        ElementModel model(FixedTextMeasure);
        ElementOrder order(model);
        make(model);
        if (twice) Present(model.Node.At(3))->Z = Present(model.Edge.At(4))->Z;
        ExpectStackingOrder(model, order, 0);
        for (int i = 1; i <= kCount; ++i) {
            for (auto* array : {&model.Edge, &model.Arrow1, &model.Arrow2})
                array->Unload(i);
            model.Node.Unload(i);
            model.NodeCaption.Unload(i);
        }
        make(model);
        ExpectStackingOrder(model, order, 1);
    }
}
