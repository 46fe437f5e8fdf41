/*
 * Builds small catalogues in temporary folders, sums them up, and compares the figures with ones
 * worked out by hand. The same cards are read in several ways: by summaryTotals, by summaryGroups,
 * and by SummaryWork in one or more ranges of positions, and the answers must agree. Further tests
 * bring on overflow, damage, a file swapped under its path, a closed file and a write from
 * elsewhere, and look at the error the asking thread sees. The last tests run the batch form over
 * one fixed catalogue and check its exit code, printed text and CSV bytes. Amounts are whole cents
 * throughout, and a value or buy price of 0 stands for a blank one.
 */
#include "catalogue/cataloguefile.h"
#include "catalogue/labelslots.h"
#include "catalogue/summary.h"
#include "csv/batch.h"
#include "csv/summarysheet.h"
#include "runtime/errorstate.h"
#include "runtime/formats.h"
#include "support/catalogues.h"
#include "support/ownlayer.h"

#include <QBuffer>
#include <QDate>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTextStream>

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <thread>

using namespace lark;

// The summary reads on connections of its own, one a thread, as it does in the program.
const auto* const ownLayer = ::testing::AddGlobalTestEnvironment(new test::SqliteOwnLayer);

namespace {

// The amounts are cents: 123450 is $1,234.50. Leaving out buyPrice gives 0, which keeps the card
// out of the gain.
CardRecord card(const QString& name, qint64 value, qint64 buyPrice = 0, const QString& category = {})
{
    CardRecord r = test::card(name, {}, category);
    r.value = value;
    r.buyPrice = buyPrice;
    return r;
}

// The date is stored as given, so a test can pass a day number's digits, a year alone or nothing.
CardRecord bought(const QString& name, qint64 value, const QString& buyDate)
{
    CardRecord r = card(name, value);
    r.buyDate = buyDate;
    return r;
}

// Writes a date in the form the catalogue stores it, the decimal digits of its day number.
QString dayDigits(int year, int month, int day)
{
    return QString::number(dayNumber(QDate(year, month, day)));
}

// A small catalogue and what its summary must say.
struct SummaryCase
{
    // Becomes the last part of the test's name, so it must be unique and made of letters and
    // digits.
    const char* name;
    std::vector<CardRecord> cards;
    // The cases fill this by position: cards, value, buy price, gain, cards with both amounts,
    // cards without a value. A change in the order of the members of SummaryFigures would shift
    // every expected number.
    SummaryFigures totals;
    // Taken over the cards that have a value, not over all: 700 cents on two valued cards out of
    // four gives 350. It is 0 when no card has one.
    qint64 average;
    QString mostValuable; // "" when no card has a value
};

// Gives each case a temporary folder of its own, so every case can use the same file name.
class SummaryTotalsTest : public ::testing::TestWithParam<SummaryCase>
{
protected:
    QTemporaryDir dir;
};

// Checks one case along three paths that must agree: the totals read directly, the totals added up
// from groups, and the totals added up from groups that were themselves read in ranges.
TEST_P(SummaryTotalsTest, SumsInWholeCentsOverTheListedCards)
{
    const SummaryCase& c = GetParam();
    CatalogueFile file(test::makeCatalogue(dir.filePath(QStringLiteral("c.lkp")), c.cards));
    ASSERT_TRUE(file.open(OpenMode::ReadOnly)) << describeError().toStdString();
    // An empty optional means the reading failed, which is not the same as an empty catalogue:
    // that one gives totals of 0.
    const std::optional<SummaryTotals> totals = summaryTotals(file);
    ASSERT_TRUE(totals) << describeError().toStdString();
    EXPECT_EQ(totals->figures.cards, c.totals.cards);
    EXPECT_EQ(totals->figures.value, c.totals.value);
    EXPECT_EQ(totals->figures.buyPrice, c.totals.buyPrice);
    EXPECT_EQ(totals->figures.gain, c.totals.gain);
    EXPECT_EQ(totals->figures.cardsWithBoth, c.totals.cardsWithBoth);
    EXPECT_EQ(totals->figures.cardsWithoutValue, c.totals.cardsWithoutValue);
    EXPECT_EQ(totals->averageValue, c.average);
    // No most valuable card is turned into an empty name, which is how a case states that none is
    // expected.
    EXPECT_EQ(totals->mostValuable ? totals->mostValuable->name : QString(), c.mostValuable);

    // The groups of any field add up to the same totals.
    const auto groups = summaryGroups(file, { F::Category, SummaryGrouping::Part::Text, 2 });
    ASSERT_TRUE(groups);
    // Groups do not tell which single card is worth most, so that card is handed over from the
    // first reading and only the figures are checked here.
    const SummaryTotals added = summaryTotalsOf(*groups, totals->mostValuable);
    EXPECT_EQ(added.figures.cards, c.totals.cards);
    EXPECT_EQ(added.figures.value, c.totals.value);
    EXPECT_EQ(added.figures.gain, c.totals.gain);
    EXPECT_EQ(added.averageValue, c.average);

    // Read in ranges of positions side by side, the groups added up are the same.
    const SummaryGrouping byMonth { F::BuyDate, SummaryGrouping::Part::Month, 16 };
    const auto whole = summaryGroups(file, byMonth);
    ASSERT_TRUE(whole);
    // No case has more than four cards, so seven asks for more ranges than there are cards to fill
    // them.
    for (int ranges : { 1, 2, 3, 7 }) {
        SCOPED_TRACE(ranges);
        // The braces hold the groupings, how many of the most valuable cards to keep, and the
        // number of ranges. One card is enough here, as only the front one is compared. The result
        // is copied into found, so it outlives the temporary SummaryWork.
        const auto found
            = SummaryWork(file, { { { F::Category, SummaryGrouping::Part::Text, 2 }, byMonth }, 1, ranges })
                  .result();
        ASSERT_TRUE(found) << describeError().toStdString();
        // With no valued card the list is empty, and front() on it would be undefined, so that
        // case is passed on as no card.
        const SummaryTotals inRanges = summaryTotalsOf(found->groups[0],
            found->mostValuable.empty() ? std::nullopt : std::optional(found->mostValuable.front()));
        EXPECT_EQ(inRanges.figures.cards, c.totals.cards);
        EXPECT_EQ(inRanges.figures.value, c.totals.value);
        EXPECT_EQ(inRanges.figures.buyPrice, c.totals.buyPrice);
        EXPECT_EQ(inRanges.figures.gain, c.totals.gain);
        EXPECT_EQ(inRanges.figures.cardsWithBoth, c.totals.cardsWithBoth);
        EXPECT_EQ(inRanges.figures.cardsWithoutValue, c.totals.cardsWithoutValue);
        EXPECT_EQ(inRanges.averageValue, c.average);
        EXPECT_EQ(inRanges.mostValuable ? inRanges.mostValuable->name : QString(), c.mostValuable);
        // The sizes must be settled first, since the loop indexes both lists by the same i.
        ASSERT_EQ(found->groups[0].size(), groups->size());
        for (size_t i = 0; i < groups->size(); ++i) {
            EXPECT_EQ(found->groups[0][i].name, (*groups)[i].name);
            EXPECT_EQ(found->groups[0][i].figures.value, (*groups)[i].figures.value);
        }
        ASSERT_EQ(found->groups[1].size(), whole->size());
        for (size_t i = 0; i < whole->size(); ++i)
            EXPECT_EQ(found->groups[1][i].figures.cards, (*whole)[i].figures.cards);
    }
}

// Takes the card by value, so the caller's card stays as it is and a marked copy comes back.
CardRecord deleted(CardRecord r)
{
    r.deleted = 1;
    return r;
}

// In GainOnlyOverCardsWithBoth only "c" has both amounts, so the gain is 900 - 400 = 500 and not
// the difference of the sums, 1900 - 1100 = 800; the average is 1900 / 2 = 950. In
// NearTheLargestAmount both cards are worth the same, and the first one is named.
// AverageRoundsHalfAwayFromZero has 3 / 2 = 1.5, which becomes 2.
INSTANTIATE_TEST_SUITE_P(Catalogues, SummaryTotalsTest,
    ::testing::Values(SummaryCase { "Empty", {}, {}, 0, {} },
        SummaryCase { "OneCard", { card("Mantle 1952", 123450, 100000) }, { 1, 123450, 100000, 23450, 1, 0 },
            123450, "Mantle 1952" },
        // A blank value is no value: counted apart, never averaged in as a zero.
        SummaryCase { "BlankValuesCountedApart",
            { card("a", 300), card("b", 0), card("c", 400), card("d", 0) }, { 4, 700, 0, 0, 0, 2 }, 350,
            "c" },
        SummaryCase { "NegativeGain", { card("a", 1000, 5000), card("b", 2000, 1500) },
            { 2, 3000, 6500, -3500, 2, 0 }, 1500, "b" },
        // A card with a value but no buy price (or the other way) is left out of the gain.
        SummaryCase { "GainOnlyOverCardsWithBoth",
            { card("a", 1000), card("b", 0, 700), card("c", 900, 400) }, { 3, 1900, 1100, 500, 1, 1 }, 950,
            "a" },
        SummaryCase {
            "AverageRoundsHalfAwayFromZero", { card("a", 1), card("b", 2) }, { 2, 3, 0, 0, 0, 0 }, 2, "b" },
        SummaryCase { "NearTheLargestAmount", { card("a", kMoneyMax, kMoneyMax), card("b", kMoneyMax, 1) },
            { 2, 2 * kMoneyMax, kMoneyMax + 1, kMoneyMax - 1, 2, 0 }, kMoneyMax, "a" },
        // Deleted versions and cards without a name are not listed, so not counted.
        SummaryCase { "OnlyListedCards", { card("a", 100), deleted(card("old a", 999)), card("", 5000) },
            { 1, 100, 0, 0, 0, 0 }, 100, "a" }),
    [](const auto& info) { return std::string(info.param.name); });

// The header is given a name and a value like a card's, so counting it would show as 2 cards worth
// 5777.
TEST(SummaryTotals, TheHeaderRecordIsNeverCounted)
{
    QTemporaryDir dir;
    CardRecord header = card("TITLE", 777);
    CatalogueFile file(
        test::makeCatalogue(dir.filePath(QStringLiteral("c.lkp")), { card("Ruth 1933", 5000) }, header));
    ASSERT_TRUE(file.open(OpenMode::ReadOnly));
    const auto totals = summaryTotals(file);
    ASSERT_TRUE(totals);
    EXPECT_EQ(totals->figures.cards, 1);
    EXPECT_EQ(totals->figures.value, 5000);
}

// The test needs 10000 times kMoneyMax to pass the 64-bit limit while 5000 times still fits. A
// change of kMoneyMax must keep both true, or the two-range turn no longer tests the adding up.
TEST(SummaryTotals, ASumPastWhat64BitsHoldIsAnErrorNotAWrongFigure)
{
    QTemporaryDir dir;
    std::vector<CardRecord> cards(10000, card("a", kMoneyMax));
    CatalogueFile file(test::makeCatalogue(dir.filePath(QStringLiteral("c.lkp")), cards));
    ASSERT_TRUE(file.open(OpenMode::ReadOnly));
    EXPECT_FALSE(summaryTotals(file));
    EXPECT_NE(describeError().toStdString().find("overflow"), std::string::npos)
        << describeError().toStdString();

    // In one range SQLite finds it; in two, each range's sum still fits, and
    // adding them up finds it.
    for (int ranges : { 1, 2 }) {
        SCOPED_TRACE(ranges);
        // Without this, the overflow text left by the previous reading would satisfy the check
        // below even if this one reported nothing.
        clearError();
        EXPECT_FALSE(
            SummaryWork(file, { { { F::Category, SummaryGrouping::Part::Text, 2 } }, 0, ranges }).result());
        EXPECT_NE(describeError().toStdString().find("overflow"), std::string::npos)
            << describeError().toStdString();
    }
}

// Another file moved over the open catalogue's path: the summary still reads
// the catalogue open, not the file the path now leads to.
TEST(SummaryReading, AFileMovedOverTheOpenCatalogueIsNotRead)
{
    QTemporaryDir dir;
    const QString open = dir.filePath(QStringLiteral("open.lkp"));
    const QString other = dir.filePath(QStringLiteral("other.lkp"));
    // The two files differ in category, number of cards and value, so a reading of the wrong one
    // cannot pass by chance.
    test::makeCatalogue(open, std::vector<CardRecord>(3, card("a", 100, 0, "Hockey")));
    test::makeCatalogue(other, std::vector<CardRecord>(5, card("b", 200, 0, "Golf")));
    CatalogueFile file(open);
    ASSERT_TRUE(file.open(OpenMode::ReadOnly));
    EXPECT_TRUE(file.stillAtItsPath());
    // The C function is used because it replaces an existing target, which QFile::rename refuses
    // to do. The file already open lives on without a name, and the path now leads to the other
    // one.
    ASSERT_EQ(::rename(QFile::encodeName(other).constData(), QFile::encodeName(open).constData()), 0);
    EXPECT_FALSE(file.stillAtItsPath());
    // Two ranges are asked for, so the reading does not rest on a single pass over the file.
    const auto found
        = SummaryWork(file, { { { F::Category, SummaryGrouping::Part::Text, 2 } }, 0, 2 }).result();
    ASSERT_TRUE(found) << describeError().toStdString();
    ASSERT_EQ(found->groups[0].size(), 1u);
    EXPECT_EQ(found->groups[0][0].name, QStringLiteral("Hockey"));
    EXPECT_EQ(found->groups[0][0].figures.cards, 3);
}

// Two groups whose sums each fit, but not the whole collection's.
TEST(SummaryTotals, GroupsThatFitAloneButNotTogetherAreAnError)
{
    QTemporaryDir dir;
    std::vector<CardRecord> cards(5000, card("a", kMoneyMax, 0, "Hockey"));
    // Growing the vector appends 5000 Golf cards behind the 5000 Hockey ones. Each group comes to
    // 5000 times kMoneyMax, which fits in 64 bits; the two together do not.
    cards.resize(10000, card("b", kMoneyMax, 0, "Golf"));
    CatalogueFile file(test::makeCatalogue(dir.filePath(QStringLiteral("c.lkp")), cards));
    ASSERT_TRUE(file.open(OpenMode::ReadOnly));
    // One range rules out an overflow from adding ranges together, so the error has to come from
    // the sum of the whole collection.
    EXPECT_FALSE(SummaryWork(file, { { { F::Category, SummaryGrouping::Part::Text, 2 } }, 0, 1 }).result());
    EXPECT_NE(describeError().toStdString().find("overflow"), std::string::npos)
        << describeError().toStdString();
}

// The part of a group that the tests compare, short enough to write out as a braced list.
struct GroupedName
{
    QString name;
    qint64 cards;
    qint64 value;
};

std::vector<GroupedName> namesOf(const std::vector<SummaryGroup>& groups)
{
    std::vector<GroupedName> names;
    for (const SummaryGroup& group : groups)
        names.push_back({ group.name, group.figures.cards, group.figures.value });
    return names;
}

// When the reading fails the failure is recorded and an empty list comes back, so the caller's
// comparison can still run without touching an empty optional.
std::vector<GroupedName> grouped(CatalogueFile& file, const SummaryGrouping& grouping)
{
    const auto groups = summaryGroups(file, grouping);
    EXPECT_TRUE(groups) << describeError().toStdString();
    return namesOf(groups.value_or(std::vector<SummaryGroup> {}));
}

// Compares order as well as content. The ASSERT leaves only this helper, not the test that called
// it, but it does keep the loop from reading past the shorter list.
void expectGroups(const std::vector<GroupedName>& actual, const std::vector<GroupedName>& expected)
{
    ASSERT_EQ(actual.size(), expected.size());
    for (size_t i = 0; i < actual.size(); ++i) {
        EXPECT_EQ(actual[i].name, expected[i].name) << i;
        EXPECT_EQ(actual[i].cards, expected[i].cards) << i;
        EXPECT_EQ(actual[i].value, expected[i].value) << i;
    }
}

// "Hockey" and "hockey" become one group of 100 + 200 = 300 cents, which puts it between 500 and
// 50. Cards with a blank category form a group too, under an empty name, rather than being
// dropped.
TEST(SummaryGroups, TextGroupsIgnoreLetterCaseAndComeMostValuableFirst)
{
    QTemporaryDir dir;
    CatalogueFile file(test::makeCatalogue(dir.filePath(QStringLiteral("c.lkp")),
        { card("a", 100, 0, "Hockey"), card("b", 200, 0, "hockey"), card("c", 500, 0, QStringLiteral("野球")),
            card("d", 50, 0, QStringLiteral("Хоккей")), card("e", 0, 0, {}) }));
    ASSERT_TRUE(file.open(OpenMode::ReadOnly));
    expectGroups(grouped(file, { F::Category, SummaryGrouping::Part::Text, 2 }),
        { { QStringLiteral("野球"), 1, 500 }, { "Hockey", 2, 300 }, { QStringLiteral("Хоккей"), 1, 50 },
            { "", 1, 0 } });
}

// Spellings of one group in different letter case, in position order, and
// the one that names the group: the first in byte order, however the cards
// are split into ranges.
struct SpellingCase
{
    const char* name;
    QStringList spellings;
    // Must be the smallest of the spellings in byte order, where capitals come before small
    // letters: "HOCKEY" before "Hockey", since "O" is less than "o", and both before "hockey".
    QString named;
};

class SummarySpellingTest : public ::testing::TestWithParam<SpellingCase>
{
};

// Each spelling gets a card of its own at a later position, so changing the number of ranges
// changes which spellings are met together and which meet only when the ranges are added up.
TEST_P(SummarySpellingTest, AGroupIsNamedAlikeInOneReadingOrInRanges)
{
    const SpellingCase& c = GetParam();
    QTemporaryDir dir;
    std::vector<CardRecord> cards;
    for (int i = 0; i < c.spellings.size(); ++i)
        cards.push_back(card(QStringLiteral("Card %1").arg(i), 100 * (i + 1), 0, c.spellings[i]));
    // A second group worth a single cent, which therefore always comes last and shows that other
    // cards are not drawn into the group under test.
    cards.push_back(card("Other", 1, 0, "Golf"));
    CatalogueFile file(test::makeCatalogue(dir.filePath(QStringLiteral("c.lkp")), cards));
    ASSERT_TRUE(file.open(OpenMode::ReadOnly));
    // The cards are worth 100, 200, 300 and so on, so n of them sum to 100 * n * (n + 1) / 2;
    // three spellings give 600.
    const qint64 value = 100 * c.spellings.size() * (c.spellings.size() + 1) / 2;
    for (int ranges : { 1, 2, int(c.spellings.size()), int(c.spellings.size()) + 1 }) {
        SCOPED_TRACE(ranges);
        const auto found
            = SummaryWork(file, { { { F::Category, SummaryGrouping::Part::Text, 2 } }, 0, ranges }).result();
        ASSERT_TRUE(found) << describeError().toStdString();
        expectGroups(
            namesOf(found->groups[0]), { { c.named, qint64(c.spellings.size()), value }, { "Golf", 1, 1 } });
    }
}

// The winning spelling is placed first, last and in the middle, so neither keeping the first one
// met nor keeping the last one met would pass all three.
INSTANTIATE_TEST_SUITE_P(Spellings, SummarySpellingTest,
    ::testing::Values(SpellingCase { "FirstInTheFirstRange", { "HOCKEY", "Hockey", "hockey" }, "HOCKEY" },
        SpellingCase { "FirstInTheLastRange", { "hockey", "hOckey", "Hockey" }, "Hockey" },
        SpellingCase { "FirstInTheMiddle", { "hockey", "HOCKEY", "hockEY" }, "HOCKEY" }),
    [](const auto& info) { return std::string(info.param.name); });

// Only ASCII letters fold, as in SQLite's NOCASE: "É" and "é" stay groups of
// their own when ranges are added up.
TEST(SummaryGroups, OnlyAsciiLettersFoldAcrossRanges)
{
    QTemporaryDir dir;
    // "Équipe" and "ÉQUIPE" differ only in ASCII letters and join up to 300 + 100 = 400, named by
    // the one with "Q", which sorts before "q". "équipe" begins with a different letter as far as
    // the folding goes and stays alone with 200.
    CatalogueFile file(test::makeCatalogue(dir.filePath(QStringLiteral("c.lkp")),
        { card("a", 300, 0, QStringLiteral("Équipe")), card("b", 200, 0, QStringLiteral("équipe")),
            card("c", 100, 0, QStringLiteral("ÉQUIPE")) }));
    ASSERT_TRUE(file.open(OpenMode::ReadOnly));
    for (int ranges : { 1, 3 }) {
        SCOPED_TRACE(ranges);
        const auto found
            = SummaryWork(file, { { { F::Category, SummaryGrouping::Part::Text, 2 } }, 0, ranges }).result();
        ASSERT_TRUE(found) << describeError().toStdString();
        expectGroups(namesOf(found->groups[0]),
            { { QStringLiteral("ÉQUIPE"), 2, 400 }, { QStringLiteral("équipe"), 1, 200 } });
    }
}

TEST(SummaryGroups, DatesGroupByYearOrMonthInTheOrderOfTime)
{
    QTemporaryDir dir;
    // Each value is double the one before, so a group's sum tells exactly which cards are in it:
    // 700 for 1999 can only be 100 + 200 + 400.
    CatalogueFile file(test::makeCatalogue(dir.filePath(QStringLiteral("c.lkp")),
        { bought("a", 100, dayDigits(1999, 12, 25)), bought("b", 200, dayDigits(1999, 4, 1)),
            bought("c", 400, QStringLiteral("1999")), bought("d", 800, dayDigits(1952, 4, 15)),
            bought("e", 1600, {}) }));
    ASSERT_TRUE(file.open(OpenMode::ReadOnly));
    // A year alone, as an import keeps it, is of that year.
    expectGroups(grouped(file, { F::BuyDate, SummaryGrouping::Part::Year, 16 }),
        { { "", 1, 1600 }, { "1952", 1, 800 }, { "1999", 3, 700 } });
    // By month, a year alone is not counted into January: it keeps a group named "1999", ahead of
    // that year's months. Blank dates come before all others.
    expectGroups(grouped(file, { F::BuyDate, SummaryGrouping::Part::Month, 16 }),
        { { "", 1, 1600 }, { "1952-04", 1, 800 }, { "1999", 1, 400 }, { "1999-04", 1, 200 },
            { "1999-12", 1, 100 } });
}

// A catalogue large enough to be read in ranges (on a machine of more than
// one core) gives what one reading gives, the letter case of a group changing
// along it included.
TEST(SummaryWork, ALargeCatalogueReadInRangesGivesWhatOneReadingGives)
{
    QTemporaryDir dir;
    std::vector<CardRecord> cards;
    for (int i = 0; i < 20500; ++i) {
        // The spelling changes from "rookies" to "Rookies" at card 15000, well along the
        // catalogue. Later ranges therefore meet a spelling that earlier ones may not, and it is
        // the one that must name the group.
        const char* category = i % 3 == 0 ? "Stars" : i < 15000 ? "rookies" : "Rookies";
        // Every fifth card has no buy price, so the gain and the count of cards with both amounts
        // differ from the plain sums and are tested too.
        CardRecord c = card(QStringLiteral("Card %1").arg(i), 100 + i % 977, i % 5 ? 50 : 0, category);
        // 7 and 12 have no common factor, so the years and months meet in all 84 combinations, the
        // number of groups expected below.
        c.buyDate = dayDigits(1990 + i % 7, 1 + i % 12, 1);
        cards.push_back(c);
    }
    CatalogueFile file(test::makeCatalogue(dir.filePath(QStringLiteral("c.lkp")), cards));
    ASSERT_TRUE(file.open(OpenMode::ReadOnly));
    const std::vector<SummaryGrouping> groupings { { F::Category, SummaryGrouping::Part::Text, 2 },
        { F::BuyDate, SummaryGrouping::Part::Month, 16 } };
    const auto inOne = SummaryWork(file, { groupings, 10, 1 }).result();
    // A count of 0 leaves the number of ranges to the summary itself.
    const auto asChosen = SummaryWork(file, { groupings, 10, 0 }).result();
    ASSERT_TRUE(inOne && asChosen) << describeError().toStdString();
    for (size_t g = 0; g < groupings.size(); ++g) {
        const auto &one = inOne->groups[g], &chosen = asChosen->groups[g];
        ASSERT_EQ(chosen.size(), one.size()) << g;
        for (size_t i = 0; i < one.size(); ++i) {
            EXPECT_EQ(chosen[i].name, one[i].name) << g << " " << i;
            EXPECT_EQ(chosen[i].figures.cards, one[i].figures.cards);
            EXPECT_EQ(chosen[i].figures.value, one[i].figures.value);
            EXPECT_EQ(chosen[i].figures.buyPrice, one[i].figures.buyPrice);
            EXPECT_EQ(chosen[i].figures.gain, one[i].figures.gain);
            EXPECT_EQ(chosen[i].figures.cardsWithBoth, one[i].figures.cardsWithBoth);
            EXPECT_EQ(chosen[i].figures.cardsWithoutValue, one[i].figures.cardsWithoutValue);
        }
    }
    ASSERT_EQ(inOne->groups[0].size(), 2u);
    EXPECT_EQ(inOne->groups[0][0].name, "Rookies");
    EXPECT_EQ(inOne->groups[1].size(), 7u * 12u);
    ASSERT_EQ(asChosen->mostValuable.size(), 10u);
    // Only the value is compared, because the top is a tie: twenty cards are worth 1076 cents,
    // those where i % 977 is 976.
    EXPECT_EQ(asChosen->mostValuable[0].value, inOne->mostValuable[0].value);
}

// While the reading holds the catalogue, a write from elsewhere cannot be
// committed, so every thread reads the catalogue as it stood; once it has
// ended, the write goes through. A stop ends it with nothing found and no error.
TEST(SummaryWork, HoldsTheCatalogueAsItStoodUntilItEnds)
{
    QTemporaryDir dir;
    const QString path = test::makeCatalogue(
        dir.filePath(QStringLiteral("c.lkp")), { card("a", 100, 0, "Stars"), card("b", 200, 0, "Rookies") });
    CatalogueFile file(path);
    ASSERT_TRUE(file.open(OpenMode::ReadOnly));
    sqlite3* writer = nullptr;
    ASSERT_EQ(sqlite3_open_v2(QFile::encodeName(path).constData(), &writer, SQLITE_OPEN_READWRITE, nullptr),
        SQLITE_OK);
    // Touches every card, so a write that got through too early would change the sums checked
    // below.
    const char* const write = "UPDATE cards SET value = value + 1";
    for (const bool stopped : { false, true }) {
        SCOPED_TRACE(stopped);
        // Both are atomic because the reading threads use them while the test thread waits. They
        // are declared ahead of the work, so they outlive the threads that hold references to
        // them.
        std::atomic<int> holding { 0 };
        std::atomic<bool> release { false };
        // The hook runs on the reading threads and keeps them in the middle of their reading until
        // the test releases them or the work is stopped. It must watch stopping as well, or a
        // stopped work would never end.
        SummaryWork::setHold([&](const std::atomic<bool>& stopping) {
            ++holding;
            while (!release && !stopping)
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
        });
        {
            SummaryWork work(file, { { { F::Category, SummaryGrouping::Part::Text, 2 } }, 1, 2 });
            // Until a thread has reached the hook, the catalogue may not be held yet and the write
            // below could succeed.
            while (holding == 0)
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
            EXPECT_FALSE(work.ended());
            // The low byte of an SQLite result is its primary code, so an extended form of "busy"
            // counts as well.
            EXPECT_EQ(sqlite3_exec(writer, write, nullptr, nullptr, nullptr) & 0xff, SQLITE_BUSY);
            if (stopped) {
                // Here release stays false, so it is the stop alone that lets the threads out of
                // the hook.
                work.stop();
                EXPECT_FALSE(work.result());
                EXPECT_EQ(errorCode(), 0) << describeError().toStdString();
            } else {
                release = true;
                const auto found = work.result();
                ASSERT_TRUE(found) << describeError().toStdString();
                // These are the values as first stored, since the refused write changed nothing.
                // The write further down then adds a cent to each, which the second turn does not
                // see, as a stopped work gives no figures.
                expectGroups(namesOf(found->groups[0]), { { "Rookies", 1, 200 }, { "Stars", 1, 100 } });
            }
            EXPECT_TRUE(work.ended());
            // The same statement that was refused above now goes through, which shows that the
            // hold on the catalogue is gone while the work object still exists.
            EXPECT_EQ(sqlite3_exec(writer, write, nullptr, nullptr, nullptr), SQLITE_OK)
                << sqlite3_errmsg(writer);
        }
        // The hook refers to variables of this turn, so it is taken away before they go out of
        // scope, and after the work has been destroyed.
        SummaryWork::setHold(nullptr);
    }
    sqlite3_close(writer);
}

// A damaged page met by any of the threads is told, in SQLite's words, on the
// thread that asks, whichever range it lies in; the file stays as it was.
TEST(SummaryWork, ADamagedCatalogueIsToldAndLeftAsItWas)
{
    QTemporaryDir dir;
    std::vector<CardRecord> cards;
    for (int i = 0; i < 600; ++i)
        cards.push_back(card(QStringLiteral("Card %1").arg(i), 100 + i, 0, i % 2 ? "Stars" : "Rookies"));
    const QString path = test::makeCatalogue(dir.filePath(QStringLiteral("damaged.lkp")), cards);
    ASSERT_GT(test::damageCardsMidway(path), 0);
    QFile bytes(path);
    ASSERT_TRUE(bytes.open(QIODevice::ReadOnly));
    // Taken after the damage was done, so the comparison at the end covers just what opening and
    // reading do to the file.
    const QByteArray before = bytes.readAll();
    bytes.close();
    {
        CatalogueFile file(path);
        ASSERT_TRUE(file.open(OpenMode::ReadOnly)) << describeError().toStdString();
        // Cutting the file differently puts the damage in different ranges; each turn must fail,
        // not give the figures of the cards that could still be read.
        for (int ranges : { 1, 2, 5 }) {
            SCOPED_TRACE(ranges);
            // Clears the message of the previous turn, which would otherwise pass the check for
            // this one.
            clearError();
            EXPECT_FALSE(
                SummaryWork(file, { { { F::Category, SummaryGrouping::Part::Text, 2 } }, 10, ranges })
                    .result());
            EXPECT_NE(describeError().toStdString().find("malformed"), std::string::npos)
                << describeError().toStdString();
        }
    }
    ASSERT_TRUE(bytes.open(QIODevice::ReadOnly));
    EXPECT_EQ(bytes.readAll(), before);
}

// A file that is not open is told as such, from the thread that asks.
TEST(SummaryWork, AClosedFileIsNotRead)
{
    // Never given a path nor opened. The work can still be made, and the failure comes out through
    // result() and the error state of this thread.
    CatalogueFile file;
    EXPECT_FALSE(SummaryWork(file, { { { F::Category, SummaryGrouping::Part::Text, 2 } }, 10, 0 }).result());
    EXPECT_EQ(errorCode(), Err::FileNotOpen);
}

// Slot 9 is the caption of the Team field and slot 16 that of the buy date, the same number the
// groupings above carry as their third member.
TEST(SummaryChoices, AreNamedByTheCurrentCaptionsAndFoundByEither)
{
    LabelSlots slots = defaultLabelSlots();
    slots.setCaption(9, QStringLiteral("Club"));
    slots.setCaption(16, QStringLiteral("Bought"));
    const auto choices = summaryChoices(slots);
    ASSERT_FALSE(choices.empty());
    EXPECT_EQ(choices.front().name, QStringLiteral("Category"));
    // Looks up a grouping by the text a user would type; an empty optional means that nothing goes
    // by that name.
    const auto named = [&](const char* name) { return summaryGroupingNamed(slots, QString::fromUtf8(name)); };
    ASSERT_TRUE(named("club"));
    EXPECT_EQ(named("club")->field, F::Team);
    EXPECT_EQ(named("Team"), named("Club")); // the built-in caption still names it
    ASSERT_TRUE(named("Bought (month)"));
    EXPECT_EQ(named("Bought (month)")->part, SummaryGrouping::Part::Month);
    // A date's caption by itself means its years; the months need the added "(month)".
    EXPECT_EQ(named("Bought")->part, SummaryGrouping::Part::Year);
    EXPECT_FALSE(named("Value")); // a sum, not a group
    EXPECT_FALSE(named("Nothing"));
}

// 1 / 3 is cut down to 33.3 and 2 / 3 goes up to 66.7. A whole of 0, as in a collection without
// values, gives 0.0% instead of a division by zero.
TEST(SummaryShare, RoundsToTenthsOfAPercent)
{
    EXPECT_EQ(shareText(1, 8), QStringLiteral("12.5%"));
    EXPECT_EQ(shareText(1, 3), QStringLiteral("33.3%"));
    EXPECT_EQ(shareText(2, 3), QStringLiteral("66.7%"));
    EXPECT_EQ(shareText(kMoneyMax, kMoneyMax), QStringLiteral("100.0%"));
    EXPECT_EQ(shareText(-1, 8), QStringLiteral("-12.5%"));
    EXPECT_EQ(shareText(5, 0), QStringLiteral("0.0%"));
}

// The command-line form: what a collector reads in a terminal, and the CSV file.
class SummaryBatchTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The sums the tests expect: Baseball 250000 + 125050 = 375050 of 425050 in all, a share
        // of 88.2%, and Hockey 50000, or 11.8%. Ruth has no buy price, so Baseball's gain is
        // Mantle's 150000 alone.
        catalogue = test::makeCatalogue(dir.filePath(QStringLiteral("Baseball.lkp")),
            { card("Mantle 1952", 250000, 100000, "Baseball"), card("Ruth 1933", 125050, 0, "Baseball"),
                card("=Gretzky", 50000, 60000, "Hockey"), card("Blank", 0, 0, "Hockey") });
    }
    // Runs the batch command as the program would and returns its exit code. The texts are emptied
    // first, because a test may run it several times and must see just the last run's words.
    int run(const QString& by, const QString& csv = {}, bool replace = false)
    {
        output.clear();
        errorText.clear();
        // The streams buffer what they are given and flush it when they are destroyed, so output
        // and errorText are complete once this function has returned.
        QTextStream out(&output), errors(&errorText);
        return summaryOfFile(catalogue, by, csv, replace, defaultLabelSlots(), out, errors);
    }
    QTemporaryDir dir;
    QString catalogue, output, errorText;
};

