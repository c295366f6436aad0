/*
 * Draws a workflow graph into the element model of the view MyForm and plays animation steps on
 * it. Nodes and edges get consecutive numbers from 1 as they are drawn; the same number finds the
 * icon or line, its caption and its arrow strokes until ClearDrawing starts again at 1. Animations
 * are first queued by AnimateNode or AnimateEdge and then played by the matching Start method,
 * which handles events while it waits. Since a view command can clear the drawing or detach the
 * view meanwhile, each wait is followed by a check of the view and of generation_.
 */
#include "graphs/GraphDrawing.h"

#include "graphs/ElementModel.h"
#include "graphs/EventLoop.h"
#include "graphs/GraphMainWindow.h"
#include "graphs/GraphView.h"
#include "model/Entity.h"
#include "model/TraceToken.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <memory>

namespace {
constexpr double kPi = 3.14159265358979;
constexpr int32_t kSlowestTick = 50000;
// Ids of program texts; ReportLeftOut adds the language offset before it looks them up.
constexpr int kTextIncompleteStatus = 4020;
constexpr int kTextIncompleteMessage = 5020;

// In the default rounding mode a half goes to the even neighbour: 2.5 gives 2 and 3.5 gives 4.
int32_t Round(double v) {
    return static_cast<int32_t>(std::nearbyint(v));
}

// A line end as the element keeps it: exact up to 2^24 twips, beyond that within a twip.
float Twips(int32_t v) {
    return static_cast<float>(v);
}

// Four times -1 is DrawEdge's sign for keeping the line's place. A single -1 is an ordinary
// coordinate.
bool AllMinusOne(int32_t a, int32_t b, int32_t c, int32_t d) {
    return a == -1 && b == -1 && c == -1 && d == -1;
}

// The angles of an arrow head on a line of a direction: the same for every line of that direction,
// and the lines of a step-sequence graph run in a few thousand directions, where each costs four
// trigonometric calls. Kept per thread by the line's extent.
struct ArrowTurn {
    int64_t dx = 0, dy = 0;
    bool known = false;
    double cosA = 0, sinA = 0; // the line's direction
    double cos1 = 0, sin1 = 0; // its first stroke's, a quarter turn back
    double cos2 = 0, sin2 = 0; // its second stroke's, a quarter turn on
};

// Each direction has one possible slot in the table, and a direction that falls on a taken slot
// overwrites it. The returned reference is therefore good only until the next call on the same
// thread. The extents are 64 bits wide because the difference of two 32-bit coordinates can exceed
// 32 bits.
const ArrowTurn& turnOf(int64_t lineX, int64_t lineY) {
    constexpr std::size_t kTurns = 4096;
    static thread_local std::unique_ptr<std::array<ArrowTurn, kTurns>> turns;
    if (!turns) turns = std::make_unique<std::array<ArrowTurn, kTurns>>();
    const uint64_t hash = (static_cast<uint64_t>(lineX) * 0x9E3779B97F4A7C15ull) ^
                          (static_cast<uint64_t>(lineY) * 0xC2B2AE3D27D4EB4Full);
    ArrowTurn& t = (*turns)[(hash >> 40) % kTurns];
    // An untouched slot also holds the extent 0,0, so known is needed to tell it from a stored
    // one.
    if (t.known && t.dx == lineX && t.dy == lineY) return t;
    const auto dx = static_cast<double>(lineX);
    const auto dy = static_cast<double>(lineY);
    // atan covers only the right half plane, so a line running left gets half a turn more: for
    // -100,0 the angle is pi and the cosine -1. A vertical line has no quotient and takes its
    // angle from the sign of dy.
    float a;
    if (dx > 0)
        a = static_cast<float>(std::atan(dy / dx));
    else if (dx < 0)
        a = static_cast<float>(std::atan(dy / dx) + kPi);
    else
        a = static_cast<float>(dy < 0 ? 3 * kPi / 2 : kPi / 2);
    t.dx = lineX;
    t.dy = lineY;
    t.known = true;
    t.cosA = std::cos(static_cast<double>(a));
    t.sinA = std::sin(static_cast<double>(a));
    t.cos1 = std::cos(static_cast<double>(a) + 3 * kPi / 2);
    t.sin1 = std::sin(static_cast<double>(a) + 3 * kPi / 2);
    t.cos2 = std::cos(static_cast<double>(a) + kPi / 2);
    t.sin2 = std::sin(static_cast<double>(a) + kPi / 2);
    return t;
}
} // namespace

GraphDrawing::GraphDrawing(GraphMainWindow& mainWindow, EventLoop& events)
    : mainWindow_(mainWindow), events_(events) {
    TracePrint('I', "GraphDrawing");
}

// Clearing goes through MyForm, so at this point it has to be null or point to a living view.
GraphDrawing::~GraphDrawing() {
    ClearDrawing();
    TracePrint('T', "GraphDrawing");
}

