#include "app/ElementRenderer.h"
#include "ElementRendererParts.h"

#include <QAction>
#include <QFontMetricsF>
#include <QPaintEvent>
#include <QPainter>
#include <QStaticText>
#include <algorithm>
#include <cmath>
#include <memory>
#include <mutex>
#include <optional>

namespace {
using renderer_parts::IsLine;
using renderer_parts::kT;
using renderer_parts::Text;
// Drawings with more visible lines than this draw them without smoothing.
constexpr std::size_t kSmoothLinesUpTo = 6000;
// Marked lines are this many pixels wide; an odd width keeps straight ones crisp on pixel centres.
constexpr int kMarkedWidth = 3;
// Painting reaches this many pixels beyond an element's box: wide lines, halos, rounded text.
constexpr double kSpill = 8.0;
// Below this many items a paint looks at all of them; above, a part is painted from its cells.
constexpr std::size_t kCellsFrom = 20000;
// Twips on a side of a cell, and at most this many entries before the cells are not worth it.
constexpr double kCellTwips = 4096;
constexpr std::size_t kMaxCellEntries = std::size_t(1) << 25;
// Entries the cells are sized for: 32 MB of them.
constexpr std::size_t kCellEntryBudget = std::size_t(1) << 23;
// The light background under captions: lines behind them stay faintly visible.
const QColor kHalo(255, 255, 255, 225);

QColor FromBgr(uint32_t c) {
    return QColor(static_cast<int>(c & 0xFF), static_cast<int>((c >> 8) & 0xFF),
                  static_cast<int>((c >> 16) & 0xFF));
}

// Where a kind stands among items of equal Z: the order in which the arrays were always collected.
int Rank(ElementKind kind) {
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
    case ElementKind::AnimationIcon:
        return 6;
    case ElementKind::None:
        break;
    }
    return 7;
}

// The part of the segment a-b inside `r`, by Liang-Barsky; false when it misses `r`. Long edges
// cross most views: only what the exposed area shows is handed to the rasteriser.
bool ClipSegment(QPointF& a, QPointF& b, const QRectF& r) {
    double t0 = 0, t1 = 1;
    const double dx = b.x() - a.x(), dy = b.y() - a.y();
    const double p[4] = {-dx, dx, -dy, dy};
    const double q[4] = {a.x() - r.left(), r.right() - a.x(), a.y() - r.top(), r.bottom() - a.y()};
    for (int i = 0; i < 4; ++i) {
        if (p[i] == 0) {
            if (q[i] < 0) return false;
            continue;
        }
        const double t = q[i] / p[i];
        if (p[i] < 0)
            t0 = std::max(t0, t);
        else
            t1 = std::min(t1, t);
        if (t0 > t1) return false;
    }
    const QPointF from = a;
    a = from + t0 * QPointF(dx, dy);
    b = from + t1 * QPointF(dx, dy);
    return true;
}

} // namespace

ElementRenderer::ElementRenderer(ElementModel& model, QWidget* parent)
    : QWidget(parent), model_(model), font_(CaptionFont()) {
    setFont(font_);
    setAttribute(Qt::WA_OpaquePaintEvent);
    model_.OnChange = [this] { modelChanged(); };
    resize(sizeHint());
    struct Key {
        QList<QKeySequence> keys;
        std::function<void()> act;
    };
    const Key keys[] = {
        {{QKeySequence(Qt::CTRL | Qt::Key_Plus), QKeySequence(Qt::CTRL | Qt::Key_Equal)},
         [this] { ZoomIn(); }},
        {{QKeySequence(Qt::CTRL | Qt::Key_Minus)}, [this] { ZoomOut(); }},
        {{QKeySequence(Qt::CTRL | Qt::Key_0)}, [this] { SetZoom(1.0); }},
        {{QKeySequence(Qt::CTRL | Qt::Key_9)}, [this] { ZoomToFit(); }},
    };
    for (const Key& k : keys) {
        auto* action = new QAction(this);
        action->setShortcuts(k.keys);
        action->setShortcutContext(Qt::WidgetWithChildrenShortcut);
        connect(action, &QAction::triggered, this, k.act);
        addAction(action);
        zoomActions_.append(action);
    }
}

ElementRenderer::~ElementRenderer() {
    model_.OnChange = nullptr;
}

void ElementRenderer::SetImageSource(ImageSource source) {
    images_ = std::move(source);
    scaled_.clear();
    update();
}

QFont ElementRenderer::CaptionFont() {
    QFont font;
    font.setPointSizeF(8);
    return font;
}

