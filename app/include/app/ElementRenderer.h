#pragma once

#include "app/DrawingPicture.h"
#include "app/ElementOrder.h"
#include "app/ElementPainter.h"
#include "app/ZoomGeometry.h"
#include "graphs/ElementModel.h"

#include <QFont>
#include <QWidget>
#include <functional>

class QAction;

/// The widget that shows a drawing's element model at a zoom: it repaints when the model says it
/// changed and takes the drawing area's size at the zoom. Its parts do the work: `ElementOrder`
/// (the stacking order and what lies where), `ElementPainter` (painting), `ZoomGeometry` (twips and
/// pixels), `ZoomInput` (the zoom's keys and wheel) and `DrawingPicture` (the drawing as a file).
class ElementRenderer : public QWidget {
  public:
    static constexpr double TwipsPerPixel = ZoomGeometry::TwipsPerPixel;
    static constexpr double MinZoom = ZoomGeometry::MinZoom;
    static constexpr double MaxZoom = ZoomGeometry::MaxZoom;

    explicit ElementRenderer(ElementModel& model, QWidget* parent = nullptr);
    ~ElementRenderer() override;

    void SetImageSource(ImageSource source);

    /// The topmost visible element at a point of the widget (pixels at the zoom).
    ElementHit ElementAt(QPoint pixel) const;
    /// Paints the part `exposed` (widget pixels) at the zoom; the paint event does the same.
    void Paint(QPainter& painter, const QRect& exposed);
    /// Off: every paint goes through every element, as a small drawing does (for comparisons).
    void SetCulling(bool on) { painter_.SetCulling(on); }
    /// Whether the index of where the elements lie stands for the drawing as it is (it is built in
    /// slices, from the second paint of a drawing on).
    bool IndexReady() const { return order_.CellsReady(); }

    /// The font captions are drawn in, and a text measurement that agrees with it, for the model.
    /// The measurement keeps the width of every line it measured: names repeat across a graph.
    static QFont CaptionFont();
    static TextMeasure MeasureWith(const QFont& font);

    QSize sizeHint() const override;

    // --- Zoom: a scale on top of twips to pixels. The model stays in twips. ---

    double Zoom() const { return zoom_.Zoom(); }
    /// Sets the zoom (clamped to MinZoom..MaxZoom) so that the drawing point under `anchor` (widget
    /// pixels) stays under the same point of the parent. Then `OnZoomed` tells where the widget's
    /// top-left corner should go in its parent; without it the widget moves there itself, kept
    /// inside its parent as far as its size allows.
    void SetZoom(double zoom, QPointF anchor);
    /// The same about the pointer when it is over the visible part, else about that part's centre.
    void SetZoom(double zoom);
    /// The zoom that shows the whole drawing in `available` pixels (when empty, the parent's size
    /// less a few pixels at each side).
    void ZoomToFit(QSize available = {});
    /// The next zoom step above or below `zoom`.
    static double ZoomStep(double zoom, int steps) { return ZoomGeometry::Step(zoom, steps); }

    /// A widget point (pixels) in twips of the drawing, and back.
    QPointF ToTwips(QPointF pixel) const { return zoom_.ToTwips(pixel); }
    QPointF ToPixels(QPointF twips) const { return zoom_.ToPixels(twips); }
    /// The drawing area's size in twips as it is shown: the model's size times the zoom. A view lays
    /// out its scroll bars with it.
    QSizeF ShownTwips() const;

    /// Called after a zoom with the top-left corner (parent pixels) that keeps the anchor in place.
    std::function<void(QPoint topLeft)> OnZoomed;
    /// Makes the zoom keys work wherever the focus is inside `scope` (the renderer itself always
    /// has them): Ctrl++ (and Ctrl+=), Ctrl+-, Ctrl+0 for 100 %, Ctrl+9 to fit the window.
    void InstallZoomKeys(QWidget* scope);
    QList<QAction*> ZoomActions() const { return input_.Actions(); }

    /// The whole drawing as a picture, at 100 %.
    DrawingPicture Picture() { return {model_, painter_}; }

  protected:
    void paintEvent(QPaintEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;

  private:
    void modelChanged();
    QPointF zoomAnchor() const;

    ElementModel& model_;
    ZoomGeometry zoom_;
    ElementOrder order_;
    ElementPainter painter_;
    ZoomInput input_;
    // What the last change found: the picture's size, the widget's size, a repaint asked for.
    QSizeF sizedTwips_{-1, -1};
    QSize sizedPixels_;
    bool repaintAsked_ = false;
};
