// The statistics window offscreen: it follows the spreadsheet's visibility and window states,
// shows each workbook with its sheets and charts, ends the spreadsheet when the person closes it,
// saves and hands on workbooks; pictures of it in both languages.
#include "Doubles.h"
#include "SheetDoubles.h"
#include "WindowTestSupport.h"

#include "sheet/StatisticsWindow.h"
#include "sheet/XlsxExport.h"

#include "model/ProgramTexts.h"

#include "model/ApplicationInfo.h"
#include "model/ProgramObjects.h"

#include <QAbstractItemModel>
#include <QAction>
#include <QApplication>
#include <QBarCategoryAxis>
#include <QBarSeries>
#include <QBarSet>
#include <QChart>
#include <QChartView>
#include <QClipboard>
#include <QDate>
#include <QKeyEvent>
#include <QLabel>
#include <QListWidget>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QPieSeries>
#include <QScreen>
#include <QSet>
#include <QTabWidget>
#include <QTableView>
#include <algorithm>
#include <gtest/gtest.h>
#include <sys/stat.h>

namespace {
// The sheet name the tests open in a new workbook; it must match the template's first sheet letter
// for letter, since the first test also expects it as the text of tab 0.
const QString Data = QStringLiteral("Bearbeitete Vorgänge");
// Cells end with a tab and rows with a carriage return. One header row and three agents in five
// columns give four chart series, because the first column holds the category names.
const QString Table = QStringLiteral("Bearbeiter\tSchritt 1\tSchritt 2\tSchritt 3\tLetzter Bearbeiter\t\r"
                                     "Anna Adler\t3\t1\t0\t2\t\r"
                                     "Bernd Berg\t1\t2\t2\t1\t\r"
                                     "Clara Conrad\t0\t1\t3\t1\t\r");

// Finds the windows among the application's top-level widgets, which include hidden ones. A window
// that was closed but still awaits deletion is therefore counted too, which is why tests call
// DeleteClosedWindows before they expect an empty list.
QList<StatisticsWindow*> Windows() {
    QList<StatisticsWindow*> windows;
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* s = dynamic_cast<StatisticsWindow*>(w)) windows.append(s);
    return windows;
}

// Tests drive the spreadsheet through xl, as a statistic would, and then look at the Qt window
// found by Windows(). Prompts, file dialogs and opened addresses go to the recording members, so
// no real dialog blocks a run. The seams point into this object, so xl has to end before those
// members do.
class StatisticsWindowTest : public ::testing::Test {
  protected:
    void SetUp() override {
        objects.SetApplicationInfo(std::make_unique<ApplicationInfo>(&RawResString));
        StatisticsWindowSeams seams;
        seams.prompt = &prompt;
        seams.files = &files;
        // Notes the address first and then answers with openSucceeds as it stands at the time of
        // the call. A test can thus switch to failure midway and still find the failed address in
        // the list.
        seams.openUrl = [this](const QUrl& url) {
            opened.append(url);
            return openSucceeds;
        };
        // The save dialog starts in this temporary folder, so a test leaves nothing in the user's
        // own folders.
        seams.saveFolder = out.path();
        seams.owner = &owner;
        // Handing over the starter creates no window yet; that happens with the first
        // OpenWorkBook, as the first test checks.
        xl = std::make_unique<XLAccess>(prompt, StatisticsWindow::Starter(seams));
    }

    void TearDown() override {
        // Ends the spreadsheet while the prompt, file dialogs and owner it points to still exist.
        // A test may have reset xl already; a second reset of an empty pointer does nothing.
        xl.reset();
        // Windows closed during the test may still wait for their deferred deletion, which would
        // make the check below count them.
        DeleteClosedWindows();
        EXPECT_TRUE(Windows().isEmpty()) << "the program's end closes the window";
        objects.End();
    }

    // What a statistic does: a new workbook from its template, the table pasted, the charts
    // pointed, the window shown (restored when minimised) with the workbook maximised.
    WorkbookRef RunStatistic(const QString& file = QStringLiteral("WorkstepAgent.xlt"),
                             const QString& table = Table) {
        QString folder = templates.Path();
        WorkbookRef workbook = xl->OpenWorkBook(folder, file);
        // Without a workbook there is nothing to paste into. Callers that go on to use the result
        // can check for null.
        if (!workbook) return nullptr;
        SheetRef data = xl->OpenSheet(workbook, Data);
        // Rows and columns count from 1 here, while the grid's model, read further down in the
        // tests, counts from 0.
        EXPECT_TRUE(xl->Paste(data, 1, 1, table));
        const auto rows = SplitTable(table);
        // The first row sets the width for the chart range. A table without rows counts as one
        // column, so front() is not called on an empty list.
        const int columns = int(rows.empty() ? 1 : rows.front().size());
        for (const auto& sheet : workbook->Sheets())
            if (sheet->SheetKind() == Sheet::ChartKind) {
                // Chart sheets share one range, from the header row and name column to the last
                // cell: 4 rows by 5 columns for the default table.
                EXPECT_TRUE(xl->ChartWizard(sheet, data, 1, 1, int(rows.size()), columns));
            }
        xl->Visible(true);
        // A maximised window is left as it is; calling WindowState(StateNormal) unconditionally
        // would shrink it, which the test of the window states would notice.
        if (xl->WindowState() == XLAccess::StateMinimized) xl->WindowState(XLAccess::StateNormal);
        workbook->SetWindowState(SheetStateMaximized);
        return workbook;
    }

