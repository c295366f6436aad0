#pragma once

#include "app/Workbook.h"

#include "model/Codes.h"

#include <memory>

class MainFrame;
struct MainFormSeams;

/// The analysis the main window holds: at most one workbook, the workflow the window's commands act
/// on, the nine view commands and the choice of the first view after every open or load. The
/// workbook reports back here.
class MainAnalysis : public WorkbookHost {
  public:
    /// `seams` are read at each use; all must outlive the analysis.
    MainAnalysis(const MainFormSeams& seams, MainFrame& frame);

    /// The workflow the save, settings and view commands act on: a filled slot, or 0 without one.
    int16_t ActiveWorkflow() const { return activeWorkflow_; }
    void SetActiveWorkflow(int16_t number) override;
    void CloseWorkBook() override;
    void DiffCalculated(const DiffWorkflow* diff, const QString& failure) override;
    std::shared_ptr<Workbook> TheWorkbook() const { return workbook_; }
    /// Whether the last view command opened its view.
    bool ViewOpened() const { return viewOpened_; }

    /// Makes the workbook if there is none; true when this call made it.
    bool EnsureWorkbook();
    /// An open or load that made `made` and filed nothing: it goes, unless another has come meanwhile.
    void DropWorkbook(const std::shared_ptr<Workbook>& made);
    /// Closes and drops the workbook and leaves the menus as they stand: the window is going.
    void Release();
    /// Whether the analysis holds two workflows and can take no third.
    bool Full() const;

    /// After every open or load: enables what an analysis needs and asks for the first view.
    void ChooseFirstView(int16_t mode);
    /// Disables the items that need an analysis, the nine view items among them.
    void DisableWorkbookMenus();
    /// The open and load commands, the window's and every view's, are disabled while the analysis
    /// holds two workflows, so the menus show that no third one can come.
    void ShowOpenCommandsState();

    void mnuViewWorkstepAgent_Click() {
        OpenViewOf(GraphModeWorkstep, Entity::Agent, "mnuViewWorkstepAgent");
    }
    void mnuViewWorkstepTask_Click() { OpenViewOf(GraphModeWorkstep, Entity::Task, "mnuViewWorkstepTask"); }
    void mnuViewWorkstepAgentTask_Click() {
        OpenViewOf(GraphModeWorkstep, Entity::AgentTask, "mnuViewWorkstepAgentTask");
    }
    void mnuViewSingleAgent_Click() { OpenViewOf(GraphModeSingle, Entity::Agent, "mnuViewSingleAgent"); }
    void mnuViewSingleTask_Click() { OpenViewOf(GraphModeSingle, Entity::Task, "mnuViewSingleTask"); }
    void mnuViewSingleAgentTask_Click() {
        OpenViewOf(GraphModeSingle, Entity::AgentTask, "mnuViewSingleAgentTask");
    }
    void mnuViewOneAgent_Click() { OpenViewOf(GraphModeOneTask, Entity::Agent, "mnuViewOneAgent"); }
    void mnuViewOneTask_Click() { OpenViewOf(GraphModeOneTask, Entity::Task, "mnuViewOneTask"); }
    void mnuViewOneAgentTask_Click() {
        OpenViewOf(GraphModeOneTask, Entity::AgentTask, "mnuViewOneAgentTask");
    }

  private:
    void OpenViewOf(int16_t kind, Entity entity, const char* item);

    const MainFormSeams& seams_;
    MainFrame& frame_;
    std::shared_ptr<Workbook> workbook_;
    int16_t activeWorkflow_ = 0;
    bool viewOpened_ = false;
};
