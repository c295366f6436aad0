// The agent and task list: headings and caption by the view's entity, rows, marking the documents
// behind the selected rows, keys, closing, and a view that has gone.
#include "Present.h"
#include "ToolFakes.h"

#include "dialogs/ClickList.h"
#include "dialogs/ListForm.h"

#include "model/Codes.h"

#include <QHeaderView>
#include <QPointer>
#include <QTest>
#include <gtest/gtest.h>

namespace {
// Each test drives a real list window through this rig, which shows it with three rows over
// documents 1 to 3, while a fake view and a fake owner record the calls the window makes. The
// tests send clicks and keys and compare the recorded calls. The destructor deletes the window
// before the fakes and rows whose addresses it was given go.
struct ListRig {
    explicit ListRig(int16_t language = 0) : texts(language) {
        form = new ListForm();
        Form().Load();
        const auto a = Doc(1, "A", "1", ""), b = Doc(2, "B", "2", ""), c = Doc(3, "C", "3", "");
        // Document 2 stands behind the first two rows and document 1 behind the first and third,
        // so selecting several rows can meet one document twice.
        items.Add(Row("Prüfen", 2, Docs({b, a})));
        items.Add(Row("Freigeben", 2, Docs({c, b})));
        items.Add(Row("Ablegen", 1, Docs({a})));
        Form().SetTheWorkbook(&owner);
        Form().SetView(&view);
        Form().SetItems(&items);
        Form().show();
    }
    // The QPointer is null once a close has deleted the window, and deleting null does nothing.
    ~ListRig() { delete form.data(); }

    QString Shown() const {
        QStringList rows;
        for (int i = 0; i < Form().List().topLevelItemCount(); ++i)
            rows << Form().List().topLevelItem(i)->text(0) + QLatin1Char('=') +
                        Form().List().topLevelItem(i)->text(1);
        return rows.join(QLatin1Char(','));
    }
    void ClickRow(int row, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
        ClickList& list = Form().List();
        // Item rectangles are in the viewport's coordinates, so the click goes to the viewport,
        // not to the list itself.
        QTest::mouseClick(list.viewport(), Qt::LeftButton, modifiers,
                          list.visualItemRect(list.topLevelItem(row)).center());
    }

    Language texts;
    FakeToolView view;
    FakeOwner owner;
    TupelList items;
    /// The window, checked: deleted by a close, it fails the test instead of being used.
    ListForm& Form() const { return *Present(form.data(), "the list window"); }
    QPointer<ListForm> form;
};

TEST(ListForm, HeadingAndCaptionFollowTheEntityOfTheView) {
    struct Case {
        int16_t language;
        Entity entity;
        const char* heading;
        const char* caption;
        const char* picture;
    };
    // The list names the other side of the view's entity: an agent view lists tasks, a task view
    // agents. For AgentTask the heading is empty but the caption is a single blank.
    for (const Case& c : {Case{0, Entity::Agent, "Aufgaben", "Aufgaben", "list-tasks"},
                          Case{0, Entity::Task, "Bearbeiter", "Bearbeiter", "list-agents"},
                          Case{0, Entity::AgentTask, "", " ", nullptr},
                          Case{10000, Entity::Agent, "Tasks", "Tasks", "list-tasks"},
                          Case{10000, Entity::Task, "Agent", "Agent", "list-agents"},
                          Case{10000, Entity::AgentTask, "", " ", nullptr}}) {
        ListRig rig(c.language);
        rig.Form().SetMode(c.entity);
        EXPECT_EQ(rig.Form().List().headerItem()->text(0).toStdString(), c.heading) << c.entity.Key();
        EXPECT_EQ(rig.Form().windowTitle().toStdString(), c.caption) << c.entity.Key();
        EXPECT_EQ(rig.Form().List().headerItem()->text(1).toStdString(),
                  c.language == 0 ? "bearbeitet" : "edited");
        if (c.picture) {
            rig.ClickRow(1);
            SaveLanguagePicture(rig.Form(), QString::fromLatin1(c.picture));
        }
    }
}

TEST(ListForm, RowsShowNameAndCountInTheirOrder) {
    ListRig rig;
    EXPECT_EQ(rig.Shown().toStdString(), "Prüfen=2,Freigeben=2,Ablegen=1");
    rig.Form().SetItems(nullptr);
    EXPECT_EQ(rig.Form().List().topLevelItemCount(), 0);
    QTest::mouseClick(rig.Form().List().viewport(), Qt::LeftButton, Qt::NoModifier, QPoint(5, 5));
    // Only the click calls the view, with no documents to mark; taking the rows away called
    // nothing.
    EXPECT_EQ(rig.view.Calls.join('|').toStdString(), "selected mode|mark ");
}

TEST(ListForm, SelectedRowsMarkEachDocumentBehindThemOnce) {
    ListRig rig;
    rig.ClickRow(0);
    rig.ClickRow(1, Qt::ControlModifier);
    // Each click sends the whole selection again. Row 0 gives 2,1; adding row 1, with documents 3
    // and 2, appends only 3.
    EXPECT_EQ(rig.view.Calls.join('|').toStdString(), "selected mode|mark 2,1|selected mode|mark 2,1,3");

    // New rows drop the selection without marking anything.
    rig.view.Calls.clear();
    rig.Form().SetItems(&rig.items);
    EXPECT_TRUE(rig.Form().List().selectedItems().isEmpty());
    EXPECT_TRUE(rig.view.Calls.isEmpty());
}

TEST(ListForm, KeysGoToTheViewUntilItCloses) {
    ListRig rig;
    QTest::keyClick(&rig.Form().List(), Qt::Key_Control);
    EXPECT_EQ(rig.view.Calls.join('|').toStdString(), "key down 17/2|key up 17/2");
    rig.view.Calls.clear();
    rig.view.Open = false;
    QTest::keyClick(&rig.Form().List(), Qt::Key_Control);
    rig.ClickRow(2);
    EXPECT_TRUE(rig.view.Calls.isEmpty());
    // The closed view is told nothing, yet the window still keeps its own selection.
    EXPECT_EQ(FakeToolView::Numbers(rig.Form().SelectedDocuments()).toStdString(), "1");
}

TEST(ListForm, TheUsersCloseTellsTheOwnerAndFromCodeItDoesNot) {
    ListRig user;
    // The owner unloads the window while its close() is still running; the message must come once
    // all the same.
    user.owner.OnCall = [&] { user.Form().Unload(); };
    user.Form().close();
    EXPECT_EQ(user.owner.Calls.join('|').toStdString(), "unload list");
    // The window's deletion is a posted event and no event loop runs here, so it is sent by hand
    // before the pointer is checked.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(user.form);

    ListRig code;
    code.Form().Unload();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(code.form);
    EXPECT_TRUE(code.owner.Calls.isEmpty());
}
} // namespace
