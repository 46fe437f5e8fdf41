#include "mainwindow/lists.h"

#include "catalogue/backup.h"
#include "catalogue/cataloguefile.h"
#include "catalogue/errorcheck.h"
#include "mainwindow/editing.h"
#include "mainwindow/find.h"
#include "mainwindow/mainwindow.h"
#include "mainwindow/window.h"
#include "runtime/errorstate.h"
#include "runtime/formats.h"
#include "runtime/runtime.h"
#include "runtime/texts.h"
#include "windows/picturebox.h"

#include <QSet>

#include <algorithm>
#include <cstring>
#include <future>

namespace lark {

// ---- The index queues ----

namespace {
    IndexRow indexRowOf(const CardRecord& record, qint32 position)
    {
        IndexRow row;
        row.pointer = position;
        row.blankCardName = isBlank(record.cardName);
        row.texts.set({}, record.brandKey, record.cardNameKey, record.category);
        return row;
    }

    RowTexts::Slot listSlot(bool byBrand)
    {
        return byBrand ? RowTexts::Brand : RowTexts::CardName;
    }

    // The order of the full list: by brand key while "Sort by Brand:" is ticked, else by card-name key.
    Queue<IndexRow>::Less allQueueOrder(bool byBrand)
    {
        const RowTexts::Slot slot = listSlot(byBrand);
        return [slot](const IndexRow& a, const IndexRow& b) {
            return bytesLess(a.texts.bytes(slot), b.texts.bytes(slot));
        };
    }
} // namespace

void sortInListOrder(std::vector<IndexRow>& rows, bool byBrand)
{
    sortByText(rows, listSlot(byBrand));
}

namespace {
    // Fills `queue` with `rows` in list order.
    void fillInListOrder(Queue<IndexRow>& queue, std::vector<IndexRow>& rows, bool byBrand)
    {
        sortInListOrder(rows, byBrand);
        queue.assign(std::move(rows));
        rows.clear();
    }

    // The distinct values in byte order.
    template <class Row> void fillSorted(Queue<Row>& queue, const QSet<QString>& values, QString Row::*member)
    {
        std::vector<QString> sorted(values.begin(), values.end());
        std::sort(sorted.begin(), sorted.end(), textLess);
        queue.clear();
        for (QString& value : sorted) {
            Row row;
            row.*member = std::move(value);
            queue.append(std::move(row));
        }
    }
} // namespace

// ---- The active queue and the bindings ----

Queue<IndexRow>& activeQueue(MainWindow& w)
{
    return w.state.binding == ListBinding::ShowAll ? w.state.allQueue : w.state.tabQueue;
}

const Queue<IndexRow>& activeQueue(const MainState& s)
{
    return s.binding == ListBinding::ShowAll ? s.allQueue : s.tabQueue;
}

int cardCount(const MainState& s)
{
    const int rows = s.allQueue.count();
    // A new entry's line is the last one of the list it was added to.
    if (s.pendingAdd != 0 && rows > 0 && s.allQueue.at(rows).pointer == s.pendingAdd)
        return rows - 1;
    return rows;
}

int MainWindow::ActiveLines::lineCount() const
{
    return activeQueue(m_state).count();
}

QString MainWindow::ActiveLines::lineText(int line) const
{
    const Queue<IndexRow>& queue = activeQueue(m_state);
    if (line < 1 || line > queue.count())
        return {};
    return activeSortKey(m_state, queue.at(line));
}

QString listKey(const MainState& s, const IndexRow& row)
{
    return s.listByBrand ? row.brandKey() : row.cardNameKey();
}

QString activeSortKey(const MainState& s, const IndexRow& row)
{
    return s.binding == ListBinding::ShowFind ? row.sortKey() : listKey(s, row);
}

int letterOfKey(const QString& key)
{
    const QChar first = key.isEmpty() ? QChar(u' ') : key.at(0);
    return int(first.toUpper().unicode()) - 64;
}

void bindShowAll(MainWindow& w)
{
    w.state.binding = ListBinding::ShowAll;
    w.state.currentText = QString::fromLatin1(kAllTab);
    w.state.shownList.valid = false; // shown anew
    showActiveList(w);
}

void bindShowTab(MainWindow& w, const QString& caption)
{
    w.state.binding = ListBinding::ShowTab;
    w.state.currentText = clip(caption);
    w.state.shownList.valid = false;
    showActiveList(w);
}

void bindShowFind(MainWindow& w, const QString& caption)
{
    w.state.binding = ListBinding::ShowFind;
    w.state.currentText = clip(caption);
    w.state.shownList.valid = false;
    showActiveList(w);
}

namespace {
    // The noted changes go to `shown` when `queue` is the one the view shows.
    ShownList* tracking(MainState& s, const Queue<IndexRow>& queue)
    {
        ShownList& shown = s.shownList;
        if (!shown.valid || &queue != &activeQueue(s) || shown.binding != s.binding
            || shown.byBrand != s.listByBrand)
            return nullptr;
        shown.changed = true;
        return &shown;
    }

