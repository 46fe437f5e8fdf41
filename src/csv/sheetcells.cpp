#include "csv/sheetcells.h"

#include "csv/sheetexport.h"
#include "csv/sheetheadings.h"
#include "csv/sheetvalues.h"
#include "runtime/formats.h"

#include <QDate>

#include <algorithm>
#include <charconv>
#include <cstring>

namespace lark::sheet {

namespace {

    // Appends `text` as UTF-8, in quotes with every quote inside doubled when
    // `quoted`. ASCII, the common case, is written straight into the line.
    void appendText(QByteArray& line, const QString& text, bool quoted)
    {
        const qsizetype start = line.size();
        qsizetype quotes = 0;
        for (const QChar c : text) {
            if (c.unicode() >= 0x80) {
                QString doubled = text;
                if (quoted)
                    doubled.replace(QLatin1Char('"'), QStringLiteral("\"\""));
                line += quoted ? '"' + doubled.toUtf8() + '"' : doubled.toUtf8();
                return;
            }
            quotes += c == QLatin1Char('"');
        }
        line.resize(start + text.size() + (quoted ? 2 + quotes : 0));
        char* out = line.data() + start;
        if (quoted)
            *out++ = '"';
        for (const QChar c : text) {
            if (quoted && c == QLatin1Char('"'))
                *out++ = '"';
            *out++ = static_cast<char>(c.unicode());
        }
        if (quoted)
            *out++ = '"';
    }

    bool isDate(int number)
    {
        return number == F::BuyDate || number == F::CardDate;
    }

    // The cell of a text field holding `text` (already cut to its width).
    QString textCell(int number, const QString& text)
    {
        const QString clipped = clip(text);
        if (isDate(number))
            return guardedCell(dateText(clipped)); // a date text that is no day number, as it is
        return guardedCell(clipped);
    }

    // The rules of guardedCell() and sheetNeedsQuotes() for ASCII, where a
    // character is a byte.

    // What the rules need to know of a text (not empty, without its trailing blanks).
    struct Scan
    {
        bool ascii = true;
        bool quoted = false; // a blank first, a comma, a semicolon, a quote or a control character
        size_t quotes = 0; // of an ASCII text
    };

    Scan scan(std::string_view text)
    {
        // Eight bytes at a time, each test a word's: a byte of 0x80 or more
        // (not ASCII), one below 0x20 (a control character), or one that
        // equals a comma, a semicolon or a quote. The tests are exact for
        // ASCII words, and a word that is not ASCII needs no other test.
        constexpr quint64 kOnes = 0x0101010101010101ULL;
        constexpr quint64 kHighs = 0x8080808080808080ULL;
        const auto hasZero = [](quint64 word) { return (word - kOnes) & ~word & kHighs; };
        quint64 other = 0;
        quint64 special = 0;
        quint64 quote = 0;
        const char* bytes = text.data();
        size_t i = 0;
        for (; i + 8 <= text.size(); i += 8) {
            quint64 word;
            std::memcpy(&word, bytes + i, 8);
            other |= word & kHighs;
            special |= ((word - kOnes * 0x20) & ~word & kHighs) | hasZero(word ^ (kOnes * ','))
                | hasZero(word ^ (kOnes * ';'));
            quote |= hasZero(word ^ (kOnes * '"'));
        }
        bool nonAscii = other != 0;
        bool quoted = special != 0 || text.front() == ' ';
        bool quotes = quote != 0;
        for (; i < text.size(); ++i) {
            const auto byte = static_cast<unsigned char>(bytes[i]);
            nonAscii |= byte >= 0x80;
            quoted |= (byte < 0x20) | (byte == ',') | (byte == ';');
            quotes |= byte == '"';
        }
        Scan found;
        found.ascii = !nonAscii;
        found.quoted = quoted || quotes;
        if (quotes && !nonAscii) // few texts hold a quote: only those are counted
            found.quotes = size_t(std::count(text.begin(), text.end(), '"'));
        return found;
    }

    // The most bytes the cell of an ASCII text of `size` bytes takes: a
    // guard, the quotes, every byte a doubled quote; or a date of ten
    // (from a day number of a single digit).
    constexpr size_t cellBound(size_t size)
    {
        return 10 + 2 * size;
    }

    // An ASCII text (not empty, without its trailing blanks) as its cell. The
    // guard never comes before a blank: the cell's first character is a blank
    // only when the text's is.
    char* writeAsciiCell(char* out, std::string_view text, const Scan& found)
    {
        const bool guarded = sheet::needsGuard(text);
        if (found.quoted)
            *out++ = '"';
        if (guarded)
            *out++ = '\'';
        if (found.quotes == 0) {
            std::memcpy(out, text.data(), text.size());
            out += text.size();
        } else {
            for (const char c : text) {
                if (c == '"')
                    *out++ = '"';
                *out++ = c;
            }
        }
        if (found.quoted)
            *out++ = '"';
        return out;
    }

    char* writeBytes(char* out, std::string_view bytes)
    {
        std::memcpy(out, bytes.data(), bytes.size());
        return out + bytes.size();
    }

