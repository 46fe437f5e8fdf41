#pragma once
// Editing the displayed card: the entry area's fields and pictures, the
// entries' events, the list steps the editing cycle shares with find, the
// editing cycle itself with undo, and the commands that edit a field in a
// window of its own.

#include "catalogue/cardrecord.h"
#include "catalogue/queues.h"
#include "mainwindow/window.h"

#include <QSet>
#include <QString>
#include <QtGlobal>

#include <optional>
#include <span>

namespace lark {

struct MainWindow;

// The entry area: for each of the eighteen displayed fields of the card record,
// its caption prompt, its entry control and its picture, in tab order. The
// entries edit the record buffer directly: a text is in the buffer as it is
// typed; an amount or a date when the entry is left, if it fits its picture.
//
// Pictures:
//   "s" n      text of up to n characters (code points); the field keeps its own
//              width, so what goes beyond it is cut off;
//   "N$14.2B"  an amount shown as "$1,234.50", blank when zero;
//   "d2"       a date shown as month/day/four-digit year and typed in any form the
//              program reads (runtime/typedvalues.h); the field holds its day
//              number in decimal digits, or a year alone as typed. A cleared date
//              is stored blank, and a field holding text that is not a day number
//              (from an imported CSV) is shown as it is and kept unless the
//              collector edits it.

struct Picture
{
    enum class Kind
    {
        Text,
        Money,
        Date
    };
    Kind kind = Kind::Text;
    int width = 0; // characters a text picture takes; 14 for money; 10 for a date

    QString text() const; // "s100", "N$14.2B", "d2"
};

struct EntryDef
{
    Control control; // the entry, card name .. buy date
    int slot; // the label slot of its prompt, 1 .. 18
    int field; // the card-record field it edits (F::CardName ...)
    Picture picture;
    bool combo = false; // a combo box with a drop-down list (category, brand)

