#include "mainwindow/editing.h"

#include "catalogue/backup.h"
#include "catalogue/cataloguefile.h"
#include "catalogue/errorcheck.h"
#include "catalogue/labelslots.h"
#include "mainwindow/filecommands.h"
#include "mainwindow/find.h"
#include "mainwindow/lists.h"
#include "mainwindow/mainwindow.h"
#include "mainwindow/window.h"
#include "runtime/errorstate.h"
#include "runtime/formats.h"
#include "runtime/runtime.h"
#include "runtime/texts.h"
#include "runtime/typedvalues.h"
#include "windows/editors.h"
#include "windows/notices.h"
#include "windows/picturechoice.h"
#include "windows/viewgraphic.h"

#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>

#include <algorithm>
#include <array>
#include <memory>

namespace lark {

// ---- The entry area's fields ----

namespace {
    constexpr Picture text(int width)
    {
        return { Picture::Kind::Text, width };
    }
    constexpr Picture kMoney { Picture::Kind::Money, 14 };
    constexpr Picture kDate { Picture::Kind::Date, 10 };

    const std::array<EntryDef, 18> kEntries { {
        { Control::CardName, 1, F::CardName, text(100) },
        { Control::Category, 2, F::Category, text(80), true },
        { Control::Brand, 3, F::Brand, text(80), true },
        { Control::Theme, 6, F::Theme, text(50) },
        { Control::Location, 4, F::Location, text(80) },
        { Control::CardNumber, 7, F::CardNumber, text(50) },
        { Control::Series, 5, F::Series, text(80) },
        { Control::Value, 8, F::Value, kMoney },
        { Control::Team, 9, F::Team, text(50) },
        { Control::CardDate, 10, F::CardDate, kDate },
        { Control::Acquired, 11, F::Acquired, text(50) },
        { Control::Custom1, 17, F::Custom1, text(50) },
        { Control::Drafted, 12, F::Drafted, text(80) },
        { Control::Custom2, 18, F::Custom2, text(50) },
        { Control::Condition, 13, F::Condition, text(80) },
        { Control::BuyPrice, 14, F::BuyPrice, kMoney },
        // The field holds 50 characters; what is typed beyond them is cut off.
        { Control::Position, 15, F::Position, text(80) },
        { Control::BuyDate, 16, F::BuyDate, kDate },
    } };

    qint64& amountOf(CardRecord& record, const FieldDef& def)
    {
        return record.*std::get<qint64 CardRecord::*>(def.member);
    }
    qint64 amountOf(const CardRecord& record, const FieldDef& def)
    {
        return record.*std::get<qint64 CardRecord::*>(def.member);
    }
} // namespace

QString Picture::text() const
{
    switch (kind) {
    case Kind::Text:
        return QStringLiteral("s%1").arg(width);
    case Kind::Money:
        return QStringLiteral("N$14.2B");
    case Kind::Date:
        return QStringLiteral("d2");
    }
    return {};
}

std::span<const EntryDef> entryDefs()
{
    return kEntries;
}

const EntryDef* entryDef(Control control)
{
    for (const EntryDef& entry : kEntries) {
        if (entry.control == control)
            return &entry;
    }
    return nullptr;
}

QString shownText(const CardRecord& record, const EntryDef& entry)
{
    const FieldDef& def = field(entry.field);
    switch (entry.picture.kind) {
    case Picture::Kind::Text:
        return textOf(record, def);
    case Picture::Kind::Money:
        return formatMoney(amountOf(record, def));
    case Picture::Kind::Date:
        return dateTextToDisplay(textOf(record, def));
    }
    return {};
}

bool storeEntry(CardRecord& record, const EntryDef& entry, const QString& typed, int thisYear)
{
    const FieldDef& def = field(entry.field);
    switch (entry.picture.kind) {
    case Picture::Kind::Text:
        setText(record, def, cutToWidth(typed, entry.picture.width));
        return true;
    case Picture::Kind::Money: {
        const std::optional<qint64> cents = readAmount(typed);
        if (!cents)
            return false;
        amountOf(record, def) = *cents;
        return true;
    }
    case Picture::Kind::Date: {
        QString& stored = textOf(record, def);
        // Unchanged text stays as it is, day number or not.
        if (typed.trimmed() == dateTextToDisplay(stored).trimmed())
            return true;
        const std::optional<QString> day = readDate(typed, thisYear);
        if (!day)
            return false;
        setText(record, def, *day);
        return true;
    }
    }
    return false;
}

bool storeEntry(CardRecord& record, const EntryDef& entry, const QString& typed)
{
    return storeEntry(record, entry, typed, currentYear());
}

// ---- The entries' events ----

namespace {
    // The status bar's words for an amount or a date being fixed: which entry,
    // what it holds, what it takes, and how to give up.
    QString refusedEntryText(const MainWindow& w, const EntryDef& entry, const QString& text)
    {
        const QString caption = clip(w.slots.caption(entry.slot));
        if (entry.picture.kind == Picture::Kind::Money)
            return MainWindowText::tr("%1: \"%2\" is not an amount. Type one such as 1,234.50, or press "
                                      "Escape to get back the one stored.")
                .arg(caption, text.trimmed());
        return MainWindowText::tr("%1: \"%2\" is not a date. Type one as month/day/year, such as "
                                  "12/25/1999, or press Escape to get back the one stored.")
            .arg(caption, text.trimmed());
    }