// Null means that no view is attached. The drawing methods ask here first and then do nothing, or
// only their own bookkeeping.
ElementModel* GraphDrawing::elements() const {
    return MyForm ? &MyForm->Elements() : nullptr;
}

// Keeps the right and bottom edge of the node template, which ClearDrawing uses as the size of the
// empty drawing area.
void GraphDrawing::Initialize() {
    ElementModel* el = elements();
    if (!el) return;
    const ImageElement& t = el->Node.Template();
    templateRight_ = Round(t.Left + t.Width);
    templateBottom_ = Round(t.Top + t.Height);
}

// Reads MyForm unchecked, so a view must be attached. A number above the count wraps round: with 5
// images, 12 shows (12 - 1) % 5 + 1 = 2. A number below 1 shows image 1, and an empty list gives
// position 0.
ImageRef GraphDrawing::icon(bool marked, int16_t number) const {
    const ImageList list = Entity::OfViewMode(MyForm->ViewMode()).Images(marked);
    int16_t count = mainWindow_.ImageCount(list);
    if (count <= 0) return {list, 0};
    if (number >= 1 && number <= count) return {list, number};
    // Icon numbers restored from a foreign or damaged analysis file can lie anywhere.
    auto fallback = static_cast<int16_t>(number >= 1 ? (number - 1) % count + 1 : 1);
    mainWindow_.Log(QStringLiteral("GraphDrawing: icon %1 outside 1..%2, showing %3")
                        .arg(number)
                        .arg(count)
                        .arg(fallback));
    return {list, fallback};
}

// Returns the number of the new node, or 0 if none was made; in that case the r_ results are left
// untouched. Otherwise they hold the icon's centre and the right and bottom edge of icon and
// caption.
int16_t GraphDrawing::DrawNewNode(int32_t lLeft, int32_t lTop, const QString& sNodeKey, const QString& sCap,
                                  const QString& sInfo, int16_t sIconNumber, int32_t& r_Right,
                                  int32_t& r_Bottom, int32_t& r_x, int32_t& r_y) {
    ElementModel* el = elements();
    if (!el) return 0;
    if (AtNodeLimit()) {
        // The count of nodes left out stops at the largest value instead of overflowing;
        // ReportLeftOut shows it later.
        if (nodesLeftOut_ < INT32_MAX) ++nodesLeftOut_;
        return 0;
    }
    // The reference points into wrapped_ and holds only until the next call of wrappedCaption, so
    // no such call may come before its last use below.
    const QString& cap = wrappedCaption(sCap);

    int16_t n = ++numOfNodes_;
    el->Node.Load(n);
    TracePrint('I', "Node");
    el->NodeCaption.Load(n);
    ImageElement* loaded = el->Node.At(n);
    LabelElement* loadedLabel = el->NodeCaption.At(n);
    if (!loaded || !loadedLabel) return 0; // n >= 1 was just loaded: never
    ImageElement& node = *loaded;
    el->ToFront(node);
    node.Picture = node.DragIcon = icon(false, sIconNumber);
    node.Left = lLeft;
    node.Top = lTop;
    node.Tag = sNodeKey;
    node.Visible = true;
    r_Right = Round(node.Left + node.Width);
    r_x = Round(node.Left + node.Width / 2);
    r_y = Round(node.Top + node.Height / 2);
    r_Bottom = Round(node.Top + node.Height);

    TracePrint('I', "NodeCaption");
    LabelElement& label = *loadedLabel;
    el->ToFront(label);
    if (MyForm->NodeCaptionOn()) {
        // The line break is put in only between two texts that both have content, so a missing
        // caption or info leaves no empty line.
        el->SetCaption(label, !cap.isEmpty() && !sInfo.isEmpty() ? cap + QStringLiteral("\r\n") + sInfo
                                                                 : cap + sInfo);
        label.Left = static_cast<double>(lLeft) + MyForm->CaptionOffsetX();
        label.Top = static_cast<double>(lTop) + MyForm->CaptionOffsetY();
        label.Visible = true;
        // A caption can reach further right than its icon, so the greater of the two edges counts.
        r_Right = std::max(r_Right, Round(label.Left + label.Width));
        r_Bottom = Round(label.Top + label.Height);
    }
    el->Changed();
    MyForm->SetMaxPosition(r_Right, r_Bottom);
    MyForm->Form_Resize();
    return n;
}

void GraphDrawing::HideNode(int16_t NodeIndex) {
    ElementModel* el = elements();
    if (!el) return;
    if (ImageElement* node = el->Node.At(NodeIndex)) node->Visible = false;
    if (LabelElement* label = el->NodeCaption.At(NodeIndex)) label->Visible = false;
    el->Changed();
}

