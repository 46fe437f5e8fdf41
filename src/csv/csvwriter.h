#pragma once
// Writes card records as lines of a CSV file to any QIODevice (a file, a
// buffer, a device that fails on purpose in a test).
//
// The format: no header line, no byte-order mark. One line per record, the 31
// values of the record's stored fields in record order, separated by commas,
// each line ended by CR LF (the last one too). Texts are always quoted, without
// their trailing blanks, every double quote inside doubled; commas and line
// breaks inside stay as they are. The two money fields are decimals with two
// places ("1234.50", "0.00", "-3.25"); the other numbers are plain integers.
//
//     CsvWriter writer(file);
//     for (const CardRecord& r : records)
//         if (!writer.write(r)) return fail(writer.errorString());
//     if (!writer.flush()) ...

#include "catalogue/cardrecord.h"

#include <QByteArray>
#include <QString>

class QIODevice;

namespace lark {

class CsvWriter
{
public:
    explicit CsvWriter(QIODevice& device);
    ~CsvWriter(); // does not flush: a writer given up on writes nothing more
    CsvWriter(const CsvWriter&) = delete;
    CsvWriter& operator=(const CsvWriter&) = delete;

    // Adds the record's line. Lines are collected and handed to the device in
    // large blocks; false once the device has refused a block.
    bool write(const CardRecord& record);
    // Hands every collected line to the device.
    bool flush();

    // For lines made elsewhere (straight from a catalogue's table): room for
    // `bound` bytes at the returned place; endLine takes the end of what was
    // written there.
    char* beginLine(qsizetype bound);
    bool endLine(const char* end);

    bool failed() const { return m_failed; }
    QString errorString() const; // the device's, after a failure

private:
    bool writeOut();

    QIODevice& m_device;
    QByteArray m_buffer; // its first m_used bytes are lines not yet handed on
    qsizetype m_used = 0;
    bool m_failed = false;
};

// One record's line, CR LF included.
QByteArray csvLine(const CardRecord& record);

} // namespace lark
