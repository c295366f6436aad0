/*
 * Numbers agent names from 1 and finds them again by their folded key. names_ owns the entries in
 * number order, while index_ maps a key to the first number it received. AddAgent reuses the
 * number of a known name, whereas AppendAgent makes a new entry even for a repeated one. Unknown
 * numbers give empty texts and unknown names give 0, which is no valid number.
 */
#include "model/AvailableAgentsMapping.h"

#include "model/ModelError.h"
#include "model/ProgramTexts.h"
#include "model/ReasonTexts.h"
#include "model/StringHelpers.h"

void AvailableAgentsMapping::Compact() {
    names_.shrink_to_fit();
    index_.squeeze();
}

int16_t AvailableAgentsMapping::AddAgent(const QString& sNewAgent) {
    QString key = FoldKey(sNewAgent);
    auto found = index_.constFind(key);
    if (found != index_.constEnd()) {
        newFlag_ = false;
        return found.value();
    }
    // Numbers are int16_t, so entry 32767 is the last that can be numbered.
    if (names_.size() >= 32767) throw ModelError(ResString(ReasonText::TooManyNames).arg(sNewAgent));
    newFlag_ = true;
    auto name = std::make_unique<AgentName>();
    name->SetUserName(sNewAgent);
    names_.push_back(std::move(name));
    auto number = static_cast<int16_t>(names_.size());
    index_.insert(key, number);
    return number;
}

int16_t AvailableAgentsMapping::AppendAgent(const QString& sNewAgent) {
    if (names_.size() >= 32767) throw ModelError(ResString(ReasonText::TooManyNames).arg(sNewAgent));
    auto name = std::make_unique<AgentName>();
    name->SetUserName(sNewAgent);
    names_.push_back(std::move(name));
    auto number = static_cast<int16_t>(names_.size());
    QString key = FoldKey(sNewAgent);
    // A repeated name keeps its earlier number in the index: added as 1 and again as 3, it is
    // looked up as 1, yet entry 3 stays readable by number.
    newFlag_ = !index_.contains(key);
    if (newFlag_) index_.insert(key, number);
    return number;
}

// The pointer is still owned by names_; number 1 is at index 0.
const AgentName* AvailableAgentsMapping::entry(int16_t number) const {
    return number >= 1 && number <= NumOfAgents() ? names_[static_cast<size_t>(number - 1)].get() : nullptr;
}

QString AvailableAgentsMapping::GetUserName(int16_t nAgentNumber) const {
    const AgentName* name = entry(nAgentNumber);
    return name ? name->UserName() : QString();
}

QString AvailableAgentsMapping::GetOriginalName(int16_t nAgentNumber) const {
    const AgentName* name = entry(nAgentNumber);
    return name ? name->OriginalName() : QString();
}

QString AvailableAgentsMapping::GetAgentName(int16_t nAgentNumber) const {
    const AgentName* name = entry(nAgentNumber);
    return name ? name->Agent(filter_) : QString();
}

int16_t AvailableAgentsMapping::GetAgentNumber(const QString& sAgentName) const {
    return index_.value(FoldKey(sAgentName), 0);
}
