/*
 * Takes the main window from construction through its event loop to its close. mainWindow() calls
 * startUp(), which connects the events, opens the window and shows a catalogue; when no path is
 * named, firstStart() chooses one and may have createCatalogueFile() make it. The path in the
 * state must be settled before openCatalogue() runs, and newFile carries the news of a created
 * catalogue from firstStart() back to startUp().
 */
#include "mainwindow/startup.h"

#include "catalogue/cataloguefile.h"
#include "catalogue/errorcheck.h"
#include "catalogue/labelslots.h"
#include "catalogue/settings.h"
#include "mainwindow/commands.h"
#include "mainwindow/mainwindow.h"
#include "mainwindow/opencatalogue.h"
#include "mainwindow/redraw.h"
#include "mainwindow/screenfit.h"
#include "mainwindow/showcaptions.h"
#include "mainwindow/view.h"
#include "mainwindow/windowcommands.h"
#include "runtime/formats.h"
#include "runtime/runtime.h"
#include "runtime/texts.h"
#include "windows/notices.h"
#include "windows/splash.h"

#include <QDir>
#include <QFileInfo>

namespace lark {

MainWindow::MainWindow(
    MainView& view, Runtime& runtime, CatalogueFile& file, SettingsFile& settings, LabelSlots& slots)
    : view(view)
    , runtime(runtime)
    , file(file)
    , settings(settings)
    , slots(slots)
{
}

void mainWindow(MainWindow& w)
{
    startUp(w);
    // A window closed during start-up skips the event loop and goes straight to the closing calls,
    // which then do nothing.
    if (!w.closed)
        w.view.runEventLoop();
    closeSequence(w);
    // Ends the window even when closeSequence() stopped at an entry it could not commit.
    closeNow(w);
}

void startUp(MainWindow& w)
{
    MainState& s = w.state;

    // The window's controls report to the dispatcher; what is not built stays disabled.
    MainWindow* window = &w;
    w.view.setEventSink([window](const Event& event) { dispatch(*window, event); });
    disableUnbuiltControls(w);

    loadLabelSlots(w.slots, w.settings);
    w.links = readWebLinks(w.settings);

    // The catalogue named loads while the splash shows; a first start finds or
    // makes its catalogue once the window is open.
    s.newFile = false;
    s.cataloguePath = w.commandLineCatalogue.isEmpty() ? readCurrentFile(w.settings) : w.commandLineCatalogue;
    if (isBlank(s.cataloguePath))
        splashWindow(w.runtime);
    else
        splashWindow(w.runtime, [&w] { loadCatalogue(w); });
    w.view.open();
    fitToScreen(w);

    disableControl(w, Control::Undo);
    disableControl(w, Control::CardUndo);

    showFieldPrintMenu(w.view, w.slots);
    showFieldComma(w.view, w.slots);

    w.view.selectTab(kAllTabNumber);
    // Selecting a tab from the program raises no event, so the state's tab number is set by hand.
    s.currentTab = kAllTabNumber;

    if (isBlank(s.cataloguePath))
        firstStart(w);

    openCatalogue(w);

    w.view.setFocus(Control::New);
    redrawWindow(w);

    if (s.newFile) {
        newFileOpened(w.runtime);
        s.newFile = false;
    }
}

void firstStart(MainWindow& w)
{
    MainState& s = w.state;
    s.cataloguePath = QDir::current().absoluteFilePath(QString::fromLatin1(kExampleCatalogue));
    w.file.close();
    w.file.name = s.cataloguePath;
    if (w.file.open(OpenMode::ReadWrite))
        return;

    s.cataloguePath = QDir::current().absoluteFilePath(QString::fromLatin1(kNewCatalogue));
    // An existing file is left for openCatalogue() to open, with newFile still false, so no notice
    // follows.
    if (QFileInfo::exists(s.cataloguePath))
        return;
    createCatalogueFile(w, Replacing::nothing()); // a Newfile.lkp that came meanwhile stays
    s.newFile = true;
}

void createCatalogueFile(MainWindow& w, const Replacing& replacing)
{
    w.file.close();
    w.file.name = w.state.cataloguePath;
    w.file.create(replacing);
    // Stands directly behind create(), before the next file call can replace the error it reports.
    checkError(CatalogueText::tr(CantCaption::CreateFile));
    w.file.open(OpenMode::ReadWrite);
    checkError(CatalogueText::tr(CantCaption::OpenNewFile));
    w.file.record = headerRecord(w.runtime.today(), w.runtime.timeOfDay());
    w.file.add();
    checkError(CatalogueText::tr(CantCaption::AddFirstRecord));
    w.file.close();
    for (Control c : { Control::New, Control::Duplicate, Control::CardNew, Control::CardDuplicate })
        enableControl(w, c);
}

} // namespace lark
