// The renderer: bands to pages, without painting.

#include "catalogue/labelslots.h"
#include "reports/fonts.h"
#include "reports/renderer.h"
#include "reports/shortreports.h"
#include "runtime/formats.h"
#include "support/reportfixture.h"

#include <gtest/gtest.h>

using namespace lark;
using namespace lark::report;
using lark::test::pageTexts;
using lark::test::ruleCount;

namespace {

// Each test gets its own scripted runtime and label slots. A test builds a Renderer from a layout,
// prints cards into it and reads the pages back as lists of draw items, so nothing needs a printer
// or a screen.
class RendererTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        slots.setDefaults();
        slots.resetToDefaults();
    }
    ScriptedRuntime rt;
    // Declared after rt on purpose: members are destroyed in reverse order, so the runtime is
    // uninstalled before the object it refers to goes away.
    ScopedRuntime installed { rt };
    LabelSlots slots;
};

// Every item of a page that lies within `area`, and the ones that do not.
std::vector<QRect> outside(const Page& page, const QRect& area)
{
    std::vector<QRect> off;
    for (const DrawItem& item : page.items) {
        // An item of none of the three kinds below leaves r null. QRect::contains() answers false
        // for a null rectangle, so such an item is reported instead of being passed over.
        QRect r;
        if (const auto* t = std::get_if<TextItem>(&item))
            r = t->box;
        else if (const auto* b = std::get_if<BoxItem>(&item))
            r = b->rect;
        else if (const auto* l = std::get_if<LineItem>(&item))
            r = QRect(l->from, l->to).normalized();
        // The whole rectangle must lie inside, edges included. An item that sticks out by one unit
        // is returned, just like one that misses the area altogether.
        if (!area.contains(r))
            off.push_back(r);
    }
    return off;
}

// ---- Wrapping ----

