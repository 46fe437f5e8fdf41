// The custom report: which cards a sort and a range select, the range lists,
// the options window answered by the scripted runtime, the page, the batch form.

#include "catalogue/labelslots.h"
#include "catalogue/sharedcatalogue.h"
#include "mainwindow/captions.h"
#include "reports/batch.h"
#include "reports/customoptions.h"
#include "reports/customreport.h"
#include "reports/preview.h"
#include "runtime/errorstate.h"
#include "runtime/faultvfs.h"
#include "runtime/formats.h"
#include "support/reportfixture.h"

#include <QCommandLineParser>
#include <QProcess>
#include <QStandardPaths>
#include <QTextStream>

#include <gtest/gtest.h>
#include <sqlite3.h>

using namespace lark;
using namespace lark::report;
using lark::test::allTexts;
using lark::test::pageTexts;

namespace {

// The column helpers match these left edges exactly, so if the report's layout moves a column,
// they return an empty list, not text from a neighbouring column.
constexpr int kValueLeft = 2500; // the detail area's left edge and the value's offset
constexpr int kCaptionLeft = 1100;

// A card named `name` whose field `number` holds `value`: text as given,
// money as an amount ("1.50"), dates as day digits.
CardRecord cardWith(const QString& name, int number, const QString& value, quint8 deleted = 0)
{
    // Starting from test::card() leaves the rest of the record in the shape the other tests use;
    // just the one field differs.
    CardRecord r = test::card(name);
    const FieldDef& def = field(number);
    // The type of the field's member pointer decides the path. A 64-bit member is an amount, so
    // "1.50" is parsed, and text that does not parse is stored as 0. Other members take the text
    // unchanged, which lets a date field hold day digits or words such as "Spring 1987".
    if (const auto* amount = std::get_if<qint64 CardRecord::*>(&def.member))
        r.*(*amount) = parseMoney(value).value_or(0);
    else
        setText(r, def, value);
    r.deleted = deleted;
    // The keys are built last because they come from the record as it stands at this call; a field
    // set afterwards would not be reflected in them.
    buildKeys(r);
    return r;
}

// Day numbers are the stored form of a date. In these tests 72680 prints as 12/25/1999 and 4 is
// listed as 1801/01/01.
qint32 day(int year, int month, int dayOfMonth)
{
    return dayNumber(QDate(year, month, dayOfMonth));
}
QString dayText(int year, int month, int dayOfMonth)
{
    return QString::number(day(year, month, dayOfMonth));
}

// The texts printed at `left`, page after page, top to bottom.
QStringList column(const Pages& pages, int left)
{
    QStringList texts;
    for (const Page& page : pages) {
        // The pointers refer into the caller's pages, which outlive this loop; the texts are
        // copied out before the next page is taken.
        std::vector<const TextItem*> items;
        for (const DrawItem& item : page.items) {
            const auto* t = std::get_if<TextItem>(&item);
            if (t && t->box.left() == left)
                items.push_back(t);
        }
        // Items need not have been drawn from top to bottom, so each page is sorted by position.
        // The sort is stable, so two items at the same height keep their drawing order.
        std::stable_sort(
            items.begin(), items.end(), [](auto a, auto b) { return a->box.top() < b->box.top(); });
        for (const TextItem* t : items)
            texts << t->text;
    }
    return texts;
}

// The values beside the captions. Notes print at another left edge (1400), so they do not appear
// in this list.
QStringList valueColumn(const Pages& pages)
{
    return column(pages, kValueLeft);
}

// Base for the tests here. The catalogue, the label captions, the report choices and the fault
// counters are shared by the whole process, so each test starts and ends by resetting them. Tests
// either render directly through render(), or go through the options window, whose answers are
// queued on rt and whose pages arrive in previewed.
class CustomReportTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        faults::reset();
        catalogueUseCount() = 0;
        sharedCatalogue().close();
        labelSlots().setDefaults();
        labelSlots().resetToDefaults();
        // A fresh state also clears the print flags and the sort, which otherwise persist from one
        // opening of the window to the next.
        customReportState() = CustomReportState {};
        // A standing answer, unlike the ones tests queue with answerWindow(). It copies the pages,
        // so they can be examined after the preview has closed, and counts the calls, so a test
        // can tell that no report or exactly one was shown.
        rt.alwaysAnswerWindow<ReportPreview>([this](ReportPreview& preview) {
            ++previews;
            previewed = *preview.pages;
            return WindowResult::Cancelled;
        });
    }
    // TearDown runs before the fixture's members are destroyed, so the shared catalogue is closed
    // before the temporary directory holding its file is removed. Clearing the name keeps a later
    // test from opening a path that is gone.
    void TearDown() override
    {
        sharedCatalogue().close();
        sharedCatalogue().name.clear();
        catalogueUseCount() = 0;
        customReportState() = CustomReportState {};
        labelSlots().resetToDefaults();
        faults::reset();
    }

    QString catalogue(const std::vector<CardRecord>& cards)
    {
        // The counter gives each catalogue its own file (1.lkp, 2.lkp and so on), because
        // table-driven tests make many of them in one directory.
        return test::makeCatalogue(dir.filePath(QStringLiteral("%1.lkp").arg(++m_files)), cards);
    }
    // Sets just the name; the catalogue is opened by the code under test or by the test itself.
    void useCatalogue(const std::vector<CardRecord>& cards) { sharedCatalogue().name = catalogue(cards); }

    // The report for `state` as "Print" makes it, rendered without windows.
    Pages render(CustomReportState state, const std::vector<CardRecord>& cards)
    {
        // Works on its own file and on a copy of the state, so neither the shared catalogue nor
        // the caller's range ends are touched by the conversion below.
        CatalogueFile file(catalogue(cards));
        EXPECT_TRUE(file.open());
        // Null when the caption belongs to no slot; the steps below accept that as "no sort
        // field".
        const CustomSortChoice* choice = sortChoiceFor(state.customKey, labelSlots());
        QString error;
        // Must come before the definition is made: it turns the typed ends into the stored form
        // the selection compares with, for example "1999/12/25" into day digits.
        EXPECT_TRUE(prepareRangeEnds(state, choice, QStringLiteral("field"), &error)) << error.toStdString();
        const auto report = customReportDefinition(state, choice, labelSlots(), &error);
        EXPECT_TRUE(report) << error.toStdString();
        // EXPECT_TRUE does not stop the function, so this return keeps an empty definition from
        // being dereferenced.
        if (!report)
            return {};
        const RenderOutcome outcome = renderReport(*report, file);
        EXPECT_TRUE(outcome.ok);
        return outcome.pages;
    }

    // The card names printed for a sort and a range, the card name the only field printed.
    QStringList namesPrinted(
        const QString& sort, const QString& low, const QString& high, const std::vector<CardRecord>& cards)
    {
        // With the card name as the single printed field, the value column is exactly the list of
        // names. That holds for names short enough to stay on one line; a longer one would give
        // several entries.
        CustomReportState state;
        state.customKey = sort;
        state.rangeLow = low;
        state.rangeHigh = high;
        state.printCardName = 1;
        return valueColumn(render(state, cards));
    }

    // The range lists after a "Sort By:" event for `sort`, on sharedCatalogue().
    QStringList rangeList(const QString& sort, const std::vector<CardRecord>& cards)
    {
        // The catalogue is left closed here because the rebuild opens it. It is closed again below
        // so that the next call can point the shared name at another file.
        useCatalogue(cards);
        CustomReportState& state = customReportState();
        state.customKey = sort;
        rebuildCustomQueue(state, sharedCatalogue(), labelSlots());
        QStringList values;
        // The rows are read in queue order, without sorting, so the caller checks the order as
        // well as the values.
        for (const CustomRow& row : state.customQueue.rows())
            values << row.queueKey;
        sharedCatalogue().close();
        return values;
    }

    // Queues the answers for one report run: the progress window, then the page prompt with all
    // pages chosen. Call it before the run starts, and once for each run. The preview needs no
    // entry, as SetUp answers it.
    void answerRun()
    {
        answerProgress(rt, progress);
        rt.answerWindow<PrintPagesPrompt>([](PrintPagesPrompt& prompt) {
            prompt.allPages = true;
            return WindowResult::Completed;
        });
    }

    QTemporaryDir dir;
    ScriptedRuntime rt;
    // Declared after rt because it holds a reference to it. Members are destroyed in reverse
    // order, so the runtime is uninstalled before the object it refers to goes away.
    ScopedRuntime installed { rt };
    test::ProgressScript progress;
    int previews = 0;
    Pages previewed;

