#pragma once

#include <QList>
#include <QSize>

class QWidget;

/// Sizes a top-level window to `wanted`, or less where its owner's screen has less room, and places
/// it centred on the owner's window (the screen's centre without one), frame and all inside that
/// screen.
void PlaceOver(QWidget& window, const QWidget* owner, QSize wanted);

/// Places a tool window beside `owner`'s window: right of it where the screen has room, else inside
/// its right edge; below those of `others` that are shown there already, as far as the screen lets.
void PlaceBeside(QWidget& window, const QWidget& owner, const QList<const QWidget*>& others);
