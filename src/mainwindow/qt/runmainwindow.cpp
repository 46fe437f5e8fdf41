/*
 * Creates the view before the window that keeps a reference to it, and sets the command-line
 * catalogue before mainWindow(), whose start-up reads it.
 */
#include "mainwindow/qt/runmainwindow.h"

#include "catalogue/labelslots.h"
#include "catalogue/settings.h"
#include "catalogue/sharedcatalogue.h"
#include "mainwindow/mainwindow.h"
#include "mainwindow/qt/mainview.h"
#include "runtime/runtime.h"

namespace lark {

void runMainWindow(const QString& catalogue)
{
    QtMainView view(runtime());
    MainWindow w(view, runtime(), sharedCatalogue(), programSettings(), labelSlots());
    w.commandLineCatalogue = catalogue;
    mainWindow(w);
}

} // namespace lark
