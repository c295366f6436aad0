#pragma once

#include "model/Entity.h"

#include <QString>
#include <cstdint>

/// The seven element arrays of a drawing.
enum class ElementKind : uint8_t {
    None,
    Node,
    NodeCaption,
    Edge,
    Arrow1,
    Arrow2,
    EdgeCaption,
    AnimationIcon
};

/// A picture: a 1-based position in an image list, or a program icon id. `None` shows nothing.
struct ImageRef {
    ImageList List = ImageList::None;
    int16_t Position = 0;
    bool operator==(const ImageRef&) const = default;
};

/// Size of a text in twips.
struct TextSize {
    double Width = 0;
    double Height = 0;
};

// Every element: visibility and place in the one stacking order of the drawing (higher is nearer
// the front; the model renumbers the places before they leave 32 bits). All coordinates are twips.

/// Icon image: a node or a moving animation icon. Setting its picture never changes its size.
struct ImageElement {
    double Left = 0;
    double Top = 0;
    double Width = 0;
    double Height = 0;
    ImageRef Picture;
    ImageRef DragIcon;
    QString Tag;
    int16_t BorderStyle = 0; ///< 0 none, 1 a single line inside the box
    bool Visible = false;
    int32_t Z = 0;
};

/// Text label: a node or edge caption. With `AutoSize` its size follows its text (CR LF breaks lines).
struct LabelElement {
    double Left = 0;
    double Top = 0;
    double Width = 0;
    double Height = 0;
    QString Caption;
    bool AutoSize = true;
    bool Visible = false;
    int32_t Z = 0;
};

/// Line from (X1, Y1) to (X2, Y2); the colour is 0x00BBGGRR. End points are single precision: an
/// edge's are whole twips, its arrow strokes' are worked out in single precision, and a drawing of
/// hundreds of thousands of edges holds three lines for each.
struct LineElement {
    float X1 = 0;
    float Y1 = 0;
    float X2 = 0;
    float Y2 = 0;
    uint32_t BorderColor = 0;
    bool Visible = false;
    int32_t Z = 0;
};
