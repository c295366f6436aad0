#include "model/TraceToken.h"

#include "model/MyDebug.h"

void TracePrint(char kind, const char* name) {
    if (TheDebug) TheDebug->PrintTrace(kind, name);
}
