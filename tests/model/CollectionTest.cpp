/*
 * Runs the keyed list against short scripted cases and against long random runs, then checks a
 * queue. Values and keys go in through the adding calls and come back by position, counted from 1,
 * or by key, and the two routes must agree after refusals and removals. Two texts count as one key
 * when they are equal after case folding, while numbers and pairs share the key space through
 * their exact text. The random runs mirror each change in a plain vector searched text by text,
 * and that vector supplies the expected answers. Most cases depend on the order of their adds,
 * because later checks name fixed positions.
 */
#include "model/Collection.h"
#include "model/queue.h"

#include "FoldCases.h"
#include "TestSupport.h"

#include <algorithm>
#include <cstdint>
#include <gtest/gtest.h>
#include <optional>
#include <vector>

TEST(Collection, KeysIgnoreCaseIncludingUmlautsAndTheFirstEntryStays) {
    Collection<int> list;
    EXPECT_TRUE(list.Add(1, QStringLiteral("Müller")));
    EXPECT_TRUE(list.Add(2, QStringLiteral("Meier")));
    // A refused add must leave nothing behind. Of the six adds three are refused, so values 1, 2
    // and 5 stand at positions 1, 2 and 3, and the count below would show a stray entry.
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
        // When the two forms fold to the same key, this add is refused and b leads to the entry
        // stored under a, at position 1. Otherwise b gets an entry of its own at position 2.
        EXPECT_EQ(list.Add(2, b), !c.same);
        EXPECT_EQ(list.PositionOf(b), c.same ? 1 : 2);
        EXPECT_EQ(list.KeyAt(1), a); // the form first added
        // Removing by the second form must take out the entry stored under the first one if they
        // are the same key, which leaves 0 entries. If they differ, only b's entry goes and a is
        // still found.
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
    // Positions here run from 1 to 2, so 0 and 3 are the nearest values outside the range on both
    // sides.
    EXPECT_THROW(list.Item(0), ModelError);
    EXPECT_THROW(list.Item(3), ModelError);
    EXPECT_THROW(list.Item(QStringLiteral("b")), ModelError);
    EXPECT_THROW(list.Remove(3), ModelError);
    // Absence is reported in two ways: Item throws for an unknown key, while Find returns null and
    // Remove by key returns false. Remove by position throws, as the line with position 3 shows.
    EXPECT_EQ(list.Find(QStringLiteral("b")), nullptr);
    EXPECT_FALSE(list.Remove(QStringLiteral("b")));
}

TEST(Collection, RemovingClosesTheGapAndKeysStillFindTheirItems) {
    Collection<int> list;
    for (int i = 1; i <= 6; ++i)
        list.Add(i * 10, QString::number(i));
    // The text "2" selects the key, whereas the plain 1 in the next call selects a position. The
    // items go from 10 20 30 40 50 60 to 10 30 40 50 60 and then to 30 40 50 60, before 70 is
    // appended as the fifth.
    EXPECT_TRUE(list.Remove(QStringLiteral("2")));
    list.Remove(1);                    // item 10
    list.Add(70, QStringLiteral("2")); // a removed key may be used again

    ASSERT_EQ(list.Count(), 5);
    EXPECT_EQ(list.Item(1), 30);
    EXPECT_EQ(list.Item(5), 70);
    // Key "5" was added at position 5 and has moved down by two, because both removed items stood
    // before it. An index that kept old positions would fail here.
    EXPECT_EQ(list.PositionOf(QStringLiteral("5")), 3);
    EXPECT_EQ(list.Item(QStringLiteral("6")), 60);
    EXPECT_EQ(list.Item(QStringLiteral("2")), 70);
    EXPECT_FALSE(list.Contains(QStringLiteral("1")));
}

