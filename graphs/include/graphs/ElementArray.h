#pragma once

#include <algorithm>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <new>
#include <utility>
#include <vector>

/// Memory for a block of elements; blocks of some megabytes are asked for large pages, which a
/// drawing of hundreds of thousands of edges fills many times faster.
void* AllocateElementBlock(size_t bytes);
/// Gives back a block with the size it was asked for.
void ReleaseElementBlock(void* block, size_t bytes);

/// The highest element number an array takes. Three arrays of lines that long would fill tens of
/// gigabytes; the renderer keeps an element's number in 29 bits of its stacking order.
inline constexpr int32_t kMostElements = (int32_t{1} << 28) - 1;

/// One element array of a drawing. Element 0 is the hidden template and always exists; loading
/// element n copies the template's current properties and leaves the new element invisible.
/// `At` never hands out the template, so writing through an index can never change it.
/// Elements stay where they are while others are loaded, so a reference to one stays valid until
/// it is unloaded.
template <typename E> class ElementArray {
  public:
    explicit ElementArray(E templ = E{}) : loaded_(1, 1) {
        chunks_.push_back(newChunk());
        E* t = new (raw(0)) E(std::move(templ));
        t->Visible = false;
    }
    ~ElementArray() {
        if (chunks_.empty()) return; // moved from
        for (size_t i = 1; i < loaded_.size(); ++i)
            if (loaded_[i]) slot(i).~E();
        slot(0).~E();
    }
    ElementArray(ElementArray&&) noexcept = default;
    ElementArray(const ElementArray&) = delete;
    ElementArray& operator=(const ElementArray&) = delete;
    ElementArray& operator=(ElementArray&&) = delete;

    E& Template() { return slot(0); }
    const E& Template() const { return const_cast<ElementArray*>(this)->slot(0); }

    /// Creates element n (1 <= n <= kMostElements) as a copy of the template; false when it exists
    /// or n is out of range.
    bool Load(int32_t n) {
        if (n < 1 || n > kMostElements || Exists(n)) return false;
        auto i = static_cast<size_t>(n);
        grow(i);
        // Built straight from the template: a drawing of many edges touches its memory once.
        E* e = new (raw(i)) E(slot(0));
        e->Visible = false;
        e->Z = 0;
        loaded_[i] = 1;
        ++count_;
        return true;
    }

    /// Removes element n; false when it does not exist. The template is never removed.
    bool Unload(int32_t n) {
        if (n < 1 || !Exists(n)) return false;
        auto i = static_cast<size_t>(n);
        slot(i).~E();
        loaded_[i] = 0;
        --count_;
        return true;
    }

    bool Exists(int32_t n) const {
        return n >= 0 && static_cast<size_t>(n) < loaded_.size() && loaded_[static_cast<size_t>(n)] != 0;
    }

    /// Element n, or nullptr for the template, a negative index or a missing element.
    E* At(int32_t n) { return n >= 1 && Exists(n) ? &slot(static_cast<size_t>(n)) : nullptr; }
    const E* At(int32_t n) const { return const_cast<ElementArray*>(this)->At(n); }

    /// Loaded elements, the template not counted.
    int32_t Count() const { return count_; }
    /// One more than the highest index that was ever loaded.
    int32_t Bound() const { return static_cast<int32_t>(loaded_.size()); }

    /// Makes room for elements 1..n, so that loading them allocates nothing.
    void Reserve(int32_t n) {
        if (n < 1) return;
        const auto last = static_cast<size_t>(n);
        loaded_.reserve(last + 1);
        while (chunks_.size() <= chunkOf(last))
            chunks_.push_back(newChunk());
    }

  private:
    // Chunks double from kFirst elements towards a large page's worth, and hold that much from
    // there on: a drawing of n elements takes few blocks, the large ones backed by large pages,
    // and the last one leaves at most a page untouched rather than up to half the array.
    static constexpr size_t kFirst = 1024;
    static constexpr size_t kLargePage = size_t{2} << 20;
    struct alignas(E) Raw {
        std::byte bytes[sizeof(E)];
    };
    static constexpr size_t kMost = std::max(kFirst, kLargePage / sizeof(Raw));
    // The chunks that double, each shorter than kMost, and the elements they hold.
    static constexpr size_t kDoubling = static_cast<size_t>(std::bit_width((kMost - 1) / kFirst));
    static constexpr size_t kDoublingEnd = kFirst * ((size_t(1) << kDoubling) - 1);
    static_assert(alignof(Raw) <= alignof(std::max_align_t), "blocks come from malloc");
    struct FreeBlock {
        size_t bytes = 0;
        void operator()(Raw* block) const { ReleaseElementBlock(block, bytes); }
    };
    using Block = std::unique_ptr<Raw[], FreeBlock>;

    static size_t chunkOf(size_t i) {
        if (i >= kDoublingEnd) return kDoubling + (i - kDoublingEnd) / kMost;
        return static_cast<size_t>(std::bit_width(i / kFirst + 1)) - 1;
    }
    static size_t chunkStart(size_t c) {
        if (c >= kDoubling) return kDoublingEnd + (c - kDoubling) * kMost;
        return kFirst * ((size_t(1) << c) - 1);
    }
    static size_t chunkLength(size_t c) { return c >= kDoubling ? kMost : kFirst << c; }
    Block newChunk() {
        const size_t c = chunks_.size();
        const size_t bytes = chunkLength(c) * sizeof(Raw);
        return Block(static_cast<Raw*>(AllocateElementBlock(bytes)), FreeBlock{bytes});
    }
    void* raw(size_t i) {
        const size_t c = chunkOf(i);
        return &chunks_[c][i - chunkStart(c)];
    }
    E& slot(size_t i) { return *std::launder(static_cast<E*>(raw(i))); }
    void grow(size_t i) {
        while (chunks_.size() <= chunkOf(i))
            chunks_.push_back(newChunk());
        if (loaded_.size() <= i) loaded_.resize(i + 1, 0);
    }

    std::vector<Block> chunks_;
    std::vector<uint8_t> loaded_;
    int32_t count_ = 0;
};
