#include "app/GraphViewWindow.h"

#include "app/ElementRenderer.h"
#include "app/MainForm.h"
#include "app/ViewCommandTable.h"
#include "app/ViewForm.h"
#include "app/ViewMenuBar.h"
#include "app/Workbook.h"
#include "windows/BusyCursor.h"
#include "windows/Dialogs.h"
#include "windows/Icons.h"
#include "windows/ProgramTexts.h"
#include "windows/Prompt.h"

#include "graphs/OneTaskGraph.h"
#include "graphs/WorkflowSource.h"
#include "model/ApplicationInfo.h"
#include "model/Entity.h"
#include "model/MyDebug.h"

#include <QAction>
#include <QCoreApplication>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QToolBar>

namespace {
constexpr double kT = ElementRenderer::TwipsPerPixel;
constexpr int16_t kCtrlKey = 17;
constexpr int kDiffFilterText = 1915; // the difference filter's menu item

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

ProgramGraphMainWindow::ProgramGraphMainWindow(MainForm* main, Prompt* prompt)
    : main_(main), prompt_(prompt) {}

int16_t ProgramGraphMainWindow::ImageCount(ImageList list) const {
    if (!main_) return 0;
    return static_cast<int16_t>(main_->IconList(list).Count());
}

void ProgramGraphMainWindow::SetStatusText(int panel, const QString& text) {
    // The status bar has one panel.
    if (panel == 1 && main_) main_->SetStatusText(text);
}

QString ProgramGraphMainWindow::ProgramText(int id) const {
    const TextTable& table = ProgramTextTable();
    return table.Contains(id) ? table.At(id) : QString();
}

MainForm* ProgramGraphMainWindow::Main() const {
    return main_.data();
}

QPixmap ProgramGraphMainWindow::Picture(const ImageRef& image) const {
    if (image.List == ImageList::Program) return ResIcon(image.Position);
    if (!main_ || !Entity::OfImages(image.List)) return QPixmap();
    return main_->IconList(image.List).Image(image.Position);
}

void QtEventLoop::ProcessPending() {
    QCoreApplication::processEvents();
}

void QtEventLoop::WaitForEvents() {
    QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
}

// ---------------------------------------------------------------------------------------------------

GraphViewWindow::GraphViewWindow(const ViewServices& services, Workbook& workbook)
    : services_(services), workbook_(workbook.weak_from_this()),
      surface_(state_, services.main, services.prompt,
               [this] {
                   if (const ViewForm* form = state_.form.data();
                       ElementRenderer* pic = form ? form->pic : nullptr) {
                       pic->unsetCursor();
                       if (pic == QWidget::mouseGrabber()) pic->releaseMouse();
                   }
               }),
      commands_(*this, services_, workbook_, state_, controls_) {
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
    if (!keep) return {};
    return RunCommand(services_.prompt, command, box);
}

void GraphViewWindow::SetCaption(const QString& caption) {
    state_.caption = caption;
    if (!state_.window && !state_.unloaded) load();
    showTitle();
}

void GraphViewWindow::showTitle() {
    QMdiSubWindow* window = state_.window.data();
    if (!window) return;
    QString title = state_.caption;
    // A workflow cut down to the difference's documents says so in each of its views.
    auto workbook = workbook_.lock();
    const Workflow* wf = workbook ? workbook->TheWorkflow(state_.workflowNumber) : nullptr;
    if (wf && DiffFilterInForce(*wf))
        title += QStringLiteral(" [") + PlainMenuText(ResString(kDiffFilterText)) + u']';
    window->setWindowTitle(title);
}

void GraphViewWindow::load() {
    MainForm* main = surface_.Pictures().Main();
    QMdiArea* area = main ? main->MdiArea() : nullptr;
    state_.drawMode = DrawModeCircle;
    state_.selectedNodes = std::make_shared<NodeList>();
    state_.markedDocuments = nullptr;

    auto* window = new QMdiSubWindow;
    window->setAttribute(Qt::WA_DeleteOnClose);
    window->setWindowIcon(QIcon(ResIcon(1)));
    auto* form = new ViewForm(*this, state_.model, area);
    window->setWidget(form);
    state_.window = window;
    state_.form = form;
    controls_.Attach(form, form->menus.get(), form->toolbar);

    // The toolbar is measured while hidden: the room it takes once shown.
    surface_.Layout().SetToolbarHeight(form->toolbar->sizeHint().height() * kT);
    formBase_ = std::make_unique<FormBase>();
    formBase_->SetMyForm(form);
    state_.drawing = std::make_shared<GraphDrawing>(surface_.Main(), surface_.Events());
    state_.drawing->MyForm = &surface_;
    state_.drawing->Initialize();

    ElementModel& model = *state_.model;
    state_.captionOffsetX = 0;
    state_.captionOffsetY = RoundHalfEven(model.Node.Template().Height + 60);
    model.Node.Template().Visible = false;
    model.AnimationIcon.Template().Visible = false;
    model.AnimationIcon.Template().Picture = ImageRef{ImageList::Program, 3601};
    model.Arrow2.Template().Visible = false;
    model.Arrow1.Template().Visible = false;
    form->pic->SetImageSource([this](const ImageRef& image) { return surface_.Pictures().Picture(image); });

    surface_.SetResizeForm(true);
    state_.nodeCaptionOn = controls_.Checked("mnuExtrasNodeCaption");
    controls_.Button(QStringLiteral("k10"))->setChecked(state_.nodeCaptionOn);
    state_.edgeCaptionOn = controls_.Checked("mnuExtrasEdgeCaption");
    controls_.Button(QStringLiteral("k11"))->setChecked(state_.edgeCaptionOn);
    form->menus->SetMenuCaptions(state_.viewMode);
    if (services_.prompt)
        formBase_->InitControls(
            1451, QStringLiteral("lblDocs, lblCreatedDocs, lblHandledDocs, lblLastAgent, chkMark, chkHide"),
            *services_.prompt);
    formBase_->InitToolHelp(1851, *form->toolbar);
    form->toolbar->hide();

    WireViewCommands(*this);
    if (area) {
        QObject::connect(area, &QMdiArea::subWindowActivated, form, [this](QMdiSubWindow* active) {
            if (!active || active != state_.window) return;
            Guarded([this] { commands_.Selection().Activated(); });
        });
        area->addSubWindow(window);
        window->resize(640, 440);
    }
    if (TheDebug) TheDebug->myPrint(QStringLiteral("L frmView"));
}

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
        int16_t centre = state_.graph ? state_.graph->OneAgentNumber() : int16_t(0);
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
    state_.selectedNodes = std::make_shared<NodeList>();
    state_.markedDocuments = nullptr;
    graph->SetTheWorkbook(MakeWorkflowSource(workbook_));
    graph->SetTheWorkflowNumber(state_.workflowNumber);
    graph->Initialize(state_.viewMode);
    surface_.DrawStep();
    if (QToolBar* toolbar = controls_.Toolbar()) toolbar->show();
    surface_.Form_Resize();
    showTitle();
    // A new centre comes into sight; a rebuild around the same one keeps the person's place. Other
    // kinds open with a node in sight.
    const bool firstBuild = !built_;
    built_ = true;
    if ((state_.graphMode == GraphModeOneTask && graph->OneAgentNumber() != centredOn_) ||
        (state_.graphMode != GraphModeOneTask && firstBuild)) {
        centredOn_ = graph->OneAgentNumber();
        // A window not shown yet has no size to centre in: the showing does it.
        centrePending_ = true;
        if (const QMdiSubWindow* frame = state_.window.data(); frame && frame->isVisible()) showCentre();
    }
    return true;
}

