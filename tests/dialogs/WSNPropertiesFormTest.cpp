// The node property window: the counts of a set of nodes, and the two check boxes that switch the
// view's mark mode and hide mode.
#include "Doubles.h"
#include "ToolFakes.h"

#include "dialogs/WSNPropertiesForm.h"
#include "graphs/GraphBase.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QMap>
#include <QTest>
#include <gtest/gtest.h>

namespace {
// A node reduced to what the counts need: the number of documents it handled and the numbers of
// its outgoing and incoming edges. The setters and counters do nothing and the other getters
// answer 0, so a test that relies on them needs a fuller double.
class FakeNode : public WFNode {
  public:
    FakeNode(int16_t handled, std::initializer_list<int32_t> out, std::initializer_list<int32_t> in)
        : handled_(handled) {
        for (int32_t e : out)
            successors_.Add(e);
        for (int32_t e : in)
            predecessors_.Add(e);
    }
    int16_t ControlIndex() const override { return 0; }
    void SetControlIndex(int16_t) override {}
    EdgeNumbers& Predecessors() override { return predecessors_; }
    EdgeNumbers& Successors() override { return successors_; }
    void SetAgent(int16_t) override {}
    int16_t Agent() const override { return 0; }
    void AddSuccessor(int32_t, int16_t) override {}
    void AddPredecessor(int32_t, int16_t) override {}
    void IncNumOfHandledDocs() override {}
    void IncNumOfCreatedDocs() override {}
    void IncNumOfCompletedDocs() override {}
    int16_t NumOfHandledDocs() const override { return handled_; }
    int16_t NumOfCreatedDocs() const override { return 0; }
    int16_t NumOfCompletedDocs() const override { return 0; }

  private:
    int16_t handled_;
    EdgeNumbers successors_, predecessors_;
};

// An edge that knows only how many documents passed over it. The count is 16 bits wide, like the
// interface's, so larger totals can only arise by summing.
class FakeEdge : public WFEdge {
  public:
    explicit FakeEdge(int16_t handled) : handled_(handled) {}
    int32_t ControlIndex() const override { return 0; }
    void SetControlIndex(int32_t) override {}
    int16_t DrawMode() const override { return 0; }
    void SetDrawMode(int16_t) override {}
    void IncNumOfHandledDocs() override {}
    int16_t NumOfHandledDocs() const override { return handled_; }
    int16_t SourceAgent() const override { return 0; }
    void SetSourceAgent(int16_t) override {}
    int16_t DestAgent() const override { return 0; }
    void SetDestAgent(int16_t) override {}

  private:
    int16_t handled_;
};

// Connects the form to a scripted prompt and a made-up edge lookup. The view is not attached here;
// tests that need it call SetWorkstepView themselves.
struct PropertiesRig {
    explicit PropertiesRig(int language = 0) : texts(language) {
        // The language is already in force at this point, because the texts member is declared
        // first and so is built before the form.
        form.Load(prompt);
        // Edge n hands over n documents, up to edge 30000.
        form.SetWorkStep(
            [](int32_t n) { return n <= 30000 ? std::make_shared<FakeEdge>(int16_t(n)) : nullptr; });
    }
    // Joins the four boxes in the order received, processed, forwarded, last agent, so that one
    // string comparison covers them all.
    QString Counts() const {
        QStringList values;
        for (const char* box : {"txtReceivedDocs", "txtHandledDocs", "txtSendDocs", "txtLastAgent"})
            values << form.findChild<QLineEdit*>(box)->text();
        return values.join(QLatin1Char(' '));
    }
    QCheckBox& Box(const char* name) { return *form.findChild<QCheckBox*>(name); }

