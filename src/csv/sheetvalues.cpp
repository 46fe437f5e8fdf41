#include "csv/sheetvalues.h"

#include "runtime/formats.h"
#include "runtime/typedvalues.h"

#include <QDate>

#include <cstdio>

namespace lark::sheet {

namespace {

    bool isAsciiDigit(QChar c)
    {
        return c >= QLatin1Char('0') && c <= QLatin1Char('9');
    }

} // namespace

std::optional<qint64> readAmount(QStringView text)
{
    return lark::readAmount(text);
}

std::optional<QString> readDate(QStringView text)
{
    return lark::readDate(text);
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
    // the sheet as "82000", so such a text is written as it is. So is a day
    // before 1 January 1801, which no date read from a sheet names.
    if (!date.isValid() || date.year() < 1801 || text != QString::number(day))
        return text;
    char iso[16];
    std::snprintf(iso, sizeof iso, "%04d-%02d-%02d", date.year(), date.month(), date.day());
    return QString::fromLatin1(iso);
}

QString guardedCell(const QString& text)
{
    return needsGuard(QStringView(text)) ? QLatin1Char('\'') + text : text;
}

namespace {

    // Whether the text's first character is a guard the import takes off.
    bool startsWithGuard(QStringView text)
    {
        return text.size() >= 2 && text.front() == QLatin1Char('\'')
            && (text[1] == QLatin1Char('\'') || detail::startsFormula(text.mid(1)));
    }

} // namespace

QString unguardedCell(const QString& text)
{
    return startsWithGuard(text) ? text.mid(1) : text;
}

} // namespace lark::sheet
