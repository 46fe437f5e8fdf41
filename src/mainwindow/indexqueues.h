#pragma once
// The index queues and the entry list: ALLQUEUE (every listed card), TABQUEUE
// (a category tab or a find), the three list bindings, the catalogue scan that
// purges dead records, and the list's own events.

namespace lark {

struct MainWindow;
struct Event;

// BUILDKEYS: recomputes TITLEKEY and ARTISTKEY of the card record buffer.
void buildKeys(MainWindow& w);
// INSERTQUEUE: adds the card in the record buffer (the file's current record) to ALLQUEUE.
void insertQueue(MainWindow& w);
// DELETEQUEUE: removes the file's current record from ALLQUEUE, then rebuilds
// TABQUEUE when a tab other than "ALL" is shown.
void deleteQueue(MainWindow& w);
// BUILDTABQUEUE: fills TABQUEUE from ALLQUEUE for the caption in CURRENTTEXT.
void buildTabQueue(MainWindow& w);
// DISPLAYSELECTION: reads and shows the entry selected in the list (with the picture box).
void displaySelection(MainWindow& w);
// SELECTCURRENTENTRY: selects the entry whose key is CURRENTSORTKEY (or NEWSORTKEY).
void selectCurrentEntry(MainWindow& w);
// The catalogue scan, inside one transaction: skips the header record, removes
// records marked deleted or without a name for good, fills ALLQUEUE and, when
// `fromOpen`, TABQUEUE is emptied and the category and brand lists are filled.
void catalogueScan(MainWindow& w, bool fromOpen);

// Events of the sheet, the letter radios, the list and "Sort by Brand:".
void tabChange(MainWindow& w, const Event& event);
void letterJump(MainWindow& w, const Event& event);
void listLineSelected(MainWindow& w, const Event& event);
void sortToggle(MainWindow& w, const Event& event);

} // namespace lark
