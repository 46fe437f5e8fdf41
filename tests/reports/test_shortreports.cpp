// The thirteen short reports: who is listed, in which order, and how it prints.

#include "catalogue/labelslots.h"
#include "reports/reportrun.h"
#include "reports/shortreports.h"
#include "runtime/formats.h"
#include "support/reportfixture.h"

#include <QDate>

#include <gtest/gtest.h>

using namespace lark;
using namespace lark::report;
using lark::test::card;
using lark::test::pageTexts;

namespace {

// leftColumn() matches this edge exactly, so moving the column in the report layout would leave
// its lists empty.
constexpr int kLeftColumn = 1052; // the detail area's left edge and the column's offset

// Renders cards through the definition of a report looked up by its procedure name, then reads the
// drawn pages back as plain texts. The tests compare those texts, so they check selection, order
// and print format together.
class ShortReportTest : public test::RenderTest
{
protected:
    // The lookup result is dereferenced unchecked, so the procedure must be one that
    // findShortReport() knows. The definition is built on each call from the label slots as they
    // stand then, so captions have to be set before rendering.
    Pages render(const char* procedure, const std::vector<CardRecord>& cards)
    {
        return renderCards(
            shortReportDefinition(*findShortReport(QString::fromLatin1(procedure)), labelSlots()), cards);
    }

