/*
 * Runs one set of checks over three classes that number names in the order they are first added
 * and give each an icon number. The `Ops` specialisations turn uniform static calls into each
 * class's own member names and carry its expected icon count and trace name, so a test body is
 * written once. Each test starts from a fresh mapping. Where icon numbers matter, an
 * `AppInfoScope` is alive before the mapping, because the cycle length depends on it.
 */
#include "model/Mapping.h"
#include "model/AgentMapping.h"
#include "model/TaskMapping.h"

#include "FoldCases.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

// The three mappings share their behaviour under different member names.
template <typename M> struct Ops;
// A typed test reaches a mapping only through these members. A further mapping class needs its own
// specialisation as well as an entry in `MappingTypes`, or the suite does not compile.
template <> struct Ops<AgentMapping> {
    static int16_t Add(AgentMapping& m, const QString& s) { return m.AddAgent(s); }
    static bool New(const AgentMapping& m) { return m.NewAgent(); }
    static QString Name(const AgentMapping& m, int16_t n) { return m.GetAgentName(n); }
    static int16_t Icon(const AgentMapping& m, int16_t n) { return m.GetAgentIconNumber(n); }
    static void LetIcon(AgentMapping& m, int16_t n, int16_t i) { m.LetAgentIconNumber(n, i); }
    static int16_t Number(const AgentMapping& m, const QString& s) { return m.GetAgentNumber(s); }
    static int16_t Count(const AgentMapping& m) { return m.NumOfAgents(); }
    static constexpr int16_t Icons = 24;
    static constexpr int StringId = 3000;
    static constexpr const char* Trace = "AgentMapping";
};
template <> struct Ops<TaskMapping> {
    static int16_t Add(TaskMapping& m, const QString& s) { return m.AddTask(s); }
    static bool New(const TaskMapping& m) { return m.NewTask(); }
    static QString Name(const TaskMapping& m, int16_t n) { return m.GetTaskName(n); }
    static int16_t Icon(const TaskMapping& m, int16_t n) { return m.GetTaskIconNumber(n); }
    static void LetIcon(TaskMapping& m, int16_t n, int16_t i) { m.LetTaskIconNumber(n, i); }
    static int16_t Number(const TaskMapping& m, const QString& s) { return m.GetTaskNumber(s); }
    static int16_t Count(const TaskMapping& m) { return m.NumOfTasks(); }
    static constexpr int16_t Icons = 24;
    static constexpr int StringId = 3100;
    static constexpr const char* Trace = "TaskMapping";
};
// The cycle is 30 icons long here against 24 for the two others, so the icon test works out its
// expectations from `Icons` instead of fixed numbers.
template <> struct Ops<Mapping> {
    static int16_t Add(Mapping& m, const QString& s) { return m.Add(s); }
    static bool New(const Mapping& m) { return m.NewName(); }
    static QString Name(const Mapping& m, int16_t n) { return m.GetName(n); }
    static int16_t Icon(const Mapping& m, int16_t n) { return m.GetIconNumber(n); }
    static void LetIcon(Mapping& m, int16_t n, int16_t i) { m.LetIconNumber(n, i); }
    static int16_t Number(const Mapping& m, const QString& s) { return m.GetNumber(s); }
    static int16_t Count(const Mapping& m) { return m.NumOfNames(); }
    static constexpr int16_t Icons = 30;
    static constexpr int StringId = 3400;
    static constexpr const char* Trace = "Mapping";
};

// Holds no state: each body builds its own mapping, and no numbering carries over between tests.
template <typename M> class NameMappingTest : public testing::Test {};
using MappingTypes = testing::Types<AgentMapping, TaskMapping, Mapping>;
TYPED_TEST_SUITE(NameMappingTest, MappingTypes);

TYPED_TEST(NameMappingTest, NumbersInOrderOfFirstAdditionWithoutRegardToCase) {
    using O = Ops<TypeParam>;
    AppInfoScope app;
    TypeParam m;
    // Each row is one addition in sequence, so the order matters. The repeats return the earlier
    // number: "MÜLLER" gives 1 again, and the capital sharp s folds to the small one and gives 4.
    // A line break is part of the name, and the empty text is a name like the others, numbered 3.
    const struct {
        const char* name;
        int16_t number;
        bool isNew;
    } adds[] = {
        {"Müller", 1, true},           {"Meier\r\nPrüfen", 2, true}, {"MÜLLER", 1, false}, {"", 3, true},
        {"meier\r\nprüfen", 2, false}, {"Straße", 4, true},          {"STRAẞE", 4, false}, {"", 3, false}};
    for (const auto& a : adds) {
        EXPECT_EQ(O::Add(m, QString::fromUtf8(a.name)), a.number) << a.name;
        // The flag describes the latest addition, so it has to be read before the next one.
        EXPECT_EQ(O::New(m), a.isNew) << a.name;
    }
    // Eight additions, four distinct names.
    EXPECT_EQ(O::Count(m), 4);
    EXPECT_EQ(O::Name(m, 1), "Müller"); // the form first added
    EXPECT_EQ(O::Name(m, 4), "Straße");
    EXPECT_EQ(O::Number(m, "mÜller"), 1);
    // Numbers start at 1, which leaves 0 free to mean that the name is unknown.
    EXPECT_EQ(O::Number(m, "Schulz"), 0); // never added
}

