#pragma once

// Checked look-ups for tests: a child, element or entry a test goes on to use is checked first, so a
// missing one fails the test at the line of the look-up instead of crashing the test program.
#include <gtest/gtest.h>
#include <source_location>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>

/// Thrown by `Present` after it has failed the test; GoogleTest ends the test with it.
class MissingInTest : public std::logic_error {
  public:
    using std::logic_error::logic_error;
};

/// `p` itself when it points at something (a raw or smart pointer, a stream, an optional). Else it
/// fails the test at the caller's line, saying that `what` is not there, and throws, so a test never
/// goes on with nothing.
template <typename P>
P&& Present(P&& p, std::string_view what = "the element looked up",
            const std::source_location at = std::source_location::current()) {
    if (!p) {
        std::string text(what);
        text.append(" is not there");
        ADD_FAILURE_AT(at.file_name(), static_cast<int>(at.line())) << text;
        throw MissingInTest(text);
    }
    return std::forward<P>(p);
}
