// The statistics' access to the spreadsheet, without a window: workbooks from templates, sheets,
// pastes, chart ranges, visibility and window state, the application's start, end and restart,
// and the boxes of every failure.
#include "SheetDoubles.h"

#include "sheet/XLAccess.h"

#include "model/ProgramTexts.h"

#include "model/ApplicationInfo.h"
#include "model/Codes.h"
#include "model/MyDebug.h"
#include "model/ProgramObjects.h"

#include <QBuffer>
#include <QClipboard>
#include <QGuiApplication>
#include <gtest/gtest.h>
#include <stdexcept>
#include <sys/stat.h>

namespace {
// The sheet that the tests paste into; the charts stand on other sheets of the same workbook.
// Lookups ignore case, so this spelling is one of several that find it.
const QString Data = QStringLiteral("Bearbeitete Vorgänge");

// Each test gets a template folder, a recording prompt and an XLAccess of its own, so boxes,
// workbook counters and window state do not carry over from one test to the next.
class XLAccessTest : public ::testing::Test {
  protected:
    // Without a starter argument XLAccess uses its own way of starting the application, and it
    // starts nothing yet: Application() stays empty until a workbook is opened or OpenApplication
    // is called.
    void SetUp() override { xl = std::make_unique<XLAccess>(prompt); }

    // OpenWorkBook takes the folder by reference and may append a separator to it, so the path is
    // passed as a named local copy.
    WorkbookRef Open(const QString& file = QStringLiteral("WorkstepAgent.xlt")) {
        QString folder = templates.Path();
        return xl->OpenWorkBook(folder, file);
    }

    // The text ids of the boxes shown so far, each checked for its title and buttons.
    QList<int> ShownIds() const {
        QList<int> ids;
        for (const RecordingPrompt::Box& box : prompt.Boxes) {
            EXPECT_EQ(box.title, ResString(2000));
            EXPECT_EQ(box.flags, BoxOKOnly + BoxCritical);
            // An id of 0 remains when the text matches none of the three candidates, so an
            // unexpected box makes the caller's list comparison fail instead of dropping out of
            // it.
            int id = 0;
            // ResString answers in the language set at this moment. Call this before the language
            // changes again, or boxes shown earlier are no longer recognised.
            for (int candidate : {2201, 2202, 2203})
                if (box.text == ResString(candidate)) id = candidate;
            ids.append(id);
        }
        return ids;
    }

