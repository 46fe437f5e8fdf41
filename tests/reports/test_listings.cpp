// The three full listings: who is listed and in which order, the pages' headers,
// where each field prints and how, and the bands that grow with their text.

#include "catalogue/labelslots.h"
#include "reports/fonts.h"
#include "reports/listings.h"
#include "reports/reportrun.h"
#include "runtime/formats.h"
#include "support/reportfixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <optional>

using namespace lark;
using namespace lark::report;
using lark::test::card;
using lark::test::pageTexts;
using lark::test::ruleCount;

namespace {

// The strip at the foot of the sheet, y 10005 to 10171, where the page number prints. entriesOf
// leaves out each text whose box lies wholly inside it, so the footer is not counted with the
// page's last entry.
const QRect kFooter(1000, 10005, 6000, 167);

// The tests give render a procedure name and cards, then read the finished pages either item by
// item or regrouped by entriesOf. Coordinates are those of the whole sheet, not offsets within a
// band.
class ListingTest : public test::RenderTest
{
protected:
    // Finds the listing by its procedure name, builds its definition with the label slots as they
    // stand at the call, and renders the cards. Captions must therefore be set before the call. An
    // unknown name records a failure and gives no pages.
    Pages render(const char* procedure, const std::vector<CardRecord>& cards, PageRange range = {})
    {
        const Listing* listing = findListing(QString::fromLatin1(procedure));
        // EXPECT with an explicit return stands here because ASSERT returns without a value and so
        // can't be used in a function that returns Pages.
        EXPECT_NE(listing, nullptr) << procedure;
        if (!listing)
            return {};
        return renderCards(listingDefinition(*listing, labelSlots()), cards, range);
    }
};

// One entry as printed: the top of its rule and its text items, in reading order.
struct Entry
{
    int top = 0;
    std::vector<TextItem> texts;
    QStringList strings() const
    {
        QStringList out;
        for (const TextItem& t : texts)
            out << t.text;
        return out;
    }
    // The wrapped lines printed in the column starting at `left` (only those of
    // the given weight, when `bold` says), joined by blanks.
    QString column(int left, std::optional<bool> bold = {}) const
    {
        QStringList lines;
        for (const TextItem& t : texts) {
            // A column is known by the exact left edge of its boxes, so right-aligned fields can't
            // be picked out this way. Where a caption and a field share an edge, the weight tells
            // them apart.
            if (t.box.left() == left && (!bold || t.font.bold == *bold))
                lines << t.text;
        }
        // A text wrapped at its blanks lost one blank at each line's end; joining with a blank
        // gives back the original, so the tests can compare with the whole field. A column with no
        // text gives an empty string.
        return lines.join(u' ');
    }
};

// The entries of the pages: each begins at its rule and holds the texts down to
// the next rule (or the page's footer).
std::vector<Entry> entriesOf(const Pages& pages)
{
    std::vector<Entry> entries;
    for (const Page& page : pages) {
        std::vector<int> rules;
        for (const DrawItem& item : page.items) {
            // Each line item counts as the start of an entry, so the grouping holds only while a
            // listing draws one rule for each entry and no other lines.
            if (const auto* line = std::get_if<LineItem>(&item))
                rules.push_back(line->from.y());
        }
        std::sort(rules.begin(), rules.end());
        // Entries of all pages go into one list. This is the index of the page's first entry,
        // added to the positions in rules, which start again at zero on each page.
        const size_t first = entries.size();
        for (int top : rules)
            entries.push_back({ top, {} });
        for (const DrawItem& item : page.items) {
            const auto* t = std::get_if<TextItem>(&item);
            // What stands above the first rule is the page's heading and caption box. The test for
            // no rules must come before front(), which needs a rule to be there.
            if (!t || rules.empty() || t->box.top() < rules.front() || kFooter.contains(t->box))
                continue;
            // Finds the first rule strictly below the text's top; the one before it owns the text.
            // With rules at 2500 and 2802, a text at 2563 gives position 1, less 1 is entry 0. A
            // text level with a rule belongs to that rule. The subtraction can't go below zero,
            // since texts above the first rule were skipped.
            const auto after = std::upper_bound(rules.begin(), rules.end(), t->box.top());
            entries[first + size_t(after - rules.begin()) - 1].texts.push_back(*t);
        }
        for (size_t i = first; i < entries.size(); ++i) {
            // The items come in drawing order; the tests expect reading order, from top to bottom
            // and, at the same top, from left to right.
            std::stable_sort(
                entries[i].texts.begin(), entries[i].texts.end(), [](const auto& a, const auto& b) {
                    return a.box.top() != b.box.top() ? a.box.top() < b.box.top()
                                                      : a.box.left() < b.box.left();
                });
        }
    }
    return entries;
}

// The text items of a page that overlap another text item or a rule: none may.
QStringList overlaps(const Page& page)
{
    std::vector<QRect> boxes;
    std::vector<QString> names;
    for (const DrawItem& item : page.items) {
        if (const auto* t = std::get_if<TextItem>(&item)) {
            boxes.push_back(t->box);
            names.push_back(t->text.left(20));
        } else if (const auto* l = std::get_if<LineItem>(&item)) {
            // A rule has no height of its own, so it gets a box as deep as its pen, centred on its
            // y: width 10 at y 2500 covers 2495 to 2504. The box takes its length from the x
            // values alone, so the line must be level and run from left to right.
            boxes.push_back(
                QRect(l->from.x(), l->from.y() - l->width / 2, l->to.x() - l->from.x(), l->width));
            names.push_back(QStringLiteral("(rule)"));
        }
    }
    QStringList found;
    for (size_t i = 0; i < boxes.size(); ++i) {
        for (size_t j = i + 1; j < boxes.size(); ++j) {
            // Boxes that merely adjoin don't count: one with top 0 and height 10 ends at 9, so a
            // neighbour with top 10 doesn't intersect it.
            if (boxes[i].intersects(boxes[j]))
                found << names[i] + QStringLiteral(" / ") + names[j];
        }
    }
    return found;
}

// Words "w0001 w0002 ..." of exactly `length` characters.
QString words(int length, const QString& stem = QStringLiteral("w"))
{
    QString text;
    // Adds whole words until the length is reached or passed; the surplus is cut below. The
    // numbering makes each complete word different, so a lost or swapped line shows in a
    // comparison.
    for (int i = 1; text.size() < length; ++i)
        text += (text.isEmpty() ? QString() : QStringLiteral(" ")) + stem
            + QString::number(i).rightJustified(4, u'0');
    text.truncate(length);
    // A blank at the end would be lost in wrapping and spoil comparisons, so it becomes an x. With
    // stem "n" and length 1500, 250 words take 1499 characters, the cut leaves the blank after
    // them, and the text ends in "n0250x".
    while (text.endsWith(u' '))
        text[text.size() - 1] = u'x';
    return text;
}

// The layout figures of one listing that several tests share. They are written out here rather
// than taken from the definition, so a change of layout must be made here too.
struct ListingRow
{
    const char* procedure;
    int cardNameLeft; // where the card name prints, on the sheet
    int perPage; // entries of a page, with one line a field
    int bandHeight; // with empty notes
};

// The two last figures of a row go together: four bands of 1583 from a first top of 2500 end at
// 8832, while a fifth would end at 10415, past the footer's top at 10005.
const ListingRow kListings[] = {
    { "PRINTTITLELIST", 1052, 26, 302 },
    { "TITLEREPORT", 1063, 4, 1583 },
    { "TITLEREVIEWREPORT", 1052, 15, 521 },
};

// ---- Who is listed, in which order ----

TEST_F(ListingTest, EveryLiveEntryInNameCategoryBrandOrderABlankNameFirst)
{
    CardRecord gone = card(QStringLiteral("Gone"), QStringLiteral("Acme"));
    gone.deleted = 1;
    // The cards stand in another order than the expected one. The three spellings of one name tell
    // the entries apart in the result: Baseball comes before Hockey by category, and within Hockey
    // Acme comes before Zeta by brand.
    const std::vector<CardRecord> cards = {
        card(QStringLiteral("rookie"), QStringLiteral("Zeta"), QStringLiteral("Hockey")),
        card(QStringLiteral("Rookie"), QStringLiteral("Acme"), QStringLiteral("Hockey")),
        gone,
        card(QStringLiteral("ROOKIE"), QStringLiteral("Beta"), QStringLiteral("Baseball")),
        card(QStringLiteral("Ace"), QStringLiteral("Acme")),
        card(QString(), QStringLiteral("Nameless"), QStringLiteral("Golf")),
    };
    for (const ListingRow& row : kListings) {
        SCOPED_TRACE(row.procedure);
        // The bold filter is needed for TITLEREPORT, where the category starts at the same left
        // edge as the name but in plain weight. For the card without a name the column is empty,
        // which gives the leading "" expected below.
        const std::vector<Entry> entries = entriesOf(render(row.procedure, cards));
        QStringList names;
        for (const Entry& e : entries)
            names << e.column(row.cardNameLeft, true);
        EXPECT_EQ(names, QStringList({ "", "Ace", "ROOKIE", "Rookie", "rookie" }))
            << "the header record and the deleted entry are left out";
    }
    // Where the brand prints, the blank name's entry shows it is listed.
    EXPECT_EQ(entriesOf(render("TITLEREVIEWREPORT", cards))[0].strings().first(), QStringLiteral("Nameless"));
}

// Counts entries by their rules and measures a band as the distance between the tops of two
// neighbouring rules.
TEST_F(ListingTest, APageHoldsItsDeclaredNumberOfEntriesAndEveryPageItsHeaderAndFooter)
{
    for (const ListingRow& row : kListings) {
        SCOPED_TRACE(row.procedure);
        // One card more than a page holds: the first page must be full and the second must hold
        // exactly one entry.
        const Pages pages = render(row.procedure, test::numberedCards(row.perPage + 1));
        ASSERT_EQ(pages.size(), 2u);
        EXPECT_EQ(ruleCount(pages[0]), row.perPage);
        EXPECT_EQ(ruleCount(pages[1]), 1);
        const std::vector<Entry> entries = entriesOf(pages);
        EXPECT_EQ(entries[1].top - entries[0].top, row.bandHeight);
        for (size_t i = 0; i < pages.size(); ++i) {
            const QStringList texts = pageTexts(pages[i]);
            EXPECT_EQ(texts.first(), QStringLiteral("Larkspur sorted by -"));
            EXPECT_EQ(texts.mid(texts.size() - 2), QStringList({ "Page #", QString::number(i + 1) }));
        }
        // The last entry is the one on the second page. The number is padded to four digits, so 26
        // entries a page make it "Card 0027".
        EXPECT_EQ(entries.back().column(row.cardNameLeft, true),
            QStringLiteral("Card %1").arg(row.perPage + 1, 4, 10, QLatin1Char('0')));
    }
}

// ---- Headers ----

TEST_F(ListingTest, HeadingsAndColumnCaptionsComeFromTheLabelSlotsAtTheirPlaces)
{
    // Each slot's caption becomes its own number, so a printed "S8" shows that the text came from
    // slot 8 and the order of the captions can be checked by slot.
    for (int slot = 1; slot <= kLabelSlotCount; ++slot)
        labelSlots().setCaption(slot, QStringLiteral("S%1").arg(slot));
    struct Row
    {
        const char* procedure;
        QPoint heading; // the heading caption's corner on the sheet
        QRect captionBox;
        QStringList captions; // in reading order
        double captionPoints;
        bool captionBold;
    };
    // Slot 1 prints twice on each listing: once as the heading beside the title, once as the first
    // caption in the box. That is why S1 also opens each list of captions.
    const Row rows[] = {
        { "PRINTTITLELIST", { 5021, 704 }, { 1010, 1121, 5979, 271 }, { "S1" }, 10, false },
        { "TITLEREVIEWREPORT", { 5010, 840 }, { 1021, 1402, 5979, 260 }, { "S1", "S3" }, 9, true },
        { "TITLEREPORT", { 5000, 725 }, { 1010, 1142, 5979, 1198 },
            { "S1", "S3", "S8", "S2", "S9", "S11", "S4", "S5", "S6", "S13", "S17", "S12", "S10", "S18", "S14",
                "S7" },
            9, true },
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.procedure);
        const Page page = render(row.procedure, { card(QStringLiteral("Zz")) })[0];
        const QStringList texts = pageTexts(page);
        // Stops the test if the page has fewer texts than the title, the heading and the captions
        // together. The card's own texts and the footer follow, so there may be more.
        ASSERT_GE(texts.size(), 2 + row.captions.size());
        EXPECT_EQ(texts.mid(0, 2), QStringList({ "Larkspur sorted by -", "S1" }));
        EXPECT_EQ(texts.mid(2, row.captions.size()), row.captions);

        const auto title = test::itemsWithText(page, QStringLiteral("Larkspur sorted by -"));
        ASSERT_EQ(title.size(), 1u);
        EXPECT_EQ(title[0].font, arial(14, true, true, QColor(128, 0, 0)));
        EXPECT_EQ(title[0].align, Align::Right) << "ends just left of the heading caption";
        EXPECT_LE(title[0].box.right(), row.heading.x());
        const auto heading = test::itemsWithText(page, QStringLiteral("S1"));
        ASSERT_FALSE(heading.empty());
        EXPECT_EQ(heading[0].box.topLeft(), row.heading);

        bool framed = false;
        for (const DrawItem& item : page.items) {
            if (const auto* b = std::get_if<BoxItem>(&item))
                framed = b->rect == row.captionBox && b->fill == QColor(255, 255, 128) && b->penWidth > 0;
        }
        EXPECT_TRUE(framed) << "the pale yellow caption box, framed";
        for (const QString& caption : row.captions) {
            for (const TextItem& t : test::itemsWithText(page, caption)) {
                // Keeps the heading's own S1 out of the caption checks, since it stands outside
                // the box. For PRINTTITLELIST the heading is at 704, so only texts below 804 are
                // held to the box, which starts at 1121.
                if (t.box.top() > row.heading.y() + 100) {
                    EXPECT_TRUE(row.captionBox.contains(t.box)) << caption.toStdString();
                    EXPECT_EQ(t.font, arial(row.captionPoints, row.captionBold)) << caption.toStdString();
                }
            }
        }
    }
}

