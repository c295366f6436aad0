#pragma once

#include "app/NodeDrag.h"
#include "app/ViewBase.h"
#include "app/ViewState.h"
#include "model/ProgramTexts.h"

#include "graphs/EventLoop.h"
#include "graphs/GraphMainWindow.h"
#include "graphs/GraphView.h"
#include "model/MyDebug.h"

#include <QMdiSubWindow>
#include <QPixmap>
#include <QPointF>
#include <QPointer>
#include <QRectF>
#include <QSize>
#include <functional>
#include <optional>

class ElementRenderer;
class ViewHost;
class Prompt;
class QScrollBar;
class QWidget;

/// The engine's side of the main window: image lists, status panel and texts.
class ProgramGraphMainWindow : public GraphMainWindow {
  public:
    /// Messages go to `prompt`; without one only to the trace log.
    explicit ProgramGraphMainWindow(ViewHost* host, Prompt* prompt = nullptr);
    int16_t ImageCount(ImageList list) const override;
    void SetStatusText(int panel, const QString& text) override;
    /// Kept as the view's own status and handed to `cutChanged`; without one, written as the base does.
    void SetDrawingCut(const QString& status) override;
    /// What the last drawing left out, as the status line says it; "" when it took everything.
    const QString& DrawingCut() const { return cut_; }
    void OnDrawingCut(std::function<void()> cutChanged) { cutChanged_ = std::move(cutChanged); }
    void ShowMessage(const QString& text) override;
    QString ProgramText(int id) const override;
    int LanguageOffset() const override { return ::LanguageOffset(); }
    void Log(const QString& line) override {
        if (TheDebug) TheDebug->myLog(line);
    }
    /// The picture a drawing element shows; a null pixmap for none.
    QPixmap Picture(const ImageRef& image) const;
    /// The main window while it exists.
    ViewHost* Host() const;

  private:
    ViewHost* host_ = nullptr;
    QPointer<QWidget> window_; ///< the host's window: the host lives while it does
    Prompt* prompt_ = nullptr;
    QString cut_;
    std::function<void()> cutChanged_;
};

/// The program's event loop as the animation's waits use it.
class QtEventLoop : public EventLoop {
  public:
    void ProcessPending() override;
    void WaitForEvents() override;
};

/// Whether the view shows a graph laid out on a circle: an interaction circle or a one-in-the-centre
/// graph.
bool CircleDrawing(const ViewState& state);
/// Node captions of a circle drawing (an interaction circle, a one-in-the-centre graph) stand
/// outward and clear of one another (`SpreadCircleCaptions`); other drawings stay as drawn. Runs
/// after everything that may draw the graph again.
void SpreadViewCaptions(ViewState& state);

/// Where the drawing engine meets the window: the view as the engine reads and calls it, the
/// layout of toolbar, panel, viewport and scroll bars, and the pictures the renderer paints.
class ViewSurface final : public GraphView {
  public:
    /// `dragEnded` runs at the end of every node drag.
    ViewSurface(ViewState& state, ViewHost* host, Prompt* prompt, std::function<void()> dragEnded)
        : state_(state), pictures_(host, prompt), drag_(*this, state, std::move(dragEnded)) {
        pictures_.OnDrawingCut([this] { ShowDrawingCut(); });
    }

    ElementModel& Elements() override { return *state_.model; }
    int16_t ViewMode() const override { return state_.entity.ViewMode(); }
    bool NodeCaptionOn() const override { return state_.nodeCaptionOn; }
    bool EdgeCaptionOn() const override { return state_.edgeCaptionOn; }
    int32_t CaptionOffsetX() const override { return state_.captionOffsetX; }
    int32_t CaptionOffsetY() const override { return state_.captionOffsetY; }
    void SetMaxPosition(int32_t X, int32_t Y) override;
    void Form_Resize() override;
    void SetResizeForm(bool on) override;
    bool TimerEvent() const override { return state_.timerEvent; }
    void SetTimerEvent(bool value) override { state_.timerEvent = value; }
    bool Closing() const override { return state_.closing; }

