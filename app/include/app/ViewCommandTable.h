#pragma once

#include <QKeySequence>
#include <cstdint>
#include <span>

class GraphViewWindow;
struct ViewCommandRecord;

/// Runs a command in a view; the record is the one whose item or button was used.
using ViewHandler = void (*)(GraphViewWindow& view, const ViewCommandRecord& self);

/// A toolbar button of a command: key "kN", tag N, icon N and tooltip text 1850 + N.
struct ViewButton {
    int8_t number = 0;     ///< 0: no button
    int8_t stateIndex = 0; ///< its row in the menu state's button table; 0 for none
    bool twoState = false; ///< pressed while the menu item is checked
    /// What a click runs instead of the menu item; nullptr: the menu item, when it is enabled.
    ViewHandler click = nullptr;
};

enum class ItemShape : uint8_t { Command, Checkable, Submenu, Separator };

/// Where an entry shows.
enum class ItemHome : uint8_t { Both, ViewOnly, MainOnly };

/// One command of the menus: its menu item, texts, menu-state row, toolbar buttons and handler.
/// The records stand in menu order; a parent comes before its items.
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
    ViewHandler run = nullptr; ///< the view's command; nullptr for menus and separators
    int16_t graphKind = 0;     ///< the nine view items: the graph kind and entity they open
    int16_t entity = 0;
    /// The item's key in the main window and, but for closing, in a view.
    QKeySequence::StandardKey key = QKeySequence::UnknownKey;
};

/// Every record, in menu order.
std::span<const ViewCommandRecord> ViewCommandRecords();
/// The record of a menu item; nullptr for none.
const ViewCommandRecord* FindViewCommand(const char* name);
/// The text id of a record for an entity (agents 9, tasks 10, anything else worksteps).
int TextIdFor(const ViewCommandRecord& record, int16_t viewMode);

/// Connects the menu items and toolbar buttons of a loaded view to their records' handlers, each
/// run inside the view's guard.
void WireViewCommands(GraphViewWindow& view);
