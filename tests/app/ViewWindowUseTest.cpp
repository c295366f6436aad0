// A graph view at use: zoom with hits and drags at every zoom, the wheel, saving the drawing, the
// one-in-the-centre view opening on its centre, the replay's status text, the menus' keys and the
// difference filter in the title.
#include "ViewRig.h"

#include "app/ElementRenderer.h"
#include "app/GraphViewWindow.h"
#include "app/MainForm.h"
#include "app/ViewBase.h"
#include "app/ViewCommandTable.h"
#include "app/ViewMenuBar.h"

#include "graphs/OneTaskGraph.h"

#include "model/ProgramObjects.h"
#include "model/ProgramTexts.h"
#include "model/StringHelpers.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QMdiSubWindow>
#include <QMenu>
#include <QPointer>
#include <QScrollBar>
#include <QSet>
#include <QTemporaryDir>
#include <QTimer>
#include <QWheelEvent>
#include <QXmlStreamReader>
#include <QtTest/QTest>
#include <functional>
#include <gtest/gtest.h>
#include <sys/stat.h>

namespace {

QPoint Pixel(const ElementRenderer& pic, QPointF twips) {
    const QPointF p = pic.ToPixels(twips);
    return QPoint(static_cast<int>(std::floor(p.x())), static_cast<int>(std::floor(p.y())));
}

QPointF Centre(const ImageElement& e) {
    return {e.Left + e.Width / 2, e.Top + e.Height / 2};
}

void Wheel(QWidget* target, QPoint at, QPoint angle, Qt::KeyboardModifiers modifiers) {
    QWheelEvent event(QPointF(at), QPointF(target->mapToGlobal(at)), QPoint(), angle, Qt::NoButton, modifiers,
                      Qt::NoScrollPhase, false);
    QApplication::sendEvent(target, &event);
}

/// The bars' ranges are those of the drawing as it is shown, at the zoom.
void ExpectBarsFollowTheZoom(GraphViewWindow& view) {
    const LayoutResult& r = view.Surface().Layout().Last();
    const QSizeF shown = view.Surface().Pic()->ShownTwips();
    EXPECT_EQ(r.H, ViewBase::Range(shown.width(), r.FrameWidth));
    EXPECT_EQ(r.V, ViewBase::Range(shown.height(), r.FrameHeight));
}

// ---------------------------------------------------------------------------------------------------
// At every zoom a click on a node's centre hits it and a drag moves it by the twips under the pointer.

class AtZoom : public ::testing::TestWithParam<double> {};

TEST_P(AtZoom, ClickHitsTheNodeAndADragMovesItByTheTwipsUnderThePointer) {
    const double zoom = GetParam();
    ViewRig rig;
    // Node 1 alone at the top left; the others in a row far below, out of the drag's way.
    rig.places[1] = QPoint(600, 400);
    for (int n = 2; n <= 40; ++n)
        rig.places[n] = QPoint(600 + 900 * (n - 2), 6000);
    GraphViewWindow* view = rig.Open("mnuViewSingleAgent");
    ASSERT_NE(view, nullptr);
    view->Surface().Window()->showMaximized();
    QApplication::processEvents();
    ElementRenderer& pic = *view->Surface().Pic();
    pic.SetZoom(zoom, QPointF(0, 0));
    QApplication::processEvents();
    ASSERT_EQ(pic.Zoom(), zoom);
    ExpectBarsFollowTheZoom(*view);
    EXPECT_EQ(pic.size(), pic.sizeHint());

    const ImageElement& node = *view->Surface().Elements().Node.At(1);
    const QPoint centre = Pixel(pic, Centre(node));
    EXPECT_EQ(pic.ElementAt(centre), (ElementHit{ElementKind::Node, 1}));
    // A drop at 2400 twips, where the pointer is at this zoom.
    const QPoint target = Pixel(pic, QPointF(2400, 2400));
    QTest::mousePress(&pic, Qt::LeftButton, {}, centre);
    ASSERT_EQ(view->Surface().Drag().DraggedNode(), 1);
    QTest::mouseMove(&pic, (centre + target) / 2);
    QTest::mouseMove(&pic, target);
    QTest::mouseRelease(&pic, Qt::LeftButton, {}, target);
    EXPECT_EQ(view->Surface().Drag().DraggedNode(), 0);
    EXPECT_EQ(node.Left, 2400 - 240);
    EXPECT_EQ(node.Top, 2400 - 240);
    EXPECT_EQ(pic.ElementAt(Pixel(pic, Centre(node))), (ElementHit{ElementKind::Node, 1}));
    QApplication::processEvents();
    SavePicture(*rig.window, QStringLiteral("view-zoom-%1").arg(qRound(zoom * 100)));
}

INSTANTIATE_TEST_SUITE_P(ViewWindowUse, AtZoom, ::testing::Values(0.5, 1.0, 2.0),
                         [](const ::testing::TestParamInfo<double>& p) {
                             return "Percent" + std::to_string(qRound(p.param * 100));
                         });

// Ctrl+wheel zooms about the pointer, keeping the drawing's point under it; the plain wheel scrolls
// down, Shift+wheel sideways; the bars follow the zoomed drawing.
TEST(ViewWindowUse, WheelScrollsAndCtrlWheelZoomsAboutThePointer) {
    ViewRig rig;
    rig.places[1] = QPoint(500, 500);
    rig.places[2] = QPoint(30000, 20000);
    GraphViewWindow* view = rig.Open("mnuViewWorkstepAgent");
    ASSERT_NE(view, nullptr);
    view->Surface().Window()->showMaximized();
    QApplication::processEvents();
    ElementRenderer& pic = *view->Surface().Pic();
    QWidget& frame = *view->Surface().Frame();
    QScrollBar& h = *view->Surface().HScrollbar();
    QScrollBar& v = *view->Surface().VScrollbar();
    ASSERT_TRUE(h.isVisible());
    ASSERT_TRUE(v.isVisible());
    h.setValue(h.maximum() / 2);
    v.setValue(v.maximum() / 2);

    // The wheel: a notch down moves the drawing up, Shift a notch moves it left, a notch up back.
    const QPoint start = pic.pos();
    const QPoint over = pic.mapFrom(&frame, QPoint(100, 100));
    Wheel(&pic, over, QPoint(0, -120), Qt::NoModifier);
    EXPECT_LT(pic.y(), start.y());
    EXPECT_EQ(pic.x(), start.x());
    const int down = pic.y();
    Wheel(&pic, pic.mapFrom(&frame, QPoint(100, 100)), QPoint(0, -120), Qt::ShiftModifier);
    EXPECT_LT(pic.x(), start.x());
    EXPECT_EQ(pic.y(), down);
    Wheel(&pic, pic.mapFrom(&frame, QPoint(100, 100)), QPoint(0, 120), Qt::NoModifier);
    EXPECT_EQ(pic.y(), start.y());
    EXPECT_EQ(pic.Zoom(), 1.0);

    // Ctrl+wheel up: one step in, the drawing's point under the pointer stays under it.
    for (const QPoint& inFrame : {QPoint(220, 160), QPoint(90, 300)}) {
        const double was = pic.Zoom();
        const QPointF twips = pic.ToTwips(QPointF(pic.mapFrom(&frame, inFrame)));
        Wheel(&pic, pic.mapFrom(&frame, inFrame), QPoint(0, 120), Qt::ControlModifier);
        EXPECT_EQ(pic.Zoom(), ElementRenderer::ZoomStep(was, 1));
        const QPointF now = QPointF(pic.mapTo(&frame, QPoint(0, 0))) + pic.ToPixels(twips);
        EXPECT_NEAR(now.x(), inFrame.x(), 1.5);
        EXPECT_NEAR(now.y(), inFrame.y(), 1.5);
        ExpectBarsFollowTheZoom(*view);
        // The bars say where the drawing is.
        EXPECT_EQ(pic.x(), RoundHalfEven(-double(h.value()) * view->Surface().Layout().Last().H.Scale / kT));
    }
    // Ctrl+wheel down over the bare viewport zooms out too.
    pic.SetZoom(0.1, QPointF(0, 0));
    QApplication::processEvents();
    ASSERT_LT(pic.width(), frame.width());
    Wheel(&frame, QPoint(frame.width() - 5, 5), QPoint(0, -120), Qt::ControlModifier);
    EXPECT_EQ(pic.Zoom(), ElementRenderer::ZoomStep(0.1, -1));
    // The zoom keys work with the focus on the view.
    view->Surface().Form()->setFocus();
    QTest::keyClick(view->Surface().Form(), Qt::Key_0, Qt::ControlModifier);
    EXPECT_EQ(pic.Zoom(), 1.0);
    ExpectBarsFollowTheZoom(*view);
    // The view menu holds the same commands and shows their keys.
    QAction* in = view->Controls().MenuItem("mnuViewZoomIn");
    ASSERT_NE(in, nullptr);
    EXPECT_TRUE(
        in->text().endsWith(u'\t' + QKeySequence(Qt::CTRL | Qt::Key_Plus).toString(QKeySequence::NativeText)))
        << in->text().toStdString();
    in->trigger();
    EXPECT_EQ(pic.Zoom(), ElementRenderer::ZoomStep(1.0, 1));
    view->Controls().MenuItem("mnuViewZoomOut")->trigger();
    view->Controls().MenuItem("mnuViewZoomOut")->trigger();
    EXPECT_EQ(pic.Zoom(), ElementRenderer::ZoomStep(1.0, -1));
    view->Controls().MenuItem("mnuViewZoomActual")->trigger();
    EXPECT_EQ(pic.Zoom(), 1.0);
    view->Controls().MenuItem("mnuViewZoomFit")->trigger();
    QApplication::processEvents();
    EXPECT_LE(pic.width(), frame.width());
    EXPECT_LE(pic.height(), frame.height());
    ExpectBarsFollowTheZoom(*view);
}

// ---------------------------------------------------------------------------------------------------
// Save drawing

struct SvgContent {
    QString viewBox;
    int images = 0;
};

SvgContent ReadSvg(const QString& path) {
    SvgContent c;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) return c;
    QXmlStreamReader xml(&file);
    while (!xml.atEnd()) {
        if (xml.readNext() != QXmlStreamReader::StartElement) continue;
        if (xml.name() == u"svg") c.viewBox = xml.attributes().value(QStringLiteral("viewBox")).toString();
        if (xml.name() == u"image") ++c.images;
    }
    return c;
}

