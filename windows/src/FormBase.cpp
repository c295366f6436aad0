/*
 * Gives a window's controls their texts by number: a base plus the control's position in a
 * comma-separated name list. The window is held through a QPointer, so once it is destroyed the
 * methods that use it change nothing. Toolbar tips and icons count from 1 instead, so there the
 * base itself belongs to number 1.
 */
#include "windows/FormBase.h"

#include "model/ProgramTexts.h"
#include "windows/Prompt.h"

#include <QAbstractButton>
#include <QAction>
#include <QGroupBox>
#include <QLabel>
#include <QToolBar>
#include <stdexcept>

void FormBase::InitForm(int id) {
    if (form_) form_->setWindowTitle(ResString(id));
}

std::optional<QHash<QString, int>> FormBase::ParseControlList(const QString& controls) {
    QHash<QString, int> positions;
    const QStringList names = controls.split(QLatin1Char(','));
    for (int k = 0; k < names.size(); ++k) {
        const QString name = names[k].trimmed().toLower();
        // The position still counts: "a,,b" puts a at 0 and b at 2.
        if (name.isEmpty()) continue;
        // Names are compared in lower case, so "Ok, ok" is a duplicate too.
        if (positions.contains(name)) return std::nullopt;
        positions.insert(name, k);
    }
    return positions;
}

namespace {
// The name a control list must use: object name "cmd" with index 2 gives "cmd(2)".
QString ControlKey(const QObject& control) {
    const QVariant index = control.property("index");
    return index.isValid()
               ? control.objectName() + QLatin1Char('(') + QString::number(index.toInt()) + QLatin1Char(')')
               : control.objectName();
}

// Sets the caption of the kinds of control that have one; false for any other kind.
bool SetCaption(QObject& control, const QString& text) {
    if (auto* label = qobject_cast<QLabel*>(&control)) {
        label->setText(text);
    } else if (auto* button = qobject_cast<QAbstractButton*>(&control)) {
        button->setText(text);
    } else if (auto* group = qobject_cast<QGroupBox*>(&control)) {
        group->setTitle(text);
    } else if (auto* action = qobject_cast<QAction*>(&control)) {
        action->setText(text);
    } else {
        return false;
    }
    return true;
}
} // namespace

void FormBase::InitControls(int base, const QString& controls, Prompt& prompt) {
    const auto positions = ParseControlList(controls);
    if (!positions) throw std::invalid_argument("a control is named twice in: " + controls.toStdString());
    if (!form_) return;
    const QList<QObject*> all = form_->findChildren<QObject*>();
    // Goes through the window's descendants, not the list: a listed name without a control is
    // passed over, and controls sharing a key get the same text.
    for (QObject* control : all) {
        const auto it = positions->constFind(ControlKey(*control).toLower());
        if (it == positions->constEnd()) continue;
        // Left by success, by Ignore or by Abort's exception; Retry looks the text up again.
        for (;;) {
            QString why;
            try {
                if (SetCaption(*control, ResString(base + *it))) break;
                why = QStringLiteral("%1 takes no caption").arg(control->objectName());
            } catch (const TextMissing& e) {
                why = QString::fromUtf8(e.what());
            }
            const int answer = prompt.MsgBox(why, BoxAbortRetryIgnore + BoxExclamation);
            if (answer == AnswerAbort) throw FormLoadAborted();
            if (answer == AnswerRetry) continue;
            SetCaption(*control, QString());
            break;
        }
    }
}

int FormBase::LeadingNumber(const QString& tag) {
    qsizetype digits = 0;
    // isDigit also accepts digits of other scripts; the limit of 128 leaves 0 to 9.
    while (digits < tag.size() && tag[digits].isDigit() && tag[digits].unicode() < 128)
        ++digits;
    bool ok = false;
    const int n = tag.left(digits).toInt(&ok);
    // The conversion fails for no digits and for a number too large for int; both give 0.
    return ok ? n : 0;
}

void FormBase::InitToolHelp(int base, QToolBar& toolbar) {
    for (QAction* action : toolbar.actions()) {
        const int n = LeadingNumber(action->property("tag").toString());
        // With base 100, a tag starting with 3 takes text 102.
        if (n > 0) action->setToolTip(ResString(base + n - 1));
    }
}

void FormBase::InitIconList(int base, int count, PictureList& list) {
    for (int i = 1; i <= count; ++i) {
        QPixmap icon = ResIcon(base + i - 1);
        // Images added before the missing one stay in the list.
        if (icon.isNull()) throw std::out_of_range("no program icon with id " + std::to_string(base + i - 1));
        list.Add(icon);
    }
}

QPixmap FormBase::GetResIcon(int id) {
    QPixmap icon = ResIcon(id);
    if (icon.isNull()) throw std::out_of_range("no program icon with id " + std::to_string(id));
    return icon;
}

QString FormBase::GetResString(int id) {
    return ResString(id);
}

QPoint FormBase::CenteredIn(const QRect& parent, const QSize& size) {
    // Halves are whole numbers: left 100, width 800 and a window 301 wide give 100 + 400 - 150 =
    // 350.
    return {parent.left() + parent.width() / 2 - size.width() / 2,
            parent.top() + parent.height() / 2 - size.height() / 2};
}

void FormBase::CenterFormIn(const QWidget& parent) {
    if (!form_) return;
    // Both sizes include the window frame, so title bars count in the centring.
    form_->move(CenteredIn(parent.frameGeometry(), form_->frameGeometry().size()));
}
