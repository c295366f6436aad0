#include "app/ElementRenderer.h"
#include "ElementRendererParts.h"

#include <QCursor>
#include <QFontMetricsF>
#include <QPaintEvent>
#include <QPainter>
#include <algorithm>
#include <cmath>
#include <memory>
#include <mutex>
#include <optional>
#include <unordered_map>

namespace {
using renderer_parts::kT;
// A line counts as hit within this many pixels.
constexpr double kLineReach = 3.0;
// Pixels left free at each side of a drawing fitted to its window.
constexpr int kFitRoom = 8;
} // namespace

ElementRenderer::ElementRenderer(ElementModel& model, QWidget* parent)
    : QWidget(parent), model_(model), order_(model), painter_(model, order_, CaptionFont()), input_(*this) {
    setFont(CaptionFont());
    setAttribute(Qt::WA_OpaquePaintEvent);
    model_.OnChange = [this] { modelChanged(); };
    resize(sizeHint());
}

ElementRenderer::~ElementRenderer() {
    model_.OnChange = nullptr;
}

void ElementRenderer::SetImageSource(ImageSource source) {
    painter_.SetImageSource(std::move(source));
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
        // Looked up by the line itself: a caption's lines are not copied to be found.
        struct ViewHash {
            using is_transparent = void;
            size_t operator()(QStringView text) const noexcept { return qHash(text); }
        };
        struct ViewEqual {
            using is_transparent = void;
            bool operator()(QStringView a, QStringView b) const noexcept { return a == b; }
        };
        std::unordered_map<QString, double, ViewHash, ViewEqual> known;
        double Width(QStringView line) {
            if (line.isEmpty()) return 0;
            if (auto it = known.find(line); it != known.end()) return it->second;
            // A bounded memory: names of a huge workflow do not pile up for ever.
            if (known.size() >= 200000) known.clear();
            const QString key = line.toString();
            const double w = metrics.horizontalAdvance(key);
            known.emplace(key, w);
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
    return zoom_.Pixels(QSizeF(model_.Pic.Width, model_.Pic.Height));
}

void ElementRenderer::modelChanged() {
    // The engine reports each element it writes, hundreds of thousands for one large drawing. The
    // size follows the picture's and is worked out again only when that or the widget's size
    // changed; one repaint is asked for until it has come.
    const QSizeF twips(model_.Pic.Width, model_.Pic.Height);
    if (twips != sizedTwips_ || size() != sizedPixels_) {
        const QSize wanted = sizeHint();
        if (wanted != size()) {
            resize(wanted);
            updateGeometry();
        }
        sizedTwips_ = twips;
        sizedPixels_ = size();
    }
    if (!repaintAsked_) {
        repaintAsked_ = true;
        update();
    }
}

void ElementRenderer::paintEvent(QPaintEvent* event) {
    repaintAsked_ = false;
    QPainter painter(this);
    Paint(painter, event->rect());
}

void ElementRenderer::Paint(QPainter& painter, const QRect& exposed) {
    painter_.Paint(painter, exposed, zoom_.Zoom(), true);
}

// ---------------------------------------------------------------------------------------------------
// Hit tests and zoom
// ---------------------------------------------------------------------------------------------------

ElementHit ElementRenderer::ElementAt(QPoint pixel) const {
    if (!model_.Pic.Visible) return {};
    const double u = zoom_.Scale();
    return order_.At(QPointF((pixel.x() + 0.5) / u, (pixel.y() + 0.5) / u), kLineReach / u);
}

QSizeF ElementRenderer::ShownTwips() const {
    return zoom_.Shown(QSizeF(model_.Pic.Width, model_.Pic.Height));
}

QPointF ElementRenderer::zoomAnchor() const {
    const QRect visible = visibleRegion().boundingRect();
    const QPoint pointer = mapFromGlobal(QCursor::pos());
    if (visible.contains(pointer)) return pointer;
    if (!visible.isEmpty()) return QRectF(visible).center();
    return QRectF(rect()).center();
}

void ElementRenderer::SetZoom(double zoom) {
    SetZoom(zoom, zoomAnchor());
}

void ElementRenderer::ZoomToFit(QSize available) {
    // In its window a little room stays free at every side: the outermost captions do not touch
    // the window's edge.
    if (available.isEmpty() && parentWidget())
        available = parentWidget()->size() - QSize(2 * kFitRoom, 2 * kFitRoom);
    const std::optional<double> fit =
        ZoomGeometry::Fit(available, QSizeF(model_.Pic.Width, model_.Pic.Height));
    if (!fit) return;
    SetZoom(*fit, QPointF(0, 0));
    // The whole drawing shows; a view puts it in its middle.
    if (OnZoomed)
        OnZoomed(QPoint(0, 0));
    else
        move(0, 0);
}

void ElementRenderer::SetZoom(double zoom, QPointF anchor) {
    if (!std::isfinite(zoom)) return;
    const QPointF twips = zoom_.ToTwips(anchor);
    const QPointF inParent = QPointF(pos()) + anchor;
    if (zoom_.SetZoom(zoom)) {
        resize(sizeHint());
        updateGeometry();
        update();
    }
    const QPointF corner = inParent - zoom_.ToPixels(twips);
    QPoint topLeft(static_cast<int>(std::lround(corner.x())), static_cast<int>(std::lround(corner.y())));
    if (OnZoomed) {
        OnZoomed(topLeft);
        return;
    }
    // Alone in a parent: no gap left or above, and none right or below while the drawing is larger.
    if (const QWidget* parent = parentWidget()) {
        topLeft.setX(std::clamp(topLeft.x(), std::min(0, parent->width() - width()), 0));
        topLeft.setY(std::clamp(topLeft.y(), std::min(0, parent->height() - height()), 0));
    }
    move(topLeft);
}

void ElementRenderer::wheelEvent(QWheelEvent* event) {
    input_.Wheel(event);
}

void ElementRenderer::InstallZoomKeys(QWidget* scope) {
    input_.Install(scope);
}
