// The drawing tool's pictures and its layout option: a kind keeps its own layout unless it is the
// interaction graph, pictures are the whole drawing as PNG and SVG, and a picture too large for one
// image is refused while the old file stays.
#include "WorkbookDouble.h"

#include "graphs/DrawingText.h"
#include "graphs/GraphDrawing.h"
#include "graphs/GraphKinds.h"
#include "graphs/HeadlessView.h"
#include "model/DocIdentifier.h"
#include "model/ProgramObjects.h"

#include "GraphDoubles.h"
#include "HandDocs.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QSize>
#include <QTemporaryDir>
#include <QXmlStreamReader>
#include <cstring>
#include <gtest/gtest.h>

#ifdef GRAPHS_PNG
namespace {
struct ToolRun {
    int exitCode = -1;
    QString out, err;
};

ToolRun RunTool(const QStringList& args) {
    QTemporaryDir home;
    QProcess tool;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), home.path());
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    tool.setProcessEnvironment(env);
    tool.start(QStringLiteral(GRAPHS_PNG), args);
    EXPECT_TRUE(tool.waitForFinished(120000));
    return {tool.exitCode(), QString::fromUtf8(tool.readAllStandardOutput()),
            QString::fromUtf8(tool.readAllStandardError())};
}

// The workflow of the documents, saved as an analysis file in `dir`.
QString Saved(const std::vector<HandDoc>& docs, const QTemporaryDir& dir, const char* name) {
    std::unique_ptr<Workflow> workflow = ReadHand(docs, {.programIcons = true}).Take();
    EXPECT_TRUE(workflow);
    const QString file = dir.filePath(QString::fromLatin1(name));
    if (workflow) workflow->Save(file);
    return file;
}

// The one-in-the-centre graph as its view draws it: the layout the graph has of its own.
QString OneTaskAsTheViewDrawsIt(const QString& awb) {
    // Icons are checked against the program's counts when the file is read, as the tool reads it.
    Workflow workflow;
    {
        ProgramObjects objects;
        objects.SetApplicationInfo(std::make_unique<ApplicationInfo>(ShippedIconCounts()));
        workflow.Load(awb);
    }
    HeadlessView view;
    GraphMainWindowDouble mainWindow;
    EventLoopDouble loop(view);
    auto engine = std::make_shared<GraphDrawing>(mainWindow, loop);
    engine->MyForm = &view;
    engine->Initialize();
    auto workbook = std::make_shared<WorkbookDouble>();
    workbook->Slots[0] = &workflow;
    std::shared_ptr<WFGraph> graph = MakeGraph(GraphModeOneTask);
    graph->SetOneTaskMode(OneTaskModeOn);
    graph->SetOneAgentNumber(1);
    graph->SetTheWorkbook(workbook);
    graph->SetTheWorkflowNumber(1);
    graph->Initialize(ViewModeAgent);
    graph->Draw(*engine);
    const QString text = DrawingText(*graph, view.Model);
    engine->MyForm = nullptr;
    return text;
}

// A PNG file's size from its header.
QSize PngSize(const QString& file) {
    QFile f(file);
    if (!f.open(QIODevice::ReadOnly)) return {};
    const QByteArray head = f.read(24);
    if (head.size() < 24 || !head.startsWith("\x89PNG") || head.mid(12, 4) != "IHDR") return {};
    auto number = [&](int at) {
        return int(uchar(head[at])) << 24 | int(uchar(head[at + 1])) << 16 | int(uchar(head[at + 2])) << 8 |
               int(uchar(head[at + 3]));
    };
    return {number(16), number(20)};
}

int ShownNodes(const QString& text) {
    static const QRegularExpression shownNode(QStringLiteral("^node .* icon \\S+ \\d+ shown"),
                                              QRegularExpression::MultilineOption);
    int n = 0;
    for (auto it = shownNode.globalMatch(text); it.hasNext(); it.next())
        ++n;
    return n;
}
} // namespace

