#pragma once
// How the program holds, shows and reads text, dates, times and money.
//
// Text fields have fixed widths counted in characters (Unicode code points, not
// UTF-16 units), are padded with blanks, and compare equal but for trailing
// blanks. A date is a day number (day 0 is 28 December 1800, so 1 January 1801
// is day 4) shown as month/day/four-digit year; a time is hundredths of a
// second since midnight plus one. Money is a count of cents, shown as
// "$1,234.50" (blank when zero) and written to CSV as "1234.50".

#include <QDate>
#include <QString>
#include <QStringView>
#include <QTime>
#include <QtGlobal>
#include <optional>

namespace lark {

// ---- Text ------------------------------------------------------------------
// Widths count code points; a surrogate pair is one character and is never split
// (a lone surrogate counts as one character of its own). Negative widths act as 0.

int codePointCount(const QString& text);
QString cutToWidth(const QString& text, int width); // the first `width` code points
QString clip(const QString& text); // trailing blanks (spaces) removed; leading ones kept
QString fitToWidth(const QString& text, int width); // clip(cutToWidth(text, width))
bool sameText(const QString& a, const QString& b); // equal but for trailing blanks
QString padToWidth(const QString& text, int width); // cut, then blank-padded to exactly `width` code points
bool isBlank(const QString& text); // empty or only spaces
QStringView clippedView(QStringView text); // `text` without its trailing spaces, no copy

// ---- Dates and times -------------------------------------------------------

inline constexpr qint32 kNoDate = 0;
inline constexpr qint32 kFirstTime = 1; // midnight
inline constexpr qint32 kLastTime = 8640000; // 23:59:59.99

// The day number of `date`. An invalid date, or one outside 28 December 1800 to
// 31 December 9999, gives 0 (no date).
qint32 dayNumber(const QDate& date);
// The date of a day number; day <= 0 or a day after 31 December 9999 gives an invalid QDate.
QDate dateOfDay(qint32 day);
// Midnight is 1, 23:59:59.99 is 8640000 (milliseconds are cut to hundredths). Invalid -> 0.
qint32 timeValue(const QTime& time);
QTime timeOfValue(qint32 value); // outside 1..8640000 -> invalid QTime
qint32 todayDayNumber(); // the local date now
qint32 timeNow(); // the local time of day now

// The picture "d2": "MM/DD/YYYY" with two-digit month and day ("01/05/2001").
QString formatDate(qint32 day); // day <= 0 (or beyond the year 9999) -> ""
// The day number of a date in any of the forms the program reads
// (runtime/typedvalues.h: "12/25/1999", "4/5/91", "1999-12-25", "25.12.1999"),
// with blanks around it allowed. Blank text is 0 (no date). An impossible date
// ("2/29/1900", "13/1/2000"), a year alone ("1991", no day), any other text, or
// a date before 1801 -> nullopt. A two-digit year is read against `thisYear`.
std::optional<qint32> parseDate(const QString& text, int thisYear); // 0: this year of the system clock
std::optional<qint32> parseDate(const QString& text); // this year of the system clock

// A date text field holds the day number as decimal digits, blank-padded; blank =
// no date. "72000" -> its date as formatDate shows it; blank -> ""; text that is
// not a plain positive day number ("0", "abc", "12/25/1999" from an imported
// CSV) is returned unchanged, and so is a year alone, four digits ("1989").
// "72680" -> "12/25/1999".
QString dateTextToDisplay(const QString& dayDigits);
// What the user typed -> what the date field stores, as the spreadsheet import
// stores it: "12/25/1999" -> "72680", a year alone "1991" -> "1991"; blank ->
// "" (a cleared date stays blank, never "0"); unreadable -> nullopt. A two-digit
// year is read against `thisYear`.
std::optional<QString> displayToDateText(const QString& shown, int thisYear);
std::optional<QString> displayToDateText(const QString& shown); // this year of the system clock

// ---- Money -----------------------------------------------------------------
// A 64-bit count of cents.

inline constexpr qint64 kMoneyMax = 999999999999999; // 9,999,999,999,999.99: the largest a record holds

// The picture "N$14.2B": 123450 -> "$1,234.50", -5 -> "-$0.05", 0 -> "".
QString formatMoney(qint64 cents);
// Reads what formatMoney shows and every amount the program reads
// (runtime/typedvalues.h): "$1,234.50", "-$1,234.50", "1234.5", "1.234,50",
// "(12.30)", ".5", with blanks around it. Digits past the second decimal round
// half away from zero, in decimal ("2.345" -> 235, "-2.345" -> -235). Blank -> 0.
// Anything else, or an amount beyond +-kMoneyMax after rounding -> nullopt.
std::optional<qint64> parseMoney(const QString& text);
// The CSV form: 123450 -> "1234.50", 0 -> "0.00", -5 -> "-0.05".
QString formatPlainMoney(qint64 cents);

} // namespace lark
