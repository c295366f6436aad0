// Names from the database with controls and right-to-left text, through every way the program shows
// a name: as text, on a graph's caption, in the statistics grid, in the import tool's output, in a
// list and in the document's title of the replay. Each shows the same: nothing breaks a line, turns
// the text after it or turns into a glyph, and plain names stay as they are.
#include "Doubles.h"
#include "WindowTestSupport.h"
#include "WorkflowText.h"

#include "GraphDoubles.h"
#include "HandDocs.h"
#include "WorkbookDouble.h"
#include "dialogs/SelectOneDialog.h"
#include "graphs/ElementModel.h"
#include "graphs/GraphDrawing.h"
#include "graphs/GraphKinds.h"
#include "graphs/WFGraph.h"
#include "model/ApplicationInfo.h"
#include "model/Codes.h"
#include "model/DocIdentifier.h"
#include "model/Entity.h"
#include "model/ProgramObjects.h"
#include "model/ProgramTexts.h"
#include "model/StringHelpers.h"
#include "model/Workflow.h"
#include "sheet/StatisticsWindow.h"
#include "sheet/Worksheet.h"
#include "sheet/XLAccess.h"

#include <QAbstractItemModel>
#include <QApplication>
#include <QListWidget>
#include <QRegularExpression>
#include <QTabWidget>
#include <QTableView>
#include <gtest/gtest.h>

namespace {
const QString fsi(QChar(0x2068)), pdi(QChar(0x2069)), rlo(QChar(0x202E)), pdf(QChar(0x202C)),
    rli(QChar(0x2067));

struct HostileName {
    const char* name;
    QString text, shown;
};

const HostileName kNames[] = {
    {"plain", QStringLiteral("Anna Berg"), QStringLiteral("Anna Berg")},
    {"umlauts", QStringLiteral("Jürgen Weiß"), QStringLiteral("Jürgen Weiß")},
    {"U+0001", QStringLiteral("A\x01nna"), QStringLiteral("A\\x01nna")},
    {"bell", QStringLiteral("Be\x07rt"), QStringLiteral("Be\\x07rt")},
    {"line feed", QStringLiteral("Line\nBreak Agent"), QStringLiteral("Line\\nBreak Agent")},
    {"carriage return", QStringLiteral("Line\rBreak"), QStringLiteral("Line\\rBreak")},
    {"CR LF", QStringLiteral("Dora\r\nEck"), QStringLiteral("Dora\\r\\nEck")},
    {"tab", QStringLiteral("Emil\tFrey"), QStringLiteral("Emil\\tFrey")},
    {"line separator", QStringLiteral("Gabi") + QChar(0x2028) + QStringLiteral("Horn"),
     QStringLiteral("Gabi\\u2028Horn")},
    {"right-to-left override", QStringLiteral("kap") + rlo + QStringLiteral("utt"),
     fsi + QStringLiteral("kap") + rlo + QStringLiteral("utt") + pdf + pdi},
    {"right-to-left isolate left open", rli + QStringLiteral("Ida"),
     fsi + rli + QStringLiteral("Ida") + pdi + pdi},
    {"Hebrew", QString::fromUtf8("שלום"), fsi + QString::fromUtf8("שלום") + pdi},
    {"Arabic", QString::fromUtf8("مرحبا 2"), fsi + QString::fromUtf8("مرحبا 2") + pdi},
};

// A workflow of one case through every name, each step the task "Prüfen", drawn by an engine on a
// recording view as the graphs draw it.
struct Drawing {
    explicit Drawing(const std::vector<HandDoc>& docs) : workbook(std::make_shared<WorkbookDouble>(docs)) {
        engine->MyForm = &view;
        engine->Initialize();
    }
    // The caption texts the painter draws, as `kind` draws the workflow for `mode`. A caption whose
    // ground is not measured on its own text has "(ground does not fit)" added.
    QStringList Captions(int16_t kind, int16_t mode) {
        engine->ClearDrawing();
        view.Mode = mode;
        const std::shared_ptr<WFGraph> graph = MakeGraph(kind);
        graph->SetTheWorkbook(workbook);
        graph->SetTheWorkflowNumber(1);
        graph->Initialize(mode);
        graph->Draw(*engine);
        QStringList captions;
        for (int16_t i = 1; i <= view.Model.NodeCaption.Count(); ++i)
            if (const LabelElement* label = view.Model.NodeCaption.At(i)) {
                const TextSize size = view.Model.Measure(label->Caption);
                const bool fits = label->Width == size.Width && label->Height == size.Height;
                captions << label->Caption + (fits ? QString() : QStringLiteral(" (ground does not fit)"));
            }
        return captions;
    }
    // How many of the captions show `shown` on its lines and the counts on the last.
    static qsizetype Showing(const QStringList& captions, const QString& shown) {
        const QRegularExpression caption(u'^' + QRegularExpression::escape(shown) +
                                         QStringLiteral("\\r\\n\\d+/\\d+/\\d+$"));
        return captions.filter(caption).size();
    }
    GraphViewDouble view;
    GraphMainWindowDouble mainWindow;
    EventLoopDouble loop{view};
    std::shared_ptr<GraphDrawing> engine = std::make_shared<GraphDrawing>(mainWindow, loop);
    std::shared_ptr<WorkbookDouble> workbook;
};

// The statistics window showing one sheet whose first column holds the names; the sheet keeps them
// as they are.
struct Grid {
    Grid() {
        objects.SetApplicationInfo(std::make_unique<ApplicationInfo>(&RawResString));
        StatisticsWindowSeams seams;
        seams.prompt = &prompt;
        seams.files = &files;
        seams.openUrl = [](const QUrl&) { return true; };
        seams.owner = &owner;
        xl = std::make_unique<XLAccess>(prompt, StatisticsWindow::Starter(seams));
    }
    ~Grid() {
        xl.reset();
        DeleteClosedWindows();
        objects.End();
    }
    // The grid's model, with the names down its first column; none when the window did not come.
    const QAbstractItemModel* Show(const CellTable& table) {
        QString folder = QStringLiteral(TEMPLATE_DIR);
        workbook = xl->OpenWorkBook(folder, QStringLiteral("WorkstepAgent.xlt"));
        if (!workbook) return nullptr;
        data = xl->OpenSheet(workbook, QStringLiteral("Bearbeitete Vorgänge"));
        if (!xl->Paste(data, 1, 1, table)) return nullptr;
        xl->Visible(true);
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* window = dynamic_cast<StatisticsWindow*>(w))
                if (QTabWidget* tabs = window->SheetTabs(*workbook))
                    if (auto* grid = qobject_cast<QTableView*>(tabs->widget(0))) return grid->model();
        return nullptr;
    }
    ScriptedPrompt prompt;
    ScriptedFileDialogs files;
    QWidget owner;
    ProgramObjects objects;
    std::unique_ptr<XLAccess> xl;
    WorkbookRef workbook;
    SheetRef data;
};
} // namespace