// HideNode hides the caption in any case, but it comes back only if the view has node captions
// switched on.
void GraphDrawing::ShowNode(int16_t NodeIndex) {
    ElementModel* el = elements();
    if (!el) return;
    if (ImageElement* node = el->Node.At(NodeIndex)) node->Visible = true;
    if (LabelElement* label = el->NodeCaption.At(NodeIndex); label && MyForm->NodeCaptionOn())
        label->Visible = true;
    el->Changed();
}

// Adds frames to the listed nodes and leaves the frames of others alone; DeselectAllNodes is the
// counterpart that removes them.
void GraphDrawing::SelectNodes(const NodeList* colSelectedNodes) {
    ElementModel* el = elements();
    if (!el || !colSelectedNodes) return;
    int count = colSelectedNodes->Count();
    for (int i = 1; i <= count; ++i) {
        const std::shared_ptr<WFNode>& node = colSelectedNodes->Item(i);
        if (ImageElement* e = node ? el->Node.At(node->ControlIndex()) : nullptr) e->BorderStyle = 1;
    }
    el->Changed();
}

// Empties the list even when no view is attached; only the frames then stay as they are.
void GraphDrawing::DeselectAllNodes(NodeList* colNodes) {
    if (!colNodes) return;
    ElementModel* el = elements();
    while (colNodes->Count() > 0) {
        // The frame is reset before Remove, since node can refer to the entry that Remove takes
        // out of the list.
        const std::shared_ptr<WFNode>& node = colNodes->Item(1);
        if (ImageElement* e = el && node ? el->Node.At(node->ControlIndex()) : nullptr) e->BorderStyle = 0;
        colNodes->Remove(1);
    }
    if (el) el->Changed();
}

// Marking swaps the picture for one from the marked list and does not touch the frame, so a node
// can be marked and selected independently.
void GraphDrawing::MarkNode(int16_t nNodeIndex, int16_t nIconNumber) {
    ElementModel* el = elements();
    ImageElement* node = el ? el->Node.At(nNodeIndex) : nullptr;
    if (!node) return;
    node->Picture = node->DragIcon = icon(true, nIconNumber);
    el->Changed();
}

void GraphDrawing::UnMarkNode(int16_t nNodeIndex, int16_t nIconNumber) {
    ElementModel* el = elements();
    ImageElement* node = el ? el->Node.At(nNodeIndex) : nullptr;
    if (!node) return;
    node->Picture = node->DragIcon = icon(false, nIconNumber);
    el->Changed();
}

// Looks a caption up by the address of its characters, which spares comparing or hashing the text.
// The copy kept in the slot shares those characters and so keeps them alive, which prevents a
// different text from turning up at the same address while the slot exists. An empty caption is
// worked out anew each time.
const QString& GraphDrawing::wrappedCaption(const QString& caption) {
    // A bounded memory: the captions of one huge drawing do not pile up for ever.
    if (wrapped_.size() >= 65536) wrapped_.clear();
    Wrapped& slot = wrapped_[reinterpret_cast<quintptr>(caption.constData())];
    if (slot.caption.constData() != caption.constData() || slot.caption.size() != caption.size() ||
        caption.isEmpty()) {
        slot.wrapped = WrapWords(caption, 16);
        slot.caption = caption;
    }
    return slot.wrapped;
}

// Breaks the first line after a slash once it has grown long enough; text behind an existing line
// break is kept as it is. With nLen 16 the search starts at index 12: in "Department/Sales/Review"
// the slash at index 10 is passed over and the one at 16 gets the break, leaving "Review" on the
// second line.
QString GraphDrawing::WrapWords(const QString& sCaption, int16_t nLen) {
    if (nLen <= 5 || sCaption.size() < nLen) return sCaption;
    const QString crlf = QStringLiteral("\r\n");
    qsizetype brk = sCaption.indexOf(crlf);
    QString head = brk < 0 ? sCaption : sCaption.left(brk);
    QString tail = brk < 0 ? QString() : sCaption.mid(brk);
    QString out;
    for (;;) {
        qsizetype slash = head.indexOf(u'/', nLen - 4); // 0-based form of position nLen - 3
        // At least four characters must follow the slash, or the rest stays on the line. The first
        // slash that fails this ends the search.
        if (slash < 0 || head.size() - slash - 1 < 4) break;
        out += head.left(slash + 1) + crlf;
        head = head.mid(slash + 1);
    }
    return out + head + tail;
}

void GraphDrawing::DrawPicBoxCaption(int16_t nIndex, int32_t lLeft, int32_t lTop) {
    ElementModel* el = elements();
    LabelElement* label = el ? el->NodeCaption.At(nIndex) : nullptr;
    if (!label) return;
    label->Top = lTop;
    label->Left = lLeft;
    el->Changed();
}

