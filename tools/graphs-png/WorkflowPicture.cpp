/*
 * Draws one graph of one workflow without a window and writes it as PNG, SVG or text.
 * RunWorkflowPicture parses the command line into Options, starts the program objects, gets the
 * workflow from a database or an analysis file and hands it to DrawGraph, which lays it out on a
 * HeadlessView and renders the resulting model. Options are checked before anything is opened
 * apart from the settings file. A failing step reports its reason through Fail, and the code it
 * returns becomes the result of the run.
 */
#include "WorkflowPicture.h"

#include "OpenRoad.h"
#include "app/ElementRenderer.h"
#include "graphs/DrawingText.h"
#include "graphs/GraphDrawing.h"
#include "graphs/GraphKinds.h"
#include "graphs/HeadlessView.h"
#include "graphs/WorkflowSource.h"
#include "model/ApplicationInfo.h"
#include "model/ConsoleMainWindow.h"
#include "model/DocIdentifier.h"
#include "model/ModelError.h"
#include "model/NotesAccess.h"
#include "model/ProgramObjects.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QDir>
#include <QFile>
#include <cstdio>
#include <optional>
#include <vector>

namespace {
// These values are the exit statuses promised in the help text, so the two must change together.
enum Exit { ExitOk = 0, ExitUsage = 1, ExitGraph = 2, ExitFile = 3 };

// Hands the code back so that a caller can report and return in one statement.
int Fail(int code, const QString& message) {
    std::fprintf(stderr, "graphs-png: %s\n", qUtf8Printable(message));
    return code;
}

QString IconCounts(int id) {
    return id == 3400 ? QStringLiteral("30") : id == 3000 || id == 3100 ? QStringLiteral("24") : QString();
}

// Stands in for a workbook that holds a single workflow, numbered 1; any other number gives null.
// It does not own the workflow, which must outlive the graph that uses it.
class OneWorkflow : public WorkflowSource {
  public:
    explicit OneWorkflow(Workflow* workflow) : workflow_(workflow) {}
    Workflow* TheWorkflow(int16_t i) const override { return i == 1 ? workflow_ : nullptr; }

