// The commands that edit the displayed card through another window, then save it.

#include "catalogue/cataloguefile.h"
#include "mainwindow/editing.h"
#include "mainwindow/entryedit.h"
#include "mainwindow/mainwindow.h"
#include "windows/editors.h"
#include "windows/notices.h"
#include "windows/picturechoice.h"
#include "windows/viewgraphic.h"

namespace lark {

namespace {
    // A card is displayed to edit and save: the catalogue holds at least one entry.
    bool haveCard(MainWindow& w)
    {
        if (w.state.allQueue.empty()) {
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
    if (!w.state.allQueue.empty() && !commitFocusedEntry(w))
        return;
    viewGraphic(w.runtime, w.file.record);
    // Without a card there is nothing to save.
    if (!w.state.allQueue.empty())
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
