#include "dialogs/ProgramDialogs.h"

std::optional<Workflow::ItemList> ProgramDialogs::SelectAgents(const Workflow& workflow) {
    return StandInDialogs::SelectAgents(workflow);
}

std::optional<Workflow::ItemList> ProgramDialogs::SelectTasks(const Workflow& workflow) {
    return StandInDialogs::SelectTasks(workflow);
}

std::optional<Workflow::DocList> ProgramDialogs::SelectDocuments(const Workflow::DocList& available) {
    return StandInDialogs::SelectDocuments(available);
}

std::optional<int> ProgramDialogs::CircleDistance(int minimum, int current, int maximum) {
    return StandInDialogs::CircleDistance(minimum, current, maximum);
}

std::optional<ClusterDistance> ProgramDialogs::MatrixDistance(ClusterDistance current,
                                                              ClusterDistance minimum) {
    return StandInDialogs::MatrixDistance(current, minimum);
}
