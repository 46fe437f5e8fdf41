#pragma once
// Reads a spreadsheet's CSV: a heading line, then one card a line. The
// separator (comma, semicolon or tab) is the one the heading line holds most
// of, outside quotes; a line may end in CR LF, LF or CR. Values are read by
// the CSV reader's tokenizer and decoded as the fixed-column import decodes
// them: UTF-8 (a byte-order mark is skipped), or Windows-1252 per value.
// A line of more than kMostColumns values, the heading line or any other, is
// refused with a message naming the file, the line's row and its count; the
// values past the limit are counted, never kept.
//
//     SheetReader sheet(path);
//     if (!sheet.open()) return report(sheet.errorString());
//     QStringList values;
//     while (sheet.next(values) == SheetReader::Result::Row) use(sheet.row(), values);

#include "csv/csvreader.h"

#include <QFile>
#include <QString>
#include <QStringList>

#include <memory>
#include <optional>

namespace lark {

class SheetReader
{
public:
    enum class Result
    {
        Row,
        End,
        Failed
    };

    // The most columns a sheet may have: far more than the 21 fields and the
    // notes a card holds, and few enough for the mapping window to show.
    static constexpr int kMostColumns = 1000;

    explicit SheetReader(QString path);
    // The same on a device of the caller's, open for reading.
    explicit SheetReader(QIODevice& device);
    SheetReader(const SheetReader&) = delete;
    SheetReader& operator=(const SheetReader&) = delete;

    // Opens the file and reads its heading line. False with the error state
    // set: 2 or 3 (missing), 5 (not readable), 47 (not a CSV text, no
    // heading line, or more than kMostColumns columns).
    bool open();

    const QStringList& headings() const { return m_headings; }
    char separator() const { return m_separator; }

    // The next line's values, as many as the line holds; blank lines are skipped.
    Result next(QStringList& values);
    // The spreadsheet's row number of the line last read: the heading line is row 1.
    qint64 row() const { return m_row; }
    QString errorString() const { return m_error; }
    // Whether opening or reading the file failed: a step that reads it and
    // writes elsewhere tells by this which of the two files to name.
    bool failed() const { return m_failed; }

private:
    char findSeparator();
    Result read(QStringList& values);
    Result tooManyColumns(size_t count);

    QString m_path;
    QFile m_file;
    QIODevice* m_device = nullptr;
    std::optional<CsvReader> m_reader;
    std::vector<CsvReader::Value> m_values;
    QStringList m_headings;
    char m_separator = ',';
    qint64 m_row = 0;
    QString m_error;
    bool m_failed = false;
    bool m_tooWide = false; // a line had more than kMostColumns values: every later read fails
};

} // namespace lark