private:
    int m_files = 0;
};

// ---- Which cards a sort and a range select ----

struct SelectionCase
{
    const char* name;
    QString sort; // a caption, as chosen under "Sort By:"
    // Ends as a user would type them. An empty one leaves its side open; a value equal to an end
    // is inside the range.
    QString low;
    QString high;
    std::vector<CardRecord> cards;
    QStringList printed; // the card names, in order
};

// The table is run by one test. Common to the sorted rows: a deleted card is not printed, nor is
// one whose sort field is blank or, for amounts, zero. Without a sort field the range is ignored
// and the live cards come in stored order.
std::vector<SelectionCase> selectionCases()
{
    const auto category = [](const char* name, const char* value, quint8 deleted = 0) {
        return cardWith(QString::fromUtf8(name), F::Category, QString::fromUtf8(value), deleted);
    };
    // Amounts must compare as numbers. As text, "75.00" would lie above "100.00" and the range 50
    // to $100.00 would lose it. Zero counts as no value and is left out even without a range,
    // while -2 is printed and comes first.
    const auto value = [](const char* name, const char* amount) {
        return cardWith(QString::fromUtf8(name), F::Value, QString::fromUtf8(amount));
    };
    // Takes day digits or free text. "Spring 1987" lies in no date range, but a bare year counts
    // as its first day: with the ends 1953 and 1955, the upper end is 1955/01/01, so a card dated
    // "1955" or 1955/01/01 is in and one of 1955/03/02 is out.
    const auto dated = [](const char* name, const QString& digits) {
        return cardWith(QString::fromUtf8(name), F::CardDate, digits);
    };
    // Runs of digits compare by their number, so 6 to 88 takes 6, 7, 30 and 88 but neither 5 nor
    // 297. The same holds after letters, whose case is ignored: RC-9, rc-10, RC-12, with RC-100
    // above the range and a plain 10 outside it.
    const auto numbered = [](const char* name, const char* number) {
        return cardWith(QString::fromUtf8(name), F::CardNumber, QString::fromUtf8(number));
    };
    // Shared by three rows. The names cover a leading blank, a bracket, a small letter and an
    // accented letter, which sorts after Z; the last two records, one without a name and one
    // deleted, must stay out.
    const std::vector<CardRecord> names = {
        test::card(QStringLiteral("Zed")),
        test::card(QStringLiteral("(1952) Mantle")),
        test::card(QStringLiteral(" Space")),
        test::card(QStringLiteral("ace")),
        test::card(QStringLiteral("Ãngel")),
        cardWith(QString(), F::Category, QStringLiteral("No name")),
        cardWith(QStringLiteral("Gone"), F::Category, QStringLiteral("x"), 1),
    };
    // Text ends compare whole values without regard to case. From "b" to "c", "Baseball",
    // "basketball" and "Bz" are in, and so are "C" and "c", but "Cards" is longer than the end "c"
    // and so lies above it. The row with SQL in it has a low end starting with an apostrophe: the
    // name that starts with a blank sorts before that and drops out, while the one starting with a
    // bracket sorts after it and stays.
    return {
        { "NoRangeByNamePrintsEveryNamedCard", QStringLiteral("Card Name"), {}, {}, names,
            { " Space", "(1952) Mantle", "ace", "Zed", "Ãngel" } },
        { "ATypedEndNotInTheListIsUsedAsTyped", QStringLiteral("Card Name"), QStringLiteral("b"),
            QStringLiteral("zz"), names, { "Zed" } },
        { "AnEndLikeSqlIsJustText", QStringLiteral("Card Name"), QStringLiteral("'); DROP TABLE cards; --"),
            {}, names, { "(1952) Mantle", "ace", "Zed", "Ãngel" } },
        { "CategoryBToCTakesEveryBAndTheLetterC", QStringLiteral("Category"), QStringLiteral("b"),
            QStringLiteral("c"),
            { category("Ace", "Apple"), category("Bat", "Baseball"), category("Bob", "basketball"),
                category("Cal", "C"), category("Cid", "c"), category("Cy", "Cards"), category("Dan", "Bz"),
                category("Old", "Boxing", 1), category("Empty", "") },
            { "Bat", "Bob", "Dan", "Cal", "Cid" } },
        { "AmountsCompareByValue", QStringLiteral("Value"), QStringLiteral("1"), QStringLiteral("2"),
            { value("Hundred", "100.00"), value("One", "1.00"), value("Two", "2.00"), value("Half", "1.50"),
                value("Nothing", "0") },
            { "One", "Half", "Two" } },
        { "SeventyFiveLiesBetweenFiftyAndAHundred", QStringLiteral("Value"), QStringLiteral("50"),
            QStringLiteral("$100.00"),
            { value("Under", "49.99"), value("Fifty", "50"), value("Mid", "75.00"), value("Top", "100"),
                value("Over", "150") },
            { "Fifty", "Mid", "Top" } },
        { "NoRangeByValueLeavesOutZero", QStringLiteral("Value"), {}, {},
            { value("Nothing", "0"), value("Some", "3"), value("Less", "-2") }, { "Less", "Some" } },
        { "ADateRangeSelectsByTheStoredDate", QStringLiteral("Card Date"), QStringLiteral("1999/12/25"),
            QStringLiteral("2000/01/31"),
            { dated("Eve", dayText(1999, 12, 24)), dated("Day", dayText(1999, 12, 25)),
                dated("Late", dayText(2000, 1, 31)), dated("After", dayText(2000, 2, 1)),
                dated("Spring", QStringLiteral("Spring 1987")), dated("None", {}) },
            { "Day", "Late" } },
        { "ADateEndMayBeWrittenMonthFirst", QStringLiteral("Card Date"), QStringLiteral("01/01/2000"), {},
            { dated("Eve", dayText(1999, 12, 31)), dated("New", dayText(2000, 1, 1)),
                dated("Spring", QStringLiteral("Spring 1987")) },
            { "New" } },
        { "CardNumbersRangeAndSortInNaturalOrder", QStringLiteral("Card #"), QStringLiteral("6"),
            QStringLiteral("88"),
            { numbered("n297", "297"), numbered("n30", "30"), numbered("n6", "6"), numbered("n88", "88"),
                numbered("n7", "7"), numbered("n9", "RC-9"), numbered("n5", "5") },
            { "n6", "n7", "n30", "n88" } },
        { "CardNumbersWithLettersByTheirNumbers", QStringLiteral("Card #"), QStringLiteral("rc-9"),
            QStringLiteral("RC-12"),
            { numbered("c12", "RC-12"), numbered("c100", "RC-100"), numbered("c9", "RC-9"),
                numbered("c10", "rc-10"), numbered("plain", "10") },
            { "c9", "c10", "c12" } },
        { "AYearAloneIsInItsYearsRange", QStringLiteral("Card Date"), QStringLiteral("1955/01/01"),
            QStringLiteral("1955/12/31"),
            { dated("April 1952", dayText(1952, 4, 15)), dated("March 1955", dayText(1955, 3, 2)),
                dated("Year 1955", QStringLiteral("1955")), dated("Year 1956", QStringLiteral("1956")) },
            { "Year 1955", "March 1955" } },
        { "AYearAloneAsAnEndIsItsFirstDay", QStringLiteral("Card Date"), QStringLiteral("1953"),
            QStringLiteral("1955"),
            { dated("April 1952", dayText(1952, 4, 15)), dated("New Year 1955", dayText(1955, 1, 1)),
                dated("March 1955", dayText(1955, 3, 2)), dated("Year 1955", QStringLiteral("1955")) },
            { "Year 1955", "New Year 1955" } },
        { "NoSortFieldPrintsEveryLiveCardInStoredOrder", QString(), {}, {},
            { test::card(QStringLiteral("Zed")), category("Gone", "x", 1),
                test::card(QStringLiteral("Ace")) },
            { "Zed", "Ace" } },
        { "ATypedCaptionOfNoSlotIsNoSortField", QStringLiteral("Nothing"), QStringLiteral("q"), {},
            { test::card(QStringLiteral("Zed")), test::card(QStringLiteral("Ace")) }, { "Zed", "Ace" } },
    };
}

