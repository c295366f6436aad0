/*
 * Runs one graph view of a workflow from its building to its unloading, and gives the graph engine
 * its access to the host's pictures, status bar and texts. The view's surface, commands and frame
 * work on one shared state_. Initialize makes a graph for the current mode, connects it to the
 * workbook and draws it; RefreshView clears the drawing and goes through Initialize again. Unload
 * is final: it sets the flags that the other steps check before they act. The workbook is held
 * weakly and locked at each use, as it may go before the view.
 */
#include "app/GraphViewWindow.h"

#include "app/ElementRenderer.h"
#include "app/ViewForm.h"
#include "app/ViewHost.h"
#include "app/Workbook.h"
#include "model/ProgramTexts.h"
#include "windows/BusyCursor.h"
#include "windows/Dialogs.h"
#include "windows/Icons.h"
#include "windows/Prompt.h"

#include "graphs/WorkflowSource.h"
#include "model/ApplicationInfo.h"
#include "model/Entity.h"
#include "model/MyDebug.h"
#include "model/StringHelpers.h"

#include <QAction>
#include <QCoreApplication>
#include <QMdiSubWindow>
#include <QToolBar>
#include <utility>

namespace {
constexpr int16_t kCtrlKey = 17;

// The graph's way to its workflows. The weak pointer keeps a graph from holding the workbook
// alive; once the workbook is gone, each request gives null.
class WorkbookSource : public WorkflowSource {
  public:
    explicit WorkbookSource(std::weak_ptr<Workbook> workbook) : workbook_(std::move(workbook)) {}
    Workflow* TheWorkflow(int16_t i) const override {
        auto workbook = workbook_.lock();
        return workbook ? workbook->TheWorkflow(i) : nullptr;
    }

  private:
    std::weak_ptr<Workbook> workbook_;
};
} // namespace

std::shared_ptr<WorkflowSource> MakeWorkflowSource(std::weak_ptr<Workbook> workbook) {
    return std::make_shared<WorkbookSource>(std::move(workbook));
}

ProgramGraphMainWindow::ProgramGraphMainWindow(ViewHost* host, Prompt* prompt)
    : host_(host), window_(host ? host->HostWindow() : nullptr), prompt_(prompt) {}

int16_t ProgramGraphMainWindow::ImageCount(ImageList list) const {
    const ViewHost* host = Host();
    return host ? static_cast<int16_t>(host->IconList(list).Count()) : 0;
}

void ProgramGraphMainWindow::SetStatusText(int panel, const QString& text) {
    // The status bar has one panel.
    if (ViewHost* host = Host(); panel == 1 && host) host->SetStatusText(text);
}

// The status is stored before the callback runs, because the callback gets no argument. Without a
// callback the base class handles it.
void ProgramGraphMainWindow::SetDrawingCut(const QString& status) {
    cut_ = status;
    if (cutChanged_)
        cutChanged_();
    else
        GraphMainWindow::SetDrawingCut(status);
}

// An unknown id gives an empty string instead of a lookup that fails.
QString ProgramGraphMainWindow::ProgramText(int id) const {
    const TextTable& table = ProgramTextTable();
    return table.Contains(id) ? table.At(id) : QString();
}

// The host is handed out only while its window exists, so callers go through here and test for
// null rather than use host_ directly.
ViewHost* ProgramGraphMainWindow::Host() const {
    return window_ ? host_ : nullptr;
}

// Program pictures come from the resources and need no host; the others give an empty pixmap when
// the host is gone or the list is not one of Entity's.
QPixmap ProgramGraphMainWindow::Picture(const ImageRef& image) const {
    if (image.List == ImageList::Program) return ResIcon(image.Position);
    const ViewHost* host = Host();
    if (!host || !Entity::OfImages(image.List)) return QPixmap();
    return host->IconList(image.List).Image(image.Position);
}

void QtEventLoop::ProcessPending() {
    QCoreApplication::processEvents();
}

// Unlike ProcessPending, this blocks until an event arrives when none is pending.
void QtEventLoop::WaitForEvents() {
    QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
}

// ---------------------------------------------------------------------------------------------------

