#include "app/ElementRenderer.h"
#include "GraphDoubles.h"
#include "graphs/GraphDrawing.h"
#include "graphs/Nodes.h"

#include <QImage>
#include <QPainter>
#include <gtest/gtest.h>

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
    const LabelElement& caption = *view.Model.NodeCaption.At(a);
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
        return static_cast<double>(seed >> 8) / static_cast<double>(1u << 24) * kSide;
    };
    for (int32_t i = 1; i <= 30000; ++i) {
        model.Edge.Load(i);
        LineElement& line = *model.Edge.At(i);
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
    paint(true); // the cells are built at the second paint of one drawing
    const QImage fromCells = paint(true);
    EXPECT_EQ(fromCells, everyElement);
    int dark = 0;
    for (int y = 0; y < everyElement.height(); ++y)
        for (int x = 0; x < everyElement.width(); ++x)
            dark += everyElement.pixelColor(x, y).lightness() < 128;
    EXPECT_GT(dark, 1000); // many lines cross the part
}
