#pragma once

#include "app/ElementOrder.h"

#include <QFont>
#include <QHash>
#include <QPixmap>
#include <QStaticText>
#include <functional>

class QPainter;

/// The pictures of the image lists and program icons; a null pixmap draws a plain box.
using ImageSource = std::function<QPixmap(const ImageRef&)>;

/// Paints a drawing's element model, every visible element in the one stacking order, at a zoom.
/// Lines go below captions, which stand on a light background, and arrow heads above them;
/// coloured (marked) lines are drawn wide, over black ones. On screen it keeps what repeats: pictures at the
/// zoom and the laid out glyphs of caption lines.
class ElementPainter {
  public:
    /// Captions are drawn in `font` at 100 %.
    ElementPainter(const ElementModel& model, ElementOrder& order, const QFont& font);

    void SetImageSource(ImageSource source);
    /// Off: every paint goes through every element, as a small drawing does (for comparisons).
    void SetCulling(bool on) { culling_ = on; }
    /// Paints the part `exposed` (pixels at `zoom`). `onScreen`: culled by the cells and from what
    /// is kept; else (a file) every element and captions as plain text.
    void Paint(QPainter& painter, const QRect& exposed, double zoom, bool onScreen);

  private:
    class Pass;

    /// `source` at `size`, kept for the screen's `zoom`.
    QPixmap picture(const QPixmap& source, QSize size, double zoom);
    const QStaticText& laidOut(QStringView text, const QFont& font);

    const ElementModel& model_;
    ElementOrder& order_;
    ImageSource images_;
    QFont font_;
    bool culling_ = true;
    QHash<quint64, QPixmap> scaled_; ///< pictures at the zoom, by the source pixmap's key
    double scaledZoom_ = 1.0;
    QHash<QString, QStaticText> texts_; ///< caption lines laid out in `textFont_`
    QFont textFont_;
};
