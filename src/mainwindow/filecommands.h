#pragma once
// The catalogue file commands of the File menu, and opening the current
// catalogue.

#include <QString>

namespace lark {

struct Event;
struct MainWindow;

// Opening the current catalogue, the file the state names, in the shared
// catalogue file object.

// The window caption: the caption's fixed first part at its 40 characters, " (", the file's name
// without trailing blanks, ")".
QString windowCaption(const QString& titleString, const QString& cataloguePath);

// Shows the name in the window caption, lists "ALL" with
// "Sort by Brand:" cleared, opens the file (reading and writing, others denied
// writing) and records its name in the settings file whatever the outcome, then
// runs the catalogue scan that purges dead records, makes one tab per category,
// gives the combo boxes their lists and displays the first card. The selected
// tab is "ALL" afterwards. A find tab and a pending new entry end with the
// reload (the placeholder, marked deleted, is never listed); the undo list is
// kept for the same catalogue only (endEditingForReload). A file that cannot be opened gives no message box:
// the list stays empty and the status bar says which file could not be opened and why. A file still open is
// not closed first.
void openCatalogue(MainWindow& w);

// The file steps of openCatalogue for the current catalogue, which reach no
// window: the catalogue is opened and scanned into the lists, and the next
// openCatalogue of that file shows it from there instead of opening it again. Start-up runs
// it while the splash shows.
void loadCatalogue(MainWindow& w);

// The status bar's text for a file that could not be opened, with the error
// state its open left.
QString cannotOpenText(const QString& file);

// The catalogue file commands of the File menu.
// Each asks for a name with the filter "Larkspur|*.lkp|ALL|*.*", starting from
// the name it is to replace, and ends by loading the current catalogue.

inline constexpr const char* kFileNewTitle = QT_TRANSLATE_NOOP("MainWindow", "Create a New Larkspur File");
inline constexpr const char* kFileOpenTitle
    = QT_TRANSLATE_NOOP("MainWindow", "Open a Different Larkspur File");
inline constexpr const char* kFileSaveAsTitle = QT_TRANSLATE_NOOP("MainWindow", "Save Larkspur File As ...");

// "&New Larkspur File...": an empty catalogue (its header record only) under the
// chosen name, replacing a file of that name once the dialog has asked; it
// becomes the current one. The dialog proposes proposedNewCatalogue(). Before a
// catalogue is replaced, here or by Save As, a backup of it goes to the backup
// folder (backup.h); a backup that fails is said in the status bar.
void fileNew(MainWindow& w, const Event& event);
// "&Open Larkspur File ...": another catalogue becomes the current one.
void fileOpen(MainWindow& w, const Event& event);
// "&Save Larkspur File As ...": the catalogue is copied whole (through the store,
// into a temporary file renamed into place) and the copy becomes the current
// one; the file copied from stays as it was. The catalogue's own file as the
// target changes nothing; a copy that fails leaves the original current, open
// as before.
void fileSaveAs(MainWindow& w, const Event& event);

// The name File New proposes: "Newfile.lkp" in the folder of `besides` (the
// working folder when it is blank), or the first of "Newfile2.lkp",
// "Newfile3.lkp", ... that no file there has.
QString proposedNewCatalogue(const QString& besides);

// Whether two names reach the same file (also through a link).
bool sameFile(const QString& a, const QString& b);

} // namespace lark
