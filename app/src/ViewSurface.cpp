#include "app/ViewSurface.h"

#include "app/ElementRenderer.h"
#include "app/ViewForm.h"

#include <QMdiSubWindow>
#include <QScrollBar>
#include <QStyle>
#include <QToolBar>
#include <algorithm>

namespace {
constexpr double kT = ElementRenderer::TwipsPerPixel;

int Px(double twips) {
    return RoundHalfEven(twips / kT);
}
} // namespace

QWidget* ViewSurface::Form() const {
    return state_.form.data();
}
ElementRenderer* ViewSurface::Pic() const {
    const ViewForm* form = state_.form.data();
    return form ? form->pic : nullptr;
}
QWidget* ViewSurface::Frame() const {
    const ViewForm* form = state_.form.data();
    return form ? form->frame : nullptr;
}
QScrollBar* ViewSurface::HScrollbar() const {
    const ViewForm* form = state_.form.data();
    return form ? form->hbar : nullptr;
}
QScrollBar* ViewSurface::VScrollbar() const {
    const ViewForm* form = state_.form.data();
    return form ? form->vbar : nullptr;
}

void ViewSurface::SetMaxPosition(int32_t X, int32_t Y) {
    ElementModel& model = *state_.model;
    if (model.Pic.ScaleWidth() < X) model.Pic.Width = X;
    if (model.Pic.ScaleHeight() < Y) model.Pic.Height = Y;
}

void ViewSurface::SetResizeForm(bool on) {
    layout_.ResizeForm = on;
    if (on) Form_Resize();
}

void ViewSurface::InfoVisible(bool visible) {
    layout_.SetInfoVisible(visible);
    Form_Resize();
}

void ViewSurface::DrawStep() {
    if (!state_.graph || !state_.drawing) return;
    ViewForm* form = state_.form.data();
    SetResizeForm(false);
    // A hidden drawing takes its growth without a resize and repaint per node.
    state_.model->Pic.Visible = false;
    if (form) form->pic->hide();
    state_.graph->Draw(*state_.drawing);
    SetResizeForm(true);
    state_.model->Pic.Visible = true;
    if (ViewForm* still = state_.form.data()) still->pic->show();
    state_.model->Changed();
}

void ViewSurface::Form_Resize() {
    ViewForm* form = state_.form.data();
    if (!form) return;
    LayoutInput in;
    in.Width = static_cast<int32_t>(form->width() * kT);
    in.Height = static_cast<int32_t>(form->height() * kT);
    // The bars reach over the drawing as it is shown, at the zoom.
    const QSizeF shown = form->pic->ShownTwips();
    in.PicWidth = shown.width();
    in.PicHeight = shown.height();
    const int extent = form->style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, form->hbar);
    in.HBarHeight = static_cast<int32_t>(extent * kT);
    in.VBarWidth = static_cast<int32_t>(extent * kT);
    in.Minimized = state_.window && state_.window->isMinimized();
    const LayoutResult was = layout_.Last();
    LayoutResult r;
    if (!layout_.FormResize(in, r)) return;
    // A one-in-the-centre view keeps the middle of its viewport, where its node was put, when the
    // window changes size; the other kinds keep their top left corner. Bars that come and go while
    // the drawing is made again move nothing.
    const bool keepMiddle =
        state_.graphMode == GraphModeOneTask && laidOutWindow_.isValid() && laidOutWindow_ != form->size();
    laidOutWindow_ = form->size();
    const double shiftX = keepMiddle ? (was.FrameWidth - r.FrameWidth) / 2.0 : 0;
    const double shiftY = keepMiddle ? (was.FrameHeight - r.FrameHeight) / 2.0 : 0;
    form->toolbar->setGeometry(0, 0, form->width(), form->toolbar->sizeHint().height());
    form->panel->setVisible(layout_.InfoWidth > 0);
    form->panel->setGeometry(0, Px(layout_.TopOffset), Px(layout_.InfoWidth), Px(r.FrameHeight));
    form->frame->setGeometry(Px(r.FrameLeft), Px(r.FrameTop), Px(r.FrameWidth), Px(r.FrameHeight));
    form->pic->resize(form->pic->sizeHint());
    // A bar counts in units of its scale. When a resize changes the scale, the value is turned into
    // the new units, so the drawing stays where it was instead of jumping away with its centre.
    auto place = [](QScrollBar* bar, bool visible, QRect box, const ScrollRange& range, int16_t wasScale,
                    double shift) {
        const QSignalBlocker quiet(bar);
        const double twips = static_cast<double>(bar->value()) * wasScale + shift;
        bar->setGeometry(box);
        bar->setRange(0, std::max(0, range.Max));
        if (range.Scale != wasScale || shift != 0)
            bar->setValue(std::clamp(RoundHalfEven(twips / range.Scale), 0, bar->maximum()));
        bar->setPageStep(range.LargeChange);
        bar->setSingleStep(range.SmallChange);
        bar->setVisible(visible);
    };
    place(form->hbar, r.HBarVisible, QRect(Px(r.HBarLeft), Px(r.HBarTop), Px(r.HBarWidth), extent), r.H,
          was.H.Scale, shiftX);
    place(form->vbar, r.VBarVisible, QRect(Px(r.VBarLeft), Px(r.VBarTop), extent, Px(r.VBarHeight)), r.V,
          was.V.Scale, shiftY);
    SelectRange();
}

