/*
 * Checks the tables that statistics build from a workflow, as text and as chart extents. Documents
 * are written as short step texts, imported by `Read` or ReadHand, and passed to a table function
 * together with the labels of the documents to evaluate. The result's table is turned into a
 * readable line by `Readable`, and its charts into pairs by `ExtentsOf`. `Check` runs this path
 * for the case lists of the workstep and hand-over tables, while other tests take its steps one at
 * a time to reach selection, size limits, large counts and missing names.
 */
#include "HandDocs.h"

#include "stats/StatisticTables.h"

#include <gtest/gtest.h>

namespace ST = StatisticTables;

namespace {
using Extents = std::vector<std::pair<int, int>>;

// Pairs are rows first, then columns, in the table's own chart order, and both numbers include the
// heading row and the name column.
Extents ExtentsOf(const StatisticTable& t) {
    Extents out;
    for (const auto& e : t.Charts)
        out.emplace_back(e.Rows, e.Columns);
    return out;
}

// The texts of the table in a readable form: cells joined by "|", rows by "/".
QString Readable(const QString& text) {
    // Each cell ends with a TAB and each row with a carriage return, so a finished row reads
    // "A|0|1|/". The slash in a label such as "von / nach" is plain text, not the end of a row.
    QString out = text;
    out.replace(u'\t', u'|').replace(u'\r', u'/');
    return out;
}

// Sets the labels by hand, so these tests depend on neither a settings store nor the program's
// language.
StatisticSettings WorkstepLabels() {
    StatisticSettings s;
    s.Agent = QStringLiteral("Bearbeiter");
    s.Task = QStringLiteral("Aufgabe");
    s.LastAgent = QStringLiteral("Letzter Bearbeiter");
    s.Workstep = QStringLiteral("Schritt");
    return s;
}

// The workflow of documents written as steps (see `Steps`); nullptr when the import fails.
std::unique_ptr<Workflow> Read(const std::vector<const char*>& docs, HandRead how = {}) {
    // Documents are numbered from 1 by their position in `docs`, and these are the numbers that
    // `evaluated` and DocLabels refer to.
    std::vector<HandDoc> hand;
    for (const char* d : docs)
        hand.push_back(Steps(QString::fromUtf8(d)));
    return ReadHand(hand, how).Take();
}

// `docs` is everything imported, `evaluated` the part that is counted, in the order that decides
// who appears first. An initializer_list does not own its numbers: they live as long as the array
// it is initialised in, so a case must not be copied out to outlive that array.
struct TableCase {
    const char* name;
    std::vector<const char*> docs;
    std::initializer_list<int> evaluated; // document numbers in walk order
    StatisticEntity entity;
    const char* text; // in the form of `Readable`
    Extents charts;
};

// Reads each case's documents into a workflow of their own and checks the table `make` builds.
template <size_t N, typename Make> void Check(const TableCase (&cases)[N], Make make) {
    for (const TableCase& c : cases) {
        auto wf = Read(c.docs);
        // A failed ASSERT returns from Check only, which skips the remaining cases of the list but
        // keeps a null workflow from being dereferenced.
        ASSERT_TRUE(wf) << c.name;
        const ST::Result r = make(*wf, DocLabels(c.evaluated), c.entity);
        ASSERT_TRUE(r.Fits) << c.name;
        EXPECT_EQ(Readable(r.Table.Text()), QString::fromUtf8(c.text)) << c.name;
        EXPECT_EQ(ExtentsOf(r.Table), c.charts) << c.name;
    }
}

class Tables : public ::testing::Test {};
} // namespace

TEST(FlattenName, CarriageReturnsBecomeBlanksAndLoneLineFeedsStay) {
    // A carriage return followed by a line feed counts as one break: in "A\r\r\nB" the first
    // return gives one blank and the pair another, hence two. Replacing returns one by one would
    // leave the line feed behind.
    const std::pair<const char*, const char*> cases[] = {{"A\r\nB", "A B"}, {"A\rB\r\nC", "A B C"},
                                                         {"A\nB", "A\nB"},  {"A\r\r\nB", "A  B"},
                                                         {"", ""},          {"\r", " "}};
    for (const auto& [in, out] : cases)
        EXPECT_EQ(ST::FlattenName(QString::fromUtf8(in)), QString::fromUtf8(out)) << in;
}

