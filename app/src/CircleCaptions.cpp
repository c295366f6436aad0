// Node captions of a circle, outward and clear of one another.
#include "app/CircleCaptions.h"

#include <QPointF>
#include <algorithm>
#include <cmath>
#include <limits>
#include <unordered_map>
#include <vector>

namespace {
// Room between an icon and its caption, as the engine leaves below an icon.
constexpr double kGap = 60;
// The drawing's margin at its top and left, as the layouts leave it.
constexpr double kMargin = 100;
// A caption that finds its place taken tries this many places further out.
constexpr int kTries = 16;
// ... and at each, this many places to either side along the circle.
constexpr int kAside = 2;
// A distance no place reaches.
constexpr double kNever = std::numeric_limits<double>::max();

// How far apart two boxes are: 0 when they touch or overlap.
double Apart(const QRectF& a, const QRectF& b) {
    const double dx = std::max({0.0, a.left() - b.right(), b.left() - a.right()});
    const double dy = std::max({0.0, a.top() - b.bottom(), b.top() - a.bottom()});
    return std::hypot(dx, dy);
}

// Nodes here were checked as shown; a missing one has no middle to speak of.
QPointF Middle(const ImageElement* node) {
    return node ? QPointF(node->Left + node->Width / 2, node->Top + node->Height / 2) : QPointF();
}

bool Shown(const ImageElement* node) {
    return node && node->Visible;
}

/// Boxes in cells of a grid, so that a caption is checked against its neighbours only: a circle of
/// thousands of nodes stays quick.
class Boxes {
  public:
    explicit Boxes(double cell) : cell_(cell) {}
    /// `owner` tells whose box it is (a node), for `Hits` to pass over.
    void Add(const QRectF& box, int32_t owner = 0) {
        const auto at = static_cast<uint32_t>(boxes_.size());
        boxes_.push_back(box);
        owners_.push_back(owner);
        forCells(box, [&](int64_t key) { cells_[key].push_back(at); });
    }
    /// Whether `box` meets a box of another owner than `skip` (0 passes over none).
    bool Hits(const QRectF& box, int32_t skip = 0) const {
        bool hit = false;
        forCells(box, [&](int64_t key) {
            if (hit) return;
            if (auto it = cells_.find(key); it != cells_.end())
                for (uint32_t b : it->second)
                    if ((skip == 0 || owners_[b] != skip) && boxes_[b].intersects(box)) {
                        hit = true;
                        return;
                    }
        });
        return hit;
    }

  private:
    template <typename F> void forCells(const QRectF& box, F&& f) const {
        const auto x0 = static_cast<int64_t>(std::floor(box.left() / cell_));
        const auto x1 = static_cast<int64_t>(std::floor(box.right() / cell_));
        const auto y0 = static_cast<int64_t>(std::floor(box.top() / cell_));
        const auto y1 = static_cast<int64_t>(std::floor(box.bottom() / cell_));
        // A box far beyond the drawing would walk through more cells than there are boxes.
        if ((x1 - x0 + 1) * (y1 - y0 + 1) > 4096) {
            for (const auto& [key, list] : cells_)
                f(key);
            return;
        }
        for (int64_t y = y0; y <= y1; ++y)
            for (int64_t x = x0; x <= x1; ++x)
                f(y * 1000003 + x);
    }
    double cell_;
    std::vector<QRectF> boxes_;
    std::vector<int32_t> owners_;
    std::unordered_map<int64_t, std::vector<uint32_t>> cells_;
};

/// The middle of the circle through three points; none when they lie on a line.
bool Circumcentre(QPointF a, QPointF b, QPointF c, QPointF& centre) {
    const double d = 2 * (a.x() * (b.y() - c.y()) + b.x() * (c.y() - a.y()) + c.x() * (a.y() - b.y()));
    if (std::abs(d) < 1e-6) return false;
    const double a2 = a.x() * a.x() + a.y() * a.y();
    const double b2 = b.x() * b.x() + b.y() * b.y();
    const double c2 = c.x() * c.x() + c.y() * c.y();
    centre = QPointF((a2 * (b.y() - c.y()) + b2 * (c.y() - a.y()) + c2 * (a.y() - b.y())) / d,
                     (a2 * (c.x() - b.x()) + b2 * (a.x() - c.x()) + c2 * (b.x() - a.x())) / d);
    return true;
}

template <typename E> void MoveImages(ElementArray<E>& elements, double dx, double dy) {
    for (int32_t i = 1; i < elements.Bound(); ++i)
        if (E* e = elements.At(i)) {
            e->Left += dx;
            e->Top += dy;
        }
}

void MoveLines(ElementArray<LineElement>& lines, double dx, double dy) {
    for (int32_t i = 1; i < lines.Bound(); ++i)
        if (LineElement* e = lines.At(i)) {
            e->X1 = static_cast<float>(e->X1 + dx);
            e->X2 = static_cast<float>(e->X2 + dx);
            e->Y1 = static_cast<float>(e->Y1 + dy);
            e->Y2 = static_cast<float>(e->Y2 + dy);
        }
}
} // namespace

