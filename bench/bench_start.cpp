// Measures the program's start on a catalogue of 10,000 and 100,000 cards (and
// 1,000,000 with --large) in 200 categories and 500 brands: the start-up the
// program runs, in a process of its own for each size (the Qt window drawn
// offscreen, the real splash with its five seconds, the catalogue named on the
// command line), from the moment the splash closes until the window has drawn
// its list and its event loop turns, with the memory the process holds then.
// Prints one "name: value unit (aim)" line per figure.
//
//     bench_start            # 10,000 and 100,000 cards
//     bench_start --large    # and 1,000,000 (about 1 GB in the temporary folder)

#include "benchsupport.h"
#include "catalogue/backup.h"
#include "catalogue/cataloguefile.h"
#include "catalogue/errorcheck.h"
#include "catalogue/labelslots.h"
#include "catalogue/settings.h"
#include "catalogue/sharedcatalogue.h"
#include "mainwindow/mainwindow.h"
#include "mainwindow/qt/mainview.h"
#include "mainwindow/window.h"
#include "runtime/qt/qtruntime.h"
#include "windows/qt/registerwindows.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QListView>
#include <QTemporaryDir>

#include <cstdio>
#include <string>
#include <vector>

using namespace lark;
using namespace lark::bench;

namespace {

constexpr int kCategories = 200;
constexpr int kBrands = 500;

// Cards in 200 categories and 500 brands.
CardMix startCards()
{
    CardMix mix;
    mix.brands = bench::numbered(QStringLiteral("Brand"), kBrands, 3);
    mix.categories = bench::numbered(QStringLiteral("Category"), kCategories, 3);
    mix.teams = bench::numbered(QStringLiteral("Team"), 30);
    mix.notesBelow = 300;
    return mix;
}

// Notes when the splash has closed and when the list has first been drawn after it.
class Watcher final : public QObject
{
public:
    QElapsedTimer clock;
    qint64 splashClosed = -1; // ms since the clock started
    qint64 listDrawn = -1;
    QWidget* list = nullptr;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Hide && splashClosed < 0 && watched->inherits("lark::SplashDialog"))
            splashClosed = clock.elapsed();
        if (event->type() == QEvent::Paint && splashClosed >= 0 && listDrawn < 0 && list && watched == list)
            listDrawn = clock.elapsed();
        return false;
    }
};

// The start in this process, as the program runs it; prints its figures.
int startOnce(int argc, char** argv, const QString& folder, const QString& catalogue, const std::string& size)
{
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(folder + QStringLiteral("/config")));
    qputenv("XDG_DATA_HOME", QFile::encodeName(folder + QStringLiteral("/data")));
    QApplication app(argc, argv);
    QtRuntime runtime;
    ScopedRuntime installed(runtime);
    installStoreHaltHook();
    registerStandardWindows(runtime);
    programSettings().setPath(folder + QStringLiteral("/config/Larkspur.ini"));
    setBackupFolder(folder + QStringLiteral("/data/backups"));

    Watcher watcher;
    watcher.clock.start();
    app.installEventFilter(&watcher);
    QtMainView view(runtime);
    watcher.list = view.list()->viewport();
    MainWindow w(view, runtime, sharedCatalogue(), programSettings(), labelSlots());
    w.commandLineCatalogue = catalogue;
    startUp(w);
    // Usable: the list drawn and the event loop turning with nothing left queued.
    while (watcher.listDrawn < 0 && watcher.clock.elapsed() < 60000)
        QApplication::processEvents(QEventLoop::AllEvents, 10);
    QApplication::processEvents();
    const qint64 usable = watcher.clock.elapsed();
    const double resident = residentMegabytes();
    if (watcher.splashClosed < 0 || watcher.listDrawn < 0) {
        std::fprintf(stderr, "the splash or the list was not seen\n");
        return 1;
    }
    bench::print(("splash_closed_to_usable_" + size).c_str(), (usable - watcher.splashClosed) / 1000.0,
        "s (aim: under 0.5 s at 1,000,000 cards)");
    bench::print(("start_to_usable_" + size).c_str(), usable / 1000.0, "s (the splash shows for 5 s)");
    bench::print(
        ("resident_when_usable_" + size).c_str(), resident, "MB (aim: at most 400 MB at 1,000,000 cards)");
    std::fflush(stdout);
    return w.state.allQueue.count() > 0 ? 0 : 1;
}

} // namespace

int main(int argc, char** argv)
{
    drawOffscreenUnlessChosen();
    QTemporaryDir dir;
    for (int cards : sizesToRun(argc, argv)) {
        const std::string size = sizeName(cards);
        const QString folder = dir.filePath(QString::fromStdString(size));
        const QString catalogue = folder + QStringLiteral("/Cards.lkp");
        if (!QDir().mkpath(folder + QStringLiteral("/config"))
            || !QDir().mkpath(folder + QStringLiteral("/data")))
            return 1;
        // Each step in a process of its own: the start's memory is its own.
        if (inChild([&] { return bench::makeCatalogue(catalogue, cards, startCards()) ? 0 : 1; }) != 0)
            return 1;
        if (inChild([&] { return startOnce(argc, argv, folder, catalogue, size); }) != 0)
            return 1;
        QFile::remove(catalogue);
    }
    return 0;
}
