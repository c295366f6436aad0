#pragma once

#include "graphs/Elements.h"

#include <QString>
#include <cstdint>

/// What the graphs need of the main window: how many pictures each image list holds, panel texts
/// of its status bar, a message to the person, the program's string table and language, and its
/// trace log. The graphs reach the program only through it; the main window implements it, tests
/// use `GraphMainWindowDouble`.
class GraphMainWindow {
  public:
    virtual ~GraphMainWindow() = default;

    /// Pictures in an image list (positions 1..count).
    virtual int16_t ImageCount(ImageList list) const = 0;
    /// Writes the text of a 1-based status bar panel.
    virtual void SetStatusText(int panel, const QString& text) = 0;
    /// The drawing just made left something out (`status` says what), or took everything (""). A
    /// window with several views ties it to the view; this one writes a cut into panel 1.
    virtual void SetDrawingCut(const QString& status) {
        if (!status.isEmpty()) SetStatusText(1, status);
    }
    /// Tells the person something they must not miss (a drawing that could not take everything).
    virtual void ShowMessage(const QString& text) = 0;
    /// String-table entry `id` (the caller adds the language offset); "" when absent.
    virtual QString ProgramText(int id) const = 0;
    /// What the program's language adds to a string-table id (0 for German).
    virtual int LanguageOffset() const = 0;
    /// Writes a diagnostic line to the program's trace log.
    virtual void Log(const QString& line) = 0;
};
