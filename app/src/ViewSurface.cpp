#include "app/ViewSurface.h"

#include "app/CircleCaptions.h"
#include "app/ElementRenderer.h"
#include "app/ViewForm.h"
#include "app/ViewHost.h"

#include "graphs/GraphDrawing.h"
#include "graphs/OneTaskGraph.h"
#include "model/Entity.h"
#include "model/Workflow.h"

#include <QFontMetricsF>
#include <QLabel>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QScrollBar>
#include <QStatusBar>
#include <QStyle>
#include <QToolBar>
#include <algorithm>
#include <cmath>

namespace {
constexpr double kT = ElementRenderer::TwipsPerPixel;
constexpr int kZoomText = 7600; // "Zoom: %1 %"
// Captions whose lines stand this many pixels apart can be read.
constexpr double kReadableLine = 9.0;

int Px(double twips) {
    return RoundHalfEven(twips / kT);
}
} // namespace

bool CircleDrawing(const ViewState& state) {
    return state.graph && state.graph->DrawMode() == DrawModeCircle &&
           (state.graphMode == GraphModeSingle || state.graphMode == GraphModeOneTask) &&
           dynamic_cast<const NodeArrayGraph*>(state.graph.get());
}

void SpreadViewCaptions(ViewState& state) {
    if (!state.model || !state.nodeCaptionOn || !CircleDrawing(state)) return;
    int32_t centre = 0;
    if (state.graphMode == GraphModeOneTask) {
        const auto* one = dynamic_cast<const OneTaskGraph*>(state.graph.get());
        const std::shared_ptr<WFNode> node = one ? one->CentreNode() : nullptr;
        if (!node) return;
        centre = node->ControlIndex();
    }
    SpreadCircleCaptions(*state.model, centre);
    state.model->Changed();
}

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

void ViewSurface::DrawStep(bool keepMarks) {
    if (!state_.graph || !state_.drawing) return;
    ViewForm* form = state_.form.data();
    SetResizeForm(false);
    // A hidden drawing takes its growth without a resize and repaint per node.
    state_.model->Pic.Visible = false;
    if (form) form->pic->hide();
    // A matrix takes the shape of the window it is laid out in.
    auto* array = dynamic_cast<NodeArrayGraph*>(state_.graph.get());
    if (array) {
        // Measured once a layout: a resize asks again for the columns.
        matrixCaption_ = matrixDrawing(*array) ? captionSize(*array, 0) : QSizeF();
        array->SetMatrixColumns(MatrixColumns(*array, matrixCaption_));
    }
    state_.nodesMoved = false;
    if (keepMarks && array)
        array->Redraw(*state_.drawing);
    else
        state_.graph->Draw(*state_.drawing);
    SpreadViewCaptions(state_);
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
    // A drawing smaller than the viewport stands in its middle, not in a corner.
    auto offset = [](double pic, int32_t frame, const QScrollBar* bar, int16_t scale) {
        if (pic < frame) return static_cast<int32_t>(std::floor((frame - pic) / 2));
        return ViewBase::PicOffset(pic, frame, bar->value(), scale);
    };
    const int32_t top = offset(model.Pic.ScaleHeight() * zoom, r.FrameHeight, form->vbar, r.V.Scale);
    const int32_t left = offset(model.Pic.ScaleWidth() * zoom, r.FrameWidth, form->hbar, r.H.Scale);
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
    ShowZoom();
}

void ViewSurface::ShowZoom() {
    ViewHost* host = pictures_.Host();
    const ElementRenderer* pic = Pic();
    QMdiSubWindow* window = Window();
    if (!host || !pic || !window) return;
    // Another view's zoom is not overwritten by this one's.
    if (const QMdiArea* area = window->mdiArea();
        area && area->activeSubWindow() && area->activeSubWindow() != window)
        return;
    QStatusBar* bar = host->StatusBar();
    auto* label = bar->findChild<QLabel*>(QStringLiteral("ZoomLevel"));
    if (!label) {
        label = new QLabel(bar);
        label->setObjectName(QStringLiteral("ZoomLevel"));
        bar->addPermanentWidget(label);
    }
    label->setText(ResString(kZoomText).arg(std::lround(pic->Zoom() * 100)));
    label->show();
}

