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

// One paint of the exposed part: what the paint is set up with, the painter's state as last set,
// and the lines gathered for the rasteriser, carried through its passes.
class ElementPainter::Pass {
  public:
    using Item = ElementOrder::Item;

    Pass(ElementPainter& owner, QPainter& painter, const QRect& exposed, double zoom, bool onScreen);

    /// Lines first, below every caption; marked (coloured) lines after the black ones and wider.
    void Edges();
    /// Icons and captions in the stacking order, above the lines.
    void IconsAndCaptions();
    /// Arrow heads above the captions, black ones first.
    void ArrowHeads();

  private:
    /// Calls `paint` for each item the exposed part needs, in the stacking order.
    template <typename Visit> void forEach(Visit&& paint) {
        if (culled_) {
            for (uint32_t p : positions_)
                paint(items_[p]);
        } else {
            for (const Item& item : items_)
                paint(item);
        }
    }
    // Painter state changes cost more than most items: set them only when they change.
    void pen(const QColor& colour, int width = 1) {
        if (current_.color() == colour && current_.width() == width) return;
        current_.setColor(colour);
        current_.setWidth(width);
        painter_.setPen(current_);
    }
    void antialias(bool on) {
        if (smooth_ == on) return;
        smooth_ = on;
        painter_.setRenderHint(QPainter::Antialiasing, on);
    }
    QRectF box(double left, double top, double width, double height) const {
        return QRectF(left * u_, top * u_, width * u_, height * u_);
    }
    // Crisp one-pixel lines.
    double px(double twips) const { return std::floor(twips * u_) + 0.5; }
    const LineElement* lineOf(const Item& item) const {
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
    }
    void addLine(const LineElement& e, int width);
    void flush();
    void icon(const ImageElement& e);
    void caption(const LabelElement& e);

    ElementPainter& owner_;
    const ElementModel& model_;
    QPainter& painter_;
    const double zoom_;
    const bool onScreen_;
    const double u_; ///< pixels per twip
    QFont font_;
    double ascent_ = 0;
    double lineHeight_ = 0;
    bool captions_ = false;
    QRectF area_;
    QRectF reach_;
    QRectF reachTwips_;
    const std::vector<Item>& items_;
    std::vector<uint32_t> positions_;
    bool culled_ = false;
    QPen current_{Qt::black};
    bool smooth_ = false;
    // Lines in a row of one colour go to the rasteriser in one call: its setup per call costs more
    // than a short line.
    bool smoothLines_ = false;
    QVector<QLineF> lines_;
    bool linesSmooth_ = false;
    QColor linesColour_;
    int linesWidth_ = 1;
    // Arrow heads, kept in their order as the lines go by.
    std::vector<const LineElement*> heads_;
};

ElementPainter::Pass::Pass(ElementPainter& owner, QPainter& painter, const QRect& exposed, double zoom,
                           bool onScreen)
    : owner_(owner), model_(owner.model_), painter_(painter), zoom_(zoom), onScreen_(onScreen), u_(zoom / kT),
      font_(owner.font_), items_(owner.order_.Items()) {
    if (zoom != 1.0) font_.setPointSizeF(owner.font_.pointSizeF() * zoom);
    painter.setFont(font_);
    const QFontMetricsF metrics(font_);
    ascent_ = metrics.ascent();
    // Lines of a caption stand where the model measured them, at the zoom.
    lineHeight_ = std::ceil(QFontMetricsF(owner.font_).height()) * zoom;
    // Text a few pixels high cannot be read; leaving it out keeps a far zoomed-out view light.
    captions_ = metrics.height() >= 4;
    area_ = QRectF(exposed);
    // Cut well outside the area, so a cut end draws nothing inside it.
    reach_ = area_.adjusted(-kSpill, -kSpill, kSpill, kSpill);
    // The reach in twips, a pixel wider: a line wholly outside it is left before any rounding.
    const double u = u_;
    reachTwips_ = QRectF(QPointF(reach_.left() / u - 1 / u, reach_.top() / u - 1 / u),
                         QPointF(reach_.right() / u + 1 / u, reach_.bottom() / u + 1 / u));
    culled_ = onScreen && owner.culling_ &&
              owner.order_.ItemsToPaint(QRectF(reach_.topLeft() / u, reach_.bottomRight() / u), positions_);
    current_.setCosmetic(true);
    current_.setWidth(1);
    painter.setPen(current_);
    painter.setRenderHint(QPainter::Antialiasing, false);
    // Smoothing costs the rasteriser most of a paint: a crowded drawing scrolls with plain lines.
    smoothLines_ = owner.order_.LineCount() <= kSmoothLinesUpTo;
}

void ElementPainter::Pass::flush() {
    if (lines_.isEmpty()) return;
    antialias(linesSmooth_);
    pen(linesColour_, linesWidth_);
    painter_.drawLines(lines_);
    lines_.clear();
}

