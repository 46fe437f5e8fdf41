// Measures the main window's lists on a catalogue of 100,000 cards in 200
// categories and 500 brands, with 1,000 superseded versions for the scan to
// purge: opening it (the purging scan, the category and brand lists, 200
// tabs, the list and the first display, on the Qt window drawn offscreen) and
// the sort toggle both ways, with the peak memory of the process. Prints one
// "name: value unit" line per figure.

#include "benchsupport.h"
#include "catalogue/cataloguefile.h"
#include "catalogue/labelslots.h"
#include "catalogue/settings.h"
#include "mainwindow/indexqueues.h"
#include "mainwindow/mainwindow.h"
#include "mainwindow/opencatalogue.h"
#include "mainwindow/qt/mainview.h"
#include "runtime/qt/qtruntime.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>

#include <cstdio>
#include <functional>
#include <random>
#include <string>

#include <ctime>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace lark;

using bench::median;
using bench::print;

namespace {

constexpr int kCards = 100000;
constexpr int kCategories = 200;
constexpr int kBrands = 500;
constexpr int kDead = 1000;

CardRecord benchCard(std::mt19937& random, int i)
{
    CardRecord r;
    r.title = QStringLiteral("Player %1 Rookie %2").arg(random() % 50000).arg(1950 + i % 70);
    r.artist = QStringLiteral("Brand %1").arg(random() % kBrands, 3, 10, QLatin1Char('0'));
    r.category = QStringLiteral("Category %1").arg(random() % kCategories, 3, 10, QLatin1Char('0'));
    r.label = QStringLiteral("Team %1").arg(random() % 30);
    r.value = static_cast<qint64>(random() % 100000);
    r.contents = QString(static_cast<int>(random() % 300), QLatin1Char('n'));
    r.createdDate = r.changedDate = 82000;
    r.createdTime = r.changedTime = 1 + static_cast<qint32>(random() % 8640000);
    buildKeys(r);
    return r;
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

// The cards, one in every (kCards + kDead) / kDead marked deleted.
CardRecord benchCardOrDead(std::mt19937& random, int i)
{
    CardRecord card = benchCard(random, i);
    card.deleted = i % ((kCards + kDead) / kDead) == 0 ? 1 : 0;
    return card;
}

bool makeCatalogue(const QString& path) { return bench::makeCatalogue(path, kCards + kDead, benchCardOrDead); }

} // namespace

int main(int argc, char** argv)
{
    // The catalogue is made by a child process, so that the peak memory below
    // is the window's alone.
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("bench.lkp"));
    const pid_t maker = fork();
    if (maker == 0)
        _exit(makeCatalogue(path) ? 0 : 1);
    int status = 0;
    if (maker < 0 || waitpid(maker, &status, 0) != maker || !WIFEXITED(status) || WEXITSTATUS(status) != 0)
        return 1;

    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QtRuntime runtime;
    ScopedRuntime installed(runtime);

    SettingsFile settings(dir.filePath(QStringLiteral("Larkspur.ini")));
    LabelSlots slots;
    slots.setDefaults();
    CatalogueFile file;
    QtMainView view(runtime);
    MainWindow w(view, runtime, file, settings, slots);
    w.state.quenbyFile = path;
    view.open(); // as start-up does before it loads the catalogue
    QApplication::processEvents();

    // Wall time, and the processor time beside it: on a busy machine the wall
    // time carries whatever else runs.
    const auto measure = [](const char* name, const std::function<void()>& step) {
        QElapsedTimer timer;
        const double cpu = cpuSeconds();
        timer.start();
        step();
        print(name, timer.nsecsElapsed() / 1e9, "s");
        print((std::string(name) + "_cpu").c_str(), cpuSeconds() - cpu, "s");
    };

    print("memory_before_open", residentMegabytes(), "MB");
    measure("open_100k_with_purge", [&] { openCatalogue(w); });
    if (w.state.allQueue.count() != kCards) {
        std::fprintf(stderr, "listed %d cards\n", w.state.allQueue.count());
        return 1;
    }
    std::printf("listed: %d cards, %d tabs, %d brands\n", w.state.allQueue.count(), view.tabCount(),
        w.state.artistQueue.count());
    print("memory_after_open", residentMegabytes(), "MB");

    file.close();
    measure("open_100k", [&] { openCatalogue(w); });

    const Event toggle { Control::ListByStars, EventKind::Accepted, 1, {} };
    measure("sort_toggle_by_brand_100k", [&] {
        w.state.listByStars = true;
        sortToggle(w, toggle);
    });
    measure("sort_toggle_by_title_100k", [&] {
        w.state.listByStars = false;
        sortToggle(w, toggle);
    });

    print("peak_memory", peakMegabytes(), "MB");
    return 0;
}
