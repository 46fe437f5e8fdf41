// A batch reader part-way through the catalogue that the window has open: the
// collector's save goes through at once, and what the reader writes is the
// catalogue as it stood when the reader began, every card once.

#include "catalogue/labelslots.h"
#include "csv/batch.h"
#include "csv/conversion.h"
#include "reports/reportrun.h"
#include "reports/shortreports.h"
#include "support/editfixture.h"
#include "support/reportfixture.h"

#include <QFile>
#include <QTextStream>

#include <gtest/gtest.h>

using namespace lark;
using namespace lark::test;

namespace {

constexpr int kCards = 1100; // more than one short read of the catalogue holds

std::vector<CardRecord> acmeCards()
{
    std::vector<CardRecord> cards;
    for (int i = 1; i <= kCards; ++i)
        cards.push_back(
            card(QStringLiteral("Card %1").arg(i, 4, 10, QLatin1Char('0')), QStringLiteral("Acme")));
    return cards;
}

// The collector gives the card on `line` of the full list a new brand and saves it.
void saveNewBrand(Session& s, int line, const QString& brand)
{
    clickLine(s, line);
    enter(s, Control::Brand);
    type(s, Control::Brand, brand);
    press(s, Control::Save);
}

QString catalogue(Session& s)
{
    return s.path(QString::fromLatin1(kExampleCatalogue));
}

TEST(SaveWhileReading, TheWindowSavesWhileABatchReportIsPartWayAndTheReportListsEveryCardOnce)
{
    Session s;
    startWith(s, acmeCards());
    ASSERT_EQ(lines(s).size(), kCards);
    const report::ReportDefinition definition
        = report::shortReportDefinition(*report::findShortReport(QStringLiteral("JUSTTITLEREPORT")), s.slots);

    // The batch form's reading: a read-only file object of its own, the pages
    // handed on as they are made. The save comes after the first page.
    CatalogueFile reader(catalogue(s));
    ASSERT_TRUE(reader.open(OpenMode::ReadOnly));
    report::Pages pages;
    bool saved = false;
    const report::RenderOutcome outcome
        = report::renderReport(definition, reader, {}, [&](report::Page&& page) {
              pages.push_back(std::move(page));
              if (!saved) {
                  saved = true;
                  saveNewBrand(s, 600, QStringLiteral("Zenith"));
              }
              return true;
          });
    reader.close();

    ASSERT_TRUE(saved);
    EXPECT_TRUE(s.rt.messages().empty()) << s.rt.transcript().toStdString();
    EXPECT_EQ(livePositionsOf(s, QStringLiteral("Card 0600")).size(), 1);
    ASSERT_TRUE(s.view.shown);
    EXPECT_EQ(s.view.shown->brand, "Zenith");

    EXPECT_TRUE(outcome.ok);
    EXPECT_EQ(outcome.entries, kCards);
    const QStringList texts = allTexts(pages);
    for (int i = 1; i <= kCards; ++i) {
        const QString name = QStringLiteral("Card %1").arg(i, 4, 10, QLatin1Char('0'));
        ASSERT_EQ(texts.count(name), 1) << name.toStdString();
    }
    EXPECT_EQ(texts.count(QStringLiteral("Zenith")), 0); // the report began before the save
    EXPECT_EQ(texts.count(QStringLiteral("Acme")), kCards);
}

TEST(SaveWhileReading, TheWindowSavesWhileACsvExportIsPartWayAndTheExportIsTheCatalogueAsItBegan)
{
    Session s;
    startWith(s, acmeCards());

    // What the export of the catalogue gives before the save, from a copy.
    const QString before = s.path(QStringLiteral("Before.lkp"));
    ASSERT_TRUE(QFile::copy(catalogue(s), before));
    QString messages;
    QTextStream stream(&messages);
    ASSERT_EQ(
        convertCsvFile(CsvDirection::ToCsv, before, s.path(QStringLiteral("Before.CSV")), {}, stream), 0)
        << messages.toStdString();

    CsvExport job(catalogue(s), s.path(QStringLiteral("During.CSV")));
    ASSERT_TRUE(job.openSource()) << describeError().toStdString();
    ASSERT_TRUE(job.openTarget()) << describeError().toStdString();
    ASSERT_EQ(job.step(700), 700);
    saveNewBrand(s, 300, QStringLiteral("Zenith")); // a card exported already
    saveNewBrand(s, 900, QStringLiteral("Zenith")); // and one not yet
    while (job.running())
        job.step(kRecordsPerTick);

    EXPECT_TRUE(s.rt.messages().empty()) << s.rt.transcript().toStdString();
    ASSERT_TRUE(job.done()) << job.error().text.toStdString();
    EXPECT_EQ(bytesOf(s.path(QStringLiteral("During.CSV"))), bytesOf(s.path(QStringLiteral("Before.CSV"))));
    EXPECT_EQ(livePositionsOf(s, QStringLiteral("Card 0900")).size(), 1);
}

} // namespace