  private:
    Workflow* workflow_;
};

struct Named {
    const char* name;
    int16_t code;
};
const Named kKinds[] = {
    {"workstep", GraphModeWorkstep}, {"single", GraphModeSingle}, {"onetask", GraphModeOneTask}};
const Named kEntities[] = {
    {"agent", ViewModeAgent}, {"task", ViewModeTask}, {"agenttask", ViewModeAgentTask}};
const Named kLayouts[] = {{"matrix", DrawModeMatrix}, {"circle", DrawModeCircle}};

// The match is exact, including case: "Agent" is not "agent". The table size is deduced, so a new
// entry needs no other change here, though the help and error texts list the names too.
template <size_t N> std::optional<int16_t> Lookup(const Named (&table)[N], const QString& text) {
    for (const Named& n : table)
        if (text == QLatin1String(n.name)) return n.code;
    return std::nullopt;
}

// Parsed as int and checked before narrowing, so 40000 is refused instead of turning into -25536.
// Empty text and trailing letters fail in toInt.
std::optional<int16_t> ParseInt16(const QString& text, int low) {
    bool ok = false;
    const int value = text.toInt(&ok);
    if (!ok || value < low || value > INT16_MAX) return std::nullopt;
    return static_cast<int16_t>(value);
}

// An empty optional means that the option was not given, which differs from a given 0: DrawGraph
// then falls back on a default or on the graph's own value.
struct Options {
    int16_t kind = GraphModeWorkstep;
    int16_t entity = ViewModeAgent;
    std::optional<int16_t> layout;
    std::optional<int16_t> centre;
    // Dist, DistTop, DistLeft, DistMinTop, DistMinLeft as given.
    std::optional<int16_t> distances[5];
    bool captions = true;
    std::vector<int16_t> mark;
    // Kept apart from the list, because a --mark value of only commas leaves the list empty and
    // marking still runs.
    bool marking = false;
    bool text = false;
    QString png, svg, load, data;
    std::shared_ptr<DBSetting> settings = std::make_shared<DBSetting>();
};

// The order is a contract: the index here is the index into Options::distances, and DrawGraph
// assigns each index to its setter.
const char* const kDistanceOptions[5] = {"dist", "dist-top", "dist-left", "dist-min-top", "dist-min-left"};

void AddOptions(QCommandLineParser& parser) {
    parser.setApplicationDescription(QStringLiteral(
        "Draws a graph of a workflow offscreen. The workflow is read from a database view as kelvo-import "
        "reads it with a settings file (the fields, the key and the filter come from the file; --db, --view "
        "and --key replace the file's values) or loaded from an analysis file. The drawing goes into a PNG "
        "file (--png), an SVG file (--svg) and, with --text, to standard output as stable text; with --text, "
        "captions are measured at 90 twips a character and 195 a line, so the text is the same everywhere. "
        "A picture is written beside its file and renamed into place; a drawing too large for one PNG is "
        "refused.\n"
        "Exit status: 0 done, 1 usage, 2 the workflow cannot be read or the kind is not built, 3 a file "
        "cannot be read or written.\n"
        "Without options, graphs-png FILE.png draws a small hand-built picture."));
    parser.addHelpOption();
    // An option with a value name expects a value; without one it is a plain switch, as --text is.
    auto option = [&](const char* name, const char* help, const char* value = nullptr) {
        if (value)
            parser.addOption({QLatin1String(name), QLatin1String(help), QLatin1String(value)});
        else
            parser.addOption({QLatin1String(name), QLatin1String(help)});
    };
    option("kind", "Graph kind: workstep, single or onetask.", "KIND");
    option("entity", "Items of the nodes: agent (the default), task or agenttask.", "ENTITY");
    option("data", "Data directory of the runtime.", "DIR");
    option("settings", "Settings file (.SET) naming database, view and fields.", "FILE");
    option("db", "Database path, replacing the settings file's.", "PATH");
    option("view", "View title or alias, replacing the settings file's.", "NAME");
    option("key", "Read only the view entries with this key.", "KEY");
    option("load", "Load the workflow from an analysis file instead.", "FILE");
    option("layout",
           "matrix (the default) or circle, for the interaction graph (single); the other kinds "
           "keep their own layout.",
           "LAYOUT");
    option("dist", "Circle distance in twips.", "N");
    option("dist-top", "Row step in twips.", "N");
    option("dist-left", "Column step in twips.", "N");
    option("dist-min-top", "Least gap below a row in twips.", "N");
    option("dist-min-left", "Least gap after a node in twips.", "N");
    option("centre", "The item in the centre of a onetask graph, by number.", "NUMBER");
    option("captions", "Node and edge captions: on (the default) or off.", "ON");
    option("mark", "Mark the ways of these documents, by number, separated by commas.", "DOCS");
    option("png", "Write the picture to this PNG file.", "FILE");
    option("svg", "Write the drawing to this SVG file.", "FILE");
    option("text", "Print the drawing as stable text.");
}

// Fills the options and stops at the first mistake, which is already reported when a code other
// than ExitOk returns. The kind is read first because --layout and --centre are checked against
// it.
int ReadOptions(const QCommandLineParser& parser, Options& o) {
    auto value = [&](const char* name) { return parser.value(QLatin1String(name)); };
    auto isSet = [&](const char* name) { return parser.isSet(QLatin1String(name)); };
    if (!parser.positionalArguments().isEmpty())
        return Fail(ExitUsage,
                    QStringLiteral("a file name goes with --png (or alone, for the hand-built picture)"));
    if (!isSet("kind")) return Fail(ExitUsage, QStringLiteral("--kind is required (see --help)"));
    const std::optional<int16_t> kind = Lookup(kKinds, value("kind"));
    if (!kind) return Fail(ExitUsage, QStringLiteral("--kind takes workstep, single or onetask"));
    o.kind = *kind;
    if (isSet("entity")) {
        const std::optional<int16_t> entity = Lookup(kEntities, value("entity"));
        if (!entity) return Fail(ExitUsage, QStringLiteral("--entity takes agent, task or agenttask"));
        o.entity = *entity;
    }
    if (isSet("layout")) {
        if (o.kind != GraphModeSingle)
            return Fail(ExitUsage,
                        QStringLiteral("--layout goes with --kind single; the other kinds have one layout"));
        const std::optional<int16_t> layout = Lookup(kLayouts, value("layout"));
        if (!layout) return Fail(ExitUsage, QStringLiteral("--layout takes matrix or circle"));
        o.layout = *layout;
    }
    for (size_t i = 0; i < 5; ++i) {
        if (!isSet(kDistanceOptions[i])) continue;
        // Zero is allowed here, whereas item and document numbers start at 1.
        o.distances[i] = ParseInt16(value(kDistanceOptions[i]), 0);
        if (!o.distances[i])
            return Fail(ExitUsage,
                        QStringLiteral("--%1 takes twips 0..32767").arg(QLatin1String(kDistanceOptions[i])));
    }
    if (isSet("centre")) {
        if (o.kind != GraphModeOneTask)
            return Fail(ExitUsage, QStringLiteral("--centre goes with --kind onetask"));
        o.centre = ParseInt16(value("centre"), 1);
        if (!o.centre) return Fail(ExitUsage, QStringLiteral("--centre takes an item number 1..32767"));
    }
    if (isSet("captions")) {
        if (value("captions") != u"on" && value("captions") != u"off")
            return Fail(ExitUsage, QStringLiteral("--captions takes on or off"));
        o.captions = value("captions") == u"on";
    }
    if (isSet("mark")) {
        o.marking = true;
        // "1, 3," gives the parts "1" and " 3" and so documents 1 and 3. A part of blanks alone is
        // not skipped: it fails as a number.
        for (const QString& part : value("mark").split(u',', Qt::SkipEmptyParts)) {
            const std::optional<int16_t> doc = ParseInt16(part.trimmed(), 1);
            if (!doc)
                return Fail(ExitUsage, QStringLiteral("--mark takes document numbers, not \"%1\"").arg(part));
            o.mark.push_back(*doc);
        }
    }
    o.text = isSet("text");
    o.png = value("png");
    o.svg = value("svg");
    if (!o.text && o.png.isEmpty() && o.svg.isEmpty())
        return Fail(ExitUsage, QStringLiteral("nothing to write: give --png FILE, --svg FILE or --text"));

    o.load = value("load");
    o.data = value("data");
    const bool database = isSet("data") || isSet("settings") || isSet("db") || isSet("view") || isSet("key");
    // Both true means two sources and both false means none, so one comparison refuses either
    // case.
    if (isSet("load") == database)
        return Fail(ExitUsage,
                    QStringLiteral("read the workflow from --data DIR --settings FILE or from --load FILE"));
    if (database) {
        if (!isSet("data") || !isSet("settings"))
            return Fail(ExitUsage, QStringLiteral("a database is read with --data DIR and --settings FILE"));
        // The file comes first, so that the options after it can replace what it set.
        try {
            o.settings->ReadSettingsFile(value("settings"));
        } catch (const ModelError& e) {
            return Fail(ExitFile, QStringLiteral("the settings file cannot be read: %1").arg(e.Message()));
        }
        // Asks whether the option was given, not whether it has text, so an empty --key removes
        // the key that the file names.
        if (isSet("db")) o.settings->Database = value("db");
        if (isSet("view")) o.settings->View = value("view");
        if (isSet("key")) o.settings->Key = value("key");
    }
    return ExitOk;
}

// Null means failure, already reported and with code set; on success code is left as it was.
std::unique_ptr<Workflow> ReadWorkflow(const Options& o, int& code) {
    if (!o.load.isEmpty()) {
        auto workflow = std::make_unique<Workflow>();
        try {
            workflow->Load(o.load);
        } catch (const ModelError& e) {
            code = Fail(ExitFile, e.Message());
            return nullptr;
        }
        return workflow;
    }
    OpenResult opened = OpenWorkflow(o.settings);
    if (!opened.workflow) code = Fail(ExitGraph, opened.error);
    // The workflow is a member of a local object, which return does not move by itself, and a
    // unique_ptr cannot be copied.
    return std::move(opened.workflow);
}

// The graph drawn (and marked) on a view of its own; writes what was asked.
int DrawGraph(const Options& o, Workflow& workflow) {
    std::shared_ptr<WFGraph> graph = MakeGraph(o.kind);
    if (!graph)
        return Fail(ExitGraph, QStringLiteral("the graph kind %1 is not part of this build").arg(o.kind));
    // Numbers below 1 were refused with the options; the upper end is known only now. Checking
    // before the drawing means that a wrong number writes no output.
    for (int16_t d : o.mark)
        if (d > workflow.NumOfDocs())
            return Fail(ExitUsage, QStringLiteral("--mark: the workflow has no document %1 (it has %2)")
                                       .arg(d)
                                       .arg(workflow.NumOfDocs()));

    // Captions decide the size of nodes, so --text uses fixed measures to be independent of the
    // fonts installed. A picture written in the same run is laid out with these measures too.
    HeadlessView view(o.text ? TextMeasure(FixedTextMeasure)
                             : ElementRenderer::MeasureWith(ElementRenderer::CaptionFont()));
    view.Mode = o.entity;
    view.NodeCaptions = view.EdgeCaptions = o.captions;
    ToolMainWindow mainWindow;
    NoEvents events;
    auto engine = std::make_shared<GraphDrawing>(mainWindow, events);
    engine->MyForm = &view;
    engine->Initialize();

    // Only the interaction graph has a choice; the others are laid out as their views lay them out.
    if (o.kind == GraphModeSingle) graph->SetDrawMode(o.layout.value_or(DrawModeMatrix));
    if (o.kind == GraphModeOneTask) {
        graph->SetOneTaskMode(OneTaskModeOn);
        graph->SetOneAgentNumber(o.centre.value_or(1));
    }
    // Without the option the graph's own value is written back, so its default stands.
    graph->SetDist(o.distances[0].value_or(graph->Dist()));
    graph->SetDistTop(o.distances[1].value_or(graph->DistTop()));
    graph->SetDistLeft(o.distances[2].value_or(graph->DistLeft()));
    graph->SetDistMinTop(o.distances[3].value_or(graph->DistMinTop()));
    graph->SetDistMinLeft(o.distances[4].value_or(graph->DistMinLeft()));
    // The number 1 is the only one for which OneWorkflow returns a workflow. Both are set before
    // Initialize and Draw run.
    graph->SetTheWorkbook(std::make_shared<OneWorkflow>(&workflow));
    graph->SetTheWorkflowNumber(1);
    graph->Initialize(o.entity);
    graph->Draw(*engine);
    if (o.marking) {
        auto docs = std::make_shared<Collection<std::shared_ptr<DocIdentifier>>>();
        for (int16_t d : o.mark) {
            auto doc = std::make_shared<DocIdentifier>();
            doc->DocNumber = d;
            // Each document is keyed by its decimal number, so document 12 is found under "12".
            docs->Add(doc, QString::number(d));
        }
        graph->MarkEdges(*engine, docs);
    }

    // Taken before the picture code below sets a largest position and signals a change to the
    // model.
    if (o.text) std::fputs(DrawingText(*graph, view.Model).toUtf8().constData(), stdout);
    int code = ExitOk;
    if (!o.png.isEmpty() || !o.svg.isEmpty()) {
        ElementRenderer renderer(view.Model);
        renderer.SetImageSource(ToolIcon);
        // Leaves 300 units beyond the drawing's width and height, so that nothing at the right or
        // lower edge is cut.
        view.SetMaxPosition(static_cast<int32_t>(view.Model.Pic.Width + 300),
                            static_cast<int32_t>(view.Model.Pic.Height + 300));
        view.Model.Changed();
        const QSize pixels = renderer.Picture().Pixels();
        // PNG first, then SVG. A failure sets the exit code but does not stop the other file from
        // being tried. The size line is held back with --text, so that standard output carries the
        // drawing's text alone.
        for (const bool svg : {false, true}) {
            const QString& file = svg ? o.svg : o.png;
            if (file.isEmpty()) continue;
            QString error;
            if (!(svg ? renderer.Picture().SaveSvg(file, &error) : renderer.Picture().SavePng(file, &error)))
                code = Fail(ExitFile, error);
            else if (!o.text)
                std::printf("%s: %dx%d pixels\n", qUtf8Printable(file), pixels.width(), pixels.height());
        }
    }
    // The graph was declared before the view, the main window and the engine and would be
    // destroyed after them, so it is let go here while they still exist. The engine then drops its
    // pointer to the view.
    graph.reset();
    engine->MyForm = nullptr;
    return code;
}
} // namespace

