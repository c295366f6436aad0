// The renderer's hit tests and zoom: what lies under a pixel, the zoom steps, the wheel and the keys.
#include "ElementRendererParts.h"

#include <QAction>
#include <QCursor>
#include <QWheelEvent>
#include <algorithm>
#include <cmath>

namespace {
using renderer_parts::IsLine;
using renderer_parts::kT;

// A line counts as hit within this many pixels.
constexpr double kLineReach = 3.0;
// Zoom steps of the keys and the wheel.
constexpr double kZoomSteps[] = {0.05, 0.1,  0.15, 0.2, 0.25, 0.33, 0.5, 0.67, 0.8,
                                 1.0,  1.25, 1.5,  2.0, 3.0,  4.0,  6.0, 8.0};

// The nearest point on the segment is a + t * ab, with t the projection of p clamped to 0..1, so
// beyond an end the end itself counts. For a line from (0, 0) to (100, 0) and p at (130, 40), t is
// 1.3, becomes 1, and the distance is hypot(30, 40) = 50. A line without length keeps t at 0,
// which avoids a division by zero.
double DistanceToSegment(QPointF p, const LineElement& l) {
    QPointF a(l.X1, l.Y1), b(l.X2, l.Y2);
    QPointF ab = b - a;
    double len2 = QPointF::dotProduct(ab, ab);
    double t = len2 > 0 ? std::clamp(QPointF::dotProduct(p - a, ab) / len2, 0.0, 1.0) : 0.0;
    QPointF d = p - (a + t * ab);
    return std::hypot(d.x(), d.y());
}
} // namespace

ElementHit ElementRenderer::ElementAt(QPoint pixel) const {
    if (!model_.Pic.Visible) return {};
    const double u = zoom_ / kT;
    // The half pixel aims at the pixel's centre; dividing by u turns pixels into the model's
    // twips.
    const QPointF p((pixel.x() + 0.5) / u, (pixel.y() + 0.5) / u);
    // The reach stays the same on screen: at zoom 0.5 it spans twice as many twips as at zoom 1.
    const double lineReach = kLineReach / u;
    const std::vector<Item>& items = order();
    auto hits = [&](const Item& item) {
        switch (item.Kind) {
        case ElementKind::Node:
        case ElementKind::AnimationIcon: {
            const ImageElement* e = item.Kind == ElementKind::Node ? model_.Node.At(item.Index)
                                                                   : model_.AnimationIcon.At(item.Index);
            return e && QRectF(e->Left, e->Top, e->Width, e->Height).contains(p);
        }
        case ElementKind::NodeCaption:
        case ElementKind::EdgeCaption: {
            const LabelElement* e = item.Kind == ElementKind::NodeCaption ? model_.NodeCaption.At(item.Index)
                                                                          : model_.EdgeCaption.At(item.Index);
            return e && QRectF(e->Left, e->Top, e->Width, e->Height).contains(p);
        }
        case ElementKind::Edge:
        case ElementKind::Arrow1:
        case ElementKind::Arrow2: {
            const ElementArray<LineElement>& array = item.Kind == ElementKind::Edge     ? model_.Edge
                                                     : item.Kind == ElementKind::Arrow1 ? model_.Arrow1
                                                                                        : model_.Arrow2;
            const LineElement* e = array.At(item.Index);
            return e && DistanceToSegment(p, *e) <= lineReach;
        }
        case ElementKind::None:
            break;
        }
        return false;
    };
    // The stacking order decides, as a person sees it: captions above lines.
    auto topmost = [&](auto&& visit) -> ElementHit {
        // Items come topmost first. The first line hit is only remembered and the search goes on,
        // because a node, icon or caption under the point wins even when it is stacked below that
        // line.
        ElementHit line;
        bool lineFound = false;
        ElementHit other;
        bool otherFound = false;
        visit([&](const Item& item) {
            if (otherFound) return;
            if (IsLine(item.Kind)) {
                if (!lineFound && hits(item)) line = {item.Kind, item.Index}, lineFound = true;
            } else if (hits(item)) {
                other = {item.Kind, item.Index};
                otherFound = true;
            }
        });
        return otherFound ? other : line;
    };
    std::vector<uint32_t> positions;
    // The square goes one twip further than the reach on each side, so the nearest point of a line
    // that is just within reach lies inside it.
    const QRectF around(p - QPointF(lineReach + 1, lineReach + 1), p + QPointF(lineReach + 1, lineReach + 1));
    if (itemsIn(around, positions))
        return topmost([&](auto&& f) {
            // Going backwards visits the topmost first, which holds as long as positions are in
            // ascending stacking order.
            for (auto it = positions.rbegin(); it != positions.rend(); ++it)
                f(items[*it]);
        });
    // Without an answer from itemsIn the whole order is walked, by the same rules.
    return topmost([&](auto&& f) {
        for (auto it = items.rbegin(); it != items.rend(); ++it)
            f(*it);
    });
}

// ---------------------------------------------------------------------------------------------------
// Zoom
// ---------------------------------------------------------------------------------------------------

QPointF ElementRenderer::ToTwips(QPointF pixel) const {
    // Exact inverse of ToPixels at the same zoom; applyZoom uses the pair on either side of a zoom
    // change to find a point again.
    return pixel * (kT / zoom_);
}

QPointF ElementRenderer::ToPixels(QPointF twips) const {
    return twips * (zoom_ / kT);
}

// The size on screen, still told in twips: a picture 3000 wide at zoom 0.5 gives 1500.
QSizeF ElementRenderer::ShownTwips() const {
    return {model_.Pic.Width * zoom_, model_.Pic.Height * zoom_};
}

