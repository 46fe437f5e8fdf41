#include "mainwindow/indexqueues.h"

#include "catalogue/backup.h"
#include "catalogue/cataloguefile.h"
#include "catalogue/errorcheck.h"
#include "mainwindow/categories.h"
#include "mainwindow/commands.h"
#include "mainwindow/editing.h"
#include "mainwindow/find.h"
#include "mainwindow/mainwindow.h"
#include "mainwindow/redraw.h"
#include "mainwindow/view.h"
#include "runtime/errorstate.h"
#include "runtime/formats.h"
#include "runtime/runtime.h"
#include "windows/picturebox.h"

#include <QSet>

#include <algorithm>
#include <cstring>

namespace lark {

namespace {
    IndexRow indexRowOf(const CardRecord& record, qint32 position)
    {
        IndexRow row;
        row.pointer = position;
        row.starKey = record.artistKey;
        row.titleKey = record.titleKey;
        row.category = record.category;
        return row;
    }

    // The order of ALLQUEUE: by STARKEY while "Sort by Brand:" is ticked, else by TITLEKEY.
    Queue<IndexRow>::Less allQueueOrder(bool byBrand)
    {
        if (byBrand)
            return [](const IndexRow& a, const IndexRow& b) { return textLess(a.starKey, b.starKey); };
        return [](const IndexRow& a, const IndexRow& b) { return textLess(a.titleKey, b.titleKey); };
    }

