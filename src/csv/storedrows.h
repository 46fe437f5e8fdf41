#pragma once
// The export's reading side: a catalogue's records in storage order, each
// written as its CSV line straight from the bytes of the card table, with no
// record buffer in between. A line is byte for byte what CsvWriter::write
// gives for the record the store would read (texts cut to their widths, their
// trailing blanks dropped, numbers as the record's fields hold them).
// The records are those the catalogue held when the first line was asked for,
// with the deleted marks they had then (CatalogueFile::ReadSnapshot), read in
// short reads of a few hundred records each, so that a save in the window is
// never held up for long by an export.

#include "catalogue/cataloguefile.h"
#include "csv/csvwriter.h"

struct sqlite3_stmt;

namespace lark {

class StoredRows
{
public:
    explicit StoredRows(CatalogueFile& file); // open, for as long as this lives
    ~StoredRows();
    StoredRows(const StoredRows&) = delete;
    StoredRows& operator=(const StoredRows&) = delete;

    enum class Result
    {
        Row,
        End,
        ReadFailed,
        WriteFailed
    };
    // Writes the next record's line. The end leaves 33 "Record Not Available";
    // a failed read of the file leaves its error; a failed write, the writer's.
    // A text that is not UTF-8 (another tool's bytes) cannot be carried by the
    // file: it fails the read with 47 and a message naming the record and field.
    Result writeNext(CsvWriter& writer);
    // Ends the short read under way, if any, until the next line is asked for.
    void release() { endPiece(); }

private:
    bool beginPiece();
    void endPiece();

    CatalogueFile& m_file;
    CatalogueFile::ReadSnapshot m_snapshot;
    sqlite3_stmt* m_statement = nullptr;
    bool m_ended = false;
    bool m_inPiece = false;
    int m_pieceRows = 0; // rows of the piece being read
    qint64 m_pieceStart = 0; // when it began, in ms of m_clock
    qint32 m_lastPosition = 0; // of the row read last
    qint64 m_row = 0; // rows read so far
};

} // namespace lark
