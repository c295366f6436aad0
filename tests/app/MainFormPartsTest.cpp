// The main window's parts on their own: its menus, its frame, the dropped files and the icon lists.
#include "Doubles.h"

#include "app/FileDrop.h"
#include "app/MainFrame.h"
#include "app/MainMenus.h"
#include "app/NodeIconLists.h"
#include "app/ViewMenuBar.h"

#include <QAction>
#include <QApplication>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QMainWindow>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>
#include <QMimeData>
#include <QUrl>
#include <gtest/gtest.h>
#include <stdexcept>

namespace {
// Every item of the window's menus that runs a command, as its menus hold them.
QStringList ItemNames(const MainMenus& menus) {
    // Titles come in bar order and each title's items in menu order, with separators left out. The
    // test below triggers the items in this same order, so the recorded runs can be compared with
    // the list as it stands.
    QStringList names;
    for (const QAction* title : menus.Titles())
        for (const QAction* a : title->menu()->actions())
            if (!a->isSeparator()) names.append(a->objectName());
    return names;
}
} // namespace

TEST(MainMenus, EachItemRunsItsOwnCommandAndAFailureIsShownNotThrown) {
    QMenuBar bar;
    MainMenus menus(bar);
    const QStringList items = ItemNames(menus);
    ASSERT_EQ(items.size(), 19);
    ScriptedPrompt prompt;
    QStringList ran;
    MainMenus::Commands commands;
    // The name is captured by value because the loop variable is gone by the time an item is
    // triggered; the list is captured by reference so that all commands write to the same one.
    for (const QString& name : items)
        commands.insert(name, [&ran, name] {
            ran.append(name);
            // The throw comes after the name is recorded, so the save item still counts as run.
            // Its text must end up as the prompt's one box, and the items after it must still run.
            if (name == u"mnuFileSave") throw std::runtime_error("disk full");
        });
    menus.Bind(&prompt, commands);

    for (const QString& name : items)
        menus.Action(name)->trigger();
    EXPECT_EQ(ran, items) << "every item once, none twice, none another's";
    EXPECT_EQ(prompt.Texts, QStringList{"disk full"});

    // An item without a command does nothing; the titles run nothing either.
    QMenuBar otherBar;
    MainMenus partly(otherBar);
    ran.clear();
    // A command is bound to the title mnuHelp on purpose: triggering the title must not run it.
    // mnuOnlineHelp gets none, so of the three triggers below only mnuAbout leaves a trace.
    partly.Bind(&prompt, {{QStringLiteral("mnuAbout"), [&ran] { ran.append("about"); }},
                          {QStringLiteral("mnuHelp"), [&ran] { ran.append("help title"); }}});
    partly.Action(QStringLiteral("mnuOnlineHelp"))->trigger();
    partly.Action(QStringLiteral("mnuHelp"))->trigger();
    partly.Action(QStringLiteral("mnuAbout"))->trigger();
    EXPECT_EQ(ran, QStringList{"about"});
}

namespace {
// A view that brings its own menu bar, as the graph views do.
class ViewWithMenus : public QWidget, public MenuBarOwner {
  public:
    ViewWithMenus() { menu_.setObjectName(QStringLiteral("viewMenu")); }
    QList<QAction*> MenuBarActions() const override { return {menu_.menuAction()}; }

  private:
    QMenu menu_;
};

struct FrameRig {
    // The window is declared before the frame because the frame is built on a reference to it and
    // has to be destroyed first.
    QMainWindow window;
    MainFrame frame{window};
    int activations = 0;

    FrameRig() {
        frame.FollowViews([this] { ++activations; });
        window.resize(900, 700);
        window.show();
    }
    // The area takes ownership of the view through its new child window. Events are processed
    // before returning, so a test sees the placement after the show and activation events have
    // been delivered.
    QMdiSubWindow* Open(QWidget* view = new QWidget) {
        QMdiSubWindow* sub = frame.Area()->addSubWindow(view);
        sub->show();
        QApplication::processEvents();
        return sub;
    }
    QList<QAction*> Bar() const { return window.menuBar()->actions(); }
};
} // namespace

TEST(MainFrame, ALoneViewFillsTheFrameFramePlacedViewsAreTiledAndAPersonsArrangementStays) {
    FrameRig rig;
    QMdiSubWindow* one = rig.Open();
    EXPECT_TRUE(one->isMaximized());
    EXPECT_GT(rig.activations, 0);

    QMdiSubWindow* two = rig.Open();
    EXPECT_FALSE(one->isMaximized());
    EXPECT_FALSE(two->isMaximized());
    EXPECT_FALSE(one->geometry().intersects(two->geometry())) << "tiled";

    // The person moves one: the next view comes at two thirds of the room, the others stay.
    one->setGeometry(10, 10, 200, 150);
    const QRect twoBefore = two->geometry();
    QMdiSubWindow* three = rig.Open();
    EXPECT_EQ(one->geometry(), QRect(10, 10, 200, 150));
    EXPECT_EQ(two->geometry(), twoBefore);
    const QSize room = rig.frame.Area()->viewport()->size();
    EXPECT_FALSE(three->isMaximized());
    // For a room 900 wide the wish is 900 * 2 / 3 = 600, so 580 to 620 passes; the height is
    // judged in the same way.
    EXPECT_NEAR(three->width(), room.width() * 2 / 3, 20);
    EXPECT_NEAR(three->height(), room.height() * 2 / 3, 20);
}