TEST_F(CustomReportTest, SortsAndRangesSelectTheCards)
{
    for (const SelectionCase& c : selectionCases()) {
        // Names the row in a failure message. EXPECT_EQ lets the remaining rows run after one has
        // failed.
        SCOPED_TRACE(c.name);
        EXPECT_EQ(namesPrinted(c.sort, c.low, c.high, c.cards), c.printed);
    }
}

TEST_F(CustomReportTest, TheMoneyAndDateSortsOfEachSlotSelectAlike)
{
    // Buy Price and Buy Date behave as Value and Card Date do.
    const std::vector<CardRecord> cards = {
        cardWith(QStringLiteral("Cheap"), F::BuyPrice, QStringLiteral("5")),
        cardWith(QStringLiteral("Dear"), F::BuyPrice, QStringLiteral("500")),
    };
    // Low end alone: 500 is above 50 and stays, 5 is below it.
    EXPECT_EQ(
        namesPrinted(QStringLiteral("Buy Price"), QStringLiteral("50"), {}, cards), QStringList { "Dear" });
    const std::vector<CardRecord> bought = {
        cardWith(QStringLiteral("Early"), F::BuyDate, dayText(1990, 1, 1)),
        cardWith(QStringLiteral("Late"), F::BuyDate, dayText(2010, 1, 1)),
    };
    // High end alone: a card bought in 1990 is in, one bought in 2010 is out.
    EXPECT_EQ(namesPrinted(QStringLiteral("Buy Date"), {}, QStringLiteral("2000/01/01"), bought),
        QStringList { "Early" });
}

TEST_F(CustomReportTest, TheFirstSlotWithTheCaptionDecidesAndWholeCaptionsCompare)
{
    // The categories run opposite to the names, so the printed order shows which field sorted: Ace
    // first means the card name, Zed first would mean the category.
    const std::vector<CardRecord> cards = {
        cardWith(QStringLiteral("Zed"), F::Category, QStringLiteral("Alpha")),
        cardWith(QStringLiteral("Ace"), F::Category, QStringLiteral("Beta")),
    };
    // Slot 2 shares the caption of slot 1: the card name, first in the table, orders.
    labelSlots().setCaption(2, QStringLiteral("Card Name"));
    EXPECT_EQ(namesPrinted(QStringLiteral("Card Name"), {}, {}, cards), QStringList({ "Ace", "Zed" }));
    // A date caption that begins with the card name's caption still sorts by the date.
    labelSlots().resetToDefaults();
    // Slot 10 is the card date. A comparison by prefix would stop at slot 1, whose caption "Card
    // Name" begins this one.
    labelSlots().setCaption(10, QStringLiteral("Card Name Date"));
    // Asserted first because the next line dereferences the result.
    ASSERT_NE(sortChoiceFor(QStringLiteral("Card Name Date"), labelSlots()), nullptr);
    EXPECT_EQ(sortChoiceFor(QStringLiteral("Card Name Date"), labelSlots())->slot, 10);
    EXPECT_EQ(sortChoiceFor(QStringLiteral("card name"), labelSlots()), nullptr) << "letter case counts";
}

TEST_F(CustomReportTest, RangeEndsThatAreNoAmountOrDateAreRefusedNamingTheField)
{
    // One attempt at a range. The message is compared as the beginning of the error text, so
    // wording after it may change freely.
    struct Row
    {
        const char* sort;
        const char* low;
        const char* high;
        const char* message; // empty: accepted
    };
    // The same text can be refused or accepted depending on the sort: "1,5" is no amount for Value
    // but is plain text for Card Name. Commas are accepted in "1,234.50", and a day that does not
    // exist, such as February 30, is refused like any other unreadable date.
    const Row rows[] = {
        { "Value", "abc", "", "\"abc\" is not an amount.  The range of Value takes amounts such as 12.50." },
        { "Value", "", "1,5", "\"1,5\" is not an amount.  The range of Value takes amounts such as 12.50." },
        { "Card Date", "1999/02/30", "", "\"1999/02/30\" is not a date." },
        { "Buy Date", "", "Spring 1987", "\"Spring 1987\" is not a date." },
        { "Value", "1,234.50", "$2,000", "" },
        { "Card Date", "", "", "" },
        { "Card Name", "abc", "1,5", "" },
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.sort + std::string(" ") + row.low + " " + row.high);
        CustomReportState state;
        state.rangeLow = QString::fromUtf8(row.low);
        state.rangeHigh = QString::fromUtf8(row.high);
        const CustomSortChoice* choice = sortChoiceFor(QString::fromUtf8(row.sort), labelSlots());
        QString error;
        const bool ok = prepareRangeEnds(state, choice, QString::fromUtf8(row.sort), &error);
        // An empty message marks a row that must be accepted.
        EXPECT_EQ(ok, *row.message == 0);
        if (ok) {
            EXPECT_TRUE(error.isEmpty()) << error.toStdString();
        } else {
            EXPECT_TRUE(error.startsWith(QString::fromUtf8(row.message))) << error.toStdString();
        }
        if (!ok) {
            // A refusal must leave both ends as typed, including the one that was not at fault,
            // because the window goes on showing them. Accepted ends are not compared here, since
            // they may have been rewritten into the stored form.
            EXPECT_EQ(state.rangeLow, QString::fromUtf8(row.low)) << "nothing is lost";
            EXPECT_EQ(state.rangeHigh, QString::fromUtf8(row.high));
        }
    }
}

// ---- The range lists ----