int VisibleNodes(const ElementModel& model) {
    int shown = 0;
    for (int32_t k = 1; k <= model.Node.Bound() - 1; ++k)
        if (const ImageElement* n = model.Node.At(k); n && n->Visible) ++shown;
    return shown;
}

TEST(ViewWindowUse, SaveDrawingWritesTheWholeDrawingAsPngOrSvg) {
    for (const char* language : {"g", "e"}) {
        SCOPED_TRACE(language);
        ViewRig rig(language);
        GraphViewWindow* view = rig.Open("mnuViewSingleAgent");
        ASSERT_NE(view, nullptr);
        // Scrolled and zoomed on screen: the file has the whole drawing at its own size.
        view->Surface().Pic()->SetZoom(2.0, QPointF(10, 10));
        const ElementModel& model = view->Surface().Elements();
        const QSize pixels(int(std::ceil(model.Pic.Width / kT)), int(std::ceil(model.Pic.Height / kT)));
        QTemporaryDir dir;
        const QString png = dir.filePath(QStringLiteral("view.png"));
        const QString svg = dir.filePath(QStringLiteral("view.svg"));
        rig.files.Requests.clear();
        rig.files.Answers << png << svg << dir.filePath(QStringLiteral("noext"));
        QAction* save = view->Controls().MenuItem("mnuFileSaveDrawing");
        ASSERT_NE(save, nullptr);
        EXPECT_EQ(PlainMenuText(save->text()), ResString(DrawingTexts::SaveCommand));
        // Each save that worked says so in the status line, naming its file.
        rig.window->SetStatusText(QString());
        save->trigger();
        EXPECT_EQ(rig.window->StatusText(), ResString(DrawingTexts::Saved).arg(png));
        save->trigger();
        EXPECT_EQ(rig.window->StatusText(), ResString(DrawingTexts::Saved).arg(svg));
        save->trigger();
        EXPECT_EQ(rig.window->StatusText(),
                  ResString(DrawingTexts::Saved).arg(dir.filePath(QStringLiteral("noext.png"))));
        EXPECT_TRUE(ResString(DrawingTexts::Saved)
                        .startsWith(language == std::string("g") ? "Zeichnung" : "Drawing"));
        // A line feed in the file's name cannot break the status line.
        const QString twoLines = dir.filePath(QStringLiteral("two\nlines.png"));
        rig.files.Answers << twoLines;
        save->trigger();
        EXPECT_TRUE(QFileInfo(twoLines).isFile());
        EXPECT_EQ(rig.window->StatusText(), ResString(DrawingTexts::Saved).arg(DisplayText(twoLines)));
        EXPECT_FALSE(rig.window->StatusText().contains(u'\n'));
        rig.files.Requests.removeLast();
        EXPECT_TRUE(rig.prompt.Texts.isEmpty()) << rig.prompt.Texts.join(u'\n').toStdString();

        ASSERT_EQ(rig.files.Requests.size(), 3);
        const FileRequest& asked = rig.files.Requests.first();
        EXPECT_TRUE(asked.save);
        EXPECT_EQ(asked.title, ResString(DrawingTexts::SaveTitle));
        EXPECT_EQ(asked.fileName,
                  DrawingPicture::ProposedFileName(view->State().caption, QStringLiteral("png")));
        // Each pattern once: the dialog adds it to the shown text.
        const QStringList pairs = asked.filter.split(u'|');
        ASSERT_EQ(pairs.size(), 4);
        EXPECT_EQ(pairs[1], QStringLiteral("*.png"));
        EXPECT_EQ(pairs[3], QStringLiteral("*.svg"));
        EXPECT_FALSE(pairs[0].contains(QStringLiteral("*.png"))) << pairs[0].toStdString();
        EXPECT_FALSE(pairs[2].contains(QStringLiteral("*.svg"))) << pairs[2].toStdString();
        EXPECT_TRUE(ResString(DrawingTexts::PngFilter).startsWith(pairs[0]));
        EXPECT_TRUE(ResString(DrawingTexts::SvgFilter).startsWith(pairs[2]));

        const QImage image(png);
        ASSERT_FALSE(image.isNull());
        EXPECT_EQ(image.size(), pixels);
        const SvgContent drawn = ReadSvg(svg);
        EXPECT_EQ(drawn.viewBox, QStringLiteral("0 0 %1 %2").arg(pixels.width()).arg(pixels.height()));
        EXPECT_EQ(drawn.images, VisibleNodes(model));
        EXPECT_GT(drawn.images, 1);
        // A name without a picture's extension becomes a PNG.
        EXPECT_EQ(QImage(dir.filePath(QStringLiteral("noext.png"))).size(), pixels);
        EXPECT_EQ(view->Surface().Pic()->Zoom(), 2.0);
        // For review beside the window pictures.
        QDir().mkpath(QStringLiteral(PICTURE_DIR));
        for (const QString& made : {png, svg}) {
            const QString copy = QStringLiteral(PICTURE_DIR "/saved-drawing-%1.%2")
                                     .arg(QLatin1String(language), QFileInfo(made).suffix());
            QFile::remove(copy);
            QFile::copy(made, copy);
        }
    }
}

