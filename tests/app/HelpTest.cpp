// The handbook: every menu item and toolbar button is explained in the help of its language, every
// link and picture resolves, both languages have the same pages and anchors, and every window finds
// its page.
#include "app/ViewMenuBar.h"
#include "windows/HelpPages.h"
#include "windows/HelpWindow.h"

#include "model/Codes.h"
#include "model/ProgramTexts.h"

#include <QApplication>
#include <QDialog>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QMap>
#include <QPointer>
#include <QRegularExpression>
#include <QScreen>
#include <QSet>
#include <QShortcut>
#include <QTextBrowser>
#include <QTextDocument>
#include <QUrl>
#include <QWidget>
#include <algorithm>
#include <gtest/gtest.h>

namespace {
const QString kRoot = QStringLiteral(":/help/");

struct Language {
    const char* folder;
    int offset;
};
const Language kLanguages[] = {{"de", 0}, {"en", LanguageOffsetEnglish}};

QString Read(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) return QString();
    return QString::fromUtf8(file.readAll());
}

// Page file names of a language, relative to its folder.
QStringList Pages(const char* folder) {
    QStringList pages;
    const QString base = kRoot + QLatin1String(folder) + u'/';
    QDirIterator it(base, {QStringLiteral("*.html")}, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext())
        pages << it.next().mid(base.size());
    pages.sort();
    return pages;
}

