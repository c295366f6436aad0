#pragma once

/// The wait cursor while at least one guard lives. Guards nest: the cursor returns only when the
/// outermost one ends, on every way out of its scope.
class BusyCursor {
  public:
    BusyCursor();
    ~BusyCursor();
    BusyCursor(const BusyCursor&) = delete;
    BusyCursor& operator=(const BusyCursor&) = delete;

    /// Guards alive now.
    static int Depth();
};

/// One pass of pending events without user input: windows repaint, no command can start.
void ProcessPaintEvents();
