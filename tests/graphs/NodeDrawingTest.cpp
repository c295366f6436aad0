/*
 * Checks how GraphDrawing turns nodes into picture elements: caption wrapping, positions and
 * sizes, icon choice, marking, selecting, hiding, clearing and release. Most tests draw through
 * the fixture's Node helper, which returns the new index with the right, bottom and centre values,
 * and then read the elements back from the view's model. Expected positions rest on a 480 by 480
 * icon. TraceCapture records creation as "I" lines and release as "T" lines, so the order of both
 * can be compared.
 */
#include "EngineFixture.h"

namespace {
const QString CRLF = QStringLiteral("\r\n");
}

TEST(WrapWords, BreaksLongNamesAfterASlashFromPosition13On) {
    // A text is broken only when it is longer than the limit and has a slash at position 13 or
    // later. With limit 16, a slash at 13 breaks a name of 17 characters but not one of 16, and a
    // slash at 12 breaks nothing. The rest is examined again, so one name can give three lines. In
    // the case with two names, the part after the existing line break stays whole although it has
    // a slash at 17, and limit 5 leaves even a long name alone.
    struct Case {
        QString in;
        int16_t len;
        QString out;
    } cases[] = {
        {"Sachbearbeiter/Vertrieb/Zentrale", 16, "Sachbearbeiter/" + CRLF + "Vertrieb/Zentrale"},
        {"ABCDEFGHIJKLMNO", 16, "ABCDEFGHIJKLMNO"},
        {"ABCDEFGHIJK/LMNOPQRS", 16, "ABCDEFGHIJK/LMNOPQRS"},
        {"ABCDEFGHIJKL/MNO", 16, "ABCDEFGHIJKL/MNO"},
        {"ABCDEFGHIJKL/MNOP", 16, "ABCDEFGHIJKL/" + CRLF + "MNOP"},
        {"ABCDEFGHIJKLMNOP/QRSTUVWXYZABCDEF/GHIJ", 16,
         "ABCDEFGHIJKLMNOP/" + CRLF + "QRSTUVWXYZABCDEF/" + CRLF + "GHIJ"},
        {"Hans Muster/Abteilung/Firma" + CRLF + "Pruefen/Freigabe/Zentral/Ost", 16,
         "Hans Muster/Abteilung/" + CRLF + "Firma" + CRLF + "Pruefen/Freigabe/Zentral/Ost"},
        {"Sachbearbeiter/Vertrieb/Zentrale", 5, "Sachbearbeiter/Vertrieb/Zentrale"},
        {"", 16, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.in.toStdString());
        EXPECT_EQ(GraphDrawing::WrapWords(c.in, c.len), c.out);
    }
}

TEST_F(EngineTest, NodesAreNumberedFromOneAgainAfterEveryClear) {
    TraceCapture trace;
    EXPECT_EQ(Node(0, 0).index, 1);
    EXPECT_EQ(Node(600, 0).index, 2);
    engine->ClearDrawing();
    EXPECT_EQ(Node(0, 0).index, 1);
    EXPECT_EQ(el().Node.Count(), 1);
    QStringList lines = trace.Lines();
    // Only the first four lines are compared because ClearDrawing adds its own release lines after
    // them.
    EXPECT_EQ(lines.mid(0, 4), (QStringList{"I Node", "I NodeCaption", "I Node", "I NodeCaption"}));
}

TEST_F(EngineTest, NodeWithoutCaptionGivesTheIconsCornerAndCentre) {
    view.NodeCaptions = false;
    Drawn d = Node(100, 100, "A", "1/2/3", 2);
    // The corner is 100 + 480 and the centre 100 + 240. With captions off, the label element is
    // still created under the same index, but hidden and empty, and adds nothing to the size.
    EXPECT_EQ(d.right, 580);
    EXPECT_EQ(d.bottom, 580);
    EXPECT_EQ(d.x, 340);
    EXPECT_EQ(d.y, 340);
    const ImageElement& node = *el().Node.At(d.index);
    EXPECT_TRUE(node.Visible);
    EXPECT_EQ(node.Tag, QStringLiteral("1"));
    EXPECT_EQ(node.Picture, (ImageRef{ImageList::Agent, 2}));
    EXPECT_EQ(node.DragIcon, node.Picture);
    const LabelElement& label = *el().NodeCaption.At(d.index);
    EXPECT_FALSE(label.Visible);
    EXPECT_TRUE(label.Caption.isEmpty());
    EXPECT_EQ(view.Calls, (QStringList{"max 580 580", "resize"}));
}