// Also works without a view: the counters are then reset and the trace lines written, but no
// element is touched.
void GraphDrawing::ClearDrawing() {
    AnimationStopAll();
    // A step that is still waiting compares this number with the one it started with and so learns
    // that its icons are gone.
    ++generation_;
    ElementModel* el = elements();
    // The release lines are written whether an element existed or not, so the trace log's counts
    // stay those of the drawing operations.
    for (int32_t i = 1; i <= numOfNodes_; ++i) {
        if (el) el->Node.Unload(i);
        TracePrint('T', "Node");
        if (el) el->NodeCaption.Unload(i);
        TracePrint('T', "NodeCaption");
    }
    for (int32_t i = 1; i <= numOfEdges_; ++i) {
        if (el) el->Edge.Unload(i);
        TracePrint('T', "Edge");
        if (el) el->Arrow1.Unload(i);
        TracePrint('T', "Arrow1");
        if (el) el->Arrow2.Unload(i);
        TracePrint('T', "Arrow2");
        if (el) el->EdgeCaption.Unload(i);
        TracePrint('T', "EdgeCaption");
    }
    numOfNodes_ = 0;
    numOfEdges_ = 0;
    nodesLeftOut_ = 0;
    edgesLeftOut_ = 0;
    if (!el) return;
    // The template is measured again first, because the area then shrinks to its right and bottom
    // edge.
    Initialize();
    el->Pic.Width = templateRight_;
    el->Pic.Height = templateBottom_;
    el->Changed();
    MyForm->SetResizeForm(true);
}

void GraphDrawing::SetNodeLimit(int16_t limit) {
    nodeLimit_ = std::max<int16_t>(limit, 1);
}

void GraphDrawing::LeaveOutEdges(int32_t count) {
    // The room left is compared before adding, so the sum cannot overflow; a count that does not
    // fit stops at INT32_MAX.
    if (count > 0) edgesLeftOut_ = count > INT32_MAX - edgesLeftOut_ ? INT32_MAX : edgesLeftOut_ + count;
}

// Tells once about everything left out since the last report or clear. With nothing left out it
// only passes an empty text to the window, so that an earlier notice does not stand.
void GraphDrawing::ReportLeftOut() {
    if (nodesLeftOut_ == 0 && edgesLeftOut_ == 0) {
        mainWindow_.SetDrawingCut(QString());
        return;
    }
    const int offset = mainWindow_.LanguageOffset();
    // Without a string table the words still reach the person.
    const auto text = [&](int id, const char* fallback) {
        const QString t = mainWindow_.ProgramText(id + offset);
        return t.isEmpty() ? QString::fromLatin1(fallback) : t;
    };
    const QString status = text(kTextIncompleteStatus, "Drawing incomplete: %1 nodes and %2 edges left out")
                               .arg(nodesLeftOut_)
                               .arg(edgesLeftOut_);
    const QString message =
        text(kTextIncompleteMessage,
             "The drawing reached its limit of %1 nodes. %2 nodes and %3 edges were left out.")
            .arg(nodeLimit_)
            .arg(nodesLeftOut_)
            .arg(edgesLeftOut_);
    // Reset before the message is shown, so that nodes and edges left out while it is open are
    // counted afresh.
    nodesLeftOut_ = 0;
    edgesLeftOut_ = 0;
    mainWindow_.Log(QStringLiteral("GraphDrawing: ") + message);
    mainWindow_.SetDrawingCut(status);
    mainWindow_.ShowMessage(message);
}

// Returns the number of the new edge, or 0 without a view or at the element limit. Both ends may
// lie on one point: the edge is then made with its arrow and caption hidden, and DrawEdge,
// DrawEdgeTo or DrawEdgeFrom can give it its length later.
int32_t GraphDrawing::DrawNewEdge(int32_t SourceX, int32_t SourceY, int32_t DestX, int32_t DestY,
                                  const QString& sCaption) {
    ElementModel* el = elements();
    if (!el || numOfEdges_ >= kMostElements) return 0;
    int32_t n = ++numOfEdges_;
    el->Edge.Load(n);
    el->Arrow1.Load(n);
    el->Arrow2.Load(n);
    LineElement* loaded = el->Edge.At(n);
    LineElement* stroke1 = el->Arrow1.At(n);
    LineElement* stroke2 = el->Arrow2.At(n);
    if (!loaded || !stroke1 || !stroke2) return n; // n >= 1 was just loaded: never
    LineElement& line = *loaded;
    line.X1 = Twips(SourceX);
    line.Y1 = Twips(SourceY);
    line.X2 = Twips(DestX);
    line.Y2 = Twips(DestY);
    line.Visible = true;
    // Lines go to the back while nodes go to the front, so an edge passes under the icons whatever
    // the order of drawing.
    el->ToBack(line);

    LineElement& a1 = *stroke1;
    LineElement& a2 = *stroke2;
    el->ToBack(a1);
    el->ToBack(a2);
    bool arrows = placeArrow(&a1, &a2, SourceX, SourceY, DestX, DestY);
    a1.Visible = a2.Visible = arrows;

    if (MyForm->EdgeCaptionOn()) {
        el->EdgeCaption.Load(n);
        LabelElement* made = el->EdgeCaption.At(n);
        if (!made) return n;
        LabelElement& label = *made;
        // Placed by the size the label has before its text is set.
        CaptionPlace place = PlaceEdgeCaption(SourceX, SourceY, DestX, DestY, Round(label.Width),
                                              Round(label.Height), EdgeCaptionOffset);
        if (place.Valid()) {
            label.Top = place.Top;
            label.Left = place.Left;
        }
        el->SetCaption(label, sCaption);
        // Without a place, as on a line of zero length, the caption is loaded and filled but stays
        // hidden.
        label.Visible = place.Valid();
        el->ToBack(label);
    }
    el->Changed();
    return n;
}

