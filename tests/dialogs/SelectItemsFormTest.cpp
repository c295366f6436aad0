// The agent and task pickers: what the lists show, each button, OK, Cancel and the close box.
#include "ToolFakes.h"

#include "Doubles.h"
#include "ModalDriver.h"

#include "dialogs/ProgramDialogs.h"
#include "dialogs/SelectItemsForm.h"

#include "model/AgentMapping.h"
#include "model/Codes.h"

#include <QApplication>
#include <QFontMetrics>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTest>
#include <gtest/gtest.h>

namespace {
using Kind = SelectItemsForm::Kind;

// Builds a list from plain numbers and adds each with its decimal text as the second argument, so
// 2 goes in with "2".
Workflow::ItemList Items(std::initializer_list<int16_t> numbers) {
    Workflow::ItemList list;
    for (int16_t n : numbers)
        list.Add(n, QString::number(n));
    return list;
}

// Copies the list in its own order into plain ints, so that a test can compare it with a literal
// vector, order included.
std::vector<int> Numbers(const Workflow::ItemList& list) {
    return std::vector<int>(list.begin(), list.end());
}

// Holds a picker of either kind with five known names. Agents are numbered from 1 in the order
// added, so Anna is 1, Bernd 2, Clara 3, Dora 4 and Emil 5, and the tests give numbers and read
// back names. The task picker uses the same names, as it gets them through the same function.
struct PickerRig {
    explicit PickerRig(Kind kind = Kind::Agents, int16_t language = 0)
        : texts(language), form(kind, nullptr, prompt) {
        for (const char* name : {"Anna", "Bernd", "Clara", "Dora", "Emil"})
            names.AddAgent(QString::fromUtf8(name));
        form.Load();
        // The picker knows only numbers and asks this function for each text. It captures the rig,
        // which is sound because the rig owns the picker.
        form.SetNames([this](int16_t n) { return names.GetAgentName(n); });
        // The list widgets carry the kind in their object names, such as lboAvailableAgents or
        // lboAvailableTasks. A wrong ending would leave `left` and `right` null.
        const char* suffix = kind == Kind::Agents ? "Agents" : "Tasks";
        left = form.findChild<QListWidget*>(QStringLiteral("lboAvailable") + QLatin1String(suffix));
        right = form.findChild<QListWidget*>(QStringLiteral("lboSelected") + QLatin1String(suffix));
    }
    void Click(const char* button) {
        QTest::mouseClick(form.findChild<QPushButton*>(QLatin1String(button)), Qt::LeftButton);
    }
    // Returns rows hidden by the filter as well, so a test about the filter has to look at
    // isHidden itself.
    static QStringList Texts(const QListWidget& list) {
        QStringList texts;
        for (int i = 0; i < list.count(); ++i)
            texts << list.item(i)->text();
        return texts;
    }
    // Replaces the selection instead of adding to it. Rows count from 0 and must exist, since
    // item() returns null for others.
    void SelectRows(QListWidget& list, std::initializer_list<int> rows) {
        list.clearSelection();
        for (int row : rows)
            list.item(row)->setSelected(true);
    }

