// Measures the main window's lists on catalogues of 10,000 and 100,000 cards,
// and of 1,000,000 with --large: cards in 200 categories and 500 brands, one
// in a hundred marked deleted for the open's scan to purge. At each size:
// opening it (the purging scan, the category and brand lists, 200 tabs, the
// list and the first display, on the Qt window drawn offscreen), the sort
// toggle both ways, the toggle that purges records marked deleted since the
// open, Find (with and without "&Ignore Upper/Lower Case", 1% of the cards
// matching), and the memory the window holds. Each size runs in a process of
// its own, so its memory figures are its own. Prints one "name: value unit"
// line per figure, with the aim beside it where there is one.
//
//     taskset -c 2,3 build-rel/bench/bench_lists [--large]

#include "benchsupport.h"
#include "catalogue/cataloguefile.h"
#include "catalogue/labelslots.h"
#include "catalogue/settings.h"
#include "mainwindow/filecommands.h"
#include "mainwindow/find.h"
#include "mainwindow/lists.h"
#include "mainwindow/mainwindow.h"
#include "mainwindow/qt/finddialog.h"
#include "mainwindow/qt/mainview.h"
#include "runtime/qt/qtruntime.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <cstdio>
#include <functional>
#include <random>
#include <string>

using namespace lark;
using namespace lark::bench;

