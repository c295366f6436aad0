/*
 * Feeds each text to parseTimeText and, when it is accepted, compares what formatTimeText makes of
 * the value. The table of cases thus covers both directions at once: runtime forms must come back
 * unchanged, ISO forms must come back as runtime forms, and the rest must be refused.
 */
#include "fixture/TimeText.h"

#include <gtest/gtest.h>

using kelvo::fixture::formatTimeText;
using kelvo::fixture::parseTimeText;

namespace {

struct TimeCase {
    const char* text;
    const char* expected; // the runtime's text form; nullptr: refused
};

class TimeTextTest : public testing::TestWithParam<TimeCase> {};

TEST_P(TimeTextTest, ReadsTheFormsTheRuntimeWritesAndIsoAndRefusesTheRest) {
    const auto& c = GetParam();
    const auto value = parseTimeText(c.text);
    if (!c.expected) {
        EXPECT_FALSE(value) << c.text;
        return;
    }
    ASSERT_TRUE(value) << c.text;
    // A date alone or a time alone must come back without the other part, so the value has to
    // remember which parts were given.
    EXPECT_EQ(formatTimeText(*value), c.expected);
}

// The century years show the leap rule: 1900 is not divisible by 400 and has no 29 February, 2000
// is and has one. Seconds may be left out only after an ISO date, where 09:30 becomes 09:30:00;
// the same gap after a runtime date or in a time alone is refused.
INSTANTIATE_TEST_SUITE_P(
    Cases, TimeTextTest,
    testing::Values(TimeCase{"31.01.2020 23:59:58", "31.01.2020 23:59:58"},
                    TimeCase{"29.02.2020", "29.02.2020"}, TimeCase{"00:00:00", "00:00:00"},
                    TimeCase{"2020-02-29", "29.02.2020"}, TimeCase{"2021-03-15 09:30", "15.03.2021 09:30:00"},
                    TimeCase{"2021-03-15T09:30:05", "15.03.2021 09:30:05"},
                    // the calendar decides
                    TimeCase{"31.02.2020", nullptr}, TimeCase{"29.02.2021", nullptr},
                    TimeCase{"29.02.1900", nullptr}, TimeCase{"29.02.2000", "29.02.2000"},
                    TimeCase{"31.04.2020", nullptr}, TimeCase{"00.01.2020", nullptr},
                    TimeCase{"2020-13-01", nullptr}, TimeCase{"01.01.0000", nullptr},
                    TimeCase{"24:00:00", nullptr}, TimeCase{"12:60:00", nullptr},
                    TimeCase{"12:00:60", nullptr},
                    // full widths and nothing around
                    TimeCase{"1.2.2020", nullptr}, TimeCase{"01.01.2020 10:00", nullptr},
                    TimeCase{"01.01.2020  10:00:00", nullptr}, TimeCase{" 01.01.2020", nullptr},
                    TimeCase{"01.01.2020 10:00:00x", nullptr}, TimeCase{"2020-01-01 10", nullptr},
                    TimeCase{"10:00", nullptr}, TimeCase{"", nullptr}, TimeCase{"heute", nullptr},
                    TimeCase{"+1.01.2020", nullptr}));

} // namespace
