// The document list: as a tool window that marks the selected documents in its view, and as a
// modal choice; texts, sorting, keys, closing and a view that has gone.
#include "Present.h"
#include "ToolFakes.h"

#include "Doubles.h"
#include "ModalDriver.h"

#include "dialogs/ClickList.h"
#include "dialogs/ProgramDialogs.h"
#include "dialogs/SelectDocumentsForm.h"

#include "model/Codes.h"
#include "model/MyDebug.h"
#include "model/ProgramObjects.h"

#include <QBuffer>

#include <QApplication>
#include <QHeaderView>
#include <QPushButton>
#include <QTest>
#include <gtest/gtest.h>

namespace {
// Each test builds its own rig, which holds the window under test together with the fakes it talks
// to: a scripted prompt, a tool view that logs calls as text, and an owner. Tests act through real
// mouse and key events and then read the fakes' logs. The window lives on the heap behind a
// guarded pointer because several tests let it delete itself.
struct DocumentListRig {
    explicit DocumentListRig(int16_t language = 0) : texts(language) {
        form = new SelectDocumentsForm(nullptr, prompt);
        Form().Load();
        list = Form().findChild<ClickList*>(QStringLiteral("livDocuments"));
        // The three documents sort differently by every column, so a wrong sort shows up. As given
        // they are 3, 5, 8; by type 5, 3, 8; by job 8, 5, 3; by date 5, 8, 3.
        documents = Docs({Doc(3, "Rechnung", "J-7", "03.02.2020"), Doc(5, "Auftrag", "J-2", "01.02.2020"),
                          Doc(8, "Rechnung", "J-1", "02.02.2020")});
    }
    // Deletes nothing if the window has already gone, since the guarded pointer is then null.
    // Otherwise the window goes first, while the view, owner, prompt and documents it was given
    // still exist.
    ~DocumentListRig() { delete form.data(); }

    /// Shows the window in mark mode on the rig's documents, driving `view`.
    void Mark() {
        Form().SetTheWorkbook(&owner);
        Form().SetView(&view);
        Form().SetAvailableDocuments(&documents);
        Form().show();
    }
    // Reads the rows from top to bottom as they are shown, so the result reflects the current
    // sort. Columns are 0 for type, 1 for job and 2 for creation date.
    QStringList Column(int column) const {
        QStringList shown;
        for (int i = 0; i < list->topLevelItemCount(); ++i)
            shown << list->topLevelItem(i)->text(column);
        return shown;
    }
    // Finds the row by its job text, which is unique among the rig's documents, so the lookup
    // works under any sort. Returns null for a job that is not listed; ClickRow passes the result
    // straight on, so its job must be present.
    QTreeWidgetItem* RowOf(const QString& job) const {
        for (int i = 0; i < list->topLevelItemCount(); ++i)
            if (list->topLevelItem(i)->text(1) == job) return list->topLevelItem(i);
        return nullptr;
    }
    void ClickRow(const QString& job, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
        // Item views take mouse events on their viewport, and visualItemRect gives its rectangle
        // in viewport coordinates, so the two fit together.
        QTest::mouseClick(list->viewport(), Qt::LeftButton, modifiers,
                          list->visualItemRect(RowOf(job)).center());
    }
    void ClickBesideRows() {
        // Aims 3 pixels above the bottom edge of the viewport. This counts as beside the rows only
        // while the list is short enough to leave that strip empty.
        QTest::mouseClick(list->viewport(), Qt::LeftButton, Qt::NoModifier,
                          QPoint(5, list->viewport()->height() - 3));
    }
    void ClickHeader(int column) {
        QHeaderView* header = list->header();
        // The section's position is its left edge in the header's viewport; 4 pixels further right
        // and half way down lies inside the heading.
        QTest::mouseClick(header->viewport(), Qt::LeftButton, Qt::NoModifier,
                          QPoint(header->sectionViewportPosition(column) + 4, header->height() / 2));
    }
    void Click(const char* button) {
        QTest::mouseClick(Form().findChild<QPushButton*>(QLatin1String(button)), Qt::LeftButton);
    }