    // The box for an amount or a date that cannot be read, as the entry is left.
    MessageRequest unreadableEntryBox(const MainWindow& w, const EntryDef& entry, const QString& text)
    {
        const QString caption = clip(w.slots.caption(entry.slot));
        QString kept = shownText(w.file.record, entry);
        if (isBlank(kept))
            kept = MainWindowText::tr("blank");
        MessageRequest box;
        if (entry.picture.kind == Picture::Kind::Money) {
            box.caption = MainWindowText::tr("Not an Amount");
            box.text = MainWindowText::tr("%1: \"%2\" is not an amount Larkspur can read.|Amounts are typed "
                                          "as 1,234.50, 1234.5 or 1.234,50.|Fix it, or discard this change "
                                          "and keep what the card holds (%3).")
                           .arg(caption, text.trimmed(), kept);
        } else {
            box.caption = MainWindowText::tr("Not a Date");
            box.text = MainWindowText::tr("%1: \"%2\" is not a date Larkspur can read.|Dates are typed as "
                                          "12/25/1999, 4/5/91, 1999-12-25 or 25.12.1999, or as a year "
                                          "alone, 1991.|Fix it, or discard this change and keep what the "
                                          "card holds (%3).")
                           .arg(caption, text.trimmed(), kept);
        }
        box.icon = MessageIcon::Exclamation;
        box.buttons = Button::Retry | Button::Ignore;
        box.defaultButton = Button::Retry;
        box.labels = { { Button::Retry, unreadableFixText() }, { Button::Ignore, unreadableDiscardText() } };
        return box;
    }

    int thisYear(const MainWindow& w)
    {
        const QDate today = dateOfDay(w.runtime.today());
        return today.isValid() ? today.year() : currentYear();
    }

    // A category or a brand typed as one listed but for letter case takes the
    // listed spelling; the entry shows it.
    void takeListedSpelling(MainWindow& w, const EntryDef& entry)
    {
        if (!entry.combo)
            return;
        QString& stored = textOf(w.file.record, field(entry.field));
        const QString listed = listedSpelling(w.state, entry.control, stored);
        if (listed == clip(stored))
            return;
        setText(w.file.record, field(entry.field), listed);
        w.view.setText(entry.control, listed);
    }

    // Stores what `entry` shows as it is left; an amount or a date is shown
    // again in its picture. One that cannot be read is answered with a box:
    // "Fix it" gives the entry the focus with its text selected (the status bar
    // saying what it takes) and returns false, so whatever was to follow does
    // not; "Discard this change" shows the field as the card holds it again and
    // lets it follow.
    bool leaveEntry(MainWindow& w, const EntryDef& entry, const QString& text)
    {
        if (storeEntry(w.file.record, entry, text, thisYear(w))) {
            takeListedSpelling(w, entry);
            if (entry.picture.kind != Picture::Kind::Text) {
                w.view.setText(entry.control, shownText(w.file.record, entry));
                if (w.state.refusedEntry == entry.control)
                    endRefusal(w);
            }
            return true;
        }
        if (w.runtime.message(unreadableEntryBox(w, entry, text)) == Button::Ignore) {
            w.view.setText(entry.control, shownText(w.file.record, entry));
            if (w.state.refusedEntry == entry.control)
                endRefusal(w);
            return true;
        }
        w.view.setStatusText(refusedEntryText(w, entry, text));
        w.state.refusedEntry = entry.control;
        w.view.selectEntryText(entry.control, 1, 0);
        return false;
    }
} // namespace

QString unreadableFixText()
{
    return MainWindowText::tr("Fix it");
}

QString unreadableDiscardText()
{
    return MainWindowText::tr("Discard this change");
}

void entryEdited(MainWindow& w, const Event& event)
{
    const EntryDef* entry = entryDef(event.control);
    if (entry && entry->picture.kind == Picture::Kind::Text)
        storeEntry(w.file.record, *entry, event.text);
}

void entryAccepted(MainWindow& w, const Event& event)
{
    if (const EntryDef* entry = entryDef(event.control))
        leaveEntry(w, *entry, event.text);
}

void entryReverted(MainWindow& w, const Event& event)
{
    if (const EntryDef* entry = entryDef(event.control)) {
        w.view.setText(entry->control, shownText(w.file.record, *entry));
        if (w.state.refusedEntry == entry->control)
            endRefusal(w);
    }
}

void endRefusal(MainWindow& w)
{
    if (w.state.refusedEntry == Control::None)
        return;
    w.state.refusedEntry = Control::None;
    w.view.setStatusText({});
}

bool commitFocusedEntry(MainWindow& w)
{
    const FocusedEntry focused = w.view.focusedEntry();
    // An entry that was being fixed still shows what cannot be read, wherever the
    // focus went since (leaving it a second time is no new edit): it is read again.
    const EntryDef* refused = entryDef(w.state.refusedEntry);
    if (refused && refused->control != focused.entry
        && !leaveEntry(w, *refused, w.view.text(refused->control)))
        return false;
    const EntryDef* entry = entryDef(focused.entry);
    if (!entry)
        return true;
    // A text is in the buffer as it is typed; it is stored again in case the
    // entry took it from elsewhere (a completion). An amount or a date the user
    // did not touch stays as the buffer holds it.
    if (entry->picture.kind != Picture::Kind::Text && !focused.changed)
        return true;
    return leaveEntry(w, *entry, focused.text);
}

// ---- The list steps of editing and find ----

void showTotal(MainWindow& w)
{
    w.view.setText(Control::TotalEntries, QString::number(w.state.totalEntries));
}

bool positionKeepingBuffer(MainWindow& w, qint32 position)
{
    if (w.file.position() == position && position != 0)
        return true;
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
    removeRowsOf(w, s.tabQueue, oldPointer);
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
    if (s.binding == ListBinding::ShowTab && !sameText(v.tabCaption(s.currentTab), s.currentText)) {
        ++s.currentTab;
        v.selectTab(s.currentTab);
    }
}

// ---- The editing cycle and undo ----

namespace {

    constexpr Control kStartControls[]
        = { Control::New, Control::Duplicate, Control::CardNew, Control::CardDuplicate };

    void enableStart(MainWindow& w)
    {
        for (Control c : kStartControls)
            enableControl(w, c);
    }

    void enableSave(MainWindow& w, bool on)
    {
        for (Control c : { Control::Save, Control::CardSave })
            on ? enableControl(w, c) : disableControl(w, c);
    }