TEST(ShownNames, EveryWayANameIsShownShowsItAlike) {
    Grid grid;
    CellTable table;
    HandDoc steps;
    for (const HostileName& c : kNames) {
        table.NewRow();
        table.Add(c.text);
        steps.agents << c.text;
        steps.tasks << QStringLiteral("Prüfen");
    }
    Drawing drawing({steps});
    ASSERT_TRUE(drawing.workbook->ReadOk);
    const QStringList agentCaptions = drawing.Captions(GraphModeSingle, ViewModeAgent);
    const QStringList stepCaptions = drawing.Captions(GraphModeWorkstep, ViewModeAgentTask);
    const QAbstractItemModel* cells = grid.Show(table);
    ASSERT_TRUE(cells);
    const auto sheet = std::dynamic_pointer_cast<Worksheet>(grid.data);
    ASSERT_TRUE(sheet);

    ScriptedPrompt prompt;
    SelectOneDialog picker(nullptr, prompt);
    picker.Load();
    picker.SetMode(Entity::Agent);
    QStringList texts;
    for (const HostileName& c : kNames)
        texts << c.text;
    picker.SetAvailable(texts);
    const auto* rows = picker.findChild<QListWidget*>(QStringLiteral("lboList"));
    ASSERT_TRUE(rows);
    QStringList listed;
    for (int i = 0; i < rows->count(); ++i)
        listed << rows->item(i)->text();

    int row = 0;
    for (const HostileName& c : kNames) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(DisplayText(c.text), c.shown);

        // A caption: the name on its line, the counts on the next, the ground measured on the text
        // drawn. A step of an agent and a task keeps each on a line of its own. (A CR LF in the
        // agent's name cannot be told from the one before the task: it breaks the line there.)
        EXPECT_EQ(Drawing::Showing(agentCaptions, c.shown), 1) << agentCaptions.join(u'|').toStdString();
        if (!c.text.contains(QStringLiteral("\r\n"))) {
            EXPECT_EQ(Drawing::Showing(stepCaptions, c.shown + QStringLiteral("\r\nPrüfen")), 1)
                << stepCaptions.join(u'|').toStdString();
        }

        // The statistics grid shows it; the sheet, and with it the saved workbook, keeps the name.
        EXPECT_EQ(cells->index(row, 0).data().toString(), c.shown);
        EXPECT_EQ(sheet->Text(row + 1, 1), c.text);

        EXPECT_EQ(Quoted(c.text), u'"' + c.shown + u'"') << "the import tool's line";
        EXPECT_TRUE(listed.contains(c.shown)) << "the picker's row";

        DocIdentifier document;
        document.DocType = c.text;
        document.DocJob = QStringLiteral("Job 7");
        EXPECT_EQ(document.ShownTitle(), c.shown + QStringLiteral(", Job 7")) << "the replayed case's title";
        ++row;
    }
    // A plain name reaches the caption as it is, not copied: the caption's wrapping is kept by it.
    const QString agent = kNames[1].text, pair = Workflow::JoinAgentTask(agent, QStringLiteral("Prüfen"));
    EXPECT_EQ(Entity(Entity::Agent).ShownName(agent).constData(), agent.constData());
    EXPECT_EQ(Entity(Entity::AgentTask).ShownName(pair).constData(), pair.constData());
}
