#pragma once
// The main window's start-up: the captions, the splash (the current catalogue
// loads while it shows), the window, the
// current catalogue (or at first start the example catalogue, or "Newfile.lkp"),
// the first-use notice.

#include "runtime/wholefile.h"

#include <QString>

namespace lark {

struct MainWindow;

inline constexpr const char* kExampleCatalogue = "Example.lkp";
inline constexpr const char* kNewCatalogue = "Newfile.lkp";

// Everything up to the event loop.
void startUp(MainWindow& w);

// First start (QUENBYFILE blank): "Example.lkp" in the working folder is opened
// as it is. If it cannot be opened, "Newfile.lkp" becomes the current catalogue:
// an existing one is kept as it is, never created anew; a missing one is
// created with its header record and NEWFILE is set. Both names are made
// absolute, so the next start finds them from any folder.
void firstStart(MainWindow& w);

// Creates the catalogue named by QUENBYFILE with its header record, as a new
// catalogue file is made: closed, created, opened, the header record added,
// closed again; each failure is reported ("Can't Create File", "Can't Open New
// File", "Can't Add First Record") and the next step runs. New and Duplicate
// are enabled afterwards.
void createCatalogueFile(MainWindow& w, const Replacing& replacing = Replacing::anything());

} // namespace lark
