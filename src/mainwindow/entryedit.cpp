#include "mainwindow/entryedit.h"

#include "catalogue/cataloguefile.h"
#include "mainwindow/entryfields.h"
#include "mainwindow/mainwindow.h"
#include "mainwindow/view.h"
#include "runtime/runtime.h"

namespace lark {

namespace {
    // Stores what `entry` shows; an amount or a date is shown again in its
    // picture. False (a beep, the text selected) when it cannot be read.
    bool acceptEntry(MainWindow& w, const EntryDef& entry, const QString& text)
    {
        if (!storeEntry(w.file.record, entry, text)) {
            w.runtime.beep();
            w.view.selectEntryText(entry.control, 1, 0);
            return false;
        }
        if (entry.picture.kind != Picture::Kind::Text)
            w.view.setText(entry.control, shownText(w.file.record, entry));
        return true;
    }
} // namespace

void entryEdited(MainWindow& w, const Event& event)
{
    const EntryDef* entry = entryDef(event.control);
    if (entry && entry->picture.kind == Picture::Kind::Text)
        storeEntry(w.file.record, *entry, event.text);
}

void entryAccepted(MainWindow& w, const Event& event)
{
    if (const EntryDef* entry = entryDef(event.control))
        acceptEntry(w, *entry, event.text);
}

void entryReverted(MainWindow& w, const Event& event)
{
    if (const EntryDef* entry = entryDef(event.control))
        w.view.setText(entry->control, shownText(w.file.record, *entry));
}

bool commitFocusedEntry(MainWindow& w)
{
    const FocusedEntry focused = w.view.focusedEntry();
    const EntryDef* entry = entryDef(focused.entry);
    if (!entry)
        return true;
    // A text is in the buffer as it is typed; it is stored again in case the
    // entry took it from elsewhere (a completion). An amount or a date the user
    // did not touch stays as the buffer holds it.
    if (entry->picture.kind != Picture::Kind::Text && !focused.changed)
        return true;
    return acceptEntry(w, *entry, focused.text);
}

} // namespace lark
