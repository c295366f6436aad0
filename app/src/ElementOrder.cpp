// The stacking order of a drawing's visible elements, the cells that say where they lie, and the
// hit test on them.
#include "app/ElementOrder.h"
#include "ElementRendererParts.h"

#include <QTimer>
#include <algorithm>
#include <chrono>
#include <cmath>
#include <optional>

namespace {
using renderer_parts::IsLine;
// Below this many items a paint looks at all of them; above, a part is painted from its cells.
constexpr std::size_t kCellsFrom = 20000;
// Twips on a side of a cell, and at most this many entries before the cells are not worth it.
constexpr double kCellTwips = 4096;
constexpr std::size_t kMaxCellEntries = std::size_t(1) << 25;
// Entries the cells are sized for: 32 MB of them.
constexpr std::size_t kCellEntryBudget = std::size_t(1) << 23;
// The time the cells are built in with a paint, and at a time while the program idles.
constexpr auto kPaintSlice = std::chrono::milliseconds(8);
constexpr auto kIdleSlice = std::chrono::milliseconds(15);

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

double DistanceToSegment(QPointF p, const LineElement& l) {
    QPointF a(l.X1, l.Y1), b(l.X2, l.Y2);
    QPointF ab = b - a;
    double len2 = QPointF::dotProduct(ab, ab);
    double t = len2 > 0 ? std::clamp(QPointF::dotProduct(p - a, ab) / len2, 0.0, 1.0) : 0.0;
    QPointF d = p - (a + t * ab);
    return std::hypot(d.x(), d.y());
}

using Item = ElementOrder::Item;

// The Z of a visible element, nothing for a hidden or missing one.
std::optional<int64_t> ZOf(const ElementModel& model, ElementKind kind, int32_t i) {
    auto visible = [](const auto* e) {
        return e && e->Visible ? std::optional<int64_t>(e->Z) : std::nullopt;
    };
    switch (kind) {
    case ElementKind::Node:
        return visible(model.Node.At(i));
    case ElementKind::NodeCaption:
        return visible(model.NodeCaption.At(i));
    case ElementKind::Edge:
        return visible(model.Edge.At(i));
    case ElementKind::Arrow1:
        return visible(model.Arrow1.At(i));
    case ElementKind::Arrow2:
        return visible(model.Arrow2.At(i));
    case ElementKind::EdgeCaption:
        return visible(model.EdgeCaption.At(i));
    case ElementKind::AnimationIcon:
        return visible(model.AnimationIcon.At(i));
    case ElementKind::None:
        break;
    }
    return std::nullopt;
}

// Back to front: Z, then the kind's rank, then the index.
struct Key {
    int64_t Z;
    int Rank;
    int32_t Index;
    bool operator<(const Key& o) const {
        if (Z != o.Z) return Z < o.Z;
        if (Rank != o.Rank) return Rank < o.Rank;
        return Index < o.Index;
    }
};

inline Key KeyOf(int64_t z, const Item& item) {
    return Key{z, Rank(item.Kind), item.Index};
}

// Marked in the placed flags while an item is new and not yet stacked.
constexpr uint8_t kFresh = 2;

// Items as they come to the merge: the new of one kind, walked in its array or listed, or the kept.
struct Source {
    ElementKind Kind;
    std::vector<Item> Run; ///< listed items; empty for a kind walked in its array
    std::size_t At = 0;    ///< in `Run`
    int32_t Index = 0;     ///< walking: the element at the head
    int32_t Step = 0;      ///< walking: +1 or -1; 0 for a listed run
    int32_t End = 0;       ///< walking: one step past the last element
    // A kind to be listed: its first and last new element, how many, and whether they fall.
    int32_t First = 0, Last = 0;
    std::size_t Count = 0;
    bool Descending = false;

    bool Open() const { return Step == 0 ? At < Run.size() : Index != End; }
    Item Head() const { return Step == 0 ? Run[At] : Item{Index, Kind}; }
};

// Brings a stale stacking order up to date: the items still in order keep their place, the new
// (shown again or moved) are collected per kind and stacked in, by a table of Z or by a merge.
class Restacking {
  public:
    using Placed = std::vector<uint8_t>[8];
    Restacking(const ElementModel& model, std::vector<Item>& order, Placed& placed)
        : model_(model), order_(order), placed_(placed) {}

