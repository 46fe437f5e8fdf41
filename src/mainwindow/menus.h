#pragma once
// The main window's menu bar: menus in order, each with its items, separators,
// texts and shortcuts. The report items carry no fixed text: the captions of
// the label slots give them theirs.

#include "mainwindow/controls.h"

#include <QString>

#include <span>

namespace lark {

struct MenuItemDef
{
    Control control; // None: a separator
    const char* text; // null: set from the captions
    const char* shortcut; // "Ctrl+N"; null: none
};

struct MenuDef
{
    const char* name; // "QUENBY" for the card menu, "HELP" for help; else ""
    const char* text;
    std::span<const MenuItemDef> items;
};

std::span<const MenuDef> menuDefs();

// The menu's title as shown, translated.
QString menuTitle(const MenuDef& menu);

// The menu item's fixed text as shown, translated; empty for a report item or a
// control that is no menu item.
QString menuItemText(Control control);

} // namespace lark
