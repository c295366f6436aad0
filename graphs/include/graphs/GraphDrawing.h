#pragma once

#include "graphs/Elements.h"
#include "graphs/WFNode.h"
#include "model/Collection.h"

#include <QHash>
#include <QString>
#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

class ElementModel;
class EventLoop;
class GraphMainWindow;
class GraphView;

/// Nodes as the view and the graphs hand them to the engine.
using NodeList = Collection<std::shared_ptr<WFNode>>;

/// One queued moving icon: the top-left corner of the icon at the first (and for an edge the
/// second) tick, and the animation element that shows it while its step plays (0 before).
struct AnimationIcon {
    int16_t IconNumber = 0;
    float XPos[2] = {0, 0};
    float YPos[2] = {0, 0};
};

/// Marking colour of edges (blue, 0x00BBGGRR).
constexpr uint32_t MarkColor = 0xFF0000;

/// The drawing engine of one graph view: turns nodes into icons with captions and edges into
/// lines with arrow heads and captions in the view's element model, and plays the animation.
///
/// An index that names no element of the current drawing (0, the template, or one from an
/// earlier drawing) is passed over by every operation. The engine outlives nothing it points to:
/// the view unbinds `MyForm` before it goes, and an unbound engine touches no element.
class GraphDrawing : public std::enable_shared_from_this<GraphDrawing> {
  public:
    /// The main window and the event loop must outlive the engine.
    GraphDrawing(GraphMainWindow& mainWindow, EventLoop& events);
    ~GraphDrawing();
    GraphDrawing(const GraphDrawing&) = delete;
    GraphDrawing& operator=(const GraphDrawing&) = delete;

    /// The view drawn on; nullptr while unbound.
    GraphView* MyForm = nullptr;

    /// Takes the template node's right and bottom edge.
    void Initialize();

    // Nodes and captions.

    /// Draws a node icon at (lLeft, lTop) with its caption and returns its index. r_Right and
    /// r_Bottom give the lower right corner of icon and caption, r_x and r_y the icon's centre.
    int16_t DrawNewNode(int32_t lLeft, int32_t lTop, const QString& sNodeKey, const QString& sCap,
                        const QString& sInfo, int16_t sIconNumber, int32_t& r_Right, int32_t& r_Bottom,
                        int32_t& r_x, int32_t& r_y);
    void HideNode(int16_t NodeIndex);
    void ShowNode(int16_t NodeIndex);
    /// Frames the icons of the listed nodes; the list is not changed.
    void SelectNodes(const NodeList* colSelectedNodes);
    /// Removes the frames of the listed nodes and empties the list; nullptr does nothing.
    void DeselectAllNodes(NodeList* colNodes);
    void MarkNode(int16_t nNodeIndex, int16_t nIconNumber);
    void UnMarkNode(int16_t nNodeIndex, int16_t nIconNumber);
    /// Breaks a long hierarchical name after a "/" at or after position nLen - 3.
    static QString WrapWords(const QString& sCaption, int16_t nLen);
    void DrawPicBoxCaption(int16_t nIndex, int32_t lLeft, int32_t lTop);
    /// Stops the animation, removes every element but the templates and starts the numbering again.
    void ClearDrawing();

    // What a drawing could not take. Node indexes are 16-bit: a drawing holds at most `NodeLimit`
    // nodes, and a node beyond it is refused (index 0) and counted.

    int16_t NodeLimit() const { return nodeLimit_; }
    /// Lowers the limit (1..32767), so a small drawing can reach it.
    void SetNodeLimit(int16_t limit);
    /// True once the drawing holds `NodeLimit` nodes.
    bool AtNodeLimit() const { return numOfNodes_ >= nodeLimit_; }
    /// Counts edges a graph did not draw because an end of theirs was refused.
    void LeaveOutEdges(int32_t count);
    int32_t NodesLeftOut() const { return nodesLeftOut_; }
    int32_t EdgesLeftOut() const { return edgesLeftOut_; }
    /// Ends a drawing: when it left something out, the drawing's status says so, the person gets one
    /// message naming how many nodes and edges, and the trace log keeps it; a drawing that took
    /// everything clears that status. The counts start anew.
    void ReportLeftOut();

    // Edges, arrows and edge captions.

    int32_t DrawNewEdge(int32_t SourceX, int32_t SourceY, int32_t DestX, int32_t DestY,
                        const QString& sCaption);
    /// True when the edge is long enough for an arrow head (more than 440 twips).
    bool ShowArrow(int32_t SourceX, int32_t SourceY, int32_t DestX, int32_t DestY) const;
    /// Places the arrow strokes of an edge; false (strokes untouched) when the edge is too short.
    bool DrawArrow(int32_t lNumOfEdges, int32_t SourceX, int32_t SourceY, int32_t DestX, int32_t DestY);
    void HideEdge(int32_t EdgeIndex);
    void ShowEdge(int32_t EdgeIndex);
    /// Moves an edge, or with four -1 keeps it; a given colour recolours the line.
    void DrawEdge(int32_t EdgeIndex, int32_t SourceX, int32_t SourceY, int32_t DestX, int32_t DestY,
                  std::optional<uint32_t> Color = std::nullopt);
    void DrawEdgeTo(int32_t EdgeIndex, int32_t X, int32_t Y);
    void DrawEdgeFrom(int32_t EdgeIndex, int32_t X, int32_t Y);

