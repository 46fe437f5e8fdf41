#include "catalogue/sortorder.h"

#include "catalogue/cardrecord.h"
#include "runtime/formats.h"

#include <QDate>

#include <sqlite3.h>

#include <algorithm>
#include <array>
#include <cstring>

namespace lark {

TextOrder textOrderOf(int fieldNumber)
{
    switch (fieldNumber) {
    case F::CardNumber:
        return TextOrder::Natural;
    case F::CardDate:
    case F::BuyDate:
        return TextOrder::Dates;
    default:
        return TextOrder::Letters;
    }
}

namespace {
    bool isDigit(char c)
    {
        return c >= '0' && c <= '9';
    }

    // A run of digits is written as '0' (where a digit sorts among the other
    // characters), the count of its digits without leading zeros in two bytes,
    // then those digits: a longer number is a larger one, equal lengths compare
    // digit by digit. Every other byte is itself, ASCII letters in lower case.
    template <class Bytes> void appendNatural(std::string_view text, Bytes& key)
    {
        key.reserve(key.size() + decltype(key.size())(text.size()) + 4);
        size_t i = 0;
        while (i < text.size()) {
            const char c = text[i];
            if (!isDigit(c)) {
                key += (c >= 'A' && c <= 'Z') ? char(c - 'A' + 'a') : c;
                ++i;
                continue;
            }
            size_t end = i;
            while (end < text.size() && isDigit(text[end]))
                ++end;
            size_t first = i;
            while (first + 1 < end && text[first] == '0')
                ++first; // a lone 0 keeps its digit
            const size_t count = std::min<size_t>(end - first, 0xffff);
            key += '0';
            key += char(count >> 8);
            key += char(count & 0xff);
            key.append(text.data() + first, decltype(key.size())(count));
            i = end;
        }
    }

    void naturalFunction(sqlite3_context* context, int, sqlite3_value** argv)
    {
        const auto* text = reinterpret_cast<const char*>(sqlite3_value_text(argv[0]));
        const int size = sqlite3_value_bytes(argv[0]);
        const QByteArray key = naturalSortKey(std::string_view(text ? text : "", size_t(text ? size : 0)));
        sqlite3_result_blob(context, key.constData(), int(key.size()), SQLITE_TRANSIENT);
    }

    // After every day a date field can name (31 December 9999 is under 3,000,000).
    constexpr sqlite3_int64 kNoDayOrder = sqlite3_int64(1) << 40;

    // The order of a date field's text: nothing for blank, else its day, or
    // kNoDayOrder for text that names none.
    std::optional<qint64> dayOrder(std::string_view utf8)
    {
        // Most fields hold a few ASCII digits: read as UTF-16 without a QString.
        std::array<char16_t, 32> ascii {};
        if (utf8.size() <= ascii.size()
            && std::all_of(utf8.begin(), utf8.end(), [](char c) { return uchar(c) < 0x80; })) {
            std::copy(utf8.begin(), utf8.end(), ascii.begin());
            const QStringView stored(ascii.data(), qsizetype(utf8.size()));
            if (clippedView(stored).isEmpty())
                return std::nullopt;
            const std::optional<qint32> day = dayOfDateField(stored);
            return day ? qint64(*day) : kNoDayOrder;
        }
        const QString stored = QString::fromUtf8(utf8.data(), qsizetype(utf8.size()));
        if (isBlank(stored))
            return std::nullopt;
        const std::optional<qint32> day = dayOfDateField(stored);
        return day ? qint64(*day) : kNoDayOrder;
    }