    Language texts;
    ScriptedPrompt prompt;
    // Declared before the form, so the view is destroyed after the form that may still point to
    // it.
    FakeToolView view;
    WSNPropertiesForm form;
};

std::shared_ptr<WFNode> Node(int16_t handled, std::initializer_list<int32_t> out,
                             std::initializer_list<int32_t> in) {
    return std::make_shared<FakeNode>(handled, out, in);
}

WSNPropertiesForm::NodeList Nodes(std::initializer_list<std::shared_ptr<WFNode>> nodes) {
    WSNPropertiesForm::NodeList list;
    for (const auto& n : nodes)
        list.Add(n);
    return list;
}

// Received sums the documents of the incoming edges, forwarded those of the outgoing ones,
// processed the nodes' own counts, and last agent is processed minus forwarded. An edge inside the
// set counts on both sides: with edge 7 between the two nodes, received is 2 + 7 = 9, processed 9
// + 7 = 16, forwarded 7 + 1 = 8, which leaves 8.
TEST(WSNPropertiesForm, CountsOfTheNodes) {
    struct Case {
        const char* name;
        WSNPropertiesForm::NodeList nodes;
        const char* counts; ///< received, processed, forwarded, last agent
    };
    const Case cases[] = {
        {"no nodes", Nodes({}), "0 0 0 0"},
        {"no successors: all processed end here", Nodes({Node(5, {}, {3})}), "3 5 0 5"},
        {"two nodes joined by edge 7", Nodes({Node(9, {7}, {2}), Node(7, {1}, {7})}), "9 16 8 8"},
        {"sums beyond 16 bits", Nodes({Node(30000, {30000}, {30000}), Node(30000, {29000}, {29000})}),
         "59000 60000 59000 1000"},
        {"an edge the graph does not know counts nothing", Nodes({Node(4, {40000, 2}, {50000})}), "0 4 2 2"},
    };
    // One rig for all cases, so each SetNode must replace the earlier counts rather than add to
    // them.
    PropertiesRig rig;
    for (const Case& c : cases) {
        rig.form.SetNode(c.nodes);
        EXPECT_EQ(rig.Counts().toStdString(), c.counts) << c.name;
    }
}

TEST(WSNPropertiesForm, EdgesComeFromTheGraphWhileItLives) {
    PropertiesRig rig;
    auto graph = std::make_shared<GraphBase>();
    auto edges = std::make_shared<Collection<std::shared_ptr<WFEdge>>>();
    // The only edge of the graph, reached as number 1, which is why the node below names edge 1 in
    // both directions.
    edges->Add(std::make_shared<FakeEdge>(int16_t(6)));
    graph->SetAvailableEdges(edges);
    // Replaces the lookup function that the rig installed.
    rig.form.SetWorkStep(graph);
    const auto nodes = Nodes({Node(8, {1}, {1})});
    rig.form.SetNode(nodes);
    // Edge 1 carries 6 documents in and 6 out; of the 8 processed, 2 remain with the last agent.
    EXPECT_EQ(rig.Counts().toStdString(), "6 8 6 2");
    // The window does not keep the graph: once the view has let it go, its edges count nothing.
    graph.reset();
    // The nodes are set again to make the window count anew. Without edges nothing is received or
    // forwarded, so all 8 fall to the last agent.
    rig.form.SetNode(nodes);
    EXPECT_EQ(rig.Counts().toStdString(), "0 8 0 8");
}

TEST(WSNPropertiesForm, TextsInBothLanguagesAndAFixedTitle) {
    for (int language : kLanguages) {
        PropertiesRig rig(language);
        EXPECT_EQ(rig.form.windowTitle().toStdString(), "WSNProperties");
        EXPECT_EQ(rig.form.findChild<QLabel*>("lblLastAgent")->text().toStdString(),
                  language == 0 ? "Letzter Bearbeiter:" : "Last Agent:");
        EXPECT_EQ(rig.Box("chkHide").text().toStdString(),
                  language == 0 ? "Nur markierte anzeigen" : "Show Only Highlighted");
        EXPECT_TRUE(rig.prompt.Texts.isEmpty());
        // Gives the picture distinct figures: 3 + 4 = 7 received, 12 processed, 5 forwarded and 7
        // at the last agent.
        rig.form.SetNode(Nodes({Node(12, {5}, {3, 4})}));
        rig.form.show();
        SaveLanguagePicture(rig.form, QStringLiteral("wsnproperties"));
    }
}

TEST(WSNPropertiesForm, AViewInMarkModeTicksTheBoxAndIsMarkedAgain) {
    PropertiesRig rig;
    // Set before the view is attached, because attaching is when the form reads the view's mark
    // mode.
    rig.view.MarkChecked = true;
    rig.view.Selection = std::make_shared<Workflow::DocList>(Docs({Doc(3, "T", "J", "")}));
    rig.form.SetWorkstepView(&rig.view);
    EXPECT_TRUE(rig.Box("chkMark").isChecked());
    // Attaching writes the mode back to the view, fetches the selected documents and marks them,
    // in this order. The 3 is the number of the one selected document.
    EXPECT_EQ(rig.view.Calls.join('|').toStdString(), "mark mode 1|select documents|mark 3");

    rig.form.show();
    rig.view.Calls.clear();
    // The box was ticked on attaching, so this click unticks it and the marks go. The hide box
    // starts unticked, so its click turns hiding on.
    QTest::mouseClick(&rig.Box("chkMark"), Qt::LeftButton);
    QTest::mouseClick(&rig.Box("chkHide"), Qt::LeftButton);
    EXPECT_EQ(rig.view.Calls.join('|').toStdString(), "mark mode 0|unmark|hide mode 1|filter hide");
}

TEST(WSNPropertiesForm, WhileSetCheckBoxHoldsTheBoxesChangeNothingInTheView) {
    PropertiesRig rig;
    rig.form.SetWorkstepView(&rig.view);
    rig.form.show();
    // While this flag is set, a change of a box counts as made by the program, not the user, and
    // is not passed on to the view.
    rig.form.SetCheckBox = true;
    QTest::mouseClick(&rig.Box("chkMark"), Qt::LeftButton);
    QTest::mouseClick(&rig.Box("chkHide"), Qt::LeftButton);
    // The calls are not cleared beforehand, so this also shows that attaching a view that is not
    // in mark mode calls nothing that the view records.
    EXPECT_TRUE(rig.view.Calls.isEmpty());
}

TEST(WSNPropertiesForm, KeysGoToTheViewAndAClosedViewIsLeftAlone) {
    PropertiesRig rig;
    rig.form.SetWorkstepView(&rig.view);
    rig.form.show();
    // A key pressed on a check box reaches the view as code and shift state. Press and release of
    // Control both arrive as 17/2.
    QTest::keyClick(&rig.Box("chkHide"), Qt::Key_Control);
    EXPECT_EQ(rig.view.Calls.join('|').toStdString(), "key down 17/2|key up 17/2");

    rig.view.Calls.clear();
    // A view that reports itself closed gets neither the clicks nor the keys, although the form
    // still holds it.
    rig.view.Open = false;
    QTest::mouseClick(&rig.Box("chkMark"), Qt::LeftButton);
    QTest::keyClick(&rig.Box("chkMark"), Qt::Key_Control);
    EXPECT_TRUE(rig.view.Calls.isEmpty());

    // Closing the window lets go of the view.
    rig.view.Open = true;
    // The view is open again by now, so the silence after the close can only come from the form
    // having let go of it.
    rig.form.close();
    QTest::mouseClick(&rig.Box("chkHide"), Qt::LeftButton);
    EXPECT_TRUE(rig.view.Calls.isEmpty());
}
} // namespace