    // Fills `queue` with `rows` in ascending order of their list key, equal keys
    // in the order they came. The keys are sorted as UTF-8 bytes, which is their
    // code point order, written one after another into one block, each with its
    // first eight bytes beside it as a number: most comparisons end at that
    // number, and the others read from the block, not from texts spread over the
    // heap.
    void fillInListOrder(Queue<IndexRow>& queue, std::vector<IndexRow>& rows, bool byBrand)
    {
        struct Keyed
        {
            quint64 head; // the first eight bytes, big-endian, zero-padded
            quint32 offset;
            quint32 length;
            quint32 row;
        };
        QByteArray block;
        std::vector<Keyed> keyed;
        keyed.reserve(rows.size());
        for (size_t i = 0; i < rows.size(); ++i) {
            const QStringView key = clippedView(byBrand ? rows[i].starKey : rows[i].titleKey);
            const auto offset = quint32(block.size());
            block += key.toUtf8();
            Keyed k { 0, offset, quint32(block.size()) - offset, quint32(i) };
            for (quint32 b = 0; b < 8; ++b)
                k.head = (k.head << 8) | (b < k.length ? quint8(block[offset + b]) : 0u);
            keyed.push_back(k);
        }
        const char* bytes = block.constData();
        std::stable_sort(keyed.begin(), keyed.end(), [bytes](const Keyed& a, const Keyed& b) {
            if (a.head != b.head)
                return a.head < b.head;
            const int c = std::memcmp(bytes + a.offset, bytes + b.offset, std::min(a.length, b.length));
            return c != 0 ? c < 0 : a.length < b.length;
        });
        queue.clear();
        for (const Keyed& k : keyed)
            queue.append(std::move(rows[k.row]));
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

QString listKey(const MainState& s, const IndexRow& row)
{
    return s.listByStars ? row.starKey : row.titleKey;
}

QString activeSortKey(const MainState& s, const IndexRow& row)
{
    return s.binding == ListBinding::ShowFind ? row.sortKey : listKey(s, row);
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
    showActiveList(w);
}

void bindShowTab(MainWindow& w, const QString& caption)
{
    w.state.binding = ListBinding::ShowTab;
    w.state.currentText = clip(caption);
    showActiveList(w);
}

void bindShowFind(MainWindow& w, const QString& caption)
{
    w.state.binding = ListBinding::ShowFind;
    w.state.currentText = clip(caption);
    showActiveList(w);
}

void showActiveList(MainWindow& w)
{
    const Queue<IndexRow>& queue = activeQueue(w);
    QStringList rows;
    rows.reserve(queue.count());
    for (const IndexRow& row : queue.rows())
        rows.append(activeSortKey(w.state, row));
    const int selected = w.view.selectedListLine();
    w.view.setListRows(rows);
    if (selected >= 1 && selected <= rows.size())
        w.view.selectListLine(selected);
}

bool selectLineOf(MainWindow& w, qint32 position)
{
    if (position == 0)
        return false;
    const auto& rows = activeQueue(w).rows();
    for (size_t i = 0; i < rows.size(); ++i) {
        if (rows[i].pointer == position) {
            w.view.selectListLine(int(i) + 1);
            return true;
        }
    }
    return false;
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
    const QString& file = w.file.record.graphicFile;
    w.view.setPicture(isBlank(file) ? QString() : clip(file));
    // The view fits the picture within the largest box.
    w.state.iWidth = qMin(w.state.iWidth, kPictureBoxLargest.width());
    w.state.iHeight = qMin(w.state.iHeight, kPictureBoxLargest.height());
}

// ---- The routines ----

void buildKeys(MainWindow& w)
{
    buildKeys(w.file.record);
}

void insertQueue(MainWindow& w)
{
    MainState& s = w.state;
    s.allQueue.insertSorted(indexRowOf(w.file.record, w.file.position()), allQueueOrder(s.listByStars));
    if (s.binding == ListBinding::ShowAll)
        showActiveList(w);
}

void deleteQueue(MainWindow& w)
{
    MainState& s = w.state;
    const qint32 position = w.file.position();
    IndexRow row;
    while (s.allQueue.find([position](const IndexRow& r) { return r.pointer == position; }, row)) {
        if (!s.allQueue.removeLast()) {
            checkError(QString::fromLatin1(CantCaption::DeleteElement));
            break;
        }
    }
    if (!sameText(s.currentText, QString::fromLatin1(kAllTab)))
        buildTabQueue(w);
    else if (s.binding == ListBinding::ShowAll)
        showActiveList(w);
}

void buildTabQueue(MainWindow& w)
{
    MainState& s = w.state;
    s.tabQueue.clear();
    for (const IndexRow& row : s.allQueue.rows()) {
        if (!sameText(row.category, s.currentText))
            continue;
        IndexRow copy = row;
        copy.category.clear();
        s.tabQueue.append(std::move(copy));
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
    MainState& s = w.state;
    CatalogueFile& file = w.file;
    // The list's lines go first, so the old lines are not held while the new are read.
    w.view.setListRows({});
    s.allQueue.clear();
    if (fromOpen) {
        s.tabQueue.clear();
        s.categoryQueue.clear();
        s.artistQueue.clear();
    }
    if (!file.isOpen())
        return;

    const QSet<qint32> kept = recordsHeldForUndo(w);
    std::vector<IndexRow> rows;
    std::vector<qint32> removed; // what leaves the file, once the whole file is read
    rows.reserve(size_t(qMax<qint64>(0, file.recordCount())));
    QSet<QString> categories;
    QSet<QString> brands;
    // Cards are gathered and sorted once at the end: inserting each in its
    // place would cost a move of half the list per card.
    bool purging = file.begin();
    bool complete = false;
    file.set();
    if (file.next()) { // the header record, never listed
        while (file.next()) {
            const CardRecord& record = file.record;
            if (record.deleted != 0 || isBlank(record.title)) {
                if (purging && !kept.contains(file.position()))
                    removed.push_back(file.position());
                continue;
            }
            if (fromOpen) {
                if (!isBlank(record.category))
                    categories.insert(clip(record.category));
                if (!isBlank(record.artist))
                    brands.insert(clip(record.artist));
            }
            rows.push_back(indexRowOf(record, file.position()));
        }
    }
    complete = errorCode() == Err::RecordNotAvailable;
    if (purging && complete && !removed.empty()) {
        // What is to leave the file goes to the backup folder before any of it leaves.
        const QString backupFailed = backupBeforePurge(file, removed, w.runtime.today(), w.runtime.timeOfDay());
        if (!backupFailed.isEmpty())
            w.view.setStatusText(backupFailed);
        const ErrorState walked = lastError();
        for (const qint32 position : removed) {
            if (!file.get(position) || !file.remove()) {
                file.rollback(); // the file stays as it was
                purging = false;
                restoreError(walked);
                break;
            }
        }
    }
    if (purging) {
        if (complete)
            file.commit();
        else
            file.rollback();
    }
    fillInListOrder(s.allQueue, rows, s.listByStars);
    if (fromOpen) {
        fillSorted(s.categoryQueue, categories, &CategoryRow::category);
        fillSorted(s.artistQueue, brands, &ArtistRow::artist);
    }
}

void displaySelection(MainWindow& w)
{
    MainState& s = w.state;
    if (s.allQueue.empty()) {
        // No card is displayed: there is nothing to save.
        s.currentPointer = 0;
        s.currentRecord = CardRecord();
        s.recordChanged = false;
        disableControl(w, Control::Save);
        disableControl(w, Control::QuenbySave);
        w.view.setEntriesReadOnly(false);
        return;
    }
    s.totalEntries = s.allQueue.count();
    // Under the find tab a found card is only looked at; a new card is typed.
    w.view.setEntriesReadOnly(s.pendingFind != 0 && s.pendingAdd == 0);

    Queue<IndexRow>& queue = activeQueue(w);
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
        checkError(QString::fromLatin1(CantCaption::SelectLarkspur));
    redrawWindow(w);
    s.currentRecord = w.file.record;
    if (got) {
        s.currentSortKey = listKey(s, row);
        s.currentKeyType = row.keyType;
    }
    s.recordChanged = false;
    disableControl(w, Control::Save);
    disableControl(w, Control::QuenbySave);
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
    const qint32 wanted = s.clickedPosition != 0 ? s.clickedPosition : s.currentPointer;
    if (selectLineOf(w, wanted)) {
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

} // namespace lark