    // The texts of the entries' left column, page after page, top to bottom.
    static QStringList leftColumn(const Pages& pages)
    {
        QStringList texts;
        for (const Page& page : pages) {
            // Sorted page by page, because the tops begin again on a new page and one sort over
            // all pages would mix their entries.
            std::vector<const TextItem*> items;
            for (const DrawItem& item : page.items) {
                const auto* t = std::get_if<TextItem>(&item);
                // The band from 2000 up to, but not including, 10000 keeps out texts that share
                // the left edge but stand above or below the entries.
                if (t && t->box.left() == kLeftColumn && t->box.top() >= 2000 && t->box.top() < 10000)
                    items.push_back(t);
            }
            // Order is taken from the position on the paper, not from the order in which the items
            // were drawn.
            std::sort(items.begin(), items.end(), [](auto a, auto b) { return a->box.top() < b->box.top(); });
            for (const TextItem* t : items)
                texts << t->text;
        }
        return texts;
    }
};

// ---- Keys and filters ----

// Sets a member's field: text as given, dates and money from a number.
void setMemberField(CardRecord& r, int number, const QString& value)
{
    // An amount is a qint64 member of the record and the other kinds go through setText(). A blank
    // value turns into 0 for an amount, since toLongLong() gives 0 when there are no digits.
    const FieldDef& def = field(number);
    if (const auto* amount = std::get_if<qint64 CardRecord::*>(&def.member))
        r.*(*amount) = value.toLongLong();
    else
        setText(r, def, value);
}

// One set of six cards is run through the reports in turn, with values suited to the kind of
// field. Three cards must be listed and three left out.
TEST_F(ShortReportTest, MembersListNonBlankLiveEntriesByTheirKeyIgnoringCase)
{
    for (const ShortReport& m : shortReports()) {
        const QString name = QString::fromLatin1(m.procedure);
        if (m.memberField == F::CardName || m.memberField == F::Brand)
            continue; // their own tests below
        // Amounts are known by their field, dates by the format of the first printed line; what is
        // left is treated as text.
        const bool money = m.memberField == F::Value;
        const bool date = m.line1Left.format == Format::Date;
        // Three listed values, two of them equal but for letter case.
        const QString low = money ? QStringLiteral("100")
            : date                ? QStringLiteral("40000")
                                  : QStringLiteral("alpha");
        // For amounts and dates the two low values are the same, for text they differ in case
        // alone. Either way they tie, and the card name has to decide between Adam and Zed.
        const QString lowOther = money ? QStringLiteral("100")
            : date                     ? QStringLiteral("40000")
                                       : QStringLiteral("Alpha");
        const QString high = money ? QStringLiteral("500")
            : date                 ? QStringLiteral("72680")
                                   : QStringLiteral("beta");

        std::vector<CardRecord> cards;
        const auto add = [&](const QString& name, const QString& value, quint8 deleted = 0) {
            CardRecord r = card(name, QStringLiteral("Brand"), QStringLiteral("Cat"));
            setMemberField(r, m.memberField, value);
            r.deleted = deleted;
            // Comes after the field is set, so that the keys are built from the value under test
            // and not from what card() put there.
            buildKeys(r);
            cards.push_back(r);
        };
        // Added out of order on purpose: Bob has the highest value and Zed comes before Adam, so a
        // report that kept the order of entry would fail.
        add(QStringLiteral("Bob"), high);
        add(QStringLiteral("Zed"), lowOther);
        add(QStringLiteral("Adam"), low);
        // An empty value, then one of spaces (or a zero amount), then a deleted card. The deleted
        // one carries a listed value, so its mark alone can keep it out.
        add(QStringLiteral("Blank"), QString());
        add(QStringLiteral("Spaces"), money ? QStringLiteral("0") : QStringLiteral("   "));
        add(QStringLiteral("Gone"), low, 1);

        // Amounts are held in cents, so 100 prints as $1.00 and 500 as $5.00. Day 72680 prints as
        // 12/25/1999.
        const QString shownLow = money ? QStringLiteral("$1.00") : date ? formatDate(40000) : low;
        const QString shownLowOther = money ? shownLow : date ? shownLow : lowOther;
        const QString shownHigh = money ? QStringLiteral("$5.00")
            : date                      ? QStringLiteral("12/25/1999")
                                        : high;
        // An entry gives two texts in the left column, its value and below it the card name, so
        // three entries make six texts. Adam precedes Zed on the tied low value and Bob follows
        // with the high one.
        EXPECT_EQ(leftColumn(render(m.procedure, cards)),
            QStringList({ shownLow, QStringLiteral("Adam"), shownLowOther, QStringLiteral("Zed"), shownHigh,
                QStringLiteral("Bob") }))
            << name.toStdString();
    }
}

TEST_F(ShortReportTest, TheCardNameReportOrdersByNameThenCategoryThenBrand)
{
    // Three cards share a name but for its case, and the spelling shows which is which in the
    // result. Baseball puts ROOKIE first; the two Hockey cards then go by brand, Acme (Rookie)
    // before Zeta (rookie). The card without a name is not listed.
    const std::vector<CardRecord> cards = {
        card(QStringLiteral("rookie"), QStringLiteral("Zeta"), QStringLiteral("Hockey")),
        card(QStringLiteral("Rookie"), QStringLiteral("Acme"), QStringLiteral("Hockey")),
        card(QStringLiteral("ROOKIE"), QStringLiteral("Beta"), QStringLiteral("Baseball")),
        card(QStringLiteral("Ace"), QStringLiteral("Acme")),
        card(QString(), QStringLiteral("No name")),
    };
    EXPECT_EQ(
        leftColumn(render("JUSTTITLEREPORT", cards)), QStringList({ "Ace", "ROOKIE", "Rookie", "rookie" }));
}

TEST_F(ShortReportTest, TheBrandReportListsBrandThenName)
{
    // The brands tie when case is ignored, so the name decides: Adam's "Acme" comes before Zed's
    // "acme", although Zed was added first. The card without a brand is left out.
    const std::vector<CardRecord> cards = {
        card(QStringLiteral("Zed"), QStringLiteral("acme")),
        card(QStringLiteral("Adam"), QStringLiteral("Acme")),
        card(QStringLiteral("No brand")),
    };
    const Pages pages = render("JUSTARTISTREPORT", cards);
    EXPECT_EQ(leftColumn(pages), QStringList({ "Acme", "acme" }));
    // The names are not in the left column of this report, so their order is read from the texts
    // of the whole page.
    const QStringList texts = pageTexts(pages[0]);
    EXPECT_LT(texts.indexOf(QStringLiteral("Adam")), texts.indexOf(QStringLiteral("Zed")));
}

// Card numbers in natural order, dates by their day with a year alone on the
// first day of its year, as the reports sorted by them list them.
TEST_F(ShortReportTest, CardNumbersAndDatesListInTheOrderCollectorsRead)
{
    // Full dates are stored as the digits of their day number, while a year alone is stored as
    // typed.
    const QString april1952 = QString::number(dayNumber(QDate(1952, 4, 15)));
    const QString march1955 = QString::number(dayNumber(QDate(1955, 3, 2)));
    struct Row
    {
        const char* procedure;
        int field;
        QStringList values; // as stored, in the order they are added
        QStringList listed;
    };
    // Plain text order would put 297 before 30 and RC-12 before rc-9; here runs of digits compare
    // as numbers, and plain numbers precede those with letters. Stored "1955" counts as 1 January
    // 1955, between April 1952 and March 1955. "Spring 1987" is no date, so it comes last and
    // prints as stored.
    const Row rows[] = {
        { "JUSTRATINGREPORT", F::CardNumber, { "297", "30", "RC-12", "6", "rc-9", "88", "7" },
            { "6", "7", "30", "88", "297", "rc-9", "RC-12" } },
        { "JUSTDATEREPORT", F::CardDate, { march1955, "1955", april1952, "Spring 1987" },
            { "04/15/1952", "1955", "03/02/1955", "Spring 1987" } },
        { "JUSTLENDDATEREPORT", F::BuyDate, { march1955, "1955", april1952 },
            { "04/15/1952", "1955", "03/02/1955" } },
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.procedure);
        std::vector<CardRecord> cards;
        for (const QString& value : row.values) {
            // Name, brand and category are the same on all cards, so only the field under test can
            // put them in order.
            CardRecord r = card(QStringLiteral("Card"), QStringLiteral("Brand"), QStringLiteral("Cat"));
            setMemberField(r, row.field, value);
            buildKeys(r);
            cards.push_back(r);
        }
        QStringList listed = leftColumn(render(row.procedure, cards));
        listed.removeAll(QStringLiteral("Card")); // the card names on the second lines
        EXPECT_EQ(listed, row.listed);
    }
}

