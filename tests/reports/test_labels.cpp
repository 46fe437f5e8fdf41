// The five label and card sheets: where each cell goes across, down and onto the
// next sheet, what a cell carries, and a sheet written to PDF.

#include "catalogue/sharedcatalogue.h"
#include "mainwindow/window.h"
#include "reports/batch.h"
#include "reports/labels.h"
#include "reports/preview.h"
#include "reports/reportrun.h"
#include "support/reportfixture.h"

#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTextStream>

#include <gtest/gtest.h>

using namespace lark;
using namespace lark::report;
using lark::test::card;

namespace {

// Renders the label sheets from made-up catalogue entries and checks the items drawn: where they
// land, what they say, in which font, and which sheets a page range keeps. The layout tests go
// through render(), which finds a sheet by its procedure name and returns its pages; cellCorners()
// then turns the printed card names back into cell corners to hold against the kSheets table.
// Other tests run a whole report through its prompt and preview, or write a PDF and read its words
// back. Positions are thousandths of an inch from the sheet's top left corner.
class LabelTest : public test::RenderTest
{
protected:
    Pages render(const char* procedure, const std::vector<CardRecord>& cards, PageRange range = {})
    {
        const LabelSheet* sheet = findLabelSheet(QString::fromLatin1(procedure));
        // EXPECT and not ASSERT, because ASSERT returns without a value and so cannot be used in a
        // function that returns pages. The test below then keeps a null sheet from being
        // dereferenced, and the caller gets no pages.
        EXPECT_NE(sheet, nullptr) << procedure;
        if (!sheet)
            return {};
        return renderCards(labelDefinition(*sheet), cards, range);
    }
};

// The corner of each cell on a sheet, found from the card name printed in it
// (`offset`: the name's place in its cell), in the order the cells were printed.
std::vector<QPoint> cellCorners(const Page& page, QPoint offset)
{
    std::vector<QPoint> corners;
    for (const DrawItem& item : page.items) {
        const auto* t = std::get_if<TextItem>(&item);
        // Only a name beginning "Card " marks a cell, so a test has to name its entries that way
        // to see them here; a cell with a blank or other name adds no corner. On an address label
        // a name box at (223, 635) less the offset (73, 135) gives the corner (150, 500).
        if (t && t->text.startsWith(QStringLiteral("Card ")))
            corners.push_back(t->box.topLeft() - offset);
    }
    return corners;
}

// The expected grid of one sheet, held as a few telling corners instead of every cell: first and
// second fix the step across, first and secondRow the step down, and last the number of columns
// and rows.
struct SheetRow
{
    const char* procedure;
    const char* menuText;
    // Cells across times cells down, for example 4 * 20 = 80 return address labels.
    int perSheet;
    QPoint nameOffset; // the card name's place in its cell
    QPoint first; // corners of the first cell, the second, the first of the second row, the last
    QPoint second;
    QPoint secondRow;
    QPoint last;
};

// The address sheet steps 2802 across and 1000 down, so its third column is at 150 + 2 * 2802 =
// 5754 and its tenth row at 500 + 9 * 1000 = 9500: 3 * 10 = 30 cells. Note cards stand one across,
// so their second cell, second row and last cell share one corner. The order of the rows matters
// too, since the menu test pairs them by index with labelSheets() and the menu's controls.
const SheetRow kSheets[] = {
    { "AVERY5160", "Print Address Labels (1\" x 2.63\")", 30, { 73, 135 }, { 150, 500 }, { 2952, 500 },
        { 150, 1500 }, { 5754, 9500 } },
    { "BUSINESSCARDS5371", "Print Business Cards (2\" x 3.5\")", 10, { 219, 385 }, { 760, 510 },
        { 4260, 510 }, { 760, 2510 }, { 4260, 8510 } },
    { "NOTECARD5315", "Print Note Cards (3.75\" x 5\")", 2, { 302, 302 }, { 260, 260 }, { 260, 4510 },
        { 260, 4510 }, { 260, 4510 } },
    { "RETURNADDRESS5167", "Print Return Address Labels (.5\" x 1.75\")", 80, { 73, 73 }, { 280, 500 },
        { 2343, 500 }, { 280, 1000 }, { 6469, 10000 } },
    { "FILEFOLDER5066", "Print File Folder Labels (.5\" x 3\")", 30, { 198, 31 }, { 750, 670 }, { 4750, 670 },
        { 750, 1337 }, { 4750, 10008 } },
};

// ---- Cells across, down and onto the next sheet ----

TEST_F(LabelTest, CellsFillRowsAcrossThenDownAndTheNextEntryBeginsTheNextSheet)
{
    for (const SheetRow& row : kSheets) {
        SCOPED_TRACE(row.procedure);
        // One entry more than a sheet holds forces a second sheet with a single label: 31 address
        // labels give 30 and 1.
        const Pages pages = render(row.procedure, test::numberedCards(row.perSheet + 1));
        ASSERT_EQ(pages.size(), 2u);
        const std::vector<QPoint> corners = cellCorners(pages[0], row.nameOffset);
        ASSERT_EQ(int(corners.size()), row.perSheet);
        EXPECT_EQ(corners[0], row.first);
        EXPECT_EQ(corners[1], row.second);
        // Cells come in printing order, so the first corner lower than the first row is where the
        // second row begins. On note cards that is already the second cell.
        const auto firstOfSecondRow = std::find_if(
            corners.begin(), corners.end(), [&](const QPoint& p) { return p.y() > row.first.y(); });
        // Has to stop the test here, as the next line dereferences the iterator.
        ASSERT_NE(firstOfSecondRow, corners.end());
        EXPECT_EQ(*firstOfSecondRow, row.secondRow);
        EXPECT_EQ(corners.back(), row.last);
        for (const QPoint& corner : corners)
            EXPECT_LE(corner.y(), kPageHeight - 250) << "every row above the printable bottom";
        // The extra entry starts over in the first cell of the new sheet, and it is the only one
        // there.
        EXPECT_EQ(cellCorners(pages[1], row.nameOffset), std::vector<QPoint>({ row.first }));
        // The number is padded to four digits as in the names of numberedCards(): entry 31 is
        // "Card 0031".
        EXPECT_TRUE(test::pageTexts(pages[1]).contains(
            QStringLiteral("Card %1").arg(row.perSheet + 1, 4, 10, QLatin1Char('0'))));
    }
}

TEST_F(LabelTest, FourAddressLabelsFillTheFirstRowAndTheFirstCellOfTheSecond)
{
    const Pages pages = render("AVERY5160", test::numberedCards(4));
    ASSERT_EQ(pages.size(), 1u);
    // Three across, so the fourth label drops one row, from 500 to 1500, and returns to the left
    // column at 150.
    EXPECT_EQ(cellCorners(pages[0], { 73, 135 }),
        std::vector<QPoint>({ { 150, 500 }, { 2952, 500 }, { 5754, 500 }, { 150, 1500 } }));
}

TEST_F(LabelTest, APageRangeCountsSheets)
{
    // At 30 a sheet, 65 entries fill two sheets and leave 5 on the third, so the sheets begin with
    // entries 1, 31 and 61.
    const std::vector<CardRecord> cards = test::numberedCards(65); // three sheets of address labels
    struct Row
    {
        PageRange range;
        QStringList firstNames; // the first name of each sheet kept
    };
    // Both ends of a range are included, and -1 to -1 keeps every sheet. The range picks from the
    // finished layout: sheet 2 still begins with entry 31 and not with entry 1.
    const Row rows[] = {
        { { 2, 2 }, { "Card 0031" } },
        { { 2, 3 }, { "Card 0031", "Card 0061" } },
        { { -1, -1 }, { "Card 0001", "Card 0031", "Card 0061" } },
    };
    for (const Row& row : rows) {
        const Pages pages = render("AVERY5160", cards, row.range);
        QStringList names;
        for (const Page& page : pages)
            names << test::pageTexts(page).first();
        EXPECT_EQ(names, row.firstNames) << row.range.first << "-" << row.range.last;
    }
}

TEST_F(LabelTest, RangeTwoToTwoInThePromptPreviewsTheSecondSheetOnly)
{
    // The shared catalogue and its use count outlive a single test, so both are put into a known
    // state first. The checks at the end can then tell that the report gave back what it opened.
    catalogueUseCount() = 0;
    sharedCatalogue().close();
    sharedCatalogue().name
        = test::makeCatalogue(dir.filePath(QStringLiteral("quenby.lkp")), test::numberedCards(12));
    test::ProgressScript progress;
    // The answers to the windows are all registered before the report runs, because
    // businessCards5371() goes through prompt and preview within the one call.
    answerProgress(rt, progress);
    rt.answerWindow<PrintPagesPrompt>([](PrintPagesPrompt& prompt) {
        prompt.allPages = false;
        prompt.fromPage = 2;
        prompt.toPage = 2;
        return WindowResult::Completed;
    });
    Pages previewed;
    rt.answerWindow<ReportPreview>([&](ReportPreview& preview) {
        // Copied into a local, so that the pages can be examined once the report has returned.
        previewed = *preview.pages;
        return WindowResult::Cancelled;
    });
    businessCards5371(sharedCatalogue());
    ASSERT_EQ(previewed.size(), 1u) << rt.transcript().toStdString();
    EXPECT_EQ(test::pageTexts(previewed[0]).first(), QStringLiteral("Card 0011"));
    // Ten cards fill the first sheet, which leaves two of the twelve for the second.
    EXPECT_EQ(cellCorners(previewed[0], { 219, 385 }).size(), 2u) << "the 11th and 12th cards";
    EXPECT_EQ(catalogueUseCount(), 0);
    EXPECT_FALSE(sharedCatalogue().isOpen());
    sharedCatalogue().name.clear();
}

// ---- What a cell carries ----

TEST_F(LabelTest, EachCellCarriesItsFieldsCutAndInTheirFonts)
{
    // The name of 50 characters is longer than a label prints and comes out as 45, while the
    // category's 80 come out whole. Brand and location are short, so they show only which sheets
    // print them: the address label has no brand, and the return address label neither of the two.
    CardRecord r = card(QString(50, QLatin1Char('N')), QStringLiteral("Acme"), QString(80, QLatin1Char('k')));
    r.location = QStringLiteral("Shelf 2");
    const QString name = QString(45, QLatin1Char('N'));
    const QString category = QString(80, QLatin1Char('k'));
    struct Line
    {
        QString text;
        // Left, top, width and height relative to the cell's corner; the check shifts it by the
        // corner of the first cell, the one a single entry occupies.
        QRect box; // in the cell
        FontSpec font;
        Align align = Align::Left;
    };
    struct Row
    {
        const char* procedure;
        QPoint corner;
        std::vector<Line> lines; // top to bottom
    };
    const FontSpec name9 = arial(9, true, true);
    const Row rows[] = {
        { "AVERY5160", { 150, 500 },
            { { name, { 73, 135, 2573, 177 }, name9 }, { category, { 73, 365, 2583, 177 }, arial(9) },
                { "Shelf 2", { 73, 698, 2594, 177 }, arial(9) } } },
        { "BUSINESSCARDS5371", { 760, 510 },
            { { name, { 219, 385, 3010, 177 }, name9 }, { category, { 219, 760, 3010, 177 }, arial(9) },
                { "Acme", { 219, 1177, 3000, 177 }, arial(9) },
                { "Shelf 2", { 219, 1563, 3010, 177 }, arial(9) } } },
        { "NOTECARD5315", { 260, 260 },
            { { name, { 302, 302, 3708, 208 }, arial(10, true, true) },
                { category, { 302, 604, 4354, 208 }, arial(10) },
                { "Shelf 2", { 302, 896, 4344, 208 }, arial(10) },
                { "Acme", { 302, 1219, 4375, 177 }, arial(9) } } },
        { "RETURNADDRESS5167", { 280, 500 },
            { { name, { 73, 73, 1927, 177 }, arial(8, true, true) },
                { category, { 83, 281, 1896, 177 }, arial(8) } } },
        { "FILEFOLDER5066", { 750, 670 },
            { { name, { 198, 31, 2677, 177 }, arial(8, true, true) },
                { category, { 198, 219, 2667, 177 }, arial(8) },
                { "Shelf 2", { 219, 417, 2646, 177 }, arial(8), Align::Right } } },
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.procedure);
        const Pages pages = render(row.procedure, { r });
        ASSERT_EQ(pages.size(), 1u);
        std::vector<TextItem> texts;
        for (const DrawItem& item : pages[0].items) {
            if (const auto* t = std::get_if<TextItem>(&item))
                texts.push_back(*t);
        }
        // Must hold before the loop, which uses one index for both lists. It also catches a field
        // printed on a sheet that should not carry it.
        ASSERT_EQ(texts.size(), row.lines.size());
        // The items are compared in the order they were drawn, so the expected lines have to be
        // listed in that order as well.
        for (size_t i = 0; i < texts.size(); ++i) {
            const Line& want = row.lines[i];
            EXPECT_EQ(texts[i].text, want.text) << i;
            EXPECT_EQ(texts[i].box, want.box.translated(row.corner)) << i;
            EXPECT_EQ(texts[i].font, want.font) << i;
            EXPECT_EQ(texts[i].align, want.align) << i;
            EXPECT_FALSE(texts[i].wrap) << "one line, cut at the box";
        }
    }
    // No caption, rule or frame on a label.
    for (const SheetRow& row : kSheets) {
        const Pages pages = render(row.procedure, { r });
        ASSERT_EQ(pages.size(), 1u);
        for (const DrawItem& item : pages[0].items)
            EXPECT_TRUE(std::holds_alternative<TextItem>(item)) << row.procedure;
    }
}