TEST_F(CustomReportTest, TheRangeListsHoldEachValueOnceInCharacterOrder)
{
    struct Row
    {
        const char* name;
        QString sort;
        std::vector<CardRecord> cards;
        QStringList values;
    };
    // The lists differ from the printed selection in several ways. They include the value of a
    // deleted card ("Zulu"), keep spellings that differ in case apart, and put text in character
    // order, capitals first. Amounts are also ordered as text, so "100.00" comes before "2.00",
    // while card numbers keep their natural order. Blank text, zero amounts and dates in words are
    // not offered; a bare year is, placed before the full dates of that year.
    const std::vector<Row> rows = {
        { "TextByCharacterCodeCaseKept", QStringLiteral("Category"),
            { cardWith(QStringLiteral("a"), F::Category, QStringLiteral("baseball")),
                cardWith(QStringLiteral("b"), F::Category, QStringLiteral("Hockey")),
                cardWith(QStringLiteral("c"), F::Category, QStringLiteral("Baseball")),
                cardWith(QStringLiteral("d"), F::Category, QStringLiteral("Hockey")),
                cardWith(QStringLiteral("e"), F::Category, QStringLiteral("   ")),
                cardWith(QStringLiteral("f"), F::Category, QStringLiteral("Zulu"), 1) },
            { "Baseball", "Hockey", "Zulu", "baseball" } },
        { "AmountsAsPlainNumbersSortedAsText", QStringLiteral("Value"),
            { cardWith(QStringLiteral("a"), F::Value, QStringLiteral("100")),
                cardWith(QStringLiteral("b"), F::Value, QStringLiteral("1")),
                cardWith(QStringLiteral("c"), F::Value, QStringLiteral("2")),
                cardWith(QStringLiteral("d"), F::Value, QStringLiteral("1234.5")),
                cardWith(QStringLiteral("e"), F::Value, QStringLiteral("0")) },
            { "1.00", "100.00", "1234.50", "2.00" } },
        { "DatesAsYearMonthDay", QStringLiteral("Card Date"),
            { cardWith(QStringLiteral("a"), F::CardDate, dayText(1999, 12, 25)),
                cardWith(QStringLiteral("b"), F::CardDate, QStringLiteral("4")),
                cardWith(QStringLiteral("c"), F::CardDate, QStringLiteral("Spring 1987")),
                cardWith(QStringLiteral("d"), F::CardDate, dayText(2001, 1, 5)) },
            { "1801/01/01", "1999/12/25", "2001/01/05" } },
        { "CardNumbersInNaturalOrderCaseVariantsBothKept", QStringLiteral("Card #"),
            { cardWith(QStringLiteral("a"), F::CardNumber, QStringLiteral("297")),
                cardWith(QStringLiteral("b"), F::CardNumber, QStringLiteral("30")),
                cardWith(QStringLiteral("c"), F::CardNumber, QStringLiteral("RC-12")),
                cardWith(QStringLiteral("d"), F::CardNumber, QStringLiteral("rc-9")),
                cardWith(QStringLiteral("e"), F::CardNumber, QStringLiteral("RC-9")),
                cardWith(QStringLiteral("f"), F::CardNumber, QStringLiteral("6")),
                cardWith(QStringLiteral("g"), F::CardNumber, QStringLiteral("30")) },
            { "6", "30", "297", "RC-9", "rc-9", "RC-12" } },
        { "AYearAloneAsWrittenAmongTheDates", QStringLiteral("Buy Date"),
            { cardWith(QStringLiteral("a"), F::BuyDate, dayText(1955, 3, 2)),
                cardWith(QStringLiteral("b"), F::BuyDate, QStringLiteral("1955")),
                cardWith(QStringLiteral("c"), F::BuyDate, dayText(1952, 4, 15)) },
            { "1952/04/15", "1955", "1955/03/02" } },
        { "NoSlotNoValues", QStringLiteral("Nothing"), { test::card(QStringLiteral("Ace")) }, {} },
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(rangeList(row.sort, row.cards), row.values);
    }
    // Checked after the loop, so no row may have raised a message box, including the one whose
    // caption has no slot.
    EXPECT_TRUE(rt.messages().empty()) << rt.transcript().toStdString();
}

TEST_F(CustomReportTest, ARebuildLeavesTheMainWindowsCardAndNoTransactionOpen)
{
    useCatalogue({ test::card(QStringLiteral("Ace")), test::card(QStringLiteral("Bob")) });
    CatalogueFile& file = sharedCatalogue();
    ASSERT_TRUE(file.open());
    // Loads the second card, so that both a record buffer and a position exist for the rebuild to
    // disturb.
    ASSERT_TRUE(file.get(2));
    file.record.cardName = QStringLiteral("Ace, edited"); // an edit not saved yet
    customReportState().customKey = QStringLiteral("Card Name");
    // The rebuild reads through the same catalogue object the main window uses. It therefore has
    // to put back the buffer, with its unsaved edit, and the position; otherwise the user would
    // lose the edit or save it over another card.
    rebuildCustomQueue(customReportState(), file, labelSlots());
    EXPECT_EQ(customReportState().customQueue.count(), 2);
    EXPECT_EQ(file.record.cardName, QStringLiteral("Ace, edited"));
    EXPECT_EQ(file.position(), 2);
    EXPECT_FALSE(file.inTransaction());
}

TEST_F(CustomReportTest, ARebuildOpensAClosedCatalogue)
{
    useCatalogue({ cardWith(QStringLiteral("Ace"), F::Location, QStringLiteral("Box 1")) });
    customReportState().customKey = QStringLiteral("Location");
    rebuildCustomQueue(customReportState(), sharedCatalogue(), labelSlots());
    // The catalogue stays open after the rebuild; closing it is left to the caller or to the
    // report run.
    EXPECT_TRUE(sharedCatalogue().isOpen());
    ASSERT_EQ(customReportState().customQueue.count(), 1);
    // Queue rows are numbered from 1.
    EXPECT_EQ(customReportState().customQueue.at(1).queueKey, QStringLiteral("Box 1"));
}

// ---- How an entry prints ----

TEST_F(CustomReportTest, InStoredOrderTheHeaderRecordIsNeverPrinted)
{
    CustomReportState state; // no sort field, no flag: a separator per entry
    const Pages pages
        = render(state, { test::card(QStringLiteral("Ace")), test::card(QStringLiteral("Bob")) });
    ASSERT_EQ(pages.size(), 1u);
    // Each printed entry draws one rule, so two cards give two. A third rule would mean the file's
    // header record had been taken for a card.
    EXPECT_EQ(test::ruleCount(pages[0]), 2);
}

TEST_F(CustomReportTest, WithNoFlagSetEachEntryPrintsOnlyItsSeparator)
{
    CustomReportState state;
    state.customKey = QStringLiteral("Card Name");
    const Pages pages = render(state, test::numberedCards(3));
    ASSERT_EQ(pages.size(), 1u);
    EXPECT_EQ(test::ruleCount(pages[0]), 3);
    // The complete text of the page: the title, the page label and its number. Not even the sort
    // field prints unless its flag is set.
    EXPECT_EQ(pageTexts(pages[0]), QStringList({ kCustomReportTitle, "Page #", "1" }));
}

