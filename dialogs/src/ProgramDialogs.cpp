#include "dialogs/ProgramDialogs.h"

#include "dialogs/DatabaseDialog.h"
#include "dialogs/ViewDialog.h"
#include "dialogs/ViewTitleDialog.h"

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
    return StandInDialogs::ChooseFieldsAndKey();
}

int16_t ProgramDialogs::ChooseFilter(int16_t current) {
    return StandInDialogs::ChooseFilter(current);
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
    StandInDialogs::EditSettings(std::move(settings));
}

int ProgramDialogs::SelectOne(int16_t mode, const QStringList& names) {
    return StandInDialogs::SelectOne(mode, names);
}
