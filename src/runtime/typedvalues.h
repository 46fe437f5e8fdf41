#pragma once
// Amounts and dates as collectors type them and spreadsheets write them: the
// one reader behind the main window's entries and the spreadsheet import, so
// that both take the same forms and store the same value for the same text.
//
// Amounts: with or without a currency sign or code ("$", "€", "USD"), blanks
// or apostrophes between the digits, thousands separators and either decimal
// mark: "$1,234.50", "1234.5", "1.234,50 €", "-12.30", "(12.30)" (negative),
// "1 234,50". With both marks in an amount the last one is the decimal mark; a
// mark that comes more than once groups thousands; a single mark followed by
// other than three digits is the decimal mark. A single mark followed by three
// digits ("1,234", "1.234") is read the English way (comma thousands, point
// decimal), unless the amount carries a euro sign, which reads it the other way.
// Rounded to cents half away from zero, in decimal.
//
// Dates: "12/25/1999" (month first), "1999-12-25" or "1999/12/25", and
// "25.12.1999" (day first), each with a time of day after it allowed
// ("1999-12-25 00:00:00"). The month-first and day-first forms also take a
// two-digit year ("4/5/91"): it is the latest year ending in those two digits
// that is not after this year, so in 2027 "27" is 2027 and "28" is 1928. A
// year alone ("1989") is kept as the text written. Dates before 1 January 1801
// are not read.

#include <QString>
#include <QStringView>
#include <QtGlobal>

#include <optional>

namespace lark {

// Cents; blank is 0; nothing when the text is not an amount or is beyond what
// a card holds.
std::optional<qint64> readAmount(QStringView text);

// What a date field stores for `text`: the day number in digits, a year alone
// as written, or "" for a blank; nothing when the text is none of the date
// forms. `thisYear` decides the century of a two-digit year (0: this year of
// the system clock).
std::optional<QString> readDate(QStringView text, int thisYear);
std::optional<QString> readDate(QStringView text); // readDate(text, 0)

// The year a two-digit year (0 .. 99) stands for: the latest year ending in
// those digits that is not after `thisYear`.
int fullYear(int twoDigits, int thisYear);

// The year of the local date now.
int currentYear();

} // namespace lark