void ViewSurface::SelectRange() {
    ViewForm* form = state_.form.data();
    if (!form) return;
    const LayoutResult& r = layout_.Last();
    const ElementModel& model = *state_.model;
    const double zoom = form->pic->Zoom();
    const int32_t top =
        ViewBase::PicOffset(model.Pic.ScaleHeight() * zoom, r.FrameHeight, form->vbar->value(), r.V.Scale);
    const int32_t left =
        ViewBase::PicOffset(model.Pic.ScaleWidth() * zoom, r.FrameWidth, form->hbar->value(), r.H.Scale);
    form->pic->move(Px(left), Px(top));
}

void ViewSurface::ScrollTo(QPointF topLeft) {
    ViewForm* form = state_.form.data();
    if (!form) return;
    const LayoutResult& r = layout_.Last();
    auto set = [](QScrollBar* bar, double twips, int16_t scale) {
        const QSignalBlocker quiet(bar);
        bar->setValue(std::clamp(RoundHalfEven(twips / scale), 0, std::max(0, bar->maximum())));
    };
    set(form->hbar, topLeft.x(), r.H.Scale);
    set(form->vbar, topLeft.y(), r.V.Scale);
    SelectRange();
}

void ViewSurface::Zoomed(QPoint picTopLeft) {
    // The bars take the new size first, then the place that keeps the anchor where it was.
    Form_Resize();
    ScrollTo(QPointF(-picTopLeft.x() * kT, -picTopLeft.y() * kT));
}

void ViewSurface::CentreOn(QPointF twips) {
    ViewForm* form = state_.form.data();
    if (!form) return;
    const LayoutResult& r = layout_.Last();
    const QPointF shown = form->pic->ToPixels(twips) * kT;
    ScrollTo(QPointF(shown.x() - r.FrameWidth / 2.0, shown.y() - r.FrameHeight / 2.0));
}

void ViewSurface::BringANodeIntoSight() {
    ViewForm* form = state_.form.data();
    if (!form || !state_.model) return;
    const ElementArray<ImageElement>& nodes = state_.model->Node;
    const LayoutResult& r = layout_.Last();
    const QPointF corner = form->pic->ToTwips(QPointF(0, 0));
    const QRectF shown(corner, form->pic->ToTwips(QPointF(r.FrameWidth / kT, r.FrameHeight / kT)));
    const ImageElement* topmost = nullptr;
    for (int32_t n = 1; n < nodes.Bound(); ++n) {
        const ImageElement* node = nodes.At(n);
        if (!node || !node->Visible) continue;
        if (shown.intersects(QRectF(node->Left, node->Top, node->Width, node->Height))) return;
        if (!topmost || node->Top < topmost->Top || (node->Top == topmost->Top && node->Left < topmost->Left))
            topmost = node;
    }
    if (!topmost) return;
    // A little room above and beside it, so it does not touch the frame.
    constexpr double kRoom = 300;
    const QPointF at = form->pic->ToPixels(QPointF(topmost->Left, topmost->Top)) * kT;
    ScrollTo(QPointF(std::max(0.0, at.x() - kRoom), std::max(0.0, at.y() - kRoom)));
}

void ViewSurface::Scroll(QScrollBar* bar, double twips) {
    if (!bar || !bar->isVisible() || twips == 0) return;
    const int16_t scale = bar == HScrollbar() ? layout_.Last().H.Scale : layout_.Last().V.Scale;
    const int32_t units = RoundHalfEven(twips / scale);
    // At least one unit a turn, whatever the scale.
    bar->setValue(bar->value() + (units != 0 ? units : (twips > 0 ? 1 : -1)));
}
