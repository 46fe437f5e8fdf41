#include "mainwindow/windowcommands.h"

#include "catalogue/cataloguefile.h"
#include "mainwindow/customnames.h"
#include "mainwindow/editing.h"
#include "mainwindow/entryedit.h"
#include "mainwindow/mainwindow.h"
#include "mainwindow/showcaptions.h"
#include "mainwindow/view.h"
#include "runtime/runtime.h"
#include "runtime/texts.h"
#include "windows/about.h"

namespace lark {

namespace {
    void openPage(MainWindow& w, const QString& address, const char* entry, const QString& ignored)
    {
        if (!w.runtime.openUrl(address))
            w.view.setStatusText(MainWindowText::tr("Could not open %1 in the web browser").arg(address));
        else if (!ignored.isEmpty())
            w.view.setStatusText(
                MainWindowText::tr("%1; opening %2").arg(ignoredWebAddressText(entry, ignored), address));
    }
} // namespace

void closeSequence(MainWindow& w)
{
    if (w.closed)
        return;
    // A marked card is saved on the way out, as a click on another line would
    // save it. An amount or a date that cannot be read keeps the window open
    // (corrected, or given up with Escape, it lets the window close); a save
    // that fails has shown its message, and the window closes.
    if (!commitFocusedEntry(w))
        return;
    saveMarkedCard(w);
    closeNow(w);
}

void closeNow(MainWindow& w)
{
    if (w.closed)
        return;
    w.closed = true;
    windowFocusLost(w);
    w.file.close();
    w.view.closeWindow();
}

void windowFocusGained(MainWindow& w)
{
    if (w.focusTimer == 0)
        w.focusTimer = w.runtime.startTimer(kFocusTimerHundredths, [] {});
}

void windowFocusLost(MainWindow& w)
{
    if (w.focusTimer != 0) {
        w.runtime.stopTimer(w.focusTimer);
        w.focusTimer = 0;
    }
}

void productPageCommand(MainWindow& w)
{
    openPage(w, w.links.productPage, "ProductPage", w.links.ignoredProductPage);
}

void makerPageCommand(MainWindow& w)
{
    openPage(w, w.links.makerPage, "MakerPage", w.links.ignoredMakerPage);
}

void aboutCommand(MainWindow& w)
{
    // The About box links the maker's page: the status bar says beforehand when its entry is ignored.
    if (!w.links.ignoredMakerPage.isEmpty())
        w.view.setStatusText(
            MainWindowText::tr("%1; the About box links %2")
                .arg(ignoredWebAddressText("MakerPage", w.links.ignoredMakerPage), w.links.makerPage));
    aboutWindow(w.runtime, w.links);
}

void customFieldsCommand(MainWindow& w)
{
    customNames(w.runtime, w.slots, w.settings);
    showFieldComma(w.view, w.slots);
    showFieldPrintMenu(w.view, w.slots);
}

} // namespace lark
