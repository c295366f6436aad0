#pragma once

// A benchmark that looks something up (an element, a menu item, a window's child) and finds nothing
// has nothing to measure: it stops the run and says what was missing, instead of going on with it.
#include <cstdio>
#include <cstdlib>
#include <utility>

/// `p` itself when it points at something; else prints that `what` is not there and aborts the run.
template <typename P> P&& Required(P&& p, const char* what) {
    if (!p) {
        std::fprintf(stderr, "benchmark stopped: %s is not there\n", what);
        std::abort();
    }
    return std::forward<P>(p);
}