// ---- Fields as they print ----

TEST_F(ListingTest, TheFullListingPrintsEachFieldAtItsPlaceInItsFont)
{
    CardRecord r = card(QStringLiteral("Ace"), QStringLiteral("Acme"), QStringLiteral("Golf"));
    // Amounts are whole cents: 123450 prints as $1,234.50. Dates are day numbers kept as text:
    // 72680 in cardDate prints as 12/25/1999.
    r.value = 123450;
    r.buyPrice = 0;
    r.team = QStringLiteral("Team A");
    r.acquired = QStringLiteral("Bought");
    r.location = QStringLiteral("Box 3");
    r.series = QStringLiteral("Series B");
    r.theme = QStringLiteral("Rookies");
    r.condition = QStringLiteral("Mint");
    r.custom1 = QStringLiteral("First");
    r.drafted = QStringLiteral("1987");
    r.cardDate = QStringLiteral("72680");
    r.custom2 = QStringLiteral("Second");
    r.cardNumber = QStringLiteral("No 12");
    r.position = QStringLiteral("Sam");
    r.buyDate = QStringLiteral("72000");
    r.givenTo = QStringLiteral("Given");
    r.dateGiven = QStringLiteral("71000");
    r.pictureFile = QStringLiteral("/pictures/ace.jpg");
    r.notes = QStringLiteral("A fine card.");
    r.statistics = QStringLiteral("Hits 200");
    const Page page = render("TITLEREPORT", { r })[0];

    // left: the left edge of the box (right-aligned: its right edge); top on the sheet.
    struct Row
    {
        QString text;
        int edge;
        int top;
        Align align;
        FontSpec font;
    };
    // The top of the first entry's band on the sheet. The tops below are written as offsets from
    // it, so they read as places within the band.
    const int y = 2500;
    const FontSpec plain = arial(9);
    const FontSpec caption = arial(8, true, true);
    const FontSpec block = arial(8, false, true);
    const Row rows[] = {
        { "Ace", 1063, y + 63, Align::Left, arial(9, true) },
        { "Acme", 3583, y + 63, Align::Left, plain },
        { "$1,234.50", 6938, y + 63, Align::Right, plain },
        { "Golf", 1063, y + 250, Align::Left, plain },
        { "Team A", 3583, y + 250, Align::Left, plain },
        { "Bought", 6938, y + 250, Align::Right, plain },
        { "Box 3", 1063, y + 417, Align::Left, plain },
        { "Series B", 3583, y + 417, Align::Left, plain },
        { "Rookies", 6938, y + 417, Align::Right, plain },
        { "Mint", 1063, y + 594, Align::Left, plain },
        { "First", 3583, y + 594, Align::Left, plain },
        { "1987", 6938, y + 594, Align::Right, plain },
        { "12/25/1999", 1063, y + 760, Align::Left, plain },
        { "Second", 3583, y + 760, Align::Left, plain },
        { "No 12", 6938, y + 938, Align::Right, plain },
        { "Notes:", 1219, y + 969, Align::Left, caption },
        { "A fine card.", 1208, y + 1135, Align::Left, block },
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.text.toStdString());
        const auto items = test::itemsWithText(page, row.text);
        ASSERT_EQ(items.size(), 1u);
        const TextItem& t = items[0];
        // The right edge is taken as left plus width because QRect's right() is one less: a box
        // ending at 6938 would give 6937.
        EXPECT_EQ(row.align == Align::Right ? t.box.left() + t.box.width() : t.box.left(), row.edge);
        EXPECT_EQ(t.box.top(), row.top);
        EXPECT_EQ(t.align, row.align);
        EXPECT_EQ(t.font, row.font);
    }
    // The captions of the blocks as they stand; the statistics below theirs,
    // both moved down as far as the one-line notes grew.
    const int grown = lineHeight(block) - 52;
    const auto stats = test::itemsWithText(page, QStringLiteral("Statistics:"));
    ASSERT_EQ(stats.size(), 1u);
    EXPECT_EQ(stats[0].box.topLeft(), QPoint(1208, y + 1250 + grown));
    const auto hits = test::itemsWithText(page, QStringLiteral("Hits 200"));
    ASSERT_EQ(hits.size(), 1u);
    EXPECT_EQ(hits[0].box.topLeft(), QPoint(1219, y + 1479 + grown));

    // Zero money prints blank; the lending and giving fields, the picture and the stamps not at all.
    const QStringList texts = pageTexts(page);
    // The dates are given in their printed form, since their raw day numbers would be missing from
    // the page even if the fields were printed.
    for (const QString& absent : { QStringLiteral("$0.00"), QStringLiteral("Sam"), QStringLiteral("Given"),
             QStringLiteral("/pictures/ace.jpg"), formatDate(72000), formatDate(71000), formatDate(80000),
             QStringLiteral("Position"), QStringLiteral("Buy Date") })
        EXPECT_FALSE(texts.contains(absent)) << absent.toStdString();
}

