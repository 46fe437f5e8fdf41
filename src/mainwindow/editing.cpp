#include "mainwindow/editing.h"

#include "catalogue/cataloguefile.h"
#include "catalogue/errorcheck.h"
#include "catalogue/labelslots.h"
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

#include <algorithm>
#include <array>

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

    // Undo stays off while the find tab is shown; leaving it turns Undo on again.
    void enableUndo(MainWindow& w, bool on)
    {
        if (on && w.state.pendingFind != 0)
            return;
        for (Control c : { Control::Undo, Control::CardUndo })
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
    bool addPlaceholder(MainWindow& w)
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
        // A new entry counts as changed from the start: the focus the program gave
        // the card-name entry marks nothing, and a click on another line must still save it.
        s.recordChanged = true;
        return true;
    }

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
        if (!addPlaceholder(w))
            return;
        s.currentPointer = s.pendingAdd;
        undo.action = UndoAction::NewCard;
        undo.pointer = s.currentPointer;
        s.undoQueue.append(undo);
        enableUndo(w, true);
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
        s.undoQueue.append(undo);

        // Adding to the full list showed its lines; a tab's lines are shown as the tab's list follows.
        s.pendingAdd = 0;
        refreshTabQueue(w, oldPointer, newPointer, newEntry);
        enableStart(w);
        enableUndo(w, true);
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

    // Undo of a save (UndoAction::Save): the new version is marked deleted, the old one
    // live again. Both must be there, or nothing changes.
    bool undoSave(MainWindow& w, const UndoRow& undo)
    {
        CatalogueFile& f = w.file;
        if (!f.get(undo.pointer))
            return false;
        if (!f.get(undo.oldPointer)) {
            checkError(CatalogueText::tr(CantCaption::GetUndoOldRecord));
            return false;
        }
        if (!writeFlags(w, { { undo.pointer, 1 }, { undo.oldPointer, 0 } })) {
            checkError(CatalogueText::tr(CantCaption::PutUndoSaveRecord));
            return false;
        }
        // The buffer and the file's current record are the old version, live again.
        removeRowsOf(w, w.state.allQueue, undo.pointer);
        w.state.currentPointer = undo.oldPointer;
        listLive(w);
        refreshTabQueue(w, undo.pointer, undo.oldPointer);
        return true;
    }

    // The undo entry (UndoAction::NewCard) of the New or Duplicate whose placeholder the
    // save `save` (UndoAction::Save) superseded: the save that made the entry a card.
    // 0 when the save was of a card that was already there.
    int startOfSavedEntry(const MainState& s, const UndoRow& save)
    {
        if (save.action != UndoAction::Save)
            return 0;
        const auto& rows = s.undoQueue.rows();
        for (size_t i = rows.size(); i-- > 0;) {
            if (rows[i].action == UndoAction::NewCard && rows[i].pointer == save.oldPointer)
                return int(i) + 1;
        }
        return 0;
    }

    // Undo of the save that made a new entry a card: the card goes (its version
    // marked deleted), and its placeholder is never made live again.
    bool undoNewEntrySave(MainWindow& w, const UndoRow& undo)
    {
        if (!w.file.get(undo.pointer))
            return false;
        if (!writeFlags(w, { { undo.pointer, 1 } })) {
            checkError(CatalogueText::tr(CantCaption::PutUndoSaveRecord));
            return false;
        }
        removeRowsOf(w, w.state.allQueue, undo.pointer);
        refreshTabQueue(w, undo.pointer, 0);
        return true;
    }

    // Undo of a delete (UndoAction::Delete): the card is live again under its own position.
    bool undoDelete(MainWindow& w, const UndoRow& undo)
    {
        if (!w.file.get(undo.pointer))
            return false;
        if (!writeFlags(w, { { undo.pointer, 0 } }))
            return false; // no message, as the delete itself shows none
        listLive(w);
        refreshTabQueue(w, 0, 0);
        return true;
    }

    // Undo of a New or Duplicate (UndoAction::NewCard): the entry is discarded if it is still
    // pending; the entry displayed before it must still be there.
    bool undoStart(MainWindow& w, const UndoRow& undo)
    {
        if (w.state.pendingAdd == undo.pointer)
            deletePendingAdd(w);
        // A new entry started in an empty catalogue had no entry before it.
        return undo.oldPointer == 0 || w.file.get(undo.oldPointer);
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
    bool save = s.recordChanged;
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
    addPlaceholder(w);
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

void changeMarking(MainWindow& w, const Event&)
{
    MainState& s = w.state;
    if (s.pendingFind != 0) {
        enableSave(w, false);
        return;
    }
    if (!s.allQueue.empty()) {
        enableSave(w, true);
        s.recordChanged = true;
        return;
    }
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
    if (s.pendingAdd != 0 && isBlank(w.file.record.cardName)) {
        deletePendingAdd(w);
        s.totalEntries = s.allQueue.count();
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
    s.totalEntries = s.allQueue.count();
    s.recordChanged = false;
    displaySelection(w);
    showTotal(w);
}

void deleteEntry(MainWindow& w, const Event&)
{
    MainState& s = w.state;
    if (s.pendingAdd != 0) {
        deletePendingAdd(w);
        s.totalEntries = s.allQueue.count();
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
    s.undoQueue.append(undo);

    const int line = w.view.selectedListLine();
    removeRowsOf(w, s.allQueue, s.currentPointer);
    refreshTabQueue(w, s.currentPointer, 0);
    enableUndo(w, true);
    showActiveList(w);
    const int rows = w.view.listRowCount();
    w.view.selectListLine(line >= 1 && line <= rows ? line : rows);
    s.totalEntries = s.allQueue.count();
    displaySelection(w);
    showTotal(w);
    w.view.setFocus(Control::CardList);
}

void undoLast(MainWindow& w, const Event&)
{
    MainState& s = w.state;
    if (s.undoQueue.empty())
        return;
    const UndoRow undo = s.undoQueue.at(s.undoQueue.count());
    // Undoing the save of a new entry undoes the New (or Duplicate) with it:
    // the card goes, and the card shown before the New is shown again.
    const int start = startOfSavedEntry(s, undo);
    const UndoRow shownBefore = start != 0 ? s.undoQueue.at(start) : undo;
    // An undo that cannot be made leaves the displayed card as it was.
    const CardRecord buffer = w.file.record;
    const qint32 position = w.file.position();
    bool done = true;
    switch (undo.action) {
    case UndoAction::NewCard:
        done = undoStart(w, undo);
        break;
    case UndoAction::Save:
        done = start != 0 ? undoNewEntrySave(w, undo) : undoSave(w, undo);
        break;
    case UndoAction::Delete:
        done = undoDelete(w, undo);
        break;
    default:
        done = false;
        break;
    }
    if (undo.action == UndoAction::NewCard || undo.action == UndoAction::Save
        || undo.action == UndoAction::Delete) {
        if (!done) {
            w.file.record = buffer;
            positionKeepingBuffer(w, position);
            return; // the entry stays: repeating Undo repeats the attempt
        }
        // The card the undo brings back is selected by its record number: the
        // old version of a save, the deleted card, the card shown before a New
        // (also when the save of the new card is undone with it).
        s.currentPointer = undo.action == UndoAction::Delete ? undo.pointer : shownBefore.oldPointer;
        s.currentSortKey = shownBefore.sortKey;
        s.currentKeyType = shownBefore.keyType;
        showActiveList(w);
        selectCurrentEntry(w);
        s.totalEntries = s.allQueue.count();
        displaySelection(w);
        showTotal(w);
    }
    UndoRow last;
    s.undoQueue.get(s.undoQueue.count(), last);
    s.undoQueue.removeLast();
    if (start != 0 && done) {
        s.undoQueue.get(start, last);
        s.undoQueue.removeLast();
    }
    if (s.undoQueue.empty())
        enableUndo(w, false);
    w.view.setFocus(Control::CardList);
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
        enableUndo(w, false);
    }
    s.undoCatalogue = identity;
}

QSet<qint32> recordsHeldForUndo(const MainWindow& w)
{
    QSet<qint32> held;
    for (const UndoRow& row : w.state.undoQueue.rows()) {
        if (row.pointer != 0)
            held.insert(row.pointer);
        if (row.oldPointer != 0)
            held.insert(row.oldPointer);
    }
    return held;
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
} // namespace

void notesCommand(MainWindow& w, const Event&)
{
    if (!haveCard(w))
        return;
    commentWindow(w.runtime, w.file.record);
    saveRecord(w);
}

void statisticsCommand(MainWindow& w, const Event&)
{
    if (!haveCard(w))
        return;
    statisticsWindow(w.runtime, w.file.record);
    saveRecord(w);
}

void viewGraphicThenSave(MainWindow& w, const Event&)
{
    const bool shown = cardShown(w);
    if (shown && !commitFocusedEntry(w))
        return;
    viewGraphic(w.runtime, w.file.record);
    // Without a card there is nothing to save.
    if (shown)
        saveRecord(w);
}

void newGraphicCommand(MainWindow& w, const Event&)
{
    if (!haveCard(w))
        return;
    if (newGraphic(w.runtime, w.file.record))
        saveRecord(w);
}

} // namespace lark