QRectF NodeIconBox(const ElementModel& model, int32_t node) {
    const ImageElement* e = model.Node.At(node);
    return Shown(e) ? QRectF(e->Left, e->Top, e->Width, e->Height) : QRectF();
}

QRectF NodeCaptionBox(const ElementModel& model, int32_t node) {
    const LabelElement* e = model.NodeCaption.At(node);
    return e && e->Visible && !e->Caption.isEmpty() && Shown(model.Node.At(node))
               ? QRectF(e->Left, e->Top, e->Width, e->Height)
               : QRectF();
}

namespace {
// The nodes of the circle (the centre node left out) and the widest of their icons and captions.
std::vector<int32_t> RingNodes(const ElementModel& model, int32_t centreNode, double& widest) {
    std::vector<int32_t> ring;
    widest = 0;
    for (int32_t n = 1; n < model.Node.Bound(); ++n) {
        const ImageElement* node = model.Node.At(n);
        if (!node || !node->Visible) continue;
        widest = std::max({widest, NodeCaptionBox(model, n).width(), node->Width});
        if (n != centreNode) ring.push_back(n);
    }
    return ring;
}

QPointF CircleMiddle(const ElementModel& model, int32_t centreNode, const std::vector<int32_t>& ring) {
    if (const ImageElement* centre = model.Node.At(centreNode); Shown(centre)) return Middle(centre);
    // The nodes of a circle drawn in part (hiding) lie on an arc of the whole: three of them, far
    // apart, give its middle.
    const size_t n = ring.size();
    const QPointF a = Middle(model.Node.At(ring[0]));
    const QPointF b = Middle(model.Node.At(ring[n / 3]));
    const QPointF c = Middle(model.Node.At(ring[2 * n / 3]));
    QPointF middle;
    if (n < 3 || !Circumcentre(a, b, c, middle)) {
        QRectF all;
        for (int32_t r : ring)
            all |= NodeIconBox(model, r);
        middle = all.center();
    }
    return middle;
}

// Where a ring node's caption may stand: outward from the circle's middle, clear of what is taken.
struct Outward {
    QPointF At;    ///< the icon's middle
    QPointF Out;   ///< away from the circle's middle, of length 1
    QPointF Along; ///< along the circle
    double First;  ///< the least distance out at which the caption clears its own icon
    double Step;   ///< between tries further out
    double Aside;  ///< between tries to either side