TextMeasure ElementRenderer::MeasureWith(const QFont& font) {
    // Shaping a text costs far more than a lookup, and a graph shows each name on many nodes: every
    // line's width is kept. Copies of the measurement share the widths; a lock keeps them whole.
    struct Widths {
        explicit Widths(const QFont& f) : metrics(f), lineHeight(std::ceil(metrics.height())) {}
        std::mutex lock;
        QFontMetricsF metrics;
        double lineHeight;
        QHash<QString, double> known;
        double Width(QStringView line) {
            if (line.isEmpty()) return 0;
            const QString key = line.toString();
            if (auto it = known.constFind(key); it != known.cend()) return *it;
            // A bounded memory: names of a huge workflow do not pile up for ever.
            if (known.size() >= 200000) known.clear();
            const double w = metrics.horizontalAdvance(key);
            known.insert(key, w);
            return w;
        }
    };
    auto widths = std::make_shared<Widths>(font);
    return [widths](const QString& text) -> TextSize {
        if (text.isEmpty()) return {};
        const std::lock_guard<std::mutex> hold(widths->lock);
        double width = 0;
        int lines = 0;
        for (QStringView line : QStringView(text).tokenize(u"\r\n")) {
            width = std::max(width, widths->Width(line));
            ++lines;
        }
        return {std::ceil(width) * kT, widths->lineHeight * static_cast<double>(lines) * kT};
    };
}

QSize ElementRenderer::sizeHint() const {
    return {static_cast<int>(std::ceil(model_.Pic.Width * zoom_ / kT)),
            static_cast<int>(std::ceil(model_.Pic.Height * zoom_ / kT))};
}

void ElementRenderer::modelChanged() {
    QSize size = sizeHint();
    if (size != this->size()) {
        resize(size);
        updateGeometry();
    }
    update();
}

// ---------------------------------------------------------------------------------------------------
// The stacking order and the cells
// ---------------------------------------------------------------------------------------------------

const std::vector<ElementRenderer::Item>& ElementRenderer::order() const {
    if (orderRevision_ == model_.Revision()) return order_;
    auto before = [](const Item& a, const Item& b) {
        if (a.Z != b.Z) return a.Z < b.Z;
        if (a.Kind != b.Kind) return Rank(a.Kind) < Rank(b.Kind);
        return a.Index < b.Index;
    };
    auto zOf = [this](ElementKind kind, int32_t i) -> std::optional<int64_t> {
        auto visible = [](const auto* e) {
            return e && e->Visible ? std::optional<int64_t>(e->Z) : std::nullopt;
        };
        switch (kind) {
        case ElementKind::Node:
            return visible(model_.Node.At(i));
        case ElementKind::NodeCaption:
            return visible(model_.NodeCaption.At(i));
        case ElementKind::Edge:
            return visible(model_.Edge.At(i));
        case ElementKind::Arrow1:
            return visible(model_.Arrow1.At(i));
        case ElementKind::Arrow2:
            return visible(model_.Arrow2.At(i));
        case ElementKind::EdgeCaption:
            return visible(model_.EdgeCaption.At(i));
        case ElementKind::AnimationIcon:
            return visible(model_.AnimationIcon.At(i));
        case ElementKind::None:
            break;
        }
        return std::nullopt;
    };
    constexpr int64_t kAbsent = INT64_MIN;
    // Items whose element is still visible at the same Z keep their place without a sort.
    std::size_t kept = 0;
    for (const Item& item : order_) {
        std::vector<int64_t>& placed = placed_[static_cast<int>(item.Kind)];
        const std::optional<int64_t> z = zOf(item.Kind, item.Index);
        if (z && *z == item.Z) {
            order_[kept++] = item;
        } else {
            placed[static_cast<std::size_t>(item.Index)] = kAbsent;
        }
    }
    order_.resize(kept);
    // The rest is new, shown again or moved in the stacking order: those alone are sorted.
    std::vector<Item> fresh;
    auto collect = [&](const auto& array, ElementKind kind) {
        std::vector<int64_t>& placed = placed_[static_cast<int>(kind)];
        placed.resize(static_cast<std::size_t>(std::max(array.Bound(), 1)), kAbsent);
        for (int32_t i = 1; i < array.Bound(); ++i) {
            const auto* e = array.At(i);
            if (!e || !e->Visible || placed[static_cast<std::size_t>(i)] == e->Z) continue;
            placed[static_cast<std::size_t>(i)] = e->Z;
            fresh.push_back({e->Z, kind, i});
        }
    };
    collect(model_.Edge, ElementKind::Edge);
    collect(model_.Arrow1, ElementKind::Arrow1);
    collect(model_.Arrow2, ElementKind::Arrow2);
    collect(model_.EdgeCaption, ElementKind::EdgeCaption);
    collect(model_.Node, ElementKind::Node);
    collect(model_.NodeCaption, ElementKind::NodeCaption);
    collect(model_.AnimationIcon, ElementKind::AnimationIcon);
    if (!fresh.empty()) {
        std::sort(fresh.begin(), fresh.end(), before);
        const std::size_t middle = order_.size();
        order_.insert(order_.end(), fresh.begin(), fresh.end());
        std::inplace_merge(order_.begin(), order_.begin() + static_cast<std::ptrdiff_t>(middle), order_.end(),
                           before);
    }
    lineCount_ = static_cast<std::size_t>(
        std::count_if(order_.begin(), order_.end(), [](const Item& item) { return IsLine(item.Kind); }));
    orderRevision_ = model_.Revision();
    return order_;
}