TEST_F(EngineTest, NodeCaptionStandsBelowTheIconAndExtendsTheCorner) {
    Drawn d = Node(100, 100, "A", "1/2/3");
    const LabelElement& label = *el().NodeCaption.At(d.index);
    EXPECT_TRUE(label.Visible);
    EXPECT_EQ(label.Caption, "A" + CRLF + "1/2/3");
    EXPECT_EQ(label.Left, 100);
    // The caption starts 540 below the node's top, which is 60 below the icon. Each line is 195
    // high and the width is 90 per character of the longest line, so "1/2/3" gives 5 * 90 = 450
    // and two lines give 390. The caption's right edge, 550, lies inside the icon's 580, so the
    // icon decides the right value while the caption decides the bottom, 640 + 390.
    EXPECT_EQ(label.Top, 640);
    EXPECT_EQ(label.Width, 450);
    EXPECT_EQ(label.Height, 390);
    EXPECT_EQ(d.right, 580);
    EXPECT_EQ(d.bottom, 1030);
    EXPECT_EQ(el().Pic.Width, 580);
    EXPECT_EQ(el().Pic.Height, 1030);

    Drawn wide = Node(100, 2000, "Sachbearbeiter/Vertrieb/Zentrale", "0/1/1");
    const LabelElement& wrapped = *el().NodeCaption.At(wide.index);
    EXPECT_EQ(wrapped.Caption, "Sachbearbeiter/" + CRLF + "Vertrieb/Zentrale" + CRLF + "0/1/1");
    // "Vertrieb/Zentrale" is now the longest line, 17 * 90 = 1530. The caption reaches past the
    // icon, so it sets the right edge: 100 + 1530.
    EXPECT_EQ(wrapped.Width, 1530);
    EXPECT_EQ(wrapped.Height, 585);
    EXPECT_EQ(wide.right, 1630);
    EXPECT_EQ(wide.bottom, 2540 + 585);
}

TEST_F(EngineTest, CaptionTextJoinsNameAndInfoOnlyWhenBothAreThere) {
    struct Case {
        QString cap, info, text;
    } cases[] = {{"A", "1/2/3", "A" + CRLF + "1/2/3"}, {"A", "", "A"}, {"", "1/2/3", "1/2/3"}, {"", "", ""}};
    for (const Case& c : cases) {
        SCOPED_TRACE((c.cap + "|" + c.info).toStdString());
        Drawn d = Node(0, 0, c.cap, c.info);
        EXPECT_EQ(Present(el().NodeCaption.At(d.index))->Caption, c.text);
    }
}

// Wrapped captions are kept by the caption's characters: a caption made anew each time, whose
// memory the one before may have had, and one changed in place are still wrapped as they read.
TEST_F(EngineTest, EveryCaptionIsWrappedAsItReadsNow) {
    for (int i = 0; i < 50; ++i) {
        // Every seventh name gets a three-digit number, which moves the first slash between
        // positions 13 and 15, so a result kept from an earlier name would show a break in the
        // wrong place.
        const QString name = QStringLiteral("Bearbeiter %1/Abteilung/Firma").arg(i % 7 == 0 ? 100 + i : i);
        Drawn d = Node(0, 0, name);
        EXPECT_EQ(Present(el().NodeCaption.At(d.index))->Caption, GraphDrawing::WrapWords(name, 16)) << i;
    }
    QString kept = QString::fromLatin1("Sachbearbeiter/Vertrieb/Zentrale"); // on the heap, not shared
    Node(0, 0, kept);
    // The string owns its buffer, so writing one character can leave address and length as they
    // were. A lookup by those two alone would return the old wrapping with "S".
    kept[0] = u'X';
    Drawn d = Node(0, 0, kept);
    EXPECT_EQ(Present(el().NodeCaption.At(d.index))->Caption, "Xachbearbeiter/" + CRLF + "Vertrieb/Zentrale");
}