    void KeepItemsInOrder();
    void CollectNew();
    bool StackByZ();
    void Merge();

  private:
    template <typename Visit> void eachKind(const Visit& visit) const {
        visit(model_.Edge, ElementKind::Edge);
        visit(model_.Arrow1, ElementKind::Arrow1);
        visit(model_.Arrow2, ElementKind::Arrow2);
        visit(model_.EdgeCaption, ElementKind::EdgeCaption);
        visit(model_.Node, ElementKind::Node);
        visit(model_.NodeCaption, ElementKind::NodeCaption);
        visit(model_.AnimationIcon, ElementKind::AnimationIcon);
    }
    template <typename Array> void collect(const Array& array, ElementKind kind);
    void listRun(Source& source) const;
    /// The first new element from `i` on in steps of `step`, or `end`.
    int32_t freshFrom(ElementKind kind, int32_t i, int32_t step, int32_t end) const {
        const std::vector<uint8_t>& placed = placed_[static_cast<int>(kind)];
        while (i != end && placed[static_cast<std::size_t>(i)] != kFresh)
            i += step;
        return i;
    }
    Key keyOf(const Item& item) const { return KeyOf(*ZOf(model_, item.Kind, item.Index), item); }
    void place(const Item& item, uint8_t mark) {
        placed_[static_cast<int>(item.Kind)][static_cast<std::size_t>(item.Index)] = mark;
    }