// The same length test as in placeArrow, without moving the strokes. ShowEdge uses it because the
// strokes were already placed when the line was last drawn.
bool GraphDrawing::ShowArrow(int32_t SourceX, int32_t SourceY, int32_t DestX, int32_t DestY) const {
    double dx = static_cast<double>(DestX) - SourceX;
    double dy = static_cast<double>(DestY) - SourceY;
    return std::sqrt(dx * dx + dy * dy) - ArrowTipDistance - ArrowLength > 0;
}

bool GraphDrawing::DrawArrow(int32_t lNumOfEdges, int32_t SourceX, int32_t SourceY, int32_t DestX,
                             int32_t DestY) {
    ElementModel* el = elements();
    return placeArrow(el ? el->Arrow1.At(lNumOfEdges) : nullptr, el ? el->Arrow2.At(lNumOfEdges) : nullptr,
                      SourceX, SourceY, DestX, DestY);
}

// Puts the tip ArrowTipDistance before the destination and the base ArrowLength further back; each
// stroke runs from one side of the base to the tip. If these were 100 and 50, a line from 0,0 to
// 300,0 would get its tip at 200,0 and its base at 150,0. A missing stroke is skipped. A false
// result leaves the strokes where they were, so the caller has to hide them.
bool GraphDrawing::placeArrow(LineElement* stroke1, LineElement* stroke2, int32_t SourceX, int32_t SourceY,
                              int32_t DestX, int32_t DestY) {
    double dx = static_cast<double>(DestX) - SourceX;
    double dy = static_cast<double>(DestY) - SourceY;
    auto r = static_cast<float>(std::sqrt(dx * dx + dy * dy) - ArrowTipDistance);
    float rb = r - ArrowLength;
    // Most edges are made at zero length and completed later: no angle is needed for them.
    if (rb <= 0) return false;
    const ArrowTurn& turn =
        turnOf(static_cast<int64_t>(DestX) - SourceX, static_cast<int64_t>(DestY) - SourceY);
    auto tipX = static_cast<float>(SourceX + r * turn.cosA);
    auto tipY = static_cast<float>(SourceY + r * turn.sinA);
    auto baseX = static_cast<float>(SourceX + rb * turn.cosA);
    auto baseY = static_cast<float>(SourceY + rb * turn.sinA);

    auto stroke = [&](LineElement* s, double cosSide, double sinSide) {
        if (!s) return;
        s->X1 = static_cast<float>(baseX + ArrowHalfWidth * cosSide);
        s->Y1 = static_cast<float>(baseY + ArrowHalfWidth * sinSide);
        s->X2 = tipX;
        s->Y2 = tipY;
    };
    stroke(stroke1, turn.cos1, turn.sin1);
    stroke(stroke2, turn.cos2, turn.sin2);
    return true;
}