    // The view hears of the lines between the untouched head and tail: as
    // changed where as many lines stand as before, the rest as come or gone.
    void tellChanges(MainView& view, const ShownList& shown)
    {
        const int shortest = std::min(shown.count, shown.length);
        const int head = std::min(shown.head, shortest);
        const int tail = std::min(shown.tail, shortest - head);
        const int before = shown.count - head - tail;
        const int after = shown.length - head - tail;
        const int common = std::min(before, after);
        if (common > 0)
            view.listLinesChanged(head + 1, common);
        if (before > after)
            view.listLinesRemoved(head + 1 + common, before - after);
        else if (after > before)
            view.listLinesInserted(head + 1 + common, after - before);
    }
} // namespace

void noteLineInserted(MainState& s, const Queue<IndexRow>& queue, int line)
{
    if (ShownList* shown = tracking(s, queue)) {
        shown->head = std::min(shown->head, line - 1);
        shown->tail = std::min(shown->tail, shown->length - line + 1);
        ++shown->length;
    }
}

void noteLineRemoved(MainState& s, const Queue<IndexRow>& queue, int line)
{
    if (ShownList* shown = tracking(s, queue)) {
        shown->head = std::min(shown->head, line - 1);
        shown->tail = std::min(shown->tail, shown->length - line);
        --shown->length;
    }
}

void noteLinesReplaced(MainState& s, const Queue<IndexRow>& queue, int head, int tail)
{
    if (ShownList* shown = tracking(s, queue)) {
        shown->head = std::min(shown->head, head);
        shown->tail = std::min(shown->tail, tail);
        shown->length = queue.count();
    }
}

void showActiveList(MainWindow& w)
{
    MainState& s = w.state;
    ShownList& shown = s.shownList;
    const int count = activeQueue(s).count();
    const int selected = w.view.selectedListLine();
    // Only changes noted since the lines were last shown are told as such;
    // anything else shows the lines anew.
    const bool follow = shown.valid && shown.changed && shown.binding == s.binding
        && shown.byBrand == s.listByBrand && shown.length == count && w.view.listRowCount() == shown.count;
    if (follow)
        tellChanges(w.view, shown);
    else
        w.view.showListLines(&w.lines);
    shown = ShownList { true, s.binding, s.listByBrand, count, count, count, count, false };
    // The selected line number stays while the list still has that many lines.
    if (selected >= 1 && selected <= count)
        w.view.selectListLine(selected);
    else if (follow)
        w.view.selectListLine(0);
}

int lineOf(const MainState& s, const Queue<IndexRow>& queue, qint32 pointer, std::initializer_list<int> hints,
    const QString* key)
{
    if (pointer == 0)
        return 0;
    const auto& rows = queue.rows();
    const int count = int(rows.size());
    for (int line : hints) {
        if (line >= 1 && line <= count && rows[size_t(line - 1)].pointer == pointer)
            return line;
    }
    // The full list, and the tab's list under a category tab, are in the order of their list keys.
    if (key && (&queue == &s.allQueue || s.binding == ListBinding::ShowTab)) {
        const auto keyLess
            = [&s](const IndexRow& row, const QString& k) { return textLess(listKey(s, row), k); };
        auto at = std::lower_bound(rows.begin(), rows.end(), *key, keyLess);
        for (; at != rows.end() && sameText(listKey(s, *at), *key); ++at) {
            if (at->pointer == pointer)
                return int(at - rows.begin()) + 1;
        }
    }
    for (int i = 0; i < count; ++i) {
        if (rows[size_t(i)].pointer == pointer)
            return i + 1;
    }
    return 0;
}

QString recordListKey(const MainState& s, const CardRecord& record)
{
    return s.listByBrand ? record.brandKey : record.cardNameKey;
}

bool selectLineOf(MainWindow& w, qint32 position)
{
    const MainState& s = w.state;
    const Queue<IndexRow>& queue = activeQueue(s);
    const int selected = w.view.selectedListLine();
    // The card displayed, or the one last read or added, by the key its line has.
    QString key;
    if (position == w.file.position())
        key = recordListKey(s, w.file.record);
    else if (position == s.currentPointer)
        key = recordListKey(s, s.currentRecord);
    const int line = lineOf(s, queue, position,
        { queue.lastPosition(), selected, selected - 1, selected + 1 }, key.isNull() ? nullptr : &key);
    if (line == 0)
        return false;
    w.view.selectListLine(line);
    return true;
}

void postTabChange(MainWindow& w)
{
    MainWindow* window = &w;
    w.runtime.postEvent([window] {
        dispatch(*window, Event { Control::Sheet, EventKind::NewSelection, window->view.selectedTab(), {} });
    });
}

void refreshPictureBox(MainWindow& w)
{
    w.state.iWidth = kPictureBoxSize.width();
    w.state.iHeight = kPictureBoxSize.height();
    const QString& file = w.file.record.pictureFile;
    w.view.setPicture(isBlank(file) ? QString() : clip(file));
    // The view fits the picture within the largest box.
    w.state.iWidth = qMin(w.state.iWidth, kPictureBoxLargest.width());
    w.state.iHeight = qMin(w.state.iHeight, kPictureBoxLargest.height());
}

// ---- The queues' routines and the catalogue scan ----

void buildKeys(MainWindow& w)
{
    buildKeys(w.file.record);
}

void insertQueue(MainWindow& w)
{
    MainState& s = w.state;
    s.allQueue.insertSorted(indexRowOf(w.file.record, w.file.position()), allQueueOrder(s.listByBrand));
    noteLineInserted(s, s.allQueue, s.allQueue.lastPosition());
    if (s.binding == ListBinding::ShowAll)
        showActiveList(w);
}

void deleteQueue(MainWindow& w)
{
    MainState& s = w.state;
    removeRowsOf(w, s.allQueue, w.file.position());
    if (!sameText(s.currentText, QString::fromLatin1(kAllTab)))
        buildTabQueue(w);
    else if (s.binding == ListBinding::ShowAll)
        showActiveList(w);
}

void removeRowsOf(MainWindow& w, Queue<IndexRow>& queue, qint32 pointer)
{
    MainState& s = w.state;
    const int selected = &queue == &activeQueue(s) ? w.view.selectedListLine() : 0;
    QString key;
    if (pointer == w.file.position())
        key = recordListKey(s, w.file.record);
    else if (pointer == s.currentPointer)
        key = recordListKey(s, s.currentRecord);
    // A new entry's blank line stands last.
    const int line = lineOf(s, queue, pointer, { selected, queue.count() }, key.isNull() ? nullptr : &key);
    if (line == 0)
        return;
    IndexRow row;
    if (!queue.get(line, row) || !queue.removeLast()) {
        checkError(CatalogueText::tr(CantCaption::DeleteElement));
        return;
    }
    noteLineRemoved(s, queue, line);
}

void buildTabQueue(MainWindow& w)
{
    MainState& s = w.state;
    // The lines shown before, to tell the view which of them changed.
    const bool shown = s.binding == ListBinding::ShowTab && s.shownList.valid;
    std::vector<qint32> before;
    if (shown) {
        before.reserve(size_t(s.tabQueue.count()));
        for (const IndexRow& row : s.tabQueue.rows())
            before.push_back(row.pointer);
    }
    s.tabQueue.clear();
    const QByteArray category = clippedView(s.currentText).toUtf8();
    for (const IndexRow& row : s.allQueue.rows()) {
        if (row.texts.bytes(RowTexts::Category) == category)
            s.tabQueue.append(row);
    }
    if (shown) {
        const auto& rows = s.tabQueue.rows();
        const size_t shortest = std::min(before.size(), rows.size());
        size_t head = 0;
        while (head < shortest && before[head] == rows[head].pointer)
            ++head;
        size_t tail = 0;
        while (tail < shortest - head
            && before[before.size() - 1 - tail] == rows[rows.size() - 1 - tail].pointer)
            ++tail;
        // The lines are told against the list as it was before this change.
        noteLinesReplaced(s, s.tabQueue, int(head), int(tail));
    }
    if (s.binding != ListBinding::ShowAll)
        showActiveList(w);
    if (s.tabQueue.empty()) {
        w.view.selectTab(kAllTabNumber);
        postTabChange(w);
    }
}

void catalogueScan(MainWindow& w, bool fromOpen)
{
    // The list lets its lines go first: the queues are emptied under it.
    w.view.showListLines(nullptr);
    w.state.shownList.valid = false;
    const QString notice = scanCatalogue(w, fromOpen);
    if (!notice.isEmpty())
        w.view.setStatusText(notice);
}

QString partlyReadText(const QString& file, const ErrorState& error)
{
    return MainWindowText::tr(
        "Could not read all of %1: %2. The cards listed may not be all the catalogue holds.")
        .arg(clip(file), describeError(error));
}

QString scanCatalogue(MainWindow& w, bool fromOpen)
{
    MainState& s = w.state;
    CatalogueFile& file = w.file;
    s.allQueue.clear();
    s.listPartial = false;
    if (fromOpen) {
        s.tabQueue.clear();
        s.categoryQueue.clear();
        s.brandQueue.clear();
    }
    if (!file.isOpen())
        return {};

    const QSet<qint32> kept = recordsHeldForUndo(w);
    QString backupFailed; // why the backup before the purge could not be written
    std::vector<IndexRow> rows;
    rows.reserve(size_t(qMax<qint64>(0, file.recordCount())));
    std::vector<qint32> removed;
    QSet<QByteArray> categories;
    QSet<QByteArray> brands;
    const auto addDistinct = [](QSet<QByteArray>& values, QByteArrayView value) {
        if (!value.isEmpty() && !values.contains(QByteArray::fromRawData(value.data(), value.size())))
            values.insert(value.toByteArray());
    };
    // Only the fields the lists need are read. The cards are gathered and sorted
    // once at the end: inserting each in its place would cost a move of half the
    // list per card. What the scan removes goes once it has read the whole file.
    enum
    {
        Deleted,
        CardName,
        Category,
        Brand,
        BrandKey,
        CardNameKey
    };
    CatalogueFile::FieldScan scan(
        file, { F::Deleted, F::CardName, F::Category, F::Brand, F::BrandKey, F::CardNameKey });
    // One transaction: what the scan read is what it removes. It takes the
    // writer's lock at the first removal, after the backup has read the file.
    bool purging = file.beginReadingFirst();
    if (scan.open() && scan.next()) { // the header record, never listed
        while (scan.next()) {
            if (scan.number(Deleted) != 0 || scan.text(CardName).isEmpty()) {
                if (!kept.contains(scan.position()))
                    removed.push_back(scan.position());
                continue;
            }
            if (fromOpen) {
                addDistinct(categories, scan.decodedText(Category));
                addDistinct(brands, scan.decodedText(Brand));
            }
            IndexRow row;
            row.pointer = scan.position();
            row.texts.setBytes(
                {}, scan.decodedText(BrandKey), scan.decodedText(CardNameKey), scan.decodedText(Category));
            rows.push_back(std::move(row));
        }
    }
    // Any other end (a damaged page, a read the system refused) leaves part of the file unread.
    const ErrorState scanEnd = lastError();
    const bool complete = scanEnd.code == Err::RecordNotAvailable;
    scan.close();
    if (purging) {
        if (complete && !removed.empty()) {
            // What is to leave the file goes to the backup folder before any of it
            // leaves for good: read first, it goes to the disk while the records
            // are removed, and the removal is committed once it is there.
            PurgeBackup backup(file, removed, w.runtime.today(), w.runtime.timeOfDay());
            const ErrorState walked = lastError();
            for (qint32 position : removed) {
                if (!file.removeAt(position)) {
                    purging = false;
                    break;
                }
            }
            if (!purging)
                restoreError(walked);
            backupFailed = backup.finish();
        }
        if (complete && purging)
            file.commit();
        else
            file.rollback(); // the file stays as it was
    }
    fillInListOrder(s.allQueue, rows, s.listByBrand);
    if (fromOpen) {
        const auto texts = [](const QSet<QByteArray>& values) {
            QSet<QString> set;
            set.reserve(values.size());
            for (const QByteArray& value : values)
                set.insert(QString::fromUtf8(value));
            return set;
        };
        fillSorted(s.categoryQueue, texts(categories), &CategoryRow::category);
        fillSorted(s.brandQueue, texts(brands), &BrandRow::brand);
    }
    if (!complete) {
        // The cards read are listed; nothing was removed, and the collector is told.
        s.listPartial = true;
        return partlyReadText(file.name, scanEnd);
    }
    return backupFailed;
}

bool purgeListedCatalogue(MainWindow& w)
{
    MainState& s = w.state;
    CatalogueFile& file = w.file;
    // A list the scan could not read whole is never taken for what the file holds.
    if (!file.isOpen() || s.listPartial)
        return false;
    std::vector<qint32> deleted;
    if (!file.markedDeleted(deleted))
        return false;
    const qint64 records = file.recordCount();
    const qint32 header = file.firstPosition();
    const qint32 last = file.lastPosition();
    if (errorCode() != Err::None || header < 1 || last < header)
        return false;
    // Every record is the header, a record marked deleted or a listed card,
    // each once: else the file holds what the window does not know of.
    std::vector<quint8> seen(size_t(last) + 1, 0);
    seen[size_t(header)] = 1;
    qint64 known = 1;
    for (qint32 position : deleted) {
        if (position < 1 || position > last)
            return false;
        known += seen[size_t(position)] ? 0 : 1;
        seen[size_t(position)] = 1;
    }
    for (const IndexRow& row : s.allQueue.rows()) {
        if (row.pointer < 1 || row.pointer > last || seen[size_t(row.pointer)])
            return false;
        seen[size_t(row.pointer)] = 1;
        ++known;
    }
    if (records != known)
        return false;

    const QSet<qint32> kept = recordsHeldForUndo(w);
    std::vector<qint32> removed;
    for (qint32 position : deleted) {
        if (position != header && !kept.contains(position))
            removed.push_back(position);
    }
    for (const IndexRow& row : s.allQueue.rows()) {
        if (row.blankCardName && !kept.contains(row.pointer))
            removed.push_back(row.pointer);
    }
    std::sort(removed.begin(), removed.end());

    // The list lets its lines go first: the queue is rearranged under it.
    w.view.showListLines(nullptr);
    s.shownList.valid = false;
    const auto sortListed = [&s] {
        s.allQueue.rearrange([&s](std::vector<IndexRow>& rows) {
            rows.erase(
                std::remove_if(rows.begin(), rows.end(), [](const IndexRow& r) { return r.blankCardName; }),
                rows.end());
            sortInListOrder(rows, s.listByBrand);
        });
    };
    if (removed.empty()) {
        sortListed();
        return true;
    }
    // The list is sorted on threads of its own while the records leave the
    // file: the two share nothing, and the sort is done before this returns.
    std::future<void> sorted = std::async(std::launch::async, sortListed);

    // What is to leave the file goes to the backup folder before any of it
    // leaves for good: read first, it goes to the disk while the records are
    // removed, and the removal is committed once it is there.
    PurgeBackup backup(file, removed, w.runtime.today(), w.runtime.timeOfDay());
    bool purging = file.begin();
    // Its pages are held until the commit. (The open's purge does without: the
    // memory freed afterwards stays with the process, and the open keeps small.)
    if (purging)
        file.allowLargeChange();
    for (size_t i = 0; purging && i < removed.size(); ++i) {
        if (!file.removeAt(removed[i])) {
            file.rollback();
            purging = false;
        }
    }
    const QString backupFailed = backup.finish();
    if (purging)
        file.commit(); // else the file stays as it was: the next scan removes them
    sorted.get();
    if (!backupFailed.isEmpty())
        w.view.setStatusText(backupFailed);
    return true;
}

namespace {
    // No card is displayed: there is nothing to save, and the entry area is
    // emptied, so that it never shows a card that is gone (the last one deleted).
    void displayNoCard(MainWindow& w)
    {
        MainState& s = w.state;
        s.currentPointer = 0;
        s.currentRecord = CardRecord();
        s.recordChanged = false;
        endRefusal(w);
        disableControl(w, Control::Save);
        disableControl(w, Control::CardSave);
        if (s.pendingAdd == 0) {
            w.file.record = CardRecord();
            redrawWindow(w);
            refreshPictureBox(w);
        }
    }
} // namespace

void displaySelection(MainWindow& w)
{
    MainState& s = w.state;
    if (s.allQueue.empty()) {
        displayNoCard(w);
        w.view.setEntriesReadOnly(false);
        return;
    }
    s.totalEntries = cardCount(s);
    // Under the find tab a found card is only looked at; a new card is typed.
    w.view.setEntriesReadOnly(s.pendingFind != 0 && s.pendingAdd == 0);

    Queue<IndexRow>& queue = activeQueue(w);
    if (queue.empty() && s.binding == ListBinding::ShowFind) {
        // Every card found has been deleted.
        displayNoCard(w);
        return;
    }
    IndexRow row;
    const bool got = queue.get(w.view.selectedListLine(), row);
    if (got) {
        s.currentPointer = row.pointer;
        s.letter = letterOfKey(activeSortKey(s, row));
    }
    if (queue.empty() && s.binding == ListBinding::ShowTab) {
        // The category of the selected tab has no cards left: its tab goes once,
        // and "ALL" is shown here and now, with the displayed card's line when
        // it is still listed (a save moved it to another category). The tab
        // change posted when the tab's list emptied then finds "ALL" shown.
        deleteCategory(w);
        w.view.selectTab(kAllTabNumber);
        s.currentTab = kAllTabNumber;
        bindShowAll(w);
        if (!selectLineOf(w, s.currentPointer))
            w.view.selectListLine(1);
        displaySelection(w);
        return;
    }
    if (!w.file.get(s.currentPointer))
        checkError(CatalogueText::tr(CantCaption::SelectLarkspur));
    endRefusal(w);
    redrawWindow(w);
    s.currentRecord = w.file.record;
    if (got) {
        s.currentSortKey = listKey(s, row);
        s.currentKeyType = row.keyType;
    }
    s.recordChanged = false;
    disableControl(w, Control::Save);
    disableControl(w, Control::CardSave);
    if (s.pendingFind != 0)
        highlightFindMatches(w);
    refreshPictureBox(w);
}

void selectCurrentEntry(MainWindow& w)
{
    MainState& s = w.state;
    if (!isBlank(s.newSortKey))
        s.currentSortKey = s.newSortKey;
    const Queue<IndexRow>& queue = activeQueue(w);
    const auto& rows = queue.rows();
    if (s.clickedPosition != 0) {
        // The line clicked moved by a line at most, as the card saved left its line and took another.
        const int selected = w.view.selectedListLine();
        const QString* key = s.binding == ListBinding::ShowFind ? nullptr : &s.newSortKey;
        const int line = lineOf(s, queue, s.clickedPosition, { selected, selected - 1, selected + 1 }, key);
        if (line != 0) {
            w.view.selectListLine(line);
            refreshPictureBox(w);
            return;
        }
    } else if (selectLineOf(w, s.currentPointer)) {
        refreshPictureBox(w);
        return;
    }
    for (size_t i = 0; i < rows.size(); ++i) {
        if (sameText(activeSortKey(s, rows[i]), s.currentSortKey)) {
            w.view.selectListLine(int(i) + 1);
            break;
        }
    }
    refreshPictureBox(w);
}

// ---- The list's events ----
// The events that move the list: a tab of the sheet selected, a letter radio
// chosen, another line clicked, "Sort by Brand:" ticked or cleared.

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
            // tab change that buildTabQueue posted brings the list to "ALL".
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

