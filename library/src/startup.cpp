// Start-up and end of the state, modes, errors, conversions and the deprecated forms.
#include "formulas.h"
#include "state.h"

#include "platformui/platformui.h"

#include <string>

using namespace brl;

namespace {

constexpr int kDisplayKind = 6;
// Both sizes count a closing zero, so at most 199 bytes of text are shown.
constexpr std::size_t kNoticeSize = 200;
constexpr std::size_t kPrintSize = 200;

// The deprecation notice, shown in Debug mode only.
void notice(const TaskState& s, std::string_view oldCall, std::string_view replacement) {
    if (s.debug != 1) return;
    const std::string text = formatMessage(MsgDeprecated, {oldCall, "1.0", replacement});
    showWarning(std::string(cutUtf8(text, kNoticeSize - 1)), kProductCaption);
}

// Returns kTrue on every path, also when there is nothing to end. The areas, the cursors and the
// formula are released before dropState, because the first two work on the state itself; the
// runtime, if it is to end at all, ends last.
BRL_BOOL terminate(bool endRuntime) {
    TaskState* s = state();
    if (s == nullptr) return kTrue;
    s->area().status = 0;
    // After a failed start the state stays, so later calls still find it.
    if (!s->runtimeStarted) return kTrue;
    s->runtimeStarted = false;
    areaCloseAll(*s);
    releaseAllCursors(*s);
    releaseFormula();
    dropState();
    if (endRuntime) nrt_end();
    return kTrue;
}

BRL_BOOL initialise(bool startRuntime) {
    // A second start ends the first one completely, nrt_end included, whichever of the two start
    // calls is used. The state of a failed start survives terminate and is replaced by
    // createState.
    if (state() != nullptr) terminate(true);
    // Made before the runtime starts, so a failure has a place to be recorded and ErrorNumber can
    // still report it afterwards.
    TaskState* s = createState();
    const NRT_STATUS status = startRuntime ? nrt_start() : NRT_STATUS{NRT_OK};
    s->areas[0].status = status;
    if ((status & kCodeMask) != 0) {
        showWarning(formatMessage(MsgInitFailed, {}), kStartCaption);
        return kFalse;
    }
    s->runtimeStarted = true;
    return kTrue;
}

} // namespace

namespace brl {

// Keys and values compare without regard to case. A value that is not recognised selects the other
// setting: "Update" with "Safe", or with any other word but "Fast", clears the flag. An unknown
// key changes no mode and fails.
bool setMode(TaskState& s, std::string_view key, std::string_view value) {
    if (equalsNoCase(key, "Update")) {
        s.updateFlags = equalsNoCase(value, "Fast") ? NRT_UPDATE_FAST : 0;
    } else if (equalsNoCase(key, "Debug")) {
        s.debug = equalsNoCase(value, "On") ? 1 : 0;
    } else if (equalsNoCase(key, "Language")) {
        // The language is kept outside the state, so it survives TermNotes and a new start.
        setEnglishMessages(equalsNoCase(value, "English"));
    } else {
        fail(s, 0, MsgUnknownMode, "SetMode", {key});
        return false;
    }
    return true;
}

} // namespace brl

BRL_EXPORT BRL_BOOL InitNotes(void) {
    return initialise(true);
}

BRL_EXPORT BRL_BOOL InitNotesDBM(void) {
    return initialise(false);
}

BRL_EXPORT BRL_BOOL TermNotes(void) {
    return terminate(true);
}

BRL_EXPORT BRL_BOOL TermNotesDBM(void) {
    return terminate(false);
}

BRL_EXPORT BRL_BOOL SetMode(const char* key, const char* value) {
    TaskState* s = enter();
    if (s == nullptr) return kFalse;
    return boolResult(setMode(*s, arg(key), arg(value)));
}

BRL_EXPORT int32_t ErrorNumber(void) {
    // The plain enter() would clear the very status this call is to report; this way repeated
    // calls give the same number.
    TaskState* s = enterKeepingStatus();
    if (s == nullptr) return 0;
    return s->area().status & kCodeMask;
}

BRL_EXPORT const char* ErrorText(void) {
    TaskState* s = enterKeepingStatus();
    if (s == nullptr) return emptyText();
    // The text is kept in the state because the caller receives a bare pointer. It holds until a
    // later call puts another text there.
    s->text = statusText(s->area().status);
    return s->text.c_str();
}

