// The agent-name filter dialog: presets, the mask OK returns, and the cancelled value.
#include "DialogRig.h"
#include "Doubles.h"

#include "dialogs/FilterDialog.h"

#include "model/Codes.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QPushButton>
#include <QTest>
#include <gtest/gtest.h>

namespace {
struct FilterRig {
    // The dialog already exists when the language is set; Load runs after that and brings the
    // captions in the wanted language.
    explicit FilterRig(int language = 0) {
        UseLanguage(language);
        dialog.Load();
        dialog.show();
    }
    // Sorted by the "index" property, so that a position in the list can be used as the number of
    // the mask's bit, whatever order the child widgets were made in.
    QList<QCheckBox*> Boxes() {
        QList<QCheckBox*> boxes = dialog.findChildren<QCheckBox*>("chkFilter");
        std::sort(boxes.begin(), boxes.end(), [](QCheckBox* a, QCheckBox* b) {
            return a->property("index").toInt() < b->property("index").toInt();
        });
        return boxes;
    }
    // One mark for each box in the order of the bits, lowest first: mask 5 is 1 + 4 and reads
    // "x.x.....".
    QString Checked() {
        QString marks;
        for (QCheckBox* box : Boxes())
            marks += box->isChecked() ? QLatin1Char('x') : QLatin1Char('.');
        return marks;
    }
    // Declared before the dialog, which is constructed with it.
    ScriptedPrompt prompt;
    FilterDialog dialog{nullptr, prompt};
};
} // namespace

TEST(FilterDialog, CaptionsInBothLanguagesAndEveryBoxCheckedWithoutPreset) {
    const QStringList german{"Name",
                             "Organisationseinheit 4",
                             "Organisationseinheit 3",
                             "Organisationseinheit 2",
                             "Organisationseinheit 1",
                             "Organisation",
                             "Land",
                             "System"};
    const QStringList english{"Name",
                              "Organisational Unit 4",
                              "Organisational Unit 3",
                              "Organisational Unit 2",
                              "Organisational Unit 1",
                              "Organisation",
                              "Country",
                              "System"};
    for (int language : kLanguages) {
        FilterRig rig(language);
        EXPECT_EQ(rig.dialog.windowTitle(), language == 0 ? "Bearbeiter filtern" : "Filter Agents");
        EXPECT_EQ(Child<QGroupBox>(rig.dialog, "fraFilter").title(), "Filter");
        QStringList captions;
        for (QCheckBox* box : rig.Boxes())
            captions << box->text();
        EXPECT_EQ(captions, language == 0 ? german : english);
        // Without a call to SetFilter every box is checked after Load, so a plain OK filters
        // nothing out.
        EXPECT_EQ(rig.Checked(), "xxxxxxxx");
        EXPECT_EQ(rig.dialog.Filter(), NamePartAll) << "the mask of the load";
        SavePicture(rig.dialog, QStringLiteral("filter-") + LanguageTag(language));
        Click(rig.dialog, "cmdOK");
        EXPECT_EQ(rig.dialog.Filter(), NamePartAll);
    }
}

// The boxes stand for the bits 0 to 7, so only values from 0 to 255 come back. Higher bits have no
// box and are dropped: 256 + 3 checks the first two boxes and returns 3. A negative preset checks
// nothing: -1 gives 0, although its low eight bits are all set.
TEST(FilterDialog, PresetsAndTheMaskOkReturns) {
    struct Case {
        int16_t preset;
        const char* boxes;
        int16_t ok;
    };
    const Case cases[] = {
        {-1, "........", 0},     {0, "........", 0},       {5, "x.x.....", 5},
        {255, "xxxxxxxx", 255},  {511, "xxxxxxxx", 255},   {256 + 3, "xx......", 3},
        {-32768, "........", 0}, {32767, "xxxxxxxx", 255}, {128, ".......x", 128},
    };
    for (const Case& c : cases) {
        FilterRig rig;
        rig.dialog.SetFilter(c.preset);
        EXPECT_EQ(rig.Checked(), c.boxes) << c.preset;
        // SetFilter replaces the mask left by Load with 0; the boxes show the preset, but the
        // result waits for the person's answer.
        EXPECT_EQ(rig.dialog.Filter(), 0) << "until OK or Cancel";
        Click(rig.dialog, "cmdOK");
        EXPECT_FALSE(rig.dialog.isVisible());
        EXPECT_EQ(rig.dialog.Filter(), c.ok) << c.preset;
    }
}

TEST(FilterDialog, BoxesTheUserTicksMakeTheMaskAndCancelAlwaysGivesTheCancelledValue) {
    {
        FilterRig rig;
        // Starts with every box empty, so the mask holds only what is clicked below.
        rig.dialog.SetFilter(0);
        for (int k : {1, 6}) // on the box itself: a short caption leaves the widget's middle empty
            QTest::mouseClick(rig.Boxes()[k], Qt::LeftButton, {}, QPoint(8, rig.Boxes()[k]->height() / 2));
        Click(rig.dialog, "cmdOK");
        // Box 1 stands for 2 and box 6 for 64, which makes 66.
        EXPECT_EQ(rig.dialog.Filter(), 2 + 64);
    }
    for (bool closeBox : {false, true}) {
        FilterRig rig;
        // A preset that differs from the cancelled value, so the check shows that neither the
        // preset nor the boxes come back.
        rig.dialog.SetFilter(5);
        // The cast to void matches the type of the other branch. Cancel and the close box must
        // lead to the same result.
        closeBox ? void(rig.dialog.close()) : Click(rig.dialog, "cmdCancel");
        EXPECT_FALSE(rig.dialog.isVisible());
        EXPECT_EQ(rig.dialog.Filter(), FilterCancelled);
    }
}
