/*
 * Turns a graph mode code into a new graph of the matching kind; an unknown code gives a null
 * pointer, which callers must test for.
 */
#include "graphs/GraphKinds.h"

#include "graphs/OneTaskGraph.h"
#include "graphs/SingleGraph.h"
#include "graphs/WorkstepGraph.h"
#include "model/Codes.h"

std::shared_ptr<WFGraph> MakeGraph(int16_t graphMode) {
    switch (graphMode) {
    case GraphModeWorkstep:
        return std::make_shared<WorkstepGraph>();
    case GraphModeSingle:
        return std::make_shared<SingleGraph>();
    case GraphModeOneTask:
        return std::make_shared<OneTaskGraph>();
    default:
        return nullptr;
    }
}
