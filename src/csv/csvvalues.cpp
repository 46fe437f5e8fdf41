/*
 * Converts single CSV values between their bytes in the file and the program's integers, cents and
 * text. The read functions never fail: they take what they can from the front of a value, and
 * isWholeInteger() and isWholeDecimal() tell separately whether anything was left over, which
 * CsvReader uses to list unread values. Text is decoded as UTF-8 if it is well formed and as
 * Windows-1252 otherwise, with utf8Length() deciding. The write functions put bytes at a pointer
 * and return the position after the last one; they check no room and add no NUL, so the caller
 * must provide a large enough buffer.
 */
#include "csv/csvvalues.h"

#include "catalogue/cardrecord.h"
#include "catalogue/labelslots.h"
#include "runtime/formats.h"
#include "runtime/texts.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>
#include <string>

namespace lark::csv {

namespace {

    bool isDigit(char c)
    {
        return c >= '0' && c <= '9';
    }

    // Windows-1252 bytes 0x80 to 0x9F; the rest of the upper half is Latin-1.
    constexpr std::array<char16_t, 32> kHighControls = {
        0x20AC,
        0x0081,
        0x201A,
        0x0192,
        0x201E,
        0x2026,
        0x2020,
        0x2021,
        0x02C6,
        0x2030,
        0x0160,
        0x2039,
        0x0152,
        0x008D,
        0x017D,
        0x008F,
        0x0090,
        0x2018,
        0x2019,
        0x201C,
        0x201D,
        0x2022,
        0x2013,
        0x2014,
        0x02DC,
        0x2122,
        0x0161,
        0x203A,
        0x0153,
        0x009D,
        0x017E,
        0x0178,
    };

    // The length of the well-formed UTF-8 in `bytes`, or -1 when they are not UTF-8.
    // With `cut`, an unfinished sequence at the end is left out of the length.
    qsizetype utf8Length(std::string_view bytes, bool cut, size_t* bad = nullptr)
    {
        const size_t n = bytes.size();
        size_t i = 0;
        while (i < n) {
            if (n - i >= 8) { // eight ASCII bytes at a time
                std::uint64_t word;
                // Copying into the word avoids an unaligned read. The mask tests the top bit of
                // all eight bytes, so one non-ASCII byte sends the loop to the step-by-step check
                // below.
                std::memcpy(&word, bytes.data() + i, 8);
                if ((word & 0x8080808080808080ULL) == 0) {
                    i += 8;
                    continue;
                }
            }
            const auto c = static_cast<unsigned char>(bytes[i]);
            if (c < 0x80) {
                ++i;
                continue;
            }
            size_t length;
            char32_t point, least;
            // The lead byte gives the length and the first bits of the code point. `least` is the
            // smallest code point that needs that length, used below to refuse overlong forms.
            if ((c & 0xE0) == 0xC0) {
                length = 2, point = c & 0x1F, least = 0x80;
            } else if ((c & 0xF0) == 0xE0) {
                length = 3, point = c & 0x0F, least = 0x800;
            } else if ((c & 0xF8) == 0xF0) {
                length = 4, point = c & 0x07, least = 0x10000;
            } else {
                // A continuation byte or an impossible lead byte cannot start a character. `bad`
                // gets the index of the character's first byte here and in the later failures, not
                // that of the byte that broke it.
                return bad ? (*bad = i, -1) : -1;
            }
            for (size_t k = 1; k < length; ++k) {
                // The bytes ran out inside a character. With `cut` that is expected, as the cap
                // may fall between its bytes, so the length stops before it.
                if (i + k >= n)
                    return cut ? static_cast<qsizetype>(i) : (bad ? (*bad = i, -1) : -1);
                const auto next = static_cast<unsigned char>(bytes[i + k]);
                if ((next & 0xC0) != 0x80)
                    return bad ? (*bad = i, -1) : -1;
                point = (point << 6) | (next & 0x3F);
            }
            // Refuses overlong forms, values past the Unicode range and surrogates. The bytes C0
            // 80, for example, give point 0, which is below 0x80.
            if (point < least || point > 0x10FFFF || (point >= 0xD800 && point <= 0xDFFF))
                return bad ? (*bad = i, -1) : -1;
            i += length;
        }
        return static_cast<qsizetype>(n);
    }