// ---- How entries print ----

TEST_F(ShortReportTest, FieldsPrintCutToTheirWidths)
{
    // The name has 60 characters, brand and category 40 each. They must print as 45, 35 and 30;
    // contains() compares whole texts, so a field printed one character too long fails as well.
    const QString longName = QStringLiteral("A%1").arg(QString(59, QLatin1Char('b')));
    CardRecord r = card(longName, QString(40, QLatin1Char('c')), QString(40, QLatin1Char('k')));
    const QStringList cardName = pageTexts(render("JUSTTITLEREPORT", { r })[0]);
    EXPECT_TRUE(cardName.contains(longName.left(45)));
    EXPECT_TRUE(cardName.contains(QString(35, QLatin1Char('c'))));
    const QStringList category = pageTexts(render("JUSTCATEGORYREPORT", { r })[0]);
    EXPECT_TRUE(category.contains(QString(30, QLatin1Char('k'))));
    EXPECT_TRUE(category.contains(longName.left(45)));
}

TEST_F(ShortReportTest, MoneyIsRightAlignedWithSeparatorsAndBlankWhenZero)
{
    // The second card keeps the totals apart from the first card's amounts. The values add up to
    // $1,234,568.89 and the purchase prices to $0.12, so $1,234,567.89 and $0.05 each appear once.
    CardRecord a = card(QStringLiteral("Dear"));
    a.value = 123456789;
    a.buyPrice = 5;
    CardRecord b = card(QStringLiteral("Cheap"));
    b.value = 100;
    b.buyPrice = 7; // the purchase total: $0.12
    const Page page = render("JUSTVALUEREPORT", { a, b })[0];
    const auto value = test::itemsWithText(page, QStringLiteral("$1,234,567.89"));
    ASSERT_EQ(value.size(), 1u);
    EXPECT_EQ(value[0].align, Align::Right);
    EXPECT_EQ(test::itemsWithText(page, QStringLiteral("$0.05")).size(), 1u);
    EXPECT_EQ(test::itemsWithText(page, QStringLiteral("$0.00")).size(), 0u) << "zero prints blank";
}

TEST_F(ShortReportTest, DatesPrintAsMonthDayYear)
{
    // Both dates are day numbers held as text. Day 4 is 1 January 1801, since day 0 falls on 28
    // December 1800.
    CardRecord r = card(QStringLiteral("Dated"));
    r.cardDate = QStringLiteral("72680");
    r.buyDate = QStringLiteral("4");
    EXPECT_TRUE(pageTexts(render("JUSTDATEREPORT", { r })[0]).contains(QStringLiteral("12/25/1999")));
    EXPECT_TRUE(pageTexts(render("JUSTLENDDATEREPORT", { r })[0]).contains(QStringLiteral("01/01/1801")));
}

TEST_F(ShortReportTest, TheFirstFieldIsBoldButInThePositionAndBuyDateReports)
{
    // One card serves the four reports below, so it needs a value in each of their fields; a
    // report lists no card whose own field is blank.
    CardRecord r = card(QStringLiteral("Lent"));
    r.position = QStringLiteral("Sam");
    r.buyDate = QStringLiteral("72680");
    r.category = QStringLiteral("Golf");
    struct Row
    {
        const char* procedure;
        QString first;
        bool bold;
    };
    const Row rows[] = {
        { "JUSTTITLEREPORT", QStringLiteral("Lent"), true },
        { "JUSTCATEGORYREPORT", QStringLiteral("Golf"), true },
        { "JUSTLENTTOREPORT", QStringLiteral("Sam"), false },
        { "JUSTLENDDATEREPORT", QStringLiteral("12/25/1999"), false },
    };
    for (const Row& row : rows) {
        const auto items = test::itemsWithText(render(row.procedure, { r })[0], row.first);
        ASSERT_FALSE(items.empty()) << row.procedure;
        // The last match is the one checked, so that an earlier item with the same text, such as a
        // caption, does not decide the result.
        EXPECT_EQ(items.back().font.bold, row.bold) << row.procedure;
    }
}

