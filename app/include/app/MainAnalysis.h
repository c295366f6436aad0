#pragma once

#include "app/Workbook.h"

#include "model/Codes.h"

#include <memory>

class MainFrame;
struct MainFormSeams;
struct ViewCommandRecord;

/// The analysis the main window holds: at most one workbook, the workflow the window's commands act
/// on, the opener of the nine view items and the choice of the first view after every open or load. The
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

    /// A view item of the main window: opens a view of its kind of the active workflow.
    void OpenViewOf(const ViewCommandRecord& item);

  private:
    const MainFormSeams& seams_;
    MainFrame& frame_;
    std::shared_ptr<Workbook> workbook_;
    int16_t activeWorkflow_ = 0;
    bool viewOpened_ = false;
};
