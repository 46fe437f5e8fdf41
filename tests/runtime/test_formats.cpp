/*
 * Checks the conversions between stored values and the text a user sees or types. Widths are
 * counted in code points, dates as days from 28 December 1800, times as hundredths of a second
 * from midnight plus one, and amounts as whole cents. Zero stands for no date and no time, and an
 * empty optional means that typed text was refused. Several tests feed the output of a formatter
 * back to its parser, so the two sides have to change together. The tests share constant strings
 * and one helper but no changing state, so they can run in any order.
 */
#include "runtime/formats.h"

#include <gtest/gtest.h>
#include <limits>

using namespace lark;

namespace {

// "é" precomposed (one UTF-16 unit) and a face emoji (a surrogate pair).
const QString eAcute = QString::fromUtf8("\xC3\xA9");
const QString emoji = QString::fromUtf8("\xF0\x9F\x98\x80");

// Decodes the bytes as UTF-8, so that the escapes C3 A9 in a literal become one é and not two
// Latin-1 characters.
QString u8(const char* text)
{
    return QString::fromUtf8(text);
}

} // namespace

// ---- Text ------------------------------------------------------------------

TEST(FormatsText, CountsCodePointsNotUtf16Units)
{
    EXPECT_EQ(emoji.size(), 2);
    EXPECT_EQ(codePointCount(emoji), 1);
    EXPECT_EQ(codePointCount(QString()), 0);
    // Four letters, a blank and two emoji make 7 characters, though the string holds 9 UTF-16
    // units.
    EXPECT_EQ(codePointCount(u8("Caf\xC3\xA9 ") + emoji + emoji), 7);
    // A lone surrogate is a character of its own rather than swallowing its neighbour.
    EXPECT_EQ(codePointCount(QString(QChar(0xD83D)) + u"ab"_qs), 3);
}

TEST(FormatsText, CutsAtTheWidthWithoutSplittingACharacter)
{
    struct Row
    {
        const char* name;
        QString text;
        int width;
        QString cut;
    };
    // Width 3 on "ab", emoji, "cd" keeps the whole emoji and so four UTF-16 units; counting units
    // would leave half a pair. Width 2 stops before it. A width of zero or less gives an empty
    // string.
    const Row rows[] = {
        { "ascii", u"Rookie card"_qs, 6, u"Rookie"_qs },
        { "shorter than width", u"Ace"_qs, 10, u"Ace"_qs },
        { "zero width", u"Ace"_qs, 0, QString() },
        { "negative width", u"Ace"_qs, -3, QString() },
        { "accented", u8("P\xC3\xA9p\xC3\xA9"), 2, u8("P\xC3\xA9") },
        { "emoji at the cut", u"ab"_qs + emoji + u"cd"_qs, 3, u"ab"_qs + emoji },
        { "emoji just past the cut", u"ab"_qs + emoji + u"cd"_qs, 2, u"ab"_qs },
        { "only emoji", emoji + emoji + emoji, 2, emoji + emoji },
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        const QString cut = cutToWidth(row.text, row.width);
        EXPECT_EQ(cut, row.cut);
        // A result that ends in a high surrogate has lost the second half of its pair. The test
        // for empty comes first because back() needs at least one character.
        EXPECT_FALSE(!cut.isEmpty() && cut.back().isHighSurrogate());
    }
}

TEST(FormatsText, ClipRemovesTrailingBlanksOnly)
{
    // Leading blanks are part of the text and stay; a text of nothing but blanks becomes empty.
    EXPECT_EQ(clip(u"  Ace  "_qs), u"  Ace"_qs);
    EXPECT_EQ(clip(u"     "_qs), QString());
    EXPECT_EQ(clip(u"Ace\t"_qs), u"Ace\t"_qs); // only spaces are blanks
    EXPECT_TRUE(isBlank(u"   "_qs));
    EXPECT_TRUE(isBlank(QString()));
    EXPECT_FALSE(isBlank(u"  x "_qs));
}