TEST_F(SummaryBatchTest, PrintsTheTotalsAndTheGroupsInTheCollectorsWords)
{
    // An empty grouping falls back to Category, as the heading checked below shows.
    ASSERT_EQ(run({}), 0) << errorText.toStdString();
    EXPECT_TRUE(errorText.isEmpty());
    const QStringList lines = output.split(QLatin1Char('\n'));
    EXPECT_EQ(lines[0], QStringLiteral("Collection summary of Baseball.lkp"));
    EXPECT_TRUE(lines.contains(QStringLiteral("Cards: 4")));
    EXPECT_TRUE(lines.contains(QStringLiteral("Total Value: $4,250.50")));
    EXPECT_TRUE(lines.contains(QStringLiteral("Most valuable: Mantle 1952, $2,500.00")));
    const qsizetype heading
        = lines.indexOf(QStringLiteral("Category  Cards      Value  Buy Price       Gain  Share"));
    // The rows are found relative to the heading, so it must exist before lines is indexed from
    // it.
    ASSERT_GE(heading, 0) << output.toStdString();
    EXPECT_EQ(lines[heading + 1], QStringLiteral("Baseball      2  $3,750.50  $1,000.00  $1,500.00  88.2%"));
    EXPECT_EQ(lines[heading + 2], QStringLiteral("Hockey        2    $500.00    $600.00   -$100.00  11.8%"));
}