    // The card in the buffer (the file's current record), live, joins the lists
    // with its category and brand.
    void listLive(MainWindow& w)
    {
        insertQueue(w);
        insertCategory(w);
        insertBrand(w);
        followTabAfterInsert(w);
    }

    void stamp(MainWindow& w, qint32& date, qint32& time)
    {
        date = w.runtime.today();
        time = w.runtime.timeOfDay();
    }

    // A step of a transaction failed: it is rolled back, the error it met stays
    // in the error state, and the buffer holds what the collector edited.
    void abandon(MainWindow& w, const CardRecord& edited)
    {
        const KeptError kept;
        w.file.rollback();
        w.file.record = edited;
    }

    // The placeholder of a new entry, from the buffer. False when it could not be added.
    bool addPlaceholder(MainWindow& w, bool copy)
    {
        MainState& s = w.state;
        CardRecord& r = w.file.record;
        r.deleted = 1;
        stamp(w, r.createdDate, r.createdTime);
        r.changedDate = r.createdDate;
        r.changedTime = r.createdTime;
        if (!w.file.add())
            return false; // no message: the window stays as it was
        s.pendingAdd = w.file.position();
        for (Control c : kStartControls)
            disableControl(w, c);

        IndexRow row;
        row.pointer = s.pendingAdd;
        activeQueue(w).append(row);
        noteLineInserted(s, activeQueue(w), activeQueue(w).count());
        showActiveList(w);
        w.view.selectListLine(activeQueue(w).count());
        displaySelection(w);
        w.view.setFocus(Control::CardName);
        // A new entry counts as changed from the start: a click on another line
        // keeps it when it has a name. A copy may be saved as it is (a collector
        // owns two of one card); a new card once a value is typed.
        s.recordChanged = true;
        s.pendingIsCopy = copy;
        enableSave(w, copy);
        return true;
    }

    // The undo list's steps (below).
    std::unique_ptr<UndoStep> startStep(const UndoRow& row, const CardRecord& started, bool copy);
    std::unique_ptr<UndoStep> deleteStep(const UndoRow& row);
    void pushSave(MainWindow& w, const UndoRow& row, bool newEntry);

    // A new entry still pending when another is started: kept (saved) when it has
    // a name, else discarded, as a click on another line would. False when it
    // could not be saved (it stays pending, and nothing else is started).
    bool endPendingEntry(MainWindow& w)
    {
        const qint32 pending = w.state.pendingAdd;
        if (pending == 0)
            return true;
        if (isBlank(w.file.record.cardName)) {
            deletePendingAdd(w);
            return true;
        }
        w.state.pendingAdd = 0;
        if (saveRecord(w))
            return true;
        w.state.pendingAdd = pending;
        return false;
    }

    // New and Duplicate: the placeholder and its undo entry (UndoAction::NewCard).
    void startEntry(MainWindow& w, bool cleared)
    {
        MainState& s = w.state;
        if (!endPendingEntry(w))
            return;
        UndoRow undo;
        undo.sortKey = s.currentSortKey;
        undo.keyType = s.currentKeyType;
        undo.oldPointer = s.currentPointer;
        if (cleared) {
            w.file.record = CardRecord();
            // Under a category tab the new card takes the tab's category; the find
            // tab's caption is no category.
            if (s.binding == ListBinding::ShowTab)
                setText(w.file.record, field(F::Category), s.currentText);
        }
        const CardRecord started = w.file.record;
        if (!addPlaceholder(w, !cleared))
            return;
        s.currentPointer = s.pendingAdd;
        undo.action = UndoAction::NewCard;
        undo.pointer = s.currentPointer;
        s.undoQueue.push(startStep(undo, started, !cleared));
        updateUndoControls(w);
    }

    // The display after a discarded new entry: the line that stays selected, or
    // the last one, so the entry area never shows a card that is gone.
    void displayAfterDiscard(MainWindow& w)
    {
        MainState& s = w.state;
        if (activeQueue(w).empty()) {
            s.currentPointer = 0;
            return;
        }
        const int line = w.view.selectedListLine();
        if (line < 1 || line > w.view.listRowCount())
            w.view.selectListLine(w.view.listRowCount());
        displaySelection(w);
    }

    // The save's file steps and list steps; false when the transaction rolled
    // back (the message has been shown, the window is as it was).
    bool saveNewVersion(MainWindow& w)
    {
        MainState& s = w.state;
        CatalogueFile& f = w.file;
        const CardRecord edited = f.record;
        const qint32 oldPointer = s.currentPointer;
        // The version displayed is the placeholder of a new entry (marked deleted).
        const bool newEntry = s.currentRecord.deleted != 0;
        const QString caption = CatalogueText::tr(CantCaption::AddSavedRecord);

        if (!f.begin()) {
            f.record = edited;
            checkError(caption);
            selectDisplayedLine(w);
            return false;
        }
        // The version displayed, marked deleted, over its record.
        if (!f.get(oldPointer)) {
            abandon(w, edited);
            checkError(caption);
            selectDisplayedLine(w);
            return false;
        }
        f.record = s.currentRecord;
        f.record.deleted = 1;
        if (!f.put()) {
            abandon(w, edited);
            checkError(caption);
            positionKeepingBuffer(w, oldPointer);
            selectDisplayedLine(w);
            return false;
        }
        UndoRow undo;
        undo.action = UndoAction::Save;
        undo.oldPointer = oldPointer;
        undo.sortKey = s.currentSortKey;
        undo.keyType = s.currentKeyType;

        // The edited card as a new version.
        f.record = edited;
        buildKeys(f.record);
        f.record.deleted = 0;
        stamp(w, f.record.changedDate, f.record.changedTime);
        if (!f.add() || !f.commit()) {
            abandon(w, edited);
            checkError(caption);
            positionKeepingBuffer(w, oldPointer);
            selectDisplayedLine(w);
            return false;
        }
        const qint32 newPointer = f.position();
        const CardRecord saved = f.record;

        // The lists follow the file, with no further read: the old version's
        // lines go, the new one's come (the buffer and the file's current
        // record are the new version).
        removeRowsOf(w, s.allQueue, oldPointer);
        listLive(w);

        s.currentPointer = newPointer;
        s.currentSortKey = s.listByBrand ? saved.brandKey : saved.cardNameKey;
        undo.pointer = newPointer;
        pushSave(w, undo, newEntry);

        // Adding to the full list showed its lines; a tab's lines are shown as the tab's list follows.
        s.pendingAdd = 0;
        refreshTabQueue(w, oldPointer, newPointer, newEntry);
        enableStart(w);
        updateUndoControls(w);
        selectCurrentEntry(w);
        displaySelection(w);
        return true;
    }

