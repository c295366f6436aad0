#pragma once

#include "model/Workflow.h"

#include <memory>

/// Documents as the tool windows hand them to a view; nullptr is no list at all.
using ToolDocListPtr = std::shared_ptr<Workflow::DocList>;

/// What the tool windows and the node property window call on the graph view that fed them. The
/// view implements it beside `WorkbookView`; a view that does not is left alone.
class ToolWindowView {
  public:
    virtual ~ToolWindowView() = default;

    /// False once the view has been closed, even while its window still waits to be deleted; the
    /// tool windows then call nothing else on it.
    virtual bool IsOpen() const = 0;
    /// A key pressed or released in a tool window: key code (17 for Ctrl) and shift state.
    virtual void KeyDown(int keyCode, int shift) = 0;
    virtual void KeyUp(int keyCode, int shift) = 0;
    /// Switches the view's mark mode on, as a row selection in a tool window does.
    virtual void SetDocsSelectedMode() = 0;
    /// Marks the paths of these documents (nullptr: removes the marking only).
    virtual void MarkEdges(ToolDocListPtr documents) = 0;
    /// The documents behind the view's selected nodes, or of its whole graph when none is selected.
    virtual ToolDocListPtr SelectDocuments() = 0;
    /// Clears the node selection and the marking.
    virtual void UnselectAndUnmarkAgent() = 0;
    /// Shows only the marked part of the graph, or everything again, by the hide mode's check mark.
    virtual void FilterHide() = 0;
    /// The check marks of mark mode and hide mode in the view's menu.
    virtual bool MarkModeChecked() const = 0;
    virtual void SetMarkModeChecked(bool checked) = 0;
    virtual void SetHideModeChecked(bool checked) = 0;
};

class SelectDocumentsForm;

/// What the tool windows tell the one that owns them (the workbook) when the user closes them. The
/// owner may destroy what it holds for the window, but must leave the widget to be deleted later.
class ToolWindowOwner {
  public:
    virtual ~ToolWindowOwner() = default;
    virtual void UnloadSelectDocuments(SelectDocumentsForm& window) = 0;
    virtual void UnloadFrmList() = 0;
};