void ElementRenderer::buildCells() const {
    const std::vector<Item>& items = order();
    Cells& c = cells_;
    c.Revision = model_.Revision();
    c.Start.clear();
    c.Items.clear();
    c.Size = kCellTwips;
    auto span = [](double extent, double size) {
        return std::max(1, static_cast<int>(std::ceil(extent / size)));
    };
    // A line enters about one cell per cell side it spans across and down: long lines in their
    // hundreds of thousands (an interaction graph) would take hundreds of millions of entries and
    // seconds to file at the first scroll. Cells grow until the entries stay within the budget.
    double lineSpan = 0;
    for (const Item& item : items) {
        const ElementArray<LineElement>* array = item.Kind == ElementKind::Edge     ? &model_.Edge
                                                 : item.Kind == ElementKind::Arrow1 ? &model_.Arrow1
                                                 : item.Kind == ElementKind::Arrow2 ? &model_.Arrow2
                                                                                    : nullptr;
        if (const LineElement* e = array ? array->At(item.Index) : nullptr)
            lineSpan += std::abs(e->X2 - e->X1) + std::abs(e->Y2 - e->Y1);
    }
    while (static_cast<double>(items.size()) + 2 * lineSpan / c.Size > static_cast<double>(kCellEntryBudget))
        c.Size *= 2;
    c.Columns = span(model_.Pic.Width, c.Size);
    c.Rows = span(model_.Pic.Height, c.Size);
    while (static_cast<int64_t>(c.Columns) * c.Rows > (int64_t(1) << 20)) {
        c.Size *= 2;
        c.Columns = span(model_.Pic.Width, c.Size);
        c.Rows = span(model_.Pic.Height, c.Size);
    }
    auto column = [&](double x) {
        return std::clamp(static_cast<int>(std::floor(x / c.Size)), 0, c.Columns - 1);
    };
    auto row = [&](double y) { return std::clamp(static_cast<int>(std::floor(y / c.Size)), 0, c.Rows - 1); };
    // Calls `add(cell)` for every cell the item reaches into; a line only for the cells it crosses.
    auto forCells = [&](const Item& item, auto&& add) {
        auto box = [&](double left, double top, double width, double height) {
            const int c0 = column(left), c1 = column(left + std::max(width, 0.0));
            const int r0 = row(top), r1 = row(top + std::max(height, 0.0));
            for (int r = r0; r <= r1; ++r)
                for (int k = c0; k <= c1; ++k)
                    add(r * c.Columns + k);
        };
        const ElementArray<LineElement>* lines = nullptr;
        switch (item.Kind) {
        case ElementKind::Node:
        case ElementKind::AnimationIcon: {
            const ImageElement* e = item.Kind == ElementKind::Node ? model_.Node.At(item.Index)
                                                                   : model_.AnimationIcon.At(item.Index);
            if (e) box(e->Left, e->Top, e->Width, e->Height);
            return;
        }
        case ElementKind::NodeCaption:
        case ElementKind::EdgeCaption: {
            const LabelElement* e = item.Kind == ElementKind::NodeCaption ? model_.NodeCaption.At(item.Index)
                                                                          : model_.EdgeCaption.At(item.Index);
            if (e) box(e->Left, e->Top, e->Width, e->Height);
            return;
        }
        case ElementKind::Edge:
            lines = &model_.Edge;
            break;
        case ElementKind::Arrow1:
            lines = &model_.Arrow1;
            break;
        case ElementKind::Arrow2:
            lines = &model_.Arrow2;
            break;
        case ElementKind::None:
            return;
        }
        const LineElement* e = lines->At(item.Index);
        if (!e) return;
        const double x1 = std::min(e->X1, e->X2), x2 = std::max(e->X1, e->X2);
        const int c0 = column(x1), c1 = column(x2);
        const double dx = e->X2 - e->X1, dy = e->Y2 - e->Y1;
        for (int k = c0; k <= c1; ++k) {
            // The stretch of the line inside this column of cells, and the rows it spans there.
            double ya = std::min(e->Y1, e->Y2), yb = std::max(e->Y1, e->Y2);
            if (c0 != c1 && dx != 0) {
                const double from = std::max(x1, k * c.Size), to = std::min(x2, (k + 1) * c.Size);
                const double yFrom = e->Y1 + (from - e->X1) / dx * dy, yTo = e->Y1 + (to - e->X1) / dx * dy;
                ya = std::min(yFrom, yTo);
                yb = std::max(yFrom, yTo);
            }
            for (int r = row(ya); r <= row(yb); ++r)
                add(r * c.Columns + k);
        }
    };
    const std::size_t cellCount = static_cast<std::size_t>(c.Columns) * static_cast<std::size_t>(c.Rows);
    std::vector<uint32_t> counts(cellCount + 1, 0);
    std::size_t total = 0;
    for (const Item& item : items)
        forCells(item, [&](int cell) {
            ++counts[static_cast<std::size_t>(cell)];
            ++total;
        });
    if (total > kMaxCellEntries) {
        // Far too many long lines: painting looks at every item, as a small drawing does.
        c.Columns = c.Rows = 0;
        return;
    }
    c.Start.assign(cellCount + 1, 0);
    for (std::size_t i = 0; i < cellCount; ++i)
        c.Start[i + 1] = c.Start[i] + counts[i];
    c.Items.resize(total);
    std::vector<uint32_t> next(c.Start.begin(), c.Start.end() - 1);
    for (std::size_t p = 0; p < items.size(); ++p)
        forCells(items[p], [&](int cell) {
            c.Items[next[static_cast<std::size_t>(cell)]++] = static_cast<uint32_t>(p);
        });
}

