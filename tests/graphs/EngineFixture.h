#pragma once

#include "GraphDoubles.h"
#include "TraceCapture.h"
#include "graphs/ElementModel.h"
#include "graphs/GraphDrawing.h"
#include "graphs/Nodes.h"

#include <QStringList>
#include <gtest/gtest.h>
#include <memory>
#include <source_location>
#include <stdexcept>
#include <utility>

/// `p` itself when it points at something. A test that looks up an element, node or edge goes
/// through it before using the result: a missing one fails the test at that line instead of crashing
/// the test program.
template <typename P> P&& Present(P&& p, std::source_location at = std::source_location::current()) {
    if (!p) {
        ADD_FAILURE_AT(at.file_name(), static_cast<int>(at.line())) << "the element looked up is not there";
        throw std::logic_error("the element looked up is not there");
    }
    return std::forward<P>(p);
}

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
