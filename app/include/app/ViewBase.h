#pragma once

#include "model/TraceToken.h"

#include <cstdint>

/// Rounds to the nearest integer, ties to the even one (2.5 to 2, 3.5 to 4).
int32_t RoundHalfEven(double value);

/// Range of a scroll bar whose values must fit 16 bits: one unit stands for `Scale` twips.
struct ScrollRange {
    int32_t Max = 0; ///< zero or negative when the drawing fits into the viewport
    int16_t Scale = 1;
    int32_t LargeChange = 1;
    int32_t SmallChange = 1;
    bool operator==(const ScrollRange&) const = default;
};

/// What the layout reads of a view, all in twips.
struct LayoutInput {
    int32_t Width = 0;  ///< client area
    int32_t Height = 0; ///< client area
    double PicWidth = 0;
    double PicHeight = 0;
    int32_t HBarHeight = 0; ///< thickness of the horizontal bar
    int32_t VBarWidth = 0;  ///< thickness of the vertical bar
    bool Minimized = false;
};

/// Where the viewport and the bars go, in twips.
struct LayoutResult {
    bool HBarVisible = false;
    bool VBarVisible = false;
    int32_t FrameLeft = 0;
    int32_t FrameTop = 0;
    int32_t FrameWidth = 1;
    int32_t FrameHeight = 1;
    int32_t HBarLeft = 0, HBarTop = 0, HBarWidth = 0;
    int32_t VBarLeft = 0, VBarTop = 0, VBarHeight = 0;
    ScrollRange H;
    ScrollRange V;
};

/// The layout of a graph view: toolbar strip at the top, information panel at the left, the
/// viewport with the drawing and the two scroll bars. Pure arithmetic; the window applies it.
class ViewBase {
  public:
    static constexpr int32_t PanelWidth = 1450;
    /// Room left right of and below the drawing.
    static constexpr int32_t Margin = 100;

    ViewBase() : trace_("ViewBase") {}

    /// Toolbar height + 50, rounded; a toolbar that cannot be measured (negative) reserves nothing.
    void SetToolbarHeight(double twips) { TopOffset = twips < 0 ? 0 : RoundHalfEven(twips + 50); }
    void SetInfoVisible(bool visible) { InfoWidth = visible ? PanelWidth : 0; }
    /// Layout runs only while this is on.
    bool ResizeForm = false;

    int32_t InfoWidth = 0;
    int32_t TopOffset = 0;

    /// Lays the view out; false, and nothing changes, while layout is off or the view is minimised.
    /// A bar is shown when the drawing and its margin do not fit the space left beside the other
    /// bar, so no strip of the drawing is out of reach.
    bool FormResize(const LayoutInput& in, LayoutResult& out);
    /// The last layout.
    const LayoutResult& Last() const { return last_; }

    /// Range of one bar for a drawing `content` twips long in a viewport `viewport` long.
    static ScrollRange Range(double content, int32_t viewport);
    /// Where the drawing's left (or top) edge goes for a bar value: 0 when the drawing fits.
    static int32_t PicOffset(double picScaleSize, int32_t frameSize, int32_t value, int16_t scale);

    /// The larger right (bottom) edge of two boxes, rounded; on a tie the first one's.
    static int32_t MaxEdge(double start1, double size1, double start2, double size2);
    /// Left (or top) of a box `size` long centred on `centre`, kept off negative positions.
    static int32_t DropStart(int32_t centre, double size);

  private:
    LayoutResult last_;
    TraceToken trace_;
};
