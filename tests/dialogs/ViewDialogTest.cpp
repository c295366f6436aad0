// The view dialog: the tree of cascading view names of a fixture database, what Open returns, and
// the refusal of a node with children.
#include "DialogRig.h"
#include "Doubles.h"

#include "dialogs/ViewDialog.h"

#include "model/MyDebug.h"
#include "model/NotesAccess.h"
#include "model/ProgramObjects.h"

#include <QBuffer>
#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <QTreeWidget>
#include <gtest/gtest.h>

namespace {
/// The tree as text: one line per node, indented by two blanks per level.
QStringList Outline(QTreeWidget& tree) {
    // Collects the rows depth first, a parent directly ahead of its children, which is the order
    // in which they read on screen. Folded branches are walked too, so the result does not depend
    // on what is expanded. An empty tree gives an empty list.
    QStringList lines;
    // The walker is a std::function captured by reference because it calls itself, which a plain
    // lambda cannot do by name.
    std::function<void(QTreeWidgetItem*, int)> walk = [&](QTreeWidgetItem* node, int depth) {
        lines << QString(depth * 2, QLatin1Char(' ')) + node->text(0);
        for (int i = 0; i < node->childCount(); ++i)
            walk(node->child(i), depth + 1);
    };
    for (int i = 0; i < tree.topLevelItemCount(); ++i)
        walk(tree.topLevelItem(i), 0);
    return lines;
}

// Plays a user's double click on a node. The position is taken only after scrolling and event
// processing, because a row that has not been laid out yet has no usable rectangle. The rectangle
// is in viewport coordinates, so the events go to the viewport and not to the tree itself. A
// single click reaches the node first, as it does with a real mouse.
void DoubleClickNode(QTreeWidget& tree, QTreeWidgetItem* node) {
    tree.scrollToItem(node);
    QCoreApplication::processEvents(); // lays the unfolded nodes out
    const QPoint at = tree.visualItemRect(node).center();
    QTest::mouseClick(tree.viewport(), Qt::LeftButton, {}, at);
    QTest::mouseDClick(tree.viewport(), Qt::LeftButton, {}, at);
}

// Builds, loads and shows the dialog for one test. The language is set before Load so that the
// captions come out in it. The prompt is declared ahead of the dialog, which takes it in its
// constructor: members are built in declaration order and destroyed in reverse.
struct ViewRig {
    // The default argument is evaluated at each construction, so a rig picks up whatever notes
    // access is current at that moment.
    explicit ViewRig(int language = 0, NotesAccess* notes = TheNotesAccess.get())
        : dialog(nullptr, prompt, notes) {
        UseLanguage(language);
        dialog.Load();
        dialog.show();
    }
    QTreeWidget& Tree() { return Child<QTreeWidget>(dialog, "trvViews"); }
    QStringList Outline() { return ::Outline(Tree()); }
    /// Selects the node at a path of node texts.
    QTreeWidgetItem* Select(const QStringList& path) {
        // Descends one level per path text; a null node stands for the level of the roots. For
        // {"Status", "Erledigt"} the first round searches the roots and the second the children of
        // "Status". The first match wins among equal texts.
        QTreeWidgetItem* node = nullptr;
        for (const QString& text : path) {
            QTreeWidgetItem* next = nullptr;
            const int count = node ? node->childCount() : Tree().topLevelItemCount();
            for (int i = 0; i < count && !next; ++i) {
                QTreeWidgetItem* candidate = node ? node->child(i) : Tree().topLevelItem(i);
                if (candidate->text(0) == text) next = candidate;
            }
            // A text that is not in the tree ends the test here with its name, instead of handing
            // a null node to the calls below.
            if (!next) throw std::logic_error("no node " + text.toStdString());
            node = next;
            // The last node of the path is expanded as well, so a test that needs it folded has to
            // fold it again.
            node->setExpanded(true);
        }
        Tree().setCurrentItem(node);
        return node;
    }
    ScriptedPrompt prompt;
    ViewDialog dialog;
};

class ViewDialogTest : public OnCasesDatabase {};
} // namespace

