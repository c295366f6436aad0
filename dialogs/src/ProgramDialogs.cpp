#include "dialogs/ProgramDialogs.h"

#include "dialogs/DatabaseDialog.h"
#include "dialogs/FieldKeyDialog.h"
#include "dialogs/FilterDialog.h"
#include "dialogs/SelectOneDialog.h"
#include "dialogs/SettingsEditor.h"
#include "dialogs/ViewDialog.h"
#include "dialogs/ViewTitleDialog.h"

#include "model/Codes.h"
#include "model/NotesAccess.h"

QString ProgramDialogs::ChooseDatabase() {
    try {
        DatabaseDialog dialog(Parent(), Messages(), Files(), TheNotesAccess.get());
        dialog.Load();
        dialog.exec();
        return dialog.DBName();
    } catch (const FormLoadAborted&) {
        return QString();
    }
}

QString ProgramDialogs::ChooseView() {
    try {
        ViewDialog dialog(Parent(), Messages(), TheNotesAccess.get());
        dialog.Load();
        dialog.exec();
        return dialog.ViewName();
    } catch (const FormLoadAborted&) {
        return QString();
    }
}

std::optional<FieldChoice> ProgramDialogs::ChooseFieldsAndKey() {
    return ChooseFieldsAndKeyFrom(FieldChoice());
}

std::optional<FieldChoice> ProgramDialogs::ChooseFieldsAndKeyFrom(const FieldChoice& start) {
    try {
        FieldKeyDialog dialog(Parent(), Messages(), TheNotesAccess.get());
        dialog.Load();
        dialog.SetFields(start);
        if (dialog.exec() != QDialog::Accepted) return std::nullopt;
        return dialog.Choice();
    } catch (const FormLoadAborted&) {
        return std::nullopt;
    }
}

int16_t ProgramDialogs::ChooseFilter(int16_t current) {
    try {
        FilterDialog dialog(Parent(), Messages());
        dialog.Load();
        if (current != AgentFilterAsk) dialog.SetFilter(current);
        dialog.exec();
        return dialog.Filter();
    } catch (const FormLoadAborted&) {
        return FilterCancelled;
    }
}

QString ProgramDialogs::ChooseViewTitle(const QStringList& available) {
    try {
        ViewTitleDialog dialog(Parent(), Messages());
        dialog.Load();
        dialog.SetAvailableViews(available);
        dialog.exec();
        return dialog.SelectedView();
    } catch (const FormLoadAborted&) {
        return QString();
    }
}

void ProgramDialogs::EditSettings(std::shared_ptr<DBSetting> settings) {
    try {
        SettingsEditor dialog(Parent(), Messages(), Files());
        dialog.Load();
        dialog.SetTheSettings(std::move(settings));
        dialog.exec();
    } catch (const FormLoadAborted&) {
    }
}

int ProgramDialogs::SelectOne(int16_t mode, const QStringList& names) {
    try {
        SelectOneDialog dialog(Parent(), Messages());
        dialog.Load();
        dialog.SetMode(mode);
        dialog.SetAvailable(names);
        dialog.exec();
        return dialog.Selected();
    } catch (const FormLoadAborted&) {
        return SelectOneNone;
    }
}