bool ElementRenderer::itemsIn(const QRectF& twips, std::vector<uint32_t>& positions) const {
    const Cells& c = cells_;
    if (c.Revision != model_.Revision() || c.Columns == 0) return false;
    auto clampTo = [](double v, double size, int count) {
        return std::clamp(static_cast<int>(std::floor(v / size)), 0, count - 1);
    };
    const int c0 = clampTo(twips.left(), c.Size, c.Columns), c1 = clampTo(twips.right(), c.Size, c.Columns);
    const int r0 = clampTo(twips.top(), c.Size, c.Rows), r1 = clampTo(twips.bottom(), c.Size, c.Rows);
    const int64_t asked = int64_t(c1 - c0 + 1) * (r1 - r0 + 1);
    // Most of the drawing at once: going through every item costs less than merging the cells.
    if (asked * 4 > int64_t(c.Columns) * c.Rows) return false;
    positions.clear();
    for (int r = r0; r <= r1; ++r)
        for (int k = c0; k <= c1; ++k) {
            const std::size_t cell = static_cast<std::size_t>(r) * static_cast<std::size_t>(c.Columns) +
                                     static_cast<std::size_t>(k);
            positions.insert(positions.end(), c.Items.begin() + c.Start[cell],
                             c.Items.begin() + c.Start[cell + 1]);
        }
    if (asked > 1) {
        std::sort(positions.begin(), positions.end());
        positions.erase(std::unique(positions.begin(), positions.end()), positions.end());
    }
    return true;
}

// ---------------------------------------------------------------------------------------------------
// Painting
// ---------------------------------------------------------------------------------------------------

void ElementRenderer::paintEvent(QPaintEvent* event) {
    QPainter painter(this);
    Paint(painter, event->rect());
}

void ElementRenderer::Paint(QPainter& painter, const QRect& exposed) {
    paintAt(painter, exposed, zoom_, culling_, true);
}

QPixmap ElementRenderer::picture(const QPixmap& source, QSize size) {
    if (source.isNull() || source.size() == size || size.isEmpty()) return source;
    if (scaledZoom_ != zoom_) {
        scaled_.clear();
        scaledZoom_ = zoom_;
    }
    const quint64 key = source.cacheKey();
    if (auto it = scaled_.constFind(key); it != scaled_.cend() && it->size() == size) return *it;
    if (scaled_.size() > 512) scaled_.clear();
    QPixmap scaled = source.scaled(size, Qt::KeepAspectRatio, Qt::SmoothTransformation);
    scaled_.insert(key, scaled);
    return scaled;
}

