#include "app/GraphViewWindow.h"

#include "app/BusyCursor.h"
#include "app/Dialogs.h"
#include "app/ElementRenderer.h"
#include "app/Icons.h"
#include "app/MainForm.h"
#include "app/ProgramTexts.h"
#include "app/Prompt.h"
#include "app/ViewMenuBar.h"
#include "app/Workbook.h"

#include "graphs/WorkflowSource.h"
#include "model/ApplicationInfo.h"
#include "model/MyDebug.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMouseEvent>
#include <QScrollBar>
#include <QStyle>
#include <QTimer>
#include <QToolBar>
#include <QVBoxLayout>
#include <cmath>
#include <exception>
#include <optional>

namespace {
constexpr double kT = ElementRenderer::TwipsPerPixel;
constexpr int16_t kCtrlKey = 17;

int Px(double twips) {
    return RoundHalfEven(twips / kT);
}

MainForm::IconListKind KindOf(ImageList list, bool* found) {
    *found = true;
    switch (list) {
    case ImageList::Agent:
        return MainForm::AgentIcons;
    case ImageList::Task:
        return MainForm::TaskIcons;
    case ImageList::AgentTask:
        return MainForm::AgentTaskIcons;
    case ImageList::MarkAgent:
        return MainForm::MarkAgentIcons;
    case ImageList::MarkTask:
        return MainForm::MarkTaskIcons;
    case ImageList::MarkAgentTask:
        return MainForm::MarkAgentTaskIcons;
    case ImageList::None:
    case ImageList::Program:
        break;
    }
    *found = false;
    return MainForm::AgentIcons;
}

/// Runs a command of the view's menus so that no failure reaches the event loop.
void Guarded(Prompt* prompt, const std::function<void()>& command) {
    try {
        command();
    } catch (const std::exception& e) {
        if (prompt) prompt->MsgBox(QString::fromUtf8(e.what()), BoxOKOnly + BoxCritical);
    }
}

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

int16_t ProgramGraphMainWindow::ImageCount(ImageList list) const {
    bool found = false;
    const MainForm::IconListKind kind = KindOf(list, &found);
    if (!found || !main_) return 0;
    return static_cast<int16_t>(main_->IconList(kind).Count());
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
    bool found = false;
    const MainForm::IconListKind kind = KindOf(image.List, &found);
    if (!found || !main_) return QPixmap();
    return main_->IconList(kind).Image(image.Position);
}

void QtEventLoop::ProcessPending() {
    QCoreApplication::processEvents();
}

void QtEventLoop::WaitForEvents() {
    QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
}

// ---------------------------------------------------------------------------------------------------
// The window: toolbar, information panel, viewport with the drawing, scroll bars, timer and menus.
// It reaches its view only through `owner`, which the view clears when it unloads.
// ---------------------------------------------------------------------------------------------------
class ViewForm : public QWidget, public MenuBarOwner {
  public:
    ViewForm(GraphViewWindow& owner, std::shared_ptr<ElementModel> model, QMdiArea* area)
        : owner_(&owner), model_(std::move(model)) {
        setObjectName(QStringLiteral("frmView"));
        setFocusPolicy(Qt::StrongFocus);
        toolbar = new QToolBar(this);
        BuildViewToolbar(*toolbar);
        panel = new QWidget(this);
        panel->setObjectName(QStringLiteral("InfoPanel"));
        auto* column = new QVBoxLayout(panel);
        column->setContentsMargins(4, 4, 4, 4);
        for (const char* name : {"lblDocs", "lblCreatedDocs", "txtCreatedDocs", "lblHandledDocs",
                                 "txtHandledDocs", "lblLastAgent", "txtLastAgent"}) {
            auto* label = new QLabel(panel);
            label->setObjectName(QLatin1String(name));
            label->setWordWrap(true);
            column->addWidget(label);
        }
        column->addStretch();
        panel->hide();
        frame = new QWidget(this);
        frame->setObjectName(QStringLiteral("Frame"));
        frame->setAutoFillBackground(true);
        frame->setPalette(QPalette(Qt::white));
        pic = new ElementRenderer(*model_, frame);
        pic->setObjectName(QStringLiteral("Pic"));
        pic->setFocusPolicy(Qt::ClickFocus);
        pic->installEventFilter(this);
        frame->installEventFilter(this);
        hbar = new QScrollBar(Qt::Horizontal, this);
        hbar->setObjectName(QStringLiteral("HScrollbar"));
        vbar = new QScrollBar(Qt::Vertical, this);
        vbar->setObjectName(QStringLiteral("VScrollbar"));
        for (QScrollBar* bar : {hbar, vbar}) {
            connect(bar, &QScrollBar::valueChanged, this, [this] {
                if (owner_) owner_->SelectRange();
            });
            connect(bar, &QScrollBar::sliderMoved, this, [this] {
                if (owner_) owner_->SelectRange();
            });
        }
        timer = new QTimer(this);
        timer->setObjectName(QStringLiteral("Timer1"));
        connect(timer, &QTimer::timeout, this, [this] {
            if (owner_) owner_->Timer1_Timer();
        });
        model_->Timer1.OnChange = [this] { applyTimer(); };
        menus = std::make_unique<ViewMenuBar>(*this, area);
    }
    ~ViewForm() override {
        model_->Timer1.OnChange = nullptr;
        // The drawing's painter goes before the model it paints, which this window holds.
        delete frame;
    }

