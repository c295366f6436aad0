#pragma once

#include "graphs/ElementModel.h"
#include "graphs/GraphView.h"

#include <cstdint>
#include <functional>

struct ViewState;

/// Where the drop of a dragged node lands.
enum class DropPlace { Drawing, Viewport, Node, NodeCaption, Refusing, Outside };

/// Dragging a node of one view, in twips of its drawing: the node stays while its caption and edges
/// follow the pointer, and lands where it is dropped. One drag at a time over all views: the
/// program's drag marker holds the key of the view whose drag runs.
class NodeDrag {
  public:
    /// `view` gives the elements and the layout, `state` the drawing, graph and the view's key;
    /// `ended` runs at every drag end (the window lets the pointer go).
    NodeDrag(GraphView& view, const ViewState& state, std::function<void()> ended = {})
        : view_(view), state_(state), ended_(std::move(ended)) {}

    /// The left button went down on node `index`: a drag starts unless one of another view is marked.
    void NodeMouseDown(int16_t index);
    /// The pointer moved over a place; `state` 0 entering, 1 leaving, 2 moving over it. `target`
    /// is the index of the node or caption under the pointer.
    void DragOverPlace(DropPlace place, int32_t target, int32_t X, int32_t Y, int state);
    /// The button was released over a place.
    void DropOnPlace(DropPlace place, int32_t target, int32_t X, int32_t Y);
    /// Ends a drag where it stands (the marker goes; nothing moves).
    void Cancel() {
        if (dragged_ != 0) end();
    }
    /// The node being dragged, 0 for none.
    int16_t DraggedNode() const { return dragged_; }
    /// The picture the pointer carries while dragging.
    ImageRef DragIcon() const;

  private:
    bool guard() const;
    void end();
    /// Caption and edges follow node `k` dragged to (X, Y); the node itself stays.
    void dragOver(int16_t k, int32_t X, int32_t Y);
    /// The node's centre lands on (X, Y), kept off negative positions.
    void dragDrop(int16_t k, int32_t X, int32_t Y);
    /// The node goes back where it stands, with its caption and edges.
    void noDragDrop(int16_t k);

    GraphView& view_;
    const ViewState& state_;
    std::function<void()> ended_;
    int16_t dragged_ = 0;
    ImageRef parkedIcon_;
    bool iconParked_ = false;
};
