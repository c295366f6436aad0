/*
 * A NameMapping traced as "Mapping" that takes its icon count from NumOfAgentTaskIcons.
 */
#include "model/Mapping.h"

#include "model/ApplicationInfo.h"

Mapping::Mapping() : NameMapping("Mapping", &ApplicationInfo::NumOfAgentTaskIcons) {}