// P lies a third of the way along the line and M halfway between P and the destination. The label
// is centred on M in one direction and moved off the line in the other. For a line from 0,0 to
// 900,0, a label of 300 by 200 and offset 30, P is 300,0 and M is 600,0, which gives top 30 and
// left 450. Equal ends give no valid place.
GraphDrawing::CaptionPlace GraphDrawing::PlaceEdgeCaption(int32_t x1, int32_t y1, int32_t x2, int32_t y2,
                                                          int32_t W, int32_t H, int32_t offset) {
    if (x1 == x2 && y1 == y2) return {};
    // P, M, the slope and the intercept are single precision; the rest is worked in double.
    auto px = static_cast<float>(x1 + (static_cast<double>(x2) - x1) / 3);
    auto py = static_cast<float>(y1 + (static_cast<double>(y2) - y1) / 3);
    auto mx = static_cast<float>((static_cast<double>(px) + x2) / 2);
    auto my = static_cast<float>((static_cast<double>(py) + y2) / 2);
    const double w = W, h = H, off = offset;
    // Tests px and not x1, because rounding to single precision can make px equal x2, and the
    // slope below divides by their difference.
    if (static_cast<double>(px) == x2) return {Round(my - h / 2), Round(px + off)};
    auto m = static_cast<float>((y2 - static_cast<double>(py)) / (x2 - static_cast<double>(px)));
    auto b = static_cast<float>(py - static_cast<double>(m) * px);
    const double dm = m, db = b;
    if (m == 0) return {Round(py + off), Round(mx - w / 2)};
    // On a steep line the label stands to the right. Here the line is furthest right at the
    // label's top edge, so the left side is measured from there; for a slope above 1 that point is
    // the bottom edge, hence the h below.
    if (m <= -1) {
        int32_t t = Round(my - h / 2);
        return {t, Round((t - db) / dm + off)};
    }
    if (m > 1) {
        int32_t t = Round(my - h / 2);
        return {t, Round((t + h - db) / dm + off)};
    }
    int32_t l = Round(mx - w / 2);
    // On a flat line only the label's left end matters. A rising line is lowest there, so the
    // label goes below it; a falling one is highest there, so the label goes above. For 0,0 to
    // 900,900 with the same label, left is 450 and top 450 - 30 - 200 = 220.
    if (m < 0) return {Round(dm * l + db + off), l};
    return {Round(dm * l + db - off - h), l};
}

// Works with the label's present size. On false the label keeps its old place, and the caller
// hides it.
bool GraphDrawing::placeCaption(LabelElement* label, int32_t x1, int32_t y1, int32_t x2, int32_t y2) {
    if (!label) return false;
    CaptionPlace place =
        PlaceEdgeCaption(x1, y1, x2, y2, Round(label->Width), Round(label->Height), EdgeCaptionOffset);
    if (!place.Valid()) return false;
    label->Top = place.Top;
    label->Left = place.Left;
    return true;
}

void GraphDrawing::redrawEdge(ElementModel& el, const LineElement& line, int32_t i, int32_t x1, int32_t y1,
                              int32_t x2, int32_t y2) {
    // A hidden line keeps its arrow head and caption hidden while it moves.
    LineElement* a1 = el.Arrow1.At(i);
    LineElement* a2 = el.Arrow2.At(i);
    // placeArrow stands first so that it runs for a hidden line too. ShowEdge only switches the
    // strokes on and relies on their being in the right place.
    bool arrows = placeArrow(a1, a2, x1, y1, x2, y2) && line.Visible;
    if (a1) a1->Visible = arrows;
    if (a2) a2->Visible = arrows;
    if (MyForm->EdgeCaptionOn()) {
        if (LabelElement* label = el.EdgeCaption.At(i))
            label->Visible = placeCaption(label, x1, y1, x2, y2) && line.Visible;
    }
}

void GraphDrawing::HideEdge(int32_t EdgeIndex) {
    ElementModel* el = elements();
    if (!el) return;
    if (LineElement* e = el->Edge.At(EdgeIndex)) e->Visible = false;
    if (LineElement* e = el->Arrow1.At(EdgeIndex)) e->Visible = false;
    if (LineElement* e = el->Arrow2.At(EdgeIndex)) e->Visible = false;
    if (MyForm->EdgeCaptionOn())
        if (LabelElement* label = el->EdgeCaption.At(EdgeIndex)) label->Visible = false;
    el->Changed();
}

// The ends are read back from the line itself, so an edge moved while hidden appears at its new
// place.
void GraphDrawing::ShowEdge(int32_t EdgeIndex) {
    ElementModel* el = elements();
    LineElement* line = el ? el->Edge.At(EdgeIndex) : nullptr;
    if (!line) return;
    line->Visible = true;
    int32_t x1 = Round(line->X1), y1 = Round(line->Y1), x2 = Round(line->X2), y2 = Round(line->Y2);
    bool arrows = ShowArrow(x1, y1, x2, y2);
    if (LineElement* s = el->Arrow1.At(EdgeIndex)) s->Visible = arrows;
    if (LineElement* s = el->Arrow2.At(EdgeIndex)) s->Visible = arrows;
    // A caption hidden for want of a place stays hidden.
    if (MyForm->EdgeCaptionOn()) {
        if (LabelElement* label = el->EdgeCaption.At(EdgeIndex))
            label->Visible = placeCaption(label, x1, y1, x2, y2);
    }
    el->Changed();
}

// Moves the line, recolours it, or both. Four times -1 keeps the place, and a missing Color keeps
// the colour.
void GraphDrawing::DrawEdge(int32_t EdgeIndex, int32_t SourceX, int32_t SourceY, int32_t DestX, int32_t DestY,
                            std::optional<uint32_t> Color) {
    ElementModel* el = elements();
    LineElement* line = el ? el->Edge.At(EdgeIndex) : nullptr;
    if (!line) return;
    if (!AllMinusOne(SourceX, SourceY, DestX, DestY)) {
        line->X1 = Twips(SourceX);
        line->Y1 = Twips(SourceY);
        line->X2 = Twips(DestX);
        line->Y2 = Twips(DestY);
        redrawEdge(*el, *line, EdgeIndex, SourceX, SourceY, DestX, DestY);
    }
    if (Color) line->BorderColor = *Color;
    el->Changed();
}

