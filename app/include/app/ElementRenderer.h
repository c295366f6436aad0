#pragma once

#include "graphs/ElementModel.h"

#include <QFont>
#include <QHash>
#include <QImage>
#include <QPixmap>
#include <QStaticText>
#include <QWidget>
#include <functional>
#include <vector>

class QAction;

/// Which element lies at a point: its array and index (kind `None` for the bare drawing area).
struct ElementHit {
    ElementKind Kind = ElementKind::None;
    int32_t Index = 0;
    bool operator==(const ElementHit&) const = default;
};

/// The pictures of the image lists and program icons; a null pixmap draws a plain box.
using ImageSource = std::function<QPixmap(const ImageRef&)>;

/// A program text by id (the language offset applied), for messages that a person reads.
using TextSource = std::function<QString(int id)>;

/// Texts of the drawing's save command: German at the id, English at id + 10000.
namespace DrawingTexts {
constexpr int SaveCommand = 7100; ///< the view's File menu item
constexpr int SaveTitle = 7101;   ///< the file dialog's title
constexpr int PngFilter = 7102;   ///< file dialog filter for PNG pictures
constexpr int SvgFilter = 7103;   ///< file dialog filter for SVG drawings
constexpr int TooLarge = 7104; ///< |1 x |2 the drawing's pixels, |3 the largest side, |4 millions of pixels
constexpr int CannotWrite = 7105; ///< |1 the file, |2 the system's reason
constexpr int NoMemory = 7106;    ///< |1 x |2 the drawing's pixels
constexpr int DefaultName = 7107; ///< the file name proposed for a view without a title
} // namespace DrawingTexts

/// Paints a drawing's element model, every visible element in the one stacking order, at 15 twips
/// per pixel times the zoom; the only place where twips become pixels. Lines go below captions,
/// which stand on a light background, and coloured (marked) lines are drawn wide, over black ones:
/// the model's stacking order itself is never changed. It repaints when the model says it changed
/// and takes the drawing area's size at the zoom.
class ElementRenderer : public QWidget {
  public:
    static constexpr double TwipsPerPixel = 15.0;
    static constexpr double MinZoom = 0.05;
    static constexpr double MaxZoom = 8.0;
    /// A PNG picture of the whole drawing has at most this many pixels on a side and in all.
    static constexpr int MaxPictureSide = 32767;
    static constexpr qint64 MaxPicturePixels = qint64(1) << 26;

    explicit ElementRenderer(ElementModel& model, QWidget* parent = nullptr);
    ~ElementRenderer() override;

    void SetImageSource(ImageSource source);

    /// The topmost visible element at a point of the widget (pixels at the zoom).
    ElementHit ElementAt(QPoint pixel) const;
    /// Paints the part `exposed` (widget pixels) at the zoom; the paint event does the same.
    void Paint(QPainter& painter, const QRect& exposed);
    /// Off: every paint goes through every element, as a small drawing does (for comparisons).
    void SetCulling(bool on) { culling_ = on; }

    /// The font captions are drawn in, and a text measurement that agrees with it, for the model.
    /// The measurement keeps the width of every line it measured: names repeat across a graph.
    static QFont CaptionFont();
    static TextMeasure MeasureWith(const QFont& font);

    QSize sizeHint() const override;

    // --- Zoom: a scale on top of twips to pixels. The model stays in twips. ---

    double Zoom() const { return zoom_; }
    /// Sets the zoom (clamped to MinZoom..MaxZoom) so that the drawing point under `anchor` (widget
    /// pixels) stays under the same point of the parent. Then `OnZoomed` tells where the widget's
    /// top-left corner should go in its parent; without it the widget moves there itself, kept
    /// inside its parent as far as its size allows.
    void SetZoom(double zoom, QPointF anchor);
    /// The same about the pointer when it is over the visible part, else about that part's centre.
    void SetZoom(double zoom);
    void ZoomIn();
    void ZoomOut();
    /// The zoom that shows the whole drawing in `available` pixels (the parent's size when empty).
    void ZoomToFit(QSize available = {});
    /// The next zoom step above or below `zoom`.
    static double ZoomStep(double zoom, int steps);

    /// A widget point (pixels) in twips of the drawing, and back.
    QPointF ToTwips(QPointF pixel) const;
    QPointF ToPixels(QPointF twips) const;
    /// The drawing area's size in twips as it is shown: the model's size times the zoom. A view lays
    /// out its scroll bars with it.
    QSizeF ShownTwips() const;

