#include "csv/sheetvalues.h"

#include "runtime/formats.h"

#include <QDate>

#include <algorithm>
#include <cstdio>

namespace lark::sheet {

namespace {

    bool isAmountBlank(QChar c)
    {
        return c.isSpace() || c == QChar(0x2009) || c == QChar(0x202F) || c == QLatin1Char('\'')
            || c == QChar(0x2019);
    }

    bool isCurrencyCode(QStringView text)
    {
        if (text.size() != 3)
            return false;
        for (QChar c : text)
            if (c < QLatin1Char('A') || c > QLatin1Char('Z'))
                return false;
        return true;
    }

    // Takes currency signs and codes, and blanks, off both ends of `text`.
    // `euro` is set when a euro sign was among them.
    QStringView withoutCurrency(QStringView text, bool& euro)
    {
        for (bool changed = true; changed;) {
            changed = false;
            text = text.trimmed();
            if (!text.isEmpty() && text.front().category() == QChar::Symbol_Currency) {
                euro = euro || text.front() == QChar(0x20AC);
                text = text.mid(1);
                changed = true;
            } else if (!text.isEmpty() && text.back().category() == QChar::Symbol_Currency) {
                euro = euro || text.back() == QChar(0x20AC);
                text.chop(1);
                changed = true;
            } else if (text.size() > 3 && isCurrencyCode(text.left(3))) {
                euro = euro || text.left(3) == u"EUR";
                text = text.mid(3);
                changed = true;
            } else if (text.size() > 3 && isCurrencyCode(text.right(3))) {
                euro = euro || text.right(3) == u"EUR";
                text.chop(3);
                changed = true;
            }
        }
        return text;
    }

    // Digits grouped by `mark` in threes after a first group of one to three.
    bool groupsThousands(QStringView digits, QChar mark)
    {
        const auto groups = digits.split(mark);
        for (qsizetype i = 0; i < groups.size(); ++i) {
            const qsizetype n = groups[i].size();
            if (i == 0 ? (n < 1 || n > 3) : n != 3)
                return false;
        }
        return true;
    }

    bool allDigits(QStringView text)
    {
        for (QChar c : text)
            if (c < QLatin1Char('0') || c > QLatin1Char('9'))
                return false;
        return true;
    }

    std::optional<qint64> centsOf(QStringView whole, QStringView fraction, bool negative)
    {
        if (!allDigits(whole) || !allDigits(fraction) || (whole.isEmpty() && fraction.isEmpty()))
            return std::nullopt;
        qint64 cents = 0;
        for (QChar c : whole) {
            cents = cents * 10 + (c.unicode() - '0');
            if (cents > kMoneyMax / 100 + 1)
                return std::nullopt;
        }
        cents *= 100;
        for (qsizetype i = 0; i < 2; ++i)
            cents += (i < fraction.size() ? fraction[i].unicode() - '0' : 0) * (i == 0 ? 10 : 1);
        if (fraction.size() > 2 && fraction[2] >= QLatin1Char('5'))
            ++cents; // half away from zero: the sign is put on afterwards
        if (cents > kMoneyMax)
            return std::nullopt;
        return negative ? -cents : cents;
    }

    bool isAsciiDigit(QChar c)
    {
        return c >= QLatin1Char('0') && c <= QLatin1Char('9');
    }

    // Reads `least` to `most` ASCII digits at `i`, as many as stand there;
    // false when fewer than `least` do.
    bool digitsAt(QStringView text, qsizetype& i, int least, int most, int* value = nullptr)
    {
        int n = 0;
        int number = 0;
        while (n < most && i < text.size() && isAsciiDigit(text[i])) {
            if (value && n < 9)
                number = number * 10 + (text[i].unicode() - '0');
            ++i;
            ++n;
        }
        if (value)
            *value = number;
        return n >= least;
    }