    void Detach() {
        owner_ = nullptr;
        timer->stop();
        model_->Timer1.OnChange = nullptr;
        pic->unsetCursor();
        if (pic == QWidget::mouseGrabber()) pic->releaseMouse();
    }

    QList<QAction*> MenuBarActions() const override { return menus->TopLevel(); }

    QToolBar* toolbar;
    QWidget* panel;
    QWidget* frame;
    ElementRenderer* pic;
    QScrollBar* hbar;
    QScrollBar* vbar;
    QTimer* timer;
    std::unique_ptr<ViewMenuBar> menus;
    /// Closes that the program starts itself ask nothing.
    bool closingFromCode = false;

  protected:
    void resizeEvent(QResizeEvent* event) override {
        QWidget::resizeEvent(event);
        if (owner_) owner_->Form_Resize();
    }
    void changeEvent(QEvent* event) override {
        QWidget::changeEvent(event);
        // Back from minimised: the layout skipped while minimised happens now.
        if (event->type() == QEvent::WindowStateChange && owner_) owner_->Form_Resize();
        // A Ctrl released while another window had the keys would otherwise stay down.
        if (event->type() == QEvent::ActivationChange && owner_ && !isActiveWindow())
            owner_->KeyUp(kCtrlKey, 0);
    }
    void closeEvent(QCloseEvent* event) override {
        if (closingFromCode || !owner_) {
            event->accept();
            return;
        }
        // The view hides and deletes its window itself; Qt closes nothing more.
        event->ignore();
        auto keep = owner_->shared_from_this();
        try {
            owner_->UserClose();
        } catch (const std::exception&) {
            // The view is closing anyway; a failing close of its workflow leaves that workflow open.
            if (owner_) owner_->Unload();
        }
    }
    void keyPressEvent(QKeyEvent* event) override {
        if (owner_ && event->key() == Qt::Key_Control) owner_->KeyDown(kCtrlKey, 0);
        QWidget::keyPressEvent(event);
    }
    void keyReleaseEvent(QKeyEvent* event) override {
        if (owner_ && event->key() == Qt::Key_Control) owner_->KeyUp(kCtrlKey, 0);
        QWidget::keyReleaseEvent(event);
    }
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (!owner_) return false;
        try {
            return filter(watched, event);
        } catch (const std::exception&) {
            // A failing drag step must not reach the event loop; the drag just ends.
            if (owner_) owner_->CancelDrag();
            return true;
        }
    }

  private:
    bool filter(QObject* watched, QEvent* event) {
        switch (event->type()) {
        case QEvent::MouseButtonPress:
            if (watched == pic) return mousePress(static_cast<QMouseEvent*>(event));
            if (watched == frame && static_cast<QMouseEvent*>(event)->button() == Qt::RightButton) {
                owner_->DrawingRightClick();
                return true;
            }
            break;
        case QEvent::MouseMove:
            if (watched == pic && owner_->DraggedNode() != 0) {
                dragMove(static_cast<QMouseEvent*>(event)->globalPosition().toPoint());
                return true;
            }
            break;
        case QEvent::MouseButtonRelease:
            if (watched == pic && owner_->DraggedNode() != 0 &&
                static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton) {
                dragRelease(static_cast<QMouseEvent*>(event)->globalPosition().toPoint());
                return true;
            }
            break;
        case QEvent::KeyPress:
        case QEvent::KeyRelease:
            if (static_cast<QKeyEvent*>(event)->key() == Qt::Key_Control) {
                if (event->type() == QEvent::KeyPress)
                    owner_->KeyDown(kCtrlKey, 0);
                else
                    owner_->KeyUp(kCtrlKey, 0);
            }
            break;
        default:
            break;
        }
        return false;
    }

