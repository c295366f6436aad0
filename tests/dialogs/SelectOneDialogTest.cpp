// The single-item picker: titles by mode, the position it returns, and the caller's mouse pointer.
#include "DialogRig.h"
#include "Doubles.h"

#include "dialogs/SelectOneDialog.h"

#include "model/Codes.h"
#include "windows/BusyCursor.h"

#include <QApplication>
#include <QCheckBox>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTest>
#include <gtest/gtest.h>

namespace {
// The tests build a PickRig, which sets the language, loads the picker, gives it a mode and names
// and shows it; they then work its widgets by object name and compare what it shows or returns.
// Selected() is a position counted from 1 in the list handed to SetAvailable, and 0 when nothing
// was chosen. Filtering and sorting change only what the list shows, not the position a name
// stands for. The pointer test also depends on the application's override cursor, which all
// windows share.
struct PickRig {
    PickRig(Entity entity, const QStringList& names, int language = 0) {
        UseLanguage(language);
        dialog.Load();
        dialog.SetMode(entity);
        dialog.SetAvailable(names);
        dialog.show();
    }
    QListWidget& List() { return Child<QListWidget>(dialog, "lboList"); }
    // Declared before the dialog, which is built with it: members are made in this order and
    // destroyed in reverse, so the prompt outlives the dialog.
    ScriptedPrompt prompt;
    SelectOneDialog dialog{nullptr, prompt};
};

const QStringList kNames{"Anna", "Bert", "Carl"};

// Sees only the top of Qt's stack of override cursors; the one beneath shows again once the top is
// restored.
Qt::CursorShape Pointer() {
    const QCursor* cursor = QApplication::overrideCursor();
    return cursor ? cursor->shape() : Qt::BlankCursor; // blank: no pointer of the program's own
}
} // namespace

TEST(SelectOneDialog, TitlesByEntityInBothLanguages) {
    struct Case {
        Entity entity;
        const char *german, *english;
    };
    const Case cases[] = {{Entity::Agent, "Bearbeiter auswählen", "Select Agent"},
                          {Entity::Task, "Aufgabe auswählen", "Select Task"},
                          {Entity::AgentTask, "Arbeitsschritt auswählen", "Select Workflow Step"}};
    for (const Case& c : cases)
        for (int language : kLanguages) {
            PickRig rig(c.entity, {"Anna", "Anna, prüfen", "Bert, buchen"}, language);
            EXPECT_EQ(rig.dialog.windowTitle(), QString::fromUtf8(language == 0 ? c.german : c.english));
            EXPECT_EQ(Child<QPushButton>(rig.dialog, "cmdCancel").text(),
                      language == 0 ? "Abbruch" : "Cancel");
            if (c.entity == Entity::AgentTask) {
                // Row 1 is "Anna, prüfen", so the picture shows a step chosen by hand and not the
                // first row, which is chosen from the start.
                rig.List().setCurrentRow(1);
                SavePicture(rig.dialog, QStringLiteral("selectone-") + LanguageTag(language));
            }
        }
}

TEST(SelectOneDialog, ThePositionOfTheChosenNameOrNothing) {
    struct Case {
        const char* name;
        std::function<void(PickRig&)> act;
        int selected;
    };
    // Rows count from 0, positions from 1: row 2 is Carl, and OK returns 3. The Cancel and close
    // box cases choose Carl first too, so their 0 proves that leaving drops a choice already made.
    const Case cases[] = {
        {"OK on the third", [](PickRig& r) { r.List().setCurrentRow(2), Click(r.dialog, "cmdOK"); }, 3},
        {"double click on the second", [](PickRig& r) { DoubleClickRow(r.List(), 1); }, 2},
        {"OK at once takes the first row", [](PickRig& r) { Click(r.dialog, "cmdOK"); }, 1},
        {"Enter at once takes the first row", [](PickRig& r) { QTest::keyClick(&r.List(), Qt::Key_Return); },
         1},
        {"Cancel", [](PickRig& r) { r.List().setCurrentRow(2), Click(r.dialog, "cmdCancel"); }, 0},
        {"close box", [](PickRig& r) { r.List().setCurrentRow(2), r.dialog.close(); }, 0},
    };
    for (const Case& c : cases) {
        PickRig rig(Entity::Agent, kNames);
        c.act(rig);
        EXPECT_FALSE(rig.dialog.isVisible()) << c.name;
        EXPECT_EQ(rig.dialog.Selected(), c.selected) << c.name;
    }
    // With no names there is no first row to choose, so OK stays off and clicking it must leave
    // the result at 0.
    PickRig empty(Entity::Task, {});
    EXPECT_EQ(empty.List().count(), 0);
    EXPECT_FALSE(Child<QPushButton>(empty.dialog, "cmdOK").isEnabled());
    Click(empty.dialog, "cmdOK");
    EXPECT_EQ(empty.dialog.Selected(), 0);
}