    // Whether `text` is a whole time of day as spreadsheets add it after a
    // date: " 0:00", "T00:00:00", " 12:30 PM", " 1:05:09.25 am".
    bool isTimeOfDay(QStringView text)
    {
        qsizetype i = 0;
        if (text.isEmpty() || (text[0] != QLatin1Char(' ') && text[0] != QLatin1Char('T')))
            return false;
        ++i;
        if (!digitsAt(text, i, 1, 2) || i >= text.size() || text[i] != QLatin1Char(':'))
            return false;
        ++i;
        if (!digitsAt(text, i, 2, 2))
            return false;
        if (i < text.size() && text[i] == QLatin1Char(':')) {
            ++i;
            if (!digitsAt(text, i, 2, 2))
                return false;
            if (i + 1 < text.size() && text[i] == QLatin1Char('.') && isAsciiDigit(text[i + 1])) {
                ++i;
                digitsAt(text, i, 1, int(text.size()));
            }
        }
        QStringView rest = text.mid(i); // nothing, or AM or PM, a blank before it or none
        if (rest.isEmpty())
            return true;
        if (rest[0] == QLatin1Char(' '))
            rest = rest.mid(1);
        const QChar half = rest.isEmpty() ? QChar() : rest[0].toLower();
        return rest.size() == 2 && (half == QLatin1Char('a') || half == QLatin1Char('p'))
            && (rest[1] == QLatin1Char('M') || rest[1] == QLatin1Char('m'));
    }

    // A time of day after a date, as spreadsheets add it, taken off: the
    // leftmost place from where the rest is a whole time of day.
    QStringView withoutTime(QStringView text)
    {
        for (qsizetype i = 0; i < text.size(); ++i)
            if ((text[i] == QLatin1Char(' ') || text[i] == QLatin1Char('T')) && isTimeOfDay(text.mid(i)))
                return text.left(i);
        return text;
    }

    // "d1 sep d2 sep d3": the three numbers of a date of one of the forms, each
    // of its own count of digits; false when `text` is not wholly of that form.
    bool dateParts(QStringView text, int least1, int most1, QStringView separators, int least2, int most2,
        int least3, int most3, int parts[3])
    {
        qsizetype i = 0;
        if (!digitsAt(text, i, least1, most1, &parts[0]) || i >= text.size() || !separators.contains(text[i]))
            return false;
        ++i;
        if (!digitsAt(text, i, least2, most2, &parts[1]) || i >= text.size() || !separators.contains(text[i]))
            return false;
        ++i;
        return digitsAt(text, i, least3, most3, &parts[2]) && i == text.size();
    }

    std::optional<QString> dayDigits(int year, int month, int day)
    {
        const qint32 number = dayNumber(QDate(year, month, day));
        if (number <= 0)
            return std::nullopt;
        return QString::number(number);
    }

} // namespace

std::optional<qint64> readAmount(QStringView text)
{
    bool euro = false;
    text = withoutCurrency(text, euro);
    if (text.isEmpty())
        return 0;
    bool negative = false;
    if (text.size() >= 2 && text.front() == QLatin1Char('(') && text.back() == QLatin1Char(')')) {
        negative = true;
        text = withoutCurrency(text.mid(1, text.size() - 2), euro);
    }
    if (!text.isEmpty() && (text.front() == QLatin1Char('-') || text.front() == QChar(0x2212))) {
        negative = !negative;
        text = withoutCurrency(text.mid(1), euro);
    } else if (!text.isEmpty() && text.front() == QLatin1Char('+')) {
        text = withoutCurrency(text.mid(1), euro);
    } else if (!text.isEmpty() && text.back() == QLatin1Char('-')) {
        negative = !negative;
        text = withoutCurrency(text.chopped(1), euro);
    }

    QString digits;
    digits.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        if (isAmountBlank(c)) {
            // A blank or an apostrophe only between digits, grouping thousands.
            if (i == 0 || i + 1 == text.size() || !text[i - 1].isDigit() || !text[i + 1].isDigit())
                return std::nullopt;
            continue;
        }
        if (!(c >= QLatin1Char('0') && c <= QLatin1Char('9')) && c != QLatin1Char(',')
            && c != QLatin1Char('.'))
            return std::nullopt;
        digits += c;
    }

