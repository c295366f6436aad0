#pragma once

#include "model/Entity.h"

#include <QKeyCombination>
#include <QKeySequence>
#include <cstdint>
#include <span>

class GraphViewWindow;
class QPainter;
class ViewHost;
struct ViewCommandRecord;

/// Runs a command in a view; the record is the one whose item or button was used.
using ViewHandler = void (*)(GraphViewWindow& view, const ViewCommandRecord& self);
/// A command of the main window: the main window runs it directly, a view through its host.
using HostCommand = void (ViewHost::*)();
/// Paints a toolbar button's picture (see `ToolbarIcons`).
using ButtonIcon = void (*)(QPainter& p);

/// A toolbar button of a command: key "kN", tag N and tooltip text 1850 + N; the buttons stand in
/// the order of their numbers.
struct ViewButton {
    int8_t number = 0;     ///< 0: no button
    int8_t stateIndex = 0; ///< its row in the menu state's button table; 0 for none
    bool twoState = false; ///< pressed while the menu item is checked
    /// What a click runs instead of the menu item; nullptr: the menu item, when it is enabled.
    ViewHandler click = nullptr;
    ButtonIcon icon = nullptr;
    bool separatorBefore = false; ///< a group of buttons begins here
};

enum class ItemShape : uint8_t { Command, Checkable, Submenu, Separator };

/// Where an entry shows.
enum class ItemHome : uint8_t { Both, ViewOnly, MainOnly };

/// One command of the menus: its menu item, texts, keys, menu-state row, toolbar buttons and
/// handlers. The records stand in menu order; a parent comes before its items. Both the main
/// window's menu bar and a view's are built from them.
struct ViewCommandRecord {
    const char* name;             ///< object name of the menu item ("mnuViewDistance")
    const char* parent = nullptr; ///< the menu it sits in; nullptr for a menu of the bar
    int text = 0;                 ///< text id; the one for agents when the text follows the entity
    int taskText = 0;             ///< 0: `text` for every entity
    int stepText = 0;
    ItemShape shape = ItemShape::Command;
    ItemHome home = ItemHome::ViewOnly;
    int8_t stateIndex = 0; ///< its row in the menu state's menu table; 0 for none
    ViewButton buttons[2] = {};
    /// The view's own command; nullptr: the view opener for a view item, else `host` forwarded.
    ViewHandler run = nullptr;
    HostCommand host = nullptr; ///< the main window's command; nullptr for none
    bool aside = false;         ///< `host` run from a view minimises the tool windows meanwhile
    int16_t graphKind = 0;      ///< the nine view items: the graph kind and entity they open
    Entity entity = Entity::Agent;
    /// The item's key wherever it shows, but for closing in a view: there the key belongs to the
    /// view's window, which asks whether the view or the analysis closes.
    QKeySequence::StandardKey key = QKeySequence::UnknownKey;
    /// A key of the program's choice where no standard one fits.
    QKeyCombination ownKey = Qt::Key_unknown;
    const char* mainName = nullptr; ///< the main window's name where it differs (a separator)
    bool hiddenInMain = false;      ///< a menu the main window keeps hidden and disabled for good
};

/// Every record, in menu order.
std::span<const ViewCommandRecord> ViewCommandRecords();
/// The record of a menu item; nullptr for none.
const ViewCommandRecord* FindViewCommand(const char* name);
/// The text id of a record for the entity of a view.
int TextIdFor(const ViewCommandRecord& record, Entity entity);
/// What a view runs for a record: its own command, the view opener or the main window's command
/// through the host; nullptr for menus and separators.
ViewHandler ViewHandlerOf(const ViewCommandRecord& record);
/// Whether the main window runs the record: a command of its own or a view item.
bool RunsInMainWindow(const ViewCommandRecord& record);

/// Connects the menu items and toolbar buttons of a loaded view to their records' handlers, each
/// run inside the view's guard.
void WireViewCommands(GraphViewWindow& view);
