#include "app/MainMenus.h"

#include "app/MenuAppearance.h"
#include "app/ViewCommandTable.h"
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
    auto item = [this](QMenu* menu, const char* name) {
        QAction* action = menu->addAction(QString::fromLatin1(name));
        action->setObjectName(QString::fromLatin1(name));
        actions_.insert(action->objectName(), action);
    };
    auto menu = [this, &bar](const char* name, const QString& caption) {
        QMenu* m = bar.addMenu(caption);
        m->setObjectName(QString::fromLatin1(name));
        m->menuAction()->setObjectName(QString::fromLatin1(name));
        actions_.insert(m->objectName(), m->menuAction());
        return m;
    };
    auto separator = [](QMenu* m, const char* name) {
        m->addSeparator()->setObjectName(QString::fromLatin1(name));
    };

    QMenu* file = menu("mnuFile", QStringLiteral("mnuFile"));
    item(file, "mnuFileDatabaseOpen");
    item(file, "mnuFileDatabaseClose");
    separator(file, "mnu2");
    item(file, "mnuFileLoad");
    item(file, "mnuFileSave");
    separator(file, "mnu3");
    item(file, "mnuFileOpenWithSettings");
    item(file, "mnuFileSaveSettings");
    separator(file, "mnu1");
    item(file, "mnuExtrasOptions");
    separator(file, "mnu4");
    item(file, "mnuExit");

    QMenu* view = menu("mnuView", QStringLiteral("mnuView"));
    item(view, "mnuViewWorkstepAgent");
    item(view, "mnuViewWorkstepTask");
    item(view, "mnuViewWorkstepAgentTask");
    separator(view, "mnuView1");
    item(view, "mnuViewSingleAgent");
    item(view, "mnuViewSingleTask");
    item(view, "mnuViewSingleAgentTask");
    separator(view, "mnuView2");
    item(view, "mnuViewOneAgent");
    item(view, "mnuViewOneTask");
    item(view, "mnuViewOneAgentTask");

    // Two entries that stay hidden and disabled for good.
    for (QMenu* hidden :
         {menu("mnuExtras", QStringLiteral("mnuExtras")), menu("mnuDebug", QStringLiteral("Debug"))}) {
        hidden->menuAction()->setVisible(false);
        hidden->menuAction()->setEnabled(false);
    }

    QMenu* help = menu("mnuHelp", QStringLiteral("mnuHelp"));
    item(help, "mnuOnlineHelp");
    item(help, "mnuAbout");

    // The keys stand in the command records, which the views' menus share.
    for (const ViewCommandRecord& c : ViewCommandRecords())
        if (c.key != QKeySequence::UnknownKey && c.home != ItemHome::ViewOnly)
            if (QAction* a = Action(QString::fromLatin1(c.name))) a->setShortcuts(c.key);
    Action(QStringLiteral("mnuExit"))->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Q));
    titles_ = bar.actions();
}

void MainMenus::Bind(Prompt* prompt, const Commands& commands) {
    for (auto it = commands.begin(); it != commands.end(); ++it) {
        QAction* action = Action(it.key());
        if (!action || action->menu()) continue;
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
            if (a->isSeparator() || !a->isVisible()) continue;
            items.append(a);
            captions.append(a->text());
            QChar wish;
            for (const Mnemonic& m : kMnemonics)
                if (m.text == ids.value(a)) wish = QChar(english ? m.english : m.german);
            preferred.append(wish);
        }
        const QStringList marked = MarkMnemonics(captions, preferred);
        for (qsizetype i = 0; i < items.size(); ++i)
            items[i]->setText(marked[i]);
    };
    mark(titles_);
    for (QAction* title : titles_)
        if (title->menu()) mark(title->menu()->actions());
}

QString MainMenus::Caption(const QString& name) const {
    const QAction* a = Action(name);
    return a ? PlainCaption(a->text()) : QString();
}