void ElementPainter::Pass::addLine(const LineElement& e, int width) {
    if (std::max(e.X1, e.X2) < reachTwips_.left() || std::min(e.X1, e.X2) > reachTwips_.right() ||
        std::max(e.Y1, e.Y2) < reachTwips_.top() || std::min(e.Y1, e.Y2) > reachTwips_.bottom())
        return;
    QPointF a(px(e.X1), px(e.Y1)), b(px(e.X2), px(e.Y2));
    if (!ClipSegment(a, b, reach_)) return;
    // Straight lines sit on pixel centres and need no smoothing.
    const bool smoothLine = smoothLines_ && a.x() != b.x() && a.y() != b.y();
    const QColor colour = FromBgr(e.BorderColor);
    if (!lines_.isEmpty() && (smoothLine != linesSmooth_ || colour != linesColour_ || width != linesWidth_))
        flush();
    linesSmooth_ = smoothLine;
    linesColour_ = colour;
    linesWidth_ = width;
    lines_.append(QLineF(a, b));
}

// Edges go below the captions, their arrow heads above them: a caption's ground never hides which
// way a hand-over runs.
void ElementPainter::Pass::Edges() {
    bool marked = false;
    forEach([&](const Item& item) {
        const LineElement* e = lineOf(item);
        if (!e) return;
        if (item.Kind != ElementKind::Edge)
            heads_.push_back(e);
        else if (e->BorderColor == 0)
            addLine(*e, 1);
        else
            marked = true;
    });
    flush();
    if (!marked) return;
    forEach([&](const Item& item) {
        if (item.Kind != ElementKind::Edge) return;
        if (const LineElement* e = lineOf(item); e && e->BorderColor != 0) addLine(*e, kMarkedWidth);
    });
    flush();
}

void ElementPainter::Pass::IconsAndCaptions() {
    forEach([&](const Item& item) {
        switch (item.Kind) {
        case ElementKind::Node:
        case ElementKind::AnimationIcon:
            if (const ImageElement* e = item.Kind == ElementKind::Node ? model_.Node.At(item.Index)
                                                                       : model_.AnimationIcon.At(item.Index))
                icon(*e);
            break;
        case ElementKind::NodeCaption:
        case ElementKind::EdgeCaption:
            if (!captions_) break;
            if (const LabelElement* e = item.Kind == ElementKind::NodeCaption
                                            ? model_.NodeCaption.At(item.Index)
                                            : model_.EdgeCaption.At(item.Index))
                caption(*e);
            break;
        default:
            break;
        }
    });
}

void ElementPainter::Pass::icon(const ImageElement& e) {
    const QRectF place = box(e.Left, e.Top, e.Width, e.Height);
    if (!place.intersects(area_)) return;
    antialias(false);
    QPixmap shown = owner_.images_ ? owner_.images_(e.Picture) : QPixmap();
    if (!shown.isNull() && zoom_ != 1.0) {
        const QSize size(std::max(1, static_cast<int>(std::lround(shown.width() * zoom_))),
                         std::max(1, static_cast<int>(std::lround(shown.height() * zoom_))));
        shown = onScreen_ ? owner_.picture(shown, size, zoom_)
                          : shown.scaled(size, Qt::KeepAspectRatio, Qt::SmoothTransformation);
    }
    if (!shown.isNull())
        painter_.drawPixmap(place.topLeft(), shown);
    else if (e.Picture.List != ImageList::None) {
        pen(QColor(Qt::gray));
        painter_.setBrush(QColor(235, 235, 235));
        painter_.drawRect(place.adjusted(2 * zoom_, 2 * zoom_, -3 * zoom_, -3 * zoom_));
    }
    if (e.BorderStyle == 1) {
        pen(QColor(Qt::black));
        painter_.setBrush(Qt::NoBrush);
        painter_.drawRect(QRectF(QPointF(std::floor(place.left()), std::floor(place.top())),
                                 QSizeF(std::round(place.width()) - 1, std::round(place.height()) - 1)));
    }
}

void ElementPainter::Pass::caption(const LabelElement& e) {
    if (e.Caption.isEmpty()) return;
    const QRectF place = box(e.Left, e.Top, e.Width, e.Height);
    if (!place.intersects(reach_) && !(place.isEmpty() && reach_.contains(place.topLeft()))) return;
    // A light ground under the text: lines that pass behind a caption do not cross its letters.
    painter_.fillRect(place.adjusted(-1, 0, 1, 0), kHalo);
    pen(QColor(Qt::black));
    // Line by line from the top-left corner. On screen each line's glyphs are laid out once and
    // kept: names repeat all over a graph, and shaping them costs most of a paint.
    QPointF baseline(place.left(), place.top() + ascent_);
    for (QStringView text : QStringView(e.Caption).tokenize(u"\r\n")) {
        if (onScreen_)
            painter_.drawStaticText(QPointF(baseline.x(), baseline.y() - ascent_),
                                    owner_.laidOut(text, font_));
        else
            painter_.drawText(baseline, text.toString());
        baseline.ry() += lineHeight_;
    }
}

void ElementPainter::Pass::ArrowHeads() {
    for (const bool wide : {false, true}) {
        for (const LineElement* e : heads_)
            if ((e->BorderColor != 0) == wide) addLine(*e, wide ? kMarkedWidth : 1);
        flush();
    }
}

void ElementPainter::Paint(QPainter& painter, const QRect& exposed, double zoom, bool onScreen) {
    painter.fillRect(exposed, Qt::white);
    if (!model_.Pic.Visible) return;
    Pass pass(*this, painter, exposed, zoom, onScreen);
    pass.Edges();
    pass.IconsAndCaptions();
    pass.ArrowHeads();
}