    struct Place {
        DropPlace place = DropPlace::Outside;
        int32_t index = 0;
        int32_t x = 0; // twips of the drawing
        int32_t y = 0;
        bool operator==(const Place& o) const { return place == o.place && index == o.index; }
    };

    bool mousePress(QMouseEvent* event) {
        if (event->button() == Qt::RightButton) {
            // The event's own modifiers decide: a Ctrl released elsewhere cannot stick.
            const bool ctrl = event->modifiers().testFlag(Qt::ControlModifier);
            const ElementHit hit = pic->ElementAt(event->position().toPoint());
            if (hit.Kind == ElementKind::Node && hit.Index >= 1)
                owner_->NodeRightClick(static_cast<int16_t>(hit.Index), ctrl);
            else
                owner_->DrawingRightClick();
            return true;
        }
        if (event->button() != Qt::LeftButton) return false;
        const ElementHit hit = pic->ElementAt(event->position().toPoint());
        if (hit.Kind != ElementKind::Node || hit.Index < 1) return false;
        owner_->NodeMouseDown(static_cast<int16_t>(hit.Index));
        if (owner_->DraggedNode() == 0) return false;
        current_ = placeAt(event->globalPosition().toPoint());
        showDragCursor();
        return true;
    }

    // What lies under the pointer, and the pointer in twips of the drawing.
    Place placeAt(QPoint global) const {
        Place p;
        const QPoint inPic = pic->mapFromGlobal(global);
        p.x = static_cast<int32_t>(inPic.x() * kT);
        p.y = static_cast<int32_t>(inPic.y() * kT);
        const QPoint inForm = mapFromGlobal(global);
        if (!rect().contains(inForm)) return p;
        QWidget* child = childAt(inForm);
        if (child == pic) {
            const ElementHit hit = pic->ElementAt(inPic);
            if (hit.Kind == ElementKind::Node)
                p.place = DropPlace::Node, p.index = hit.Index;
            else if (hit.Kind == ElementKind::NodeCaption)
                p.place = DropPlace::NodeCaption, p.index = hit.Index;
            else
                p.place = DropPlace::Drawing;
        } else if (child == frame) {
            p.place = DropPlace::Viewport;
        } else {
            p.place = DropPlace::Refusing;
        }
        return p;
    }

    void dragMove(QPoint global) {
        const Place next = placeAt(global);
        if (!(next == current_)) {
            notify(current_, 1);
            notify(next, 0);
        } else {
            notify(next, 2);
        }
        current_ = next;
        showDragCursor();
    }

    void notify(const Place& p, int state) {
        if (owner_ && owner_->DraggedNode() != 0) owner_->DragOverPlace(p.place, p.index, p.x, p.y, state);
    }

    void dragRelease(QPoint global) {
        const Place at = placeAt(global);
        pic->unsetCursor();
        if (owner_) owner_->DropOnPlace(at.place, at.index, at.x, at.y);
    }

    void showDragCursor() {
        if (!owner_ || owner_->DraggedNode() == 0) return;
        const QPixmap icon = owner_->Pictures().Picture(owner_->DragIcon());
        if (!icon.isNull())
            pic->setCursor(QCursor(icon));
        else
            pic->setCursor(Qt::ClosedHandCursor);
    }

    void applyTimer() {
        const ViewTimer& t = model_->Timer1;
        // An interval of 0 would tick without pause; it never ticks instead.
        if (t.Enabled() && t.Interval() > 0) {
            if (!timer->isActive() || timer->interval() != t.Interval()) timer->start(t.Interval());
        } else {
            timer->stop();
        }
    }

    GraphViewWindow* owner_;
    std::shared_ptr<ElementModel> model_;
    Place current_;
};

// ---------------------------------------------------------------------------------------------------

GraphViewWindow::GraphViewWindow(const ViewServices& services, Workbook& workbook)
    : services_(services), workbook_(workbook.weak_from_this()), pictures_(services.main, services.prompt),
      model_(std::make_shared<ElementModel>(ElementRenderer::MeasureWith(ElementRenderer::CaptionFont()))) {}

GraphViewWindow::~GraphViewWindow() {
    Unload();
    if (TheDebug) TheDebug->myPrint(QStringLiteral("T frmView"));
}