    struct CaptionPlace {
        int32_t Top = -1;
        int32_t Left = -1;
        bool Valid() const { return Top >= 0 && Left >= 0; }
    };
    /// Where a W x H caption stands beside the line at two thirds of its length; (-1, -1) for a
    /// line without length.
    static CaptionPlace PlaceEdgeCaption(int32_t x1, int32_t y1, int32_t x2, int32_t y2, int32_t W, int32_t H,
                                         int32_t offset);

    // Animation.

    /// Queues an icon on the node; always 0.
    int32_t AnimateNode(const WFNode& oSource);
    /// Queues an icon that moves from the source node towards the destination node; always 0.
    int32_t AnimateEdge(const WFNode& oSource, const WFNode& oDest);
    /// Show the queued icons for one tick (node) or two ticks (edge) and remove them. False when
    /// the step was cut short: the view closed or unbound, or the drawing cleared, during a wait.
    /// The caller must then stop its animation and touch the engine no further.
    bool AnimateNodeStart();
    bool AnimateEdgeStart();
    /// Empties both queues and removes the icons being shown.
    void AnimationStopAll();
    /// Halve, or double, the tick; the tick never goes below 1 ms nor above 50000 ms. Always false.
    bool AnimationSpeedFaster();
    bool AnimationSpeedSlower();

    /// The main window the engine's view belongs to (its status bar, the string table).
    GraphMainWindow& MainWindow() const { return mainWindow_; }
    int32_t TemplateRight() const { return templateRight_; }
    int32_t TemplateBottom() const { return templateBottom_; }
    int16_t NumOfNodes() const { return numOfNodes_; }
    int32_t NumOfEdges() const { return numOfEdges_; }
    int32_t TimerInterval() const { return timerInterval_; }
    const std::vector<AnimationIcon>& NodeAnimations() const { return nodeAnimations_; }
    const std::vector<AnimationIcon>& EdgeAnimations() const { return edgeAnimations_; }
    /// Grows with every clear; a wait that sees it change ends.
    uint64_t Generation() const { return generation_; }

    static constexpr int32_t EdgeCaptionOffset = 60;
    static constexpr float ArrowTipDistance = 340.0f;
    static constexpr float ArrowLength = 100.0f;
    static constexpr float ArrowHalfWidth = 50.0f;

  private:
    ElementModel* elements() const;
    ImageRef icon(bool marked, int16_t number) const;
    /// Arrows and caption of an edge after its line moved; hidden while the line is hidden.
    void redrawEdge(ElementModel& el, const LineElement& line, int32_t i, int32_t x1, int32_t y1, int32_t x2,
                    int32_t y2);
    /// `DrawArrow` on strokes already looked up; a missing stroke is passed over.
    static bool placeArrow(LineElement* stroke1, LineElement* stroke2, int32_t SourceX, int32_t SourceY,
                           int32_t DestX, int32_t DestY);
    static bool placeCaption(LabelElement* label, int32_t x1, int32_t y1, int32_t x2, int32_t y2);
    /// Waits one timer tick; false when the wait was cut short.
    bool tick(GraphView* view, uint64_t generation);
    bool still(GraphView* view, uint64_t generation) const;
    /// After a step: removes its icons if the drawing is still the same, forgets them otherwise.
    void endStep(std::vector<AnimationIcon>& queue, GraphView* view, uint64_t generation);
    /// `WrapWords` of a node caption at 16, kept: a graph shows each name on many nodes.
    const QString& wrappedCaption(const QString& caption);

    GraphMainWindow& mainWindow_;
    EventLoop& events_;
    int32_t templateRight_ = 0;
    int32_t templateBottom_ = 0;
    int16_t numOfNodes_ = 0;
    int32_t numOfEdges_ = 0;
    int16_t nodeLimit_ = INT16_MAX;
    int32_t nodesLeftOut_ = 0;
    int32_t edgesLeftOut_ = 0;
    int32_t timerInterval_ = 1000;
    std::vector<AnimationIcon> nodeAnimations_;
    std::vector<AnimationIcon> edgeAnimations_;
    uint64_t generation_ = 0;
    bool playing_ = false;
    /// Wrapped captions by the address of the caption's characters. Each entry holds the caption
    /// too: text shared with it cannot change or be freed, so the same address is the same text.
    struct Wrapped {
        QString caption, wrapped;
    };
    QHash<quintptr, Wrapped> wrapped_;
};