TEST(StatisticTableText, NamesCannotShiftCellsOrRows) {
    StatisticTable t;
    t.Cell(QStringLiteral("a\tb"));
    t.Cell(QStringLiteral("c\rd"));
    t.NewRow();
    t.Cell(QStringLiteral("e\nf"));
    t.Count(40000);
    t.Count(0);
    t.Count(INT64_MAX);
    // TAB and carriage return inside a name become blanks because they separate cells and rows
    // here; the line feed is no separator and stays.
    EXPECT_EQ(t.Text(), QStringLiteral("a b\tc d\t\re\nf\t40000\t0\t9223372036854775807\t\r"));
    // The row being filled counts although no NewRow followed it, and the number of columns is
    // that of the widest row: 4 in the second against 2 in the first.
    EXPECT_EQ(t.Rows(), 2);
    EXPECT_EQ(t.Columns(), 4);
    EXPECT_EQ(StatisticTable().Text(), QString());
}

TEST(StatisticTableText, ChartRangesEndRelativeToTheFirstCell) {
    StatisticTable t;
    t.Charts = {{3, 4}, {3, 5}};
    // The arguments are the chart's index and the row and column of the first cell. An end is
    // start plus extent minus one: 3 rows by 4 columns placed at row 3, column 2 end at row
    // 3+3-1=5 and column 2+4-1=5.
    EXPECT_EQ(t.ChartRange(0, 1, 1), (StatisticTable::Corners{1, 1, 3, 4}));
    EXPECT_EQ(t.ChartRange(1, 1, 1), (StatisticTable::Corners{1, 1, 3, 5}));
    EXPECT_EQ(t.ChartRange(0, 3, 2), (StatisticTable::Corners{3, 2, 5, 5}));
    EXPECT_EQ(t.ChartRange(1, 3, 2), (StatisticTable::Corners{3, 2, 5, 6}));
}

TEST_F(Tables, WorkstepTables) {
    // A cell counts the steps of a name at a level, and the last-agent column counts its steps
    // without a successor. In the branching case both A steps follow step 1, so A has 2 at level 2
    // and 2 as last agent. The first chart stops before the last-agent column and the second
    // includes it, which gives 4 and 5 columns for three levels; by task or combination there is
    // no such column and both extents are equal. Without documents no level columns remain.
    const TableCase cases[] = {
        {"agents A-B-A",
         {"A/X; B/Y<1; A/X<2"},
         {1},
         StatisticEntity::Agent,
         "Bearbeiter|Schritt 1|Schritt 2|Schritt 3|Letzter Bearbeiter|/A|1|0|1|1|/B|0|1|0|0|/",
         {{3, 4}, {3, 5}}},
        {"agents branching into two end steps of A",
         {"B/X; A/Y<1; A/Z<1"},
         {1},
         StatisticEntity::Agent,
         "Bearbeiter|Schritt 1|Schritt 2|Letzter Bearbeiter|/B|1|0|0|/A|0|2|2|/",
         {{3, 3}, {3, 4}}},
        {"tasks",
         {"A/X; B/Y<1; A/X<2"},
         {1},
         StatisticEntity::Task,
         "Aufgabe|Schritt 1|Schritt 2|Schritt 3|/X|1|0|1|/Y|0|1|0|/",
         {{3, 4}, {3, 4}}},
        {"agent-task combinations",
         {"A/X; B/Y<1; A/X<2"},
         {1},
         StatisticEntity::AgentTask,
         "Bearbeiter / Aufgabe|Schritt 1|Schritt 2|Schritt 3|/A X|1|0|1|/B Y|0|1|0|/",
         {{3, 4}, {3, 4}}},
        {"agents, no documents",
         {"A/X"},
         {},
         StatisticEntity::Agent,
         "Bearbeiter|Letzter Bearbeiter|/",
         {{1, 1}, {1, 2}}},
        {"tasks, no documents", {"A/X"}, {}, StatisticEntity::Task, "Aufgabe|/", {{1, 1}, {1, 1}}},
        {"order of first appearance over two documents",
         {"C/X; A/X<1", "B/X; C/X<1"},
         {2, 1},
         StatisticEntity::Agent,
         "Bearbeiter|Schritt 1|Schritt 2|Letzter Bearbeiter|/B|1|0|0|/C|1|1|1|/A|0|1|1|/",
         {{4, 3}, {4, 4}}},
        // Steps 2 and 3 lie on a cycle and have no level: their agents get rows, no level counts.
        {"cycle",
         {"A/X; B/Y<1<3; C/Z<2"},
         {1},
         StatisticEntity::Agent,
         "Bearbeiter|Schritt 1|Letzter Bearbeiter|/A|1|0|/B|0|0|/C|0|0|/",
         {{4, 2}, {4, 3}}},
    };
    Check(cases, [](const Workflow& wf, const Workflow::DocList& docs, StatisticEntity entity) {
        return ST::Workstep(wf, docs, entity, WorkstepLabels());
    });
}

