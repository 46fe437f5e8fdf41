#pragma once
// "Collection Summary..." of the Reports menu: the displayed card is saved
// first (as a report saves it), so the summary counts it; the window then
// shows the catalogue's figures, and a card chosen there is shown in the main
// window as a click on its line would show it.

#include <QtGlobal>

namespace lark {

struct Event;
struct MainWindow;

void summaryCommand(MainWindow& w, const Event& event);

// Shows the card at record `position` as a click on its line would: under the
// list shown when it lists the card, else under "ALL". False (nothing changed)
// when no line lists it.
bool showCardAt(MainWindow& w, qint32 position);

} // namespace lark
