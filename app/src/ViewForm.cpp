/*
 * Builds the contents of a view's window and turns Qt's events into calls on the owning
 * GraphViewWindow. Events of the drawing and of the frame around it arrive through eventFilter,
 * which runs filter under the owner's guard. A left press on a node can start a drag, whose moves
 * and release are then followed by screen position. Detach clears owner_, after which the form may
 * live on for a while, so the handlers test owner_ before they use it.
 */
#include "app/ViewForm.h"

#include "app/ElementRenderer.h"
#include "app/GraphViewWindow.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QMdiSubWindow>
#include <QMouseEvent>
#include <QScrollBar>
#include <QTimer>
#include <QToolBar>
#include <QVBoxLayout>
#include <QWheelEvent>

namespace {
constexpr double kT = ElementRenderer::TwipsPerPixel;
// Handed to the owner's KeyDown and KeyUp in place of Qt::Key_Control, whose value does not fit an
// int16_t.
constexpr int16_t kCtrlKey = 17;
} // namespace

ViewForm::ViewForm(GraphViewWindow& owner, std::shared_ptr<ElementModel> model, QMdiArea* area)
    : owner_(&owner), model_(std::move(model)) {
    setObjectName(QStringLiteral("frmView"));
    setFocusPolicy(Qt::StrongFocus);
    toolbar = new QToolBar(this);
    BuildViewToolbar(*toolbar);
    panel = new QWidget(this);
    panel->setObjectName(QStringLiteral("InfoPanel"));
    auto* column = new QVBoxLayout(panel);
    column->setContentsMargins(4, 4, 4, 4);
    // The txt names are plain labels too, and the order here is their order down the panel.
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
    // With these two filters the form sees the events of the drawing and its frame before those
    // widgets do.
    pic->installEventFilter(this);
    frame->installEventFilter(this);
    // Zoom keys work wherever the focus is in the view; the bars follow every zoom.
    pic->InstallZoomKeys(this);
    pic->OnZoomed = [this](QPoint topLeft) {
        if (owner_) owner_->Surface().Zoomed(topLeft);
    };
    hbar = new QScrollBar(Qt::Horizontal, this);
    hbar->setObjectName(QStringLiteral("HScrollbar"));
    vbar = new QScrollBar(Qt::Vertical, this);
    vbar->setObjectName(QStringLiteral("VScrollbar"));
    for (QScrollBar* bar : {hbar, vbar}) {
        // While a slider is dragged with tracking on, Qt sends both signals, so SelectRange can
        // run twice for one step and has to bear that.
        connect(bar, &QScrollBar::valueChanged, this, [this] {
            if (owner_) owner_->Surface().SelectRange();
        });
        connect(bar, &QScrollBar::sliderMoved, this, [this] {
            if (owner_) owner_->Surface().SelectRange();
        });
    }
    timer = new QTimer(this);
    timer->setObjectName(QStringLiteral("Timer1"));
    // The timer's tick.
    connect(timer, &QTimer::timeout, this, [this] {
        if (owner_) owner_->Surface().SetTimerEvent(true);
    });
    // The model is shared and may outlive the form. The callback holds a bare this, so Detach and
    // the destructor both clear it.
    model_->Timer1.OnChange = [this] { applyTimer(); };
    menus = std::make_unique<ViewMenuBar>(*this, area);
}

ViewForm::~ViewForm() {
    model_->Timer1.OnChange = nullptr;
    // The drawing's painter goes before the model it paints, which this window holds.
    delete frame;
}

// Cuts the form off from its view before the window is deleted. The timer is stopped and the
// model's callback cleared together, as a later change in the model could otherwise start the
// ticking again.
void ViewForm::Detach() {
    owner_ = nullptr;
    timer->stop();
    model_->Timer1.OnChange = nullptr;
    pic->unsetCursor();
    // Only a grab held by the drawing itself is released, so another widget's grab stays.
    if (pic == QWidget::mouseGrabber()) pic->releaseMouse();
}

void ViewForm::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    if (!owner_) return;
    owner_->Surface().Form_Resize();
    // Laid out again once the resize is over, not inside it.
    if (owner_->Surface().MatrixWantsRelayout())
        QMetaObject::invokeMethod(
            this,
            [this] {
                // The owner is tested again because Detach may have run between the queuing and
                // this call. Should the form itself be deleted first, Qt drops the call, as the
                // form is its context object.
                if (owner_) owner_->FollowWindowShape();
            },
            Qt::QueuedConnection);
}

void ViewForm::changeEvent(QEvent* event) {
    QWidget::changeEvent(event);
    // Back from minimised: the layout skipped while minimised happens now.
    if (event->type() == QEvent::WindowStateChange && owner_) owner_->Surface().Form_Resize();
    // A Ctrl released while another window had the keys would otherwise stay down.
    if (event->type() == QEvent::ActivationChange && owner_ && !isActiveWindow()) owner_->KeyUp(kCtrlKey, 0);
}