TEST_F(ViewDialogTest, CascadingNamesBecomeOneTreeInBothLanguages) {
    const QStringList outline{"Status",     "  Offen",
                              "  Erledigt", "Archiv",
                              "  Alt",      QString::fromUtf8("Übersicht"),
                              "  Monat",    QString::fromUtf8("Lücke"),
                              "  Mitte",    "nach Typ"};
    for (int language : kLanguages) {
        ViewRig rig(language);
        EXPECT_EQ(rig.dialog.windowTitle(), language == 0 ? QString::fromUtf8("View öffnen") : "Open View");
        EXPECT_EQ(Child<QLabel>(rig.dialog, "lblView").text(), "View:");
        EXPECT_EQ(Child<QPushButton>(rig.dialog, "cmdOpen").text(),
                  language == 0 ? QString::fromUtf8("Öffnen") : "Open");
        EXPECT_EQ(rig.Outline(), outline);
        // The two selections unfold both branches, so the picture shows children as well as roots.
        rig.Select({"Status", "Erledigt"});
        rig.Select({"Archiv", "Alt"});
        SavePicture(rig.dialog, QStringLiteral("view-") + LanguageTag(language));
    }
}

TEST_F(ViewDialogTest, OpenReturnsTheStoredNameOfTheLeafAndTheDatabaseOpensIt) {
    struct Case {
        QStringList path;
        QString name;
    };
    const Case cases[] = {
        {{"Status", "Offen"}, "Status\\Offen"},
        {{"Archiv", "Alt"}, "Archiv\\Alt"}, // the first of two names equal but for case
        {{QString::fromUtf8("Lücke"), "Mitte"}, QString::fromUtf8("Lücke \\ Mitte")},
        {{"nach Typ"}, "nach Typ"},
    };
    // A fresh rig for each case, since a successful Open hides the dialog.
    for (const Case& c : cases) {
        ViewRig rig;
        rig.Select(c.path);
        Click(rig.dialog, "cmdOpen");
        EXPECT_FALSE(rig.dialog.isVisible()) << c.name.toStdString();
        EXPECT_EQ(rig.dialog.ViewName(), c.name);
        EXPECT_NE(TheNotesAccess->nViewOpen(rig.dialog.ViewName()), 0) << c.name.toStdString();
        // Closes the view again so that the next case starts without an open one.
        TheNotesAccess->nViewClose();
    }
}

TEST_F(ViewDialogTest, ANodeWithChildrenIsRefusedAndADoubleClickOnItOnlyUnfoldsIt) {
    for (const QStringList& path : {QStringList{"Status"}, QStringList{QString::fromUtf8("Übersicht")}}) {
        ViewRig rig;
        QTreeWidgetItem* node = rig.Select(path);
        // Select has unfolded the node. Folded again, it can show that the double click below
        // unfolds it; left open, the double click would fold it.
        node->setExpanded(false);
        Click(rig.dialog, "cmdOpen");
        EXPECT_TRUE(rig.dialog.isVisible());
        // An assertion rather than an expectation, because the next line reads the first entry of
        // the flags. The text is German since the rig defaults to language 0.
        ASSERT_EQ(rig.prompt.Texts, QStringList{QString::fromUtf8("Ungültige Auswahl")});
        EXPECT_EQ(rig.prompt.Flags[0], BoxOKCancel);
        DoubleClickNode(rig.Tree(), node);
        EXPECT_TRUE(rig.dialog.isVisible());
        EXPECT_TRUE(node->isExpanded());
        // Still one text: the double click on a parent raises no second refusal, unlike the Open
        // button.
        EXPECT_EQ(rig.prompt.Texts.size(), 1);
    }
    ViewRig rig;
    // On a leaf the double click does what Open does: it hides the dialog and yields the full
    // name.
    QTreeWidgetItem* leaf = rig.Select({"Status", "Erledigt"});
    DoubleClickNode(rig.Tree(), leaf);
    EXPECT_FALSE(rig.dialog.isVisible());
    EXPECT_EQ(rig.dialog.ViewName(), "Status\\Erledigt");
}

