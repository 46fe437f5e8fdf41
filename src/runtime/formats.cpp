/*
 * Converts text, dates, times and money between their stored forms and the strings a user sees or
 * types. Cutting, padding and comparing text rest on two helpers, one stepping over surrogate
 * pairs and one finding where the trailing spaces begin. Dates pass through Qt's Julian day,
 * shifted by a fixed day zero, and typed dates and amounts go to readDate and readAmount, whose
 * results are converted or passed on. The only state is two constants computed on first use.
 */
#include "runtime/formats.h"

#include "runtime/typedvalues.h"

#include <QDateTime>

namespace lark {

// ---- Text ------------------------------------------------------------------

namespace {

    // The UTF-16 index just past the first `width` code points of `text`.
    qsizetype indexAfterCodePoints(QStringView text, int width)
    {
        // A high surrogate takes two units only when a low one follows, so a lone half at the end
        // can't push the index past the text. For "a", a surrogate pair and "b" with width 2, i
        // goes 0, 1, 3.
        qsizetype i = 0;
        for (int n = 0; n < width && i < text.size(); ++n) {
            const bool pair
                = text[i].isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate();
            i += pair ? 2 : 1;
        }
        return i;
    }

} // namespace

int codePointCount(const QString& text)
{
    int count = 0;
    for (qsizetype i = 0; i < text.size(); ++count) {
        const bool pair = text[i].isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate();
        i += pair ? 2 : 1;
    }
    return count;
}

QString cutToWidth(const QString& text, int width)
{
    if (width <= 0)
        return QString();
    if (text.size() <= width)
        return text; // no more characters than UTF-16 units
    const qsizetype end = indexAfterCodePoints(text, width);
    // The end is reached when pairs make the text longer in units than in characters; returning
    // `text` itself then shares its buffer.
    return end == text.size() ? text : text.left(end);
}

// Strips u' ' alone, so tabs and line breaks stay. The view points into the caller's text and must
// not outlive it.
QStringView clippedView(QStringView text)
{
    qsizetype end = text.size();
    while (end > 0 && text[end - 1] == u' ')
        --end;
    return text.left(end);
}

QString clip(const QString& text)
{
    const qsizetype end = clippedView(text).size();
    return end == text.size() ? text : text.left(end);
}

// Cutting first matters, as the cut can leave a new trailing blank: "ab cd" at width 3 becomes "ab
// " and then "ab".
QString fitToWidth(const QString& text, int width)
{
    return clip(cutToWidth(text, width));
}

bool sameText(const QString& a, const QString& b)
{
    return clippedView(a) == clippedView(b);
}

QString padToWidth(const QString& text, int width)
{
    QString result = cutToWidth(text, width);
    // Counted in code points, not size(): one surrogate pair padded to width 4 needs three blanks,
    // though it fills two units.
    const int missing = std::max(width, 0) - codePointCount(result);
    if (missing > 0)
        result.append(QString(missing, u' '));
    return result;
}

bool isBlank(const QString& text)
{
    return clippedView(text).isEmpty();
}

// ---- Dates and times -------------------------------------------------------

namespace {

    qint64 julianDayOfDayZero()
    {
        static const qint64 jd = QDate(1800, 12, 28).toJulianDay();
        return jd;
    }

    qint64 lastDay()
    {
        static const qint64 day = QDate(9999, 12, 31).toJulianDay() - julianDayOfDayZero();
        return day;
    }

