// The sample's circles and one-in-the-centre views as a person first sees them in a maximised view:
// on their subject, with captions large enough to read, each caption beside its own icon, and no
// node's caption or icon over another node's. A centre with 200 neighbours, larger than the window
// at any readable zoom, opens on the top of its ring above the centre.
#include "DialogRig.h"
#include "Doubles.h"
#include "TestProgram.h"
#include "WindowTestSupport.h"

#include "app/CircleCaptions.h"
#include "app/ElementRenderer.h"
#include "app/GraphViewWindow.h"
#include "app/MainForm.h"
#include "app/Workbook.h"

#include "graphs/DrawingText.h"
#include "graphs/OneTaskGraph.h"
#include "model/Codes.h"

#include <QAction>
#include <QApplication>
#include <QBuffer>
#include <QFile>
#include <QFontMetricsF>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QStatusBar>
#include <QTemporaryDir>
#include <QtTest/QTest>
#include <algorithm>
#include <cmath>
#include <gtest/gtest.h>
#include <memory>
#include <vector>

namespace {
constexpr double kT = ElementRenderer::TwipsPerPixel;

/// Opens the sample's database as its settings describe it; the centre picker chooses `Centre`.
class SampleDialogs : public ScriptedDialogs {
  public:
    using ScriptedDialogs::ScriptedDialogs;
    QString Centre;
    QString ChooseDatabase() override { return QStringLiteral("workflow/beschaffung.nsf"); }
    QString ChooseView() override { return QStringLiteral("cases"); }
    std::optional<FieldChoice> ChooseFieldsAndKey() override {
        FieldChoice f;
        f.AgentField = QStringLiteral("Bearbeiter");
        f.TaskField = QStringLiteral("Aufgabe");
        f.NumberField = QStringLiteral("Nummer");
        f.PredecessorsField = QStringLiteral("Vorgaenger");
        f.TypeField = QStringLiteral("Typ");
        f.JobField = QStringLiteral("Auftrag");
        f.CreatedField = QStringLiteral("Erstellt");
        f.ModifiedField = QStringLiteral("Geaendert");
        return f;
    }
    int16_t ChooseFilter(int16_t) override { return NamePartAll; }
    QString ChooseViewTitle(const QStringList& available) override { return available.value(0); }
    int SelectOne(Entity, const QStringList& names) override {
        return static_cast<int>(names.indexOf(Centre)) + 1;
    }
};

struct SampleRig {
    explicit SampleRig(const char* language) {
        SetLanguage(language);
        trace.open(QIODevice::WriteOnly);
        program = std::make_unique<Program>(TestProgramParts(prompt, files, &dialogs, import, &tools));
        window = &program->Window();
        program->Load(TestStartOptions(trace));
        window->resize(1280, 860);
        window->show();
        window->mnuFileDatabaseOpen_Click();
        QApplication::processEvents();
    }
    ~SampleRig() {
        program.reset();
        SetLanguage("g");
    }
    SampleRig(const SampleRig&) = delete;
    SampleRig& operator=(const SampleRig&) = delete;

    GraphViewWindow* Open(const char* item) {
        window->Action(QString::fromLatin1(item))->trigger();
        QApplication::processEvents();
        auto workbook = window->TheWorkbook();
        if (!workbook || workbook->Views(1).isEmpty()) return nullptr;
        return dynamic_cast<GraphViewWindow*>(workbook->Views(1).last());
    }

