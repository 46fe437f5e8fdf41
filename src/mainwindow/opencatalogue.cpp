#include "mainwindow/opencatalogue.h"

#include "catalogue/cataloguefile.h"
#include "catalogue/settings.h"
#include "mainwindow/categories.h"
#include "mainwindow/commands.h"
#include "mainwindow/editing.h"
#include "mainwindow/indexqueues.h"
#include "mainwindow/mainwindow.h"
#include "mainwindow/redraw.h"
#include "mainwindow/view.h"
#include "runtime/errorstate.h"
#include "runtime/formats.h"
#include "runtime/texts.h"

#include <QDir>
#include <QFileInfo>

namespace lark {

QString windowCaption(const QString& titleString, const QString& cataloguePath)
{
    return titleString + QStringLiteral(" (") + clip(cataloguePath) + QLatin1Char(')');
}

QString cannotOpenText(const QString& file)
{
    return MainWindowText::tr("Could not open %1: %2").arg(clip(file), describeError());
}

QString recoveryText(const QString& file, const Recovery& recovery)
{
    const QString name = QFileInfo(clip(file)).fileName();
    if (!recovery.backup.isEmpty())
        return MainWindowText::tr(
            "%1 was recovered from the journal an interrupted write left beside it; the file "
            "and the journal as they were are kept in %2")
            .arg(name, QDir::toNativeSeparators(recovery.backup));
    return MainWindowText::tr(
        "%1 was recovered from the journal an interrupted write left beside it; no copy of "
        "them was kept: %2")
        .arg(name, recovery.error);
}

void loadCatalogue(MainWindow& w)
{
    MainState& s = w.state;
    LoadedCatalogue loaded;
    loaded.file = s.cataloguePath;
    w.file.name = s.cataloguePath;
    loaded.opened = w.file.open(OpenMode::ReadWrite);
    loaded.openError = lastError();
    loaded.backupFailed = scanCatalogue(w, true);
    restoreError(loaded.openError);
    s.loaded = std::move(loaded);
}

void openCatalogue(MainWindow& w)
{
    MainState& s = w.state;
    w.view.setWindowCaption(windowCaption(s.titleString, s.cataloguePath));

    s.currentText = QString::fromLatin1(kAllTab);
    for (Control c : { Control::New, Control::Duplicate, Control::CardNew, Control::CardDuplicate })
        enableControl(w, c);

    s.listByBrand = false;
    s.binding = ListBinding::ShowAll;
    w.view.setChecked(Control::ListByBrand, false);

    w.file.name = s.cataloguePath;
    // The catalogue loaded beside the splash is shown as it was opened and scanned then.
    std::optional<LoadedCatalogue> loaded;
    if (s.loaded && s.loaded->file == s.cataloguePath)
        loaded = std::move(s.loaded);
    s.loaded.reset();
    bool opened = false;
    if (loaded) {
        opened = loaded->opened;
        restoreError(loaded->openError);
    } else {
        opened = w.file.open(OpenMode::ReadWrite);
    }
    if (opened)
        w.view.setStatusText(
            w.file.recovery().happened ? recoveryText(s.cataloguePath, w.file.recovery()) : QString());
    else
        w.view.setStatusText(cannotOpenText(s.cataloguePath));
    // A pending new entry and the find state end here; the undo list is kept
    // only for the catalogue its records are in.
    endEditingForReload(w);

    // The category tabs go, and the lists they and the combo boxes came from.
    while (w.view.tabCount() > kAllTabNumber)
        w.view.removeTab(w.view.tabCount());
    if (!loaded) {
        s.categoryQueue.clear();
        s.brandQueue.clear();
    }

    writeCurrentFile(w.settings, s.cataloguePath);
    reportSettingsFailure(w.runtime, w.settings);

    if (loaded) {
        w.view.showListLines(nullptr);
        s.shownList.valid = false;
        if (!loaded->backupFailed.isEmpty())
            w.view.setStatusText(loaded->backupFailed);
    } else {
        catalogueScan(w, true);
    }
    if (s.allQueue.empty())
        w.file.record = CardRecord(); // nothing is displayed: no card of another catalogue either
    buildCategoryTabs(w);
    showCategoryChoices(w);
    showBrandChoices(w);

    // Selecting "ALL" from here raises no tab change, so CURRENTTAB is set here.
    w.view.selectTab(kAllTabNumber);
    s.currentTab = kAllTabNumber;
    showActiveList(w);
    w.view.selectListLine(1);
    s.totalEntries = s.allQueue.count();

    displaySelection(w);
    redrawWindow(w);
}

} // namespace lark
