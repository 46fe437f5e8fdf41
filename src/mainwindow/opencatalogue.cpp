#include "mainwindow/opencatalogue.h"

#include "catalogue/cataloguefile.h"
#include "catalogue/settings.h"
#include "mainwindow/commands.h"
#include "mainwindow/mainwindow.h"
#include "mainwindow/redraw.h"
#include "mainwindow/view.h"
#include "runtime/errorstate.h"
#include "runtime/formats.h"

namespace lark {

QString windowCaption(const QString& titleString, const QString& quenbyFile)
{
    return titleString + QStringLiteral(" (") + clip(quenbyFile) + QLatin1Char(')');
}

QString cannotOpenText(const QString& file)
{
    return QStringLiteral("Could not open %1: %2").arg(clip(file), describeError());
}

void openCatalogue(MainWindow& w)
{
    MainState& s = w.state;
    w.view.setWindowCaption(windowCaption(s.titleString, s.quenbyFile));

    s.currentText = QString::fromLatin1(kAllTab);
    for (Control c : { Control::New, Control::Duplicate, Control::QuenbyNew, Control::QuenbyDuplicate })
        enableControl(w, c);

    s.listByStars = false;
    s.binding = ListBinding::ShowAll;
    w.view.setChecked(Control::ListByStars, false);

    // The category tabs go, and the lists they and the combo boxes came from.
    while (w.view.tabCount() > kAllTabNumber)
        w.view.removeTab(w.view.tabCount());
    s.categoryQueue.clear();
    s.artistQueue.clear();
    w.view.setChoices(Control::Category, {});
    w.view.setChoices(Control::Artist, {});

    w.file.name = s.quenbyFile;
    if (w.file.open(OpenMode::ReadWrite))
        w.view.setStatusText({});
    else
        w.view.setStatusText(cannotOpenText(s.quenbyFile));

    writeCurrentFile(w.settings, s.quenbyFile);
    reportSettingsFailure(w.runtime, w.settings);

    s.allQueue.clear();
    s.tabQueue.clear();
    w.view.setListRows({});

    w.view.selectTab(kAllTabNumber);
    s.currentTab = kAllTabNumber;
    s.totalEntries = s.allQueue.count();
    redrawWindow(w);
}

} // namespace lark
