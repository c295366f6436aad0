// The field and key dialog, browsing the documents of fixture views (one with category rows) with
// fields of every type, and against a library double for listings the runtime never gives.
#include "DialogRig.h"
#include "Doubles.h"
#include "FakeNotesLibrary.h"

#include "dialogs/FieldKeyDialog.h"

#include "model/NotesAccess.h"
#include "model/StringHelpers.h"

#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QStackedWidget>
#include <QTabBar>
#include <QTest>
#include <gtest/gtest.h>

namespace {
struct FieldRig {
    // The default library is looked up at each call, not once, so it is the one in use when the
    // rig is made. The dialog is constructed before the language is set; Load comes after it and
    // so works in the wanted language.
    explicit FieldRig(int language = 0, NotesAccess* notes = TheNotesAccess.get())
        : dialog(nullptr, prompt, notes) {
        UseLanguage(language);
        dialog.Load();
        dialog.show();
    }
    QListWidget& Fields() { return Child<QListWidget>(dialog, "lboFieldsInNote"); }
    // The content box of the chosen field; it can keep an older value when the chosen field is
    // missing in the next document.
    QString Value() { return Child<QLineEdit>(dialog, "txtFieldContent").text(); }
    QTabBar& Tabs() { return Child<QTabBar>(dialog, "myTab"); }
    QLineEdit& Key() { return Child<QLineEdit>(dialog, "txtTextKey"); }
    // All the field boxes share one object name and differ by their "index" property. It counts
    // from 1 while the tab bar counts from 0, so Box(1) belongs to tab 0 and Box(8) to tab 7. A
    // missing box throws, because a reference has to be returned.
    QLineEdit& Box(int tab) {
        for (QLineEdit* box : dialog.findChildren<QLineEdit*>("txtField"))
            if (box->property("index").toInt() == tab) return *box;
        throw std::logic_error("no box");
    }
    bool Enabled(const char* name) { return Child<QPushButton>(dialog, name).isEnabled(); }
    QStringList Names() {
        QStringList names;
        for (int i = 0; i < Fields().count(); ++i)
            names << Fields().item(i)->text();
        return names;
    }
    // The row is clicked as a person would do it, so the dialog's own handling of a selection
    // runs. A field that isn't listed throws, and the test fails at once instead of checking a
    // value left from before.
    void Choose(const QString& field) {
        const QList<QListWidgetItem*> found = Fields().findItems(field, Qt::MatchExactly);
        if (found.isEmpty()) throw std::logic_error("no field " + field.toStdString());
        ClickRow(Fields(), Fields().row(found.first()));
    }
    // Declared before the dialog, which is constructed with it and must be gone before it is.
    ScriptedPrompt prompt;
    FieldKeyDialog dialog;
};

// Each test gets the view opened afresh. A result of 0 means the view didn't open, and the test
// body is then skipped. The rigs live inside the test body, so the dialog is gone before TearDown
// closes the view.
class FieldKeyDialogTest : public OnCasesDatabase {
  protected:
    void SetUp() override { ASSERT_NE(TheNotesAccess->nViewOpen(QStringLiteral("nach Typ")), 0); }
    void TearDown() override { TheNotesAccess->nViewClose(); }
};
} // namespace

// The field lists of the view's three documents, in the order of the view. The names aren't
// sorted, so comparing against them also checks that the dialog keeps the document's own order.
const QStringList kFirst{"Auftrag", "Typ", "Bearbeiter", "Betrag", "Erstellt", "Kosten", "Body"};
const QStringList kSecond{"Auftrag", "Typ", "Bearbeiter", "Erstellt", "Termine"};
const QStringList kThird{"Auftrag", "Typ", "Notiz"};

