#pragma once

#include <QString>

class ElementModel;
class WFGraph;

/// A graph's drawing as stable text, one line per element, for people and tests to compare: the
/// drawing area; every node of `AvailableAgents` in list order (key, element, position and size,
/// icon, marked, framed, shown or hidden, caption); every edge of `AvailableEdges` by number (its
/// items, count, marked, element, ends, colour, shown or hidden, arrow head, caption); then every
/// element no node or edge names, and the moving icons. Twips; texts quoted with line breaks
/// escaped. It reads only the graph's lists and the element model, so it fits every graph kind.
QString DrawingText(const WFGraph& graph, const ElementModel& elements);