// Moves only the destination end; the source is read back from the line. DrawEdgeFrom does the
// same for the other end.
void GraphDrawing::DrawEdgeTo(int32_t EdgeIndex, int32_t X, int32_t Y) {
    ElementModel* el = elements();
    LineElement* line = el ? el->Edge.At(EdgeIndex) : nullptr;
    if (!line) return;
    line->X2 = Twips(X);
    line->Y2 = Twips(Y);
    redrawEdge(*el, *line, EdgeIndex, Round(line->X1), Round(line->Y1), X, Y);
    el->Changed();
}

void GraphDrawing::DrawEdgeFrom(int32_t EdgeIndex, int32_t X, int32_t Y) {
    ElementModel* el = elements();
    LineElement* line = el ? el->Edge.At(EdgeIndex) : nullptr;
    if (!line) return;
    line->X1 = Twips(X);
    line->Y1 = Twips(Y);
    redrawEdge(*el, *line, EdgeIndex, X, Y, Round(line->X2), Round(line->Y2));
    el->Changed();
}

// Only queues the node's present position; the icon appears with AnimateNodeStart and does not
// follow a node moved in between. The result is 0 in either case.
int32_t GraphDrawing::AnimateNode(const WFNode& oSource) {
    ElementModel* el = elements();
    const ImageElement* node = el ? el->Node.At(oSource.ControlIndex()) : nullptr;
    if (!node) return 0;
    AnimationIcon icon;
    icon.XPos[0] = static_cast<float>(node->Left);
    icon.YPos[0] = static_cast<float>(node->Top);
    nodeAnimations_.push_back(icon);
    return 0;
}

int32_t GraphDrawing::AnimateEdge(const WFNode& oSource, const WFNode& oDest) {
    ElementModel* el = elements();
    const ImageElement* src = el ? el->Node.At(oSource.ControlIndex()) : nullptr;
    const ImageElement* dst = el ? el->Node.At(oDest.ControlIndex()) : nullptr;
    if (!src || !dst) return 0;
    // From the source a third and two thirds of the way to the destination, whichever way it runs.
    auto sx = static_cast<float>(src->Left), sy = static_cast<float>(src->Top);
    auto dx = static_cast<float>(dst->Left), dy = static_cast<float>(dst->Top);
    AnimationIcon icon;
    // From left 0 to left 900 the stops are 300 and 600; in the other direction they are 600 and
    // 300.
    icon.XPos[0] = sx + (dx - sx) / 3;
    icon.XPos[1] = sx + 2 * (dx - sx) / 3;
    icon.YPos[0] = sy + (dy - sy) / 3;
    icon.YPos[1] = sy + 2 * (dy - sy) / 3;
    edgeAnimations_.push_back(icon);
    return 0;
}

// The order matters: the view may no longer exist, so it is asked whether it is closing only after
// it has proved to be the attached one.
bool GraphDrawing::still(GraphView* view, uint64_t generation) const {
    return MyForm == view && generation_ == generation && !view->Closing();
}

// Waits for one tick of the view's timer while events go on being handled. Returns false if the
// view was detached, is closing or had its drawing cleared. The interval is read at the start, so
// a change of speed takes effect with the next tick.
bool GraphDrawing::tick(GraphView* view, uint64_t generation) {
    ViewTimer& timer = view->Elements().Timer1;
    timer.SetEnabled(true);
    timer.SetInterval(std::max(timerInterval_, 1));
    // Cleared before the wait, or a flag left from an earlier tick would end it at once.
    view->SetTimerEvent(false);
    while (still(view, generation) && !view->TimerEvent())
        events_.WaitForEvents();
    // The timer belongs to the view, so it is not touched once another view or none is attached.
    if (MyForm != view) return false;
    timer.SetEnabled(false);
    return still(view, generation);
}

// Removes the icons of a step and empties its queue. If the view has been detached, only the queue
// is emptied.
void GraphDrawing::endStep(std::vector<AnimationIcon>& queue, GraphView* view, uint64_t generation) {
    if (generation_ != generation) return; // the clear removed the icons and emptied the queues
    ElementModel* el = MyForm == view ? elements() : nullptr;
    for (const AnimationIcon& item : queue)
        if (el && item.IconNumber != 0) el->AnimationIcon.Unload(item.IconNumber);
    queue.clear();
    if (el) el->Changed();
}

