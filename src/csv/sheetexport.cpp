#include "csv/sheetexport.h"

#include "catalogue/cataloguefile.h"
#include "catalogue/schema.h"
#include "csv/sheetheadings.h"
#include "csv/sheetvalues.h"
#include "runtime/errorstate.h"
#include "runtime/filelock.h"
#include "runtime/formats.h"
#include "runtime/texts.h"
#include "runtime/wholefile.h"

#include <QDir>
#include <QFileInfo>

#include <sqlite3.h>

#include <algorithm>
#include <limits>

namespace lark {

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

    void appendValue(QByteArray& line, const QString& text)
    {
        appendText(line, text, sheetNeedsQuotes(text));
    }

    QString cellOf(const CardRecord& card, int number)
    {
        const FieldDef& def = field(number);
        if (def.kind == FieldKind::Decimal)
            return sheet::amountText(card.*std::get<qint64 CardRecord::*>(def.member));
        const QString text = clip(textOf(card, def));
        if (number == F::BuyDate || number == F::CardDate)
            return sheet::guardedCell(sheet::dateText(text)); // a date text that is no day number, as it is
        return sheet::guardedCell(text);
    }

} // namespace

bool sheetNeedsQuotes(const QString& text)
{
    if (text.isEmpty())
        return false;
    if (text.front().isSpace() || text.back().isSpace())
        return true;
    // A control character (a line break, a tab, a NUL, a control-Z) reads back
    // as it was only inside quotes.
    for (QChar c : text)
        if (c == QLatin1Char(',') || c == QLatin1Char('"') || c == QLatin1Char(';') || c.unicode() < 0x20)
            return true;
    return false;
}

bool writeSheet(QIODevice& device, const LabelSlots& slots, const std::function<bool(CardRecord&)>& nextCard)
{
    const auto fields = sheet::sheetFields();
    QByteArray line("\xEF\xBB\xBF");
    for (size_t i = 0; i < fields.size(); ++i) {
        if (i > 0)
            line += ',';
        appendValue(line, sheet::guardedCell(sheet::fieldHeading(fields[i], slots)));
    }
    line += "\r\n";
    QByteArray block;
    block.reserve(1 << 20);
    block += line;
    CardRecord card;
    while (nextCard(card)) {
        for (size_t i = 0; i < fields.size(); ++i) {
            if (i > 0)
                block += ',';
            appendValue(block, cellOf(card, fields[i]));
        }
        block += "\r\n";
        if (block.size() >= (1 << 20)) {
            if (device.write(block) != block.size())
                return false;
            block.clear();
        }
    }
    return device.write(block) == block.size();
}

SheetExport exportSheet(CatalogueFile& file, const std::vector<qint32>& positions, const QString& path,
    const LabelSlots& slots, const Replacing& replacing)
{
    const CardRecord keptRecord = file.record;
    const qint32 keptPosition = file.position();
    const auto restore = [&] {
        const KeptError kept;
        if (keptPosition > 0)
            file.get(keptPosition);
        file.record = keptRecord;
    };

    WholeFile out(path, CsvText::tr("the CSV file"), replacing);
    if (!out.open(QIODevice::WriteOnly))
        return SheetExport::SheetUnwritten;
    // The cards are read a few hundred at a time, each batch in one read of its
    // own that ends before the batch is written out: the file is checked once a
    // batch rather than once a card, and a save in the window is never held up
    // for the whole export.
    sqlite3* const db = file.handle();
    std::vector<CardRecord> batch;
    size_t next = 0; // the next position to read
    size_t handed = 0; // the next card of the batch to hand out
    bool readFailed = false;
    const auto readBatch = [&] {
        batch.clear();
        handed = 0;
        const bool ownRead = db && !file.inTransaction() && sqlite3_get_autocommit(db)
            && sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr) == SQLITE_OK;
        while (next < positions.size() && batch.size() < size_t(CatalogueFile::kReadPieceRecords)) {
            if (!file.get(positions[next++])) {
                readFailed = true;
                break;
            }
            batch.push_back(file.record);
        }
        if (ownRead) {
            const KeptError kept;
            if (sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr) != SQLITE_OK)
                sqlite3_exec(db, "ROLLBACK", nullptr, nullptr, nullptr);
        }
    };
    const bool written = writeSheet(out, slots, [&](CardRecord& card) {
        if (handed >= batch.size()) {
            if (readFailed || next >= positions.size())
                return false;
            readBatch();
            if (readFailed)
                return false;
        }
        card = std::move(batch[handed++]);
        return true;
    });
    if (readFailed || !written || !out.commit()) { // a failed commit() has said why
        if (!readFailed && !written)
            setFileError(out.systemError(), FileUse::Write, CsvText::tr("the CSV file"), out.target());
        out.cancel();
        restore();
        return readFailed ? SheetExport::CatalogueUnread : SheetExport::SheetUnwritten;
    }
    restore();
    clearError();
    return SheetExport::Written;
}