bool ViewSurface::Active() const {
    const QMdiSubWindow* window = Window();
    if (!window) return false;
    const QMdiArea* area = window->mdiArea();
    return !area || !area->activeSubWindow() || area->activeSubWindow() == window;
}

void ViewSurface::ShowDrawingCut() {
    // Only the active view speaks for its drawing.
    if (ViewHost* host = pictures_.Host(); host && Active()) host->SetViewStatus(pictures_.DrawingCut());
}

void ViewSurface::ForgetDrawingCut() {
    if (ViewHost* host = pictures_.Host(); host && Active() && !pictures_.DrawingCut().isEmpty())
        host->SetViewStatus(QString());
}

QSize ViewSurface::room() const {
    const ViewForm* form = state_.form.data();
    if (!form) return {};
    if (const QMdiSubWindow* window = Window(); window && !window->isVisible())
        if (const QMdiArea* area = window->mdiArea()) return area->viewport()->size();
    return form->size();
}

QSizeF ViewSurface::captionSize(const WFGraph& graph, size_t from) const {
    const auto* array = dynamic_cast<const NodeArrayGraph*>(&graph);
    const Workflow* wf = graph.TheWorkflow();
    if (!array || !wf || !state_.model || !state_.nodeCaptionOn) return {};
    double width = 0, height = 0;
    const Entity items = state_.entity;
    for (size_t n = from; n < array->Nodes().size(); ++n) {
        const QString name = items.ShownName(items.GetName(*wf, array->Nodes()[n]->Agent()));
        const TextSize size =
            state_.model->Measure(GraphDrawing::WrapWords(name, 16) + QStringLiteral("\r\n000/000/000"));
        width = std::max(width, size.Width);
        height = std::max(height, size.Height);
    }
    return {width, height};
}

void ViewSurface::FitRing(WFGraph& graph) {
    const auto* one = dynamic_cast<const OneTaskGraph*>(&graph);
    if (!one || !state_.form || !graph.TheWorkflow() || !state_.model || graph.DrawMode() != DrawModeCircle)
        return;
    const auto count = static_cast<double>(one->Nodes().size()) - 1;
    if (count < 2) return;
    const QSize room = this->room();
    const double zoom = std::min(ReadableZoom(), 1.0);
    const double roomW = (room.width() * kT - layout_.InfoWidth) / zoom - 2 * ViewBase::Margin;
    const double roomH = (room.height() * kT - layout_.TopOffset) / zoom - 2 * ViewBase::Margin;
    // The captions stand outward: beside the ring at its sides, above and below it at its top and
    // bottom, where crowded ones move out by half a caption more.
    const QSizeF caption = captionSize(graph, 1);
    const ImageElement& icon = state_.model->Node.Template();
    constexpr double kGap = 60;
    const double radius = std::min((roomW - icon.Width - 2 * (caption.width() + kGap)) / 2,
                                   (roomH - icon.Height - 3 * (caption.height() + kGap)) / 2);
    // Neighbours a little more than an icon apart along the ring at the least.
    constexpr double kLeast = 500;
    const double dist =
        std::clamp(std::floor(radius * 3.14159265358979 / count), kLeast, double(graph.Dist()));
    if (dist < graph.Dist()) graph.SetDist(static_cast<int16_t>(dist));
}

bool ViewSurface::matrixDrawing(const WFGraph& graph) const {
    return state_.graphMode == GraphModeSingle && graph.DrawMode() == DrawModeMatrix && state_.model &&
           dynamic_cast<const NodeArrayGraph*>(&graph);
}

