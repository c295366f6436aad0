#pragma once

#include <cstdint>
#include <vector>

namespace kelvo::fixture {

/**
 * splitmix64: a small generator of our own whose sequence is fixed for a seed on every platform
 * and library version, so generated fixtures come out byte for byte the same.
 */
class Prng {
  public:
    explicit Prng(uint64_t seed) : m_state(seed) {}

    uint64_t next() {
        uint64_t z = (m_state += 0x9E3779B97F4A7C15ull);
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
        return z ^ (z >> 31);
    }
    /** 0 .. n-1; n > 0. The slight bias of the modulo does not matter here. */
    int below(int n) { return static_cast<int>(next() % static_cast<uint64_t>(n)); }
    /** lo .. hi inclusive. */
    int between(int lo, int hi) { return lo + below(hi - lo + 1); }
    bool percent(int p) { return below(100) < p; }
    template <typename T> const T& pick(const std::vector<T>& items) {
        return items[static_cast<size_t>(below(static_cast<int>(items.size())))];
    }

  private:
    uint64_t m_state;
};

} // namespace kelvo::fixture