    // Uses EXPECT_EQ because gtest's ASSERT macros cannot be used in a function that returns a
    // value. With no window it returns null, so tests check the pointer before they rely on it.
    StatisticsWindow* Window() {
        const auto windows = Windows();
        EXPECT_EQ(windows.size(), 1);
        return windows.isEmpty() ? nullptr : windows.front();
    }

    TemplateFolder templates;
    // QTemporaryDir removes the folder and its contents when the fixture is destroyed, including
    // the workbooks saved there.
    QTemporaryDir out;
    RecordingPrompt prompt;
    ScriptedFileDialogs files;
    QList<QUrl> opened;
    // The answer openUrl gives; set to false it plays a system that cannot open the file.
    bool openSucceeds = true;
    QWidget owner; ///< the main window the statistics belong to
    // Held by pointer so that a test can end the spreadsheet in the middle, as the program's end
    // would.
    std::unique_ptr<XLAccess> xl;
    ProgramObjects objects;
};

// Runs from the untouched start through a hidden window to a shown statistic, then compares grid
// and chart with the pasted table. The first workbook is opened and closed just to prove that the
// window is reused and that numbering goes on.
TEST_F(StatisticsWindowTest, AStatisticShowsItsWorkbookMaximisedWithASheetTabEach) {
    EXPECT_FALSE(xl->Visible());
    EXPECT_TRUE(Windows().isEmpty()) << "nothing starts before the first statistic";

    QString folder = templates.Path();
    WorkbookRef workbook = xl->OpenWorkBook(folder, QStringLiteral("WorkstepAgent.xlt"));
    StatisticsWindow* window = Window();
    ASSERT_TRUE(window);
    EXPECT_FALSE(window->isVisible()) << "a new spreadsheet starts hidden";
    // Closes without saving. The number 1 is used up by this workbook, so the next one from the
    // same template is titled WorkstepAgent2.
    xl->CloseWorkBook(workbook, false);

    workbook = RunStatistic();
    // The same window object must serve the second workbook; a new one for each statistic would
    // fail here.
    ASSERT_EQ(Window(), window);
    EXPECT_TRUE(window->isVisible());
    EXPECT_FALSE(window->isMinimized());
    QMdiSubWindow* frame = window->WorkbookWindow(*workbook);
    ASSERT_TRUE(frame);
    EXPECT_TRUE(frame->isMaximized());
    EXPECT_EQ(frame->windowTitle(), "WorkstepAgent2");
    EXPECT_EQ(window->Area()->subWindowList().size(), 1) << "the closed workbook's window went with it";
    EXPECT_EQ(window->ActiveWorkbook(), workbook);

    QTabWidget* tabs = window->SheetTabs(*workbook);
    ASSERT_TRUE(tabs);
    // The data sheet and the template's two chart sheets, in the workbook's order.
    ASSERT_EQ(tabs->count(), 3);
    EXPECT_EQ(tabs->tabText(0), Data);
    EXPECT_EQ(tabs->tabText(1), "Bearbeiter Diagramm");
    EXPECT_EQ(tabs->tabText(2), "Bearbeitungsschritte Diagramm");

    auto* grid = qobject_cast<QTableView*>(tabs->widget(0));
    ASSERT_TRUE(grid);
    const QAbstractItemModel* cells = grid->model();
    EXPECT_EQ(cells->headerData(0, Qt::Horizontal).toString(), "A");
    // Column letters go on after Z: index 25 is Z and index 26 is AA.
    EXPECT_EQ(cells->headerData(26, Qt::Horizontal).toString(), "AA");
    EXPECT_EQ(cells->index(0, 0).data().toString(), "Bearbeiter");
    // Model indexes count from 0, so this is the fourth row and fifth column: the last agent's 1
    // under the last heading.
    EXPECT_EQ(cells->index(3, 4).data().toString(), "1");
    // Numbers stand on the right. The test masks the flags, so a vertical alignment may be
    // combined with it.
    EXPECT_TRUE(cells->index(3, 4).data(Qt::TextAlignmentRole).value<Qt::Alignment>() & Qt::AlignRight);
    // Row index 4 lies just below the table's four rows and must give no value at all, not an
    // empty text.
    EXPECT_FALSE(cells->index(4, 0).data().isValid());

    // Entity chart: series in columns, one per step, categories the agents.
    auto* view = tabs->widget(1)->findChild<QChartView*>();
    ASSERT_TRUE(view);
    QChart* chart = view->chart();
    EXPECT_EQ(chart->title(), "Schritte je Bearbeiter nach Bearbeitungsschritt");
    ASSERT_EQ(chart->series().size(), 1);
    // Casts to the common base class, so the check holds for grouped and stacked bars alike.
    auto* bars = qobject_cast<QAbstractBarSeries*>(chart->series().front());
    ASSERT_TRUE(bars);
    // Five columns less the one with names leave four bar sets: three steps and the last column.
    ASSERT_EQ(bars->count(), 4);
    EXPECT_EQ(bars->barSets().front()->label(), "Schritt 1");
    EXPECT_EQ(bars->barSets().front()->at(0), 3);
    const auto axes = chart->axes(Qt::Horizontal);
    ASSERT_EQ(axes.size(), 1);
    EXPECT_EQ(qobject_cast<QBarCategoryAxis*>(axes.front())->categories(),
              QStringList({"Anna Adler", "Bernd Berg", "Clara Conrad"}));
}

