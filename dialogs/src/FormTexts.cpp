/*
 * Binds a form to its texts, and fits and centres it.
 */
#include "FormTexts.h"

#include <QWidget>

void BindWithCommonButtons(FormBase& formBase, QWidget& form, Prompt& prompt) {
    formBase.SetMyForm(&form);
    formBase.InitControls(
        100, QStringLiteral("cmdOK, cmdCancel, cmdOpen, cmdSave, cmdTakeOver, cmdBrowse, cmdClose"), prompt);
}

void FitAndCenter(FormBase& formBase, QWidget& form, const QWidget* center) {
    // Never shrinks: a 300x200 hint on a 400x150 form gives 400x200.
    form.resize(form.sizeHint().expandedTo(form.size()));
    if (center) formBase.CenterFormIn(*center);
}
