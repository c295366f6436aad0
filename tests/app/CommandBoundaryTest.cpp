// The command boundary: what a command's end looks like to the person and in the trace log.
#include "Doubles.h"
#include "TraceCapture.h"

#include "windows/CommandBoundary.h"
#include "windows/FormBase.h"

#include "model/MyDebug.h"
#include "model/ProgramTexts.h"
#include "model/ReasonTexts.h"

#include <gtest/gtest.h>
#include <new>
#include <stdexcept>

namespace {

// Each row of the table is one command with all that its end should leave behind: outcome, reason,
// boxes and log lines. A cancelled command leaves the last three empty, just like one that
// succeeded.
TEST(CommandBoundary, AFailureIsTracedAndShownACancelIsNeither) {
    struct Case {
        const char* name;
        std::function<void()> command;
        // CallerShows suppresses only the box; the reason and the log line are still expected.
        FailureBox box;
        CommandResult::Outcome outcome;
        QString reason; // also the box's text, when it shows one
        QStringList boxes;
        QStringList trace;
    };
    using O = CommandResult::Outcome;
    // A failure without a text is still one, named in the program's language.
    const QString unknown = ResString(ReasonText::UnknownFailure);
    // A log line is made of "LOG: ", the command's name and the reason, so "Laden" failing with
    // "Die Datei fehlt" gives "LOG: Laden: Die Datei fehlt". An empty exception text and a thrown
    // 42 both end in the same unknown-failure text.
    const Case cases[] = {
        {"done", [] {}, FailureBox::Show, O::Done, {}, {}, {}},
        {"failure",
         [] { throw std::runtime_error("Die Datei fehlt"); },
         FailureBox::Show,
         O::Failed,
         "Die Datei fehlt",
         {"Die Datei fehlt"},
         {"LOG: Laden: Die Datei fehlt"}},
        {"failure with a box of the caller's",
         [] { throw std::invalid_argument("kaputt"); },
         FailureBox::CallerShows,
         O::Failed,
         "kaputt",
         {},
         {"LOG: Laden: kaputt"}},
        {"failure without a text",
         [] { throw std::runtime_error(""); },
         FailureBox::Show,
         O::Failed,
         unknown,
         {unknown},
         {"LOG: Laden: " + unknown}},
        {"out of memory",
         [] { throw std::bad_alloc(); },
         FailureBox::Show,
         O::Failed,
         "Für diesen Befehl reicht der Arbeitsspeicher nicht aus.",
         {"Für diesen Befehl reicht der Arbeitsspeicher nicht aus."},
         {"LOG: Laden: Für diesen Befehl reicht der Arbeitsspeicher nicht aus."}},
        {"something that is no exception",
         [] { throw 42; },
         FailureBox::Show,
         O::Failed,
         unknown,
         {unknown},
         {"LOG: Laden: " + unknown}},
        {"cancel", [] { throw CommandCancelled(); }, FailureBox::Show, O::Cancelled, {}, {}, {}},
        {"abort at a caption", [] { throw FormLoadAborted(); }, FailureBox::Show, O::Cancelled, {}, {}, {}},
    };
    for (const Case& c : cases) {
        // Trace and prompt are made anew for each case, so the lists compared below hold nothing
        // from the case before.
        TraceCapture trace;
        ScriptedPrompt prompt;
        const CommandResult result = RunCommand(&prompt, c.command, c.box, QStringLiteral("Laden"));
        EXPECT_EQ(result.outcome, c.outcome) << c.name;
        EXPECT_EQ(result.reason, c.reason) << c.name;
        EXPECT_EQ(prompt.Texts, c.boxes) << c.name;
        // Runs zero times for the cases that show no box; their empty list was already checked
        // above.
        for (int flags : prompt.Flags)
            EXPECT_EQ(flags, BoxOKOnly + BoxCritical) << c.name;
        EXPECT_EQ(trace.LogLines(), c.trace) << c.name;
    }
}

TEST(CommandBoundary, WithoutPromptOrTraceLogAFailureStillEndsThere) {
    // The test means something only while no trace log is set, so it stops here if one is.
    ASSERT_FALSE(TheDebug);
    // With neither a prompt nor a log to write to, the exception must still be caught and its text
    // kept in the result.
    const CommandResult result = RunCommand(nullptr, [] { throw std::runtime_error("x"); });
    EXPECT_TRUE(result.Failed());
    EXPECT_EQ(result.reason, "x");
}

// RunDialog's third argument is what the caller gets when the dialog gives no answer, whether it
// was cancelled, aborted while loading or failed.
TEST(CommandBoundary, ADialogGivesItsAnswerOrItsCancelValue) {
    TraceCapture trace;
    ScriptedPrompt prompt;
    const QString where = QStringLiteral("ViewDialog");
    EXPECT_EQ(RunDialog(&prompt, where, QString(), [] { return QStringLiteral("Vorgänge"); }), "Vorgänge");
    // The return type is spelled out because a lambda that only throws would otherwise be deduced
    // as returning void.
    EXPECT_EQ(RunDialog(&prompt, where, QStringLiteral("-"), []() -> QString { throw CommandCancelled(); }),
              "-");
    EXPECT_EQ(RunDialog(&prompt, where, 30000, []() -> int { throw FormLoadAborted(); }), 30000);
    // Checked before the failing dialog runs, so the box found afterwards can only be that
    // dialog's.
    EXPECT_TRUE(prompt.Texts.isEmpty());
    EXPECT_FALSE(RunDialog(&prompt, where, std::optional<int>(), []() -> std::optional<int> {
                     throw std::runtime_error("Ansicht fehlt");
                 }).has_value());
    EXPECT_EQ(prompt.Texts, QStringList{"Ansicht fehlt"});
    // The trace spans all four dialogs, so this single line also shows that the answered,
    // cancelled and aborted ones logged nothing.
    EXPECT_EQ(trace.LogLines(), QStringList{"LOG: ViewDialog: Ansicht fehlt"});
}

// A dialog counts as open while its run lasts and no longer, on every way out of it.
TEST(CommandBoundary, ADialogCountsAsOpenWhileItRuns) {
    TraceCapture trace;
    ScriptedPrompt prompt;
    QList<bool> inside;
    // Wraps an answer so that the open state is noted before the answer runs, which records it
    // even when the answer throws. The answer is captured by copy because it is a parameter of
    // run, while the list outlives every call.
    auto run = [&](auto answer) {
        return [&inside, answer] {
            inside << ModalDialogOpen();
            return answer();
        };
    };
    EXPECT_FALSE(ModalDialogOpen());
    RunDialog(&prompt, QString(), 0, run([] { return 1; }));
    EXPECT_FALSE(ModalDialogOpen());
    RunDialog(&prompt, QString(), 0, run([]() -> int { throw CommandCancelled(); }));
    EXPECT_FALSE(ModalDialogOpen());
    RunDialog(&prompt, QString(), 0, run([]() -> int { throw std::runtime_error("kaputt"); }));
    EXPECT_FALSE(ModalDialogOpen());
    {
        // A scope opened by hand stands for an outer dialog. The inner dialog's end must not clear
        // its open state, as a plain on/off flag would.
        const ModalDialogScope outer;
        RunDialog(&prompt, QString(), 0, run([] { return 1; }));
        EXPECT_TRUE(ModalDialogOpen()) << "nested: the outer one is still open";
    }
    EXPECT_FALSE(ModalDialogOpen());
    // One entry for each of the four wrapped dialogs, which also proves that every body really
    // ran.
    EXPECT_EQ(inside, QList<bool>({true, true, true, true}));
}
} // namespace
