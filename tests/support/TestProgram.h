#pragma once

// The program as the window tests and benchmarks build it: the program's own wiring with the
// scripted parts given, started on an in-memory trace log and the access library of the build.
// Needs kelvo_program and BRELLIN32_PATH.
#include "StandIns.h"
#include "WindowTestSupport.h"
#include "program/Program.h"

#include "model/LoadedNotesLibrary.h"
#include "model/MyDebug.h"
#include "model/NotesAccess.h"

#include <QBuffer>
#include <QIODevice>
#include <memory>

/// The scripted parts of a window test. The library's boxes and the spreadsheet access stay off
/// (a test that wants them turns them on), and windows closed from code finish before the global
/// objects end.
inline ProgramParts TestProgramParts(Prompt& prompt, FileDialogs& files, Dialogs* dialogs,
                                     ImportAccess& import, ToolWindowFactory* tools) {
    ProgramParts parts;
    parts.prompt = &prompt;
    parts.files = &files;
    parts.dialogs = dialogs;
    parts.import = &import;
    parts.tools = tools;
    parts.libraryBoxes = false;
    parts.spreadsheet = false;
    parts.afterWindow = DeleteClosedWindows;
    return parts;
}

/// Views that are plain child windows of the frame, for tests of the main window alone.
inline std::unique_ptr<GraphViewFactory> StandInViews(MainForm& frame) {
    return std::make_unique<StandInViewFactory>(frame.MdiArea());
}

/// The access library of the build over the runtime's data directory.
inline std::unique_ptr<NotesAccess> TestLibrary() {
    return std::make_unique<NotesAccess>(
        std::make_unique<LoadedNotesLibrary>(QStringLiteral(BRELLIN32_PATH)));
}

/// A start-up whose trace log goes to `trace` (open for writing) and whose library is the build's.
inline StartOptions TestStartOptions(QBuffer& trace) {
    StartOptions options;
    options.makeDebug = [&trace] { return std::make_unique<MyDebug>(&trace); };
    options.makeNotes = TestLibrary;
    return options;
}
