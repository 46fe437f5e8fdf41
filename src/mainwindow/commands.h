#pragma once
// The command table of the main window: for each control and event, the
// action that serves it. Dispatch looks the event up here and runs its action;
// an event no row names is ignored. A row whose action is not built yet holds
// null, and its control stays disabled: nothing pretends to work.
//
// A routine that enables a control goes through enableControl(), which leaves a
// control without an action disabled.

#include "mainwindow/controls.h"
#include "mainwindow/events.h"

#include <span>

namespace lark {

struct MainWindow;

using Action = void (*)(MainWindow& w, const Event& event);

struct CommandRow
{
    Control control; // EntryArea: any of the eighteen entries
    EventKind event;
    Action action; // null: not built yet
};

std::span<const CommandRow> commandTable();

// The action for `event` of `control`; null when no row names it or it is not built.
Action actionFor(Control control, EventKind event);

// Whether choosing the control does something: a menu item, a button, the check
// box or a letter radio whose Accepted row holds an action.
bool isBuilt(Control control);

// The controls that are chosen to act: the menu items, the buttons, the check
// box and the letter radios.
bool isCommandControl(Control control);

// Runs the action of `event`. Accepted events of a disabled control are ignored
// (a posted one may meet its control disabled meanwhile).
void dispatch(MainWindow& w, const Event& event);

void enableControl(MainWindow& w, Control control); // only when it is built
void disableControl(MainWindow& w, Control control);
// Disables every command control that is not built.
void disableUnbuiltControls(MainWindow& w);

} // namespace lark