    const qsizetype lastComma = digits.lastIndexOf(QLatin1Char(','));
    const qsizetype lastPoint = digits.lastIndexOf(QLatin1Char('.'));
    QChar decimal; // null: the amount has no decimal mark
    QChar thousands;
    if (lastComma >= 0 && lastPoint >= 0) {
        decimal = lastComma > lastPoint ? QLatin1Char(',') : QLatin1Char('.');
        thousands = lastComma > lastPoint ? QLatin1Char('.') : QLatin1Char(',');
    } else if (lastComma >= 0 || lastPoint >= 0) {
        const QChar mark = lastComma >= 0 ? QLatin1Char(',') : QLatin1Char('.');
        const qsizetype at = std::max(lastComma, lastPoint);
        if (digits.count(mark) > 1) {
            thousands = mark;
        } else if (at == 0 || digits.size() - at - 1 != 3) {
            decimal = mark;
        } else {
            // "1,234" or "1.234": the English reading, or the European one beside a euro sign.
            const QChar preferred = euro ? QLatin1Char(',') : QLatin1Char('.');
            (mark == preferred ? decimal : thousands) = mark;
        }
    }
    QStringView whole = digits;
    QStringView fraction;
    if (!decimal.isNull()) {
        const qsizetype at = digits.lastIndexOf(decimal);
        whole = QStringView(digits).left(at);
        fraction = QStringView(digits).mid(at + 1);
    }
    if (whole.contains(decimal.isNull() ? QChar(u'\0') : decimal))
        return std::nullopt;
    if (!thousands.isNull() && whole.contains(thousands)) {
        if (!groupsThousands(whole, thousands))
            return std::nullopt;
        QString joined = whole.toString();
        joined.remove(thousands);
        return centsOf(joined, fraction, negative);
    }
    return centsOf(whole, fraction, negative);
}

std::optional<QString> readDate(QStringView text)
{
    text = text.trimmed();
    if (text.isEmpty())
        return QString();
    qsizetype end = 0;
    if (text.size() == 4 && digitsAt(text, end, 4, 4))
        return text.toString(); // a year alone
    const QStringView date = withoutTime(text).trimmed();
    int parts[3];
    if (dateParts(date, 1, 2, u"/", 1, 2, 4, 4, parts))
        return dayDigits(parts[2], parts[0], parts[1]); // month first
    if (dateParts(date, 4, 4, u"-/", 1, 2, 1, 2, parts))
        return dayDigits(parts[0], parts[1], parts[2]);
    if (dateParts(date, 1, 2, u".", 1, 2, 4, 4, parts))
        return dayDigits(parts[2], parts[1], parts[0]); // day first
    return std::nullopt;
}

QString amountText(qint64 cents)
{
    return formatPlainMoney(cents);
}

QString dateText(const QString& stored)
{
    // A day number is what the window shows as a date: one to nine digits,
    // but not four (a year alone, kept as written), naming a day of the calendar.
    const QString text = clip(stored);
    const QStringView digits = QStringView(text).trimmed();
    bool number = false;
    if (digits.isEmpty() || digits.size() > 9 || digits.size() == 4 || (text.toInt(&number), !number))
        return text;
    qint32 day = 0;
    for (const QChar c : digits) {
        if (!isAsciiDigit(c))
            return text;
        day = day * 10 + (c.unicode() - '0');
    }
    const QDate date = dateOfDay(day);
    // Only the day's own digits: "00082000" or " 82000" would come back from
    // the sheet as "82000", so such a text is written as it is.
    if (!date.isValid() || text != QString::number(day))
        return text;
    char iso[16];
    std::snprintf(iso, sizeof iso, "%04d-%02d-%02d", date.year(), date.month(), date.day());
    return QString::fromLatin1(iso);
}

namespace {

    // Digits with at most one decimal point among or after them: "5", "5.00", "0.5", ".5".
    bool isPlainNumber(QStringView text)
    {
        bool digit = false;
        bool point = false;
        for (const QChar c : text) {
            if (isAsciiDigit(c))
                digit = true;
            else if (c == QLatin1Char('.') && !point)
                point = true;
            else
                return false;
        }
        return digit;
    }

    // Whether a spreadsheet takes a cell beginning so for a formula.
    bool startsFormula(QStringView text)
    {
        if (text.isEmpty())
            return false;
        switch (text.front().unicode()) {
        case '=':
        case '+':
        case '@':
        case '\t':
        case '\r':
            return true;
        case '-':
            return text.size() > 1 && !isPlainNumber(text.mid(1));
        default:
            return false;
        }
    }

    // Whether the text's first character is a guard the import takes off.
    bool startsWithGuard(QStringView text)
    {
        return text.size() >= 2 && text.front() == QLatin1Char('\'')
            && (text[1] == QLatin1Char('\'') || startsFormula(text.mid(1)));
    }

} // namespace

QString guardedCell(const QString& text)
{
    return startsFormula(text) || startsWithGuard(text) ? QLatin1Char('\'') + text : text;
}

QString unguardedCell(const QString& text)
{
    return startsWithGuard(text) ? text.mid(1) : text;
}

} // namespace lark::sheet