bool GraphDrawing::AnimateNodeStart() {
    // The view's commands run while the step waits; they must not release the engine under it.
    std::shared_ptr<GraphDrawing> keep = weak_from_this().lock();
    GraphView* view = MyForm;
    // A second start during a running step is refused and leaves the queue as it is. Without a
    // view the queue is dropped, since its positions belong to a drawing that is no longer
    // attached.
    if (!view || playing_ || view->Closing()) {
        if (!view) nodeAnimations_.clear();
        return false;
    }
    playing_ = true;
    uint64_t generation = generation_;
    ElementModel& el = view->Elements();
    // Icon numbers are 16 bits wide, so entries beyond 32767 get no icon; endStep clears them with
    // the rest.
    auto count = static_cast<int16_t>(std::min<size_t>(nodeAnimations_.size(), INT16_MAX));
    for (int16_t i = 1; i <= count; ++i) {
        AnimationIcon& item = nodeAnimations_[static_cast<size_t>(i - 1)];
        item.IconNumber = i;
        el.AnimationIcon.Load(i);
        if (ImageElement* e = el.AnimationIcon.At(i)) {
            e->Visible = false;
            el.ToFront(*e);
            e->Top = item.YPos[0];
            e->Left = item.XPos[0];
            e->Visible = true;
        }
    }
    el.Changed();
    bool ok = true;
    events_.ProcessPending();
    // Handling the pending events can already end the drawing, so this is checked before tick uses
    // the view.
    ok = still(view, generation) && tick(view, generation);
    // Runs whether the wait succeeded or not, so that a broken-off step leaves neither icons nor
    // queue entries behind.
    endStep(nodeAnimations_, view, generation);
    if (ok) {
        events_.ProcessPending();
        ok = still(view, generation);
    }
    playing_ = false;
    return ok;
}

// Plays two stops: the icons stand at a third of the way for one tick, then at two thirds for
// another. The elements are used again after the first wait only if it succeeded, which means that
// the view is still attached.
bool GraphDrawing::AnimateEdgeStart() {
    std::shared_ptr<GraphDrawing> keep = weak_from_this().lock();
    GraphView* view = MyForm;
    if (!view || playing_ || view->Closing()) {
        if (!view) edgeAnimations_.clear();
        return false;
    }
    playing_ = true;
    uint64_t generation = generation_;
    ElementModel& el = view->Elements();
    auto count = static_cast<int16_t>(std::min<size_t>(edgeAnimations_.size(), INT16_MAX));
    for (int16_t i = 1; i <= count; ++i) {
        AnimationIcon& item = edgeAnimations_[static_cast<size_t>(i - 1)];
        el.AnimationIcon.Load(i);
        ImageElement* e = el.AnimationIcon.At(i);
        if (e) el.ToFront(*e);
        item.IconNumber = i;
        if (e) {
            e->Top = item.YPos[0];
            e->Left = item.XPos[0];
            e->Visible = true;
        }
    }
    el.Changed();
    auto wait = [&] {
        events_.ProcessPending();
        if (!still(view, generation) || !tick(view, generation)) return false;
        events_.ProcessPending();
        return still(view, generation);
    };
    bool ok = wait();
    if (ok) {
        for (const AnimationIcon& item : edgeAnimations_) {
            ImageElement* e = el.AnimationIcon.At(item.IconNumber);
            // An entry whose icon is not loaded is passed over.
            if (!e) continue;
            e->Visible = false;
            e->Top = item.YPos[1];
            e->Left = item.XPos[1];
            e->Visible = true;
        }
        el.Changed();
        ok = wait();
    }
    endStep(edgeAnimations_, view, generation);
    if (ok) {
        events_.ProcessPending();
        ok = still(view, generation);
    }
    playing_ = false;
    return ok;
}

// Leaves generation_ alone, so a step waiting in tick runs on to its end with an empty queue.
// ClearDrawing raises the number as well and thereby breaks the step off.
void GraphDrawing::AnimationStopAll() {
    ElementModel* el = elements();
    for (std::vector<AnimationIcon>* queue : {&nodeAnimations_, &edgeAnimations_}) {
        for (const AnimationIcon& item : *queue)
            if (el && item.IconNumber != 0) el->AnimationIcon.Unload(item.IconNumber);
        queue->clear();
    }
    if (el) el->Changed();
}

// Halves the interval with rounding: 500 becomes 250 and 5 becomes 2. The result is false in every
// case.
bool GraphDrawing::AnimationSpeedFaster() {
    // At 1 ms a halving would give 0, and a timer of 0 never ticks.
    timerInterval_ = std::max(Round(timerInterval_ / 2.0), 1);
    return false;
}

// Doubles the interval only if the result stays within kSlowestTick: 25000 becomes 50000, while
// 30000 stays. The test is done in 64 bits so that the doubling cannot overflow.
bool GraphDrawing::AnimationSpeedSlower() {
    if (2 * static_cast<int64_t>(timerInterval_) <= kSlowestTick) timerInterval_ *= 2;
    return false;
}
