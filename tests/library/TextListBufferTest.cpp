// The counted text list the library keeps for port and server names.
#include "textlist.h"

#include "notesrt/notesrt.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace {

std::vector<std::string> entries(const brl::TextListBuffer& list) {
    std::vector<std::string> out;
    for (uint16_t i = 1; i <= list.count(); ++i)
        out.emplace_back(list.entry(i));
    return out;
}

struct SplitCase {
    const char* name;
    std::string text;
    std::vector<std::string> expected;
};

std::string caseName(const ::testing::TestParamInfo<SplitCase>& info) {
    return info.param.name;
}

class SplitTest : public ::testing::TestWithParam<SplitCase> {};

TEST_P(SplitTest, GivesThePieces) {
    brl::TextListBuffer list;
    ASSERT_TRUE(list.split(GetParam().text));
    EXPECT_EQ(entries(list), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(
    Texts, SplitTest,
    ::testing::Values(SplitCase{"TwoPortsEachFollowedBySeparator", "TCPIP;LAN0;", {"TCPIP", "LAN0"}},
                      SplitCase{"NoSeparator", "TCPIP", {"TCPIP"}},
                      SplitCase{"SemicolonWinsOverComma", "A,B;C", {"A,B", "C"}},
                      SplitCase{"LineFeedWinsOverComma", "A,B\nC", {"A,B", "C"}},
                      SplitCase{"TrailingCarriageReturnCut", "A,B\r", {"A", "B"}},
                      SplitCase{"EmptyPiecesAndDuplicatesKept", "A;;A", {"A", "", "A"}},
                      SplitCase{"EmptyText", "", {""}}),
    caseName);

TEST(TextListBufferTest, AppendWithoutForceSkipsAnEqualEntryWithForceAddsIt) {
    brl::TextListBuffer list;
    ASSERT_EQ(list.create(), 0);
    EXPECT_EQ(list.append("Hub", false), 0);
    EXPECT_EQ(list.append("Hub", false), 0);
    EXPECT_EQ(list.count(), 1);
    EXPECT_EQ(list.append("hub", false), 0); // equal means the same bytes
    EXPECT_EQ(list.append("Hub", true), 0);
    EXPECT_EQ(entries(list), (std::vector<std::string>{"Hub", "hub", "Hub"}));
    EXPECT_EQ(list.find("Hub"), 1);
    EXPECT_EQ(list.find("Hub", 2), 3);
    EXPECT_EQ(list.find("HUB"), 0);
}

TEST(TextListBufferTest, PrependPutsNewestFirstAndKeepsTheCountedLayout) {
    brl::TextListBuffer list;
    ASSERT_EQ(list.create(), 0);
    EXPECT_EQ(list.size(), 2u);
    list.prepend("A", false);
    list.prepend("BB", false);
    list.prepend("A", false);
    EXPECT_EQ(entries(list), (std::vector<std::string>{"BB", "A"}));
    EXPECT_EQ(list.size(), 2u + 2u * 2u + 3u);
}

TEST(TextListBufferTest, GetCopiesAnEntryAndRefusesPositionsOutsideTheList) {
    brl::TextListBuffer list;
    list.split("x;y");
    std::string out = "unchanged";
    EXPECT_EQ(list.get(2, out), 0);
    EXPECT_EQ(out, "y");
    EXPECT_EQ(list.get(0, out), NRT_LIB_BAD_LIST_INDEX);
    EXPECT_EQ(list.get(3, out), NRT_LIB_BAD_LIST_INDEX);
    EXPECT_EQ(out, "y");
}

TEST(TextListBufferTest, NoListCountsAsEmpty) {
    brl::TextListBuffer list;
    EXPECT_EQ(list.count(), 0);
    EXPECT_EQ(list.find("x"), 0);
    list.split("a");
    list.free();
    EXPECT_EQ(list.count(), 0);
    EXPECT_EQ(list.size(), 0u);
}

TEST(TextListBufferTest, AnEntryBeyondSixteenBitsIsRefusedAndTheListStays) {
    brl::TextListBuffer list;
    list.split("kept");
    EXPECT_EQ(list.append(std::string(70000, 'x'), true), NRT_LIB_OUT_OF_MEMORY);
    EXPECT_EQ(entries(list), (std::vector<std::string>{"kept"}));
}

} // namespace
