// Commands that reach the program while another command's dialog is open: the person's commands
// of the main window and of the views are refused then, and a command that held a workflow across
// its dialog finds it again afterwards, or ends with a message, never reading a freed one.
#include "ViewRig.h"

#include "app/ViewCommandTable.h"
#include "app/Workbook.h"
#include "model/ProgramTexts.h"
#include "windows/CommandBoundary.h"

#include <QFileInfo>
#include <QMdiSubWindow>
#include <QPointer>
#include <QTemporaryDir>
#include <QToolBar>
#include <gtest/gtest.h>

namespace {

/// A view of the golden analysis whose workflow has settings to save.
struct SavingView {
    explicit SavingView(const char* item = "mnuViewSingleAgent") {
        rig.RealKinds = true;
        view = rig.Open(item);
        if (auto workbook = rig.window->TheWorkbook())
            if (Workflow* wf = workbook->TheWorkflow(1)) wf->SetTheSettings(std::make_shared<DBSetting>());
    }
    /// The same analysis again as workflow 2; the commands act on workflow 1 all the same.
    void LoadSecondWorkflow() {
        rig.files.Answers << kGolden;
        rig.dialogs.ViewTitles << rig.window->Action(QStringLiteral("mnuViewSingleAgent"))->text();
        rig.window->mnuFileLoad_Click();
        rig.window->SetActiveWorkflow(1);
    }
    void Trigger(const char* item) { view->Controls().MenuItem(QLatin1String(item))->trigger(); }
    /// Runs `close` while the command's dialog (the file dialog or the statistic's picker) is open.
    void WhileOpen(const char* item, std::function<void()> close) {
        if (QLatin1String(item).startsWith(QLatin1String("mnuStatistic")))
            rig.statistics.WhilePicking = std::move(close);
        else
            rig.files.WhileOpen = std::move(close);
    }
    bool WorkflowOpen(int16_t n) const {
        auto workbook = rig.window->TheWorkbook();
        return workbook && workbook->SlotFilled(n);
    }

