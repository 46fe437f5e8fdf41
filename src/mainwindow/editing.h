#pragma once
// The entry editing cycle: change marking, New, Duplicate, Save, Delete and
// Undo. Every save writes a new version and keeps the old one marked deleted
// until the next load, so every action can be undone within a run.
//
// Every save, delete, discard and undo is one transaction of the catalogue
// file: if it cannot be completed it is rolled back, the file holds what it
// held before, and the window stays as it was (the card's lines in the lists,
// no undo entry added, the edits still in the buffer).

#include <QSet>
#include <QtGlobal>

namespace lark {

struct MainWindow;
struct Event;

// ADDRECORD: the record buffer, marked deleted and stamped, becomes the
// placeholder of a new entry (PENDINGADD), listed as a blank last line and
// displayed with the focus in TITLE. A pending new entry counts as changed, so
// a click on another line saves it when it has a title.
void addRecord(MainWindow& w);
// SAVERECORD: the displayed version is marked deleted and the buffer is added
// as the new version, in one transaction; then the lists follow, the undo list
// gains an entry (UndoAction::Save) and the saved entry (or the line clicked, when
// NEWSORTKEY is set) is selected and displayed. False when the save could not
// be made: the transaction rolled back and the file is as it was, the message
// ("Can't Add Saved Record") has been shown, and the window is as it was: the
// edits still in the buffer, the displayed card's line selected again, no undo
// entry. A caller that was to show another card then stops, so the edits stay.
bool saveRecord(MainWindow& w);
// DELETEPENDINGADD: discards an unsaved new entry: its placeholder leaves the
// file and the lists; New and Duplicate are enabled again. Nothing when none is
// pending. A record that is not a placeholder (not marked deleted) is never removed.
void deletePendingAdd(MainWindow& w);

// The displayed card before the window shows another one or lets the catalogue
// go: the entry holding the focus is committed, then a marked card is saved and
// a pending new entry kept (saved) when it has a name, else discarded, as a
// click on another line does. False when nothing may move on: an amount or a
// date that cannot be read holds the focus, or the save could not be made (its
// message shown); the edits stay on the screen, a new entry stays pending.
bool saveMarkedCard(MainWindow& w);
// The list's selection goes back to the line of the displayed card (a click
// that asked for a save which could not be made moved it).
void selectDisplayedLine(MainWindow& w);

// Command actions.
void changeMarking(MainWindow& w, const Event& event); // an entry got the focus from the user
void newEntry(MainWindow& w, const Event& event); // "&New", "Add New Card", the Insert key
void duplicateEntry(MainWindow& w, const Event& event); // "Duplicate", "Create Duplicate Card"
void saveEntry(MainWindow& w, const Event& event); // "&Save", "Save Card Contents"
void deleteEntry(MainWindow& w, const Event& event); // "&Delete", "Delete Card", the Delete key
void undoLast(MainWindow& w, const Event& event); // "&Undo", "Undo Last Operation"

// The commands that edit a field of the displayed card in another window and
// save the card when it closes, whether or not anything changed
// (cardwindows.cpp). With no card in the catalogue they show PRESSADD instead,
// and nothing is saved.
void notesCommand(MainWindow& w, const Event& event); // "Notes About Card"
void statisticsCommand(MainWindow& w, const Event& event); // "Enter Player Statistics"
// Menu "View Graphic": the viewer, then the card is saved (the button's viewer saves nothing).
void viewGraphicThenSave(MainWindow& w, const Event& event);
// "New Graphic" and "Add Graphic": the picture choice; the card is saved only
// when a file was chosen.
void newGraphicCommand(MainWindow& w, const Event& event);

// ---- What a reload asks of the editing cycle (OPENCATALOGUE and the scan) ----

// OPENCATALOGUE runs it once the catalogue file is open and before the scan:
// a pending new entry ends (PENDINGADD = 0; the scan removes its placeholder),
// the find state ends as leaving the find tab does, and the undo list is
// emptied when the catalogue now open is not the one its records are in (so
// undo never acts on another file's records). A catalogue is known by its
// full path and its first record (the header record with its creation stamp),
// so a new catalogue made under the same name counts as another file.
void endEditingForReload(MainWindow& w);

// The records the undo list still names. The purging scan keeps them in the
// file (unlisted while they are marked deleted or have no name), so that an
// undo after a reload finds every record it needs.
QSet<qint32> recordsHeldForUndo(const MainWindow& w);

} // namespace lark