// Messages go to standard error, so they cannot mix with the text of the drawing.
void ToolMainWindow::ShowMessage(const QString& text) {
    std::fprintf(stderr, "graphs-png: %s\n", qUtf8Printable(text));
}

int RunWorkflowPicture(QApplication& app) {
    QCommandLineParser parser;
    AddOptions(parser);
    // Ends the program itself for --help, with status 0, and for an unknown option, with status 1,
    // which equals ExitUsage.
    parser.process(app);
    Options o;
    if (const int code = ReadOptions(parser, o); code != ExitOk) return code;

    // The program's objects as kelvo-import starts them; the access library only for a database.
    const bool database = o.load.isEmpty();
    // Set before NotesAccess is created below, so the variable is in place for whatever the
    // library reads from it. The path is made absolute, so a later change of the working folder
    // does not matter.
    if (database) qputenv("NOTESRT_DATA", QFile::encodeName(QDir(o.data).absolutePath()));
    ProgramObjects objects;
    objects.SetApplicationInfo(std::make_unique<ApplicationInfo>(IconCounts));
    objects.SetMainWindow(std::make_unique<ConsoleMainWindow>());
    if (database) objects.SetNotesAccess(std::make_unique<NotesAccess>());
    int code = ExitOk;
    // The workflow lives just for this statement, so it is gone before the program objects
    // declared above are destroyed. When it is null, code already holds the reason's exit status.
    if (std::unique_ptr<Workflow> workflow = ReadWorkflow(o, code)) code = DrawGraph(o, *workflow);
    return code;
}