// The view begins with a category row, which has no fields. The dialog must step over it by
// itself, so kFirst is listed without any click.
TEST_F(FieldKeyDialogTest, CaptionsInBothLanguagesAndTheFirstDocumentBehindACategoryRow) {
    struct Texts {
        const char *caption, *key, *name, *previous, *next, *available, *content, *accept, *cancel;
        QStringList tabs;
    };
    // The entries stand in the order of kLanguages, German first, because the loop uses one index
    // for both arrays.
    const Texts expected[] = {
        {"Feldnamen auswählen",
         "Primärer Textschlüssel",
         "Feldname",
         "Vorherige Note",
         "Nächste Note",
         "Verfügbare Felder",
         "Feldinhalt",
         "Übernehmen",
         "Abbruch",
         {"Bearbeiter", "Aufgabe", "Typ", "Job", "Erzeugt", "Geändert", "Nummer", "Vorgänger"}},
        {"Select Fieldname",
         "Primary Textkey",
         "Fieldname",
         "Preceding Note",
         "Next Note",
         "Available Fields",
         "Field Content",
         "Accept",
         "Cancel",
         {"Agent", "Task", "Type", "Job", "Created", "Updated", "Number", "Predecessor"}}};
    for (int i = 0; i < 2; ++i) {
        FieldRig rig(kLanguages[i]);
        const Texts& t = expected[i];
        EXPECT_EQ(rig.dialog.windowTitle(), QString::fromUtf8(t.caption));
        EXPECT_EQ(Child<QGroupBox>(rig.dialog, "fraPrimaryKey").title(), QString::fromUtf8(t.key));
        EXPECT_EQ(Child<QGroupBox>(rig.dialog, "frmFieldName").title(), QString::fromUtf8(t.name));
        EXPECT_EQ(Child<QPushButton>(rig.dialog, "cmdPrevNote").text(), QString::fromUtf8(t.previous));
        EXPECT_EQ(Child<QPushButton>(rig.dialog, "cmdNextNote").text(), QString::fromUtf8(t.next));
        EXPECT_EQ(Child<QLabel>(rig.dialog, "lblAvailableFields").text(), QString::fromUtf8(t.available));
        EXPECT_EQ(Child<QLabel>(rig.dialog, "lblFieldContent").text(), QString::fromUtf8(t.content));
        EXPECT_EQ(Child<QPushButton>(rig.dialog, "cmdTakeOver").text(), QString::fromUtf8(t.accept));
        EXPECT_EQ(Child<QPushButton>(rig.dialog, "cmdCancel").text(), QString::fromUtf8(t.cancel));
        QStringList tabs;
        for (int tab = 0; tab < rig.Tabs().count(); ++tab)
            tabs << rig.Tabs().tabText(tab);
        EXPECT_EQ(tabs, t.tabs);
        EXPECT_EQ(rig.Names(), kFirst);
        // There is a row before the first document, but it is only a category, so the button stays
        // off.
        EXPECT_FALSE(rig.Enabled("cmdPrevNote"));
        EXPECT_TRUE(rig.Enabled("cmdNextNote"));
        // Nothing is chosen yet, so there is no content to show.
        EXPECT_EQ(rig.Value(), "");
        // Only fills the dialog for the picture; nothing is checked after it.
        rig.Choose("Bearbeiter");
        rig.Box(1).setText("Bearbeiter");
        SavePicture(rig.dialog, QStringLiteral("fields-") + LanguageTag(kLanguages[i]));
    }
}

// The dialog remembers the choice by field name, not by row. "Auftrag" is in the first two
// documents, so its value follows from A-1 to A-2; "Termine" is missing in the third, so the
// selection is lost there.
TEST_F(FieldKeyDialogTest, BrowsingOverTheCategoryRowKeepsTheChosenField) {
    FieldRig rig;
    rig.Choose("Auftrag");
    EXPECT_EQ(rig.Value(), "A-1");
    Click(rig.dialog, "cmdNextNote");
    EXPECT_EQ(rig.Names(), kSecond);
    EXPECT_EQ(rig.Value(), "A-2") << "the field of the same name stays chosen";
    EXPECT_TRUE(rig.Enabled("cmdPrevNote"));
    EXPECT_TRUE(rig.Enabled("cmdNextNote"));
    rig.Choose("Termine");
    Click(rig.dialog, "cmdNextNote"); // over the category row "Reklamation"
    EXPECT_EQ(rig.Names(), kThird);
    EXPECT_TRUE(rig.Fields().selectedItems().isEmpty());
    EXPECT_EQ(rig.Value(), "04.03.2021") << "a document without the field leaves the value shown";
    // The third document is the view's last, so only the way back is open.
    EXPECT_FALSE(rig.Enabled("cmdNextNote"));
    Click(rig.dialog, "cmdPrevNote");
    EXPECT_EQ(rig.Names(), kSecond);
    EXPECT_TRUE(rig.Enabled("cmdNextNote"));
    Click(rig.dialog, "cmdPrevNote");
    EXPECT_EQ(rig.Names(), kFirst);
    EXPECT_FALSE(rig.Enabled("cmdPrevNote")) << "only a category row lies before";
}