TEST_F(LabelTest, TextIsCutAQuarterInchFromTheSheetsRightEdge)
{
    // Four entries fill a whole row of return address labels, whose last cell is the fourth. On
    // the address sheet the third is the last of its row and the fourth begins the next.
    std::vector<CardRecord> cards = test::numberedCards(4);
    for (CardRecord& c : cards)
        c.category = QString(80, QLatin1Char('W'));
    struct Row
    {
        const char* procedure;
        int lastAcross; // the left of the last cell of a row
        int categoryLeft;
        int categoryWidth;
    };
    const Row rows[] = {
        { "AVERY5160", 5754, 73, 2583 },
        { "RETURNADDRESS5167", 6469, 83, 1896 },
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.procedure);
        const Pages pages = render(row.procedure, cards);
        for (const TextItem& t : test::itemsWithText(pages[0], cards[0].category)) {
            // Left plus width is used because QRect::right() is one less than that sum.
            EXPECT_LE(t.box.left() + t.box.width(), kPageWidth - 250);
            // Only the last cell of a row reaches the limit. There the width is what remains up to
            // the printable edge; in the other cells the category keeps its full box, 2583 wide on
            // an address label.
            if (t.box.left() == row.lastAcross + row.categoryLeft)
                EXPECT_EQ(t.box.width(), kPageWidth - 250 - t.box.left()) << "cut at the printable edge";
            else
                EXPECT_EQ(t.box.width(), row.categoryWidth) << "cut at its own box";
        }
    }
}