    // The file steps of an undo, in one transaction: each record is written with
    // its deleted mark. False when it rolled back (the error is in the error state).
    bool writeFlags(MainWindow& w, std::initializer_list<std::pair<qint32, quint8>> records)
    {
        CatalogueFile& f = w.file;
        const CardRecord buffer = f.record;
        if (!f.begin())
            return false;
        for (const auto& [position, deleted] : records) {
            if (!f.get(position)) {
                abandon(w, buffer);
                return false;
            }
            f.record.deleted = deleted;
            if (!f.put()) {
                abandon(w, buffer);
                return false;
            }
        }
        if (!f.commit()) {
            abandon(w, buffer);
            return false;
        }
        return true;
    }

    // The card a step brings to the screen: selected by its record number (by
    // its key when the number is not listed), then displayed.
    void showStepCard(MainWindow& w, qint32 pointer, const QString& sortKey, quint8 keyType)
    {
        MainState& s = w.state;
        s.currentPointer = pointer;
        s.currentSortKey = sortKey;
        s.currentKeyType = keyType;
        showActiveList(w);
        selectCurrentEntry(w);
        s.totalEntries = cardCount(s);
        displaySelection(w);
        showTotal(w);
    }

    // A save (UndoAction::Save): taken back, the version displayed before is
    // live again and the saved one marked deleted; done again, the other way
    // round. Both versions must be there, or nothing changes.
    class SaveStep : public UndoStep
    {
    public:
        explicit SaveStep(const UndoRow& row)
            : m_row(row)
        {
        }
        QList<UndoRow> rows() const override { return { m_row }; }

        bool undo(MainWindow& w) override
        {
            if (!swapVersions(w, m_row.pointer, m_row.oldPointer))
                return false;
            showStepCard(w, m_row.oldPointer, m_row.sortKey, m_row.keyType);
            return true;
        }
        bool redo(MainWindow& w) override
        {
            if (!swapVersions(w, m_row.oldPointer, m_row.pointer))
                return false;
            showStepCard(w, m_row.pointer, recordListKey(w.state, w.file.record), m_row.keyType);
            return true;
        }

    private:
        // `from` is marked deleted and leaves the lists; `to` is live and listed.
        static bool swapVersions(MainWindow& w, qint32 from, qint32 to)
        {
            CatalogueFile& f = w.file;
            if (!f.get(from))
                return false;
            if (!f.get(to)) {
                checkError(CatalogueText::tr(CantCaption::GetUndoOldRecord));
                return false;
            }
            if (!writeFlags(w, { { from, 1 }, { to, 0 } })) {
                checkError(CatalogueText::tr(CantCaption::PutUndoSaveRecord));
                return false;
            }
            // The buffer and the file's current record are `to`, live.
            removeRowsOf(w, w.state.allQueue, from);
            w.state.currentPointer = to;
            listLive(w);
            refreshTabQueue(w, from, to);
            return true;
        }

        UndoRow m_row;
    };

    // A new card saved: a New or a Duplicate (UndoAction::NewCard) and the save
    // that made its entry a card (UndoAction::Save), one action. Taken back, the
    // card goes (its version marked deleted; its placeholder is never made live)
    // and the card shown before the New is shown again; done again, the card is
    // live again under its own record number.
    class NewCardSavedStep : public UndoStep
    {
    public:
        NewCardSavedStep(const UndoRow& start, const UndoRow& save)
            : m_start(start)
            , m_save(save)
        {
        }
        QList<UndoRow> rows() const override { return { m_start, m_save }; }

        bool undo(MainWindow& w) override
        {
            if (!markCard(w, 1))
                return false;
            removeRowsOf(w, w.state.allQueue, m_save.pointer);
            refreshTabQueue(w, m_save.pointer, 0);
            showStepCard(w, m_start.oldPointer, m_start.sortKey, m_start.keyType);
            return true;
        }
        bool redo(MainWindow& w) override
        {
            if (!markCard(w, 0))
                return false;
            listLive(w);
            refreshTabQueue(w, 0, 0);
            showStepCard(w, m_save.pointer, recordListKey(w.state, w.file.record), m_save.keyType);
            return true;
        }

    private:
        bool markCard(MainWindow& w, quint8 deleted)
        {
            if (!w.file.get(m_save.pointer))
                return false;
            if (!writeFlags(w, { { m_save.pointer, deleted } })) {
                checkError(CatalogueText::tr(CantCaption::PutUndoSaveRecord));
                return false;
            }
            return true;
        }

        UndoRow m_start;
        UndoRow m_save;
    };

    // A delete (UndoAction::Delete): taken back, the card is live again under
    // its own record number; done again, it is marked deleted again, with what
    // it held when it was deleted.
    class DeleteStep : public UndoStep
    {
    public:
        explicit DeleteStep(const UndoRow& row)
            : m_row(row)
        {
        }
        QList<UndoRow> rows() const override { return { m_row }; }