TEST(FormatsText, FitCutsThenClips)
{
    // The order matters: the cut at 5 leaves "Joe" and two blanks, which the clip then removes.
    // Clipping first would leave those blanks at the end.
    EXPECT_EQ(fitToWidth(u"Joe   Smith"_qs, 5), u"Joe"_qs);
    EXPECT_EQ(fitToWidth(u" "_qs + emoji + u"  x"_qs, 3), u" "_qs + emoji);
}

TEST(FormatsText, PadsToExactlyTheWidthInCodePoints)
{
    // The result has exactly the asked width, so a longer text is cut as well as a shorter one
    // filled up.
    EXPECT_EQ(padToWidth(u"Ace"_qs, 6), u"Ace   "_qs);
    EXPECT_EQ(padToWidth(u"Aces high"_qs, 4), u"Aces"_qs);
    EXPECT_EQ(padToWidth(QString(), 0), QString());
    // Two characters and three blanks make the width of 5, although the emoji takes two UTF-16
    // units and the string is 6 units long.
    const QString padded = padToWidth(emoji + eAcute, 5);
    EXPECT_EQ(codePointCount(padded), 5);
    EXPECT_EQ(padded, emoji + eAcute + u"   "_qs);
}

TEST(FormatsText, SameTextIgnoresTrailingBlanksOnly)
{
    // Blanks at the front, letter case and extra letters still make two texts differ.
    EXPECT_TRUE(sameText(u"Ace"_qs, u"Ace     "_qs));
    EXPECT_TRUE(sameText(QString(), u"   "_qs));
    EXPECT_FALSE(sameText(u" Ace"_qs, u"Ace"_qs));
    EXPECT_FALSE(sameText(u"Ace"_qs, u"ace"_qs));
    EXPECT_FALSE(sameText(u"Ace"_qs, u"Aces"_qs));
}

// ---- Day numbers and times -------------------------------------------------

TEST(FormatsDays, FixedPointsOfTheDayCount)
{
    struct Row
    {
        QDate date;
        qint32 day;
    };
    // These tie the count to the calendar. Day 0 is 28 December 1800, so 1 January 1801 is day 4,
    // and the last day of the year 9999 is 2994626.
    const Row rows[] = {
        { QDate(1800, 12, 28), 0 },
        { QDate(1800, 12, 29), 1 },
        { QDate(1801, 1, 1), 4 },
        { QDate(1999, 12, 25), 72680 },
        { QDate(2000, 3, 1), 72747 },
        { QDate(9999, 12, 31), 2994626 },
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.date.toString(Qt::ISODate).toStdString());
        EXPECT_EQ(dayNumber(row.date), row.day);
        // Day 0 has a date on the way in but means "no date" on the way back, so the return trip
        // is checked from day 1 on.
        if (row.day > 0) {
            EXPECT_EQ(dateOfDay(row.day), row.date);
        }
    }
}

TEST(FormatsDays, OutsideTheRangeIsNoDate)
{
    // An invalid date, the day before day 0 and the first day of the year 10000 give the same
    // answer, so a caller cannot tell them apart.
    EXPECT_EQ(dayNumber(QDate()), kNoDate);
    EXPECT_EQ(dayNumber(QDate(1800, 12, 27)), kNoDate);
    EXPECT_EQ(dayNumber(QDate(10000, 1, 1)), kNoDate);
    EXPECT_FALSE(dateOfDay(0).isValid());
    EXPECT_FALSE(dateOfDay(-1).isValid());
    // One more than the number of 31 December 9999.
    EXPECT_FALSE(dateOfDay(2994627).isValid());
}

