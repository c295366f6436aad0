#pragma once

#include "windows/FormBase.h"

#include <QDialog>
#include <QString>

class Prompt;
class QAbstractItemView;
class QPushButton;

/// The shape every modal dialog of the program shares. The caller makes one, sets its inputs, runs
/// it with exec(), reads its results and destroys it, so every use starts afresh. The dialog's own
/// `FormBase` takes its texts from the string table and centres it over the caller's window.
/// OK, Open and Cancel store their result and then `Finish`, which ends the modal run; the close box
/// and Escape run `Cancel` as the Cancel button does.
///
/// Controls are found by object name (`cmdOK`, `lblView`, `chkFilter` with the property "index" for
/// an element of a control array), so the captions follow the same lists as the main window's.
class DialogBase : public QDialog {
    Q_OBJECT

  public:
    /// Text id of the first common button caption, and the buttons in their id order from it.
    static constexpr int CommonButtonBase = 100;
    static const QString CommonButtons;

    /// `prompt` answers the box a caption that cannot be set asks; it must outlive the dialog.
    DialogBase(QWidget* parent, Prompt& prompt);
    ~DialogBase() override;

    /// Ends the modal run as the close box does: by the Cancel handler.
    void reject() override;

  protected:
    /// The usual load steps: window title := text(captionId), the dialog's own controls from
    /// `firstId` over `controls`, then the common buttons. Throws `FormLoadAborted` when the person
    /// aborts at a caption that cannot be set.
    void LoadTexts(int captionId, int firstId, const QString& controls);
    /// Captions of the common buttons the dialog has.
    void CaptionCommonButtons();

    /// Stores the cancel result; `reject` ends the run afterwards. The default stores nothing.
    virtual void Cancel() {}
    /// Ends the modal run after a handler has stored its result.
    void Finish();

    /// A push button named `name` (captioned by the load), not the default of the dialog.
    QPushButton* NewButton(const char* name);

    /// Centres over the caller's window when first shown, once the texts have given the size.
    void showEvent(QShowEvent* event) override;

    FormBase& Form() { return form_; }
    Prompt& Messages() { return prompt_; }

  private:
    Prompt& prompt_;
    FormBase form_;
    bool centred_ = false;
};

/// A list whose current row (the one the keyboard or the first focus puts the frame on) is also its
/// selected row, so the row that looks chosen is the one OK or Open takes.
void SelectionFollowsCurrent(QAbstractItemView& list);
