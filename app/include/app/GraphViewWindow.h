#pragma once

#include "app/FormBase.h"
#include "app/GraphView.h"
#include "app/MenuAppearance.h"
#include "app/ProgramTexts.h"
#include "app/ToolWindowLinks.h"
#include "app/ViewBase.h"

#include "graphs/ElementModel.h"
#include "graphs/EventLoop.h"
#include "graphs/GraphDrawing.h"
#include "graphs/GraphMainWindow.h"
#include "graphs/GraphView.h"
#include "graphs/WFGraph.h"
#include "graphs/WorkflowSource.h"
#include "model/MyDebug.h"

#include <QMdiSubWindow>
#include <QPixmap>
#include <QPointer>
#include <functional>
#include <memory>

class Dialogs;
class MainForm;
class Prompt;
class QAction;
class QMdiArea;
class QScrollBar;
class QToolBar;
class QWidget;
class ElementRenderer;
class StatisticsRunner;
class ViewForm;
class ViewMenuBar;

/// Makes an empty graph of a kind (7, 8 or 17); nullptr for a kind it does not know.
using GraphMaker = std::function<std::shared_ptr<WFGraph>(int16_t graphMode)>;

/// What graph views use of the program around them; all must outlive the views.
struct ViewServices {
    MainForm* main = nullptr; ///< frame, image lists, status bar and the forwarded commands
    Dialogs* dialogs = nullptr;
    Prompt* prompt = nullptr;
    StatisticsRunner* statistics = nullptr; ///< none: the statistics commands do nothing
    GraphMaker makeGraph;
};

/// The workbook as a graph reaches its workflow: asked on every use, never kept alive by the graph.
std::shared_ptr<WorkflowSource> MakeWorkflowSource(std::weak_ptr<Workbook> workbook);

/// The engine's side of the main window: image lists, status panel and texts.
class ProgramGraphMainWindow : public GraphMainWindow {
  public:
    /// Messages go to `prompt`; without one only to the trace log.
    explicit ProgramGraphMainWindow(MainForm* main, Prompt* prompt = nullptr) : main_(main), prompt_(prompt) {}
    int16_t ImageCount(ImageList list) const override;
    void SetStatusText(int panel, const QString& text) override;
    void ShowMessage(const QString& text) override;
    QString ProgramText(int id) const override;
    int LanguageOffset() const override { return ::LanguageOffset(); }
    void Log(const QString& line) override {
        if (TheDebug) TheDebug->myLog(line);
    }
    /// The picture a drawing element shows; a null pixmap for none.
    QPixmap Picture(const ImageRef& image) const;
    /// The main window while it exists.
    MainForm* Main() const;

  private:
    QPointer<MainForm> main_;
    Prompt* prompt_ = nullptr;
};

/// The program's event loop as the animation's waits use it.
class QtEventLoop : public EventLoop {
  public:
    void ProcessPending() override;
    void WaitForEvents() override;
};

/// Where the drop of a dragged node lands.
enum class DropPlace { Drawing, Viewport, Node, NodeCaption, Refusing, Outside };

