#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

/// Numbers kept under a 32-bit key (an agent and a task number side by side): asked once for every
/// step of an import or a load. The usual small numbers index a table directly, whose rows touch
/// only a line or two each; the others go to open addressing in one array, a multiply and a probe
/// or two.
class PairNumbers {
  public:
    /// The number under the key, or 0 when none was added.
    int16_t Find(uint32_t key) const {
        if (Dense(key)) {
            const size_t at = DenseAt(key);
            return at < dense_.size() ? dense_[at] : int16_t(0);
        }
        if (slots_.empty()) return 0;
        for (size_t i = start(key);; i = (i + 1) & mask()) {
            const Slot& slot = slots_[i];
            if (!slot.used) return 0;
            if (slot.key == key) return slot.number;
        }
    }
    /// Keeps the number under the key, replacing one kept before.
    void Add(uint32_t key, int16_t number) {
        if (Dense(key)) {
            const size_t at = DenseAt(key);
            if (at >= dense_.size()) dense_.resize((static_cast<size_t>(key >> 16) + 1) * kColumns, 0);
            dense_[at] = number;
            return;
        }
        if ((count_ + 1) * 2 > slots_.size()) grow();
        if (place(key, number)) ++count_;
    }
    void Clear() {
        dense_ = {};
        slots_ = {};
        count_ = 0;
    }

  private:
    static constexpr uint32_t kRows = 1024, kColumns = 256;
    static bool Dense(uint32_t key) { return (key >> 16) < kRows && (key & 0xFFFF) < kColumns; }
    static size_t DenseAt(uint32_t key) { return static_cast<size_t>(key >> 16) * kColumns + (key & 0xFFFF); }

    struct Slot {
        uint32_t key = 0;
        int16_t number = 0;
        bool used = false;
    };
    size_t mask() const { return slots_.size() - 1; }
    size_t start(uint32_t key) const {
        // The high half of a multiplicative hash: agent and task numbers are small and dense.
        return static_cast<size_t>((uint64_t{key} * 0x9E3779B97F4A7C15ull) >> 32) & mask();
    }
    bool place(uint32_t key, int16_t number) {
        for (size_t i = start(key);; i = (i + 1) & mask()) {
            Slot& slot = slots_[i];
            if (!slot.used) {
                slot = {key, number, true};
                return true;
            }
            if (slot.key == key) {
                slot.number = number;
                return false;
            }
        }
    }
    void grow() {
        std::vector<Slot> old(slots_.empty() ? 64 : slots_.size() * 2);
        old.swap(slots_);
        for (const Slot& slot : old)
            if (slot.used) place(slot.key, slot.number);
    }

    std::vector<int16_t> dense_; // row by row, as long as the highest row added needs
    std::vector<Slot> slots_;    // a power of two long, at most half full
    size_t count_ = 0;
};