    QBuffer trace;
    Log log = std::make_shared<QStringList>();
    ScriptedPrompt prompt;
    ScriptedFileDialogs files;
    SampleDialogs dialogs{log};
    NotesImport import;
    FakeToolWindows tools{log};
    std::unique_ptr<Program> program;
    MainForm* window = nullptr;
};

constexpr int kSpokes = 200;
const char* const kHub = "CN=Zentrale Annahme/OU=Einkauf/O=Firma/C=DE";

/// The sample's database with other cases: in each, the hub hands its case to one of 200 agents,
/// so the hub, and its workstep, stand in the centre of 200 neighbours.
QString HubDescription() {
    static QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("hub.json"));
    if (QFile::exists(path)) return path;
    QFile sample(QStringLiteral(SAMPLE_DESCRIPTION));
    if (!sample.open(QIODevice::ReadOnly)) return {};
    QJsonObject all = QJsonDocument::fromJson(sample.readAll()).object();
    QJsonArray databases = all[QStringLiteral("databases")].toArray();
    QJsonObject db = databases[0].toObject();
    QJsonArray documents;
    const QString hub = QString::fromLatin1(kHub);
    for (int k = 1; k <= kSpokes; ++k) {
        const QString agent =
            QStringLiteral("CN=Sachbearbeitung %1/OU=Einkauf/O=Firma/C=DE").arg(k, 3, 10, QChar(u'0'));
        const QJsonObject created{{QStringLiteral("time"), QStringLiteral("05.01.2021 07:46:00")}};
        const QJsonObject items{
            {QStringLiteral("Form"), QStringLiteral("Vorgang")},
            {QStringLiteral("Auftrag"), QStringLiteral("BA-2021-%1").arg(k, 4, 10, QChar(u'0'))},
            {QStringLiteral("Typ"), QStringLiteral("Dienstleistung")},
            {QStringLiteral("Bezeichnung"), QStringLiteral("Anfrage")},
            {QStringLiteral("Bearbeiter"), QJsonArray{hub, agent}},
            {QStringLiteral("Aufgabe"),
             QJsonArray{QStringLiteral("Anfrage annehmen"), QStringLiteral("Anfrage beantworten")}},
            {QStringLiteral("Nummer"), QJsonArray{QStringLiteral("1"), QStringLiteral("2")}},
            {QStringLiteral("Vorgaenger"),
             QJsonArray{QString(), hub + QStringLiteral("!Anfrage annehmen!1")}},
            {QStringLiteral("Erstellt"), created},
            {QStringLiteral("Geaendert"), created}};
        documents.append(QJsonObject{{QStringLiteral("items"), items}});
    }
    db[QStringLiteral("documents")] = documents;
    databases[0] = db;
    all[QStringLiteral("databases")] = databases;
    QFile out(path);
    if (!out.open(QIODevice::WriteOnly) || out.write(QJsonDocument(all).toJson()) < 0) return {};
    return path;
}

struct Case {
    const char* name;
    const char* item;
    const char* centre; ///< the centre's row in the picker; none for a circle
    bool hub = false;   ///< over the hub's cases instead of the sample's
    /// More captions than room beside their icons: some stand further out, clear of the others.
    bool crowded = false;
};

const Case kCases[] = {
    {"AgentCircle", "mnuViewSingleAgent", nullptr},
    {"TaskCircle", "mnuViewSingleTask", nullptr},
    {"WorkstepCircle", "mnuViewSingleAgentTask", nullptr, false, true},
    {"OneAgent", "mnuViewOneAgent", "Markus Neumann/Einkauf/Firma/DE"},
    {"OneTask", "mnuViewOneTask", "Bestellanforderung prüfen"},
    {"OneWorkstep", "mnuViewOneAgentTask", "Markus Neumann/Einkauf/Firma/DE, Bestellanforderung prüfen"},
    {"HubAgent", "mnuViewOneAgent", "Zentrale Annahme/Einkauf/Firma/DE", true, true},
    {"HubWorkstep", "mnuViewOneAgentTask", "Zentrale Annahme/Einkauf/Firma/DE, Anfrage annehmen", true, true},
};

class SampleViews : public ::testing::TestWithParam<Case> {
  protected:
    void SetUp() override {
        const QString description = GetParam().hub ? HubDescription() : QStringLiteral(SAMPLE_DESCRIPTION);
        ASSERT_FALSE(description.isEmpty());
        QString error;
        ASSERT_TRUE(UseData(description, error)) << error.toStdString();
    }
};

// How far apart two boxes are: 0 when they touch or overlap.
double Apart(const QRectF& a, const QRectF& b) {
    const double dx = std::max({0.0, a.left() - b.right(), b.left() - a.right()});
    const double dy = std::max({0.0, a.top() - b.bottom(), b.top() - a.bottom()});
    return std::hypot(dx, dy);
}

// A box of the model as the person sees it in the view's viewport, in pixels.
QRectF InFrame(GraphViewWindow& view, const QRectF& twips) {
    const ElementRenderer& pic = *view.Surface().Pic();
    const QPointF corner = pic.mapTo(view.Surface().Frame(), QPoint(0, 0));
    return {corner + pic.ToPixels(twips.topLeft()), corner + pic.ToPixels(twips.bottomRight())};
}
} // namespace

