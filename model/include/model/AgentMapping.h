#pragma once

#include "model/NameMapping.h"

/// Agent names (as cut by the agent-name filter) to numbers and icons.
class AgentMapping : private NameMapping {
  public:
    AgentMapping();

    bool NewAgent() const { return isNew(); }
    void Compact() { compact(); }
    int16_t AddAgent(const QString& sNewAgent) { return add(sNewAgent); }
    QString GetAgentName(int16_t nAgentNumber) const { return name(nAgentNumber); }
    int16_t GetAgentIconNumber(int16_t nAgentNumber) const { return icon(nAgentNumber); }
    void LetAgentIconNumber(int16_t nAgentNumber, int16_t nNewNumber) { letIcon(nAgentNumber, nNewNumber); }
    /// 0 for a name never added.
    int16_t GetAgentNumber(const QString& sAgentName) const { return number(sAgentName); }
    int16_t NumOfAgents() const { return count(); }
};
