#include "mainwindow/filecommands.h"

#include "catalogue/backup.h"
#include "catalogue/cataloguefile.h"
#include "catalogue/errorcheck.h"
#include "catalogue/settings.h"
#include "mainwindow/editing.h"
#include "mainwindow/lists.h"
#include "mainwindow/mainwindow.h"
#include "mainwindow/window.h"
#include "runtime/errorstate.h"
#include "runtime/filefilter.h"
#include "runtime/formats.h"
#include "runtime/runtime.h"
#include "runtime/texts.h"

#include <QDir>
#include <QFileInfo>

#include <sys/stat.h>

namespace lark {

// ---- Opening the current catalogue ----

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
    Q_UNUSED(file); // the store's notices name the files
    return recovery.notices.join(QLatin1Char(' '));
}

void loadCatalogue(MainWindow& w)
{
    MainState& s = w.state;
    LoadedCatalogue loaded;
    loaded.file = s.cataloguePath;
    w.file.name = s.cataloguePath;
    loaded.opened = w.file.open(OpenMode::ReadWrite);
    loaded.openError = lastError();
    loaded.scanNotice = scanCatalogue(w, true);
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
        if (!loaded->scanNotice.isEmpty())
            w.view.setStatusText(loaded->scanNotice);
    } else {
        catalogueScan(w, true);
    }
    if (s.allQueue.empty())
        w.file.record = CardRecord(); // nothing is displayed: no card of another catalogue either
    buildCategoryTabs(w);
    showCategoryChoices(w);
    showBrandChoices(w);

    // Selecting "ALL" from here raises no tab change, so the state's selected tab is set here.
    w.view.selectTab(kAllTabNumber);
    s.currentTab = kAllTabNumber;
    showActiveList(w);
    w.view.selectListLine(1);
    s.totalEntries = s.allQueue.count();

    displaySelection(w);
    redrawWindow(w);
}

// ---- The File menu's commands ----

namespace {
    QString filter()
    {
        return fileFilter(
            { { MainWindowText::tr("Larkspur"), "*.lkp" }, { MainWindowText::tr("ALL"), "*.*" } });
    }

    // A backup of the catalogue at `target` before New or Save As replaces it,
    // written as the purge writes one; nothing when no file is there or no
    // backup folder is set. Returns the status-bar text of a backup that could
    // not be written (the command goes on: the dialog has asked already).
    QString backupBeforeReplacing(MainWindow& w, const QString& target)
    {
        const QString folder = backupFolder();
        if (folder.isEmpty() || !QFileInfo(clip(target)).isFile())
            return {};
        const QDateTime when = backupMoment(w.runtime.today(), w.runtime.timeOfDay());
        BackupOutcome outcome;
        if (w.file.isOpen() && sameFile(w.file.fullName(), target)) {
            outcome = writeBackup(w.file, folder, when);
        } else {
            const KeptError kept;
            CatalogueFile replaced(clip(target));
            if (replaced.open(OpenMode::ReadOnly))
                outcome = writeBackup(replaced, folder, when);
            else
                outcome.error = describeError();
            replaced.close();
        }
        if (outcome.ok)
            return {};
        return MainWindowText::tr("Can't write a backup of %1 before replacing it: %2")
            .arg(QFileInfo(clip(target)).fileName(), outcome.error);
    }

} // namespace

bool sameFile(const QString& a, const QString& b)
{
    const QFileInfo left(clip(a));
    const QFileInfo right(clip(b));
    if (left.absoluteFilePath() == right.absoluteFilePath())
        return true;
    struct stat l
    {
    };
    struct stat r
    {
    };
    if (::stat(QFile::encodeName(left.absoluteFilePath()).constData(), &l) != 0
        || ::stat(QFile::encodeName(right.absoluteFilePath()).constData(), &r) != 0)
        return false;
    return l.st_dev == r.st_dev && l.st_ino == r.st_ino;
}

QString proposedNewCatalogue(const QString& besides)
{
    const QString current = clip(besides);
    const QDir folder = current.isEmpty() ? QDir::current() : QFileInfo(current).absoluteDir();
    const QString stem = QFileInfo(QString::fromLatin1(kNewCatalogue)).completeBaseName();
    QString name = QString::fromLatin1(kNewCatalogue);
    for (int n = 2; QFileInfo::exists(folder.filePath(name)); ++n)
        name = QStringLiteral("%1%2.lkp").arg(stem).arg(n);
    return folder.filePath(name);
}

void fileNew(MainWindow& w, const Event&)
{
    MainState& s = w.state;
    // The displayed card is settled before the catalogue goes, as a click on
    // another line would; an entry that cannot be read keeps the catalogue open.
    if (!saveMarkedCard(w))
        return;
    // The dialog proposes a name no file has, so Enter never empties a collection.
    const auto chosen = w.runtime.saveFileDialog(
        MainWindowText::tr(kFileNewTitle), filter(), proposedNewCatalogue(s.cataloguePath));
    if (!chosen)
        return;
    const QString backupFailed = backupBeforeReplacing(w, *chosen);
    s.cataloguePath = *chosen;
    // The dialog asked before a file of that name is replaced: that one, as it is now.
    const FileState confirmed = FileState::of(clip(*chosen));
    // Closed, created (emptying a file of that name), opened, given its header
    // record and closed again, each failure reported; then loaded.
    createCatalogueFile(w, Replacing::only(confirmed));
    openCatalogue(w);
    if (!backupFailed.isEmpty())
        w.view.setStatusText(backupFailed);
}

void fileOpen(MainWindow& w, const Event&)
{
    MainState& s = w.state;
    if (!saveMarkedCard(w))
        return;
    const auto chosen
        = w.runtime.openFileDialog(MainWindowText::tr(kFileOpenTitle), filter(), s.cataloguePath);
    if (!chosen)
        return;
    if (!sameFile(*chosen, s.cataloguePath))
        s.cataloguePath = *chosen;
    w.file.close();
    openCatalogue(w);
}

void fileSaveAs(MainWindow& w, const Event&)
{
    MainState& s = w.state;
    if (!saveMarkedCard(w))
        return;
    const auto chosen
        = w.runtime.saveFileDialog(MainWindowText::tr(kFileSaveAsTitle), filter(), s.changeFile);
    if (!chosen)
        return;
    s.changeFile = *chosen;
    const FileState confirmed = FileState::of(clip(*chosen)); // what the dialog asked to replace
    if (sameFile(s.changeFile, s.cataloguePath)) {
        // Copying a file onto itself would destroy it: the catalogue stays as it is.
        w.view.setStatusText(
            MainWindowText::tr("%1 is the catalogue open now: nothing was copied").arg(clip(s.changeFile)));
        return;
    }

    const QString backupFailed = backupBeforeReplacing(w, s.changeFile);
    clearError();
    w.file.close();
    checkError(CatalogueText::tr(CantCaption::CloseLarkspur));

    if (w.file.copyTo(s.changeFile, Replacing::only(confirmed)))
        s.cataloguePath = s.changeFile;
    else
        checkError(CatalogueText::tr(CantCaption::CopyLarkspur)); // the original stays current
    openCatalogue(w);
    if (!backupFailed.isEmpty())
        w.view.setStatusText(backupFailed);
}

} // namespace lark
