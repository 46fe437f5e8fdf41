#pragma once
// Values as spreadsheets write them, read into a card's fields, and the plain
// forms a spreadsheet export writes.
//
// Amounts and dates are read by the program's one reader (runtime/typedvalues.h),
// as the main window's entries read them.

#include <QString>
#include <QStringView>
#include <QtGlobal>

#include <optional>
#include <string_view>

namespace lark::sheet {

// Cents; blank is 0; nothing when the text is not an amount or is beyond what
// a card holds.
std::optional<qint64> readAmount(QStringView text);

// What a date field stores: the day number in digits, a year alone as written,
// or "" for a blank; nothing when the text is none of the date forms. A
// two-digit year is read against this year of the system clock.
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

// Whether guardedCell() puts an apostrophe before `text`: for a QStringView,
// and for a std::string_view of ASCII (the export's cells made from their bytes).
template <typename Text> bool needsGuard(Text text);

namespace detail {
    inline char16_t code(QChar c)
    {
        return c.unicode();
    }
    inline char16_t code(char c)
    {
        return static_cast<unsigned char>(c);
    }
    // The text after its first character.
    inline QStringView rest(QStringView text)
    {
        return text.mid(1);
    }
    inline std::string_view rest(std::string_view text)
    {
        return text.substr(1);
    }

    // Digits with at most one decimal point among or after them: "5", "5.00", "0.5", ".5".
    template <typename Text> bool isPlainNumber(Text text)
    {
        bool digit = false;
        bool point = false;
        for (const auto c : text) {
            if (code(c) >= '0' && code(c) <= '9')
                digit = true;
            else if (code(c) == '.' && !point)
                point = true;
            else
                return false;
        }
        return digit;
    }

    // Whether a spreadsheet takes a cell beginning so for a formula.
    template <typename Text> bool startsFormula(Text text)
    {
        if (text.empty())
            return false;
        switch (code(text.front())) {
        case '=':
        case '+':
        case '@':
        case '\t':
        case '\r':
            return true;
        case '-':
            return text.size() > 1 && !isPlainNumber(rest(text));
        default:
            return false;
        }
    }
} // namespace detail

template <typename Text> bool needsGuard(Text text)
{
    // A formula, or a text whose own first apostrophe the import would take off.
    return detail::startsFormula(text)
        || (text.size() >= 2 && detail::code(text[0]) == '\''
            && (detail::code(text[1]) == '\'' || detail::startsFormula(detail::rest(text))));
}

} // namespace lark::sheet
