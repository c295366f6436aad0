// The field and key dialog started from names already known, as a settings file gives them.
#include "DialogRig.h"
#include "Doubles.h"

#include "dialogs/FieldKeyDialog.h"

#include "model/NotesAccess.h"

#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTabBar>
#include <gtest/gtest.h>

namespace {
// The dialog lists the first document of the open view, so the view is opened before each test.
// The dialog is a local of the test body and is gone before TearDown closes the view.
class FieldKeyPresetTest : public OnCasesDatabase {
  protected:
    void SetUp() override { ASSERT_NE(TheNotesAccess->nViewOpen(QStringLiteral("nach Typ")), 0); }
    void TearDown() override { TheNotesAccess->nViewClose(); }
};

// The boxes share one object name; "index" tells them apart and counts from 1.
QLineEdit& Box(FieldKeyDialog& dialog, int tab) {
    for (QLineEdit* box : dialog.findChildren<QLineEdit*>("txtField"))
        if (box->property("index").toInt() == tab) return *box;
    throw std::logic_error("no box");
}

// Gives each of the eight boxes a different name, so two mixed-up boxes would be noticed. The text
// key is left empty.
FieldChoice Known() {
    FieldChoice f;
    f.AgentField = "Bearbeiter";
    f.TaskField = "Aufgabe";
    f.TypeField = "Typ";
    f.JobField = "Auftrag";
    f.CreatedField = "Erstellt";
    f.ModifiedField = "Geaendert";
    f.NumberField = "Nummer";
    f.PredecessorsField = "Vorgaenger";
    return f;
}
} // namespace

TEST_F(FieldKeyPresetTest, TheBoxesStartFromTheKnownNamesAndOkReturnsThemUnchanged) {
    ScriptedPrompt prompt;
    FieldKeyDialog dialog(nullptr, prompt, TheNotesAccess.get());
    dialog.Load();
    // Called after Load and before the dialog is shown, so the known names are there from the
    // start.
    dialog.SetFields(Known());
    dialog.show();
    const char* const expected[] = {"Bearbeiter", "Aufgabe",   "Typ",    "Auftrag",
                                    "Erstellt",   "Geaendert", "Nummer", "Vorgaenger"};
    // The boxes count from 1 and the array from 0: box 6 is compared with expected[5],
    // "Geaendert".
    for (int tab = 1; tab <= 8; ++tab)
        EXPECT_EQ(Box(dialog, tab).text(), expected[tab - 1]) << tab;
    EXPECT_FALSE(Child<QListWidget>(dialog, "lboFieldsInNote").count() == 0)
        << "the first document is listed";
    // OK without any edit must return the names as given, also those that the listed document
    // doesn't have, such as "Aufgabe".
    Click(dialog, "cmdOK");
    const FieldChoice& c = dialog.Choice();
    EXPECT_EQ(c.AgentField, "Bearbeiter");
    EXPECT_EQ(c.PredecessorsField, "Vorgaenger");
    EXPECT_EQ(c.ModifiedField, "Geaendert");
    EXPECT_EQ(c.TextKey, "");
}

// A key in the settings is read at once: the browser shows the first document of that key; Cancel
// still returns nothing, whatever the boxes started from.
TEST_F(FieldKeyPresetTest, AKnownKeyIsReadAndCancelStillReturnsNothing) {
    ScriptedPrompt prompt;
    FieldChoice start = Known();
    // Given together with the field names, so SetFields has to read the key itself; no focus
    // change follows in this test.
    start.TextKey = "Reklamation";
    FieldKeyDialog dialog(nullptr, prompt, TheNotesAccess.get());
    dialog.Load();
    dialog.SetFields(start);
    dialog.show();
    EXPECT_EQ(Child<QLineEdit>(dialog, "txtTextKey").text(), "Reklamation");
    QStringList names;
    auto& list = Child<QListWidget>(dialog, "lboFieldsInNote");
    for (int i = 0; i < list.count(); ++i)
        names << list.item(i)->text();
    // The extra parentheses keep the macro from taking the commas inside the braces as separators
    // of its arguments.
    EXPECT_EQ(names, (QStringList{"Auftrag", "Typ", "Notiz"}));
    EXPECT_FALSE(Child<QPushButton>(dialog, "cmdNextNote").isEnabled()) << "one document of that key";
    Click(dialog, "cmdCancel");
    // The boxes were filled by SetFields, yet the choice is set by OK alone and stays empty.
    EXPECT_EQ(dialog.Choice().AgentField, "");
    EXPECT_EQ(dialog.Choice().TextKey, "");
}