QSet<QString> Anchors(const QString& html) {
    QSet<QString> anchors;
    static const QRegularExpression id(QStringLiteral(R"re((?:id|name)="([^"]+)")re"));
    for (auto m = id.globalMatch(html); m.hasNext();)
        anchors.insert(m.next().captured(1));
    return anchors;
}

// The whole help of a language as the reader sees it, blanks collapsed.
QString ReadableText(const char* folder) {
    QString all;
    for (const QString& page : Pages(folder)) {
        QTextDocument document;
        document.setHtml(Read(kRoot + QLatin1String(folder) + u'/' + page));
        all += document.toPlainText() + u'\n';
    }
    return all.simplified();
}

// Every text a menu item or toolbar button of the program shows, by id.
QList<int> CommandTextIds() {
    QWidget owner;
    ViewMenuBar bar(owner, nullptr);
    QList<int> ids;
    for (const QString& name : bar.Names())
        for (Entity entity : {Entity::Agent, Entity::Task, Entity::AgentTask}) {
            const int id = ViewMenuBar::TextId(name, entity);
            if (id > 0 && !ids.contains(id)) ids << id;
        }
    ids << 1825; // Exit: the main window's File menu only
    for (int id = 1851; id <= 1866; ++id)
        ids << id; // the view's toolbar tooltips
    return ids;
}
} // namespace

TEST(Help, EveryMenuItemAndButtonIsExplainedInItsLanguage) {
    const QList<int> ids = CommandTextIds();
    ASSERT_GT(ids.size(), 60);
    const TextTable& texts = ProgramTextTable();
    for (const Language& language : kLanguages) {
        const QString help = ReadableText(language.folder);
        ASSERT_FALSE(help.isEmpty()) << language.folder;
        for (int id : ids) {
            const QString text = texts.At(id + language.offset).remove(u'&').simplified();
            EXPECT_TRUE(help.contains(text))
                << language.folder << ": " << id << " \"" << text.toStdString() << "\" is not in the help";
        }
    }
}

TEST(Help, EveryLinkAndPictureResolvesAndBothLanguagesHaveTheSamePages) {
    static const QRegularExpression reference(QStringLiteral(R"re((href|src)="([^"]*)")re"));
    for (const Language& language : kLanguages) {
        const QString base = kRoot + QLatin1String(language.folder) + u'/';
        const QStringList pages = Pages(language.folder);
        ASSERT_TRUE(pages.contains("index.html")) << language.folder;
        for (const QString& page : pages) {
            const QString html = Read(base + page);
            EXPECT_FALSE(Anchors(html).isEmpty()) << page.toStdString();
            for (auto m = reference.globalMatch(html); m.hasNext();) {
                const auto match = m.next();
                const QString target = match.captured(2);
                const std::string where =
                    std::string(language.folder) + "/" + page.toStdString() + ": " + target.toStdString();
                ASSERT_FALSE(target.isEmpty()) << where;
                EXPECT_FALSE(QUrl(target).isRelative() && target.startsWith(u'/')) << where;
                EXPECT_TRUE(QUrl(target).isRelative()) << where << " (the help is read offline)";
                const QString file = target.section(u'#', 0, 0);
                const QString anchor = target.section(u'#', 1);
                const QString path = file.isEmpty()
                                         ? base + page
                                         : QDir::cleanPath(QFileInfo(base + page).path() + u'/' + file);
                ASSERT_TRUE(QFile::exists(path)) << where;
                if (match.captured(1) == u"src") {
                    const QImage picture(path);
                    EXPECT_FALSE(picture.isNull()) << where;
                    EXPECT_LT(QFile(path).size(), 150 * 1024) << where;
                    // Whole in the help window (760 pixels wide) beside its scroll bar and margins.
                    EXPECT_LE(picture.width(), 720) << where;
                } else if (!anchor.isEmpty()) {
                    EXPECT_TRUE(Anchors(Read(path)).contains(anchor)) << where;
                }
            }
        }
    }
    ASSERT_EQ(Pages("de"), Pages("en"));
    for (const QString& page : Pages("de"))
        EXPECT_EQ(Anchors(Read(kRoot + "de/" + page)), Anchors(Read(kRoot + "en/" + page)))
            << page.toStdString();
}

// Every picture of the handbook is shown by a page of its language, and each language shows the
// same pictures (each drawn in its own language).
TEST(Help, EveryPictureIsShownByAPageOfItsLanguage) {
    static const QRegularExpression source(QStringLiteral(R"re(src="([^"#]+)")re"));
    QMap<QString, QStringList> shownBy;
    for (const Language& language : kLanguages) {
        const QString base = kRoot + QLatin1String(language.folder) + u'/';
        QSet<QString> shown;
        for (const QString& page : Pages(language.folder))
            for (auto m = source.globalMatch(Read(base + page)); m.hasNext();)
                shown.insert(QDir::cleanPath(QFileInfo(page).path() + u'/' + m.next().captured(1)));
        QStringList pictures;
        QDirIterator it(base, {QStringLiteral("*.png")}, QDir::Files, QDirIterator::Subdirectories);
        while (it.hasNext())
            pictures << it.next().mid(base.size());
        pictures.sort();
        for (const QString& picture : pictures)
            EXPECT_TRUE(shown.contains(picture))
                << language.folder << "/" << picture.toStdString() << " is shown nowhere";
        EXPECT_FALSE(pictures.isEmpty()) << language.folder << ": the handbook shows no window";
        shownBy[QLatin1String(language.folder)] = pictures;
    }
    EXPECT_EQ(shownBy.value("de"), shownBy.value("en"));
}

TEST(Help, EveryWindowFindsItsPageAndTheWindowShowsIt) {
    struct Case {
        const char* name; // object or class name of a window
        const char* page;
    };
    const Case cases[] = {
        {"mdiMainForm", "main-window.html"},
        {"frmView", "graph-view.html"},
        {"StatisticsWindow", "statistics.html#window"},
        {"frmDatabaseOpen", "dialogs.html#database"},
        {"frmViewOpen", "dialogs.html#view"},
        {"frmGetFieldAndKey", "dialogs.html#fields"},
        {"frmGetFilter", "dialogs.html#filter"},
        {"frmGetViewTitle", "dialogs.html#view-title"},
        {"frmOptions", "dialogs.html#settings-editor"},
        {"SelectItemsForm", "dialogs.html#pickers"},
        {"frmSelectDocuments", "dialogs.html#documents"},
        {"frmList", "dialogs.html#list"},
        {"frmSelectOne", "dialogs.html#select-one"},
        {"frmDistanceCluster", "dialogs.html#distances"},
        {"WelcomeForm", "dialogs.html#about"},
        {"nothing known", "index.html"},
    };
    for (const Case& c : cases) {
        QWidget window;
        window.setObjectName(QLatin1String(c.name));
        auto* inside = new QWidget(&window); // a widget in the window finds the window's page
        EXPECT_EQ(HelpPageFor(inside).toStdString(), c.page) << c.name;
        const QString file = QString::fromLatin1(c.page).section(u'#', 0, 0);
        const QString anchor = QString::fromLatin1(c.page).section(u'#', 1);
        for (const Language& language : kLanguages) {
            const QString path = kRoot + QLatin1String(language.folder) + u'/' + file;
            ASSERT_TRUE(QFile::exists(path)) << path.toStdString();
            if (!anchor.isEmpty()) {
                EXPECT_TRUE(Anchors(Read(path)).contains(anchor)) << c.page;
            }
        }
    }
    EXPECT_EQ(HelpPageFor(nullptr).toStdString(), "index.html");

    HelpWindow help;
    ASSERT_TRUE(help.ShowPage(QStringLiteral("graphs.html#captions")));
    auto* browser = qobject_cast<QTextBrowser*>(help.Window());
    ASSERT_TRUE(browser);
    EXPECT_TRUE(browser->source().toString().endsWith("graphs.html#captions"));
    EXPECT_TRUE(browser->toPlainText().contains("54/54/0"));
    EXPECT_FALSE(help.Window()->windowTitle().isEmpty());
}

// The help window opens centred on the window it explains and wholly inside the screen, even where
// the screen is smaller than the window would like to be; Escape puts it away.
TEST(Help, TheWindowOpensOverItsOwnerInsideTheScreenAndEscapeClosesIt) {
    const QRect free = QGuiApplication::primaryScreen()->availableGeometry();
    struct Case {
        const char* name;
        QRect owner; ///< relative to the free screen's top left
    };
    const Case cases[] = {{"in the middle", QRect(200, 150, 500, 400)},
                          {"at the bottom right", QRect(free.width() - 300, free.height() - 200, 280, 180)},
                          {"at the top left", QRect(0, 0, 300, 200)}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QWidget owner;
        owner.setGeometry(c.owner.translated(free.topLeft()));
        owner.show();
        HelpWindow help;
        help.SetParent(&owner);
        ASSERT_TRUE(help.ShowPage(QStringLiteral("index.html")));
        QWidget* window = help.Window();
        ASSERT_TRUE(window);
        QApplication::processEvents();
        EXPECT_TRUE(free.contains(window->frameGeometry()))
            << window->frameGeometry().x() << "," << window->frameGeometry().y();
        // Centred on the owner as far as the screen's edges let it.
        const QRect frame = window->frameGeometry();
        const QPoint wish = owner.frameGeometry().center();
        const int x = std::clamp(wish.x(), free.left() + frame.width() / 2, free.right() - frame.width() / 2);
        const int y =
            std::clamp(wish.y(), free.top() + frame.height() / 2, free.bottom() - frame.height() / 2);
        // Before it is first shown the window's frame is guessed: up to that much off.
        EXPECT_NEAR(frame.center().x(), x, 20);
        EXPECT_NEAR(frame.center().y(), y, 41);
        QPointer<QWidget> alive = window;
        QShortcut* escape = window->findChild<QShortcut*>();
        ASSERT_NE(escape, nullptr);
        EXPECT_EQ(escape->key(), QKeySequence(Qt::Key_Escape));
        emit escape->activated();
        QApplication::processEvents();
        const QWidget* still = alive.data();
        EXPECT_TRUE(!still || !still->isVisible()) << "Escape closes the help";
    }
}
