#pragma once

#include <cstdint>

/// The progress window of an import as the model drives it: a new one per import, given its count,
/// shown without waiting, repainted after each change (no events are processed meanwhile) and
/// unloaded at the end. Its release unloads it too.
class ProgressWindow {
  public:
    virtual ~ProgressWindow() = default;

    /// The number shown as "gelesene Vorgänge".
    virtual void SetDocuments(int16_t count) = 0;
    /// Shows the window without waiting.
    virtual void Show() = 0;
    /// Brings the window up to date on the screen at once.
    virtual void Repaint() = 0;
    /// Closes the window; nothing happens when it is closed already.
    virtual void Unload() = 0;
};
