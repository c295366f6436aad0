// What the main window says about opens and differences, with real graph views over loaded analyses:
// the limit of two workflows in its box and its menus, the status after a cancelled first view, and
// the count of documents that differ.
#include "ViewRig.h"

#include "app/GraphViewWindow.h"
#include "app/MainForm.h"
#include "app/ViewControls.h"
#include "model/ProgramTexts.h"

#include <QAction>
#include <gtest/gtest.h>

namespace {
QString Text(int id) {
    return ProgramTextTable().At(id + LanguageOffset());
}

// Loads `file` as the next workflow with its first view, the sequence of agents.
GraphViewWindow* Load(ViewRig& rig, const QString& file) {
    rig.files.Answers << file;
    rig.dialogs.ViewTitles << rig.window->Action(QStringLiteral("mnuViewWorkstepAgent"))->text();
    rig.window->mnuFileLoad_Click();
    auto workbook = rig.window->TheWorkbook();
    const int16_t n = workbook && workbook->SlotFilled(2) ? 2 : 1;
    return workbook && !workbook->Views(n).isEmpty()
               ? dynamic_cast<GraphViewWindow*>(workbook->Views(n).last())
               : nullptr;
}

// Whether the open commands can be chosen: the main window's, and those of every view.
QStringList OpenCommandsEnabled(ViewRig& rig) {
    QStringList enabled;
    for (const char* name : {"mnuFileDatabaseOpen", "mnuFileLoad", "mnuFileOpenWithSettings"}) {
        if (rig.window->Action(QLatin1String(name))->isEnabled()) enabled << QStringLiteral("main ") + name;
        auto workbook = rig.window->TheWorkbook();
        for (int16_t n : {int16_t(1), int16_t(2)})
            for (WorkbookView* view : workbook ? workbook->Views(n) : QList<WorkbookView*>())
                if (auto* window = dynamic_cast<GraphViewWindow*>(view))
                    if (window->Controls().MenuItem(name)->isEnabled())
                        enabled << QStringLiteral("view%1 ").arg(n) + name;
    }
    return enabled;
}

TEST(Messages, AThirdWorkflowIsRefusedWithWhyAndTheOpenCommandsShowIt) {
    for (const char* language : {"g", "e"}) {
        ViewRig rig(language);
        ASSERT_NE(Load(rig, kGolden), nullptr) << language;
        EXPECT_EQ(OpenCommandsEnabled(rig).size(), 6) << "one workflow: all open commands";
        ASSERT_NE(Load(rig, kGolden), nullptr) << language;
        EXPECT_TRUE(OpenCommandsEnabled(rig).isEmpty()) << OpenCommandsEnabled(rig).join(", ").toStdString();

        // A command that arrives all the same (a dropped file, a view that missed the change) says why.
        const QString status = rig.window->StatusText();
        rig.files.Requests.clear();
        for (void (MainForm::*command)() :
             {&MainForm::mnuFileLoad_Click, &MainForm::mnuFileDatabaseOpen_Click,
              &MainForm::mnuFileOpenWithSettings_Click}) {
            rig.prompt.Texts.clear();
            ((*rig.window).*command)();
            ASSERT_EQ(rig.prompt.Texts, QStringList{Text(7403)}) << language;
            EXPECT_EQ(rig.prompt.Flags.last(), BoxOKOnly + BoxInformation);
        }
        EXPECT_TRUE(rig.files.Requests.isEmpty()) << "no file dialog for what cannot be opened";
        EXPECT_EQ(rig.window->StatusText(), status);
        EXPECT_EQ(rig.window->TheWorkbook()->Views(2).size(), 1);

        // With one workflow closed another can come again.
        rig.window->TheWorkbook()->CloseWorkflow(1);
        EXPECT_EQ(OpenCommandsEnabled(rig),
                  QStringList({"main mnuFileDatabaseOpen", "view2 mnuFileDatabaseOpen", "main mnuFileLoad",
                               "view2 mnuFileLoad", "main mnuFileOpenWithSettings",
                               "view2 mnuFileOpenWithSettings"}));
    }
}

// Cancelling the first view of a second workflow takes only that one away; the status says the open
// or load was stopped, not that it succeeded.
TEST(Messages, ACancelledFirstViewOfASecondWorkflowLeavesATrueStatus) {
    struct Case {
        const char* name;
        bool load;
        int status;
    };
    const Case cases[] = {{"load", true, 4006}, {"open", false, 4009}};
    for (const char* language : {"g", "e"})
        for (const Case& c : cases) {
            ViewRig rig(language);
            ASSERT_NE(Load(rig, kGolden), nullptr);
            if (c.load) {
                rig.files.Answers << kGolden;
                rig.window->mnuFileLoad_Click();
            } else {
                rig.dialogs.Databases << QStringLiteral("zwei.nsf");
                rig.dialogs.ViewNames << QStringLiteral("faelle");
                FieldChoice f;
                f.AgentField = QStringLiteral("Bearbeiter");
                rig.dialogs.Fields << f;
                rig.dialogs.Filters << NamePartAll;
                rig.window->mnuFileDatabaseOpen_Click();
            }
            EXPECT_EQ(rig.dialogs.OfferedTitles.size(), 2) << c.name;
            EXPECT_EQ(rig.window->StatusText(), Text(c.status)) << c.name << " " << language;
            EXPECT_TRUE(rig.window->TheWorkbook()->SlotFilled(1)) << c.name;
            EXPECT_FALSE(rig.window->TheWorkbook()->SlotFilled(2)) << c.name;
            EXPECT_EQ(OpenCommandsEnabled(rig).size(), 6) << c.name;
        }
}

// Calculate differences says in the status line how many documents differ, and in a box when none do.
TEST(Messages, CalculateDifferencesSaysHowManyDocumentsDiffer) {
    for (const char* language : {"g", "e"}) {
        ViewRig rig(language);
        ASSERT_NE(Load(rig, kGolden), nullptr);
        GraphViewWindow* second = Load(rig, kGolden);
        ASSERT_NE(second, nullptr);
        second->Controls().MenuItem("mnuCalcDiffWorkflow")->trigger();
        EXPECT_EQ(rig.prompt.Texts, QStringList{Text(7406)}) << language;
        EXPECT_EQ(rig.prompt.Flags.last(), BoxOKOnly + BoxInformation);
        EXPECT_EQ(rig.window->StatusText(), Text(7406));

        // Against an analysis of other documents: two of the first differ, one of the second.
        rig.window->TheWorkbook()->CloseWorkflow(2);
        ASSERT_NE(Load(rig, QStringLiteral(MODEL_TEST_DATA "/awb-windows1252.awb")), nullptr) << language;
        rig.prompt.Texts.clear();
        dynamic_cast<GraphViewWindow*>(rig.window->TheWorkbook()->Views(2).first())
            ->Controls()
            .MenuItem("mnuCalcDiffWorkflow")
            ->trigger();
        EXPECT_TRUE(rig.prompt.Texts.isEmpty()) << rig.prompt.Texts.join('|').toStdString();
        EXPECT_EQ(rig.window->StatusText(),
                  Text(7405).replace("|1", "3").replace("|2", "2").replace("|3", "1"));
    }
}
} // namespace
