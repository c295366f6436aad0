/*
 * Holds the storage and upkeep of the elements a drawing consists of: raw blocks for the element
 * arrays, the templates new elements start from, stacking places, caption sizes and the view's
 * timer settings. Stacking places are negative for elements sent to the back and positive for
 * those brought to the front, and Renumber closes the gaps in both ranges.
 */
#include "graphs/ElementModel.h"

#include <algorithm>
#include <cstdlib>
#include <new>
#include <utility>
#include <vector>

#include <hugeblocks/HugeBlocks.h>

namespace {
// Blocks of more than half a huge page lie in huge pages, touched ahead: a drawing of some hundred
// thousand lines would otherwise fault in every small page of them.
bool InHugePages(size_t bytes) {
    return bytes > hugeblocks::kBlock / 2;
}
} // namespace

void* AllocateElementBlock(size_t bytes) {
    if (InHugePages(bytes)) return hugeblocks::Map(bytes, nullptr);
    void* block = std::malloc(bytes);
    if (!block) throw std::bad_alloc();
    return block;
}

// The size must be the one the block was allocated with, because it alone decides between
// unmapping and free.
void ReleaseElementBlock(void* block, size_t bytes) {
    if (InHugePages(bytes))
        hugeblocks::Unmap(block, hugeblocks::Whole(bytes));
    else
        std::free(block);
}

// Replaces each place by its rank, so the order and shared places survive. Places -7, -3, 0, 5, 9
// become -2, -1, 0, 1, 2, and back_ and front_ end at -2 and 2. The first pass collects the
// places, the second rewrites them by binary search in the sorted lists.
void ElementModel::Renumber() {
    const auto eachElement = [this](auto&& visit) {
        const auto walk = [&](auto& array) {
            for (int32_t i = 1; i < array.Bound(); ++i)
                if (auto* e = array.At(i)) visit(e->Z);
        };
        walk(Node);
        walk(NodeCaption);
        walk(Edge);
        walk(Arrow1);
        walk(Arrow2);
        walk(EdgeCaption);
        walk(AnimationIcon);
    };
    std::vector<int32_t> below, above; // the places in use, each once
    eachElement([&](int32_t z) {
        if (z < 0) below.push_back(z);
        if (z > 0) above.push_back(z);
    });
    for (auto* places : {&below, &above}) {
        std::sort(places->begin(), places->end());
        places->erase(std::unique(places->begin(), places->end()), places->end());
    }
    // Seven arrays of at most kMostElements each: the places now in use fit well inside 32 bits.
    eachElement([&](int32_t& z) {
        if (z < 0) z = -static_cast<int32_t>(below.end() - std::lower_bound(below.begin(), below.end(), z));
        if (z > 0)
            z = static_cast<int32_t>(std::lower_bound(above.begin(), above.end(), z) - above.begin()) + 1;
    });
    back_ = -static_cast<int32_t>(below.size());
    front_ = static_cast<int32_t>(above.size());
}

void ViewTimer::SetInterval(int32_t ms) {
    interval_ = ms;
    if (OnChange) OnChange();
}

// OnChange runs after the new value is stored, also when the value is the same as before.
void ViewTimer::SetEnabled(bool on) {
    enabled_ = on;
    if (OnChange) OnChange();
}

namespace {
ImageElement IconTemplate(double size, ImageRef picture = {}) {
    ImageElement e;
    e.Width = size;
    e.Height = size;
    e.Picture = picture;
    e.DragIcon = picture;
    return e;
}

LabelElement LabelTemplate(double width, double height) {
    LabelElement e;
    e.Width = width;
    e.Height = height;
    return e;
}
} // namespace

ElementModel::ElementModel(TextMeasure measure)
    : Node(IconTemplate(480)), NodeCaption(LabelTemplate(0, 0)), EdgeCaption(LabelTemplate(300, 200)),
      AnimationIcon(IconTemplate(480, {ImageList::Program, 3601})), measure_(std::move(measure)) {
    Pic.Width = Node.Template().Left + Node.Template().Width;
    Pic.Height = Node.Template().Top + Node.Template().Height;
}

// A label without AutoSize takes the text but keeps its size.
void ElementModel::SetCaption(LabelElement& label, const QString& text) const {
    label.Caption = text;
    if (!label.AutoSize) return;
    TextSize size = Measure(text);
    label.Width = size.Width;
    label.Height = size.Height;
}

// Counts 90 for each character of the longest line and 195 for each line: "ab", CR LF, "abcd"
// measures 360 by 390. A break at the end opens one more, empty line.
TextSize FixedTextMeasure(const QString& text) {
    if (text.isEmpty()) return {};
    qsizetype longest = 0;
    int lines = 0;
    const QStringView all(text);
    for (qsizetype from = 0;;) {
        const qsizetype brk = all.indexOf(u"\r\n", from);
        longest = std::max(longest, (brk < 0 ? all.size() : brk) - from);
        ++lines;
        if (brk < 0) break;
        from = brk + 2;
    }
    return {90.0 * static_cast<double>(longest), 195.0 * lines};
}
