// What the renderer shows a person beyond the element model's own order: captions above lines on a
// light ground, wide marked lines, zoom, the drawing as PNG and SVG, and parts of a large drawing
// painted from the elements that reach into them.
#include "Present.h"
#include "WriteFaults.h"

#include "app/ElementRenderer.h"
#include "windows/Icons.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFontMetricsF>
#include <QImageReader>
#include <QPainter>
#include <QTemporaryDir>
#include <QWheelEvent>
#include <QXmlStreamReader>
#include <gtest/gtest.h>
#include <random>

#include <csignal>
#include <linux/capability.h>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace {
constexpr double kT = ElementRenderer::TwipsPerPixel;

bool Dark(const QColor& c) {
    return c.lightness() < 128;
}

// A drawing written straight into the model, as the engine writes it: nodes and captions to the
// front, lines and edge captions to the back.
struct Drawing {
    ElementModel model{ElementRenderer::MeasureWith(ElementRenderer::CaptionFont())};

    Drawing(double width, double height) {
        model.Pic.Width = width;
        model.Pic.Height = height;
    }
    int32_t Node(double left, double top, int16_t picture = 1) {
        const int32_t i = model.Node.Bound();
        model.Node.Load(i);
        ImageElement& e = *Present(model.Node.At(i));
        e.Left = left;
        e.Top = top;
        e.Picture = {ImageList::Agent, picture};
        e.Visible = true;
        model.ToFront(e);
        return i;
    }
    LabelElement& Caption(ElementArray<LabelElement>& array, double left, double top, const QString& text,
                          bool front) {
        const int32_t i = array.Bound();
        array.Load(i);
        LabelElement& e = *Present(array.At(i));
        model.SetCaption(e, text);
        e.Left = left;
        e.Top = top;
        e.Visible = true;
        if (front)
            model.ToFront(e);
        else
            model.ToBack(e);
        return e;
    }
    int32_t Line(double x1, double y1, double x2, double y2, uint32_t colour = 0,
                 ElementArray<LineElement>* array = nullptr) {
        ElementArray<LineElement>& lines = array ? *array : model.Edge;
        const int32_t i = lines.Bound();
        lines.Load(i);
        LineElement& e = *Present(lines.At(i));
        e.X1 = static_cast<float>(x1), e.Y1 = static_cast<float>(y1);
        e.X2 = static_cast<float>(x2), e.Y2 = static_cast<float>(y2);
        e.BorderColor = colour;
        e.Visible = true;
        model.ToBack(e);
        return i;
    }
};

QPixmap Solid(const QColor& colour) {
    QPixmap p(32, 32);
    p.fill(colour);
    return p;
}

// Pictures by position: 1 green, 2 red, 3 blue-grey.
QPixmap Pictures(const ImageRef& ref) {
    static const QColor colours[] = {QColor(0, 160, 0), QColor(200, 0, 0), QColor(90, 110, 140)};
    return Solid(colours[std::clamp<int>(ref.Position, 1, 3) - 1]);
}

QImage Grab(ElementRenderer& renderer) {
    return renderer.grab().toImage().convertToFormat(QImage::Format_RGB32);
}

QRect PixelBox(const LabelElement& e, double zoom = 1.0) {
    const double u = zoom / kT;
    return QRectF(e.Left * u, e.Top * u, e.Width * u, e.Height * u).toAlignedRect();
}
} // namespace