TEST_F(CustomReportTest, TheChosenFieldsPrintInPrintOrderUnderTheirCaptions)
{
    // Numbered captions make each printed caption name its slot, so the expected list below does
    // not depend on the default wording.
    for (int slot = 1; slot <= kLabelSlotCount; ++slot)
        labelSlots().setCaption(slot, QStringLiteral("S%1").arg(slot));
    CustomReportState state;
    // Sets each flag through its member pointer, without going through the window. No checking
    // order is recorded, so the fields print in the order of the table.
    for (const CustomPrintField& f : customPrintFields())
        state.*(f.flag) = 1;
    CardRecord r = test::card(QStringLiteral("Ace"), QStringLiteral("Acme"), QStringLiteral("Golf"));
    // Amounts are whole hundredths, so 123456 prints as $1,234.56.
    r.value = 123456;
    r.buyPrice = 0;
    // A stored day number, printed as 12/25/1999; the buy date below is not digits and prints as
    // written.
    r.cardDate = QStringLiteral("72680");
    r.buyDate = QStringLiteral("Spring 1987");
    r.notes = QStringLiteral("Mint.");
    r.statistics = QStringLiteral("12 goals");
    const Pages pages = render(state, { r });
    ASSERT_EQ(pages.size(), 1u);

    // All 18 slots and the two long texts appear. A caption prints even when its value is blank,
    // as for the zero buy price here.
    EXPECT_EQ(column(pages, kCaptionLeft),
        QStringList({ "S1", "S3", "S4", "S5", "S2", "S13", "S12", "S15", "S6", "S11", "S8", "S7", "S9", "S10",
            "S17", "S18", "S14", "S16", "Notes:", "Stats:" }));
    const QStringList texts = pageTexts(pages[0]);
    EXPECT_TRUE(texts.contains(QStringLiteral("$1,234.56")));
    EXPECT_TRUE(texts.contains(QStringLiteral("12/25/1999")));
    EXPECT_TRUE(texts.contains(QStringLiteral("Spring 1987")));
    EXPECT_TRUE(texts.contains(QStringLiteral("Mint.")));
    EXPECT_TRUE(texts.contains(QStringLiteral("12 goals")));
    EXPECT_TRUE(test::itemsWithText(pages[0], QStringLiteral("$0.00")).empty()) << "zero prints blank";
    const auto name = test::itemsWithText(pages[0], QStringLiteral("Ace"));
    ASSERT_EQ(name.size(), 1u);
    EXPECT_TRUE(name[0].font.bold && name[0].font.italic);
    const auto notes = test::itemsWithText(pages[0], QStringLiteral("Mint."));
    ASSERT_EQ(notes.size(), 1u);
    EXPECT_EQ(notes[0].box.left(), 1400);
    EXPECT_TRUE(notes[0].font.italic);
    // One separator for the entry, however many fields it prints.
    EXPECT_EQ(test::ruleCount(pages[0]), 1);
}

// The window's check boxes set the order the fields print in: the order they
// were checked. A box unchecked and checked again goes last.
TEST_F(CustomReportTest, TheFieldsPrintInTheOrderTheyWereChecked)
{
    CustomReportState& state = customReportState();
    CardRecord r = test::card(QStringLiteral("Ace"), QStringLiteral("Acme"), QStringLiteral("Golf"));
    r.team = QStringLiteral("Cedar Falls Lumberjacks");
    r.value = 1250;
    useCatalogue({ r });
    // The model edits the state it is given and records there the order of checking, so passing
    // that state to render() is enough to carry the order over. The last argument is empty because
    // this test does not look at the lists of boxes.
    CustomOptions model(state, sharedCatalogue(), labelSlots(), {});
    // Finds a field's index in the print table, which is the number setChecked() takes. The field
    // must be in the table; otherwise the result would be one past its end.
    const auto place = [](int field) {
        const auto& fields = customPrintFields();
        return int(std::find_if(fields.begin(), fields.end(), [field](const CustomPrintField& f) {
            return f.field == field;
        }) - fields.begin());
    };
    for (int field : { F::CardName, F::Team, F::Brand, F::Value })
        model.setChecked(place(field), true);
    // The order goes from name, team, brand, value to name, team, value, and then brand is added
    // at the end.
    model.setChecked(place(F::Brand), false);
    model.setChecked(place(F::Brand), true);
    model.setChecked(place(F::Team), true); // checked already: stays where it is
    EXPECT_EQ(
        column(render(state, { r }), kCaptionLeft), QStringList({ "Card Name", "Team", "Value", "Brand" }));
}

// A card's lines never straddle a page break: a card that does not fit on the
// rest of the page starts the next one; only a card taller than a page is cut.
TEST_F(CustomReportTest, ACardsLinesStayOnOnePage)
{
    CustomReportState state;
    state.printCardName = state.printBrand = state.printCategory = state.printStatistics = 1;
    std::vector<CardRecord> cards;
    for (int i = 0; i < 40; ++i) {
        CardRecord r = test::card(QStringLiteral("Card %1").arg(i), QStringLiteral("Brand %1").arg(i),
            QStringLiteral("Sport %1").arg(i));
        r.statistics = QStringLiteral("Games %1").arg(i);
        cards.push_back(r);
    }
    // At 120 lines this one text is taller than the detail area, so card 20 is the single card
    // that has to be cut.
    QString tall;
    for (int line = 0; line < 120; ++line)
        tall += QStringLiteral("Season %1\r\n").arg(line);
    cards[20].statistics = tall;
    const Pages pages = render(state, cards);
    ASSERT_GT(pages.size(), 3u);
    // The first page holding the text, or -1 if it is nowhere. The multi-line text is printed as
    // one item per line, so "Season 0" and "Season 119" can be looked up separately.
    const auto pageOf = [&pages](const QString& text) {
        for (size_t i = 0; i < pages.size(); ++i)
            if (!test::itemsWithText(pages[i], text).empty())
                return int(i);
        return -1;
    };
    for (int i = 0; i < 40; ++i) {
        SCOPED_TRACE(i);
        const int first = pageOf(QStringLiteral("Card %1").arg(i));
        // Without this check a report that printed nothing would pass, since -1 equals -1 in the
        // comparisons below.
        ASSERT_GE(first, 0);
        // This card has no "Games" line, as the tall text replaced it, so it is checked on its
        // own: it begins on the page of its name and ends on a later one.
        if (i == 20) {
            EXPECT_GT(pageOf(QStringLiteral("Season 119")), first) << "taller than a page: cut";
            EXPECT_EQ(pageOf(QStringLiteral("Season 0")), first);
            continue;
        }
        EXPECT_EQ(pageOf(QStringLiteral("Brand %1").arg(i)), first);
        // Statistics print last, so finding the name and this line on one page shows that the
        // whole card stayed together.
        EXPECT_EQ(pageOf(QStringLiteral("Games %1").arg(i)), first);
    }
}

TEST_F(CustomReportTest, ALongCardNamePrintsWholeOnSeveralLines)
{
    CustomReportState state;
    state.printCardName = 1;
    state.printBrand = 1;
    QString longName;
    // Ten words of six characters with their blank and five of seven make exactly 95, so the loop
    // ends after "Word14 " and the cut at 100 removes nothing. clip() is there for the blank at
    // the end, which the joined lines below do not have.
    for (int i = 0; longName.size() < 95; ++i)
        longName += QStringLiteral("Word%1 ").arg(i);
    longName = clip(longName.left(100));
    const Pages pages = render(state, { test::card(longName, QStringLiteral("Acme")) });
    ASSERT_EQ(pages.size(), 1u);
    const QStringList lines = valueColumn(pages);
    // More than two lines means at least two for the name and one for the brand.
    ASSERT_GT(lines.size(), 2) << "the name wraps in its box";
    // Joining with single blanks must give back the name, so no word is lost or repeated where a
    // line wraps.
    EXPECT_EQ(lines.mid(0, lines.size() - 1).join(u' '), longName);
    // column() orders by position, so being last means the brand really lies below the wrapped
    // name and not beside it.
    EXPECT_EQ(lines.last(), QStringLiteral("Acme")) << "the next band is pushed below the name";
}

