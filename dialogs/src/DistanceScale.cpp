/*
 * Maps distances to slider positions in whole steps from a base.
 */
#include "dialogs/DistanceScale.h"

#include "model/StringHelpers.h"

#include <algorithm>

DistanceScale DistanceScale::Over(int base, int span, int positions) {
    DistanceScale scale;
    scale.base = base;
    if (positions < 1 || span < 1) return scale;
    // Span 3600 over 99 positions gives step 36; span 30 rounds to 0 and is raised to 1, with
    // highest 30.
    scale.step = std::max<int>(1, RoundToInt16(double(span) / positions).value_or(1));
    scale.highest = std::min(positions, span / scale.step);
    return scale;
}

int DistanceScale::PositionOf(int distance) const {
    const double exact = double(distance - base) / step;
    if (exact <= 0) return 0;
    if (exact >= highest) return highest;
    return RoundToInt16(exact).value_or(0);
}