TEST_F(LabelTest, DeletedEntriesAndTheHeaderGetNoCellAnEmptyEntryKeepsItsCell)
{
    // The deleted entry has a name cellCorners() would pick up, so a cell given to it by mistake
    // would show as a third corner.
    CardRecord gone = card(QStringLiteral("Card gone"), QStringLiteral("Acme"));
    gone.deleted = 1;
    // An address label prints name, category and location, and this entry has only a brand. Its
    // cell stays blank but still pushes the later entries along.
    CardRecord empty = card(QString(), QStringLiteral("Brand only")); // nothing a label prints
    CardRecord nameless = card(QString(), QString(), QStringLiteral("Golf"));
    const std::vector<CardRecord> cards
        = { card(QStringLiteral("Card b")), gone, empty, card(QStringLiteral("Card a")), nameless };
    const Pages pages = render("AVERY5160", cards);
    ASSERT_EQ(pages.size(), 1u);
    // Blank names first (by category: "" before "Golf"), then the names.
    EXPECT_EQ(cellCorners(pages[0], { 73, 135 }), std::vector<QPoint>({ { 5754, 500 }, { 150, 1500 } }))
        << "the empty entry and the nameless one take the first two cells";
    const auto golf = test::itemsWithText(pages[0], QStringLiteral("Golf"));
    ASSERT_EQ(golf.size(), 1u);
    // The nameless entry is in the second cell, at 2952, and its category prints 365 below the
    // cell's top.
    EXPECT_EQ(golf[0].box.topLeft(), QPoint(2952 + 73, 500 + 365));
    // The texts are in reading order down the sheet, not cell by cell: "Card a" at 500 + 135 = 635
    // comes before "Golf" at 500 + 365 = 865, although Golf's cell is the earlier one.
    EXPECT_EQ(test::pageTexts(pages[0]), QStringList({ "Card a", "Golf", "Card b" }));
}