TEST_F(CustomReportTest, ThePageHasItsHeaderFooterAndArea)
{
    CustomReportState state;
    state.printCardName = 1;
    // Enough cards to fill more than one page. The header and footer are checked on the second
    // page, which shows that they repeat.
    const Pages pages = render(state, test::numberedCards(60));
    ASSERT_GE(pages.size(), 2u);
    const auto title = test::itemsWithText(pages[1], QString::fromLatin1(kCustomReportTitle));
    ASSERT_EQ(title.size(), 1u);
    EXPECT_EQ(title[0].box.topLeft(), QPoint(1000, 300));
    EXPECT_EQ(title[0].box.width(), 6000);
    EXPECT_EQ(title[0].align, Align::Center);
    EXPECT_EQ(title[0].font.weight, 1400);
    EXPECT_EQ(title[0].font.color, QColor(0, 0, 128));
    const auto page = test::itemsWithText(pages[1], QStringLiteral("Page #"));
    ASSERT_EQ(page.size(), 1u);
    EXPECT_EQ(page[0].box.top(), 10005);
    // The label and the number are separate items; a single "2" is the number of this page.
    EXPECT_EQ(test::itemsWithText(pages[1], QStringLiteral("2")).size(), 1u);
    for (const Page& p : pages) {
        for (const DrawItem& item : p.items) {
            const auto* t = std::get_if<TextItem>(&item);
            if (t && t->box.left() == kValueLeft) {
                EXPECT_GE(t->box.top(), 1000);
                EXPECT_LE(t->box.bottom(), 9000) << "inside the detail area";
            }
        }
    }
}

// ---- The options window ----

TEST_F(CustomReportTest, TheCheckBoxesShowTheLiveCaptionsInTheirColumns)
{
    // Changed before the window is built, so the new caption has to come from the live slots.
    labelSlots().setCaption(3, QStringLiteral("Maker"));
    CustomReportState state;
    CustomOptions window(state, sharedCatalogue(), labelSlots(), buildTempFieldQueue(labelSlots()));
    QStringList left;
    QStringList right;
    for (const auto& box : window.column(0))
        left << box.text;
    for (const auto& box : window.column(1))
        right << box.text;
    EXPECT_EQ(left,
        QStringList({ "Card Name", "Maker", "Location", "Series", "Category", "Theme", "Position", "Team",
            "Condition", "Drafted" }));
    EXPECT_EQ(right,
        QStringList({ "Card #", "Value", "Card Date", "Aquired", "Custom1", "Custom2", "Buy Price",
            "Buy Date", "Notes", "Stats" }));
    // Each box sets the flag of the field it names.
    window.setChecked(window.column(1)[2].printField, true);
    // The third box on the right is Card Date. A box's place in its column is not its place in the
    // print table, so each box carries its print index in printField; passing the column position
    // instead would set another field's flag.
    EXPECT_EQ(state.printCardDate, 1);
    window.setChecked(window.column(0)[6].printField, true);
    EXPECT_EQ(state.printPosition, 1) << "Position prints LENTTO";
    // Value is missing from the captions offered, but the entry accepts typed text: a typed
    // "Value" still sorts, as the test of the unreadable range end does.
    EXPECT_EQ(window.sortCaptions().size(), 16);
    EXPECT_FALSE(window.sortCaptions().contains(QStringLiteral("Value")));
}

TEST_F(CustomReportTest, OpeningBlanksTheRangeAndKeepsTheSortAndTheFlags)
{
    useCatalogue({ test::card(QStringLiteral("Ace")) });
    CustomReportState& state = customReportState();
    state.customKey = QStringLiteral("Category");
    state.rangeLow = QStringLiteral("old");
    state.rangeHigh = QStringLiteral("older");
    // Left over from an earlier run; opening the window must clear it along with the range.
    state.cancelPrint = 1;
    state.printStatistics = 1;
    rt.answerWindow<CustomOptions>([](CustomOptions& m) {
        EXPECT_EQ(m.customKey(), QStringLiteral("Category"));
        EXPECT_TRUE(m.rangeLow().isEmpty());
        EXPECT_TRUE(m.rangeHigh().isEmpty());
        // Boxes are numbered by print order from 0, so 19 is the last of the twenty, the
        // statistics.
        EXPECT_TRUE(m.isChecked(19));
        EXPECT_EQ(customReportState().cancelPrint, 0);
        m.setChecked(0, true);
        m.cancel();
        return WindowResult::Cancelled;
    });
    customOptions(sharedCatalogue(), labelSlots(), buildTempFieldQueue(labelSlots()));
    // Cancelling sets the flag again, but it does not undo the boxes: the next line finds the one
    // clicked before the cancel still set.
    EXPECT_EQ(state.cancelPrint, 1);
    EXPECT_EQ(state.printCardName, 1) << "the boxes edit the flags as they are clicked";
    EXPECT_EQ(rt.windowsShown(), QStringList { "CUSTOMOPTIONS" });
}

TEST_F(CustomReportTest, ClosingTheWindowWithoutPrintCountsAsCancel)
{
    // Returns without calling print() or cancel(), like a window closed by its frame.
    rt.answerWindow<CustomOptions>([](CustomOptions&) { return WindowResult::Cancelled; });
    customOptions(sharedCatalogue(), labelSlots(), buildTempFieldQueue(labelSlots()));
    EXPECT_EQ(customReportState().cancelPrint, 1);
}

TEST_F(CustomReportTest, PrintRunsTheReportOnTheChoicesMadeInTheWindow)
{
    useCatalogue({
        cardWith(QStringLiteral("Ace"), F::Category, QStringLiteral("Baseball")),
        cardWith(QStringLiteral("Bob"), F::Category, QStringLiteral("baseball")),
        cardWith(QStringLiteral("Cal"), F::Category, QStringLiteral("Hockey")),
    });
    // Queued before the window is shown, because the whole run takes place before customOptions()
    // returns.
    answerRun();
    rt.answerWindow<CustomOptions>([](CustomOptions& m) {
        m.setChecked(0, true);
        m.setChecked(4, true);
        m.setCustomKey(QStringLiteral("Category"));
        // Setting the key alone is not enough here: this event rebuilds the range lists for the
        // new sort, and the values read next come from that rebuild.
        m.sortByEvent();
        EXPECT_EQ(m.rangeValues(), QStringList({ "Baseball", "Hockey", "baseball" }));
        // Both ends are the small-letter spelling. The list keeps the two spellings apart, but the
        // range ignores case, so Ace and Bob are both selected and Hockey is not.
        m.setRangeLow(m.rangeValues()[2]);
        m.setRangeHigh(m.rangeValues()[2]);
        EXPECT_TRUE(m.print());
        return WindowResult::Completed;
    });
    customOptions(sharedCatalogue(), labelSlots(), buildTempFieldQueue(labelSlots()));
    EXPECT_EQ(customReportState().cancelPrint, 0);
    EXPECT_EQ(
        rt.windowsShown(), QStringList({ "CUSTOMOPTIONS", "PROGRESSWINDOW", "PRINTPAGES", "REPORTPREVIEW" }));
    ASSERT_EQ(previews, 1);
    // The column alternates name and category, card by card.
    EXPECT_EQ(valueColumn(previewed), QStringList({ "Ace", "Baseball", "Bob", "baseball" }))
        << "either case of the one category";
    EXPECT_FALSE(sharedCatalogue().isOpen()) << "the run released the catalogue: the main window reloads";
}