TEST_F(Tables, HandOverMatrices) {
    // Rows hand over to columns, one count for each link from a predecessor to its successor. In
    // A-B-A step 1 to 2 gives row A, column B, and step 2 to 3 gives row B, column A. Names fill
    // rows and columns alike, so n names make a square of n+1, covered by a single chart.
    const TableCase cases[] = {
        {"A-B-A",
         {"A/X; B/X<1; A/X<2"},
         {1},
         StatisticEntity::Agent,
         "von / nach|A|B|/A|0|1|/B|1|0|/",
         {{3, 3}}},
        {"A-A on the diagonal", {"A/X; A/Y<1"}, {1}, StatisticEntity::Agent, "von / nach|A|/A|1|/", {{2, 2}}},
        {"A branching to B and C",
         {"A/X; B/X<1; C/X<1"},
         {1},
         StatisticEntity::Agent,
         "von / nach|A|B|C|/A|0|1|1|/B|0|0|0|/C|0|0|0|/",
         {{4, 4}}},
        {"an isolated step keeps its row and column",
         {"A/X; B/X<1", "C/Y"},
         {1, 2},
         StatisticEntity::Agent,
         "von / nach|A|B|C|/A|0|1|0|/B|0|0|0|/C|0|0|0|/",
         {{4, 4}}},
        {"no documents", {"A/X"}, {}, StatisticEntity::Agent, "von / nach|/", {{1, 1}}},
        {"tasks",
         {"A/X; B/Y<1; A/X<2"},
         {1},
         StatisticEntity::Task,
         "von / nach|X|Y|/X|0|1|/Y|1|0|/",
         {{3, 3}}},
        {"agent-task combinations",
         {"A/X; A/Y<1; A/X<2"},
         {1},
         StatisticEntity::AgentTask,
         "von / nach|A X|A Y|/A X|0|1|/A Y|1|0|/",
         {{3, 3}}},
        // The successor's agent is met as a step only later in the walk: it takes its place then.
        {"hand-over to a later step",
         {"A/X; C/X<3; B/X"},
         {1},
         StatisticEntity::Agent,
         "von / nach|A|C|B|/A|0|0|0|/C|0|0|0|/B|0|1|0|/",
         {{4, 4}}},
    };
    Check(cases, [](const Workflow& wf, const Workflow::DocList& docs, StatisticEntity entity) {
        return ST::OneVersusOther(wf, docs, entity);
    });
}

TEST_F(Tables, OverviewCountsAgentsByTasksInOrderOfFirstAppearance) {
    auto wf = Read({"A/X; B/X<1", "B/Y; B/X<1", "C/Z"});
    ASSERT_TRUE(wf);
    const QString label = QStringLiteral("Bearbeiter");
    // Document 3 is left out, so neither C nor Z may appear. B has 2 for X, one step from each of
    // the two documents.
    auto r = ST::Overview(*wf, ST::CountAgentTaskSteps(*wf, DocLabels({1, 2})), label);
    EXPECT_EQ(Readable(r.Table.Text()), "Bearbeiter|X|Y|/A|1|0|/B|2|1|/");
    EXPECT_EQ(ExtentsOf(r.Table), (Extents{{3, 3}, {3, 3}}));
    // A task first met in a later document gets its column after the earlier ones.
    r = ST::Overview(*wf, ST::CountAgentTaskSteps(*wf, DocLabels({3, 2, 1})), label);
    // Reversing the walk reorders rows and columns but changes no count: B still has 1 for Y and 2
    // for X.
    EXPECT_EQ(Readable(r.Table.Text()), "Bearbeiter|Z|Y|X|/C|1|0|0|/B|0|1|2|/A|0|0|1|/");
    r = ST::Overview(*wf, ST::CountAgentTaskSteps(*wf, DocLabels({})), label);
    EXPECT_EQ(Readable(r.Table.Text()), "Bearbeiter|/");
    EXPECT_EQ(ExtentsOf(r.Table), (Extents{{1, 1}, {1, 1}}));
}