    Outward(const ImageElement& node, const QRectF& caption, QPointF middle) : At(Middle(&node)) {
        Out = At - middle;
        const double length = std::hypot(Out.x(), Out.y());
        Out = length > 1e-6 ? Out / length : QPointF(0, 1);
        Along = QPointF(-Out.y(), Out.x());
        const double byX = std::abs(Out.x()) > 1e-9
                               ? ((caption.width() + node.Width) / 2 + kGap) / std::abs(Out.x())
                               : kNever;
        const double byY = std::abs(Out.y()) > 1e-9
                               ? ((caption.height() + node.Height) / 2 + kGap) / std::abs(Out.y())
                               : kNever;
        First = std::min(byX, byY);
        Step = std::max(caption.height(), 1.0) / 2;
        Aside = std::max(caption.width(), 1.0) / 4;
    }
    /// A box of `size` centred `k` steps out and `side` places along.
    QRectF Place(QSizeF size, int k, int side) const {
        QRectF box(QPointF(0, 0), size);
        box.moveCenter(At + Out * (First + k * Step) + Along * (side * Aside));
        return box;
    }
    /// A box of `size` centred `k` steps straight out.
    QRectF Place(QSizeF size, int k) const {
        QRectF box(QPointF(0, 0), size);
        box.moveCenter(At + Out * (First + k * Step));
        return box;
    }
};

// Of the free places, the one nearest its own icon and nearer to it than to any other icon, so
// that a caption crowded out of its place moves beside its icon rather than far out; on a ring too
// crowded for that, the free place nearest its icon; the first place when none is free.
QRectF FreePlace(const Outward& way, QSizeF size, const QRectF& icon, int32_t node, const Boxes& taken,
                 const Boxes& icons) {
    QRectF placed;
    double best = kNever;
    bool bestBeside = false;
    int found = kTries;
    for (int k = 0; k <= kTries; ++k) {
        for (int j = 0; j <= 2 * kAside; ++j) {
            const int side = (j + 1) / 2 * (j % 2 ? 1 : -1);
            const QRectF box = way.Place(size, k, side);
            if (k == 0 && j == 0) placed = box;
            const double gap = Apart(box, icon);
            if ((bestBeside && gap >= best) || taken.Hits(box) || box.intersects(icon)) continue;
            const bool beside = !icons.Hits(box.adjusted(-gap, -gap, gap, gap), node);
            if (!beside && (bestBeside || gap >= best)) continue;
            best = gap;
            bestBeside = beside;
            placed = box;
            found = std::min(found, k);
        }
        // Further out, every place lies farther from the icon than the one found.
        if (bestBeside && best <= Apart(way.Place(size, k + 1), icon)) break;
        // A crowded ring looks one step beyond its first free place, not to the last try: a circle
        // of thousands of nodes stays quick.
        if (k > found) break;
    }
    return placed;
}

// Moves every element by `dx`, `dy` and grows the drawing area by as much.
void MoveDrawing(ElementModel& model, double dx, double dy) {
    MoveImages(model.Node, dx, dy);
    MoveImages(model.NodeCaption, dx, dy);
    MoveImages(model.EdgeCaption, dx, dy);
    MoveImages(model.AnimationIcon, dx, dy);
    MoveLines(model.Edge, dx, dy);
    MoveLines(model.Arrow1, dx, dy);
    MoveLines(model.Arrow2, dx, dy);
    model.Pic.Width += dx;
    model.Pic.Height += dy;
}

// Captions beyond the margin take the whole drawing with them; the area grows to hold them all.
void KeepWithinMargin(ElementModel& model) {
    double left = kMargin, top = kMargin, right = 0, bottom = 0;
    for (int32_t n = 1; n < model.Node.Bound(); ++n) {
        for (const QRectF& box : {NodeIconBox(model, n), NodeCaptionBox(model, n)}) {
            if (box.isEmpty()) continue;
            left = std::min(left, box.left());
            top = std::min(top, box.top());
            right = std::max(right, box.right());
            bottom = std::max(bottom, box.bottom());
        }
    }
    const double dx = std::ceil(kMargin - left);
    const double dy = std::ceil(kMargin - top);
    if (dx > 0 || dy > 0) MoveDrawing(model, dx, dy);
    model.Pic.Width = std::max(model.Pic.Width, std::ceil(right + dx));
    model.Pic.Height = std::max(model.Pic.Height, std::ceil(bottom + dy));
}
} // namespace

void SpreadCircleCaptions(ElementModel& model, int32_t centreNode) {
    double widest = 0;
    const std::vector<int32_t> ring = RingNodes(model, centreNode, widest);
    if (ring.empty()) return;
    const QPointF middle = CircleMiddle(model, centreNode, ring);

    // Every icon and the centre's caption are taken before the ring's captions find their places.
    Boxes taken(std::max(widest, 1.0) * 2);
    Boxes icons(std::max(widest, 1.0) * 2);
    for (int32_t n = 1; n < model.Node.Bound(); ++n)
        if (Shown(model.Node.At(n))) {
            taken.Add(NodeIconBox(model, n));
            icons.Add(NodeIconBox(model, n), n);
        }
    if (const QRectF box = NodeCaptionBox(model, centreNode); !box.isEmpty()) taken.Add(box);

    for (int32_t n : ring) {
        LabelElement* label = model.NodeCaption.At(n);
        const QRectF caption = NodeCaptionBox(model, n);
        const ImageElement* node = model.Node.At(n);
        if (!label || !node || caption.isEmpty()) continue;
        const QRectF placed = FreePlace(Outward(*node, caption, middle), caption.size(),
                                        NodeIconBox(model, n), n, taken, icons);
        label->Left = placed.left();
        label->Top = placed.top();
        taken.Add(placed);
    }
    KeepWithinMargin(model);
}