void ViewForm::closeEvent(QCloseEvent* event) {
    if (closingFromCode || !owner_) {
        event->accept();
        return;
    }
    // The view hides and deletes its window itself; Qt closes nothing more.
    event->ignore();
    // Inside another command's dialog the view stays: that command may hold its workflow.
    if (ModalDialogOpen()) return;
    // UserClose can lead to Detach, which clears owner_, so the call works on a copy of the
    // pointer. The test after it reads owner_ anew: null there means the view has already let go
    // of this form.
    GraphViewWindow* owner = owner_;
    const CommandResult closed = owner->Guarded([owner] { owner->UserClose(); }, FailureBox::CallerShows);
    // The view is closing anyway; a failing close of its workflow leaves that workflow open.
    if (closed.Failed() && owner_) owner_->Unload();
}

void ViewForm::wheelEvent(QWheelEvent* event) {
    if (owner_) wheel(event);
}

// Needs a non-null owner_, which both callers check first.
void ViewForm::wheel(QWheelEvent* event) {
    const QPoint delta = event->angleDelta();
    if (event->modifiers().testFlag(Qt::ControlModifier)) {
        // Fine wheels and touchpads send less than 120 a time, so the parts are added up until
        // they make a whole step. Three events of 50 give 0.42, 0.83 and 1.25: the third zooms one
        // step and leaves 0.25. The cast cuts towards zero, so turning back works alike.
        wheelTurns_ += delta.y() / 120.0;
        const int steps = static_cast<int>(wheelTurns_);
        wheelTurns_ -= steps;
        if (steps != 0)
            pic->SetZoom(ElementRenderer::ZoomStep(pic->Zoom(), steps),
                         pic->mapFrom(this, event->position().toPoint()));
        event->accept();
        return;
    }
    // A notch moves three lines of about 20 pixels, as text views do.
    const double perNotch = QApplication::wheelScrollLines() * 20 * kT;
    const bool sideways =
        event->modifiers().testFlag(Qt::ShiftModifier) || (delta.y() == 0 && delta.x() != 0);
    // With Shift held, a vertical turn still supplies the amount and only the bar changes; the
    // horizontal delta counts when there is no vertical one.
    const int turn = delta.y() != 0 ? delta.y() : delta.x();
    ViewSurface& surface = owner_->Surface();
    // A positive turn moves the bar towards its start, hence the minus. With 3 lines set, a turn
    // of 60 is half a notch and scrolls by -30 * kT.
    surface.Scroll(sideways ? hbar : vbar, -turn / 120.0 * perNotch);
    event->accept();
}

void ViewForm::keyPressEvent(QKeyEvent* event) {
    if (owner_ && event->key() == Qt::Key_Control) owner_->KeyDown(kCtrlKey, 0);
    QWidget::keyPressEvent(event);
}

void ViewForm::keyReleaseEvent(QKeyEvent* event) {
    if (owner_ && event->key() == Qt::Key_Control) owner_->KeyUp(kCtrlKey, 0);
    QWidget::keyReleaseEvent(event);
}

// True keeps the event from the watched widget, false lets it through. A failure counts as
// handled, so the widget does not act on an event that was only half dealt with.
bool ViewForm::eventFilter(QObject* watched, QEvent* event) {
    if (!owner_) return false;
    bool handled = false;
    const CommandResult r =
        owner_->Guarded([&] { handled = filter(watched, event); }, FailureBox::CallerShows);
    if (!r.Failed()) return handled;
    // A failing drag step must not reach the event loop; the drag just ends.
    if (owner_) owner_->Surface().Drag().Cancel();
    return true;
}

