// Measures the catalogue file on 100,000 varied cards. Prints one
// "name: value unit" line per figure.

#include "benchsupport.h"
#include "catalogue/cataloguefile.h"
#include "runtime/formats.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <random>
#include <vector>

using namespace lark;
using namespace lark::bench;

namespace {

// Builds the cards in memory, then times four uses of one catalogue file in a temporary folder:
// bulk appending with a key rebuild, a full scan, a filtered view and single edits. The steps
// depend on their order, since the scan, the view and the edits all work on the records that the
// appends left. A failed create, open, append or key rebuild ends the run with 1.
constexpr int kCards = 100000;

// Varied cards: seven brands, six sports, eight teams, most fields filled.
CardMix variedCards()
{
    CardMix mix;
    mix.brands = sevenBrands();
    mix.categories = sixSports();
    mix.teams = { "Hawks", "Bears", "Comets", "Rivermen", "Pilots", "Miners", "Royals", "Saints" };
    mix.cardNumbers = true;
    mix.seriesCount = 40;
    mix.conditions = { "Near mint", "Mint" };
    mix.buyPricesBelow = 50000;
    mix.cardDates = true;
    mix.notesBelow = 300;
    return mix;
}

// Two decimals, as this benchmark has always printed its figures.
void print(const char* name, double value, const char* unit)
{
    bench::print(name, value, unit, {}, 2);
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QTemporaryDir dir;
    CatalogueFile file(dir.filePath(QStringLiteral("bench.lkp")));
    if (!file.create() || !file.open())
        return 1;
    const CardMix mix = variedCards();
    std::mt19937 random(mix.seed);
    std::vector<CardRecord> cards;
    cards.reserve(kCards);
    // The cards are made before the timer starts, so making them does not count in the append
    // figures.
    for (int i = 0; i < kCards; ++i)
        cards.push_back(makeCard(mix, random, i));

    QElapsedTimer timer;
    timer.start();
    file.stream();
    for (const CardRecord& card : cards) {
        file.record = card;
        if (!file.append())
            return 1;
    }
    file.flush();
    print("append_100k", timer.nsecsElapsed() / 1e9, "s");
    if (!file.rebuildKeys())
        return 1;
    // The timer has run on since the first append, so this figure covers appending, flushing and
    // rebuilding the keys together.
    double seconds = timer.nsecsElapsed() / 1e9;
    print("append_keyed_100k", seconds, "s");
    print("append_keyed_rate", kCards / seconds, "cards/s");

    timer.restart();
    int scanned = 0;
    file.set();
    while (file.next())
        ++scanned;
    seconds = timer.nsecsElapsed() / 1e9;
    print("scan_100k", seconds, "s");
    print("scan_rate", scanned / seconds, "cards/s");

    timer.restart();
    int viewed = 0;
    const QString wanted = QStringLiteral("Mint");
    CatalogueFile::View view(file, Key::CardName, [&](const CardRecord& r) { return r.condition == wanted; });
    view.open();
    while (view.next())
        ++viewed;
    seconds = timer.nsecsElapsed() / 1e9;
    print("view_filtered_100k", seconds, "s");
    // The rate divides by all the cards in the file, not by the matches counted in viewed.
    print("view_filtered_rate", kCards / seconds, "cards/s");

    std::vector<double> saves;
    for (int i = 0; i < 200; ++i) {
        // The remainder runs from 0 to 99,999, so positions run from 1 to 100,000.
        const qint32 position = 1 + static_cast<qint32>(random() % kCards);
        timer.restart();
        file.begin();
        file.get(position);
        // Copied before the deleted mark is set, so the mark goes to the old record and not to the
        // edited one added below.
        CardRecord edited = file.record;
        file.record.deleted = 1;
        file.put();
        edited.team = QStringLiteral("Edited");
        file.record = edited;
        file.add();
        file.commit();
        saves.push_back(timer.nsecsElapsed() / 1e6);
    }
    print("save_median", bench::median(saves), "ms");
    return 0;
}