    // Not passed to the picker, though its captions depend on it. It is declared before `form` so
    // that the language is in place when the picker is built.
    Language texts;
    ScriptedPrompt prompt;
    // Declared before `form` and therefore destroyed after it, so the name function stays valid
    // for the picker's whole life.
    AgentMapping names;
    SelectItemsForm form;
    QListWidget* left = nullptr;
    QListWidget* right = nullptr;
};

// One row of the caption table: the kind and language to build, then the object name, window title
// and the two list labels expected from them.
struct PickerCase {
    Kind kind;
    int16_t language;
    const char* object;
    const char* title;
    const char* available;
    const char* selected;
};

class PickerTexts : public ::testing::TestWithParam<PickerCase> {};

TEST_P(PickerTexts, CaptionsComeFromTheTablesOfTheirKind) {
    const PickerCase& c = GetParam();
    PickerRig rig(c.kind, c.language);
    rig.form.SetAvailable(Items({1, 2, 3, 4, 5}));
    rig.form.SetSelected(Items({2, 4}));
    EXPECT_EQ(rig.form.objectName().toStdString(), c.object);
    // Asserts instead of expecting, because both pointers come from a lookup by name that returns
    // null when the widget is missing.
    ASSERT_TRUE(rig.left && rig.right);
    EXPECT_EQ(rig.form.windowTitle().toStdString(), c.title);
    EXPECT_EQ(rig.form.findChild<QLabel*>("lblAvailable")->text().toStdString(), c.available);
    EXPECT_EQ(rig.form.findChild<QLabel*>("lblSelected")->text().toStdString(), c.selected);
    QStringList arrows;
    for (const char* b : {"cmdAdd", "cmdRemove", "cmdAddAll", "cmdRemoveAll", "cmdOK", "cmdCancel"})
        arrows << rig.form.findChild<QPushButton*>(b)->text();
    // The arrows and OK are the same in both languages; only the Cancel caption differs.
    EXPECT_EQ(arrows.join(' ').toStdString(),
              std::string("-> <- ->> <<- OK ") + (c.language == 0 ? "Abbruch" : "Cancel"));
    EXPECT_TRUE(rig.prompt.Texts.isEmpty()) << rig.prompt.Texts.join('\n').toStdString();
    rig.form.show();
    // Drops the three-letter prefix for the picture's name: "frmSelectAgents" becomes
    // "selectagents".
    SaveLanguagePicture(rig.form, QString::fromLatin1(c.object).mid(3).toLower());
}

INSTANTIATE_TEST_SUITE_P(BothKindsBothLanguages, PickerTexts,
                         ::testing::Values(PickerCase{Kind::Agents, 0, "frmSelectAgents",
                                                      "Bearbeiter auswählen",
                                                      "Verfügbare Bearbeiter:", "Ausgewählte Bearbeiter:"},
                                           PickerCase{Kind::Agents, 10000, "frmSelectAgents", "Select Agents",
                                                      "Available Agents:", "Selected Agents:"},
                                           PickerCase{Kind::Tasks, 0, "frmSelectTasks", "Aufgaben auswählen",
                                                      "Verfügbare Aufgaben:", "Ausgewählte Aufgaben:"},
                                           PickerCase{Kind::Tasks, 10000, "frmSelectTasks", "Select Tasks",
                                                      "Available Tasks:", "Selected Tasks:"}));

TEST(SelectItemsForm, MovesEntriesAcrossAndKeepsEachNumberOnce) {
    PickerRig rig;
    rig.form.SetAvailable(Items({1, 2, 3, 4, 5}));
    // A number that is not available and a repeated one are passed over.
    rig.form.SetSelected(Items({2, 9}));
    EXPECT_EQ(PickerRig::Texts(*rig.left).join(',').toStdString(), "Anna,Bernd,Clara,Dora,Emil");
    EXPECT_EQ(PickerRig::Texts(*rig.right).join(',').toStdString(), "Bernd");

    // Rows 0 and 1 are Anna and Bernd. Bernd is already chosen, so only Anna is appended, and the
    // second click on Add finds nothing new.
    rig.SelectRows(*rig.left, {0, 1});
    rig.Click("cmdAdd");
    rig.Click("cmdAdd");
    EXPECT_EQ(PickerRig::Texts(*rig.right).join(',').toStdString(), "Bernd,Anna");
    EXPECT_EQ(rig.left->selectedItems().size(), 2); // the left list keeps its selection

    rig.Click("cmdAddAll");
    // Add All keeps the entries already there in place and appends the missing ones in the order
    // of the left list.
    EXPECT_EQ(PickerRig::Texts(*rig.right).join(',').toStdString(), "Bernd,Anna,Clara,Dora,Emil");

    // Two neighbours and a third entry further down go together.
    rig.SelectRows(*rig.right, {1, 2, 4});
    rig.Click("cmdRemove");
    EXPECT_EQ(PickerRig::Texts(*rig.right).join(',').toStdString(), "Bernd,Dora");

    rig.Click("cmdOK");
    EXPECT_EQ(rig.form.Result(), DialogResultOK);
    EXPECT_FALSE(rig.form.isVisible());
    ASSERT_TRUE(rig.form.Selected());
    // Bernd and Dora are left, and they come back as their numbers 2 and 4.
    EXPECT_EQ(Numbers(*rig.form.Selected()), (std::vector<int>{2, 4}));
}

// The filter keeps the names that contain its text; Add and Add All take only what it shows. Long
// names are not cut: both lists are wide enough for the longest.
TEST(SelectItemsForm, TheFilterKeepsMatchingNamesAndLongNamesFit) {
    PickerRig rig;
    const QString longName = QStringLiteral("Zentrale Beschaffung Kern-Einkauf M. Neumann");
    rig.names.AddAgent(longName); // number 6
    rig.form.SetAvailable(Items({1, 2, 3, 4, 5, 6}));
    rig.form.SetSelected(Items({}));
    auto* filter = rig.form.findChild<QLineEdit*>(QStringLiteral("txtFilter"));
    ASSERT_NE(filter, nullptr);
    EXPECT_EQ(filter->placeholderText(), QString::fromUtf8("Namen filtern"));
    // Measures the name in the list's own font. The minimum width must exceed it, and the right
    // list must match even though it is still empty.
    const int needed = QFontMetrics(rig.left->font()).horizontalAdvance(longName);
    EXPECT_GT(rig.left->minimumWidth(), needed);
    EXPECT_EQ(rig.right->minimumWidth(), rig.left->minimumWidth());

    // Selects before filtering on purpose: Anna is selected and then hidden, and Add must pass her
    // over.
    rig.SelectRows(*rig.left, {0, 1});      // Anna, Bernd
    // The match ignores case and may sit anywhere in the name: "ERN" is found in "Bernd" and in
    // "Kern-Einkauf".
    filter->setText(QStringLiteral("ERN")); // Bernd, Kern-Einkauf
    QStringList shown;
    for (int i = 0; i < rig.left->count(); ++i)
        if (!rig.left->item(i)->isHidden()) shown << rig.left->item(i)->text();
    EXPECT_EQ(shown, QStringList({"Bernd", longName}));
    rig.Click("cmdAdd");
    EXPECT_EQ(PickerRig::Texts(*rig.right), QStringList{"Bernd"}) << "the hidden Anna is not added";
    rig.Click("cmdAddAll");
    EXPECT_EQ(PickerRig::Texts(*rig.right), QStringList({"Bernd", longName}));
    filter->clear();
    // With the filter gone all six names count again. The four missing ones follow the two chosen
    // earlier, which gives the order 2, 6, 1, 3, 4, 5.
    rig.Click("cmdAddAll");
    EXPECT_EQ(rig.right->count(), 6);
    rig.Click("cmdOK");
    ASSERT_TRUE(rig.form.Selected());
    EXPECT_EQ(Numbers(*rig.form.Selected()), (std::vector<int>{2, 6, 1, 3, 4, 5}));
}

TEST(SelectItemsForm, RepeatedInitialNumbersShowOnce) {
    PickerRig rig;
    rig.form.SetAvailable(Items({1, 2, 3}));
    // Built by hand without the second argument that Items passes, so that the same number goes in
    // twice.
    Workflow::ItemList repeated;
    repeated.Add(int16_t(2));
    repeated.Add(int16_t(2));
    repeated.Add(int16_t(3));
    rig.form.SetSelected(repeated);
    EXPECT_EQ(PickerRig::Texts(*rig.right).join(',').toStdString(), "Bernd,Clara");
}

TEST(SelectItemsForm, CancelAndTheCloseBoxReturnNothingAfterMoves) {
    for (const bool closeBox : {false, true}) {
        PickerRig rig;
        rig.form.SetAvailable(Items({1, 2, 3}));
        rig.form.SetSelected(Items({}));
        rig.form.show();
        // Makes a choice first, so that the checks below prove it is dropped and not merely that
        // none was made.
        rig.Click("cmdAddAll");
        if (closeBox)
            rig.form.close();
        else
            rig.Click("cmdCancel");
        EXPECT_EQ(rig.form.Result(), DialogResultCancel) << closeBox;
        EXPECT_FALSE(rig.form.Selected()) << closeBox;
        EXPECT_FALSE(rig.form.isVisible()) << closeBox;
    }
}

// Selected() tells two cases apart: a choice that holds no entries, and no choice at all. Emptying
// the right list and pressing OK gives the first, so a caller must test for presence before
// looking at the contents.
TEST(SelectItemsForm, OkWithNothingChosenIsAnEmptyChoiceNotNone) {
    PickerRig rig;
    rig.form.SetAvailable(Items({1, 2, 3}));
    rig.form.SetSelected(Items({1, 3}));
    rig.Click("cmdRemoveAll");
    EXPECT_EQ(rig.right->count(), 0);
    rig.Click("cmdOK");
    ASSERT_TRUE(rig.form.Selected());
    EXPECT_TRUE(rig.form.Selected()->IsEmpty());
}

TEST(SelectItemsForm, WithoutAnInitialChoiceNothingCanBeAddedOrReturned) {
    PickerRig rig;
    rig.form.SetAvailable(Items({1, 2}));
    // No SetSelected call came before, so there is no choice to add to and the click does nothing.
    rig.Click("cmdAddAll");
    EXPECT_EQ(rig.right->count(), 0);
    rig.Click("cmdOK");
    EXPECT_EQ(rig.form.Result(), DialogResultOK);
    // OK can be the result while there is still no choice, so a caller cannot go by Result()
    // alone.
    EXPECT_FALSE(rig.form.Selected());

    // New available items discard the choice made before.
    rig.form.SetSelected(Items({1}));
    // The order matters: SetAvailable throws away the choice, so SetSelected has to come after it.
    // Add All below has no effect for the same reason as above.
    rig.form.SetAvailable(Items({1, 2}));
    EXPECT_EQ(rig.right->count(), 0);
    rig.Click("cmdAddAll");
    EXPECT_EQ(rig.right->count(), 0);
}

// The program's pickers on a workflow loaded from the analysis fixture.
struct WorkflowPickerTest : ::testing::Test {
    WorkflowPickerTest() { workflow.Load(QStringLiteral(MODEL_TEST_DATA "/awb-golden.awb")); }

