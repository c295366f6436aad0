/*
 * Builds a view's menus and toolbar from one table of command records, and arranges the windows of
 * the MDI area. The ViewMenuBar constructor creates the actions with their record names as
 * provisional texts. SetMenuCaptions then puts in the real captions, mnemonics and zoom keys for
 * an entity. The Window menu is refilled each time it opens. Toolbar buttons come from the same
 * records and are found again by a key made from their number.
 */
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
#include <QSet>
#include <QToolBar>
#include <QWidget>
#include <algorithm>
#include <map>

namespace {
/// `text` with a mnemonic on `wish` when given and free, else on its first word start (else its
/// first letter or digit) not in `taken`, which then takes it; a "&" of the text itself stays a
/// plain "&".
QString WithMnemonic(const QString& text, QSet<QChar>& taken, QChar wish = {}) {
    // Stays -1 when no letter is free, and the text then gets no mnemonic. With "s" taken, "Save
    // as" becomes "Save &as" in the first pass, as its "a" starts a word. "Save" alone finds
    // nothing there, and the second pass makes it "S&ave".
    qsizetype chosen = -1;
    // A wish may land in the middle of a word. If it is taken or does not occur in the text, the
    // passes below choose as usual.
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
        // Doubling is right only for text without mnemonic marks, since an existing mark would
        // turn into a visible "&". "A & B" comes out as "&A && B".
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

// A null QChar means that the caption has no fixed letter; SetMenuCaptions sorts its two mnemonic
// passes by that.
QChar FixedMnemonicOf(int text) {
    for (const FixedMnemonic& m : kFixedMnemonics)
        if (m.text == text) return QChar(LanguageOffset() == LanguageOffsetEnglish ? m.english : m.german);
    return {};
}
} // namespace

// Turns a menu caption back into what a person reads: "S&ave && exit" followed by a tab and its
// key gives "Save & exit". A single "&" is dropped, a double one gives one.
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
            // A submenu's record must stand before those of its items, because the parent is
            // looked up among the menus made so far and used at once.
            QMenu* parent = menus_.value(QLatin1String(item.parent));
            if (item.shape == ItemShape::Submenu) {
                QMenu* menu = parent->addMenu(name);
                menu->setObjectName(name);
                menus_.insert(name, menu);
                action = menu->menuAction();
            } else if (item.shape == ItemShape::Separator) {
                // Separators get a name and an entry in actions_ like other items, so they can be
                // looked up by name too.
                action = parent->addSeparator();
            } else {
                action = parent->addAction(name);
                action->setCheckable(item.shape == ItemShape::Checkable);
            }
        }
        action->setObjectName(name);
        actions_.insert(name, action);
    }
    // The keys of the records, the main window's among them, since the view's menus stand in for
    // the main window's. Closing is the exception: in a view its key belongs to the view's window
    // and asks whether the view or the analysis closes.
    for (const ViewCommandRecord& item : ViewCommandRecords()) {
        if (item.home == ItemHome::MainOnly) continue;
        QAction* action = actions_.value(QLatin1String(item.name));
        if (item.key != QKeySequence::UnknownKey && item.key != QKeySequence::Close)
            action->setShortcuts(item.key);
        // setShortcut replaces the whole list, so a record with both kinds of key ends up with its
        // own key only.
        if (item.ownKey.key() != Qt::Key_unknown) action->setShortcut(item.ownKey);
    }
    // The only item checked from the start: node captions are on in a new view.
    actions_.value(QStringLiteral("mnuExtrasNodeCaption"))->setChecked(true);
    QMenu* window = menus_.value(QStringLiteral("mnuWindow"));
    QObject::connect(window, &QMenu::aboutToShow, window, [this] { fillWindowMenu(); });
}

QMenu* ViewMenuBar::Menu(const QString& name) const {
    return menus_.value(name);
}

// Gives -1 for a name without a record and for an item that only the main window has.
int ViewMenuBar::TextId(const QString& name, Entity entity) {
    const ViewCommandRecord* item = FindViewCommand(name.toLatin1().constData());
    if (!item || item->home == ItemHome::MainOnly) return -1;
    return TextIdFor(*item, entity);
}