TEST(Collection, NumberKeysAreTheirDecimalTextAndNoOtherText) {
    Collection<int> list;
    EXPECT_TRUE(list.AddUnderNumber(1, 7));
    // The number 7 and the text "7" are one key whichever form comes first. The last of these
    // refusals repeats the number itself.
    EXPECT_FALSE(list.Add(2, QStringLiteral("7")));
    EXPECT_FALSE(list.AddUnderNumber(3, 7));
    // Texts that read as 7 but are not its decimal text are keys of their own.
    for (const char* other : {"07", "+7", " 7", "7 ", "7.0", "\u0667"}) {
        SCOPED_TRACE(other);
        // These six texts take positions 2 to 7, all with value 4. A lookup that parsed the text
        // as a number would confuse them with entry 1; the last one is a single non-ASCII digit
        // seven.
        EXPECT_TRUE(list.Add(4, QString::fromUtf8(other)));
    }
    EXPECT_TRUE(list.Add(5, QStringLiteral("0")));
    // "-0" parses to zero but is not the text that zero is written as, so it stands beside "0".
    // The number 0 is then refused because of "0".
    EXPECT_TRUE(list.Add(6, QStringLiteral("-0")));
    EXPECT_FALSE(list.AddUnderNumber(7, 0));
    EXPECT_TRUE(list.AddUnderNumber(8, -12));
    EXPECT_FALSE(list.Add(9, QStringLiteral("-12")));
    // Beyond 18 digits the number is kept as its text, under the same rules.
    EXPECT_TRUE(list.AddUnderNumber(10, INT64_MIN));
    EXPECT_FALSE(list.Add(11, QString::number(INT64_MIN)));
    EXPECT_TRUE(list.Add(12, QStringLiteral("123456789012345678901234567890")));
    // Eighteen nines is the largest number with 18 digits, so it tests the upper edge of the range
    // that the comment above sets apart.
    EXPECT_TRUE(list.AddUnderNumber(13, 999'999'999'999'999'999));

    EXPECT_EQ(list.Item(QStringLiteral("7")), 1);
    EXPECT_EQ(list.Item(QStringLiteral("07")), 4);
    EXPECT_EQ(list.KeyAt(1), QStringLiteral("7"));
    EXPECT_EQ(list.KeyAt(2), QStringLiteral("07"));
    // Position 10 follows from the accepted adds: "7" is 1, the six look-alikes are 2 to 7, "0" is
    // 8, "-0" is 9 and -12 comes next. Refused adds use up no position.
    EXPECT_EQ(list.PositionOf(QStringLiteral("-12")), 10);
    EXPECT_EQ(list.KeyAt(11), QString::number(INT64_MIN));
    EXPECT_EQ(list.PositionOf(QStringLiteral("999999999999999999")), 13);
    // Removing the key "7" must not disturb "07", nor the entries behind it that move down by one.
    EXPECT_TRUE(list.Remove(QStringLiteral("7")));
    EXPECT_FALSE(list.Contains(QStringLiteral("7")));
    EXPECT_TRUE(list.Contains(QStringLiteral("07")));
    EXPECT_EQ(list.Item(QStringLiteral("-12")), 8);
}

TEST(Collection, PairKeysAreTheirTextAndNoOtherText) {
    Collection<int> list;
    EXPECT_TRUE(list.AddUnderPair(1, 12, 3));
    // The pair (12, 3) has the text "12|3", so adding that text or the same pair again is refused.
    EXPECT_FALSE(list.Add(2, QStringLiteral("12|3")));
    EXPECT_FALSE(list.AddUnderPair(3, 12, 3));
    EXPECT_TRUE(list.AddUnderPair(4, 3, 12)); // the order counts
    for (const char* other : {"012|3", "12|03", "12|3|", "|3", "12|", "12||3", "-0|3", "12 |3", "12|3|4"}) {
        SCOPED_TRACE(other);
        // None of these nine texts is what a pair of two numbers is written as: they have leading
        // zeros, a missing or extra part, a space or a negative zero. They take positions 3 to 11.
        EXPECT_TRUE(list.Add(5, QString::fromUtf8(other)));
    }
    EXPECT_TRUE(list.Add(6, QStringLiteral("-5|-7")));
    EXPECT_FALSE(list.AddUnderPair(7, -5, -7));
    EXPECT_TRUE(list.AddUnderPair(8, 0, 0));
    EXPECT_TRUE(list.AddUnderNumber(9, 0));    // "0" is a key beside "0|0"...
    EXPECT_TRUE(list.AddUnderNumber(10, 123)); // ...as "123" is beside "12|3"
    // Beyond the range of the table the pair is kept as its text, under the same rules.
    EXPECT_TRUE(list.AddUnderPair(11, INT32_MAX, 1));
    EXPECT_FALSE(list.Add(12, QStringLiteral("2147483647|1")));
    EXPECT_TRUE(list.Add(13, QStringLiteral("1073741824|-1073741824")));
    // 1 << 30 is 1073741824, so this pair has exactly the text added in the line before and must
    // be refused even though that key came in as text.
    EXPECT_FALSE(list.AddUnderPair(14, 1 << 30, -(1 << 30)));

    EXPECT_EQ(list.Item(QStringLiteral("12|3")), 1);
    EXPECT_EQ(list.Item(QStringLiteral("3|12")), 4);
    EXPECT_EQ(list.Item(QStringLiteral("12|03")), 5);
    EXPECT_EQ(list.Item(QStringLiteral("0|0")), 8);
    EXPECT_EQ(list.KeyAt(1), QStringLiteral("12|3"));
    // Position 12 comes after the two pairs at 1 and 2 and the nine look-alikes at 3 to 11.
    EXPECT_EQ(list.KeyAt(12), QStringLiteral("-5|-7"));
    EXPECT_EQ(list.KeyAt(16), QStringLiteral("2147483647|1"));
    EXPECT_TRUE(list.Remove(QStringLiteral("12|3")));
    EXPECT_FALSE(list.Contains(QStringLiteral("12|3")));
    EXPECT_EQ(list.Item(QStringLiteral("-5|-7")), 6);
    // "123" was added at position 15, and the removal of "12|3" from position 1 moves it to 14.
    EXPECT_EQ(list.PositionOf(QStringLiteral("123")), 14);
}

TEST(Collection, NumbersFiledWithoutLookingAreFoundLikeTheOthers) {
    Collection<int> list;
    list.ReserveNewNumbers(4);
    // The caller must know that the number is not yet a key, because this call does not look it
    // up. The numbers come out of order, with a keyless item between them, so a position cannot be
    // worked out from the number.
    list.AddUnderNewNumber(10, 3);
    list.AddUnderNewNumber(20, 1);
    list.Add(30);
    list.AddUnderNewNumber(40, 7);
    EXPECT_EQ(list.KeyAt(2), QStringLiteral("1"));
    EXPECT_FALSE(list.AddUnderNumber(50, 1)); // the first entry under a key stays
    EXPECT_EQ(list.PositionOf(QStringLiteral("7")), 4);

    list.AddUnderNewNumber(60, 9); // after the index was built
    // The copy is taken right after 9 was filed and before any lookup of it. It must find 9 by
    // itself and must not follow the later changes to the list, so 3 still gives 10 there.
    const Collection<int> copy = list;
    list.Remove(1);
    EXPECT_EQ(list.PositionOf(QStringLiteral("9")), 4);
    EXPECT_FALSE(list.Contains(QStringLiteral("3")));
    EXPECT_TRUE(list.AddUnderNumber(70, 3));
    EXPECT_EQ(copy.Item(QStringLiteral("9")), 60);
    EXPECT_EQ(copy.Item(QStringLiteral("3")), 10);
}

// Adds and removes at random, with number keys that crowd the index, against a plain list that
// looks every key up by comparing texts.
TEST(Collection, ManyAddsAndRemovalsFindWhatAPlainListFinds) {
    struct Entry {
        QString key;
        int value;
    };
    std::vector<Entry> reference;
    Collection<int> list;
    // The fixed seed makes each run repeat the same sequence, so a failure can be reproduced. The
    // unsigned 32-bit arithmetic wraps around by definition.
    uint32_t seed = 12345;
    auto next = [&seed](uint32_t n) {
        seed = seed * 1664525u + 1013904223u;
        // The low 8 bits are dropped because the low bits of such a generator repeat after short
        // periods. n must not be 0.
        return (seed >> 8) % n;
    };
    auto keyOf = [&](uint32_t r) {
        // Multiples of a power of two land near each other in the index; a few names mix in.
        switch (r % 5) {
        case 0:
            // For r = 10 this gives 10 * 1024 - 1000000 = -989760, so negative numbers are among
            // the keys as well.
            return QString::number(static_cast<int>(r % 3000) * 1024 - 1'000'000);
        case 1:
            return QString::number(r % 500);
        case 2:
            return QStringLiteral("Name%1").arg(r % 50);
        case 3: // a node at a level, and texts that only look like one
            // r = 18 gives "18|5", the true text of a pair. r = 28 is divisible by 7 and gives
            // "28|02", which has a leading zero and must remain a separate key.
            return QString::fromLatin1(r % 7 ? "%1|%2" : "%1|0%2").arg(r % 60).arg(r % 13);
        default:
            // Padding to three digits turns r = 9 into "009", which must never be taken for the
            // number key 9.
            return QStringLiteral("%1").arg(r % 40, 3, 10, QLatin1Char('0'));
        }
    };
    for (int step = 0; step < 20000; ++step) {
        const uint32_t op = next(10);
        const QString key = keyOf(next(1'000'000));
        // This linear search on folded texts is the expected answer. The iterator is valid only
        // until reference changes, so each branch below uses it before its one change.
        auto found = std::find_if(reference.begin(), reference.end(),
                                  [&](const Entry& e) { return FoldKey(e.key) == FoldKey(key); });
        bool isNumber = false;
        const qlonglong number = key.toLongLong(&isNumber);
        // Parsing alone is not enough: "009" parses to 9 but is not the text of 9, so it takes the
        // ordinary Add below. So does an op of 5 whose key is already present.
        if (op == 5 && found == reference.end() && isNumber && QString::number(number) == key) {
            // An absent number may be filed without looking; the index takes it later.
            list.AddUnderNewNumber(step, number);
            reference.push_back({key, step});
        } else if (op < 6) {
            ASSERT_EQ(list.Add(step, key), found == reference.end()) << qPrintable(key);
            if (found == reference.end()) reference.push_back({key, step});
        } else if (op < 9) {
            ASSERT_EQ(list.Remove(key), found != reference.end()) << qPrintable(key);
            if (found != reference.end()) reference.erase(found);
        } else if (!reference.empty()) {
            // The draw from 0 to size - 1 is raised by one, since the list counts from 1; the
            // vector's erase takes the one off again.
            const auto pos = static_cast<int>(next(static_cast<uint32_t>(reference.size()))) + 1;
            list.Remove(pos);
            reference.erase(reference.begin() + pos - 1);
        }
        ASSERT_EQ(list.Count(), static_cast<int>(reference.size()));
    }
    for (size_t i = 0; i < reference.size(); ++i) {
        const int pos = static_cast<int>(i) + 1;
        EXPECT_EQ(list.Item(pos), reference[i].value);
        EXPECT_EQ(list.KeyAt(pos), reference[i].key);
        EXPECT_EQ(list.PositionOf(reference[i].key), pos);
    }
    // The copy must keep working after the original is cleared, which would fail if both shared
    // one index.
    Collection<int> copy = list;
    list.Clear();
    EXPECT_FALSE(list.Contains(reference.front().key));
    EXPECT_EQ(copy.PositionOf(reference.back().key), static_cast<int>(reference.size()));
}

// Lists that start without keys, gain keys later and lose items anywhere: every key still finds its
// item, and items without a key have none. Checked against a plain list after every step.
TEST(Collection, ItemsWithoutKeysBeforeAndAmongKeyedOnesKeepTheirPositions) {
    struct Entry {
        std::optional<QString> key;
        int value;
    };
    uint32_t seed = 777;
    auto next = [&seed](uint32_t n) {
        seed = seed * 1664525u + 1013904223u;
        return (seed >> 8) % n;
    };
    for (int round = 0; round < 3; ++round) {
        std::vector<Entry> reference;
        Collection<int> list;
        // Round 0 removes before any key exists; round 2 starts again after Clear.
        if (round == 2) {
            list.Add(1, QStringLiteral("x"));
            list.Clear();
        }
        for (int step = 0; step < 3000; ++step) {
            const uint32_t op = next(10);
            const bool keysYet = round != 0 || step > 1000;
            if (op < 4 || !keysYet) {
                // An op of 8 or 9 reaches this branch only while keys are held back, that is in
                // steps 0 to 1000 of round 0. Later only ops 0 to 3 come here, and they add an
                // item without a key.
                if (op >= 8 && !reference.empty()) {
                    const auto pos = static_cast<int>(next(static_cast<uint32_t>(reference.size()))) + 1;
                    list.Remove(pos);
                    reference.erase(reference.begin() + pos - 1);
                } else {
                    list.Add(step);
                    reference.push_back({std::nullopt, step});
                }
            } else if (op < 7) {
                const QString key =
                    next(2) ? QString::number(next(300)) : QStringLiteral("k%1").arg(next(300));
                auto found = std::find_if(reference.begin(), reference.end(), [&](const Entry& e) {
                    // Entries without a key are passed over, which also keeps an empty optional
                    // from being dereferenced.
                    return e.key && FoldKey(*e.key) == FoldKey(key);
                });
                ASSERT_EQ(list.Add(step, key), found == reference.end());
                if (found == reference.end()) reference.push_back({key, step});
            } else if (!reference.empty()) {
                // Mostly the last item, which keeps serials implicit; sometimes one in the middle.
                const auto size = static_cast<uint32_t>(reference.size());
                const auto pos = static_cast<int>(op == 7 ? size : next(size) + 1);
                list.Remove(pos);
                reference.erase(reference.begin() + pos - 1);
            }
            ASSERT_EQ(list.Count(), static_cast<int>(reference.size()));
            // The count is compared in every step, the contents only in steps divisible by 50,
            // because that comparison walks the whole list.
            if (step % 50 != 0) continue;
            for (size_t i = 0; i < reference.size(); ++i) {
                const int pos = static_cast<int>(i) + 1;
                ASSERT_EQ(list.Item(pos), reference[i].value) << "round " << round << " step " << step;
                // For an item without a key both sides must be empty; an empty text would not be
                // equal to that.
                ASSERT_EQ(list.KeyAt(pos), reference[i].key);
                if (reference[i].key) {
                    ASSERT_EQ(list.PositionOf(*reference[i].key), pos);
                }
            }
        }
    }
}

TEST(Queue, FirstInFirstOutBeyondTenThousandItems) {
    TraceCapture trace;
    {
        // The inner block ends the queue's life before the trace is read, so that the line
        // starting with T and the closing count are there to compare.
        queue<int> q;
        for (int i = 0; i < 12000; ++i)
            q.EnQueue(i);
        EXPECT_EQ(q.NumOfElements(), 12000);
        EXPECT_EQ(q.Head(), 0);
        for (int i = 0; i < 12000; ++i)
            ASSERT_EQ(q.DeQueue(), i);
        // The loop above has emptied the queue, and both taking and peeking must then throw
        // instead of returning a value.
        EXPECT_THROW(q.DeQueue(), ModelError);
        EXPECT_THROW(q.Head(), ModelError);
    }
    EXPECT_EQ(trace.Finish(), (QStringList{"I Queue", "T Queue", "Queue, I: 1, T: 1"}));
}
