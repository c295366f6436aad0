// The program's dialog calls, each running its real dialog modally over the main window.
#include "DialogRig.h"
#include "Doubles.h"
#include "ModalDriver.h"

#include "dialogs/FilterDialog.h"
#include "dialogs/ProgramDialogs.h"
#include "dialogs/SelectOneDialog.h"
#include "dialogs/SettingsEditor.h"
#include "dialogs/ViewTitleDialog.h"

#include "model/Codes.h"
#include "model/DBSetting.h"

#include <QLineEdit>
#include <QListWidget>
#include <gtest/gtest.h>

namespace {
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
} // namespace

TEST(ProgramDialogs, TheFilterStartsFromEveryPartWhenAskedAndFromTheCurrentMaskOtherwise) {
    struct Case {
        int16_t current;
        bool ok;
        int16_t result;
    };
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
    EXPECT_EQ(rig.dialogs.SelectOne(ViewModeTask, {"erfassen", "prüfen", "buchen"}), 2);
    EXPECT_EQ(rig.dialogs.ChooseViewTitle({"a", "b", "c"}), "c");
    EXPECT_EQ(rig.dialogs.SelectOne(ViewModeAgent, {"Anna"}), 0) << "closed by the driver";
}

TEST(ProgramDialogs, TheSettingsEditorShowsTheSettingsAndLeavesThemAsTheyWere) {
    CallRig rig;
    auto settings = std::make_shared<DBSetting>();
    settings->Database = "workflow/faelle.nsf";
    settings->AgentFilter = 255;
    rig.driver.Steps = {ModalDriver::On<SettingsEditor>([](SettingsEditor& d) {
        EXPECT_EQ(Child<QLineEdit>(d, "txtDatabase").text(), "workflow/faelle.nsf");
        EXPECT_EQ(Child<QLineEdit>(d, "txtAgentFilter").text(), "255");
        Child<QLineEdit>(d, "txtDatabase").setText("anders.nsf");
        Click(d, "cmdClose");
    })};
    rig.dialogs.EditSettings(settings);
    EXPECT_EQ(rig.driver.Seen, QStringList{"SettingsEditor"});
    EXPECT_EQ(settings->Database, "workflow/faelle.nsf");
    rig.dialogs.EditSettings(nullptr); // no analysis open: the driver closes it
    EXPECT_EQ(rig.driver.Seen.size(), 2);
}
