// The form helper: control lists, captions with the Abort/Retry/Ignore box, tooltips, icon lists,
// centring.
#include "Doubles.h"

#include "model/ProgramTexts.h"
#include "windows/FormBase.h"

#include <QAction>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QToolBar>
#include <QWidget>
#include <gtest/gtest.h>

namespace {
// Positions count empty entries: "a,  , c" gives c position 2, and " a ,,, d(3) " gives d(3)
// position 3, since the two blanks take 1 and 2. Names are trimmed and keyed in lower case. An
// empty list is valid and holds nothing, while lblA and LBLA count as a repeat and yield no result
// at all.
TEST(FormBase, ControlListsCountEmptyPositionsIgnoreCaseAndRefuseRepeats) {
    struct Case {
        const char* list;
        std::initializer_list<std::pair<const char*, int>> positions; // empty with ok=false: refused
        bool ok;
    };
    const Case cases[] = {
        {"cmdOK, cmdCancel", {{"cmdok", 0}, {"cmdcancel", 1}}, true},
        {"a,  , c", {{"a", 0}, {"c", 2}}, true},
        {" a ,,, d(3) ", {{"a", 0}, {"d(3)", 3}}, true},
        {"", {}, true},
        {"lblA, LBLA", {}, false},
    };
    for (const Case& c : cases) {
        auto parsed = FormBase::ParseControlList(QString::fromUtf8(c.list));
        // A mismatch has to end the test here, because the lines below dereference the optional.
        ASSERT_EQ(parsed.has_value(), c.ok) << c.list;
        if (!c.ok) continue;
        // Empty entries use up a position but are not stored, so "a,  , c" must hold two names and
        // not three.
        EXPECT_EQ(parsed->size(), static_cast<qsizetype>(c.positions.size())) << c.list;
        for (const auto& [name, k] : c.positions)
            EXPECT_EQ(parsed->value(name, -1), k) << c.list << " " << name;
    }
}

// The window owns the controls as their parent and deletes them with itself. Two check boxes share
// the name chkFilter on purpose: only the one with an index property can be meant by an entry such
// as chkFilter(3).
struct Form {
    QWidget window;
    QLabel* docs = new QLabel(&window);
    QLabel* created = new QLabel(&window);
    QPushButton* ok = new QPushButton(&window);
    QCheckBox* element = new QCheckBox(&window);
    QCheckBox* plainArray = new QCheckBox(&window);
    QLineEdit* edit = new QLineEdit(&window);
    Form() {
        docs->setObjectName("lblDocs");
        created->setObjectName("lblCreatedDocs");
        ok->setObjectName("cmdOK");
        element->setObjectName("chkFilter");
        element->setProperty("index", 3);
        plainArray->setObjectName("chkFilter"); // no index: a plain control of that name
        plainArray->setText("unchanged");
        edit->setObjectName("txtName");
    }
};

TEST(FormBase, CaptionsListedControlsArrayElementsByIndexOnly) {
    Form form;
    FormBase base;
    base.SetMyForm(&form.window);
    ScriptedPrompt prompt;
    // The text number is the first number plus the position: lblCreatedDocs at 1 gets 1452, the
    // blank uses up 1453, and chkFilter(3) at 3 gets 1454. The form has no chkMark or chkHide;
    // such names are passed over without a prompt.
    base.InitControls(1451, "lblDocs, lblCreatedDocs, , chkFilter(3), chkMark, chkHide", prompt);
    EXPECT_EQ(form.docs->text(), ResString(1451));
    EXPECT_EQ(form.created->text(), ResString(1452));
    EXPECT_EQ(form.element->text(), ResString(1454));
    EXPECT_EQ(form.plainArray->text(), "unchanged");
    EXPECT_TRUE(prompt.Texts.isEmpty());

    EXPECT_THROW(base.InitControls(100, "cmdOK, cmdok", prompt), std::invalid_argument);
    EXPECT_TRUE(form.ok->text().isEmpty()); // refused before anything was captioned
    base.InitControls(100, "cmdOK", prompt);
    EXPECT_EQ(form.ok->text(), ResString(100));
}

TEST(FormBase, ACaptionThatCannotBeSetAsksAbortRetryOrIgnore) {
    Form form;
    FormBase base;
    base.SetMyForm(&form.window);
    ScriptedPrompt prompt;
    // A starting text is needed to tell a caption emptied by Ignore from one never touched.
    form.docs->setText("before");
    // 1007 does not exist: Retry asks again, Ignore empties the caption and goes on.
    prompt.Answers = {AnswerRetry, AnswerIgnore};
    // The x has no control on the form, so it only takes up 1006. lblDocs then needs 1007 and
    // causes both boxes, and lblCreatedDocs still gets 1008.
    base.InitControls(1006, "x, lblDocs, lblCreatedDocs", prompt);
    EXPECT_EQ(prompt.Texts.size(), 2);
    EXPECT_EQ(prompt.Flags.first(), BoxAbortRetryIgnore + BoxExclamation);
    EXPECT_EQ(form.docs->text(), "");
    EXPECT_EQ(form.created->text(), ResString(1008));

    // A control without a caption; Abort fails the load.
    prompt.Answers = {AnswerAbort};
    EXPECT_THROW(base.InitControls(100, "txtName", prompt), FormLoadAborted);
}

// The text number is the first number plus the tag's leading digits minus one: tag 16 gives 1851 +
// 16 - 1 = 1866, and 7x reads as 7 and gives 1857. A tag that is empty, starts with a letter or is
// 0 leaves the tooltip alone.
TEST(FormBase, ToolTipsFromLeadingTagNumbers) {
    QToolBar bar;
    struct Button {
        const char* tag;
        const char* tip;
    };
    const Button buttons[] = {{"1", nullptr},  {"16", nullptr}, {"", "kept"},
                              {"7x", nullptr}, {"x7", "kept"},  {"0", "kept"}};
    for (const Button& b : buttons) {
        QAction* a = bar.addAction("b");
        a->setProperty("tag", QString::fromUtf8(b.tag));
        a->setToolTip("kept");
    }
    FormBase base;
    base.InitToolHelp(1851, bar);
    const QList<QAction*> actions = bar.actions();
    EXPECT_EQ(actions[0]->toolTip(), ResString(1851));
    EXPECT_EQ(actions[1]->toolTip(), ResString(1866));
    EXPECT_EQ(actions[2]->toolTip(), "kept");
    EXPECT_EQ(actions[3]->toolTip(), ResString(1857));
    EXPECT_EQ(actions[4]->toolTip(), "kept");
    EXPECT_EQ(actions[5]->toolTip(), "kept");
}

TEST(FormBase, IconListsAndCentring) {
    PictureList list;
    FormBase::InitIconList(3600, 1, list);
    EXPECT_EQ(list.Count(), 1);
    EXPECT_EQ(list.Image(1).toImage(), ResIcon(3600).toImage());
    // A count of 0 adds nothing and does not empty a list filled before.
    FormBase::InitIconList(3001, 0, list);
    EXPECT_EQ(list.Count(), 1);
    PictureList marked;
    FormBase::InitIconList(3501, 30, marked);
    EXPECT_EQ(marked.Count(), 30);
    // Images are numbered from 1, so 30 is the last one; reading past it gives a null picture,
    // whereas asking for 31 icons from 3501 throws.
    EXPECT_TRUE(marked.Image(31).isNull());
    EXPECT_THROW(FormBase::InitIconList(3501, 31, marked), std::out_of_range);
    // Plain and marked forms, and neighbours, differ.
    EXPECT_NE(ResIcon(3001).toImage(), ResIcon(3201).toImage());
    EXPECT_NE(ResIcon(3001).toImage(), ResIcon(3002).toImage());
    EXPECT_NE(ResIcon(3001).toImage(), ResIcon(3101).toImage());

    // Half the difference in size is added to the corner: 100 + (400 - 200) / 2 = 200 and 50 +
    // (300 - 100) / 2 = 150.
    EXPECT_EQ(FormBase::CenteredIn(QRect(100, 50, 400, 300), QSize(200, 100)), QPoint(200, 150));
    EXPECT_EQ(FormBase::CenteredIn(QRect(100, 50, 100, 100), QSize(300, 200)), QPoint(0, 0));
    // A larger window may start at negative coordinates, as the result is not held at 0: 10 + (100
    // - 300) / 2 = -90.
    EXPECT_EQ(FormBase::CenteredIn(QRect(10, 10, 100, 100), QSize(300, 200)), QPoint(-90, -40));
}
} // namespace
