// libFuzzer program for the CSV reader: whatever the bytes, reading ends (with
// the end or a clear error, never more records than bytes), every record fits
// the layout, and a record written back as a CSV line reads back unchanged.

#include "fitslayout.h"

#include "csv/csvreader.h"
#include "csv/csvwriter.h"

#include <QBuffer>
#include <QByteArray>

#include <cstddef>
#include <cstdint>
#include <vector>

using namespace lark;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::ReadOnly);
    CsvReader reader(buffer);
    std::vector<CardRecord> records;
    QByteArray written;
    CardRecord record;
    CsvReader::Result result;
    while ((result = reader.next(record)) == CsvReader::Result::Record) {
        if (records.size() > size) {
            std::fprintf(stderr, "more records than bytes: the reader goes round in circles\n");
            std::abort();
        }
        fuzz::requireFitsLayout(record, "read");
        records.push_back(record);
        written += csvLine(record);
    }
    if (result == CsvReader::Result::Failed && reader.errorString().isEmpty()) {
        std::fprintf(stderr, "a failure without a message\n");
        std::abort();
    }

    // What was read, written out again, reads back the same.
    QBuffer again(&written);
    again.open(QIODevice::ReadOnly);
    CsvReader rereader(again);
    for (size_t i = 0; i < records.size(); ++i) {
        if (rereader.next(record) != CsvReader::Result::Record || !(record == records[i])) {
            std::fprintf(stderr, "record %zu does not read back as it was written\n", i + 1);
            std::abort();
        }
    }
    if (rereader.next(record) != CsvReader::Result::End) {
        std::fprintf(stderr, "the lines written back hold more than was read\n");
        std::abort();
    }
    return 0;
}
