// A graph view over a host that is not the program's main window, and the one command table as
// both menu bars take it: each record reaches its handler, and the keys agree.
#include "Doubles.h"
#include "ViewHostDouble.h"
#include "WindowTestSupport.h"

#include "app/GraphViewWindow.h"
#include "app/MainMenus.h"
#include "app/ViewCommandTable.h"
#include "app/ViewMenuBar.h"
#include "app/Workbook.h"

#include "graphs/GraphKinds.h"
#include "model/ApplicationInfo.h"
#include "model/Codes.h"
#include "model/ProgramObjects.h"

#include <QAction>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>
#include <QStatusBar>
#include <QWidget>
#include <gtest/gtest.h>

namespace {
/// Real graph views of the golden analysis in a host double's frame; no main window, no program.
struct HostRig {
    HostRig() {
        objects.SetApplicationInfo(std::make_unique<ApplicationInfo>([](int id) {
            return id == 3400 ? QStringLiteral("30")
                              : (id == 3000 || id == 3100 ? QStringLiteral("24") : QString());
        }));
        ViewServices services;
        services.host = &host;
        services.dialogs = &dialogs;
        services.prompt = &prompt;
        services.files = &files;
        services.makeGraph = MakeGraph;
        views = std::make_unique<GraphViewWindowFactory>(services);
        WorkbookServices books;
        books.dialogs = &dialogs;
        books.prompt = &prompt;
        books.import = &import;
        books.views = views.get();
        books.tools = &tools;
        books.host = &bookHost;
        workbook = std::make_shared<Workbook>(books);
        bookHost.Held = workbook;
        host.Window()->show();
    }
    ~HostRig() {
        workbook.reset();
        bookHost.Held.reset();
        Settle();
    }

    /// Loads the golden analysis and opens its sequence of agents.
    GraphViewWindow* Open() {
        if (workbook->LoadWorkFlow(QStringLiteral(MODEL_TEST_DATA "/awb-golden.awb")) == 0) return nullptr;
        if (!workbook->OpenView(GraphModeWorkstep, Entity::Agent, 1, QStringLiteral("Abfolge")))
            return nullptr;
        return dynamic_cast<GraphViewWindow*>(workbook->Views(1).last());
    }

    ProgramObjects objects; // first: ends after everything else
    Log log = std::make_shared<QStringList>();
    ScriptedDialogs dialogs{log};
    ScriptedPrompt prompt;
    ScriptedFileDialogs files;
    RecordingImport import{log};
    FakeToolWindows tools{log};
    FakeHost bookHost{log};
    ViewHostDouble host;
    std::unique_ptr<GraphViewWindowFactory> views;
    std::shared_ptr<Workbook> workbook;
};

/// The records whose view handler is the main window's command, forwarded through the host.
bool Forwarded(const ViewCommandRecord& record) {
    return record.home != ItemHome::MainOnly && ViewHandlerOf(record) && !record.run && record.graphKind == 0;
}
} // namespace

TEST(ViewHost, AViewStandsInItsHostsFrameAndTellsItsHostWhatChanged) {
    HostRig rig;
    GraphViewWindow* view = rig.Open();
    ASSERT_NE(view, nullptr);
    ASSERT_NE(view->Surface().Window(), nullptr);
    EXPECT_EQ(view->Surface().Window()->mdiArea(), rig.host.MdiArea());
    EXPECT_EQ(view->Surface().Pictures().Host(), &rig.host);
    // The nodes take the host's icons.
    EXPECT_EQ(view->Surface().Pictures().ImageCount(ImageList::Agent), 24);
    EXPECT_FALSE(view->Surface().Pictures().Picture(ImageRef{ImageList::Agent, 1}).isNull());

    // Its zoom stands in the host's status bar.
    view->Surface().ShowZoom();
    EXPECT_NE(rig.host.StatusBar()->findChild<QWidget*>(QStringLiteral("ZoomLevel")), nullptr);

    // Another kind chosen in the view makes its workflow the host's active one.
    rig.host.ActiveWorkflows.clear();
    view->Controls().MenuItem("mnuViewWorkstepTask")->trigger();
    EXPECT_EQ(rig.host.ActiveWorkflows, QList<int16_t>{1});
    EXPECT_EQ(rig.workbook->Views(1).size(), 1);
}

