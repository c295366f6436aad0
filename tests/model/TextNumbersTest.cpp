#include "model/PairNumbers.h"
#include "model/TextNumbers.h"

#include <QString>
#include <QStringList>
#include <gtest/gtest.h>
#include <unordered_map>
#include <vector>

// Names as an import meets them: long shared prefixes, lengths around the hash's eight-byte steps,
// texts that differ only in case or by one character, and the empty name.
TEST(TextNumbersTest, FindsEveryTextAddedAndNothingElse) {
    const QStringList texts = {
        QString(),
        QStringLiteral("A"),
        QStringLiteral("AB"),
        QStringLiteral("ABC"),
        QStringLiteral("ABCD"),
        QStringLiteral("ABCDE"),
        QStringLiteral("Weiß"),
        QStringLiteral("WEISS"),
        QStringLiteral("weiss"),
        QStringLiteral("CN=Bearbeiter 1/OU=Abteilung 1/O=Firma"),
        QStringLiteral("CN=Bearbeiter 2/OU=Abteilung 1/O=Firma"),
        QStringLiteral("CN=Bearbeiter 1/OU=Abteilung 2/O=Firma"),
        QStringLiteral("CN=Bearbeiter 1/OU=Abteilung 1/O=Firmb"),
    };
    TextNumbers numbers;
    for (qsizetype i = 0; i < texts.size(); ++i) {
        EXPECT_EQ(numbers.Find(texts[i]), 0) << qPrintable(texts[i]);
        numbers.Add(texts[i], static_cast<int16_t>(i + 1));
    }
    for (qsizetype i = 0; i < texts.size(); ++i)
        EXPECT_EQ(numbers.Find(texts[i]), i + 1) << qPrintable(texts[i]);
    // A view into a longer text is looked up by its own characters only.
    const QString longer = texts.back() + QStringLiteral("X");
    EXPECT_EQ(numbers.Find(QStringView(longer).first(texts.back().size())), texts.size());
    EXPECT_EQ(numbers.Find(longer), 0);
    EXPECT_EQ(numbers.Find(QStringLiteral("ABCDF")), 0);
}

TEST(TextNumbersTest, KeepsEveryEntryAcrossGrowthAndClears) {
    TextNumbers numbers;
    for (int i = 1; i <= 5000; ++i)
        numbers.Add(QStringLiteral("Aufgabe %1").arg(i), static_cast<int16_t>(i));
    EXPECT_EQ(numbers.Count(), 5000);
    for (int i = 1; i <= 5000; ++i)
        ASSERT_EQ(numbers.Find(QStringLiteral("Aufgabe %1").arg(i)), i);
    EXPECT_EQ(numbers.Find(QStringLiteral("Aufgabe 0")), 0);
    numbers.Clear();
    EXPECT_EQ(numbers.Count(), 0);
    EXPECT_EQ(numbers.Find(QStringLiteral("Aufgabe 1")), 0);
    numbers.Add(QStringLiteral("Aufgabe 1"), 7);
    EXPECT_EQ(numbers.Find(QStringLiteral("Aufgabe 1")), 7);
}

// Texts of every length up to forty characters that differ in one character only, at every place:
// the hash's sixteen-byte steps and overlapping tail, and the comparison's, see each difference.
TEST(TextNumbersTest, TextsDifferingInOneCharacterAnywhereStayApart) {
    TextNumbers numbers;
    std::vector<QString> texts;
    for (int length = 0; length <= 40; ++length) {
        texts.push_back(QString(length, QLatin1Char('a')));
        for (int at = 0; at < length; ++at) {
            QString text(length, QLatin1Char('a'));
            text[at] = QLatin1Char('b');
            texts.push_back(text);
        }
    }
    for (size_t i = 0; i < texts.size(); ++i)
        numbers.Add(texts[i], static_cast<int16_t>(i + 1));
    for (size_t i = 0; i < texts.size(); ++i)
        ASSERT_EQ(numbers.Find(texts[i]), static_cast<int16_t>(i + 1)) << qPrintable(texts[i]);
    EXPECT_EQ(numbers.Find(QString(41, QLatin1Char('a'))), 0);
    EXPECT_EQ(numbers.Find(QStringLiteral("ac")), 0);
}

TEST(PairNumbersTest, KeepsEveryKeyAcrossGrowthReplacesAndClears) {
    PairNumbers table;
    std::unordered_map<uint32_t, int16_t> expected;
    EXPECT_EQ(table.Find(0), 0);
    // Dense agent-task keys, as an import makes them, the extremes of the key range, and keys on
    // either side of the bounds of the directly indexed ones.
    std::vector<uint32_t> keys = {0u, 1u, 0xFFFFFFFFu, 0x80000000u, 0xFFFF0000u};
    keys.insert(keys.end(), {1023u << 16 | 255u, 1024u << 16 | 255u, 1023u << 16 | 256u});
    for (uint32_t agent = 0; agent < 90; ++agent)
        for (uint32_t task = 0; task < 60; task += 7)
            keys.push_back(agent << 16 | task);
    int16_t number = 0;
    for (uint32_t key : keys) {
        table.Add(key, ++number);
        expected[key] = number;
    }
    table.Add(keys[3], 9999); // replaced, not added twice
    expected[keys[3]] = 9999;
    for (const auto& [key, value] : expected)
        ASSERT_EQ(table.Find(key), value) << key;
    for (uint32_t missing : {2u, 0xFFFFFFFEu, 0x7FFFFFFFu, 91u << 16, 1022u << 16 | 255u, 1024u << 16 | 254u})
        EXPECT_EQ(table.Find(missing), 0) << missing;
    table.Clear();
    EXPECT_EQ(table.Find(keys[5]), 0);
    table.Add(keys[5], 4);
    EXPECT_EQ(table.Find(keys[5]), 4);
}
