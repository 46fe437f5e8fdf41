// The events that move the list: a tab of the sheet selected, a letter radio
// chosen, another line clicked, "Sort by Brand:" ticked or cleared.

#include "catalogue/cataloguefile.h"
#include "mainwindow/categories.h"
#include "mainwindow/commands.h"
#include "mainwindow/editing.h"
#include "mainwindow/entryedit.h"
#include "mainwindow/find.h"
#include "mainwindow/indexqueues.h"
#include "mainwindow/mainwindow.h"
#include "mainwindow/redraw.h"
#include "mainwindow/view.h"
#include "runtime/formats.h"

#include <algorithm>

namespace lark {

namespace {
    void enableNewAndDuplicate(MainWindow& w)
    {
        for (Control c : { Control::New, Control::Duplicate, Control::CardNew, Control::CardDuplicate })
            enableControl(w, c);
    }

    bool isAllTab(const QString& caption)
    {
        return sameText(caption, QString::fromLatin1(kAllTab));
    }

    // The number of the category tab (or "ALL") captioned `caption`; "ALL" when none is.
    int tabNumberOf(MainWindow& w, const QString& caption)
    {
        const int last = std::min(w.view.tabCount(), w.state.categoryQueue.count() + 1);
        for (int tab = 1; tab <= last; ++tab) {
            if (sameText(w.view.tabCaption(tab), caption))
                return tab;
        }
        return kAllTabNumber;
    }
} // namespace

void tabChange(MainWindow& w, const Event& event)
{
    MainState& s = w.state;
    int tab = event.value > 0 ? event.value : w.view.selectedTab();
    const QString caption = w.view.tabCaption(tab);
    if (!sameText(caption, s.currentText)) {
        // The displayed card is settled under the tab it was shown in, as a click
        // on another line would; a new category it brings may move the tab chosen.
        const bool findTab = tab == s.pendingFind;
        w.view.selectTab(s.currentTab);
        if (!saveMarkedCard(w)) {
            w.view.selectTab(s.currentTab);
            return;
        }
        tab = findTab ? s.pendingFind : tabNumberOf(w, caption);
        w.view.selectTab(tab);
    }

    if (s.pendingFind != 0)
        leaveFindTab(w);

    s.currentTab = tab;
    if (sameText(caption, s.currentText))
        return;

    deletePendingAdd(w);
    if (!isAllTab(caption)) {
        bindShowTab(w, caption);
        buildTabQueue(w);
        if (s.tabQueue.empty()) {
            // Its last card went to another category: the tab goes, and the
            // tab change that BUILDTABQUEUE posted brings the list to "ALL".
            deleteCategory(w);
            w.view.selectTab(kAllTabNumber);
            return;
        }
    } else {
        bindShowAll(w);
    }
    w.view.selectListLine(1);
    displaySelection(w);
    enableNewAndDuplicate(w);
}

void letterJump(MainWindow& w, const Event& event)
{
    MainState& s = w.state;
    int letter = s.letter;
    if (isLetterRadio(event.control))
        letter = letterOf(event.control);
    else if (event.value >= 1 && event.value <= 26)
        letter = event.value;
    // The displayed card is settled first, as a click on another line would.
    if (!saveMarkedCard(w)) {
        w.view.setLetter(letterOfKey(s.currentSortKey));
        return;
    }
    s.letter = letter;

    const Queue<IndexRow>& queue = activeQueue(w);
    const auto& rows = queue.rows();
    int line = int(rows.size());
    for (size_t i = 0; i < rows.size(); ++i) {
        if (letterOfKey(activeSortKey(s, rows[i])) >= s.letter) {
            line = int(i) + 1;
            break;
        }
    }
    w.view.selectListLine(line);
    displaySelection(w);
}

void listLineSelected(MainWindow& w, const Event& event)
{
    MainState& s = w.state;
    const int line = event.value > 0 ? event.value : w.view.selectedListLine();
    // An amount or a date that cannot be read keeps the displayed card, unsaved.
    if (!commitFocusedEntry(w)) {
        selectDisplayedLine(w);
        return;
    }
    IndexRow row;
    const bool clicked = activeQueue(w).get(line, row);
    s.newSortKey = clicked ? activeSortKey(s, row) : QString();
    s.clickedPosition = clicked ? row.pointer : 0;

    bool save = s.recordChanged;
    const qint32 pending = s.pendingAdd;
    if (pending != 0) {
        if (!isBlank(w.file.record.cardName)) {
            // The new entry stays, and is written by the save: also under the
            // find tab, where entering a field marks nothing changed.
            s.pendingAdd = 0;
            save = true;
        } else {
            deletePendingAdd(w);
            save = false;
        }
    }
    if (save && !saveRecord(w)) {
        // Nothing was written: the card stays displayed with its edits (its
        // line selected again), and a new entry stays pending.
        s.pendingAdd = pending;
        s.newSortKey.clear();
        s.clickedPosition = 0;
        return;
    }
    displaySelection(w);
    s.newSortKey.clear();
    s.clickedPosition = 0;
}

void sortToggle(MainWindow& w, const Event&)
{
    MainState& s = w.state;
    // The displayed card is settled in the order it was listed in, as a click
    // on another line would; if it cannot be, the box goes back as it was.
    const bool byBrand = s.listByBrand;
    s.listByBrand = !byBrand;
    if (!saveMarkedCard(w)) {
        w.view.setChecked(Control::ListByBrand, s.listByBrand);
        return;
    }
    s.listByBrand = byBrand;
    deletePendingAdd(w);
    // What the window lists is sorted again: the file is read only where what
    // it holds and what the window lists do not agree.
    if (!purgeListedCatalogue(w))
        catalogueScan(w, false);

    s.currentTab = w.view.selectedTab();
    const QString caption = w.view.tabCaption(s.currentTab);
    if (isAllTab(caption)) {
        bindShowAll(w);
    } else {
        bindShowTab(w, caption);
        buildTabQueue(w);
    }

    // The first line is shown afresh: edits of the displayed entry are dropped.
    w.view.selectListLine(1);
    IndexRow row;
    if (activeQueue(w).get(1, row)) {
        s.currentPointer = row.pointer;
        s.letter = letterOfKey(activeSortKey(s, row));
        w.file.get(s.currentPointer);
        s.currentSortKey = listKey(s, row);
        s.currentKeyType = row.keyType;
    }
    s.totalEntries = s.allQueue.count();
    redrawWindow(w);
    s.currentRecord = w.file.record;
    s.recordChanged = false;

    enableNewAndDuplicate(w);
    refreshPictureBox(w);
}

} // namespace lark