TEST(ViewWindowUse, SaveDrawingThatCannotBeWrittenSaysWhyAndTracesIt) {
    ViewRig rig;
    GraphViewWindow* view = rig.Open("mnuViewSingleAgent");
    ASSERT_NE(view, nullptr);
    QTemporaryDir dir;
    const QString nowhere = dir.filePath(QStringLiteral("missing/view.png"));
    rig.files.Answers << nowhere;
    view->Controls().MenuItem("mnuFileSaveDrawing")->trigger();
    ASSERT_EQ(rig.prompt.Texts.size(), 1);
    const QString told = ResString(DrawingTexts::CannotWrite)
                             .section(QStringLiteral("|2"), 0, 0)
                             .replace(QStringLiteral("|1"), nowhere);
    EXPECT_TRUE(rig.prompt.Texts.first().startsWith(told)) << rig.prompt.Texts.first().toStdString();
    EXPECT_EQ(rig.prompt.Flags.first(), BoxOKOnly + BoxCritical);
    EXPECT_TRUE(
        QString::fromUtf8(rig.trace.data()).contains(QStringLiteral("LOG: ") + rig.prompt.Texts.first()))
        << rig.trace.data().toStdString();
    EXPECT_FALSE(QFile::exists(nowhere));
    EXPECT_FALSE(rig.window->StatusText().contains(nowhere)) << "no word of a save that failed";
    // A FIFO is not replaced by a picture: the box says why in the program's language.
    rig.prompt.Texts.clear();
    const QString fifo = dir.filePath(QStringLiteral("pipe.svg"));
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    rig.files.Answers << fifo;
    view->Controls().MenuItem("mnuFileSaveDrawing")->trigger();
    ASSERT_EQ(rig.prompt.Texts.size(), 1);
    EXPECT_TRUE(rig.prompt.Texts.first().endsWith(ResString(DrawingTexts::TargetNotRegular)))
        << rig.prompt.Texts.first().toStdString();
    EXPECT_FALSE(QFileInfo(fifo).isFile());
    // A cancelled dialog writes nothing and says nothing.
    rig.prompt.Texts.clear();
    view->Controls().MenuItem("mnuFileSaveDrawing")->trigger();
    EXPECT_TRUE(rig.prompt.Texts.isEmpty());
}

