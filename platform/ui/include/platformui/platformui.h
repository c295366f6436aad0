/*
 * platformui: message boxes for code that has no window system of its own.
 *
 * Every box goes to one replaceable handler. The default handler writes one
 * line "caption: text" to standard error (line breaks in the text shown as
 * new lines) and answers PUI_ID_OK, so nothing ever blocks. A program with a
 * user interface installs a handler that shows real boxes; tests install one
 * that records what was shown.
 */
#pragma once

#ifdef __cplusplus
extern "C" {
#endif

#define PUI_API __attribute__((visibility("default")))

/* Box type flags, or'ed together. */
enum {
    PUI_BUTTONS_OK = 0x00000000u,
    PUI_BUTTONS_OK_CANCEL = 0x00000001u,
    PUI_BUTTONS_RETRY_CANCEL = 0x00000005u,
    PUI_BUTTONS_MASK = 0x0000000Fu,
    PUI_ICON_WARNING = 0x00000030u,
    PUI_ICON_INFORMATION = 0x00000040u,
    PUI_ICON_MASK = 0x000000F0u,
    PUI_FOREGROUND = 0x00010000u /* bring the box to the front; it has no owner window */
};

/* Answers of a box. */
enum { PUI_ID_OK = 1, PUI_ID_CANCEL = 2, PUI_ID_RETRY = 4 };

/* Shows one box and answers the button chosen. text and caption are UTF-8;
 * a NULL text or caption counts as empty. */
typedef int (*PUI_MESSAGE_HANDLER)(const char* text, const char* caption, unsigned type, void* context);

/* Shows a box through the installed handler and returns its answer. */
PUI_API int pui_message_box(const char* text, const char* caption, unsigned type);

/* Installs the handler for all later boxes; NULL restores the default. */
PUI_API void pui_set_message_handler(PUI_MESSAGE_HANDLER handler, void* context);

/* The default handler, for a handler that wants to pass a box on. */
PUI_API int pui_default_message_handler(const char* text, const char* caption, unsigned type, void* context);

#ifdef __cplusplus
}
#endif
