#include "model/TraceToken.h"

#include "model/MyDebug.h"

void TracePrint(const char* kind, const char* name) {
    if (TheDebug) TheDebug->myPrint(QLatin1String(kind) + QLatin1String(name));
}
