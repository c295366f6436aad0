// Painting the element model: lines below captions and arrow heads above them, marked lines wide over
// black ones, captions on a light ground, and on screen the pictures and caption glyphs that repeat kept.
#include "app/ElementPainter.h"
#include "ElementRendererParts.h"

#include <QFontMetricsF>
#include <QPainter>
#include <algorithm>
#include <cmath>
#include <vector>

namespace {
using renderer_parts::kT;
// Drawings with more visible lines than this draw them without smoothing.
constexpr std::size_t kSmoothLinesUpTo = 6000;
// Marked lines are this many pixels wide; an odd width keeps straight ones crisp on pixel centres.
constexpr int kMarkedWidth = 3;
// Painting reaches this many pixels beyond an element's box: wide lines, halos, rounded text.
constexpr double kSpill = 8.0;
// The light background under captions: lines behind them stay faintly visible.
const QColor kHalo(255, 255, 255, 225);

QColor FromBgr(uint32_t c) {
    return QColor(static_cast<int>(c & 0xFF), static_cast<int>((c >> 8) & 0xFF),
                  static_cast<int>((c >> 16) & 0xFF));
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

ElementPainter::ElementPainter(const ElementModel& model, ElementOrder& order, const QFont& font)
    : model_(model), order_(order), font_(font) {}

void ElementPainter::SetImageSource(ImageSource source) {
    images_ = std::move(source);
    scaled_.clear();
}

QPixmap ElementPainter::picture(const QPixmap& source, QSize size, double zoom) {
    if (source.isNull() || source.size() == size || size.isEmpty()) return source;
    if (scaledZoom_ != zoom) {
        scaled_.clear();
        scaledZoom_ = zoom;
    }
    const quint64 key = source.cacheKey();
    if (auto it = scaled_.constFind(key); it != scaled_.cend() && it->size() == size) return *it;
    if (scaled_.size() > 512) scaled_.clear();
    QPixmap scaled = source.scaled(size, Qt::KeepAspectRatio, Qt::SmoothTransformation);
    scaled_.insert(key, scaled);
    return scaled;
}

const QStaticText& ElementPainter::laidOut(QStringView text, const QFont& font) {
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

void ElementPainter::Paint(QPainter& painter, const QRect& exposed, double zoom, bool onScreen) {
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

    using Item = ElementOrder::Item;
    const std::vector<Item>& items = order_.Items();
    std::vector<uint32_t> positions;
    const bool culled = onScreen && culling_ &&
                        order_.ItemsToPaint(QRectF(reach.topLeft() / u, reach.bottomRight() / u), positions);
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
    const bool smoothLines = order_.LineCount() <= kSmoothLinesUpTo;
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
    // The reach in twips, a pixel wider: a line wholly outside it is left before any rounding.
    const QRectF reachTwips(QPointF(reach.left() / u - 1 / u, reach.top() / u - 1 / u),
                            QPointF(reach.right() / u + 1 / u, reach.bottom() / u + 1 / u));
    auto addLine = [&](const LineElement& e, int width) {
        if (std::max(e.X1, e.X2) < reachTwips.left() || std::min(e.X1, e.X2) > reachTwips.right() ||
            std::max(e.Y1, e.Y2) < reachTwips.top() || std::min(e.Y1, e.Y2) > reachTwips.bottom())
            return;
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
    // Edges go below the captions, their arrow heads above them: a caption's ground never hides which
    // way a hand-over runs. The heads are kept in their order as the lines go by.
    std::vector<const LineElement*> heads;
    bool marked = false;
    forEach([&](const Item& item) {
        const LineElement* e = lineOf(item);
        if (!e) return;
        if (item.Kind != ElementKind::Edge)
            heads.push_back(e);
        else if (e->BorderColor == 0)
            addLine(*e, 1);
        else
            marked = true;
    });
    flush();
    if (marked) {
        forEach([&](const Item& item) {
            if (item.Kind != ElementKind::Edge) return;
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
                shown = onScreen ? picture(shown, size, zoom)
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
                if (onScreen)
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
    for (const bool wide : {false, true}) {
        for (const LineElement* e : heads)
            if ((e->BorderColor != 0) == wide) addLine(*e, wide ? kMarkedWidth : 1);
        flush();
    }
}
