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
#include <cstring>
#include <functional>
#include <random>
#include <string>

#include <ctime>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace lark;

namespace {

constexpr int kCategories = 200;
constexpr int kBrands = 500;
constexpr int kDeadEvery = 100; // one card in a hundred is marked deleted
constexpr int kMarkedEvery = 100; // one live card in a hundred holds the text found
const QString kMarked = QStringLiteral("Gold Foil");

CardRecord benchCard(std::mt19937& random, int i)
{
    CardRecord r;
    r.cardName = QStringLiteral("Player %1 Rookie %2").arg(random() % 50000).arg(1950 + i % 70);
    r.brand = QStringLiteral("Brand %1").arg(random() % kBrands, 3, 10, QLatin1Char('0'));
    r.category = QStringLiteral("Category %1").arg(random() % kCategories, 3, 10, QLatin1Char('0'));
    r.team = QStringLiteral("Team %1").arg(random() % 30);
    r.value = static_cast<qint64>(random() % 100000);
    r.notes = QString(static_cast<int>(random() % 300), QLatin1Char('n'));
    r.statistics = QStringLiteral("Games %1, average .%2").arg(random() % 160).arg(random() % 400);
    r.createdDate = r.changedDate = 82000;
    r.createdTime = r.changedTime = 1 + static_cast<qint32>(random() % 8640000);
    r.deleted = i % kDeadEvery == kDeadEvery - 1 ? 1 : 0;
    // The text found stands at the end of the statistics, the last field read.
    if (r.deleted == 0 && i % kMarkedEvery == 0)
        r.statistics += QStringLiteral("; ") + kMarked;
    buildKeys(r);
    return r;
}

int liveCards(int records)
{
    return records - records / kDeadEvery;
}

int markedCards(int records)
{
    return (records + kMarkedEvery - 1) / kMarkedEvery;
}

double cpuSeconds()
{
    timespec t {};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return double(t.tv_sec) + t.tv_nsec / 1e9;
}

// What the process holds now.
double residentMegabytes()
{
    long pages = 0;
    long resident = 0;
    if (FILE* f = std::fopen("/proc/self/statm", "r")) {
        if (std::fscanf(f, "%ld %ld", &pages, &resident) != 2)
            resident = 0;
        std::fclose(f);
    }
    return resident * double(sysconf(_SC_PAGESIZE)) / (1024.0 * 1024.0);
}

double peakMegabytes()
{
    rusage usage {};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss / 1024.0; // kilobytes on Linux
}

std::string sizeName(int records)
{
    return records >= 1000000 ? std::to_string(records / 1000000) + "m"
                              : std::to_string(records / 1000) + "k";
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

void printFigure(const std::string& name, double value, const char* unit, const std::string& aim = {})
{
    if (aim.empty())
        std::printf("%s: %.3f %s\n", name.c_str(), value, unit);
    else
        std::printf("%s: %.3f %s (aim: %s)\n", name.c_str(), value, unit, aim.c_str());
    std::fflush(stdout);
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
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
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
              const double cpu = cpuSeconds();
              timer.start();
              step();
              QApplication::processEvents(); // what the step left for the window to draw
              printFigure(name + "_" + size, timer.nsecsElapsed() / 1e9, "s", aim);
              printFigure(name + "_cpu_" + size, cpuSeconds() - cpu, "s");
          };

    printFigure("memory_before_open_" + size, residentMegabytes(), "MB");
    measure("open_with_purge", {}, [&] { openCatalogue(w); });
    const int live = liveCards(records);
    if (w.state.allQueue.count() != live) {
        std::fprintf(stderr, "listed %d cards, not %d\n", w.state.allQueue.count(), live);
        return 1;
    }
    std::printf("listed_%s: %d cards, %d tabs, %d brands\n", size.c_str(), w.state.allQueue.count(),
        view.tabCount(), w.state.brandQueue.count());
    printFigure("memory_after_open_" + size, residentMegabytes(), "MB",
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
    for (int i = 0; i < dead; ++i) {
        file.record = benchCard(random, kDeadEvery - 1);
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

    printFigure("peak_memory_" + size, peakMegabytes(), "MB");
    return 0;
}

// Runs `work` in a child process; its exit status.
int inChild(const std::function<int()>& work)
{
    std::fflush(stdout);
    const pid_t child = fork();
    if (child == 0) {
        const int status = work();
        std::fflush(stdout);
        _exit(status);
    }
    int status = 0;
    if (child < 0 || waitpid(child, &status, 0) != child || !WIFEXITED(status))
        return 1;
    return WEXITSTATUS(status);
}

} // namespace

int main(int argc, char** argv)
{
    std::vector<int> sizes { 10000, 100000 };
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--large") == 0)
            sizes.push_back(1000000);
    }
    QTemporaryDir dir;
    for (int records : sizes) {
        const QString path = dir.filePath(QStringLiteral("bench_%1.lkp").arg(records));
        // The catalogue is made by a process of its own, so that the memory
        // figures are the window's alone.
        QElapsedTimer made;
        made.start();
        if (inChild([&] { return bench::makeCatalogue(path, records, benchCard) ? 0 : 1; }) != 0)
            return 1;
        std::printf("catalogue_%s: %d records, %.1f MB, made in %.1f s\n", sizeName(records).c_str(), records,
            QFileInfo(path).size() / (1024.0 * 1024.0), made.nsecsElapsed() / 1e9);
        if (inChild([&] { return measureWindow(argc, argv, path, records); }) != 0)
            return 1;
        QFile::remove(path);
    }
    return 0;
}