TEST_F(CustomReportTest, ADateRangePickedFromTheListSelectsByTheStoredDate)
{
    useCatalogue({
        cardWith(QStringLiteral("Old"), F::CardDate, dayText(1952, 6, 1)),
        cardWith(QStringLiteral("Mid"), F::CardDate, dayText(1987, 4, 2)),
        cardWith(QStringLiteral("New"), F::CardDate, dayText(2003, 8, 9)),
    });
    answerRun();
    rt.answerWindow<CustomOptions>([](CustomOptions& m) {
        m.setChecked(0, true);
        m.setCustomKey(QStringLiteral("Card Date"));
        m.sortByEvent();
        EXPECT_EQ(m.rangeValues(), QStringList({ "1952/06/01", "1987/04/02", "2003/08/09" }));
        // The second value of the list, 1987/04/02, becomes the low end and the high end stays
        // open: 1952 is out, 1987 and 2003 are in.
        m.setRangeLow(m.rangeValues()[1]);
        EXPECT_TRUE(m.print());
        return WindowResult::Completed;
    });
    customOptions(sharedCatalogue(), labelSlots(), buildTempFieldQueue(labelSlots()));
    EXPECT_EQ(valueColumn(previewed), QStringList({ "Mid", "New" }));
    // Printing replaced the year/month/day text picked from the list with its day digits in the
    // shared state.
    EXPECT_EQ(customReportState().rangeLow, dayText(1987, 4, 2)) << "the end went back to the stored form";
}

TEST_F(CustomReportTest, AnUnreadableEndKeepsTheWindowOpenForACorrection)
{
    useCatalogue({ cardWith(QStringLiteral("Ace"), F::Value, QStringLiteral("75")) });
    answerRun();
    rt.answerWindow<CustomOptions>([this](CustomOptions& m) {
        m.setChecked(0, true);
        m.setCustomKey(QStringLiteral("Value"));
        m.setRangeLow(QStringLiteral("fifty"));
        // A refused print() changes nothing but the message box: no further window opens, the flag
        // does not turn to cancelled, and the typed text remains to be corrected. The answers
        // queued for the run are therefore still there for the second attempt.
        EXPECT_FALSE(m.print());
        EXPECT_EQ(rt.windowsShown(), QStringList { "CUSTOMOPTIONS" }) << "no report ran";
        EXPECT_EQ(customReportState().cancelPrint, 0);
        EXPECT_EQ(m.rangeLow(), QStringLiteral("fifty"));
        m.setRangeLow(QStringLiteral("50"));
        EXPECT_TRUE(m.print());
        return WindowResult::Completed;
    });
    customOptions(sharedCatalogue(), labelSlots(), buildTempFieldQueue(labelSlots()));
    // One message for the first attempt and none for the second.
    ASSERT_EQ(rt.messages().size(), 1u);
    EXPECT_EQ(rt.messages()[0].caption, CustomOptions::title());
    EXPECT_TRUE(rt.messages()[0].text.contains(QStringLiteral("Value"))) << "the box names the field";
    EXPECT_EQ(valueColumn(previewed), QStringList { "Ace" });
}

TEST_F(CustomReportTest, TypedTextIsCutToTheWidthOfItsBox)
{
    CustomReportState state;
    CustomOptions window(state, sharedCatalogue(), labelSlots(), {});
    window.setCustomKey(QString(50, QLatin1Char('k')));
    window.setRangeLow(QString(90, QLatin1Char('l')));
    // The cut is made as the text is stored, so the state does not hold more than its box can
    // show.
    EXPECT_EQ(state.customKey.size(), kCustomKeyWidth);
    EXPECT_EQ(state.rangeLow.size(), kRangeEntryWidth);
}

// ---- Failures ----

TEST_F(CustomReportTest, AReadErrorNamesTheCustomReportAndPreviewsWhatWasMade)
{
    // Many cards with long notes spread the table over far more database pages than the small
    // cache set below can hold, so the report has to keep reading from the file.
    std::vector<CardRecord> cards = test::numberedCards(1500);
    for (CardRecord& c : cards)
        c.notes = QString(1500, QLatin1Char('n'));
    useCatalogue(cards);
    customReportState().customKey = QStringLiteral("Card Name");
    customReportState().printCardName = 1;
    // The cache size belongs to the connection, so it is set again after each open. An ASSERT
    // inside the lambda leaves only the lambda, not the test.
    const auto openUncached = [] {
        ASSERT_TRUE(sharedCatalogue().open());
        ASSERT_EQ(sqlite3_exec(sharedCatalogue().handle(), "PRAGMA cache_size=8", nullptr, nullptr, nullptr),
            SQLITE_OK);
    };
    openUncached();
    answerRun();
    // Reset after the open, so that the count covers the reads of the report alone.
    faults::reset();
    customReport2(sharedCatalogue(), labelSlots());
    // The first run is undisturbed and measures how many reads a complete report needs; the second
    // run places its fault from that number.
    const int reads = faults::count(faults::Op::Read);
    ASSERT_GT(reads, 100);
    previews = 0;

    openUncached();
    // The second run starts with an unused progress script and its own queued answers.
    progress = {};
    answerRun();
    faults::reset();
    // Fails a read late in the run, when some entries have already been made: with 1000 reads it
    // would be the 900th. Multiplying before dividing matters, as 9 / 10 alone is 0 in whole
    // numbers.
    faults::failAt(faults::Op::Read, reads * 9 / 10);
    customReport2(sharedCatalogue(), labelSlots());
    ASSERT_EQ(rt.messages().size(), 1u) << rt.transcript().toStdString();
    EXPECT_EQ(rt.messages()[0].caption, QStringLiteral("Record Retrieval Error"));
    EXPECT_TRUE(rt.messages()[0].text.contains(
        QStringLiteral("record from the Custom Report-Record Fetch Error file")));
    // The error does not discard the report; what was made before it is still previewed, once.
    EXPECT_EQ(previews, 1);
    EXPECT_GT(valueColumn(previewed).size(), 0);
}

// ---- The batch form ----

class CustomBatchTest : public CustomReportTest
{
protected:
    // Runs the batch form as the command line would, with empty strings for options not given, and
    // returns its exit status. The texts in out and err are those of the latest run, and out.pdf
    // is written in the test's directory each time.
    int run(const QString& fields, const QString& sort, const QString& from, const QString& to,
        const QString& report = QStringLiteral("customreport"))
    {
        out.clear();
        err.clear();
        QTextStream o(&out);
        QTextStream e(&err);
        ReportBatchOptions options { report, dir.filePath(QStringLiteral("out.pdf")), {}, file, {} };
        options.fields = fields;
        options.sort = sort;
        options.from = from;
        options.to = to;
        return runReportBatch(options, o, e);
    }

    // Initialised while the fixture is being constructed, before SetUp(). This works because the
    // base class, with its directory and file counter, is complete by then. A test may point it at
    // another catalogue before calling run().
    QString file = catalogue({
        cardWith(QStringLiteral("Ace"), F::Category, QStringLiteral("Baseball")),
        cardWith(QStringLiteral("Bob"), F::Category, QStringLiteral("Cards")),
    });
    QString out;
    QString err;
};