// ---- The menu and the batch form ----

TEST(LabelSheets, TheLabelsMenuNamesTheFiveInOrderWithTheirFixedTexts)
{
    const Control controls[] = { Control::Avery5160, Control::BusinessCards5371, Control::NoteCard5315,
        Control::ReturnAddress5167, Control::FileFolder5066 };
    // Guards the indexing in the loop, which walks labelSheets(), kSheets and the controls side by
    // side.
    ASSERT_EQ(labelSheets().size(), std::size(kSheets));
    for (size_t i = 0; i < std::size(kSheets); ++i) {
        EXPECT_STREQ(labelSheets()[i].procedure, kSheets[i].procedure);
        EXPECT_EQ(menuItemText(controls[i]), QString::fromUtf8(kSheets[i].menuText));
    }
}

TEST(LabelSheets, TheBatchFormKnowsTheListingsAndTheSheets)
{
    // The batch form finds reports by the procedure names in lower case, and separately offers the
    // hyphenated names checked below; both sets cover three listings and five sheets.
    for (const char* name : { "printtitlelist", "titlereport", "titlereviewreport", "avery5160",
             "businesscards5371", "notecard5315", "returnaddress5167", "filefolder5066" })
        EXPECT_NE(findBatchReport(QLatin1String(name)), nullptr) << name;
    const QStringList names = batchReportNames();
    for (const char* name :
        { "card-name-list", "all-fields-by-card-name", "notes-by-card-name", "labels-address",
            "business-cards", "note-cards", "labels-return-address", "labels-file-folder" })
        EXPECT_TRUE(names.contains(QLatin1String(name))) << name;
}

