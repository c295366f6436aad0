#pragma once

#include "graphs/ElementModel.h"

#include <QFont>
#include <QPixmap>
#include <QWidget>
#include <functional>
#include <vector>

/// Which element lies at a point: its array and index (kind `None` for the bare drawing area).
struct ElementHit {
    ElementKind Kind = ElementKind::None;
    int32_t Index = 0;
    bool operator==(const ElementHit&) const = default;
};

/// The pictures of the image lists and program icons; a null pixmap draws a plain box.
using ImageSource = std::function<QPixmap(const ImageRef&)>;

/// Paints a drawing's element model, every visible element in the one stacking order, at 15
/// twips per pixel; the only place where twips become pixels. It repaints when the model says it
/// changed and takes the drawing area's size.
class ElementRenderer : public QWidget {
  public:
    static constexpr double TwipsPerPixel = 15.0;

    explicit ElementRenderer(ElementModel& model, QWidget* parent = nullptr);
    ~ElementRenderer() override;

    void SetImageSource(ImageSource source) { images_ = std::move(source); }

    /// The topmost visible element at a point of the widget (pixels).
    ElementHit ElementAt(QPoint pixel) const;
    /// Paints the whole drawing (the widget's paint event does the same for its exposed part).
    void Paint(QPainter& painter, const QRect& exposed);

    /// The font captions are drawn in, and a text measurement that agrees with it, for the model.
    static QFont CaptionFont();
    static TextMeasure MeasureWith(const QFont& font);

    QSize sizeHint() const override;

  protected:
    void paintEvent(QPaintEvent* event) override;

  private:
    struct Item {
        int64_t Z;
        ElementKind Kind;
        int32_t Index;
    };
    /// Visible elements from back to front, rebuilt when the model changed.
    const std::vector<Item>& order() const;
    void modelChanged();

    ElementModel& model_;
    ImageSource images_;
    QFont font_;
    mutable std::vector<Item> order_;
    mutable uint64_t orderRevision_ = UINT64_MAX;
    mutable std::size_t lineCount_ = 0; ///< visible lines, arrow heads included
};
