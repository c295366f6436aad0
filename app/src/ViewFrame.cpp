#include "app/ViewFrame.h"

#include "app/CircleCaptions.h"
#include "app/ElementRenderer.h"
#include "app/GraphViewWindow.h"
#include "app/ViewCommandTable.h"
#include "app/ViewForm.h"
#include "app/ViewHost.h"
#include "app/ViewMenuBar.h"
#include "app/Workbook.h"
#include "model/ProgramTexts.h"
#include "windows/Icons.h"

#include "graphs/OneTaskGraph.h"
#include "model/MyDebug.h"

#include <QLabel>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QStatusBar>
#include <QToolBar>
#include <algorithm>

namespace {
constexpr double kT = ElementRenderer::TwipsPerPixel;
constexpr int kDiffFilterText = 1915; // the difference filter's menu item
} // namespace

void ViewFrame::Load() {
    ViewHost* host = surface_.Pictures().Host();
    QMdiArea* area = host ? host->MdiArea() : nullptr;
    state_.drawMode = DrawModeCircle;
    state_.selectedNodes = std::make_shared<NodeList>();
    state_.markedDocuments = nullptr;

    auto* window = new QMdiSubWindow;
    window->setAttribute(Qt::WA_DeleteOnClose);
    window->setWindowIcon(QIcon(ResIcon(1)));
    auto* form = new ViewForm(view_, state_.model, area);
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
    ViewSurface* surface = &surface_;
    form->pic->SetImageSource(
        [surface](const ImageRef& image) { return surface->Pictures().Picture(image); });

    surface_.SetResizeForm(true);
    state_.nodeCaptionOn = controls_.Checked("mnuExtrasNodeCaption");
    controls_.Button(QStringLiteral("k10"))->setChecked(state_.nodeCaptionOn);
    state_.edgeCaptionOn = controls_.Checked("mnuExtrasEdgeCaption");
    controls_.Button(QStringLiteral("k11"))->setChecked(state_.edgeCaptionOn);
    form->menus->SetMenuCaptions(state_.entity);
    if (services_.prompt)
        formBase_->InitControls(
            1451, QStringLiteral("lblDocs, lblCreatedDocs, lblHandledDocs, lblLastAgent, chkMark, chkHide"),
            *services_.prompt);
    formBase_->InitToolHelp(1851, *form->toolbar);
    form->toolbar->hide();

    WireViewCommands(view_);
    if (area) {
        // Cut at `Close`: the form outlives the view until the event loop deletes it.
        GraphViewWindow* view = &view_;
        activated_ =
            QObject::connect(area, &QMdiArea::subWindowActivated, form, [view](QMdiSubWindow* active) {
                if (!active || active != view->State().window) return;
                view->Surface().ShowZoom();
                view->Surface().ShowDrawingCut();
                view->Guarded([view] { view->Commands().Selection().Activated(); });
            });
        area->addSubWindow(window);
        window->resize(640, 440);
    }
    if (TheDebug) TheDebug->myPrint(QStringLiteral("L frmView"));
}

void ViewFrame::ShowTitle() {
    QMdiSubWindow* window = state_.window.data();
    if (!window) return;
    QString title = state_.caption;
    // The view's kind and workflow number come first, where no cut of a narrow title bar or of a
    // long database title hides them: two views of one database differ there.
    const QString kind =
        state_.index.section(QLatin1Char('|'), 0, -2) + u'(' + QString::number(state_.workflowNumber) + u')';
    if (state_.index.contains(u'|') && title.endsWith(QStringLiteral(", ") + kind))
        title = kind + QStringLiteral(" \u2013 ") + title.chopped(kind.size() + 2);
    // A workflow cut down to the difference's documents says so in each of its views.
    auto workbook = workbook_.lock();
    const Workflow* wf = workbook ? workbook->TheWorkflow(state_.workflowNumber) : nullptr;
    if (wf && DiffFilterInForce(*wf))
        title += QStringLiteral(" [") + PlainMenuText(ResString(kDiffFilterText)) + u']';
    window->setWindowTitle(title);
}