// The window opens over the window it belongs to, as far as the screen lets it, never beyond the
// screen's edge.
TEST_F(StatisticsWindowTest, TheWindowOpensOverItsOwnerInsideTheScreen) {
    const QRect free = QGuiApplication::primaryScreen()->availableGeometry();
    // The owner sits near the right and upper edges on purpose. Its centre is about 140 pixels
    // from the right edge, so a statistics window wider than 280 pixels cannot be centred on it
    // and has to be moved inwards.
    owner.setGeometry(QRect(free.right() - 260, free.top() + 30, 240, 180));
    owner.show();
    ASSERT_TRUE(RunStatistic());
    StatisticsWindow* window = Window();
    ASSERT_TRUE(window);
    // Lets the show and move events arrive first, so that the frame is read where the window ended
    // up.
    QApplication::processEvents();
    const QRect frame = window->frameGeometry();
    EXPECT_TRUE(free.contains(frame))
        << frame.x() << "," << frame.y() << " " << frame.width() << "x" << frame.height();
    // The window wants this centre and gets the nearest one that keeps it on the screen. On a
    // screen of x 0 to 799 the owner's centre is near 658; a frame 600 wide may have its centre
    // between 300 and 499, so 499 is expected.
    const QPoint wish = owner.frameGeometry().center();
    // Before it is first shown the window's frame is guessed: up to that much off.
    EXPECT_NEAR(frame.center().x(),
                std::clamp(wish.x(), free.left() + frame.width() / 2, free.right() - frame.width() / 2), 20);
    EXPECT_NEAR(frame.center().y(),
                std::clamp(wish.y(), free.top() + frame.height() / 2, free.bottom() - frame.height() / 2),
                41);
}

// The view is fetched once, before the second paste, and read again afterwards. It thereby proves
// that the existing chart is redrawn rather than replaced by another view.
TEST_F(StatisticsWindowTest, AnEmptyTableShowsAnEmptyChartAndLaterCellsRedrawIt) {
    // The table is a header row with a corner cell and no data. The doubled backslash puts a real
    // backslash into the text, not a line break.
    WorkbookRef workbook = RunStatistic(QStringLiteral("AgentMatrix.xlt"), QStringLiteral("von\\nach\t\r"));
    StatisticsWindow* window = Window();
    auto* view = window->SheetTabs(*workbook)->widget(1)->findChild<QChartView*>();
    ASSERT_TRUE(view);
    EXPECT_TRUE(view->chart()->series().isEmpty());
    EXPECT_EQ(view->chart()->title(), "Übergaben von Bearbeiter zu Bearbeiter");

    SheetRef data = xl->OpenSheet(workbook, Data);
    // Pastes three rows by three columns over the same top left cell, so the old corner is
    // overwritten.
    ASSERT_TRUE(xl->Paste(data, 1, 1, QStringLiteral("von\\nach\tA\tB\t\rA\t0\t1\t\rB\t1\t0\t\r")));
    ASSERT_TRUE(xl->ChartWizard(xl->OpenSheet(workbook, QStringLiteral("Balkendiagramm")), data, 1, 1, 3, 3));
    ASSERT_EQ(view->chart()->series().size(), 1);
    // Three columns less the one with names leave two bar sets.
    EXPECT_EQ(qobject_cast<QAbstractBarSeries*>(view->chart()->series().front())->count(), 2);
    auto* grid = qobject_cast<QTableView*>(window->SheetTabs(*workbook)->widget(0));
    // Row B under column A holds 1, so the grid shows the later paste as well.
    EXPECT_EQ(grid->model()->index(2, 1).data().toString(), "1");
}

// A workbook's window is titled with what it holds once the statistic says so, else its name.
TEST_F(StatisticsWindowTest, AWorkbooksWindowShowsItsCaption) {
    WorkbookRef workbook = RunStatistic();
    QMdiSubWindow* frame = Window()->WorkbookWindow(*workbook);
    ASSERT_TRUE(frame);
    EXPECT_EQ(frame->windowTitle(), workbook->Name());
    const QString caption = QStringLiteral("Struktur Übersicht - Beschaffung, 14.12.2026");
    workbook->SetCaption(caption);
    EXPECT_EQ(frame->windowTitle(), caption);
    EXPECT_EQ(workbook->Name(), "WorkstepAgent1") << "the file's name stays";
    EXPECT_TRUE(Window()->windowTitle().contains(caption)) << Window()->windowTitle().toStdString();
}

// Checks both directions: states set through xl reach the window, and states set on the window are
// what xl reports.
TEST_F(StatisticsWindowTest, AMinimisedWindowIsRestoredAndAMaximisedOneStays) {
    RunStatistic();
    StatisticsWindow* window = Window();
    xl->WindowState(XLAccess::StateMinimized);
    EXPECT_TRUE(window->isMinimized());
    // The second statistic finds the window minimised and brings it back to normal size, not to
    // maximised.
    RunStatistic();
    EXPECT_FALSE(window->isMinimized());
    EXPECT_FALSE(window->isMaximized());
    EXPECT_EQ(xl->WindowState(), XLAccess::StateNormal);

    xl->WindowState(XLAccess::StateMaximized);
    // RunStatistic changes the window's state just when it is minimised, so the maximised state
    // has to survive this run.
    RunStatistic();
    EXPECT_TRUE(window->isMaximized());
    EXPECT_EQ(xl->WindowState(), XLAccess::StateMaximized);

    // States the person chooses are what the spreadsheet reports.
    window->showMinimized();
    EXPECT_EQ(xl->WindowState(), XLAccess::StateMinimized);
    window->showNormal();
    EXPECT_EQ(xl->WindowState(), XLAccess::StateNormal);
    xl->Visible(false);
    EXPECT_FALSE(window->isVisible());
}