// ---- Headings and captions ----

TEST_F(ShortReportTest, HeadingsAndColumnCaptionsComeFromTheLabelSlots)
{
    // Each caption carries its slot number, so a text found on the page tells which slot it came
    // from.
    for (int slot = 1; slot <= kLabelSlotCount; ++slot)
        labelSlots().setCaption(slot, QStringLiteral("S%1").arg(slot));
    struct Row
    {
        const char* procedure;
        QStringList header; // title, heading caption, column captions in reading order
    };
    // The first caption appears twice: once in the heading after "sorted by" and once above the
    // first column.
    const Row rows[] = {
        { "JUSTTITLEREPORT", { "Larkspur sorted by -", "S1", "S1", "S3" } },
        { "JUSTARTISTREPORT", { "Larkspur sorted by -", "S3", "S3", "S1" } },
        { "JUSTCATEGORYREPORT", { "Larkspur sorted by -", "S2", "S2", "S1", "S3" } },
        { "JUSTRATINGREPORT", { "Larkspur sorted by -", "S7", "S7", "S2", "S1", "S11" } },
        { "JUSTDATEREPORT", { "Larkspur sorted by -", "S10", "S10", "S2", "S1", "S3" } },
        { "JUSTLENTTOREPORT", { "Larkspur sorted by -", "S15", "S15", "S4", "S1", "S5" } },
        { "JUSTVALUEREPORT", { "Larkspur sorted by -", "S8", "S8", "S14", "S1", "S3" } },
    };
    // The card needs a value in the sort field of each report in the table. Otherwise it would not
    // be listed, and there might be no first page to read.
    CardRecord r = card(QStringLiteral("Zz"), QStringLiteral("Zz"), QStringLiteral("Zz"));
    r.cardNumber = r.cardDate = r.position = QStringLiteral("9");
    r.value = 1;
    for (const Row& row : rows) {
        const QStringList texts = pageTexts(render(row.procedure, { r })[0]);
        EXPECT_EQ(texts.mid(0, row.header.size()), row.header) << row.procedure;
    }
    EXPECT_EQ(shortReports().size(), 13u);
}

// ---- The value report's totals ----

TEST_F(ShortReportTest, TheTotalsCoverOnlyTheListedEntries)
{
    // Cards A and C are listed: 100 + 250 cents give $3.50, and A's 50 cents give $0.50. B has a
    // purchase price but no value, and D is deleted, so neither the 999 nor the 100000 may reach a
    // total.
    CardRecord a = card(QStringLiteral("A"));
    a.value = 100;
    a.buyPrice = 50;
    CardRecord noValue = card(QStringLiteral("B"));
    noValue.buyPrice = 999;
    CardRecord c = card(QStringLiteral("C"));
    c.value = 250;
    CardRecord deleted = card(QStringLiteral("D"));
    deleted.value = deleted.buyPrice = 100000;
    deleted.deleted = 1;
    const Pages pages = render("JUSTVALUEREPORT", { a, noValue, c, deleted });
    ASSERT_EQ(pages.size(), 1u);
    const QStringList texts = pageTexts(pages[0]);
    // The totals are the last thing printed before the page number, so the final six texts are two
    // captions with their amounts, then the page label and its number.
    EXPECT_EQ(texts.mid(texts.size() - 6),
        QStringList({ "Total Value of Sports Cards:", "$3.50",
            "Total Purchase Price of Sports Cards:", "$0.50", "Page #", "1" }));
}

TEST_F(ShortReportTest, TheTotalsGoToANewPageWhenTheLastIsFull)
{
    // Seventeen entries fill the first page exactly, which leaves no room for the totals. A card
    // needs a value to be listed, hence one cent each and a total of $0.17 on page two.
    std::vector<CardRecord> cards = test::numberedCards(17);
    for (CardRecord& r : cards)
        r.value = 1;
    const Pages pages = render("JUSTVALUEREPORT", cards);
    ASSERT_EQ(pages.size(), 2u);
    EXPECT_EQ(test::ruleCount(pages[0]), 17);
    EXPECT_TRUE(pageTexts(pages[1]).contains(QStringLiteral("$0.17")));
}

TEST_F(ShortReportTest, TheValueReportWithNoValueProducesNothing)
{
    // With no entry to list there is no page at all, not even one with a heading or zero totals.
    EXPECT_TRUE(render("JUSTVALUEREPORT", { card(QStringLiteral("Free")) }).empty());
}

} // namespace
