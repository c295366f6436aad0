#pragma once

class QWidget;

/// Size, position and state of a top-level window between runs, kept among the program settings.
class WindowGeometry {
  public:
    /// The window as the person left it at the last end; on the first start 80 % of the screen's
    /// free area, centred.
    static void Restore(QWidget& window);
    static void Save(const QWidget& window);
};