TEST_F(StatisticsWindowTest, ClosingTheWindowEndsTheSpreadsheetAndTheNextStatisticOpensANewOne) {
    WorkbookRef first = RunStatistic();
    StatisticsWindow* window = Window();
    // The application and the first workbook are kept by reference, so that their state can still
    // be asked after the window is gone.
    auto application = xl->Application();
    window->close();
    DeleteClosedWindows();
    EXPECT_TRUE(Windows().isEmpty());
    EXPECT_FALSE(application->IsAlive());
    EXPECT_FALSE(first->IsOpen());
    EXPECT_FALSE(xl->Visible());

    WorkbookRef second = RunStatistic();
    ASSERT_TRUE(second);
    // The new spreadsheet counts afresh: its first workbook is number 1 again, although the ended
    // one had used that number.
    EXPECT_EQ(second->Name(), "WorkstepAgent1");
    StatisticsWindow* another = Window();
    ASSERT_TRUE(another);
    EXPECT_TRUE(another->isVisible());
    EXPECT_TRUE(another->WorkbookWindow(*second));
    // Neither closing with an unsaved workbook nor starting anew may ask the person anything.
    EXPECT_TRUE(prompt.Boxes.isEmpty());
}

TEST_F(StatisticsWindowTest, TheProgramsEndTakesTheWindowAtOnce) {
    WorkbookRef workbook = RunStatistic();
    auto application = xl->Application();
    // No DeleteClosedWindows follows, so the window has to be deleted within this call. At the
    // program's end no event loop would be left to carry out a deferred deletion.
    xl.reset();
    EXPECT_TRUE(Windows().isEmpty()) << "gone without an event loop to delete it";
    EXPECT_FALSE(application->IsAlive());
    EXPECT_FALSE(workbook->IsOpen());
}

TEST_F(StatisticsWindowTest, ClosingAWorkbooksWindowClosesTheWorkbookAndNoOther) {
    WorkbookRef first = RunStatistic();
    WorkbookRef second = RunStatistic(QStringLiteral("AgentMatrix.xlt"));
    StatisticsWindow* window = Window();
    ASSERT_EQ(window->Area()->subWindowList().size(), 2);
    // The menu action is found by its object name, which therefore has to stay the same if the
    // menu is rebuilt.
    auto* saveAs = window->findChild<QAction*>(QStringLiteral("mnuSaveAs"));
    ASSERT_TRUE(saveAs);
    EXPECT_TRUE(saveAs->isEnabled());
    // Closes from the window's side, as the person would; the second half of the test closes from
    // the statistic's side.
    window->WorkbookWindow(*first)->close();
    DeleteClosedWindows();
    EXPECT_FALSE(first->IsOpen());
    EXPECT_TRUE(second->IsOpen());
    EXPECT_EQ(window->Area()->subWindowList().size(), 1);
    EXPECT_TRUE(xl->Application()->IsAlive());

    // And a workbook the statistic closes leaves the window.
    xl->CloseWorkBook(second, false);
    DeleteClosedWindows();
    EXPECT_TRUE(window->Area()->subWindowList().isEmpty());
    EXPECT_FALSE(saveAs->isEnabled()) << "nothing to save";
    RunStatistic();
    EXPECT_TRUE(saveAs->isEnabled()) << "the new workbook's window is active";
}

TEST_F(StatisticsWindowTest, AWorkbookIsSavedAsXlsxOrHandedToTheSpreadsheetProgram) {
    WorkbookRef workbook = RunStatistic();
    StatisticsWindow* window = Window();

    // No answer has been scripted yet, which counts as a cancelled dialog: nothing is saved and no
    // box appears.
    EXPECT_FALSE(window->SaveWorkbookAs(workbook)) << "cancelled";
    ASSERT_EQ(files.Requests.size(), 1);
    EXPECT_TRUE(files.Requests[0].save);
    EXPECT_EQ(files.Requests[0].folder, out.path());
    EXPECT_EQ(files.Requests[0].defaultExt, "xlsx");
    EXPECT_TRUE(files.Requests[0].filter.endsWith(u"|*.xlsx"));

    const QString named = out.filePath(QStringLiteral("Auswertung"));
    // The answers are used up in order. The first name lacks an extension and must get .xlsx
    // appended; the second lies in a folder that does not exist, so writing fails and a box has to
    // name the path.
    files.Answers = {named, out.filePath(QStringLiteral("missing/x.xlsx"))};
    EXPECT_TRUE(window->SaveWorkbookAs(workbook));
    EXPECT_TRUE(QFileInfo::exists(named + QStringLiteral(".xlsx")));
    EXPECT_TRUE(prompt.Boxes.isEmpty());
    EXPECT_FALSE(window->SaveWorkbookAs(workbook));
    ASSERT_EQ(prompt.Boxes.size(), 1);
    EXPECT_EQ(prompt.Boxes[0].flags, BoxOKOnly + BoxCritical);
    EXPECT_TRUE(prompt.Boxes[0].text.contains(u"missing/x.xlsx"));

    // The dialog proposes the statistic's name and the day.
    EXPECT_EQ(files.Requests[0].fileName,
              StatisticsWindow::ProposedFileName(*workbook, QDate::currentDate()));
    // A fixed day shows the pattern: the workbook's name, an underscore and the date as year,
    // month and day, which sorts by time in a folder.
    EXPECT_EQ(StatisticsWindow::ProposedFileName(*workbook, QDate(2026, 12, 13)),
              "WorkstepAgent1_2026-12-13.xlsx");

    // Drops the box of the failed save, so that the count below covers the hand-over alone.
    prompt.Boxes.clear();
    EXPECT_TRUE(window->OpenInSpreadsheetProgram(workbook));
    ASSERT_EQ(opened.size(), 1);
    EXPECT_TRUE(opened[0].isLocalFile());
    EXPECT_TRUE(opened[0].toLocalFile().endsWith(u"/WorkstepAgent1.xlsx"));
    EXPECT_TRUE(QFileInfo::exists(opened[0].toLocalFile()));
    // Handed over from a folder of the program's own: no other user may look in, and its name
    // cannot be guessed from the process.
    const QString folder = QFileInfo(opened[0].toLocalFile()).absolutePath();
    // lstat does not follow a symbolic link, so a link to a folder would fail the directory check
    // below.
    struct stat info {};
    ASSERT_EQ(::lstat(QFile::encodeName(folder).constData(), &info), 0);
    EXPECT_TRUE(S_ISDIR(info.st_mode));
    // The mask keeps the special bits along with the nine permission bits, so a set sticky or
    // set-group bit would fail too. 0700 leaves access to the owner alone.
    EXPECT_EQ(info.st_mode & 07777, 0700u);
    EXPECT_EQ(info.st_uid, ::getuid());
    EXPECT_FALSE(folder.endsWith(QStringLiteral("-") + QString::number(QCoreApplication::applicationPid())));
    openSucceeds = false;
    // The attempt still writes the file and records its address as opened[1]; just the opening
    // fails, so the box can point to the finished file.
    EXPECT_FALSE(window->OpenInSpreadsheetProgram(workbook));
    ASSERT_EQ(prompt.Boxes.size(), 1);
    EXPECT_TRUE(prompt.Boxes[0].text.contains(opened[1].toLocalFile())) << "the box says where the file is";
    QFile::remove(opened[0].toLocalFile());
}

