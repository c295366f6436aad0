/*
 * Holds the main window's workbook and keeps the menus in step with its two workflow slots. A
 * command that opens something calls EnsureWorkbook, lets the workbook open or load, and hands the
 * resulting mode to ChooseFirstView, which either opens a first view or takes the new workflow out
 * again. The active workflow number and the viewOpened_ flag carry the state between these steps.
 */
#include "app/MainAnalysis.h"

#include "app/MainForm.h"
#include "app/MainFrame.h"
#include "app/MainMenus.h"
#include "app/MenuAppearance.h"
#include "app/ViewCommandTable.h"
#include "app/ViewMenuBar.h"
#include "windows/Dialogs.h"
#include "windows/Prompt.h"

#include "model/ProgramTexts.h"
#include "model/StringHelpers.h"

#include <QAction>
#include <QMdiArea>
#include <QMdiSubWindow>

namespace {
// The order in which the first-view choice matches a chosen title against the view items.
const char* const kMatchOrder[] = {"mnuViewWorkstepAgent", "mnuViewWorkstepTask", "mnuViewWorkstepAgentTask",
                                   "mnuViewSingleTask",    "mnuViewSingleAgent",  "mnuViewSingleAgentTask",
                                   "mnuViewOneTask",       "mnuViewOneAgent",     "mnuViewOneAgentTask"};
} // namespace

MainAnalysis::MainAnalysis(const MainFormSeams& seams, MainFrame& frame) : seams_(seams), frame_(frame) {}

// ChooseFirstView takes this number as the slot of the workflow just opened, so it must be set
// before that call.
void MainAnalysis::SetActiveWorkflow(int16_t number) {
    activeWorkflow_ = number;
    ShowOpenCommandsState();
}

void MainAnalysis::CloseWorkBook() {
    // The member is emptied before closing starts, so code that calls back meanwhile finds no
    // workbook; the local pointer keeps the object alive until the close returns.
    if (auto workbook = std::exchange(workbook_, nullptr)) workbook->CloseWorkBook();
    activeWorkflow_ = 0;
    // Needs workbook_ to be null already: it ends by working out the open commands anew, and they
    // come back only when Full() is false.
    DisableWorkbookMenus();
    frame_.SetStatusText(ResString(4011));
}

void MainAnalysis::DiffCalculated(const DiffWorkflow* diff, const QString& failure) {
    if (!diff) {
        // No result and no reason means there is nothing to report, so status text and boxes stay
        // as they are.
        if (failure.isEmpty()) return;
        frame_.SetStatusText(ResString(7407));
        seams_.prompt->MsgBoxDetail(ResString(7407), DisplayText(failure), BoxOKOnly + BoxCritical);
        return;
    }
    const qsizetype one = static_cast<qsizetype>(diff->DiffWorkflow1().size());
    const qsizetype two = static_cast<qsizetype>(diff->DiffWorkflow2().size());
    if (one + two == 0) {
        frame_.SetStatusText(ResString(7406));
        seams_.prompt->MsgBox(ResString(7406), BoxOKOnly + BoxInformation);
        return;
    }
    QString text = ResString(7405);
    // With 3 entries in the first list and 2 in the second, |1 becomes 5, |2 becomes 3 and |3
    // becomes 2.
    text.replace(QStringLiteral("|1"), QString::number(one + two))
        .replace(QStringLiteral("|2"), QString::number(one))
        .replace(QStringLiteral("|3"), QString::number(two));
    frame_.SetStatusText(text);
}

// True only when this call made the workbook. The caller needs that after a failed open, to drop a
// fresh workbook but keep one that already held a workflow.
bool MainAnalysis::EnsureWorkbook() {
    if (workbook_) return false;
    WorkbookServices services;
    services.dialogs = seams_.dialogs;
    services.prompt = seams_.prompt;
    services.import = seams_.import;
    services.views = seams_.views;
    services.tools = seams_.tools;
    services.host = this;
    workbook_ = std::make_shared<Workbook>(services);
    return true;
}

void MainAnalysis::DropWorkbook(const std::shared_ptr<Workbook>& made) {
    // Compares first, because the workbook may have been closed or replaced since the caller took
    // its pointer.
    if (workbook_ == made) workbook_.reset();
}

void MainAnalysis::Release() {
    if (auto workbook = std::exchange(workbook_, nullptr)) workbook->CloseWorkBook();
}

bool MainAnalysis::Full() const {
    return workbook_ && workbook_->SlotFilled(1) && workbook_->SlotFilled(2);
}

