#pragma once

#include "model/Entity.h"
#include "model/Workflow.h"

#include <cstdint>
#include <functional>

/// The four statistics commands of a graph view.
enum class StatisticCommand { WorkstepOverview, SingleOverview, SingleOneItem, OneVersusOther };

/// One statistic as a view asks for it: the command and the view's entity, which together name the
/// statistic.
struct StatisticRequest {
    StatisticCommand command = StatisticCommand::WorkstepOverview;
    Entity entity = Entity::Agent;
    bool operator==(const StatisticRequest&) const = default;
};

/// The workflow a statistic counts as it stands when asked: none once it has closed.
using WorkflowLookUp = std::function<Workflow*()>;

/// Runs one statistic of a graph view on a workflow and the documents chosen.
class StatisticsRunner {
  public:
    virtual ~StatisticsRunner() = default;
    /// False when the statistic could not be made, and for a command that has none for the entity.
    /// A statistic that asks for its item looks `workflow` up again through `again` after the
    /// picker and stops when it is no longer the same; without `again` it is taken to stay.
    virtual bool Run(const StatisticRequest& request, Workflow& workflow, const Workflow::DocList& documents,
                     const WorkflowLookUp& again = {}) = 0;
};
