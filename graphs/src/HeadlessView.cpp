/*
 * Builds the model around a text measure, takes the caption offset from the node template's
 * height, and raises each picture dimension separately.
 */
#include "graphs/HeadlessView.h"

#include <cmath>
#include <utility>

HeadlessView::HeadlessView(TextMeasure measure) : Model(std::move(measure)) {}

int32_t HeadlessView::CaptionOffsetY() const {
    return static_cast<int32_t>(std::nearbyint(Model.Node.Template().Height + 60));
}

void HeadlessView::SetMaxPosition(int32_t X, int32_t Y) {
    if (Model.Pic.ScaleWidth() < X) Model.Pic.Width = X;
    if (Model.Pic.ScaleHeight() < Y) Model.Pic.Height = Y;
}