TEST_F(Tables, SingleOneAgentAndTaskShowOnlyItemsWithSteps) {
    auto wf = Read({"B/X; A/Z<1; B/Y<2; B/X<3"});
    ASSERT_TRUE(wf);
    auto steps = ST::CountAgentTaskSteps(*wf, DocLabels({1}));
    EXPECT_EQ(ST::NamesOf(*wf, StatisticEntity::Agent, steps.Agents), (QStringList{"B", "A"}));
    EXPECT_EQ(ST::NamesOf(*wf, StatisticEntity::Task, steps.Tasks), (QStringList{"X", "Z", "Y"}));

    // The number picks an agent by its place in the workflow, counted from 1, so 1 is B. B never
    // works on Z, so that column is missing although Z is among the counted tasks.
    auto r = ST::SingleOneAgent(*wf, steps, 1, QStringLiteral("Bearbeiter"));
    EXPECT_EQ(Readable(r.Table.Text()), "Bearbeiter|X|Y|/B|2|1|/");
    EXPECT_EQ(ExtentsOf(r.Table), (Extents{{2, 3}, {2, 3}}));

    r = ST::SingleOneTask(*wf, steps, 1, QStringLiteral("Aufgabe"));
    EXPECT_EQ(Readable(r.Table.Text()), "Aufgabe|B|/X|2|/");
    EXPECT_EQ(ExtentsOf(r.Table), (Extents{{2, 2}, {2, 2}}));
    // Task 2 is Z, the second to appear, and only A has a step with it.
    r = ST::SingleOneTask(*wf, steps, 2, QStringLiteral("Aufgabe"));
    EXPECT_EQ(Readable(r.Table.Text()), "Aufgabe|A|/Z|1|/");
}

TEST_F(Tables, DocumentsTheWorkflowDoesNotSelectArePassedOver) {
    auto wf = Read({"A/X", "B/Y"});
    ASSERT_TRUE(wf);
    // A named variable, because its address is handed to the workflow; it lives until the end of
    // the test.
    auto only = DocLabels({1});
    wf->SetSelectedDocs(&only);
    // Guards the test's own premise: if document 2 were still selected, the check below would not
    // show what it is meant to.
    ASSERT_FALSE(wf->DocSelected(2));
    // Document 2 exists but is not selected, and 7 and -1 belong to no document. Each is skipped
    // without ending the walk, so document 1 is still counted.
    auto r = ST::OneVersusOther(*wf, DocLabels({2, 1, 7, -1}), StatisticEntity::Agent);
    EXPECT_EQ(Readable(r.Table.Text()), "von / nach|A|/A|0|/");
}

TEST_F(Tables, NamesWithTabsAndCarriageReturnsStayInTheirCells) {
    auto wf = Read({"A\tB/X\rY; C/Z<1"});
    ASSERT_TRUE(wf);
    auto r = ST::OneVersusOther(*wf, DocLabels({1}), StatisticEntity::AgentTask);
    // The agent is "A\tB" and the task "X\rY". Left as they are, they would add a cell and a row,
    // which the size checks below would notice too.
    EXPECT_EQ(Readable(r.Table.Text()), "von / nach|A B X Y|C Z|/A B X Y|0|1|/C Z|0|0|/");
    EXPECT_EQ(r.Table.Rows(), 3);
    EXPECT_EQ(r.Table.Columns(), 3);
}

TEST_F(Tables, ATableLargerThanItsRoomIsNotWritten) {
    auto wf = Read({"A/X; B/Y<1; C/Z<2"});
    ASSERT_TRUE(wf);
    auto docs = DocLabels({1});
    // The room is given as rows, then columns. Three agents need 4 by 4 with the headings, so one
    // missing column is enough to refuse the table; the result still reports the size it would
    // have needed.
    auto r = ST::OneVersusOther(*wf, docs, StatisticEntity::Agent, {4, 3});
    EXPECT_FALSE(r.Fits);
    EXPECT_EQ(r.Rows, 4);
    EXPECT_EQ(r.Columns, 4);
    EXPECT_TRUE(r.Table.Text().isEmpty());
    EXPECT_TRUE(ST::OneVersusOther(*wf, docs, StatisticEntity::Agent, {4, 4}).Fits);
    // agents: three levels and the last-agent column
    EXPECT_FALSE(ST::Workstep(*wf, docs, StatisticEntity::Agent, WorkstepLabels(), {4, 4}).Fits);
    // By task there is no last-agent column, so the name and three levels just fill the 4 columns.
    EXPECT_TRUE(ST::Workstep(*wf, docs, StatisticEntity::Task, WorkstepLabels(), {4, 4}).Fits);
}