void GraphViewWindow::SetViewMode(int16_t entity) {
    viewMode_ = entity;
}

void GraphViewWindow::SetGraphMode(int16_t kind) {
    graphMode_ = kind;
}

void GraphViewWindow::SetCaption(const QString& caption) {
    if (!window_ && !unloaded_) load();
    if (window_) window_->setWindowTitle(caption);
}

QWidget* GraphViewWindow::Form() const {
    return form_.data();
}
QToolBar* GraphViewWindow::Toolbar() const {
    return form_ ? form_->toolbar : nullptr;
}
ElementRenderer* GraphViewWindow::Pic() const {
    return form_ ? form_->pic : nullptr;
}
QWidget* GraphViewWindow::Frame() const {
    return form_ ? form_->frame : nullptr;
}
QScrollBar* GraphViewWindow::HScrollbar() const {
    return form_ ? form_->hbar : nullptr;
}
QScrollBar* GraphViewWindow::VScrollbar() const {
    return form_ ? form_->vbar : nullptr;
}
ViewMenuBar* GraphViewWindow::Menus() const {
    return form_ ? form_->menus.get() : nullptr;
}
QAction* GraphViewWindow::MenuItem(const QString& name) const {
    return form_ ? form_->menus->Action(name) : nullptr;
}
QAction* GraphViewWindow::Button(const QString& key) const {
    return form_ ? ToolbarButton(*form_->toolbar, key) : nullptr;
}

void GraphViewWindow::load() {
    MainForm* main = pictures_.Main();
    QMdiArea* area = main ? main->MdiArea() : nullptr;
    drawMode_ = DrawModeCircle;
    selectedNodes_ = std::make_shared<NodeList>();
    markedDocuments_ = nullptr;

    auto* window = new QMdiSubWindow;
    window->setAttribute(Qt::WA_DeleteOnClose);
    window->setWindowIcon(QIcon(ResIcon(1)));
    auto* form = new ViewForm(*this, model_, area);
    window->setWidget(form);
    window_ = window;
    form_ = form;

    // The toolbar is measured while hidden: the room it takes once shown.
    base_.SetToolbarHeight(form->toolbar->sizeHint().height() * kT);
    formBase_ = std::make_unique<FormBase>();
    formBase_->SetMyForm(form);
    drawing_ = std::make_shared<GraphDrawing>(pictures_, events_);
    drawing_->MyForm = this;
    drawing_->Initialize();

    captionOffsetX_ = 0;
    captionOffsetY_ = RoundHalfEven(model_->Node.Template().Height + 60);
    model_->Node.Template().Visible = false;
    model_->AnimationIcon.Template().Visible = false;
    model_->AnimationIcon.Template().Picture = ImageRef{ImageList::Program, 3601};
    model_->Arrow2.Template().Visible = false;
    model_->Arrow1.Template().Visible = false;
    form->pic->SetImageSource([this](const ImageRef& image) { return pictures_.Picture(image); });

    SetResizeForm(true);
    QAction* k10 = ToolbarButton(*form->toolbar, QStringLiteral("k10"));
    QAction* k11 = ToolbarButton(*form->toolbar, QStringLiteral("k11"));
    nodeCaptionOn_ = form->menus->Action(QStringLiteral("mnuExtrasNodeCaption"))->isChecked();
    k10->setChecked(nodeCaptionOn_);
    edgeCaptionOn_ = form->menus->Action(QStringLiteral("mnuExtrasEdgeCaption"))->isChecked();
    k11->setChecked(edgeCaptionOn_);
    form->menus->SetMenuCaptions(viewMode_);
    if (services_.prompt)
        formBase_->InitControls(
            1451, QStringLiteral("lblDocs, lblCreatedDocs, lblHandledDocs, lblLastAgent, chkMark, chkHide"),
            *services_.prompt);
    formBase_->InitToolHelp(1851, *form->toolbar);
    form->toolbar->hide();

    // The commands of the menus that lead elsewhere: the main window's, the workbook's, the frame's.
    auto forward = [this, main](const char* name, void (MainForm::*command)(), bool aside) {
        QObject::connect(MenuItem(QLatin1String(name)), &QAction::triggered, form_,
                         [this, main, command, aside] {
                             if (!main) return;
                             auto keep = shared_from_this();
                             Guarded(services_.prompt, [&] {
                                 std::optional<ToolWindowsAside> bracket;
                                 if (aside) bracket.emplace(workbook_.lock());
                                 (main->*command)();
                             });
                         });
    };
    forward("mnuFileDatabaseOpen", &MainForm::mnuFileDatabaseOpen_Click, true);
    forward("mnuFileOpenWithSettings", &MainForm::mnuFileOpenWithSettings_Click, true);
    forward("mnuFileLoad", &MainForm::mnuFileLoad_Click, true);
    forward("mnuFileSave", &MainForm::mnuFileSave_Click, true);
    forward("mnuFileSaveSettings", &MainForm::mnuFileSaveSettings_Click, true);
    forward("mnuExtrasOptions", &MainForm::mnuExtrasOptions_Click, true);
    forward("mnuOnlineHelp", &MainForm::mnuOnlineHelp_Click, false);
    forward("mnuAbout", &MainForm::mnuAbout_Click, false);
    QObject::connect(MenuItem(QStringLiteral("mnuFileDatabaseClose")), &QAction::triggered, form_, [this] {
        auto keep = shared_from_this();
        Guarded(services_.prompt, [this] {
            if (auto workbook = workbook_.lock()) workbook->CloseWorkflow(workflowNumber_);
        });
    });
    const std::pair<const char*, Arrangement> arrangements[] = {
        {"mnuWindowCascade", Arrangement::Cascade},
        {"mnuWindowTileHorizontal", Arrangement::TileHorizontal},
        {"mnuWindowTileVertical", Arrangement::TileVertical},
        {"mnuWindowArangeIcon", Arrangement::ArrangeIcons}};
    for (const auto& [name, how] : arrangements) {
        QPointer<QMdiArea> in = area;
        QObject::connect(MenuItem(QLatin1String(name)), &QAction::triggered, form_, [in, how = how] {
            if (in) ArrangeSubWindows(*in, how);
        });
    }

    wireCommands();
    if (area) {
        QObject::connect(area, &QMdiArea::subWindowActivated, form_, [this](QMdiSubWindow* active) {
            if (!active || active != window_ || unloaded_) return;
            auto keep = shared_from_this();
            Guarded(services_.prompt, [this] { Activated(); });
        });
        area->addSubWindow(window);
        window->resize(640, 440);
    }
    if (TheDebug) TheDebug->myPrint(QStringLiteral("L frmView"));
}