        bool undo(MainWindow& w) override
        {
            if (!w.file.get(m_row.pointer))
                return false;
            if (!writeFlags(w, { { m_row.pointer, 0 } }))
                return false; // no message, as the delete itself shows none
            listLive(w);
            refreshTabQueue(w, 0, 0);
            showStepCard(w, m_row.pointer, m_row.sortKey, m_row.keyType);
            return true;
        }
        bool redo(MainWindow& w) override
        {
            MainState& s = w.state;
            if (!w.file.get(m_row.pointer))
                return false;
            if (!writeFlags(w, { { m_row.pointer, 1 } }))
                return false;
            // The card shown stays shown; the card deleted leaves its line to the next one.
            const qint32 shown = s.currentPointer;
            const int line = w.view.selectedListLine();
            removeRowsOf(w, s.allQueue, m_row.pointer);
            refreshTabQueue(w, m_row.pointer, 0);
            showActiveList(w);
            if (shown == m_row.pointer || !selectLineOf(w, shown)) {
                const int lines = w.view.listRowCount();
                w.view.selectListLine(line >= 1 && line <= lines ? line : lines);
            }
            s.totalEntries = cardCount(s);
            displaySelection(w);
            showTotal(w);
            return true;
        }

    private:
        UndoRow m_row;
    };

    // A New or a Duplicate whose entry was not saved (UndoAction::NewCard):
    // taken back, the entry is discarded if it is still pending and the card
    // shown before is shown again (it must still be there); done again, an
    // entry taken back while pending starts again with what it held at its
    // start. An entry that had ended before its step was taken back leaves
    // nothing to do again.
    class StartStep : public UndoStep
    {
    public:
        StartStep(const UndoRow& row, const CardRecord& started, bool copy)
            : m_row(row)
            , m_started(started)
            , m_copy(copy)
        {
        }
        QList<UndoRow> rows() const override { return { m_row }; }
        const UndoRow& row() const { return m_row; }

        bool undo(MainWindow& w) override
        {
            // A new entry started in an empty catalogue had no entry before it.
            if (m_row.oldPointer != 0 && !positionKeepingBuffer(w, m_row.oldPointer))
                return false;
            m_wasPending = w.state.pendingAdd == m_row.pointer;
            if (m_wasPending)
                deletePendingAdd(w);
            showStepCard(w, m_row.oldPointer, m_row.sortKey, m_row.keyType);
            return true;
        }
        bool redo(MainWindow& w) override
        {
            MainState& s = w.state;
            if (!m_wasPending)
                return true;
            const UndoRow before = m_row;
            m_row.sortKey = s.currentSortKey;
            m_row.keyType = s.currentKeyType;
            m_row.oldPointer = s.currentPointer;
            w.file.record = m_started;
            if (!addPlaceholder(w, m_copy)) {
                m_row = before;
                return false;
            }
            s.currentPointer = s.pendingAdd;
            m_row.pointer = s.pendingAdd;
            if (m_copy) {
                enableControl(w, Control::CardNew);
                enableControl(w, Control::CardDuplicate);
            }
            return true;
        }

    private:
        UndoRow m_row;
        CardRecord m_started; // the entry as it started: cleared, or the copy
        bool m_copy;
        bool m_wasPending = false; // when it was taken back
    };

    QString nativePath(const QString& path)
    {
        return QDir::toNativeSeparators(path);
    }

    // Puts the catalogue `source` (a backup) in place of the open catalogue,
    // once the collector agreed to `question`: the backup is checked to be a
    // catalogue and copied aside first (backing up may make room by removing
    // old backups), the catalogue as it is goes to the backups (`kept`), and
    // the copy is put in its place through the store. False when nothing was
    // replaced: the collector said No, or a step failed (its message shown).
    // The catalogue is closed when the copy was tried; the caller opens it.
    bool putBackupInPlace(
        MainWindow& w, const QString& source, const QString& caption, const QString& question, QString& kept)
    {
        const QString cant = MainWindowText::tr("Can't %1").arg(caption);
        const QString stays = MainWindowText::tr("The catalogue stays as it is.");
        {
            CatalogueFile backup(source);
            if (!QFileInfo::exists(source) || !backup.open(OpenMode::ReadOnly)) {
                w.runtime.message(
                    cannotOpenText(source) + QLatin1Char('|') + stays, cant, MessageIcon::Exclamation);
                return false;
            }
        }
        if (w.runtime.message(question, caption, MessageIcon::Question, Button::Yes | Button::No, Button::No)
            != Button::Yes)
            return false;

        QTemporaryDir aside;
        const QString copy = aside.filePath(QStringLiteral("catalogue.lkp"));
        if (!aside.isValid() || !CatalogueFile(source).copyTo(copy)) {
            const ErrorState error = lastError();
            w.runtime.message(MainWindowText::tr("The backup %1 could not be read (%2).|%3")
                                  .arg(nativePath(source), error.text, stays),
                cant, MessageIcon::Exclamation);
            return false;
        }
        const BackupOutcome before
            = writeBackup(w.file, backupFolder(), backupMoment(w.runtime.today(), w.runtime.timeOfDay()));
        if (!before.ok) {
            w.runtime.message(
                MainWindowText::tr("The catalogue could not be backed up (%1).|%2").arg(before.error, stays),
                cant, MessageIcon::Exclamation);
            return false;
        }
        kept = before.path;
        const QString target = w.file.fullName();
        clearError();
        w.file.close();
        if (!CatalogueFile(copy).copyTo(target, Replacing::anything())) {
            checkError(cant); // the catalogue is as it was
            return false;
        }
        return true;
    }

    // A spreadsheet import (UndoAction::Import): taken back, the catalogue is
    // replaced by the backup the import made, and what was done after the
    // import goes with it (kept here); done again, the catalogue as it was
    // before it was taken back returns, and so do those steps.
    class ImportStep : public UndoStep
    {
    public:
        ImportStep(const QString& backup, qint64 added)
            : m_backup(backup)
            , m_added(added)
        {
        }
        QList<UndoRow> rows() const override
        {
            UndoRow row;
            row.action = UndoAction::Import;
            return { row };
        }
        QSet<qint32> records() const override
        {
            QSet<qint32> held;
            for (const auto& step : m_followers)
                held.unite(step->records());
            return held;
        }
        bool reloads() const override { return true; }