int16_t ViewSurface::MatrixColumns(const WFGraph& graph, QSizeF caption) const {
    if (!matrixDrawing(graph)) return 0;
    const auto* array = static_cast<const NodeArrayGraph*>(&graph);
    const auto count = static_cast<double>(array->Nodes().size());
    const QSize room = this->room();
    const double roomW = room.width() * kT - layout_.InfoWidth - 2 * ViewBase::Margin;
    const double roomH = room.height() * kT - layout_.TopOffset - 2 * ViewBase::Margin;
    if (count < 1 || roomW <= 0 || roomH <= 0) return 0;
    // A node's cell: the distances apart, or its icon and caption with the least gaps when larger.
    const ImageElement& icon = state_.model->Node.Template();
    const double cellW =
        std::max<double>(graph.DistLeft(), std::max(icon.Width, caption.width()) + graph.DistMinLeft());
    const double cellH = std::max<double>(
        graph.DistTop(),
        std::max<double>(icon.Height, state_.captionOffsetY + caption.height()) + graph.DistMinTop());
    // Columns over rows as the room's width over its height: columns² · cellW / count · cellH.
    const double columns = std::round(std::sqrt(count * roomW * cellH / (roomH * cellW)));
    return static_cast<int16_t>(std::clamp(columns, 1.0, count));
}

bool ViewSurface::MatrixWantsRelayout() const {
    const auto* array = dynamic_cast<const NodeArrayGraph*>(state_.graph.get());
    if (!array || !state_.drawing || state_.nodesMoved || state_.closing) return false;
    const int16_t wanted = MatrixColumns(*array, matrixCaption_);
    return wanted > 0 && wanted != array->MatrixColumns();
}

double ViewSurface::ReadableZoom() {
    return kReadableLine / std::ceil(QFontMetricsF(ElementRenderer::CaptionFont()).height());
}

double ViewSurface::OpeningZoom(QSizeF twips) const {
    const ViewForm* form = state_.form.data();
    if (!form) return 1.0;
    // The room without bars, less the layout's margin at each side.
    const QSize room(static_cast<int>((form->width() * kT - layout_.InfoWidth - 2 * ViewBase::Margin) / kT),
                     static_cast<int>((form->height() * kT - layout_.TopOffset - 2 * ViewBase::Margin) / kT));
    const double fit = ZoomGeometry::Fit(room, twips).value_or(1.0);
    return std::clamp(fit, std::min(ReadableZoom(), 1.0), 1.0);
}

void ViewSurface::OpenOn(const QRectF& subject, std::optional<QPointF> middle, bool ringTop) {
    ViewForm* form = state_.form.data();
    if (!form || subject.isEmpty()) return;
    // About a middle, the farther side counts each way: a subject fitted by its size alone and then
    // centred on its middle would lose what lies beyond the middle's nearer side.
    QSizeF fit = subject.size();
    if (middle)
        fit = QSizeF(2 * std::max(middle->x() - subject.left(), subject.right() - middle->x()),
                     2 * std::max(middle->y() - subject.top(), subject.bottom() - middle->y()));
    form->pic->SetZoom(OpeningZoom(fit), QPointF(0, 0));
    const LayoutResult& r = layout_.Last();
    const QRectF shown(form->pic->ToPixels(subject.topLeft()) * kT,
                       form->pic->ToPixels(subject.bottomRight()) * kT);
    if (middle) {
        const QPointF at = form->pic->ToPixels(*middle) * kT;
        // A ring larger than the window shows its top part above its centre rather than the centre
        // alone in white space.
        const double top = at.y() - r.FrameHeight / 2.0;
        ScrollTo(QPointF(at.x() - r.FrameWidth / 2.0,
                         ringTop ? std::min(top, shown.top() - ViewBase::Margin) : top));
        return;
    }
    if (shown.width() <= r.FrameWidth && shown.height() <= r.FrameHeight) return CentreOn(subject.center());
    // The top of what does not fit, with a little room above it.
    ScrollTo(QPointF(shown.center().x() - r.FrameWidth / 2.0, shown.top() - ViewBase::Margin));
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