TEST_F(ViewDialogTest, CancelTheCloseBoxAndOpenWithNothingSelected) {
    for (bool closeBox : {false, true}) {
        ViewRig rig;
        // A leaf is selected beforehand, so the empty name below comes from leaving the dialog and
        // not from an empty selection.
        rig.Select({"Status", "Offen"});
        // The cast gives both arms of the conditional the type void.
        closeBox ? void(rig.dialog.close()) : Click(rig.dialog, "cmdCancel");
        EXPECT_FALSE(rig.dialog.isVisible());
        EXPECT_EQ(rig.dialog.ViewName(), "");
    }
    ViewRig rig;
    // Clearing the selection does not change the tree's current item. Open must then do nothing at
    // all: no closing and no refusal text.
    rig.Tree().clearSelection();
    Click(rig.dialog, "cmdOpen");
    EXPECT_TRUE(rig.dialog.isVisible());
    EXPECT_TRUE(rig.prompt.Texts.isEmpty());
}

TEST_F(ViewDialogTest, TheLoadAndTheEndWriteTheirTraceLines) {
    // Declared before the objects that own the trace writer, so the buffer outlives whatever still
    // writes to it.
    QBuffer trace;
    trace.open(QIODevice::WriteOnly);
    ProgramObjects objects;
    objects.SetDebug(std::make_unique<MyDebug>(&trace));
    { ViewRig rig; }
    objects.EndDebug();
    const QStringList lines = QString::fromUtf8(trace.data()).split("\r\n", Qt::SkipEmptyParts);
    // Needed for the comparison below: indexOf gives -1 for a missing line, and -1 would pass as
    // "earlier". A missing "T" line fails there by the same rule.
    ASSERT_TRUE(lines.contains("L frmViewOpen"));
    EXPECT_LT(lines.indexOf("L frmViewOpen"), lines.indexOf("T frmViewOpen"));
}

// Feeds FillTree directly, with no notes access and without Load, so these cases need no database.
TEST(ViewDialogNames, TreesOfNameLists) {
    struct Case {
        const char* name;
        const char* names;
        QStringList outline;
    };
    // Semicolons separate names, backslashes separate levels, and a bar precedes an alias that
    // does not show. For "B\C\D;A;B" the first name makes B, C and D, A follows as a second root,
    // and the final B finds its node already there. Names are compared by case folding, under
    // which "Straße" equals "STRASSE".
    const Case cases[] = {
        {"nothing", "", {}},
        {"blank and empty names", " ;;  ;", {}},
        {"a name twice, with and without its alias", "V|v;V;V | w", {"V"}},
        {"case twins share nodes, the first gives the text",
         "Archiv\\Alt;archiv\\alt;ARCHIV\\Neu",
         {"Archiv", "  Alt", "  Neu"}},
        {"a parent made on the way comes before later roots", "B\\C\\D;A;B", {"B", "  C", "    D", "A"}},
        {"folded alike beyond ASCII", "Straße\\x;STRASSE\\y", {"Straße", "  x", "  y"}},
        // A title cannot break its row or turn the rows' text around: the override ends within it.
        {"a title with a turn and a line feed",
         "Akten\\F\u202Eälle\nneu",
         {"Akten", "  \u2068F\u202Eälle\\nneu\u202C\u2069"}},
    };
    UseLanguage(0);
    ScriptedPrompt prompt;
    for (const Case& c : cases) {
        // A new dialog per case, so no nodes carry over from the previous list.
        ViewDialog dialog(nullptr, prompt, nullptr);
        dialog.FillTree(QString::fromUtf8(c.names));
        EXPECT_EQ(Outline(Child<QTreeWidget>(dialog, "trvViews")), c.outline) << c.name;
    }
}
