// What the tests of the interaction and one-in-the-centre graphs share: a hand-built workflow bound
// to a graph, an engine on a recording view, and the graph written down as text.
#pragma once

#include "EngineFixture.h"
#include "WorkbookDouble.h"
#include "graphs/NodeArrayGraph.h"
#include "graphs/OneTaskGraph.h"
#include "graphs/SingleGraph.h"
#include "model/TupelSI.h"

#include <QPoint>
#include <QStringList>

/// A graph of `kind` (`GraphModeSingle` or `GraphModeOneTask`) of the workflow's slot 1, built as
/// the view builds it.
inline std::shared_ptr<NodeArrayGraph> BuildGraph(const std::shared_ptr<WorkbookDouble>& wf, int16_t kind,
                                                  int16_t mode, int16_t drawMode = DrawModeCircle,
                                                  int16_t centre = 0) {
    std::shared_ptr<NodeArrayGraph> graph;
    if (kind == GraphModeOneTask) {
        graph = std::make_shared<OneTaskGraph>();
        graph->SetOneTaskMode(OneTaskModeOn);
        graph->SetOneAgentNumber(centre);
    } else {
        graph = std::make_shared<SingleGraph>();
        graph->SetDrawMode(drawMode);
    }
    graph->SetTheWorkbook(wf);
    graph->SetTheWorkflowNumber(1);
    graph->Initialize(mode);
    return graph;
}

/// Name of an item by the graph's mode.
inline QString ItemName(const NodeArrayGraph& g, int16_t item) {
    const Workflow& wf = *g.TheWorkflow();
    switch (g.Mode()) {
    case ViewModeAgent:
        return wf.mapAgents->GetAgentName(item);
    case ViewModeTask:
        return wf.mapTasks->GetTaskName(item);
    default:
        return wf.mapAgentsTasks->GetName(item).replace(QStringLiteral("\r\n"), QStringLiteral("+"));
    }
}

/// Nodes in array order as "name created/handled/completed", then edges in number order as
/// "from>to count", then each node's lists as "name: out e,e in e,e".
inline QString Describe(const NodeArrayGraph& g) {
    QStringList nodes, edges, lists;
    for (const auto& node : g.Nodes()) {
        nodes << QStringLiteral("%1 %2/%3/%4")
                     .arg(ItemName(g, node->Agent()))
                     .arg(node->NumOfCreatedDocs())
                     .arg(node->NumOfHandledDocs())
                     .arg(node->NumOfCompletedDocs());
        QStringList out, in;
        for (int32_t e : node->Successors())
            out << QString::number(e);
        for (int32_t e : node->Predecessors())
            in << QString::number(e);
        lists << QStringLiteral("%1: out %2 in %3")
                     .arg(ItemName(g, node->Agent()), out.join(u','), in.join(u','));
    }
    for (int32_t e = 1; e <= g.AvailableEdges()->Count(); ++e) {
        const auto& edge = g.GetEdge(e);
        edges << QStringLiteral("%1>%2 %3")
                     .arg(ItemName(g, edge->SourceAgent()), ItemName(g, edge->DestAgent()))
                     .arg(edge->NumOfHandledDocs());
    }
    return nodes.join(QStringLiteral(", ")) + QStringLiteral(" | ") + edges.join(QStringLiteral(", ")) +
           QStringLiteral(" | ") + lists.join(QStringLiteral("; "));
}

/// Labels of documents, as the view passes them.
inline DocListPtr Docs(std::initializer_list<int16_t> numbers) {
    auto list = std::make_shared<Collection<std::shared_ptr<DocIdentifier>>>();
    for (int16_t d : numbers) {
        auto label = std::make_shared<DocIdentifier>();
        label->DocNumber = d;
        label->DocType = QStringLiteral("T%1").arg(d);
        list->Add(label, QString::number(d));
    }
    return list;
}

/// Keys of a keyed list of nodes or edges, in order.
template <typename T> QStringList Keys(const std::shared_ptr<Collection<T>>& list) {
    QStringList keys;
    if (!list) return {QStringLiteral("none")};
    for (int i = 1; i <= list->Count(); ++i)
        keys << list->KeyAt(i).value_or(QString());
    return keys;
}

class KindTest : public EngineTest {
  protected:
    std::shared_ptr<NodeArrayGraph> Make(const std::vector<HandDoc>& docs, int16_t kind, int16_t mode,
                                         int16_t drawMode = DrawModeCircle, int16_t centre = 0) {
        wf = std::make_shared<WorkbookDouble>(docs);
        EXPECT_TRUE(wf->ReadOk);
        view.Mode = mode;
        return BuildGraph(wf, kind, mode, drawMode, centre);
    }

    /// Top-left corner of a node's element; (-1, -1) when it has none.
    QPoint At(const std::shared_ptr<WFNode>& node) {
        const ImageElement* e = node ? el().Node.At(node->ControlIndex()) : nullptr;
        return e ? QPoint(static_cast<int>(e->Left), static_cast<int>(e->Top)) : QPoint(-1, -1);
    }
    /// Corners of the drawn nodes in element order.
    std::vector<QPoint> Corners() {
        std::vector<QPoint> corners;
        for (int16_t i = 1; i < el().Node.Bound(); ++i)
            if (const ImageElement* e = el().Node.At(i))
                corners.emplace_back(static_cast<int>(e->Left), static_cast<int>(e->Top));
        return corners;
    }
    /// Line of an edge element as "x1,y1>x2,y2", with " blue" when marked and " hidden" when hidden.
    QString Line(int32_t index) {
        const LineElement* e = el().Edge.At(index);
        if (!e) return QStringLiteral("none");
        return QStringLiteral("%1,%2>%3,%4%5%6")
            .arg(e->X1)
            .arg(e->Y1)
            .arg(e->X2)
            .arg(e->Y2)
            .arg(e->BorderColor == MarkColor ? QStringLiteral(" blue") : QString())
            .arg(e->Visible ? QString() : QStringLiteral(" hidden"));
    }
    bool Marked(const std::shared_ptr<WFNode>& node) {
        const ImageElement* e = el().Node.At(node->ControlIndex());
        return e && (e->Picture.List == ImageList::MarkAgent || e->Picture.List == ImageList::MarkTask ||
                     e->Picture.List == ImageList::MarkAgentTask);
    }
    bool Visible(const std::shared_ptr<WFNode>& node) {
        const ImageElement* e = el().Node.At(node->ControlIndex());
        return e && e->Visible;
    }

    std::shared_ptr<WorkbookDouble> wf;
};
