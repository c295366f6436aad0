#pragma once

#include "graphs/ElementModel.h"

#include <QRectF>

/// Node captions of a circle stand outward from it, clear of every other node's icon and caption:
/// below its icon, as the engine puts it, a caption of a crowded circle lies on its neighbours.
/// Each caption goes to the outer side of its icon and, where that is taken, further out. When
/// captions then reach beyond the drawing's top or left margin, the whole drawing moves right or
/// down by as much, so every element keeps its place relative to the others; the drawing area
/// grows to hold them. Running it again on its own result changes nothing.
///
/// `centreNode` is the node element in the middle of the circle (a one-in-the-centre graph), whose
/// caption stays below its icon; 0 for a plain circle, whose middle is worked out from its nodes.
void SpreadCircleCaptions(ElementModel& model, int32_t centreNode);

/// The box a visible node's icon or caption covers, in twips; empty for one that is not shown.
QRectF NodeIconBox(const ElementModel& model, int32_t node);
QRectF NodeCaptionBox(const ElementModel& model, int32_t node);
