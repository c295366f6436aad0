#pragma once

#include <QKeySequence>
#include <QList>
#include <QPointF>
#include <QSize>
#include <QSizeF>
#include <optional>

class ElementRenderer;
class QAction;
class QWheelEvent;
class QWidget;

/// The zoom as geometry: 15 twips per pixel times the zoom, the one place where twips become
/// pixels, and the zoom's steps. The model stays in twips.
class ZoomGeometry {
  public:
    static constexpr double TwipsPerPixel = 15.0;
    static constexpr double MinZoom = 0.05;
    static constexpr double MaxZoom = 8.0;

    double Zoom() const { return zoom_; }
    /// Sets the zoom, clamped to MinZoom..MaxZoom; false when it stays as it was.
    bool SetZoom(double zoom);
    /// Pixels per twip.
    double Scale() const { return zoom_ / TwipsPerPixel; }
    QPointF ToTwips(QPointF pixel) const { return pixel * (TwipsPerPixel / zoom_); }
    QPointF ToPixels(QPointF twips) const { return twips * (zoom_ / TwipsPerPixel); }
    /// A size of the model in twips as it is shown: times the zoom.
    QSizeF Shown(QSizeF twips) const { return {twips.width() * zoom_, twips.height() * zoom_}; }
    /// The whole pixels that show `twips` of the model at the zoom.
    QSize Pixels(QSizeF twips) const;
    /// The zoom that shows `twips` whole in `available` pixels; none for an empty drawing or room.
    static std::optional<double> Fit(QSize available, QSizeF twips);
    /// The next zoom step above or below `zoom`.
    static double Step(double zoom, int steps);

  private:
    double zoom_ = 1.0;
};

/// The zoom's keys and wheel on a renderer: Ctrl++ (and Ctrl+=), Ctrl+-, Ctrl+0 for 100 %, Ctrl+9
/// to fit the window, and the wheel with Ctrl about the pointer.
class ZoomInput {
  public:
    /// The keys work on `renderer` from the start.
    explicit ZoomInput(ElementRenderer& renderer);
    /// The keys work wherever the focus is inside `scope` as well.
    void Install(QWidget* scope);
    QList<QAction*> Actions() const { return actions_; }
    /// The four zoom commands in the order of `Actions()`: in, out, actual size, fit.
    static constexpr int KeyCount = 4;
    static QKeySequence Key(int kind);
    /// The view menu's item of a zoom command.
    static const char* MenuItem(int kind);
    /// A wheel event over the renderer: zooms with Ctrl, else is left to the parent.
    void Wheel(QWheelEvent* event);

  private:
    ElementRenderer& renderer_;
    QList<QAction*> actions_;
    double wheelSteps_ = 0; ///< wheel turns not yet a whole step
};
