#pragma once

#include <QString>

// Buttons and icon of a message box, added together (Yes and No with the question icon: 36).
enum BoxFlags : int {
    BoxOKOnly = 0,
    BoxOKCancel = 1,
    BoxAbortRetryIgnore = 2,
    BoxYesNoCancel = 3,
    BoxYesNo = 4,
    BoxRetryCancel = 5,
    BoxCritical = 16,
    BoxQuestion = 32,
    BoxExclamation = 48,
    BoxInformation = 64,
};

// The button a message box was closed with.
enum BoxAnswer : int {
    AnswerOK = 1,
    AnswerCancel = 2,
    AnswerAbort = 3,
    AnswerRetry = 4,
    AnswerIgnore = 5,
    AnswerYes = 6,
    AnswerNo = 7,
};

/// Every message box of the program goes through one of these, so tests can queue the answers. A box
/// counts as open (`ModalDialogScope`, windows/CommandBoundary.h) while it shows.
class Prompt {
  public:
    virtual ~Prompt() = default;
    /// Shows `text` with the buttons and icon of `flags`; an empty title shows the program's title.
    /// Returns a `BoxAnswer`.
    virtual int MsgBox(const QString& text, int flags, const QString& title = QString()) = 0;
    /// A box whose fixed `text` is followed by `detail` (a failure's reason) in a line of its own.
    /// Without a box of that shape the two are shown as one text.
    virtual int MsgBoxDetail(const QString& text, const QString& detail, int flags,
                             const QString& title = QString()) {
        return MsgBox(detail.isEmpty() ? text : text + QStringLiteral("\n\n") + detail, flags, title);
    }
};
