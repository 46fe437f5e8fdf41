#pragma once
// What the view reports of the user's actions. Only what the user does becomes
// an event: a tab, list line, check box or entry that the program itself
// changes raises none.

#include "mainwindow/controls.h"

#include <QString>

namespace lark {

enum class EventKind
{
    Accepted, // a menu item chosen, a button clicked, the check box ticked or cleared,
              // a letter radio chosen, an entry left with a new text
    NewSelection, // another tab or list line selected
    Selected, // the user moved the focus into an entry (a click, Tab, Backtab or a shortcut)
    Edited, // the text of an entry changed as the user typed, pasted or chose from a drop-down
    Reverted, // Escape in an entry: what it shows goes back to what the record holds
    InsertKey, // the Insert key in the list
    DeleteKey, // the Delete key in the list
    FocusGained, // the window became the active one
    FocusLost,
    CloseRequested, // the window's frame asks to close it
};

struct Event
{
    Control control = Control::None;
    EventKind kind = EventKind::Accepted;
    // Accepted: the check box's new state (1 ticked, 0 cleared), the letter (1..26)
    // of a radio. NewSelection: the tab or list line selected (1-based).
    int value = 0;
    QString text; // Accepted, Edited: the entry's text as shown
};

QString eventKindName(EventKind kind);

} // namespace lark
