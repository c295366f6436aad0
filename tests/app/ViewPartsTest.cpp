// The parts of a graph view that work without its window: node dragging over a headless view, the
// animation driver's menu states, and the command records every menu, button and state row reads.
#include "Present.h"
#include "app/AnimationDriver.h"
#include "app/MenuAppearance.h"
#include "app/NodeDrag.h"
#include "app/ViewCommandTable.h"
#include "app/ViewState.h"

#include "graphs/HeadlessView.h"

#include "model/ApplicationInfo.h"
#include "model/ProgramObjects.h"
#include "model/ProgramTexts.h"

#include <QSet>
#include <gtest/gtest.h>

namespace {

/// Two views over the one drag marker; view `a` has nodes 1 and 2.
struct DragRig {
    DragRig() {
        objects.SetApplicationInfo(std::make_unique<ApplicationInfo>(&RawResString));
        a.Model.Node.Load(1);
        a.Model.Node.Load(2);
        Present(a.Model.Node.At(1))->Picture = ImageRef{ImageList::Agent, 4};
        Present(a.Model.Node.At(1))->DragIcon = ImageRef{ImageList::Agent, 4};
        stateA.index = QStringLiteral("1|7|9");
        stateB.index = QStringLiteral("1|8|9");
        b.Model.Node.Load(1);
    }

    HeadlessView a, b;
    ViewState stateA, stateB;
    int endedA = 0;
    NodeDrag dragA{a, stateA, [this] { ++endedA; }};
    NodeDrag dragB{b, stateB};
    ProgramObjects objects;
};

TEST(NodeDrag, OneDragAtATimeOverAllViewsAndEveryEndClearsTheMarker) {
    DragRig rig;
    rig.dragA.NodeMouseDown(1);
    EXPECT_EQ(rig.dragA.DraggedNode(), 1);
    EXPECT_EQ(TheApplicationInfo->BeginDrag, rig.stateA.index);
    rig.dragB.NodeMouseDown(1); // another view's drag is marked
    EXPECT_EQ(rig.dragB.DraggedNode(), 0);

    rig.dragA.DropOnPlace(DropPlace::Outside, 0, 0, 0);
    EXPECT_EQ(rig.dragA.DraggedNode(), 0);
    EXPECT_TRUE(TheApplicationInfo->BeginDrag.isEmpty());
    EXPECT_EQ(rig.endedA, 1);
    rig.dragB.NodeMouseDown(1);
    EXPECT_EQ(rig.dragB.DraggedNode(), 1);
    rig.dragB.Cancel();
    EXPECT_TRUE(TheApplicationInfo->BeginDrag.isEmpty());

    // No drag starts on a missing node or in a closing view.
    rig.dragA.NodeMouseDown(5);
    rig.a.IsClosing = true;
    rig.dragA.NodeMouseDown(1);
    EXPECT_EQ(rig.dragA.DraggedNode(), 0);
    EXPECT_TRUE(TheApplicationInfo->BeginDrag.isEmpty());
}

TEST(NodeDrag, OverAnotherNodeThePointerRefusesAndTheIconComesBack) {
    DragRig rig;
    rig.dragA.NodeMouseDown(1);
    const ImageRef own = rig.dragA.DragIcon();
    rig.dragA.DragOverPlace(DropPlace::Node, 2, 0, 0, 0);
    EXPECT_EQ(rig.dragA.DragIcon(), (ImageRef{ImageList::Program, 3600}));
    rig.dragA.DragOverPlace(DropPlace::Node, 2, 0, 0, 1);
    EXPECT_EQ(rig.dragA.DragIcon(), own);
    // Over its own node nothing is refused; dropped on another node it goes back, visible.
    rig.dragA.DragOverPlace(DropPlace::Node, 1, 0, 0, 0);
    EXPECT_EQ(rig.dragA.DragIcon(), own);
    rig.dragA.DragOverPlace(DropPlace::NodeCaption, 2, 0, 0, 0);
    rig.dragA.DropOnPlace(DropPlace::Node, 2, 0, 0);
    const ImageElement& node = *rig.a.Model.Node.At(1);
    EXPECT_EQ(node.DragIcon, node.Picture);
    EXPECT_TRUE(node.Visible);
    EXPECT_EQ(rig.dragA.DraggedNode(), 0);
}

TEST(AnimationDriver, WithoutAReplayOnlyPauseShowsAndStopReachesTheIdleGraph) {
    QList<int16_t> shown;
    int woken = 0;
    AnimationDriver driver([&](int16_t event) { shown << event; }, [&] { ++woken; });
    driver.Start(nullptr, nullptr, nullptr);
    driver.StopForRedraw(); // nothing runs: nothing to wake
    driver.Pause();
    driver.Stop(nullptr);
    EXPECT_FALSE(driver.Running());
    EXPECT_EQ(shown, (QList<int16_t>{AnimationStatusPaused}));
    EXPECT_EQ(woken, 0);
}

TEST(ViewCommandRecords, NamesButtonsAndStateRowsAreEachGivenOnce) {
    QSet<QString> names;
    QSet<int> buttons, menuRows, buttonRows;
    for (const ViewCommandRecord& r : ViewCommandRecords()) {
        SCOPED_TRACE(r.name);
        EXPECT_FALSE(names.contains(QLatin1String(r.name)));
        names.insert(QLatin1String(r.name));
        // A parent stands before its items.
        if (r.parent) {
            EXPECT_TRUE(names.contains(QLatin1String(r.parent)));
        }
        EXPECT_EQ(r.shape == ItemShape::Separator, r.text == 0);
        if (r.stateIndex > 0) {
            EXPECT_FALSE(menuRows.contains(r.stateIndex));
            menuRows.insert(r.stateIndex);
            EXPECT_STREQ(MenuAppearance::MenuName(r.stateIndex), r.name);
        }
        for (const ViewButton& b : r.buttons) {
            if (b.number == 0) continue;
            EXPECT_FALSE(buttons.contains(b.number));
            buttons.insert(b.number);
            // A button runs a command: its own or its menu item's.
            EXPECT_TRUE(b.click || ViewHandlerOf(r));
            if (b.stateIndex > 0) {
                EXPECT_FALSE(buttonRows.contains(b.stateIndex));
                buttonRows.insert(b.stateIndex);
                EXPECT_EQ(QLatin1String(MenuAppearance::ButtonKey(b.stateIndex)),
                          QStringLiteral("k%1").arg(b.number));
            }
            // Two-state buttons mirror a check mark.
            if (b.twoState) {
                EXPECT_EQ(r.shape, ItemShape::Checkable);
            }
        }
        // A view item opens the kind and entity its name says.
        if (r.graphKind != 0) {
            const char* kind = r.graphKind == GraphModeWorkstep ? "Workstep"
                               : r.graphKind == GraphModeSingle ? "Single"
                                                                : "One";
            EXPECT_EQ(QString::fromLatin1(r.name),
                      QStringLiteral("mnuView%1%2")
                          .arg(QLatin1String(kind))
                          .arg(QLatin1String(r.entity.Pick("Agent", "Task", "AgentTask"))));
        }
    }
    EXPECT_EQ(buttons.size(), 16);
    EXPECT_EQ(menuRows.size(), 41);
    EXPECT_EQ(buttonRows.size(), 9);
}
} // namespace
