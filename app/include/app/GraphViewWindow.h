#pragma once

#include "app/ViewCommands.h"
#include "app/ViewControls.h"
#include "app/ViewFrame.h"
#include "app/ViewState.h"
#include "app/ViewSurface.h"
#include "app/WorkbookView.h"
#include "windows/CommandBoundary.h"
#include "windows/ToolWindowLinks.h"

#include "graphs/WFGraph.h"
#include "graphs/WorkflowSource.h"
#include "model/MyDebug.h"

#include <functional>
#include <memory>

class Dialogs;
class FileDialogs;
class Prompt;
class StatisticsRunner;
class ViewHost;

/// Makes an empty graph of a kind (7, 8 or 17); nullptr for a kind it does not know.
using GraphMaker = std::function<std::shared_ptr<WFGraph>(int16_t graphMode)>;

/// What graph views use of the program around them; all must outlive the views.
struct ViewServices {
    ViewHost* host = nullptr; ///< frame, image lists, status bar and the forwarded commands
    Dialogs* dialogs = nullptr;
    Prompt* prompt = nullptr;
    FileDialogs* files = nullptr;           ///< none: the drawing cannot be saved
    StatisticsRunner* statistics = nullptr; ///< none: the statistics commands do nothing
    GraphMaker makeGraph;
};

/// The workbook as a graph reaches its workflow: asked on every use, never kept alive by the graph.
std::shared_ptr<WorkflowSource> MakeWorkflowSource(std::weak_ptr<Workbook> workbook);

/// A graph view window: one graph of one workflow of the workbook, drawn by the drawing engine
/// into the view's element model and painted in a child window of the main window. The window
/// builds the graph, asks on close and guards its commands; its parts do the rest: `Surface` (the
/// engine's view, layout and node dragging), `Controls` (menu bar and toolbar state), `Commands`
/// (the commands, node selection and animation) and the frame (the sub window, its title and where
/// the drawing first stands).
///
/// The workbook holds the view; the window goes with `Unload` (hidden at once, deleted once
/// control is back in the event loop), so a close inside an animation's wait is safe.
class GraphViewWindow final : public WorkbookView,
                              public ToolWindowView,
                              public std::enable_shared_from_this<GraphViewWindow> {
  public:
    GraphViewWindow(const ViewServices& services, Workbook& workbook);
    ~GraphViewWindow() override;

    // As the workbook drives it.
    void SetViewMode(Entity entity) override { state_.entity = entity; }
    void SetGraphMode(int16_t kind) override { state_.graphMode = kind; }
    void SetWorkflowNumber(int16_t number) override { state_.workflowNumber = number; }
    void SetCaption(const QString& caption) override;
    void SetIndex(const QString& key) override { state_.index = key; }
    QString Index() const override { return state_.index; }
    int16_t WorkflowNumber() const override { return state_.workflowNumber; }
    bool Initialize() override;
    ViewRecipe Recipe() const override;
    void Preset(const ViewRecipe& recipe) override;
    void RefreshMenu(int16_t event) override { controls_.RefreshMenu(event); }
    void RefreshView() override;
    /// A matrix whose window changed its shape is laid out again in the new shape, keeping its
    /// marks; not while the flow is animated or once a node was dragged.
    void FollowWindowShape();
    void Show() override { frame_.Show(); }
    void BringToFront() override { frame_.BringToFront(); }
    void Unload() override;

    // As the tool windows drive it.
    bool IsOpen() const override { return !state_.unloaded; }
    /// Ctrl (17) pressed or released; other keys change nothing.
    void KeyDown(int keyCode, int shift) override;
    void KeyUp(int keyCode, int shift) override;
    void SetDocsSelectedMode() override { commands_.Selection().SetMarkModeChecked(true); }
    void MarkEdges(ToolDocListPtr documents) override {
        commands_.Selection().MarkEdges(std::move(documents));
    }
    ToolDocListPtr SelectDocuments() override { return commands_.Selection().SelectDocuments(); }
    void UnselectAndUnmarkAgent() override { commands_.Selection().UnselectAndUnmarkAgent(); }
    void FilterHide() override { commands_.Selection().FilterHide(); }
    bool MarkModeChecked() const override { return controls_.Checked("mnuFilterPresentationAgent"); }
    void SetMarkModeChecked(bool checked) override { commands_.Selection().SetMarkModeChecked(checked); }
    void SetHideModeChecked(bool checked) override { commands_.Selection().SetHideModeChecked(checked); }

    /// The person closes the window: asks whether to close the whole workflow; the view closes either way.
    void UserClose();
    /// The one edge where the window's events and commands run: nothing once the view is unloaded;
    /// otherwise the view stays alive until `command` returns, and a failure is traced and, with
    /// `FailureBox::Show`, shown (`RunCommand`).
    CommandResult Guarded(const std::function<void()>& command, FailureBox box = FailureBox::Show);

    const ViewState& State() const { return state_; }
    ViewSurface& Surface() { return surface_; }
    ViewControls& Controls() { return controls_; }
    ViewCommands& Commands() { return commands_; }

  private:
    ViewServices services_;
    std::weak_ptr<Workbook> workbook_;
    ViewState state_;
    ViewSurface surface_;
    ViewControls controls_;
    ViewCommands commands_;
    ViewFrame frame_;
};

/// Makes the program's graph views in the main window's frame.
class GraphViewWindowFactory : public GraphViewFactory {
  public:
    explicit GraphViewWindowFactory(ViewServices services) : services_(std::move(services)) {}
    std::shared_ptr<WorkbookView> NewView(Workbook& workbook) override;

  private:
    ViewServices services_;
};
