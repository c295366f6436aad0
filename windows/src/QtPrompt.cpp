/*
 * Shows message boxes described by packed integer flags and returns the program's own answer
 * codes. Both public calls end in show(), which decodes icon and buttons, runs the box modally and
 * translates the Qt button back into an answer. Where the platformui header is available, that
 * library's messages can be routed through the same prompt.
 */
#include "windows/QtPrompt.h"

#include "model/ProgramTexts.h"
#include "windows/CommandBoundary.h"

#include <QFontMetrics>
#include <QLabel>
#include <QMessageBox>

#if __has_include("platformui/platformui.h")
#include "platformui/platformui.h"
#define KELVO_HAS_PLATFORMUI 1
#endif

namespace {
// A missing text must not keep a message from appearing, so the exception ends here in a fixed
// caption.
QString ProgramCaption() {
    try {
        return ResString(1250);
    } catch (const TextMissing&) {
        return QStringLiteral("Kelvo Analyzer");
    }
}
} // namespace

int QtPrompt::MsgBox(const QString& text, int flags, const QString& title) {
    return show(text, QString(), flags, title);
}

int QtPrompt::MsgBoxDetail(const QString& text, const QString& detail, int flags, const QString& title) {
    return show(text, detail, flags, title);
}

// An empty title falls back to the program caption, and an empty detail leaves the box with its
// main text alone.
int QtPrompt::show(const QString& text, const QString& detail, int flags, const QString& title) {
    QMessageBox box(parent_);
    box.setWindowTitle(title.isEmpty() ? ProgramCaption() : title);
    box.setText(text);
    if (!detail.isEmpty()) {
        box.setInformativeText(detail);
        // A reason is read as it stands: a file name holding "<b>" is no markup.
        if (auto* label = box.findChild<QLabel*>(QStringLiteral("qt_msgbox_informativelabel"))) {
            // The label exists only once the informative text is set, so the lookup has to follow
            // that call.
            label->setTextFormat(Qt::PlainText);
            // The box sizes itself to its short fixed text; a long reason gets room for its lines.
            const QFontMetrics metrics(label->font());
            int widest = 0;
            for (const QString& line : detail.split(QLatin1Char('\n')))
                widest = qMax(widest, metrics.horizontalAdvance(line));
            // The longest line sets the width, up to 64 average characters. At 7 pixels a
            // character the cap is 448: a 300 pixel line gets 300, a 900 pixel line gets 448 and
            // wraps.
            label->setMinimumWidth(qMin(widest, metrics.averageCharWidth() * 64));
        }
    }
    // Bits 4 to 7 choose the icon, and an unlisted value shows none. Bits 0 to 3 choose the
    // buttons.
    switch (flags & 0xF0) {
    case BoxCritical:
        box.setIcon(QMessageBox::Critical);
        break;
    case BoxQuestion:
        box.setIcon(QMessageBox::Question);
        break;
    case BoxExclamation:
        box.setIcon(QMessageBox::Warning);
        break;
    case BoxInformation:
        box.setIcon(QMessageBox::Information);
        break;
    default:
        break;
    }
    struct Button {
        QMessageBox::StandardButton button;
        int answer;
    };
    // Order matters: the first entry becomes the default button and the last-resort answer.
    QList<Button> buttons;
    switch (flags & 0x0F) {
    case BoxOKCancel:
        buttons = {{QMessageBox::Ok, AnswerOK}, {QMessageBox::Cancel, AnswerCancel}};
        break;
    case BoxAbortRetryIgnore:
        buttons = {{QMessageBox::Abort, AnswerAbort},
                   {QMessageBox::Retry, AnswerRetry},
                   {QMessageBox::Ignore, AnswerIgnore}};
        break;
    case BoxYesNoCancel:
        buttons = {
            {QMessageBox::Yes, AnswerYes}, {QMessageBox::No, AnswerNo}, {QMessageBox::Cancel, AnswerCancel}};
        break;
    case BoxYesNo:
        buttons = {{QMessageBox::Yes, AnswerYes}, {QMessageBox::No, AnswerNo}};
        break;
    case BoxRetryCancel:
        buttons = {{QMessageBox::Retry, AnswerRetry}, {QMessageBox::Cancel, AnswerCancel}};
        break;
    default:
        buttons = {{QMessageBox::Ok, AnswerOK}};
        break;
    }
    QMessageBox::StandardButtons set;
    for (const Button& b : buttons)
        set |= b.button;
    box.setStandardButtons(set);
    box.setDefaultButton(buttons.first().button);
    int chosen = 0;
    {
        // The scope covers just the time the box is open and ends before the answer is worked out.
        const ModalDialogScope open;
        chosen = box.exec();
    }
    for (const Button& b : buttons)
        if (b.button == chosen) return b.answer;
    // Closed with Escape or the close box: the box's cancel button, else its first.
    if (set & QMessageBox::Cancel) return AnswerCancel;
    // Without a Cancel button, Yes/No falls back to No, while Abort/Retry/Ignore goes on to its
    // first entry, Abort.
    if (set & QMessageBox::No) return AnswerNo;
    return buttons.first().answer;
}

#ifdef KELVO_HAS_PLATFORMUI
namespace {
// The context must be the Prompt registered below. Null texts become empty strings, and the mask
// drops everything above the icon and button bits.
int LibraryBox(const char* text, const char* caption, unsigned type, void* context) {
    auto* prompt = static_cast<Prompt*>(context);
    // The library's button and icon codes are those of the program's boxes.
    return prompt->MsgBox(QString::fromUtf8(text ? text : ""), static_cast<int>(type & 0xFFu),
                          QString::fromUtf8(caption ? caption : ""));
}
} // namespace

// The library is given the bare pointer, so the prompt must outlive its registration; pass null to
// end that before destroying it.
void RouteLibraryMessages(Prompt* prompt) {
    if (prompt)
        pui_set_message_handler(&LibraryBox, prompt);
    else
        pui_set_message_handler(nullptr, nullptr);
}
#else
// Lets callers make the same call when the library is not there.
void RouteLibraryMessages(Prompt*) {}
#endif
