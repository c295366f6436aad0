#include "graphs/Edges.h"

KindEdge::KindEdge(const char* traceName) : base_(std::in_place), traceName_(traceName) {
    TracePrint('I', traceName_);
}

KindEdge::~KindEdge() {
    base_.reset();
    TracePrint('T', traceName_);
}
