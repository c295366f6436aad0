// The quick paths under the import: step keys, token views, ASCII folding, plain step numbers, the
// document index; each must answer exactly as the general path it stands in for.
#include "model/ADJList.h"
#include "model/Collection.h"
#include "model/DocIndex.h"
#include "model/ModelError.h"
#include "model/StringHelpers.h"
#include "model/WSTask.h"

#include <gtest/gtest.h>
#include <map>
#include <set>

namespace {
// An id is valid here only in the exact spelling that GetTaskID would produce, not whenever its
// numbers could be read.
struct IdCase {
    const char* id;
    bool valid;
};

class TaskIdKey : public ::testing::TestWithParam<IdCase> {};

TEST_P(TaskIdKey, AcceptsExactlyTheTextsGetTaskIdWrites) {
    const IdCase& c = GetParam();
    std::optional<quint64> key = WSTask::KeyOfTaskID(QString::fromLatin1(c.id));
    ASSERT_EQ(key.has_value(), c.valid) << c.id;
    // A refused text has no key to take apart, so its case ends here.
    if (!key) return;
    // The key belongs to the step whose id is this text.
    WSTask step;
    // The key packs three 16-bit fields: agent from bit 32, task from bit 16, number from bit 0.
    // The casts restore the sign: for 0|0|-4 the low field is FFFC, which becomes -4 again.
    step.AgentNumber = static_cast<int16_t>((*key >> 32) & 0xFFFF);
    step.TaskNumber = static_cast<int16_t>((*key >> 16) & 0xFFFF);
    step.Number = static_cast<int16_t>(*key & 0xFFFF);
    EXPECT_EQ(step.GetTaskID(), QString::fromLatin1(c.id));
    EXPECT_EQ(step.Key(), *key);
}

// A leading zero or a minus before zero is refused, since accepting 03|1|20 would give one step
// two spellings. The limits of 16 bits are met from both sides: 32767 and -32768 pass, 32768 does
// not.
INSTANTIATE_TEST_SUITE_P(WSTask, TaskIdKey,
                         ::testing::Values(IdCase{"3|1|20", true}, IdCase{"0|0|-4", true},
                                           IdCase{"32767|-32768|0", true}, IdCase{"03|1|20", false},
                                           IdCase{"-0|1|2", false}, IdCase{"1|2", false},
                                           IdCase{"1|2|3|4", false}, IdCase{"1|2|32768", false},
                                           IdCase{" 1|2|3", false}, IdCase{"1|2|3 ", false},
                                           IdCase{"1||3", false}, IdCase{"", false}, IdCase{"a|b|c", false},
                                           IdCase{"1|2|1000000", false}));

TEST(ADJList, LargeGraphsFindTheirStepsByKeyAndByIdAndReach32767Vertices) {
    ADJList graph;
    std::shared_ptr<WSTask> previous;
    for (int i = 1; i <= 32767; ++i) {
        auto step = std::make_shared<WSTask>();
        // The remainder makes the agent predictable: 30000 leaves 5 when divided by 7, so
        // 5|0|30000 exists and 3|0|30000 does not.
        step->AgentNumber = static_cast<int16_t>(i % 7);
        step->Number = static_cast<int16_t>(i);
        ASSERT_EQ(graph.InsertVertex(step), i);
        if (previous) graph.InsertEdge(previous, step);
        previous = step;
    }
    EXPECT_EQ(graph.GetNumber(5, 0, 30000), 30000);
    EXPECT_EQ(graph.GetNumber(3, 0, 30000), 0);
    EXPECT_EQ(graph.GetAdj(QStringLiteral("5|0|30000")).first()->Number, 30001);
    // The same number with a leading zero is a different text and must find nothing.
    EXPECT_TRUE(graph.GetAdj(QStringLiteral("5|0|030000")).isEmpty());
    // The steps form a single chain, so the last level equals the number of vertices.
    EXPECT_EQ(graph.AssignWorkSteps(), 32767);
    EXPECT_EQ(graph.GetAllVertexes().Count(), 32767);
    EXPECT_EQ(graph.GetVertexAtStep(32767).Count(), 1);
    auto extra = std::make_shared<WSTask>();
    extra->Number = -1;
    // A new id would need vertex number 32768, which no longer fits in 16 bits.
    EXPECT_THROW(graph.InsertVertex(extra), ModelError);
    // Vertex 0 does not exist, so an edge to it is refused.
    EXPECT_THROW(graph.InsertEdge(1, 0), ModelError);
}

TEST(StringHelpers, TokenViewsAreTheTokensWithoutCopies) {
    const QStringList texts = {"A; B ;C", "A;;B", "A;",    ";A",          "",     " ",
                               ";",       ";;",   " ; ; ", "A!X!1|B!Y!2", "x||y|"};
    for (const QString& text : texts)
        for (const QString& separator :
             {QStringLiteral(";"), QStringLiteral("|"), QStringLiteral(";;"), QString()}) {
            // The views point into text, so they are copied and compared while it still exists.
            std::vector<QStringView> views;
            GetTokenViews(text, separator, views);
            QStringList copies;
            for (QStringView v : views)
                copies << v.toString();
            EXPECT_EQ(copies, GetTokens(text, separator))
                << qPrintable(text) << " / " << qPrintable(separator);
        }
}

TEST(StringHelpers, PlainStepNumbersReadAsTheLenientParseReadsThem) {
    // Plain digits and texts with blanks, letters, signs or fractions must all agree with the
    // general parse, whichever way they are read.
    for (const char* text : {"0", "7", "0042", "9999", "12345", "32767", "1 2", "7b", "-3", "2.5"})
        EXPECT_EQ(LenientInt16(QStringView(QString::fromLatin1(text))),
                  RoundToInt16(LenientNumber(QString::fromLatin1(text))).value())
            << text;
    // Beyond 32767 the call throws instead of wrapping to a negative number.
    EXPECT_THROW(LenientInt16(QStringView(u"40000")), ModelError);
}

TEST(DocIndex, KeepsEveryItemsDocumentsAscendingAndOnce) {
    DocIndex index;
    EXPECT_FALSE(index.Has(3));
    for (int doc : {2, 2, 5, 3, 5, 1, 9, 3})
        index.AddDoc(3, static_cast<int16_t>(doc));
    // Create gives an item an empty list, which Find returns as such; an item that was not created
    // is reported absent by Has.
    index.Create(4);
    ASSERT_TRUE(index.Has(3));
    EXPECT_EQ(*index.Find(3), (DocIndex::List{1, 2, 3, 5, 9}));
    EXPECT_TRUE(index.Find(4)->empty());
    index.AddDoc(0, 1); // no item 0
    EXPECT_FALSE(index.Has(0));
    index.Clear();
    EXPECT_FALSE(index.Has(3));
}

// An import's pattern beyond one batch of pending documents: many items, documents ascending with
// repeats, a look in the middle, then documents out of order; against a plain reference.
TEST(DocIndex, ManyItemsAcrossBatchesMatchAPlainIndex) {
    DocIndex index;
    // The set sorts and drops repeats by itself, so it states the expected list without sharing
    // logic with the index.
    std::map<int16_t, std::set<int16_t>> expected;
    auto add = [&](int item, int doc) {
        index.AddDoc(static_cast<int16_t>(item), static_cast<int16_t>(doc));
        expected[static_cast<int16_t>(item)].insert(static_cast<int16_t>(doc));
    };
    auto check = [&] {
        for (const auto& [item, docs] : expected) {
            ASSERT_TRUE(index.Has(item));
            EXPECT_EQ(*index.Find(item), DocIndex::List(docs.begin(), docs.end())) << item;
        }
    };
    // The fixed seed gives the same items in each run, and the unsigned arithmetic wraps by
    // definition. Ten draws for 6000 documents make 60000 additions over the items 1 to 700.
    unsigned seed = 7;
    for (int doc = 1; doc <= 6000; ++doc) {
        for (int step = 0; step < 10; ++step) {
            seed = seed * 1103515245u + 12345u;
            add(1 + static_cast<int>(seed >> 16) % 700, doc);
        }
        // Looking things up halfway must not disturb the additions that follow.
        if (doc == 3000) check();
    }
    // These documents come after 6000 has been reached, so they have to be sorted into place or
    // recognised as repeats.
    for (int doc : {5, 6000, 1, 2999})
        add(3, doc);
    // Item 701 is outside the random range, so its list must be exactly 2 and 4, though they
    // arrive in reverse.
    add(701, 4);
    add(701, 2);
    check();
}
} // namespace