TEST(FormatsDays, EveryDayAroundTwoCenturyTurnsRoundTrips)
{
    // The two spans differ in their middle year: 1900 is not a leap year and 2000 is.
    for (int startYear : { 1899, 1999 }) {
        const qint32 first = dayNumber(QDate(startYear, 1, 1));
        const qint32 last = dayNumber(QDate(startYear + 2, 12, 31));
        // 1899 to 1901 has 1095 days, 1999 to 2001 has 1096. A wrong leap rule is caught here,
        // before the loop goes through the days.
        ASSERT_EQ(last - first + 1, startYear == 1899 ? 365 * 3 : 366 + 365 * 2);
        QDate expected(startYear, 1, 1);
        // Day number and calendar date advance together. The checks inside are ASSERTs, so the
        // first wrong day ends the test and does not repeat the failure for the days after it.
        for (qint32 day = first; day <= last; ++day, expected = expected.addDays(1)) {
            ASSERT_EQ(dateOfDay(day), expected) << day;
            ASSERT_EQ(dayNumber(expected), day);
            ASSERT_EQ(parseDate(formatDate(day)), day) << formatDate(day).toStdString();
        }
    }
}

TEST(FormatsTimes, HundredthsSinceMidnightPlusOne)
{
    struct Row
    {
        QTime time;
        qint32 value;
    };
    // Midnight is 1, which leaves 0 free for "no time". Noon is 12 * 360000 + 1 = 4320001, and the
    // last hundredth of the day gives 8640000.
    const Row rows[] = {
        { QTime(0, 0), 1 },
        { QTime(0, 0, 0, 10), 2 },
        { QTime(0, 0, 1), 101 },
        { QTime(12, 0), 4320001 },
        { QTime(23, 59, 59, 990), 8640000 },
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.time.toString(u"HH:mm:ss.zzz").toStdString());
        EXPECT_EQ(timeValue(row.time), row.value);
        EXPECT_EQ(timeOfValue(row.value), row.time);
    }
    EXPECT_EQ(timeValue(QTime(23, 59, 59, 999)), 8640000); // milliseconds are cut, never carried to 8640001
    EXPECT_EQ(timeValue(QTime()), 0);
    EXPECT_FALSE(timeOfValue(0).isValid());
    EXPECT_FALSE(timeOfValue(8640001).isValid());
}

TEST(FormatsTimes, NowIsInRange)
{
    // Depends on the clock of the machine, which has to stand later than 1 January 2020.
    EXPECT_GT(todayDayNumber(), dayNumber(QDate(2020, 1, 1)));
    EXPECT_GE(timeNow(), kFirstTime);
    EXPECT_LE(timeNow(), kLastTime);
}

// ---- The date picture and date text fields ----------------------------------

TEST(FormatsDatePicture, ShowsMonthDayFourDigitYear)
{
    // Month and day always take two digits. Zero and negative day numbers print as an empty text,
    // not as a date.
    EXPECT_EQ(formatDate(72680), u"12/25/1999"_qs);
    EXPECT_EQ(formatDate(dayNumber(QDate(2001, 1, 5))), u"01/05/2001"_qs);
    EXPECT_EQ(formatDate(4), u"01/01/1801"_qs);
    EXPECT_EQ(formatDate(0), QString());
    EXPECT_EQ(formatDate(-7), QString());
}

TEST(FormatsDatePicture, ParsesTypedDates)
{
    struct Row
    {
        const char* text;
        std::optional<QDate> date; // nullopt: refused; an invalid QDate: no date (0)
    };
    // The earliest date that can be typed is 1 January 1801, day 4. 12/31/1800 is refused,
    // although dayNumber() has a number for that day. Blanks around the date are accepted, but not
    // within it, and the stored form "72680" is not taken as typed input.
    const Row rows[] = {
        { "12/25/1999", QDate(1999, 12, 25) },
        { "1/5/2001", QDate(2001, 1, 5) },
        { "01/05/2001", QDate(2001, 1, 5) },
        { "  2/29/2000 ", QDate(2000, 2, 29) },
        { "1/1/1801", QDate(1801, 1, 1) },
        { "12/31/9999", QDate(9999, 12, 31) },
        { "", QDate() },
        { "    ", QDate() },
        { "2/29/1900", std::nullopt },
        { "2/30/2000", std::nullopt },
        { "13/1/2000", std::nullopt },
        { "0/1/2000", std::nullopt },
        { "1/0/2000", std::nullopt },
        { "12/25/99", QDate(1999, 12, 25) }, // a two-digit year: the latest such year up to now
        { "12/25/01999", std::nullopt },
        { "12/31/1800", std::nullopt },
        { "1/1/0001", std::nullopt },
        { "Dec 25 1999", std::nullopt },
        { "12/25/1999x", std::nullopt },
        { "12-25-1999", std::nullopt },
        { "12/25", std::nullopt },
        { "12/25/1999/1", std::nullopt },
        { "+1/5/2001", std::nullopt },
        { "1 /5/2001", std::nullopt },
        { "\xD9\xA1/5/2001", std::nullopt }, // an Arabic-Indic digit one
        { "72680", std::nullopt },
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.text);
        const std::optional<qint32> day = parseDate(u8(row.text));
        // Refused text gives no value, while blank text gives a value equal to kNoDate. Callers
        // need both checks, or a cleared field would look like a typing error.
        if (!row.date) {
            EXPECT_FALSE(day.has_value());
        } else {
            ASSERT_TRUE(day.has_value());
            EXPECT_EQ(*day, row.date->isValid() ? dayNumber(*row.date) : kNoDate);
        }
    }
}