// Several values are joined with a semicolon, and a date is shown with its time only if it has
// one: "Erstellt" gives date and time in the first document but a bare date in the second. The
// amounts and the body give an empty value, not an error.
TEST_F(FieldKeyDialogTest, TheValueShownByTheFieldsType) {
    struct Case {
        const char* field;
        // True steps to the second document before the field is chosen.
        bool second;
        const char* value;
    };
    const Case cases[] = {
        {"Auftrag", false, "A-1"},
        {"Bearbeiter", false, "Anna;Bert"},
        {"Betrag", false, ""},
        {"Kosten", false, ""},
        {"Body", false, ""},
        {"Erstellt", false, "01.03.2021 09:00:00"},
        {"Erstellt", true, "02.03.2021"},
        {"Termine", true, "04.03.2021"},
    };
    for (const Case& c : cases) {
        // A new rig for each case starts at the first document again, so one click on Next is
        // enough to reach the second.
        FieldRig rig;
        if (c.second) Click(rig.dialog, "cmdNextNote");
        rig.Choose("Auftrag"); // something shown first, so an empty value is seen to be emptied
        rig.Choose(QString::fromLatin1(c.field));
        EXPECT_EQ(rig.Value(), QString::fromUtf8(c.value)) << c.field;
    }
}

TEST_F(FieldKeyDialogTest, TheKeyIsReadWhenItsBoxLosesTheFocus) {
    FieldRig rig;
    rig.dialog.activateWindow();
    rig.Key().setFocus();
    // The blanks around the key are typed on purpose: the search has to find the document in spite
    // of them.
    QTest::keyClicks(&rig.Key(), " Reklamation ");
    EXPECT_EQ(rig.Names(), kFirst) << "not read while typing";
    rig.Fields().setFocus();
    // Qt delivers focus events only in an active window, which a test run may not have. Sending
    // the event directly makes the box lose the focus in any case.
    QFocusEvent out(QEvent::FocusOut);
    QCoreApplication::sendEvent(&rig.Key(), &out);
    // Browsing is now limited to the documents of the key. Only one has it, so both buttons go
    // off.
    EXPECT_EQ(rig.Names(), kThird);
    EXPECT_FALSE(rig.Enabled("cmdPrevNote"));
    EXPECT_FALSE(rig.Enabled("cmdNextNote")) << "one document alone";
    rig.Choose("Notiz");
    EXPECT_EQ(rig.Value(), "nur hier");

    // A key that finds nothing leaves the list and the value as they were.
    rig.dialog.SetTextKey("Nichts");
    // A failed search must not empty the dialog: the document read before stays the current one.
    EXPECT_EQ(rig.Names(), kThird);
    EXPECT_EQ(rig.Value(), "nur hier");
    // The empty key reads the whole view again.
    rig.dialog.SetTextKey("");
    // Back at the first document of the whole view, with others to follow.
    EXPECT_EQ(rig.Names(), kFirst);
    EXPECT_TRUE(rig.Enabled("cmdNextNote"));
}

TEST_F(FieldKeyDialogTest, TabsKeepTheirBoxesAndTakeOverFillsTheCurrentOne) {
    FieldRig rig;
    rig.Tabs().setCurrentIndex(0);
    rig.Box(1).setText("eigener Name");
    // Makes sure no row is chosen, so the take-over has nothing to take and must leave the typed
    // name alone.
    rig.Fields().clearSelection();
    Click(rig.dialog, "cmdTakeOver");
    EXPECT_EQ(rig.Box(1).text(), "eigener Name") << "no field chosen: the typed name stays";
    rig.Choose("Bearbeiter");
    Click(rig.dialog, "cmdTakeOver");
    rig.Tabs().setCurrentIndex(1);
    // A double click chooses the field and takes it over in one go. Tab 1 is current, so the name
    // lands in Box(2), the task field.
    DoubleClickRow(rig.Fields(), int(rig.Names().indexOf("Typ")));
    rig.Tabs().setCurrentIndex(7);
    // Typed with blanks to show that OK hands over the text as it stands.
    rig.Box(8).setText(" Vorgaenger ");
    rig.Tabs().setCurrentIndex(0);
    // Only the box of the current tab is visible; the others keep their text while hidden.
    EXPECT_TRUE(rig.Box(1).isVisible());
    EXPECT_FALSE(rig.Box(2).isVisible());
    rig.Key().setText(" B ");
    Click(rig.dialog, "cmdOK");
    EXPECT_FALSE(rig.dialog.isVisible());
    // The choice is read after the dialog has closed; the dialog object still holds it.
    const FieldChoice& c = rig.dialog.Choice();
    EXPECT_EQ(c.AgentField, "Bearbeiter");
    EXPECT_EQ(c.TaskField, "Typ");
    EXPECT_EQ(c.PredecessorsField, " Vorgaenger ") << "untrimmed";
    // This box was never filled, and an empty name is allowed as long as an agent or a task field
    // is given.
    EXPECT_EQ(c.TypeField, "");
    EXPECT_EQ(c.TextKey, " B ");
}