        bool undo(MainWindow& w) override
        {
            if (backupFolder().isEmpty())
                return false;
            const QString leaving = m_added == 1
                ? MainWindowText::tr("The card the import added leaves the catalogue.")
                : MainWindowText::tr("The %1 cards the import added leave the catalogue.").arg(m_added);
            QString question
                = MainWindowText::tr("Take the catalogue back to the backup made before the import?|%1||%2")
                      .arg(nativePath(m_backup), leaving);
            if (!m_followers.empty())
                question += MainWindowText::tr("|What was done after the import is taken back with it.");
            question
                += MainWindowText::tr("|The catalogue as it is now is backed up first; Redo puts it back.");
            return putBackupInPlace(w, m_backup, MainWindowText::tr("Undo Import"), question, m_undone);
        }
        bool redo(MainWindow& w) override
        {
            if (m_undone.isEmpty() || backupFolder().isEmpty())
                return false;
            const QString question
                = MainWindowText::tr("Put the import back?|The catalogue returns to what it "
                                     "held before Undo Import, kept in the backup %1.|The "
                                     "catalogue as it is now is backed up first.")
                      .arg(nativePath(m_undone));
            // The catalogue as it was before the import again: the backup made
            // now is the newest copy of it, should the older one have made room.
            QString kept;
            if (!putBackupInPlace(w, m_undone, MainWindowText::tr("Redo Import"), question, kept))
                return false;
            m_backup = kept;
            return true;
        }

        void setFollowers(std::vector<std::unique_ptr<UndoStep>> steps) { m_followers = std::move(steps); }
        std::vector<std::unique_ptr<UndoStep>> takeFollowers() override { return std::move(m_followers); }

    private:
        QString m_backup; // the catalogue before the import
        qint64 m_added;
        QString m_undone; // the catalogue before the import was taken back
        std::vector<std::unique_ptr<UndoStep>> m_followers;
    };

    std::unique_ptr<UndoStep> startStep(const UndoRow& row, const CardRecord& started, bool copy)
    {
        return std::make_unique<StartStep>(row, started, copy);
    }

    std::unique_ptr<UndoStep> deleteStep(const UndoRow& row)
    {
        return std::make_unique<DeleteStep>(row);
    }

    // A save joins the list: the save of a new entry makes one step with its start.
    void pushSave(MainWindow& w, const UndoRow& row, bool newEntry)
    {
        UndoList& list = w.state.undoQueue;
        const auto* start = newEntry ? dynamic_cast<const StartStep*>(list.lastDone()) : nullptr;
        if (start && start->row().pointer == row.oldPointer) {
            const UndoRow started = start->row();
            list.takeLastDone();
            list.push(std::make_unique<NewCardSavedStep>(started, row));
            return;
        }
        list.push(std::make_unique<SaveStep>(row));
    }

    // The position among the steps done of the last import; -1 when there is none.
    int lastImport(const UndoList& list)
    {
        for (int i = list.stepsDone(); i-- > 0;) {
            if (dynamic_cast<const ImportStep*>(list.done(i)))
                return i;
        }
        return -1;
    }

    // Runs a step back or forward. A step that could not be done leaves the
    // displayed card as it was (one that reloads shows the catalogue afresh).
    bool runStep(MainWindow& w, UndoStep& step, bool forward)
    {
        const CardRecord buffer = w.file.record;
        const qint32 position = w.file.position();
        const bool reloads = step.reloads();
        const bool done = forward ? step.redo(w) : step.undo(w);
        if (!done && !reloads) {
            w.file.record = buffer;
            positionKeepingBuffer(w, position);
        }
        return done;
    }

    // After a step: a catalogue the step closed (an import taken back or put
    // back) opens and lists afresh, once the undo list holds what the purge
    // must keep; the controls follow the list.
    void afterStep(MainWindow& w, bool reloads, bool done)
    {
        if (reloads && !w.file.isOpen())
            openCatalogue(w);
        updateUndoControls(w);
        if (done && w.state.pendingAdd == 0)
            w.view.setFocus(Control::CardList);
    }