// Describes the number passed in and not the last error, which enter() clears. Only the low 16
// bits count: 65537 is looked up as 1.
BRL_EXPORT const char* ErrorTest(int32_t status) {
    TaskState* s = enter();
    if (s == nullptr) return emptyText();
    s->text = statusText(static_cast<uint16_t>(status));
    return s->text.c_str();
}

BRL_EXPORT BRL_BOOL DisplayMessage(const char* text) {
    if (enter() == nullptr) return kTrue;
    // Without a display function the message is dropped, and the result is still kTrue.
    if (NRT_DISPLAY_FN display = nrt_get_entry_point(NRT_ENTRY_DISPLAY)) {
        const std::string converted = toRuntime(arg(text));
        display(converted.c_str(), kDisplayKind);
    }
    return kTrue;
}

BRL_EXPORT const char* ConvertToAnsi(const char* text) {
    TaskState* s = enter();
    if (s == nullptr) return emptyText();
    toNative(arg(text), s->text);
    return s->text.c_str();
}

BRL_EXPORT const char* ConvertToOem(const char* text) {
    TaskState* s = enter();
    if (s == nullptr) return emptyText();
    s->text = toRuntime(arg(text));
    return s->text.c_str();
}

// Needs no state, so it also works before InitNotes. The result is whatever the message box
// returns.
BRL_EXPORT int32_t _MyPrint_12(const char* title, const char* text, int32_t number) {
    std::string message = "Data received:\n\n";
    message += arg(title);
    message += '\n';
    message += arg(text);
    message += '\n';
    message += std::to_string(number);
    message += '\n';
    const std::string shown(cutUtf8(message, kPrintSize - 1));
    return pui_message_box(shown.c_str(), "brellin32", PUI_BUTTONS_OK | PUI_FOREGROUND);
}

// Any number other than 1 switches the mode off.
BRL_EXPORT BRL_BOOL SetDebugMode(int32_t mode) {
    TaskState* s = enter();
    if (s == nullptr) return kFalse;
    // Switching on shows the notice in the new mode, switching off in the old one.
    if (mode == 1) {
        setMode(*s, "Debug", "On");
        notice(*s, "SetDebugMode(1)", "SetMode(\"Debug\",\"On\")");
    } else {
        notice(*s, "SetDebugMode(0)", "SetMode(\"Debug\",\"Off\")");
        setMode(*s, "Debug", "Off");
    }
    return kTrue;
}

BRL_EXPORT BRL_BOOL SetUpdateMode(int32_t mode) {
    TaskState* s = enter();
    if (s == nullptr) return kFalse;
    if (mode == 1) {
        setMode(*s, "Update", "Fast");
        // The order of the two calls does not matter here, as notice looks only at the debug
        // setting.
        notice(*s, "SetUpdateMode(1)", "SetMode(\"Update\",\"Fast\")");
    } else {
        setMode(*s, "Update", "Safe");
        notice(*s, "SetUpdateMode(0)", "SetMode(\"Update\",\"Safe\")");
    }
    return kTrue;
}

// Like the calls after it, this one shows its notice in Debug mode and then does the work of its
// replacement, whose name it also passes on for messages.
BRL_EXPORT const char* GetNoteLastModified(void) {
    TaskState* s = enter();
    if (s == nullptr) return emptyText();
    notice(*s, "GetNoteLastModified ()", "GetNoteInfo(\"LastModified\")");
    return getNoteInfo(*s, "LastModified", "GetNoteInfo");
}

BRL_EXPORT const char* GetNoteLastAccessed(void) {
    TaskState* s = enter();
    if (s == nullptr) return emptyText();
    notice(*s, "GetNoteLastAccessed ()", "GetNoteInfo(\"LastAccessed\")");
    return getNoteInfo(*s, "LastAccessed", "GetNoteInfo");
}

BRL_EXPORT const char* GetNoteCreated(void) {
    TaskState* s = enter();
    if (s == nullptr) return emptyText();
    notice(*s, "GetNoteCreated()", "GetNoteInfo(\"Created\")");
    return getNoteInfo(*s, "Created", "GetNoteInfo");
}

// Forwards to getNames with the fixed kind "View", as the next function does with "Form".
BRL_EXPORT const char* GetViewNames(void) {
    TaskState* s = enter();
    if (s == nullptr) return emptyText();
    notice(*s, "GetViewNames ()", "GetNames(\"View\")");
    return getNames(*s, "View", "GetNames");
}

BRL_EXPORT const char* GetFormNames(void) {
    TaskState* s = enter();
    if (s == nullptr) return emptyText();
    notice(*s, "GetFormNames ()", "GetNames(\"Form\")");
    return getNames(*s, "Form", "GetNames");
}
