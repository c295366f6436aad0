#pragma once

#include <cstdint>

/// Distances on a slider: position p stands for base + p × step twips, for p from 0 to `highest`.
struct DistanceScale {
    int base = 0;
    int step = 1;
    int highest = 0;

    /// A scale over `span` twips from `base` in `positions` steps (0 to `positions`), the step
    /// rounded, halves to even, and at least 1. The highest position never lies beyond base + span,
    /// so no position gives a distance outside the range.
    static DistanceScale Over(int base, int span, int positions);
    /// The position nearest to `distance` (halves to even), held within 0 to `highest`.
    int PositionOf(int distance) const;
    int DistanceAt(int position) const { return base + position * step; }
};
