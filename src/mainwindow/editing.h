#pragma once
// The entry editing cycle: change marking, New, Duplicate, Save, Delete and
// Undo. Every save writes a new version and keeps the old one marked deleted
// until the next load, so every action can be undone within a run.

namespace lark {

struct MainWindow;
struct Event;

void addRecord(MainWindow& w);        // ADDRECORD: the placeholder of a new entry
void saveRecord(MainWindow& w);       // SAVERECORD: a new version, in one transaction
void deletePendingAdd(MainWindow& w); // DELETEPENDINGADD: discards an unsaved new entry

// Command actions.
void changeMarking(MainWindow& w, const Event& event); // an entry got the focus from the user
void newEntry(MainWindow& w, const Event& event);
void duplicateEntry(MainWindow& w, const Event& event);
void saveEntry(MainWindow& w, const Event& event);
void deleteEntry(MainWindow& w, const Event& event);
void undoLast(MainWindow& w, const Event& event);

} // namespace lark
