#pragma once
// The lists of the main window: the index queues behind the entry list and
// its bindings, the catalogue scan, the list's events (tabs, letters, lines
// clicked, the sort toggle), and the category and brand lists with their tabs.

#include "catalogue/queues.h"
#include "mainwindow/window.h"

#include <QString>

#include <initializer_list>
#include <vector>

namespace lark {

struct MainWindow;

// The index queues and the entry list: the full list (every listed card), the
// tab's list (a category tab or a find), the three list bindings, the catalogue scan that
// purges dead records, and the list's own events.
//
// The list follows the queue it shows: a routine that changes the active queue
// (adding or removing a card, building a tab's list, a binding) shows its lines again
// at once, keeping the selected line number while there is still such a line,
// as a list bound to its queue does. The list reads its lines from the queue
// itself (MainWindow::lines); each change to the queue it shows is noted as it
// is made (noteLineInserted...), and showActiveList tells the view of the
// lines those changes touched, so that a save costs the same at any length.
// A card is listed at most once in a queue.

// Recomputes the card-name key and the brand key of the card record buffer.
void buildKeys(MainWindow& w);
// Adds the card in the record buffer (the file's current record) to the full
// list, in sorted place by the key the list is sorted by.
void insertQueue(MainWindow& w);
// Removes every line of the file's current record from the full list, then
// rebuilds the tab's list when a tab other than "ALL" is shown.
void deleteQueue(MainWindow& w);
// Fills the tab's list from the full list with the lines whose category is the
// listed tab's caption. When none is, the tab "ALL" is selected and a tab change posted,
// so that the tab change handler runs next with "ALL".
void buildTabQueue(MainWindow& w);
// Reads and shows the entry selected in the list (with the picture box).
// Nothing happens while the full list is empty.
void displaySelection(MainWindow& w);
// Selects the line of the card just clicked during an automatic save, else the
// line of the displayed card: by record number, since
// copies of one card share their key. Only when no line holds that record is
// the first line whose key is the displayed card's list key selected (the key of
// a line just clicked, when one is set, first becomes that key); the selection stays where it is when no
// line has that key either. It does not read the record.
void selectCurrentEntry(MainWindow& w);
// The catalogue scan, inside one transaction: skips the header record, removes
// records marked deleted or without a name for good, and fills the full list
// in the list's order. Records that the undo list still names are kept in the file
// (not listed), so that every undo finds them. When `fromOpen`, the tab's list is
// emptied and the category and brand lists are built anew. The purge is
// committed only when the scan reached the end of the file: a failed read,
// removal or commit leaves the file as it was, and the queues hold what was read.
// The list is left empty: its callers show it again. A read that ended the scan
// before the end of the file (a damaged catalogue) is told in the status bar,
// naming the file and why (partlyReadText), and the state remembers that the
// list is partial; else a backup that could not be written is told there.
void catalogueScan(MainWindow& w, bool fromOpen);
// The scan's file and list steps alone, touching no window (it may run beside
// the splash): the status bar's text of what went wrong (a read that ended
// the scan early, else a backup that could not be written), else empty.
QString scanCatalogue(MainWindow& w, bool fromOpen);
// The status bar's text for a catalogue whose scan ended at `error` before the
// end of the file: "Could not read all of FILE: WHY. The cards listed may not
// be all the catalogue holds."
QString partlyReadText(const QString& file, const ErrorState& error);

// Puts list rows in the order of the list sorted by brand (`byBrand`) or by
// title: ascending by that key, compared by code point, equal keys in record
// order, which is the order a scan of the file lists them in.
void sortInListOrder(std::vector<IndexRow>& rows, bool byBrand);

// The sort toggle's catalogue scan without reading the records: the full list is
// sorted again in the list's order, and what a scan would remove from the file
// for good (records marked deleted, cards without a name, but none the undo
// list names) is found from the key of the deleted mark and the names the full list
// knows to be blank, backed up and removed in one transaction; the cards
// without a name leave the full list. This holds while the file holds the header
// record, the full list's cards and records marked deleted, and nothing else; when
// the count of its records says otherwise (or a key cannot be read, or the last
// scan could not read the file whole), nothing is done and false tells the
// caller to scan the file instead.
bool purgeListedCatalogue(MainWindow& w);

// ---- The active queue and the bindings ----
// The shown list: every card under "ALL", the tab's list under a category tab or the find tab.
Queue<IndexRow>& activeQueue(MainWindow& w);
const Queue<IndexRow>& activeQueue(const MainState& s);

// The cards of the catalogue, as "Total Cards:" counts them: the saved ones,
// not the blank line of a new entry listed under "ALL".
int cardCount(const MainState& s);
// The text a line of the shown list shows: its sort key under the find tab;
// else its brand key while "Sort by Brand:" is ticked, its card-name key otherwise.
QString activeSortKey(const MainState& s, const IndexRow& row);
// The key of a line as the list shows it outside a find: its brand key while "Sort by
// Brand:" is ticked, else its card-name key (the displayed card's list key after a display).
QString listKey(const MainState& s, const IndexRow& row);
// The letter radio for a key: its upper-cased first character's code minus 64, so A is 1
// and Z 26; a blank key gives -32 and a digit a negative number.
int letterOfKey(const QString& key);
// The bindings *show all* (the tab listed is "ALL"), *show tab* and *show find*
// (the tab listed has the caption given); each shows the active queue's lines.
void bindShowAll(MainWindow& w);
void bindShowTab(MainWindow& w, const QString& caption);
void bindShowFind(MainWindow& w, const QString& caption);
// The list shows the active queue's lines again; the selected line number stays
// while the list still has that many lines, else no line is selected. The view
// hears only of the lines the noted changes touched, or of all anew after a
// binding, a scan, or a change that was not noted.
void showActiveList(MainWindow& w);
// Each change to a queue is noted right after it is made: line `line` came in
// or went, or the lines between `head` lines at the head and `tail` lines at
// the tail were replaced. Changes to a queue the list does not show are not kept.
void noteLineInserted(MainState& s, const Queue<IndexRow>& queue, int line);
void noteLineRemoved(MainState& s, const Queue<IndexRow>& queue, int line);
void noteLinesReplaced(MainState& s, const Queue<IndexRow>& queue, int head, int tail);
// The line of `queue` naming record `pointer`, 0 when none: the lines `hints`
// are looked at first, then (where the queue is in list-key order) the lines
// whose list key is `key`, then every line.
int lineOf(const MainState& s, const Queue<IndexRow>& queue, qint32 pointer, std::initializer_list<int> hints,
    const QString* key = nullptr);
// The key a card's line has in the list outside a find: its brand key while
// "Sort by Brand:" is ticked, else its card-name key.
QString recordListKey(const MainState& s, const CardRecord& record);
// Removes the line naming `pointer` from `queue` (as deleteQueue does, but by
// position, with no read of the file), noting the change.
void removeRowsOf(MainWindow& w, Queue<IndexRow>& queue, qint32 pointer);
// Selects the line of the card at record `position` in the active queue; false
// (the selection unchanged) when no line holds it.
bool selectLineOf(MainWindow& w, qint32 position);
// Posts a tab change of the sheet; it runs with the tab selected at that time.
void postTabChange(MainWindow& w);
// The picture box shows the buffer's picture file, or "noimage.gif" when it is
// blank; the box is 60 by 80, its picture fitted within 80 by 100.
void refreshPictureBox(MainWindow& w);

// ---- Events of the sheet, the letter radios, the list and "Sort by Brand:" ----
void tabChange(MainWindow& w, const Event& event); // value: the tab selected (0: ask the view)
void letterJump(MainWindow& w, const Event& event); // value or radio: the letter 1..26
// Another line clicked (value: the line; 0: ask the view): a pending new entry
// with a name is saved, one without is discarded; a changed entry is saved; then
// the clicked line is shown. A save that fails leaves the card displayed.
void listLineSelected(MainWindow& w, const Event& event);
void sortToggle(MainWindow& w, const Event& event); // the state holds the box's new tick

// The category and brand lists: the distinct categories (one tab each after
// "ALL") and brands, in byte order with exact equality. The category and brand
// combo boxes offer them as their drop-down lists; the collector may also type
// a value that is not listed.
//
// A find tab, while there is one, stays after the category tabs: a category
// added or removed meanwhile moves it, and the find tab's number with it.

void insertCategory(MainWindow& w); // adds the buffer's category to the list, with its tab
void insertBrand(MainWindow& w); // adds the buffer's brand to the brand list
void renameCategories(MainWindow& w); // the tabs' captions from the category list
// The category of the tab listed leaves the list, the last category
// tab goes, and the tabs after the removed one move one place back. A
// tab caption that is no listed category is reported ("Can't Get Sheet Choice").
void deleteCategory(MainWindow& w);

// One tab after "ALL" for each listed category, in the list's order (loading a catalogue).
void buildCategoryTabs(MainWindow& w);
// The combo boxes' drop-down lists from the category and brand lists.
void showCategoryChoices(MainWindow& w);
void showBrandChoices(MainWindow& w);

bool isListedCategory(const MainState& s, const QString& category);
bool isListedBrand(const MainState& s, const QString& brand);
// What a category or a brand typed into `combo` is stored as: the listed value
// it equals but for letter case ("hockey" -> "Hockey"), the one equal to it as
// typed when the list holds several; else the text as typed. Trailing blanks go.
QString listedSpelling(const MainState& s, Control combo, const QString& typed);

} // namespace lark
