// The zoom: its steps, twips at the zoom in whole pixels, and its keys and wheel on a renderer.
#include "app/ZoomGeometry.h"
#include "app/ElementRenderer.h"

#include <QAction>
#include <QKeySequence>
#include <QWheelEvent>
#include <algorithm>
#include <cmath>
#include <functional>

namespace {
// Zoom steps of the keys and the wheel.
constexpr double kZoomSteps[] = {0.05, 0.1,  0.15, 0.2, 0.25, 0.33, 0.5, 0.67, 0.8,
                                 1.0,  1.25, 1.5,  2.0, 3.0,  4.0,  6.0, 8.0};
} // namespace

// True only when the stored zoom changed. The comparison follows the clamp, so asking for more
// than `MaxZoom` while already there returns false. NaN is refused first because it would pass
// through `clamp` and compare unequal to everything.
bool ZoomGeometry::SetZoom(double zoom) {
    if (!std::isfinite(zoom)) return false;
    zoom = std::clamp(zoom, MinZoom, MaxZoom);
    if (zoom == zoom_) return false;
    zoom_ = zoom;
    return true;
}

QSize ZoomGeometry::Pixels(QSizeF twips) const {
    // Rounded up so that the content's last partial pixel keeps its room: 10.2 pixels become 11.
    return {static_cast<int>(std::ceil(twips.width() * zoom_ / TwipsPerPixel)),
            static_cast<int>(std::ceil(twips.height() * zoom_ / TwipsPerPixel))};
}

std::optional<double> ZoomGeometry::Fit(QSize available, QSizeF twips) {
    if (available.isEmpty() || twips.width() <= 0 || twips.height() <= 0) return std::nullopt;
    // The tighter side decides: if the width allows 0.8 and the height 0.5, the result is 0.5. It
    // is not clamped here; `SetZoom` does that.
    return std::min(available.width() * TwipsPerPixel / twips.width(),
                    available.height() * TwipsPerPixel / twips.height());
}

// Moves along the table even from a zoom between two entries: from 0.9 one step up gives 1.0 and
// one step down 0.8. Past either end the result is `MaxZoom` or `MinZoom`, and 0 steps return the
// zoom unchanged.
double ZoomGeometry::Step(double zoom, int steps) {
    double z = zoom;
    for (; steps > 0; --steps) {
        // The small factor treats a zoom a hair below an entry as being on it: 0.99999999 goes up
        // to 1.25 and does not spend the step on reaching 1.0.
        const double* next = std::upper_bound(std::begin(kZoomSteps), std::end(kZoomSteps), z * (1 + 1e-6));
        z = next == std::end(kZoomSteps) ? MaxZoom : *next;
    }
    for (; steps < 0; ++steps) {
        // Finds the first entry not below the zoom; the one before it is the target. For 0.9 that
        // is 1.0, hence 0.8.
        const double* below = std::lower_bound(std::begin(kZoomSteps), std::end(kZoomSteps), z * (1 - 1e-6));
        z = below == std::begin(kZoomSteps) ? MinZoom : *(below - 1);
    }
    return z;
}

// ---------------------------------------------------------------------------------------------------

QKeySequence ZoomInput::Key(int kind) {
    // The order is in, out, actual size, fit. `MenuItem` and the bindings in the constructor use
    // the same indices, so all three must change together.
    static const QKeySequence keys[KeyCount] = {
        QKeySequence(Qt::CTRL | Qt::Key_Plus), QKeySequence(Qt::CTRL | Qt::Key_Minus),
        QKeySequence(Qt::CTRL | Qt::Key_0), QKeySequence(Qt::CTRL | Qt::Key_9)};
    return kind >= 0 && kind < KeyCount ? keys[kind] : QKeySequence();
}

const char* ZoomInput::MenuItem(int kind) {
    static const char* const items[KeyCount] = {"mnuViewZoomIn", "mnuViewZoomOut", "mnuViewZoomActual",
                                                "mnuViewZoomFit"};
    return kind >= 0 && kind < KeyCount ? items[kind] : "";
}

ZoomInput::ZoomInput(ElementRenderer& renderer) : renderer_(renderer) {
    struct Binding {
        QList<QKeySequence> keys;
        std::function<void()> act;
    };
    ElementRenderer* r = &renderer_;
    // Ctrl+= also zooms in, since on many keyboards plus is the shifted equals key.
    const Binding keys[] = {
        {{Key(0), QKeySequence(Qt::CTRL | Qt::Key_Equal)},
         [r] { r->SetZoom(ZoomGeometry::Step(r->Zoom(), 1)); }},
        {{Key(1)}, [r] { r->SetZoom(ZoomGeometry::Step(r->Zoom(), -1)); }},
        {{Key(2)}, [r] { r->SetZoom(1.0); }},
        {{Key(3)}, [r] { r->ZoomToFit(); }},
    };
    for (const Binding& k : keys) {
        auto* action = new QAction(r);
        action->setShortcuts(k.keys);
        // The keys work only while the focus is in a widget that holds the action or in one of its
        // children; `Install` widens this to another widget.
        action->setShortcutContext(Qt::WidgetWithChildrenShortcut);
        QObject::connect(action, &QAction::triggered, r, k.act);
        r->addAction(action);
        actions_.append(action);
    }
}

void ZoomInput::Install(QWidget* scope) {
    // The renderer got the actions in the constructor.
    if (!scope || scope == &renderer_) return;
    for (QAction* action : actions_)
        scope->addAction(action);
}

void ZoomInput::Wheel(QWheelEvent* event) {
    if (!event->modifiers().testFlag(Qt::ControlModifier)) {
        // An ignored wheel event goes on to the parent widget, which can scroll with it.
        event->ignore();
        return;
    }
    event->accept();
    // Touchpads send small turns: they add up to whole steps.
    wheelSteps_ += event->angleDelta().y() / 120.0;
    // The cast cuts toward zero, so both directions behave alike. Turns of 30 add 0.25 each and
    // the fourth makes a step; a turn of 180 makes one step and leaves 0.5 for later.
    const int steps = static_cast<int>(wheelSteps_);
    if (steps == 0) return;
    wheelSteps_ -= steps;
    renderer_.SetZoom(ZoomGeometry::Step(renderer_.Zoom(), steps), event->position());
}
