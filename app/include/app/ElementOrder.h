#pragma once

#include "graphs/ElementModel.h"

#include <QPointF>
#include <QRectF>
#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

class QTimer;

/// Which element lies at a point: its array and index (kind `None` for the bare drawing area).
struct ElementHit {
    ElementKind Kind = ElementKind::None;
    int32_t Index = 0;
    bool operator==(const ElementHit&) const = default;
};

/// A drawing's visible elements in the one stacking order, and where they lie cell by cell, so a
/// part of the drawing is painted, and a point looked up, from the items that reach into it. Brought
/// up to date when the model changed; the model's stacking order itself is never changed.
class ElementOrder {
  public:
    /// An element in the order; its Z is the model's. Four bytes: a drawing holds a million.
    struct Item {
        Item() = default;
        Item(int32_t index, ElementKind kind) : Index(index & kMostElements), Kind(kind) {}
        int32_t Index : 29 = 0; ///< up to kMostElements
        ElementKind Kind : 3 = ElementKind::None;
    };
    static_assert(sizeof(Item) == 4 && kMostElements < (int32_t{1} << 28));

    explicit ElementOrder(const ElementModel& model);
    ~ElementOrder();
    ElementOrder(const ElementOrder&) = delete;
    ElementOrder& operator=(const ElementOrder&) = delete;

    /// Visible elements from back to front; sorted anew only for the elements whose visibility or
    /// place in the stacking order changed.
    const std::vector<Item>& Items() const;
    /// Visible lines, arrow heads included, as of the last `Items`.
    std::size_t LineCount() const { return lineCount_; }
    /// Positions in the stacking order of the items a paint of `twips` needs; false when every item
    /// is to be looked at. The cells that say where items lie are built from the second paint of a
    /// drawing on, a slice with each paint and the rest while the event loop idles.
    bool ItemsToPaint(const QRectF& twips, std::vector<uint32_t>& positions);
    /// The topmost visible element at `twips`, lines counting within `lineReach` twips; captions and
    /// icons win over lines, as a person sees them.
    ElementHit At(QPointF twips, double lineReach) const;
    /// Whether the cells stand for the drawing as it is now.
    bool CellsReady() const { return cells_.Revision == model_.Revision(); }

  private:
    struct Cells {
        uint64_t Revision = UINT64_MAX;
        double Size = 0; ///< twips on a side of one cell
        int Columns = 0, Rows = 0;
        std::vector<uint32_t> Start; ///< per cell, its first entry in `Items`; one more at the end
        std::vector<uint32_t> Items; ///< positions in the stacking order, ascending per cell
    };

    /// A build of the cells under way: its pass (line lengths, counts per cell, filing) and item.
    struct Building {
        uint64_t Revision = UINT64_MAX; ///< the drawing's; none under way
        int Pass = 0;
        std::size_t Next = 0;
        double LineSpan = 0;
        std::size_t Total = 0;
        std::vector<uint32_t> Counts; ///< per cell: entries, then its next free entry
    };

    struct Slice;

    /// Builds the cells for about `budget`; true while there is more to do.
    bool buildCells(std::chrono::steady_clock::duration budget);
    // The build's steps; a pass gives false when its slice is over before its last item.
    void startBuilding(uint64_t revision);
    bool measureLines(const std::vector<Item>& items, const Slice& slice);
    void sizeCells(std::size_t itemCount);
    bool countEntries(const std::vector<Item>& items, const Slice& slice);
    void startFiling();
    bool fileEntries(const std::vector<Item>& items, const Slice& slice);
    std::size_t cellCount() const;
    void buildWhileIdle();
    /// Positions in the stacking order of the items that may reach into `twips`; false when the
    /// cells are not worth it and every item is to be looked at.
    bool itemsIn(const QRectF& twips, std::vector<uint32_t>& positions) const;

    const ElementModel& model_;
    mutable std::vector<Item> order_;
    mutable uint64_t orderRevision_ = UINT64_MAX;
    mutable std::size_t lineCount_ = 0;      ///< visible lines, arrow heads included
    mutable std::vector<uint8_t> placed_[8]; ///< per kind and index: 1 while it stands in `order_`
    uint64_t paintedRevision_ = UINT64_MAX;
    Cells cells_;
    Building building_;
    std::unique_ptr<QTimer> idle_; ///< goes on with the cells while the program idles
};
