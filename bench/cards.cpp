/*
 * Generates reproducible card collections for the benchmarks. makeCatalogue seeds one generator,
 * passes it through makeCard for each index and appends the results behind a header record. Some
 * properties come from the generator, others (year, marking, deletion) from the index alone. Since
 * the generator's state runs on from card to card, an added or dropped draw changes what follows
 * it.
 */
#include "cards.h"

#include "catalogue/cataloguefile.h"

namespace lark::bench {

QStringList numbered(const QString& word, int count, int digits)
{
    QStringList names;
    names.reserve(count);
    for (int n = 0; n < count; ++n)
        names << QStringLiteral("%1 %2").arg(word).arg(n, digits, 10, QLatin1Char('0'));
    return names;
}

QStringList sevenBrands()
{
    return { "Acme", "Topline", "Fleetwood", "Upper Shelf", "Dunmore", "Score", "Pinnacle" };
}

QStringList sixSports()
{
    return { "Baseball", "Football", "Basketball", "Hockey", "Soccer", "Golf" };
}

namespace {

    QString pick(const QStringList& choices, std::mt19937& random)
    {
        // An empty list takes no draw, so filling or emptying one list in a mix also changes the
        // fields drawn after it.
        return choices.isEmpty() ? QString() : choices[qsizetype(random() % unsigned(choices.size()))];
    }

} // namespace

CardRecord makeCard(const CardMix& mix, std::mt19937& random, int i)
{
    // The draws come in a fixed order, field by field, so a collection is the
    // same on every run.
    CardRecord r;
    r.cardName = QStringLiteral("Player %1 Rookie %2").arg(random() % 50000).arg(1950 + i % 70);
    r.brand = pick(mix.brands, random);
    r.category = pick(mix.categories, random);
    r.team = pick(mix.teams, random);
    if (mix.cardNumbers)
        r.cardNumber = QString::number(random() % 800);
    const bool marked = mix.markedEvery > 0 && i % mix.markedEvery == 0;
    // A marked card with a fixed series skips the series draw.
    if (marked && !mix.markedSeries.isEmpty())
        r.series = mix.markedSeries;
    else if (mix.seriesCount > 0)
        r.series = QStringLiteral("Series %1").arg(random() % unsigned(mix.seriesCount));
    r.condition = pick(mix.conditions, random);
    if (mix.locations) {
        // Drawn in a statement of its own, so that the binder's draw surely comes before the
        // page's.
        const unsigned binder = random() % 9;
        r.location = QStringLiteral("Binder %1, page %2").arg(binder).arg(random() % 40);
    }
    if (mix.valuesBelow > 0)
        r.value = static_cast<qint64>(random() % unsigned(mix.valuesBelow));
    if (mix.buyPricesBelow > 0)
        r.buyPrice = static_cast<qint64>(random() % unsigned(mix.buyPricesBelow));
    if (mix.buyDates)
        r.buyDate = QString::number(70000 + random() % 15000);
    if (mix.cardDates)
        r.cardDate = QString::number(40000 + random() % 45000);
    // Letters win over sentences when a mix sets both bounds.
    if (mix.notesBelow > 0)
        r.notes
            = QString(static_cast<int>(random() % unsigned(mix.notesBelow)), QLatin1Char('n')) + mix.notesEnd;
    else if (mix.notesSentencesUpTo > 0)
        r.notes = QStringLiteral("Notes on card %1. ")
                      .arg(i)
                      .repeated(1 + int(random() % unsigned(mix.notesSentencesUpTo)));
    if (mix.gameStatistics) {
        const unsigned games = random() % 160;
        r.statistics = QStringLiteral("Games %1, average .%2").arg(games).arg(random() % 400);
    } else {
        r.statistics = mix.statistics;
    }
    if (mix.stamped) {
        r.createdDate = r.changedDate = 82000;
        r.createdTime = r.changedTime = 1 + static_cast<qint32>(random() % 8640000);
    }
    // With deadEvery 10 and deadAt 3, cards 3, 13, 23 and so on are deleted. A deadAt of deadEvery
    // or more deletes none.
    r.deleted = mix.deadEvery > 0 && i % mix.deadEvery == mix.deadAt ? 1 : 0;
    // Reads the deleted flag, so it must come after the line that sets it.
    if (marked && !mix.markedStatistics.isEmpty() && r.deleted == 0)
        r.statistics += QStringLiteral("; ") + mix.markedStatistics;
    buildKeys(r);
    return r;
}

bool makeCatalogue(const QString& path, int count, const CardMix& mix)
{
    CatalogueFile file(path);
    if (!file.create() || !file.open() || !file.stream())
        return false;
    file.record = headerRecord(82000, 1);
    if (!file.append())
        return false;
    // The count plays no part in the draws, so a smaller catalogue holds the same cards as the
    // start of a larger one with the same mix.
    std::mt19937 random(mix.seed);
    for (int i = 0; i < count; ++i) {
        file.record = makeCard(mix, random, i);
        if (!file.append())
            return false;
    }
    // The keys are rebuilt only once the flush has succeeded; a failure in either makes the whole
    // call fail.
    return file.flush() && file.rebuildKeys();
}

} // namespace lark::bench