int16_t GraphViewWindow::SelectOneAgent() {
    auto workbook = workbook_.lock();
    Workflow* workflow = workbook ? workbook->TheWorkflow(workflowNumber_) : nullptr;
    if (!workflow || !services_.dialogs) return 0;
    Workflow::ItemListPtr items;
    if (viewMode_ == ViewModeAgent)
        items = workflow->AvailableAgents();
    else if (viewMode_ == ViewModeTask)
        items = workflow->AvailableTasks();
    else
        items = std::make_shared<Workflow::ItemList>(workflow->AvailableAgentsTasks());
    // Nothing to choose from: no picker with an empty list.
    if (!items || items->Count() == 0) return 0;
    QStringList names;
    for (int i = 1; i <= items->Count(); ++i) {
        const int16_t number = items->Item(i);
        QString name;
        if (viewMode_ == ViewModeAgent)
            name = workflow->mapAgents ? workflow->mapAgents->GetAgentName(number) : QString();
        else if (viewMode_ == ViewModeTask)
            name = workflow->mapTasks ? workflow->mapTasks->GetTaskName(number) : QString();
        else {
            name = workflow->mapAgentsTasks ? workflow->mapAgentsTasks->GetName(number) : QString();
            const qsizetype p = name.indexOf(QStringLiteral("\r\n"));
            if (p >= 0) name = name.left(p) + QStringLiteral(", ") + name.mid(p + 2);
        }
        names.append(name);
    }
    const int selected = services_.dialogs->SelectOne(viewMode_, names);
    if (selected < 1 || selected > items->Count()) return 0;
    return items->Item(selected);
}

