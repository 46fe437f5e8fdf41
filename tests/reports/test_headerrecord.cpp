// The header record, the catalogue's first record, never prints in any report,
// whatever it holds: a catalogue made from a CSV file whose first line holds
// the column names keeps those names there.

#include "catalogue/labelslots.h"
#include "catalogue/sharedcatalogue.h"
#include "reports/customreport.h"
#include "reports/labels.h"
#include "reports/listings.h"
#include "reports/preview.h"
#include "reports/reportrun.h"
#include "reports/shortreports.h"
#include "support/reportfixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <optional>

using namespace lark;
using namespace lark::report;
using lark::test::allTexts;

namespace {

const QString kHeading = QStringLiteral("Heading");

// Every text field holds `prefix` and the field's name, every amount `amount`.
CardRecord filled(const QString& prefix, qint64 amount)
{
    CardRecord r;
    for (const FieldDef* def : storedFields()) {
        if (def->kind == FieldKind::Text)
            setText(r, *def, prefix + QLatin1Char(' ') + QString::fromLatin1(def->name));
        else if (const auto* money = std::get_if<qint64 CardRecord::*>(&def->member))
            r.*(*money) = amount;
    }
    return r;
}

// A header record as a line of column names leaves it: texts in every field,
// the keys' components and the keys themselves included, and amounts too.
CardRecord headingRecord()
{
    return filled(kHeading, 99999);
}

// Two live cards with every field filled, so that every report lists both.
std::vector<CardRecord> twoCards()
{
    CardRecord a = filled(QStringLiteral("Aaron"), 100);
    a.buyPrice = 50;
    buildKeys(a);
    CardRecord b = filled(QStringLiteral("Mays"), 250);
    b.buyPrice = 0;
    buildKeys(b);
    return { a, b };
}

QStringList textsWithHeading(const Pages& pages)
{
    return allTexts(pages).filter(kHeading);
}

// Every report kind, each as the menus and the batch form define it.
struct KindRow
{
    QString name;
    std::function<std::optional<ReportDefinition>()> definition;
};

std::optional<ReportDefinition> customDefinition(const CustomSortChoice* choice)
{
    CustomReportState state;
    for (const CustomPrintField& f : customPrintFields())
        state.*(f.flag) = 1;
    QString error;
    std::optional<ReportDefinition> report = customReportDefinition(state, choice, labelSlots(), &error);
    EXPECT_TRUE(report) << error.toStdString();
    return report;
}

std::vector<KindRow> reportKinds()
{
    std::vector<KindRow> rows;
    for (const ShortReport& m : shortReports())
        rows.push_back({ QString::fromLatin1(m.procedure),
            [&m] { return std::optional(shortReportDefinition(m, labelSlots())); } });
    for (const Listing& l : listings())
        rows.push_back({ QString::fromLatin1(l.procedure),
            [&l] { return std::optional(listingDefinition(l, labelSlots())); } });
    for (const LabelSheet& s : labelSheets())
        rows.push_back(
            { QString::fromLatin1(s.procedure), [&s] { return std::optional(labelDefinition(s)); } });
    rows.push_back(
        { QStringLiteral("custom report in record order"), [] { return customDefinition(nullptr); } });
    rows.push_back({ QStringLiteral("custom report by category"),
        [] { return customDefinition(sortChoiceOfField(F::Category)); } });
    return rows;
}

class HeaderRecordTest : public test::RenderTest
{
protected:
    void openWithHeader(const CardRecord& header, const std::vector<CardRecord>& cards)
    {
        file.close();
        file.name = test::makeCatalogue(dir.filePath(QStringLiteral("headed.lkp")), cards, header);
        ASSERT_TRUE(file.open());
    }
};

// With cards after it, and alone.
TEST_F(HeaderRecordTest, NoReportPrintsAHeaderRecordThatHoldsTexts)
{
    for (const std::vector<CardRecord>& cards : { twoCards(), std::vector<CardRecord>() }) {
        openWithHeader(headingRecord(), cards);
        for (const KindRow& row : reportKinds()) {
            SCOPED_TRACE(row.name.toStdString() + ", " + std::to_string(cards.size()) + " cards");
            const std::optional<ReportDefinition> report = row.definition();
            ASSERT_TRUE(report);
            const RenderOutcome outcome = renderReport(*report, file);
            EXPECT_TRUE(outcome.ok);
            EXPECT_EQ(outcome.entries, int(cards.size()));
            EXPECT_EQ(textsWithHeading(outcome.pages), QStringList());
            for (const CardRecord& card : cards)
                EXPECT_FALSE(
                    allTexts(outcome.pages).filter(card.cardName.section(QLatin1Char(' '), 0, 0)).isEmpty());
        }
    }
}

TEST_F(HeaderRecordTest, TheValueReportsTotalsLeaveTheHeaderRecordOut)
{
    openWithHeader(headingRecord(), twoCards());
    const RenderOutcome outcome = renderReport(
        shortReportDefinition(*findShortReport(QStringLiteral("JUSTVALUEREPORT")), labelSlots()), file);
    ASSERT_EQ(outcome.pages.size(), 1u);
    const QStringList texts = test::pageTexts(outcome.pages[0]);
    EXPECT_EQ(texts.mid(texts.size() - 6),
        QStringList({ "Total Value of Sports Cards:", "$3.50",
            "Total Purchase Price of Sports Cards:", "$0.50", "Page #", "1" }));
}

// The window's run: the progress counts the real cards, and the preview shows them alone.
TEST_F(HeaderRecordTest, TheWindowsRunPreviewsAndCountsOnlyTheCards)
{
    file.close();
    sharedCatalogue().close();
    catalogueUseCount() = 0;
    sharedCatalogue().name
        = test::makeCatalogue(dir.filePath(QStringLiteral("window.lkp")), twoCards(), headingRecord());
    Pages previewed;
    rt.alwaysAnswerWindow<ReportPreview>([&previewed](ReportPreview& preview) {
        previewed = *preview.pages;
        return WindowResult::Cancelled;
    });
    rt.answerWindow<PrintPagesPrompt>([](PrintPagesPrompt& prompt) {
        prompt.allPages = true;
        return WindowResult::Completed;
    });
    test::ProgressScript progress;
    test::answerProgress(rt, progress);

    runReport(
        listingDefinition(*findListing(QStringLiteral("PRINTTITLELIST")), labelSlots()), sharedCatalogue());

    EXPECT_EQ(progress.percents.back(), 100);
    EXPECT_TRUE(std::find(progress.percents.begin(), progress.percents.end(), 50) != progress.percents.end());
    ASSERT_EQ(previewed.size(), 1u);
    EXPECT_EQ(textsWithHeading(previewed), QStringList());
    EXPECT_EQ(allTexts(previewed).filter(QStringLiteral("Aaron")).size(), 1);
    sharedCatalogue().close();
    catalogueUseCount() = 0;
}

} // namespace