// ---------------------------------------------------------------------------------------------------
// A one-in-the-centre view opens with its centre node in the middle of what it shows.

/// Where the centre node's middle shows, in pixels of the viewport; and whether it is in the
/// viewport's middle as far as the bars reach.
void ExpectCentreInSight(GraphViewWindow& view, const ImageElement& node) {
    QWidget& frame = *view.Surface().Frame();
    const ElementRenderer& pic = *view.Surface().Pic();
    const QPointF at = QPointF(pic.mapTo(&frame, QPoint(0, 0))) + pic.ToPixels(Centre(node));
    EXPECT_TRUE(QRectF(frame.rect()).contains(at)) << at.x() << "," << at.y();
    const QScrollBar& h = *view.Surface().HScrollbar();
    const QScrollBar& v = *view.Surface().VScrollbar();
    if (h.isVisible() && h.value() > 0 && h.value() < h.maximum()) {
        EXPECT_NEAR(at.x(), frame.width() / 2.0, 2);
    }
    if (v.isVisible() && v.value() > 0 && v.value() < v.maximum()) {
        EXPECT_NEAR(at.y(), frame.height() / 2.0, 2);
    }
}

TEST(ViewWindowUse, OneInTheCentreViewOpensOnItsCentre) {
    // The centre far down and right in a large drawing: the view opens scrolled to it.
    ViewRig rig;
    rig.places[1] = QPoint(500, 500);
    rig.places[2] = QPoint(20000, 15000);
    rig.places[3] = QPoint(40000, 30000);
    rig.dialogs.Centres << 2;
    GraphViewWindow* view = rig.Open("mnuViewOneAgent");
    ASSERT_NE(view, nullptr);
    QApplication::processEvents();
    ASSERT_EQ(view->State().graph->OneAgentNumber(), 2);
    ASSERT_TRUE(view->Surface().HScrollbar()->isVisible());
    ASSERT_GT(view->Surface().HScrollbar()->value(), 0);
    const ImageElement& node = *view->Surface().Elements().Node.At(
        view->State().graph->GetNode(QStringLiteral("2"))->ControlIndex());
    ExpectCentreInSight(*view, node);
    // Scrolled elsewhere, a rebuild around the same centre keeps the person's place.
    view->Surface().HScrollbar()->setValue(0);
    view->RefreshView();
    EXPECT_EQ(view->Surface().HScrollbar()->value(), 0);
    SavePicture(*rig.window, QStringLiteral("view-one-centre-test"));
}

