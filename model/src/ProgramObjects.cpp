/*
 * Fills the program-wide object pointers and takes them down again in a fixed order. The setters
 * pass their object to Install, which marks it with a bit in owned_, and End and EndDebug reset a
 * pointer only where its bit is set. Callbacks given to OnEnd run as part of End.
 */
#include "model/ProgramObjects.h"

#include "model/ApplicationInfo.h"
#include "model/MainWindow.h"
#include "model/MyDebug.h"
#include "model/NotesAccess.h"

#include <utility>

namespace {
// Installs `object` in `global` and notes it as owned; an empty one installs nothing.
template <class T>
void Install(std::unique_ptr<T>& global, std::unique_ptr<T> object, unsigned& owned, unsigned flag) {
    if (!object) return;
    global = std::move(object);
    owned |= flag;
}
} // namespace

ProgramObjects& ProgramObjects::SetDebug(std::unique_ptr<MyDebug> debug) {
    Install(TheDebug, std::move(debug), owned_, Debug);
    return *this;
}

ProgramObjects& ProgramObjects::SetApplicationInfo(std::unique_ptr<ApplicationInfo> info) {
    Install(TheApplicationInfo, std::move(info), owned_, Info);
    return *this;
}

ProgramObjects& ProgramObjects::SetNotesAccess(std::unique_ptr<NotesAccess> notes) {
    Install(TheNotesAccess, std::move(notes), owned_, Notes);
    return *this;
}

ProgramObjects& ProgramObjects::SetMainWindow(std::unique_ptr<MainWindow> window) {
    Install(TheMainWindow, std::move(window), owned_, Window);
    return *this;
}

ProgramObjects& ProgramObjects::OnEnd(std::function<void()> end) {
    if (end) ends_.push_back(std::move(end));
    return *this;
}

void ProgramObjects::EndDebug() {
    if (owned_ & Debug) TheDebug.reset();
    owned_ &= ~unsigned(Debug);
}

// Callbacks run after the window and the notes access are gone but before the application info and
// debug object go, so they can still use those two. A second call finds no bits and no callbacks.
void ProgramObjects::End() {
    if (owned_ & Window) TheMainWindow.reset();
    if (owned_ & Notes) TheNotesAccess.reset();
    while (!ends_.empty()) {
        // Taken off the list before it runs, so a callback may itself call OnEnd; the loop then
        // runs the new one too. The last one added runs first.
        std::function<void()> end = std::move(ends_.back());
        ends_.pop_back();
        end();
    }
    if (owned_ & Info) TheApplicationInfo.reset();
    EndDebug();
    owned_ = 0;
}