// The boxes are filled first, so the empty result shows that cancelling discards them and not that
// there was nothing to return.
TEST_F(FieldKeyDialogTest, CancelAndTheCloseBoxReturnNothingAndTheNoteIsClosedAtTheEnd) {
    for (bool closeBox : {false, true}) {
        {
            // The inner block ends the rig's life before the last check, since the note is closed
            // when the dialog is destroyed, not when it is hidden.
            FieldRig rig;
            rig.Box(1).setText("Bearbeiter");
            rig.Key().setText("A");
            // close() returns a bool; the cast to void gives both branches of the conditional the
            // same type.
            closeBox ? void(rig.dialog.close()) : Click(rig.dialog, "cmdCancel");
            EXPECT_FALSE(rig.dialog.isVisible());
            const FieldChoice& c = rig.dialog.Choice();
            // Pointers to all nine members let one loop check the whole choice. A member added to
            // FieldChoice has to be added here too.
            for (const QString* v : {&c.AgentField, &c.TaskField, &c.TypeField, &c.JobField, &c.CreatedField,
                                     &c.ModifiedField, &c.NumberField, &c.PredecessorsField, &c.TextKey})
                EXPECT_EQ(*v, "");
            EXPECT_FALSE(TheNotesAccess->sGetNoteFields().isEmpty())
                << "the note is open while the dialog is";
        }
        EXPECT_EQ(TheNotesAccess->sGetNoteFields(), "") << "no note left open";
    }
}

namespace {
// Field listings the runtime never gives, on a view of one document.
class OddFields : public FakeNotesLibrary {
  public:
    // The listing the double gives back. The caller gets a pointer into this array, so it must not
    // change or be destroyed while that pointer is in use.
    QByteArray fields;
    const char* GetNoteFields() override { return fields.constData(); }
};
} // namespace

// A listing is a run of name and type, each ended by a semicolon. A type that is missing or no
// number becomes 0, as with "A;1;B;", where B gets 0. ";;;" makes two pairs with empty names and
// so two rows, while an empty listing makes none.
TEST(FieldKeyDialogListings, OddFieldListingsNeverCrash) {
    struct Case {
        const char* name;
        const char* fields;
        QStringList rows;
        QList<int> types;
    };
    const Case cases[] = {
        {"pairs", "A;1;B;5;", {"A", "B"}, {1, 5}},
        {"a last name without a type", "A;1;B;", {"A", "B"}, {1, 0}},
        {"a type that is no number", "A;x;B;2;", {"A", "B"}, {0, 2}},
        {"only separators", ";;;", {"", ""}, {0, 0}},
        {"nothing", "", {}, {}},
    };
    UseLanguage(0);
    for (const Case& c : cases) {
        auto library = std::make_unique<OddFields>();
        // The listing is set before the library is moved into NotesAccess, after which this
        // pointer is empty.
        library->fields = c.fields;
        library->Doc("v", 1, {"A", "eins", "B", "zwei"});
        NotesAccess notes(std::move(library));
        ASSERT_NE(notes.nDBOpen("db"), 0);
        ASSERT_NE(notes.nViewOpen("v"), 0);
        FieldRig rig(0, &notes);
        EXPECT_EQ(rig.Names(), c.rows) << c.name;
        for (int i = 0; i < rig.Fields().count(); ++i) {
            // Each row carries its field type as user data beside the text.
            EXPECT_EQ(rig.Fields().item(i)->data(Qt::UserRole).toInt(), c.types[i]) << c.name;
            // Choosing the row makes the dialog read the field's value, even for an empty name or
            // an unknown type. Getting through the loop without a crash is the check.
            ClickRow(rig.Fields(), i);
        }
        EXPECT_FALSE(rig.Enabled("cmdNextNote")) << c.name;
    }
}

// Neither a database nor a view is opened. The dialog has to load with an empty list, and both
// clicks must do without a document. OK finds no agent or task field, so the choice stays empty.
TEST(FieldKeyDialogListings, WithoutAnOpenViewThereIsNothingToBrowse) {
    UseLanguage(0);
    NotesAccess notes(std::make_unique<FakeNotesLibrary>());
    FieldRig rig(0, &notes);
    EXPECT_EQ(rig.Fields().count(), 0);
    EXPECT_FALSE(rig.Enabled("cmdPrevNote"));
    EXPECT_FALSE(rig.Enabled("cmdNextNote"));
    Click(rig.dialog, "cmdTakeOver");
    Click(rig.dialog, "cmdOK");
    EXPECT_EQ(rig.dialog.Choice().AgentField, "");
}

