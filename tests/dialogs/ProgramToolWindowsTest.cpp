// The program's tool windows as the workbook drives them: made once, refreshed, put aside around
// dialogs, told of a closed view, and closed by the user.
#include "Doubles.h"
#include "ToolFakes.h"
#include "WindowTestSupport.h"

#include "dialogs/ClickList.h"
#include "dialogs/ListForm.h"
#include "dialogs/SelectDocumentsForm.h"
#include "program/ProgramToolWindows.h"

#include "app/Workbook.h"
#include "model/Codes.h"

#include <QApplication>
#include <QLabel>
#include <QScreen>
#include <QTest>
#include <gtest/gtest.h>

namespace {
/// A view the tool windows can drive: the workbook's double and the tool windows' double in one.
class MarkingView : public FakeView, public FakeToolView {
  public:
    using FakeView::FakeView;
};

// Gives the workbook its views and keeps a share of each in `Made`, in the order they were made. A
// test can so reach the view the workbook just opened, and the raw view pointer given to the tool
// windows stays valid after that view closes.
class MarkingViews : public GraphViewFactory {
  public:
    explicit MarkingViews(Log log) : log_(std::move(log)) {}
    QList<std::shared_ptr<MarkingView>> Made;
    std::shared_ptr<WorkbookView> NewView(Workbook& workbook) override {
        Made.append(std::make_shared<MarkingView>(log_, workbook));
        return Made.last();
    }

  private:
    Log log_;
};

// Finds a tool window by its object name among the visible top-level windows. A window that is
// hidden, or closed but not yet deleted, is passed over. Null means that none is showing or that
// the one found is not a `T`, so one assertion covers both.
template <typename T> T* Shown(const char* name) {
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w->objectName() == QLatin1String(name) && w->isVisible()) return dynamic_cast<T*>(w);
    return nullptr;
}

void ClickFirstRow(ClickList& list) {
    QTest::mouseClick(list.viewport(), Qt::LeftButton, Qt::NoModifier,
                      list.visualItemRect(list.topLevelItem(0)).center());
}

// A workbook with one open agent view, wired to doubles for all its services except the tool
// windows, which are the real ones under test. The tests call the workbook's tools and look at the
// windows that result.
struct WorkbookRig : ::testing::Test {
    WorkbookRig() {
        services.dialogs = &dialogs;
        services.prompt = &prompt;
        services.import = &import;
        services.views = &views;
        services.tools = &tools;
        services.host = &host;
        workbook = std::make_shared<Workbook>(services);
        host.Held = workbook;
        // The answers to the dialogs that opening a workbook asks for; they have to be queued
        // before OpenWorkBook runs.
        dialogs.Databases << QStringLiteral("eins.nsf");
        dialogs.ViewNames << QStringLiteral("faelle");
        FieldChoice fields;
        fields.AgentField = QStringLiteral("Bearbeiter");
        fields.TaskField = QStringLiteral("Aufgabe");
        dialogs.Fields << fields;
        dialogs.Filters << NamePartAll;
        EXPECT_NE(workbook->OpenWorkBook(std::make_shared<DBSetting>()), 0);
        EXPECT_TRUE(workbook->OpenView(GraphModeSingle, Entity::Agent, 1, QStringLiteral("A")));
        view = views.Made.last();
        documents = Docs({Doc(4, "Rechnung", "J-4", "04.02.2020"), Doc(6, "Auftrag", "J-6", "06.02.2020")});
        rows.Add(Row(QStringLiteral("Prüfen"), 2, documents));
    }
    // The host holds a second share of the workbook, so both must be dropped before it can go.
    // Only then are the closed windows deleted, while the doubles still exist.
    ~WorkbookRig() override {
        workbook.reset();
        host.Held.reset();
        DeleteClosedWindows();
    }