GraphViewWindow::GraphViewWindow(const ViewServices& services, Workbook& workbook)
    : services_(services), workbook_(workbook.weak_from_this()),
      surface_(state_, services.host, services.prompt,
               [this] {
                   // There may be no form or picture when this runs; nodesMoved is set in either
                   // case.
                   if (const ViewForm* form = state_.form.data();
                       ElementRenderer* pic = form ? form->pic : nullptr) {
                       pic->unsetCursor();
                       // Only a grab held by this picture is released, not one that another widget
                       // holds.
                       if (pic == QWidget::mouseGrabber()) pic->releaseMouse();
                   }
                   state_.nodesMoved = true;
               }),
      commands_(*this, services_, workbook_, state_, controls_),
      frame_(*this, services_, workbook_, state_, surface_, controls_) {
    // Captions are measured in the font the renderer draws them with, so the sizes in the model
    // match what is painted.
    state_.model =
        std::make_shared<ElementModel>(ElementRenderer::MeasureWith(ElementRenderer::CaptionFont()));
}

GraphViewWindow::~GraphViewWindow() {
    Unload();
    if (TheDebug) TheDebug->myPrint(QStringLiteral("T frmView"));
}

CommandResult GraphViewWindow::Guarded(const std::function<void()>& command, FailureBox box) {
    if (state_.unloaded) return {};
    // Whatever the command's nested events do to the workbook, this view lives until it returns.
    const std::shared_ptr<GraphViewWindow> keep = weak_from_this().lock();
    // Without an owning shared pointer, as during destruction, nothing could keep the view alive,
    // so the command is not run.
    if (!keep) return {};
    return RunCommand(services_.prompt, command, box);
}

void GraphViewWindow::SetCaption(const QString& caption) {
    state_.caption = caption;
    // The first caption loads the frame; after Unload a caption no longer brings up a window.
    if (!state_.window && !state_.unloaded) frame_.Load();
    frame_.ShowTitle();
}

// Gives false without a form, while closing, for an unknown mode, when no graph can be made or
// when no centre is chosen. In those cases the graph already in state_ stays, as it is replaced
// only after the switch.
bool GraphViewWindow::Initialize() {
    if (!state_.form || state_.closing) return false;
    // The centre's picker runs events; the view lives through them whatever they close.
    const std::shared_ptr<GraphViewWindow> keep = shared_from_this();
    std::shared_ptr<WFGraph> graph;
    auto make = [this] { return services_.makeGraph ? services_.makeGraph(state_.graphMode) : nullptr; };
    switch (state_.graphMode) {
    case GraphModeSingle:
        graph = make();
        if (!graph) return false;
        graph->SetDrawMode(state_.drawMode);
        controls_.Appearance().RefreshMenu(state_.drawMode, controls_);
        break;
    case GraphModeWorkstep:
        graph = make();
        if (!graph) return false;
        break;
    case GraphModeOneTask: {
        // A redraw keeps the centre of the present graph. The first build takes the preset one,
        // and the exchange resets it to 0 so that it serves once; a centre of 0 brings up the
        // picker.
        int16_t centre =
            state_.graph ? state_.graph->OneAgentNumber() : std::exchange(state_.presetCentre, int16_t(0));
        if (centre == 0) centre = commands_.SelectOneAgent();
        // The picker may have run events: the view may be gone by now.
        if (centre <= 0 || state_.closing) return false;
        graph = make();
        if (!graph) return false;
        graph->SetOneTaskMode(OneTaskModeOn);
        graph->SetOneAgentNumber(centre);
        break;
    }
    default:
        return false;
    }
    state_.graph = graph;
    // The selection and the marks start afresh with the new graph.
    state_.selectedNodes = std::make_shared<NodeList>();
    state_.markedDocuments = nullptr;
    // The graph gets its source and workflow number before its own Initialize, and a ring is
    // fitted before the first drawing.
    graph->SetTheWorkbook(MakeWorkflowSource(workbook_));
    graph->SetTheWorkflowNumber(state_.workflowNumber);
    graph->Initialize(state_.entity.ViewMode());
    if (state_.graphMode == GraphModeOneTask) surface_.FitRing(*graph);
    surface_.DrawStep();
    if (QToolBar* toolbar = controls_.Toolbar()) toolbar->show();
    surface_.Form_Resize();
    frame_.ShowTitle();
    frame_.Built();
    return true;
}

