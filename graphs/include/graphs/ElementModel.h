#pragma once

#include "graphs/ElementArray.h"
#include "graphs/Elements.h"

#include <QString>
#include <cstdint>
#include <functional>

/// Measures a label's text in twips. Injected so a layout is the same in tests and on screen.
using TextMeasure = std::function<TextSize(const QString& text)>;

/// The drawing area that holds every element; its inner size equals its outer size (no border).
struct DrawingArea {
    double Width = 0;
    double Height = 0;
    bool Visible = true;
    double ScaleWidth() const { return Width; }
    double ScaleHeight() const { return Height; }
};

/// The view's timer that paces the animation. An interval of 0 never ticks.
class ViewTimer {
  public:
    int32_t Interval() const { return interval_; }
    bool Enabled() const { return enabled_; }
    void SetInterval(int32_t ms);
    void SetEnabled(bool on);
    /// Called after every change; the view starts or stops its real timer here.
    std::function<void()> OnChange;

  private:
    int32_t interval_ = 0;
    bool enabled_ = false;
};

/// The retained drawing of one graph view, in twips and free of widgets: seven element arrays
/// with element 0 as template, the drawing area, the timer and one stacking order. The engine
/// writes it, a renderer paints it, tests read it.
class ElementModel {
  public:
    /// Templates as the view makes them: 480-twip node and animation icons, auto-sizing captions,
    /// a 300 x 200 edge caption, black lines; the drawing area as large as the node template.
    explicit ElementModel(TextMeasure measure);

    ElementArray<ImageElement> Node;
    ElementArray<LabelElement> NodeCaption;
    ElementArray<LineElement> Edge;
    ElementArray<LineElement> Arrow1;
    ElementArray<LineElement> Arrow2;
    ElementArray<LabelElement> EdgeCaption;
    ElementArray<ImageElement> AnimationIcon;
    DrawingArea Pic;
    ViewTimer Timer1;

    /// Puts the element above, or below, every other element of the drawing.
    template <typename E> void ToFront(E& element) {
        if (front_ == INT32_MAX) Renumber();
        element.Z = ++front_;
    }
    template <typename E> void ToBack(E& element) {
        if (back_ == INT32_MIN) Renumber();
        element.Z = --back_;
    }
    /// Gives the elements the closest places that keep their order, equal places and the place 0
    /// of elements not yet stacked included: a drawing redrawn thousands of times has used up
    /// the places in between.
    void Renumber();

    /// Sets a label's text; an auto-sizing label takes the measured size.
    void SetCaption(LabelElement& label, const QString& text) const;
    TextSize Measure(const QString& text) const { return measure_ ? measure_(text) : TextSize{}; }

    /// Counts changes; `Changed` is called by whoever wrote the model once per operation.
    uint64_t Revision() const { return revision_; }
    void Changed() {
        ++revision_;
        if (OnChange) OnChange();
    }
    /// The renderer repaints here.
    std::function<void()> OnChange;

  private:
    TextMeasure measure_;
    int32_t front_ = 0;
    int32_t back_ = 0;
    uint64_t revision_ = 0;
};

/// Text measurement with fixed figures: 90 twips per character of the longest line, 195 per line.
/// Tests, benchmarks and tools use it wherever the layout must not depend on fonts.
TextSize FixedTextMeasure(const QString& text);