TEST_F(SummaryBatchTest, ACaptionThatNamesNoFieldIsRefusedWithTheOnesThatDo)
{
    // A wrong caption has an exit code of its own, apart from kBatchFailed, and leaves the output
    // empty; the captions that would work go to the error text, one a line.
    EXPECT_EQ(run(QStringLiteral("Colour")), kBatchUsage);
    EXPECT_TRUE(output.isEmpty());
    EXPECT_TRUE(errorText.contains(QStringLiteral("\"Colour\" names no field")));
    EXPECT_TRUE(errorText.contains(QStringLiteral("  Team\n")));
    EXPECT_TRUE(errorText.contains(QStringLiteral("  Buy Date (month)\n")));
}

TEST_F(SummaryBatchTest, WritesTheGroupsAsASpreadsheetThatNeverRunsAFormula)
{
    const QString csv = dir.filePath(QStringLiteral("teams.csv"));
    // This refusal must also leave no file behind, because the next run writes to the same path
    // without asking to replace.
    ASSERT_EQ(run(QStringLiteral("card name"), csv), kBatchUsage); // the name is no group
    ASSERT_EQ(run(QStringLiteral("Category"), csv), 0) << errorText.toStdString();
    QFile file(csv);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    // The bytes are compared whole: a UTF-8 mark at the front, CRLF line ends, and amounts with
    // neither a dollar sign nor thousands separators, so that a spreadsheet reads them as numbers.
    // The closing row sums up all cards.
    EXPECT_EQ(file.readAll(),
        QByteArray("\xEF\xBB\xBF"
                   "Category,Cards,Value,Buy Price,Gain,Share\r\n"
                   "Baseball,2,3750.50,1000.00,1500.00,88.2\r\n"
                   "Hockey,2,500.00,600.00,-100.00,11.8\r\n"
                   "All cards,4,4250.50,1600.00,1400.00,100.0\r\n"));

    // A group named like a formula is guarded; the file is not replaced unasked.
    test::makeCatalogue(catalogue, { card("a", 100, 0, "=1+1") });
    EXPECT_EQ(run(QStringLiteral("Category"), csv), kBatchFailed);
    EXPECT_TRUE(errorText.contains(QStringLiteral("--replace")));
    ASSERT_EQ(run(QStringLiteral("Category"), csv, true), 0);
    // Closed and opened again, so that what is read next is the file now at that path and not the
    // one opened before it was replaced.
    file.close();
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    // The apostrophe in front makes a spreadsheet take the name as text. Matching from the line
    // end before it shows that it is the first character of the row.
    EXPECT_TRUE(file.readAll().contains("\r\n'=1+1,1,1.00,0.00,0.00,100.0\r\n"));
}