ViewRecipe GraphViewWindow::Recipe() const {
    if (state_.unloaded) return {};
    // The section drops the last field of the index: "a|b|c" becomes "a|b".
    ViewRecipe recipe{state_.graphMode, state_.entity, state_.index.section(QLatin1Char('|'), 0, -2),
                      state_.drawMode, 0};
    if (state_.graphMode == GraphModeOneTask && state_.graph) recipe.centre = state_.graph->OneAgentNumber();
    return recipe;
}

// Has to come before the first Initialize, since the preset centre is read only while there is no
// graph. A draw mode of 0 leaves the current one.
void GraphViewWindow::Preset(const ViewRecipe& recipe) {
    if (recipe.drawMode != 0) state_.drawMode = recipe.drawMode;
    state_.presetCentre = recipe.centre;
}

void GraphViewWindow::RefreshView() {
    if (!state_.drawing || state_.closing) return;
    // The animation is stopped before the drawing it works on is cleared.
    commands_.Animation().StopForRedraw();
    state_.drawing->ClearDrawing();
    Initialize();
}

// Lays out again only when the surface asks for it, and leaves the layout alone while an animation
// runs.
void GraphViewWindow::FollowWindowShape() {
    if (!state_.drawing || state_.closing || commands_.Animation().Running() ||
        !surface_.MatrixWantsRelayout())
        return;
    surface_.DrawStep(true);
    surface_.BringANodeIntoSight();
}

void GraphViewWindow::Unload() {
    if (state_.unloaded) return;
    commands_.Animation().StopForRedraw();
    // Set before anything is taken down, so a further call made from within the steps below
    // returns at once.
    state_.unloaded = true;
    state_.closing = true;
    surface_.Drag().Cancel();
    // A marker left by this view would keep every other view from starting a drag.
    if (TheApplicationInfo && !state_.index.isEmpty() && TheApplicationInfo->BeginDrag == state_.index)
        TheApplicationInfo->BeginDrag.clear();
    // An animation waiting in the engine ends at its next look at the view.
    if (state_.drawing) state_.drawing->MyForm = nullptr;
    state_.graph.reset();
    state_.drawing.reset();
    frame_.Close();
    if (ViewHost* host = surface_.Pictures().Host()) host->UpdateMenuBar();
}

void GraphViewWindow::UserClose() {
    if (state_.unloaded) return;
    QString workflowName = QString::number(state_.workflowNumber);
    // A workflow titled Orders with number 3 is asked about as "Orders (3)"; if it cannot be
    // found, the number alone stands in.
    if (auto workbook = workbook_.lock())
        if (const Workflow* workflow = workbook->TheWorkflow(state_.workflowNumber))
            workflowName = DisplayText(workflow->DBTitle) + QStringLiteral(" (") + workflowName + u')';
    const QString question = ResString(5004).replace(QStringLiteral("|1"), workflowName);
    // Without a prompt the answer is no: the view closes and the workflow stays open.
    const int answer =
        services_.prompt ? services_.prompt->MsgBox(question, BoxYesNo + BoxQuestion) : int(AnswerNo);
    // Locked anew because the question runs events, during which the workbook may have gone or
    // this view may have been unloaded.
    auto workbook = workbook_.lock();
    if (answer == AnswerYes && workbook && !state_.unloaded) {
        workbook->CloseWorkflow(state_.workflowNumber);
    } else if (workbook) {
        workbook->ViewClosed(this);
    }
    // Whatever the answer, this view goes.
    Unload();
}

void GraphViewWindow::KeyDown(int keyCode, int) {
    if (keyCode == kCtrlKey) state_.ctrlKeyDown = true;
}

void GraphViewWindow::KeyUp(int keyCode, int) {
    if (keyCode == kCtrlKey) state_.ctrlKeyDown = false;
}

// The view must be owned by a shared pointer, as Initialize calls shared_from_this. It comes back
// without a graph until Initialize has run.
std::shared_ptr<WorkbookView> GraphViewWindowFactory::NewView(Workbook& workbook) {
    return std::make_shared<GraphViewWindow>(services_, workbook);
}
