#include "graphs/ElementModel.h"

#include <algorithm>
#include <cstdlib>
#include <new>
#include <utility>

#ifdef __linux__
#include <sys/mman.h>
#endif

namespace {
/// A block of large pages for `bytes` of some megabytes; nullptr for smaller blocks.
void* LargePageBlock(size_t bytes) {
#ifdef __linux__
    constexpr size_t kLargePage = size_t(2) << 20;
    if (bytes < kLargePage) return nullptr;
    const size_t rounded = (bytes + kLargePage - 1) / kLargePage * kLargePage;
    void* block = std::aligned_alloc(kLargePage, rounded);
    // Only a hint: where large pages are refused, the block is filled page by page as any other.
    if (block) madvise(block, rounded, MADV_HUGEPAGE);
    return block;
#else
    (void)bytes;
    return nullptr;
#endif
}
} // namespace

void* AllocateElementBlock(size_t bytes) {
    void* block = LargePageBlock(bytes);
    if (!block) block = std::malloc(bytes);
    if (!block) throw std::bad_alloc();
    return block;
}

void ReleaseElementBlock(void* block) {
    std::free(block);
}

void ViewTimer::SetInterval(int32_t ms) {
    interval_ = ms;
    if (OnChange) OnChange();
}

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

void ElementModel::SetCaption(LabelElement& label, const QString& text) const {
    label.Caption = text;
    if (!label.AutoSize) return;
    TextSize size = Measure(text);
    label.Width = size.Width;
    label.Height = size.Height;
}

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
