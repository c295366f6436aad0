#pragma once

#include "dialogs/DialogBase.h"

#include "model/Codes.h"
#include "model/Entity.h"

#include <QStringList>
#include <cstdint>

class QCheckBox;
class QLineEdit;
class QListWidget;
class QPushButton;

/// Picks exactly one name of a list: an agent, a task or a workstep. A filter box above the list
/// keeps the rows that contain its text, and the list can be sorted by name; the result is always
/// the position in the caller's list. The first row stands chosen at the start, and OK is enabled
/// only while a shown row is chosen. While it is shown the mouse pointer is the plain arrow; the
/// caller's pointer (typically the hourglass) comes back when it hides.
class SelectOneDialog : public DialogBase {
    Q_OBJECT

  public:
    SelectOneDialog(QWidget* parent, Prompt& prompt);
    ~SelectOneDialog() override;
    /// Button captions; the title comes with the mode. Throws `FormLoadAborted`.
    void Load();

    /// The entity the names are of; sets the title.
    void SetMode(Entity entity);
    /// The names to offer, in their order.
    void SetAvailable(const QStringList& names);
    /// The 1-based position of the chosen name; 0 after Cancel, the close box or OK with none chosen.
    int Selected() const { return selected_; }

  protected:
    void Cancel() override { selected_ = SelectOneNone; }
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    void ok();
    void applyFilter(const QString& text);
    void sortRows(bool byName);
    void enableOk();

    QListWidget* list_;
    QLineEdit* filter_;
    QCheckBox* sorted_;
    QPushButton* okButton_;
    int selected_ = SelectOneNone;
    bool arrowPushed_ = false;
};