// Ctrl+C in the grid copies the selected range, not just the current cell.
TEST_F(StatisticsWindowTest, CtrlCCopiesTheSelectedRangeAsTabSeparatedRows) {
    WorkbookRef workbook = RunStatistic();
    auto* grid = qobject_cast<QTableView*>(Window()->SheetTabs(*workbook)->widget(0));
    ASSERT_TRUE(grid);
    // The corners of a selection, both included, and the text expected on the clipboard.
    struct Case {
        QModelIndex from, to;
        const char* text;
    };
    const QAbstractItemModel* m = grid->model();
    // Cells are joined by tabs and rows by line feeds, with none after the last row. The first
    // case covers rows 0 to 2 of columns 1 and 2, header included. The third reaches one row below
    // the table, whose blank cells leave a lone tab.
    const Case cases[] = {
        {m->index(0, 1), m->index(2, 2), "Schritt 1\tSchritt 2\n3\t1\n1\t2"},
        {m->index(1, 0), m->index(1, 0), "Anna Adler"},
        {m->index(3, 3), m->index(4, 4), "3\t1\n\t"},
    };
    for (const Case& c : cases) {
        // A known text first, so a key press that copies nothing cannot pass on what the previous
        // case left behind.
        QGuiApplication::clipboard()->setText(QStringLiteral("before"));
        grid->selectionModel()->select(QItemSelection(c.from, c.to), QItemSelectionModel::ClearAndSelect);
        QKeyEvent press(QEvent::KeyPress, Qt::Key_C, Qt::ControlModifier);
        // sendEvent delivers at once and does not take ownership, so the event can live on the
        // stack.
        QCoreApplication::sendEvent(grid, &press);
        EXPECT_EQ(QGuiApplication::clipboard()->text(), QString::fromUtf8(c.text));
    }
}

// A hand-over matrix of thousands of items shows as its grid and a chart of what can be drawn; a
// copy of all of it is refused with the reason instead of filling memory.
TEST_F(StatisticsWindowTest, AMatrixOfMillionsOfCellsShowsAndACopyOfItAllIsRefused) {
    QString folder = templates.Path();
    WorkbookRef workbook = xl->OpenWorkBook(folder, QStringLiteral("AgentMatrix.xlt"));
    ASSERT_TRUE(workbook);
    // With its header row and column the matrix has 3001 by 3001 cells, a little over nine
    // million.
    constexpr int n = 3000;
    const CellTable table = DiagonalMatrix(n);
    SheetRef data = xl->OpenSheet(workbook, Data);
    // Passes the finished cell table instead of tab-separated text, so millions of cells need not
    // be joined and split again. RunStatistic takes text, which is why its steps are repeated
    // here.
    ASSERT_TRUE(xl->Paste(data, 1, 1, table));
    for (const auto& sheet : workbook->Sheets())
        if (sheet->SheetKind() == Sheet::ChartKind) {
            ASSERT_TRUE(xl->ChartWizard(sheet, data, 1, 1, n + 1, n + 1));
        }
    xl->Visible(true);
    QTabWidget* tabs = Window()->SheetTabs(*workbook);
    ASSERT_TRUE(tabs);
    auto* grid = qobject_cast<QTableView*>(tabs->widget(0));
    ASSERT_TRUE(grid);
    // At least this many: the grid may offer blank rows and columns beyond the table.
    EXPECT_GE(grid->model()->rowCount(), n + 1);
    EXPECT_GE(grid->model()->columnCount(), n + 1);
    // The far corner of the diagonal holds n, and the cell at the start of the same row holds 0.
    EXPECT_EQ(grid->model()->index(n, n).data().toString(), QString::number(n));
    EXPECT_EQ(grid->model()->index(n, 1).data().toString(), QStringLiteral("0"));
    auto* page = tabs->widget(1)->findChild<QLabel*>(QStringLiteral("ChartNote"));
    ASSERT_TRUE(page);
    // The note above the chart has to mention the full number of items, since the chart draws a
    // part of them.
    EXPECT_TRUE(page->text().contains(QString::number(n))) << page->text().toStdString();

    QGuiApplication::clipboard()->setText(QStringLiteral("before"));
    prompt.Boxes.clear();
    grid->selectAll();
    QKeyEvent press(QEvent::KeyPress, Qt::Key_C, Qt::ControlModifier);
    QCoreApplication::sendEvent(grid, &press);
    // The old text must survive; a refused copy may not clear the clipboard.
    EXPECT_EQ(QGuiApplication::clipboard()->text(), QStringLiteral("before"));
    ASSERT_EQ(prompt.Boxes.size(), 1);
    // The box names the number of selected cells. The product is widened to 64 bits before
    // multiplying, so a larger grid could not overflow int.
    EXPECT_TRUE(prompt.Boxes[0].text.contains(
        QString::number(int64_t(grid->model()->rowCount()) * grid->model()->columnCount())))
        << prompt.Boxes[0].text.toStdString();
}

