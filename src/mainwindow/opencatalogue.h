#pragma once
// Opening the current catalogue, the file named by QUENBYFILE, in the shared
// catalogue file object.

#include <QString>

namespace lark {

struct MainWindow;

// The window caption: TITLESTRING at its 40 characters, " (", the file's name
// without trailing blanks, ")".
QString windowCaption(const QString& titleString, const QString& cataloguePath);

// OPENCATALOGUE: shows the name in the window caption, lists "ALL" with
// "Sort by Brand:" cleared, opens the file (reading and writing, others denied
// writing) and records its name in the settings file whatever the outcome, then
// runs the catalogue scan that purges dead records, makes one tab per category,
// gives the combo boxes their lists and displays the first card. CURRENTTAB
// names "ALL" afterwards. A find tab and a pending new entry end with the
// reload (the placeholder, marked deleted, is never listed); the undo list is
// kept for the same catalogue only (endEditingForReload). A file that cannot be opened gives no message box:
// the list stays empty and the status bar says which file could not be opened and why. A file still open is
// not closed first.
void openCatalogue(MainWindow& w);

// The file steps of OPENCATALOGUE for QUENBYFILE, which reach no window: the
// catalogue is opened and scanned into the lists, and the next OPENCATALOGUE
// of that file shows it from there instead of opening it again. Start-up runs
// it while the splash shows.
void loadCatalogue(MainWindow& w);

// The status bar's text for a file that could not be opened, with the error
// state its open left.
QString cannotOpenText(const QString& file);

} // namespace lark