    Control prompt() const { return lark::prompt(slot); }
};

// The eighteen entries in tab order.
std::span<const EntryDef> entryDefs();
// The entry of a control; null when it is none.
const EntryDef* entryDef(Control control);

// What the entry shows of `record`.
QString shownText(const CardRecord& record, const EntryDef& entry);

// Stores what the user typed into the field of `record`. A text picture always
// fits (cut to the field's width). An amount or a date is read as the
// spreadsheet import reads it (runtime/typedvalues.h), a two-digit year against
// `thisYear` (the other form: this year of the system clock), and a year alone
// is stored as written; one that does not read is refused: false, and the
// record is left as it was. A date text that is not a day number is kept when
// the entry still shows it unchanged.
bool storeEntry(CardRecord& record, const EntryDef& entry, const QString& typed, int thisYear);
bool storeEntry(CardRecord& record, const EntryDef& entry, const QString& typed);

// The entries edit the card record buffer (the catalogue file's record) directly.

// An entry's text changed as the user typed: a text is in the buffer at once.
void entryEdited(MainWindow& w, const Event& event);
// An entry was left with a new text (the focus moved on, or Return): an amount
// or a date is read into the buffer and shown in its picture, a category or a
// brand typed as a listed one but for letter case takes the listed spelling.
// An amount or a date that cannot be read is answered with one box: "Fix it"
// (the entry gets the focus back with its text selected, the status bar says
// what it takes, and whatever was to follow does not) or "Discard this change"
// (the entry shows what the card holds, and the collector goes on).
void entryAccepted(MainWindow& w, const Event& event);
// Escape in an entry: it shows again what the buffer holds, so an amount or a
// date that could not be read is given up.
void entryReverted(MainWindow& w, const Event& event);

// The box's two buttons: "Fix it" and "Discard this change".
QString unreadableFixText();
QString unreadableDiscardText();

// Brings what the entry holding the focus shows into the buffer, as leaving it
// would: run before every save and before whatever shows another card or ends
// the window (a list click, a tab, a letter, Exit, the window's close), since a
// shortcut or a menu acts with the focus still in the entry. An amount or a date
// that cannot be read gets the box above: false when the collector chose to fix
// it, and the caller does nothing more; true once the change was discarded. An
// entry left to be fixed is read again here even when the focus has left it since.
bool commitFocusedEntry(MainWindow& w);
// An entry being fixed (above) is no longer: it was read, given up, or another
// card is shown. The status bar's words about it go.
void endRefusal(MainWindow& w);

// The list steps the editing cycle and find share: keeping the tab's list and
// the tabs in step while a card's versions come and go.

// "Total Cards:" shows the count of cards.
void showTotal(MainWindow& w);

// Makes `position` the file's current record, the buffer kept as it was. False
// (error state set) when there is no such record.
bool positionKeepingBuffer(MainWindow& w, qint32 position);

// A find match: its sort key is the card's card-name key, or its brand key when
// that is blank (key type 1 or 2).
IndexRow matchRow(qint32 pointer, const CardRecord& record);
bool sortKeyLess(const IndexRow& a, const IndexRow& b);

// The tab's list after a card's version `oldPointer` gave way to `newPointer` (0: to
// none). Under a category tab it is built anew; under the find tab the match
// follows the card to its new version (the buffer holds it) and keeps its place
// in sort-key order, or leaves the list. A new entry saved there (its blank line
// was `oldPointer`) is listed only when it matches the find. The list shows
// the tab's lines again.
void refreshTabQueue(MainWindow& w, qint32 oldPointer, qint32 newPointer, bool newEntry = false);

// A save's step after its category was added: when a category tab inserted before
// the selected one moved the captions one place on, the selection follows its
// category one tab on.
void followTabAfterInsert(MainWindow& w);

// The entry editing cycle: change marking, New, Duplicate, Save, Delete and
// Undo. Every save writes a new version and keeps the old one marked deleted
// until the next load, so every action can be undone within a run.
//
// Every save, delete, discard and undo is one transaction of the catalogue
// file: if it cannot be completed it is rolled back, the file holds what it
// held before, and the window stays as it was (the card's lines in the lists,
// no undo entry added, the edits still in the buffer).

// The record buffer, marked deleted and stamped, becomes the placeholder of a
// new entry (the pending new entry), listed as a blank last line and displayed
// with the focus in the card-name entry. A pending new entry counts as changed, so
// a click on another line saves it when it has a title.
void addRecord(MainWindow& w);
// Saves the card: the displayed version is marked deleted and the buffer is added
// as the new version, in one transaction; then the lists follow, the undo list
// gains an entry (UndoAction::Save) and the saved entry (or the line clicked, when
// a line was just clicked) is selected and displayed. False when the save could not
// be made: the transaction rolled back and the file is as it was, the message
// ("Can't Add Saved Record") has been shown, and the window is as it was: the
// edits still in the buffer, the displayed card's line selected again, no undo
// entry. A caller that was to show another card then stops, so the edits stay.
bool saveRecord(MainWindow& w);
// Discards an unsaved new entry: its placeholder leaves the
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

// Change marking. The card displayed counts as changed while a value the
// entries hold differs from it: the text typed into an entry is compared as it
// would be stored (an amount or a date that cannot be read differs). Entering
// a field changes nothing. Save is on while the card is changed, or while a new
// entry may be saved (a copy at once, a new card once a value was typed); the
// first change also ends what Redo could do again (the change is a new action).

// Whether a value the entries hold differs from the card displayed. An entry
// whose text is not yet read (an amount or a date being typed, or refused) is
// read as it would be stored; `typed` is the text of an entry just edited.
bool entriesChanged(MainWindow& w, const Event* typed = nullptr);
// Whether the displayed card is to be saved: the collector changed a value
// (the card is marked) and the entries still differ from the card.
bool cardEdited(MainWindow& w);
// Marks the card changed or unchanged, as entriesChanged() finds it.
void markChange(MainWindow& w, const Event* typed = nullptr);
// An entry's text changed as the user typed: the text goes to the buffer, and
// the card is marked by what it now holds.
void entryChanged(MainWindow& w, const Event& event);
// Escape in an entry (entryReverted), and the marking follows.
void entryChangeGivenUp(MainWindow& w, const Event& event);

// Undo and Redo follow the undo list; both are off while the find tab is shown,
// as is "Undo Import".
void updateUndoControls(MainWindow& w);

// Command actions.
void changeMarking(MainWindow& w, const Event& event); // an entry got the focus from the user
void newEntry(MainWindow& w, const Event& event); // "&New", "Add New Card", the Insert key
void duplicateEntry(MainWindow& w, const Event& event); // "Duplicate", "Create Duplicate Card"
void saveEntry(MainWindow& w, const Event& event); // "&Save", "Save Card Contents"
void deleteEntry(MainWindow& w, const Event& event); // "&Delete", "Delete Card", the Delete key
void undoLast(MainWindow& w, const Event& event); // "&Undo", "Undo Last Operation"
void redoNext(MainWindow& w, const Event& event); // "&Redo"

// The spreadsheet import: once it added its cards (and the window reloaded),
// the undo list gains it, with the backup of the catalogue as it was.
void recordImport(MainWindow& w, const QString& backup, qint64 added);
// "Undo Import": after a question naming the backup and the cards that go, the
// catalogue is backed up as it is, then replaced by the backup the last import
// made (a copy through the store), and the lists reload. What was done after
// the import goes with it; Redo puts all of it back the same way.
void undoImportCommand(MainWindow& w, const Event& event);

// The commands that edit a field of the displayed card in another window and
// save the card when it closes, when anything of it changed (there, or in the
// entries before).
// With no card in the catalogue they show the notice to add a card first instead,
// and nothing is saved.
void notesCommand(MainWindow& w, const Event& event); // "Notes About Card"
void statisticsCommand(MainWindow& w, const Event& event); // "Enter Player Statistics"
// Menu "View Graphic": the viewer, then the card is saved (the button's viewer saves nothing).
void viewGraphicThenSave(MainWindow& w, const Event& event);
// "New Graphic" and "Add Graphic": the picture choice; the card is saved only
// when a file was chosen.
void newGraphicCommand(MainWindow& w, const Event& event);

// ---- What a reload asks of the editing cycle (opening a catalogue and the scan) ----

// Opening a catalogue runs it once the catalogue file is open and before the scan:
// a pending new entry ends (none is pending now; the scan removes its placeholder),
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