// The CSV file named may be the catalogue itself, by its own name or a link:
// it is refused, with --replace too, and the catalogue stays as it was.
TEST_F(SummaryBatchTest, NeverWritesOverItsOwnCatalogue)
{
    const QString link = dir.filePath(QStringLiteral("link.csv"));
    ASSERT_TRUE(QFile::link(catalogue, link));
    QFile file(catalogue);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray before = file.readAll();
    file.close();
    // Comparing the paths as text would catch the first target but not the link, which has another
    // name and leads to the same file.
    for (const QString& target : { catalogue, link }) {
        EXPECT_EQ(run(QStringLiteral("Category"), target, true), kBatchFailed) << target.toStdString();
        EXPECT_TRUE(errorText.contains(QStringLiteral("it is the catalogue being summed up")))
            << errorText.toStdString();
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        EXPECT_EQ(file.readAll(), before);
        file.close();
    }
    // The link itself must not have been swapped for an ordinary file either.
    EXPECT_TRUE(QFileInfo(link).isSymLink());
}

// A link where the CSV file is to go counts as a file there, even one that
// points nowhere: without --replace it stays, as the other batch writers leave it.
TEST_F(SummaryBatchTest, ALinkThatPointsNowhereIsNotReplacedUnasked)
{
    const QString link = dir.filePath(QStringLiteral("link.csv"));
    // QFile::exists follows links and says false for this one, so an ordinary test for an existing
    // file would find the place free.
    ASSERT_TRUE(QFile::link(dir.filePath(QStringLiteral("nowhere.csv")), link));
    EXPECT_EQ(run(QStringLiteral("Category"), link), kBatchFailed);
    EXPECT_TRUE(errorText.contains(QStringLiteral("--replace"))) << errorText.toStdString();
    EXPECT_TRUE(QFileInfo(link).isSymLink());
    // Writing through the link would have created its target, so this must still be missing.
    EXPECT_FALSE(QFileInfo::exists(dir.filePath(QStringLiteral("nowhere.csv"))));
}

TEST_F(SummaryBatchTest, AMissingCatalogueIsNamed)
{
    // Points run() at a path where nothing was ever made, in place of the catalogue from SetUp.
    catalogue = dir.filePath(QStringLiteral("missing.lkp"));
    EXPECT_EQ(run({}), kBatchFailed);
    EXPECT_TRUE(errorText.contains(catalogue)) << errorText.toStdString();
    // SQLite can create a database when it opens a path that does not exist; asking for a summary
    // must not leave an empty one behind.
    EXPECT_FALSE(QFile::exists(catalogue));
}

} // namespace