// Each run starts from the resource texts, so it can be repeated for another entity without marks
// piling up. The order matters: mnemonics need the final captions, and the zoom keys come last, so
// that no letter of a key's name is picked as a mnemonic.
void ViewMenuBar::SetMenuCaptions(Entity entity) {
    // Fixed texts first, then the ones that follow the entity.
    for (int pass = 0; pass < 2; ++pass)
        for (const ViewCommandRecord& item : ViewCommandRecords()) {
            // The first pass takes items without a taskText, the second those with one. Items
            // whose text is 0 keep what they have.
            if (item.home == ItemHome::MainOnly || item.text == 0 || (item.taskText != 0) != (pass == 1))
                continue;
            QAction* action = actions_.value(QLatin1String(item.name));
            const QString text = FormBase::GetResString(TextIdFor(item, entity));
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
            // Pass 0 lets through only items with a fixed letter, pass 1 only the rest.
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
    // Only the entries added by the last filling go, their separator included; the menu's fixed
    // items stay.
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
        // Hidden windows are left out, among them a closed view still waiting for its deletion.
        // Minimised ones are listed.
        if (!child->isVisible() && !child->isMinimized()) continue;
        // Added with the first listed window, so that an empty list leaves no stray line at the
        // end.
        if (shown == 0) windowEntries_.append(window->addSeparator());
        ++shown;
        QString title = child->windowTitle();
        title.replace(u'&', QStringLiteral("&&"));
        // The number carries the mnemonic: "A & B" in third place reads "&3 A && B". The title is
        // put in last, so a "%1" inside it is not replaced.
        QAction* entry = window->addAction(QStringLiteral("&%1 %2").arg(shown).arg(title));
        entry->setCheckable(true);
        entry->setChecked(child == area->activeSubWindow());
        // Either object may be gone by the time the entry is chosen, so weak pointers are held and
        // tested.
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
    // Numbers of 0 or less mark no button. If two records used the same number, the later one
    // would win.
    std::map<int, const ViewButton*> buttons; // by number: the toolbar's order
    for (const ViewCommandRecord& record : ViewCommandRecords())
        for (const ViewButton& button : record.buttons)
            if (button.number > 0) buttons[button.number] = &button;
    for (const auto& [n, button] : buttons) {
        if (button->separatorBefore) toolbar.addSeparator();
        // ToolbarButton searches by this object name, so button 10 is found as "k10".
        const QString key = QStringLiteral("k%1").arg(n);
        QAction* action = toolbar.addAction(QIcon(ToolbarIcon(n)), key);
        action->setObjectName(key);
        action->setProperty("tag", QString::number(n));
        action->setCheckable(button->twoState);
    }
}

QAction* ToolbarButton(const QToolBar& toolbar, const QString& key) {
    // The first match counts; with no match the result is null, which callers have to expect.
    for (QAction* action : toolbar.actions())
        if (action->objectName() == key) return action;
    return nullptr;
}

QPixmap ToolbarIcon(int n) {
    QPixmap pixmap(24, 24);
    pixmap.fill(Qt::transparent);
    for (const ViewCommandRecord& record : ViewCommandRecords())
        for (const ViewButton& button : record.buttons)
            if (button.number == n && button.icon) {
                // The painter lives only inside this block, so it has finished before the pixmap
                // is returned. A number without an icon gives a fully transparent picture.
                QPainter p(&pixmap);
                p.setRenderHint(QPainter::Antialiasing);
                p.setPen(QPen(QColor(40, 40, 40), 1.6));
                button.icon(p);
            }
    return pixmap;
}

void ArrangeSubWindows(QMdiArea& area, Arrangement how) {
    QList<QMdiSubWindow*> open;
    QList<QMdiSubWindow*> minimised;
    for (QMdiSubWindow* child : area.subWindowList()) {
        // Asked first, so a minimised window never gets a tile. Hidden windows end up in neither
        // list.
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
            // A maximised window goes back to normal before it is given its tile.
            if (child->isMaximized()) child->showNormal();
            if (how == Arrangement::TileHorizontal) {
                // Each edge is multiplied out before dividing, so rounding leaves neither gap nor
                // overlap. Three windows in a height of 100 start at 0, 33 and 66 and are 33, 33
                // and 34 high.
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
            // Rows fill from the bottom upwards. In a room of 500 by 400, icons of 200 by 30 stand
            // at 0 and 200 with their top at 370; the third would reach 600, so it starts a row at
            // 340. The test for left > 0 keeps an icon wider than the room from leaving an empty
            // row.
            if (left > 0 && left + size.width() > room.width()) {
                left = 0;
                bottom -= size.height();
            }
            // When the rows run out of height, the rest stay at the top edge instead of moving out
            // of sight.
            child->move(left, std::max(0, bottom - size.height()));
            left += size.width();
        }
        return;
    }
    }
}