TEST_F(Tables, CountsGoBeyondSixteenBits) {
    QStringList steps;
    for (int i = 0; i < 20000; ++i)
        steps << QStringLiteral("A/X");
    // Two documents of 20000 steps add up to 40000, above the signed 16-bit maximum of 32767. No
    // step has a predecessor, so all of them are counted at level 1.
    auto wf = ReadHand({Steps(steps.join(u';')), Steps(steps.join(u';'))}).Take();
    ASSERT_TRUE(wf);
    auto docs = DocLabels({1, 2});
    EXPECT_EQ(Readable(ST::Overview(*wf, ST::CountAgentTaskSteps(*wf, docs), "B").Table.Text()),
              "B|X|/A|40000|/");
    EXPECT_EQ(Readable(ST::Workstep(*wf, docs, StatisticEntity::Task, WorkstepLabels()).Table.Text()),
              "Aufgabe|Schritt 1|/X|40000|/");
}

// Thousands of agent-task combinations make a matrix of millions of cells, nearly all zero: the
// table holds what it counts, not its square, and reads as the same text.
TEST_F(Tables, AHandOverMatrixOfThousandsOfCombinationsStaysSmall) {
    // Must stay at or below 4200, the least common multiple of 600 and 7: up to there each pair of
    // remainders is different, so each step makes a combination of its own.
    constexpr int n = 3000;
    QStringList steps;
    // Step i+1 names step i as its predecessor, and the first names none, which makes one long
    // chain with a single hand-over from each combination to the next.
    for (int i = 0; i < n; ++i)
        steps << QStringLiteral("A%1/T%2").arg(i % 600).arg(i % 7) +
                     (i ? QStringLiteral("<%1").arg(i) : QString());
    auto wf = ReadHand({Steps(steps.join(u';'))}).Take();
    ASSERT_TRUE(wf);
    const ST::Result r = ST::OneVersusOther(*wf, DocLabels({1}), StatisticEntity::AgentTask);
    ASSERT_TRUE(r.Fits);
    // That is 3001 by 3001, about nine million cells, while the memory limit below comes to
    // roughly 1.5 million bytes, far less than one byte a cell.
    EXPECT_EQ(r.Table.Rows(), n + 1);
    EXPECT_EQ(r.Table.Columns(), n + 1);
    // A name and a hand-over a row, with the zeros between them as stretches.
    EXPECT_LT(r.Table.Cells().HeapBytes(), size_t(n + 1) * 512);
    const QStringList rows = r.Table.Text().split(u'\r', Qt::SkipEmptyParts);
    ASSERT_EQ(rows.size(), n + 1);
    // Samples the start, the middle and the end. The last row has no successor, so it must hold
    // zeros throughout.
    for (int row : {1, 2, 1500, n - 1, n}) {
        const QStringList cells = rows[row].split(u'\t');
        ASSERT_EQ(cells.size(), n + 2) << row; // the name, the counts, and after the last TAB nothing
        // Each combination hands over to the next one only.
        for (int column = 1; column <= n; ++column)
            ASSERT_EQ(cells[column], column == row + 1 ? "1" : "0") << row << ", " << column;
    }
}

TEST(StatisticNames, GuardsAgainstMissingNames) {
    auto wf = Read({"A; B<1"}, {.tasks = false});
    ASSERT_TRUE(wf);
    // An agent entity alone is not enough: the single statistics excluded here count agents
    // against tasks, and this workflow was read without tasks.
    for (StatisticKind kind : kAllStatistics)
        EXPECT_EQ(StatisticTables::HasNames(*wf, kind),
                  EntityOf(kind) == StatisticEntity::Agent && kind != StatisticKind::SingleAgentOverview &&
                      kind != StatisticKind::SingleTaskOverview && kind != StatisticKind::SingleOneAgent)
            << qPrintable(EntryName(kind));
    // Counting by agent does not depend on tasks, so the matrix is complete even in this workflow.
    auto r = ST::OneVersusOther(*wf, DocLabels({1}), StatisticEntity::Agent);
    EXPECT_EQ(Readable(r.Table.Text()), "von / nach|A|B|/A|0|1|/B|0|0|/");
    // Without tasks every step has task 0: nothing is counted by task.
    r = ST::OneVersusOther(*wf, DocLabels({1}), StatisticEntity::Task);
    EXPECT_EQ(Readable(r.Table.Text()), "von / nach|/");
}