QString sheetWrittenText(size_t cards, const QString& path)
{
    const QString file = QDir::toNativeSeparators(QFileInfo(path).absoluteFilePath());
    return cards == 1 ? CsvText::tr("1 card went to %1").arg(file)
                      : CsvText::tr("%1 cards went to %2").arg(cards).arg(file);
}

std::optional<std::vector<qint32>> liveCardsInListOrder(CatalogueFile& file)
{
    struct Line
    {
        QString key;
        qint32 position;
    };
    std::vector<Line> lines;
    // Only the columns the choice and the order need, in record order: the
    // first record is the header record. The records are those the file held
    // when the walk began, with the deleted marks they had then, read a few
    // hundred at a time, each batch in a short read of its own.
    const QByteArray sql = QByteArray("SELECT position, ") + field(F::Deleted).name + ", "
        + field(F::CardName).name + ", " + field(F::CardNameKey).name
        + " FROM cards WHERE position > ?1 AND position <= ?2 ORDER BY position LIMIT ?3";
    sqlite3_stmt* statement = nullptr;
    if (!file.handle()) {
        setError(Err::FileNotOpen);
        return std::nullopt;
    }
    CatalogueFile::ReadSnapshot snapshot;
    int rc = sqlite3_prepare_v2(file.handle(), sql.constData(), int(sql.size()), &statement, nullptr);
    if (rc != SQLITE_OK) {
        reportSqliteError(file.handle(), rc);
        sqlite3_finalize(statement);
        return std::nullopt;
    }
    if (!snapshot.take(file)) {
        sqlite3_finalize(statement);
        return std::nullopt;
    }
    const auto text = [&](int column, int width) {
        const auto* bytes = reinterpret_cast<const char*>(sqlite3_column_text(statement, column));
        return fitToWidth(QString::fromUtf8(bytes, sqlite3_column_bytes(statement, column)), width);
    };
    bool header = true;
    qint64 after = 0;
    for (bool more = true; more;) {
        if (!snapshot.beginPiece(file)) {
            sqlite3_finalize(statement);
            return std::nullopt;
        }
        sqlite3_bind_int64(statement, 1, after);
        sqlite3_bind_int(statement, 2, snapshot.last());
        sqlite3_bind_int(statement, 3, CatalogueFile::kReadPieceRecords);
        int rows = 0;
        while ((rc = sqlite3_step(statement)) == SQLITE_ROW) {
            ++rows;
            const sqlite3_int64 position = sqlite3_column_int64(statement, 0);
            after = position;
            if (header) {
                header = false;
                continue;
            }
            const quint8 deleted = snapshot.deletedMark(
                qint32(position), static_cast<quint8>(sqlite3_column_int64(statement, 1)));
            if (deleted != 0 || isBlank(text(2, field(F::CardName).width)))
                continue;
            lines.push_back({ text(3, field(F::CardNameKey).width), static_cast<qint32>(position) });
        }
        if (rc != SQLITE_DONE) {
            // A damaged page (or a read the system refused) ends the walk before the end of the file.
            reportSqliteError(file.handle(), rc);
            sqlite3_finalize(statement);
            snapshot.endPiece(file);
            return std::nullopt;
        }
        sqlite3_reset(statement);
        snapshot.endPiece(file);
        more = rows == CatalogueFile::kReadPieceRecords;
    }
    sqlite3_finalize(statement);
    std::stable_sort(lines.begin(), lines.end(), [](const Line& a, const Line& b) { return a.key < b.key; });
    std::vector<qint32> positions;
    positions.reserve(lines.size());
    for (const Line& line : lines)
        positions.push_back(line.position);
    clearError();
    return positions;
}

} // namespace lark