    Language texts;
    // Members are initialised in the order they are declared: the log comes before the doubles
    // that take it, and the prompt before the tool windows.
    Log log = std::make_shared<QStringList>();
    ScriptedDialogs dialogs{log};
    ScriptedPrompt prompt;
    RecordingImport import{log};
    MarkingViews views{log};
    ProgramToolWindows tools{prompt};
    FakeHost host{log};
    WorkbookServices services;
    std::shared_ptr<Workbook> workbook;
    std::shared_ptr<MarkingView> view;
    Workflow::DocList documents;
    TupelList rows;
};

TEST_F(WorkbookRig, TheListsMarkInTheViewThatFedThemUntilItCloses) {
    workbook->Tools().ShowDocuments(documents, view.get());
    workbook->Tools().ShowTasksOrAgents(rows, Entity::Agent, view.get());
    auto* documentList = Shown<SelectDocumentsForm>("frmSelectDocuments");
    auto* itemList = Shown<ListForm>("frmList");
    ASSERT_TRUE(documentList && itemList);
    EXPECT_EQ(documentList->windowTitle().toStdString(), "Bearbeitete Vorgänge");
    EXPECT_EQ(itemList->windowTitle().toStdString(), "Aufgaben");

    ClickFirstRow(*documentList->findChild<ClickList*>());
    ClickFirstRow(itemList->List());
    // The document list's first row is document 6, although 4 was passed first, so that click
    // marks 6 alone. The item list's single row stands for both documents and marks 4,6.
    EXPECT_EQ(view->Calls.join('|').toStdString(), "selected mode|mark 6|selected mode|mark 4,6");

    // The view closes; the windows stay and leave it alone.
    view->Calls.clear();
    // The view object itself lives on, held by the rig, so any call the windows still made would
    // be recorded.
    view->UserCloses();
    ClickFirstRow(*documentList->findChild<ClickList*>());
    ClickFirstRow(itemList->List());
    QTest::keyClick(&itemList->List(), Qt::Key_Control);
    EXPECT_TRUE(view->Calls.isEmpty());
}

