#pragma once

#include "EngineFixture.h"
#include "WorkbookDouble.h"
#include "graphs/GraphKinds.h"
#include "graphs/WorkstepGraph.h"

#include <initializer_list>

/// A step-sequence graph of a fixture workflow, drawn by an engine on a recording view; captions
/// off unless a test turns them on.
class WorkstepGraphTest : public EngineTest {
  protected:
    WorkstepGraphTest() {
        view.NodeCaptions = false;
        view.EdgeCaptions = false;
        mainWindow.Strings = {{4012, "Animation Stop"}, {4013, "Animation Pause"}};
    }

    /// Builds the graph of the documents' workflow for an entity and draws it; the names get the
    /// icons of the program's icon counts.
    void Use(const std::vector<HandDoc>& docs, int16_t mode = ViewModeAgent) {
        HandImport read = ReadHand(docs, {.programIcons = true});
        ASSERT_TRUE(read.ok);
        Use(std::move(read.workflow), mode);
    }

    /// Builds the graph of the workflow for an entity and draws it.
    void Use(std::unique_ptr<Workflow> wf, int16_t mode = ViewModeAgent) {
        ASSERT_TRUE(wf);
        workflow = std::move(wf);
        workbook->Slots[0] = workflow.get();
        view.Mode = mode;
        graph = std::dynamic_pointer_cast<WorkstepGraph>(MakeGraph(GraphModeWorkstep));
        ASSERT_TRUE(graph);
        graph->SetTheWorkbook(workbook);
        graph->SetTheWorkflowNumber(1);
        graph->Initialize(mode);
        graph->Draw(*engine);
    }

    /// What the view does to redraw.
    void Redraw() {
        engine->ClearDrawing();
        graph->Draw(*engine);
    }

    /// Documents by number, as the views pass them.
    DocListPtr Docs(std::initializer_list<int16_t> numbers) {
        auto docs = std::make_shared<Collection<std::shared_ptr<DocIdentifier>>>();
        for (int16_t d : numbers) {
            auto doc = std::make_shared<DocIdentifier>();
            doc->DocNumber = d;
            doc->DocType = workflow->DocType(d);
            doc->DocJob = workflow->DocJob(d);
            doc->DocCreated = workflow->DocCreated(d);
            docs->Add(doc, QString::number(d));
        }
        return docs;
    }

    /// Nodes by key, as the views pass them.
    NodeListPtr Nodes(std::initializer_list<const char*> keys) {
        auto nodes = std::make_shared<Collection<std::shared_ptr<WFNode>>>();
        for (const char* key : keys)
            if (std::shared_ptr<WFNode> node = graph->GetNode(QString::fromLatin1(key))) nodes->Add(node);
        return nodes;
    }

    std::shared_ptr<WFNode> N(const char* key) { return graph->GetNode(QString::fromLatin1(key)); }
    std::shared_ptr<WFEdge> E(int32_t number) { return graph->GetEdge(number); }
    /// The node's element in the current drawing; nullptr when it has none.
    const ImageElement* NodeElement(const char* key) {
        std::shared_ptr<WFNode> node = N(key);
        return node ? el().Node.At(node->ControlIndex()) : nullptr;
    }
    const LineElement* EdgeLine(int32_t number) {
        std::shared_ptr<WFEdge> edge = E(number);
        return edge ? el().Edge.At(edge->ControlIndex()) : nullptr;
    }

    std::unique_ptr<Workflow> workflow;
    std::shared_ptr<WorkbookDouble> workbook = std::make_shared<WorkbookDouble>();
    std::shared_ptr<WorkstepGraph> graph;
};
