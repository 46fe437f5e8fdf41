// The entries and their pictures: what each shows of the record buffer and what
// typing into it stores, refusals answered with a beep and the field selected.

#include "support/session.h"

#include "mainwindow/editing.h"
#include "runtime/formats.h"

#include <gtest/gtest.h>

using namespace lark;
using namespace lark::test;

namespace {

// The expected rows stand in tab order, so a control that moves in the tab sequence fails here
// even if its picture is unchanged.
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
    // This has to stop the test on a mismatch: the loop below runs to entries.size() and indexes
    // both tables with it, so a longer list would read past their ends.
    ASSERT_EQ(entries.size(), expected.size());
    // Slots do not follow the tab order. Theme is fourth to be reached but has slot 6, and Custom1
    // is twelfth with slot 17; each number from 1 to 18 occurs once.
    const int slots[] = { 1, 2, 3, 6, 4, 7, 5, 8, 9, 10, 11, 17, 12, 18, 13, 14, 15, 16 };
    for (size_t i = 0; i < entries.size(); ++i) {
        EXPECT_EQ(entries[i].control, expected[i].first) << i;
        EXPECT_EQ(entries[i].picture.text(), expected[i].second) << i;
        EXPECT_EQ(entries[i].slot, slots[i]) << i;
    }
    EXPECT_TRUE(entryDef(Control::Category)->combo);
    EXPECT_TRUE(entryDef(Control::Brand)->combo);
}

// One event sent to one entry. The row prepares the record buffer, names the event and its text,
// and carries its own check of what was stored.
struct EntryCase
{
    const char* name;
    Control entry;
    std::function<void(CardRecord&)> before;
    // Text entries are stored on Edited, with each change. Money and dates are parsed on Accepted
    // only, so a half-typed amount leaves the record alone.
    EventKind kind;
    QString typed;
    std::function<void(const CardRecord&)> stored;
    QString shownAfter; // what the entry shows afterwards; null: not set again
    bool refused = false;
};

std::vector<EntryCase> entryCases()
{
    const auto nothing = [](CardRecord&) {};
    // Amounts are held in hundredths: "1234.5" is stored as 123450 and shown as "$1,234.50". The
    // theme row types 49 letters and one character that takes two UTF-16 units, 51 units but 50
    // characters, which just fits s50. In the last column {} is a null text and "" an empty one,
    // and the test treats them differently.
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
        { "money that is no amount is refused", Control::Value, [](CardRecord& r) { r.value = 700; },
            EventKind::Accepted, "12 dollars", [](const CardRecord& r) { EXPECT_EQ(r.value, 700); }, {},
            true },
        { "money is not stored while typed", Control::Value, [](CardRecord& r) { r.value = 700; },
            EventKind::Edited, "9", [](const CardRecord& r) { EXPECT_EQ(r.value, 700); }, {} },
        { "a date becomes its day number", Control::CardDate, nothing, EventKind::Accepted, "12/25/1999",
            [](const CardRecord& r) { EXPECT_EQ(r.cardDate, "72680"); }, "12/25/1999" },
        { "a cleared date is blank, never 0", Control::BuyDate, [](CardRecord& r) { r.buyDate = "72680"; },
            EventKind::Accepted, "", [](const CardRecord& r) { EXPECT_EQ(r.buyDate, ""); }, "" },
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

TEST(EntryFields, TypingStoresInThePictureOrIsRefusedWithABeep)
{
    for (const EntryCase& c : entryCases()) {
        SCOPED_TRACE(c.name);
        // A new session for each row keeps the record, focus and beeps of one case out of the
        // next.
        Session s;
        s.start();
        // The buffer is prepared after start, so that nothing start loads can replace the prepared
        // value.
        c.before(s.file.record);
        // With the log emptied, a selectEntryText line found later can only come from the event
        // sent below.
        s.view.log.clear();
        const int beepsBefore = s.rt.beeps();

        s.view.send({ c.entry, c.kind, 0, c.typed });

        c.stored(s.file.record);
        EXPECT_EQ(s.rt.beeps() - beepsBefore, c.refused ? 1 : 0);
        if (c.refused) {
            EXPECT_EQ(s.view.focus, c.entry);
            EXPECT_TRUE(
                s.view.log.contains(QStringLiteral("selectEntryText %1 1 0").arg(controlName(c.entry))))
                << s.view.log.join(u'\n').toStdString();
        }
        // Tests for null, not for empty: a row with "" does demand a blank entry, while a row with
        // {} makes no demand.
        if (!c.shownAfter.isNull()) {
            EXPECT_EQ(s.view.text(c.entry), c.shownAfter);
        }
    }
}

TEST(EntryFields, ShownTextOfEachPicture)
{
    // shownText works from a record and an entry definition alone, so no window is started here.
    CardRecord r;
    r.value = 123450;
    // Five hundredths below zero: the sign goes before the currency mark, and the zero before the
    // point is kept.
    r.buyPrice = -5;
    r.cardDate = "72680";
    // A date field whose text is no day number is shown as it stands, as imported date texts are.
    r.buyDate = "abc";
    r.cardName = "Rookie";
    EXPECT_EQ(shownText(r, *entryDef(Control::Value)), "$1,234.50");
    EXPECT_EQ(shownText(r, *entryDef(Control::BuyPrice)), "-$0.05");
    EXPECT_EQ(shownText(r, *entryDef(Control::CardDate)), "12/25/1999");
    EXPECT_EQ(shownText(r, *entryDef(Control::BuyDate)), "abc");
    EXPECT_EQ(shownText(r, *entryDef(Control::CardName)), "Rookie");
    // Zero money and an empty date both show as blank, not as "$0.00" or a date.
    r.value = 0;
    r.cardDate.clear();
    EXPECT_EQ(shownText(r, *entryDef(Control::Value)), "");
    EXPECT_EQ(shownText(r, *entryDef(Control::CardDate)), "");
}

} // namespace
