/*
 * Sends trace lines to the thread's current TraceHold, or to TheDebug when no hold is set, and
 * drops them when there is neither. Replay passes held lines through TracePrint again, so they
 * follow the same choice at the time of the replay.
 */
#include "model/TraceToken.h"

#include "model/MyDebug.h"

namespace {
thread_local TraceHold* t_hold = nullptr;
} // namespace

void TracePrint(char kind, const char* name) {
    if (TraceHold* hold = t_hold) [[unlikely]]
        return hold->Add(kind, name, 1);
    if (TheDebug) TheDebug->PrintTrace(kind, name);
}

void TracePrint(char kind, const char* name, long count) {
    if (count <= 0) return;
    if (TraceHold* hold = t_hold) [[unlikely]]
        return hold->Add(kind, name, count);
    if (TheDebug) TheDebug->PrintTrace(kind, name, count);
}

bool TraceHold::Wanted() {
    if (TraceHold* hold = t_hold) return hold->keep_;
    return TheDebug != nullptr;
}

TraceHold::Scope::Scope(TraceHold& hold) : outer_(t_hold) {
    t_hold = &hold;
}

TraceHold::Scope::~Scope() {
    // Puts back the hold set before, so nested scopes must end in reverse order.
    t_hold = outer_;
}

void TraceHold::Replay(std::size_t from, std::size_t to) const {
    for (std::size_t i = from; i < to && i < lines_.size(); ++i) {
        const Line& line = lines_[i];
        if (line.count == 1)
            TracePrint(line.kind, line.name);
        else
            TracePrint(line.kind, line.name, line.count);
    }
}
