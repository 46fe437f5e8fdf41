#pragma once
// The orders of the fields whose text is not in letter order: card numbers in
// natural order (runs of digits compare by value, so 6, 7, 30, 88, 297 and
// "RC-9" before "RC-12") and the two date fields by the day they name (a year
// alone, "1955", as the first day of that year). Letter case is ignored, as the
// catalogue's keys ignore it (ASCII letters, as SQLite's NOCASE folds them).
//
// The catalogue's indexes stay plain SQLite indexes: these orders exist only in
// the program (a view sorts by them itself, OrderBytes), never in the file's
// schema, so any SQLite tool still reads it.

#include <QByteArray>
#include <QString>
#include <QStringView>

#include <optional>
#include <string>
#include <string_view>

struct sqlite3;

namespace lark {

enum class TextOrder
{
    Letters, // character codes, letter case ignored
    Natural, // card numbers
    Dates, // the day a date field names
};
TextOrder textOrderOf(int fieldNumber);

// A key whose bytes compare (as unsigned bytes, shorter first) in natural order:
// letters folded to lower case, every run of digits as its value.
QByteArray naturalSortKey(std::string_view utf8);
QByteArray naturalSortKey(QStringView text);
// <0, 0, >0 as `a` comes before, with or after `b` in natural order.
int compareNatural(QStringView a, QStringView b);
// The same for two natural keys (unsigned bytes, the shorter first on a tie).
int compareNaturalKeys(const QByteArray& a, const QByteArray& b);

// The day a date field names: its digits as a day number, or four digits as a
// year alone, which counts as 1 January of that year. Nothing for blank or for
// text that names no day ("Spring 1987").
std::optional<qint32> dayOfDateField(QStringView stored);

// A record's place in a key's order as bytes, for a sort made in the program:
// each component of the key is appended in turn, and the bytes of two records
// compare (as unsigned bytes, the shorter first) as SQLite orders the key's
// components: a text by its UTF-8 bytes, ASCII letters folded as NOCASE folds
// them; a card number by its natural key; a date by its day (blank first, text
// that names no day after every day), then by its text; a number by value.
// Each component ends in a byte below any it holds, so a shorter text comes
// first and the next component only counts on a tie.
class OrderBytes
{
public:
    void clear() { m_bytes.clear(); }
    void appendText(std::string_view utf8, bool foldCase);
    void appendNatural(std::string_view utf8);
    void appendDate(std::string_view utf8, bool foldCase);
    void appendNumber(qint64 value);
    const std::string& bytes() const { return m_bytes; }

private:
    void appendEscaped(std::string_view bytes, bool foldCase);
    std::string m_bytes;
    std::string m_natural;
};

// Makes the orders known to `db` as SQL functions: larkspur_natural(text), the
// natural key as a blob, and larkspur_day(text), the day as an integer (NULL
// for blank, after every day for text that names none). Both can be used only
// in the program's own statements, never from a schema. False on failure.
bool registerSortOrders(sqlite3* db);
inline constexpr const char* kNaturalFunction = "larkspur_natural";
inline constexpr const char* kDayFunction = "larkspur_day";

} // namespace lark
