/*
 * Passes each message box to the installed handler, or to the default one that prints to standard
 * error. The handler and its context are process-wide state, replaced together and read again for
 * every box.
 */
#include "platformui/platformui.h"

#include <cstdio>
#include <string>

namespace {

PUI_MESSAGE_HANDLER g_handler = nullptr;
void* g_context = nullptr;

// "\r\n" and a lone "\r" both end a line on the console.
std::string consoleText(const char* text) {
    std::string out;
    for (const char* p = text; *p != '\0'; ++p) {
        if (*p == '\r') {
            out += '\n';
            // Steps over the second half of a pair, so "a\r\nb" yields one line break, not two.
            if (p[1] == '\n') ++p;
        } else {
            out += *p;
        }
    }
    return out;
}

} // namespace

extern "C" {

int pui_default_message_handler(const char* text, const char* caption, unsigned /*type*/, void* /*context*/) {
    const std::string line = std::string(caption != nullptr ? caption : "") + ": " +
                             consoleText(text != nullptr ? text : "") + "\n";
    std::fwrite(line.data(), 1, line.size(), stderr);
    std::fflush(stderr);
    return PUI_ID_OK;
}

int pui_message_box(const char* text, const char* caption, unsigned type) {
    // Nulls are replaced before the choice of handler, so an installed handler never receives a
    // null text or caption.
    const char* safeText = text != nullptr ? text : "";
    const char* safeCaption = caption != nullptr ? caption : "";
    if (g_handler != nullptr) return g_handler(safeText, safeCaption, type, g_context);
    return pui_default_message_handler(safeText, safeCaption, type, nullptr);
}

void pui_set_message_handler(PUI_MESSAGE_HANDLER handler, void* context) {
    g_handler = handler;
    // Restoring the default also drops the context, so no stale pointer is kept.
    g_context = handler != nullptr ? context : nullptr;
}

} // extern "C"
