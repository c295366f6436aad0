#pragma once

// What the renderer's files share: its unit, which elements are lines, and a text of the program's
// language with its English stand-in.
#include "app/DrawingPicture.h"
#include "app/ZoomGeometry.h"
#include "graphs/ElementModel.h"

namespace renderer_parts {
inline constexpr double kT = ZoomGeometry::TwipsPerPixel;

inline bool IsLine(ElementKind kind) {
    return kind == ElementKind::Edge || kind == ElementKind::Arrow1 || kind == ElementKind::Arrow2;
}

inline QString Text(const TextSource& text, int id, const char* english) {
    if (text) {
        const QString t = text(id);
        if (!t.isEmpty()) return t;
    }
    return QString::fromUtf8(english);
}
} // namespace renderer_parts
