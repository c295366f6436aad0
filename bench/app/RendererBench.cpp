// The renderer on a drawing of the size of the largest step-sequence view (about 640,000 visible
// elements): a screenful repainted while scrolling, painted from the cells of the elements against
// going through every element; a paint after a change that keeps the stacking against one that
// restacks every node; and caption measurement with kept widths against shaping every caption.
// Ratios at the end, each against its baseline in the same run.
#include "../common/Required.h"
#include "app/ElementRenderer.h"

#include "RatioReporter.h"

#include <QApplication>
#include <QFontMetricsF>
#include <QImage>
#include <QPainter>
#include <benchmark/benchmark.h>
#include <cstdio>
#include <memory>
#include <random>

namespace {

// Levels of nodes with captions, each node with edges to a few nodes of the next level and some
// far ones, every edge with its two arrow strokes and its caption: as the step-sequence graph lays
// out a large workflow.
struct LargeDrawing {
    ElementModel model{ElementRenderer::MeasureWith(ElementRenderer::CaptionFont())};
    std::unique_ptr<ElementRenderer> renderer;
    static constexpr int kLevels = 200, kPerLevel = 200;
    static constexpr double kStep = 1500;

    LargeDrawing() {
        std::mt19937 random(11);
        model.Pic.Width = kPerLevel * kStep + 1500;
        model.Pic.Height = kLevels * kStep + 1500;
        int32_t n = 0;
        for (int level = 0; level < kLevels; ++level)
            for (int k = 0; k < kPerLevel; ++k) {
                ++n;
                model.Node.Load(n);
                ImageElement& node = *Required(model.Node.At(n), "a node just loaded");
                node.Left = 100 + k * kStep;
                node.Top = 100 + level * kStep;
                node.Picture = {ImageList::Agent, static_cast<int16_t>(1 + n % 24)};
                node.Visible = true;
                model.ToFront(node);
                model.NodeCaption.Load(n);
                LabelElement& caption = *Required(model.NodeCaption.At(n), "a caption just loaded");
                model.SetCaption(
                    caption, QStringLiteral("Agent %1\r\n%2/%3/0").arg(k % 300).arg(level % 7).arg(k % 5));
                caption.Left = node.Left;
                caption.Top = node.Top + 540;
                caption.Visible = true;
                model.ToFront(caption);
            }
        int32_t e = 0;
        std::uniform_int_distribution<int> near(-6, 6), far(0, kPerLevel - 1);
        for (int level = 0; level + 1 < kLevels; ++level)
            for (int k = 0; k < kPerLevel; ++k)
                for (int j = 0; j < 4; ++j) {
                    const int to =
                        j == 3 && k % 4 == 0 ? far(random) : std::clamp(k + near(random), 0, kPerLevel - 1);
                    const auto x1 = static_cast<float>(340 + k * kStep),
                               y1 = static_cast<float>(340 + level * kStep);
                    const auto x2 = static_cast<float>(340 + to * kStep),
                               y2 = static_cast<float>(340 + (level + 1) * kStep);
                    ++e;
                    for (ElementArray<LineElement>* lines : {&model.Edge, &model.Arrow1, &model.Arrow2}) {
                        lines->Load(e);
                        LineElement& line = *Required(lines->At(e), "a line just loaded");
                        line.X1 = x1, line.Y1 = y1;
                        line.X2 = lines == &model.Edge ? x2 : (x1 + x2) / 2;
                        line.Y2 = lines == &model.Edge ? y2 : (y1 + y2) / 2;
                        line.BorderColor = e % 50 == 0 && lines == &model.Edge ? 0xFF0000 : 0;
                        line.Visible = true;
                        model.ToBack(line);
                    }
                    model.EdgeCaption.Load(e);
                    LabelElement& count = *model.EdgeCaption.At(e);
                    model.SetCaption(count, QString::number(1 + e % 9));
                    count.Left = (2 * x1 + x2) / 3 + 60;
                    count.Top = (2 * y1 + y2) / 3;
                    count.Visible = true;
                    model.ToBack(count);
                }
        model.Changed();
        renderer = std::make_unique<ElementRenderer>(model);
        renderer->SetImageSource([](const ImageRef& ref) {
            QPixmap p(32, 32);
            p.fill(QColor::fromHsv(ref.Position * 15 % 360, 180, 220));
            return p;
        });
    }
    std::size_t Elements() const {
        return static_cast<std::size_t>(model.Node.Count() + model.NodeCaption.Count() + model.Edge.Count() +
                                        model.Arrow1.Count() + model.Arrow2.Count() +
                                        model.EdgeCaption.Count());
    }
};

LargeDrawing* drawing = nullptr;

// One screenful at each step of a diagonal scroll. 0: through every element; 1: from the cells.
void BM_ScrollRepaint(benchmark::State& state) {
    const bool cells = state.range(0) == 1;
    state.SetLabel(cells ? "from the cells" : "every element");
    ElementRenderer& r = *drawing->renderer;
    r.SetCulling(cells);
    QImage screen(1920, 1080, QImage::Format_RGB32);
    const QSize size = r.size();
    int step = 0;
    for (auto _ : state) {
        step = (step + 1) % 200;
        const QPoint at(step * (size.width() - 1920) / 200, step * (size.height() - 1080) / 200);
        QPainter painter(&screen);
        painter.translate(-at);
        r.Paint(painter, QRect(at, screen.size()));
    }
    r.SetCulling(true);
    state.counters["elements"] = static_cast<double>(drawing->Elements());
}

// A change and the paint after it, as a drag step or an animation tick shows it. 0: a line moves
// (the stacking stays); 1: every node comes to the front (the whole order is sorted again).
void BM_PaintAfterChange(benchmark::State& state) {
    const bool restack = state.range(0) == 1;
    state.SetLabel(restack ? "every node restacked" : "one line moved");
    ElementModel& m = drawing->model;
    ElementRenderer& r = *drawing->renderer;
    QImage screen(1920, 1080, QImage::Format_RGB32);
    double shift = 0;
    for (auto _ : state) {
        state.PauseTiming();
        if (restack) {
            for (int32_t i = 1; i < m.Node.Bound(); ++i)
                if (ImageElement* n = m.Node.At(i)) m.ToFront(*n);
        } else {
            shift = shift == 0 ? 15 : 0;
            Required(m.Edge.At(1), "the first edge")->X2 = static_cast<float>(340 + shift);
        }
        state.ResumeTiming();
        m.Changed();
        QPainter painter(&screen);
        r.Paint(painter, screen.rect());
    }
}

// Captions as a view's graph measures them: names repeat on every level.
void BM_MeasureCaptions(benchmark::State& state) {
    const bool kept = state.range(0) == 1;
    state.SetLabel(kept ? "kept widths" : "shaped each time");
    QStringList captions;
    for (int i = 0; i < 20000; ++i)
        captions.append(
            QStringLiteral("Sachbearbeiter %1/Vertrieb\r\n%2/%3/0").arg(i % 400).arg(i % 9).arg(i % 4));
    const QFont font = ElementRenderer::CaptionFont();
    const QFontMetricsF metrics(font);
    for (auto _ : state) {
        double sum = 0;
        if (kept) {
            // A new measurement per view, as each view opens with its own.
            const TextMeasure measure = ElementRenderer::MeasureWith(font);
            for (const QString& c : captions)
                sum += measure(c).Width;
        } else {
            for (const QString& c : captions)
                for (QStringView line : QStringView(c).tokenize(u"\r\n"))
                    sum += metrics.horizontalAdvance(line.toString());
        }
        benchmark::DoNotOptimize(sum);
    }
}

BENCHMARK(BM_ScrollRepaint)->DenseRange(0, 1)->Unit(benchmark::kMillisecond)->MinTime(1.0);
BENCHMARK(BM_PaintAfterChange)->DenseRange(0, 1)->Unit(benchmark::kMillisecond)->MinTime(1.0);
BENCHMARK(BM_MeasureCaptions)->DenseRange(0, 1)->Unit(benchmark::kMillisecond)->MinTime(1.0);

} // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    RatioReporter reporter(nullptr, RatioReporter::Naming::Full);
    {
        LargeDrawing large;
        std::printf("drawing: %zu elements, %d x %d pixels\n", large.Elements(), large.renderer->width(),
                    large.renderer->height());
        drawing = &large;
        benchmark::RunSpecifiedBenchmarks(&reporter);
        drawing = nullptr;
    }
    auto ratio = [&](const char* name, const char* what) {
        const std::string base = std::string(name) + "/0/min_time:1.000",
                          measured = std::string(name) + "/1/min_time:1.000";
        if (reporter.Find(measured) && reporter.Real(base) > 0)
            std::printf("%s: %.3f\n", what, reporter.Real(measured) / reporter.Real(base));
    };
    ratio("BM_ScrollRepaint", "scroll repaint from the cells / through every element");
    ratio("BM_PaintAfterChange", "paint after restacking every node / after moving one line");
    ratio("BM_MeasureCaptions", "captions with kept widths / shaped each time");
    benchmark::Shutdown();
    return 0;
}