TEST_F(CustomBatchTest, ChoicesByRecordNameAndTheirMistakes)
{
    struct Row
    {
        const char* name;
        QString fields, sort, from, to, report;
        // 0 when the report was made, 1 when no card was selected, kBatchUsage when the choices
        // themselves are wrong.
        int status;
        QString errorStart;
    };
    const QString custom = QStringLiteral("customreport");
    // Record names are accepted in any case. The amount row is a valid request, but neither card
    // has a value, so the range 1 to 2.50 selects nothing and the status is 1, not a usage error.
    const Row rows[] = {
        { "AllGiven", "title,ARTIST,Contents", "CATEGORY", "b", "c", custom, 0, {} },
        { "Defaults", {}, {}, {}, {}, custom, 0, {} },
        { "AnAmountRange", "TITLE", "VALUE", "1", "2.50", custom, 1, "The report has no entry" },
        { "UnknownField", "TITLE,PICTURE", {}, {}, {}, custom, kBatchUsage,
            "\"PICTURE\" is not a field the custom report prints" },
        { "UnsortableField", {}, "CONTENTS", {}, {}, custom, kBatchUsage,
            "\"CONTENTS\" is not a field the custom report sorts by" },
        { "ARangeWithoutASort", {}, {}, "b", {}, custom, kBatchUsage, "A range (--from, --to) needs" },
        { "NoAmount", {}, "BUYPRICE", "cheap", {}, custom, kBatchUsage, "\"cheap\" is not an amount." },
        { "NoDate", {}, "LENDDATE", {}, "soon", custom, kBatchUsage, "\"soon\" is not a date." },
        { "ChoicesForAnotherReport", "TITLE", {}, {}, {}, QStringLiteral("justtitlereport"), kBatchUsage,
            "--fields, --sort, --from and --to go with --report custom-report only." },
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(run(row.fields, row.sort, row.from, row.to, row.report), row.status) << err.toStdString();
        // Rows that succeed have no expected text, so only their status is checked.
        if (!row.errorStart.isEmpty()) {
            EXPECT_TRUE(err.startsWith(row.errorStart)) << err.toStdString();
        }
    }
    EXPECT_NE(findBatchReport(QStringLiteral("customreport")), nullptr);
}

TEST_F(CustomBatchTest, FieldsAreNamedByTheirCaptionsToo)
{
    // A copy: the definition takes its slots as an argument, so the shared captions stay at their
    // defaults.
    LabelSlots slots = labelSlots();
    slots.setCaption(2, QStringLiteral("Sport"));
    slots.setCaption(4, QStringLiteral("Box"));
    // A caption shared by two slots is refused in the batch form, unlike sortChoiceFor(), which
    // takes the first slot that has it.
    slots.setCaption(5, QStringLiteral("Box")); // two slots with one caption
    struct Row
    {
        const char* name;
        QString fields, sort, from;
        QStringList printed; // the first column; empty with an error
        QString errorStart = {};
    };
    // Blanks around a name are ignored, as in " Sport ". With that caption in place, "Category" is
    // found only because it is also the record name, and the low end "c" keeps "Cards" but not
    // "Baseball".
    const Row rows[] = {
        { "ACaptionInAnyCase", "sport", {}, {}, { "Baseball", "Cards" } },
        { "ARecordName", "CATEGORY", {}, {}, { "Baseball", "Cards" } },
        { "SortByACaption", " Sport ", "SPORT", "c", { "Cards" } },
        { "NotesByTheOptionsWindowsCaption", "Sport,notes,STATS", {}, {}, { "Baseball", "Cards" } },
        { "ACaptionNoLongerShown", "Category", {}, {}, { "Baseball", "Cards" } }, // its record name
        { "TwoFieldsShareTheCaption", "Box", {}, {}, {},
            "\"Box\" is the caption of more than one field; name the field by its record name" },
        { "TwoSortFieldsShareTheCaption", {}, "box", {}, {},
            "\"box\" is the caption of more than one field" },
        { "NoSuchCaption", "Maker", {}, {}, {}, "\"Maker\" is not a field the custom report prints" },
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        QString error;
        const auto report = customBatchDefinition(row.fields, row.sort, row.from, {}, slots, &error);
        if (!row.errorStart.isEmpty()) {
            EXPECT_FALSE(report);
            EXPECT_TRUE(error.startsWith(row.errorStart)) << error.toStdString();
            continue;
        }
        ASSERT_TRUE(report) << error.toStdString();
        CatalogueFile f(file);
        ASSERT_TRUE(f.open());
        EXPECT_EQ(valueColumn(renderReport(*report, f).pages), row.printed);
    }
}

// The command line's --fields print in the order given, as the PDF shows them.
TEST_F(CustomBatchTest, FieldsPrintInTheOrderGivenInThePdf)
{
    const QString tool = QStandardPaths::findExecutable(QStringLiteral("pdftotext"));
    // The PDF is read back with an external tool, so the test is skipped, not failed, where that
    // tool is missing.
    if (tool.isEmpty())
        GTEST_SKIP() << "pdftotext (poppler-utils) is not installed";
    CardRecord r = test::card(QStringLiteral("Ace"), QStringLiteral("Acme"), QStringLiteral("Golf"));
    r.team = QStringLiteral("Granite Bay Bruisers");
    r.value = 1250;
    // Replaces the fixture's two-card catalogue, so the single card gives each caption once.
    file = catalogue({ r });
    struct Row
    {
        const char* fields;
        QStringList captions;
    };
    // In the second row, label and Team name the same field. The first mention fixes its place, so
    // Team prints between Value and Card Name and the later mention adds nothing.
    const Row rows[] = {
        { "Card Name,Team,Value", { "Card Name", "Team", "Value" } },
        { "VALUE,label,TITLE,Team", { "Value", "Team", "Card Name" } }, // named twice: printed once
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.fields);
        ASSERT_EQ(run(QString::fromLatin1(row.fields), {}, {}, {}), 0) << err.toStdString();
        QProcess text;
        // -layout keeps a caption and its value on one line, and "-" sends the text to standard
        // output.
        text.start(tool,
            { QStringLiteral("-layout"), dir.filePath(QStringLiteral("out.pdf")), QStringLiteral("-") });
        ASSERT_TRUE(text.waitForFinished(30000));
        QStringList captions;
        for (const QString& line : QString::fromUtf8(text.readAllStandardOutput()).split(u'\n')) {
            // Takes the text before the first pair of blanks. A caption with one blank in it, such
            // as "Card Name", stays whole, while the wider gap before the value ends it. The
            // filter below then drops the title, the footer and empty lines.
            const QString caption = line.trimmed().section(QStringLiteral("  "), 0, 0);
            if (QStringList({ "Card Name", "Team", "Value" }).contains(caption))
                captions << caption;
        }
        EXPECT_EQ(captions, row.captions);
    }
}

TEST_F(CustomBatchTest, TheChoicesAreInTheHelp)
{
    QCommandLineParser parser;
    addReportBatchOptions(parser);
    const QString help = parser.helpText();
    for (const char* option : { "--fields", "--sort", "--from", "--to" })
        EXPECT_TRUE(help.contains(QLatin1String(option))) << option;
    EXPECT_TRUE(help.contains(QStringLiteral("CONTENTS")));
    // Brand is the default caption, so this relies on SetUp having reset the slots.
    EXPECT_TRUE(help.contains(QStringLiteral("Brand (ARTIST)"))) << "the captions beside the record names";
}

TEST_F(CustomBatchTest, TheDefinitionPrintsTheNamedFieldsOverTheRange)
{
    QString error;
    // The sort is given in small letters, and only a low end is set: "Cards" lies above "c" and
    // "Baseball" below it. The printed value is the category itself, not the card name.
    const auto report = customBatchDefinition(QStringLiteral("CATEGORY"), QStringLiteral("category"),
        QStringLiteral("c"), {}, labelSlots(), &error);
    ASSERT_TRUE(report) << error.toStdString();
    CatalogueFile f(file);
    ASSERT_TRUE(f.open());
    const RenderOutcome outcome = renderReport(*report, f);
    EXPECT_EQ(valueColumn(outcome.pages), QStringList { "Cards" });
}

} // namespace