TEST_F(RendererTest, WrapsAtBlanksLineBreaksAndInsideLongWords)
{
    // One layout unit a character, so widths count characters.
    rt.setTextWidth([](const QFont&, const QString& text) { return qreal(codePointCount(text)); });
    struct Row
    {
        const char* name;
        QString text;
        int width;
        std::vector<QString> lines;
    };
    const QString smile = QString::fromUtf8("\xF0\x9F\x98\x80"); // one character, two UTF-16 units
    // The width is inclusive: "one two" is 7 characters and fits a box of 7. A long word is cut
    // into full pieces, 10 characters at width 4 giving 4 + 4 + 2. Empty text gives no line at
    // all, while an empty line between two breaks is kept. At width 0 a line still takes one
    // character, so wrapping moves forward and ends.
    const std::vector<Row> rows = {
        { "empty", {}, 10, {} },
        { "fits", QStringLiteral("one two"), 10, { QStringLiteral("one two") } },
        { "breaks at a blank", QStringLiteral("one two three"), 7,
            { QStringLiteral("one two"), QStringLiteral("three") } },
        { "a word longer than the box", QStringLiteral("abcdefghij"), 4,
            { QStringLiteral("abcd"), QStringLiteral("efgh"), QStringLiteral("ij") } },
        { "line breaks of every kind", QStringLiteral("a\r\nb\rc\nd"), 10,
            { QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c"), QStringLiteral("d") } },
        { "empty lines kept", QStringLiteral("a\n\nb"), 10,
            { QStringLiteral("a"), QString(), QStringLiteral("b") } },
        { "trailing blanks dropped", QStringLiteral("abc   "), 10, { QStringLiteral("abc") } },
        { "leading blanks kept", QStringLiteral("  abc"), 10, { QStringLiteral("  abc") } },
        { "blanks at a break dropped", QStringLiteral("abc    def"), 5,
            { QStringLiteral("abc"), QStringLiteral("def") } },
        { "never half a character", smile + smile + smile, 1, { smile, smile, smile } },
        { "a box narrower than a character", QStringLiteral("ab"), 0,
            { QStringLiteral("a"), QStringLiteral("b") } },
    };
    for (const Row& row : rows)
        EXPECT_EQ(wrapText(rt, QFont(), row.text, row.width), row.lines) << row.name;
}

// ---- Pagination by band height ----

TEST_F(RendererTest, ShortReportPagesHoldThirtyThreeOneLineOrSeventeenTwoLineEntries)
{
    // perPage holds the expected number of entries on each page in page order, so its length is
    // the expected page count too.
    struct Row
    {
        const char* procedure;
        int entries;
        std::vector<int> perPage;
    };
    // The pairs sit on both sides of a page's limit: 33 one-line entries fill a page exactly and
    // start no second one, and the 34th opens it. The two-line reports turn at 17 and 18.
    const Row rows[] = {
        { "JUSTTITLEREPORT", 33, { 33 } },
        { "JUSTTITLEREPORT", 34, { 33, 1 } },
        { "JUSTTITLEREPORT", 100, { 33, 33, 33, 1 } },
        { "JUSTCATEGORYREPORT", 17, { 17 } },
        { "JUSTCATEGORYREPORT", 18, { 17, 1 } },
        { "JUSTVALUEREPORT", 35, { 17, 17, 1 } },
    };
    for (const Row& row : rows) {
        // A new renderer for each row, so the position on the page and the page count start from
        // nothing.
        Renderer renderer(shortReportLayout(*findShortReport(QString::fromLatin1(row.procedure)), slots), rt);
        for (const CardRecord& c : test::numberedCards(row.entries))
            renderer.print(c);
        // No endPage() comes first: takePages() also hands over the last page when it is partly
        // filled, such as the single entry left over from 34.
        const Pages pages = renderer.takePages();
        std::vector<int> perPage;
        // An entry draws one rule, so counting the rules of a page counts its entries without
        // looking at their texts.
        for (const Page& page : pages)
            perPage.push_back(ruleCount(page));
        EXPECT_EQ(perPage, row.perPage) << row.procedure << " " << row.entries;
    }
}

TEST_F(RendererTest, EveryPageHasItsHeaderAndFooterWithItsNumber)
{
    Renderer renderer(shortReportLayout(*findShortReport(QStringLiteral("JUSTTITLEREPORT")), slots), rt);
    // 70 cards make pages of 33, 33 and 4, so the header and footer are checked on full pages and
    // on a short last one.
    for (const CardRecord& c : test::numberedCards(70))
        renderer.print(c);
    const Pages pages = renderer.takePages();
    ASSERT_EQ(pages.size(), 3u);
    for (size_t i = 0; i < pages.size(); ++i) {
        // Texts come in drawing order: four from the header, then the entries, then two from the
        // footer. That is why the checks take the first four and the last two.
        const QStringList texts = pageTexts(pages[i]);
        EXPECT_EQ(texts.mid(0, 4), QStringList({ "Larkspur sorted by -", "Card Name", "Card Name", "Brand" }))
            << "page " << i + 1;
        EXPECT_EQ(texts.mid(texts.size() - 2), QStringList({ "Page #", QString::number(i + 1) })) << i + 1;
    }
    EXPECT_EQ(pageTexts(pages[1])[4], QStringLiteral("Card 0034")); // page 2 goes on where page 1 stopped
}

TEST_F(RendererTest, NoBandNoPage)
{
    Renderer renderer(shortReportLayout(*findShortReport(QStringLiteral("JUSTTITLEREPORT")), slots), rt);
    // A page begins with its first band. Ending one that never began must not leave a sheet
    // holding just a header and a footer, and must not use up a page number.
    renderer.endPage();
    EXPECT_TRUE(renderer.takePages().empty());
    EXPECT_EQ(renderer.pagesMade(), 0);
}

TEST_F(RendererTest, EndPageStartsTheNextBandOnANewPage)
{
    Renderer renderer(shortReportLayout(*findShortReport(QStringLiteral("JUSTTITLEREPORT")), slots), rt);
    const auto cards = test::numberedCards(3);
    renderer.print(cards[0]);
    renderer.endPage();
    renderer.endPage(); // no empty page between
    renderer.print(cards[1]);
    renderer.print(cards[2]);
    const Pages pages = renderer.takePages();
    ASSERT_EQ(pages.size(), 2u);
    EXPECT_EQ(ruleCount(pages[0]), 1);
    EXPECT_EQ(ruleCount(pages[1]), 2);
}

// ---- The page range ----

TEST_F(RendererTest, ThePageRangeKeepsPagesByItsRule)
{
    // pageNumbers are the numbers printed in the footers of the pages that were kept, so a kept
    // page must still show its place in the whole report.
    struct Row
    {
        const char* name;
        int first;
        int last;
        QStringList pageNumbers;
    };
    // A first page of zero or less means from the start: -7 to 1 keeps page 1. A last page of 0
    // means to the end: 4 to 0 keeps 4 and 5. Two positive bounds are taken literally, so 3 to 2
    // keeps nothing.
    const Row rows[] = {
        { "all pages", -1, -1, { "1", "2", "3", "4", "5" } },
        { "zero to zero", 0, 0, { "1", "2", "3", "4", "5" } },
        { "two to three", 2, 3, { "2", "3" } },
        { "one page", 4, 4, { "4" } },
        { "open start", 0, 2, { "1", "2" } },
        { "negative start", -7, 1, { "1" } },
        { "open end", 4, 0, { "4", "5" } },
        { "reversed", 3, 2, {} },
        { "after the last page", 6, 9, {} },
        { "past the end", 5, 99, { "5" } },
    };
    for (const Row& row : rows) {
        Renderer renderer(shortReportLayout(*findShortReport(QStringLiteral("JUSTTITLEREPORT")), slots), rt);
        // The range is set before the first band, because pages are sorted into kept and dropped
        // as they are made.
        renderer.setPageRange(row.first, row.last);
        // 165 cards fill five pages to the last line, so there is no partly filled sixth page to
        // upset the open-ended rows.
        for (const CardRecord& c : test::numberedCards(33 * 5))
            renderer.print(c);
        const Pages pages = renderer.takePages();
        QStringList numbers;
        for (const Page& page : pages)
            numbers << pageTexts(page).last();
        EXPECT_EQ(numbers, row.pageNumbers) << row.name;
        // Dropped pages count as made. The number stays 5 even for "reversed", where no page is
        // kept, which lets a caller tell an empty range from an empty report.
        EXPECT_EQ(renderer.pagesMade(), 5) << row.name;
    }
}

// ---- Bands as deep as their content ----

// A listing-like layout: a caption, a notes block that wraps, a caption below it.
Layout notesLayout()
{
    Layout layout;
    layout.area = QRect(1000, 2000, 6000, 8000);
    // The two numbers are the band's width and its least height. The items reach further than 521,
    // since "After" ends at 540 + 150 = 690, and the band takes the deeper figure.
    Band band { QStringLiteral("DETAIL"), 0, 521, {} };
    // Item positions count from the band's own corner. The notes block is declared 52 high and
    // grows with its text; "After" starts below it and has to move, "Notes:" starts above it and
    // must not.
    band.items = {
        rule(QPoint(10, 10), 5979, 3),
        field(QRect(52, 52, 3271, 177), F::CardName, arial(9, true), 45),
        text(QRect(219, 250, 1000, 150), QStringLiteral("Notes:"), arial(8, true, true)),
        wrappedField(
            QRect(208, 427, 5646, 52), F::Notes, FontSpec { QStringLiteral("Arial"), 8, false, true }, 1500),
        text(QRect(208, 540, 1000, 150), QStringLiteral("After"), arial(8, true, true)),
    };
    layout.bands.push_back(std::move(band));
    // The footer is placed on the page, not in the area: the area ends at 2000 + 8000 = 10000 and
    // the footer starts at 10005. Checks that items stay inside the area must therefore allow for
    // it.
    PageBand footer { QPoint(1000, 10005), Band { QStringLiteral("FOOTER"), 6000, 167, {} } };
    footer.band.items = { pageNumber(QRect(5552, 0, 375, 167), arial(9)) };
    layout.footer = std::move(footer);
    return layout;
}

TEST_F(RendererTest, AGrowingBlockPushesTheItemsBelowItAndDeepensTheBand)
{
    Renderer renderer(notesLayout(), rt);
    CardRecord r = test::card(QStringLiteral("Rookie"));
    // This must be the same font as the wrapped field in notesLayout(), or the expected growth
    // below would be measured in the wrong line height.
    const int line = lineHeight(FontSpec { QStringLiteral("Arial"), 8, false, true });

    r.notes.clear();
    // layOut() measures and places one band without putting it on a page, so the heights can be
    // checked apart from any page break.
    Renderer::LaidOutBand empty = renderer.layOut(renderer.layout().detail(), Values { &r, {} });
    EXPECT_EQ(empty.height, 690); // "After" at 540 + 150: no growth

    r.notes = QStringLiteral("one\ntwo\nthree");
    Renderer::LaidOutBand three = renderer.layOut(renderer.layout().detail(), Values { &r, {} });
    // The declared 52 is used up before the band grows. If a line were 130 high, three lines would
    // take 390, and everything below would move by 390 - 52 = 338.
    const int growth = 3 * line - 52;
    EXPECT_EQ(three.height, 690 + growth);
    for (const Renderer::Placed& p : three.items) {
        const auto* t = std::get_if<TextItem>(&p.item);
        if (t && t->text == u"After") {
            EXPECT_EQ(t->box.top(), 540 + growth);
        }
        if (t && t->text == u"Notes:") {
            EXPECT_EQ(t->box.top(), 250); // above the block: stays
        }
        if (t && t->text == u"three") {
            // Lines are stacked from the block's own top, so the third starts two line heights
            // below 427.
            EXPECT_EQ(t->box.top(), 427 + 2 * line);
        }
    }
}

TEST_F(RendererTest, ABandThatDoesNotFitTheRestOfThePageStartsTheNext)
{
    Renderer renderer(notesLayout(), rt);
    CardRecord r = test::card(QStringLiteral("Short"));
    for (int i = 0; i < 10; ++i)
        renderer.print(r); // 10 x 690 = 6900 of the 8000
    CardRecord tall = test::card(QStringLiteral("Tall"));
    // Ten lines make this band 690 - 52 + 10 * line deep, which passes 1100 as soon as a line is
    // higher than 46.
    tall.notes = QStringLiteral("a\nb\nc\nd\ne\nf\ng\nh\ni\nj"); // deeper than the 1100 left
    renderer.print(tall);
    const Pages pages = renderer.takePages();
    ASSERT_EQ(pages.size(), 2u);
    EXPECT_EQ(ruleCount(pages[0]), 10);
    EXPECT_EQ(ruleCount(pages[1]), 1);
    // This layout has no header, so the first texts of the second page are those of the moved
    // band. Had the band been split, "Tall" would have stayed on page 1.
    const QStringList second = pageTexts(pages[1]);
    EXPECT_EQ(second.mid(0, 3), QStringList({ "Tall", "Notes:", "a" })) << "the band moved whole";
}

TEST_F(RendererTest, ANoteOf1500CharactersWith700LineBreaksRunsOverPagesInsideTheArea)
{
    Renderer renderer(notesLayout(), rt);
    renderer.print(test::card(QStringLiteral("Before")));
    CardRecord note = test::card(QStringLiteral("Long note"));
    QString contents;
    // 700 lines of a digit and a break are 1400 characters, and the 100 x's bring the text to
    // 1500, the number given to the wrapped field. The digits repeat from 0 to 9, so a lost,
    // doubled or swapped line shows up in the sequence.
    for (int i = 0; i < 700; ++i)
        contents += QStringLiteral("%1\n").arg(i % 10);
    contents += QString(100, QLatin1Char('x'));
    ASSERT_EQ(contents.size(), 1500);
    note.notes = contents;
    renderer.print(note);
    renderer.print(test::card(QStringLiteral("After it")));
    const Pages pages = renderer.takePages();

    const int line = lineHeight(FontSpec { QStringLiteral("Arial"), 8, false, true });
    // A lower bound: 700 digit lines, at least one line of x's, and the 427 above the block. With
    // a line of 130 that is 91557, which needs 12 pages of 8000. The x's may wrap to more lines,
    // hence the "at least" in the check.
    const int pagesForNote = (701 * line + 427) / 8000 + 1;
    ASSERT_GE(int(pages.size()), pagesForNote);
    const QRect area = notesLayout().area;
    const QRect footer(1000, 10005, 6000, 167);
    QStringList digits;
    for (size_t i = 0; i < pages.size(); ++i) {
        std::vector<QRect> off = outside(pages[i], area);
        // The page number is drawn below the area by design, so items inside the footer's
        // rectangle are taken out before the rest is judged.
        off.erase(std::remove_if(off.begin(), off.end(), [&](const QRect& r) { return footer.contains(r); }),
            off.end());
        EXPECT_TRUE(off.empty()) << "page " << i + 1 << " draws outside its area";
        for (const DrawItem& item : pages[i].items) {
            const auto* t = std::get_if<TextItem>(&item);
            // The area test matters here as well: the footers of pages 1 to 9 are single digits
            // too and would otherwise be counted as lines of the note.
            if (t && area.contains(t->box) && t->text.size() == 1 && t->text[0].isDigit())
                digits << t->text;
        }
    }
    ASSERT_EQ(digits.size(), 700) << "every line once, none lost at a page break";
    for (int i = 0; i < 700; ++i)
        ASSERT_EQ(digits[i], QString::number(i % 10)) << "line " << i;
    EXPECT_EQ(pageTexts(pages[0]).first(), QStringLiteral("Before"));
    // Page 1 still has 8000 - 690 = 7310 free, yet the note does not start there. A band that fits
    // no page begins on a fresh one and is split from there.
    EXPECT_EQ(pageTexts(pages[1]).first(), QStringLiteral("Long note"))
        << "a band taller than a page starts one";
    EXPECT_TRUE(pageTexts(pages.back()).contains(QStringLiteral("After it")));
}

TEST_F(RendererTest, AnItemTallerThanAPageIsCutAtTheAreaAndTheRunEnds)
{
    Layout layout = notesLayout();
    // At 20000 the box is two and a half times as deep as the area, so no new page can make it
    // fit. The renderer must cut it and still get on to the next card.
    layout.bands[0].items.push_back(box(QRect(0, 0, 100, 20000), 10, Qt::gray));
    Renderer renderer(layout, rt);
    renderer.print(test::card(QStringLiteral("Huge")));
    renderer.print(test::card(QStringLiteral("Next")));
    const Pages pages = renderer.takePages();
    ASSERT_GE(pages.size(), 3u);
    for (const Page& page : pages) {
        for (const DrawItem& item : page.items) {
            // Boxes alone are checked, since the footer's text lies outside the area on purpose.
            if (const auto* b = std::get_if<BoxItem>(&item)) {
                EXPECT_TRUE(layout.area.contains(b->rect)) << "the box is cut at the area";
            }
        }
    }
}

// ---- Label cells ----

TEST_F(RendererTest, NarrowBandsFillRowsAcrossThenDownThenSheets)
{
    Layout layout;
    // Three cells of 2802 take 8406 of the 8500 across, and eleven of 1000 fill the 11000 down. A
    // sheet therefore holds 33 cells, and card 34 goes to the second.
    layout.area = QRect(150, 500, 8500, 11000);
    Band cell { QStringLiteral("CELL"), 2802, 1000, {} };
    cell.items = { field(QRect(73, 135, 2573, 177), F::CardName, arial(9, true, true), 45) };
    layout.bands.push_back(cell);
    Renderer renderer(layout, rt);
    for (const CardRecord& c : test::numberedCards(34))
        renderer.print(c);
    const Pages pages = renderer.takePages();
    ASSERT_EQ(pages.size(), 2u); // 3 across, 11 down
    std::vector<QPoint> corners;
    // A cell holds one text and the layout has no header or footer, so items and cells match one
    // to one and std::get cannot meet another kind. Taking off the field's offset gives the cell's
    // corner.
    for (const DrawItem& item : pages[0].items)
        corners.push_back(std::get<TextItem>(item).box.topLeft() - QPoint(73, 135));
    ASSERT_EQ(corners.size(), 33u);
    EXPECT_EQ(corners[0], QPoint(150, 500));
    EXPECT_EQ(corners[1], QPoint(2952, 500));
    EXPECT_EQ(corners[2], QPoint(5754, 500));
    EXPECT_EQ(corners[3], QPoint(150, 1500));
    // Index 32 is row 10, column 2, counted from zero: 150 + 2 * 2802 = 5754 across and 500 + 10 *
    // 1000 = 10500 down.
    EXPECT_EQ(corners[32], QPoint(5754, 10500));
    EXPECT_EQ(std::get<TextItem>(pages[1].items[0]).box.topLeft(), QPoint(150 + 73, 500 + 135));
}

// ---- Fields as they print ----

TEST_F(RendererTest, FieldsAreCutToTheirMostCharactersAndFormatted)
{
    CardRecord r = test::card(QString(60, QLatin1Char('N')));
    // Money is held in hundredths: 123450 prints as $1,234.50.
    r.value = 123450;
    r.buyPrice = 0;
    // Dates are held as text containing a number, so a date field can also hold something that is
    // no date. Such text is printed unchanged instead of being lost.
    r.cardDate = QStringLiteral("72680");
    r.buyDate = QStringLiteral("junk");
    struct Row
    {
        const char* name;
        int field;
        Format format;
        int maxChars;
        QString printed;
    };
    // A maxChars of 0 sets no limit, which is why the same 60-character name appears twice with
    // different results.
    const Row rows[] = {
        { "a 60-character name cut to 45", F::CardName, Format::Text, 45, QString(45, QLatin1Char('N')) },
        { "all characters", F::CardName, Format::Text, 0, QString(60, QLatin1Char('N')) },
        { "money", F::Value, Format::Money, 0, QStringLiteral("$1,234.50") },
        { "zero money is blank", F::BuyPrice, Format::Money, 0, QString() },
        { "a date", F::CardDate, Format::Date, 0, QStringLiteral("12/25/1999") },
        { "a date field holding other text", F::BuyDate, Format::Date, 0, QStringLiteral("junk") },
    };
    for (const Row& row : rows)
        EXPECT_EQ(fieldText(r, row.field, row.format, row.maxChars), row.printed) << row.name;
}

} // namespace
