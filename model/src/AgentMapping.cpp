/*
 * Ties the shared name mapping to the application's agent icon count.
 */
#include "model/AgentMapping.h"

#include "model/ApplicationInfo.h"

AgentMapping::AgentMapping() : NameMapping("AgentMapping", &ApplicationInfo::NumOfAgentIcons) {}
