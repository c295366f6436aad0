// The program's dialog calls, each running its real dialog modally over the main window.
#include "DialogRig.h"
#include "Doubles.h"
#include "FakeNotesLibrary.h"
#include "ModalDriver.h"

#include "dialogs/FilterDialog.h"
#include "dialogs/ProgramDialogs.h"
#include "dialogs/SelectOneDialog.h"
#include "dialogs/SettingsEditor.h"
#include "dialogs/ViewTitleDialog.h"

#include "windows/CommandBoundary.h"

#include "model/Codes.h"
#include "model/DBSetting.h"
#include "model/MyDebug.h"
#include "model/NotesAccess.h"
#include "model/ProgramObjects.h"

#include <QBuffer>
#include <QLineEdit>
#include <QListWidget>
#include <QRegularExpression>
#include <gtest/gtest.h>
#include <stdexcept>

namespace {
// Runs the program's dialog calls against real dialogs, with message boxes and file dialogs
// replaced by scripted ones. Such a call blocks in the dialog's own event loop; the driver's timer
// keeps firing there, finds the dialog and runs the next step, so the steps must be set before the
// call. What the call returns is then compared with what the step did. For dialogs that fail while
// loading, a derived rig also swaps the global Notes access and captures the trace log.
struct CallRig {
    CallRig() {
        UseLanguage(0);
        owner.setGeometry(50, 40, 800, 600);
        owner.show();
        dialogs.SetParent(&owner);
        dialogs.SetSeams(&prompt, &files);
    }
    QWidget owner;
    ScriptedPrompt prompt;
    ScriptedFileDialogs files;
    ProgramDialogs dialogs;
    ModalDriver driver;
};
/// A library whose listings, read while a dialog loads, fail the way `Fail` says.
class FailingLibrary : public FakeNotesLibrary {
  public:
    // Runs at the start of each listing below. The comma operator reaches the fake's own listing
    // only if this returns, so a function that throws stops the dialog's loading there. It must be
    // set, because calling an empty std::function throws an error of its own.
    std::function<void()> Fail;
    const char* GetServerNames() override { return Fail(), FakeNotesLibrary::GetServerNames(); }
    const char* GetNames(const char* noteClass) override {
        return Fail(), FakeNotesLibrary::GetNames(noteClass);
    }
    int32_t ViewReadEntries(const char* key) override {
        return Fail(), FakeNotesLibrary::ViewReadEntries(key);
    }
};

/// The dialogs on a failing library, with the trace log in memory.
struct FailingLibraryRig : CallRig {
    explicit FailingLibraryRig(std::function<void()> fail) {
        auto library = std::make_unique<FailingLibrary>();
        library->Fail = std::move(fail);
        // The access that was in place is kept for the destructor to put back, so later tests do
        // not meet the failing library.
        saved = std::exchange(TheNotesAccess, std::make_unique<NotesAccess>(std::move(library)));
        trace.open(QIODevice::WriteOnly);
        objects.SetDebug(std::make_unique<MyDebug>(&trace));
    }
    // The log is ended while the buffer it writes to still exists, since members are destroyed
    // only after this body. A test that called FailureLines has ended it once already.
    ~FailingLibraryRig() {
        objects.EndDebug();
        TheNotesAccess = std::move(saved);
    }
    /// The trace lines of failures at a dialog's edge (the database dialog logs its steps as well).
    QStringList FailureLines() {
        // Ending the log makes this a last step: run the dialog calls first, then ask for the
        // lines.
        objects.EndDebug();
        return QString::fromUtf8(trace.data())
            .split(QStringLiteral("\r\n"))
            .filter(QRegularExpression(QStringLiteral("^LOG: [A-Za-z]+Dialog: ")));
    }
    std::unique_ptr<NotesAccess> saved;
    QBuffer trace;
    ProgramObjects objects;
};
} // namespace

TEST(ProgramDialogs, ADialogThatFailsToLoadShowsWhyAndAnswersAsCancelled) {
    struct Case {
        const char* name;
        std::function<void()> fail;
        QStringList boxes;
        QStringList trace;
    };
    // Both exceptions make the calls answer as cancelled. An ordinary failure is also shown and
    // logged, while CommandCancelled leaves neither a box nor a failure line.
    const Case cases[] = {
        {"failure",
         [] { throw std::runtime_error("Server antwortet nicht"); },
         {"Server antwortet nicht"},
         {"LOG: DatabaseDialog: Server antwortet nicht", "LOG: ViewDialog: Server antwortet nicht",
          "LOG: FieldKeyDialog: Server antwortet nicht"}},
        {"cancel", [] { throw CommandCancelled(); }, {}, {}},
    };
    for (const Case& c : cases) {
        FailingLibraryRig rig(c.fail);
        EXPECT_EQ(rig.dialogs.ChooseDatabase(), "") << c.name;
        EXPECT_EQ(rig.dialogs.ChooseView(), "") << c.name;
        EXPECT_FALSE(rig.dialogs.ChooseFieldsAndKey().has_value()) << c.name;
        EXPECT_TRUE(rig.driver.Seen.isEmpty()) << c.name << ": no dialog is shown";
        QStringList boxes;
        // Three dialog calls fail in the same way, so each text is expected three times; with no
        // texts the expected list stays empty.
        for (const QString& box : c.boxes)
            boxes << box << box << box;
        EXPECT_EQ(rig.prompt.Texts, boxes) << c.name;
        for (int flags : rig.prompt.Flags)
            EXPECT_EQ(flags, BoxOKOnly + BoxCritical) << c.name;
        EXPECT_EQ(rig.FailureLines(), c.trace) << c.name;
    }
}