TEST_P(SampleViews, OpenOnTheirSubjectReadableWithNoCaptionOverAnother) {
    const Case& c = GetParam();
    for (const char* language : {"g", "e"}) {
        SCOPED_TRACE(language);
        SampleRig rig(language);
        ASSERT_TRUE(rig.window->TheWorkbook()) << rig.window->StatusText().toStdString();
        if (c.centre) rig.dialogs.Centre = QString::fromUtf8(c.centre);
        GraphViewWindow* view = rig.Open(c.item);
        ASSERT_NE(view, nullptr);
        view->State().window->showMaximized();
        QApplication::processEvents();
        ASSERT_TRUE(view->State().window->isMaximized());
        const ElementModel& model = *view->State().model;
        const ElementRenderer& pic = *view->Surface().Pic();
        const QRectF frame(view->Surface().Frame()->rect());

        // Readable: a caption's lines stand 8 pixels apart at least.
        const double line = std::ceil(QFontMetricsF(ElementRenderer::CaptionFont()).height()) * pic.Zoom();
        EXPECT_GE(line, 8.0) << "zoom " << pic.Zoom();
        EXPECT_LE(pic.Zoom(), 1.0);
        // The status bar tells the zoom.
        const auto* zoom = rig.window->statusBar()->findChild<QLabel*>(QStringLiteral("ZoomLevel"));
        ASSERT_NE(zoom, nullptr);
        EXPECT_TRUE(zoom->text().contains(QString::number(std::lround(pic.Zoom() * 100))))
            << zoom->text().toStdString();

        std::vector<int32_t> shown;
        for (int32_t n = 1; n < model.Node.Bound(); ++n)
            if (!NodeIconBox(model, n).isEmpty()) shown.push_back(n);
        ASSERT_GT(shown.size(), 2u);

        // The topmost node, with its caption, in sight, and more than a few nodes.
        int32_t top = shown.front();
        int inSight = 0;
        for (int32_t n : shown) {
            if (NodeIconBox(model, n).top() < NodeIconBox(model, top).top()) top = n;
            inSight += frame.contains(InFrame(*view, NodeIconBox(model, n)));
        }
        EXPECT_TRUE(frame.contains(InFrame(*view, NodeIconBox(model, top) | NodeCaptionBox(model, top))));
        EXPECT_GE(inSight, std::min<int>(static_cast<int>(shown.size()), 12));
        if (c.centre) {
            const auto* graph = dynamic_cast<const OneTaskGraph*>(view->State().graph.get());
            ASSERT_TRUE(graph && graph->CentreNode());
            const int32_t centre = graph->CentreNode()->ControlIndex();
            const QPointF middle = InFrame(*view, NodeIconBox(model, centre)).center();
            EXPECT_NEAR(middle.x(), frame.center().x(), frame.width() / 10);
            if (c.hub) {
                // Too large for the window: the ring's top above the centre.
                EXPECT_GE(shown.size(), size_t{kSpokes + 1});
                EXPECT_NEAR(InFrame(*view, NodeIconBox(model, top)).center().x(), middle.x(),
                            frame.width() / 10);
            } else {
                // The centre in the middle and every neighbour with its caption in sight.
                EXPECT_NEAR(middle.y(), frame.center().y(), frame.height() / 10);
                for (int32_t n : shown)
                    EXPECT_TRUE(
                        frame.contains(InFrame(*view, NodeIconBox(model, n) | NodeCaptionBox(model, n))))
                        << "node " << n;
            }
        }

        // Each caption beside its own icon: no nearer to another, and no farther off than its own
        // height.
        for (int32_t n : shown) {
            const QRectF caption = NodeCaptionBox(model, n);
            if (c.crowded || caption.isEmpty()) continue;
            const double own = Apart(caption, NodeIconBox(model, n));
            EXPECT_LE(own, caption.height()) << "caption " << n << " far from its icon";
            for (int32_t o : shown)
                if (o != n) {
                    EXPECT_LE(own, Apart(caption, NodeIconBox(model, o)))
                        << "caption " << n << " nearer " << o;
                }
        }

        // No node's caption or icon lies on another node's.
        for (size_t i = 0; i < shown.size(); ++i) {
            for (size_t j = 0; j < shown.size(); ++j) {
                if (i == j) continue;
                const int32_t a = shown[i], b = shown[j];
                const QRectF caption = NodeCaptionBox(model, a);
                EXPECT_FALSE(caption.intersects(NodeIconBox(model, b)))
                    << "caption " << a << " on icon " << b;
                if (j > i) {
                    EXPECT_FALSE(caption.intersects(NodeCaptionBox(model, b)))
                        << "captions " << a << ", " << b;
                    EXPECT_FALSE(NodeIconBox(model, a).intersects(NodeIconBox(model, b)))
                        << "icons " << a << ", " << b;
                }
            }
        }
        // Everything lies inside the drawing area, and inside the drawing as the view paints it.
        const QRectF painted = QRectF(pic.rect()).adjusted(-1, -1, 1, 1);
        for (int32_t n : shown) {
            const QRectF all = NodeIconBox(model, n) | NodeCaptionBox(model, n);
            EXPECT_TRUE(QRectF(0, 0, model.Pic.Width + 1, model.Pic.Height + 1).contains(all))
                << "node " << n;
            EXPECT_TRUE(
                painted.contains(QRectF(pic.ToPixels(all.topLeft()), pic.ToPixels(all.bottomRight()))))
                << "node " << n;
        }
        SavePicture(*rig.window, QStringLiteral("sample-%1-%2")
                                     .arg(QLatin1String(c.name))
                                     .arg(QLatin1String(language[0] == 'g' ? "de" : "en")));
    }
}