    TemplateFolder templates;
    RecordingPrompt prompt;
    // Declared last and therefore destroyed first, while the prompt it reports to still exists.
    // The pointer also lets a test end the object early with reset().
    std::unique_ptr<XLAccess> xl;
};

TEST_F(XLAccessTest, EachOpenOfATemplateIsANewWorkbookAndTheFolderGetsItsSeparator) {
    // The folder is an in-out argument: without a separator it gains one '/', and with one already
    // there it must not gain a second. Both rounds therefore expect the same string.
    for (const char* tail : {"", "/"}) {
        QString folder = templates.Path() + QLatin1String(tail);
        ASSERT_TRUE(xl->OpenWorkBook(folder, QStringLiteral("WorkstepAgent.xlt")));
        EXPECT_EQ(folder, templates.Path() + u'/');
    }
    // Windows-style folders keep their own separator.
    QString backslashed = templates.Path() + u'\\';
    // The result is not checked here, but the count of seven and the name WorkstepAgent3 further
    // down hold only if this open gave a workbook.
    xl->OpenWorkBook(backslashed, QStringLiteral("WorkstepAgent.xlt"));
    EXPECT_EQ(backslashed, templates.Path() + u'\\');

    // Spellings that differ only in case need a case-sensitive file system, because QFile::copy
    // refuses a target that exists already.
    for (const char* name : {"x.XLT", "x.xlt", "x.Xlt", "x.json"})
        ASSERT_TRUE(QFile::copy(templates.FilePath(QStringLiteral("AgentMatrix.xlt")),
                                templates.FilePath(QLatin1String(name))));
    WorkbookRef a = Open(QStringLiteral("x.XLT"));
    WorkbookRef b = Open(QStringLiteral("x.xlt"));
    WorkbookRef c = Open(QStringLiteral("x.Xlt"));
    WorkbookRef d = Open(QStringLiteral("x.json"));
    ASSERT_TRUE(a && b && c && d);
    // A workbook is named after its file without the extension, plus a counter. The four files
    // share the base name x and so count on from 1 to 4, whatever the case or kind of their
    // extension.
    EXPECT_EQ(a->Name(), "x1");
    EXPECT_EQ(b->Name(), "x2");
    EXPECT_EQ(c->Name(), "x3");
    EXPECT_EQ(d->Name(), "x4") << "every file counts as a template; none is reused";
    EXPECT_TRUE(prompt.Boxes.isEmpty());
    const auto& all = xl->Application()->Workbooks();
    // Two workbooks from the loop over the tails, one from the backslashed folder and four from
    // the x files, kept in the order they were opened.
    ASSERT_EQ(all.size(), 7u);
    EXPECT_EQ(all[0]->Name(), "WorkstepAgent1");
    EXPECT_EQ(all[1]->Name(), "WorkstepAgent2");
    EXPECT_EQ(all[2]->Name(), "WorkstepAgent3");
    EXPECT_EQ(all.back(), d);
}

TEST_F(XLAccessTest, AMissingOrForeignTemplateShowsTheWorkbookBoxInTheProgramsLanguage) {
    const struct {
        const char* name;
        // The binary row passes its length of 5 explicitly: its first byte is zero, and a
        // QByteArray made from the bare literal would stop there and be empty.
        QByteArray bytes;
    } files[] = {{"foreign.xlt", QByteArray("PK\x03\x04 a zip, not ours")},
                 {"binary.xlt", QByteArray("\x00\x01\xff\xfe\x00", 5)}};
    // The QFile goes out of scope at the end of each round, which closes it and writes the bytes
    // out before a template is opened from them.
    for (const auto& f : files) {
        QFile file(templates.FilePath(QLatin1String(f.name)));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(f.bytes);
    }

    ProgramObjects objects;
    objects.SetApplicationInfo(std::make_unique<ApplicationInfo>(&RawResString));
    for (int language : {0, int(LanguageOffsetEnglish)}) {
        TheApplicationInfo->nLanguage = int16_t(language);
        // Each language starts with an empty list, so three boxes and index 0 refer to this round
        // alone.
        prompt.Boxes.clear();
        EXPECT_FALSE(Open(QStringLiteral("NoSuch.xlt")));
        EXPECT_FALSE(Open(QStringLiteral("foreign.xlt")));
        EXPECT_FALSE(Open(QStringLiteral("binary.xlt")));
        EXPECT_EQ(ShownIds(), QList<int>({2202, 2202, 2202}));
        // ShownIds compares with ResString, which follows the current language itself. Reading the
        // table at id plus offset checks independently that the box really came in that language.
        EXPECT_EQ(prompt.Boxes[0].text, ProgramTextTable().At(2202 + language));
        EXPECT_EQ(prompt.Boxes[0].title, ProgramTextTable().At(2000 + language));
    }
    objects.End();
    // The application did start, as this call through it needs; only the workbooks failed, and no
    // half-made one stays in its list.
    EXPECT_TRUE(xl->Application()->Workbooks().empty());
}

// A template that cannot be used names its file and its fault beneath the workbook box's fixed text,
// framed in the program's language; the trace log keeps the same reason.
TEST_F(XLAccessTest, ATemplateThatCannotBeUsedShowsWhyBeneathTheWorkbookBox) {
    // The brackets balance, 5000 opened and 5000 closed, so the depth is the fault here and not
    // the syntax.
    const QByteArray deep = QByteArray(5000, '[') + QByteArray(5000, ']');
    const struct Case {
        const char* name;
        const char* file;
        // Creates the unusable template and returns whether that worked, so a failed preparation
        // stops the test instead of passing for the fault under test. An ordinary open of a FIFO
        // for reading waits for a writer, so that case would hang if the kind of file were not
        // checked first.
        std::function<bool(const QString&)> make;
        const char* cause;
    } cases[] = {
        {"a FIFO", "Fifo.xlt",
         [](const QString& path) { return ::mkfifo(QFile::encodeName(path).constData(), 0600) == 0; },
         "not a regular file"},
        {"a folder", "Folder.xlt", [](const QString& path) { return QDir().mkdir(path); }, "is a folder"},
        {"not JSON", "Text.xlt",
         [](const QString& path) {
             QFile file(path);
             return file.open(QIODevice::WriteOnly) && file.write("sheet = 1") > 0;
         },
         "not JSON"},
        {"nested too deep", "Deep.xlt",
         [&deep](const QString& path) {
             QFile file(path);
             return file.open(QIODevice::WriteOnly) && file.write(deep) == deep.size();
         },
         "deeply nested"},
    };
    ProgramObjects objects;
    objects.SetApplicationInfo(std::make_unique<ApplicationInfo>(&RawResString));
    QBuffer trace;
    trace.open(QIODevice::ReadWrite);
    objects.SetDebug(std::make_unique<MyDebug>(&trace));
    // The files are made once, ahead of the language loop, because mkfifo and mkdir fail on a path
    // that exists already.
    for (const Case& c : cases)
        ASSERT_TRUE(c.make(templates.FilePath(QLatin1String(c.file)))) << c.name;
    QStringList reasons;
    for (int language : {0, int(LanguageOffsetEnglish)}) {
        TheApplicationInfo->nLanguage = int16_t(language);
        for (const Case& c : cases) {
            prompt.Boxes.clear();
            EXPECT_FALSE(Open(QLatin1String(c.file))) << c.name;
            // An assertion that ends the test, since the next line reads Boxes[0] and needs
            // exactly one box to be there.
            ASSERT_EQ(ShownIds(), QList<int>({2202})) << c.name;
            const QString detail = prompt.Boxes[0].detail;
            // The detail is built as the framing text in the program's language, a line break, the
            // file's path and then the cause. Only the frame is looked up by language; the causes
            // are the same in both rounds.
            const QString frame = ProgramTextTable().At(7580 + language) + u'\n';
            EXPECT_TRUE(detail.startsWith(frame + templates.FilePath(QLatin1String(c.file))))
                << c.name << ": " << detail.toStdString();
            EXPECT_TRUE(detail.contains(QLatin1String(c.cause))) << c.name << ": " << detail.toStdString();
            // Cuts off the translated frame and keeps path and cause, the part the trace must
            // hold. Four cases in two languages give eight reasons.
            reasons.append(detail.mid(frame.size()));
        }
    }
    // Tracing ends before the buffer is read. The buffer is also declared after objects and so is
    // destroyed before it, which makes this the point to detach the log.
    objects.EndDebug();
    for (const QString& reason : reasons)
        EXPECT_TRUE(trace.data().contains(reason.toUtf8())) << reason.toStdString();
    objects.End();
}

TEST_F(XLAccessTest, AnApplicationThatCannotStartShowsTheStartBoxThenTheWorkbookBox) {
    struct Case {
        const char* name;
        // Takes the place of the application's normal start, so each kind of failed start can be
        // produced at will.
        SheetStarter starter;
    };
    const Case cases[] = {
        {"no application", [] { return std::shared_ptr<SheetApplication>(); }},
        {"a failure", []() -> std::shared_ptr<SheetApplication> { throw std::runtime_error("no display"); }},
        {"one that ended at once",
         [] {
             // This starter returns a pointer that is not null but whose application has already
             // quit, so a null check alone would take it for a success; XLAccess has to ask
             // whether it is alive.
             auto app = std::make_shared<SheetApplication>();
             app->Quit();
             return app;
         }},
    };
    for (const Case& c : cases) {
        prompt.Boxes.clear();
        // A separate XLAccess with the failing starter; it shares the fixture's prompt, which is
        // why the boxes are cleared for each case.
        XLAccess failing(prompt, c.starter);
        QString folder = templates.Path();
        EXPECT_FALSE(failing.OpenWorkBook(folder, QStringLiteral("WorkstepAgent.xlt"))) << c.name;
        // The order matters: the failed start reports itself first, then the open that needed it
        // reports that there is no workbook. The thrown exception must not leave OpenWorkBook.
        EXPECT_EQ(ShownIds(), QList<int>({2201, 2202})) << c.name;
        EXPECT_FALSE(failing.Application()) << c.name;
        EXPECT_FALSE(failing.Visible()) << c.name;
    }
}

TEST_F(XLAccessTest, SheetsAreFoundByNameAndAMissingOneShowsTheSheetBox) {
    WorkbookRef workbook = Open();
    ASSERT_TRUE(workbook);
    // Case is ignored beyond ASCII as well: the capital Ä has to match the small ä in the sheet's
    // name.
    SheetRef data = xl->OpenSheet(workbook, QStringLiteral("BEARBEITETE VORGÄNGE"));
    ASSERT_TRUE(data);
    EXPECT_EQ(data->SheetKind(), Sheet::WorksheetKind);
    SheetRef chart = xl->OpenSheet(workbook, QStringLiteral("bearbeiter diagramm"));
    ASSERT_TRUE(chart);
    EXPECT_EQ(chart->SheetKind(), Sheet::ChartKind);
    EXPECT_TRUE(prompt.Boxes.isEmpty());

    EXPECT_FALSE(xl->OpenSheet(workbook, QStringLiteral("Tabelle1")));
    EXPECT_EQ(ShownIds(), QList<int>({2203}));

    // No workbook, or one closed already: empty, and no box.
    prompt.Boxes.clear();
    EXPECT_FALSE(xl->OpenSheet(nullptr, Data));
    // A second reference keeps the workbook object alive after CloseWorkBook has cleared the
    // caller's, so its closed state can still be examined.
    WorkbookRef closed = workbook;
    xl->CloseWorkBook(workbook, false);
    EXPECT_FALSE(workbook) << "the caller's reference is cleared";
    EXPECT_FALSE(closed->IsOpen());
    EXPECT_FALSE(xl->OpenSheet(closed, Data));
    EXPECT_TRUE(prompt.Boxes.isEmpty());
    // Closing an empty reference is allowed and does nothing.
    WorkbookRef none;
    xl->CloseWorkBook(none, false);
}

TEST_F(XLAccessTest, PasteBuildsTheTextOfAList) {
    struct Case {
        const char* name;
        QVariant data;
        // Left empty, it tests the omitted argument, which must give the same text as direction 1:
        // items side by side, each followed by a tab. Direction 2 ends each item with \r instead
        // and so stacks them.
        std::optional<int> direction;
        const char* text;
        std::vector<std::tuple<int, int, int64_t>> cells; // row, column, number
    };
    const QVariantList numbers{1, 2, 3};
    const Case cases[] = {
        {"list, direction omitted", numbers, std::nullopt, "1\t2\t3\t", {{2, 3, 1}, {2, 4, 2}, {2, 5, 3}}},
        {"list, direction 1", numbers, 1, "1\t2\t3\t", {{2, 3, 1}, {2, 4, 2}, {2, 5, 3}}},
        {"list, direction 2", numbers, 2, "1\r2\r3\r", {{2, 3, 1}, {3, 3, 2}, {4, 3, 3}}},
        {"text list", QStringList{"7", "x"}, std::nullopt, "7\tx\t", {{2, 3, 7}}},
        {"one text", QStringLiteral("5\t6\t\r"), std::nullopt, "5\t6\t\r", {{2, 3, 5}, {2, 4, 6}}},
        {"one number", 42, std::nullopt, "42", {{2, 3, 42}}},
    };
    for (const Case& c : cases) {
        // A new workbook for each case, so a number left by an earlier paste cannot satisfy a
        // later check.
        WorkbookRef workbook = Open();
        SheetRef data = xl->OpenSheet(workbook, Data);
        EXPECT_EQ(XLAccess::PasteText(c.data, c.direction), QString::fromUtf8(c.text)) << c.name;
        // Paste takes the column before the row, so 3, 2 means row 2, column 3. The cells of the
        // table are listed row first: "1\r2\r3\r" puts 1 at (2,3), 2 at (3,3) and 3 at (4,3).
        ASSERT_TRUE(xl->Paste(data, 3, 2, c.data, c.direction)) << c.name;
        const auto& sheet = static_cast<const Worksheet&>(*data);
        for (const auto& [row, column, number] : c.cells) {
            const auto cell = sheet.Cell(row, column);
            // A pasted text that reads as a number is stored as one: "7" from the text list must
            // arrive as an integer, not as a string. The "x" beside it is text and is therefore
            // not listed among the cells.
            ASSERT_TRUE(cell && std::holds_alternative<int64_t>(*cell))
                << c.name << " " << row << "," << column;
            EXPECT_EQ(std::get<int64_t>(*cell), number) << c.name;
        }
    }
    EXPECT_TRUE(prompt.Boxes.isEmpty());
}

TEST_F(XLAccessTest, APasteThatCannotLandIsReportedAndChangesNothing) {
    WorkbookRef workbook = Open();
    SheetRef data = xl->OpenSheet(workbook, Data);
    SheetRef chart = xl->OpenSheet(workbook, QStringLiteral("Bearbeiter Diagramm"));
    const auto& sheet = static_cast<const Worksheet&>(*data);
    // Fills exactly one cell, since the closing tab and \r add none. The count of 1 in the loop
    // below is this cell.
    ASSERT_TRUE(xl->Paste(data, 1, 1, QStringLiteral("kept\t\r")));

    struct Case {
        const char* name;
        SheetRef sheet;
        int column, row;
        const char* culprit; // a piece of the box's text
    };
    const Case cases[] = {
        {"no sheet", nullptr, 1, 1, ""},
        {"a chart sheet", chart, 1, 1, "Bearbeiter Diagramm"},
        {"row 0", data, 1, 0, "Bearbeitete Vorgänge"},
        {"past the last row", data, 1, SheetMaxRows, "1048577"},
        {"past the last column", data, SheetMaxColumns, 1, "16385"},
    };
    for (const Case& c : cases) {
        prompt.Boxes.clear();
        // The text is two columns wide and two rows high. From the last row, "a" and "b" would
        // still fit but "c" would fall in row 1048577; from the last column, "b" would fall in
        // column 16385. The whole block has to be checked before the first cell is written, or "a"
        // would remain and the count would be 2.
        EXPECT_FALSE(xl->Paste(c.sheet, c.column, c.row, QStringLiteral("a\tb\t\rc\t\r"))) << c.name;
        ASSERT_EQ(prompt.Boxes.size(), 1) << c.name;
        EXPECT_EQ(prompt.Boxes[0].flags, BoxOKOnly + BoxCritical) << c.name;
        EXPECT_EQ(prompt.Boxes[0].title, ResString(2000)) << c.name;
        EXPECT_TRUE(prompt.Boxes[0].text.contains(QString::fromUtf8(c.culprit)))
            << c.name << ": " << prompt.Boxes[0].text.toStdString();
        EXPECT_EQ(sheet.CellCount(), 1u) << c.name;
    }

    // The person closed the workbook in the middle of a statistic.
    prompt.Boxes.clear();
    // The copy is what CloseWorkBook clears; workbook, data and chart still point at their
    // objects, so the calls below receive sheets of a workbook that is closed.
    WorkbookRef gone = workbook;
    xl->CloseWorkBook(gone, false);
    EXPECT_FALSE(xl->Paste(data, 1, 1, QStringLiteral("a\t\r")));
    EXPECT_FALSE(xl->ChartWizard(chart, data, 1, 1, 2, 2));
    // One box for the paste and one for the chart. OpenSheet differs here: on a closed workbook it
    // returns empty without a box.
    EXPECT_EQ(prompt.Boxes.size(), 2);
}

TEST_F(XLAccessTest, ChartsArePointedAtANormalisedRangeOfTheirWorkbook) {
    WorkbookRef workbook = Open();
    SheetRef data = xl->OpenSheet(workbook, Data);
    SheetRef chart = xl->OpenSheet(workbook, QStringLiteral("Bearbeiter Diagramm"));
    // Starts at column 2, row 3, so the three lines of two columns fill rows 3 to 5 and columns 2
    // to 3.
    ASSERT_TRUE(xl->Paste(data, 2, 3, QStringLiteral("Bearbeiter\tSchritt 1\t\rA\t1\t\rB\t2\t\r")));
    // ChartWizard takes row before column, the reverse of Paste. The corners come bottom right
    // first, (5,3) then (3,2), and must be stored as top 3, left 2, bottom 5, right 3.
    ASSERT_TRUE(xl->ChartWizard(chart, data, 5, 3, 3, 2));
    const CellRange& range = static_cast<const ChartSheet&>(*chart).Source();
    EXPECT_EQ(std::tie(range.top, range.left, range.bottom, range.right), std::make_tuple(3, 2, 5, 3));
    // The range has one column beside the names, "Schritt 1", and that gives one series.
    EXPECT_EQ(static_cast<const ChartSheet&>(*chart).Data().series.size(), 1u);
    EXPECT_TRUE(prompt.Boxes.isEmpty());

    // A second workbook from the same template holds sheets of the same names, so the refusal has
    // to go by the workbook a sheet belongs to and not by its name.
    WorkbookRef other = Open();
    SheetRef otherData = xl->OpenSheet(other, Data);
    const struct {
        const char* name;
        SheetRef chart, data;
        int row1, column1, row2, column2;
    } cases[] = {
        {"range off the sheet", chart, data, 0, 1, 3, 3},
        {"range past the last row", chart, data, 1, 1, SheetMaxRows + 1, 3},
        {"data on a chart sheet", chart, chart, 1, 1, 2, 2},
        {"chart on a worksheet", data, data, 1, 1, 2, 2},
        {"data of another workbook", chart, otherData, 1, 1, 2, 2},
    };
    for (const auto& c : cases) {
        prompt.Boxes.clear();
        EXPECT_FALSE(xl->ChartWizard(c.chart, c.data, c.row1, c.column1, c.row2, c.column2)) << c.name;
        EXPECT_EQ(prompt.Boxes.size(), 1) << c.name;
        EXPECT_EQ(range.bottom, 5) << c.name;
    }
}

TEST_F(XLAccessTest, WindowStatesMapBothWays) {
    EXPECT_EQ(xl->WindowState(), XLAccess::StateMinimized) << "none held";
    xl->WindowState(XLAccess::StateMaximized);
    EXPECT_FALSE(xl->Application()) << "setting a state starts nothing";
    xl->OpenApplication();
    auto app = xl->Application();
    ASSERT_TRUE(app);

    const struct {
        int let;
        int application;
    } lets[] = {{0, SheetStateNormal}, {1, SheetStateMinimized}, {2, SheetStateMaximized}};
    // Each value is set, checked on the application and read back, so the mapping is tested in
    // both directions. The last row leaves the application maximized, which the next loop relies
    // on.
    for (const auto& l : lets) {
        xl->WindowState(l.let);
        EXPECT_EQ(app->WindowState(), l.application) << l.let;
        EXPECT_EQ(xl->WindowState(), l.let) << l.let;
    }
    // Values outside 0 to 2 are ignored, even a negative one: the application must still be
    // maximized from the loop above.
    for (int ignored : {5, 3, -1, -4143}) {
        xl->WindowState(ignored);
        EXPECT_EQ(app->WindowState(), SheetStateMaximized) << ignored;
    }
    // Here the state comes from the application's side. Values the mapping does not know read as
    // minimized, the same answer as when no application is held.
    for (int other : {0, 1, 3, -4142, 12345}) {
        app->NoteWindowState(other);
        EXPECT_EQ(xl->WindowState(), XLAccess::StateMinimized) << other;
    }
}

TEST_F(XLAccessTest, VisibleStartsNothingAndAClosedApplicationIsReplaced) {
    EXPECT_FALSE(xl->Visible());
    xl->Visible(true);
    EXPECT_FALSE(xl->Application()) << "neither reading nor setting starts the application";

    WorkbookRef first = Open();
    // Holding this reference keeps the ended application's object in memory, so the replacement
    // cannot reuse its address and the later inequality means something.
    auto app = xl->Application();
    EXPECT_FALSE(xl->Visible()) << "a new application starts hidden";
    xl->Visible(true);
    EXPECT_TRUE(app->Visible());
    EXPECT_TRUE(xl->Visible());
    xl->OpenApplication();
    EXPECT_EQ(xl->Application(), app) << "a live application is reused as it is";
    EXPECT_TRUE(xl->Visible());

    // The person ends the application: its workbooks go, and the next request starts another.
    app->Quit();
    EXPECT_FALSE(first->IsOpen());
    // The application was visible when it quit, but one that has ended counts as not visible.
    EXPECT_FALSE(xl->Visible());
    WorkbookRef second = Open();
    ASSERT_TRUE(second);
    EXPECT_NE(xl->Application(), app);
    EXPECT_TRUE(xl->Application()->IsAlive());
    // The numbering belongs to the application: the replacement starts again at 1 although the
    // first one had already used this name.
    EXPECT_EQ(second->Name(), "WorkstepAgent1");
    EXPECT_TRUE(prompt.Boxes.isEmpty());

    // The program's end quits the live application.
    auto last = xl->Application();
    // Destroying XLAccess must quit the application and close its workbooks even though last and
    // second still refer to them.
    xl.reset();
    EXPECT_FALSE(last->IsAlive());
    EXPECT_FALSE(second->IsOpen());
}

TEST(XLAccessTrace, CreationAndReleaseAreTraced) {
    QBuffer log;
    log.open(QIODevice::WriteOnly);
    ProgramObjects objects;
    // The log is set before XLAccess is created, which is why this test makes its own object
    // instead of using the fixture, whose XLAccess would exist too early to be traced.
    objects.SetDebug(std::make_unique<MyDebug>(&log));
    RecordingPrompt prompt;
    { XLAccess xl(prompt); }
    objects.EndDebug();
    EXPECT_TRUE(log.data().contains("I XLAccess\r\n"));
    EXPECT_TRUE(log.data().contains("T XLAccess\r\n"));
}

// The cells are filled directly: what the person put on the clipboard stays there.
TEST(XLAccessClipboard, APasteLeavesTheSystemClipboardAsItWas) {
    RecordingPrompt prompt;
    TemplateFolder templates;
    XLAccess xl(prompt);
    QGuiApplication::clipboard()->setText(QStringLiteral("the person's own text"));
    QString folder = templates.Path();
    WorkbookRef workbook = xl.OpenWorkBook(folder, QStringLiteral("TaskMatrix.xlt"));
    // The doubled backslash is one literal backslash in the text, not a line break, so the first
    // cell holds von\nach and "A" lands in row 1, column 2.
    ASSERT_TRUE(xl.Paste(xl.OpenSheet(workbook, Data), 1, 1, QStringLiteral("von\\nach\tA\t\r")));
    // Proves that the paste took place; one that did nothing would leave the clipboard alone too
    // and pass the next check.
    EXPECT_EQ(static_cast<const Worksheet&>(*xl.OpenSheet(workbook, Data)).Text(1, 2), "A");
    EXPECT_EQ(QGuiApplication::clipboard()->text(), QStringLiteral("the person's own text"));
}
} // namespace
