// The entries and their pictures: what each shows of the record buffer and what
// typing into it stores, the forms the window reads as the spreadsheet import
// does, and what cannot be read answered with a box that fixes or gives it up.

#include "support/session.h"

#include "catalogue/labelslots.h"
#include "csv/sheetheadings.h"
#include "csv/sheetimport.h"
#include "mainwindow/editing.h"
#include "mainwindow/lists.h"
#include "runtime/formats.h"
#include "runtime/typedvalues.h"

#include <gtest/gtest.h>

using namespace lark;
using namespace lark::test;

namespace {

// Walks the entry table in its given order and checks control, picture and slot of each row
// against two parallel lists. The slot is a number of its own, not the place in the tab order:
// Theme comes fourth but has slot 6, Location fifth with slot 4, and Custom1 and Custom2 have 17
// and 18 in the midst of lower ones.
TEST(EntryFields, EighteenEntriesInTabOrderWithTheirPictures)
{
    const std::vector<std::pair<Control, QString>> expected = {
        { Control::CardName, "s100" },
        { Control::Category, "s80" },
        { Control::Brand, "s80" },
        { Control::Theme, "s50" },
        { Control::Location, "s80" },
        { Control::CardNumber, "s50" },
        { Control::Series, "s80" },
        { Control::Value, "N$14.2B" },
        { Control::Team, "s50" },
        { Control::CardDate, "d2" },
        { Control::Acquired, "s50" },
        { Control::Custom1, "s50" },
        { Control::Drafted, "s80" },
        { Control::Custom2, "s50" },
        { Control::Condition, "s80" },
        { Control::BuyPrice, "N$14.2B" },
        { Control::Position, "s80" },
        { Control::BuyDate, "d2" },
    };
    const auto entries = entryDefs();
    // Has to end the test on a mismatch, since the loop below uses the index of entries for
    // expected and slots as well; a longer table would read past their ends.
    ASSERT_EQ(entries.size(), expected.size());
    const int slots[] = { 1, 2, 3, 6, 4, 7, 5, 8, 9, 10, 11, 17, 12, 18, 13, 14, 15, 16 };
    for (size_t i = 0; i < entries.size(); ++i) {
        EXPECT_EQ(entries[i].control, expected[i].first) << i;
        EXPECT_EQ(entries[i].picture.text(), expected[i].second) << i;
        EXPECT_EQ(entries[i].slot, slots[i]) << i;
    }
    EXPECT_TRUE(entryDef(Control::Category)->combo);
    EXPECT_TRUE(entryDef(Control::Brand)->combo);
}

// One event sent to one entry of a freshly started window: how the record buffer is set up, what
// is typed, and what the buffer, the entry and the message box must then show.
struct EntryCase
{
    const char* name;
    Control entry;
    std::function<void(CardRecord&)> before;
    // Text entries are stored on Edited, while typing goes on. Money and dates are read on
    // Accepted, because a half-typed amount or date would be refused or misread.
    EventKind kind;
    QString typed;
    std::function<void(const CardRecord&)> stored;
    // Null and empty differ here: {} builds a null string and skips the check, while "" is empty
    // but not null and asks that the entry be blank.
    QString shownAfter; // what the entry shows afterwards; null: not set again
    bool refused = false;
};

// Amounts are held in whole cents and dates as text holding a day number, so "1234.5" is stored as
// 123450 and "12/25/1999" as "72680". The widths are the record's: Position takes 80 characters by
// its picture but keeps 50. The Theme case types 49 letters and one trophy sign, 51 UTF-16 units
// but 50 characters, and must lose none of them.
std::vector<EntryCase> entryCases()
{
    const auto nothing = [](CardRecord&) {};
    return {
        { "text stored as typed", Control::Team, nothing, EventKind::Edited, "Yankees",
            [](const CardRecord& r) { EXPECT_EQ(r.team, "Yankees"); }, {} },
        { "trailing blanks are not kept", Control::Team, nothing, EventKind::Edited, "Mets   ",
            [](const CardRecord& r) { EXPECT_EQ(r.team, "Mets"); }, {} },
        { "position holds 50 of the 80 typed", Control::Position, nothing, EventKind::Edited,
            QString(80, u'p'), [](const CardRecord& r) { EXPECT_EQ(r.position, QString(50, u'p')); }, {} },
        { "widths count characters, not UTF-16 units", Control::Theme, nothing, EventKind::Edited,
            QString(49, u'x') + QString::fromUtf8("\xF0\x9F\x8F\x86"),
            [](const CardRecord& r) { EXPECT_EQ(codePointCount(r.theme), 50); }, {} },
        { "money shown in its picture", Control::Value, nothing, EventKind::Accepted, "1234.5",
            [](const CardRecord& r) { EXPECT_EQ(r.value, 123450); }, "$1,234.50" },
        { "money cleared is zero, shown blank", Control::BuyPrice, [](CardRecord& r) { r.buyPrice = 995; },
            EventKind::Accepted, "", [](const CardRecord& r) { EXPECT_EQ(r.buyPrice, 0); }, "" },
        { "money as a spreadsheet writes it", Control::BuyPrice, nothing, EventKind::Accepted, "1.234,50",
            [](const CardRecord& r) { EXPECT_EQ(r.buyPrice, 123450); }, "$1,234.50" },
        { "money that is no amount is refused", Control::Value, [](CardRecord& r) { r.value = 700; },
            EventKind::Accepted, "12 dollars", [](const CardRecord& r) { EXPECT_EQ(r.value, 700); }, {},
            true },
        { "money is not stored while typed", Control::Value, [](CardRecord& r) { r.value = 700; },
            EventKind::Edited, "9", [](const CardRecord& r) { EXPECT_EQ(r.value, 700); }, {} },
        { "a date becomes its day number", Control::CardDate, nothing, EventKind::Accepted, "12/25/1999",
            [](const CardRecord& r) { EXPECT_EQ(r.cardDate, "72680"); }, "12/25/1999" },
        { "a cleared date is blank, never 0", Control::BuyDate, [](CardRecord& r) { r.buyDate = "72680"; },
            EventKind::Accepted, "", [](const CardRecord& r) { EXPECT_EQ(r.buyDate, ""); }, "" },
        { "a two-digit year", Control::BuyDate, nothing, EventKind::Accepted, "4/5/91",
            [](const CardRecord& r) { EXPECT_EQ(r.buyDate, QString::number(dayNumber(QDate(1991, 4, 5)))); },
            "04/05/1991" },
        { "a year alone is kept as written", Control::CardDate, nothing, EventKind::Accepted, "1991",
            [](const CardRecord& r) { EXPECT_EQ(r.cardDate, "1991"); }, "1991" },
        { "an impossible date is refused", Control::CardDate, [](CardRecord& r) { r.cardDate = "72680"; },
            EventKind::Accepted, "2/30/2001", [](const CardRecord& r) { EXPECT_EQ(r.cardDate, "72680"); }, {},
            true },
        { "a date text from an import is kept when left unchanged", Control::CardDate,
            [](CardRecord& r) { r.cardDate = "Spring 1999"; }, EventKind::Accepted, "Spring 1999",
            [](const CardRecord& r) { EXPECT_EQ(r.cardDate, "Spring 1999"); }, "Spring 1999" },
        { "a date text from an import edited into a date", Control::CardDate,
            [](CardRecord& r) { r.cardDate = "Spring 1999"; }, EventKind::Accepted, "4/1/1999",
            [](const CardRecord& r) { EXPECT_EQ(r.cardDate, QString::number(dayNumber(QDate(1999, 4, 1)))); },
            "04/01/1999" },
    };
}

// A text that cannot be read is answered with the box; unanswered, it stays to
// be fixed (its default): the field keeps what it held, the entry is selected.
TEST(EntryFields, TypingStoresInThePictureOrIsRefusedWithTheBox)
{
    for (const EntryCase& c : entryCases()) {
        SCOPED_TRACE(c.name);
        // A new session for each case, so that a value, a focus or a message left by one case
        // cannot satisfy the next.
        Session s;
        s.start();
        // The old value goes straight into the record buffer, not through an entry. The logs are
        // cleared after it, so what is checked below comes from the one event alone.
        c.before(s.file.record);
        s.view.log.clear();
        s.rt.clearLog();

        s.view.send({ c.entry, c.kind, 0, c.typed });

        c.stored(s.file.record);
        // Counted for the accepted cases too: a text that was read must bring up no box, and a
        // refused one exactly one.
        EXPECT_EQ(s.rt.messages().size(), c.refused ? 1u : 0u) << s.rt.transcript().toStdString();
        if (c.refused) {
            EXPECT_EQ(s.view.focus, c.entry);
            EXPECT_TRUE(
                s.view.log.contains(QStringLiteral("selectEntryText %1 1 0").arg(controlName(c.entry))))
                << s.view.log.join(u'\n').toStdString();
        }
        if (!c.shownAfter.isNull()) {
            EXPECT_EQ(s.view.text(c.entry), c.shownAfter);
        }
    }
}

// Calls shownText on a bare record, without a window. Minus five cents becomes "-$0.05", the sign
// before the dollar and the cents padded to two digits; a date field holding no day number, such
// as "abc", is shown as it stands.
TEST(EntryFields, ShownTextOfEachPicture)
{
    CardRecord r;
    r.value = 123450;
    r.buyPrice = -5;
    r.cardDate = "72680";
    r.buyDate = "abc";
    r.cardName = "Rookie";
    EXPECT_EQ(shownText(r, *entryDef(Control::Value)), "$1,234.50");
    EXPECT_EQ(shownText(r, *entryDef(Control::BuyPrice)), "-$0.05");
    EXPECT_EQ(shownText(r, *entryDef(Control::CardDate)), "12/25/1999");
    EXPECT_EQ(shownText(r, *entryDef(Control::BuyDate)), "abc");
    EXPECT_EQ(shownText(r, *entryDef(Control::CardName)), "Rookie");
    // Zero and an empty date both show as blank, so a card without a price does not read "$0.00".
    r.value = 0;
    r.cardDate.clear();
    EXPECT_EQ(shownText(r, *entryDef(Control::Value)), "");
    EXPECT_EQ(shownText(r, *entryDef(Control::CardDate)), "");
}

// ---- One reader for the window and the spreadsheet import ----

// Each form as the collector types it into an entry and as a spreadsheet
// holds it in a column: both store the same value, or neither reads it.
TEST(TypedValues, TheWindowAndTheImportStoreTheSameForEachForm)
{
    // The date fields are text, so the expected day number is turned into a string before it is
    // compared.
    const auto day = [](int y, int m, int d) { return QString::number(dayNumber(QDate(y, m, d))); };
    struct DateRow
    {
        const char* typed;
        // Three outcomes: nullopt for a refused text, an empty string for a blank that is read and
        // stored as blank, and otherwise the text the field must hold.
        std::optional<QString> stored; // nullopt: not read
    };
    // The separator settles the order of the parts: with slashes the month comes first unless a
    // four-digit year leads, with dots the day does, and dashes are read with the year in front,
    // so "12-25-1999" is refused. A time after the date is dropped, and so are blanks around it.
    const DateRow dates[] = {
        { "12/25/1999", day(1999, 12, 25) },
        { "4/5/91", day(1991, 4, 5) },
        { "10/10/90", day(1990, 10, 10) },
        { "1/2/05", day(2005, 1, 2) },
        { "1999-12-25", day(1999, 12, 25) },
        { "1999/12/25", day(1999, 12, 25) },
        { "25.12.1999", day(1999, 12, 25) },
        { "25.12.99", day(1999, 12, 25) },
        { "1999-12-25 00:00:00", day(1999, 12, 25) },
        { " 7/4/1976 ", day(1976, 7, 4) },
        { "1991", QStringLiteral("1991") }, // a year alone, as written
        { "", QString() },
        { "2/30/2001", std::nullopt },
        { "13/45/2000", std::nullopt },
        { "12/25/199", std::nullopt }, // three digits are no year
        { "12-25-1999", std::nullopt },
        { "12/31/1800", std::nullopt },
        { "Summer 1990", std::nullopt },
    };
    struct AmountRow
    {
        const char* typed;
        // An empty text is an amount of 0, not an unreadable one, so 0 and nullopt must stay
        // apart.
        std::optional<qint64> cents;
    };
    // Dot and comma can each be the decimal sign: "1,234.50" and "1.234,50" both give 123450.
    // Parentheses mean a negative amount. A third decimal is rounded, the half away from zero:
    // "-2.345" is -234.5 cents and is stored as -235.
    const AmountRow amounts[] = {
        { "$1,234.50", 123450 },
        { "1234.5", 123450 },
        { "1.234,50", 123450 },
        { "1 234,50", 123450 },
        { "€1.234,50", 123450 },
        { "(12.30)", -1230 },
        { "-2.345", -235 },
        { "", 0 },
        { "12 dollars", std::nullopt },
        { "12..5", std::nullopt },
        { "1,2,3", std::nullopt },
    };

    LabelSlots slots;
    slots.setDefaults();
    slots.resetToDefaults();
    const QStringList headings { "Player", "Value", "Year" };
    // The headings are matched against the default labels. Value has to lead to the card's value
    // and Year to its cardDate, or the import half of the comparisons below fails.
    const SheetCards sheet(headings, sheet::matchHeadings(headings, slots), 82000, 100);
    // Imports one row and hands back the card, with the count of unreadable cells in the last
    // argument. The summary is new for each call, so the count belongs to this row. Callers leave
    // the column they do not test blank; a blank is read as 0 or as no date, so it adds nothing to
    // the count.
    const auto imported = [&sheet](const QString& value, const QString& year, int& unreadable) {
        SheetSummary summary;
        const CardRecord card = sheet.card({ "Ace", value, year }, 2, summary);
        unreadable = summary.unreadable;
        return card;
    };

    for (const DateRow& row : dates) {
        const QString typed = QString::fromUtf8(row.typed);
        SCOPED_TRACE(row.typed);
        CardRecord windowCard;
        // Filled beforehand so that a refusal, which must leave the text alone, can be told from
        // storing a blank.
        windowCard.cardDate = QStringLiteral("Spring");
        const bool read = storeEntry(windowCard, *entryDef(Control::CardDate), typed);
        int unreadable = 0;
        const CardRecord importCard = imported(QString(), typed, unreadable);
        EXPECT_EQ(read, row.stored.has_value());
        // The import has no box to ask with: where the window's storeEntry returns false, it
        // counts one unreadable cell.
        EXPECT_EQ(unreadable, row.stored ? 0 : 1);
        if (row.stored) {
            EXPECT_EQ(clip(windowCard.cardDate), *row.stored);
            EXPECT_EQ(clip(importCard.cardDate), *row.stored);
        } else {
            EXPECT_EQ(windowCard.cardDate, "Spring") << "the field keeps what it held";
        }
    }
    for (const AmountRow& row : amounts) {
        const QString typed = QString::fromUtf8(row.typed);
        SCOPED_TRACE(row.typed);
        CardRecord windowCard;
        // Not 0, because a blank amount stores 0 and a wrongly cleared field would then look like
        // one left alone.
        windowCard.value = 700;
        const bool read = storeEntry(windowCard, *entryDef(Control::Value), typed);
        int unreadable = 0;
        const CardRecord importCard = imported(typed, QString(), unreadable);
        EXPECT_EQ(read, row.cents.has_value());
        EXPECT_EQ(unreadable, row.cents ? 0 : 1);
        if (row.cents) {
            EXPECT_EQ(windowCard.value, *row.cents);
            EXPECT_EQ(importCard.value, *row.cents);
        } else {
            EXPECT_EQ(windowCard.value, 700) << "the field keeps what it held";
        }
    }
}

// A two-digit year is the latest year ending in those digits that is not after this year.
TEST(TypedValues, ATwoDigitYearIsTheLatestSuchYearUpToThisOne)
{
    struct Row
    {
        const char* typed;
        int thisYear;
        QDate date;
    };
    // The year itself still counts as not after this year, and month and day play no part: in
    // 2027, 27 is 2027, but 28 would be 2028 and so becomes 1928. The last two rows show the step:
    // 91 is 1991 until 2090 and 2091 from 2091 on.
    const Row rows[] = {
        { "4/5/27", 2027, QDate(2027, 4, 5) },
        { "4/5/28", 2027, QDate(1928, 4, 5) },
        { "1/1/00", 2027, QDate(2000, 1, 1) },
        { "31.12.99", 2027, QDate(1999, 12, 31) },
        { "1/1/00", 2000, QDate(2000, 1, 1) },
        { "1/1/01", 2000, QDate(1901, 1, 1) },
        { "4/5/91", 2090, QDate(1991, 4, 5) },
        { "4/5/91", 2091, QDate(2091, 4, 5) },
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(std::string(row.typed) + " in " + std::to_string(row.thisYear));
        // The reader is checked alone and then through storeEntry, which must pass the given year
        // on to it. With the year as an argument the rows do not depend on the day the test is
        // run.
        EXPECT_EQ(
            readDate(QString::fromLatin1(row.typed), row.thisYear), QString::number(dayNumber(row.date)));
        CardRecord card;
        ASSERT_TRUE(
            storeEntry(card, *entryDef(Control::BuyDate), QString::fromLatin1(row.typed), row.thisYear));
        EXPECT_EQ(card.buyDate, QString::number(dayNumber(row.date)));
    }
}

// The window reads a two-digit year against the date its clock says.
TEST(TypedValues, TheWindowReadsTwoDigitYearsAgainstItsClock)
{
    // One session serves both dates, so the window has to ask its clock at each event; a year
    // remembered from the start would fail the second pair. The same "4/5/28" is 1928 in 2027 and
    // 2028 in 2030.
    Session s;
    s.start();
    for (const auto& [today, stored] : { std::pair { QDate(2027, 6, 1), QDate(1928, 4, 5) },
             std::pair { QDate(2030, 6, 1), QDate(2028, 4, 5) } }) {
        SCOPED_TRACE(today.toString(Qt::ISODate).toStdString());
        s.rt.setDate(today);
        s.view.send({ Control::CardDate, EventKind::Accepted, 0, QStringLiteral("4/5/28") });
        EXPECT_EQ(s.file.record.cardDate, QString::number(dayNumber(stored)));
    }
}

} // namespace
