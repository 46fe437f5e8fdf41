#pragma once
// Values as spreadsheets write them, read into a card's fields, and the plain
// forms a spreadsheet export writes.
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
// Dates: "12/25/1999" (month first), "1999-12-25", "25.12.1999", each with a
// time of day after it allowed ("1999-12-25 00:00:00"). A year alone ("1989")
// is kept as the text written, as a date text imported from a fixed-column CSV.

#include <QString>
#include <QStringView>
#include <QtGlobal>

#include <optional>

namespace lark::sheet {

// Cents; blank is 0; nothing when the text is not an amount or is beyond what
// a card holds.
std::optional<qint64> readAmount(QStringView text);

// What a date field stores: the day number in digits, a year alone as written,
// or "" for a blank; nothing when the text is none of the date forms.
std::optional<QString> readDate(QStringView text);

// The export's forms: 123450 -> "1234.50"; a date text holding a day number ->
// "1999-12-25" (only its own digits: "082000" is kept as it is, since the
// import would give back "82000"), blank -> "", any other text as it is.
QString amountText(qint64 cents);
QString dateText(const QString& stored);

// The guard that keeps a spreadsheet from running a cell: one apostrophe
// before a text that begins with "=", "+", "@", a tab or a carriage return,
// or with "-" and more that is not a plain number ("-5" and "-5.00" stay
// numbers, "-cmd" does not), and before a text whose own apostrophe the import
// would take off ("'=x", "''x"). unguardedCell() takes exactly that apostrophe
// off again, so unguardedCell(guardedCell(text)) == text for every text.
QString guardedCell(const QString& text);
QString unguardedCell(const QString& text);

} // namespace lark::sheet
