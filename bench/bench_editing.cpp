// Measures the editing cycle and find through the main window's logic on the
// Qt window drawn offscreen, on catalogues of 10,000 and 100,000 cards (and
// 1,000,000 with --large) in 200 categories and 500 brands: a save (the file,
// the list, the category and brand lists; the median of 200 saves of
// different cards), the same save as the collector makes it in the window (a
// field typed into, then Ctrl+S pressed as a QTest key click, timed until the
// list has been redrawn; the median of 50), and a find of a text that 1% of
// the cards hold, minding case and ignoring it. Prints one "name: value unit"
// line per figure, with its aim beside it where there is one.
//
//     bench_editing            # 10,000 and 100,000 cards
//     bench_editing --large    # and 1,000,000 (a catalogue of about 1.4 GB in the temporary folder)

#include "benchsupport.h"
#include "catalogue/cataloguefile.h"
#include "catalogue/labelslots.h"
#include "catalogue/settings.h"
#include "mainwindow/editing.h"
#include "mainwindow/filecommands.h"
#include "mainwindow/find.h"
#include "mainwindow/lists.h"
#include "mainwindow/mainwindow.h"
#include "mainwindow/qt/finddialog.h"
#include "mainwindow/qt/mainview.h"
#include "mainwindow/window.h"
#include "runtime/formats.h"
#include "runtime/qt/qtruntime.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QLineEdit>
#include <QListView>
#include <QTemporaryDir>
#include <QTest>

#include <algorithm>
#include <cstdio>
#include <random>
#include <string>
#include <vector>

using namespace lark;

using bench::CardMix;
using bench::median;
using bench::print;
using bench::sizeName;

namespace {

constexpr int kCategories = 200;
constexpr int kBrands = 500;
constexpr int kSaves = 200;
constexpr int kWindowSaves = 50;
const QString kMarked = QStringLiteral("Gold Foil Parallel"); // in 1% of the cards

// Cards in 200 categories and 500 brands; one in a hundred has the marked series.
CardMix editedCards()
{
    CardMix mix;
    mix.brands = bench::numbered(QStringLiteral("Brand"), kBrands, 3);
    mix.categories = bench::numbered(QStringLiteral("Category"), kCategories, 3);
    mix.teams = bench::numbered(QStringLiteral("Team"), 30);
    mix.seriesCount = 40;
    mix.markedEvery = 100;
    mix.markedSeries = kMarked;
    mix.conditions = { "Near mint", "Mint" };
    mix.notesSentencesUpTo = 8;
    return mix;
}

// The figures at one size; false when a step did not do what it should.
bool measure(QtRuntime& runtime, const QString& folder, int cards)
{
    const std::string size = sizeName(cards);
    const QString path = QStringLiteral("%1/bench_%2.lkp").arg(folder, QString::fromStdString(size));
    if (!bench::makeCatalogue(path, cards, editedCards()))
        return false;

    SettingsFile settings(folder + QStringLiteral("/Larkspur.ini"));
    LabelSlots slots;
    slots.setDefaults();
    CatalogueFile file;
    QtMainView view(runtime);
    MainWindow w(view, runtime, file, settings, slots);
    w.state.cataloguePath = path;
    openCatalogue(w);
    if (w.state.allQueue.count() != cards) {
        std::fprintf(stderr, "listed %d cards\n", w.state.allQueue.count());
        return false;
    }

    // Saves: a card is shown, a field edited, the card saved (as Save does it).
    std::mt19937 random(7);
    std::vector<double> saves;
    QElapsedTimer timer;
    for (int i = 0; i < kSaves; ++i) {
        view.selectListLine(1 + int(random() % cards));
        displaySelection(w);
        w.file.record.team = QStringLiteral("Saved %1").arg(i);
        w.state.recordChanged = true;
        timer.start();
        if (!saveRecord(w)) {
            std::fprintf(stderr, "save %d failed\n", i);
            return false;
        }
        saves.push_back(timer.nsecsElapsed() / 1e6);
    }
    print("save_" + size + "_median", median(saves), "ms");
    print("save_" + size + "_max", *std::max_element(saves.begin(), saves.end()), "ms");

    // Beside it, what the file alone takes to commit a changed record: its
    // journal and syncs, which every save waits for whatever the list does.
    std::vector<double> commits;
    for (int i = 0; i < kSaves; ++i) {
        const qint32 position = w.state.allQueue.at(1 + int(random() % cards)).pointer;
        timer.start();
        if (!w.file.begin() || !w.file.get(position) || !w.file.put() || !w.file.commit()) {
            std::fprintf(stderr, "commit %d failed\n", i);
            return false;
        }
        commits.push_back(timer.nsecsElapsed() / 1e6);
    }
    print("file_rewrite_one_record_" + size + "_median", median(commits), "ms");

    // The same save through the window: the collector's clicks and keys reach
    // the logic as events, and the shortcut runs the menu's Save.
    view.setEventSink([&w](const Event& event) { dispatch(w, event); });
    view.show();
    view.activateWindow();
    if (!QTest::qWaitForWindowActive(&view)) {
        std::fprintf(stderr, "the window did not become active\n");
        return false;
    }
    QLineEdit* team = view.lineEdit(Control::Team);
    std::vector<double> windowSaves;
    for (int i = 0; i < kWindowSaves; ++i) {
        view.selectListLine(1 + int(random() % cards));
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
        if (w.state.recordChanged || clip(w.file.record.team) != typed) {
            std::fprintf(stderr, "window save %d did not store its text\n", i);
            return false;
        }
    }
    bench::print(("save_window_ctrl_s_" + size + "_median").c_str(), median(windowSaves),
        "ms (aim: under 15 ms at 1,000,000 cards)");
    print("save_window_ctrl_s_" + size + "_max", *std::max_element(windowSaves.begin(), windowSaves.end()),
        "ms");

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
        if (w.state.tabQueue.count() != cards / 100) {
            std::fprintf(stderr, "found %d cards\n", w.state.tabQueue.count());
            return false;
        }
        print((ignoreCase ? "find_1pct_ignoring_case_" : "find_1pct_") + size, seconds * 1000, "ms");
        leaveFindTab(w);
    }
    view.hide();
    w.file.close();
    QFile::remove(path);
    return true;
}

} // namespace

int main(int argc, char** argv)
{
    bench::drawOffscreenUnlessChosen();
    QApplication app(argc, argv);
    QTemporaryDir dir;
    QtRuntime runtime;
    ScopedRuntime installed(runtime);
    registerFindWindow(runtime); // a find of a million cards shows its progress, as the program does
    for (int cards : bench::sizesToRun(argc, argv)) {
        if (!measure(runtime, dir.path(), cards))
            return 1;
    }
    return 0;
}
