#pragma once
// The cards the benchmarks measure on, from one generator: each benchmark says
// how its collection is made up (how many brands, categories and teams, which
// fields are filled, how long the notes run, which share is deleted, the seed)
// and gets the same cards on every run.

#include "catalogue/cardrecord.h"

#include <QString>
#include <QStringList>

#include <random>

namespace lark::bench {

// "Brand 000", "Brand 001", ...: `count` names numbered `digits` wide (0: as they come).
QStringList numbered(const QString& word, int count, int digits = 0);

// Named sets the benchmarks draw from.
QStringList sevenBrands(); // "Acme", "Topline", ... "Pinnacle"
QStringList sixSports(); // "Baseball", "Football", ... "Golf"

// How a benchmark's collection is made up. Every card is named "Player N Rookie
// YEAR"; a field whose choices are empty (or whose upper bound is 0) stays blank.
struct CardMix
{
    unsigned seed = 42; // for makeCatalogue; a caller with its own generator passes that instead
    QStringList brands;
    QStringList categories;
    QStringList teams;
    bool cardNumbers = false; // 0 to 799
    int seriesCount = 0; // "Series 0" ... one of `seriesCount`
    QStringList conditions;
    bool locations = false; // "Binder B, page P"
    int valuesBelow = 100000; // in cents
    int buyPricesBelow = 0; // in cents
    bool buyDates = false; // day numbers
    bool cardDates = false; // day numbers
    int notesBelow = 0; // notes of 0 to notesBelow - 1 letters
    QString notesEnd; // written after those letters
    int notesSentencesUpTo = 0; // or 1 to this many sentences "Notes on card N. "
    QString statistics; // the same statistics on every card
    bool gameStatistics = false; // or "Games G, average .A" drawn for each card
    bool stamped = true; // created and changed on day 82000, at a time drawn for each card

    // Marked cards, every `markedEvery`-th (i % markedEvery == 0): their series
    // is `markedSeries` in place of a drawn one, or `markedStatistics` is added
    // at the end of their statistics (live cards only), the last field read.
    int markedEvery = 0;
    QString markedSeries;
    QString markedStatistics;

    // Deleted cards: card i is deleted when i % deadEvery == deadAt.
    int deadEvery = 0;
    int deadAt = 0;
};

// Card number `i` of the collection, its list keys built, drawn from `random`.
CardRecord makeCard(const CardMix& mix, std::mt19937& random, int i);

// A new catalogue at `path`: its header record, then `count` cards of `mix`
// (drawn from `mix.seed`), appended in bulk and keyed once.
bool makeCatalogue(const QString& path, int count, const CardMix& mix);

} // namespace lark::bench