TEST(FormatsDateText, ShowsStoredDayDigits)
{
    struct Row
    {
        const char* stored;
        const char* shown;
    };
    // Text that is not taken for a day number comes back unchanged, trailing blanks included.
    // "1989" as a day number would fall in 1806, yet it is shown as the year it was entered as;
    // "4" is still read as a day.
    const Row rows[] = {
        { "72680", "12/25/1999" },
        { "72680               ", "12/25/1999" }, // as a blank-padded field holds it
        { "4", "01/01/1801" }, { "", "" }, { "          ", "" },
        { "0", "0" }, // not a positive day: shown as it is
        { "-5", "-5" }, { "12/25/1999", "12/25/1999" }, // already a date, from an imported file
        { "1989", "1989" }, { "1989      ", "1989      " }, // a year alone, from a spreadsheet
        { "soon", "soon" }, { "99999999999", "99999999999" }, { "2994627", "2994627" }, // past the year 9999
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.stored);
        EXPECT_EQ(dateTextToDisplay(u8(row.stored)), u8(row.shown));
    }
}

TEST(FormatsDateText, StoresTypedDatesAsDayDigits)
{
    // Three outcomes: day digits for a date, an empty text for a cleared field, and no value for
    // text that is refused.
    EXPECT_EQ(displayToDateText(u"12/25/1999"_qs), u"72680"_qs);
    EXPECT_EQ(displayToDateText(u" 1/1/1801"_qs), u"4"_qs);
    EXPECT_EQ(displayToDateText(QString()), QString()); // a cleared date stays blank, never "0"
    EXPECT_EQ(displayToDateText(u"   "_qs), QString());
    EXPECT_EQ(displayToDateText(u"2/29/1900"_qs), std::nullopt);
    EXPECT_EQ(displayToDateText(u"tomorrow"_qs), std::nullopt);
    // The dereference needs a valid date. Typed without leading zeros, it comes back with them,
    // since the day number is stored and not the typed form.
    const QString stored = *displayToDateText(u"7/4/1976"_qs);
    EXPECT_EQ(dateTextToDisplay(stored), u"07/04/1976"_qs);
}

// ---- Money -----------------------------------------------------------------