    QString fromWindows1252(std::string_view bytes)
    {
        // One byte becomes exactly one UTF-16 unit, so the size is known beforehand and the loop
        // fills each place.
        QString text(static_cast<qsizetype>(bytes.size()), Qt::Uninitialized);
        QChar* out = text.data();
        for (const char byte : bytes) {
            const auto c = static_cast<unsigned char>(byte);
            *out++ = QChar(c >= 0x80 && c < 0xA0 ? kHighControls[c - 0x80] : char16_t(c));
        }
        return text;
    }

} // namespace

namespace {
    // What the fields without a label slot are called in the file's documentation.
    struct Unslotted
    {
        int field;
        const char* name;
    };
    constexpr Unslotted kUnslotted[] = {
        { F::PictureFile, "Picture file" },
        { F::Deleted, "Deleted" },
        { F::CreatedDate, "created: day number" },
        { F::CreatedTime, "created: time" },
        { F::ChangedDate, "changed: day number" },
        { F::ChangedTime, "changed: time" },
        { F::BrandKey, "brand-first list text" },
        { F::CardNameKey, "name-first list text" },
        { F::Notes, "Notes" },
        { F::Statistics, "Statistics" },
    };

    QString captionOfField(int field)
    {
        // Slots count from 1 and are searched before kUnslotted, so a label slot's caption wins. A
        // field found in neither gives an empty string, and columnName() then shows the number
        // alone.
        for (int slot = 1; slot <= kLabelSlotCount; ++slot)
            if (labelSlotField(slot) == field)
                return defaultCaption(slot);
        for (const Unslotted& u : kUnslotted)
            if (u.field == field)
                return QString::fromLatin1(u.name);
        return {};
    }
} // namespace

QString columnName(int column)
{
    // Columns count from 1. A column past the last stored field is allowed, since a line may hold
    // too many values, and is named by its number.
    const auto fields = storedFields();
    const QString caption = column >= 1 && size_t(column) <= fields.size()
        ? captionOfField(fields[size_t(column) - 1]->number)
        : QString();
    return caption.isEmpty() ? CsvText::tr("column %1").arg(column)
                             : CsvText::tr("column %1 (%2)").arg(column).arg(caption);
}

qint64 readInteger(std::string_view text, qint64 min, qint64 max)
{
    size_t i = 0;
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-'))
        negative = text[i++] == '-';
    // The value sticks at this ceiling instead of overflowing, however many digits follow. "-12
    // cards" reads -12, and a text without leading digits reads 0.
    constexpr qint64 kCeiling = qint64(1) << 40; // far beyond any field's range
    qint64 value = 0;
    for (; i < text.size() && isDigit(text[i]); ++i)
        value = std::min(kCeiling, value * 10 + (text[i] - '0'));
    return std::clamp(negative ? -value : value, min, max);
}

namespace {
    std::string_view withoutTrailingBlanks(std::string_view text)
    {
        while (!text.empty() && (text.back() == ' ' || text.back() == '\t'))
            text.remove_suffix(1);
        return text;
    }

