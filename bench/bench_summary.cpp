// Measures the Collection Summary window at 10,000 and 100,000 cards (and
// 1,000,000 with --large): opening it (the catalogue read for the groups and
// the most valuable cards, the window drawn with its table and bar chart),
// how soon a long grouping's progress window opens and how long it waits
// between the reading's checks,
// then the growth chart's buy months read and drawn after it, and changing its grouping (the groups read
// again, the table and the bar chart redrawn). Beside each, the command line's summary of the same catalogue
// (`larkspur --summary`, its text form) as the peer: the window should cost little more than the figures
// themselves. Run it on two cores, as the aims are set for:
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
        SummaryContents contents;
        contents.choices = summaryChoices(slots);
        const double read = secondsOf([&] { readSummary(file, contents); });
        print("summary figures read " + size, read, "s");

        std::vector<double> opened, grown;
        for (int run = 0; run < 3; ++run) {
            QElapsedTimer timer;
            timer.start();
            SummaryWindow window;
            window.file = &file;
            window.slots = &slots;
            window.contents.choices = summaryChoices(slots);
            readSummary(file, window.contents);
            SummaryDialog dialog(runtime, window);
            dialog.show();
            dialog.grab(); // the window drawn: the totals, the table, the top cards, the bar chart
            opened.push_back(double(timer.nsecsElapsed()) / 1e9);
            QApplication::processEvents(); // the buy months read, the growth chart drawn
            dialog.grab();
            grown.push_back(double(timer.nsecsElapsed()) / 1e9);
        }
        print("summary window open " + size, median(opened), "s", aimFor(cards));
        print("summary window with growth chart " + size, median(grown), "s");

        SummaryWindow window;
        window.file = &file;
        window.slots = &slots;
        window.contents.choices = summaryChoices(slots);
        readSummary(file, window.contents);
        SummaryDialog dialog(runtime, window);
        dialog.show();
        QApplication::processEvents();
        int team = 0;
        for (size_t i = 0; i < window.contents.choices.size(); ++i)
            if (window.contents.choices[i].name == QLatin1String("Team"))
                team = int(i);
        bool toTeam = true;
        const double regroup = secondsOf([&] {
            dialog.grouping()->setCurrentIndex(toTeam ? team : 0);
            toTeam = !toTeam;
            QApplication::processEvents();
            dialog.grab();
        });
        print("summary regroup " + size, regroup, "s", aimFor(cards));

        // A grouping read as the window reads it, showing its progress: when
        // the reading first checks in, when the progress window opens (after
        // half a second of reading, so only where it takes that long), and the
        // longest the window waits between two checks while it shows.
        {
            QElapsedTimer timer;
            double opened = -1, longestGap = 0, lastCheck = -1, firstCheck = -1;
            runtime.registerWindow<SummaryProgress>([&](SummaryProgress& progress) {
                opened = double(timer.nsecsElapsed()) / 1e9;
                lastCheck = opened;
                progress.keepUp = [&] {
                    const double now = double(timer.nsecsElapsed()) / 1e9;
                    longestGap = std::max(longestGap, now - lastCheck);
                    lastCheck = now;
                    return true;
                };
                return int(WindowResult::Completed);
            });
            SummaryContents contents = window.contents;
            timer.start();
            readShowingProgress(runtime, QString(), [&](const std::function<bool()>& keepGoing) {
                return regroupSummary(file, contents, team, [&] {
                    if (firstCheck < 0)
                        firstCheck = double(timer.nsecsElapsed()) / 1e9;
                    return keepGoing();
                });
            });
            const double whole = double(timer.nsecsElapsed()) / 1e9;
            if (lastCheck >= 0)
                longestGap = std::max(longestGap, whole - lastCheck);
            print("summary grouping first check " + size, firstCheck, "s", "under 0.01 s");
            if (opened >= 0) {
                print("summary progress window opens " + size, opened, "s", "0.5 s, under 0.55 s");
                print("summary progress longest wait " + size, longestGap, "s", "under 0.1 s", 4);
            }
            print("summary grouping with its checks " + size, whole, "s", "as summary regroup");
        }
        dialog.close();
        file.close();
    }
    return 0;
}
