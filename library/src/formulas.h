// The process's current formula.
#pragma once

namespace brl {

// Stops its computation and frees the compiled formula; the error offset, length and result type stay.
void releaseFormula();

} // namespace brl
