/*
 * Answers the same questions for agents, tasks and AgentTask items by choosing on kind_ which
 * mapping or query of the Workflow to use. AgentTask leaves each switch by break and is served by
 * the return after it. An Entity takes the Workflow anew with each call.
 */
#include "model/Entity.h"

#include "model/StringHelpers.h"
#include "model/Workflow.h"

// Only the pointer counts: a mapping that exists but holds no names gives true as well.
bool Entity::HasNames(const Workflow& wf) const {
    switch (kind_) {
    case Agent:
        return wf.mapAgents != nullptr;
    case Task:
        return wf.mapTasks != nullptr;
    case AgentTask:
        break;
    }
    return wf.mapAgentsTasks != nullptr;
}

// A missing mapping counts as 0 names, so callers need not ask HasNames first.
int16_t Entity::NumOfNames(const Workflow& wf) const {
    switch (kind_) {
    case Agent:
        return wf.mapAgents ? wf.mapAgents->NumOfAgents() : int16_t(0);
    case Task:
        return wf.mapTasks ? wf.mapTasks->NumOfTasks() : int16_t(0);
    case AgentTask:
        break;
    }
    return wf.mapAgentsTasks ? wf.mapAgentsTasks->NumOfNames() : int16_t(0);
}

QString Entity::GetName(const Workflow& wf, int16_t item) const {
    switch (kind_) {
    case Agent:
        return wf.mapAgents ? wf.mapAgents->GetAgentName(item) : QString();
    case Task:
        return wf.mapTasks ? wf.mapTasks->GetTaskName(item) : QString();
    case AgentTask:
        break;
    }
    return wf.mapAgentsTasks ? wf.mapAgentsTasks->GetName(item) : QString();
}

QString Entity::ShownName(const QString& name) const {
    // Only AgentTask names go through DisplayLines, the others through DisplayText.
    return kind_ == AgentTask ? DisplayLines(name) : DisplayText(name);
}

int16_t Entity::GetIconNumber(const Workflow& wf, int16_t item) const {
    switch (kind_) {
    case Agent:
        return wf.mapAgents ? wf.mapAgents->GetAgentIconNumber(item) : int16_t(0);
    case Task:
        return wf.mapTasks ? wf.mapTasks->GetTaskIconNumber(item) : int16_t(0);
    case AgentTask:
        break;
    }
    return wf.mapAgentsTasks ? wf.mapAgentsTasks->GetIconNumber(item) : int16_t(0);
}

// The list is returned by value, so a missing one reaches the caller as an empty list and not as a
// null pointer.
Collection<int16_t> Entity::AvailableItems(const Workflow& wf) const {
    switch (kind_) {
    case Agent:
        return wf.AvailableAgents() ? *wf.AvailableAgents() : Workflow::ItemList();
    case Task:
        return wf.AvailableTasks() ? *wf.AvailableTasks() : Workflow::ItemList();
    case AgentTask:
        break;
    }
    return wf.AvailableAgentsTasks();
}

// This query and the two below pass their numbers on unchecked; the Workflow decides what an
// unknown item gives.
int16_t Entity::NumOfDocsUpdatedBy(const Workflow& wf, int16_t item) const {
    switch (kind_) {
    case Agent:
        return wf.NumOfDocsUpdatedByAgent(item);
    case Task:
        return wf.NumOfDocsUpdatedByTask(item);
    case AgentTask:
        break;
    }
    return wf.NumOfDocsUpdatedByAgentTask(item);
}

int16_t Entity::UpdatedByDoc(const Workflow& wf, int16_t item, int16_t position) const {
    switch (kind_) {
    case Agent:
        return wf.UpdatedByAgentDoc(item, position);
    case Task:
        return wf.UpdatedByTaskDoc(item, position);
    case AgentTask:
        break;
    }
    return wf.UpdatedByAgentTaskDoc(item, position);
}

// Here doc comes before item, while UpdatedByDoc takes item first. Both are int16_t, so the
// compiler does not notice swapped arguments.
bool Entity::IsDocUpdatedBy(const Workflow& wf, int16_t doc, int16_t item) const {
    switch (kind_) {
    case Agent:
        return wf.IsDocUpdatedByAgent(doc, item);
    case Task:
        return wf.IsDocUpdatedByTask(doc, item);
    case AgentTask:
        break;
    }
    return wf.IsDocUpdatedByAgentTask(doc, item);
}
