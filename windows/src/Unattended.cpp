/*
 * Prints each box to stderr and answers No to yes/no boxes, otherwise Cancel.
 */
#include "windows/Unattended.h"

#include <cstdio>

int PrintedPrompt::MsgBox(const QString& text, int flags, const QString&) {
    std::fprintf(stderr, "%s: box: %s\n", tool_, qUtf8Printable(text));
    return (flags & 0xF) == BoxYesNo ? AnswerNo : AnswerCancel;
}