    // Only a card whose values changed is saved, however the focus moved.
    bool save = s.pendingAdd == 0 && cardEdited(w);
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
    s.totalEntries = cardCount(s);
    redrawWindow(w);
    s.currentRecord = w.file.record;
    s.recordChanged = false;

    enableNewAndDuplicate(w);
    refreshPictureBox(w);
}

// ---- The categories and brands ----

namespace {
    // The 1-based position of `value` in a list held in byte order; 0 when it is not there.
    template <class Row> int positionOf(const Queue<Row>& queue, const QString& value, QString Row::*member)
    {
        const auto& rows = queue.rows();
        const auto at = std::lower_bound(rows.begin(), rows.end(), value,
            [member](const Row& row, const QString& v) { return textLess(row.*member, v); });
        if (at == rows.end() || compareText((*at).*member, value) != 0)
            return 0;
        return int(at - rows.begin()) + 1;
    }

    template <class Row> QStringList valuesOf(const Queue<Row>& queue, QString Row::*member)
    {
        QStringList values;
        values.reserve(queue.count());
        for (const Row& row : queue.rows())
            values.append(row.*member);
        return values;
    }
} // namespace

bool isListedCategory(const MainState& s, const QString& category)
{
    return positionOf(s.categoryQueue, category, &CategoryRow::category) != 0;
}

