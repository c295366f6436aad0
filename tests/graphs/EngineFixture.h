#pragma once

#include "GraphDoubles.h"
#include "Present.h"
#include "TraceCapture.h"
#include "graphs/ElementModel.h"
#include "graphs/GraphDrawing.h"
#include "graphs/Nodes.h"

#include <QStringList>
#include <gtest/gtest.h>
#include <memory>

/// An engine bound to a recording view, with the templates a view makes: 480-twip nodes (captions
/// 540 below the node's top), 300 x 200 edge captions, text at 90 twips a character and 195 a line.
class EngineTest : public ::testing::Test {
  protected:
    EngineTest() {
        engine->MyForm = &view;
        engine->Initialize();
    }

    ElementModel& el() { return view.Model; }

    struct Drawn {
        int16_t index;
        int32_t right, bottom, x, y;
    };
    Drawn Node(int32_t left, int32_t top, const QString& cap = {}, const QString& info = {},
               int16_t icon = 1) {
        Drawn d{};
        d.index = engine->DrawNewNode(left, top, QString::number(engine->NumOfNodes() + 1), cap, info, icon,
                                      d.right, d.bottom, d.x, d.y);
        return d;
    }

    /// A graph node that stands for drawn node element `index`.
    static std::shared_ptr<WFNode> NodeAt(int16_t index) {
        auto node = std::make_shared<SingleNode>();
        node->SetControlIndex(index);
        return node;
    }

    GraphViewDouble view;
    GraphMainWindowDouble mainWindow;
    EventLoopDouble loop{view};
    std::shared_ptr<GraphDrawing> engine = std::make_shared<GraphDrawing>(mainWindow, loop);
};
