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

} // namespace lark