// The window's boxes and dialogs belong to the main window, which comes up when they close; the
// statistics window goes back in front.
TEST_F(StatisticsWindowTest, TheWindowStaysInFrontAfterItsOwnBoxes) {
    WorkbookRef workbook = RunStatistic();
    StatisticsWindow* window = Window();
    QWidget main;
    main.show();
    // Runs while the box is up and brings the other window to the front, which is the situation
    // the statistics window has to recover from.
    prompt.WhileShown = [&main] {
        main.raise();
        main.activateWindow();
        QCoreApplication::processEvents();
    };
    // The missing folder makes the save fail, which is the simplest way to get a box from the
    // window.
    files.Answers = {out.filePath(QStringLiteral("missing/x.xlsx"))};
    EXPECT_FALSE(window->SaveWorkbookAs(workbook));
    ASSERT_EQ(prompt.Boxes.size(), 1);
    // Changes of activation arrive as events, so they are processed before the active window is
    // asked for.
    QCoreApplication::processEvents();
    EXPECT_EQ(QApplication::activeWindow(), window);
    // The hook refers to the local window by reference and must not outlive it.
    prompt.WhileShown = nullptr;
}

TEST_F(StatisticsWindowTest, PicturesInBothLanguages) {
    // One agent with three steps and no last column: a single row of values, which the first chart
    // of this template shows as a pie.
    const QString pie = QStringLiteral("Bearbeiter\tAntrag prüfen\tBescheid schreiben\tAkte schließen\t\r"
                                       "Bernd Berg\t4\t2\t1\t\r");
    for (int language : {0, int(LanguageOffsetEnglish)}) {
        // Set before the statistics run, so that the texts made for their workbooks and window
        // come out in this language.
        TheApplicationInfo->nLanguage = int16_t(language);
        const QString suffix = language ? QStringLiteral("en") : QStringLiteral("de");
        WorkbookRef steps = RunStatistic();
        WorkbookRef one = RunStatistic(QStringLiteral("SingleOneAgent.xlt"), pie);
        StatisticsWindow* window = Window();
        window->showNormal();
        // A fixed size keeps the pictures comparable between runs and languages.
        window->resize(1000, 700);
        window->Area()->setActiveSubWindow(window->WorkbookWindow(*steps));
        // Holds a reference to the workbook variable, which outlives the list in each round of the
        // loop.
        struct Shot {
            const WorkbookRef& workbook;
            int tab;
            const char* name;
        };
        const Shot shots[] = {{steps, 0, "data"},
                              {steps, 1, "stacked"},
                              {steps, 2, "steps"},
                              {one, 1, "pie"},
                              {one, 2, "bars"}};
        QDir().mkpath(QStringLiteral(PICTURE_DIR));
        for (const Shot& shot : shots) {
            window->Area()->setActiveSubWindow(window->WorkbookWindow(*shot.workbook));
            window->SheetTabs(*shot.workbook)->setCurrentIndex(shot.tab);
            // Lets the newly chosen tab be laid out and painted before it is grabbed.
            QCoreApplication::processEvents();
            const QString file =
                QStringLiteral(PICTURE_DIR "/statistics-window-%1-%2.png").arg(suffix, shot.name);
            EXPECT_TRUE(window->grab().save(file)) << file.toStdString();
        }
        QMenu* file = window->findChild<QMenu*>(QStringLiteral("mnuFile"));
        ASSERT_TRUE(file);
        // popup returns at once, whereas exec would wait here for a choice.
        file->popup(window->mapToGlobal(QPoint(0, 20)));
        QCoreApplication::processEvents();
        EXPECT_TRUE(
            file->grab().save(QStringLiteral(PICTURE_DIR "/statistics-window-%1-file-menu.png").arg(suffix)));
        file->hide();
        EXPECT_TRUE(window->windowTitle().startsWith(language ? u"Statistics" : u"Statistik"))
            << window->windowTitle().toStdString();
        auto* pieView = window->SheetTabs(*one)->widget(1)->findChild<QChartView*>();
        ASSERT_TRUE(pieView);
        // value(0) gives null for an empty list where front() would be undefined, so a missing
        // series ends in the assertion below.
        auto* slices = qobject_cast<QPieSeries*>(pieView->chart()->series().value(0));
        ASSERT_TRUE(slices);
        EXPECT_EQ(slices->count(), 3);
        // A slice's label joins the step's name and its count; the name comes from the table and
        // stays the same in both languages.
        EXPECT_EQ(slices->slices().front()->label(), "Antrag prüfen: 4");
    }
}
} // namespace