TEST_F(ListingTest, CardNamesPrintWholeInTheListAndCutTo45ElsewhereWrappedInTheirBoxes)
{
    // Each word has ten characters and a blank follows it. The first 45 characters hold four whole
    // words, 43 characters, then a blank and the "P" of the fifth, so the cut falls inside a word.
    const QString name = words(100, QStringLiteral("Player"));
    ASSERT_EQ(name.size(), 100);
    struct Row
    {
        const char* procedure;
        QString printed;
        int width; // of the name's box
        bool bold;
        bool italic;
        double points;
    };
    const Row rows[] = {
        { "PRINTTITLELIST", name, 5865, true, true, 10 },
        { "TITLEREPORT", name.left(45).trimmed(), 2468, true, false, 9 },
        { "TITLEREVIEWREPORT", name.left(45).trimmed(), 3271, true, false, 9 },
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.procedure);
        // Compares the names by their characters, since equal literals need not share an address.
        // Each procedure named in rows must also be in kListings, because the result of the search
        // is used at once.
        const ListingRow& listing = *std::find_if(std::begin(kListings), std::end(kListings),
            [&](const ListingRow& l) { return qstrcmp(l.procedure, row.procedure) == 0; });
        // The second card puts a rule under the wrapped name, so the overlap check below also
        // covers the name running into the next entry.
        const Pages pages
            = render(row.procedure, { card(name, QStringLiteral("Acme")), card(QStringLiteral("Zed")) });
        const std::vector<Entry> entries = entriesOf(pages);
        ASSERT_EQ(entries.size(), 2u);
        EXPECT_EQ(entries[0].column(listing.cardNameLeft, true), row.printed);
        for (const TextItem& t : entries[0].texts) {
            if (t.box.left() != listing.cardNameLeft || !t.font.bold)
                continue;
            EXPECT_EQ(t.box.width(), row.width);
            EXPECT_EQ(t.font, arial(row.points, row.bold, row.italic));
        }
        EXPECT_TRUE(overlaps(pages[0]).isEmpty()) << overlaps(pages[0]).join(u'\n').toStdString();
    }
    // The whole name takes two lines: the band grows by one.
    const std::vector<Entry> list
        = entriesOf(render("PRINTTITLELIST", { card(name), card(QStringLiteral("Zed")) }));
    // The band is 302 deep with a name box of 208. Two lines of the name's font replace those 208,
    // and the band must gain exactly the difference.
    EXPECT_EQ(list[1].top - list[0].top, 302 + 2 * lineHeight(arial(10, true, true)) - 208)
        << "as much deeper as the name grew";
}