/// A graph view window: one graph of one workflow of the workbook, drawn by the drawing engine
/// into the view's element model and painted in a child window of the main window, with the
/// view's own menu bar, toolbar, information panel, scroll bars and node dragging.
///
/// The workbook holds the view; the window goes with `Unload` (hidden at once, deleted once
/// control is back in the event loop), so a close inside an animation's wait is safe.
class GraphViewWindow final : public WorkbookView,
                              public GraphView,
                              public AppearanceTarget,
                              public ToolWindowView,
                              public std::enable_shared_from_this<GraphViewWindow> {
  public:
    GraphViewWindow(const ViewServices& services, Workbook& workbook);
    ~GraphViewWindow() override;
    GraphViewWindow(const GraphViewWindow&) = delete;
    GraphViewWindow& operator=(const GraphViewWindow&) = delete;

    // As the workbook drives it.
    void SetViewMode(int16_t entity) override;
    void SetGraphMode(int16_t kind) override;
    void SetWorkflowNumber(int16_t number) override { workflowNumber_ = number; }
    void SetCaption(const QString& caption) override;
    void SetIndex(const QString& key) override { index_ = key; }
    QString Index() const override { return index_; }
    int16_t WorkflowNumber() const override { return workflowNumber_; }
    bool Initialize() override;
    void RefreshMenu(int16_t event) override;
    void RefreshView() override;
    void Show() override;
    void BringToFront() override;
    void Unload() override;

    // As the drawing engine reads it.
    ElementModel& Elements() override { return *model_; }
    int16_t ViewMode() const override { return viewMode_; }
    bool NodeCaptionOn() const override { return nodeCaptionOn_; }
    bool EdgeCaptionOn() const override { return edgeCaptionOn_; }
    int32_t CaptionOffsetX() const override { return captionOffsetX_; }
    int32_t CaptionOffsetY() const override { return captionOffsetY_; }
    void SetMaxPosition(int32_t X, int32_t Y) override;
    void Form_Resize() override;
    void SetResizeForm(bool on) override;
    bool TimerEvent() const override { return timerEvent_; }
    void SetTimerEvent(bool value) override { timerEvent_ = value; }
    bool Closing() const override { return closing_; }

    // As the menu state shows itself.
    void SetMenuVisible(const char* name, bool visible) override;
    void SetMenuEnabled(const char* name, bool enabled) override;
    bool IsGraphView() const override { return true; }
    void SetButtonVisible(const char* key, bool visible) override;
    void SetButtonEnabled(const char* key, bool enabled) override;

    int16_t GraphMode() const { return graphMode_; }
    std::shared_ptr<WFGraph> Graph() const { return graph_; }
    MenuAppearance& TheAppearance() { return appearance_; }
    GraphDrawing* Drawing() const { return drawing_.get(); }
    ViewBase& Layout() { return base_; }
    bool CtrlKeyDown() const { return ctrlKeyDown_; }

    /// Asks for the centre of a one-in-the-centre view: the item's number, 0 for none.
    int16_t SelectOneAgent();
    // As the tool windows drive it.
    bool IsOpen() const override { return !unloaded_; }
    /// Ctrl (17) pressed or released; other keys change nothing.
    void KeyDown(int keyCode, int shift) override;
    void KeyUp(int keyCode, int shift) override;
    void SetDocsSelectedMode() override;
    void MarkEdges(ToolDocListPtr documents) override;
    ToolDocListPtr SelectDocuments() override;
    void UnselectAndUnmarkAgent() override;
    void FilterHide() override;
    bool MarkModeChecked() const override;
    void SetMarkModeChecked(bool checked) override;
    void SetHideModeChecked(bool checked) override;

    /// The documents whose paths are marked; nullptr for none.
    DocListPtr MarkedDocuments() const { return markedDocuments_; }
    /// The selected nodes, keyed by their node index.
    const NodeList& SelectedNodes() const { return *selectedNodes_; }
    /// True while a replay runs inside the Start command.
    bool Animating() const { return animating_; }
    /// The right button on node `index`; `ctrl` adds or removes it instead of selecting it alone.
    void NodeRightClick(int16_t index, bool ctrl);
    /// The right button on the empty drawing: nothing is selected any more.
    void DrawingRightClick();
    /// The view is the active one again: the shared tool windows show its selection.
    void Activated();
    /// The timer's tick.
    void Timer1_Timer() { timerEvent_ = true; }
    /// Shows or hides the room of the node information panel.
    void InfoVisible(bool visible);
    /// Moves the drawing to the bars' values.
    void SelectRange();

    /// The person closes the window: asks whether to close the whole workflow; the view closes either way.
    void UserClose();

    // Node dragging, in twips of the drawing; only a drag started in this view gets here.
    /// The left button went down on node `index`: a drag starts unless one of another view is marked.
    void NodeMouseDown(int16_t index);
    /// The pointer moved over a place; `state` 0 entering, 1 leaving, 2 moving over it. `target`
    /// is the index of the node or caption under the pointer.
    void DragOverPlace(DropPlace place, int32_t target, int32_t X, int32_t Y, int state);
    /// The button was released over a place.
    void DropOnPlace(DropPlace place, int32_t target, int32_t X, int32_t Y);
    /// Ends a drag where it stands (the marker goes; nothing moves).
    void CancelDrag() {
        if (dragged_ != 0) endDrag();
    }
    /// The node being dragged, 0 for none.
    int16_t DraggedNode() const { return dragged_; }
    /// The picture the pointer carries while dragging.
    ImageRef DragIcon() const;

    // The window's parts (none before the window is made).
    QMdiSubWindow* Window() const { return window_.data(); }
    QWidget* Form() const;
    QToolBar* Toolbar() const;
    ElementRenderer* Pic() const;
    QWidget* Frame() const;
    QScrollBar* HScrollbar() const;
    QScrollBar* VScrollbar() const;
    QAction* MenuItem(const QString& name) const;
    QAction* Button(const QString& key) const;
    ViewMenuBar* Menus() const;
    const ProgramGraphMainWindow& Pictures() const { return pictures_; }

  private:
    void load();
    /// Connects the view's own menu items and toolbar buttons to their commands.
    void wireCommands();
    void toolbarClicked(QAction* button);
    /// Lays the same graph out and draws it again.
    void redraw();
    /// A replay running in this view ends before the drawing it moves over goes.
    void stopAnimation();
    std::shared_ptr<Workbook> lockedWorkbook() const { return workbook_.lock(); }
    Workflow* workflow() const;
    DocListPtr allDocuments() const;
    bool checked(const char* name) const;
    void setChecked(const char* name, const char* button, bool on);
    void showNodeInfo();
    void refreshToolWindows();

    void arrange(int16_t drawMode);
    void changeDistance();
    void selectCentre();
    void changeViewKind(int16_t kind, int16_t entity, const char* item);
    void filterAgentsOrTasks(bool agents);
    void filterHierarchy();
    void filterDocuments();
    void filterDiffWorkflow();
    void showDiffWorkflow();
    void toggleMarkMode();
    void toggleHideMode();
    void showDocumentList();
    void showTasksOrAgents();
    void toggleCaption(bool node);
    void toggleInfo();
    void statistic(int which);
    DocListPtr statisticDocuments();
    void animationStart();
    void animationPause();
    void animationStop();
    void drawStep();
    /// Caption and edges follow node `k` dragged to (X, Y); the node itself stays.
    void dragOver(int16_t k, int32_t X, int32_t Y);
    /// The node's centre lands on (X, Y), kept off negative positions.
    void dragDrop(int16_t k, int32_t X, int32_t Y);
    /// The node goes back where it stands, with its caption and edges.
    void noDragDrop(int16_t k);
    void endDrag();
    bool dragGuard() const;

    ViewServices services_;
    std::weak_ptr<Workbook> workbook_;
    ProgramGraphMainWindow pictures_;
    QtEventLoop events_;
    std::shared_ptr<ElementModel> model_;
    std::shared_ptr<GraphDrawing> drawing_;
    std::shared_ptr<WFGraph> graph_;
    std::unique_ptr<FormBase> formBase_;
    ViewBase base_;
    MenuAppearance appearance_;
    std::shared_ptr<NodeList> selectedNodes_;
    DocListPtr markedDocuments_;
    QPointer<QMdiSubWindow> window_;
    QPointer<ViewForm> form_;
    QString index_;
    int16_t viewMode_ = 0;
    int16_t graphMode_ = 0;
    int16_t workflowNumber_ = 0;
    int16_t drawMode_ = DrawModeCircle;
    int32_t captionOffsetX_ = 0;
    int32_t captionOffsetY_ = 0;
    bool nodeCaptionOn_ = false;
    bool edgeCaptionOn_ = false;
    bool timerEvent_ = false;
    bool closing_ = false;
    bool unloaded_ = false;
    bool ctrlKeyDown_ = false;
    bool animating_ = false;
    std::weak_ptr<WFGraph> animatedGraph_;
    int16_t dragged_ = 0;
    ImageRef parkedIcon_;
    bool iconParked_ = false;
};

/// Makes the program's graph views in the main window's frame.
class GraphViewWindowFactory : public GraphViewFactory {
  public:
    explicit GraphViewWindowFactory(ViewServices services) : services_(std::move(services)) {}
    std::shared_ptr<WorkbookView> NewView(Workbook& workbook) override;

  private:
    ViewServices services_;
};
