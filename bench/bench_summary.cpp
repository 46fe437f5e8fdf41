// Measures the Collection Summary window at 10,000 and 100,000 cards (and
// 1,000,000 with --large): where the opening's time goes (each of its
// readings alone on one thread, the groups read in ranges side by side, the
// window drawn), the opening as the collector has it (the figures read on
// threads of their own while the event loop waits, then the window with its
// table and both charts), changing its grouping, and while a grouping reads,
// the longest the event loop waits and when the progress window shows. Beside
// them, the command line's summary of the same catalogue (`larkspur
// --summary`, its text form) as the peer: the window should cost little more
// than the figures themselves. Run it on two cores, as the aims are set for:
//
//     taskset -c 0,1 build/bench/bench_summary --large
//
// Prints one "name: value unit" line per figure, the aim beside it.

#include "benchsupport.h"
#include "catalogue/cataloguefile.h"
#include "catalogue/labelslots.h"
#include "csv/summarysheet.h"
#include "windows/qt/summarydialog.h"
#include "windows/summarywindow.h"

#include <QApplication>
#include <QComboBox>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QTextStream>
#include <QTimer>

#include <algorithm>
#include <cstdio>

using namespace lark;
using namespace lark::bench;

namespace {

class NoScreen final : public Runtime
{
public:
    void beep() override { }
    void exclamationSound() override { }
    bool openUrl(const QString&) override { return false; }
    bool runDetached(const QString&, const QStringList&) override { return false; }
    void postEvent(std::function<void()> event) override { event(); }
    int startTimer(int, std::function<void()>) override { return 1; }
    void stopTimer(int) override { }
    qreal textWidth(const QFont&, const QString& text) override { return text.size(); }

protected:
    Button showMessage(const MessageRequest&) override { return Button::Ok; }
    std::optional<QString> showFileDialog(const FileRequest&) override { return std::nullopt; }
    void endProgram(const QString&) override { std::abort(); }
};

// Six sports, seven brands, eight teams, values, buy prices and buy dates on every card.
CardMix collection()
{
    CardMix mix;
    mix.brands = sevenBrands();
    mix.categories = sixSports();
    mix.teams = { "Hawks", "Bears", "Comets", "Rivermen", "Pilots", "Miners", "Royals", "Saints" };
    mix.seriesCount = 40;
    mix.buyPricesBelow = 50000;
    mix.buyDates = true;
    mix.cardDates = true;
    return mix;
}

template <class Work> double secondsOf(Work work, int runs = 3)
{
    std::vector<double> times;
    for (int i = 0; i < runs; ++i) {
        QElapsedTimer timer;
        timer.start();
        work();
        times.push_back(double(timer.nsecsElapsed()) / 1e9);
    }
    return median(times);
}

std::string aimFor(int cards)
{
    if (cards >= 1000000)
        return "under 1.5 s on 2 cores";
    if (cards >= 100000)
        return "under 0.3 s on 2 cores";
    return {};
}

} // namespace