bool GraphViewWindow::Initialize() {
    if (!form_ || closing_) return false;
    auto keep = shared_from_this();
    std::shared_ptr<WFGraph> graph;
    switch (graphMode_) {
    case GraphModeSingle:
        graph = services_.makeGraph ? services_.makeGraph(graphMode_) : nullptr;
        if (!graph) return false;
        graph->SetDrawMode(drawMode_);
        appearance_.RefreshMenu(drawMode_, *this);
        break;
    case GraphModeWorkstep:
        graph = services_.makeGraph ? services_.makeGraph(graphMode_) : nullptr;
        if (!graph) return false;
        break;
    case GraphModeOneTask: {
        int16_t centre = graph_ ? graph_->OneAgentNumber() : int16_t(0);
        if (centre == 0) centre = SelectOneAgent();
        // The picker may have run events: the view may be gone by now.
        if (centre <= 0 || closing_) return false;
        graph = services_.makeGraph ? services_.makeGraph(graphMode_) : nullptr;
        if (!graph) return false;
        graph->SetOneTaskMode(OneTaskModeOn);
        graph->SetOneAgentNumber(centre);
        break;
    }
    default:
        return false;
    }
    graph_ = graph;
    selectedNodes_ = std::make_shared<NodeList>();
    markedDocuments_ = nullptr;
    graph_->SetTheWorkbook(MakeWorkflowSource(workbook_));
    graph_->SetTheWorkflowNumber(workflowNumber_);
    graph_->Initialize(viewMode_);
    drawStep();
    if (form_) form_->toolbar->show();
    Form_Resize();
    return true;
}

void GraphViewWindow::drawStep() {
    if (!graph_ || !drawing_) return;
    SetResizeForm(false);
    // A hidden drawing takes its growth without a resize and repaint per node.
    model_->Pic.Visible = false;
    if (form_) form_->pic->hide();
    graph_->Draw(*drawing_);
    SetResizeForm(true);
    model_->Pic.Visible = true;
    if (form_) form_->pic->show();
    model_->Changed();
}

void GraphViewWindow::RefreshMenu(int16_t event) {
    if (form_) appearance_.RefreshMenu(event, *this);
}

void GraphViewWindow::RefreshView() {
    if (!drawing_ || closing_) return;
    stopAnimation();
    drawing_->ClearDrawing();
    Initialize();
}

void GraphViewWindow::Show() {
    if (!window_) return;
    window_->show();
    // A new view is the one the person works with: its menus come up.
    if (QMdiArea* area = window_->mdiArea()) area->setActiveSubWindow(window_);
}

void GraphViewWindow::BringToFront() {
    if (!window_) return;
    if (QMdiArea* area = window_->mdiArea()) area->setActiveSubWindow(window_);
}

void GraphViewWindow::Unload() {
    if (unloaded_) return;
    stopAnimation();
    unloaded_ = true;
    closing_ = true;
    if (dragged_ != 0) endDrag();
    // A marker left by this view would keep every other view from starting a drag.
    if (TheApplicationInfo && !index_.isEmpty() && TheApplicationInfo->BeginDrag == index_)
        TheApplicationInfo->BeginDrag.clear();
    if (drawing_) {
        // An animation waiting in the engine ends at its next look at the view.
        drawing_->MyForm = nullptr;
    }
    graph_.reset();
    if (formBase_) formBase_->SetMyForm(nullptr);
    formBase_.reset();
    drawing_.reset();
    if (ViewForm* form = form_.data()) {
        form->Detach();
        form->closingFromCode = true;
    }
    if (QMdiSubWindow* window = window_.data()) {
        window->hide();
        window->deleteLater();
    }
    window_ = nullptr;
    form_ = nullptr;
    if (MainForm* main = pictures_.Main()) main->UpdateMenuBar();
}

void GraphViewWindow::UserClose() {
    if (unloaded_) return;
    auto keep = shared_from_this();
    const int answer =
        services_.prompt ? services_.prompt->MsgBox(ResString(5004), BoxYesNo + BoxQuestion) : int(AnswerNo);
    auto workbook = workbook_.lock();
    if (answer == AnswerYes && workbook && !unloaded_) {
        workbook->CloseWorkflow(workflowNumber_);
    } else if (workbook) {
        workbook->ViewClosed(this);
    }
    // Whatever the answer, this view goes.
    Unload();
}

void GraphViewWindow::SetMaxPosition(int32_t X, int32_t Y) {
    if (model_->Pic.ScaleWidth() < X) model_->Pic.Width = X;
    if (model_->Pic.ScaleHeight() < Y) model_->Pic.Height = Y;
}

void GraphViewWindow::SetResizeForm(bool on) {
    base_.ResizeForm = on;
    if (on) Form_Resize();
}

void GraphViewWindow::InfoVisible(bool visible) {
    base_.SetInfoVisible(visible);
    Form_Resize();
}

