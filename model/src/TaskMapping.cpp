/*
 * Sets up a NameMapping with its name and ApplicationInfo's NumOfTaskIcons.
 */
#include "model/TaskMapping.h"

#include "model/ApplicationInfo.h"

TaskMapping::TaskMapping() : NameMapping("TaskMapping", &ApplicationInfo::NumOfTaskIcons) {}
