#pragma once

#include "model/AgentName.h"
#include "model/Codes.h"
#include "model/TraceToken.h"

#include <QHash>
#include <QString>
#include <cstdint>
#include <memory>
#include <vector>

/// Every distinct full agent name once, numbered 1, 2, ... in order of first appearance (without
/// regard to case); these are the agent numbers stored in the steps. `GetAgentName` gives the
/// name as cut by the agent-name filter.
class AvailableAgentsMapping {
  public:
    AvailableAgentsMapping() : trace_("AvailableAgentsMapping") {}

    void Compact();
    void SetFilter(int16_t nFilter) { filter_ = nFilter; }
    int16_t Filter() const { return filter_; }
    bool NewAgent() const { return newFlag_; }
    /// The number of a full name, adding it when new; more than 32767 names fail with a
    /// `ModelError`.
    int16_t AddAgent(const QString& sNewAgent);
    /// Gives a full name the next number even when an equal name (without regard to case) holds
    /// one already; the lookup by name keeps finding the first. Loading numbers names this way, by
    /// their position, so the numbers stored in the steps stay right.
    int16_t AppendAgent(const QString& sNewAgent);
    /// The full name rebuilt from its parts; "" outside 1..count.
    QString GetUserName(int16_t nAgentNumber) const;
    /// The full name as first added; "" outside 1..count.
    QString GetOriginalName(int16_t nAgentNumber) const;
    /// The name as cut by `Filter`; "" outside 1..count.
    QString GetAgentName(int16_t nAgentNumber) const;
    /// 0 for a full name never added.
    int16_t GetAgentNumber(const QString& sAgentName) const;
    int16_t NumOfAgents() const { return static_cast<int16_t>(names_.size()); }

  private:
    const AgentName* entry(int16_t number) const;

    TraceToken trace_;
    QHash<QString, int16_t> index_;
    std::vector<std::unique_ptr<AgentName>> names_;
    int16_t filter_ = NamePartAll;
    bool newFlag_ = false;
};
