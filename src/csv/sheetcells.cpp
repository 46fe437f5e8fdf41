#include "csv/sheetcells.h"

#include "csv/sheetexport.h"
#include "csv/sheetheadings.h"
#include "csv/sheetvalues.h"
#include "runtime/formats.h"

#include <QDate>

#include <algorithm>
#include <charconv>
#include <cstdio>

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

    // Whether `text` (ASCII without its trailing blanks) is a cell that goes
    // out as it is: nothing to quote (no blank at its start, no comma,
    // semicolon, quote or control character) and no start that the formula
    // guard looks at.
    bool isPlainCell(std::string_view text)
    {
        switch (text.front()) {
        case ' ':
        case '=':
        case '+':
        case '@':
        case '-':
        case '\'':
            return false;
        default:
            break;
        }
        for (const char c : text) {
            const auto byte = static_cast<unsigned char>(c);
            if (byte < 0x20 || byte >= 0x7F || c == ',' || c == ';' || c == '"')
                return false;
        }
        return true;
    }

    void appendBytes(QByteArray& line, std::string_view bytes)
    {
        line.append(bytes.data(), qsizetype(bytes.size()));
    }

    // A plain date text: a day number of its own digits (no leading zero, not
    // four of them, at most nine) goes out as its date from 1801 on; any other
    // text as it is.
    void appendPlainDate(QByteArray& line, std::string_view text)
    {
        const bool digits
            = std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
        if (!digits || text.size() == 4 || text.size() > 9 || (text.front() == '0' && text.size() > 1)) {
            appendBytes(line, text);
            return;
        }
        qint32 day = 0;
        for (const char c : text)
            day = day * 10 + (c - '0');
        const QDate date = dateOfDay(day);
        if (!date.isValid() || date.year() < 1801) {
            appendBytes(line, text);
            return;
        }
        char iso[16];
        const int size
            = std::snprintf(iso, sizeof iso, "%04d-%02d-%02d", date.year(), date.month(), date.day());
        line.append(iso, size);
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
    // An ASCII text's characters are its bytes: its cut is a cut of bytes,
    // whatever follows the cut.
    size_t size = std::min(bytes.size(), size_t(std::max(def.width, 0)));
    while (size > 0 && bytes[size - 1] == ' ')
        --size;
    const std::string_view text = bytes.substr(0, size);
    if (text.empty())
        return;
    if (!isPlainCell(text)) {
        appendValue(line,
            textCell(
                number, fitToWidth(QString::fromUtf8(bytes.data(), qsizetype(bytes.size())), def.width)));
        return;
    }
    if (isDate(number))
        appendPlainDate(line, text);
    else
        appendBytes(line, text);
}

void appendStoredAmount(QByteArray& line, qint64 cents)
{
    // As amountText() writes it: the sign, the whole dollars, a point and two digits of cents.
    const quint64 magnitude = cents < 0 ? 0 - static_cast<quint64>(cents) : static_cast<quint64>(cents);
    char text[32];
    char* out = text;
    if (cents < 0)
        *out++ = '-';
    out = std::to_chars(out, text + 24, magnitude / 100).ptr; // at most 20 digits
    *out++ = '.';
    *out++ = char('0' + magnitude % 100 / 10);
    *out++ = char('0' + magnitude % 10);
    line.append(text, qsizetype(out - text));
}

void appendStoredLine(QByteArray& line, const StoredCells& cells)
{
    const auto fields = sheetFields();
    for (size_t i = 0; i < fields.size(); ++i) {
        if (i > 0)
            line += ',';
        if (field(fields[i]).kind == FieldKind::Decimal)
            appendStoredAmount(line, cells.amounts[i]);
        else
            appendStoredText(line, fields[i], cells.texts[i]);
    }
    line += "\r\n";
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