namespace {
// A view whose captions stand above the node, so a caption can end above the icon's bottom.
class CaptionAboveView : public GraphViewDouble {
  public:
    int32_t CaptionOffsetY() const override { return -300; }
};
} // namespace

TEST(EngineCaption, BottomIsTheCaptionsEvenWhenItEndsAboveTheIcon) {
    CaptionAboveView view;
    GraphMainWindowDouble mainWindow;
    EventLoopDouble loop(view);
    GraphDrawing engine(mainWindow, loop);
    engine.MyForm = &view;
    int32_t right = 0, bottom = 0, x = 0, y = 0;
    // The caption offset counts from the node's top: 1000 - 300 = 700, plus one line of 195 gives
    // 895. The bottom is therefore not the larger of icon and caption, while the right edge still
    // is, as the caption "A" is narrower than 480.
    engine.DrawNewNode(0, 1000, "1", "A", "", 1, right, bottom, x, y);
    EXPECT_EQ(bottom, 700 + 195); // the icon ends at 1480
    EXPECT_EQ(right, 480);
    engine.MyForm = nullptr;
}

TEST_F(EngineTest, IconListsFollowTheViewMode) {
    struct Case {
        int16_t mode;
        ImageList normal, marked;
    } cases[] = {{ViewModeAgent, ImageList::Agent, ImageList::MarkAgent},
                 {ViewModeTask, ImageList::Task, ImageList::MarkTask},
                 {ViewModeAgentTask, ImageList::AgentTask, ImageList::MarkAgentTask},
                 {0, ImageList::AgentTask, ImageList::MarkAgentTask}};
    // The reference to the element stays in use through marking and unmarking, since both change
    // the picture in place. Mode 0 stands for a value that matches none of the three modes and is
    // expected to use the agent-task lists.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mode);
        view.Mode = c.mode;
        Drawn d = Node(0, 0, "A", "", 4);
        const ImageElement& node = *Present(el().Node.At(d.index));
        EXPECT_EQ(node.Picture, (ImageRef{c.normal, 4}));
        engine->MarkNode(d.index, 5);
        EXPECT_EQ(node.Picture, (ImageRef{c.marked, 5}));
        EXPECT_EQ(node.DragIcon, node.Picture);
        EXPECT_EQ(Present(el().NodeCaption.At(d.index))->Caption, QStringLiteral("A")); // untouched
        engine->UnMarkNode(d.index, 6);
        EXPECT_EQ(node.Picture, (ImageRef{c.normal, 6}));
    }
}

TEST_F(EngineTest, IconNumbersOutsideTheirListFallBackToAValidIcon) {
    struct Case {
        int16_t icon, shown;
    } cases[] = {{24, 24}, {25, 1}, {99, 3}, {0, 1}, {-5, 1}, {32767, 32766 % 24 + 1}};
    // Numbers above 24 wrap round as (icon - 1) % 24 + 1, so 25 gives 1 and 99 gives 98 % 24 + 1 =
    // 3; zero and negative numbers give 1.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.icon);
        Drawn d = Node(0, 0, "", "", c.icon);
        EXPECT_EQ(Present(el().Node.At(d.index))->Picture, (ImageRef{ImageList::Agent, c.shown}));
        engine->MarkNode(d.index, c.icon);
        EXPECT_EQ(Present(el().Node.At(d.index))->Picture, (ImageRef{ImageList::MarkAgent, c.shown}));
    }
    // Five of the six numbers are out of range, and each is logged once when drawn and once when
    // marked; 24 logs nothing.
    EXPECT_EQ(mainWindow.Logged.size(), 10);
}

TEST_F(EngineTest, SelectingFramesNodesAndDeselectingEmptiesTheList) {
    for (int i = 0; i < 3; ++i)
        Node(600 * i, 0);
    NodeList nodes;
    for (int16_t i = 1; i <= 3; ++i)
        nodes.Add(NodeAt(i), QString::number(i));
    engine->SelectNodes(&nodes);
    EXPECT_EQ(nodes.Count(), 3);
    for (int16_t i = 1; i <= 3; ++i)
        EXPECT_EQ(Present(el().Node.At(i))->BorderStyle, 1);

    // A null list is accepted and changes nothing, so node 2 keeps its frame. With the real list
    // the frames go and the list itself is emptied, which callers holding it must expect.
    engine->DeselectAllNodes(nullptr);
    EXPECT_EQ(Present(el().Node.At(2))->BorderStyle, 1);
    engine->DeselectAllNodes(&nodes);
    EXPECT_EQ(nodes.Count(), 0);
    for (int16_t i = 1; i <= 3; ++i)
        EXPECT_EQ(Present(el().Node.At(i))->BorderStyle, 0);
}

