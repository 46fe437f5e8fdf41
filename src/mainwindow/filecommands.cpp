#include "mainwindow/filecommands.h"

#include "catalogue/cataloguefile.h"
#include "catalogue/errorcheck.h"
#include "mainwindow/commands.h"
#include "mainwindow/mainwindow.h"
#include "mainwindow/opencatalogue.h"
#include "mainwindow/startup.h"
#include "mainwindow/view.h"
#include "runtime/errorstate.h"
#include "runtime/formats.h"
#include "runtime/runtime.h"

#include <QFileInfo>

#include <sys/stat.h>

namespace lark {

namespace {
    QString filter()
    {
        return QString::fromLatin1(kCatalogueFilter);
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

void fileNew(MainWindow& w, const Event&)
{
    MainState& s = w.state;
    const auto chosen = w.runtime.saveFileDialog(QString::fromLatin1(kFileNewTitle), filter(), s.quenbyFile);
    if (!chosen)
        return;
    s.quenbyFile = *chosen;
    // Closed, created (emptying a file of that name), opened, given its header
    // record and closed again, each failure reported; then loaded.
    createCatalogueFile(w);
    openCatalogue(w);
}

void fileOpen(MainWindow& w, const Event&)
{
    MainState& s = w.state;
    const auto chosen = w.runtime.openFileDialog(QString::fromLatin1(kFileOpenTitle), filter(), s.quenbyFile);
    if (!chosen)
        return;
    if (!sameFile(*chosen, s.quenbyFile))
        s.quenbyFile = *chosen;
    w.file.close();
    openCatalogue(w);
}

void fileSaveAs(MainWindow& w, const Event&)
{
    MainState& s = w.state;
    const auto chosen
        = w.runtime.saveFileDialog(QString::fromLatin1(kFileSaveAsTitle), filter(), s.changeFile);
    if (!chosen)
        return;
    s.changeFile = *chosen;
    if (sameFile(s.changeFile, s.quenbyFile)) {
        // Copying a file onto itself would destroy it: the catalogue stays as it is.
        w.view.setStatusText(
            QStringLiteral("%1 is the catalogue open now: nothing was copied").arg(clip(s.changeFile)));
        return;
    }

    clearError();
    w.file.close();
    checkError(QString::fromLatin1(CantCaption::CloseLarkspur));

    if (w.file.copyTo(s.changeFile))
        s.quenbyFile = s.changeFile;
    else
        checkError(QString::fromLatin1(CantCaption::CopyLarkspur)); // the original stays current
    openCatalogue(w);
}

} // namespace lark