    /// Called after a zoom with the top-left corner (parent pixels) that keeps the anchor in place.
    std::function<void(QPoint topLeft)> OnZoomed;
    /// Makes the zoom keys work wherever the focus is inside `scope` (the renderer itself always
    /// has them): Ctrl++ (and Ctrl+=), Ctrl+-, Ctrl+0 for 100 %, Ctrl+9 to fit the window.
    void InstallZoomKeys(QWidget* scope);
    QList<QAction*> ZoomActions() const { return zoomActions_; }

    // --- The whole drawing as a picture, at 100 %. ---

    /// The drawing's size in pixels at 100 %.
    QSize DrawingPixels() const;
    /// Why a PNG of `pixels` cannot be made, or an empty text when it can.
    static QString PictureRefusal(QSize pixels, const TextSource& text = {});
    /// The whole drawing at 100 %; a null image with `error` set when it is too large or memory
    /// runs out.
    QImage DrawingImage(QString* error = nullptr, const TextSource& text = {});
    /// Writes the whole drawing at 100 % into `file`: SVG when its name ends in ".svg", else PNG.
    /// The file is written beside its place and renamed into it, so a failed or killed save leaves
    /// the old file as it was. False with `error` (in the program's language when `text` is given,
    /// else in English) when the drawing is too large for a PNG or the file cannot be written.
    bool SaveDrawing(const QString& file, QString* error = nullptr, const TextSource& text = {});
    /// The same as a PNG or an SVG whatever the file's name. An SVG has no size limit.
    bool SavePng(const QString& file, QString* error = nullptr, const TextSource& text = {});
    bool SaveSvg(const QString& file, QString* error = nullptr, const TextSource& text = {});
    /// A file name for a view titled `title`, with `suffix`: characters that cannot stand in a
    /// file name become "_".
    static QString ProposedFileName(const QString& title, const QString& suffix);

  protected:
    void paintEvent(QPaintEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;

  private:
    struct Item {
        int64_t Z;
        ElementKind Kind;
        int32_t Index;
    };
    /// Where the items of the drawing lie, cell by cell, so a part of the drawing is painted from
    /// the items that reach into it.
    struct Cells {
        uint64_t Revision = UINT64_MAX;
        double Size = 0; ///< twips on a side of one cell
        int Columns = 0, Rows = 0;
        std::vector<uint32_t> Start; ///< per cell, its first entry in `Items`; one more at the end
        std::vector<uint32_t> Items; ///< positions in the stacking order, ascending per cell
    };

    /// Visible elements from back to front, brought up to date when the model changed; sorted anew
    /// only for the elements whose visibility or place in the stacking order changed.
    const std::vector<Item>& order() const;
    void buildCells() const;
    /// Positions in the stacking order of the items that may reach into `twips`; false when the
    /// cells are not worth it and every item is to be looked at.
    bool itemsIn(const QRectF& twips, std::vector<uint32_t>& positions) const;
    /// `keepText`: captions from glyphs laid out once (the screen); else plain text (files).
    void paintAt(QPainter& painter, const QRect& exposed, double zoom, bool useCells, bool keepText);
    QPixmap picture(const QPixmap& source, QSize size);
    const QStaticText& laidOut(QStringView text, const QFont& font);
    void modelChanged();
    void applyZoom(double zoom, QPointF anchor);
    QPointF zoomAnchor() const;

    ElementModel& model_;
    ImageSource images_;
    QFont font_;
    double zoom_ = 1.0;
    bool culling_ = true;
    double wheelSteps_ = 0; ///< wheel turns not yet a whole step
    QList<QAction*> zoomActions_;
    mutable std::vector<Item> order_;
    mutable uint64_t orderRevision_ = UINT64_MAX;
    mutable std::size_t lineCount_ = 0;      ///< visible lines, arrow heads included
    mutable std::vector<int64_t> placed_[8]; ///< per kind and index: the Z it has in `order_`
    mutable uint64_t paintedRevision_ = UINT64_MAX;
    mutable Cells cells_;
    QHash<quint64, QPixmap> scaled_; ///< pictures at the zoom, by the source pixmap's key
    double scaledZoom_ = 1.0;
    QHash<QString, QStaticText> texts_; ///< caption lines laid out in `textFont_`
    QFont textFont_;
};