    // Never handed to the window, yet the captions follow its language code. It takes effect by
    // being constructed, so it has to exist before the window is built.
    Language texts;
    ScriptedPrompt prompt;
    FakeToolView view;
    FakeOwner owner;
    /// The window, checked: deleted by a close, it fails the test instead of being used.
    SelectDocumentsForm& Form() const { return *Present(form.data(), "the document list"); }
    // Turns null by itself when the window is destroyed, which is how the unload tests tell a
    // deleted window from a hidden one.
    QPointer<SelectDocumentsForm> form;
    // A child of the window that is deleted with it. Unlike `form` it does not turn null, so don't
    // use it after an unload.
    ClickList* list = nullptr;
    Workflow::DocList documents;
};

TEST(SelectDocumentsForm, TextsInBothLanguagesAndBothModes) {
    struct Case {
        int16_t language;
        const char* title;
        const char* headings;
        const char* buttons;
    };
    for (const Case& c : {Case{0, "Bearbeitete Vorgänge", "Typ|Job|Erzeugt", "alle wählen|OK|Abbruch"},
                          Case{10000, "Processed Tasks", "Type|Job|Created", "Select All|OK|Cancel"}}) {
        // A fresh rig for each language, because the language is fixed when the rig is
        // constructed.
        DocumentListRig rig(c.language);
        QStringList headings, buttons;
        for (int i = 0; i < 3; ++i)
            headings << rig.list->headerItem()->text(i);
        for (const char* b : {"cmdSelectAll", "cmdOK", "cmdCancel"})
            buttons << rig.Form().findChild<QPushButton*>(b)->text();
        EXPECT_EQ(rig.Form().windowTitle().toStdString(), c.title);
        EXPECT_EQ(headings.join('|').toStdString(), c.headings);
        EXPECT_EQ(buttons.join('|').toStdString(), c.buttons);
        // Building and loading the window must not have raised a message box.
        EXPECT_TRUE(rig.prompt.Texts.isEmpty());

        // A new window marks; its buttons show only for the choice.
        EXPECT_EQ(rig.Form().Mode(), DocListModeMark);
        rig.Mark();
        EXPECT_EQ(rig.Form().windowType(), Qt::Tool); // floats above the main window
        EXPECT_FALSE(rig.Form().findChild<QPushButton*>("cmdOK")->isVisible());
        rig.list->topLevelItem(1)->setSelected(true);
        SaveLanguagePicture(rig.Form(), QStringLiteral("selectdocuments-mark"));
        // Qt applies a change of modality only once a visible window has been hidden and shown
        // again, so the mode is switched while the window is hidden.
        rig.Form().hide();
        rig.Form().SetMode(DocListModeSelect);
        rig.Form().show();
        EXPECT_EQ(rig.Form().windowType(), Qt::Dialog);
        EXPECT_TRUE(rig.Form().isModal());
        EXPECT_TRUE(rig.Form().findChild<QPushButton*>("cmdOK")->isVisible());
        EXPECT_TRUE(rig.Form().findChild<QPushButton*>("cmdSelectAll")->isVisible());
        SaveLanguagePicture(rig.Form(), QStringLiteral("selectdocuments-select"));

        // A title set by the caller is replaced again by the default of the current language.
        rig.Form().SetTitle(QStringLiteral("Vorgänge im Differenzworkflow"));
        rig.Form().SetDefTitle();
        EXPECT_EQ(rig.Form().windowTitle().toStdString(), c.title);
    }
}

TEST(SelectDocumentsForm, RowsShowTypeJobAndCreationDate) {
    DocumentListRig rig;
    rig.Mark();
    // Sorted by type from the start; rows of equal type keep the order given.
    EXPECT_EQ(rig.Column(0).join(',').toStdString(), "Auftrag,Rechnung,Rechnung");
    // J-7 stays ahead of J-1 because document 3 precedes document 8 in the list given. Falling
    // back on the job for equal types would give J-2,J-1,J-7.
    EXPECT_EQ(rig.Column(1).join(',').toStdString(), "J-2,J-7,J-1");
    EXPECT_EQ(rig.Column(2).join(',').toStdString(), "01.02.2020,03.02.2020,02.02.2020");

    // No list at all is an empty one, and so is its selection.
    rig.Form().SetAvailableDocuments(nullptr);
    EXPECT_EQ(rig.list->topLevelItemCount(), 0);
    rig.ClickBesideRows();
    // There is one pair of calls, from the click: emptying the list told the view nothing, and the
    // click passes on an empty selection.
    EXPECT_EQ(rig.view.Calls.join('|').toStdString(), "selected mode|mark ");
}

TEST(SelectDocumentsForm, ClickingRowsMarksTheSelectedDocumentsInTheirListOrder) {
    DocumentListRig rig;
    rig.Mark();
    rig.ClickRow("J-1");
    rig.ClickRow("J-7", Qt::ControlModifier);
    rig.ClickBesideRows();
    // Each click sets the view's mode first and then marks the whole selection, not just the row
    // clicked. J-1 is document 8 and J-7 is document 3; the second mark reads 3,8 although 8 was
    // clicked first.
    EXPECT_EQ(rig.view.Calls.join('|').toStdString(),
              "selected mode|mark 8|selected mode|mark 3,8|selected mode|mark ");
    rig.ClickRow("J-2");
    // A plain click replaces the selection, so only document 5 is left.
    EXPECT_EQ(FakeToolView::Numbers(rig.Form().SelectedDocuments()).toStdString(), "5");

    // New contents drop the selection without marking anything.
    rig.view.Calls.clear();
    rig.Form().SetAvailableDocuments(&rig.documents);
    EXPECT_TRUE(rig.list->selectedItems().isEmpty());
    EXPECT_TRUE(rig.view.Calls.isEmpty());
}

TEST(SelectDocumentsForm, HeaderClicksFlipTheSortOrKeepItForAnotherColumn) {
    DocumentListRig rig;
    rig.Mark();
    const QStringList before = rig.Column(1);
    // The list already sorts by type, so the first click on that heading flips the direction
    // instead of starting an ascending sort.
    rig.ClickHeader(0);
    EXPECT_TRUE(rig.Form().SortDescending());
    // Descending order does not reverse rows of equal type: J-7 still precedes J-1. Simply turning
    // the list round would give J-1,J-7,J-2.
    EXPECT_EQ(rig.Column(1).join(',').toStdString(), "J-7,J-1,J-2");
    rig.ClickHeader(0);
    EXPECT_EQ(rig.Column(1), before);

    // Makes the sort descending again, so that the next click can show the direction carrying over
    // to another column.
    rig.ClickHeader(0);
    rig.ClickHeader(1); // another column: sorted by it, still descending
    EXPECT_EQ(rig.Form().SortColumn(), 1);
    EXPECT_TRUE(rig.Form().SortDescending());
    EXPECT_EQ(rig.Column(1).join(',').toStdString(), "J-7,J-2,J-1");

    // New contents keep the sort.
    rig.Form().SetAvailableDocuments(&rig.documents);
    EXPECT_EQ(rig.Column(1).join(',').toStdString(), "J-7,J-2,J-1");
}

TEST(SelectDocumentsForm, KeysGoToTheViewWhenThereIsOne) {
    DocumentListRig rig;
    rig.Mark();
    QTest::keyPress(rig.list, Qt::Key_Control);
    QTest::keyRelease(rig.list, Qt::Key_Control);
    // With a modifier, keyClick sends four events: Shift down, A down, A up, Shift up. Together
    // with the separate Ctrl press and release that makes the six calls expected.
    QTest::keyClick(rig.list, Qt::Key_A, Qt::ShiftModifier);
    EXPECT_EQ(rig.view.Calls.join('|').toStdString(),
              "key down 17/2|key up 17/2|key down 16/1|key down 65/1|key up 65/1|key up 16/0");

    // The choice has no view: keys go nowhere.
    DocumentListRig choice;
    choice.Form().SetMode(DocListModeSelect);
    choice.Form().SetAvailableDocuments(&choice.documents);
    choice.Form().show();
    QTest::keyClick(choice.list, Qt::Key_Control);
    EXPECT_TRUE(choice.view.Calls.isEmpty());
}

TEST(SelectDocumentsForm, AClosedOrDestroyedViewIsLeftAlone) {
    DocumentListRig rig;
    rig.Mark();
    // The view object still exists but reports itself closed. The window must then send it neither
    // marks nor keys.
    rig.view.Open = false;
    rig.ClickRow("J-2");
    QTest::keyClick(rig.list, Qt::Key_Control);
    EXPECT_TRUE(rig.view.Calls.isEmpty());

    auto gone = std::make_unique<FakeToolView>();
    rig.Form().SetView(gone.get());
    // Destroys the view while the window is still set to drive it. The click and key that follow
    // reach freed memory unless the window notices the destruction itself.
    gone.reset();
    rig.ClickRow("J-7");
    QTest::keyClick(rig.list, Qt::Key_Control);
    // Selecting works without a view: J-7 is document 3.
    EXPECT_EQ(FakeToolView::Numbers(rig.Form().SelectedDocuments()).toStdString(), "3");
}

// A failure inside the view a tool window drives is the window's command failing: the person sees
// it in a box, the trace log keeps it, and the window goes on working.
TEST(SelectDocumentsForm, AViewThatFailsToMarkIsShownAndLoggedAndLeavesTheWindowRunning) {
    QBuffer trace;
    trace.open(QIODevice::WriteOnly);
    ProgramObjects objects;
    objects.SetDebug(std::make_unique<MyDebug>(&trace));
    {
        // The inner scope destroys the rig before logging ends, so the window never outlives the
        // debug object that records its failures.
        DocumentListRig rig;
        rig.Mark();
        rig.view.MarkFails = true;
        rig.ClickRow("J-2");
        // The mode was set before marking failed, so the log holds the first half of the pair and
        // no mark.
        EXPECT_EQ(rig.view.Calls.join('|').toStdString(), "selected mode");
        EXPECT_EQ(rig.prompt.Texts, QStringList{"the graph is gone"});
        EXPECT_EQ(rig.prompt.Flags, QList<int>{BoxOKOnly + BoxCritical});
        rig.view.MarkFails = false;
        rig.ClickRow("J-7");
        // The second click runs the full sequence again, mode included; nothing is left over from
        // the failed one.
        EXPECT_EQ(rig.view.Calls.join('|').toStdString(), "selected mode|selected mode|mark 3");
        EXPECT_EQ(rig.prompt.Texts.size(), 1);
    }
    objects.EndDebug();
    EXPECT_TRUE(trace.data().contains("LOG: tool window: the graph is gone"));
}

TEST(SelectDocumentsForm, TheChoiceNeedsASelectionAndItsCloseBoxCancels) {
    DocumentListRig rig;
    rig.Form().SetMode(DocListModeSelect);
    rig.Form().SetAvailableDocuments(&rig.documents);
    rig.Form().show();
    // OK without a selection is refused: the window stays open and the result keeps its initial 0.
    rig.Click("cmdOK");
    EXPECT_TRUE(rig.Form().isVisible());
    EXPECT_EQ(rig.Form().Result(), 0);

    rig.Click("cmdSelectAll");
    rig.Click("cmdOK");
    EXPECT_FALSE(rig.Form().isVisible());
    EXPECT_EQ(rig.Form().Result(), DialogResultOK);
    // The result follows the order of the list given, 3,5,8, and not the rows as sorted by type,
    // which run 5,3,8.
    EXPECT_EQ(FakeToolView::Numbers(rig.Form().SelectedDocuments()).toStdString(), "3,5,8");

    for (const bool closeBox : {false, true}) {
        DocumentListRig cancel;
        cancel.Form().SetMode(DocListModeSelect);
        cancel.Form().SetAvailableDocuments(&cancel.documents);
        cancel.Form().show();
        if (closeBox)
            cancel.Form().close();
        else
            cancel.Click("cmdCancel");
        EXPECT_EQ(cancel.Form().Result(), DialogResultCancel);
        EXPECT_FALSE(cancel.Form().isVisible());
        // Runs pending deferred deletions now. If closing had scheduled the window for deletion,
        // the pointer checked next would already be null.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_TRUE(cancel.form); // hidden, not destroyed: the caller still reads it
    }
}

TEST(SelectDocumentsForm, TheUsersCloseTellsTheOwnerOnceAndSurvivesItsUnload) {
    DocumentListRig rig;
    rig.Mark();
    rig.owner.OnCall = [&] { rig.Form().Unload(); }; // the workbook unloads it from within its close
    QTest::keyClick(rig.list, Qt::Key_Escape);
    EXPECT_TRUE(rig.Form().isVisible()); // Escape does not close the tool window
    // Drops whatever the Escape key sent to the view, so the last check sees only calls made by
    // the closing.
    rig.view.Calls.clear();
    rig.Form().close();
    // A single entry: the Unload made from within the owner's call must not report to the owner a
    // second time.
    EXPECT_EQ(rig.owner.Calls.join('|').toStdString(), "unload documents");
    EXPECT_FALSE(rig.Form().isVisible());
    // The window cannot be deleted inside its own close, so deletion is deferred and has to be run
    // here before the pointer is checked.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(rig.form);
    EXPECT_EQ(rig.view.Calls.size(), 0);
}

// The counterpart to closing by the user: an unload requested by code destroys the window, but the
// owner is not told.
TEST(SelectDocumentsForm, UnloadFromCodeDoesNotCallTheOwner) {
    DocumentListRig rig;
    rig.Mark();
    rig.Form().Unload();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(rig.form);
    EXPECT_TRUE(rig.owner.Calls.isEmpty());
}

TEST(SelectDocumentsForm, TheProgramsChoiceListsAWorkflowsDocuments) {
    Language texts;
    Workflow workflow;
    workflow.Load(QStringLiteral(MODEL_TEST_DATA "/awb-golden.awb"));
    const Workflow::DocList available = workflow.AvailableDocs();
    ProgramDialogs dialogs;
    int rows = 0;
    // Runs the program's dialog once and ends it with the button named. The driver must be set up
    // before SelectDocuments is called, since that call returns only when the dialog has closed.
    auto run = [&](const char* finish) {
        ModalDriver driver;
        driver.Steps << [&rows, finish](QDialog& shown) {
            rows = shown.findChild<ClickList*>()->topLevelItemCount();
            QTest::mouseClick(shown.findChild<QPushButton*>("cmdOK"), Qt::LeftButton); // nothing chosen
            EXPECT_TRUE(shown.isVisible());
            // OK needs a selection, so everything is selected first on that path; otherwise the
            // last click would be refused and the dialog would stay open. Cancel needs none.
            if (QLatin1String(finish) == QLatin1String("cmdOK"))
                QTest::mouseClick(shown.findChild<QPushButton*>("cmdSelectAll"), Qt::LeftButton);
            QTest::mouseClick(shown.findChild<QPushButton*>(finish), Qt::LeftButton);
        };
        return dialogs.SelectDocuments(available);
    };
    auto chosen = run("cmdOK");
    EXPECT_EQ(rows, workflow.NumOfDocs());
    ASSERT_TRUE(chosen);
    EXPECT_EQ(chosen->Count(), workflow.NumOfDocs());
    EXPECT_FALSE(run("cmdCancel"));
}
} // namespace
