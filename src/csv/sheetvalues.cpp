#include "csv/sheetvalues.h"

#include "runtime/formats.h"

#include <QDate>
#include <QRegularExpression>

#include <algorithm>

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

    // A time of day after a date, as spreadsheets add it: " 0:00", "T00:00:00", " 12:30 PM".
    QStringView withoutTime(QStringView text)
    {
        static const QRegularExpression time(
            QStringLiteral("(?:[ T]\\d{1,2}:\\d{2}(?::\\d{2}(?:\\.\\d+)?)?(?: ?[AaPp][Mm])?)$"));
        const auto match = time.match(text.toString());
        return match.hasMatch() ? text.left(match.capturedStart()) : text;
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
        if (!(c >= QLatin1Char('0') && c <= QLatin1Char('9')) && c != QLatin1Char(',') && c != QLatin1Char('.'))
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
    static const QRegularExpression yearAlone(QStringLiteral("^\\d{4}$"));
    if (yearAlone.match(text.toString()).hasMatch())
        return text.toString();
    const QStringView date = withoutTime(text).trimmed();
    static const QRegularExpression monthFirst(QStringLiteral("^(\\d{1,2})/(\\d{1,2})/(\\d{4})$"));
    static const QRegularExpression yearFirst(QStringLiteral("^(\\d{4})[-/](\\d{1,2})[-/](\\d{1,2})$"));
    static const QRegularExpression dayFirst(QStringLiteral("^(\\d{1,2})\\.(\\d{1,2})\\.(\\d{4})$"));
    if (auto m = monthFirst.match(date.toString()); m.hasMatch())
        return dayDigits(m.capturedView(3).toInt(), m.capturedView(1).toInt(), m.capturedView(2).toInt());
    if (auto m = yearFirst.match(date.toString()); m.hasMatch())
        return dayDigits(m.capturedView(1).toInt(), m.capturedView(2).toInt(), m.capturedView(3).toInt());
    if (auto m = dayFirst.match(date.toString()); m.hasMatch())
        return dayDigits(m.capturedView(3).toInt(), m.capturedView(2).toInt(), m.capturedView(1).toInt());
    return std::nullopt;
}

QString amountText(qint64 cents)
{
    return formatPlainMoney(cents);
}

QString dateText(const QString& stored)
{
    const QString text = clip(stored);
    bool number = false;
    const int day = text.toInt(&number);
    if (number && day > 0 && dateTextToDisplay(text) != text) {
        const QDate date = dateOfDay(day);
        if (date.isValid())
            return date.toString(QStringLiteral("yyyy-MM-dd"));
    }
    return text;
}

} // namespace lark::sheet