    // An ASCII date text: a day number of its own digits (no leading zero,
    // not four of them, at most nine) goes out as its date from 1801 on; any
    // other text as a text.
    char* writeAsciiDate(char* out, std::string_view text, const Scan& found)
    {
        const bool digits
            = std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
        if (!digits)
            return writeAsciiCell(out, text, found);
        if (text.size() == 4 || text.size() > 9 || (text.front() == '0' && text.size() > 1))
            return writeBytes(out, text);
        qint32 day = 0;
        for (const char c : text)
            day = day * 10 + (c - '0');
        int year = 0;
        int month = 0;
        int dayOfMonth = 0;
        dateOfDay(day).getDate(&year, &month, &dayOfMonth); // all 0 for no day
        if (year < 1801)
            return writeBytes(out, text);
        const auto writeDigits = [&](int value, int count) {
            for (int i = count - 1; i >= 0; --i, value /= 10)
                out[i] = char('0' + value % 10);
            out += count;
        };
        writeDigits(year, 4); // the calendar ends with 9999
        *out++ = '-';
        writeDigits(month, 2);
        *out++ = '-';
        writeDigits(dayOfMonth, 2);
        return out;
    }

    constexpr size_t kAmountBound = 24; // a sign, 20 digits, a point and two

    // As amountText() writes it: the sign, the whole dollars, a point and two digits of cents.
    char* writeAmount(char* out, qint64 cents)
    {
        const quint64 magnitude = cents < 0 ? 0 - static_cast<quint64>(cents) : static_cast<quint64>(cents);
        if (cents < 0)
            *out++ = '-';
        out = std::to_chars(out, out + 20, magnitude / 100).ptr;
        *out++ = '.';
        *out++ = char('0' + magnitude % 100 / 10);
        *out++ = char('0' + magnitude % 10);
        return out;
    }

    // The part of the stored bytes that an ASCII text keeps: an ASCII text's
    // characters are its bytes, so its cut is a cut of bytes, whatever follows
    // the cut; then its trailing blanks go.
    std::string_view keptPart(const FieldDef& def, std::string_view bytes)
    {
        size_t size = std::min(bytes.size(), size_t(std::max(def.width, 0)));
        while (size > 0 && bytes[size - 1] == ' ')
            --size;
        return bytes.substr(0, size);
    }

    // A text that is not ASCII, by the path of appendCell().
    void appendOtherText(QByteArray& line, int number, const FieldDef& def, std::string_view bytes)
    {
        appendValue(line,
            textCell(
                number, fitToWidth(QString::fromUtf8(bytes.data(), qsizetype(bytes.size())), def.width)));
    }

} // namespace

void appendValue(QByteArray& line, const QString& text)
{
    appendText(line, text, sheetNeedsQuotes(text));
}

void appendCell(QByteArray& line, const CardRecord& card, int number)
{
    const FieldDef& def = field(number);
    if (def.kind == FieldKind::Decimal)
        appendValue(line, amountText(card.*std::get<qint64 CardRecord::*>(def.member)));
    else
        appendValue(line, textCell(number, textOf(card, def)));
}

void appendStoredText(QByteArray& line, int number, std::string_view bytes)
{
    const FieldDef& def = field(number);
    const std::string_view text = keptPart(def, bytes);
    if (text.empty())
        return;
    const Scan found = scan(text);
    if (!found.ascii) {
        appendOtherText(line, number, def, bytes);
        return;
    }
    const qsizetype start = line.size();
    line.resize(start + qsizetype(cellBound(text.size())));
    char* out = line.data() + start;
    out = isDate(number) ? writeAsciiDate(out, text, found) : writeAsciiCell(out, text, found);
    line.resize(out - line.constData());
}

void appendStoredAmount(QByteArray& line, qint64 cents)
{
    const qsizetype start = line.size();
    line.resize(start + qsizetype(kAmountBound));
    line.resize(writeAmount(line.data() + start, cents) - line.constData());
}

void appendStoredLine(QByteArray& line, const StoredCells& cells)
{
    const auto fields = sheetFields();
    // Room for the whole line at once, every cell written straight into it; a
    // text that is not ASCII is appended as a value, and the room made again.
    std::array<std::string_view, kFieldCount> texts;
    size_t bound = 2 + fields.size();
    for (size_t i = 0; i < fields.size(); ++i) {
        const FieldDef& def = field(fields[i]);
        if (def.kind == FieldKind::Decimal) {
            bound += kAmountBound;
        } else {
            texts[i] = keptPart(def, cells.texts[i]);
            bound += cellBound(texts[i].size());
        }
    }
    qsizetype start = line.size();
    line.resize(start + qsizetype(bound));
    char* out = line.data() + start;
    for (size_t i = 0; i < fields.size(); ++i) {
        if (i > 0)
            *out++ = ',';
        const FieldDef& def = field(fields[i]);
        if (def.kind == FieldKind::Decimal) {
            out = writeAmount(out, cells.amounts[i]);
            continue;
        }
        const std::string_view text = texts[i];
        if (text.empty())
            continue;
        const Scan found = scan(text);
        if (found.ascii) {
            out = isDate(fields[i]) ? writeAsciiDate(out, text, found) : writeAsciiCell(out, text, found);
            continue;
        }
        line.resize(out - line.constData());
        appendOtherText(line, fields[i], def, cells.texts[i]);
        start = line.size();
        line.resize(start + qsizetype(bound));
        out = line.data() + start;
    }
    *out++ = '\r';
    *out++ = '\n';
    line.resize(out - line.constData());
}

void appendCardLine(QByteArray& line, const CardRecord& card)
{
    const auto fields = sheetFields();
    for (size_t i = 0; i < fields.size(); ++i) {
        if (i > 0)
            line += ',';
        appendCell(line, card, fields[i]);
    }
    line += "\r\n";
}

} // namespace lark::sheet
