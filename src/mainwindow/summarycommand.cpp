/*
 * Opens the summary window after the displayed card is saved, then shows the card chosen there: it
 * selects the card's line and hands listLineSelected the event a click would raise.
 */
#include "mainwindow/summarycommand.h"

#include "mainwindow/editing.h"
#include "mainwindow/lists.h"
#include "mainwindow/mainwindow.h"
#include "windows/summarywindow.h"

namespace lark {

bool showCardAt(MainWindow& w, qint32 position)
{
    if (position <= 0)
        return false;
    if (!selectLineOf(w, position)) {
        if (w.state.currentTab == kAllTabNumber && w.state.pendingFind == 0)
            return false;
        // A tab or a find that does not list the card gives way to "ALL".
        w.view.selectTab(kAllTabNumber);
        tabChange(w, Event { Control::Sheet, EventKind::NewSelection, kAllTabNumber, {} });
        // The second search makes sense only if "ALL" is really listed now, so the binding is
        // checked first.
        if (w.state.binding != ListBinding::ShowAll || !selectLineOf(w, position))
            return false;
    }
    listLineSelected(w, Event { Control::CardList, EventKind::NewSelection, w.view.selectedListLine(), {} });
    // Success is judged by the record displayed, not by the line selected.
    return w.state.currentPointer == position;
}

void summaryCommand(MainWindow& w, const Event&)
{
    if (!saveMarkedCard(w))
        return;
    const qint32 chosen = summaryWindow(w.runtime, w.file, w.slots);
    if (chosen != 0)
        showCardAt(w, chosen);
}

} // namespace lark
