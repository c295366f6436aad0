#include "model/Collection.h"
#include "model/queue.h"

#include "FoldCases.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

TEST(Collection, KeysIgnoreCaseIncludingUmlautsAndTheFirstEntryStays) {
    Collection<int> list;
    EXPECT_TRUE(list.Add(1, QStringLiteral("Müller")));
    EXPECT_TRUE(list.Add(2, QStringLiteral("Meier")));
    EXPECT_FALSE(list.Add(3, QStringLiteral("MÜLLER")));
    EXPECT_FALSE(list.Add(4, QStringLiteral("meier")));
    EXPECT_TRUE(list.Add(5, QString())); // the empty key is a key like any other
    EXPECT_FALSE(list.Add(6, QString()));

    ASSERT_EQ(list.Count(), 3);
    EXPECT_EQ(list.Item(QStringLiteral("müller")), 1);
    EXPECT_EQ(list.Item(QStringLiteral("MEIER")), 2);
    EXPECT_EQ(list.Item(QString()), 5);
    EXPECT_EQ(list.KeyAt(1), QStringLiteral("Müller"));
}

TEST(Collection, KeysEqualUnderFullCaseFoldingAreOneKey) {
    for (const FoldPair& c : kFoldPairs) {
        SCOPED_TRACE(std::string(c.a) + " / " + c.b);
        const QString a = QString::fromUtf8(c.a);
        const QString b = QString::fromUtf8(c.b);
        Collection<int> list;
        ASSERT_TRUE(list.Add(1, a));
        EXPECT_EQ(list.Add(2, b), !c.same);
        EXPECT_EQ(list.PositionOf(b), c.same ? 1 : 2);
        EXPECT_EQ(list.KeyAt(1), a); // the form first added
        EXPECT_TRUE(list.Remove(b));
        EXPECT_EQ(list.Count(), c.same ? 0 : 1);
        EXPECT_EQ(list.Contains(a), !c.same);
    }
}

TEST(Collection, AbsentKeysAndPositionsFail) {
    Collection<int> list;
    list.Add(7, QStringLiteral("a"));
    list.Add(8); // no key
    EXPECT_EQ(list.Item(2), 8);
    EXPECT_FALSE(list.KeyAt(2).has_value());
    EXPECT_THROW(list.Item(0), ModelError);
    EXPECT_THROW(list.Item(3), ModelError);
    EXPECT_THROW(list.Item(QStringLiteral("b")), ModelError);
    EXPECT_THROW(list.Remove(3), ModelError);
    EXPECT_EQ(list.Find(QStringLiteral("b")), nullptr);
    EXPECT_FALSE(list.Remove(QStringLiteral("b")));
}

TEST(Collection, RemovingClosesTheGapAndKeysStillFindTheirItems) {
    Collection<int> list;
    for (int i = 1; i <= 6; ++i)
        list.Add(i * 10, QString::number(i));
    EXPECT_TRUE(list.Remove(QStringLiteral("2")));
    list.Remove(1);                    // item 10
    list.Add(70, QStringLiteral("2")); // a removed key may be used again

    ASSERT_EQ(list.Count(), 5);
    EXPECT_EQ(list.Item(1), 30);
    EXPECT_EQ(list.Item(5), 70);
    EXPECT_EQ(list.PositionOf(QStringLiteral("5")), 3);
    EXPECT_EQ(list.Item(QStringLiteral("6")), 60);
    EXPECT_EQ(list.Item(QStringLiteral("2")), 70);
    EXPECT_FALSE(list.Contains(QStringLiteral("1")));
}

TEST(Queue, FirstInFirstOutBeyondTenThousandItems) {
    TraceCapture trace;
    {
        queue<int> q;
        for (int i = 0; i < 12000; ++i)
            q.EnQueue(i);
        EXPECT_EQ(q.NumOfElements(), 12000);
        EXPECT_EQ(q.Head(), 0);
        for (int i = 0; i < 12000; ++i)
            ASSERT_EQ(q.DeQueue(), i);
        EXPECT_THROW(q.DeQueue(), ModelError);
        EXPECT_THROW(q.Head(), ModelError);
    }
    EXPECT_EQ(trace.Finish(), (QStringList{"I Queue", "T Queue", "Queue, I: 1, T: 1"}));
}
