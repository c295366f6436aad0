#pragma once

#include <QHash>
#include <QList>
#include <QString>
#include <functional>

class Prompt;
class QAction;
class QMenuBar;
class ViewHost;
struct ViewCommandRecord;

/// The main window's own menus: File, View and Help, and the Extras and Debug entries that stay
/// hidden and disabled for good, as the command records give them. Every menu and item is named as
/// the commands and the menu state address it.
class MainMenus {
  public:
    /// The commands of the items, by item name.
    using Commands = QHash<QString, std::function<void()>>;

    /// Puts the menus on `bar`, their captions still the item names.
    explicit MainMenus(QMenuBar& bar);

    /// The main window's command of each item it shows, from the command records: the host's
    /// command, or for a view item `openView` with the item's record.
    static Commands CommandsOf(ViewHost& host, const std::function<void(const ViewCommandRecord&)>& openView);

    /// Each item runs its command through the command boundary: a failure shows its reason in a
    /// box over `prompt` and is traced under the item's name. Items without a command do nothing.
    void Bind(Prompt* prompt, const Commands& commands);
    /// The menu item (or menu) of that name; nullptr for none. Its text carries the mnemonic ("&").
    QAction* Action(const QString& name) const { return actions_.value(name); }
    /// The caption of a menu item as the person reads it, without the mnemonic mark.
    QString Caption(const QString& name) const;
    /// The menu bar's titles, left to right.
    const QList<QAction*>& Titles() const { return titles_; }
    /// The captions of the present language, each menu with the mnemonics people expect.
    void SetCaptions();

  private:
    QHash<QString, QAction*> actions_;
    QList<QAction*> titles_;
};
