#include "mainwindow/entryedit.h"

#include "catalogue/cataloguefile.h"
#include "mainwindow/entryfields.h"
#include "mainwindow/mainwindow.h"
#include "mainwindow/view.h"
#include "runtime/runtime.h"

namespace lark {

void entryEdited(MainWindow& w, const Event& event)
{
    const EntryDef* entry = entryDef(event.control);
    if (entry && entry->picture.kind == Picture::Kind::Text)
        storeEntry(w.file.record, *entry, event.text);
}

void entryAccepted(MainWindow& w, const Event& event)
{
    const EntryDef* entry = entryDef(event.control);
    if (!entry)
        return;
    if (!storeEntry(w.file.record, *entry, event.text)) {
        w.runtime.beep();
        w.view.selectEntryText(entry->control, 1, 0);
        return;
    }
    if (entry->picture.kind != Picture::Kind::Text)
        w.view.setText(entry->control, shownText(w.file.record, *entry));
}

} // namespace lark