    /// Runs `pick` while `act` works the one dialog that it shows.
    template <typename Pick> static auto Run(Pick pick, ModalDriver::Step act) {
        ModalDriver driver;
        driver.Steps << std::move(act);
        auto result = pick();
        EXPECT_EQ(driver.Seen.size(), 1);
        return result;
    }
    static void Click(QWidget& dialog, const char* button) {
        QTest::mouseClick(dialog.findChild<QPushButton*>(QLatin1String(button)), Qt::LeftButton);
    }

    Language texts;
    Workflow workflow;
    ProgramDialogs dialogs;
};

TEST_F(WorkflowPickerTest, AgentsAndTasksAreOfferedByNameAndTheChoiceComesBack) {
    QStringList offered;
    auto agents = Run([&] { return dialogs.SelectAgents(workflow); },
                      [&](QWidget& dialog) {
                          auto* left = dialog.findChild<QListWidget*>("lboAvailableAgents");
                          for (int i = 0; i < left->count(); ++i)
                              offered << left->item(i)->text();
                          // Clears whatever the picker started with, so the result can hold only
                          // the entry added next.
                          Click(dialog, "cmdRemoveAll");
                          left->item(left->count() - 1)->setSelected(true);
                          Click(dialog, "cmdAdd");
                          Click(dialog, "cmdOK");
                      });
    EXPECT_EQ(offered.size(), workflow.AvailableAgents()->Count());
    // The workflow's list counts from 1 while widget rows count from 0, so Item(1) is the first
    // row and Item(size) the last.
    EXPECT_EQ(offered.first(), workflow.mapAgents->GetAgentName(workflow.AvailableAgents()->Item(1)));
    ASSERT_TRUE(agents);
    EXPECT_EQ(Numbers(*agents), std::vector<int>{workflow.AvailableAgents()->Item(int(offered.size()))});

    auto tasks = Run([&] { return dialogs.SelectTasks(workflow); },
                     [&](QWidget& dialog) {
                         EXPECT_TRUE(dialog.findChild<QListWidget*>("lboAvailableTasks"));
                         Click(dialog, "cmdCancel");
                     });
    EXPECT_FALSE(tasks);
}

TEST_F(WorkflowPickerTest, AnEmptyChoiceLeavesTheWorkflowUsable) {
    auto none = Run([&] { return dialogs.SelectAgents(workflow); },
                    [&](QWidget& dialog) {
                        Click(dialog, "cmdRemoveAll");
                        Click(dialog, "cmdOK");
                    });
    ASSERT_TRUE(none);
    workflow.SetSelectedAgents(std::make_shared<Workflow::ItemList>(*none));
    // With no agent selected, no document counts as selected. Documents are numbered from 1 up to
    // and including NumOfDocs.
    for (int16_t d = 1; d <= workflow.NumOfDocs(); ++d)
        EXPECT_FALSE(workflow.DocSelected(d));
    // Everything stays on offer, so the next choice can bring the documents back.
    auto all = Run([&] { return dialogs.SelectAgents(workflow); },
                   [&](QWidget& dialog) {
                       Click(dialog, "cmdAddAll");
                       Click(dialog, "cmdOK");
                   });
    ASSERT_TRUE(all);
    workflow.SetSelectedAgents(std::make_shared<Workflow::ItemList>(*all));
    for (int16_t d = 1; d <= workflow.NumOfDocs(); ++d)
        EXPECT_TRUE(workflow.DocSelected(d));
}

// A workflow with nothing loaded must give no choice without opening a dialog. No driver is set up
// here, so a dialog that did open would have nothing to close it.
TEST_F(WorkflowPickerTest, AWorkflowWithoutTasksOffersNoTaskPicker) {
    Workflow empty;
    EXPECT_FALSE(dialogs.SelectTasks(empty));
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
}
} // namespace