TEST_F(EngineTest, HidingAndShowingKeepTheCaptionSetting) {
    Drawn d = Node(0, 0, "A");
    engine->HideNode(d.index);
    EXPECT_FALSE(Present(el().Node.At(d.index))->Visible);
    EXPECT_FALSE(Present(el().NodeCaption.At(d.index))->Visible);
    engine->ShowNode(d.index);
    EXPECT_TRUE(Present(el().Node.At(d.index))->Visible);
    EXPECT_TRUE(Present(el().NodeCaption.At(d.index))->Visible);

    view.NodeCaptions = false;
    engine->HideNode(d.index);
    engine->ShowNode(d.index);
    EXPECT_TRUE(Present(el().Node.At(d.index))->Visible);
    EXPECT_FALSE(Present(el().NodeCaption.At(d.index))->Visible);

    // The caption can be moved while it is hidden.
    engine->DrawPicBoxCaption(d.index, 1234, 567);
    EXPECT_EQ(Present(el().NodeCaption.At(d.index))->Left, 1234);
    EXPECT_EQ(Present(el().NodeCaption.At(d.index))->Top, 567);
}

TEST_F(EngineTest, IndexesWithoutAnElementNeverReachTheTemplates) {
    // This is a copy taken before anything is drawn, so the comparison at the end is against the
    // untouched template and not against itself.
    const ImageElement nodeTemplate = el().Node.Template();
    Drawn d = Node(0, 0, "A");
    int32_t edge = engine->DrawNewEdge(240, 240, 3000, 240, "1");
    engine->ClearDrawing();
    // 0 is the template; d.index and edge were the previous drawing's.
    for (int32_t i : {0, int32_t(d.index), edge, 77}) {
        auto i16 = static_cast<int16_t>(i);
        engine->ShowNode(i16);
        engine->MarkNode(i16, 3);
        engine->DrawPicBoxCaption(i16, 5, 5);
        engine->ShowEdge(i);
        engine->DrawEdge(i, 0, 0, 4000, 4000, MarkColor);
        engine->DrawEdgeTo(i, 100, 100);
        engine->DrawEdgeFrom(i, 100, 100);
        engine->HideEdge(i);
        NodeList nodes;
        nodes.Add(NodeAt(i16));
        engine->SelectNodes(&nodes);
        engine->DeselectAllNodes(&nodes);
    }
    // Counts cannot be negative, so a sum of 0 shows that no call created an element in any of the
    // five arrays.
    EXPECT_EQ(el().Node.Count() + el().NodeCaption.Count() + el().Edge.Count() + el().Arrow1.Count() +
                  el().EdgeCaption.Count(),
              0);
    EXPECT_FALSE(el().Node.Template().Visible);
    EXPECT_EQ(el().Node.Template().Picture, nodeTemplate.Picture);
    EXPECT_EQ(el().Node.Template().BorderStyle, 0);
    EXPECT_FALSE(el().NodeCaption.Template().Visible);
    EXPECT_EQ(el().Edge.Template().BorderColor, 0u);
    EXPECT_FALSE(el().Edge.Template().Visible);
    EXPECT_FALSE(el().Arrow1.Template().Visible);
    EXPECT_FALSE(el().EdgeCaption.Template().Visible);

    // What is drawn next is still made from clean templates.
    Drawn again = Node(0, 0);
    int32_t line = engine->DrawNewEdge(0, 0, 100, 100, "1");
    EXPECT_EQ(Present(el().Node.At(again.index))->BorderStyle, 0);
    EXPECT_EQ(Present(el().Edge.At(line))->BorderColor, 0u);
}

