#pragma once

#include "app/ViewState.h"
#include "windows/ToolWindowLinks.h"

#include <memory>

class ViewControls;
class Workbook;
class WorkbookView;

/// The selected nodes of a view, the marking of their paths, hide mode, the information panel and
/// the tool windows that show the view's selection.
class NodeSelection {
  public:
    NodeSelection(WorkbookView& view, std::weak_ptr<Workbook> workbook, ViewState& state,
                  ViewControls& controls)
        : view_(view), workbook_(std::move(workbook)), state_(state), controls_(controls) {}

    /// The right button on node `index`; `ctrl` adds or removes it instead of selecting it alone.
    void NodeRightClick(int16_t index, bool ctrl);
    /// The right button on the empty drawing: nothing is selected any more.
    void DrawingRightClick();
    /// The view is the active one again: the shared tool windows show its selection.
    void Activated();

    /// The documents behind the selected nodes; nullptr for no selection.
    ToolDocListPtr SelectDocuments();
    /// The documents of the whole graph.
    DocListPtr AllDocuments() const;
    void MarkEdges(ToolDocListPtr documents);
    void UnselectAndUnmarkAgent();
    /// Shows only the marked part of the graph, or everything again, by hide mode's check mark.
    void FilterHide();
    bool MarkModeChecked() const;
    void SetMarkModeChecked(bool on);
    void SetHideModeChecked(bool on);
    /// The document list of the selection, or of the whole graph.
    void ShowDocumentList();
    /// The list of the selection's tasks (agent views) or agents (task views).
    void ShowTasksOrAgents();

  private:
    void showNodeInfo();
    void refreshToolWindows();
    std::shared_ptr<Workbook> workbook() const;

    WorkbookView& view_;
    std::weak_ptr<Workbook> workbook_;
    ViewState& state_;
    ViewControls& controls_;
};