INSTANTIATE_TEST_SUITE_P(Kinds, SampleViews, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<Case>& p) { return std::string(p.param.name); });

// The matrix takes the shape of its window: more columns in a wide one than in a tall one, at the
// arrangement and again when the window changes its shape, marks kept; a person's dragged nodes stay
// where they were put.
TEST(SampleMatrix, ColumnsFollowTheWindowsShape) {
    QString error;
    ASSERT_TRUE(UseData(QStringLiteral(SAMPLE_DESCRIPTION), error)) << error.toStdString();
    SampleRig rig("g");
    GraphViewWindow* view = rig.Open("mnuViewSingleAgent");
    ASSERT_NE(view, nullptr);
    QMdiSubWindow& window = *view->Surface().Window();
    const ElementModel& model = view->Surface().Elements();
    // Nodes of the first row stand at the drawing's first top.
    auto columns = [&] {
        double first = 1e9;
        for (int32_t n = 1; n < model.Node.Bound(); ++n)
            first = std::min(first, Present(model.Node.At(n))->Top);
        int count = 0;
        for (int32_t n = 1; n < model.Node.Bound(); ++n)
            count += Present(model.Node.At(n))->Top == first;
        return count;
    };
    const int nodes = model.Node.Bound() - 1;
    ASSERT_GE(nodes, 4) << "too few nodes to tell a matrix's shape";
    window.resize(300, 600);
    QApplication::processEvents();
    view->Controls().MenuItem("mnuViewArrangeCluster")->trigger();
    QApplication::processEvents();
    const int tall = columns();
    EXPECT_GE(tall, 1);
    ElementRenderer& pic = *view->Surface().Pic();
    auto pixel = [&](const ImageElement& e) {
        return pic.ToPixels(QPointF(e.Left + e.Width / 2, e.Top + e.Height / 2)).toPoint();
    };
    // A right click selects a node; the mark mode marks its cases' paths.
    QTest::mouseClick(&pic, Qt::RightButton, {}, pixel(*model.Node.At(1)));
    ASSERT_EQ(view->State().selectedNodes->Count(), 1);
    view->Controls().MenuItem("mnuFilterPresentationAgent")->trigger();
    const QString marked = DrawingText(*view->State().graph, model);
    ASSERT_TRUE(marked.contains(QStringLiteral("marked"))) << marked.toStdString();

    window.resize(900, 300);
    QApplication::processEvents();
    const int wide = columns();
    EXPECT_GT(wide, tall);
    EXPECT_EQ(view->State().selectedNodes->Count(), 1);
    EXPECT_EQ(DrawingText(*view->State().graph, model).count(QStringLiteral("marked")),
              marked.count(QStringLiteral("marked")))
        << "the marks are kept";
    // Laid out in the window it has now, the arrangement gives the same.
    view->Controls().MenuItem("mnuViewArrangeCircle")->trigger();
    view->Controls().MenuItem("mnuViewArrangeCluster")->trigger();
    QApplication::processEvents();
    EXPECT_EQ(columns(), wide);

    // A dragged node keeps its place through a change of shape.
    const ImageElement& node = *model.Node.At(2);
    const QPoint from = pixel(node);
    const QPoint to = from + QPoint(0, 30);
    const double before = node.Top;
    QTest::mousePress(&pic, Qt::LeftButton, {}, from);
    QTest::mouseMove(&pic, to);
    QTest::mouseRelease(&pic, Qt::LeftButton, {}, to);
    const double left = node.Left, top = node.Top;
    ASSERT_GT(top, before) << "the drag moved the node";
    const int dragged = columns();
    window.resize(300, 600);
    QApplication::processEvents();
    EXPECT_EQ(columns(), dragged);
    EXPECT_EQ(node.Left, left);
    EXPECT_EQ(node.Top, top);
}