void MainAnalysis::OpenViewOf(const ViewCommandRecord& item) {
    if (!workbook_) return;
    const int16_t n = workbook_->FilledSlot(activeWorkflow_);
    // A second owner, so the workbook outlives the call even if workbook_ is reset while the view
    // opens.
    auto workbook = workbook_;
    // Without a filled slot, n is 0 and the flag turns false without OpenView being called.
    viewOpened_ = n != 0 && workbook->OpenView(item.graphKind, item.entity, n,
                                               frame_.Menus().Caption(QString::fromLatin1(item.name)));
}

void MainAnalysis::ChooseFirstView(int16_t mode) {
    // Mode 0 means nothing was opened, so menus and an earlier workflow stay untouched;
    // viewOpened_ then keeps its old value and says nothing about this attempt.
    if (mode == 0) return;
    for (const char* name : {"mnuFileDatabaseClose", "mnuFileSave", "mnuView"})
        frame_.Menus().Action(QString::fromLatin1(name))->setEnabled(true);
    QList<const char*> offered;
    switch (mode) {
    case WorkflowModeAgents:
        offered = {"mnuViewWorkstepAgent", "mnuViewSingleAgent", "mnuViewOneAgent"};
        break;
    case WorkflowModeTasks:
        offered = {"mnuViewWorkstepTask", "mnuViewSingleTask", "mnuViewOneTask"};
        break;
    default:
        // Any other mode offers each view command that has a graph kind.
        for (const ViewCommandRecord& item : ViewCommandRecords())
            if (item.graphKind != 0) offered.append(item.name);
        break;
    }
    QStringList titles;
    for (const char* name : offered) {
        QAction* a = frame_.Menus().Action(QString::fromLatin1(name));
        a->setEnabled(true);
        titles.append(PlainCaption(a->text()));
    }
    // Read before the dialog and the view opening run, so a later change of activeWorkflow_ cannot
    // make the code below close a different slot.
    const int16_t newSlot = activeWorkflow_;
    const QString chosen = PlainCaption(seams_.dialogs->ChooseViewTitle(titles));
    // A true left from an earlier view would make a cancelled choice look like success and keep
    // the new workflow.
    viewOpened_ = false;
    for (const char* name : kMatchOrder) {
        const ViewCommandRecord* v = FindViewCommand(name);
        // An empty answer matches no item, so it takes the same path as a view that failed to
        // open.
        if (v && !chosen.isEmpty() && frame_.Menus().Caption(QString::fromLatin1(name)) == chosen) {
            OpenViewOf(*v);
            break;
        }
    }
    if (viewOpened_) {
        ShowOpenCommandsState(); // the new view's menus too
        return;
    }
    // Without a first view only the workflow just filed goes; one opened before stays.
    auto workbook = workbook_;
    // With slot 1 filled earlier and the new workflow in slot 2, only slot 2 is closed. If the new
    // one stands alone, the whole workbook goes and the menus are disabled.
    if (workbook && workbook->SlotFilled(newSlot) && workbook->SlotFilled(newSlot == 1 ? 2 : 1))
        workbook->CloseWorkflow(newSlot);
    else
        CloseWorkBook();
}

void MainAnalysis::DisableWorkbookMenus() {
    // The nine view items too, so none of a former analysis stays enabled under the View menu.
    for (const char* name : {"mnuViewWorkstepAgent", "mnuViewWorkstepTask", "mnuView", "mnuFileDatabaseClose",
                             "mnuFileSave", "mnuFileSaveSettings"})
        frame_.Menus().Action(QString::fromLatin1(name))->setEnabled(false);
    for (const ViewCommandRecord& item : ViewCommandRecords())
        if (item.graphKind != 0) frame_.Menus().Action(QString::fromLatin1(item.name))->setEnabled(false);
    ShowOpenCommandsState();
}

void MainAnalysis::ShowOpenCommandsState() {
    // Both slots must be filled to block opening; without a workbook this is false and the
    // commands are enabled.
    const bool full = Full();
    // The views' open item follows their menu state; load and open with settings have none.
    for (const char* name : {"mnuFileDatabaseOpen", "mnuFileLoad", "mnuFileOpenWithSettings"}) {
        const QString item = QString::fromLatin1(name);
        if (QAction* own = frame_.Menus().Action(item)) own->setEnabled(!full);
        if (item == QLatin1String("mnuFileDatabaseOpen")) continue;
        // View windows that own a menu bar carry their own actions under the same object names, so
        // these are switched along with the main window's.
        for (QMdiSubWindow* child : frame_.Area()->subWindowList())
            if (child->widget() && dynamic_cast<MenuBarOwner*>(child->widget()))
                for (QAction* action : child->widget()->findChildren<QAction*>(item))
                    action->setEnabled(!full);
    }
}
