#pragma once
// The catalogue file commands of the File menu (OPENCATALOGUE is in opencatalogue.h).

namespace lark {

struct MainWindow;
struct Event;

void fileNew(MainWindow& w, const Event& event);    // "&New Larkspur File..."
void fileOpen(MainWindow& w, const Event& event);   // "&Open Larkspur File ..."
void fileSaveAs(MainWindow& w, const Event& event); // "&Save Larkspur File As ..."

} // namespace lark
