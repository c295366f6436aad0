/*
 * Builds and destroys an edge of a given kind, writing one trace line after its base part is built
 * and another after it is destroyed.
 */
#include "graphs/Edges.h"

const char* KindEdge::nameOf(TraceName name) {
    switch (name) {
    case TraceName::WorkstepEdge:
        return "WorkstepEdge";
    case TraceName::SingleEdge:
        break;
    }
    return "SingleEdge";
}

KindEdge::KindEdge(TraceName name) : base_(), traceName_(name) {
    try {
        TracePrint('I', nameOf(traceName_));
    } catch (...) {
        base_.~EdgeBase();
        throw;
    }
}

KindEdge::~KindEdge() {
    base_.~EdgeBase();
    TracePrint('T', nameOf(traceName_));
}
