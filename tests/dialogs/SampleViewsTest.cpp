// The sample's circles and one-in-the-centre views as a person first sees them in a maximised view:
// on their subject, with captions large enough to read, and no node's caption or icon over another
// node's.
#include "DialogRig.h"
#include "Doubles.h"
#include "TestProgram.h"
#include "WindowTestSupport.h"

#include "app/CircleCaptions.h"
#include "app/ElementRenderer.h"
#include "app/GraphViewWindow.h"
#include "app/MainForm.h"
#include "app/Workbook.h"

#include "graphs/OneTaskGraph.h"
#include "model/Codes.h"

#include <QAction>
#include <QApplication>
#include <QBuffer>
#include <QFontMetricsF>
#include <QLabel>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QStatusBar>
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
    int SelectOne(int16_t, const QStringList& names) override {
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

struct Case {
    const char* name;
    const char* item;
    const char* centre; ///< the centre's row in the picker; none for a circle
};

const Case kCases[] = {
    {"AgentCircle", "mnuViewSingleAgent", nullptr},
    {"TaskCircle", "mnuViewSingleTask", nullptr},
    {"WorkstepCircle", "mnuViewSingleAgentTask", nullptr},
    {"OneAgent", "mnuViewOneAgent", "Markus Neumann/Einkauf/Firma/DE"},
    {"OneTask", "mnuViewOneTask", "Bestellanforderung prüfen"},
    {"OneWorkstep", "mnuViewOneAgentTask", "Markus Neumann/Einkauf/Firma/DE, Bestellanforderung prüfen"},
};

class SampleViews : public ::testing::TestWithParam<Case> {
  protected:
    static void SetUpTestSuite() {
        QString error;
        ASSERT_TRUE(UseData(QStringLiteral(SAMPLE_DESCRIPTION), error)) << error.toStdString();
    }
};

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

        if (c.centre) {
            // The centre in the middle and every neighbour in sight.
            const auto* graph = dynamic_cast<const OneTaskGraph*>(view->State().graph.get());
            ASSERT_TRUE(graph && graph->CentreNode());
            const int32_t centre = graph->CentreNode()->ControlIndex();
            const QPointF middle = InFrame(*view, NodeIconBox(model, centre)).center();
            EXPECT_NEAR(middle.x(), frame.center().x(), frame.width() / 10);
            EXPECT_NEAR(middle.y(), frame.center().y(), frame.height() / 10);
            for (int32_t n : shown)
                EXPECT_TRUE(frame.contains(InFrame(*view, NodeIconBox(model, n)))) << "node " << n;
        } else {
            // The circle's top in sight, and more than a few of its nodes.
            int32_t top = shown.front();
            int inSight = 0;
            for (int32_t n : shown) {
                if (NodeIconBox(model, n).top() < NodeIconBox(model, top).top()) top = n;
                inSight += frame.contains(InFrame(*view, NodeIconBox(model, n)));
            }
            EXPECT_TRUE(frame.contains(InFrame(*view, NodeIconBox(model, top))));
            EXPECT_GE(inSight, std::min<int>(static_cast<int>(shown.size()), 12));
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
        // Everything lies inside the drawing area.
        for (int32_t n : shown) {
            const QRectF all = NodeIconBox(model, n) | NodeCaptionBox(model, n);
            EXPECT_TRUE(QRectF(0, 0, model.Pic.Width + 1, model.Pic.Height + 1).contains(all))
                << "node " << n;
        }
        SavePicture(*rig.window, QStringLiteral("sample-%1-%2")
                                     .arg(QLatin1String(c.name))
                                     .arg(QLatin1String(language[0] == 'g' ? "de" : "en")));
    }
}

INSTANTIATE_TEST_SUITE_P(Kinds, SampleViews, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<Case>& p) { return std::string(p.param.name); });
