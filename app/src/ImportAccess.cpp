/*
 * Forwards opening and closing a database or view to TheNotesAccess, and reading to the workflow
 * itself. While that global is null, opening returns 0, the title is empty and closing does
 * nothing.
 */
#include "app/ImportAccess.h"

#include "model/NotesAccess.h"
#include "model/Workflow.h"

int16_t NotesImport::DBOpen(const QString& database) {
    return TheNotesAccess ? TheNotesAccess->nDBOpen(database) : int16_t(0);
}

QString NotesImport::DBTitle() {
    return TheNotesAccess ? TheNotesAccess->sGetDBTitle() : QString();
}

int16_t NotesImport::ViewOpen(const QString& view) {
    return TheNotesAccess ? TheNotesAccess->nViewOpen(view) : int16_t(0);
}

void NotesImport::ViewClose() {
    if (TheNotesAccess) TheNotesAccess->nViewClose();
}

void NotesImport::DBClose() {
    if (TheNotesAccess) TheNotesAccess->nDBClose();
}

bool NotesImport::Read(Workflow& workflow) {
    return workflow.Read();
}