TEST(ProgramDialogs, TheFilterStartsFromEveryPartWhenAskedAndFromTheCurrentMaskOtherwise) {
    struct Case {
        int16_t current;
        bool ok;
        int16_t result;
    };
    // An empty mask is a valid answer: 0 confirmed with OK comes back as 0, distinct from
    // FilterCancelled, which Cancel gives whatever the starting mask was.
    const Case cases[] = {{AgentFilterAsk, true, NamePartAll},
                          {5, true, 5},
                          {0, true, 0},
                          {5, false, FilterCancelled},
                          {AgentFilterAsk, false, FilterCancelled}};
    for (const Case& c : cases) {
        CallRig rig;
        const bool ok = c.ok;
        rig.driver.Steps = {
            ModalDriver::On<FilterDialog>([ok](FilterDialog& d) { Click(d, ok ? "cmdOK" : "cmdCancel"); })};
        EXPECT_EQ(rig.dialogs.ChooseFilter(c.current), c.result) << c.current << (c.ok ? " OK" : " Cancel");
        EXPECT_EQ(rig.driver.Seen, QStringList{"FilterDialog"});
    }
}

TEST(ProgramDialogs, TheSingleItemPickerAndTheViewTitlePickerReturnWhatWasChosen) {
    CallRig rig;
    rig.driver.Steps = {
        ModalDriver::On<SelectOneDialog>([&](SelectOneDialog& d) {
            EXPECT_EQ(d.windowTitle(), QString::fromUtf8("Aufgabe auswählen"));
            EXPECT_EQ(d.parentWidget(), &rig.owner);
            const QPoint centre = d.frameGeometry().center();
            EXPECT_NEAR(centre.x(), rig.owner.frameGeometry().center().x(), 2);
            ClickRow(Child<QListWidget>(d, "lboList"), 1);
            Click(d, "cmdOK");
        }),
        ModalDriver::On<ViewTitleDialog>([](ViewTitleDialog& d) {
            ClickRow(Child<QListWidget>(d, "lboView"), 2);
            Click(d, "cmdOpen");
        }),
    };
    // The answer counts from 1, while the row clicked counts from 0: row 1, "prüfen", gives 2.
    // That leaves 0 free to mean that nothing was chosen.
    EXPECT_EQ(rig.dialogs.SelectOne(Entity::Task, {"erfassen", "prüfen", "buchen"}), 2);
    EXPECT_EQ(rig.dialogs.ChooseViewTitle({"a", "b", "c"}), "c");
    // Both steps are used up by now, so the driver rejects this third dialog.
    EXPECT_EQ(rig.dialogs.SelectOne(Entity::Agent, {"Anna"}), 0) << "closed by the driver";
}

TEST(ProgramDialogs, TheSettingsEditorShowsTheSettingsAndLeavesThemAsTheyWere) {
    CallRig rig;
    auto settings = std::make_shared<DBSetting>();
    settings->Database = "workflow/faelle.nsf";
    settings->AgentFilter = 255;
    rig.driver.Steps = {ModalDriver::On<SettingsEditor>([](SettingsEditor& d) {
        EXPECT_EQ(Child<QLineEdit>(d, "txtDatabase").text(), "workflow/faelle.nsf");
        EXPECT_EQ(Child<QLineEdit>(d, "txtAgentFilter").text(), "255");
        // The edit is made before closing so that the check after the call can show that it never
        // reaches the settings object.
        Child<QLineEdit>(d, "txtDatabase").setText("anders.nsf");
        Click(d, "cmdClose");
    })};
    rig.dialogs.EditSettings(settings);
    EXPECT_EQ(rig.driver.Seen, QStringList{"SettingsEditor"});
    EXPECT_EQ(settings->Database, "workflow/faelle.nsf");
    rig.dialogs.EditSettings(nullptr); // no analysis open: the driver closes it
    // Without settings the editor still opens, and is counted as the second dialog met.
    EXPECT_EQ(rig.driver.Seen.size(), 2);
}