    // Steps over digits from `i`; returns how many there were.
    size_t digitsAt(std::string_view text, size_t& i)
    {
        const size_t from = i;
        while (i < text.size() && isDigit(text[i]))
            ++i;
        return i - from;
    }
} // namespace

// An empty value counts as whole, so a blank column is not reported as unread. "12 " passes, while
// "12 cards" and a lone "+" do not.
bool isWholeInteger(std::string_view text)
{
    text = withoutTrailingBlanks(text);
    if (text.empty())
        return true;
    size_t i = text[0] == '+' || text[0] == '-' ? 1 : 0;
    return digitsAt(text, i) > 0 && i == text.size();
}

bool isWholeDecimal(std::string_view text)
{
    text = withoutTrailingBlanks(text);
    if (text.empty())
        return true;
    size_t i = text[0] == '+' || text[0] == '-' ? 1 : 0;
    size_t digits = digitsAt(text, i);
    // Digits on either side of the point are enough: "5." and ".5" pass, "." does not. An exponent
    // needs digits of its own, so "1e" is refused here although readCents() reads it as 1.
    if (i < text.size() && text[i] == '.') {
        ++i;
        digits += digitsAt(text, i);
    }
    if (digits == 0)
        return false;
    if (i < text.size() && (text[i] == 'e' || text[i] == 'E')) {
        ++i;
        if (i < text.size() && (text[i] == '+' || text[i] == '-'))
            ++i;
        if (digitsAt(text, i) == 0)
            return false;
    }
    return i == text.size();
}

// Works on decimal digits rather than floating point, so halves round exactly. "1.005" gives
// digits "1005" and shift -1, so three digits are whole cents: 100, and the next digit, 5, rounds
// it up to 101.
qint64 readCents(std::string_view text)
{
    const size_t n = text.size();
    size_t i = 0;
    bool negative = false;
    if (i < n && (text[i] == '+' || text[i] == '-'))
        negative = text[i++] == '-';

    // The number is `digits` (leading zeros dropped) times ten to the power of
    // (exponent - fractionDigits).
    std::string digits;
    qint64 fractionDigits = 0;
    bool any = false;
    for (; i < n && isDigit(text[i]); ++i) {
        any = true;
        if (!digits.empty() || text[i] != '0')
            digits += text[i];
    }
    if (i < n && text[i] == '.') {
        for (++i; i < n && isDigit(text[i]); ++i) {
            any = true;
            // Zeros dropped from `digits` still count here, or the scale would be lost: "0.05"
            // keeps the digit 5 with two fraction digits and gives 5 cents.
            ++fractionDigits;
            if (!digits.empty() || text[i] != '0')
                digits += text[i];
        }
    }
    if (!any || digits.empty())
        return 0;

    qint64 exponent = 0;
    if (i < n && (text[i] == 'e' || text[i] == 'E')) {
        size_t j = i + 1;
        bool negativeExponent = false;
        if (j < n && (text[j] == '+' || text[j] == '-'))
            negativeExponent = text[j++] == '-';
        // The cap keeps a long exponent from overflowing; a value that large has long been decided
        // by the tests on `whole`.
        for (; j < n && isDigit(text[j]); ++j)
            exponent = std::min<qint64>(1000000, exponent * 10 + (text[j] - '0'));
        if (negativeExponent)
            exponent = -exponent;
    }

    constexpr int kMostDigits = 15; // kMoneyMax has 15 digits as cents
    const qint64 shift = exponent - fractionDigits + 2; // cents = digits * 10^shift
    const auto count = static_cast<qint64>(digits.size());
    const qint64 whole = count + shift; // digits of the cents before rounding
    qint64 cents = 0;
    // The first digit is never zero, so more than 15 digits before rounding is certainly past the
    // maximum, and the loops below never build a number too large for qint64.
    if (whole > kMostDigits) {
        cents = kMoneyMax;
    } else if (whole > 0) {
        const qint64 kept = std::min(whole, count);
        for (qint64 k = 0; k < kept; ++k)
            cents = cents * 10 + (digits[k] - '0');
        // A positive exponent can ask for more digits than were given: "2e3" has one digit and
        // whole 6, so five zeros follow, giving 200000 cents.
        for (qint64 k = kept; k < whole; ++k)
            cents *= 10;
        if (whole < count && digits[whole] >= '5')
            ++cents;
    } else if (whole == 0 && digits[0] >= '5') {
        // No digit reaches whole cents, but the first is the tenths of a cent: "0.005" becomes 1.
        // With `whole` below 0, as for "0.0005", the result stays 0.
        cents = 1;
    }
    // Rounding up can carry past the maximum, so the limit is applied again. The sign comes last,
    // which makes halves round away from zero on both sides.
    cents = std::min(cents, kMoneyMax);
    return negative ? -cents : cents;
}

bool isUtf8(std::string_view bytes, bool cut)
{
    return utf8Length(bytes, cut) >= 0;
}

qsizetype firstNonUtf8(std::string_view bytes)
{
    size_t bad = 0;
    return utf8Length(bytes, false, &bad) >= 0 ? -1 : static_cast<qsizetype>(bad);
}

QString decodeText(std::string_view bytes, bool cut, int width)
{
    // ASCII, the common case: one character a byte, so within the width as it stands.
    size_t ascii = 0;
    while (ascii < bytes.size() && static_cast<unsigned char>(bytes[ascii]) < 0x80)
        ++ascii;
    if (ascii == bytes.size() && width > 0 && bytes.size() <= size_t(width)) {
        // Trailing spaces are dropped, but not tabs.
        while (ascii > 0 && bytes[ascii - 1] == ' ')
            --ascii;
        return QString::fromLatin1(bytes.data(), static_cast<qsizetype>(ascii));
    }
    const qsizetype length = utf8Length(bytes, cut);
    if (length >= 0)
        return fitToWidth(QString::fromUtf8(bytes.data(), length), width);
    // In Windows-1252 one byte is one character, so the first `width` bytes are all that is
    // needed. A negative width counts as 0.
    return clip(fromWindows1252(bytes.substr(0, std::min<size_t>(bytes.size(), std::max(width, 0)))));
}

// Needs room for three bytes per UTF-16 unit of the text, plus the two quotes. A doubled quote
// takes two bytes, and a surrogate pair takes four for its two units.
char* writeQuoted(char* out, QStringView text)
{
    text = clippedView(text);
    *out++ = '"';
    const char16_t* p = text.utf16();
    const char16_t* const end = p + text.size();
    while (p < end) {
        char32_t c = *p++;
        if (c < 0x80) {
            if (c == '"')
                *out++ = '"';
            *out++ = static_cast<char>(c);
            continue;
        }
        if (QChar::isHighSurrogate(c) && p < end && QChar::isLowSurrogate(*p))
            c = QChar::surrogateToUcs4(char16_t(c), *p++);
        else if (QChar::isSurrogate(c))
            c = 0xFFFD; // a lone half of a pair stands for no character
        // The branches write all but the last byte, which has the same form for each length and
        // follows them. U+00E9 becomes C3 here and A9 below.
        if (c < 0x800) {
            *out++ = static_cast<char>(0xC0 | (c >> 6));
        } else if (c < 0x10000) {
            *out++ = static_cast<char>(0xE0 | (c >> 12));
            *out++ = static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        } else {
            *out++ = static_cast<char>(0xF0 | (c >> 18));
            *out++ = static_cast<char>(0x80 | ((c >> 12) & 0x3F));
            *out++ = static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        }
        *out++ = static_cast<char>(0x80 | (c & 0x3F));
    }
    *out++ = '"';
    return out;
}

// Takes text that is already UTF-8 and copies it without decoding. For other bytes it returns null
// before writing anything, so the caller can still use `out` for another way. The room needed is
// at most twice the bytes plus two.
char* writeQuotedUtf8(char* out, std::string_view bytes, int width)
{
    if (utf8Length(bytes, false) < 0)
        return nullptr;
    // Cut after `width` characters: at the lead byte of the next one. Bytes
    // no more than the width hold no more characters than it.
    size_t end = bytes.size();
    if (width >= 0 && bytes.size() > size_t(width)) {
        end = 0;
        // Continuation bytes are passed without counting, so a character is never split. With
        // width 2 and the bytes 61 C3 A9 62, the loop stops at 62 and keeps three bytes.
        for (int characters = 0; end < bytes.size(); ++end) {
            if ((static_cast<unsigned char>(bytes[end]) & 0xC0) != 0x80 && characters++ == width)
                break;
        }
    }
    // Done after the cut, so spaces left at the end by the cut go as well.
    while (end > 0 && bytes[end - 1] == ' ')
        --end;
    *out++ = '"';
    const char* from = bytes.data();
    const char* const stop = from + end;
    while (from < stop) {
        const auto* quote = static_cast<const char*>(std::memchr(from, '"', size_t(stop - from)));
        // Each piece includes its quote, and the second one is added after the copy.
        const char* const upTo = quote ? quote + 1 : stop;
        std::memcpy(out, from, size_t(upTo - from));
        out += upTo - from;
        if (quote)
            *out++ = '"'; // a quote inside is written twice
        from = upTo;
    }
    *out++ = '"';
    return out;
}

namespace {
    char* writeMagnitude(char* out, quint64 magnitude)
    {
        char digits[24];
        char* p = digits + sizeof digits;
        // Digits come out last first, so they are filled in from the end of the buffer; 24 places
        // hold the 20 digits of the largest quint64. Testing after the first pass lets zero write
        // "0".
        do {
            *--p = static_cast<char>('0' + magnitude % 10);
            magnitude /= 10;
        } while (magnitude);
        const size_t n = static_cast<size_t>(digits + sizeof digits - p);
        std::memcpy(out, p, n);
        return out + n;
    }

    quint64 magnitudeOf(qint64 value)
    {
        // Subtracting as unsigned also works for the smallest qint64, whose negation would
        // overflow.
        return value < 0 ? 0 - static_cast<quint64>(value) : static_cast<quint64>(value);
    }
} // namespace

char* writeInteger(char* out, qint64 value)
{
    if (value < 0)
        *out++ = '-';
    return writeMagnitude(out, magnitudeOf(value));
}

char* writeCents(char* out, qint64 cents)
{
    // The sign is written apart from the magnitude, because -5 / 100 is 0 and would lose it: -5
    // cents must come out as "-0.05".
    const quint64 magnitude = magnitudeOf(cents);
    if (cents < 0)
        *out++ = '-';
    out = writeMagnitude(out, magnitude / 100);
    *out++ = '.';
    *out++ = static_cast<char>('0' + magnitude % 100 / 10);
    *out++ = static_cast<char>('0' + magnitude % 10);
    return out;
}

} // namespace lark::csv
