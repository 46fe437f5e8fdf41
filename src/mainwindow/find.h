#pragma once
// Find matching entries: the prompt, the search over every live record, the
// find tab captioned `Has "text"`, and leaving it.

namespace lark {

struct MainWindow;
struct Event;

void findEntries(MainWindow& w, const Event& event); // "&Find" and "Find Matching Card"
// Removes the find tab, if there is one (PENDINGFIND = 0), and enables Undo
// again when the undo list is not empty.
void leaveFindTab(MainWindow& w);

} // namespace lark
