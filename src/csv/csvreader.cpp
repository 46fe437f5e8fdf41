#include "csv/csvreader.h"

#include "csv/csvvalues.h"
#include "runtime/formats.h"
#include "runtime/texts.h"

#include <QIODevice>

#include <algorithm>
#include <cstring>
#include <limits>

namespace lark {

namespace {

    constexpr qsizetype kBlockBytes = 1 << 20;
    constexpr size_t kNumberCap = 1024; // a number is read from its first 1024 characters

    constexpr int kShownCharacters = 40; // of a value that could not be read
    constexpr size_t kShownBytes = 4 * kShownCharacters;

    constexpr char kEndOfFile = 26; // control-Z
    constexpr char kSqliteMagic[] = "SQLite format 3"; // followed by a NUL
    constexpr qsizetype kStartBytes = 16; // what the start of a file is told by

    bool startsWith(const char* data, qsizetype size, const char* prefix, qsizetype length)
    {
        return size >= length && std::memcmp(data, prefix, static_cast<size_t>(length)) == 0;
    }

    // Whether a date text is blank or a day number the window shows as a date.
    bool holdsDayNumber(const QString& text)
    {
        const QString digits = text.trimmed();
        if (digits.isEmpty())
            return true;
        if (digits.size() > 9)
            return false;
        for (const QChar c : digits)
            if (c < QLatin1Char('0') || c > QLatin1Char('9'))
                return false;
        return dateOfDay(digits.toInt()).isValid(); // a day the window shows as a date
    }

} // namespace

CsvReader::CsvReader(QIODevice& device)
    : CsvReader(device, Options {})
{
}

CsvReader::CsvReader(QIODevice& device, Options options)
    : m_device(device)
    , m_options(options)
    , m_buffer(static_cast<size_t>(kBlockBytes))
{
}

void CsvReader::fail(Failure failure, const QString& text)
{
    if (m_failure != Failure::None)
        return;
    m_failure = failure;
    m_error = text;
    m_eof = true;
}

bool CsvReader::fill(qsizetype bytes)
{
    // Until the start of the file has been looked at, nothing is handed on.
    while ((m_end - m_pos < bytes || !m_started) && !m_eof) {
        if (m_pos > 0) {
            std::memmove(m_buffer.data(), m_buffer.data() + m_pos, static_cast<size_t>(m_end - m_pos));
            m_offset += m_pos;
            m_end -= m_pos;
            m_pos = 0;
        }
        const qint64 got = m_device.read(m_buffer.data() + m_end, kBlockBytes - m_end);
        if (got < 0) {
            fail(Failure::Device, m_device.errorString());
            break;
        }
        if (got == 0) {
            m_eof = true;
            break;
        }
        m_end += static_cast<qsizetype>(got);
        if (!m_started && m_end >= kStartBytes)
            inspectStart();
    }
    if (!m_started)
        inspectStart();
    return m_end - m_pos >= bytes;
}

// Looks at the first bytes of the file.
void CsvReader::inspectStart()
{
    m_started = true;
    const char* data = m_buffer.data();
    if (startsWith(data, m_end, kSqliteMagic, sizeof kSqliteMagic)) {
        fail(Failure::NotText, CsvText::tr("The file is a catalogue or another database, not a CSV file"));
        m_end = 0;
        return;
    }
    if (startsWith(data, m_end, "\xFF\xFE", 2) || startsWith(data, m_end, "\xFE\xFF", 2)) {
        fail(Failure::NotText, CsvText::tr("The file is UTF-16 text; save it as CSV in UTF-8 to convert it"));
        m_end = 0;
        return;
    }
    if (startsWith(data, m_end, "\xEF\xBB\xBF", 3))
        m_pos = 3; // a UTF-8 byte-order mark, as spreadsheets write
}

qint64 CsvReader::byteNumber() const
{
    return m_offset + m_pos + 1;
}

// A control-Z outside quotes, at the read position. Old programs ended their
// files with one, or padded the last block with them: when nothing but more
// control-Zs, line ends and blanks follows, it ends the file there. Anything
// else after it means the file is not such a text (a picture's signature holds
// one), and it is refused rather than read only up to that byte. Inside quotes
// a control-Z belongs to the text.
void CsvReader::endText()
{
    const qint64 byte = byteNumber();
    ++m_pos;
    while (available(1)) {
        const char c = m_buffer[m_pos];
        if (c != kEndOfFile && c != '\r' && c != '\n' && c != ' ' && c != '\t') {
            fail(Failure::NotText,
                CsvText::tr("The file holds a control-Z (byte %1) in record %2, outside any quoted value, "
                            "with more after it, so it is not a CSV text file")
                    .arg(byte)
                    .arg(m_records + 1));
            return;
        }
        ++m_pos;
    }
    m_end = m_pos;
    m_eof = true;
}

// A NUL byte outside quotes: no text file holds one there (a picture, a
// program, UTF-16 without its mark do). Inside quotes it belongs to the text.
void CsvReader::failNul()
{
    fail(Failure::NotText,
        CsvText::tr("The file holds a NUL byte (byte %1) in record %2, outside any quoted value, "
                    "so it is not a CSV text file")
            .arg(byteNumber())
            .arg(m_records + 1));
}

bool CsvReader::more()
{
    if (!available(1))
        return false;
    if (m_buffer[m_pos] == kEndOfFile)
        endText();
    return m_failure == Failure::None && m_pos < m_end;
}

bool CsvReader::atLineEnd()
{
    return available(1) && (m_buffer[m_pos] == '\r' || m_buffer[m_pos] == '\n');
}

// Steps over the line end at the read position: CR LF, or a bare LF or CR.
void CsvReader::skipLineEnd()
{
    const bool carriageReturn = m_buffer[m_pos] == '\r';
    ++m_pos;
    if (carriageReturn && available(1) && m_buffer[m_pos] == '\n')
        ++m_pos;
}

void CsvReader::skipBlanks()
{
    while (available(1)) {
        const char c = m_buffer[m_pos];
        if ((c == ' ' || c == '\t') && !isSeparator(c))
            ++m_pos;
        else
            return;
    }
}

void CsvReader::take(const char* from, qsizetype count)
{
    const size_t room = m_cap - std::min(m_cap, m_value.size());
    const auto bytes = static_cast<size_t>(count);
    if (bytes > room)
        m_cut = true;
    m_value.append(from, std::min(bytes, room));
}

// Up to the next comma or line end; the bytes are kept as the value or dropped.
void CsvReader::readUnquoted(bool keep)
{
    while (available(1)) {
        const char* begin = m_buffer.data() + m_pos;
        const char* end = m_buffer.data() + m_end;
        const char* p = begin;
        while (p < end && !isSeparator(*p) && *p != '\r' && *p != '\n' && *p != kEndOfFile && *p != '\0')
            ++p;
        if (keep)
            take(begin, p - begin);
        m_pos += p - begin;
        if (p == end)
            continue;
        if (*p == kEndOfFile)
            endText();
        else if (*p == '\0')
            failNul();
        return;
    }
}

void CsvReader::readValue(size_t cap)
{
    m_value.clear();
    m_cap = cap;
    m_cut = false;
    m_quoted = m_buffer[m_pos] == '"';
    if (!m_quoted) {
        readUnquoted(true);
        return;
    }
    const qint64 opened = byteNumber();
    ++m_pos;
    for (;;) {
        if (!available(1)) {
            fail(Failure::UnclosedQuote,
                CsvText::tr("The file ends inside a quoted value of record %1, %2, whose quote "
                            "opens at byte %3: a closing quote is missing")
                    .arg(m_records + 1)
                    .arg(m_plainValues ? CsvText::tr("column %1").arg(m_column) : csv::columnName(m_column))
                    .arg(opened));
            return;
        }
        const char* begin = m_buffer.data() + m_pos;
        const auto* quote
            = static_cast<const char*>(std::memchr(begin, '"', static_cast<size_t>(m_end - m_pos)));
        if (!quote) {
            take(begin, m_end - m_pos);
            m_pos = m_end;
            continue;
        }
        take(begin, quote - begin);
        m_pos += quote - begin + 1;
        if (available(1) && m_buffer[m_pos] == '"') {
            take("\"", 1);
            ++m_pos;
            continue;
        }
        break;
    }
    readUnquoted(false); // whatever stands between the closing quote and the next comma
}

// The value just read, as a message shows it.
void CsvReader::noteUnread()
{
    // The first record is the catalogue's header record, never listed: a file made
    // in a spreadsheet holds its column names there.
    if (m_records == 0)
        return;
    ++m_unreadCount;
    if (m_unread.size() >= size_t(kShownUnread))
        return;
    QString text = csv::decodeText(m_value, m_cut, kShownCharacters + 1);
    if (m_cut || codePointCount(text) > kShownCharacters)
        text = cutToWidth(text, kShownCharacters) + QChar(0x2026); // an ellipsis: there is more
    for (QChar& c : text)
        if (c.unicode() < 0x20 || c.unicode() == 0x7F)
            c = QLatin1Char(' ');
    if (m_quoted)
        text = QLatin1Char('"') + text + QLatin1Char('"');
    m_unread.push_back({ m_records + 1, m_column, text });
}

void CsvReader::assign(CardRecord& record, size_t index)
{
    const auto fields = storedFields();
    if (index >= fields.size()) {
        if (!m_tooLong && !m_value.empty()) {
            m_tooLong = true;
            noteUnread();
        }
        return;
    }
    const FieldDef& def = *fields[index];
    const std::string_view value = m_quoted ? std::string_view() : std::string_view(m_value);
    // A quoted number reads 0: unless the quotes hold nothing, it is not read.
    const bool quotedNumber = m_quoted && !m_value.empty();
    std::visit(
        [&](auto member) {
            using M = decltype(member);
            if constexpr (std::is_same_v<M, QString CardRecord::*>) {
                record.*member = csv::decodeText(m_value, m_cut, def.width);
                if ((def.number == F::BuyDate || def.number == F::CardDate)
                    && !holdsDayNumber(record.*member))
                    noteUnread();
            } else if constexpr (std::is_same_v<M, qint64 CardRecord::*>) {
                record.*member = csv::readCents(value);
                if (quotedNumber || !csv::isWholeDecimal(value))
                    noteUnread();
            } else if constexpr (!std::is_same_v<M, std::monostate>) {
                using V = std::remove_reference_t<decltype(record.*member)>;
                constexpr qint64 kBeyond = qint64(1) << 40; // past every field's range
                const qint64 read = csv::readInteger(value, -kBeyond, kBeyond);
                record.*member = static_cast<V>(
                    std::clamp<qint64>(read, std::numeric_limits<V>::min(), std::numeric_limits<V>::max()));
                if (quotedNumber || !csv::isWholeInteger(value) || read != qint64(record.*member))
                    noteUnread();
            }
        },
        def.member);
}

CsvReader::Result CsvReader::next(CardRecord& record)
{
    if (m_failure != Failure::None)
        return Result::Failed;
    record = CardRecord {};
    m_tooLong = false;
    skipBlanks();
    if (!more())
        return m_failure == Failure::None ? Result::End : Result::Failed;

    const auto fields = storedFields();
    size_t index = 0;
    for (;;) {
        skipBlanks();
        if (!available(1))
            break;
        if (isSeparator(m_buffer[m_pos])) {
            ++m_pos;
            ++index;
            continue;
        }
        if (atLineEnd()) {
            skipLineEnd();
            break;
        }
        size_t cap = kShownBytes; // a value past the last field: enough to show it
        if (index < fields.size()) {
            const FieldDef& def = *fields[index];
            cap = def.kind == FieldKind::Text ? 4 * static_cast<size_t>(def.width) : kNumberCap;
        }
        m_column = static_cast<int>(index) + 1;
        readValue(cap);
        if (m_failure != Failure::None)
            return Result::Failed;
        assign(record, index);
        if (!available(1))
            break;
        if (isSeparator(m_buffer[m_pos])) {
            ++m_pos;
            ++index;
            continue;
        }
        skipLineEnd(); // the value stopped at a line end
        break;
    }
    ++m_records;
    return m_failure == Failure::None ? Result::Record : Result::Failed;
}

CsvReader::Result CsvReader::nextValues(std::vector<Value>& values, size_t capBytes, size_t mostValues)
{
    // The values' strings are used again from line to line, so a line of the
    // usual length allocates nothing.
    size_t count = 0;
    m_lineValues = 0;
    const auto put = [&](bool read) {
        ++m_lineValues;
        if (count >= mostValues)
            return;
        if (count == values.size())
            values.emplace_back();
        Value& value = values[count++];
        if (read) {
            value.bytes.swap(m_value);
            m_value.clear(); // keeps the other value's room for the next one
            value.cut = m_cut;
            value.quoted = m_quoted;
        } else {
            value.bytes.clear();
            value.cut = false;
            value.quoted = false;
        }
    };
    const auto finish = [&](Result result) {
        values.resize(count);
        return result;
    };
    m_plainValues = true;
    if (m_failure != Failure::None)
        return finish(Result::Failed);
    skipBlanks();
    if (!available(1))
        return finish(m_failure == Failure::None ? Result::End : Result::Failed);
    bool pending = false; // a separator was passed: a value follows, maybe empty
    for (;;) {
        skipBlanks();
        if (!available(1) || atLineEnd()) {
            if (pending)
                put(false);
            if (available(1))
                skipLineEnd();
            break;
        }
        if (isSeparator(m_buffer[m_pos])) {
            ++m_pos;
            put(false);
            pending = true;
            continue;
        }
        m_column = static_cast<int>(std::min<size_t>(m_lineValues, std::numeric_limits<int>::max() - 1)) + 1;
        readValue(count < mostValues ? capBytes : 0);
        if (m_failure != Failure::None)
            return finish(Result::Failed);
        put(true);
        pending = false;
        if (!available(1))
            break;
        if (isSeparator(m_buffer[m_pos])) {
            ++m_pos;
            pending = true;
            continue;
        }
        skipLineEnd();
        break;
    }
    ++m_records;
    return finish(m_failure == Failure::None ? Result::Record : Result::Failed);
}

} // namespace lark