const QStaticText& ElementRenderer::laidOut(QStringView text, const QFont& font) {
    if (textFont_ != font) {
        texts_.clear();
        textFont_ = font;
    }
    const QString key = text.toString();
    // An empty table holds nothing; asking first also shows the optimiser that its storage exists.
    if (!texts_.isEmpty())
        if (auto it = texts_.constFind(key); it != texts_.cend()) return *it;
    // A bounded memory: the captions of one screen come back many times, the rest may go.
    if (texts_.size() >= 20000) texts_.clear();
    QStaticText laid(key);
    laid.setTextFormat(Qt::PlainText);
    laid.prepare(QTransform(), font);
    return *texts_.insert(key, laid);
}

void ElementRenderer::paintAt(QPainter& painter, const QRect& exposed, double zoom, bool useCells,
                              bool keepText) {
    painter.fillRect(exposed, Qt::white);
    if (!model_.Pic.Visible) return;
    const double u = zoom / kT;                                          // pixels per twip
    auto px = [u](double twips) { return std::floor(twips * u) + 0.5; }; // crisp one-pixel lines
    auto box = [u](double left, double top, double width, double height) {
        return QRectF(left * u, top * u, width * u, height * u);
    };
    QFont font = font_;
    if (zoom != 1.0) font.setPointSizeF(font_.pointSizeF() * zoom);
    painter.setFont(font);
    const QFontMetricsF metrics(font);
    const double ascent = metrics.ascent();
    // Lines of a caption stand where the model measured them, at the zoom.
    const double lineHeight = std::ceil(QFontMetricsF(font_).height()) * zoom;
    // Text a few pixels high cannot be read; leaving it out keeps a far zoomed-out view light.
    const bool captions = metrics.height() >= 4;
    const QRectF area(exposed);
    // Cut well outside the area, so a cut end draws nothing inside it.
    const QRectF reach = area.adjusted(-kSpill, -kSpill, kSpill, kSpill);

    const std::vector<Item>& items = order();
    std::vector<uint32_t> positions;
    bool culled = false;
    if (useCells && items.size() >= kCellsFrom) {
        // The cells pay when a drawing is painted in parts more than once, as scrolling does; a
        // drawing that changes at every paint (a drag, the animation) is simply gone through.
        if (cells_.Revision != model_.Revision() && paintedRevision_ == model_.Revision()) buildCells();
        paintedRevision_ = model_.Revision();
        culled = itemsIn(QRectF(reach.topLeft() / u, reach.bottomRight() / u), positions);
    }
    auto forEach = [&](auto&& paint) {
        if (culled) {
            for (uint32_t p : positions)
                paint(items[p]);
        } else {
            for (const Item& item : items)
                paint(item);
        }
    };

    // Painter state changes cost more than most items: set them only when they change.
    QPen current(Qt::black);
    current.setCosmetic(true);
    current.setWidth(1);
    painter.setPen(current);
    auto pen = [&](const QColor& colour, int width = 1) {
        if (current.color() == colour && current.width() == width) return;
        current.setColor(colour);
        current.setWidth(width);
        painter.setPen(current);
    };
    bool smooth = false;
    painter.setRenderHint(QPainter::Antialiasing, false);
    auto antialias = [&](bool on) {
        if (smooth == on) return;
        smooth = on;
        painter.setRenderHint(QPainter::Antialiasing, on);
    };

    // Lines first, below every caption; marked (coloured) lines after the black ones and wider.
    // Lines in a row of one colour go to the rasteriser in one call: its setup per call costs more
    // than a short line. Smoothing costs the rasteriser most of a paint: a crowded drawing scrolls
    // with plain lines.
    const bool smoothLines = lineCount_ <= kSmoothLinesUpTo;
    QVector<QLineF> lines;
    bool linesSmooth = false;
    QColor linesColour;
    int linesWidth = 1;
    auto flush = [&] {
        if (lines.isEmpty()) return;
        antialias(linesSmooth);
        pen(linesColour, linesWidth);
        painter.drawLines(lines);
        lines.clear();
    };
    auto addLine = [&](const LineElement& e, int width) {
        QPointF a(px(e.X1), px(e.Y1)), b(px(e.X2), px(e.Y2));
        if (!ClipSegment(a, b, reach)) return;
        // Straight lines sit on pixel centres and need no smoothing.
        const bool smoothLine = smoothLines && a.x() != b.x() && a.y() != b.y();
        const QColor colour = FromBgr(e.BorderColor);
        if (!lines.isEmpty() && (smoothLine != linesSmooth || colour != linesColour || width != linesWidth))
            flush();
        linesSmooth = smoothLine;
        linesColour = colour;
        linesWidth = width;
        lines.append(QLineF(a, b));
    };
    auto lineOf = [this](const Item& item) -> const LineElement* {
        switch (item.Kind) {
        case ElementKind::Edge:
            return model_.Edge.At(item.Index);
        case ElementKind::Arrow1:
            return model_.Arrow1.At(item.Index);
        case ElementKind::Arrow2:
            return model_.Arrow2.At(item.Index);
        default:
            return nullptr;
        }
    };
    bool marked = false;
    forEach([&](const Item& item) {
        if (const LineElement* e = lineOf(item)) {
            if (e->BorderColor == 0)
                addLine(*e, 1);
            else
                marked = true;
        }
    });
    flush();
    if (marked) {
        forEach([&](const Item& item) {
            if (const LineElement* e = lineOf(item); e && e->BorderColor != 0) addLine(*e, kMarkedWidth);
        });
        flush();
    }

    // Icons and captions in the stacking order, above the lines.
    forEach([&](const Item& item) {
        switch (item.Kind) {
        case ElementKind::Node:
        case ElementKind::AnimationIcon: {
            const ImageElement* found = item.Kind == ElementKind::Node ? model_.Node.At(item.Index)
                                                                       : model_.AnimationIcon.At(item.Index);
            if (!found) break;
            const ImageElement& e = *found;
            const QRectF place = box(e.Left, e.Top, e.Width, e.Height);
            if (!place.intersects(area)) break;
            antialias(false);
            QPixmap shown = images_ ? images_(e.Picture) : QPixmap();
            if (!shown.isNull() && zoom != 1.0) {
                const QSize size(std::max(1, static_cast<int>(std::lround(shown.width() * zoom))),
                                 std::max(1, static_cast<int>(std::lround(shown.height() * zoom))));
                shown = zoom == zoom_ ? picture(shown, size)
                                      : shown.scaled(size, Qt::KeepAspectRatio, Qt::SmoothTransformation);
            }
            if (!shown.isNull())
                painter.drawPixmap(place.topLeft(), shown);
            else if (e.Picture.List != ImageList::None) {
                pen(QColor(Qt::gray));
                painter.setBrush(QColor(235, 235, 235));
                painter.drawRect(place.adjusted(2 * zoom, 2 * zoom, -3 * zoom, -3 * zoom));
            }
            if (e.BorderStyle == 1) {
                pen(QColor(Qt::black));
                painter.setBrush(Qt::NoBrush);
                painter.drawRect(
                    QRectF(QPointF(std::floor(place.left()), std::floor(place.top())),
                           QSizeF(std::round(place.width()) - 1, std::round(place.height()) - 1)));
            }
            break;
        }
        case ElementKind::NodeCaption:
        case ElementKind::EdgeCaption: {
            if (!captions) break;
            const LabelElement* found = item.Kind == ElementKind::NodeCaption
                                            ? model_.NodeCaption.At(item.Index)
                                            : model_.EdgeCaption.At(item.Index);
            if (!found || found->Caption.isEmpty()) break;
            const LabelElement& e = *found;
            const QRectF place = box(e.Left, e.Top, e.Width, e.Height);
            if (!place.intersects(reach) && !(place.isEmpty() && reach.contains(place.topLeft()))) break;
            // A light ground under the text: lines that pass behind a caption do not cross its letters.
            painter.fillRect(place.adjusted(-1, 0, 1, 0), kHalo);
            pen(QColor(Qt::black));
            // Line by line from the top-left corner. On screen each line's glyphs are laid out once
            // and kept: names repeat all over a graph, and shaping them costs most of a paint.
            QPointF baseline(place.left(), place.top() + ascent);
            for (QStringView text : QStringView(e.Caption).tokenize(u"\r\n")) {
                if (keepText)
                    painter.drawStaticText(QPointF(baseline.x(), baseline.y() - ascent), laidOut(text, font));
                else
                    painter.drawText(baseline, text.toString());
                baseline.ry() += lineHeight;
            }
            break;
        }
        default:
            break;
        }
    });
}
