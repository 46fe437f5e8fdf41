// Measures the editing cycle and find on a catalogue of 100,000 cards in 200
// categories and 500 brands, through the main window's logic on the Qt window
// drawn offscreen: a save (the file, the list, the category and brand lists;
// the median of 200 saves of different cards), the same save as the collector
// makes it in the window (a field typed into, then Ctrl+S pressed as a QTest
// key click, timed until the list has been redrawn; the median of 50), and a
// find of a text that 1% of the cards hold, minding case and ignoring it.
// Prints one "name: value unit" line per figure.

#include "benchsupport.h"
#include "catalogue/cataloguefile.h"
#include "catalogue/labelslots.h"
#include "catalogue/settings.h"
#include "mainwindow/commands.h"
#include "mainwindow/editing.h"
#include "mainwindow/find.h"
#include "mainwindow/findprompt.h"
#include "mainwindow/indexqueues.h"
#include "mainwindow/mainwindow.h"
#include "mainwindow/opencatalogue.h"
#include "mainwindow/qt/mainview.h"
#include "mainwindow/view.h"
#include "runtime/formats.h"
#include "runtime/qt/qtruntime.h"

#include <QApplication>
#include <QLineEdit>
#include <QListView>
#include <QTest>
#include <QElapsedTimer>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <random>
#include <vector>

using namespace lark;

using bench::median;
using bench::print;

namespace {

constexpr int kCards = 100000;
constexpr int kCategories = 200;
constexpr int kBrands = 500;
constexpr int kSaves = 200;
constexpr int kWindowSaves = 50;
const QString kMarked = QStringLiteral("Gold Foil Parallel"); // in 1% of the cards

CardRecord benchCard(std::mt19937& random, int i)
{
    CardRecord r;
    r.title = QStringLiteral("Player %1 Rookie %2").arg(random() % 50000).arg(1950 + i % 70);
    r.artist = QStringLiteral("Brand %1").arg(random() % kBrands, 3, 10, QLatin1Char('0'));
    r.category = QStringLiteral("Category %1").arg(random() % kCategories, 3, 10, QLatin1Char('0'));
    r.label = QStringLiteral("Team %1").arg(random() % 30);
    r.media = i % 100 == 0 ? kMarked : QStringLiteral("Series %1").arg(random() % 40);
    r.condition = (random() % 2) ? QStringLiteral("Mint") : QStringLiteral("Near mint");
    r.value = static_cast<qint64>(random() % 100000);
    r.contents = QStringLiteral("Notes on card %1. ").arg(i).repeated(1 + int(random() % 8));
    r.createdDate = r.changedDate = 82000;
    r.createdTime = r.changedTime = 1 + static_cast<qint32>(random() % 8640000);
    buildKeys(r);
    return r;
}

bool makeCatalogue(const QString& path) { return bench::makeCatalogue(path, kCards, benchCard); }

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("bench.lkp"));
    if (!makeCatalogue(path))
        return 1;

    QtRuntime runtime;
    ScopedRuntime installed(runtime);
    SettingsFile settings(dir.filePath(QStringLiteral("Larkspur.ini")));
    LabelSlots slots;
    slots.setDefaults();
    CatalogueFile file;
    QtMainView view(runtime);
    MainWindow w(view, runtime, file, settings, slots);
    w.state.quenbyFile = path;
    openCatalogue(w);
    if (w.state.allQueue.count() != kCards) {
        std::fprintf(stderr, "listed %d cards\n", w.state.allQueue.count());
        return 1;
    }

    // Saves: a card is shown, a field edited, the card saved (as Save does it).
    std::mt19937 random(7);
    std::vector<double> saves;
    QElapsedTimer timer;
    for (int i = 0; i < kSaves; ++i) {
        view.selectListLine(1 + int(random() % kCards));
        displaySelection(w);
        w.file.record.label = QStringLiteral("Saved %1").arg(i);
        w.state.recordChanged = true;
        timer.start();
        if (!saveRecord(w)) {
            std::fprintf(stderr, "save %d failed\n", i);
            return 1;
        }
        saves.push_back(timer.nsecsElapsed() / 1e6);
    }
    print("save_100k_median", median(saves), "ms");
    print("save_100k_max", *std::max_element(saves.begin(), saves.end()), "ms");

    // The same save through the window: the collector's clicks and keys reach
    // the logic as events, and the shortcut runs the menu's Save.
    view.setEventSink([&w](const Event& event) { dispatch(w, event); });
    view.show();
    view.activateWindow();
    if (!QTest::qWaitForWindowActive(&view)) {
        std::fprintf(stderr, "the window did not become active\n");
        return 1;
    }
    QLineEdit* team = view.lineEdit(Control::Label);
    std::vector<double> windowSaves;
    for (int i = 0; i < kWindowSaves; ++i) {
        view.selectListLine(1 + int(random() % kCards));
        displaySelection(w);
        QApplication::processEvents();
        QTest::mouseClick(team, Qt::LeftButton);
        team->selectAll();
        const QString typed = QStringLiteral("Typed %1").arg(i);
        QTest::keyClicks(team, typed);
        QApplication::processEvents();
        timer.start();
        QTest::keyClick(team, Qt::Key_S, Qt::ControlModifier);
        QApplication::processEvents(); // the list and the entries repainted
        windowSaves.push_back(timer.nsecsElapsed() / 1e6);
        if (w.state.recordChanged || clip(w.file.record.label) != typed) {
            std::fprintf(stderr, "window save %d did not store its text\n", i);
            return 1;
        }
    }
    print("save_window_ctrl_s_100k_median", median(windowSaves), "ms");
    print("save_window_ctrl_s_100k_max", *std::max_element(windowSaves.begin(), windowSaves.end()), "ms");

    // Find, as the command runs it: the prompt answers at once.
    for (bool ignoreCase : { false, true }) {
        runtime.registerWindow<FindPrompt>([ignoreCase](FindPrompt& m) {
            m.findString = ignoreCase ? QStringLiteral("gold foil") : kMarked;
            m.ignoreCase = ignoreCase;
            return WindowResult::Completed;
        });
        timer.start();
        findEntries(w, Event { Control::Find, EventKind::Accepted, 0, {} });
        const double seconds = timer.nsecsElapsed() / 1e9;
        if (w.state.tabQueue.count() != kCards / 100) {
            std::fprintf(stderr, "found %d cards\n", w.state.tabQueue.count());
            return 1;
        }
        print(ignoreCase ? "find_1pct_ignoring_case_100k" : "find_1pct_100k", seconds * 1000, "ms");
        leaveFindTab(w);
    }
    return 0;
}
