/*
 * Turns a graph and the elements that draw it into plain text, one line for each item. DrawingText
 * first walks the graph's nodes and edges and looks up the element of each by its control index,
 * noting the indices it finds. It then walks the element arrays and lists what no node or edge
 * claimed, and last the moving icons. The helpers format one element each and quote captions, so
 * that a line break in a caption cannot split a line of the output.
 */
#include "graphs/DrawingText.h"

#include "graphs/ElementModel.h"
#include "graphs/WFGraph.h"
#include "model/Entity.h"

#include <cmath>
#include <optional>
#include <set>

namespace {
QString Num(double v) {
    // Places come from integers; arrow points and icons of an edge's thirds may not.
    return v == std::floor(v) ? QString::number(static_cast<qint64>(v)) : QString::number(v, 'f', 2);
}

// The backslash has to be doubled first; done later, it would also double the backslashes put in
// for quotes and line ends.
QString Text(QString text) {
    text.replace(u'\\', QStringLiteral("\\\\"))
        .replace(u'"', QStringLiteral("\\\""))
        .replace(u'\r', QStringLiteral("\\r"))
        .replace(u'\n', QStringLiteral("\\n"));
    return u'"' + text + u'"';
}

// A list that belongs to an entity is named by the entity's key, with mark in front for the marked
// variant. Of the others only Program has a name of its own.
QString ListName(ImageList list) {
    if (const std::optional<Entity> entity = Entity::OfImages(list))
        return (Entity::Marked(list) ? QStringLiteral("mark") : QString()) + QLatin1String(entity->Key());
    return list == ImageList::Program ? QStringLiteral("program") : QStringLiteral("none");
}

QString Shown(bool visible) {
    return visible ? QStringLiteral("shown") : QStringLiteral("hidden");
}

// The element must exist, since At(i) is dereferenced unchecked; DrawingText tests it before each
// call. The caption is optional.
QString NodeElement(const ElementModel& el, int32_t i) {
    const ImageElement& n = *el.Node.At(i);
    QString line = QStringLiteral("element %1 at %2,%3 size %4x%5 icon %6 %7%8%9 %10")
                       .arg(i)
                       .arg(Num(n.Left), Num(n.Top), Num(n.Width), Num(n.Height), ListName(n.Picture.List))
                       .arg(n.Picture.Position)
                       .arg(Entity::Marked(n.Picture.List) ? QStringLiteral(" marked") : QString(),
                            n.BorderStyle != 0 ? QStringLiteral(" framed") : QString(), Shown(n.Visible));
    // Both texts go into one arg call, which fills the places in a single pass, so a caption that
    // contains %2 is not mistaken for a place.
    if (const LabelElement* c = el.NodeCaption.At(i))
        line += QStringLiteral(" caption %1 %2").arg(Text(c->Caption), Shown(c->Visible));
    return line;
}

// Needs a loaded element, as NodeElement does. The arrow counts as shown only if both strokes
// exist and are visible. The colour is padded to six hex digits: 255 gives 0x0000FF.
QString EdgeElement(const ElementModel& el, int32_t i) {
    const LineElement& e = *el.Edge.At(i);
    const LineElement* a1 = el.Arrow1.At(i);
    const LineElement* a2 = el.Arrow2.At(i);
    const bool arrow = a1 && a2 && a1->Visible && a2->Visible;
    QString line =
        QStringLiteral("element %1 from %2,%3 to %4,%5 colour %6 %7 arrow %8")
            .arg(i)
            .arg(Num(e.X1), Num(e.Y1), Num(e.X2), Num(e.Y2))
            .arg(QStringLiteral("0x") + QString::number(e.BorderColor, 16).rightJustified(6, u'0').toUpper())
            .arg(Shown(e.Visible), arrow ? QStringLiteral("shown") : QStringLiteral("hidden"));
    if (const LabelElement* c = el.EdgeCaption.At(i))
        line += QStringLiteral(" caption %1 %2").arg(Text(c->Caption), Shown(c->Visible));
    return line;
}
} // namespace

QString DrawingText(const WFGraph& graph, const ElementModel& el) {
    QString out = QStringLiteral("area %1x%2\n").arg(Num(el.Pic.Width), Num(el.Pic.Height));
    std::set<int32_t> namedNodes, namedEdges;

    if (NodeListPtr nodes = graph.AvailableAgents()) {
        out += QStringLiteral("nodes %1\n").arg(nodes->Count());
        for (int i = 1; i <= nodes->Count(); ++i) {
            const std::shared_ptr<WFNode>& node = nodes->Item(i);
            // An empty entry is skipped but still counted in the nodes line above, so that number
            // can exceed the node lines that follow.
            if (!node) continue;
            QString line = QStringLiteral("node %1 item %2 steps %3/%4/%5 ")
                               .arg(nodes->KeyAt(i).value_or(QString()))
                               .arg(node->Agent())
                               .arg(node->NumOfCreatedDocs())
                               .arg(node->NumOfHandledDocs())
                               .arg(node->NumOfCompletedDocs());
            const int16_t ci = node->ControlIndex();
            if (el.Node.At(ci)) {
                namedNodes.insert(ci);
                line += NodeElement(el, ci);
            } else {
                line += QStringLiteral("not drawn");
            }
            out += line + u'\n';
        }
    }
    if (EdgeListPtr edges = graph.AvailableEdges()) {
        out += QStringLiteral("edges %1\n").arg(edges->Count());
        for (int i = 1; i <= edges->Count(); ++i) {
            const std::shared_ptr<WFEdge>& edge = edges->Item(i);
            if (!edge) continue;
            // An edge without a key is named by its position in the list: the third one prints as
            // edge 3.
            QString line = QStringLiteral("edge %1 items %2->%3 count %4%5 ")
                               .arg(edges->KeyAt(i).value_or(QString::number(i)))
                               .arg(edge->SourceAgent())
                               .arg(edge->DestAgent())
                               .arg(edge->NumOfHandledDocs())
                               .arg(edge->DrawMode() == 1 ? QStringLiteral(" marked") : QString());
            const int32_t ci = edge->ControlIndex();
            if (el.Edge.At(ci)) {
                namedEdges.insert(ci);
                line += EdgeElement(el, ci);
            } else {
                line += QStringLiteral("not drawn");
            }
            out += line + u'\n';
        }
    }
    // Elements without a node or edge of the graph: left over from another drawing, or made twice.
    for (int32_t i = 1; i < el.Node.Bound(); ++i)
        if (el.Node.At(i) && !namedNodes.count(i))
            out += QStringLiteral("unnamed node ") + NodeElement(el, i) + u'\n';
    for (int32_t i = 1; i < el.Edge.Bound(); ++i)
        if (el.Edge.At(i) && !namedEdges.count(i))
            out += QStringLiteral("unnamed edge ") + EdgeElement(el, i) + u'\n';
    for (int32_t i = 1; i < el.AnimationIcon.Bound(); ++i)
        if (const ImageElement* icon = el.AnimationIcon.At(i))
            out += QStringLiteral("moving icon %1 at %2,%3 %4\n")
                       .arg(i)
                       .arg(Num(icon->Left), Num(icon->Top), Shown(icon->Visible));
    return out;
}
