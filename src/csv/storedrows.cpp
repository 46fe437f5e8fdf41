#include "csv/storedrows.h"

#include "catalogue/schema.h"
#include "csv/csvvalues.h"
#include "runtime/errorstate.h"
#include "runtime/formats.h"
#include "runtime/texts.h"

#include <QElapsedTimer>

#include <sqlite3.h>

#include <array>

namespace lark {

namespace {

    // The view points into SQLite's own memory for the current row, so it must not be kept past
    // the next step or the finalize. A NULL column gives an empty view. The text is fetched before
    // its length, so that the length is that of the UTF-8 form.
    std::string_view textColumn(sqlite3_stmt* statement, int column)
    {
        const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(statement, column));
        return text ? std::string_view(text, static_cast<size_t>(sqlite3_column_bytes(statement, column)))
                    : std::string_view();
    }

    // The refusal of a text that a CSV file cannot carry: bytes that are not
    // UTF-8 (put there by another tool) would be read back as other characters.
    void refuseText(qint64 row, sqlite3_stmt* statement, size_t field, std::string_view text)
    {
        // Column 1 is the first stored field. Its own bytes may be bad too; fromUtf8 puts
        // replacement characters for those, so the message can still be built.
        const std::string_view name = textColumn(statement, 1);
        const QString cardName = clip(QString::fromUtf8(name.data(), qsizetype(name.size())).left(40));
        // An offset from 0, while the message counts from 1: offset 4 is shown as byte 5.
        const qsizetype bad = csv::firstNonUtf8(text);
        setError(Err::InvalidRecordDeclaration,
            CsvText::tr("Record %1%2, %3, holds byte 0x%4 (byte %5 of the text), which is not "
                        "UTF-8 text: a CSV file cannot carry it, so no CSV file was written")
                .arg(row)
                .arg(cardName.isEmpty() ? QString() : QStringLiteral(" (%1)").arg(cardName))
                .arg(csv::columnName(int(field) + 1))
                .arg(QString::number(static_cast<unsigned char>(text[size_t(bad)]), 16).toUpper())
                .arg(bad + 1));
    }

    enum class Written
    {
        Line,
        NotText, // a text that is not UTF-8; the error is set and nothing written
        Failed, // the writer's
    };

    // The line of the current row; column 0 is the position, the fields follow.
    // The deleted mark is the one the row had when the export began.
    Written writeRow(
        qint64 row, CsvWriter& writer, sqlite3_stmt* statement, const CatalogueFile::ReadSnapshot& snapshot)
    {
        const auto fields = storedFields();
        std::array<std::string_view, kFieldCount> texts;
        qsizetype bound = 2;
        for (size_t i = 0; i < fields.size(); ++i) {
            if (fields[i]->kind == FieldKind::Text) {
                texts[i] = textColumn(statement, int(i) + 1);
                bound += 3 + 2 * static_cast<qsizetype>(texts[i].size());
            } else {
                bound += 1 + csv::kNumberBound;
            }
        }
        char* out = writer.beginLine(bound);
        for (size_t i = 0; i < fields.size(); ++i) {
            if (i > 0)
                *out++ = ',';
            const FieldDef& def = *fields[i];
            const int column = int(i) + 1;
            switch (def.kind) {
            case FieldKind::Text:
                out = csv::writeQuotedUtf8(out, texts[i], def.width);
                if (!out) { // the line is left unfinished: nothing of it is written
                    refuseText(row, statement, i, texts[i]);
                    return Written::NotText;
                }
                break;
            case FieldKind::Decimal:
                out = csv::writeCents(out, sqlite3_column_int64(statement, column));
                break;
            case FieldKind::Long:
                out = csv::writeInteger(out, static_cast<qint32>(sqlite3_column_int64(statement, column)));
                break;
            case FieldKind::Byte: {
                quint8 value = static_cast<quint8>(sqlite3_column_int64(statement, column));
                if (def.number == F::Deleted)
                    value = snapshot.deletedMark(sqlite3_column_int(statement, 0), value);
                out = csv::writeInteger(out, value);
                break;
            }
            case FieldKind::Group:
                break;
            }
        }
        *out++ = '\r';
        *out++ = '\n';
        return writer.endLine(out) ? Written::Line : Written::Failed;
    }

} // namespace

StoredRows::StoredRows(CatalogueFile& file)
    : m_file(file)
{
}

StoredRows::~StoredRows()
{
    endPiece();
    sqlite3_finalize(m_statement);
}

namespace {
    qint64 nowMs()
    {
        static QElapsedTimer clock = [] {
            QElapsedTimer c;
            c.start();
            return c;
        }();
        return clock.elapsed();
    }
} // namespace

bool StoredRows::beginPiece()
{
    if (!m_snapshot.beginPiece(m_file))
        return false;
    m_inPiece = true;
    m_pieceRows = 0;
    m_pieceStart = nowMs();
    sqlite3_reset(m_statement);
    sqlite3_bind_int(m_statement, 1, m_lastPosition);
    sqlite3_bind_int(m_statement, 2, m_snapshot.last());
    sqlite3_bind_int(m_statement, 3, CatalogueFile::kReadPieceRecords);
    return true;
}

void StoredRows::endPiece()
{
    if (!m_inPiece)
        return;
    sqlite3_reset(m_statement); // holds nothing of the file once reset
    m_snapshot.endPiece(m_file);
    m_inPiece = false;
}

StoredRows::Result StoredRows::writeNext(CsvWriter& writer)
{
    if (m_ended) {
        setError(Err::RecordNotAvailable);
        return Result::End;
    }
    if (!m_statement) {
        if (!m_file.handle()) {
            setError(Err::FileNotOpen);
            return Result::ReadFailed;
        }
        const QByteArray sql = recordPieceSql();
        const int rc
            = sqlite3_prepare_v2(m_file.handle(), sql.constData(), int(sql.size()), &m_statement, nullptr);
        if (rc != SQLITE_OK) {
            reportSqliteError(m_file.handle(), rc);
            return Result::ReadFailed;
        }
        if (!m_snapshot.take(m_file))
            return Result::ReadFailed;
    }
    if (m_inPiece
        && (m_pieceRows >= CatalogueFile::kReadPieceRecords
            || (m_pieceRows % 64 == 0 && nowMs() - m_pieceStart >= CatalogueFile::kReadPieceMilliseconds))) {
        endPiece(); // the next piece goes on after the row read last
        // The lines of the piece go to the file now, with nothing of the
        // catalogue held: a write the system holds up holds up no save.
        if (!writer.flush())
            return Result::WriteFailed;
    }
    if (!m_inPiece && !beginPiece())
        return Result::ReadFailed;
    // A piece that ends before its most rows has reached the snapshot's end.
    const int rc = sqlite3_step(m_statement);
    if (rc == SQLITE_DONE) {
        endPiece();
        m_ended = true;
        setError(Err::RecordNotAvailable);
        return Result::End;
    }
    if (rc != SQLITE_ROW) {
        reportSqliteError(m_file.handle(), rc);
        endPiece();
        return Result::ReadFailed;
    }
    ++m_row;
    ++m_pieceRows;
    m_lastPosition = sqlite3_column_int(m_statement, 0);
    const Written written = writeRow(m_row, writer, m_statement, m_snapshot);
    switch (written) {
    case Written::Line:
        break;
    case Written::NotText:
        endPiece();
        return Result::ReadFailed;
    case Written::Failed:
        endPiece();
        return Result::WriteFailed;
    }
    clearError();
    return Result::Row;
}

} // namespace lark