bool ViewForm::filter(QObject* watched, QEvent* event) {
    if (!owner_) return false;
    NodeDrag& drag = owner_->Surface().Drag();
    switch (event->type()) {
    case QEvent::MouseButtonPress:
        if (watched == pic) return mousePress(static_cast<QMouseEvent*>(event));
        if (watched == frame && static_cast<QMouseEvent*>(event)->button() == Qt::RightButton) {
            owner_->Commands().Selection().DrawingRightClick();
            return true;
        }
        break;
    case QEvent::MouseMove:
        // While the button is down Qt keeps sending the moves to the drawing, even beyond its
        // edges, so the position is passed on in screen coordinates.
        if (watched == pic && drag.DraggedNode() != 0) {
            dragMove(static_cast<QMouseEvent*>(event)->globalPosition().toPoint());
            return true;
        }
        break;
    case QEvent::MouseButtonRelease:
        if (watched == pic && drag.DraggedNode() != 0 &&
            static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton) {
            dragRelease(static_cast<QMouseEvent*>(event)->globalPosition().toPoint());
            return true;
        }
        break;
    case QEvent::Wheel:
        // The drawing zooms on Ctrl+wheel itself; every other turn over it, and every turn over
        // the bare viewport, is the view's.
        if (watched == pic && static_cast<QWheelEvent*>(event)->modifiers().testFlag(Qt::ControlModifier))
            return false;
        wheel(static_cast<QWheelEvent*>(event));
        return true;
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
        // Ctrl is reported but not consumed: the result stays false and the widget still gets the
        // key.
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

bool ViewForm::mousePress(QMouseEvent* event) {
    if (event->button() == Qt::RightButton) {
        // The event's own modifiers decide: a Ctrl released elsewhere cannot stick.
        const bool ctrl = event->modifiers().testFlag(Qt::ControlModifier);
        const ElementHit hit = pic->ElementAt(event->position().toPoint());
        // Nodes count from 1, so a smaller index is treated as a click on the bare drawing.
        if (hit.Kind == ElementKind::Node && hit.Index >= 1)
            owner_->Commands().Selection().NodeRightClick(static_cast<int16_t>(hit.Index), ctrl);
        else
            owner_->Commands().Selection().DrawingRightClick();
        return true;
    }
    if (event->button() != Qt::LeftButton) return false;
    const ElementHit hit = pic->ElementAt(event->position().toPoint());
    if (hit.Kind != ElementKind::Node || hit.Index < 1) return false;
    NodeDrag& drag = owner_->Surface().Drag();
    drag.NodeMouseDown(static_cast<int16_t>(hit.Index));
    // NodeMouseDown may decline to start a drag. The press then goes on to the drawing as an
    // ordinary click.
    if (drag.DraggedNode() == 0) return false;
    // The starting place is only remembered, not notified, so that the first move has something to
    // compare with.
    current_ = placeAt(event->globalPosition().toPoint());
    showDragCursor();
    return true;
}

// Tells what lies under a screen position. The coordinates are twips of the drawing and are filled
// in wherever the pointer is. On the drawing, whatever is neither node nor caption counts as
// Drawing; the toolbar, info panel and scroll bars are Refusing.
ViewForm::Place ViewForm::placeAt(QPoint global) const {
    Place p;
    const QPoint inPic = pic->mapFromGlobal(global);
    const QPointF twips = pic->ToTwips(QPointF(inPic));
    p.x = static_cast<int32_t>(twips.x());
    p.y = static_cast<int32_t>(twips.y());
    const QPoint inForm = mapFromGlobal(global);
    // This has to come before childAt, which finds nothing outside the form, so that the last
    // branch would make such a place Refusing. Here it keeps its default instead.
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

// States sent to the drag: 1 for the place being left, 0 for the one entered, 2 while the place
// stays the same. The leaving must be told before the entering.
void ViewForm::dragMove(QPoint global) {
    const Place next = placeAt(global);
    if (!(next == current_)) {
        notify(current_, 1);
        notify(next, 0);
    } else {
        notify(next, 2);
    }
    // Stored even when the place is unchanged, so that a later leaving notice carries the last
    // position there.
    current_ = next;
    showDragCursor();
}

void ViewForm::notify(const Place& p, int state) {
    if (!owner_) return;
    NodeDrag& drag = owner_->Surface().Drag();
    // Tested for each notice, since the leaving notice may already have ended the drag before the
    // entering one is due.
    if (drag.DraggedNode() != 0) drag.DragOverPlace(p.place, p.index, p.x, p.y, state);
}

void ViewForm::dragRelease(QPoint global) {
    const Place at = placeAt(global);
    // The cursor goes back before the drop runs, so it is restored even when the drop fails.
    pic->unsetCursor();
    if (owner_) owner_->Surface().Drag().DropOnPlace(at.place, at.index, at.x, at.y);
}

void ViewForm::showDragCursor() {
    if (!owner_ || owner_->Surface().Drag().DraggedNode() == 0) return;
    // The icon is asked for anew after each move, so a change of DragIcon during the drag shows at
    // once. A null picture falls back to the closed hand.
    const QPixmap icon = owner_->Surface().Pictures().Picture(owner_->Surface().Drag().DragIcon());
    if (!icon.isNull())
        pic->setCursor(QCursor(icon));
    else
        pic->setCursor(Qt::ClosedHandCursor);
}

void ViewForm::applyTimer() {
    const ViewTimer& t = model_->Timer1;
    // An interval of 0 would tick without pause; it never ticks instead.
    if (t.Enabled() && t.Interval() > 0) {
        // Starting a running timer begins its interval afresh, so it is left alone when nothing
        // changed. Setting 500 again during a 500 ms wait keeps that wait, while 200 starts a new
        // one of 200 ms.
        if (!timer->isActive() || timer->interval() != t.Interval()) timer->start(t.Interval());
    } else {
        timer->stop();
    }
}
