/*
 * Does the arithmetic for showing a drawing larger than its window. FormResize decides which
 * scroll bars are needed, sizes the frame from that and has Range work out each bar's limits;
 * PicOffset turns a bar's value and scale back into the drawing's position. RoundHalfEven rounds
 * for all of them and for the node drag.
 */
#include "app/ViewBase.h"

#include <algorithm>
#include <cfenv>
#include <cmath>
#include <limits>

int32_t RoundHalfEven(double value) {
    // nearbyint follows the rounding mode, which is to-nearest-even unless someone changed it.
    const int saved = std::fegetround();
    if (saved != FE_TONEAREST) std::fesetround(FE_TONEAREST);
    double r = std::nearbyint(value);
    if (saved != FE_TONEAREST) std::fesetround(saved);
    // Limited before the cast, because converting a double outside the int32_t range is undefined.
    // Halves go to the even neighbour: 2.5 gives 2 and 3.5 gives 4.
    r = std::clamp(r, double(std::numeric_limits<int32_t>::min()),
                   double(std::numeric_limits<int32_t>::max()));
    return static_cast<int32_t>(r);
}

ScrollRange ViewBase::Range(double content, int32_t viewport) {
    ScrollRange range;
    double r = content + Margin - viewport;
    // Keeps Max within 32767 by halving: an overhang of 80000 becomes 40000, then 20000, while
    // Scale doubles twice.
    while (r > 32767) {
        r = RoundHalfEven(r / 2);
        range.Scale = static_cast<int16_t>(range.Scale * 2);
    }
    range.Max = RoundHalfEven(r);
    range.LargeChange = std::max(1, RoundHalfEven(double(viewport) / range.Scale));
    range.SmallChange = std::max(1, RoundHalfEven(double(range.LargeChange) / 5));
    return range;
}

int32_t ViewBase::PicOffset(double picScaleSize, int32_t frameSize, int32_t value, int16_t scale) {
    if (picScaleSize <= frameSize) return 0;
    // A drawing that fits stays at 0. The product is formed in 64 bits so that it cannot overflow:
    // value 20000 at scale 4 gives -80000.
    return static_cast<int32_t>(-(int64_t(value) * scale));
}

bool ViewBase::FormResize(const LayoutInput& in, LayoutResult& out) {
    // On false, out and last_ keep their earlier values.
    if (!ResizeForm || in.Minimized) return false;
    const double needW = in.PicWidth + Margin;
    const double needH = in.PicHeight + Margin;
    const int32_t roomW = in.Width - InfoWidth;
    const int32_t roomH = in.Height - TopOffset;
    bool v = roomH < needH;
    // Each bar takes room from the other. With room 400 by 300, a need of 410 by 290 and bars 17
    // thick, only the horizontal bar seems needed at first; it leaves a height of 283, so the
    // vertical one follows.
    bool h = roomW - (v ? in.VBarWidth : 0) < needW;
    // A horizontal bar takes height: the vertical one may be needed after all.
    if (h && !v) v = roomH - in.HBarHeight < needH;

    LayoutResult r;
    r.HBarVisible = h;
    r.VBarVisible = v;
    // At least 1, so a window smaller than the info area still gives a usable frame size.
    r.FrameWidth = std::max(1, roomW - (v ? in.VBarWidth : 0));
    r.FrameHeight = std::max(1, roomH - (h ? in.HBarHeight : 0));
    r.FrameLeft = InfoWidth;
    r.FrameTop = TopOffset;
    r.HBarTop = r.FrameHeight + TopOffset;
    r.HBarLeft = InfoWidth;
    r.HBarWidth = r.FrameWidth;
    r.H = Range(in.PicWidth, r.FrameWidth);
    r.VBarTop = TopOffset;
    r.VBarLeft = InfoWidth + r.FrameWidth;
    r.VBarHeight = r.FrameHeight;
    r.V = Range(in.PicHeight, r.FrameHeight);
    last_ = r;
    out = r;
    return true;
}

int32_t ViewBase::MaxEdge(double start1, double size1, double start2, double size2) {
    const double a = start1 + size1;
    const double b = start2 + size2;
    return RoundHalfEven(b > a ? b : a);
}

int32_t ViewBase::DropStart(int32_t centre, double size) {
    return std::max(0, RoundHalfEven(centre - size / 2));
}