// Made larger or smaller (maximised, restored, tiled), the view keeps its centre in the middle,
// through changes of the bars' scale too.
TEST(ViewWindowUse, OneInTheCentreViewKeepsItsCentreWhenResized) {
    for (const char* language : {"g", "e"}) {
        SCOPED_TRACE(language);
        ViewRig rig(language);
        rig.places[1] = QPoint(20000, 15000);
        // At the zoom the view opens at, the horizontal bar needs scale 2 in a small window only.
        rig.places[2] = QPoint(58000, 30000);
        rig.dialogs.Centres << 1;
        GraphViewWindow* view = rig.Open("mnuViewOneAgent");
        ASSERT_NE(view, nullptr);
        QApplication::processEvents();
        ASSERT_EQ(view->State().graph->OneAgentNumber(), 1);
        const ImageElement& node = *view->Surface().Elements().Node.At(
            view->State().graph->GetNode(QStringLiteral("1"))->ControlIndex());
        ExpectCentreInSight(*view, node);
        QSet<int> scales;
        for (const QSize size : {QSize(760, 540), QSize(240, 200), QSize(520, 400), QSize(860, 560)}) {
            SCOPED_TRACE(size.width());
            view->Surface().Window()->resize(size);
            QApplication::processEvents();
            ASSERT_GT(view->Surface().HScrollbar()->value(), 0);
            ASSERT_LT(view->Surface().HScrollbar()->value(), view->Surface().HScrollbar()->maximum());
            ExpectCentreInSight(*view, node);
            scales.insert(view->Surface().Layout().Last().H.Scale);
        }
        EXPECT_GT(scales.size(), 1u) << "the bars' scale never changed";
        view->Surface().Window()->resize(520, 400);
        QApplication::processEvents();
        SavePicture(*rig.window, QStringLiteral("view-one-centre-resized-%1")
                                     .arg(QLatin1String(language[0] == 'g' ? "de" : "en")));
    }
}

