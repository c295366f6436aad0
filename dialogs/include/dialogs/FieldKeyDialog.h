#pragma once

#include "dialogs/DialogBase.h"

#include "windows/Dialogs.h"

#include <array>

class NotesAccess;
class QLineEdit;
class QListWidget;
class QPushButton;
class QStackedWidget;
class QTabBar;

/// Names the eight fields the import reads and the primary text key, while browsing the documents
/// of the view open in the library: the fields of one document with their types, the value of the
/// chosen field, and a button that takes a field's name over into the box of the current tab.
/// The browser's position is the library's view cursor and open note; the dialog closes the note
/// when it goes.
class FieldKeyDialog : public DialogBase {
    Q_OBJECT

  public:
    /// `notes` may be none: then there is nothing to browse.
    FieldKeyDialog(QWidget* parent, Prompt& prompt, NotesAccess* notes);
    ~FieldKeyDialog() override;
    /// Captions and the first document of the whole view; throws `FormLoadAborted`.
    void Load();

    /// Puts `key` into the key box and reads the view by it.
    void SetTextKey(const QString& key);
    /// Starts the eight boxes and the key from names already known (a settings file's), so the
    /// person corrects them rather than typing them again. Empty names leave their boxes empty.
    void SetFields(const FieldChoice& start);
    /// The box texts at OK, untrimmed; all empty after Cancel or the close box.
    const FieldChoice& Choice() const { return choice_; }

  protected:
    void Cancel() override { choice_ = FieldChoice(); }
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    void readByKey();
    /// One document on (+1) or back (-1); the buttons follow what lies beyond.
    void step(int direction);
    void listFields();
    void showValue();
    void takeOver();
    void ok();

    NotesAccess* notes_;
    QLineEdit* key_;
    QTabBar* tabs_;
    QStackedWidget* stack_;
    std::array<QLineEdit*, 8> fields_{};
    QListWidget* fieldList_;
    QLineEdit* content_;
    QPushButton* previous_;
    QPushButton* next_;
    FieldChoice choice_;
    QString selectedField_;
    bool keyChanged_ = false;
};