// ---- Notes and statistics ----

TEST_F(ListingTest, EmptyNotesPrintTheirCaptionAndNothingUnderIt)
{
    CardRecord r = card(QStringLiteral("Quiet"), QStringLiteral("Acme"));
    struct Row
    {
        const char* procedure;
        QStringList texts;
    };
    // The complete texts of the entry in reading order. Comparing whole lists also shows that the
    // other empty fields leave no text item behind, not even an empty one.
    const Row rows[] = {
        { "TITLEREVIEWREPORT", { "Quiet", "Acme", "Notes:" } },
        { "TITLEREPORT", { "Quiet", "Acme", "Notes:", "Statistics:" } },
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.procedure);
        const std::vector<Entry> entries
            = entriesOf(render(row.procedure, { r, card(QStringLiteral("Zed")) }));
        ASSERT_EQ(entries.size(), 2u);
        EXPECT_EQ(entries[0].strings(), row.texts);
    }
}

// Checks three things for each listing with a notes block: the text is complete, the blocks stand
// in order without overlapping, and the next entry stays clear of the deep one.
TEST_F(ListingTest, LongNotesAndStatisticsPrintWholeAndPushWhatFollowsDown)
{
    CardRecord big = card(QStringLiteral("Big"), QStringLiteral("Acme"));
    big.notes = words(1500, QStringLiteral("n"));
    big.statistics = words(2000, QStringLiteral("s"));
    // The lengths are checked first so that a change in words can't quietly make the texts too
    // short to test a deep band.
    ASSERT_EQ(big.notes.size(), 1500);
    ASSERT_EQ(big.statistics.size(), 2000);
    struct Row
    {
        const char* procedure;
        int notesLeft;
        int statsLeft; // 0: no statistics
    };
    const Row rows[] = {
        { "TITLEREPORT", 1208, 1219 },
        { "TITLEREVIEWREPORT", 1208, 0 },
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.procedure);
        // A small entry before it: the big band does not fit the rest of the
        // first page and moves whole to the second.
        const Pages pages
            = render(row.procedure, { card(QStringLiteral("Ace")), big, card(QStringLiteral("Zed")) });
        const std::vector<Entry> entries = entriesOf(pages);
        // Exactly three rules: the big entry keeps a single one, however deep its band grows.
        ASSERT_EQ(entries.size(), 3u);
        if (QLatin1String(row.procedure) == QLatin1String("TITLEREPORT")) {
            ASSERT_GE(pages.size(), 2u);
            EXPECT_EQ(ruleCount(pages[0]), 1);
            EXPECT_EQ(entries[1].top, entries[0].top) << "at the top of the second page";
        }
        const Entry& e = entries[1];
        // In TITLEREPORT the "Statistics:" caption starts at 1208 like the notes, and "Notes:" at
        // 1219 like the statistics, so only the weight keeps the bold captions out. The match also
        // needs the entry to stay on one page, since entriesOf drops texts above a page's first
        // rule.
        EXPECT_EQ(e.column(row.notesLeft, false), big.notes) << "every character, in order";
        if (row.statsLeft) {
            EXPECT_EQ(e.column(row.statsLeft, false), big.statistics);
        }

        // Notes, then the statistics' caption, then the statistics, each below the last.
        int lastNote = 0;
        int firstStat = INT_MAX;
        // Starts below any printed place, so a missing caption fails the comparison with lastNote
        // instead of passing unseen.
        int statsCaption = -1;
        for (const TextItem& t : e.texts) {
            // Lines break at blanks, so each line of the notes begins with a word and thus with
            // "n". The first letter is needed because the statistics' caption shares this left
            // edge.
            if (t.box.left() == row.notesLeft && t.text.startsWith(u'n'))
                lastNote = std::max(lastNote, t.box.bottom());
            if (row.statsLeft && t.box.left() == row.statsLeft && t.text.startsWith(u's'))
                firstStat = std::min(firstStat, t.box.top());
            if (t.text == u"Statistics:")
                statsCaption = t.box.top();
        }
        if (row.statsLeft) {
            EXPECT_GT(statsCaption, lastNote);
            EXPECT_GT(firstStat, statsCaption);
        }
        for (const Page& page : pages)
            EXPECT_TRUE(overlaps(page).isEmpty()) << overlaps(page).join(u'\n').toStdString();
        // The next entry starts below the last line of the big one.
        int bottom = 0;
        for (const TextItem& t : e.texts)
            bottom = std::max(bottom, t.box.bottom());
        // If the last card went to a new page, its top is no lower than the big entry's and the
        // two places can't be compared. Only when it stands further down the same page must it
        // clear the last line.
        if (entries[2].top > e.top) {
            EXPECT_GT(entries[2].top, bottom);
        }
    }
}