// A view whose drawing leaves its top-left corner empty (a large circle) opens on its topmost node;
// one with a node in the corner opens at the corner, and a rebuild keeps the person's place.
TEST(ViewWindowUse, AViewOpensWithANodeInSight) {
    ViewRig rig;
    rig.places[1] = QPoint(40000, 30000);
    rig.places[2] = QPoint(30000, 20000);
    rig.places[3] = QPoint(50000, 20000);
    GraphViewWindow* view = rig.Open("mnuViewSingleAgent");
    ASSERT_NE(view, nullptr);
    QApplication::processEvents();
    QWidget& frame = *view->Surface().Frame();
    const ElementRenderer& pic = *view->Surface().Pic();
    const ImageElement& topmost = *view->Surface().Elements().Node.At(
        view->State().graph->GetNode(QStringLiteral("2"))->ControlIndex());
    const QPointF at = QPointF(pic.mapTo(&frame, QPoint(0, 0))) + pic.ToPixels(Centre(topmost));
    EXPECT_TRUE(QRectF(frame.rect()).contains(at)) << at.x() << "," << at.y();
    EXPECT_LT(at.y(), frame.height() / 2.0) << "near the top";

    view->Surface().HScrollbar()->setValue(0);
    view->Surface().VScrollbar()->setValue(0);
    view->RefreshView();
    EXPECT_EQ(view->Surface().HScrollbar()->value(), 0);
    EXPECT_EQ(view->Surface().VScrollbar()->value(), 0);

    ViewRig corner;
    corner.places[1] = QPoint(500, 500);
    corner.places[2] = QPoint(30000, 20000);
    GraphViewWindow* other = corner.Open("mnuViewSingleAgent");
    ASSERT_NE(other, nullptr);
    QApplication::processEvents();
    EXPECT_EQ(other->Surface().HScrollbar()->value(), 0);
    EXPECT_EQ(other->Surface().VScrollbar()->value(), 0);
}

// The program's own graph: each new centre is in sight.
TEST(ViewWindowUse, OneInTheCentreGraphShowsEachNewCentre) {
    ViewRig rig;
    rig.RealKinds = true;
    rig.dialogs.Centres << 1;
    GraphViewWindow* view = rig.Open("mnuViewOneAgent");
    ASSERT_NE(view, nullptr);
    view->Surface().Window()->resize(200, 180);
    QApplication::processEvents();
    for (int centre : {2, 1}) {
        SCOPED_TRACE(centre);
        rig.dialogs.Centres << centre;
        view->Controls().MenuItem("mnuViewSelectOneAgent")->trigger();
        QApplication::processEvents();
        auto* graph = dynamic_cast<OneTaskGraph*>(view->State().graph.get());
        ASSERT_NE(graph, nullptr);
        ASSERT_EQ(graph->OneAgentNumber(), centre);
        ASSERT_NE(graph->CentreNode(), nullptr);
        ExpectCentreInSight(*view, *view->Surface().Elements().Node.At(graph->CentreNode()->ControlIndex()));
    }
}

// ---------------------------------------------------------------------------------------------------
// The views' menus: a mnemonic on every item, none twice in one menu, in both languages and for
// every entity, the same for Statistics in each; the keys of saving, closing and quitting.

TEST(ViewWindowUse, EveryMenuHasMnemonicsEachOnce) {
    for (const char* language : {"g", "e"})
        for (Entity entity : {Entity::Agent, Entity::Task, Entity::AgentTask}) {
            SCOPED_TRACE(std::string(language) + " " + entity.Key());
            SetLanguage(language);
            ProgramObjects objects;
            objects.SetApplicationInfo(std::make_unique<ApplicationInfo>(&RawResString));
            QWidget owner;
            ViewMenuBar bar(owner, nullptr);
            bar.SetMenuCaptions(entity);
            QHash<QString, QSet<QString>> keys; // by menu
            for (const QString& name : bar.Names()) {
                const ViewCommandRecord* r = FindViewCommand(name.toLatin1().constData());
                ASSERT_NE(r, nullptr);
                if (r->shape == ItemShape::Separator) continue;
                const QString text = bar.Action(name)->text();
                const QKeySequence mnemonic = QKeySequence::mnemonic(text);
                EXPECT_FALSE(mnemonic.isEmpty()) << name.toStdString() << " " << text.toStdString();
                const QString menu = r->parent ? QLatin1String(r->parent) : QString();
                EXPECT_FALSE(keys[menu].contains(mnemonic.toString()))
                    << name.toStdString() << " " << text.toStdString() << " in " << menu.toStdString();
                keys[menu].insert(mnemonic.toString());
                // The text itself is the program's, as it stands.
                EXPECT_EQ(PlainMenuText(text), ResString(TextIdFor(*r, entity)));
            }
            // Statistics keeps its letter in every view, whatever the entity's items before it take.
            EXPECT_EQ(bar.Action(QStringLiteral("mnuStatistic"))->text(),
                      language == std::string("g") ? "&Statistik" : "&Statistics");
        }
    SetLanguage("g");
}