// ---- PDF ----

// The words of a PDF with their boxes in points, read back by pdftotext.
struct Word
{
    QString text;
    double xMin;
    double yMin;
};
std::vector<Word> pdfWords(const QString& pdf)
{
    const QString tool = QStandardPaths::findExecutable(QStringLiteral("pdftotext"));
    // A missing tool fails the test here and leaves the list of words empty, instead of skipping
    // the check.
    EXPECT_FALSE(tool.isEmpty()) << "pdftotext (poppler-utils) is part of the set-up";
    QProcess process;
    // The "-" sends the result to standard output, so no second file has to be read.
    process.start(tool, { QStringLiteral("-bbox"), pdf, QStringLiteral("-") });
    EXPECT_TRUE(process.waitForFinished(30000));
    const QString html = QString::fromUtf8(process.readAllStandardOutput());
    // Captures xMin, yMin and the text; xMax and yMax are matched only to get past them. The text
    // is the third capture but the first member of Word, hence the order 3, 1, 2 below.
    static const QRegularExpression word(QStringLiteral(
        R"re(<word xMin="([\d.]+)" yMin="([\d.]+)" xMax="[\d.]+" yMax="[\d.]+">([^<]*)</word>)re"));
    std::vector<Word> words;
    for (auto it = word.globalMatch(html); it.hasNext();) {
        const auto m = it.next();
        words.push_back({ m.captured(3), m.captured(1).toDouble(), m.captured(2).toDouble() });
    }
    return words;
}

TEST_F(LabelTest, AnAddressSheetWrittenToPdfHasItsFirstAndLastCellsWhereTheLabelsAre)
{
    std::vector<CardRecord> cards;
    for (int i = 1; i <= 30; ++i)
        cards.push_back(
            card(QStringLiteral("Label%1").arg(i, 2, 10, QLatin1Char('0')), {}, QStringLiteral("Golf")));
    const QString catalogue = test::makeCatalogue(dir.filePath(QStringLiteral("labels.lkp")), cards);
    const QString pdf = dir.filePath(QStringLiteral("labels.pdf"));
    QString out;
    QString err;
    QTextStream o(&out);
    QTextStream e(&err);
    ASSERT_EQ(runReportBatch({ QStringLiteral("avery5160"), pdf, {}, catalogue, {} }, o, e), 0)
        << err.toStdString();

    const std::vector<Word> words = pdfWords(pdf);
    const auto find = [&](const QString& text) {
        const auto it
            = std::find_if(words.begin(), words.end(), [&](const Word& w) { return w.text == text; });
        return it == words.end() ? std::optional<Word>() : std::optional<Word>(*it);
    };
    // Points from thousandths of an inch; the text's box top lies a little above its glyphs.
    const auto points = [](int thousandths) { return thousandths * 72.0 / 1000.0; };
    const std::optional<Word> first = find(QStringLiteral("Label01"));
    const std::optional<Word> last = find(QStringLiteral("Label30"));
    // Both words have to be found before the optionals are dereferenced below.
    ASSERT_TRUE(first && last) << words.size() << " words";
    EXPECT_NEAR(first->xMin, points(150 + 73), 2.0);
    EXPECT_NEAR(first->yMin, points(500 + 135), 3.0);
    EXPECT_NEAR(last->xMin, points(5754 + 73), 2.0);
    EXPECT_NEAR(last->yMin, points(9500 + 135), 3.0);
    // Each label prints its category once, so the count shows that the cells between the first and
    // the last were written too.
    EXPECT_EQ(std::count_if(words.begin(), words.end(), [](const Word& w) { return w.text == u"Golf"; }), 30);
}

} // namespace
