#pragma once
// The list steps the editing cycle and find share: keeping TABQUEUE and the
// tabs in step while a card's versions come and go.

#include "catalogue/queues.h"

#include <QString>

namespace lark {

struct CardRecord;
struct MainState;
struct MainWindow;

// "Total Cards:" shows TOTALENTRIES.
void showTotal(MainWindow& w);

// Makes `position` the file's current record, the buffer kept as it was. False
// (error state set) when there is no such record.
bool positionKeepingBuffer(MainWindow& w, qint32 position);

// A find match: SORTKEY is the card's title key, or its brand key when the
// title key is blank (KEYTYPE 1 or 2).
IndexRow matchRow(qint32 pointer, const CardRecord& record);
bool sortKeyLess(const IndexRow& a, const IndexRow& b);

// TABQUEUE after a card's version `oldPointer` gave way to `newPointer` (0: to
// none). Under a category tab it is built anew; under the find tab the match
// follows the card to its new version (the buffer holds it) and keeps its place
// in SORTKEY order, or leaves the list. A new entry saved there (its blank line
// was `oldPointer`) is listed only when it matches the find. The list shows
// TABQUEUE's lines again.
void refreshTabQueue(MainWindow& w, qint32 oldPointer, qint32 newPointer, bool newEntry = false);

// SAVERECORD's step after INSERTCATEGORY: when a category tab inserted before
// the selected one moved the captions one place on, the selection follows its
// category one tab on.
void followTabAfterInsert(MainWindow& w);

} // namespace lark