// OK, the default button, is enabled only while a shown row is chosen: Enter never closes on nothing.
TEST(SelectOneDialog, OkWaitsForAChosenRow) {
    PickRig rig(Entity::Agent, kNames);
    QPushButton& ok = Child<QPushButton>(rig.dialog, "cmdOK");
    EXPECT_TRUE(ok.isEnabled()) << "the first row stands chosen";
    // Qt clears the selection here but keeps the current row, so OK has to follow the selection
    // and not currentRow().
    rig.List().clearSelection();
    EXPECT_FALSE(ok.isEnabled());
    QTest::keyClick(&rig.List(), Qt::Key_Return);
    EXPECT_TRUE(rig.dialog.isVisible()) << "Enter on nothing keeps the picker open";
    Child<QLineEdit>(rig.dialog, "txtFilter").setText("nobody");
    EXPECT_FALSE(ok.isEnabled());
    // Matches "Carl" whatever the case. Carl is now the only row shown, yet the result below is
    // still 3, his place in the full list.
    Child<QLineEdit>(rig.dialog, "txtFilter").setText("car");
    EXPECT_TRUE(ok.isEnabled());
    // The key goes to the filter box, not the list: a user can type and confirm without leaving
    // the box.
    QTest::keyClick(&Child<QLineEdit>(rig.dialog, "txtFilter"), Qt::Key_Return);
    EXPECT_FALSE(rig.dialog.isVisible());
    EXPECT_EQ(rig.dialog.Selected(), 3);
}

TEST(SelectOneDialog, TheCallersHourglassComesBackAfterEveryWayOut) {
    for (const char* button : {"cmdOK", "cmdCancel", ""}) {
        BusyCursor busy;
        ASSERT_EQ(Pointer(), Qt::WaitCursor);
        PickRig rig(Entity::Agent, kNames);
        EXPECT_EQ(Pointer(), Qt::ArrowCursor) << "while shown";
        // Switching away and back does not change what comes back.
        QEvent deactivate(QEvent::WindowDeactivate), activate(QEvent::WindowActivate);
        QApplication::sendEvent(&rig.dialog, &deactivate);
        QApplication::sendEvent(&rig.dialog, &activate);
        // An entry without a first character names no button; that round leaves by the close box.
        if (*button)
            Click(rig.dialog, button);
        else
            rig.dialog.close();
        // The rig is still alive here, so the hourglass must return when the dialog closes, not
        // when it is destroyed.
        EXPECT_EQ(Pointer(), Qt::WaitCursor) << button;
    }
    // Each round's BusyCursor has ended by now. A null pointer means the stack is empty, so
    // neither it nor the dialog left an entry behind.
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
}

TEST(SelectOneDialog, FilterAndSortKeepTheCallersPositions) {
    const QStringList names{"zoe", "Bert, buchen", "anna", "Berta"};
    // The filter hides rows without removing them, so count() still includes them and each has to
    // be asked whether it is hidden.
    auto shownRows = [](QListWidget& list) {
        QStringList shown;
        for (int i = 0; i < list.count(); ++i)
            if (!list.item(i)->isHidden()) shown << list.item(i)->text();
        return shown;
    };
    {
        PickRig rig(Entity::Agent, names);
        EXPECT_EQ(shownRows(rig.List()), names) << "the caller's order at first";
        Child<QCheckBox>(rig.dialog, "chkSorted").setChecked(true);
        // Sorting ignores case: by character code "Bert, buchen" and "Berta" would come before
        // "anna".
        EXPECT_EQ(shownRows(rig.List()), QStringList({"anna", "Bert, buchen", "Berta", "zoe"}));
        Child<QLineEdit>(rig.dialog, "txtFilter").setText("BERT");
        EXPECT_EQ(shownRows(rig.List()), QStringList({"Bert, buchen", "Berta"}));
        // Typing alone chooses the first row still shown; OK takes what looks selected.
        Click(rig.dialog, "cmdOK");
        EXPECT_EQ(rig.dialog.Selected(), 2);
    }
    {
        PickRig rig(Entity::Agent, names);
        rig.List().setCurrentRow(0); // zoe
        // Hides zoe, the chosen row, and leaves only anna, so the choice has to move to her.
        Child<QLineEdit>(rig.dialog, "txtFilter").setText("ann");
        EXPECT_EQ(rig.List().selectedItems().size(), 1);
        EXPECT_EQ(rig.List().selectedItems().first()->text(), "anna") << "a hidden row is never chosen";
        Child<QCheckBox>(rig.dialog, "chkSorted").setChecked(true);
        Child<QCheckBox>(rig.dialog, "chkSorted").setChecked(false);
        // item(0) counts hidden rows too, so zoe is found here although the filter "ann" still
        // hides her.
        EXPECT_EQ(rig.List().item(0)->text(), "zoe") << "unsorted again: the caller's order";
        Child<QLineEdit>(rig.dialog, "txtFilter").setText("nobody");
        Click(rig.dialog, "cmdOK");
        EXPECT_EQ(rig.dialog.Selected(), 0);
    }
}