    ViewRig rig;
    GraphViewWindow* view = nullptr;
    QTemporaryDir folder;
};

TEST(CommandsDuringADialog, EveryCommandOfTheWindowAndOfTheViewIsRefused) {
    SavingView v;
    ASSERT_NE(v.view, nullptr);
    const auto workbook = v.rig.window->TheWorkbook();
    const QStringList logBefore = *v.rig.log;
    const qsizetype requestsBefore = v.rig.files.Requests.size();
    QList<bool> checked;
    const QList<QAction*> buttons = v.view->Controls().Toolbar()->actions();
    for (QAction* button : buttons)
        checked << button->isChecked();
    for (const ViewCommandRecord& record : ViewCommandRecords())
        if (QAction* item = v.view->Controls().MenuItem(QLatin1String(record.name)))
            checked << item->isChecked();
    QPointer<QMdiSubWindow> window = v.view->Surface().Window();
    {
        const ModalDialogScope open;
        for (const ViewCommandRecord& record : ViewCommandRecords()) {
            if (!ViewHandlerOf(record) && !RunsInMainWindow(record)) continue;
            if (QAction* item = v.view->Controls().MenuItem(QLatin1String(record.name))) item->trigger();
            if (record.home != ItemHome::ViewOnly)
                if (QAction* own = v.rig.window->Action(QLatin1String(record.name))) own->trigger();
        }
        for (QAction* button : buttons)
            button->trigger();
        v.rig.window->Action(QStringLiteral("mnuExit"))->trigger();
        window->close();
        v.rig.window->close();
    }
    Settle();
    EXPECT_EQ(v.rig.window->TheWorkbook(), workbook);
    EXPECT_TRUE(v.WorkflowOpen(1));
    ASSERT_TRUE(window);
    EXPECT_TRUE(Present(window.data())->isVisible());
    EXPECT_TRUE(v.rig.window->isVisible());
    EXPECT_FALSE(v.view->State().unloaded);
    EXPECT_EQ(*v.rig.log, logBefore) << "no dialog asked, no view opened";
    EXPECT_EQ(v.rig.files.Requests.size(), requestsBefore);
    EXPECT_TRUE(v.rig.prompt.Texts.isEmpty());
    EXPECT_TRUE(v.rig.statistics.Runs.isEmpty());
    QList<bool> after;
    for (QAction* button : buttons)
        after << button->isChecked();
    for (const ViewCommandRecord& record : ViewCommandRecords())
        if (QAction* item = v.view->Controls().MenuItem(QLatin1String(record.name)))
            after << item->isChecked();
    EXPECT_EQ(after, checked) << "no check mark or two-state button changed";

    // Once the dialog has closed, the same item closes the workflow.
    v.Trigger("mnuFileDatabaseClose");
    EXPECT_EQ(v.rig.window->TheWorkbook(), nullptr);
}

/// A view's command whose dialog is open while a close reaches in.
struct DialogCase {
    const char* name;
    const char* item;   ///< the view's menu item
    const char* suffix; ///< of the file the command saves; "" for the statistic
};

const DialogCase kDialogCases[] = {
    {"SaveSettings", "mnuFileSaveSettings", "SET"},
    {"SaveAnalysis", "mnuFileSave", "AWB"},
    {"StatisticPicker", "mnuStatisticSingleOneAT", ""},
};

std::string CaseName(const ::testing::TestParamInfo<DialogCase>& p) {
    return p.param.name;
}

class ACloseFromTheMenus : public ::testing::TestWithParam<DialogCase> {};

// Every way a person closes the workflow waits for the dialog: the command ends on the workflow it
// started with.
TEST_P(ACloseFromTheMenus, WaitsForTheDialogAndTheCommandEndsOnItsWorkflow) {
    const DialogCase& c = GetParam();
    SavingView v;
    ASSERT_NE(v.view, nullptr);
    const QString file = v.folder.filePath(QStringLiteral("saved.") + QLatin1String(c.suffix));
    if (*c.suffix) v.rig.files.Answers << file;
    QPointer<QMdiSubWindow> window = v.view->Surface().Window();
    v.WhileOpen(c.item, [&] {
        v.Trigger("mnuFileDatabaseClose");
        v.rig.window->Action(QStringLiteral("mnuFileDatabaseClose"))->trigger();
        v.rig.prompt.Answers << AnswerYes; // were the close box to ask, close the workflow
        window->close();
    });
    v.Trigger(c.item);
    Settle();
    EXPECT_TRUE(v.WorkflowOpen(1));
    EXPECT_TRUE(window);
    if (*c.suffix) {
        EXPECT_TRUE(QFileInfo(file).isFile()) << "saved";
        EXPECT_TRUE(v.rig.prompt.Texts.isEmpty());
    } else {
        EXPECT_EQ(v.rig.statistics.Found, QStringList{QStringLiteral("same")});
    }
    EXPECT_EQ(v.rig.files.WhileOpen, nullptr);
    EXPECT_EQ(v.rig.statistics.WhilePicking, nullptr);
}

INSTANTIATE_TEST_SUITE_P(CommandsDuringADialog, ACloseFromTheMenus, ::testing::ValuesIn(kDialogCases),
                         CaseName);

class AClosePastTheGuard : public ::testing::TestWithParam<DialogCase> {};

// A close that reaches in past the guard all the same: the command finds the workflow gone and
// neither reads it nor acts on the other workflow in its place; a save says why nothing was saved.
TEST_P(AClosePastTheGuard, EndsTheCommandWithoutTouchingTheFreedWorkflow) {
    const DialogCase& c = GetParam();
    SavingView v;
    ASSERT_NE(v.view, nullptr);
    v.LoadSecondWorkflow();
    ASSERT_TRUE(v.WorkflowOpen(2));
    v.rig.window->TheWorkbook()->TheWorkflow(2)->SetTheSettings(std::make_shared<DBSetting>());
    const QString file = v.folder.filePath(QStringLiteral("saved.") + QLatin1String(c.suffix));
    if (*c.suffix) v.rig.files.Answers << file;
    v.WhileOpen(c.item, [&] { v.view->Commands().CloseWorkflow(); });
    v.Trigger(c.item);
    Settle();
    EXPECT_FALSE(v.WorkflowOpen(1));
    EXPECT_TRUE(v.WorkflowOpen(2));
    if (*c.suffix) {
        EXPECT_FALSE(QFileInfo::exists(file)) << "workflow 2 is not saved in the place of workflow 1";
        ASSERT_EQ(v.rig.prompt.Texts.size(), 1);
        EXPECT_EQ(v.rig.prompt.Texts.first(), ResString(7500));
        EXPECT_EQ(v.rig.window->StatusText(), ResString(4003));
        EXPECT_TRUE(
            QString::fromUtf8(v.rig.trace.data()).contains(QStringLiteral("LOG: ") + ResString(7500)));
    } else {
        EXPECT_EQ(v.rig.statistics.Found, QStringList{QStringLiteral("gone")});
    }
}

INSTANTIATE_TEST_SUITE_P(CommandsDuringADialog, AClosePastTheGuard, ::testing::ValuesIn(kDialogCases),
                         CaseName);

} // namespace