bool isListedBrand(const MainState& s, const QString& brand)
{
    return positionOf(s.brandQueue, brand, &BrandRow::brand) != 0;
}

QString listedSpelling(const MainState& s, Control combo, const QString& typed)
{
    const QString value = clip(typed);
    const auto find = [&value](const auto& queue, auto member) {
        for (const auto& row : queue.rows()) {
            if (sameText(row.*member, value))
                return clip(row.*member); // listed as typed
        }
        for (const auto& row : queue.rows()) {
            if (QString::compare(clip(row.*member), value, Qt::CaseInsensitive) == 0)
                return clip(row.*member);
        }
        return value;
    };
    if (value.isEmpty())
        return value;
    if (combo == Control::Category)
        return find(s.categoryQueue, &CategoryRow::category);
    if (combo == Control::Brand)
        return find(s.brandQueue, &BrandRow::brand);
    return value;
}

void showCategoryChoices(MainWindow& w)
{
    w.view.setChoices(Control::Category, valuesOf(w.state.categoryQueue, &CategoryRow::category));
}

void showBrandChoices(MainWindow& w)
{
    w.view.setChoices(Control::Brand, valuesOf(w.state.brandQueue, &BrandRow::brand));
}

void buildCategoryTabs(MainWindow& w)
{
    MainState& s = w.state;
    CategoryRow row;
    for (int i = 1; i <= s.categoryQueue.count(); ++i) {
        if (!s.categoryQueue.get(i, row)) {
            checkError(CatalogueText::tr(CantCaption::GetCategory));
            continue;
        }
        w.view.addTab(row.category);
    }
}