TEST_F(EngineTest, ClearingRemovesEverythingAndTracesEveryElement) {
    view.EdgeCaptions = false;
    Node(0, 0);
    Node(3000, 3000, "B");
    engine->DrawNewEdge(240, 240, 3240, 3240, "5");
    // The picture must have grown first, or the check for 480 after clearing would prove nothing.
    EXPECT_GT(el().Pic.Width, 480);
    view.Calls.clear();
    TraceCapture trace;
    engine->ClearDrawing();
    // Nodes are released before edges, each node followed by its caption. The edge's caption
    // element is listed too although edge captions are off, so the setting does not stop it from
    // being created.
    EXPECT_EQ(trace.Lines(), (QStringList{"T Node", "T NodeCaption", "T Node", "T NodeCaption", "T Edge",
                                          "T Arrow1", "T Arrow2", "T EdgeCaption"}));
    EXPECT_EQ(el().Node.Count() + el().NodeCaption.Count() + el().Edge.Count() + el().Arrow1.Count() +
                  el().Arrow2.Count(),
              0);
    EXPECT_EQ(engine->NumOfNodes(), 0);
    EXPECT_EQ(engine->NumOfEdges(), 0);
    EXPECT_EQ(el().Pic.Width, 480);
    EXPECT_EQ(el().Pic.Height, 480);
    EXPECT_EQ(view.Calls, QStringList{"resizeform 1"});
}

TEST(EngineLifetime, CreationAndReleaseAreTraced) {
    GraphViewDouble view;
    GraphMainWindowDouble mainWindow;
    EventLoopDouble loop(view);
    TraceCapture trace;
    {
        GraphDrawing engine(mainWindow, loop);
        engine.MyForm = &view;
        engine.Initialize();
        int32_t r = 0, b = 0, x = 0, y = 0;
        engine.DrawNewNode(0, 0, "1", "A", "", 1, r, b, x, y);
    }
    // The trace is read after the block so that it includes the engine's destructor, which clears
    // the drawing before tracing its own end. The view is still bound and alive here, so its model
    // is emptied as well.
    EXPECT_EQ(trace.Lines(), (QStringList{"I GraphDrawing", "I Node", "I NodeCaption", "T Node",
                                          "T NodeCaption", "T GraphDrawing"}));
    EXPECT_EQ(view.Model.Node.Count(), 0);
}

TEST(EngineLifetime, ReleaseAfterTheViewIsGoneTouchesNothing) {
    GraphMainWindowDouble mainWindow;
    auto view = std::make_unique<GraphViewDouble>();
    EventLoopDouble loop(*view);
    auto engine = std::make_shared<GraphDrawing>(mainWindow, loop);
    engine->MyForm = view.get();
    engine->Initialize();
    int32_t r = 0, b = 0, x = 0, y = 0;
    engine->DrawNewNode(0, 0, "1", "A", "", 1, r, b, x, y);
    engine->DrawNewEdge(0, 0, 2000, 0, "3");
    SingleNode node;
    node.SetControlIndex(1);
    // A queued animation refers to a node of the view, so the release below also has to cope with
    // work still waiting.
    engine->AnimateNode(node); // queued, never played
    // The view unbinds itself and goes; the engine is released afterwards.
    engine->MyForm = nullptr;
    loop.ForgetView();
    view.reset();
    // Capture starts only now, so no "I" lines appear. The elements went with the view, yet their
    // release lines are still expected, so the engine cannot take them from the view's model.
    TraceCapture trace;
    engine.reset();
    EXPECT_EQ(trace.Lines(), (QStringList{"T Node", "T NodeCaption", "T Edge", "T Arrow1", "T Arrow2",
                                          "T EdgeCaption", "T GraphDrawing"}));
}

TEST_F(EngineTest, HalfTwipsRoundToEven) {
    el().Node.Template().Width = 481;
    el().Node.Template().Height = 481;
    // Initialize runs again after the template is resized so that the engine works with 481.
    engine->Initialize();
    EXPECT_EQ(engine->TemplateRight(), 481);
    view.NodeCaptions = false;
    Drawn d = Node(100, 101);
    // Half of 481 is 240.5. The two positions are needed together: rounding halves up would give
    // 341 for x, and rounding them down would give 341 for y.
    EXPECT_EQ(d.x, 340); // 340.5
    EXPECT_EQ(d.y, 342); // 341.5
    EXPECT_EQ(d.right, 581);
}