    QString identityOfOpenCatalogue(CatalogueFile& f)
    {
        if (!f.isOpen())
            return {};
        const KeptError kept;
        f.set();
        QString identity = f.fullName();
        if (f.next()) {
            identity += QStringLiteral("|%1|%2|%3")
                            .arg(f.position())
                            .arg(f.record.createdDate)
                            .arg(f.record.createdTime);
        }
        f.set();
        return identity;
    }

} // namespace

void selectDisplayedLine(MainWindow& w)
{
    const MainState& s = w.state;
    const int selected = w.view.selectedListLine();
    const QString key = recordListKey(s, s.currentRecord);
    const int line = lineOf(s, activeQueue(s), s.currentPointer, { selected, activeQueue(s).count() }, &key);
    if (line != 0)
        w.view.selectListLine(line);
}

bool saveMarkedCard(MainWindow& w)
{
    MainState& s = w.state;
    if (!commitFocusedEntry(w))
        return false;
    const qint32 pending = s.pendingAdd;
    // Only a card whose values changed is saved, however the focus moved.
    bool save = pending == 0 && cardEdited(w);
    if (pending != 0) {
        if (isBlank(w.file.record.cardName)) {
            deletePendingAdd(w);
            return true;
        }
        // Kept, also under the find tab, where entering a field marks nothing.
        s.pendingAdd = 0;
        save = true;
    }
    if (save && !saveRecord(w)) {
        s.pendingAdd = pending;
        return false;
    }
    return true;
}

void addRecord(MainWindow& w)
{
    addPlaceholder(w, false);
}

bool saveRecord(MainWindow& w)
{
    return saveNewVersion(w);
}

void deletePendingAdd(MainWindow& w)
{
    MainState& s = w.state;
    if (s.pendingAdd == 0)
        return;
    const qint32 placeholder = s.pendingAdd;
    s.pendingAdd = 0;
    enableStart(w);

    CatalogueFile& f = w.file;
    const CardRecord buffer = f.record;
    // Only a placeholder (marked deleted) is ever removed here; failures show no message.
    if (f.begin()) {
        if (!(f.get(placeholder) && f.record.deleted != 0 && f.remove() && f.commit()))
            f.rollback();
    }
    f.record = buffer;
    // Its blank line goes, whether or not the file let the record go (the scan
    // removes a placeholder left behind).
    removeRowsOf(w, s.allQueue, placeholder);
    removeRowsOf(w, s.tabQueue, placeholder);
    showActiveList(w);
}

namespace {
    // Whether the entries' fields of two cards hold the same values (texts
    // equal but for trailing blanks).
    bool sameEntryValues(const CardRecord& a, const CardRecord& b)
    {
        for (const EntryDef& entry : kEntries) {
            const FieldDef& def = field(entry.field);
            if (entry.picture.kind == Picture::Kind::Money) {
                if (amountOf(a, def) != amountOf(b, def))
                    return false;
            } else if (!sameText(textOf(a, def), textOf(b, def))) {
                return false;
            }
        }
        return true;
    }
} // namespace

bool entriesChanged(MainWindow& w, const Event* typed)
{
    const MainState& s = w.state;
    CardRecord held = w.file.record;
    // A text is in the buffer as it is typed; an amount or a date is read here
    // as it would be stored. One that cannot be read differs.
    const auto read = [&held](Control control, const QString& text) {
        const EntryDef* entry = entryDef(control);
        return !entry || entry->picture.kind == Picture::Kind::Text || storeEntry(held, *entry, text);
    };
    const Control edited = typed ? typed->control : Control::None;
    if (typed && !read(edited, typed->text))
        return true;
    if (s.refusedEntry != Control::None && s.refusedEntry != edited
        && !read(s.refusedEntry, w.view.text(s.refusedEntry)))
        return true;
    const FocusedEntry focused = w.view.focusedEntry();
    if (focused.changed && focused.entry != edited && focused.entry != s.refusedEntry
        && !read(focused.entry, focused.text))
        return true;
    return !sameEntryValues(held, s.currentRecord);
}

bool cardEdited(MainWindow& w)
{
    return w.state.recordChanged && entriesChanged(w);
}

void markChange(MainWindow& w, const Event* typed)
{
    MainState& s = w.state;
    if (s.allQueue.empty())
        return; // no card to change
    const bool changed = entriesChanged(w, typed);
    if (s.pendingAdd != 0) {
        // A new entry stays changed (a click elsewhere keeps it when it has a
        // name); Save is on for a copy, and for a new card once it holds a value.
        s.recordChanged = true;
        enableSave(w, changed || s.pendingIsCopy);
    } else {
        s.recordChanged = changed;
        enableSave(w, changed);
    }
    if (changed && s.undoQueue.canRedo()) {
        s.undoQueue.clearRedo();
        updateUndoControls(w);
    }
}

void entryChanged(MainWindow& w, const Event& event)
{
    entryEdited(w, event);
    markChange(w, &event);
}

void entryChangeGivenUp(MainWindow& w, const Event& event)
{
    entryReverted(w, event);
    markChange(w);
}

void changeMarking(MainWindow& w, const Event&)
{
    // Entering a field is no edit. In a catalogue with no card there is
    // nothing to edit: the collector is told to add one first.
    const MainState& s = w.state;
    if (s.pendingFind == 0 && s.allQueue.empty())
        pressAdd(w.runtime);
}

void newEntry(MainWindow& w, const Event&)
{
    // The card shown is settled first, as a click on another line would: the new
    // entry's cleared fields must not take the place of edits typed into it.
    if (!saveMarkedCard(w))
        return;
    startEntry(w, true);
}

void duplicateEntry(MainWindow& w, const Event&)
{
    // The copy takes what the entries show, an amount typed just now included.
    if (!commitFocusedEntry(w))
        return;
    startEntry(w, false);
    // The menu items can start another copy at once; the buttons wait for this one.
    enableControl(w, Control::CardNew);
    enableControl(w, Control::CardDuplicate);
}

void saveEntry(MainWindow& w, const Event&)
{
    MainState& s = w.state;
    if (!commitFocusedEntry(w))
        return;
    if (s.pendingAdd == 0 && (s.currentPointer == 0 || s.allQueue.empty()))
        return; // no card is displayed: nothing to save
    if (s.pendingAdd == 0 && !cardEdited(w))
        return; // the card is as displayed: nothing to save, no undo step
    if (s.pendingAdd != 0 && isBlank(w.file.record.cardName)) {
        deletePendingAdd(w);
        s.totalEntries = cardCount(s);
        displayAfterDiscard(w);
        showTotal(w);
        return;
    }
    const qint32 pending = s.pendingAdd;
    s.pendingAdd = 0;
    if (!saveNewVersion(w)) {
        s.pendingAdd = pending; // the edits stay, and so does the new entry
        return;
    }
    s.totalEntries = cardCount(s);
    s.recordChanged = false;
    displaySelection(w);
    showTotal(w);
}

void deleteEntry(MainWindow& w, const Event&)
{
    MainState& s = w.state;
    if (s.pendingAdd != 0) {
        deletePendingAdd(w);
        s.totalEntries = cardCount(s);
        displayAfterDiscard(w);
        showTotal(w);
        return;
    }
    if (s.currentPointer == 0 || activeQueue(w).empty())
        return;
    CatalogueFile& f = w.file;
    const CardRecord edited = f.record;
    // The buffer, edits included, is stored with the deleted card.
    if (!f.begin())
        return;
    if (!positionKeepingBuffer(w, s.currentPointer)) {
        abandon(w, edited);
        return;
    }
    f.record.deleted = 1;
    if (!f.put() || !f.commit()) {
        abandon(w, edited); // no message; the card stays
        return;
    }

    UndoRow undo;
    undo.action = UndoAction::Delete;
    undo.pointer = s.currentPointer;
    undo.sortKey = s.currentSortKey;
    undo.keyType = s.currentKeyType;
    s.undoQueue.push(deleteStep(undo));

    const int line = w.view.selectedListLine();
    removeRowsOf(w, s.allQueue, s.currentPointer);
    refreshTabQueue(w, s.currentPointer, 0);
    updateUndoControls(w);
    showActiveList(w);
    const int rows = w.view.listRowCount();
    w.view.selectListLine(line >= 1 && line <= rows ? line : rows);
    s.totalEntries = cardCount(s);
    displaySelection(w);
    showTotal(w);
    w.view.setFocus(Control::CardList);
}

void updateUndoControls(MainWindow& w)
{
    const MainState& s = w.state;
    const bool find = s.pendingFind != 0;
    const auto set = [&w](Control c, bool on) { on ? enableControl(w, c) : disableControl(w, c); };
    set(Control::Undo, !find && !s.undoQueue.empty());
    set(Control::CardUndo, !find && !s.undoQueue.empty());
    set(Control::CardRedo, !find && s.undoQueue.canRedo());
    set(Control::UndoImport, !find && lastImport(s.undoQueue) >= 0);
}

void undoLast(MainWindow& w, const Event&)
{
    UndoList& list = w.state.undoQueue;
    UndoStep* step = list.lastDone();
    if (!step)
        return;
    const bool reloads = step->reloads();
    const bool done = runStep(w, *step, false);
    if (done) {
        // What was taken back after a catalogue was replaced is not in it.
        if (reloads)
            list.clearRedo();
        list.stepBack(); // else the step stays: repeating Undo repeats the attempt
    }
    afterStep(w, reloads, done);
}

void redoNext(MainWindow& w, const Event&)
{
    MainState& s = w.state;
    // Edits on the screen are settled first, as a click on another line would
    // settle them; a save so made is a new action, which leaves nothing to redo.
    if (!saveMarkedCard(w))
        return;
    UndoStep* step = s.undoQueue.nextToRedo();
    if (!step) {
        updateUndoControls(w);
        return;
    }
    const bool reloads = step->reloads();
    const bool done = runStep(w, *step, true);
    if (done) {
        s.undoQueue.stepForward();
        s.undoQueue.putBackDone(step->takeFollowers());
    }
    afterStep(w, reloads, done);
}

void recordImport(MainWindow& w, const QString& backup, qint64 added)
{
    w.state.undoQueue.push(std::make_unique<ImportStep>(backup, added));
    updateUndoControls(w);
}

void undoImportCommand(MainWindow& w, const Event&)
{
    UndoList& list = w.state.undoQueue;
    if (lastImport(list) < 0)
        return;
    // Edits on the screen are saved first, so that they go with what followed
    // the import (and come back with Redo) instead of being lost.
    if (!saveMarkedCard(w))
        return;
    const int index = lastImport(list);
    if (index < 0)
        return;
    auto* step = static_cast<ImportStep*>(list.done(index));
    step->setFollowers(list.takeDoneAfter(index));
    const bool done = runStep(w, *step, false);
    if (done) {
        list.clearRedo();
        list.stepBack();
    } else {
        list.putBackDone(step->takeFollowers());
    }
    afterStep(w, true, done);
}

void endEditingForReload(MainWindow& w)
{
    MainState& s = w.state;
    s.pendingAdd = 0;
    s.recordChanged = false;
    enableStart(w);
    leaveFindTab(w);
    const QString identity = identityOfOpenCatalogue(w.file);
    if (identity.isEmpty() || identity != s.undoCatalogue) {
        s.undoQueue.clear();
        updateUndoControls(w);
    }
    s.undoCatalogue = identity;
}

QSet<qint32> recordsHeldForUndo(const MainWindow& w)
{
    return w.state.undoQueue.heldRecords();
}

// ---- The card's fields in windows of their own ----
// The commands that edit the displayed card through another window, then save it.

namespace {
    // A card is displayed: the catalogue holds at least one entry, and the list
    // shows a card (every card found may have been deleted) or a new one.
    bool cardShown(const MainWindow& w)
    {
        const MainState& s = w.state;
        return !s.allQueue.empty() && (s.currentPointer != 0 || s.pendingAdd != 0);
    }