void ViewFrame::Show() {
    QMdiSubWindow* window = state_.window.data();
    if (!window) return;
    window->show();
    // A new view is the one the person works with: its menus come up.
    if (QMdiArea* area = window->mdiArea()) area->setActiveSubWindow(window);
    if (centrePending_) showCentre();
}

void ViewFrame::BringToFront() {
    QMdiSubWindow* window = state_.window.data();
    if (!window) return;
    if (QMdiArea* area = window->mdiArea()) area->setActiveSubWindow(window);
}

void ViewFrame::Built() {
    // A new centre comes into sight; a rebuild around the same one keeps the person's place. Other
    // kinds open with a node in sight.
    const bool firstBuild = !built_;
    built_ = true;
    const int16_t centre = state_.graph ? state_.graph->OneAgentNumber() : int16_t(0);
    if ((state_.graphMode == GraphModeOneTask && centre != centredOn_) ||
        (state_.graphMode != GraphModeOneTask && firstBuild)) {
        centredOn_ = centre;
        // A window not shown yet has no size to centre in: the showing does it.
        centrePending_ = true;
        if (const QMdiSubWindow* frame = state_.window.data(); frame && frame->isVisible()) showCentre();
    }
}

void ViewFrame::showCentre() {
    centrePending_ = false;
    if (!state_.graph || !state_.form) return;
    surface_.Form_Resize();
    // A circle or matrix opens whole as far as its captions stay readable: a one-in-the-centre graph
    // about its centre (its ring's top above the centre when larger than the window), the others in
    // the middle, or at their top when larger than the window.
    const bool one = state_.graphMode == GraphModeOneTask;
    if (!one &&
        !(state_.graphMode == GraphModeSingle && dynamic_cast<const NodeArrayGraph*>(state_.graph.get())))
        return surface_.BringANodeIntoSight();
    const ElementModel& model = *state_.model;
    QRectF drawn;
    for (int32_t n = 1; n < model.Node.Bound(); ++n)
        drawn |= NodeIconBox(model, n) | NodeCaptionBox(model, n);
    if (drawn.isEmpty()) drawn = QRectF(0, 0, model.Pic.Width, model.Pic.Height);
    std::optional<QPointF> middle;
    if (one) {
        middle = QPointF(model.Pic.Width / 2, model.Pic.Height / 2);
        const auto* graph = dynamic_cast<const OneTaskGraph*>(state_.graph.get());
        std::shared_ptr<WFNode> centre = graph ? graph->CentreNode() : nullptr;
        if (!centre) centre = state_.graph->GetNode(QString::number(state_.graph->OneAgentNumber()));
        if (const ImageElement* node = centre ? model.Node.At(centre->ControlIndex()) : nullptr)
            middle = QPointF(node->Left + node->Width / 2, node->Top + node->Height / 2);
    }
    surface_.OpenOn(drawn, middle, one && CircleDrawing(state_));
}

void ViewFrame::Close() {
    QObject::disconnect(activated_);
    if (formBase_) formBase_->SetMyForm(nullptr);
    formBase_.reset();
    if (ViewForm* form = state_.form.data()) {
        form->Detach();
        form->closingFromCode = true;
    }
    controls_.Detach();
    if (QMdiSubWindow* window = state_.window.data()) {
        // With the last view goes the zoom shown in the status bar.
        ViewHost* host = surface_.Pictures().Host();
        const QMdiArea* area = window->mdiArea();
        const QList<QMdiSubWindow*> others = area ? area->subWindowList() : QList<QMdiSubWindow*>();
        const bool last = std::none_of(others.begin(), others.end(), [window](const QMdiSubWindow* w) {
            return w != window && w->isVisible();
        });
        if (auto* zoom =
                host && last ? host->StatusBar()->findChild<QLabel*>(QStringLiteral("ZoomLevel")) : nullptr)
            zoom->hide();
        surface_.ForgetDrawingCut();
        window->hide();
        window->deleteLater();
    }
    state_.window = nullptr;
    state_.form = nullptr;
}
