#pragma once
// The catalogue file commands of the File menu (OPENCATALOGUE is in opencatalogue.h).
// Each asks for a name with the filter "Larkspur|*.lkp|ALL|*.*", starting from
// the name it is to replace, and ends by loading the current catalogue.

#include <QString>

namespace lark {

struct MainWindow;
struct Event;

inline constexpr const char* kCatalogueFilter = "Larkspur|*.lkp|ALL|*.*";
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
