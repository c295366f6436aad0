#pragma once

#include <functional>
#include <memory>
#include <vector>

class ApplicationInfo;
class MainWindow;
class MyDebug;
class NotesAccess;

/// The owner of the process-wide objects for as long as it lives: installs each object it is given
/// in its global and, at its end, resets the globals it installed in the one order their ends allow:
/// main window, library access, the extra ends (newest first), program settings, trace log last
/// (the others write their end to it). It restores no earlier value and touches no global it did
/// not install.
class ProgramObjects {
  public:
    ProgramObjects() = default;
    ~ProgramObjects() { End(); }
    ProgramObjects(const ProgramObjects&) = delete;
    ProgramObjects& operator=(const ProgramObjects&) = delete;

    /// Each installs its object (none: nothing, and nothing to end) and returns this object.
    ProgramObjects& SetDebug(std::unique_ptr<MyDebug> debug);
    ProgramObjects& SetApplicationInfo(std::unique_ptr<ApplicationInfo> info);
    ProgramObjects& SetNotesAccess(std::unique_ptr<NotesAccess> notes);
    ProgramObjects& SetMainWindow(std::unique_ptr<MainWindow> window);
    /// An end of a higher floor's global that still needs the program settings (the statistics'
    /// spreadsheet access closes its window); it runs after the library access goes.
    ProgramObjects& OnEnd(std::function<void()> end);

    /// Ends the trace log now (its summary is written), so its text can be read whole.
    void EndDebug();
    /// Ends everything installed, in the order above; ending twice does nothing.
    void End();

  private:
    enum Owned : unsigned { Debug = 1, Info = 2, Notes = 4, Window = 8 };
    unsigned owned_ = 0;
    std::vector<std::function<void()>> ends_;
};