    const ElementModel& model_;
    std::vector<Item>& order_;
    Placed& placed_;
    std::vector<Source> sources_;
    std::size_t fresh_ = 0;
    int64_t zLow_ = INT64_MAX, zHigh_ = INT64_MIN; ///< of the new items
};

// Items still visible keep their place while they stay in order under their Z now; an item moved in
// the stacking order leaves (one that went back falls behind the item kept before it, one that went
// forward stands before a greater successor) and comes again with the new.
void Restacking::KeepItemsInOrder() {
    std::size_t kept = 0;
    std::optional<Key> lastKept;
    for (std::size_t p = 0; p < order_.size(); ++p) {
        const Item item = order_[p];
        const std::optional<int64_t> z = ZOf(model_, item.Kind, item.Index);
        bool stays = z.has_value();
        if (stays) {
            const Key key = KeyOf(*z, item);
            if (lastKept && key < *lastKept) {
                stays = false;
            } else if (p + 1 < order_.size()) {
                const Item& after = order_[p + 1];
                const std::optional<int64_t> za = ZOf(model_, after.Kind, after.Index);
                stays = !za || !(KeyOf(*za, after) < key);
            }
            if (stays) lastKept = key;
        }
        if (stays)
            order_[kept++] = item;
        else
            place(item, 0);
    }
    order_.resize(kept);
}

// The new, shown again or moved, per kind. The engine gives Z in the order it makes elements, so a
// kind is mostly in order already, front to back or back to front: such a kind is walked in its
// array as it stands. Only a kind that is not gets its items listed, and sorted.
void Restacking::CollectNew() {
    eachKind([this](const auto& array, ElementKind kind) { collect(array, kind); });
}

template <typename Array> void Restacking::collect(const Array& array, ElementKind kind) {
    std::vector<uint8_t>& placed = placed_[static_cast<int>(kind)];
    placed.resize(static_cast<std::size_t>(std::max(array.Bound(), 1)), 0);
    bool ascending = true, descending = true, strictly = true;
    int64_t previous = 0;
    std::size_t count = 0;
    int32_t first = 0, last = 0;
    // The range of Z in locals: the flags written in the loop could stand for anything in memory.
    int64_t zLow = zLow_, zHigh = zHigh_;
    for (int32_t i = 1; i < array.Bound(); ++i) {
        const auto* e = array.At(i);
        if (!e || !e->Visible || placed[static_cast<std::size_t>(i)]) continue;
        placed[static_cast<std::size_t>(i)] = kFresh;
        zLow = std::min<int64_t>(zLow, e->Z);
        zHigh = std::max<int64_t>(zHigh, e->Z);
        if (count++ == 0) {
            first = i;
        } else {
            ascending = ascending && e->Z >= previous;
            descending = descending && e->Z <= previous;
            strictly = strictly && e->Z != previous;
        }
        last = i;
        previous = e->Z;
    }
    zLow_ = zLow;
    zHigh_ = zHigh;
    if (count == 0) return;
    fresh_ += count;
    Source source{kind, {}};
    if (ascending) {
        // Equal Z stand by index, as the walk goes.
        source.Index = first;
        source.Step = 1;
        source.End = last + 1;
    } else if (descending && strictly) {
        source.Index = last;
        source.Step = -1;
        source.End = first - 1;
    } else {
        source.First = first;
        source.Last = last;
        source.Count = count;
        source.Descending = descending;
    }
    sources_.push_back(std::move(source));
}

// A drawing made anew, its elements stacked one by one as the engine does, has a Z of its own for
// each: its order is then a table by Z, without a merge. The table is the list itself, so that no
// more fresh memory is touched than the merge would. Any Z held twice falls back: false.
bool Restacking::StackByZ() {
    if (!order_.empty() || fresh_ == 0) return false;
    const auto span = static_cast<uint64_t>(zHigh_) - static_cast<uint64_t>(zLow_);
    if (span >= 2 * static_cast<uint64_t>(fresh_) + 1024) return false;
    order_.assign(static_cast<std::size_t>(span) + 1, Item{0, ElementKind::None});
    bool unique = true;
    eachKind([&](const auto& array, ElementKind kind) {
        const std::vector<uint8_t>& placed = placed_[static_cast<int>(kind)];
        for (int32_t i = 1; unique && i < array.Bound(); ++i) {
            const auto* e = array.At(i);
            if (!e || placed[static_cast<std::size_t>(i)] != kFresh) continue;
            Item& slot = order_[static_cast<uint64_t>(e->Z) - static_cast<uint64_t>(zLow_)];
            unique = slot.Kind == ElementKind::None;
            slot = {i, kind};
        }
    });
    if (!unique) {
        order_.clear();
        return false;
    }
    std::size_t to = 0;
    for (const Item& item : order_) {
        if (item.Kind == ElementKind::None) continue;
        order_[to++] = item;
        place(item, 1);
    }
    order_.resize(to);
    return true;
}

// Lists and sorts a kind that cannot be walked; only a merge needs it.
void Restacking::listRun(Source& source) const {
    const ElementKind kind = source.Kind;
    const std::vector<uint8_t>& placed = placed_[static_cast<int>(kind)];
    std::vector<Item>& run = source.Run;
    run.reserve(source.Count);
    for (int32_t i = source.First; i <= source.Last; ++i)
        if (placed[static_cast<std::size_t>(i)] == kFresh) run.push_back({i, kind});
    if (source.Descending) {
        // Equal Z stand by index: reverse within each stretch of equal Z after the turn.
        std::reverse(run.begin(), run.end());
        for (auto from = run.begin(); from != run.end();) {
            const int64_t z = *ZOf(model_, kind, from->Index);
            auto to = std::find_if(from + 1, run.end(),
                                   [&](const Item& item) { return *ZOf(model_, kind, item.Index) != z; });
            std::reverse(from, to);
            from = to;
        }
    } else {
        std::vector<std::pair<int64_t, int32_t>> keyed;
        keyed.reserve(run.size());
        for (const Item& item : run)
            keyed.emplace_back(*ZOf(model_, kind, item.Index), item.Index);
        std::sort(keyed.begin(), keyed.end());
        for (std::size_t k = 0; k < run.size(); ++k)
            run[k] = Item(keyed[k].second, kind);
    }
}

// The kept items and the new merged; each item's Z is looked up once, as it comes to the head of its
// source.
void Restacking::Merge() {
    if (sources_.empty()) return;
    for (Source& source : sources_)
        if (source.Step == 0) listRun(source);
    const std::size_t total = order_.size() + fresh_;
    if (!order_.empty()) sources_.push_back({ElementKind::None, std::move(order_)});
    std::vector<Item> merged;
    merged.reserve(total);
    std::vector<Key> head(sources_.size());
    auto load = [&](std::size_t r) {
        if (sources_[r].Open()) head[r] = keyOf(sources_[r].Head());
    };
    for (std::size_t r = 0; r < sources_.size(); ++r)
        load(r);
    for (;;) {
        std::size_t best = sources_.size();
        for (std::size_t r = 0; r < sources_.size(); ++r)
            if (sources_[r].Open() && (best == sources_.size() || head[r] < head[best])) best = r;
        if (best == sources_.size()) break;
        Source& source = sources_[best];
        const Item item = source.Head();
        merged.push_back(item);
        place(item, 1);
        if (source.Step == 0) {
            if (++source.At == source.Run.size()) {
                std::vector<Item>().swap(source.Run);
                source.At = 0;
            }
        } else {
            source.Index = freshFrom(source.Kind, source.Index + source.Step, source.Step, source.End);
        }
        load(best);
    }
    order_ = std::move(merged);
}
} // namespace