TEST(GraphsPngTool, LayoutIsTheInteractionGraphsOptionAlone) {
    QTemporaryDir dir;
    const QString awb = Saved(W1(), dir, "w1.awb");
    // Without the option the one-in-the-centre graph has its centre in the middle, as in its view.
    ToolRun run = RunTool({"--load", awb, "--kind", "onetask", "--text"});
    ASSERT_EQ(run.exitCode, 0) << qPrintable(run.err);
    EXPECT_EQ(run.out.toStdString(), OneTaskAsTheViewDrawsIt(awb).toStdString());
    // The interaction graph takes it, and each layout draws differently.
    ToolRun matrix = RunTool({"--load", awb, "--kind", "single", "--text"});
    ToolRun circle = RunTool({"--load", awb, "--kind", "single", "--layout", "circle", "--text"});
    ASSERT_EQ(matrix.exitCode, 0) << qPrintable(matrix.err);
    ASSERT_EQ(circle.exitCode, 0) << qPrintable(circle.err);
    EXPECT_NE(matrix.out, circle.out);
    EXPECT_EQ(RunTool({"--load", awb, "--kind", "single", "--layout", "matrix", "--text"}).out, matrix.out);
    // The other kinds refuse it with a reason.
    for (const char* kind : {"onetask", "workstep"}) {
        SCOPED_TRACE(kind);
        run = RunTool({"--load", awb, "--kind", kind, "--layout", "matrix", "--text"});
        EXPECT_EQ(run.exitCode, 1);
        EXPECT_TRUE(run.out.isEmpty());
        EXPECT_TRUE(run.err.contains(QStringLiteral("--layout goes with --kind single")))
            << qPrintable(run.err);
    }
}

// PNG and SVG of one view: the drawing's whole size in both, one picture per shown node in the SVG.
TEST(GraphsPngTool, WritesTheWholeDrawingAsPngAndSvg) {
    QTemporaryDir dir;
    const QString awb = Saved(W1(), dir, "w1.awb");
    const QString png = dir.filePath(QStringLiteral("w1.png")), svg = dir.filePath(QStringLiteral("w1.svg"));
    ToolRun run = RunTool({"--load", awb, "--kind", "workstep", "--png", png, "--svg", svg});
    ASSERT_EQ(run.exitCode, 0) << qPrintable(run.err);
    const QRegularExpressionMatch size =
        QRegularExpression(QStringLiteral("w1.png: (\\d+)x(\\d+) pixels")).match(run.out);
    ASSERT_TRUE(size.hasMatch()) << qPrintable(run.out);
    EXPECT_TRUE(
        run.out.contains(QStringLiteral("w1.svg: %1x%2 pixels").arg(size.captured(1), size.captured(2))));
    EXPECT_EQ(PngSize(png), QSize(size.captured(1).toInt(), size.captured(2).toInt()));

    const int nodes = ShownNodes(RunTool({"--load", awb, "--kind", "workstep", "--text"}).out);
    EXPECT_GT(nodes, 3);
    QFile file(svg);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    QXmlStreamReader xml(&file);
    int images = 0;
    QString viewBox;
    while (!xml.atEnd()) {
        if (xml.readNext() != QXmlStreamReader::StartElement) continue;
        if (xml.name() == u"svg") viewBox = xml.attributes().value(QStringLiteral("viewBox")).toString();
        images += xml.name() == u"image";
    }
    EXPECT_FALSE(xml.hasError());
    EXPECT_EQ(viewBox, QStringLiteral("0 0 %1 %2").arg(size.captured(1), size.captured(2)));
    EXPECT_EQ(images, nodes);
}

