// The progress window of an import.
#include "Doubles.h"

#include "app/ProgressForm.h"

#include <QElapsedTimer>
#include <gtest/gtest.h>

namespace {
// An import reports every document: the window shows the latest count at a screen's pace (the
// first report at once) and the last count when it closes.
TEST(ProgressWindow, ShowsTheLatestCountAtAScreensPaceAndTheLastOneAtTheEnd) {
    ScriptedPrompt prompt;
    ProgressWindowAdapter progress(nullptr, prompt);
    progress.SetDocuments(0);
    progress.Show();
    QElapsedTimer clock;
    clock.start();
    progress.SetDocuments(1);
    progress.Repaint();
    EXPECT_EQ(progress.Form()->CountText(), "1");
    constexpr int16_t kDocuments = 20000;
    int shown = 1;
    QString last = progress.Form()->CountText();
    for (int16_t d = 2; d <= kDocuments; ++d) {
        progress.SetDocuments(d);
        progress.Repaint();
        if (progress.Form()->CountText() != last) {
            last = progress.Form()->CountText();
            EXPECT_EQ(last, QString::number(d)); // always the latest
            ++shown;
        }
    }
    // At most one count per 16 ms since the first, whatever the speed of this machine.
    EXPECT_LE(shown, clock.elapsed() / 16 + 2);
    progress.Unload();
    EXPECT_EQ(progress.Form()->CountText(), QString::number(kDocuments));
}
} // namespace