// The engine tells of a drawing cut at its node limit while it draws, before the new view is shown:
// the box comes once the view stands, over it, and not in the middle of the build.
TEST(ViewWindowUse, TheDrawingsLimitIsToldOverTheViewAsDrawn) {
    class WitnessPrompt : public ScriptedPrompt {
      public:
        std::function<void()> OnBox;
        int MsgBox(const QString& text, int flags, const QString& title = QString()) override {
            if (OnBox) OnBox();
            return ScriptedPrompt::MsgBox(text, flags, title);
        }
    };
    ViewRig rig;
    GraphViewWindow* view = rig.Open("mnuViewSingleAgent");
    ASSERT_NE(view, nullptr);
    QPointer<QMdiSubWindow> window = view->Surface().Window();
    WitnessPrompt prompt;
    ProgramGraphMainWindow engine(rig.window, &prompt);
    bool shown = false;
    prompt.OnBox = [&] {
        const QMdiSubWindow* still = window.data();
        shown = still && still->isVisible();
    };
    window->hide(); // as while a new view is being built
    engine.ShowMessage(QStringLiteral("limit"));
    EXPECT_TRUE(prompt.Texts.isEmpty()) << "no box in the middle of the drawing";
    window->show();
    QApplication::processEvents();
    EXPECT_EQ(prompt.Texts, QStringList{"limit"});
    EXPECT_EQ(prompt.Flags.value(0), BoxOKOnly + BoxExclamation);
    EXPECT_TRUE(shown) << "the box stands over the view";
}

// A cut drawing's status line belongs to its view: shown while that view is the active one, gone
// in a view whose drawing is whole, back when the cut view comes up again, and gone with the view.
// A text the main window wrote since stays.
TEST(ViewWindowUse, ACutDrawingsStatusStaysWithItsView) {
    for (const char* language : {"g", "e"}) {
        SCOPED_TRACE(language);
        ViewRig rig(language);
        rig.RealKinds = true;
        GraphViewWindow* cut = rig.Open("mnuViewWorkstepAgent");
        ASSERT_NE(cut, nullptr);
        cut->State().drawing->SetNodeLimit(2);
        cut->Commands().Redraw();
        QApplication::processEvents();
        const QString said = rig.window->StatusText();
        EXPECT_TRUE(said.startsWith(ResString(4020).section(u':', 0, 0))) << said.toStdString();
        QPointer<QMdiSubWindow> cutWindow = cut->Surface().Window();

        GraphViewWindow* whole = rig.OpenMore("mnuViewSingleAgent");
        ASSERT_NE(whole, nullptr);
        QApplication::processEvents();
        EXPECT_EQ(rig.window->StatusText(), QString()) << "a whole drawing shows nothing of the cut";

        rig.window->MdiArea()->setActiveSubWindow(cutWindow);
        QApplication::processEvents();
        EXPECT_EQ(rig.window->StatusText(), said);

        // Drawn whole again, the view says nothing of a cut any more.
        cut->State().drawing->SetNodeLimit(INT16_MAX);
        cut->Commands().Redraw();
        EXPECT_EQ(rig.window->StatusText(), QString());
        cut->State().drawing->SetNodeLimit(2);
        cut->Commands().Redraw();
        QApplication::processEvents();
        EXPECT_EQ(rig.window->StatusText(), said);

        rig.window->SetStatusText(QStringLiteral("other news"));
        rig.window->MdiArea()->setActiveSubWindow(whole->Surface().Window());
        QApplication::processEvents();
        EXPECT_EQ(rig.window->StatusText(), "other news") << "only the cut's own text goes";

        rig.window->MdiArea()->setActiveSubWindow(cutWindow);
        QApplication::processEvents();
        ASSERT_EQ(rig.window->StatusText(), said);
        rig.prompt.Answers << AnswerNo; // the view alone
        cutWindow->close();
        QApplication::processEvents();
        EXPECT_EQ(rig.window->StatusText(), QString()) << "the cut goes with its view";
    }
}