// OK needs an agent field, a task field or both: without either the person hears so and the dialog
// stays open with what was typed; one of the two is enough.
TEST_F(FieldKeyDialogTest, OkWithoutAnAgentOrATaskFieldSaysSoAndStaysOpen) {
    struct Case {
        const char* name;
        const char* agent;
        const char* task;
        bool closes;
    };
    const Case cases[] = {
        {"neither", "", "", false},
        {"blanks only", "  ", " ", false},
        {"an agent field", "Bearbeiter", "", true},
        {"a task field", "", "Typ", true},
        {"both", "Bearbeiter", "Typ", true},
    };
    for (int language : kLanguages)
        for (const Case& c : cases) {
            FieldRig rig(language);
            rig.Box(1).setText(QString::fromUtf8(c.agent));
            rig.Box(2).setText(QString::fromUtf8(c.task));
            // A type field is filled in every case: it can't stand in for an agent or a task
            // field, and it shows whether a refused OK keeps the typed text.
            rig.Box(3).setText("Typ");
            Click(rig.dialog, "cmdOK");
            // The "blanks only" case must stay open like the empty one, so the check ignores
            // blanks although the names themselves are returned untrimmed.
            EXPECT_EQ(!rig.dialog.isVisible(), c.closes) << c.name;
            if (c.closes) {
                EXPECT_TRUE(rig.prompt.Texts.isEmpty()) << c.name;
                EXPECT_EQ(rig.dialog.Choice().AgentField, QString::fromUtf8(c.agent)) << c.name;
                // The dialog has closed with a result, so the checks for a refused OK don't apply.
                continue;
            }
            // Exactly one box per refused OK; the ASSERT also guards first() below.
            ASSERT_EQ(rig.prompt.Texts.size(), 1) << c.name;
            EXPECT_EQ(rig.prompt.Texts.first(),
                      language == 0
                          ? QString::fromUtf8("Geben Sie ein Bearbeiterfeld, ein Aufgabenfeld oder beide "
                                              "an: Ohne eines davon entsteht kein Workflow.")
                          : QString("Name an agent field, a task field or both: without one of them "
                                    "there is no workflow."));
            EXPECT_EQ(rig.prompt.Flags.first(), BoxOKOnly + BoxExclamation);
            EXPECT_EQ(rig.Box(3).text(), "Typ") << "what was typed stays";
            EXPECT_EQ(rig.dialog.Choice().TypeField, "") << "no result before a good OK";
            // After a refused OK the dialog still has to be closable in the usual way.
            Click(rig.dialog, "cmdCancel");
            EXPECT_FALSE(rig.dialog.isVisible());
        }
}

// A field name from the database shows as text in the list; taking it over gives the name itself.
TEST(FieldKeyDialogListings, AFieldNameWithControlsShowsAsTextAndIsTakenOverAsItIs) {
    UseLanguage(0);
    // The name holds a control that turns the writing direction and a line break. Shown as they
    // are, they could make a row look like another field or break it in two.
    const QString odd = QString::fromUtf8("Bear\u202Ebeiter\nZwei");
    auto library = std::make_unique<OddFields>();
    library->fields = (odd + ";1;Typ;1;").toUtf8();
    library->Doc("v", 1, {"Typ", "eins"});
    NotesAccess notes(std::move(library));
    ASSERT_NE(notes.nDBOpen("db"), 0);
    ASSERT_NE(notes.nViewOpen("v"), 0);
    FieldRig rig(0, &notes);
    // Two rows: the line break inside the first name doesn't split the listing, only the
    // semicolons do.
    ASSERT_EQ(rig.Fields().count(), 2);
    const QString shown = rig.Fields().item(0)->text();
    EXPECT_FALSE(shown.contains(QLatin1Char('\n')));
    EXPECT_EQ(shown, DisplayText(odd));
    rig.Tabs().setCurrentIndex(0);
    ClickRow(rig.Fields(), 0);
    Click(rig.dialog, "cmdTakeOver");
    // The box gets the name from the listing, not the row's display text, because the program has
    // to look the field up under its real name.
    EXPECT_EQ(rig.Box(1).text(), odd);
}