TYPED_TEST(NameMappingTest, NamesEqualUnderFullCaseFoldingAreOneName) {
    using O = Ops<TypeParam>;
    AppInfoScope app;
    for (const FoldPair& c : kFoldPairs) {
        SCOPED_TRACE(std::string(c.a) + " / " + c.b);
        // A new mapping for each pair keeps the expected numbers at 1 for the first text and 1 or
        // 2 for the second, whatever pairs ran before.
        TypeParam m;
        ASSERT_EQ(O::Add(m, QString::fromUtf8(c.a)), 1);
        EXPECT_EQ(O::Add(m, QString::fromUtf8(c.b)), c.same ? 1 : 2);
        EXPECT_EQ(O::New(m), !c.same);
        // The lookup has to fold as the addition did; otherwise a name could be stored under one
        // number and not be found again.
        EXPECT_EQ(O::Number(m, QString::fromUtf8(c.b)), c.same ? 1 : 2);
        EXPECT_EQ(O::Name(m, 1), QString::fromUtf8(c.a));
    }
}

TYPED_TEST(NameMappingTest, IconsCycleThroughTheIconCountOfTheFamily) {
    using O = Ops<TypeParam>;
    AppInfoScope app;
    TypeParam m;
    // Two full rounds and three more: 51 names for 24 icons, 63 for 30. The wrap is therefore
    // passed twice.
    const int names = 2 * O::Icons + 3;
    for (int k = 1; k <= names; ++k)
        O::Add(m, QStringLiteral("Name %1").arg(k));
    // With 24 icons, name 24 gets (24 - 1) % 24 + 1 = 24 and name 25 gets (25 - 1) % 24 + 1 = 1.
    for (int16_t k = 1; k <= names; ++k)
        EXPECT_EQ(O::Icon(m, k), (k - 1) % O::Icons + 1) << k;
    EXPECT_EQ(O::Icon(m, O::Icons + 1), 1);

    // 99 lies outside both cycle lengths, so it can only come from this call and not from the
    // numbering.
    O::LetIcon(m, 2, 99);
    EXPECT_EQ(O::Icon(m, 2), 99);
    O::Add(m, "Name 2"); // a known name keeps its icon
    EXPECT_EQ(O::Icon(m, 2), 99);
}

TYPED_TEST(NameMappingTest, AMissingIconCountGivesIconOneInsteadOfFailing) {
    using O = Ops<TypeParam>;
    // Covers two states: program information that is there but has no entries, and none at all.
    // Cycling with a count of 0 would divide by zero, so icon 1 has to be the fallback in both.
    for (bool withAppInfo : {true, false}) {
        std::unique_ptr<AppInfoScope> app;
        // Takes what building the scope writes to standard error out of the test output; the
        // captured text is dropped.
        testing::internal::CaptureStderr();
        if (withAppInfo) app = std::make_unique<AppInfoScope>(QMap<int, QString>{}); // counts 0
        testing::internal::GetCapturedStderr();
        TypeParam m;
        for (int k = 1; k <= 3; ++k)
            EXPECT_EQ(O::Add(m, QString::number(k)), k);
        for (int16_t k = 1; k <= 3; ++k)
            EXPECT_EQ(O::Icon(m, k), 1);
    }
}

TYPED_TEST(NameMappingTest, NumbersOutsideTheRangeAnswerEmptyAndCompactKeepsTheNames) {
    using O = Ops<TypeParam>;
    TraceCapture trace;
    {
        // The inner block ends the mapping before the trace is finished, so that its end is
        // counted in the summary line.
        TypeParam m;
        m.Compact(); // empty: nothing happens
        EXPECT_EQ(O::Count(m), 0);
        O::Add(m, "A");
        O::Add(m, "B");
        m.Compact();
        EXPECT_EQ(O::Name(m, 2), "B");
        EXPECT_EQ(O::Number(m, "a"), 1);
        // Just below the range, just above it with two names added, and negative.
        for (int16_t n : {int16_t(0), int16_t(3), int16_t(-1)}) {
            EXPECT_EQ(O::Name(m, n), "");
            EXPECT_EQ(O::Icon(m, n), 0);
            O::LetIcon(m, n, 5); // ignored
        }
        // Neither the reads nor the icon assignments outside the range may have created a name.
        EXPECT_EQ(O::Count(m), 2);
    }
    QStringList lines = trace.Finish();
    // The creation line comes first and the summary last. A count of 1 for both shows that the
    // mapping announced its start and its end once each.
    EXPECT_EQ(lines.first(), QStringLiteral("I ") + O::Trace);
    EXPECT_EQ(lines.last(), QString::fromLatin1(O::Trace) + ", I: 1, T: 1");
}
