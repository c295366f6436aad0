// The counted text list the library keeps for port and server names.
#include "textlist.h"

#include "notesrt/notesrt.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace {

// Positions count from 1, as in get and find. The strings are copies and stay valid when the list
// changes or is freed.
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
    // The list has not been created before, so split has to set it up itself.
    ASSERT_TRUE(list.split(GetParam().text));
    EXPECT_EQ(entries(list), GetParam().expected);
}

// One separator is chosen for the whole text: a semicolon if there is one, otherwise a line feed,
// otherwise a comma. "A,B;C" therefore gives "A,B" and "C". A separator at the end adds no piece
// ("TCPIP;LAN0;" gives two), but an empty piece in the middle stays, and an empty text gives one
// empty entry.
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
    // A skipped duplicate is no error: the status is 0 as for an added entry, and only the count
    // shows the difference.
    EXPECT_EQ(list.append("Hub", false), 0);
    EXPECT_EQ(list.count(), 1);
    EXPECT_EQ(list.append("hub", false), 0); // equal means the same bytes
    EXPECT_EQ(list.append("Hub", true), 0);
    EXPECT_EQ(entries(list), (std::vector<std::string>{"Hub", "hub", "Hub"}));
    EXPECT_EQ(list.find("Hub"), 1);
    // The search starts at position 2, passes the first "Hub" and "hub" and finds position 3. A
    // result of 0 means not found.
    EXPECT_EQ(list.find("Hub", 2), 3);
    EXPECT_EQ(list.find("HUB"), 0);
}

TEST(TextListBufferTest, PrependPutsNewestFirstAndKeepsTheCountedLayout) {
    brl::TextListBuffer list;
    ASSERT_EQ(list.create(), 0);
    // An empty list already holds its 16-bit count.
    EXPECT_EQ(list.size(), 2u);
    list.prepend("A", false);
    list.prepend("BB", false);
    // "A" is already in the list, so nothing is added, and the old entry isn't moved to the front
    // either.
    list.prepend("A", false);
    EXPECT_EQ(entries(list), (std::vector<std::string>{"BB", "A"}));
    // 2 bytes for the count, 2 for each of the two lengths and 3 for the letters of "BB" and "A",
    // 9 in all.
    EXPECT_EQ(list.size(), 2u + 2u * 2u + 3u);
}

TEST(TextListBufferTest, GetCopiesAnEntryAndRefusesPositionsOutsideTheList) {
    brl::TextListBuffer list;
    list.split("x;y");
    std::string out = "unchanged";
    EXPECT_EQ(list.get(2, out), 0);
    EXPECT_EQ(out, "y");
    // 0 and 3 lie just outside the two entries. Both are refused without touching the output,
    // which still holds "y" from before.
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
    // After free there is no list at all, so the size is 0 and not the 2 bytes of an empty list.
    EXPECT_EQ(list.size(), 0u);
}

TEST(TextListBufferTest, AnEntryBeyondSixteenBitsIsRefusedAndTheListStays) {
    brl::TextListBuffer list;
    list.split("kept");
    // A length is stored in 16 bits and ends at 65535. The refusal has to come before the list is
    // altered, since the old entry must still be readable.
    EXPECT_EQ(list.append(std::string(70000, 'x'), true), NRT_LIB_OUT_OF_MEMORY);
    EXPECT_EQ(entries(list), (std::vector<std::string>{"kept"}));
}

} // namespace

namespace {

// Bytes of a counted list from the count, the lengths as stored and the entries' bytes.
std::vector<uint8_t> counted(uint16_t count, std::vector<uint16_t> lengths, const std::string& bytes) {
    std::vector<uint8_t> out;
    // Writes the low byte first whatever the machine's own order is: 3 becomes 03 00.
    const auto put = [&out](uint16_t v) {
        out.push_back(static_cast<uint8_t>(v));
        out.push_back(static_cast<uint8_t>(v >> 8));
    };
    put(count);
    // The lengths are stored as given and not checked against the count or the text, which is what
    // makes the damaged lists below possible.
    for (const uint16_t l : lengths)
        put(l);
    out.insert(out.end(), bytes.begin(), bytes.end());
    return out;
}

} // namespace

// Every reader of a counted list walks it this way: whole entries only, never past the size.
TEST(TextListWalkTest, VisitsTheEntriesThatLieInsideTheSize) {
    struct Case {
        const char* name;
        std::vector<uint8_t> bytes;
        bool whole;
        std::vector<std::string> visited;
    };
    // In "last entry cut" the lengths ask for 2 + 3 bytes and only 4 are there, so "ab" is visited
    // and the rest is not. In "length table cut" a count of 3 needs 6 bytes of lengths; with only
    // 2 present no entry is visited. Extra bytes at the end do no harm.
    const Case cases[] = {
        {"three entries", counted(3, {2, 0, 3}, "abxyz"), true, {"ab", "", "xyz"}},
        {"no entries", counted(0, {}, ""), true, {}},
        {"bytes after the entries", counted(1, {1}, "ab"), true, {"a"}},
        {"last entry cut", counted(2, {2, 3}, "abxy"), false, {"ab"}},
        {"length table cut", counted(3, {1}, ""), false, {}},
        {"count only half there", {3}, false, {}},
    };
    for (const Case& c : cases) {
        std::vector<std::string> visited;
        const bool whole = brl::walkTextList(c.bytes.data(), c.bytes.size(), [&](std::string_view e) {
            visited.emplace_back(e);
            return true;
        });
        EXPECT_EQ(whole, c.whole) << c.name;
        EXPECT_EQ(visited, c.visited) << c.name;
    }

    const std::vector<uint8_t> list = counted(3, {1, 1, 1}, "abc");
    std::vector<std::string> visited;
    // Answering false on the second entry ends the walk. The result is still true, because it
    // speaks of the list being whole, not of all entries having been visited.
    EXPECT_TRUE(brl::walkTextList(list.data(), list.size(), [&](std::string_view e) {
        // The view points into the list's bytes, so each entry is copied.
        visited.emplace_back(e);
        return visited.size() < 2;
    }));
    EXPECT_EQ(visited, (std::vector<std::string>{"a", "b"})) << "the visit stops the walk";
}
