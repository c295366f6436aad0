#include "app/ViewMenuBar.h"
#include "app/ZoomGeometry.h"

#include "app/ViewCommandTable.h"
#include "windows/FormBase.h"

#include "model/Codes.h"
#include "model/ProgramTexts.h"

#include <QAction>
#include <QKeySequence>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QPainter>
#include <QPainterPath>
#include <QSet>
#include <QToolBar>
#include <QWidget>
#include <algorithm>
#include <cmath>
#include <map>

namespace {
/// `text` with a mnemonic on `wish` when given and free, else on its first word start (else its
/// first letter or digit) not in `taken`, which then takes it; a "&" of the text itself stays a
/// plain "&".
QString WithMnemonic(const QString& text, QSet<QChar>& taken, QChar wish = {}) {
    qsizetype chosen = -1;
    if (!wish.isNull() && !taken.contains(wish.toLower()))
        for (qsizetype i = 0; i < text.size() && chosen < 0; ++i)
            if (text[i].toLower() == wish.toLower()) chosen = i;
    for (int pass = 0; pass < 2 && chosen < 0; ++pass)
        for (qsizetype i = 0; i < text.size(); ++i) {
            const QChar c = text[i];
            if (!c.isLetterOrNumber() || taken.contains(c.toLower())) continue;
            if (pass == 0 && i > 0 && text[i - 1].isLetterOrNumber()) continue;
            chosen = i;
            break;
        }
    QString out;
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (i == chosen) out += u'&';
        out += text[i];
        if (text[i] == u'&') out += u'&';
    }
    if (chosen >= 0) taken.insert(text[chosen].toLower());
    return out;
}

// Letters a person learns once: the same in every view whatever the entity's texts take before
// them, by caption id (German, then English).
struct FixedMnemonic {
    int text;
    char16_t german, english;
};
constexpr FixedMnemonic kFixedMnemonics[] = {{1908, u'S', u'S'}};

QChar FixedMnemonicOf(int text) {
    for (const FixedMnemonic& m : kFixedMnemonics)
        if (m.text == text) return QChar(LanguageOffset() == LanguageOffsetEnglish ? m.english : m.german);
    return {};
}
} // namespace

QString PlainMenuText(const QString& text) {
    QString out;
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text[i] == u'\t') break; // the key column
        if (text[i] == u'&') {
            if (i + 1 < text.size() && text[i + 1] == u'&') out += text[++i];
            continue;
        }
        out += text[i];
    }
    return out;
}

ViewMenuBar::ViewMenuBar(QWidget& owner, QMdiArea* area) : area_(area) {
    for (const ViewCommandRecord& item : ViewCommandRecords()) {
        if (item.home == ItemHome::MainOnly) continue;
        const QString name = QLatin1String(item.name);
        names_.append(name);
        QAction* action = nullptr;
        if (!item.parent) {
            auto* menu = new QMenu(name, &owner);
            menu->setObjectName(name);
            action = menu->menuAction();
            menus_.insert(name, menu);
            topLevel_.append(action);
        } else {
            QMenu* parent = menus_.value(QLatin1String(item.parent));
            if (item.shape == ItemShape::Submenu) {
                QMenu* menu = parent->addMenu(name);
                menu->setObjectName(name);
                menus_.insert(name, menu);
                action = menu->menuAction();
            } else if (item.shape == ItemShape::Separator) {
                action = parent->addSeparator();
            } else {
                action = parent->addAction(name);
                action->setCheckable(item.shape == ItemShape::Checkable);
            }
        }
        action->setObjectName(name);
        actions_.insert(name, action);
    }
    // The main window's keys of the commands it shares with the view work here too, since the
    // view's menus stand in for the main window's. Closing is the exception: in a view its key
    // belongs to the view's window and asks whether the view or the analysis closes.
    for (const ViewCommandRecord& item : ViewCommandRecords())
        if (item.key != QKeySequence::UnknownKey && item.key != QKeySequence::Close &&
            item.home == ItemHome::Both)
            actions_.value(QLatin1String(item.name))->setShortcuts(item.key);
    // The usual key of saving something as another file.
    actions_.value(QStringLiteral("mnuFileSaveDrawing"))
        ->setShortcut(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_S));
    // The only item checked from the start: node captions are on in a new view.
    actions_.value(QStringLiteral("mnuExtrasNodeCaption"))->setChecked(true);
    QMenu* window = menus_.value(QStringLiteral("mnuWindow"));
    QObject::connect(window, &QMenu::aboutToShow, window, [this] { fillWindowMenu(); });
}

QMenu* ViewMenuBar::Menu(const QString& name) const {
    return menus_.value(name);
}

int ViewMenuBar::TextId(const QString& name, Entity entity) {
    const ViewCommandRecord* item = FindViewCommand(name.toLatin1().constData());
    if (!item || item->home == ItemHome::MainOnly) return -1;
    return TextIdFor(*item, entity.ViewMode());
}

