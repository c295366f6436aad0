#include "graphs/GraphKinds.h"

#include "graphs/WorkstepGraph.h"
#include "model/Codes.h"

std::shared_ptr<WFGraph> MakeGraph(int16_t graphMode) {
    switch (graphMode) {
    case GraphModeWorkstep:
        return std::make_shared<WorkstepGraph>();
    // The interaction and one-in-the-centre graphs are made here once they are part of the build.
    case GraphModeSingle:
    case GraphModeOneTask:
    default:
        return nullptr;
    }
}