int main(int argc, char** argv)
{
    drawOffscreenUnlessChosen();
    QApplication app(argc, argv);
    NoScreen runtime;
    ScopedRuntime installed(runtime);
    runtime.registerWindow<SummaryProgress>(showSummaryProgress);
    LabelSlots slots;
    slots.setDefaults();
    slots.resetToDefaults();
    for (int cards : sizesToRun(argc, argv)) {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("bench.lkp"));
        if (!makeCatalogue(path, cards, collection()))
            return 1;
        const std::string size = sizeName(cards);

        // The peer: the command line's summary of the same catalogue.
        const double batch = secondsOf([&] {
            QString text;
            QTextStream out(&text), errors(stderr);
            summaryOfFile(path, {}, {}, false, slots, out, errors);
        });
        print("batch summary " + size, batch, "s");

        CatalogueFile file(path);
        if (!file.open(OpenMode::ReadOnly))
            return 1;
        const std::vector<SummaryChoice> choices = summaryChoices(slots);
        const auto choiceNamed = [&](const char* name) {
            for (size_t i = 0; i < choices.size(); ++i)
                if (choices[i].name == QLatin1String(name))
                    return int(i);
            return 0;
        };
        const int team = choiceNamed("Team"), months = choiceNamed("Buy Date (month)");

        // Where the opening's time goes: each of its readings alone, on one
        // thread in one range, then side by side as the window reads them.
        const auto alone = [&](const SummaryRequest& request) {
            return secondsOf([&] { SummaryWork(file, request).result(); });
        };
        print("opening part groups by category, one thread " + size, alone({ { choices[0].grouping }, 0, 1 }),
            "s");
        print("opening part buy months, one thread " + size,
            alone({ { choices[size_t(months)].grouping }, 0, 1 }), "s");
        print("opening part ten most valuable " + size, alone({ {}, kTopCardCount, 1 }), "s");
        print("groups by category in ranges side by side " + size, alone({ { choices[0].grouping }, 0, 0 }),
            "s");
        SummaryContents contents;
        contents.choices = choices;
        const double read = secondsOf([&] { readSummary(file, contents); });
        print("summary figures read " + size, read, "s");
        const double drawn = secondsOf([&] {
            SummaryWindow window;
            window.file = &file;
            window.slots = &slots;
            window.contents = contents;
            SummaryDialog dialog(runtime, window);
            dialog.show();
            dialog.grab(); // the totals, the table, the top cards, both charts
        });
        print("opening part window drawn " + size, drawn, "s");

        // The opening as the collector has it: the figures read while the
        // event loop waits, then the window drawn.
        runtime.registerWindow<SummaryWindow>([&](SummaryWindow& window) {
            SummaryDialog dialog(runtime, window);
            dialog.show();
            dialog.grab();
            return int(WindowResult::Cancelled);
        });
        print("summary window open " + size, secondsOf([&] { summaryWindow(runtime, file, slots); }), "s",
            aimFor(cards));

        SummaryWindow window;
        window.file = &file;
        window.slots = &slots;
        window.contents.choices = choices;
        readSummary(file, window.contents);
        SummaryDialog dialog(runtime, window);
        dialog.show();
        QApplication::processEvents();
        bool toTeam = true;
        const double regroup = secondsOf([&] {
            dialog.grouping()->setCurrentIndex(toTeam ? team : 0);
            toTeam = !toTeam;
            QApplication::processEvents();
            dialog.grab();
        });
        print("summary regroup " + size, regroup, "s", aimFor(cards));

        // While a grouping reads, the event loop turns: the longest it went
        // without a turn (a timer asks every 5 ms), and when the progress
        // window showed (after half a second of reading, so only where it takes that long).
        {
            QElapsedTimer timer;
            double last = 0, longest = 0, shown = -1;
            QTimer ticks;
            QObject::connect(&ticks, &QTimer::timeout, [&] {
                const double now = double(timer.nsecsElapsed()) / 1e9;
                longest = std::max(longest, now - last);
                last = now;
                if (shown < 0)
                    for (QWidget* top : QApplication::topLevelWidgets())
                        if (qobject_cast<SummaryProgressDialog*>(top) && top->isVisible())
                            shown = now;
            });
            ticks.start(5);
            timer.start();
            dialog.grouping()->setCurrentIndex(months);
            const double whole = double(timer.nsecsElapsed()) / 1e9;
            ticks.stop();
            print("summary grouping by buy month " + size, whole, "s", aimFor(cards));
            print(
                "summary grouping longest wait for the event loop " + size, longest, "s", "under 0.05 s", 4);
            if (shown >= 0)
                print("summary progress window opens " + size, shown, "s", "0.5 s, under 0.55 s");
        }
        dialog.close();
        file.close();
    }
    return 0;
}
