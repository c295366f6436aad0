/*
 * Moves one node of a view by drag and drop. NodeMouseDown claims the drag by writing the view's
 * index into the application-wide BeginDrag marker; DragOverPlace and DropOnPlace act only while
 * guard() still finds it there, and end() gives it back. During the drag dragOver moves just the
 * caption and edges; the node itself gets a new place in dragDrop, or keeps its old one in
 * noDragDrop.
 */
#include "app/NodeDrag.h"

#include "app/ViewBase.h"
#include "app/ViewState.h"

#include "model/ApplicationInfo.h"

ImageRef NodeDrag::DragIcon() const {
    const ImageElement* node = view_.Elements().Node.At(dragged_);
    return node ? node->DragIcon : ImageRef{};
}

bool NodeDrag::guard() const {
    // An index of 0 means that no drag is running, so draggable nodes count from 1.
    return dragged_ != 0 && TheApplicationInfo && TheApplicationInfo->BeginDrag == state_.index &&
           !view_.Closing();
}

void NodeDrag::NodeMouseDown(int16_t index) {
    if (!TheApplicationInfo || view_.Closing() || !view_.Elements().Node.At(index)) return;
    QString& marker = TheApplicationInfo->BeginDrag;
    // A marker from another view means its drag is still running, so this press is ignored. The
    // view's own marker does not stop a new drag.
    if (!marker.isEmpty() && marker != state_.index) return;
    marker = state_.index;
    dragged_ = index;
    iconParked_ = false;
}

void NodeDrag::DragOverPlace(DropPlace place, int32_t target, int32_t X, int32_t Y, int state) {
    if (!guard()) return;
    const int16_t k = dragged_;
    switch (place) {
    case DropPlace::Drawing:
    case DropPlace::Viewport:
        dragOver(k, X, Y);
        break;
    case DropPlace::Node:
    case DropPlace::NodeCaption: {
        dragOver(k, X, Y);
        // Over itself the node may be dropped, so its icon stays. Captions have no such exception,
        // not even the node's own.
        if (place == DropPlace::Node && target == k) break;
        ImageElement* node = view_.Elements().Node.At(k);
        if (!node) break;
        // Over another node (or any caption) the pointer says that the node cannot go there.
        if (state == 0 && !iconParked_) {
            // State 0 swaps the icon and state 1 puts it back. The iconParked_ test keeps a
            // repeated state 0 from saving the refusal icon as the one to restore.
            parkedIcon_ = node->DragIcon;
            iconParked_ = true;
            node->DragIcon = ImageRef{ImageList::Program, 3600};
        } else if (state == 1 && iconParked_) {
            node->DragIcon = parkedIcon_;
            iconParked_ = false;
        }
        break;
    }
    case DropPlace::Refusing:
    case DropPlace::Outside:
        break;
    }
}

void NodeDrag::DropOnPlace(DropPlace place, int32_t target, int32_t X, int32_t Y) {
    if (!guard()) {
        // Ends the drag even when the guard refuses the drop, so that a swapped icon and the drag
        // index are reset.
        end();
        return;
    }
    const int16_t k = dragged_;
    switch (place) {
    case DropPlace::Drawing:
    case DropPlace::Viewport:
        dragDrop(k, X, Y);
        break;
    case DropPlace::Node:
        // Dropping the node on itself counts as a short move; any other node refuses it.
        if (target == k)
            dragDrop(k, X, Y);
        else
            noDragDrop(k);
        break;
    case DropPlace::NodeCaption:
    case DropPlace::Refusing:
    case DropPlace::Outside:
        noDragDrop(k);
        break;
    }
    end();
}

void NodeDrag::end() {
    // Must come before dragged_ is cleared, since the lookup needs the index. The callback runs
    // last and so finds the drag already over.
    if (ImageElement* node = view_.Elements().Node.At(dragged_); node && iconParked_)
        node->DragIcon = parkedIcon_;
    iconParked_ = false;
    dragged_ = 0;
    // Every drag end clears the marker, wherever the node was dropped.
    if (TheApplicationInfo && TheApplicationInfo->BeginDrag == state_.index)
        TheApplicationInfo->BeginDrag.clear();
    if (ended_) ended_();
}

void NodeDrag::dragOver(int16_t k, int32_t X, int32_t Y) {
    ElementModel& model = view_.Elements();
    ImageElement* node = model.Node.At(k);
    if (!node || !state_.drawing) return;
    // X and Y are taken as the node's centre: at X 100 a node 32 wide would start at 84.
    const int32_t L = RoundHalfEven(X - node->Width / 2);
    const int32_t T = RoundHalfEven(Y - node->Height / 2);
    const LabelElement* caption = model.NodeCaption.At(k);
    if (view_.NodeCaptionOn() && caption) {
        state_.drawing->DrawPicBoxCaption(k, L + view_.CaptionOffsetX(), T + view_.CaptionOffsetY());
        // Measured from where the node stands, not from the pointer, because Left and Top do not
        // change during the drag.
        view_.SetMaxPosition(ViewBase::MaxEdge(node->Left, node->Width, caption->Left, caption->Width),
                             ViewBase::MaxEdge(node->Top, node->Height, caption->Top, caption->Height));
    } else {
        view_.SetMaxPosition(RoundHalfEven(node->Left + node->Width),
                             RoundHalfEven(node->Top + node->Height));
    }
    if (state_.graph) state_.graph->NodeDragOver(*state_.drawing, X, Y, node->Tag);
    model.Changed();
    view_.Form_Resize();
}

void NodeDrag::dragDrop(int16_t k, int32_t X, int32_t Y) {
    ElementModel& model = view_.Elements();
    ImageElement* node = model.Node.At(k);
    if (!node) return;
    // DropStart stops at 0: a node 40 wide dropped at X 10 starts at 0, not at -10. Its centre is
    // then 20, which is what dragOver gets below.
    node->Top = ViewBase::DropStart(Y, node->Height);
    node->Left = ViewBase::DropStart(X, node->Width);
    node->Visible = true;
    // Caption and edges follow the node where it landed, also where the edge of the drawing held it back.
    dragOver(k, RoundHalfEven(node->Left + node->Width / 2), RoundHalfEven(node->Top + node->Height / 2));
    // Counts the caption even while captions are switched off, when dragOver has measured the node
    // alone.
    if (const LabelElement* caption = model.NodeCaption.At(k))
        view_.SetMaxPosition(ViewBase::MaxEdge(node->Left, node->Width, caption->Left, caption->Width),
                             ViewBase::MaxEdge(node->Top, node->Height, caption->Top, caption->Height));
    model.Changed();
    view_.Form_Resize();
}

void NodeDrag::noDragDrop(int16_t k) {
    ElementModel& model = view_.Elements();
    ImageElement* node = model.Node.At(k);
    if (!node) return;
    node->DragIcon = node->Picture;
    // Cleared so that end() does not put parkedIcon_ back over the icon just set.
    iconParked_ = false;
    // The node has not moved, so drawing at its own centre brings caption and edges back from the
    // pointer.
    dragOver(k, RoundHalfEven(node->Left + node->Width / 2), RoundHalfEven(node->Top + node->Height / 2));
    node->Visible = true;
    model.Changed();
}