namespace {
// A generated log's tables: `n` agents with long names over `levels` step levels, and their
// hand-over matrix; counts from a fixed sequence.
QString LongName(int i) {
    static const char* const first[] = {"Monika Krause", "Jens Albrecht", "Sabine Dietrich", "Ole Brandt"};
    static const char* const units[] = {"Kreditoren/Buchhaltung/Finanzen", "Einkauf/Beschaffung",
                                        "Lager/Logistik"};
    // The index itself is part of the name, so names stay distinct although person and unit repeat
    // every 12. For i = 5 they are entry 1 of the first list and entry 2 of the second.
    return QStringLiteral("%1 %2/%3/Firma/DE")
        .arg(QLatin1String(first[i % 4]))
        .arg(i)
        .arg(QLatin1String(units[i % 3]));
}

// Builds the tab and carriage return format of RunStatistic: a name, `levels` step columns and the
// last column in a row.
QString ManyAgentsTable(int n, int levels) {
    QString t = QStringLiteral("Bearbeiter\t");
    for (int l = 1; l <= levels; ++l)
        t += QStringLiteral("Schritt %1\t").arg(l);
    t += QStringLiteral("Letzter Bearbeiter\t\r");
    // A fixed start gives the same table on each run, so the pictures can be compared.
    unsigned seed = 7;
    for (int i = 0; i < n; ++i) {
        t += LongName(i) + u'\t';
        // Runs to `levels` inclusive, because the last column needs a value as well: 14 levels
        // make 15 numbers.
        for (int l = 0; l <= levels; ++l) {
            seed = seed * 1103515245u + 12345u;
            // Uses the upper bits, since the low bits of such a sequence repeat after a short
            // period. The first four columns get 0 to 29, later ones 0 to 5, so the higher levels
            // are thin.
            t += QString::number((seed >> 16) % (l < 4 ? 30 : 6)) + u'\t';
        }
        t += u'\r';
    }
    return t;
}

// Builds a square matrix with the same names across and down, n + 1 cells each way with the
// header.
QString MatrixTable(int n) {
    QString t = QStringLiteral("von\\nach\t");
    for (int i = 0; i < n; ++i)
        t += LongName(i) + u'\t';
    t += u'\r';
    unsigned seed = 11;
    for (int i = 0; i < n; ++i) {
        t += LongName(i) + u'\t';
        for (int j = 0; j < n; ++j) {
            seed = seed * 1103515245u + 12345u;
            // About two cells in nine get a count from 0 to 11 and the others 0, which makes a
            // sparse matrix.
            t += QString::number((seed >> 16) % 9 < 2 ? (seed >> 20) % 12 : 0) + u'\t';
        }
        t += u'\r';
    }
    return t;
}
} // namespace

// A chart of many series (one per agent) keeps a legend that lists them all and bars that show,
// and neither names nor legend are cut at a narrow or a wide window. Pictures, and the .xlsx files
// for a look in a spreadsheet program.
TEST_F(StatisticsWindowTest, PicturesOfManySeries) {
    QDir().mkpath(QStringLiteral(PICTURE_DIR));
    for (int language : {0, int(LanguageOffsetEnglish)}) {
        TheApplicationInfo->nLanguage = int16_t(language);
        const QString suffix = language ? QStringLiteral("en") : QStringLiteral("de");
        WorkbookRef steps = RunStatistic(QStringLiteral("WorkstepAgent.xlt"), ManyAgentsTable(44, 14));
        WorkbookRef matrix = RunStatistic(QStringLiteral("AgentMatrix.xlt"), MatrixTable(44));
        WorkbookRef big = RunStatistic(QStringLiteral("AgentTaskMatrix.xlt"), MatrixTable(160));
        StatisticsWindow* window = Window();
        window->showNormal();
        // Adds the number of series the legend has to list for this chart.
        struct Shot {
            const WorkbookRef& workbook;
            int tab;
            const char* name;
            int series;
        };
        // The 15 are 14 levels and the last column. The second chart of the same workbook has one
        // series per agent, hence 44, and the matrices have one per column.
        const Shot shots[] = {{steps, 1, "many-levels", 15},
                              {steps, 2, "many-agents", 44},
                              {matrix, 1, "matrix-44", 44},
                              {big, 1, "matrix-160", 160}};
        for (const Shot& shot : shots) {
            window->Area()->setActiveSubWindow(window->WorkbookWindow(*shot.workbook));
            QWidget* page = window->SheetTabs(*shot.workbook)->widget(shot.tab);
            window->SheetTabs(*shot.workbook)->setCurrentIndex(shot.tab);
            auto* legend = page->findChild<QListWidget*>(QStringLiteral("Legend"));
            ASSERT_TRUE(legend) << shot.name;
            // Counts the entries of the list, including those that need scrolling to be seen.
            EXPECT_EQ(legend->count(), shot.series) << shot.name;
            for (int width : {700, 1400}) {
                window->resize(width, 760);
                QCoreApplication::processEvents();
                const QString file = QStringLiteral(PICTURE_DIR "/statistics-window-%1-%2-%3.png")
                                         .arg(suffix, QLatin1String(shot.name))
                                         .arg(width);
                EXPECT_TRUE(window->grab().save(file)) << file.toStdString();
            }
        }
        // The first pair is spelled out so that the type of the whole list can be deduced; the
        // others follow it.
        for (const auto& [workbook, name] :
             {std::pair{steps, "many-agents"}, {matrix, "matrix-44"}, {big, "matrix-160"}}) {
            QString error;
            QStringList warnings;
            EXPECT_TRUE(WriteXlsx(
                *workbook,
                QStringLiteral(PICTURE_DIR "/statistics-%1-%2.xlsx").arg(suffix, QLatin1String(name)), &error,
                &warnings))
                << error.toStdString();
        }
        for (const WorkbookRef& w : {steps, matrix, big}) {
            // Elements of a braced list are const, so the call gets a variable of its own.
            WorkbookRef closing = w;
            // Closes this language's workbooks, so the next round does not start with them still
            // in the window.
            xl->CloseWorkBook(closing, false);
        }
    }
}