const std::vector<ElementOrder::Item>& ElementOrder::Items() const {
    if (orderRevision_ == model_.Revision()) return order_;
    Restacking restacking(model_, order_, placed_);
    restacking.KeepItemsInOrder();
    restacking.CollectNew();
    if (!restacking.StackByZ()) restacking.Merge();
    lineCount_ = static_cast<std::size_t>(
        std::count_if(order_.begin(), order_.end(), [](const Item& item) { return IsLine(item.Kind); }));
    orderRevision_ = model_.Revision();
    return order_;
}

ElementOrder::ElementOrder(const ElementModel& model) : model_(model) {}

ElementOrder::~ElementOrder() = default;

// A build's share of time: the clock is read every few thousand items, so that no paint or idle
// moment waits long for the whole.
struct ElementOrder::Slice {
    std::chrono::steady_clock::time_point Until;
    bool Over(std::size_t next) const {
        return (next & 4095) == 0 && std::chrono::steady_clock::now() >= Until;
    }
};

namespace {

// Cells of `size` twips over the drawing: which of them an item reaches into.
class CellGrid {
  public:
    CellGrid(const ElementModel& model, double size, int columns, int rows)
        : model_(model), size_(size), columns_(columns), rows_(rows) {}

    /// Calls `add(cell)` for every cell the item reaches into; a line only for the cells it crosses.
    template <typename Add> void ForCells(const Item& item, Add&& add) const {
        const ElementArray<LineElement>* lines = nullptr;
        switch (item.Kind) {
        case ElementKind::Node:
        case ElementKind::AnimationIcon: {
            const ImageElement* e = item.Kind == ElementKind::Node ? model_.Node.At(item.Index)
                                                                   : model_.AnimationIcon.At(item.Index);
            if (e) forBox(e->Left, e->Top, e->Width, e->Height, add);
            return;
        }
        case ElementKind::NodeCaption:
        case ElementKind::EdgeCaption: {
            const LabelElement* e = item.Kind == ElementKind::NodeCaption ? model_.NodeCaption.At(item.Index)
                                                                          : model_.EdgeCaption.At(item.Index);
            if (e) forBox(e->Left, e->Top, e->Width, e->Height, add);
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
        if (const LineElement* e = lines->At(item.Index)) forLine(*e, add);
    }

  private:
    int column(double x) const {
        return std::clamp(static_cast<int>(std::floor(x / size_)), 0, columns_ - 1);
    }
    int row(double y) const { return std::clamp(static_cast<int>(std::floor(y / size_)), 0, rows_ - 1); }

    template <typename Add>
    void forBox(double left, double top, double width, double height, Add& add) const {
        const int c0 = column(left), c1 = column(left + std::max(width, 0.0));
        const int r0 = row(top), r1 = row(top + std::max(height, 0.0));
        for (int r = r0; r <= r1; ++r)
            for (int k = c0; k <= c1; ++k)
                add(r * columns_ + k);
    }

    template <typename Add> void forLine(const LineElement& e, Add& add) const {
        const double x1 = std::min(e.X1, e.X2), x2 = std::max(e.X1, e.X2);
        const int c0 = column(x1), c1 = column(x2);
        const double dx = static_cast<double>(e.X2) - e.X1, dy = static_cast<double>(e.Y2) - e.Y1;
        for (int k = c0; k <= c1; ++k) {
            // The stretch of the line inside this column of cells, and the rows it spans there.
            double ya = std::min(e.Y1, e.Y2), yb = std::max(e.Y1, e.Y2);
            if (c0 != c1 && dx != 0) {
                const double from = std::max(x1, k * size_), to = std::min(x2, (k + 1) * size_);
                const double yFrom = e.Y1 + (from - e.X1) / dx * dy, yTo = e.Y1 + (to - e.X1) / dx * dy;
                ya = std::min(yFrom, yTo);
                yb = std::max(yFrom, yTo);
            }
            for (int r = row(ya); r <= row(yb); ++r)
                add(r * columns_ + k);
        }
    }

    const ElementModel& model_;
    double size_;
    int columns_, rows_;
};
} // namespace

bool ElementOrder::buildCells(std::chrono::steady_clock::duration budget) {
    const std::vector<Item>& items = Items();
    const uint64_t revision = model_.Revision();
    if (cells_.Revision == revision) return false;
    if (building_.Revision != revision) startBuilding(revision);
    const Slice slice{std::chrono::steady_clock::now() + budget};
    if (building_.Pass == 0) {
        if (!measureLines(items, slice)) return true;
        sizeCells(items.size());
    }
    if (building_.Pass == 1) {
        if (!countEntries(items, slice)) return true;
        if (building_.Total > kMaxCellEntries) {
            // Far too many long lines: painting looks at every item, as a small drawing does.
            cells_.Columns = cells_.Rows = 0;
            cells_.Revision = revision;
            building_ = Building{};
            return false;
        }
        startFiling();
    }
    if (!fileEntries(items, slice)) return true;
    cells_.Revision = revision;
    building_ = Building{};
    return false;
}

void ElementOrder::startBuilding(uint64_t revision) {
    building_ = Building{};
    building_.Revision = revision;
    cells_.Start.clear();
    cells_.Items.clear();
    cells_.Size = kCellTwips;
}

// A line enters about one cell per cell side it spans across and down: long lines in their hundreds
// of thousands (an interaction graph) would take hundreds of millions of entries and seconds to file
// at the first scroll. Their lengths size the cells.
bool ElementOrder::measureLines(const std::vector<Item>& items, const Slice& slice) {
    Building& b = building_;
    for (; b.Next < items.size(); ++b.Next) {
        if (slice.Over(b.Next)) return false;
        const Item& item = items[b.Next];
        const ElementArray<LineElement>* array = item.Kind == ElementKind::Edge     ? &model_.Edge
                                                 : item.Kind == ElementKind::Arrow1 ? &model_.Arrow1
                                                 : item.Kind == ElementKind::Arrow2 ? &model_.Arrow2
                                                                                    : nullptr;
        if (const LineElement* e = array ? array->At(item.Index) : nullptr)
            b.LineSpan +=
                std::abs(static_cast<double>(e->X2) - e->X1) + std::abs(static_cast<double>(e->Y2) - e->Y1);
    }
    return true;
}

// Cells grow until the entries stay within the budget, and their number within a million.
void ElementOrder::sizeCells(std::size_t itemCount) {
    Cells& c = cells_;
    auto span = [](double extent, double size) {
        return std::max(1, static_cast<int>(std::ceil(extent / size)));
    };
    while (static_cast<double>(itemCount) + 2 * building_.LineSpan / c.Size >
           static_cast<double>(kCellEntryBudget))
        c.Size *= 2;
    c.Columns = span(model_.Pic.Width, c.Size);
    c.Rows = span(model_.Pic.Height, c.Size);
    while (static_cast<int64_t>(c.Columns) * c.Rows > (int64_t(1) << 20)) {
        c.Size *= 2;
        c.Columns = span(model_.Pic.Width, c.Size);
        c.Rows = span(model_.Pic.Height, c.Size);
    }
    building_.Pass = 1;
    building_.Next = 0;
}

std::size_t ElementOrder::cellCount() const {
    return static_cast<std::size_t>(cells_.Columns) * static_cast<std::size_t>(cells_.Rows);
}

// How many entries each cell takes.
bool ElementOrder::countEntries(const std::vector<Item>& items, const Slice& slice) {
    Building& b = building_;
    if (b.Counts.empty()) b.Counts.assign(cellCount() + 1, 0);
    const CellGrid grid(model_, cells_.Size, cells_.Columns, cells_.Rows);
    for (; b.Next < items.size(); ++b.Next) {
        if (slice.Over(b.Next)) return false;
        grid.ForCells(items[b.Next], [&](int cell) {
            ++b.Counts[static_cast<std::size_t>(cell)];
            ++b.Total;
        });
    }
    return true;
}

// Each cell's entries start where the ones before it end; the counts become each cell's next free
// entry.
void ElementOrder::startFiling() {
    Cells& c = cells_;
    Building& b = building_;
    const std::size_t count = cellCount();
    c.Start.assign(count + 1, 0);
    for (std::size_t i = 0; i < count; ++i)
        c.Start[i + 1] = c.Start[i] + b.Counts[i];
    c.Items.resize(b.Total);
    b.Counts.assign(c.Start.begin(), c.Start.end() - 1);
    b.Pass = 2;
    b.Next = 0;
}

// Each item's position in the stacking order into the cells it reaches into, ascending per cell.
bool ElementOrder::fileEntries(const std::vector<Item>& items, const Slice& slice) {
    Building& b = building_;
    Cells& c = cells_;
    const CellGrid grid(model_, c.Size, c.Columns, c.Rows);
    for (; b.Next < items.size(); ++b.Next) {
        if (slice.Over(b.Next)) return false;
        grid.ForCells(items[b.Next], [&](int cell) {
            c.Items[b.Counts[static_cast<std::size_t>(cell)]++] = static_cast<uint32_t>(b.Next);
        });
    }
    return true;
}

void ElementOrder::buildWhileIdle() {
    // Only the drawing whose build began: a drawing changed meanwhile starts again at its next
    // paint in parts.
    if (building_.Revision != model_.Revision() || !buildCells(kIdleSlice)) idle_->stop();
}

bool ElementOrder::itemsIn(const QRectF& twips, std::vector<uint32_t>& positions) const {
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

bool ElementOrder::ItemsToPaint(const QRectF& twips, std::vector<uint32_t>& positions) {
    if (Items().size() < kCellsFrom) return false;
    // The cells pay when a drawing is painted in parts more than once, as scrolling does; a drawing
    // that changes at every paint (a drag, the animation) is simply gone through. A large drawing's
    // cells take longer than a paint may: a slice with each paint, the rest while the program idles,
    // and until they stand the paint goes through every item.
    if (cells_.Revision != model_.Revision() && paintedRevision_ == model_.Revision() &&
        buildCells(kPaintSlice)) {
        if (!idle_) {
            idle_ = std::make_unique<QTimer>();
            QObject::connect(idle_.get(), &QTimer::timeout, idle_.get(), [this] { buildWhileIdle(); });
        }
        if (!idle_->isActive()) idle_->start(0);
    }
    paintedRevision_ = model_.Revision();
    return itemsIn(twips, positions);
}

ElementHit ElementOrder::At(QPointF p, double lineReach) const {
    const std::vector<Item>& items = Items();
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
    const QRectF around(p - QPointF(lineReach + 1, lineReach + 1), p + QPointF(lineReach + 1, lineReach + 1));
    if (itemsIn(around, positions))
        return topmost([&](auto&& f) {
            for (auto it = positions.rbegin(); it != positions.rend(); ++it)
                f(items[*it]);
        });
    return topmost([&](auto&& f) {
        for (auto it = items.rbegin(); it != items.rend(); ++it)
            f(*it);
    });
}