    // A card is displayed to edit and save: the catalogue holds at least one entry.
    bool haveCard(MainWindow& w)
    {
        if (!cardShown(w)) {
            pressAdd(w.runtime);
            return false;
        }
        // What the entry holding the focus shows goes with the card.
        return commitFocusedEntry(w);
    }

    // After a window of its own the card is saved when anything of it changed,
    // there or in the entries before (a new entry always: it is kept). A card
    // as displayed is never saved again: no new version, no undo step.
    void saveAfterWindow(MainWindow& w)
    {
        const MainState& s = w.state;
        const CardRecord& card = w.file.record;
        const CardRecord& shown = s.currentRecord;
        if (s.pendingAdd == 0 && sameEntryValues(card, shown) && sameText(card.notes, shown.notes)
            && sameText(card.statistics, shown.statistics) && sameText(card.pictureFile, shown.pictureFile))
            return;
        saveRecord(w);
    }
} // namespace

void notesCommand(MainWindow& w, const Event&)
{
    if (!haveCard(w))
        return;
    commentWindow(w.runtime, w.file.record);
    saveAfterWindow(w);
}

void statisticsCommand(MainWindow& w, const Event&)
{
    if (!haveCard(w))
        return;
    statisticsWindow(w.runtime, w.file.record);
    saveAfterWindow(w);
}

void viewGraphicThenSave(MainWindow& w, const Event&)
{
    const bool shown = cardShown(w);
    if (shown && !commitFocusedEntry(w))
        return;
    viewGraphic(w.runtime, w.file.record);
    // Without a card there is nothing to save.
    if (shown)
        saveAfterWindow(w);
}

void newGraphicCommand(MainWindow& w, const Event&)
{
    if (!haveCard(w))
        return;
    if (newGraphic(w.runtime, w.file.record))
        saveAfterWindow(w);
}

} // namespace lark