// Name and brand stand side by side with the category in the row under them. Both wrap, to
// different depths, and the category must follow the deeper one, not the sum of both.
TEST_F(ListingTest, FieldsBesideEachOtherThatWrapPushTheNextRowByTheDeeperOne)
{
    CardRecord r
        = card(words(45, QStringLiteral("Name")), words(80, QStringLiteral("Brand")), QStringLiteral("Golf"));
    const std::vector<Entry> entries = entriesOf(render("TITLEREPORT", { r }));
    ASSERT_EQ(entries.size(), 1u);
    int nameLines = 0;
    int brandLines = 0;
    int golfTop = 0;
    for (const TextItem& t : entries[0].texts) {
        // The comparison adds one for each line that matches. Every wrapped line starts with a
        // word of its field's stem, so this counts the lines of the column.
        nameLines += t.box.left() == 1063 && t.text.startsWith(QStringLiteral("Name"));
        brandLines += t.box.left() == 3583 && t.text.startsWith(QStringLiteral("Brand"));
        if (t.text == u"Golf")
            golfTop = t.box.top();
    }
    ASSERT_GE(nameLines, 2);
    // The brand must be strictly deeper, or the category's place would not show which of the two
    // fields moved it.
    ASSERT_GT(brandLines, nameLines);
    const int line = lineHeight(arial(9));
    // The category stands 250 below the band's top of 2500 when nothing grows. The brand's box is
    // 160 high at first, so its growth is its lines' full height less 160: with three lines the
    // category lands at 2750 + 3 * line - 160.
    EXPECT_EQ(golfTop, 2500 + 250 + brandLines * line - 160) << "moved by the brand's growth alone";
}

} // namespace