void ViewMenuBar::SetMenuCaptions(Entity entity) {
    // Fixed texts first, then the ones that follow the entity.
    for (int pass = 0; pass < 2; ++pass)
        for (const ViewCommandRecord& item : ViewCommandRecords()) {
            if (item.home == ItemHome::MainOnly || item.text == 0 || (item.taskText != 0) != (pass == 1))
                continue;
            QAction* action = actions_.value(QLatin1String(item.name));
            const QString text = FormBase::GetResString(TextIdFor(item, entity.ViewMode()));
            action->setText(text);
            if (QMenu* menu = menus_.value(QLatin1String(item.name))) menu->setTitle(text);
        }
    // Mnemonics, in menu order within each menu (the bar is one menu too), each letter once.
    // The fixed ones first, so that no item before them takes their letter.
    QHash<QString, QSet<QChar>> taken; // by the parent's name; "" for the bar
    for (int pass = 0; pass < 2; ++pass)
        for (const ViewCommandRecord& item : ViewCommandRecords()) {
            if (item.home == ItemHome::MainOnly || item.text == 0) continue;
            const QChar wish = FixedMnemonicOf(item.text);
            if (wish.isNull() != (pass == 1)) continue;
            QAction* action = actions_.value(QLatin1String(item.name));
            const QString text = WithMnemonic(
                action->text(), taken[item.parent ? QLatin1String(item.parent) : QString()], wish);
            action->setText(text);
            if (QMenu* menu = menus_.value(QLatin1String(item.name))) menu->setTitle(text);
        }
    // The zoom's keys belong to the drawing (they work without the menu bar); the menu shows them.
    for (int kind = 0; kind < ZoomInput::KeyCount; ++kind)
        if (QAction* action = actions_.value(QLatin1String(ZoomInput::MenuItem(kind))))
            action->setText(action->text() + u'\t' + ZoomInput::Key(kind).toString(QKeySequence::NativeText));
}

void ViewMenuBar::fillWindowMenu() {
    QMenu* window = menus_.value(QStringLiteral("mnuWindow"));
    for (QAction* entry : std::as_const(windowEntries_)) {
        window->removeAction(entry);
        delete entry;
    }
    windowEntries_.clear();
    QMdiArea* area = area_.data();
    if (!area) return;
    const QList<QMdiSubWindow*> children = area->subWindowList();
    int shown = 0;
    for (QMdiSubWindow* child : children) {
        if (!child->isVisible() && !child->isMinimized()) continue;
        if (shown == 0) windowEntries_.append(window->addSeparator());
        ++shown;
        QString title = child->windowTitle();
        title.replace(u'&', QStringLiteral("&&"));
        QAction* entry = window->addAction(QStringLiteral("&%1 %2").arg(shown).arg(title));
        entry->setCheckable(true);
        entry->setChecked(child == area->activeSubWindow());
        QPointer<QMdiSubWindow> target = child;
        QPointer<QMdiArea> in = area;
        QObject::connect(entry, &QAction::triggered, window, [target, in] {
            if (target && in) in->setActiveSubWindow(target);
        });
        windowEntries_.append(entry);
    }
}

void BuildViewToolbar(QToolBar& toolbar) {
    toolbar.setObjectName(QStringLiteral("myToolbar"));
    toolbar.setMovable(false);
    toolbar.setFloatable(false);
    toolbar.setIconSize(QSize(24, 24));
    std::map<int, const ViewButton*> buttons; // by number: the toolbar's order
    for (const ViewCommandRecord& record : ViewCommandRecords())
        for (const ViewButton& button : record.buttons)
            if (button.number > 0) buttons[button.number] = &button;
    for (const auto& [n, button] : buttons) {
        const QString key = QStringLiteral("k%1").arg(n);
        QAction* action = toolbar.addAction(QIcon(ToolbarIcon(n)), key);
        action->setObjectName(key);
        action->setProperty("tag", QString::number(n));
        action->setCheckable(button->twoState);
        // Groups: arrangement and distance, lists and marking, captions, animation.
        if (n == 3 || n == 9 || n == 11) toolbar.addSeparator();
    }
}

QAction* ToolbarButton(const QToolBar& toolbar, const QString& key) {
    for (QAction* action : toolbar.actions())
        if (action->objectName() == key) return action;
    return nullptr;
}

