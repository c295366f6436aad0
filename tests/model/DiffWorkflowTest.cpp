// The difference of two workflows on pairs of small workflows read from the library double.
#include "ImportSupport.h"

#include "model/DiffWorkflow.h"

#include <gtest/gtest.h>
#include <ostream>
#include <vector>

namespace {
const QString kAgents = QStringLiteral("Bearbeiter");

// One document: its note ID, its modification date as the runtime writes it ("" for none) and
// its number of steps.
struct Doc {
    uint32_t id;
    const char* modified;
    int steps = 1;
};

void Fill(FakeNotesLibrary& fake, const QString& view, const std::vector<Doc>& docs) {
    for (const Doc& d : docs) {
        QStringList agents;
        for (int k = 0; k < d.steps; ++k)
            agents << QString(QChar(u'A' + k));
        QStringList fields = {kAgents, agents.join(u';')};
        if (*d.modified) fields << QStringLiteral("Geaendert") << QString::fromUtf8(d.modified);
        fake.Doc(view, d.id, fields);
    }
}

const char* D1 = "01.03.2021 10:00:00";
const char* D2 = "02.03.2021 10:00:00";
const char* D2Later = "02.03.2021 11:00:00";

struct Pair {
    const char* name;
    std::vector<Doc> first;
    std::vector<Doc> second;
    std::vector<int16_t> result1;
    std::vector<int16_t> result2;
};

void PrintTo(const Pair& c, std::ostream* os) {
    *os << c.name;
}

class DiffPairs : public ::testing::TestWithParam<Pair> {};

TEST_P(DiffPairs, ListEachWorkflowsNewerAndOwnDocuments) {
    const Pair& c = GetParam();
    FakeSession s;
    Fill(*s.Fake, QStringLiteral("W1"), c.first);
    Fill(*s.Fake, QStringLiteral("W2"), c.second);
    auto w1 = s.Read(QStringLiteral("W1"), kAgents, QString());
    auto w2 = s.Read(QStringLiteral("W2"), kAgents, QString());
    ASSERT_EQ(w1->NumOfDocs(), static_cast<int16_t>(c.first.size()));
    ASSERT_EQ(w2->NumOfDocs(), static_cast<int16_t>(c.second.size()));

    DiffWorkflow diff;
    diff.SetWorkflow1(w1.get());
    diff.SetWorkflow2(w2.get());
    ASSERT_TRUE(diff.CreateDiffWorkflows()) << qPrintable(diff.Failure());
    EXPECT_EQ(diff.DiffWorkflow1(), c.result1);
    EXPECT_EQ(diff.DiffWorkflow2(), c.result2);
}

INSTANTIATE_TEST_SUITE_P(
    Fixtures, DiffPairs,
    ::testing::Values(
        Pair{"same_documents", {{101, D1}, {102, D2}}, {{101, D1}, {102, D2}}, {}, {}},
        // One later modification, one undated document with more steps, two new documents.
        Pair{"second_newer_and_larger",
             {{101, D1}, {102, D2}, {103, "", 4}},
             {{101, D1}, {102, D2Later}, {103, "", 6}, {104, D1}, {105, D1}},
             {},
             {2, 3, 4, 5}},
        Pair{"first_holds_a_newer_version",
             {{101, D1}, {102, D2Later}, {103, "", 4}},
             {{101, D1}, {102, D2}, {103, "", 4}, {104, D1}, {105, D1}},
             {2},
             {4, 5}},
        // The smaller workflow's own documents follow its newer versions.
        Pair{"first_holds_a_newer_version_and_one_of_its_own",
             {{101, D1}, {102, D2Later}, {103, "", 4}, {106, D1}},
             {{101, D1}, {102, D2}, {103, "", 4}, {104, D1}, {105, D1}},
             {2, 4},
             {4, 5}},
        // On a tie workflow 1 is the smaller one: its newer versions come in workflow 2's order.
        Pair{"equal_counts_in_the_order_of_the_second",
             {{101, D2Later}, {102, D2Later}, {103, D1}},
             {{102, D2}, {101, D2}, {104, D1}},
             {2, 1, 3},
             {3}},
        // Workflow 2 is the smaller one here; the results stay under their own numbers.
        Pair{"second_smaller",
             {{101, D2Later}, {102, D1}, {103, D1}, {104, D1}, {105, D1}},
             {{102, D1}, {101, D2}},
             {1, 3, 4, 5},
             {}},
        Pair{"equal_dates_outweigh_step_counts", {{101, D1, 4}}, {{101, D1, 6}}, {}, {}},
        Pair{"one_date_missing_steps_decide", {{101, D1, 2}}, {{101, "", 3}}, {}, {1}},
        Pair{"undated_with_equal_steps", {{101, "", 3}}, {{101, "", 3}}, {}, {}},
        // Before day zero the fraction of a day value still counts forward from midnight.
        Pair{"dates_before_day_zero_in_time_order",
             {{101, "29.12.1899 06:00:00"}},
             {{101, "29.12.1899 12:00:00"}},
             {},
             {1}},
        Pair{"a_note_twice_in_the_larger", {{101, D1}}, {{101, D1}, {101, D2}}, {}, {2}}),
    [](const auto& param) { return std::string(param.param.name); });

TEST(DiffWorkflow, FailsWithResultsUnchangedWithoutAWorkflowOrWithANoteTwiceInTheSmaller) {
    FakeSession s;
    Fill(*s.Fake, QStringLiteral("W1"), {{101, D1}});
    Fill(*s.Fake, QStringLiteral("W2"), {{101, D1}, {102, D1}});
    Fill(*s.Fake, QStringLiteral("Twice"), {{102, D1}, {102, D2}});
    auto w1 = s.Read(QStringLiteral("W1"), kAgents, QString());
    auto w2 = s.Read(QStringLiteral("W2"), kAgents, QString());
    auto twice = s.Read(QStringLiteral("Twice"), kAgents, QString());

    DiffWorkflow diff;
    diff.SetWorkflow2(w2.get());
    EXPECT_FALSE(diff.CreateDiffWorkflows());
    EXPECT_TRUE(diff.Failure().contains(QStringLiteral("workflow 1 is missing")));
    diff.SetWorkflow1(w1.get());
    ASSERT_TRUE(diff.CreateDiffWorkflows());
    EXPECT_EQ(diff.DiffWorkflow2(), std::vector<int16_t>{2});

    diff.SetWorkflow1(twice.get()); // equal counts: it plays the smaller one
    EXPECT_FALSE(diff.CreateDiffWorkflows());
    EXPECT_TRUE(diff.Failure().contains(QStringLiteral("note ID 102 twice (documents 1 and 2)")))
        << qPrintable(diff.Failure());
    EXPECT_TRUE(diff.DiffWorkflow1().empty());
    EXPECT_EQ(diff.DiffWorkflow2(), std::vector<int16_t>{2});
}

TEST(DiffWorkflow, CountsStepsOfDocumentsOutsideADocumentSelection) {
    // After a selection of documents the agents of the others are no longer numbered; their steps
    // still count.
    FakeSession s;
    Fill(*s.Fake, QStringLiteral("W1"), {{101, "", 2}, {102, "", 1}});
    Fill(*s.Fake, QStringLiteral("W2"), {{101, "", 5}, {102, "", 1}});
    auto w1 = s.Read(QStringLiteral("W1"), kAgents, QString());
    auto w2 = s.Read(QStringLiteral("W2"), kAgents, QString());
    Workflow::DocList second;
    auto label = std::make_shared<DocIdentifier>();
    label->DocNumber = 2;
    second.Add(label, QStringLiteral("2"));
    w2->SetSelectedDocs(&second);
    const int cursor = w2->DocCursor();

    DiffWorkflow diff;
    diff.SetWorkflow1(w1.get());
    diff.SetWorkflow2(w2.get());
    ASSERT_TRUE(diff.CreateDiffWorkflows());
    EXPECT_TRUE(diff.DiffWorkflow1().empty());
    EXPECT_EQ(diff.DiffWorkflow2(), std::vector<int16_t>{1});
    EXPECT_EQ(w2->DocCursor(), cursor);
}
} // namespace