// Over a main window, the two tool windows open beside it where the screen has room (else inside
// its right edge), one below the other, not over each other; the document list says how many cases
// it holds and how many are chosen.
TEST_F(WorkbookRig, ToolWindowsOpenBesideTheMainWindowNotOverEachOther) {
    const QRect free = QGuiApplication::primaryScreen()->availableGeometry();
    struct Case {
        const char* name;
        QRect main; ///< relative to the free screen's top left
        bool beside;
    };
    // A main window a third of the screen wide leaves two thirds free on its right. The second
    // leaves only 16 pixels, too few for a tool window, so both tools must then lie within the
    // main window's frame.
    const Case cases[] = {{"room on the right", QRect(0, 0, free.width() / 3, free.height() - 60), true},
                          {"maximised", QRect(0, 0, free.width() - 16, free.height() - 40), false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QWidget main;
        main.setGeometry(c.main.translated(free.topLeft()));
        main.show();
        tools.SetMainWindow(&main);
        workbook->Tools().ShowTasksOrAgents(rows, Entity::Agent, view.get());
        workbook->Tools().ShowDocuments(documents, view.get());
        auto* documentList = Shown<SelectDocumentsForm>("frmSelectDocuments");
        auto* itemList = Shown<ListForm>("frmList");
        ASSERT_TRUE(documentList && itemList);
        // Lets pending window events be handled before the frames are measured.
        QApplication::processEvents();
        const QRect outer = main.frameGeometry();
        for (QWidget* tool : {static_cast<QWidget*>(documentList), static_cast<QWidget*>(itemList)}) {
            const QRect at = tool->frameGeometry();
            EXPECT_TRUE(free.contains(at)) << tool->objectName().toStdString();
            if (c.beside)
                EXPECT_GT(at.left(), outer.right()) << tool->objectName().toStdString();
            else
                EXPECT_TRUE(outer.contains(at)) << tool->objectName().toStdString();
        }
        EXPECT_FALSE(documentList->frameGeometry().intersects(itemList->frameGeometry()));
        EXPECT_EQ(documentList->findChild<QLabel*>("lblCount")->text().toStdString(), "Vorgänge: 2");
        // Selected from code, without a click: the count follows the selection itself, however it
        // came about.
        documentList->findChild<ClickList*>()->topLevelItem(1)->setSelected(true);
        EXPECT_EQ(documentList->findChild<QLabel*>("lblCount")->text().toStdString(),
                  "Vorgänge: 2, gewählt: 1");
        // Both windows are unloaded and deleted, so the next case makes new ones and places them
        // by its own main window.
        workbook->Tools().UnloadSelectDocuments();
        workbook->Tools().UnloadFrmList();
        DeleteClosedWindows();
        // `main` ends with this pass of the loop while the tool windows object lives on, so it
        // must not keep the pointer.
        tools.SetMainWindow(nullptr);
    }
}

TEST_F(WorkbookRig, ToolWindowsGoAsideAroundADialogAndComeBack) {
    workbook->Tools().ShowDocuments(documents, view.get(), QStringLiteral("Vorgänge im Differenzworkflow"));
    auto* documentList = Shown<SelectDocumentsForm>("frmSelectDocuments");
    ASSERT_TRUE(documentList);
    EXPECT_EQ(documentList->windowTitle().toStdString(), "Vorgänge im Differenzworkflow");
    {
        // Hides the tool windows for as long as this object lives; the end of the block brings
        // them back. They are hidden and not deleted, so the plain pointer stays usable.
        ToolWindowsAside aside(workbook);
        EXPECT_FALSE(documentList->isVisible());
    }
    EXPECT_TRUE(documentList->isVisible());
    // A second request reuses the window with its own title again.
    workbook->Tools().ShowDocuments(documents, view.get());
    EXPECT_EQ(Shown<SelectDocumentsForm>("frmSelectDocuments"), documentList);
    EXPECT_EQ(documentList->windowTitle().toStdString(), "Bearbeitete Vorgänge");
}

TEST_F(WorkbookRig, TheUsersCloseMakesTheWorkbookForgetTheWindow) {
    workbook->Tools().ShowDocuments(documents, view.get());
    workbook->Tools().ShowTasksOrAgents(rows, Entity::Task, view.get());
    // QPointers, because the windows are deleted during the test and the checks below need to see
    // that.
    QPointer<SelectDocumentsForm> documentList = Shown<SelectDocumentsForm>("frmSelectDocuments");
    QPointer<ListForm> itemList = Shown<ListForm>("frmList");
    ASSERT_TRUE(documentList && itemList);
    documentList->close();
    itemList->close();
    // The workbook forgets a window as soon as it closes; the window object itself goes only with
    // DeleteClosedWindows.
    EXPECT_FALSE(workbook->Tools().SelectDocumentsLoad());
    EXPECT_FALSE(workbook->Tools().FrmListLoad());
    DeleteClosedWindows();
    EXPECT_FALSE(documentList);
    EXPECT_FALSE(itemList);

    // The next request makes new ones.
    workbook->Tools().ShowDocuments(documents, view.get());
    EXPECT_TRUE(workbook->Tools().SelectDocumentsLoad());
    EXPECT_TRUE(Shown<SelectDocumentsForm>("frmSelectDocuments"));
}

TEST_F(WorkbookRig, ClosingTheAnalysisTakesTheWindowsWithIt) {
    workbook->Tools().ShowDocuments(documents, view.get());
    workbook->Tools().ShowTasksOrAgents(rows, Entity::Task, view.get());
    QPointer<QWidget> documentList = Shown<QWidget>("frmSelectDocuments");
    QPointer<QWidget> itemList = Shown<QWidget>("frmList");
    workbook->CloseWorkBook();
    // After the workbook closes, a window may be gone already or be hidden and waiting for its
    // deletion. Either will do here; after DeleteClosedWindows it must be gone.
    const QWidget* stillThere = documentList.data();
    EXPECT_FALSE(stillThere && stillThere->isVisible());
    DeleteClosedWindows();
    EXPECT_FALSE(documentList);
    EXPECT_FALSE(itemList);
}
} // namespace