QPixmap ToolbarIcon(int n) {
    constexpr int kSize = 24;
    QPixmap pixmap(kSize, kSize);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    const QColor ink(40, 40, 40);
    const QColor blue(30, 90, 200);
    p.setPen(QPen(ink, 1.6));
    auto dot = [&](double x, double y) {
        p.setBrush(blue);
        p.drawEllipse(QPointF(x, y), 2.6, 2.6);
    };
    auto triangle = [&](double x, double y, bool right) {
        QPainterPath path;
        path.moveTo(x, y - 5);
        path.lineTo(right ? x + 7 : x - 7, y);
        path.lineTo(x, y + 5);
        path.closeSubpath();
        p.fillPath(path, ink);
    };
    switch (n) {
    case 1: // matrix
        for (int r = 0; r < 3; ++r)
            for (int c = 0; c < 3; ++c)
                dot(5 + 7 * c, 5 + 7 * r);
        break;
    case 2: // circle
        for (int i = 0; i < 8; ++i) {
            const double a = i * 3.14159265 / 4;
            dot(12 + 8 * std::cos(a), 12 + 8 * std::sin(a));
        }
        break;
    case 3: // distance
        p.drawLine(QPointF(3, 12), QPointF(21, 12));
        triangle(3, 12, false);
        triangle(21, 12, true);
        break;
    case 4: // documents
    case 6:
        p.setBrush(Qt::white);
        p.drawRect(QRectF(5, 3, 13, 17));
        for (int i = 0; i < 3; ++i)
            p.drawLine(QPointF(8, 8 + 4 * i), QPointF(15, 8 + 4 * i));
        if (n == 6) {
            p.setPen(QPen(QColor(240, 200, 0, 200), 5));
            p.drawLine(QPointF(4, 20), QPointF(20, 4));
        }
        break;
    case 5: // list
        for (int i = 0; i < 4; ++i) {
            dot(5, 5 + 5 * i);
            p.drawLine(QPointF(10, 5 + 5 * i), QPointF(21, 5 + 5 * i));
        }
        break;
    case 7: // hide
        p.setBrush(Qt::NoBrush);
        p.drawEllipse(QRectF(3, 7, 18, 10));
        dot(12, 12);
        p.drawLine(QPointF(4, 20), QPointF(20, 4));
        break;
    case 8: // information
        p.setBrush(blue);
        p.drawEllipse(QRectF(3, 3, 18, 18));
        p.setPen(QPen(Qt::white, 2.4));
        p.drawLine(QPointF(12, 10), QPointF(12, 17));
        p.drawPoint(QPointF(12, 7));
        break;
    case 9: // agent
        p.setBrush(blue);
        p.drawEllipse(QRectF(8, 3, 8, 8));
        p.drawPie(QRectF(4, 12, 16, 16), 0, 180 * 16);
        break;
    case 10: // node caption
        dot(12, 7);
        p.drawLine(QPointF(5, 16), QPointF(19, 16));
        p.drawLine(QPointF(7, 20), QPointF(17, 20));
        break;
    case 11: // edge caption
        p.drawLine(QPointF(3, 18), QPointF(18, 6));
        triangle(19, 6, true);
        p.drawLine(QPointF(12, 20), QPointF(21, 20));
        break;
    case 12: // slower
        triangle(12, 12, false);
        triangle(20, 12, false);
        break;
    case 13: // start
    {
        QPainterPath path;
        path.moveTo(7, 4);
        path.lineTo(19, 12);
        path.lineTo(7, 20);
        path.closeSubpath();
        p.fillPath(path, QColor(20, 140, 40));
    } break;
    case 14: // faster
        triangle(4, 12, true);
        triangle(12, 12, true);
        break;
    case 15: // stop
        p.fillRect(QRectF(6, 6, 12, 12), QColor(190, 30, 30));
        break;
    case 16: // pause
        p.fillRect(QRectF(6, 5, 4, 14), ink);
        p.fillRect(QRectF(14, 5, 4, 14), ink);
        break;
    default:
        break;
    }
    return pixmap;
}

void ArrangeSubWindows(QMdiArea& area, Arrangement how) {
    QList<QMdiSubWindow*> open;
    QList<QMdiSubWindow*> minimised;
    for (QMdiSubWindow* child : area.subWindowList()) {
        if (child->isMinimized())
            minimised.append(child);
        else if (child->isVisible())
            open.append(child);
    }
    const QRect room = area.viewport()->rect();
    switch (how) {
    case Arrangement::Cascade:
        area.cascadeSubWindows();
        return;
    case Arrangement::TileHorizontal:
    case Arrangement::TileVertical: {
        if (open.isEmpty()) return;
        const auto count = static_cast<int>(open.size());
        for (int i = 0; i < count; ++i) {
            QMdiSubWindow* child = open[i];
            if (child->isMaximized()) child->showNormal();
            if (how == Arrangement::TileHorizontal) {
                const int top = room.height() * i / count;
                child->setGeometry(0, top, room.width(), room.height() * (i + 1) / count - top);
            } else {
                const int left = room.width() * i / count;
                child->setGeometry(left, 0, room.width() * (i + 1) / count - left, room.height());
            }
        }
        return;
    }
    case Arrangement::ArrangeIcons: {
        int left = 0;
        int bottom = room.height();
        for (QMdiSubWindow* child : minimised) {
            const QSize size = child->size();
            if (left > 0 && left + size.width() > room.width()) {
                left = 0;
                bottom -= size.height();
            }
            child->move(left, std::max(0, bottom - size.height()));
            left += size.width();
        }
        return;
    }
    }
}
