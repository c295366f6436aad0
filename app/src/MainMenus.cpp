/*
 * Builds the main window's menu bar from the command records and keeps its actions by item name.
 * The constructor creates menus and items that still carry their names as text; SetCaptions then
 * puts in the program texts and lets MarkMnemonics choose the underlined letters. CommandsOf turns
 * records into callables under their names, and Bind connects each of these to the action it finds
 * under the same name, so it needs the actions already built.
 */
#include "app/MainMenus.h"

#include "app/MenuAppearance.h"
#include "app/ViewCommandTable.h"
#include "app/ViewHost.h"
#include "windows/CommandBoundary.h"
#include "windows/FormBase.h"

#include "model/Codes.h"
#include "model/ProgramTexts.h"

#include <QMenu>
#include <QMenuBar>

namespace {
// The mnemonics people expect, by caption id (German, then English); the others are chosen freely.
struct Mnemonic {
    int text;
    char16_t german, english;
};
const Mnemonic kMnemonics[] = {{1801, u'D', u'F'}, {1806, u'A', u'V'}, {1822, u'H', u'H'}, {1804, u'Ö', u'O'},
                               {1805, u'S', u'C'}, {1812, u'L', u'W'}, {1811, u'p', u'S'}, {1814, u'm', u't'},
                               {1813, u'E', u'e'}, {1810, u'n', u'n'}, {1825, u'B', u'x'}, {1824, u'O', u'O'},
                               {1823, u'Ü', u'A'}};
} // namespace

MainMenus::MainMenus(QMenuBar& bar) {
    // The menus and items the main window shows of the command records, their captions still the
    // item names.
    QHash<QString, QMenu*> menus;
    for (const ViewCommandRecord& record : ViewCommandRecords()) {
        if (record.home == ItemHome::ViewOnly) continue;
        const QString name = QString::fromLatin1(record.mainName ? record.mainName : record.name);
        if (!record.parent) {
            QMenu* menu = bar.addMenu(name);
            menu->setObjectName(name);
            menu->menuAction()->setObjectName(name);
            actions_.insert(name, menu->menuAction());
            menus.insert(name, menu);
            if (record.hiddenInMain) {
                menu->menuAction()->setVisible(false);
                menu->menuAction()->setEnabled(false);
            }
            continue;
        }
        // Menus are found by the name they were stored under, so a child's parent must equal the
        // mainName where its menu has one. The menu's record must also come earlier in the list,
        // or value() gives null here.
        QMenu* menu = menus.value(QString::fromLatin1(record.parent));
        if (record.shape == ItemShape::Separator) {
            menu->addSeparator()->setObjectName(name);
            continue;
        }
        QAction* action = menu->addAction(name);
        action->setObjectName(name);
        actions_.insert(name, action);
        if (record.key != QKeySequence::UnknownKey) action->setShortcuts(record.key);
        // setShortcut replaces the whole shortcut list, so a record with both kinds of key ends up
        // with ownKey alone.
        if (record.ownKey.key() != Qt::Key_unknown) action->setShortcut(record.ownKey);
    }
    titles_ = bar.actions();
}

// The callables keep a reference to host and the address of each record, so both must outlive
// them; openView is copied into each.
MainMenus::Commands MainMenus::CommandsOf(ViewHost& host,
                                          const std::function<void(const ViewCommandRecord&)>& openView) {
    Commands commands;
    for (const ViewCommandRecord& record : ViewCommandRecords()) {
        if (!RunsInMainWindow(record)) continue;
        std::function<void()> command;
        // A record with a graph kind opens a view. One without it calls the ViewHost member it
        // points to, so its host pointer must be set.
        if (record.graphKind != 0)
            command = [openView, &record] { openView(record); };
        else
            command = [&host, &record] { (host.*record.host)(); };
        commands.insert(QString::fromLatin1(record.name), std::move(command));
    }
    return commands;
}

void MainMenus::Bind(Prompt* prompt, const Commands& commands) {
    for (auto it = commands.begin(); it != commands.end(); ++it) {
        QAction* action = Action(it.key());
        // Names without an action are skipped, and so are menu titles, which only open their menu.
        if (!action || action->menu()) continue;
        // Name and command are copied because the lambda runs long after the caller's map may be
        // gone. Binding the same commands twice would run them twice for one click.
        const QString name = it.key();
        const std::function<void()> command = it.value();
        QObject::connect(action, &QAction::triggered, action, [prompt, command, name] {
            // Keys reach the menus inside another command's dialog; that command owns the analysis.
            if (ModalDialogOpen()) return;
            RunCommand(prompt, command, FailureBox::Show, name);
        });
    }
}

void MainMenus::SetCaptions() {
    QHash<QAction*, int> ids;
    for (const ViewCommandRecord& c : ViewCommandRecords())
        if (c.home != ItemHome::ViewOnly && c.text != 0)
            if (QAction* a = Action(QString::fromLatin1(c.name))) {
                a->setText(FormBase::GetResString(c.text));
                ids.insert(a, c.text);
            }
    // Mnemonics per menu, the menu bar's titles being one menu of their own.
    const bool english = LanguageOffset() == LanguageOffsetEnglish;
    auto mark = [&](const QList<QAction*>& actions) {
        QList<QAction*> items;
        QStringList captions;
        QList<QChar> preferred;
        for (QAction* a : actions) {
            // Skipped entries use up no letter. The three lists grow together, so index i means
            // the same action in all of them.
            if (a->isSeparator() || !a->isVisible()) continue;
            items.append(a);
            captions.append(a->text());
            QChar wish;
            // Text 1801 wishes for F in English and D otherwise. An action without a text id looks
            // up 0, matches no entry and keeps a null wish, which leaves the choice to
            // MarkMnemonics.
            for (const Mnemonic& m : kMnemonics)
                if (m.text == ids.value(a)) wish = QChar(english ? m.english : m.german);
            preferred.append(wish);
        }
        const QStringList marked = MarkMnemonics(captions, preferred);
        for (qsizetype i = 0; i < items.size(); ++i)
            items[i]->setText(marked[i]);
    };
    mark(titles_);
    // Menus are one level deep, since records without a parent go onto the bar, so the titles and
    // their direct items are all there is to mark.
    for (QAction* title : titles_)
        if (title->menu()) mark(title->menu()->actions());
}

// Gives the caption without its mnemonic mark, or an empty string for an unknown name.
QString MainMenus::Caption(const QString& name) const {
    const QAction* a = Action(name);
    return a ? PlainCaption(a->text()) : QString();
}
