/*
 * Turns the program's single-purpose modal dialogs into plain calls that return once the dialog
 * has closed. The dialogs live inside the callback given to the command boundary, are loaded
 * before they are filled, and have their answer read after exec but before they are destroyed. The
 * value passed to RunDialog next to the dialog's name has the method's return type: an empty
 * string, an empty optional, FilterCancelled or SelectOneNone. EditSettings returns nothing and
 * goes through RunCommand instead.
 */
#include "dialogs/ProgramDialogs.h"

#include "dialogs/DatabaseDialog.h"
#include "dialogs/FieldKeyDialog.h"
#include "dialogs/FilterDialog.h"
#include "dialogs/SelectOneDialog.h"
#include "dialogs/SettingsEditor.h"
#include "dialogs/ViewDialog.h"
#include "dialogs/ViewTitleDialog.h"

#include "windows/CommandBoundary.h"

#include "model/Codes.h"
#include "model/NotesAccess.h"

QString ProgramDialogs::ChooseDatabase() {
    return RunDialog(&Messages(), QStringLiteral("DatabaseDialog"), QString(), [&] {
        DatabaseDialog dialog(Parent(), Messages(), Files(), TheNotesAccess.get());
        dialog.Load();
        dialog.exec();
        return dialog.DBName();
    });
}

QString ProgramDialogs::ChooseView() {
    return RunDialog(&Messages(), QStringLiteral("ViewDialog"), QString(), [&] {
        ViewDialog dialog(Parent(), Messages(), TheNotesAccess.get());
        dialog.Load();
        dialog.exec();
        return dialog.ViewName();
    });
}

// Same dialog as ChooseFieldsAndKeyFrom, started from a default-constructed choice.
std::optional<FieldChoice> ProgramDialogs::ChooseFieldsAndKey() {
    return ChooseFieldsAndKeyFrom(FieldChoice());
}

std::optional<FieldChoice> ProgramDialogs::ChooseFieldsAndKeyFrom(const FieldChoice& start) {
    return RunDialog(&Messages(), QStringLiteral("FieldKeyDialog"), std::optional<FieldChoice>(),
                     [&]() -> std::optional<FieldChoice> {
                         FieldKeyDialog dialog(Parent(), Messages(), TheNotesAccess.get());
                         dialog.Load();
                         dialog.SetFields(start);
                         // Only an accepted dialog yields a choice; closing it any other way gives
                         // nullopt, even if fields were edited.
                         if (dialog.exec() != QDialog::Accepted) return std::nullopt;
                         return dialog.Choice();
                     });
}

int16_t ProgramDialogs::ChooseFilter(int16_t current) {
    return RunDialog(&Messages(), QStringLiteral("FilterDialog"), int16_t(FilterCancelled), [&] {
        FilterDialog dialog(Parent(), Messages());
        dialog.Load();
        // AgentFilterAsk is not passed on as a filter; the dialog then keeps the state it has
        // after Load.
        if (current != AgentFilterAsk) dialog.SetFilter(current);
        dialog.exec();
        return dialog.Filter();
    });
}

QString ProgramDialogs::ChooseViewTitle(const QStringList& available) {
    return RunDialog(&Messages(), QStringLiteral("ViewTitleDialog"), QString(), [&] {
        ViewTitleDialog dialog(Parent(), Messages());
        dialog.Load();
        dialog.SetAvailableViews(available);
        dialog.exec();
        return dialog.SelectedView();
    });
}

void ProgramDialogs::EditSettings(std::shared_ptr<DBSetting> settings) {
    // Declared outside the callback so that it lasts until RunCommand has returned, not just while
    // the dialog exists.
    const ModalDialogScope open;
    RunCommand(
        &Messages(),
        [&] {
            SettingsEditor dialog(Parent(), Messages(), Files());
            dialog.Load();
            // The shared pointer is moved out of the parameter, so settings is empty from here on
            // and must not be used again in this method.
            dialog.SetTheSettings(std::move(settings));
            dialog.exec();
        },
        FailureBox::Show, QStringLiteral("SettingsEditor"));
}

// Returns the 1-based position in names, not the row on screen. For the names "B", "A", picking
// "A" gives 2, even when the dialog shows it first because it sorts by name. SelectOneNone stands
// for no choice.
int ProgramDialogs::SelectOne(Entity entity, const QStringList& names) {
    return RunDialog(&Messages(), QStringLiteral("SelectOneDialog"), int(SelectOneNone), [&] {
        SelectOneDialog dialog(Parent(), Messages());
        dialog.Load();
        dialog.SetMode(entity);
        dialog.SetAvailable(names);
        dialog.exec();
        return dialog.Selected();
    });
}