    /// Moves the drawing to the bars' values.
    void SelectRange();
    /// Sets the bars so that the shown drawing's point `topLeft` (twips at the zoom) is at the
    /// viewport's top-left corner, as far as the bars reach.
    void ScrollTo(QPointF topLeft);
    /// After a zoom: the bars follow the drawing's new size and put its corner at `picTopLeft`
    /// (pixels of the viewport).
    void Zoomed(QPoint picTopLeft);
    /// Scrolls so that the drawing's point `twips` (of the model) is in the viewport's middle.
    void CentreOn(QPointF twips);
    /// The least zoom at which a caption's lines stand 9 pixels apart, readable.
    static double ReadableZoom();
    /// The zoom a view opens at to show `twips` (a part of the model) whole: as large as the
    /// viewport allows, but not above 100 % and not below `ReadableZoom`.
    double OpeningZoom(QSizeF twips) const;
    /// Opens on `subject` (twips of the model) at its `OpeningZoom`. With a `middle`, that point
    /// stands in the viewport's middle and the zoom fits the subject's farther side each way; a
    /// `ringTop` subject (a ring about its middle) too tall for the viewport moves down to show its
    /// top, the middle still centred across. Without a middle, a subject that fits stands in the
    /// middle and a larger one shows its top, centred across.
    void OpenOn(const QRectF& subject, std::optional<QPointF> middle, bool ringTop = false);
    /// Before a one-in-the-centre graph is first drawn: narrows its ring, never widens it, so that
    /// the ring with its captions fits the room the view has (or, not shown yet, the main window's
    /// frame) at a readable zoom, as far as its neighbours keep room beside one another.
    void FitRing(WFGraph& graph);
    /// The columns an interaction graph drawn as a matrix takes in the room the view has (as for
    /// `FitRing`): as many as give the matrix the shape of that room, so that a wide window is used
    /// across its width; `caption` is the largest node caption's size. 0 for any other graph.
    int16_t MatrixColumns(const WFGraph& graph, QSizeF caption) const;
    /// Whether a resize made the matrix's columns differ from those the window now wants, with no
    /// node dragged meanwhile: then the matrix is laid out again.
    bool MatrixWantsRelayout() const;
    /// Shows the zoom in the main window's status bar while this view is the active one.
    void ShowZoom();
    /// Shows what the view's drawing left out in the main window's status line while this view is
    /// the active one; a view whose drawing is whole takes another view's such text away.
    void ShowDrawingCut();
    /// The view goes: the status line keeps nothing of its drawing.
    void ForgetDrawingCut();
    /// A view opens at its drawing's top-left corner. When no node stands there (a large circle
    /// leaves its corner empty), scrolls so the topmost node stands near the top-left instead.
    void BringANodeIntoSight();
    /// Moves `bar` by `twips` of the shown drawing; nothing while the bar is hidden.
    void Scroll(QScrollBar* bar, double twips);
    /// Shows or hides the room of the node information panel.
    void InfoVisible(bool visible);
    /// Draws the graph into a hidden drawing, then shows it; `keepMarks` draws it again with its
    /// marked paths and icons.
    void DrawStep(bool keepMarks = false);

    // The window's parts (none before the window is made or once it is unloaded).
    QMdiSubWindow* Window() const { return state_.window.data(); }
    QWidget* Form() const;
    ElementRenderer* Pic() const;
    QWidget* Frame() const;
    QScrollBar* HScrollbar() const;
    QScrollBar* VScrollbar() const;

    ViewBase& Layout() { return layout_; }
    NodeDrag& Drag() { return drag_; }
    const ProgramGraphMainWindow& Pictures() const { return pictures_; }
    GraphMainWindow& Main() { return pictures_; }
    EventLoop& Events() { return events_; }

  private:
    /// This view is the active one, or no view is.
    bool Active() const;
    /// The room the view has, or will have when it fills the main window's frame, in pixels.
    QSize room() const;
    /// The widest and tallest node caption of the graph's nodes from `from` on (with a counts
    /// line), in twips.
    QSizeF captionSize(const WFGraph& graph, size_t from) const;
    /// Whether the view shows an interaction graph laid out as a matrix.
    bool matrixDrawing(const WFGraph& graph) const;

    ViewState& state_;
    ProgramGraphMainWindow pictures_;
    QtEventLoop events_;
    ViewBase layout_;
    QSize laidOutWindow_; ///< the form's size at the last layout, in pixels
    QSizeF matrixCaption_; ///< the largest node caption of the matrix as last laid out, in twips
    NodeDrag drag_;
};
