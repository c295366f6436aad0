// The shared dialog shape: common button captions, the close box as Cancel, centring over the
// caller's window, and a caption that cannot be set.
#include "DialogRig.h"
#include "Doubles.h"

#include "dialogs/DialogBase.h"
#include "windows/FormBase.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <gtest/gtest.h>

namespace {
// The smallest dialog on the shared base: a label, the four common buttons and a record of how it
// ended. `result` stays "none" until OK or Cancel has run; `cancels` is a count, so that a Cancel
// running twice shows.
class Probe : public DialogBase {
  public:
    Probe(QWidget* parent, Prompt& prompt) : DialogBase(parent, prompt) {
        auto* row = new QHBoxLayout(this);
        auto* label = new QLabel(this);
        label->setObjectName(QStringLiteral("lblView"));
        row->addWidget(label);
        for (const char* name : {"cmdOK", "cmdCancel", "cmdTakeOver", "cmdClose"})
            row->addWidget(NewButton(name));
        // The buttons are found by the names given above, so they have to exist before they are
        // connected.
        connect(findChild<QPushButton*>("cmdOK"), &QPushButton::clicked, this, [this] {
            result = "ok";
            Finish();
        });
        // Connected to reject and not to Cancel(): Escape takes the same slot in QDialog, and the
        // base calls Cancel() from there.
        connect(findChild<QPushButton*>("cmdCancel"), &QPushButton::clicked, this, &Probe::reject);
    }
    // The first id is the test's choice: 1401 leads to a caption, 90 to none.
    void Load(int firstId) { LoadTexts(1400, firstId, QStringLiteral("lblView")); }
    QString result = "none";
    int cancels = 0;

  protected:
    void Cancel() override {
        ++cancels;
        result = "cancel";
    }
};

QString Text(QWidget& dialog, const char* name) {
    return dialog.findChild<QPushButton*>(QLatin1String(name))->text();
}
} // namespace

TEST(DialogBase, CommonButtonsAndCaptionInBothLanguages) {
    const char* expected[2][5] = {{"OK", "Abbruch", "Übernehmen", "Schließen", "View öffnen"},
                                  {"OK", "Cancel", "Accept", "Close", "Open View"}};
    for (int i = 0; i < 2; ++i) {
        UseLanguage(kLanguages[i]);
        ScriptedPrompt prompt;
        Probe dialog(nullptr, prompt);
        dialog.Load(1401);
        EXPECT_EQ(Text(dialog, "cmdOK"), QString::fromUtf8(expected[i][0]));
        EXPECT_EQ(Text(dialog, "cmdCancel"), QString::fromUtf8(expected[i][1]));
        EXPECT_EQ(Text(dialog, "cmdTakeOver"), QString::fromUtf8(expected[i][2]));
        EXPECT_EQ(Text(dialog, "cmdClose"), QString::fromUtf8(expected[i][3]));
        EXPECT_EQ(dialog.windowTitle(), QString::fromUtf8(expected[i][4]));
        EXPECT_TRUE(prompt.Texts.isEmpty());
    }
    // The language is global, so German is set again for the tests that follow.
    UseLanguage(0);
}

TEST(DialogBase, OkFinishesAndEveryOtherWayOutRunsCancelOnce) {
    struct Way {
        const char* name;
        std::function<void(Probe&)> act;
        const char* result;
        int cancels;
    };
    const Way ways[] = {
        {"OK", [](Probe& d) { QTest::mouseClick(d.findChild<QPushButton*>("cmdOK"), Qt::LeftButton); }, "ok",
         0},
        {"Cancel",
         [](Probe& d) { QTest::mouseClick(d.findChild<QPushButton*>("cmdCancel"), Qt::LeftButton); },
         "cancel", 1},
        {"close box", [](Probe& d) { d.close(); }, "cancel", 1},
        {"Escape", [](Probe& d) { QTest::keyClick(&d, Qt::Key_Escape); }, "cancel", 1},
    };
    UseLanguage(0);
    for (const Way& way : ways) {
        ScriptedPrompt prompt;
        Probe dialog(nullptr, prompt);
        dialog.Load(1401);
        // Shown first, or being invisible afterwards would prove nothing.
        dialog.show();
        way.act(dialog);
        EXPECT_FALSE(dialog.isVisible()) << way.name;
        EXPECT_EQ(dialog.result, way.result) << way.name;
        EXPECT_EQ(dialog.cancels, way.cancels) << way.name;
    }
}

TEST(DialogBase, ShownCentredOverTheCallersWindow) {
    UseLanguage(0);
    QWidget owner;
    // The centre of this rectangle is x = (100 + 999) / 2 = 549 and y = (80 + 779) / 2 = 429. The
    // check below allows 2 pixels, as halving an odd size rounds.
    owner.setGeometry(100, 80, 900, 700);
    owner.show();
    ScriptedPrompt prompt;
    Probe dialog(&owner, prompt);
    dialog.Load(1401);
    dialog.show();
    const QPoint centre = dialog.frameGeometry().center();
    EXPECT_NEAR(centre.x(), owner.frameGeometry().center().x(), 2);
    EXPECT_NEAR(centre.y(), owner.frameGeometry().center().y(), 2);
}

TEST(DialogBase, ACaptionThatCannotBeSetAsksAndAbortStopsTheLoad) {
    UseLanguage(0);
    ScriptedPrompt prompt;
    // One scripted answer for the one question expected. Abort makes Load leave by an exception,
    // so whatever a caller has after the load does not run.
    prompt.Answers = {AnswerAbort};
    Probe dialog(nullptr, prompt);
    // No text stands at 90.
    EXPECT_THROW(dialog.Load(90), FormLoadAborted);
    ASSERT_EQ(prompt.Texts.size(), 1);
    EXPECT_EQ(prompt.Flags[0], BoxAbortRetryIgnore + BoxExclamation);
}
