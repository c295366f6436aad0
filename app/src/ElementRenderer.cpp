#include "app/ElementRenderer.h"

#include <QFontMetricsF>
#include <QPaintEvent>
#include <QPainter>
#include <QStringList>
#include <algorithm>
#include <cmath>

namespace {
constexpr double kT = ElementRenderer::TwipsPerPixel;
// Drawings with more visible lines than this draw them without smoothing.
constexpr std::size_t kSmoothLinesUpTo = 6000;
// A line counts as hit within this many pixels.
constexpr double kLineReach = 3.0;

QColor FromBgr(uint32_t c) {
    return QColor(static_cast<int>(c & 0xFF), static_cast<int>((c >> 8) & 0xFF),
                  static_cast<int>((c >> 16) & 0xFF));
}

// Pixel centres keep one-pixel lines crisp where they run straight.
double Px(double twips) {
    return std::floor(twips / kT) + 0.5;
}

QRectF Box(double left, double top, double width, double height) {
    return {left / kT, top / kT, width / kT, height / kT};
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

double DistanceToSegment(QPointF p, const LineElement& l) {
    QPointF a(l.X1, l.Y1), b(l.X2, l.Y2);
    QPointF ab = b - a;
    double len2 = QPointF::dotProduct(ab, ab);
    double t = len2 > 0 ? std::clamp(QPointF::dotProduct(p - a, ab) / len2, 0.0, 1.0) : 0.0;
    QPointF d = p - (a + t * ab);
    return std::hypot(d.x(), d.y());
}
} // namespace

ElementRenderer::ElementRenderer(ElementModel& model, QWidget* parent)
    : QWidget(parent), model_(model), font_(CaptionFont()) {
    setFont(font_);
    setAttribute(Qt::WA_OpaquePaintEvent);
    model_.OnChange = [this] { modelChanged(); };
    resize(sizeHint());
}

ElementRenderer::~ElementRenderer() {
    model_.OnChange = nullptr;
}

QFont ElementRenderer::CaptionFont() {
    QFont font;
    font.setPointSizeF(8);
    return font;
}

TextMeasure ElementRenderer::MeasureWith(const QFont& font) {
    return [metrics = QFontMetricsF(font)](const QString& text) -> TextSize {
        if (text.isEmpty()) return {};
        QStringList lines = text.split(QStringLiteral("\r\n"));
        double width = 0;
        for (const QString& line : lines)
            width = std::max(width, metrics.horizontalAdvance(line));
        return {std::ceil(width) * kT, std::ceil(metrics.height()) * static_cast<double>(lines.size()) * kT};
    };
}

QSize ElementRenderer::sizeHint() const {
    return {static_cast<int>(std::ceil(model_.Pic.Width / kT)),
            static_cast<int>(std::ceil(model_.Pic.Height / kT))};
}

void ElementRenderer::modelChanged() {
    QSize size = sizeHint();
    if (size != this->size()) {
        resize(size);
        updateGeometry();
    }
    update();
}

const std::vector<ElementRenderer::Item>& ElementRenderer::order() const {
    if (orderRevision_ == model_.Revision()) return order_;
    order_.clear();
    auto collect = [this](const auto& array, ElementKind kind) {
        for (int32_t i = 1; i < array.Bound(); ++i)
            if (const auto* e = array.At(i); e && e->Visible) order_.push_back({e->Z, kind, i});
    };
    collect(model_.Edge, ElementKind::Edge);
    collect(model_.Arrow1, ElementKind::Arrow1);
    collect(model_.Arrow2, ElementKind::Arrow2);
    lineCount_ = order_.size();
    collect(model_.EdgeCaption, ElementKind::EdgeCaption);
    collect(model_.Node, ElementKind::Node);
    collect(model_.NodeCaption, ElementKind::NodeCaption);
    collect(model_.AnimationIcon, ElementKind::AnimationIcon);
    std::stable_sort(order_.begin(), order_.end(), [](const Item& a, const Item& b) { return a.Z < b.Z; });
    orderRevision_ = model_.Revision();
    return order_;
}

void ElementRenderer::paintEvent(QPaintEvent* event) {
    QPainter painter(this);
    Paint(painter, event->rect());
}

void ElementRenderer::Paint(QPainter& painter, const QRect& exposed) {
    painter.fillRect(exposed, Qt::white);
    if (!model_.Pic.Visible) return;
    painter.setFont(font_);
    const QFontMetricsF metrics(font_);
    const double ascent = metrics.ascent();
    const double lineHeight = std::ceil(metrics.height());
    const QRectF area(exposed);
    // Cut well outside the area, so a cut end draws nothing inside it.
    const QRectF reach = area.adjusted(-8, -8, 8, 8);
    // Painter state changes cost more than most items: set them only when they change.
    QPen current(Qt::black);
    current.setCosmetic(true);
    current.setWidth(1);
    painter.setPen(current);
    auto pen = [&](const QColor& colour) {
        if (current.color() == colour) return;
        current.setColor(colour);
        painter.setPen(current);
    };
    bool smooth = false;
    painter.setRenderHint(QPainter::Antialiasing, false);
    auto antialias = [&](bool on) {
        if (smooth == on) return;
        smooth = on;
        painter.setRenderHint(QPainter::Antialiasing, on);
    };
    // Lines in a row of one colour go to the rasteriser in one call: its setup per call costs
    // more than a short line.
    QVector<QLineF> lines;
    // Smoothing costs the rasteriser most of a paint: a crowded drawing scrolls with plain lines.
    const std::vector<Item>& items = order();
    const bool smoothLines = lineCount_ <= kSmoothLinesUpTo;
    bool linesSmooth = false;
    QColor linesColour;
    auto flush = [&] {
        if (lines.isEmpty()) return;
        antialias(linesSmooth);
        pen(linesColour);
        painter.drawLines(lines);
        lines.clear();
    };
    for (const Item& item : items) {
        const bool line = item.Kind == ElementKind::Edge || item.Kind == ElementKind::Arrow1 ||
                          item.Kind == ElementKind::Arrow2;
        if (!line) flush();
        switch (item.Kind) {
        case ElementKind::Node:
        case ElementKind::AnimationIcon: {
            const ImageElement* found = item.Kind == ElementKind::Node ? model_.Node.At(item.Index)
                                                                       : model_.AnimationIcon.At(item.Index);
            if (!found) break;
            const ImageElement& e = *found;
            QRectF box = Box(e.Left, e.Top, e.Width, e.Height);
            if (!box.intersects(area)) break;
            antialias(false);
            QPixmap picture = images_ ? images_(e.Picture) : QPixmap();
            if (!picture.isNull())
                painter.drawPixmap(box.topLeft(), picture);
            else if (e.Picture.List != ImageList::None) {
                pen(QColor(Qt::gray));
                painter.setBrush(QColor(235, 235, 235));
                painter.drawRect(box.adjusted(2, 2, -3, -3));
            }
            if (e.BorderStyle == 1) {
                pen(QColor(Qt::black));
                painter.setBrush(Qt::NoBrush);
                painter.drawRect(QRectF(box.topLeft(), box.size() - QSizeF(1, 1)));
            }
            break;
        }
        case ElementKind::NodeCaption:
        case ElementKind::EdgeCaption: {
            const LabelElement* found = item.Kind == ElementKind::NodeCaption
                                            ? model_.NodeCaption.At(item.Index)
                                            : model_.EdgeCaption.At(item.Index);
            if (!found) break;
            const LabelElement& e = *found;
            QRectF box = Box(e.Left, e.Top, e.Width, e.Height);
            if (!box.intersects(area) && !(box.isEmpty() && area.contains(box.topLeft()))) break;
            pen(QColor(Qt::black));
            // Line by line from the top-left corner: no text layout per paint.
            QPointF baseline(box.left(), box.top() + ascent);
            for (QStringView text : QStringView(e.Caption).tokenize(u"\r\n")) {
                painter.drawText(baseline, text.toString());
                baseline.ry() += lineHeight;
            }
            break;
        }
        case ElementKind::Edge:
        case ElementKind::Arrow1:
        case ElementKind::Arrow2: {
            const ElementArray<LineElement>& array = item.Kind == ElementKind::Edge     ? model_.Edge
                                                     : item.Kind == ElementKind::Arrow1 ? model_.Arrow1
                                                                                        : model_.Arrow2;
            const LineElement* found = array.At(item.Index);
            if (!found) break;
            const LineElement& e = *found;
            QPointF a(Px(e.X1), Px(e.Y1)), b(Px(e.X2), Px(e.Y2));
            if (!ClipSegment(a, b, reach)) break;
            // Straight lines sit on pixel centres and need no smoothing.
            const bool smoothLine = smoothLines && a.x() != b.x() && a.y() != b.y();
            const QColor colour = FromBgr(e.BorderColor);
            if (!lines.isEmpty() && (smoothLine != linesSmooth || colour != linesColour)) flush();
            linesSmooth = smoothLine;
            linesColour = colour;
            lines.append(QLineF(a, b));
            break;
        }
        case ElementKind::None:
            break;
        }
    }
    flush();
}

ElementHit ElementRenderer::ElementAt(QPoint pixel) const {
    if (!model_.Pic.Visible) return {};
    const QPointF p(pixel.x() * kT + kT / 2, pixel.y() * kT + kT / 2);
    const std::vector<Item>& items = order();
    for (auto it = items.rbegin(); it != items.rend(); ++it) {
        bool hit = false;
        switch (it->Kind) {
        case ElementKind::Node:
        case ElementKind::AnimationIcon: {
            const ImageElement* e = it->Kind == ElementKind::Node ? model_.Node.At(it->Index)
                                                                  : model_.AnimationIcon.At(it->Index);
            hit = e && QRectF(e->Left, e->Top, e->Width, e->Height).contains(p);
            break;
        }
        case ElementKind::NodeCaption:
        case ElementKind::EdgeCaption: {
            const LabelElement* e = it->Kind == ElementKind::NodeCaption ? model_.NodeCaption.At(it->Index)
                                                                         : model_.EdgeCaption.At(it->Index);
            hit = e && QRectF(e->Left, e->Top, e->Width, e->Height).contains(p);
            break;
        }
        case ElementKind::Edge:
        case ElementKind::Arrow1:
        case ElementKind::Arrow2: {
            const ElementArray<LineElement>& array = it->Kind == ElementKind::Edge     ? model_.Edge
                                                     : it->Kind == ElementKind::Arrow1 ? model_.Arrow1
                                                                                       : model_.Arrow2;
            const LineElement* e = array.At(it->Index);
            hit = e && DistanceToSegment(p, *e) <= kLineReach * kT;
            break;
        }
        case ElementKind::None:
            break;
        }
        if (hit) return {it->Kind, it->Index};
    }
    return {};
}
