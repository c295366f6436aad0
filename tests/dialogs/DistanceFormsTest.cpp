// The distance dialogs: slider positions and results for the layouts' distances, Cancel and the
// close box, bounds the slider cannot stand for, and the program's calls.
#include "ToolFakes.h"

#include "Doubles.h"
#include "ModalDriver.h"

#include "dialogs/DistanceCircleForm.h"
#include "dialogs/DistanceClusterForm.h"
#include "dialogs/DistanceScale.h"
#include "dialogs/ProgramDialogs.h"

#include <QApplication>
#include <QLabel>
#include <QPushButton>
#include <QSlider>
#include <QTest>
#include <gtest/gtest.h>

namespace {
// The three distances given to the form and what must come of them: the slider's position, the
// distance after OK and the one after Cancel or the close box. OK gives the distance of the
// position, so it can differ from `current`.
struct CircleCase {
    const char* name;
    int16_t min, current, max;
    int position; ///< -1: the slider is not placed
    int16_t ok, cancel;
};

class CircleDistance : public ::testing::TestWithParam<CircleCase> {};

TEST_P(CircleDistance, SliderOkAndCancel) {
    const CircleCase& c = GetParam();
    // Every case runs three times, each on a new form, because a form is finished by its first way
    // out.
    for (const char* finish : {"cmdOK", "cmdCancel", "close"}) {
        Language texts;
        ScriptedPrompt prompt;
        DistanceCircleForm form(nullptr, prompt);
        form.Load();
        // The caller's order: smallest, current, largest.
        form.SetMinDist(c.min);
        form.SetDefaultDist(c.current);
        form.SetMaxDist(c.max);
        auto* slider = form.findChild<QSlider*>("sliDistance");
        // Without a placed slider there is no position or label to compare, only the results
        // below.
        if (c.position >= 0) {
            EXPECT_EQ(slider->value(), c.position);
            EXPECT_EQ(form.findChild<QLabel*>("lblValue")->text(), QString::number(c.ok))
                << "shown before OK";
        }
        form.show();
        if (QLatin1String(finish) == QLatin1String("close"))
            form.close();
        else
            QTest::mouseClick(form.findChild<QPushButton*>(finish), Qt::LeftButton);
        EXPECT_FALSE(form.isVisible());
        EXPECT_EQ(form.Distance(), QLatin1String(finish) == QLatin1String("cmdOK") ? c.ok : c.cancel)
            << finish;
    }
}

// The step is the span over 99 positions, rounded: 3800 / 99 gives 38. For 800 the position is
// (800 - 200) / 38 = 15.8, so 16, and OK returns 200 + 16 * 38 = 808. A distance outside the
// bounds is replaced by position 50, 200 + 50 * 38 = 2100, which Cancel returns too. From 0 to 150
// the step is 2 and the slider ends at 75 instead of 99.
INSTANTIATE_TEST_SUITE_P(
    Layouts, CircleDistance,
    ::testing::Values(CircleCase{"InteractionGraph", 200, 800, 4000, 16, 808, 800},
                      CircleCase{"CentreGraph", 200, 1600, 4000, 37, 1606, 1600},
                      CircleCase{"AtTheBounds", 200, 4000, 4000, 99, 3962, 4000},
                      CircleCase{"BelowTheRangeGoesToTheMiddle", 200, 100, 4000, 50, 2100, 2100},
                      CircleCase{"AboveTheRangeGoesToTheMiddle", 200, 9000, 4000, 50, 2100, 2100},
                      // A step of 2 would run position 99 past the largest distance.
                      CircleCase{"NarrowRangeStaysWithinIt", 0, 150, 150, 75, 150, 150},
                      // No slider for bounds the wrong way round: the distance stays.
                      CircleCase{"BoundsTheWrongWayRound", 4000, 800, 200, -1, 800, 800}),
    [](const ::testing::TestParamInfo<CircleCase>& param) { return std::string(param.param.name); });

// The spans lie around the points where span / 99 rounds differently: 49 would round to a step of
// 0, which must be held at 1, and 148 and 149 stand on either side of 1.5. Distances beyond either
// end must land on the first or last position.
TEST(DistanceScale, NoPositionLiesOutsideTheRange) {
    for (int span : {1, 49, 50, 98, 99, 100, 148, 149, 150, 3600, 3800, 32767}) {
        const DistanceScale scale = DistanceScale::Over(200, span, 99);
        EXPECT_GE(scale.step, 1) << span;
        EXPECT_LE(scale.DistanceAt(scale.highest), 200 + span) << span;
        EXPECT_EQ(scale.PositionOf(200 - 5), 0) << span;
        EXPECT_EQ(scale.PositionOf(200 + span + 5), scale.highest) << span;
    }
}

TEST(DistanceClusterForm, SlidersStandAtTheNearestPositionAndOkReturnsItsDistance) {
    for (const int16_t language : {int16_t(0), int16_t(10000)}) {
        Language texts(language);
        ScriptedPrompt prompt;
        DistanceClusterForm form(nullptr, prompt);
        form.Load();
        using D = DistanceClusterForm;
        // The upper two run from 400 in steps of 36: 2000 lies at 44.4, so position 44 and 400 +
        // 44 * 36 = 1984; 1500 lies at 30.6, so 31 and 1516. The smallest distances run from 100
        // in steps of 47: 200 lies at 2.1, so 2 and 194.
        form.SetDefault(D::Left, 1500);
        form.SetDefault(D::Top, 2000);
        form.SetDefault(D::MinLeft, 200);
        form.SetDefault(D::MinTop, 200);
        EXPECT_EQ(form.findChild<QSlider*>("sliDistTop")->value(), 44);
        EXPECT_EQ(form.findChild<QSlider*>("sliDistLeft")->value(), 31);
        EXPECT_EQ(form.findChild<QSlider*>("sliDistMinTop")->value(), 2);
        EXPECT_EQ(form.findChild<QSlider*>("sliDistMinLeft")->value(), 2);
        // Each slider shows the distance OK would take: the person sees 1984 before choosing it.
        EXPECT_EQ(form.findChild<QLabel*>("lblValueTop")->text().toStdString(), "1984");
        EXPECT_EQ(form.findChild<QLabel*>("lblValueMinLeft")->text().toStdString(), "194");
        // Moved to the end to see the label follow, 400 + 99 * 36 = 3964, then back to 31, which
        // the result after OK relies on.
        form.findChild<QSlider*>("sliDistLeft")->setValue(99);
        EXPECT_EQ(form.findChild<QLabel*>("lblValueLeft")->text().toStdString(), "3964");
        form.findChild<QSlider*>("sliDistLeft")->setValue(31);
        EXPECT_EQ(form.findChild<QLabel*>("lblDistMinLeft")->text().toStdString(),
                  language == 0 ? "Minimaler Abstand horizontal" : "Minimum Horizontal Distance");
        EXPECT_EQ(form.windowTitle().toStdString(),
                  language == 0 ? "Abstand zwischen Knoten" : "Distance between Nodes");
        EXPECT_TRUE(prompt.Texts.isEmpty());
        form.show();
        SaveLanguagePicture(form, QStringLiteral("distancecluster"));
        QTest::mouseClick(form.findChild<QPushButton*>("cmdOK"), Qt::LeftButton);
        EXPECT_FALSE(form.CloseCancel());
        EXPECT_EQ(form.Result(D::Top), 1984);
        EXPECT_EQ(form.Result(D::Left), 1516);
        EXPECT_EQ(form.Result(D::MinTop), 194);
        EXPECT_EQ(form.Result(D::MinLeft), 194);
    }
}

TEST(DistanceClusterForm, CancelAndTheCloseBoxReturnTheDistancesAsTheyWere) {
    for (const bool closeBox : {false, true}) {
        Language texts;
        ScriptedPrompt prompt;
        DistanceClusterForm form(nullptr, prompt);
        form.Load();
        using D = DistanceClusterForm;
        form.SetDefault(D::Top, 9000); // beyond the slider: its end, but Cancel keeps the value
        // Below the slider's first distance of 400, and still returned unchanged by Cancel.
        form.SetDefault(D::Left, 50);
        form.SetDefault(D::MinTop, 200);
        form.SetDefault(D::MinLeft, 300);
        // Position 10 stands for 100 + 10 * 47 = 570. The 200 expected below proves that a moved
        // slider does not count without OK.
        form.findChild<QSlider*>("sliDistMinTop")->setValue(10);
        form.show();
        if (closeBox)
            form.close();
        else
            QTest::mouseClick(form.findChild<QPushButton*>("cmdCancel"), Qt::LeftButton);
        EXPECT_TRUE(form.CloseCancel());
        EXPECT_EQ(form.Result(D::Top), 9000);
        EXPECT_EQ(form.Result(D::Left), 50);
        EXPECT_EQ(form.Result(D::MinTop), 200);
        EXPECT_EQ(form.Result(D::MinLeft), 300);
    }
}

TEST(DistanceCircleForm, TextsInBothLanguages) {
    for (const int16_t language : {int16_t(0), int16_t(10000)}) {
        Language texts(language);
        ScriptedPrompt prompt;
        DistanceCircleForm form(nullptr, prompt);
        form.Load();
        form.SetMinDist(200);
        form.SetDefaultDist(800);
        form.SetMaxDist(4000);
        EXPECT_EQ(form.windowTitle().toStdString(),
                  language == 0 ? "Abstand zwischen Knoten" : "Distance between Nodes");
        EXPECT_EQ(form.findChild<QLabel*>("lblDistance")->text().toStdString(),
                  language == 0 ? "Abstand" : "Distance");
        EXPECT_EQ(form.findChild<QLabel*>("lblMin")->text().toStdString(), "200");
        EXPECT_EQ(form.findChild<QLabel*>("lblMax")->text().toStdString(), "4000");
        EXPECT_EQ(form.findChild<QPushButton*>("cmdCancel")->text().toStdString(),
                  language == 0 ? "Abbruch" : "Cancel");
        EXPECT_TRUE(prompt.Texts.isEmpty());
        form.show();
        SaveLanguagePicture(form, QStringLiteral("distancecircle"));
    }
}

/// Runs `call` while the dialog it shows is finished with `button` after the slider moved to `position`.
template <typename Call> auto RunWith(Call call, const char* slider, int position, const char* button) {
    // The step is queued before the call, which comes back only once its modal dialog has ended.
    ModalDriver driver;
    driver.Steps << [=](QDialog& shown) {
        // A null `slider` leaves the dialog as it opened, and `position` is then unused.
        if (slider) shown.findChild<QSlider*>(slider)->setValue(position);
        QTest::mouseClick(shown.findChild<QPushButton*>(button), Qt::LeftButton);
    };
    return call();
}

TEST(ProgramDistances, TheDialogsAnswerAndCancelChangesNothing) {
    Language texts;
    ProgramDialogs dialogs;
    auto circle = [&] { return dialogs.CircleDistance(200, 800, 4000); };
    // The last position gives 200 + 99 * 38 = 3962. The next call shows that OK without a move
    // already turns 800 into 808, and the third that Cancel gives an empty result instead of the
    // old distance.
    EXPECT_EQ(RunWith(circle, "sliDistance", 99, "cmdOK"), 3962);
    EXPECT_EQ(RunWith(circle, nullptr, 0, "cmdOK"), 808);
    EXPECT_FALSE(RunWith(circle, "sliDistance", 0, "cmdCancel"));

    auto matrix = [&] { return dialogs.MatrixDistance(ClusterDistance{1500, 2000, 200, 200}); };
    // Only one slider is moved, to 100 + 19 * 47 = 993. The other three distances still come back
    // as those of their nearest positions, not as they were passed in.
    const auto chosen = RunWith(matrix, "sliDistMinLeft", 19, "cmdOK");
    ASSERT_TRUE(chosen);
    EXPECT_EQ(chosen->Left, 1516);
    EXPECT_EQ(chosen->Top, 1984);
    EXPECT_EQ(chosen->MinLeft, 993);
    EXPECT_EQ(chosen->MinTop, 194);
    EXPECT_FALSE(RunWith(matrix, nullptr, 0, "cmdCancel"));
}

TEST(ProgramDistances, DistancesBeyondSixteenBitsOrBoundsWithoutRoomAreRefused) {
    Language texts;
    ProgramDialogs dialogs;
    // Refused without a dialog: nothing is shown, nothing changes.
    EXPECT_FALSE(dialogs.CircleDistance(200, 800, 40000));
    // Each call breaks one rule: 40000 and 70000 exceed the 32767 that sixteen bits hold, -1 and
    // -5 are negative, and a smallest distance equal to the largest leaves the slider no room.
    EXPECT_FALSE(dialogs.CircleDistance(-1, 800, 4000));
    EXPECT_FALSE(dialogs.CircleDistance(200, 70000, 4000));
    EXPECT_FALSE(dialogs.CircleDistance(4000, 800, 4000));
    EXPECT_FALSE(dialogs.MatrixDistance(ClusterDistance{1500, 40000, 200, 200}));
    EXPECT_FALSE(dialogs.MatrixDistance(ClusterDistance{1500, 2000, -5, 200}));
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
}
} // namespace
