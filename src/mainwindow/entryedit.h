#pragma once
// The entries edit the card record buffer (the catalogue file's record) directly.

namespace lark {

struct Event;
struct MainWindow;

// An entry's text changed as the user typed: a text is in the buffer at once.
void entryEdited(MainWindow& w, const Event& event);
// An entry was left with a new text: an amount or a date is read into the
// buffer and shown in its picture; one that does not fit is answered with a
// beep and the entry selected again, and the buffer keeps its value.
void entryAccepted(MainWindow& w, const Event& event);
// Escape in an entry: it shows again what the buffer holds, so an amount or a
// date that could not be read is given up.
void entryReverted(MainWindow& w, const Event& event);

// Brings what the entry holding the focus shows into the buffer, as leaving it
// would: run before every save, since a shortcut or a menu saves with the focus
// still in the entry. False when its amount or date cannot be read: it keeps
// the focus with its text selected, a beep sounds, and the caller saves nothing
// (the collector corrects the text, or gives it up with Escape).
bool commitFocusedEntry(MainWindow& w);

} // namespace lark