void GraphViewWindow::Form_Resize() {
    ViewForm* form = form_.data();
    if (!form) return;
    LayoutInput in;
    in.Width = static_cast<int32_t>(form->width() * kT);
    in.Height = static_cast<int32_t>(form->height() * kT);
    in.PicWidth = model_->Pic.Width;
    in.PicHeight = model_->Pic.Height;
    const int extent = form->style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, form->hbar);
    in.HBarHeight = static_cast<int32_t>(extent * kT);
    in.VBarWidth = static_cast<int32_t>(extent * kT);
    in.Minimized = window_ && window_->isMinimized();
    LayoutResult r;
    if (!base_.FormResize(in, r)) return;
    form->toolbar->setGeometry(0, 0, form->width(), form->toolbar->sizeHint().height());
    form->panel->setVisible(base_.InfoWidth > 0);
    form->panel->setGeometry(0, Px(base_.TopOffset), Px(base_.InfoWidth), Px(r.FrameHeight));
    form->frame->setGeometry(Px(r.FrameLeft), Px(r.FrameTop), Px(r.FrameWidth), Px(r.FrameHeight));
    form->pic->resize(form->pic->sizeHint());
    auto place = [](QScrollBar* bar, bool visible, QRect box, const ScrollRange& range) {
        const QSignalBlocker quiet(bar);
        bar->setGeometry(box);
        bar->setRange(0, std::max(0, range.Max));
        bar->setPageStep(range.LargeChange);
        bar->setSingleStep(range.SmallChange);
        bar->setVisible(visible);
    };
    place(form->hbar, r.HBarVisible, QRect(Px(r.HBarLeft), Px(r.HBarTop), Px(r.HBarWidth), extent), r.H);
    place(form->vbar, r.VBarVisible, QRect(Px(r.VBarLeft), Px(r.VBarTop), extent, Px(r.VBarHeight)), r.V);
    SelectRange();
}

void GraphViewWindow::SelectRange() {
    ViewForm* form = form_.data();
    if (!form) return;
    const LayoutResult& r = base_.Last();
    const int32_t top =
        ViewBase::PicOffset(model_->Pic.ScaleHeight(), r.FrameHeight, form->vbar->value(), r.V.Scale);
    const int32_t left =
        ViewBase::PicOffset(model_->Pic.ScaleWidth(), r.FrameWidth, form->hbar->value(), r.H.Scale);
    form->pic->move(Px(left), Px(top));
}

void GraphViewWindow::KeyDown(int keyCode, int) {
    if (keyCode == kCtrlKey) ctrlKeyDown_ = true;
}

void GraphViewWindow::KeyUp(int keyCode, int) {
    if (keyCode == kCtrlKey) ctrlKeyDown_ = false;
}

void GraphViewWindow::SetMenuVisible(const char* name, bool visible) {
    if (QAction* a = MenuItem(QLatin1String(name))) a->setVisible(visible);
}
void GraphViewWindow::SetMenuEnabled(const char* name, bool enabled) {
    if (QAction* a = MenuItem(QLatin1String(name))) a->setEnabled(enabled);
}
void GraphViewWindow::SetButtonVisible(const char* key, bool visible) {
    if (QAction* a = Button(QLatin1String(key))) a->setVisible(visible);
}
void GraphViewWindow::SetButtonEnabled(const char* key, bool enabled) {
    if (QAction* a = Button(QLatin1String(key))) a->setEnabled(enabled);
}

// ---------------------------------------------------------------------------------------------------
// Node dragging
// ---------------------------------------------------------------------------------------------------

ImageRef GraphViewWindow::DragIcon() const {
    const ImageElement* node = model_->Node.At(dragged_);
    return node ? node->DragIcon : ImageRef{};
}

bool GraphViewWindow::dragGuard() const {
    return dragged_ != 0 && TheApplicationInfo && TheApplicationInfo->BeginDrag == index_ && !closing_;
}

void GraphViewWindow::NodeMouseDown(int16_t index) {
    if (!TheApplicationInfo || closing_ || !model_->Node.At(index)) return;
    QString& marker = TheApplicationInfo->BeginDrag;
    if (!marker.isEmpty() && marker != index_) return;
    marker = index_;
    dragged_ = index;
    iconParked_ = false;
}