TEST(FormatsMoney, ShowsDollarsWithSeparatorsBlankWhenZero)
{
    struct Row
    {
        qint64 cents;
        const char* shown;
        const char* plain;
    };
    // The plain form has no currency sign or separators and prints zero as 0.00, where the other
    // form is blank. The smallest qint64 is included because its positive counterpart does not fit
    // in a qint64, so simply negating it would overflow.
    const Row rows[] = {
        { 123450, "$1,234.50", "1234.50" },
        { 0, "", "0.00" },
        { 5, "$0.05", "0.05" },
        { -5, "-$0.05", "-0.05" },
        { 99999, "$999.99", "999.99" },
        { 100000, "$1,000.00", "1000.00" },
        { -123456789, "-$1,234,567.89", "-1234567.89" },
        { kMoneyMax, "$9,999,999,999,999.99", "9999999999999.99" },
        { -kMoneyMax, "-$9,999,999,999,999.99", "-9999999999999.99" },
        { std::numeric_limits<qint64>::min(), "-$92,233,720,368,547,758.08", "-92233720368547758.08" },
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.cents);
        EXPECT_EQ(formatMoney(row.cents), QString::fromLatin1(row.shown));
        EXPECT_EQ(formatPlainMoney(row.cents), QString::fromLatin1(row.plain));
        // Amounts beyond kMoneyMax can be printed but not read back, so the smallest qint64 is
        // left out here. Zero passes in both forms, because blank text is read as 0.
        if (row.cents >= -kMoneyMax && row.cents <= kMoneyMax) {
            EXPECT_EQ(parseMoney(formatMoney(row.cents)), row.cents);
            EXPECT_EQ(parseMoney(formatPlainMoney(row.cents)), row.cents);
        }
    }
}

// Rounding looks at the typed digits and happens once: 2.3449999 gives 234, since its third
// decimal is 4, while rounding it first to 2.345 would give 235. The limit applies after rounding,
// so 9999999999999.994 is still the largest amount and .995 is refused.
TEST(FormatsMoney, ParsesTypedAmounts)
{
    struct Row
    {
        const char* text;
        // No value means the text was refused; blank text is not refused but counts as 0.
        std::optional<qint64> cents;
    };
    // A lone comma is read by the digits around it. With three digits after it and some before, it
    // separates thousands, so "1,234" is 123400 cents. Otherwise it is a decimal comma: "1,5" is
    // 150, "1,2345" is 123 and ",123" is 12. Where point and comma both occur, as in "1.234,50",
    // the later one marks the decimals.
    const Row rows[] = {
        { "$1,234.50", 123450 }, { "-$1,234.50", -123450 }, { "1234.5", 123450 }, { "1,234", 123400 },
        { "1,234,567.01", 123456701 }, { "-12.3", -1230 }, { "  7  ", 700 }, { ".5", 50 }, { "5.", 500 },
        { "0", 0 }, { "-0.00", 0 }, { "", 0 }, { "    ", 0 }, { "007.10", 710 },
        // Rounding past the cents: half away from zero, decided on the decimal digits.
        { "2.345", 235 }, { "2.344", 234 }, { "2.3449999", 234 }, { "-2.345", -235 }, { "-2.344", -234 },
        { "0.005", 1 }, { "-0.005", -1 }, { "0.0049", 0 }, { "1.995", 200 },
        { "0.285", 29 }, // 0.285 is just below in binary floating point
        { "1.015", 102 },
        // The limits.
        { "9999999999999.99", kMoneyMax }, { "-$9,999,999,999,999.99", -kMoneyMax },
        { "9999999999999.994", kMoneyMax },
        { "9999999999999.995", std::nullopt }, // rounds beyond the largest amount
        { "10000000000000", std::nullopt }, { "99999999999999999999999", std::nullopt },
        // The forms spreadsheets write, read as the import reads them: a decimal
        // comma, blanks between thousands, a sign after the currency, brackets.
        { "1,5", 150 }, { "12,34", 1234 }, { "1,2345", 123 }, { ",123", 12 }, { "$-5", -500 },
        { "- 5", -500 }, { "1 234", 123400 }, { "(12.30)", -1230 }, { "1.234,50", 123450 },
        { "$", 0 }, // a currency sign alone is no amount typed
        // Junk.
        { "abc", std::nullopt }, { "-", std::nullopt }, { ".", std::nullopt }, { "1.2.3", std::nullopt },
        { "12a", std::nullopt }, { "1,234.5,0", std::nullopt }, { "--5", std::nullopt },
        { "1e3", std::nullopt }, { "\xD9\xA1\xD9\xA2", std::nullopt }, // Arabic-Indic digits
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.text);
        EXPECT_EQ(parseMoney(u8(row.text)), row.cents);
    }
}
