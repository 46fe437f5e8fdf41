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
    // The cards are read in one read transaction, as the CSV export reads its
    // catalogue: one consistent whole, the file locked and checked once rather
    // than once a card.
    sqlite3* const db = file.handle();
    const bool ownRead = db && !file.inTransaction() && sqlite3_get_autocommit(db)
        && sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr) == SQLITE_OK;
    size_t next = 0;
    bool readFailed = false;
    const bool written = writeSheet(out, slots, [&](CardRecord& card) {
        if (next >= positions.size())
            return false;
        if (!file.get(positions[next++])) {
            readFailed = true;
            return false;
        }
        card = file.record;
        return true;
    });
    if (ownRead && sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr) != SQLITE_OK)
        sqlite3_exec(db, "ROLLBACK", nullptr, nullptr, nullptr);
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
    // first record is the header record.
    const QByteArray sql = QByteArray("SELECT position, ") + field(F::Deleted).name + ", "
        + field(F::CardName).name + ", " + field(F::CardNameKey).name
        + " FROM cards WHERE position > 0 ORDER BY position";
    sqlite3_stmt* statement = nullptr;
    if (!file.handle()) {
        setError(Err::FileNotOpen);
        return std::nullopt;
    }
    int rc = sqlite3_prepare_v2(file.handle(), sql.constData(), int(sql.size()), &statement, nullptr);
    if (rc != SQLITE_OK) {
        reportSqliteError(file.handle(), rc);
        sqlite3_finalize(statement);
        return std::nullopt;
    }
    const auto text = [&](int column, int width) {
        const auto* bytes = reinterpret_cast<const char*>(sqlite3_column_text(statement, column));
        return fitToWidth(QString::fromUtf8(bytes, sqlite3_column_bytes(statement, column)), width);
    };
    bool header = true;
    while ((rc = sqlite3_step(statement)) == SQLITE_ROW) {
        const sqlite3_int64 position = sqlite3_column_int64(statement, 0);
        if (position > std::numeric_limits<qint32>::max()) {
            // Positions are 32-bit: a file with one beyond is read no further, as its scans are.
            sqlite3_finalize(statement);
            setDriverError(
                SQLITE_CORRUPT, CatalogueText::tr("The record positions of the file are out of order"));
            return std::nullopt;
        }
        if (header) {
            header = false;
            continue;
        }
        if (static_cast<quint8>(sqlite3_column_int64(statement, 1)) != 0
            || isBlank(text(2, field(F::CardName).width)))
            continue;
        lines.push_back({ text(3, field(F::CardNameKey).width), static_cast<qint32>(position) });
    }
    if (rc != SQLITE_DONE) {
        // A damaged page (or a read the system refused) ends the walk before the end of the file.
        reportSqliteError(file.handle(), rc);
        sqlite3_finalize(statement);
        return std::nullopt;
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
