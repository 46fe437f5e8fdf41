/*
 * Keeps the active list and the selected tab right when a card's stored version is replaced or
 * removed. A category tab's list is rebuilt whole, while the find list is patched one row at a
 * time, using the card data in w.file.record. That record must therefore already hold the new
 * version when refreshTabQueue runs.
 */
#include "mainwindow/editlists.h"

#include "catalogue/cataloguefile.h"
#include "mainwindow/categories.h"
#include "mainwindow/find.h"
#include "mainwindow/indexqueues.h"
#include "mainwindow/mainwindow.h"
#include "mainwindow/view.h"
#include "runtime/formats.h"

#include <algorithm>

namespace lark {

void showTotal(MainWindow& w)
{
    w.view.setText(Control::TotalEntries, QString::number(w.state.totalEntries));
}

bool positionKeepingBuffer(MainWindow& w, qint32 position)
{
    if (w.file.position() == position && position != 0)
        return true;
    // Reading a record overwrites w.file.record, so the unsaved edits are set aside here and put
    // back even when the read fails.
    const CardRecord buffer = w.file.record;
    const bool found = w.file.get(position);
    w.file.record = buffer;
    return found;
}

IndexRow matchRow(qint32 pointer, const CardRecord& record)
{
    IndexRow row;
    row.pointer = pointer;
    if (!isBlank(record.cardNameKey)) {
        row.texts.set(RowTexts::Sort, record.cardNameKey);
        row.keyType = 1;
    } else {
        row.texts.set(RowTexts::Sort, record.brandKey);
        row.keyType = 2;
    }
    return row;
}

bool sortKeyLess(const IndexRow& a, const IndexRow& b)
{
    return bytesLess(a.texts.bytes(RowTexts::Sort), b.texts.bytes(RowTexts::Sort));
}

void refreshTabQueue(MainWindow& w, qint32 oldPointer, qint32 newPointer, bool newEntry)
{
    MainState& s = w.state;
    if (s.binding == ListBinding::ShowTab) {
        buildTabQueue(w);
        return;
    }
    if (s.binding != ListBinding::ShowFind || oldPointer == 0)
        return;
    // The old row goes first, so the card is never listed twice.
    removeRowsOf(w, s.tabQueue, oldPointer);
    // Only a new entry is tested against the find; an edited card stays listed even if it no
    // longer matches.
    if (newEntry && !recordMatches(w.file.record, clip(s.findString), s.ignoreCase))
        newPointer = 0;
    if (newPointer != 0) {
        s.tabQueue.insertSorted(matchRow(newPointer, w.file.record), &sortKeyLess);
        noteLineInserted(s, s.tabQueue, s.tabQueue.lastPosition());
    }
    showActiveList(w);
}

void followTabAfterInsert(MainWindow& w)
{
    MainState& s = w.state;
    MainView& v = w.view;
    // If tab 3 was selected and a category went in before it, tab 3 now bears another caption, so
    // the selection moves to 4.
    if (s.binding == ListBinding::ShowTab && !sameText(v.tabCaption(s.currentTab), s.currentText)) {
        ++s.currentTab;
        v.selectTab(s.currentTab);
    }
}

} // namespace lark
