#pragma once
// Reads card records from the lines of a CSV file on any QIODevice, in large
// blocks, never holding more than a block and one value's bytes.
//
// The reading rules (the writer's format and what other programs write):
// - Each line is one record, cleared first; its values fill the stored fields
//   in record order. Outside quotes a line ends at CR LF, at a bare LF and at a
//   bare CR, so files saved on Windows, Linux and old Macs all read line by
//   line. A line with fewer values leaves the other fields cleared; values past
//   the last field are skipped. An empty line is a cleared record; blanks after
//   the last line end are none.
// - Before a value, blanks and tabs are skipped. A comma straight away means an
//   empty value.
// - A value in double quotes runs to the next quote that is not doubled; a
//   doubled quote stands for one; commas and line breaks inside belong to it,
//   each line break exactly as it stands (CR LF, LF or CR).
//   What follows the closing quote up to the next comma or line end is ignored.
//   An unquoted value runs to the next comma or line end.
// - A text is cut at its field's width, the rest of the value dropped. Its
//   bytes are read as UTF-8, or as Windows-1252 when they are not UTF-8, each
//   value on its own.
// - A number reads its leading sign and digits (a money field: a decimal,
//   rounded to cents half away from zero); anything after them is ignored, a
//   value without leading digits (a quoted one too) reads 0, and a value out
//   of the field's range is clamped to it. Such values are counted and the
//   first few kept (unreadCount()), as are date texts that hold no day number
//   and records with values past the last field.
// - Outside quotes, a byte 26 (control-Z) ends the file when nothing but more
//   control-Zs, line ends and blanks follows it, as old programs ended their
//   files. Inside quotes it is part of the text, as are a NUL byte and every
//   other control character, so whatever text a catalogue holds comes back as
//   it was written. A UTF-8 byte-order mark at the start is skipped.
// What is not a CSV file is refused with a message naming the byte and its
// record: a NUL byte outside quotes, a control-Z outside quotes with anything
// else after it (a picture's signature holds one), a file that begins as an
// SQLite database or as UTF-16 text, and a quoted value still open at the end
// of the file.
//
//     CsvReader reader(file);
//     CardRecord record;
//     CsvReader::Result result;
//     while ((result = reader.next(record)) == CsvReader::Result::Record)
//         use(record);
//     if (result == CsvReader::Result::Failed) report(reader.errorString());
//
// The same tokenizer reads the lines of a spreadsheet's CSV, with its own
// separator (a comma, semicolon or tab), as plain values: nextValues().

#include "catalogue/cardrecord.h"

#include <QString>

#include <cstdint>
#include <string>
#include <vector>

class QIODevice;

namespace lark {

class CsvReader
{
public:
    enum class Result
    {
        Record,
        End,
        Failed
    };
    enum class Failure
    {
        None,
        Device, // reading the device failed
        NotText, // a NUL byte, a control-Z with more after it, a database, UTF-16
        UnclosedQuote, // the file ends inside a quoted value
    };

    struct Options
    {
        char separator = ',';
    };

    // One value of a line, as the file holds it (quotes taken off).
    struct Value
    {
        std::string bytes; // at most the cap given to nextValues
        bool cut = false; // bytes past the cap were dropped
        bool quoted = false;
    };

    explicit CsvReader(QIODevice& device);
    CsvReader(QIODevice& device, Options options);
    CsvReader(const CsvReader&) = delete;
    CsvReader& operator=(const CsvReader&) = delete;

    // The next line's record. End: no more lines. Failed: see failure(); every
    // later call fails too.
    Result next(CardRecord& record);
    // The next line's values, each cut at `capBytes`. An empty line gives no
    // value. Values past the first `mostValues` are read and counted but not
    // kept, so a line of millions of values takes no more room than a short one.
    Result nextValues(std::vector<Value>& values, size_t capBytes, size_t mostValues = SIZE_MAX);
    // How many values the line nextValues() read last held, those not kept included.
    size_t lineValues() const { return m_lineValues; }

    Failure failure() const { return m_failure; }
    QString errorString() const { return m_error; }
    qint64 recordsRead() const { return m_records; }

    // Values read by the rules above that the field does not hold as the file
    // gave them: a number column holding no whole number ("$1,234.50", "12
    // cards", a number in quotes) or one beyond the field's range, a date column
    // holding no day number, and values past the last field (once a record).
    // How many there were, and the first kShownUnread of them. The first
    // record is left out: it is the header record, which no list shows, and
    // a file made in a spreadsheet holds its column names there.
    struct UnreadValue
    {
        qint64 record; // counted from 1
        int column; // counted from 1; past the last field for a record too long
        QString text; // as it stood, cut for showing; quoted values in their quotes
    };
    static constexpr int kShownUnread = 5;
    qint64 unreadCount() const { return m_unreadCount; }
    const std::vector<UnreadValue>& firstUnread() const { return m_unread; }

private:
    bool available(qsizetype bytes) { return m_end - m_pos >= bytes || fill(bytes); }
    bool fill(qsizetype bytes);
    void inspectStart();
    void fail(Failure failure, const QString& text);
    qint64 byteNumber() const; // of the read position, counted from 1
    void endText();
    void failNul();
    bool more(); // whether text is left; a control-Z here ends it or fails

    bool atLineEnd();
    void skipLineEnd();
    void skipBlanks();
    void readValue(size_t cap);
    void readUnquoted(bool keep);
    void take(const char* from, qsizetype count);
    void assign(CardRecord& record, size_t index);
    void noteUnread();

    bool isSeparator(char c) const { return c == m_options.separator; }

    QIODevice& m_device;
    Options m_options;
    std::vector<char> m_buffer;
    qsizetype m_pos = 0;
    qsizetype m_end = 0;
    qint64 m_offset = 0; // of m_buffer[0] in the file
    bool m_eof = false;
    bool m_started = false;
    Failure m_failure = Failure::None;
    QString m_error;
    qint64 m_records = 0;
    int m_column = 0; // of the value being read, counted from 1
    bool m_plainValues = false; // a spreadsheet's values: its columns are named by number alone
    qint64 m_unreadCount = 0;
    std::vector<UnreadValue> m_unread;
    bool m_tooLong = false; // the record being read has values past the last field
    size_t m_lineValues = 0;

    std::string m_value; // the bytes of the value being read, up to its cap
    size_t m_cap = 0;
    bool m_cut = false; // bytes were dropped past the cap
    bool m_quoted = false;
};

} // namespace lark