    // Plain ASCII digits only, at least one, no sign.
    bool allDigits(QStringView text)
    {
        if (text.isEmpty())
            return false;
        for (QChar c : text) {
            if (c < u'0' || c > u'9')
                return false;
        }
        return true;
    }

} // namespace

qint32 dayNumber(const QDate& date)
{
    if (!date.isValid())
        return kNoDate;
    // The range is checked in 64 bits before narrowing. Day zero itself comes out as 0, the same
    // as kNoDate.
    const qint64 day = date.toJulianDay() - julianDayOfDayZero();
    return day < 0 || day > lastDay() ? kNoDate : static_cast<qint32>(day);
}

QDate dateOfDay(qint32 day)
{
    if (day <= 0 || day > lastDay())
        return QDate();
    return QDate::fromJulianDay(julianDayOfDayZero() + day);
}

qint32 timeValue(const QTime& time)
{
    if (!time.isValid())
        return 0;
    // The added one keeps 0 free for an invalid time. 23:59:59.999 is 86399999 ms, cut to 8639999,
    // plus one gives kLastTime.
    return time.msecsSinceStartOfDay() / 10 + kFirstTime;
}

QTime timeOfValue(qint32 value)
{
    if (value < kFirstTime || value > kLastTime)
        return QTime();
    return QTime::fromMSecsSinceStartOfDay((value - kFirstTime) * 10);
}

qint32 todayDayNumber()
{
    return dayNumber(QDate::currentDate());
}

qint32 timeNow()
{
    return timeValue(QTime::currentTime());
}

QString formatDate(qint32 day)
{
    const QDate date = dateOfDay(day);
    if (!date.isValid())
        return QString();
    return QStringLiteral("%1/%2/%3")
        .arg(date.month(), 2, 10, QLatin1Char('0'))
        .arg(date.day(), 2, 10, QLatin1Char('0'))
        .arg(date.year(), 4, 10, QLatin1Char('0'));
}

std::optional<qint32> parseDate(const QString& text, int thisYear)
{
    const std::optional<QString> stored = readDate(text, thisYear);
    if (!stored)
        return std::nullopt;
    if (stored->isEmpty())
        return kNoDate;
    // The test looks at the typed text, not the stored digits, because a full date can also store
    // four digits: 1/1/1810 is day 3291.
    const QString written = text.trimmed();
    if (written.size() == 4 && allDigits(written))
        return std::nullopt; // a year alone names no day
    return stored->toInt();
}

std::optional<qint32> parseDate(const QString& text)
{
    return parseDate(text, 0);
}

QString dateTextToDisplay(const QString& dayDigits)
{
    const QString digits = dayDigits.trimmed();
    if (digits.isEmpty())
        return QString();
    // Nine digits always fit an int, so toInt() below can't overflow. Text that is refused goes
    // back with its padding.
    if (!allDigits(digits) || digits.size() > 9)
        return dayDigits;
    // Four digits are a year alone ("1989", from a spreadsheet), shown as they are:
    // the days they would number fall in 1803 to 1828, before any trading card.
    if (digits.size() == 4)
        return dayDigits;
    const QString shown = formatDate(digits.toInt());
    return shown.isEmpty() ? dayDigits : shown;
}

std::optional<QString> displayToDateText(const QString& shown, int thisYear)
{
    return readDate(shown, thisYear);
}

std::optional<QString> displayToDateText(const QString& shown)
{
    return readDate(shown);
}

// ---- Money -----------------------------------------------------------------

namespace {

    // "1234567" -> "1,234,567".
    QString groupThousands(const QString& digits)
    {
        QString grouped;
        grouped.reserve(digits.size() + digits.size() / 3);
        for (qsizetype i = 0; i < digits.size(); ++i) {
            // A comma goes in where the digits left are a multiple of three: in "1234567" before
            // index 1 (six left) and index 4 (three left).
            if (i > 0 && (digits.size() - i) % 3 == 0)
                grouped.append(u',');
            grouped.append(digits[i]);
        }
        return grouped;
    }

    // The magnitude as unsigned, so that even the most negative count has one.
    quint64 magnitude(qint64 cents)
    {
        // The cast comes before the subtraction because unsigned wrapping is defined, while
        // negating the lowest qint64 would overflow.
        return cents < 0 ? 0 - static_cast<quint64>(cents) : cents;
    }

    QString centsPart(quint64 abs)
    {
        return QStringLiteral("%1").arg(abs % 100, 2, 10, QLatin1Char('0'));
    }

} // namespace

QString formatMoney(qint64 cents)
{
    if (cents == 0)
        return QString();
    const quint64 abs = magnitude(cents);
    const QString dollars = groupThousands(QString::number(abs / 100));
    // The sign comes from `cents`, since the dollar part of -5 is 0 and would lose it.
    return (cents < 0 ? QStringLiteral("-$") : QStringLiteral("$")) + dollars + u'.' + centsPart(abs);
}

QString formatPlainMoney(qint64 cents)
{
    const quint64 abs = magnitude(cents);
    return (cents < 0 ? QStringLiteral("-") : QString()) + QString::number(abs / 100) + u'.' + centsPart(abs);
}

std::optional<qint64> parseMoney(const QString& text)
{
    return readAmount(text);
}

} // namespace lark
