// How the main window places the graph views in its frame, keeps them usable through Window >
// Cascade, and quits by its key while a view's menus stand in the bar.
#include "ViewRig.h"

#include "model/ProgramTexts.h"

#include <QMdiArea>
#include <QMdiSubWindow>
#include <QTest>
#include <gtest/gtest.h>

namespace {
QMdiSubWindow* FrameOf(GraphViewWindow* view) {
    return view ? view->Surface().Window() : nullptr;
}

QList<QMdiSubWindow*> Shown(const ViewRig& rig) {
    QList<QMdiSubWindow*> shown;
    for (QMdiSubWindow* w : rig.window->MdiArea()->subWindowList())
        if (w->isVisible()) shown.append(w);
    return shown;
}

QSize Room(const ViewRig& rig) {
    return rig.window->MdiArea()->viewport()->size();
}
} // namespace

TEST(MainWindowViews, OneViewFillsTheFrameMoreAreTiledAndThePersonsArrangementStays) {
    ViewRig rig;
    QMdiSubWindow* first = FrameOf(rig.Open("mnuViewSingleAgent"));
    ASSERT_TRUE(first);
    Settle();
    EXPECT_TRUE(first->isMaximized());

    // A second view while the first stands as the window placed it: both tiled, side by side.
    QMdiSubWindow* second = FrameOf(rig.OpenMore("mnuViewWorkstepAgent"));
    ASSERT_TRUE(second);
    Settle();
    ASSERT_EQ(Shown(rig).size(), 2);
    for (QMdiSubWindow* w : {first, second}) {
        EXPECT_FALSE(w->isMaximized());
        EXPECT_GE(w->height(), Room(rig).height() * 9 / 10);
        EXPECT_GE(w->width(), Room(rig).width() * 4 / 10);
    }
    EXPECT_FALSE(first->geometry().intersects(second->geometry()));
    EXPECT_EQ(rig.window->MdiArea()->activeSubWindow(), second);

    // The person moves one: the next view comes at a useful size and moves nobody.
    first->setGeometry(10, 10, 300, 200);
    const QRect kept = second->geometry();
    QMdiSubWindow* third = FrameOf(rig.OpenMore("mnuViewOneAgent"));
    if (!third) { // the centre picker was cancelled: pick the first item
        rig.dialogs.Centres << 1;
        third = FrameOf(rig.OpenMore("mnuViewOneAgent"));
    }
    ASSERT_TRUE(third);
    Settle();
    EXPECT_EQ(first->geometry(), QRect(10, 10, 300, 200));
    EXPECT_EQ(second->geometry(), kept);
    EXPECT_FALSE(third->isMaximized());
    EXPECT_GE(third->height(), Room(rig).height() / 2);

    // The person works maximised: a new view joins maximised.
    third->showMaximized();
    QMdiSubWindow* fourth = FrameOf(rig.OpenMore("mnuViewWorkstepTask"));
    ASSERT_TRUE(fourth);
    Settle();
    EXPECT_TRUE(fourth->isMaximized());
    SavePicture(*rig.window, QStringLiteral("main-views-placed"));
}

TEST(MainWindowViews, CascadeKeepsEveryViewAUsefulSize) {
    for (int count : {1, 3}) {
        ViewRig rig;
        GraphViewWindow* view = rig.Open("mnuViewSingleAgent");
        ASSERT_TRUE(view);
        if (count > 1) {
            ASSERT_TRUE(rig.OpenMore("mnuViewWorkstepAgent"));
            ASSERT_TRUE(rig.OpenMore("mnuViewWorkstepTask"));
        }
        Settle();
        GraphViewWindow* active = rig.Newest();
        ASSERT_TRUE(active);
        QAction* cascade = active->Controls().MenuItem(QStringLiteral("mnuWindowCascade"));
        ASSERT_TRUE(cascade);
        cascade->trigger();
        Settle();
        const QList<QMdiSubWindow*> shown = Shown(rig);
        ASSERT_EQ(shown.size(), count);
        for (QMdiSubWindow* w : shown) {
            EXPECT_FALSE(w->isMaximized()) << count;
            EXPECT_GE(w->height(), Room(rig).height() / 3) << count << " views: a bare title bar";
            EXPECT_GE(w->width(), Room(rig).width() / 3) << count;
            EXPECT_TRUE(QRect(QPoint(), Room(rig)).contains(w->geometry())) << count;
        }
        SavePicture(*rig.window, QStringLiteral("main-cascade-%1").arg(count));
    }
}

TEST(MainWindowViews, CtrlQAsksTheQuitQuestionWhileAViewIsOpen) {
    for (const int answer : {int(AnswerNo), int(AnswerYes)}) {
        ViewRig rig;
        GraphViewWindow* view = rig.Open("mnuViewSingleAgent");
        ASSERT_TRUE(view);
        rig.window->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(rig.window));
        EXPECT_NE(rig.BarTitles(), QStringList({"mnuFile", "mnuView", "mnuExtras", "mnuDebug", "mnuHelp"}))
            << "the view's menus stand in the bar";
        rig.prompt.Answers = {answer};
        QTest::keyClick(FrameOf(view)->widget(), Qt::Key_Q, Qt::ControlModifier);
        Settle();
        EXPECT_EQ(rig.prompt.Texts, QStringList{"Kelvo Analyzer schließen?"}) << answer;
        const bool quit = answer == AnswerYes;
        EXPECT_EQ(rig.window->isVisible(), !quit);
        EXPECT_EQ(bool(rig.window->TheWorkbook()), !quit);
    }
}