TEST(MainFrame, TheBarShowsTheMenusOfTheActiveViewThatBringsThemElseTheWindowsOwn) {
    FrameRig rig;
    const QList<QAction*> own = rig.frame.Menus().Titles();
    EXPECT_EQ(rig.Bar(), own);

    auto* view = new ViewWithMenus;
    QMdiSubWindow* sub = rig.Open(view);
    EXPECT_EQ(rig.Bar(), view->MenuBarActions());

    rig.Open(); // a child without menus of its own leaves the view's in the bar while it is shown
    EXPECT_EQ(rig.Bar(), view->MenuBarActions());

    // The child is deleted at once, and its view with it, so no deferred deletion is waited for.
    // UpdateMenuBar then recomputes the bar, which must hold the window's own titles again.
    sub->close();
    delete sub;
    QApplication::processEvents();
    rig.frame.UpdateMenuBar();
    EXPECT_EQ(rig.Bar(), own);
}

namespace {
struct DropRig {
    QWidget window;
    QStringList opened;
    FileDrop drop{window, [](const QString& file) { return file.endsWith(u".AWB", Qt::CaseInsensitive); },
                  [this](const QStringList& files) { opened += files; }};

    // The caller owns the returned data. Enter and Drop keep it in a unique_ptr because a drag or
    // drop event only points at its mime data, which must live until sendEvent returns.
    static QMimeData* Files(const QStringList& files) {
        auto* data = new QMimeData;
        QList<QUrl> urls;
        for (const QString& file : files)
            urls.append(QUrl::fromLocalFile(file));
        data->setUrls(urls);
        return data;
    }
    bool Enter(const QStringList& files) {
        const std::unique_ptr<QMimeData> data(Files(files));
        QDragEnterEvent event(QPoint(5, 5), Qt::CopyAction, data.get(), Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(&window, &event);
        return event.isAccepted();
    }
    bool Drop(const QStringList& files) {
        const std::unique_ptr<QMimeData> data(Files(files));
        QDropEvent event(QPointF(5, 5), Qt::CopyAction, data.get(), Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(&window, &event);
        return event.isAccepted();
    }
};
} // namespace

TEST(FileDrop, ADragOfOnlyTakenFilesIsAcceptedAndTheyOpenAfterTheDropInTheirOrder) {
    DropRig rig;
    EXPECT_TRUE(rig.window.acceptDrops());
    EXPECT_TRUE(rig.Enter({"/tmp/a.AWB", "/tmp/b.awb"}));
    EXPECT_FALSE(rig.Enter({"/tmp/a.AWB", "/tmp/notes.txt"})) << "one foreign file refuses the drag";
    EXPECT_FALSE(rig.Enter({}));

    // The drop event is sent without a drag before it, so it can carry a mix that Enter would
    // refuse. The foreign file is left out and the other two keep the order they were dropped in.
    EXPECT_TRUE(rig.Drop({"/tmp/b.awb", "/tmp/notes.txt", "/tmp/a.AWB"}));
    EXPECT_TRUE(rig.opened.isEmpty()) << "nothing opens inside the drop";
    QApplication::processEvents();
    EXPECT_EQ(rig.opened, QStringList({"/tmp/b.awb", "/tmp/a.AWB"}));

    rig.opened.clear();
    EXPECT_FALSE(rig.Drop({"/tmp/notes.txt"}));
    QApplication::processEvents();
    EXPECT_TRUE(rig.opened.isEmpty());
}

TEST(NodeIconLists, EachImageListFindsItsEntitysPlainOrMarkedIcons) {
    // List i receives i + 1 icons, so the count alone tells which list was found: index 0 holds 1
    // and index 5 holds 6. None and Program have no list of their own and must give an empty one.
    NodeIconLists lists;
    for (int i = 0; i < 6; ++i)
        for (int n = 0; n <= i; ++n)
            lists[i].Add(QPixmap(1, 1));
    const struct {
        ImageList list;
        int count;
    } cases[] = {{ImageList::Agent, 1},     {ImageList::Task, 2},     {ImageList::AgentTask, 3},
                 {ImageList::MarkAgent, 4}, {ImageList::MarkTask, 5}, {ImageList::MarkAgentTask, 6},
                 {ImageList::None, 0},      {ImageList::Program, 0}};
    for (const auto& c : cases)
        EXPECT_EQ(lists.Of(c.list).Count(), c.count) << static_cast<int>(c.list);
}
