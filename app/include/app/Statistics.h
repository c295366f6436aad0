#pragma once

#include "model/Workflow.h"

#include <QString>

/// Runs one statistic of a graph view on a workflow and the documents chosen.
class StatisticsRunner {
  public:
    virtual ~StatisticsRunner() = default;
    /// `entry` names the statistic (the view's menu entry); false when it could not be made.
    virtual bool Run(const QString& entry, Workflow& workflow, const Workflow::DocList& documents) = 0;
};