// Names holding what XML cannot carry (controls, non-characters) or must escape reach the SVG of
// every kind as well-formed XML, shown as the program shows them; a file name holding a control
// character too, in the drawing's title.
TEST(GraphsPngTool, SvgsOfHostileNamesAreWellFormedXml) {
    QTemporaryDir dir;
    const QString anna = QStringLiteral("A\x01nna"),
                  x = QStringLiteral("X") + QChar(0xFFFE) + QStringLiteral("\x1f");
    const QString b = QStringLiteral("B") + QChar(0xFFFF) + QStringLiteral("&<\"'"),
                  y = QStringLiteral("Y\x1b\tZ");
    const QString awb =
        Saved({Chain(anna + u':' + x + u'>' + b + u':' + y), Chain(b + u':' + y + u'>' + anna + u':' + x),
               Chain(QStringLiteral("C\x7f:") + x + u'>' + anna + u':' + y)},
              dir, "hostile.awb");
    for (const char* kind : {"workstep", "single", "onetask"}) {
        for (const char* entity : {"agent", "task", "agenttask"}) {
            SCOPED_TRACE(std::string(kind) + " " + entity);
            const QString svg = dir.filePath(QStringLiteral("Bild\x01") + QLatin1String(kind) + u'-' +
                                             QLatin1String(entity) + QStringLiteral(".svg"));
            ToolRun run = RunTool({"--load", awb, "--kind", kind, "--entity", entity, "--svg", svg});
            ASSERT_EQ(run.exitCode, 0) << qPrintable(run.err);
            QFile file(svg);
            ASSERT_TRUE(file.open(QIODevice::ReadOnly));
            QXmlStreamReader xml(&file);
            QString title, texts;
            while (!xml.atEnd()) {
                if (xml.readNext() != QXmlStreamReader::StartElement) continue;
                if (xml.name() == u"title") title = xml.readElementText();
                if (xml.name() == u"text") texts += xml.readElementText() + u'\n';
            }
            EXPECT_FALSE(xml.hasError()) << qPrintable(xml.errorString()) << " at line " << xml.lineNumber();
            EXPECT_EQ(title,
                      QStringLiteral("Bild\\x01") + QLatin1String(kind) + u'-' + QLatin1String(entity));
            // The names are shown, not dropped.
            const bool agents = std::strcmp(entity, "task") != 0, tasks = std::strcmp(entity, "agent") != 0;
            EXPECT_EQ(texts.contains(QStringLiteral("A\\x01nna")), agents) << qPrintable(texts);
            EXPECT_EQ(texts.contains(QStringLiteral("X\\ufffe\\x1f")), tasks) << qPrintable(texts);
        }
    }
}

// A name of thousands of characters makes a drawing far wider than one picture can be: refused with
// the size, the old picture kept; the SVG of it is written.
TEST(GraphsPngTool, RefusesAPictureTooLargeAndKeepsTheOldOne) {
    QTemporaryDir dir;
    const QString longName = QString(7000, u'W');
    const QString awb =
        Saved({Chain(longName + QStringLiteral(">B")), Chain(QStringLiteral("B>A"))}, dir, "long.awb");
    const QString png = dir.filePath(QStringLiteral("long.png"));
    {
        QFile old(png);
        ASSERT_TRUE(old.open(QIODevice::WriteOnly));
        old.write("the old picture");
    }
    ToolRun run = RunTool({"--load", awb, "--kind", "workstep", "--png", png});
    EXPECT_EQ(run.exitCode, 3);
    EXPECT_TRUE(run.err.contains(QStringLiteral("too large for one picture"))) << qPrintable(run.err);
    QFile kept(png);
    ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
    EXPECT_EQ(kept.readAll(), "the old picture");
    EXPECT_EQ(QDir(dir.path()).entryList({QStringLiteral("long.png*")}, QDir::Files),
              QStringList{QStringLiteral("long.png")});

    const QString svg = dir.filePath(QStringLiteral("long.svg"));
    run = RunTool({"--load", awb, "--kind", "workstep", "--svg", svg});
    EXPECT_EQ(run.exitCode, 0) << qPrintable(run.err);
    EXPECT_TRUE(QFile::exists(svg));
}
#endif
