// The example catalogue a newcomer's first start shows: data/Example.csv and
// the "Example.lkp" the build makes from it.

#include "catalogue/cataloguefile.h"
#include "csv/csvtesting.h"
#include "csv/csvwriter.h"
#include "runtime/formats.h"

#include <QFile>
#include <QSet>

using namespace lark;
using namespace lark::test;

namespace {

// Checks the example catalogue both as CSV text and as the built .lkp file. exampleRecords parses
// the CSV once per call and returns its records, header first; a caller that passes a pointer also
// gets the raw bytes. One test looks at the content of the records, one writes them out again and
// compares bytes, and one reads the built catalogue and expects the same records in the same
// order. The expectations in the helper do not stop the calling test, so a file that fails to open
// shows up there first and again in the caller's own checks.
std::vector<CardRecord> exampleRecords(QByteArray* bytes = nullptr)
{
    QFile file(QStringLiteral(LARKSPUR_EXAMPLE_CSV));
    EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << LARKSPUR_EXAMPLE_CSV;
    const QByteArray all = file.readAll();
    if (bytes)
        *bytes = all;
    const ReadOutcome outcome = readAll(all);
    EXPECT_EQ(outcome.last, CsvReader::Result::End) << outcome.error.toStdString();
    return outcome.records;
}

TEST(ExampleCatalogue, IsABlankHeaderThenAboutSixtyCards)
{
    const std::vector<CardRecord> records = exampleRecords();
    // The header counts too, so 51 to 71 records mean 50 to 70 cards. The assertion also guards
    // records[0] below.
    ASSERT_GE(records.size(), 51u);
    ASSERT_LE(records.size(), 71u);
    const CardRecord& header = records[0];
    // The expected header is built from this header's own two stamps, so they always agree and a
    // difference in another field is what fails.
    EXPECT_EQ(header, headerRecord(header.createdDate, header.createdTime)) << "blank but for its stamps";
    EXPECT_GT(header.createdDate, 0);

    QSet<QString> categories, brands, teams;
    int withNotes = 0, withStatistics = 0, withPrices = 0;
    for (size_t i = 1; i < records.size(); ++i) {
        const CardRecord& card = records[i];
        SCOPED_TRACE(card.cardName.toStdString());
        EXPECT_FALSE(card.cardName.isEmpty());
        EXPECT_EQ(card.deleted, 0) << "a deleted card would be purged at the first load";
        EXPECT_EQ(card.cardNameKey, cardNameKeyOf(card));
        EXPECT_EQ(card.brandKey, brandKeyOf(card));
        EXPECT_TRUE(dateTextToDisplay(card.cardDate).contains(QLatin1Char('/'))) << "a card date";
        if (!card.buyDate.isEmpty()) {
            EXPECT_TRUE(dateTextToDisplay(card.buyDate).contains(QLatin1Char('/'))) << "a buy date";
        }
        // Only the days are compared: a card changed on the day it was created passes.
        EXPECT_GE(card.changedDate, card.createdDate);
        EXPECT_GE(card.createdTime, 1);
        EXPECT_TRUE(layoutFaults(card).isEmpty());
        categories << card.category;
        brands << card.brand;
        teams << card.team;
        withNotes += card.notes.contains(QLatin1String("\r\n"));
        withStatistics += card.statistics.contains(QLatin1String("\r\n"));
        // Adds 1 only when both amounts are non-zero, since the && is worked out before the +=.
        withPrices += card.buyPrice != 0 && card.value != 0;
    }
    EXPECT_GE(categories.size(), 5) << "several sports";
    EXPECT_GE(brands.size(), 5);
    EXPECT_GE(teams.size(), 10);
    EXPECT_GE(withNotes, 10) << "notes with line breaks";
    EXPECT_GE(withStatistics, 20) << "statistics with line breaks";
    EXPECT_GE(withPrices, 20);
}

TEST(ExampleCatalogue, IsWrittenAsTheExportWritesIt)
{
    QByteArray bytes;
    QByteArray rewritten;
    // The call fills `bytes` before the loop starts. Comparing bytes rather than records also
    // catches quoting that reads the same but is written differently.
    for (const CardRecord& record : exampleRecords(&bytes))
        rewritten += csvLine(record);
    EXPECT_EQ(rewritten, bytes);
}

TEST(ExampleCatalogue, TheBuildMakesExampleLkpFromIt)
{
    const QString built = QStringLiteral(LARKSPUR_EXAMPLE_CATALOGUE);
    ASSERT_TRUE(built.endsWith(QLatin1String("/Example.lkp")));
    ASSERT_TRUE(QFile::exists(built)) << "the build's larkspur_example target";
    CatalogueFile catalogue(built);
    ASSERT_TRUE(catalogue.open(OpenMode::ReadOnly)) << describeError().toStdString();
    std::vector<CardRecord> records;
    catalogue.set();
    // next() refills the one `record` member, so each record is copied out. A loop that ended
    // early would fail the comparison below by its size.
    while (catalogue.next())
        records.push_back(catalogue.record);
    EXPECT_EQ(records, exampleRecords());
}

} // namespace