// The main window's File keys work while a view's menus stand in the frame, and its File menu shows
// them, in both languages and with two views open.
TEST(ViewWindowUse, TheMainWindowsFileKeysWorkInAView) {
    for (const char* language : {"g", "e"}) {
        SCOPED_TRACE(language);
        ViewRig rig(language);
        ASSERT_NE(rig.Open("mnuViewSingleAgent"), nullptr);
        GraphViewWindow* view = rig.OpenMore("mnuViewWorkstepAgent");
        ASSERT_NE(view, nullptr);
        QApplication::processEvents();
        EXPECT_EQ(view->Controls().MenuItem("mnuFileDatabaseOpen")->shortcut(),
                  QKeySequence(QKeySequence::Open));
        EXPECT_EQ(view->Controls().MenuItem("mnuFileSave")->shortcut(), QKeySequence(QKeySequence::Save));
        QWidget* form = view->Surface().Form();
        form->setFocus();

        rig.files.Requests.clear();
        QTest::keyClick(form, Qt::Key_S, Qt::ControlModifier);
        ASSERT_EQ(rig.files.Requests.size(), 1) << "Ctrl+S asks for the analysis file";
        EXPECT_TRUE(rig.files.Requests.first().save);
        EXPECT_TRUE(rig.files.Requests.first().filter.contains("awb", Qt::CaseInsensitive));

        rig.log->clear();
        QTest::keyClick(form, Qt::Key_O, Qt::ControlModifier);
        EXPECT_TRUE(rig.log->contains("dialog database")) << rig.log->join('\n').toStdString();
        EXPECT_EQ(rig.window->TheWorkbook()->Views(1).size(), 2) << "the cancelled open keeps the views";
    }
}

TEST(ViewWindowUse, KeysSaveTheDrawingCloseTheViewAndQuit) {
    ViewRig rig;
    GraphViewWindow* view = rig.Open("mnuViewSingleAgent");
    ASSERT_NE(view, nullptr);
    QApplication::processEvents();
    EXPECT_EQ(view->Controls().MenuItem("mnuFileSaveDrawing")->shortcut(),
              QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_S));
    QWidget* form = view->Surface().Form();
    form->setFocus();
    rig.files.Requests.clear();
    QTest::keyClick(form, Qt::Key_S, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_EQ(rig.files.Requests.size(), 1) << "Ctrl+Shift+S asks for the drawing's file";

    // Ctrl+W: the close box's question; No closes only this view.
    GraphViewWindow* other = rig.OpenMore("mnuViewWorkstepAgent");
    ASSERT_NE(other, nullptr);
    QApplication::processEvents();
    QPointer<QMdiSubWindow> otherWindow = other->Surface().Window();
    other->Surface().Form()->setFocus();
    rig.prompt.Answers << AnswerNo;
    QTest::keyClick(other->Surface().Form(), Qt::Key_W, Qt::ControlModifier);
    ASSERT_EQ(rig.prompt.Texts.size(), 1);
    EXPECT_TRUE(rig.prompt.Texts.last().startsWith(ResString(5004).section("'|1'", 0, 0)));
    Settle();
    EXPECT_FALSE(otherWindow);
    EXPECT_TRUE(rig.window->TheWorkbook()->SlotFilled(1));

    // Ctrl+Q in a view: the main window's question; No keeps everything, Yes quits.
    view->Surface().Form()->setFocus();
    rig.prompt.Answers << AnswerNo;
    QTest::keyClick(view->Surface().Form(), Qt::Key_Q, Qt::ControlModifier);
    ASSERT_EQ(rig.prompt.Texts.size(), 2);
    EXPECT_EQ(rig.prompt.Texts.last(), ResString(5005));
    EXPECT_TRUE(rig.window->isVisible());
    rig.prompt.Answers << AnswerYes;
    QTest::keyClick(view->Surface().Form(), Qt::Key_Q, Qt::ControlModifier);
    EXPECT_EQ(rig.prompt.Texts.last(), ResString(5005));
    EXPECT_FALSE(rig.window->isVisible());
    EXPECT_EQ(rig.window->TheWorkbook(), nullptr);
}

} // namespace