void GraphViewWindow::showCentre() {
    centrePending_ = false;
    if (!state_.graph || !state_.form) return;
    surface_.Form_Resize();
    if (state_.graphMode != GraphModeOneTask) return surface_.BringANodeIntoSight();
    const ElementModel& model = *state_.model;
    QPointF middle(model.Pic.Width / 2, model.Pic.Height / 2);
    const auto* one = dynamic_cast<const OneTaskGraph*>(state_.graph.get());
    std::shared_ptr<WFNode> centre = one ? one->CentreNode() : nullptr;
    if (!centre) centre = state_.graph->GetNode(QString::number(state_.graph->OneAgentNumber()));
    if (const ImageElement* node = centre ? model.Node.At(centre->ControlIndex()) : nullptr)
        middle = QPointF(node->Left + node->Width / 2, node->Top + node->Height / 2);
    surface_.CentreOn(middle);
}

void GraphViewWindow::RefreshView() {
    if (!state_.drawing || state_.closing) return;
    commands_.Animation().StopForRedraw();
    state_.drawing->ClearDrawing();
    Initialize();
}

void GraphViewWindow::Show() {
    QMdiSubWindow* window = state_.window.data();
    if (!window) return;
    window->show();
    // A new view is the one the person works with: its menus come up.
    if (QMdiArea* area = window->mdiArea()) area->setActiveSubWindow(window);
    if (centrePending_) showCentre();
}

void GraphViewWindow::BringToFront() {
    QMdiSubWindow* window = state_.window.data();
    if (!window) return;
    if (QMdiArea* area = window->mdiArea()) area->setActiveSubWindow(window);
}

void GraphViewWindow::Unload() {
    if (state_.unloaded) return;
    commands_.Animation().StopForRedraw();
    state_.unloaded = true;
    state_.closing = true;
    surface_.Drag().Cancel();
    // A marker left by this view would keep every other view from starting a drag.
    if (TheApplicationInfo && !state_.index.isEmpty() && TheApplicationInfo->BeginDrag == state_.index)
        TheApplicationInfo->BeginDrag.clear();
    // An animation waiting in the engine ends at its next look at the view.
    if (state_.drawing) state_.drawing->MyForm = nullptr;
    state_.graph.reset();
    if (formBase_) formBase_->SetMyForm(nullptr);
    formBase_.reset();
    state_.drawing.reset();
    if (ViewForm* form = state_.form.data()) {
        form->Detach();
        form->closingFromCode = true;
    }
    controls_.Detach();
    if (QMdiSubWindow* window = state_.window.data()) {
        window->hide();
        window->deleteLater();
    }
    state_.window = nullptr;
    state_.form = nullptr;
    if (MainForm* main = surface_.Pictures().Main()) main->UpdateMenuBar();
}

void GraphViewWindow::UserClose() {
    if (state_.unloaded) return;
    const int answer =
        services_.prompt ? services_.prompt->MsgBox(ResString(5004), BoxYesNo + BoxQuestion) : int(AnswerNo);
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

std::shared_ptr<WorkbookView> GraphViewWindowFactory::NewView(Workbook& workbook) {
    return std::make_shared<GraphViewWindow>(services_, workbook);
}