// Every command a view's menus forward reaches the host, once and as itself.
TEST(ViewHost, EveryForwardedCommandOfAViewsMenusReachesTheHost) {
    HostRig rig;
    GraphViewWindow* view = rig.Open();
    ASSERT_NE(view, nullptr);
    int forwarded = 0;
    for (const ViewCommandRecord& record : ViewCommandRecords()) {
        if (!Forwarded(record)) continue;
        SCOPED_TRACE(record.name);
        QAction* item = view->Controls().MenuItem(QLatin1String(record.name));
        ASSERT_NE(item, nullptr);
        rig.host.Commands.clear();
        rig.host.Ran.clear();
        item->setEnabled(true);
        item->trigger();
        ASSERT_EQ(rig.host.Ran.size(), 1u) << rig.host.Commands.join(", ").toStdString();
        EXPECT_TRUE(rig.host.Ran.front() == record.host);
        ++forwarded;
    }
    EXPECT_GE(forwarded, 8) << "open, load, save, the settings, options and help";
}

// The main window goes first (its frame takes the view's window along): the view lets go of it.
TEST(ViewHost, AViewWhoseHostsWindowWentForwardsNothing) {
    HostRig rig;
    GraphViewWindow* view = rig.Open();
    ASSERT_NE(view, nullptr);
    rig.host.CloseWindow();
    EXPECT_EQ(view->Surface().Pictures().Host(), nullptr);
    view->Commands().Forward(&ViewHost::mnuFileLoad_Click, true);
    view->Surface().ShowZoom();
    EXPECT_TRUE(rig.host.Commands.isEmpty());
    EXPECT_EQ(view->Surface().Pictures().ImageCount(ImageList::Agent), 0);
}

// Every item of the main window's menus runs the command its record names: the host's own, or the
// one view opener with the item's kind.
TEST(CommandRecords, EveryRecordOfTheMainWindowReachesItsHandler) {
    QMenuBar bar;
    MainMenus menus(bar);
    ViewHostDouble host;
    QList<const ViewCommandRecord*> opened;
    ScriptedPrompt prompt;
    menus.Bind(&prompt, MainMenus::CommandsOf(host, [&opened](const ViewCommandRecord& r) { opened << &r; }));
    int items = 0;
    for (const ViewCommandRecord& record : ViewCommandRecords()) {
        if (record.home == ItemHome::ViewOnly || !record.parent || record.shape == ItemShape::Separator)
            continue;
        SCOPED_TRACE(record.name);
        ++items;
        ASSERT_TRUE(RunsInMainWindow(record)) << "an item of the main window without a command";
        host.Ran.clear();
        opened.clear();
        menus.Action(QLatin1String(record.name))->trigger();
        if (record.graphKind != 0) {
            EXPECT_TRUE(host.Ran.empty());
            EXPECT_EQ(opened, QList<const ViewCommandRecord*>{&record});
        } else {
            ASSERT_EQ(host.Ran.size(), 1u);
            EXPECT_TRUE(host.Ran.front() == record.host);
            EXPECT_TRUE(opened.isEmpty());
        }
    }
    EXPECT_EQ(items, 19);
}

// The view's File menu stands in for the main window's: its items carry the same keys, but for
// closing, whose key belongs to the view's window.
TEST(CommandRecords, TheMainWindowsAndAViewsFileMenusCarryTheSameKeys) {
    QMenuBar bar;
    MainMenus main(bar);
    QWidget owner;
    ViewMenuBar view(owner, nullptr);
    int shared = 0;
    for (QAction* item : view.Menu(QStringLiteral("mnuFile"))->actions()) {
        if (item->isSeparator()) continue;
        const QString name = item->objectName();
        SCOPED_TRACE(name.toStdString());
        const QAction* own = main.Action(name);
        if (!own) continue;
        ++shared;
        if (name == u"mnuFileDatabaseClose") {
            EXPECT_FALSE(own->shortcut().isEmpty());
            EXPECT_TRUE(item->shortcuts().isEmpty());
            continue;
        }
        EXPECT_EQ(item->shortcuts(), own->shortcuts());
    }
    EXPECT_EQ(shared, 7);
    EXPECT_EQ(view.Action(QStringLiteral("mnuFileDatabaseOpen"))->shortcut(),
              QKeySequence(QKeySequence::Open));
    EXPECT_EQ(view.Action(QStringLiteral("mnuFileSave"))->shortcut(), QKeySequence(QKeySequence::Save));
    EXPECT_EQ(main.Action(QStringLiteral("mnuExit"))->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_Q));
}
