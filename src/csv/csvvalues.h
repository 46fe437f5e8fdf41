#pragma once
// How one value of a CSV line becomes a field and back: the number forms, and
// the text bytes, which are UTF-8 or, for files of older Windows programs,
// Windows-1252. Everything here works on bytes, never through floating point.

#include <QString>
#include <QStringView>
#include <QtGlobal>

#include <string_view>

namespace lark::csv {

// How messages name a column of the file (counted from 1): "column 3 (Buy
// Price)", with the default caption of its field where it has one;
// "column 4" for a field that is kept but never shown, and for a column past
// the last field.
QString columnName(int column);

// Reads an optional sign and decimal digits from the start of `text`, up to the
// first other character, clamped to [min, max]. No leading digits gives 0.
qint64 readInteger(std::string_view text, qint64 min, qint64 max);

// Whether `text`, trailing blanks and tabs aside, is empty or one whole number
// as a field reads it: an optional sign and digits; for money also a decimal
// point with digits and an exponent. "12abc", "$5" and "1 234" are not.
bool isWholeInteger(std::string_view text);
bool isWholeDecimal(std::string_view text);

// Reads a decimal number from the start of `text` (sign, digits, ".", digits,
// an optional exponent) up to the first other character, as cents rounded half
// away from zero: "2.345" gives 235, "-2.345" gives -235, "1.5e2" gives 15000.
// The result is clamped to the largest amount a record holds; text that does
// not start with a number gives 0.
qint64 readCents(std::string_view text);

// Whether `bytes` are well-formed UTF-8 (no overlong forms, no surrogates,
// nothing above U+10FFFF). With `cut` set, the bytes are the start of a longer
// value, so an unfinished sequence at the very end is allowed.
bool isUtf8(std::string_view bytes, bool cut = false);

// Where in `bytes` the first byte stands that is not part of a well-formed
// UTF-8 character; -1 when they are UTF-8.
qsizetype firstNonUtf8(std::string_view bytes);

// The text a value's bytes stand for: UTF-8 when they are UTF-8, otherwise
// Windows-1252, one character per byte (0x80 is the euro sign, 0x93 a curly
// quote; the five bytes Windows leaves undefined stand for the control
// characters of the same number). `cut` as for isUtf8. The result is cut to
// `width` characters, its trailing blanks removed.
QString decodeText(std::string_view bytes, bool cut, int width);

// Writers into a buffer with room enough; each returns the end of what it wrote.

// The most bytes writeQuoted takes for `text`.
inline qsizetype quotedBound(QStringView text)
{
    return 2 + 3 * text.size();
}
inline constexpr qsizetype kNumberBound = 24; // the most bytes writeInteger or writeCents takes

// `text` without its trailing blanks, UTF-8 encoded and enclosed in double
// quotes, every double quote inside doubled.
char* writeQuoted(char* out, QStringView text);
// The most bytes writeQuotedUtf8 takes for `bytes`.
inline qsizetype quotedUtf8Bound(std::string_view bytes)
{
    return 2 + 2 * static_cast<qsizetype>(bytes.size());
}
// As writeQuoted for the text whose UTF-8 bytes are `bytes`, cut to `width`
// characters first, straight from the bytes; null when they are not UTF-8.
char* writeQuotedUtf8(char* out, std::string_view bytes, int width);
// A number in decimal digits.
char* writeInteger(char* out, qint64 value);
// Cents as a decimal with two places: 123450 -> "1234.50", -5 -> "-0.05".
char* writeCents(char* out, qint64 cents);

} // namespace lark::csv