namespace {

constexpr int kCategories = 200;
constexpr int kBrands = 500;
constexpr int kDeadEvery = 100; // one card in a hundred is marked deleted
constexpr int kMarkedEvery = 100; // one live card in a hundred holds the text found
const QString kMarked = QStringLiteral("Gold Foil");

// Cards in 200 categories and 500 brands; one in a hundred deleted, and one live
// card in a hundred holds the text found at the end of its statistics, the last
// field read.
CardMix listedCards()
{
    CardMix mix;
    mix.brands = bench::numbered(QStringLiteral("Brand"), kBrands, 3);
    mix.categories = bench::numbered(QStringLiteral("Category"), kCategories, 3);
    mix.teams = bench::numbered(QStringLiteral("Team"), 30);
    mix.notesBelow = 300;
    mix.gameStatistics = true;
    mix.deadEvery = kDeadEvery;
    mix.deadAt = kDeadEvery - 1;
    mix.markedEvery = kMarkedEvery;
    mix.markedStatistics = kMarked;
    return mix;
}

int liveCards(int records)
{
    return records - records / kDeadEvery;
}

int markedCards(int records)
{
    return (records + kMarkedEvery - 1) / kMarkedEvery;
}

struct Aims
{
    double toggle; // seconds
    double find; // seconds
};

Aims aimsAt(int records)
{
    if (records >= 1000000)
        return { 1.0, 2.0 };
    return { 0.1, 0.2 }; // the aims at 100,000 cards, and below
}

std::string under(double seconds)
{
    char text[64];
    std::snprintf(text, sizeof text, "under %g s on 2 cores", seconds);
    return text;
}

// The window on a catalogue of `records` records; returns the exit status.
int measureWindow(int argc, char** argv, const QString& path, int records)
{
    drawOffscreenUnlessChosen();
    QApplication app(argc, argv);
    QtRuntime runtime;
    ScopedRuntime installed(runtime);
    registerFindWindow(runtime); // the find's progress window, as the program shows it

    SettingsFile settings(QFileInfo(path).dir().filePath(QStringLiteral("Larkspur.ini")));
    LabelSlots slots;
    slots.setDefaults();
    CatalogueFile file;
    QtMainView view(runtime);
    MainWindow w(view, runtime, file, settings, slots);
    w.state.cataloguePath = path;
    view.open(); // as start-up does before it loads the catalogue
    QApplication::processEvents();

    const std::string size = sizeName(records);
    const Aims aims = aimsAt(records);
    // Wall time, and the processor time beside it: on a busy machine the wall
    // time carries whatever else runs.
    const auto measure
        = [&](const std::string& name, const std::string& aim, const std::function<void()>& step) {
              QElapsedTimer timer;
              const double cpu = processorSeconds();
              timer.start();
              step();
              QApplication::processEvents(); // what the step left for the window to draw
              print(name + "_" + size, timer.nsecsElapsed() / 1e9, "s", aim);
              print(name + "_cpu_" + size, processorSeconds() - cpu, "s");
          };

    print("memory_before_open_" + size, residentMegabytes(), "MB");
    measure("open_with_purge", {}, [&] { openCatalogue(w); });
    const int live = liveCards(records);
    if (w.state.allQueue.count() != live) {
        std::fprintf(stderr, "listed %d cards, not %d\n", w.state.allQueue.count(), live);
        return 1;
    }
    std::printf("listed_%s: %d cards, %d tabs, %d brands\n", size.c_str(), w.state.allQueue.count(),
        view.tabCount(), w.state.brandQueue.count());
    print("memory_after_open_" + size, residentMegabytes(), "MB",
        records >= 1000000 ? "at most 400 MB resident" : "");

    file.close();
    measure("open", {}, [&] { openCatalogue(w); });

    const Event toggle { Control::ListByBrand, EventKind::Accepted, 1, {} };
    measure("sort_toggle_by_brand", under(aims.toggle), [&] {
        w.state.listByBrand = true;
        sortToggle(w, toggle);
    });
    measure("sort_toggle_by_title", under(aims.toggle), [&] {
        w.state.listByBrand = false;
        sortToggle(w, toggle);
    });

    // Records marked deleted since the open, as earlier versions of saved
    // cards are once the undo list no longer names them: the toggle removes them.
    const int dead = std::max(1, records / 1000);
    std::mt19937 random(7);
    const CardMix mix = listedCards();
    for (int i = 0; i < dead; ++i) {
        file.record = makeCard(mix, random, kDeadEvery - 1); // a number whose card is deleted
        if (!file.add())
            return 1;
    }
    measure("sort_toggle_purging_" + std::to_string(dead), under(aims.toggle), [&] {
        w.state.listByBrand = true;
        sortToggle(w, toggle);
    });
    if (file.recordCount() != 1 + live) {
        std::fprintf(stderr, "the toggle left %lld records\n", static_cast<long long>(file.recordCount()));
        return 1;
    }

    // Find, as the command runs it: the prompt answers at once.
    for (bool ignoreCase : { false, true }) {
        runtime.registerWindow<FindPrompt>([ignoreCase](FindPrompt& m) {
            m.findString = ignoreCase ? kMarked.toLower() : kMarked;
            m.ignoreCase = ignoreCase;
            return WindowResult::Completed;
        });
        measure(ignoreCase ? "find_1pct_ignoring_case" : "find_1pct", under(aims.find), [&] {
            findEntries(w, Event { Control::Find, EventKind::Accepted, 0, {} });
        });
        if (w.state.tabQueue.count() != markedCards(records)) {
            std::fprintf(stderr, "found %d cards, not %d\n", w.state.tabQueue.count(), markedCards(records));
            return 1;
        }
        leaveFindTab(w);
    }

    print("peak_memory_" + size, peakMegabytes(), "MB");
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    QTemporaryDir dir;
    for (int records : sizesToRun(argc, argv)) {
        const QString path = dir.filePath(QStringLiteral("bench_%1.lkp").arg(records));
        // The catalogue is made by a process of its own, so that the memory
        // figures are the window's alone.
        QElapsedTimer made;
        made.start();
        if (inChild([&] { return bench::makeCatalogue(path, records, listedCards()) ? 0 : 1; }) != 0)
            return 1;
        std::printf("catalogue_%s: %d records, %.1f MB, made in %.1f s\n", sizeName(records).c_str(), records,
            QFileInfo(path).size() / (1024.0 * 1024.0), made.nsecsElapsed() / 1e9);
        if (inChild([&] { return measureWindow(argc, argv, path, records); }) != 0)
            return 1;
        QFile::remove(path);
    }
    return 0;
}