void GraphViewWindow::DragOverPlace(DropPlace place, int32_t target, int32_t X, int32_t Y, int state) {
    if (!dragGuard()) return;
    const int16_t k = dragged_;
    switch (place) {
    case DropPlace::Drawing:
    case DropPlace::Viewport:
        dragOver(k, X, Y);
        break;
    case DropPlace::Node:
    case DropPlace::NodeCaption: {
        dragOver(k, X, Y);
        if (place == DropPlace::Node && target == k) break;
        ImageElement* node = model_->Node.At(k);
        if (!node) break;
        // Over another node (or any caption) the pointer says that the node cannot go there.
        if (state == 0 && !iconParked_) {
            parkedIcon_ = node->DragIcon;
            iconParked_ = true;
            node->DragIcon = ImageRef{ImageList::Program, 3600};
        } else if (state == 1 && iconParked_) {
            node->DragIcon = parkedIcon_;
            iconParked_ = false;
        }
        break;
    }
    case DropPlace::Refusing:
    case DropPlace::Outside:
        break;
    }
}

void GraphViewWindow::DropOnPlace(DropPlace place, int32_t target, int32_t X, int32_t Y) {
    if (!dragGuard()) {
        endDrag();
        return;
    }
    auto keep = shared_from_this();
    const int16_t k = dragged_;
    switch (place) {
    case DropPlace::Drawing:
    case DropPlace::Viewport:
        dragDrop(k, X, Y);
        break;
    case DropPlace::Node:
        if (target == k)
            dragDrop(k, X, Y);
        else
            noDragDrop(k);
        break;
    case DropPlace::NodeCaption:
    case DropPlace::Refusing:
    case DropPlace::Outside:
        noDragDrop(k);
        break;
    }
    endDrag();
}

void GraphViewWindow::endDrag() {
    if (ImageElement* node = model_->Node.At(dragged_); node && iconParked_) node->DragIcon = parkedIcon_;
    iconParked_ = false;
    dragged_ = 0;
    // Every drag end clears the marker, wherever the node was dropped.
    if (TheApplicationInfo && TheApplicationInfo->BeginDrag == index_) TheApplicationInfo->BeginDrag.clear();
    if (ElementRenderer* pic = Pic()) {
        pic->unsetCursor();
        if (pic == QWidget::mouseGrabber()) pic->releaseMouse();
    }
}

void GraphViewWindow::dragOver(int16_t k, int32_t X, int32_t Y) {
    ImageElement* node = model_->Node.At(k);
    if (!node || !drawing_) return;
    const int32_t L = RoundHalfEven(X - node->Width / 2);
    const int32_t T = RoundHalfEven(Y - node->Height / 2);
    const LabelElement* caption = model_->NodeCaption.At(k);
    if (nodeCaptionOn_ && caption) {
        drawing_->DrawPicBoxCaption(k, L + captionOffsetX_, T + captionOffsetY_);
        SetMaxPosition(ViewBase::MaxEdge(node->Left, node->Width, caption->Left, caption->Width),
                       ViewBase::MaxEdge(node->Top, node->Height, caption->Top, caption->Height));
    } else {
        SetMaxPosition(RoundHalfEven(node->Left + node->Width), RoundHalfEven(node->Top + node->Height));
    }
    if (graph_) graph_->NodeDragOver(*drawing_, X, Y, node->Tag);
    model_->Changed();
    Form_Resize();
}

void GraphViewWindow::dragDrop(int16_t k, int32_t X, int32_t Y) {
    ImageElement* node = model_->Node.At(k);
    if (!node) return;
    node->Top = ViewBase::DropStart(Y, node->Height);
    node->Left = ViewBase::DropStart(X, node->Width);
    node->Visible = true;
    // Caption and edges follow the node where it landed, also where the edge of the drawing held it back.
    dragOver(k, RoundHalfEven(node->Left + node->Width / 2), RoundHalfEven(node->Top + node->Height / 2));
    if (const LabelElement* caption = model_->NodeCaption.At(k))
        SetMaxPosition(ViewBase::MaxEdge(node->Left, node->Width, caption->Left, caption->Width),
                       ViewBase::MaxEdge(node->Top, node->Height, caption->Top, caption->Height));
    model_->Changed();
    Form_Resize();
}

void GraphViewWindow::noDragDrop(int16_t k) {
    ImageElement* node = model_->Node.At(k);
    if (!node) return;
    node->DragIcon = node->Picture;
    iconParked_ = false;
    dragOver(k, RoundHalfEven(node->Left + node->Width / 2), RoundHalfEven(node->Top + node->Height / 2));
    node->Visible = true;
    model_->Changed();
}

std::shared_ptr<WorkbookView> GraphViewWindowFactory::NewView(Workbook& workbook) {
    return std::make_shared<GraphViewWindow>(services_, workbook);
}