// A node caption with an edge running through its middle, and an edge caption that the model stacks
// below a line crossing it: both captions read clearly, and a click on them finds the caption.
TEST(RendererView, CaptionsStandAboveLinesOnALightGround) {
    Drawing d(6000, 3000);
    d.Node(1500, 600);
    const LabelElement& name =
        d.Caption(d.model.NodeCaption, 1500, 1140, QStringLiteral("Sachbearbeiter"), true);
    const double middle = name.Top + name.Height / 2;
    d.Line(300, middle, 5700, middle);
    // The edge caption lies below the vertical line in the stacking order.
    const int32_t vertical = d.Line(4650, 300, 4650, 2700);
    LabelElement& count = d.Caption(d.model.EdgeCaption, 4500, 1500, QStringLiteral("12"), false);
    ASSERT_LT(count.Z, Present(d.model.Edge.At(vertical))->Z);
    d.model.Changed();
    ElementRenderer renderer(d.model);
    renderer.SetImageSource(Pictures);
    const QImage image = Grab(renderer);

    struct Case {
        const char* what;
        QRect box;
        bool horizontal; // which way the line runs through the caption
        int at;          // the line's row or column in pixels
    };
    const Case cases[] = {
        {"node caption", PixelBox(name), true, static_cast<int>(middle / kT)},
        {"edge caption", PixelBox(count), false, static_cast<int>(4650 / kT)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_FALSE(c.box.isEmpty());
        // Outside the caption the line is there, black.
        const QPoint before = c.horizontal ? QPoint(c.box.left() - 6, c.at) : QPoint(c.at, c.box.top() - 6);
        EXPECT_EQ(image.pixelColor(before), QColor(Qt::black));
        // Inside it, between and around the letters, the ground is light: the line does not cross.
        int light = 0, all = 0;
        const int from = c.horizontal ? c.box.left() : c.box.top();
        const int to = c.horizontal ? c.box.right() : c.box.bottom();
        for (int k = from; k <= to; ++k, ++all) {
            const QPoint p = c.horizontal ? QPoint(k, c.at) : QPoint(c.at, k);
            light += image.pixelColor(p).lightness() > 200;
        }
        EXPECT_GT(light, all / 3) << light << " of " << all;
        // A click on the caption where the line passes finds the caption, as the person sees it.
        const QPoint on = c.horizontal ? QPoint(c.box.left() + 1, c.at) : QPoint(c.at, c.box.top() + 1);
        EXPECT_EQ(renderer.ElementAt(on).Kind,
                  c.horizontal ? ElementKind::NodeCaption : ElementKind::EdgeCaption);
    }
    // The letters are there.
    int dark = 0;
    const QRect box = PixelBox(name);
    for (int y = box.top(); y <= box.bottom(); ++y)
        for (int x = box.left(); x <= box.right(); ++x)
            dark += Dark(image.pixelColor(x, y));
    EXPECT_GT(dark, 30);
    // The model's order is the engine's: nothing was restacked.
    EXPECT_LT(count.Z, Present(d.model.Edge.At(vertical))->Z);
}

// An edge that enters its node from below ends with its arrow head on the node's caption: the head
// is drawn over the caption's ground, black or marked, so the hand-over's direction shows.
TEST(RendererView, ArrowHeadsStandAboveCaptionGrounds) {
    for (const uint32_t colour : {0u, 0xFF0000u}) {
        SCOPED_TRACE(colour);
        Drawing d(4000, 3200);
        d.Node(1500, 600);
        // The name begins right of the head: the head lies on the bare ground.
        const LabelElement& name =
            d.Caption(d.model.NodeCaption, 1500, 1140, QStringLiteral("          Budget prüfen"), true);
        d.Line(1740, 2800, 1740, 840, colour);
        // The engine's arrow head: its tip 340 twips from the node's middle, 100 long, 100 wide.
        LineElement& one = *d.model.Arrow1.At(d.Line(1690, 1280, 1740, 1180, colour, &d.model.Arrow1));
        LineElement& two = *d.model.Arrow2.At(d.Line(1790, 1280, 1740, 1180, colour, &d.model.Arrow2));
        ElementRenderer renderer(d.model);
        renderer.SetImageSource(Pictures);
        // Without its head, the places the head takes show the caption's light ground.
        one.Visible = two.Visible = false;
        d.model.Changed();
        const QImage bare = Grab(renderer);
        one.Visible = two.Visible = true;
        d.model.Changed();
        const QImage image = Grab(renderer);
        const QRect box = PixelBox(name);
        ASSERT_TRUE(box.contains(QPoint(116, 80))) << "the head lies on the caption";
        auto dark = [](const QImage& picture, QPoint p) {
            // A smoothed stroke may fall between two pixels: either counts.
            return picture.pixelColor(p).lightness() < 200 ||
                   picture.pixelColor(p + QPoint(1, 0)).lightness() < 200 ||
                   picture.pixelColor(p - QPoint(1, 0)).lightness() < 200;
        };
        int drawn = 0, ground = 0;
        for (double t = 0.1; t <= 0.9; t += 0.1) {
            for (const double side : {-50.0, 50.0}) {
                const QPoint p(static_cast<int>((1740 + side * (1 - t)) / kT),
                               static_cast<int>((1180 + 100 * (1 - t)) / kT));
                if (!box.contains(p) || dark(bare, p)) continue;
                ++ground;
                drawn += dark(image, p);
            }
        }
        ASSERT_GT(ground, 4);
        EXPECT_EQ(drawn, ground);
    }
}

// A marked line is three pixels wide and drawn over the black lines that cross it.
TEST(RendererView, MarkedEdgesAreWideAndAboveBlackOnes) {
    Drawing d(6000, 3000);
    d.Line(300, 1740, 5700, 1740, 0xFF0000); // row 116, marked
    d.Line(3000, 300, 3000, 2700);           // column 200, black, crossing it
    d.Line(900, 2400, 5100, 600);            // a black diagonal crossing it too
    d.model.Changed();
    ElementRenderer renderer(d.model);
    const QImage image = Grab(renderer);
    const QColor blue(0, 0, 255);
    for (int y : {115, 116, 117}) {
        EXPECT_EQ(image.pixelColor(100, y), blue) << y;
        EXPECT_EQ(image.pixelColor(200, y), blue) << y; // over the black crossing line
    }
    EXPECT_EQ(image.pixelColor(100, 114), QColor(Qt::white));
    EXPECT_EQ(image.pixelColor(100, 118), QColor(Qt::white));
    EXPECT_EQ(image.pixelColor(200, 100), QColor(Qt::black));
    // The diagonal stays under it where they cross, and shows on either side.
    int diagonalDark = 0;
    for (int y = 100; y < 112; ++y)
        for (int x = 0; x < 400; ++x)
            diagonalDark += Dark(image.pixelColor(x, y)) && image.pixelColor(x, y).blue() < 128;
    EXPECT_GT(diagonalDark, 5);
}

// Zoom scales painting, hit tests, the conversion of pointer positions to twips and the size,
// and keeps the drawing point under the pointer in place.
TEST(RendererView, ZoomScalesPaintingHitsAndPositions) {
    Drawing d(6000, 4500);
    const int32_t node = d.Node(1500, 1500);
    d.model.Changed();
    QWidget viewport;
    viewport.resize(300, 200);
    ElementRenderer renderer(d.model, &viewport);
    renderer.SetImageSource(Pictures);
    EXPECT_EQ(renderer.size(), QSize(400, 300));

    struct Case {
        double zoom;
        QSize size;
        QPoint inside, outside; // pixels inside and just outside the node at this zoom
    };
    for (const Case& c :
         {Case{2.0, {800, 600}, {201, 262}, {264, 230}}, Case{0.5, {200, 150}, {51, 65}, {67, 60}},
          Case{1.25, {500, 375}, {126, 164}, {166, 140}}}) {
        SCOPED_TRACE(c.zoom);
        renderer.SetZoom(c.zoom, QPointF(0, 0));
        EXPECT_DOUBLE_EQ(renderer.Zoom(), c.zoom);
        EXPECT_EQ(renderer.size(), c.size);
        EXPECT_EQ(renderer.ShownTwips(), QSizeF(6000 * c.zoom, 4500 * c.zoom));
        const QImage image = Grab(renderer);
        EXPECT_EQ(image.size(), c.size);
        EXPECT_EQ(image.pixelColor(c.inside), QColor(0, 160, 0));
        EXPECT_EQ(image.pixelColor(c.outside), QColor(Qt::white));
        EXPECT_EQ(renderer.ElementAt(c.inside), (ElementHit{ElementKind::Node, node}));
        EXPECT_EQ(renderer.ElementAt(c.outside), ElementHit{});
        // A pointer position becomes the drawing's twips (where a drag puts a node) and back.
        EXPECT_EQ(renderer.ToTwips(QPointF(c.inside)), QPointF(c.inside) * (kT / c.zoom));
        EXPECT_EQ(renderer.ToPixels(renderer.ToTwips(QPointF(37, 21))), QPointF(37, 21));
    }

    // About the anchor: the view is told where the corner goes so the point stays under the pointer.
    renderer.SetZoom(1.0, QPointF(0, 0));
    renderer.move(-40, -20);
    QPoint asked(1, 1);
    renderer.OnZoomed = [&](QPoint topLeft) { asked = topLeft; };
    renderer.SetZoom(2.0, QPointF(150, 100)); // twips 2250, 1500 under parent point (110, 80)
    EXPECT_EQ(asked, QPoint(110 - 300, 80 - 200));
    renderer.SetZoom(2.0, QPointF(150, 100)); // the same zoom asks for the same place
    EXPECT_EQ(asked, QPoint(-40 + 150 - 150, -20 + 100 - 100));
    // Alone in its parent, the widget moves itself and leaves no gap at the edges.
    renderer.OnZoomed = nullptr;
    renderer.move(-500, -400); // at 200 %, the far corner in view
    renderer.SetZoom(1.0, QPointF(650, 500));
    EXPECT_EQ(renderer.pos(), QPoint(-100, -100)); // kept at the drawing's far corner
    renderer.SetZoom(0.5, QPointF(10, 10));
    EXPECT_EQ(renderer.pos(), QPoint(0, 0)); // smaller than its parent: at the corner

    // Limits, steps and fitting.
    renderer.SetZoom(100.0, QPointF());
    EXPECT_EQ(renderer.Zoom(), ElementRenderer::MaxZoom);
    renderer.SetZoom(0.0001, QPointF());
    EXPECT_EQ(renderer.Zoom(), ElementRenderer::MinZoom);
    renderer.SetZoom(std::nan(""), QPointF());
    EXPECT_EQ(renderer.Zoom(), ElementRenderer::MinZoom);
    EXPECT_EQ(ElementRenderer::ZoomStep(1.0, 1), 1.25);
    EXPECT_EQ(ElementRenderer::ZoomStep(1.0, -2), 0.67);
    EXPECT_EQ(ElementRenderer::ZoomStep(1.1, -1), 1.0);
    EXPECT_EQ(ElementRenderer::ZoomStep(ElementRenderer::MaxZoom, 1), ElementRenderer::MaxZoom);
    EXPECT_EQ(ElementRenderer::ZoomStep(ElementRenderer::MinZoom, -1), ElementRenderer::MinZoom);
    renderer.ZoomToFit(QSize(200, 300));
    EXPECT_DOUBLE_EQ(renderer.Zoom(), 0.5);
    EXPECT_EQ(renderer.pos(), QPoint(0, 0));
    renderer.ZoomToFit(); // the parent's 300 x 200, less 8 pixels at each side
    EXPECT_DOUBLE_EQ(renderer.Zoom(), 184.0 / 300.0);
}

// Ctrl and the wheel zoom about the pointer; the wheel alone is left to the view; small turns of a
// touchpad add up. The keys are actions of the renderer that a view can take into its own scope.
TEST(RendererView, WheelAndKeysZoom) {
    Drawing d(6000, 4500);
    d.Node(1500, 1500);
    d.model.Changed();
    QWidget viewport;
    viewport.resize(300, 200);
    ElementRenderer renderer(d.model, &viewport);
    QPoint asked;
    renderer.OnZoomed = [&](QPoint topLeft) { asked = topLeft; };
    auto wheel = [&](int delta, Qt::KeyboardModifiers modifiers) {
        QWheelEvent event(QPointF(100, 60), renderer.mapToGlobal(QPointF(100, 60)), QPoint(),
                          QPoint(0, delta), Qt::NoButton, modifiers, Qt::NoScrollPhase, false);
        QApplication::sendEvent(&renderer, &event);
        return event.isAccepted();
    };
    EXPECT_FALSE(wheel(120, Qt::NoModifier));
    EXPECT_EQ(renderer.Zoom(), 1.0);
    EXPECT_TRUE(wheel(120, Qt::ControlModifier));
    EXPECT_EQ(renderer.Zoom(), 1.25);
    EXPECT_EQ(asked, QPoint(100 - 125, 60 - 75));
    wheel(60, Qt::ControlModifier);
    EXPECT_EQ(renderer.Zoom(), 1.25);
    wheel(60, Qt::ControlModifier);
    EXPECT_EQ(renderer.Zoom(), 1.5);
    wheel(-240, Qt::ControlModifier);
    EXPECT_EQ(renderer.Zoom(), 1.0);

    const QList<QAction*> actions = renderer.ZoomActions();
    ASSERT_EQ(actions.size(), 4);
    EXPECT_TRUE(actions[0]->shortcuts().contains(QKeySequence(QStringLiteral("Ctrl++"))));
    EXPECT_EQ(actions[1]->shortcut(), QKeySequence(QStringLiteral("Ctrl+-")));
    EXPECT_EQ(actions[2]->shortcut(), QKeySequence(QStringLiteral("Ctrl+0")));
    EXPECT_EQ(actions[3]->shortcut(), QKeySequence(QStringLiteral("Ctrl+9")));
    for (QAction* a : actions)
        EXPECT_EQ(a->shortcutContext(), Qt::WidgetWithChildrenShortcut);
    actions[0]->trigger();
    EXPECT_EQ(renderer.Zoom(), 1.25);
    actions[1]->trigger();
    actions[1]->trigger();
    EXPECT_EQ(renderer.Zoom(), 0.8);
    actions[2]->trigger();
    EXPECT_EQ(renderer.Zoom(), 1.0);
    actions[3]->trigger();
    EXPECT_DOUBLE_EQ(renderer.Zoom(), 184.0 / 300.0); // the parent's height less 8 pixels at each side
    QWidget scope;
    renderer.InstallZoomKeys(&scope);
    EXPECT_EQ(scope.actions(), actions);
}

// The stacking order follows the model through raising, hiding and showing again, and agrees with
// a renderer that sorts it from nothing.
TEST(RendererView, StackingFollowsTheModelAsASortFromNothingWould) {
    Drawing d(3000, 1500);
    const int32_t a = d.Node(600, 300, 1);
    const int32_t b = d.Node(750, 300, 2);
    const int32_t c = d.Node(900, 300, 3);
    d.model.Changed();
    ElementRenderer kept(d.model);
    kept.SetImageSource(Pictures);
    struct Step {
        const char* what;
        std::function<void()> change;
        QColor shown; // where all three overlap
        int32_t hit;
    };
    const Step steps[] = {
        {"as drawn", [] {}, QColor(90, 110, 140), c},
        {"a to the front", [&] { d.model.ToFront(*d.model.Node.At(a)); }, QColor(0, 160, 0), a},
        {"a hidden", [&] { Present(d.model.Node.At(a))->Visible = false; }, QColor(90, 110, 140), c},
        {"c to the back", [&] { d.model.ToBack(*d.model.Node.At(c)); }, QColor(200, 0, 0), b},
        {"a shown again", [&] { Present(d.model.Node.At(a))->Visible = true; }, QColor(0, 160, 0), a},
        {"a unloaded", [&] { d.model.Node.Unload(a); }, QColor(200, 0, 0), b},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(s.what);
        s.change();
        d.model.Changed();
        const QImage image = Grab(kept);
        EXPECT_EQ(image.pixelColor(61, 30), s.shown);
        EXPECT_EQ(kept.ElementAt({61, 30}), (ElementHit{ElementKind::Node, s.hit}));
        ElementRenderer fresh(d.model);
        fresh.SetImageSource(Pictures);
        EXPECT_EQ(Grab(fresh), image);
        d.model.OnChange = [&kept] { kept.update(); };
    }
}

// A large drawing: a part painted from the cells of its elements shows exactly what the same part
// painted by going through every element shows, before and after a change; hits agree as well.
TEST(RendererView, PartsOfALargeDrawingPaintAsAWalkThroughEveryElement) {
    Drawing d(90000, 60000);
    std::mt19937 random(7);
    auto coordinate = [&](double limit) { return std::uniform_real_distribution<double>(0, limit)(random); };
    for (int i = 0; i < 12000; ++i) {
        const double x = coordinate(90000), y = coordinate(60000);
        switch (i % 4) {
        case 0: // long, anywhere
            d.Line(x, y, coordinate(90000), coordinate(60000), i % 7 == 0 ? 0xFF0000 : 0);
            break;
        case 1: // straight across
            d.Line(0, y, 90000, y);
            break;
        case 2: // short
            d.Line(x, y, x + coordinate(3000), y + coordinate(3000), 0, &d.model.Arrow1);
            break;
        default: // straight down
            d.Line(x, 0, x, 60000, 0, &d.model.Arrow2);
        }
    }
    for (int i = 0; i < 3000; ++i) {
        const double x = coordinate(88000), y = coordinate(58000);
        d.Node(x, y, static_cast<int16_t>(1 + i % 3));
        d.Caption(d.model.NodeCaption, x, y + 540, QStringLiteral("N%1").arg(i), true);
        d.Caption(d.model.EdgeCaption, coordinate(88000), coordinate(58000), QString::number(i % 40), false);
    }
    d.model.Changed();
    ElementRenderer renderer(d.model);
    renderer.SetImageSource(Pictures);
    auto paint = [&](const QRect& part) {
        QImage image(part.size(), QImage::Format_RGB32);
        image.fill(Qt::red);
        QPainter painter(&image);
        painter.translate(-part.topLeft());
        renderer.Paint(painter, part);
        return image;
    };
    const QRect parts[] = {
        {0, 0, 300, 200}, {2400, 1700, 500, 300}, {5800, 3900, 200, 100}, {3001, 17, 97, 411}};
    for (int round = 0; round < 2; ++round) {
        for (const QRect& part : parts) {
            SCOPED_TRACE(testing::Message() << "round " << round << " part " << part.x() << "," << part.y());
            const QImage first = paint(part); // the first paint of a state walks through everything
            paint(part);                      // the second begins the cells, built while idle
            for (int i = 0; i < 100000 && !renderer.IndexReady(); ++i)
                QCoreApplication::processEvents();
            ASSERT_TRUE(renderer.IndexReady());
            const QImage second = paint(part); // later ones go by the cells
            EXPECT_EQ(first, second);
            int dark = 0;
            for (int y = 0; y < first.height(); y += 3)
                for (int x = 0; x < first.width(); x += 3)
                    dark += Dark(first.pixelColor(x, y));
            EXPECT_GT(dark, 0);
        }
        // Hits by the cells agree with a renderer that has none.
        ElementRenderer plain(d.model);
        d.model.OnChange = [&renderer] { renderer.update(); };
        for (int i = 0; i < 300; ++i) {
            const QPoint p(static_cast<int>(coordinate(6000)), static_cast<int>(coordinate(4000)));
            ASSERT_EQ(renderer.ElementAt(p), plain.ElementAt(p)) << p.x() << "," << p.y();
        }
        // A change: lines and a node move into the first parts, one caption goes.
        d.Line(0, 0, 4500, 3000, 0xFF0000);
        d.Node(36000, 25500, 2);
        Present(d.model.EdgeCaption.At(5))->Visible = false;
        d.model.Changed();
    }
}

// The whole drawing at 100 %, whatever the zoom on screen: as an image, a PNG file and an SVG file
// with the drawing's size and one picture per shown node.
TEST(RendererView, SavesTheWholeDrawingAsPngAndSvg) {
    Drawing d(7500, 4500);
    d.Node(1500, 1500, 1);
    d.Node(4500, 1500, 2);
    d.Node(6000, 3000, 3);
    d.model.Node.At(3)->Visible = false;
    d.Caption(d.model.NodeCaption, 1500, 2040, QStringLiteral("Anna"), true);
    d.Caption(d.model.NodeCaption, 4500, 2040, QStringLiteral("Bert"), true);
    d.Line(1740, 1740, 4740, 1740, 0xFF0000);
    d.model.Changed();
    QWidget viewport;
    viewport.resize(100, 80);
    ElementRenderer renderer(d.model, &viewport);
    renderer.SetImageSource(Pictures);
    renderer.SetZoom(2.0, QPointF(30, 30));

    EXPECT_EQ(renderer.Picture().Pixels(), QSize(500, 300));
    const QImage image = renderer.Picture().Image();
    ASSERT_EQ(image.size(), QSize(500, 300));
    EXPECT_EQ(image.pixelColor(116, 100), QColor(0, 160, 0));
    EXPECT_EQ(image.pixelColor(316, 100), QColor(200, 0, 0));
    EXPECT_EQ(image.pixelColor(416, 216), QColor(Qt::white)); // the hidden node
    EXPECT_EQ(image.pixelColor(200, 116), QColor(0, 0, 255));

    QTemporaryDir dir;
    const QString png = dir.filePath(QStringLiteral("view.png"));
    QString error;
    ASSERT_TRUE(renderer.Picture().Save(png, &error)) << qPrintable(error);
    QImage read(png);
    EXPECT_EQ(QImageReader(png).format(), "png");
    EXPECT_EQ(read.convertToFormat(QImage::Format_RGB32), image);

    const QString svg = dir.filePath(QStringLiteral("view.SVG"));
    ASSERT_TRUE(renderer.Picture().Save(svg, &error)) << qPrintable(error);
    QFile file(svg);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    QXmlStreamReader xml(&file);
    QString viewBox;
    int images = 0;
    QStringList texts;
    while (!xml.atEnd()) {
        if (xml.readNext() != QXmlStreamReader::StartElement) continue;
        if (xml.name() == u"svg") viewBox = xml.attributes().value(QStringLiteral("viewBox")).toString();
        if (xml.name() == u"image") ++images;
        if (xml.name() == u"text")
            texts.append(xml.readElementText(QXmlStreamReader::IncludeChildElements).trimmed());
    }
    EXPECT_FALSE(xml.hasError()) << qPrintable(xml.errorString());
    EXPECT_EQ(viewBox, QStringLiteral("0 0 500 300"));
    EXPECT_EQ(images, 2);
    EXPECT_TRUE(texts.contains(QStringLiteral("Anna"))) << qPrintable(texts.join(u','));
    EXPECT_TRUE(texts.contains(QStringLiteral("Bert")));
    // The zoom on screen is left as it was.
    EXPECT_EQ(renderer.Zoom(), 2.0);
}

// A drawing too large for one PNG is refused with its size before anything is written; the old
// file stays. A save goes beside the file and is renamed into place: while it is written the old
// file is whole, and a save that cannot be written leaves nothing behind.
TEST(RendererView, RefusesAPictureTooLargeAndReplacesFilesWhole) {
    Drawing d(40000 * kT, 300 * kT);
    d.Node(1500, 1500);
    d.model.Changed();
    ElementRenderer renderer(d.model);
    QTemporaryDir dir;
    const QString png = dir.filePath(QStringLiteral("old.png"));
    {
        QFile old(png);
        ASSERT_TRUE(old.open(QIODevice::WriteOnly));
        old.write("old picture");
    }
    auto content = [](const QString& path) {
        QFile f(path);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("(none)");
    };
    QString error;
    EXPECT_TRUE(renderer.Picture().Image(&error).isNull());
    EXPECT_TRUE(error.contains(QStringLiteral("40000 x 300"))) << qPrintable(error);
    EXPECT_TRUE(error.contains(QStringLiteral("32767"))) << qPrintable(error);
    error.clear();
    EXPECT_FALSE(renderer.Picture().Save(png, &error));
    EXPECT_TRUE(error.contains(QStringLiteral("too large"))) << qPrintable(error);
    EXPECT_EQ(content(png), "old picture");
    // In the program's language through its texts.
    error.clear();
    renderer.Picture().SavePng(png, &error, [](int id) {
        return id == DrawingTexts::TooLarge ? QStringLiteral("zu groß: |1 x |2 (|3, |4)") : QString();
    });
    EXPECT_EQ(error, QStringLiteral("zu groß: 40000 x 300 (32767, 67)"));
    // Too many pixels in all, each side within the limit.
    EXPECT_FALSE(DrawingPicture::Refusal(QSize(9000, 8000)).isEmpty());
    EXPECT_TRUE(DrawingPicture::Refusal(QSize(8000, 8000)).isEmpty());
    EXPECT_TRUE(DrawingPicture::Refusal(QSize(32767, 2048)).isEmpty());

    // An SVG has no pixels to run out of: the same drawing is written, and while it is written the
    // old file is still whole.
    d.model.Pic.Width = 6000;
    d.model.Changed();
    const QString svg = dir.filePath(QStringLiteral("old.svg"));
    {
        QFile old(svg);
        ASSERT_TRUE(old.open(QIODevice::WriteOnly));
        old.write("old drawing");
    }
    QByteArray seenWhileWriting;
    renderer.SetImageSource([&](const ImageRef&) {
        seenWhileWriting = content(svg);
        return Solid(Qt::green);
    });
    ASSERT_TRUE(renderer.Picture().Save(svg, &error)) << qPrintable(error);
    EXPECT_EQ(seenWhileWriting, "old drawing");
    EXPECT_TRUE(content(svg).contains("<svg"));
    renderer.SetImageSource(nullptr);
    ASSERT_TRUE(renderer.Picture().Save(png, &error)) << qPrintable(error);
    EXPECT_TRUE(content(png).startsWith("\x89PNG"));

    // Nowhere to write: the reason, and no file.
    const QString nowhere = dir.filePath(QStringLiteral("missing/x.png"));
    EXPECT_FALSE(renderer.Picture().Save(nowhere, &error));
    EXPECT_TRUE(error.contains(nowhere)) << qPrintable(error);
    EXPECT_FALSE(QFile::exists(nowhere));
    EXPECT_FALSE(renderer.Picture().Save(dir.path(), &error)); // a folder
    EXPECT_TRUE(QFileInfo(dir.path()).isDir());
    // Nothing but the two files is left in the folder: no temporary files.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files, QDir::Name), QStringList({"old.png", "old.svg"}));
}

// A save onto a target that cannot take it is refused with the reason, in PNG and SVG alike, and
// leaves the target as it was: a folder or FIFO is not replaced, an older picture stays whole when
// the folder is read-only or the disk runs full, and no temporary file is left beside it.
TEST(RendererView, SavesRefuseWhatCannotTakeThePictureAndKeepTheOldFile) {
    // Noise compresses badly: the pictures are tens of kilobytes, more than the small disk holds.
    Drawing d(600 * kT, 240 * kT);
    for (int k = 0; k < 24; ++k)
        d.Node((10 + 48 * (k % 12)) * kT, (20 + 100 * (k / 12)) * kT, int16_t(1 + k % 4));
    d.model.Changed();
    ElementRenderer renderer(d.model);
    std::mt19937 random(7);
    QImage noise(64, 64, QImage::Format_RGB32);
    for (int y = 0; y < 64; ++y)
        for (int x = 0; x < 64; ++x)
            noise.setPixel(x, y, random() & 0xFFFFFF);
    renderer.SetImageSource([&](const ImageRef&) { return QPixmap::fromImage(noise); });
    const QByteArray old = "the older picture";

    struct Case {
        const char* name;
        // Makes `target` in `dir` and holds its condition while the save runs; `made` false when this
        // machine cannot make it.
        std::function<Held(const QString& dir, const QString& target, bool& made)> make;
        const char* reason;
    };
    const Case cases[] = {
        {"a folder",
         [](const QString&, const QString& target, bool& made) {
             made = QDir().mkpath(target + QStringLiteral("/inside"));
             return Held();
         },
         "it is a folder"},
        {"a FIFO",
         [](const QString&, const QString& target, bool& made) {
             made = ::mkfifo(QFile::encodeName(target).constData(), 0600) == 0;
             return Held();
         },
         "not a regular file"},
        {"a read-only folder",
         [&](const QString& dir, const QString& target, bool& made) {
             made = WriteFile(target, old) && ::chmod(QFile::encodeName(dir).constData(), 0555) == 0;
             const bool dropped = WithoutOverride(true);
             Held held = Holding([dir, dropped] {
                 if (dropped) WithoutOverride(false);
                 ::chmod(QFile::encodeName(dir).constData(), 0755);
             });
             const QString probe = dir + QStringLiteral("/probe");
             if (WriteFile(probe, "x")) {
                 QFile::remove(probe);
                 made = false;
             }
             return held;
         },
         "Permission denied"},
        {"a full disk",
         [&](const QString& dir, const QString& target, bool& made) {
             const QByteArray where = QFile::encodeName(dir);
             made = ::mount("tmpfs", where.constData(), "tmpfs", 0, "size=16k") == 0;
             if (!made) return Held();
             Held held = Holding([where] { ::umount2(where.constData(), MNT_DETACH); });
             made = WriteFile(target, old);
             return held;
         },
         "No space left on device"},
        {"a file size limit", // what an ordinary user meets in place of a full disk
         [&](const QString&, const QString& target, bool& made) {
             made = WriteFile(target, old);
             rlimit before{};
             ::getrlimit(RLIMIT_FSIZE, &before);
             rlimit limit = before;
             limit.rlim_cur = 4096;
             const sighandler_t signal = ::signal(SIGXFSZ, SIG_IGN);
             ::setrlimit(RLIMIT_FSIZE, &limit);
             return Holding([before, signal] {
                 ::setrlimit(RLIMIT_FSIZE, &before);
                 ::signal(SIGXFSZ, signal);
             });
         },
         "File too large"},
    };
    const auto entries = QDir::AllEntries | QDir::System | QDir::NoDotAndDotDot;
    for (const Case& c : cases) {
        for (const char* suffix : {"png", "svg"}) {
            SCOPED_TRACE(std::string(c.name) + " " + suffix);
            QTemporaryDir dir;
            const QString folder = dir.filePath(QStringLiteral("in"));
            ASSERT_TRUE(QDir().mkdir(folder));
            const QString target = folder + QStringLiteral("/old.") + QLatin1String(suffix);
            bool made = false;
            Held held = c.make(folder, target, made);
            if (!made) {
                std::printf("[ SKIPPED  ] %s: this machine cannot make it\n", c.name);
                continue;
            }
            const QFileInfo before(target);
            const QStringList listed = QDir(folder).entryList(entries);
            QString error;
            EXPECT_FALSE(renderer.Picture().Save(target, &error));
            EXPECT_TRUE(error.contains(target)) << qPrintable(error);
            EXPECT_TRUE(error.contains(QLatin1String(c.reason))) << qPrintable(error);
            const QFileInfo after(target);
            EXPECT_EQ(after.isDir(), before.isDir());
            EXPECT_EQ(after.isFile(), before.isFile());
            if (before.isFile()) {
                QFile kept(target);
                ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
                EXPECT_EQ(kept.readAll(), old);
            }
            EXPECT_EQ(QDir(folder).entryList(entries), listed);
        }
    }
    // The same drawing saves where nothing stands in the way: the failures were the targets'.
    QTemporaryDir dir;
    for (const char* suffix : {"png", "svg"}) {
        QString error;
        EXPECT_TRUE(
            renderer.Picture().Save(dir.filePath(QStringLiteral("new.") + QLatin1String(suffix)), &error))
            << qPrintable(error);
        EXPECT_GT(QFileInfo(dir.filePath(QStringLiteral("new.") + QLatin1String(suffix))).size(), 16384);
    }
}

TEST(RendererView, ProposesFileNamesFromTheViewTitle) {
    struct Case {
        const char* title;
        const char* suffix;
        const char* name;
    };
    for (const Case& c :
         {Case{"Bearbeitungsschritte Bearbeiter", "png", "Bearbeitungsschritte Bearbeiter.png"},
          Case{"A/B: \"x\" <1>|?*\\", "svg", "A_B_ _x_ _1_____.svg"}, Case{"  ..  ", "png", "drawing.png"},
          Case{"", "svg", "drawing.svg"}, Case{"Prüfer\tNord", "png", "Prüfer_Nord.png"}}) {
        EXPECT_EQ(DrawingPicture::ProposedFileName(QString::fromUtf8(c.title), QString::fromLatin1(c.suffix)),
                  QString::fromUtf8(c.name));
    }
}

// Captions are measured as they are painted, and a measurement repeated from the kept widths is the
// same as the first.
TEST(RendererView, MeasuresCaptionsAsTheFontDoes) {
    const QFont font = ElementRenderer::CaptionFont();
    const QFontMetricsF metrics(font);
    const TextMeasure measure = ElementRenderer::MeasureWith(font);
    const TextMeasure copy = measure;
    for (int round = 0; round < 2; ++round) {
        const TextSize one = (round ? copy : measure)(QStringLiteral("Sachbearbeiter/"));
        EXPECT_EQ(one.Width, std::ceil(metrics.horizontalAdvance(QStringLiteral("Sachbearbeiter/"))) * kT);
        EXPECT_EQ(one.Height, std::ceil(metrics.height()) * kT);
        const TextSize two = measure(QStringLiteral("Anna\r\nVertrieb/Zentrale"));
        EXPECT_EQ(two.Width, std::ceil(metrics.horizontalAdvance(QStringLiteral("Vertrieb/Zentrale"))) * kT);
        EXPECT_EQ(two.Height, 2 * std::ceil(metrics.height()) * kT);
    }
    EXPECT_EQ(measure(QString()).Width, 0);
}

// The node icons tell items apart by colour and a mark, every icon of a list unlike the others.
TEST(RendererView, NodeIconsOfAListAreAllDifferent) {
    struct List {
        int base, count;
    };
    for (const List& l :
         {List{3000, 24}, List{3100, 24}, List{3200, 24}, List{3300, 24}, List{3400, 30}, List{3500, 30}}) {
        SCOPED_TRACE(l.base);
        for (int i = 1; i <= l.count; ++i) {
            const QImage a = ResIcon(l.base + i).toImage();
            ASSERT_FALSE(a.isNull()) << i;
            for (int j = i + 1; j <= l.count; ++j)
                EXPECT_NE(a, ResIcon(l.base + j).toImage()) << i << " and " << j;
        }
    }
    EXPECT_NE(ResIcon(3001).toImage(), ResIcon(3201).toImage());
}
