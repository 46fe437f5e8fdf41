// Measures the catalogue file on 100,000 varied cards. Prints one
// "name: value unit" line per figure.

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

namespace {

constexpr int kCards = 100000;

CardRecord variedCard(std::mt19937& random, int i)
{
    static const char* brands[]
        = { "Acme", "Topline", "Fleetwood", "Upper Shelf", "Dunmore", "Score", "Pinnacle" };
    static const char* teams[]
        = { "Hawks", "Bears", "Comets", "Rivermen", "Pilots", "Miners", "Royals", "Saints" };
    static const char* categories[] = { "Baseball", "Football", "Basketball", "Hockey", "Soccer", "Golf" };
    CardRecord r;
    r.cardName = QStringLiteral("Player %1 Rookie %2").arg(random() % 50000).arg(1950 + i % 70);
    r.brand = QString::fromLatin1(brands[random() % 7]);
    r.category = QString::fromLatin1(categories[random() % 6]);
    r.team = QString::fromLatin1(teams[random() % 8]);
    r.cardNumber = QString::number(random() % 800);
    r.series = QStringLiteral("Series %1").arg(random() % 40);
    r.condition = (random() % 2) ? QStringLiteral("Mint") : QStringLiteral("Near mint");
    r.value = static_cast<qint64>(random() % 100000);
    r.buyPrice = static_cast<qint64>(random() % 50000);
    r.cardDate = QString::number(40000 + random() % 45000);
    r.notes = QString(static_cast<int>(random() % 300), QLatin1Char('n'));
    r.createdDate = r.changedDate = 82000;
    r.createdTime = r.changedTime = 1 + static_cast<qint32>(random() % 8640000);
    buildKeys(r);
    return r;
}

void print(const char* name, double value, const char* unit)
{
    std::printf("%s: %.2f %s\n", name, value, unit);
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QTemporaryDir dir;
    CatalogueFile file(dir.filePath(QStringLiteral("bench.lkp")));
    if (!file.create() || !file.open())
        return 1;
    std::mt19937 random(42);
    std::vector<CardRecord> cards;
    cards.reserve(kCards);
    for (int i = 0; i < kCards; ++i)
        cards.push_back(variedCard(random, i));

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
    print("view_filtered_rate", kCards / seconds, "cards/s");

    std::vector<double> saves;
    for (int i = 0; i < 200; ++i) {
        const qint32 position = 1 + static_cast<qint32>(random() % kCards);
        timer.restart();
        file.begin();
        file.get(position);
        CardRecord edited = file.record;
        file.record.deleted = 1;
        file.put();
        edited.team = QStringLiteral("Edited");
        file.record = edited;
        file.add();
        file.commit();
        saves.push_back(timer.nsecsElapsed() / 1e6);
    }
    std::nth_element(saves.begin(), saves.begin() + 100, saves.end());
    print("save_median", saves[100], "ms");
    return 0;
}
