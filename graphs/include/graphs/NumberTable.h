#pragma once

#include <hugeblocks/HugeBlocks.h>

#include <algorithm>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <vector>

/// Numbers (edge numbers, 1 and up) by an integer key, with open addressing: an entry takes no memory
/// of its own, and a table reserved for a build's hand-overs never grows during it. Number 0 marks a
/// free slot.
template <typename Key> class NumberTable {
  public:
    void Clear() {
        entries_.clear();
        used_ = 0;
        shift_ = 64;
    }

    /// Room for this many entries without growing. Filled to three quarters at most: probes stay
    /// short, and a table reserved for the hand-overs of a build (more than its edges) is no larger
    /// than one grown to the edges alone.
    void Reserve(size_t entries) {
        if (4 * entries <= 3 * entries_.size()) return;
        size_t size = 16;
        while (3 * size < 4 * entries)
            size *= 2;
        rehash(size);
    }

    /// Shrinks a table that will take few entries more to the least size that leaves it at most
    /// seven eighths full: a table reserved for a build's hand-overs has far fewer edges in it.
    void Fit() {
        size_t size = 16;
        while (8 * used_ > 7 * size)
            size *= 2;
        if (size < entries_.size()) rehash(size);
    }

    int32_t Find(Key key) const {
        if (entries_.empty()) return 0;
        const size_t mask = entries_.size() - 1;
        for (size_t i = home(key);; i = (i + 1) & mask) {
            const Entry& e = entries_[i];
            if (e.value == 0) return 0;
            if (e.key == key) return e.value;
        }
    }

    /// Asks for the key's first slot ahead of a look-up.
    void AskFor(Key key) const {
        if (!entries_.empty()) __builtin_prefetch(&entries_[home(key)]);
    }

    /// The number under the key; a new entry (0) when the key is absent.
    int32_t& Slot(Key key) {
        if (4 * (used_ + 1) > 3 * entries_.size()) Reserve(std::max<size_t>(16, entries_.size()));
        return place(key);
    }

  private:
    int32_t& place(Key key) {
        const size_t mask = entries_.size() - 1;
        size_t i = home(key);
        for (; entries_[i].value != 0; i = (i + 1) & mask)
            if (entries_[i].key == key) return entries_[i].value;
        entries_[i].key = key;
        ++used_;
        return entries_[i].value;
    }

    void rehash(size_t size) {
        Entries entries = std::move(entries_);
        entries_.assign(size, Entry{});
        shift_ = 64 - std::countr_zero(size);
        used_ = 0;
        for (const Entry& e : entries)
            if (e.value != 0) place(e.key) = e.value;
    }

    size_t home(Key key) const {
        return static_cast<size_t>((uint64_t(key) * 0x9E3779B97F4A7C15ull) >> shift_);
    }

    // A key beside its number: a look-up misses the caches once, not twice.
    struct Entry {
        Key key = 0;
        int32_t value = 0;
    };
    // Tables of the largest graphs take megabytes: in huge pages, a look-up misses no page table.
    using Entries = std::vector<Entry, hugeblocks::Allocator<Entry>>;
    Entries entries_;
    size_t used_ = 0;
    int shift_ = 64;
};
