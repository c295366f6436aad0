// The view title picker: what it offers, what it returns, and that nothing chosen keeps it open.
#include "DialogRig.h"
#include "Doubles.h"

#include "dialogs/ViewTitleDialog.h"

#include <QItemSelectionModel>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QTest>
#include <gtest/gtest.h>

namespace {
// Sets the language before Load so the captions follow it, and hands over the rows before the
// dialog is shown. The prompt must stay declared before the dialog, whose initializer refers to
// it.
struct TitleRig {
    explicit TitleRig(int language, const QStringList& offer) {
        UseLanguage(language);
        dialog.Load();
        dialog.SetAvailableViews(offer);
        dialog.show();
    }
    QListWidget& List() { return *dialog.findChild<QListWidget*>("lboView"); }
    void Click(const char* button) {
        QTest::mouseClick(dialog.findChild<QPushButton*>(QLatin1String(button)), Qt::LeftButton);
    }
    ScriptedPrompt prompt;
    ViewTitleDialog dialog{nullptr, prompt};
};

// The titles stand in reverse alphabetical order, so a list that sorted its rows would fail the
// order check.
const QStringList kOffer{"Kommunikationsbeziehungen Bearbeiter", "Aufgabenfolge", "Arbeitsschritte"};
} // namespace

TEST(ViewTitleDialog, CaptionsInBothLanguagesAndRowsInTheOrderGiven) {
    struct Texts {
        const char *caption, *label, *open, *cancel;
    };
    // Indexed in step with kLanguages: German first, then English.
    const Texts expected[] = {{"Ansicht wählen", "Ansicht:", "Öffnen", "Abbruch"},
                              {"Choose View", "View:", "Open", "Cancel"}};
    for (int i = 0; i < 2; ++i) {
        TitleRig rig(kLanguages[i], kOffer);
        EXPECT_EQ(rig.dialog.windowTitle(), QString::fromUtf8(expected[i].caption));
        EXPECT_EQ(rig.dialog.findChild<QLabel*>("lblView")->text(), QString::fromUtf8(expected[i].label));
        EXPECT_EQ(rig.dialog.findChild<QPushButton*>("cmdOpen")->text(), QString::fromUtf8(expected[i].open));
        EXPECT_EQ(rig.dialog.findChild<QPushButton*>("cmdCancel")->text(),
                  QString::fromUtf8(expected[i].cancel));
        // Asserted, since item() gives null for a row that does not exist and the loop below
        // dereferences it.
        ASSERT_EQ(rig.List().count(), 3);
        for (int row = 0; row < 3; ++row)
            EXPECT_EQ(rig.List().item(row)->text(), kOffer[row]);
        EXPECT_TRUE(rig.prompt.Texts.isEmpty());
        rig.List().setCurrentRow(1);
        SavePicture(rig.dialog, QStringLiteral("viewtitle-") + LanguageTag(kLanguages[i]));
    }
}

TEST(ViewTitleDialog, OpenAndDoubleClickReturnTheRowNothingSelectedStaysOpen) {
    {
        // One rig serves both halves: the refused Open must leave the dialog usable, so that
        // choosing row 2 and pressing Open again succeeds.
        TitleRig rig(0, kOffer);
        rig.Click("cmdOpen");
        EXPECT_TRUE(rig.dialog.isVisible()) << "Open with no row selected";
        rig.List().setCurrentRow(2);
        rig.Click("cmdOpen");
        EXPECT_FALSE(rig.dialog.isVisible());
        EXPECT_EQ(rig.dialog.SelectedView(), kOffer[2]);
        EXPECT_EQ(rig.dialog.result(), QDialog::Accepted);
    }
    {
        TitleRig rig(0, kOffer);
        QListWidgetItem* row = rig.List().item(1);
        // The rectangle is in viewport coordinates, which is why both mouse events are sent to the
        // viewport.
        const QPoint at = rig.List().visualItemRect(row).center();
        QTest::mouseClick(rig.List().viewport(), Qt::LeftButton, {}, at);
        QTest::mouseDClick(rig.List().viewport(), Qt::LeftButton, {}, at);
        EXPECT_FALSE(rig.dialog.isVisible());
        EXPECT_EQ(rig.dialog.SelectedView(), kOffer[1]);
    }
}

// Guards against a frame on one row and a selection on another: whichever row looks chosen must be
// the one that is returned.
TEST(ViewTitleDialog, TheRowThatLooksChosenIsTheOneOpenTakes) {
    TitleRig rig(0, kOffer);
    // The keyboard's frame (the current row without a selection command) chooses the row too.
    QItemSelectionModel& selection = *rig.List().selectionModel();
    // NoUpdate moves only the current index and by itself selects nothing, so the selection
    // checked next has to come from the dialog.
    selection.setCurrentIndex(rig.List().model()->index(1, 0), QItemSelectionModel::NoUpdate);
    EXPECT_TRUE(rig.List().item(1)->isSelected());
    // From row 1 the key moves to row 2. The selection has to move along with it, leaving row 1
    // unselected.
    QTest::keyClick(&rig.List(), Qt::Key_Down);
    EXPECT_TRUE(rig.List().item(2)->isSelected());
    EXPECT_FALSE(rig.List().item(1)->isSelected());
    rig.Click("cmdOpen");
    EXPECT_EQ(rig.dialog.SelectedView(), kOffer[2]);
}

TEST(ViewTitleDialog, CancelTheCloseBoxAndEscapeReturnNothing) {
    const std::function<void(TitleRig&)> ways[] = {
        [](TitleRig& r) { r.Click("cmdCancel"); },
        [](TitleRig& r) { r.dialog.close(); },
        [](TitleRig& r) { QTest::keyClick(&r.dialog, Qt::Key_Escape); },
    };
    for (const auto& way : ways) {
        TitleRig rig(0, kOffer);
        // With a row chosen, the empty result below shows that leaving the dialog discards the
        // choice.
        rig.List().setCurrentRow(0);
        way(rig);
        EXPECT_FALSE(rig.dialog.isVisible());
        EXPECT_EQ(rig.dialog.SelectedView(), "");
    }
}

// With no rows there is nothing to select, so Open keeps the dialog up just as it does without a
// selection, and Cancel still leaves it with an empty result.
TEST(ViewTitleDialog, AnEmptyOfferLeavesOnlyCancel) {
    TitleRig rig(0, {});
    EXPECT_EQ(rig.List().count(), 0);
    rig.Click("cmdOpen");
    EXPECT_TRUE(rig.dialog.isVisible());
    rig.Click("cmdCancel");
    EXPECT_EQ(rig.dialog.SelectedView(), "");
}
