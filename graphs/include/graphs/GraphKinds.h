#pragma once

#include "graphs/WFGraph.h"

#include <cstdint>
#include <memory>

/// A new graph of a view's graph kind (`GraphModeWorkstep`, `GraphModeSingle`,
/// `GraphModeOneTask`), unbound and not built; nullptr for a kind this build does not know.
std::shared_ptr<WFGraph> MakeGraph(int16_t graphMode);