void insertCategory(MainWindow& w)
{
    MainState& s = w.state;
    const QString category = clip(w.file.record.category);
    if (category.isEmpty() || isListedCategory(s, category))
        return;
    s.categoryQueue.insertSorted(CategoryRow { category },
        [](const CategoryRow& a, const CategoryRow& b) { return textLess(a.category, b.category); });

    // One more tab after the category tabs. A find tab stays last: the new tab
    // takes its caption, and the tab it leaves becomes the last category tab.
    if (s.pendingFind != 0) {
        const int findTab = s.pendingFind;
        w.view.addTab(w.view.tabCaption(findTab));
        s.pendingFind = w.view.tabCount();
        renameCategories(w);
        if (w.view.selectedTab() == findTab) {
            w.view.selectTab(s.pendingFind);
            if (s.currentTab == findTab)
                s.currentTab = s.pendingFind;
        }
    } else {
        w.view.addTab(category);
        renameCategories(w);
    }
    showCategoryChoices(w);
}

void insertBrand(MainWindow& w)
{
    MainState& s = w.state;
    const QString brand = clip(w.file.record.brand);
    if (brand.isEmpty() || isListedBrand(s, brand))
        return;
    s.brandQueue.insertSorted(
        BrandRow { brand }, [](const BrandRow& a, const BrandRow& b) { return textLess(a.brand, b.brand); });
    showBrandChoices(w);
}

void renameCategories(MainWindow& w)
{
    const auto& rows = w.state.categoryQueue.rows();
    for (size_t i = 0; i < rows.size(); ++i)
        w.view.setTabCaption(int(i) + 1 + kAllTabNumber, rows[i].category);
}

void deleteCategory(MainWindow& w)
{
    MainState& s = w.state;
    const int lastCategoryTab = s.categoryQueue.count() + kAllTabNumber;
    CategoryRow row;
    if (!s.categoryQueue.get(positionOf(s.categoryQueue, s.currentText, &CategoryRow::category), row)) {
        checkError(CatalogueText::tr(CantCaption::GetSheetChoice));
        return;
    }
    s.categoryQueue.removeLast();
    w.view.removeTab(lastCategoryTab);
    if (s.pendingFind > lastCategoryTab)
        --s.pendingFind;
    renameCategories(w);
    showCategoryChoices(w);
}

} // namespace lark
