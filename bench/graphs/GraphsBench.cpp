// The drawing engine on a large drawing: 8,000 nodes in rows of 100, 40,000 edges between them,
// every node and edge with its caption, drawn into the element model and cleared again, against a
// plain loop that computes and writes the same element values into vectors. Both run in one
// process; their ratio is printed at the end. With the widgets, the renderer paints the drawing.
#include "GraphDoubles.h"
#include "RatioReporter.h"
#include "graphs/ElementModel.h"
#include "graphs/GraphDrawing.h"
#include "graphs/HeadlessView.h"
#include "model/MyDebug.h"
#include "model/ProgramObjects.h"

#ifdef KELVO_BENCH_RENDERER
#include "app/ElementRenderer.h"

#include <QApplication>
#include <QImage>
#include <QPainter>
#else
#include <QCoreApplication>
#endif

#include <QString>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <cmath>
#include <iostream>
#include <vector>

namespace {
constexpr int kNodes = 8000;
constexpr int kEdges = 40000;
constexpr int kColumns = 100;
constexpr double kPi = 3.14159265358979;

// Parallel arrays: index i in keys, names, infos and icons is one node, index k in edges and
// counts one edge. Edges hold node indices from 0, while the keys are texts counted from 1.
struct Drawing {
    std::vector<QString> keys, names, infos, counts;
    std::vector<int16_t> icons;
    std::vector<std::pair<int, int>> edges;
};

// Built on the first call and shared unchanged afterwards, so the engine and the plain loop work
// on identical input.
const Drawing& TheDrawing() {
    static const Drawing drawing = [] {
        Drawing d;
        for (int i = 0; i < kNodes; ++i) {
            d.keys.push_back(QString::number(i + 1));
            // Every fourth name is hierarchical and long enough to be wrapped.
            d.names.push_back(i % 4 == 0 ? QStringLiteral("Sachbearbeiter/Abteilung %1/Zentrale").arg(i)
                                         : QStringLiteral("Bearbeiter %1").arg(i));
            d.infos.push_back(QStringLiteral("%1/%2/%3").arg(i % 97).arg(i % 13).arg(i % 7));
            d.icons.push_back(static_cast<int16_t>(i % 24 + 1));
        }
        for (int k = 0; k < kEdges; ++k) {
            int from = k % kNodes;
            // Each node starts five edges, since k / kNodes runs from 0 to 4. Edge 8000 starts at
            // node 0 and ends at 0 + 1 + 37 + 21 = 59. The offset lies between 1 and 249, so no
            // edge leads back to its own node.
            int to = (from + 1 + (k / kNodes) * 37 + k % 101) % kNodes;
            d.edges.emplace_back(from, to);
            d.counts.push_back(QString::number(k % 50 + 1));
        }
        return d;
    }();
    return drawing;
}

// The matrix layout: rows of 100 nodes, 1500 twips apart, rows 2000 twips apart.
int32_t LeftOf(int i) {
    return 300 + (i % kColumns) * 1500;
}
// Integer division gives the row, the remainder in LeftOf the column: node 250 is in row 2, column
// 50, so its top is 4300 and its left 75300.
int32_t TopOf(int i) {
    return 300 + (i / kColumns) * 2000;
}

struct Centre {
    int32_t x, y;
};

// Draws the whole drawing through the engine; returns the node centres it reported.
void DrawWithEngine(GraphDrawing& engine, std::vector<Centre>& centres) {
    const Drawing& d = TheDrawing();
    centres.resize(kNodes);
    for (int i = 0; i < kNodes; ++i) {
        // The call demands r and b, but nothing here uses them; only the centre is kept, for the
        // edges.
        int32_t r = 0, b = 0;
        engine.DrawNewNode(LeftOf(i), TopOf(i), d.keys[static_cast<size_t>(i)],
                           d.names[static_cast<size_t>(i)], d.infos[static_cast<size_t>(i)],
                           d.icons[static_cast<size_t>(i)], r, b, centres[static_cast<size_t>(i)].x,
                           centres[static_cast<size_t>(i)].y);
    }
    // A second loop, because an edge may point to a later node (edge 0 runs from node 0 to node 1)
    // and needs both centres known.
    for (size_t k = 0; k < d.edges.size(); ++k) {
        const Centre& s = centres[static_cast<size_t>(d.edges[k].first)];
        const Centre& t = centres[static_cast<size_t>(d.edges[k].second)];
        engine.DrawNewEdge(s.x, s.y, t.x, t.y, d.counts[k]);
    }
}

// View and engine are set up once, outside the timing. Each iteration ends with an empty drawing,
// so the next one starts from the same state, and the clearing is part of the measured time.
void BM_EngineDrawAndClear(benchmark::State& state) {
    HeadlessView view;
    GraphMainWindowDouble mainWindow;
    EventLoopDouble loop(view);
    GraphDrawing engine(mainWindow, loop);
    engine.MyForm = &view;
    engine.Initialize();
    std::vector<Centre> centres;
    for (auto _ : state) {
        DrawWithEngine(engine, centres);
        benchmark::DoNotOptimize(view.Model.EdgeCaption.Count());
        engine.ClearDrawing();
    }
    // Two elements per node (picture, caption) and four per edge (line, two arrow strokes,
    // caption): 16,000 + 160,000 = 176,000.
    state.counters["elements"] = 2.0 * kNodes + 4.0 * kEdges;
    engine.MyForm = nullptr;
}

// Under the default rounding mode halves go to the even neighbour: 2.5 becomes 2 and 3.5 becomes
// 4.
int32_t Round(double v) {
    return static_cast<int32_t>(std::nearbyint(v));
}

// The floor: the same element values, computed the same way, appended to plain vectors.
void BM_PlainVectors(benchmark::State& state) {
    const Drawing& d = TheDrawing();
    std::vector<ImageElement> nodes;
    std::vector<LabelElement> captions, edgeCaptions;
    std::vector<LineElement> lines, arrows1, arrows2;
    std::vector<Centre> centres(kNodes);
    const QString crlf = QStringLiteral("\r\n");
    for (auto _ : state) {
        // Nodes and their captions count Z upwards from 1, edge parts downwards from -1, so the
        // two ranges never meet. Node 0 gets 1 and its caption 2; edge 0 gets -1 for the line, -2
        // and -3 for the arrow strokes and -4 for its caption.
        int32_t front = 0, back = 0;
        double picWidth = 480, picHeight = 480;
        for (int i = 0; i < kNodes; ++i) {
            auto u = static_cast<size_t>(i);
            QString cap = GraphDrawing::WrapWords(d.names[u], 16);
            ImageElement node;
            node.Width = node.Height = 480;
            node.Z = ++front;
            node.Picture = node.DragIcon = ImageRef{ImageList::Agent, d.icons[u]};
            node.Left = LeftOf(i);
            node.Top = TopOf(i);
            node.Tag = d.keys[u];
            node.Visible = true;
            int32_t right = Round(node.Left + node.Width);
            // Node 0 at (300, 300) with side 480 has its centre at (540, 540), the point its edges
            // are computed from.
            centres[u] = {Round(node.Left + node.Width / 2), Round(node.Top + node.Height / 2)};
            LabelElement label;
            label.Z = ++front;
            label.Caption = cap + crlf + d.infos[u];
            // Measured only once the caption is complete, as the size depends on the wrapped name
            // and the added info line.
            TextSize size = FixedTextMeasure(label.Caption);
            label.Width = size.Width;
            label.Height = size.Height;
            label.Left = node.Left;
            // Leaves a gap of 60 under the picture: for node 0 the picture ends at 780 and the
            // caption starts at 840.
            label.Top = node.Top + 540;
            label.Visible = true;
            right = std::max(right, Round(label.Left + label.Width));
            int32_t bottom = Round(label.Top + label.Height);
            // The extent only grows, to the furthest right and bottom edge met so far. Its sum
            // goes to DoNotOptimize below, so the compiler cannot drop this work.
            picWidth = std::max<double>(picWidth, right);
            picHeight = std::max<double>(picHeight, bottom);
            nodes.push_back(std::move(node));
            captions.push_back(std::move(label));
        }
        for (size_t k = 0; k < d.edges.size(); ++k) {
            const Centre& s = centres[static_cast<size_t>(d.edges[k].first)];
            const Centre& t = centres[static_cast<size_t>(d.edges[k].second)];
            LineElement line;
            line.X1 = static_cast<float>(s.x);
            line.Y1 = static_cast<float>(s.y);
            line.X2 = static_cast<float>(t.x);
            line.Y2 = static_cast<float>(t.y);
            line.Visible = true;
            line.Z = --back;
            LineElement a1, a2;
            a1.Z = --back;
            a2.Z = --back;
            double dx = static_cast<double>(t.x) - s.x, dy = static_cast<double>(t.y) - s.y;
            // The arrow tip stops 340 short of the target's centre. From node 0 to node 1 the
            // distance is 1500, so r is 1160 and the tip is at x = 1700, which is 100 before the
            // target picture's left edge at 1800.
            auto r = static_cast<float>(std::sqrt(dx * dx + dy * dy) - 340.0f);
            // atan covers only the right half plane, so a leftward edge gets half a turn added. A
            // vertical edge is handled apart because dy / dx would divide by zero.
            auto a = static_cast<float>(dx > 0   ? std::atan(dy / dx)
                                        : dx < 0 ? std::atan(dy / dx) + kPi
                                                 : (dy < 0 ? 3 * kPi / 2 : kPi / 2));
            float rb = r - 100.0f;
            // Holds only when the centres are more than 440 apart; otherwise the strokes keep
            // their default coordinates, yet are still appended. Neighbouring nodes here are at
            // least 1500 apart, so every edge passes.
            if (rb > 0) {
                auto tipX = static_cast<float>(s.x + r * std::cos(static_cast<double>(a)));
                auto tipY = static_cast<float>(s.y + r * std::sin(static_cast<double>(a)));
                auto baseX = static_cast<float>(s.x + rb * std::cos(static_cast<double>(a)));
                auto baseY = static_cast<float>(s.y + rb * std::sin(static_cast<double>(a)));
                // The strokes start 50 to either side of the base point, at right angles to the
                // edge, and meet at the tip. For the edge from node 0 to node 1 they run from
                // about (1600, 490) and (1600, 590) to (1700, 540).
                a1.X1 = static_cast<float>(baseX + 50.0 * std::cos(a + 3 * kPi / 2));
                a1.Y1 = static_cast<float>(baseY + 50.0 * std::sin(a + 3 * kPi / 2));
                a2.X1 = static_cast<float>(baseX + 50.0 * std::cos(a + kPi / 2));
                a2.Y1 = static_cast<float>(baseY + 50.0 * std::sin(a + kPi / 2));
                a1.X2 = a2.X2 = tipX;
                a1.Y2 = a2.Y2 = tipY;
                a1.Visible = a2.Visible = true;
            }
            LabelElement caption;
            caption.Width = 300;
            caption.Height = 200;
            // Placed for a nominal box of 300 by 200; the measured size set below does not move
            // it. Without a valid place the caption stays invisible but is still appended, so the
            // element count does not change.
            GraphDrawing::CaptionPlace place =
                GraphDrawing::PlaceEdgeCaption(s.x, s.y, t.x, t.y, 300, 200, 60);
            if (place.Valid()) {
                caption.Top = place.Top;
                caption.Left = place.Left;
            }
            caption.Caption = d.counts[k];
            TextSize size = FixedTextMeasure(caption.Caption);
            caption.Width = size.Width;
            caption.Height = size.Height;
            caption.Visible = place.Valid();
            caption.Z = --back;
            lines.push_back(line);
            arrows1.push_back(a1);
            arrows2.push_back(a2);
            edgeCaptions.push_back(std::move(caption));
        }
        benchmark::DoNotOptimize(picWidth + picHeight);
        benchmark::DoNotOptimize(edgeCaptions.size());
        // Timed, as the engine's clearing is. clear() destroys the elements but keeps the
        // capacity, so later iterations append without growing the vectors again.
        nodes.clear();
        captions.clear();
        lines.clear();
        arrows1.clear();
        arrows2.clear();
        edgeCaptions.clear();
    }
}

BENCHMARK(BM_PlainVectors)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(BM_EngineDrawAndClear)->Unit(benchmark::kMillisecond)->MinTime(2.0);

#ifdef KELVO_BENCH_RENDERER
// The drawing once more, with the font's own text sizes, for the renderer.
struct Painted {
    // Members are initialised in the order of declaration: loop takes view, and engine takes
    // mainWindow and loop, so these must stay above their users.
    HeadlessView view{ElementRenderer::MeasureWith(ElementRenderer::CaptionFont())};
    GraphMainWindowDouble mainWindow;
    EventLoopDouble loop{view};
    GraphDrawing engine{mainWindow, loop};
    std::unique_ptr<ElementRenderer> renderer;
    Painted() {
        engine.MyForm = &view;
        engine.Initialize();
        std::vector<Centre> centres;
        DrawWithEngine(engine, centres);
        // Created after the drawing is complete, so the renderer starts on a filled model.
        renderer = std::make_unique<ElementRenderer>(view.Model);
    }
    ~Painted() {
        // The renderer, built on the view's model, goes first; then the engine is detached, while
        // the view still exists.
        renderer.reset();
        engine.MyForm = nullptr;
    }
};

// Every element of the drawing painted once, into an image at a quarter of the drawing's size.
void BM_RendererPaintAll(benchmark::State& state) {
    Painted p;
    QSize full = p.renderer->size();
    QImage image(full / 4, QImage::Format_ARGB32_Premultiplied);
    for (auto _ : state) {
        QPainter painter(&image);
        // With this scale the rectangle below stays in the drawing's own coordinates and still
        // fits the image, which has a quarter of its width and height.
        painter.scale(0.25, 0.25);
        p.renderer->Paint(painter, QRect(QPoint(0, 0), full));
    }
    state.counters["width_px"] = full.width();
    state.counters["height_px"] = full.height();
}

// One screenful of the drawing at full size, as a view window repaints it.
void BM_RendererPaintScreen(benchmark::State& state) {
    Painted p;
    QImage image(1920, 1080, QImage::Format_ARGB32_Premultiplied);
    for (auto _ : state) {
        QPainter painter(&image);
        // Unscaled and starting at the origin, so this paints the upper left 1920 by 1080 of the
        // drawing.
        p.renderer->Paint(painter, image.rect());
    }
}

BENCHMARK(BM_RendererPaintAll)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(BM_RendererPaintScreen)->Unit(benchmark::kMillisecond)->MinTime(2.0);
#endif

void PrintRatios(const RatioReporter& r) {
    // The names must match the registered functions; renaming one means changing it here too.
    r.Ratio("engine draw and clear / plain vectors", "BM_EngineDrawAndClear", "BM_PlainVectors");
}
} // namespace

int main(int argc, char** argv) {
#ifdef KELVO_BENCH_RENDERER
    // Must come before QApplication, which picks its platform while being constructed. A value set
    // by the caller is kept.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
#else
    QCoreApplication app(argc, argv);
#endif
    // Takes the flags it knows out of argv, so the next line reports only those left over.
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    // As in the program, the engine writes its trace lines to the log; KELVO_BENCH_NO_TRACE drops them.
    QTemporaryDir dir;
    // Declared after dir and so destroyed before it: the trace log is released before its
    // temporary folder is removed.
    ProgramObjects objects;
    if (!qEnvironmentVariableIsSet("KELVO_BENCH_NO_TRACE"))
        objects.SetDebug(std::make_unique<MyDebug>(dir.filePath(QStringLiteral("Debug.log"))));
    RatioReporter reporter(PrintRatios);
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    return 0;
}
