// graphs-png FILE.png (or FILE.svg): draws a small graph through the drawing engine and the
// renderer, offscreen, into a picture: captions with wrapped names, edges in every direction with arrow heads
// and counts, a marked edge and node, a selected node and a moving document icon. graphs-png --kind KIND ...:
// draws a graph of an imported or loaded workflow (see WorkflowPicture.h).
#include "WorkflowPicture.h"
#include "app/ElementRenderer.h"
#include "graphs/EventLoop.h"
#include "graphs/GraphDrawing.h"
#include "graphs/GraphMainWindow.h"
#include "graphs/HeadlessView.h"
#include "graphs/Nodes.h"
#include "model/Entity.h"
#include "windows/Icons.h"

#include <QApplication>
#include <QPixmap>
#include <cstdio>
#include <new>

// The program's own icons: the tool's pictures look as the view windows do.
QPixmap ToolIcon(const ImageRef& ref) {
    if (ref.List == ImageList::Program) return ResIcon(ref.Position);
    const std::optional<Entity> entity = Entity::OfImages(ref.List);
    if (!entity) return QPixmap();
    // Positions count from 1, as in the view windows' image lists.
    return ResIcon(entity->IconResource(Entity::Marked(ref.List)) - 1 + ref.Position);
}

namespace {
int DrawDemo(const char* file) {
    HeadlessView view(ElementRenderer::MeasureWith(ElementRenderer::CaptionFont()));
    ToolMainWindow mainWindow;
    NoEvents events;
    auto engine = std::make_shared<GraphDrawing>(mainWindow, events);
    engine->MyForm = &view;
    engine->Initialize();
    ElementRenderer renderer(view.Model);
    renderer.SetImageSource(ToolIcon);

    struct At {
        int16_t index;
        int32_t x, y;
    };
    auto node = [&](int32_t left, int32_t top, const QString& name, const QString& info, int16_t icon) {
        int32_t r = 0, b = 0, x = 0, y = 0;
        int16_t i = engine->DrawNewNode(left, top, name, name, info, icon, r, b, x, y);
        return At{i, x, y};
    };
    At a = node(2400, 300, QStringLiteral("Sachbearbeiter/Vertrieb/Zentrale"), QStringLiteral("5/5/0"), 1);
    At b = node(600, 3000, QStringLiteral("Prüfer"), QStringLiteral("3/0/1"), 2);
    At c = node(4800, 3000, QStringLiteral("Leitung/Einkauf"), QStringLiteral("2/0/0"), 3);
    At d = node(2400, 5700, QStringLiteral("Archiv"), QStringLiteral("4/0/4"), 4);
    At e = node(7200, 5700, QStringLiteral("Buchhaltung/Kreditoren/Nord"), QStringLiteral("1/0/0"), 5);

    auto edge = [&](const At& from, const At& to, const char* count) {
        return engine->DrawNewEdge(from.x, from.y, to.x, to.y, QString::fromLatin1(count));
    };
    edge(a, b, "3");
    int32_t marked = edge(a, c, "2");
    edge(c, b, "1");
    edge(b, d, "3");
    edge(c, d, "1");
    edge(d, e, "1");
    edge(e, c, "1");
    engine->DrawEdge(marked, -1, -1, -1, -1, MarkColor);
    engine->MarkNode(c.index, 3);
    NodeList selected;
    auto picked = std::make_shared<SingleNode>();
    picked->SetControlIndex(b.index);
    selected.Add(picked);
    engine->SelectNodes(&selected);

    // A document on its way from the first node to the third, as the animation shows it.
    ElementModel& model = view.Model;
    model.AnimationIcon.Load(1);
    ImageElement* moving = model.AnimationIcon.At(1);
    const ImageElement* from = model.Node.At(a.index);
    const ImageElement* to = model.Node.At(c.index);
    if (moving && from && to) {
        model.ToFront(*moving);
        moving->Left = from->Left + (to->Left - from->Left) / 3;
        moving->Top = from->Top + (to->Top - from->Top) / 3;
        moving->Visible = true;
    }
    view.SetMaxPosition(static_cast<int32_t>(model.Pic.Width + 300),
                        static_cast<int32_t>(model.Pic.Height + 300));
    model.Changed();

    QString error;
    if (!renderer.Picture().Save(QString::fromLocal8Bit(file), &error)) {
        std::fprintf(stderr, "graphs-png: %s\n", qUtf8Printable(error));
        engine->MyForm = nullptr;
        return 1;
    }
    const QSize pixels = renderer.Picture().Pixels();
    std::printf("%s: %dx%d pixels\n", file, pixels.width(), pixels.height());
    engine->MyForm = nullptr;
    return 0;
}
} // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM",
            qgetenv("QT_QPA_PLATFORM").isEmpty() ? "offscreen" : qgetenv("QT_QPA_PLATFORM"));
    QApplication app(argc, argv);
    // The hand-built picture keeps its old command line: one file name and nothing else.
    if (argc == 2 && argv[1][0] != '-') return DrawDemo(argv[1]);
    try {
        return RunWorkflowPicture(app);
    } catch (const std::bad_alloc&) {
        std::fprintf(stderr, "graphs-png: not enough memory\n");
        return 3;
    }
}
