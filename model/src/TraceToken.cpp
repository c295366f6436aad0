#include "model/TraceToken.h"

#include "model/MyDebug.h"

void TracePrint(char kind, const char* name) {
    if (TheDebug) TheDebug->PrintTrace(kind, name);
}

void TracePrint(char kind, const char* name, long count) {
    if (TheDebug && count > 0) TheDebug->PrintTrace(kind, name, count);
}