namespace {
// The names a chart's category axis shows.
QStringList AxisNames(QWidget* page) {
    // A null page gives an empty list, as does a page without a chart, so callers notice both by
    // the size.
    auto* view = page ? page->findChild<QChartView*>() : nullptr;
    if (!view) return {};
    // Looks through the axes of both directions, because the names stand on the vertical axis when
    // bars lie flat.
    for (QAbstractAxis* axis : view->chart()->axes())
        if (auto* categories = qobject_cast<QBarCategoryAxis*>(axis)) return categories->categories();
    return {};
}
} // namespace

// Agent-task names share their start: shortened on the axis, each stays apart from the others and
// none is dropped. A matrix of hundreds of combinations draws a part of it and says so above the
// chart; the table keeps all.
TEST_F(StatisticsWindowTest, LongAndManyNamesStayApartAndALargeMatrixSaysWhatItDraws) {
    const char* const tasks[] = {"Bestellanforderung prüfen", "Bestellanforderung genehmigen",
                                 "Bestellanforderung erfassen"};
    QStringList names;
    // Three tasks repeat over twelve names. The first three have no number and later ones end in
    // theirs, so names 0 and 3 differ just in the final " 3". Shortening that cuts the end would
    // make them equal.
    for (int i = 0; i < 12; ++i)
        names << QStringLiteral("Monika Krause/Kreditoren/Buchhaltung/Finanzen/Firma/DE %1")
                         .arg(QString::fromUtf8(tasks[i % 3])) +
                     (i < 3 ? QString() : QStringLiteral(" %1").arg(i));
    QString table = QStringLiteral("von\\nach\t") + names.join(u'\t') + QStringLiteral("\t\r");
    // Twelve values a row, the pattern 1, 2, 0 four times over, to match the twelve columns.
    for (const QString& name : names)
        table += name + QStringLiteral("\t1\t2\t0\t1\t2\t0\t1\t2\t0\t1\t2\t0\t\r");
    WorkbookRef few = RunStatistic(QStringLiteral("AgentTaskMatrix.xlt"), table);
    ASSERT_TRUE(few);
    StatisticsWindow* window = Window();
    ASSERT_TRUE(window);
    QWidget* page = window->SheetTabs(*few)->widget(1);
    const QStringList shown = AxisNames(page);
    ASSERT_EQ(shown.size(), names.size());
    // Equal names would fall together in the set, so its size shows whether the shortened names
    // are still distinct.
    EXPECT_EQ(QSet<QString>(shown.begin(), shown.end()).size(), names.size())
        << shown.join(u'|').toStdString();
    EXPECT_NE(shown, names) << "long names are shortened";
    // The label exists even when there is nothing to say. isVisibleTo asks whether it would show
    // with its page, so the answer does not depend on which tab is in front.
    EXPECT_FALSE(page->findChild<QLabel*>(QStringLiteral("ChartNote"))->isVisibleTo(page));

    // 300 names each way make 90,000 combinations, more than the chart draws.
    WorkbookRef large = RunStatistic(QStringLiteral("AgentTaskMatrix.xlt"), MatrixTable(300));
    ASSERT_TRUE(large);
    page = window->SheetTabs(*large)->widget(1);
    auto* note = page->findChild<QLabel*>(QStringLiteral("ChartNote"));
    ASSERT_TRUE(note);
    EXPECT_TRUE(note->isVisibleTo(page));
    EXPECT_TRUE(note->text().contains(u"300")) << note->text().toStdString();
    auto* legend = page->findChild<QListWidget*>(QStringLiteral("Legend"));
    ASSERT_TRUE(legend);
    // The chart on screen stops at the same number of series as a chart in an exported file.
    EXPECT_EQ(legend->count(), XlsxMaxSeriesPerChart);
    EXPECT_GT(legend->count(), 0);
    const QStringList drawn = AxisNames(page);
    EXPECT_GT(drawn.size(), 0);
    EXPECT_LT(drawn.size(), 300);
    // The note has to give both numbers: the 300 there are and how many the axis really shows.
    EXPECT_TRUE(note->text().contains(QString::number(drawn.size()))) << note->text().toStdString();
    auto* grid = qobject_cast<QTableView*>(window->SheetTabs(*large)->widget(0));
    ASSERT_TRUE(grid);
    // 300 rows of values and the header row.
    EXPECT_GE(grid->model()->rowCount(), 301) << "the table keeps every row";
}