    void dayFunction(sqlite3_context* context, int, sqlite3_value** argv)
    {
        const auto* text = reinterpret_cast<const char*>(sqlite3_value_text(argv[0]));
        const std::optional<qint64> day
            = dayOrder(std::string_view(text ? text : "", size_t(text ? sqlite3_value_bytes(argv[0]) : 0)));
        if (day)
            sqlite3_result_int64(context, *day);
        else
            sqlite3_result_null(context);
    }
} // namespace

QByteArray naturalSortKey(std::string_view utf8)
{
    QByteArray key;
    appendNatural(utf8, key);
    return key;
}

QByteArray naturalSortKey(QStringView text)
{
    const QByteArray utf8 = text.toUtf8();
    return naturalSortKey(std::string_view(utf8.constData(), size_t(utf8.size())));
}

int compareNaturalKeys(const QByteArray& a, const QByteArray& b)
{
    const size_t shorter = size_t(std::min(a.size(), b.size()));
    const int at = shorter == 0 ? 0 : std::memcmp(a.constData(), b.constData(), shorter);
    if (at != 0)
        return at;
    return a.size() < b.size() ? -1 : (a.size() > b.size() ? 1 : 0);
}

int compareNatural(QStringView a, QStringView b)
{
    return compareNaturalKeys(naturalSortKey(a), naturalSortKey(b));
}

std::optional<qint32> dayOfDateField(QStringView stored)
{
    const QStringView digits = stored.trimmed();
    if (digits.isEmpty() || digits.size() > 9)
        return std::nullopt;
    qint32 value = 0;
    for (const QChar c : digits) {
        if (c < u'0' || c > u'9')
            return std::nullopt;
        value = value * 10 + (c.unicode() - u'0');
    }
    if (digits.size() == 4) {
        // A year alone, as a spreadsheet's Year column gives it.
        const qint32 first = dayNumber(QDate(value, 1, 1));
        return first > 0 ? std::optional<qint32>(first) : std::nullopt;
    }
    if (value <= 0 || !dateOfDay(value).isValid())
        return std::nullopt;
    return value;
}

void OrderBytes::appendEscaped(std::string_view bytes, bool foldCase)
{
    // 0 ends a component, so the bytes 0 and 1 are written as 1 followed by 1
    // and 2: both still sort below every other byte, in their own order.
    for (const char c : bytes) {
        const uchar b = uchar(c);
        if (b <= 1) {
            m_bytes += char(1);
            m_bytes += char(b + 1);
        } else {
            m_bytes += foldCase && b >= 'A' && b <= 'Z' ? char(b - 'A' + 'a') : c;
        }
    }
    m_bytes += char(0);
}

void OrderBytes::appendText(std::string_view utf8, bool foldCase)
{
    appendEscaped(utf8, foldCase);
}

void OrderBytes::appendNatural(std::string_view utf8)
{
    m_natural.clear();
    lark::appendNatural(utf8, m_natural);
    appendEscaped(m_natural, false);
}

void OrderBytes::appendDate(std::string_view utf8, bool foldCase)
{
    // SQLite puts NULL (a blank date) before every number.
    const std::optional<qint64> day = dayOrder(utf8);
    if (!day) {
        m_bytes += char(0);
    } else {
        m_bytes += char(1);
        appendNumber(*day);
    }
    appendEscaped(utf8, foldCase);
}

void OrderBytes::appendNumber(qint64 value)
{
    // Big-endian with the sign bit flipped: the bytes compare as the values.
    const quint64 bits = quint64(value) ^ (quint64(1) << 63);
    for (int shift = 56; shift >= 0; shift -= 8)
        m_bytes += char((bits >> shift) & 0xff);
}

bool registerSortOrders(sqlite3* db)
{
    constexpr int flags = SQLITE_UTF8 | SQLITE_DETERMINISTIC | SQLITE_DIRECTONLY;
    return sqlite3_create_function_v2(
               db, kNaturalFunction, 1, flags, nullptr, naturalFunction, nullptr, nullptr, nullptr)
        == SQLITE_OK
        && sqlite3_create_function_v2(
               db, kDayFunction, 1, flags, nullptr, dayFunction, nullptr, nullptr, nullptr)
        == SQLITE_OK;
}

} // namespace lark