// A zoom between two steps goes to the neighbour in the wanted direction: 0.9 becomes 1.0 upwards
// and 0.8 downwards. Past the ends of the table the result is MaxZoom or MinZoom, and zero steps
// return the zoom unchanged.
double ElementRenderer::ZoomStep(double zoom, int steps) {
    double z = zoom;
    for (; steps > 0; --steps) {
        // The small factor makes a zoom that rounding left just under a step count as that step;
        // otherwise the key would seem to do nothing.
        const double* next = std::upper_bound(std::begin(kZoomSteps), std::end(kZoomSteps), z * (1 + 1e-6));
        z = next == std::end(kZoomSteps) ? MaxZoom : *next;
    }
    for (; steps < 0; ++steps) {
        // This finds the first step not below z, so the entry before it is the next smaller one.
        const double* below = std::lower_bound(std::begin(kZoomSteps), std::end(kZoomSteps), z * (1 - 1e-6));
        z = below == std::begin(kZoomSteps) ? MinZoom : *(below - 1);
    }
    return z;
}

// In the widget's own pixels: the pointer if it is over the visible part, else the middle of that
// part, else the middle of the widget when nothing of it shows.
QPointF ElementRenderer::zoomAnchor() const {
    const QRect visible = visibleRegion().boundingRect();
    const QPoint pointer = mapFromGlobal(QCursor::pos());
    if (visible.contains(pointer)) return pointer;
    if (!visible.isEmpty()) return QRectF(visible).center();
    return QRectF(rect()).center();
}

void ElementRenderer::SetZoom(double zoom, QPointF anchor) {
    applyZoom(zoom, anchor);
}

void ElementRenderer::SetZoom(double zoom) {
    applyZoom(zoom, zoomAnchor());
}

void ElementRenderer::ZoomIn() {
    SetZoom(ZoomStep(zoom_, 1));
}

void ElementRenderer::ZoomOut() {
    SetZoom(ZoomStep(zoom_, -1));
}

void ElementRenderer::ZoomToFit(QSize available) {
    if (available.isEmpty() && parentWidget()) available = parentWidget()->size();
    // Besides having nothing to fit, a zero width or height would be a divisor below.
    if (available.isEmpty() || model_.Pic.Width <= 0 || model_.Pic.Height <= 0) return;
    // The smaller ratio lets both directions fit: 0.6 across and 0.9 down give 0.6.
    const double fit =
        std::min(available.width() * kT / model_.Pic.Width, available.height() * kT / model_.Pic.Height);
    applyZoom(fit, QPointF(0, 0));
    // The whole drawing shows from its corner.
    if (OnZoomed)
        OnZoomed(QPoint(0, 0));
    else
        move(0, 0);
}

// Keeps the point of the drawing under the anchor where it is in the parent. With the widget at x
// -100 and the anchor at 300, the point sits at 200 in the parent; going from zoom 1 to 2 moves it
// to 600 in the widget, so the new left edge is 200 - 600 = -400.
void ElementRenderer::applyZoom(double zoom, QPointF anchor) {
    // NaN would pass through the clamp and end up in zoom_.
    if (!std::isfinite(zoom)) return;
    zoom = std::clamp(zoom, MinZoom, MaxZoom);
    // Must be taken before zoom_ changes, since ToTwips reads it.
    const QPointF twips = ToTwips(anchor);
    const QPointF inParent = QPointF(pos()) + anchor;
    if (zoom != zoom_) {
        zoom_ = zoom;
        scaled_.clear();
        // The new size has to be set before the limits below read width() and height().
        resize(sizeHint());
        updateGeometry();
        update();
    }
    const QPointF corner = inParent - ToPixels(twips);
    QPoint topLeft(static_cast<int>(std::lround(corner.x())), static_cast<int>(std::lround(corner.y())));
    if (OnZoomed) {
        OnZoomed(topLeft);
        return;
    }
    // Alone in a parent: no gap left or above, and none right or below while the drawing is larger.
    if (const QWidget* parent = parentWidget()) {
        // In a parent 800 wide, a drawing of 1000 may lie from -200 to 0, while one of 600 is held
        // at 0. The std::min also keeps the lower limit from rising above the upper one, which
        // std::clamp requires.
        topLeft.setX(std::clamp(topLeft.x(), std::min(0, parent->width() - width()), 0));
        topLeft.setY(std::clamp(topLeft.y(), std::min(0, parent->height() - height()), 0));
    }
    move(topLeft);
}

void ElementRenderer::wheelEvent(QWheelEvent* event) {
    // An ignored event goes on to the parent, so a plain turn of the wheel can still scroll there.
    if (!event->modifiers().testFlag(Qt::ControlModifier)) {
        event->ignore();
        return;
    }
    event->accept();
    // Touchpads send small turns: they add up to whole steps.
    wheelSteps_ += event->angleDelta().y() / 120.0;
    // The cast cuts towards zero and the rest stays for the next event: three turns of 50 add up
    // to 1.25, which makes one step and leaves 0.25.
    const int steps = static_cast<int>(wheelSteps_);
    if (steps == 0) return;
    wheelSteps_ -= steps;
    SetZoom(ZoomStep(zoom_, steps), event->position());
}

void ElementRenderer::InstallZoomKeys(QWidget* scope) {
    // The actions are shared with the scope, not copied, and the scope does not come to own them.
    if (!scope || scope == this) return;
    for (QAction* action : zoomActions_)
        scope->addAction(action);
}
