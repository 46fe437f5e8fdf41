#include "csv/sheetexport.h"

#include "csv/sheetcells.h"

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
#include <QElapsedTimer>
#include <QFileInfo>
#include <QTemporaryFile>

#include <sqlite3.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <limits>
#include <memory>
#include <string>
#include <string_view>

namespace lark {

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

namespace {

    void appendHeadingLine(QByteArray& out, const LabelSlots& slots)
    {
        const auto fields = sheet::sheetFields();
        for (size_t i = 0; i < fields.size(); ++i) {
            if (i > 0)
                out += ',';
            sheet::appendValue(out, sheet::guardedCell(sheet::fieldHeading(fields[i], slots)));
        }
        out += "\r\n";
    }

} // namespace

SheetLinesInOrder::SheetLinesInOrder(size_t cards, size_t cardsAtOnce)
    : m_cards(cards)
    , m_atOnce(std::max<size_t>(1, cardsAtOnce))
    , m_groups(std::max<size_t>(1, (cards + m_atOnce - 1) / m_atOnce))
{
}

SheetLinesInOrder::~SheetLinesInOrder() = default;

bool SheetLinesInOrder::start()
{
    if (m_groups.size() == 1)
        return true;
    for (Group& group : m_groups) {
        group.spill = std::make_unique<QTemporaryFile>();
        if (!group.spill->open()) {
            setFileError(group.spill->error() == QFileDevice::OpenError ? EACCES : EIO, FileUse::Write,
                CsvText::tr("a temporary file"), group.spill->fileName());
            return false;
        }
    }
    return true;
}

template <class Line>
SheetLinesInOrder::Group& SheetLinesInOrder::addLine(size_t place, const Line& appendLine)
{
    Group& group = m_groups[place / m_atOnce];
    const qsizetype start = group.lines.size();
    group.lines.append(sizeof(Entry), '\0');
    appendLine(group.lines);
    const Entry entry { quint32(place % m_atOnce), quint32(group.lines.size() - start) };
    std::memcpy(group.lines.data() + start, &entry, sizeof entry);
    return group;
}

bool SheetLinesInOrder::add(size_t place, const CardRecord& card)
{
    Group& group = addLine(place, [&](QByteArray& line) { sheet::appendCardLine(line, card); });
    return !group.spill || group.lines.size() < kSpillBytes || flush(group);
}

void SheetLinesInOrder::addStored(size_t place, const sheet::StoredCells& cells)
{
    addLine(place, [&](QByteArray& line) { sheet::appendStoredLine(line, cells); });
}

bool SheetLinesInOrder::spillFull()
{
    for (Group& group : m_groups)
        if (group.spill && group.lines.size() >= kSpillBytes && !flush(group))
            return false;
    return true;
}

bool SheetLinesInOrder::writeTo(QIODevice& out)
{
    // One room for a spilled group's lines and one for the block written,
    // used for every group in turn.
    QByteArray spilled;
    QByteArray block;
    block.reserve(1 << 20);
    for (size_t g = 0; g < m_groups.size(); ++g) {
        Group& group = m_groups[g];
        if (group.spill) {
            if (!flush(group) || !group.spill->seek(0))
                return false;
            group.lines = QByteArray();
            spilled.resize(group.spill->size());
            if (group.spill->read(spilled.data(), spilled.size()) != spilled.size())
                return false;
            group.lines.swap(spilled);
            group.spill.reset();
        }
        const size_t cards = std::min(m_atOnce, m_cards - g * m_atOnce);
        std::vector<qsizetype> at(cards, -1);
        for (qsizetype i = 0; i + qsizetype(sizeof(Entry)) <= group.lines.size();) {
            Entry entry;
            std::memcpy(&entry, group.lines.constData() + i, sizeof entry);
            if (entry.place >= cards)
                return false;
            at[entry.place] = i;
            i += qsizetype(entry.bytes);
        }
        for (const qsizetype i : at) {
            if (i < 0) {
                setError(Err::RecordNotAvailable); // a card of the list the file no longer holds
                return false;
            }
            Entry entry;
            std::memcpy(&entry, group.lines.constData() + i, sizeof entry);
            block.append(group.lines.constData() + i + sizeof entry, qsizetype(entry.bytes - sizeof entry));
            if (block.size() >= (1 << 20)) {
                if (out.write(block) != block.size())
                    return false;
                block.resize(0);
            }
        }
        spilled.swap(group.lines); // its room, for the next group
        group.lines = QByteArray();
        if (out.write(block) != block.size())
            return false;
        block.resize(0);
    }
    return true;
}

bool SheetLinesInOrder::flush(Group& group)
{
    if (group.spill->write(group.lines) != group.lines.size()) {
        setFileError(
            errno ? errno : EIO, FileUse::Write, CsvText::tr("a temporary file"), group.spill->fileName());
        return false;
    }
    group.lines.resize(0); // its room kept for the next lines
    return true;
}

bool writeSheet(QIODevice& device, const LabelSlots& slots, const std::function<bool(CardRecord&)>& nextCard)
{
    QByteArray block("\xEF\xBB\xBF");
    appendHeadingLine(block, slots);
    block.reserve(1 << 20);
    CardRecord card;
    while (nextCard(card)) {
        sheet::appendCardLine(block, card);
        if (block.size() >= (1 << 20)) {
            if (device.write(block) != block.size())
                return false;
            block.clear();
        }
    }
    return device.write(block) == block.size();
}

namespace {

    // The sheet's fields of the records of a piece of the walk, in position order.
    QByteArray sheetPieceSql()
    {
        QByteArray sql = "SELECT position";
        for (const int number : sheet::sheetFields())
            sql += QByteArray(", ") + field(number).name;
        return sql + " FROM cards WHERE position > ?1 AND position <= ?2 ORDER BY position LIMIT ?3";
    }

    enum class Walk
    {
        Done,
        ReadFailed, // the catalogue's error is set
        WriteFailed, // a temporary file's
    };

    // Reads the records the file holds, once, in the order it stores them, and
    // puts the line of each of `wanted` (positions in order, with their places
    // in the list) at its place, from the bytes of the table: no card is built.
    // The read goes in short pieces (ReadSnapshot), each of at most a few
    // hundred records or a few milliseconds; the lines go to their temporary
    // files between pieces, with nothing of the catalogue held.
    Walk addStoredLines(
        CatalogueFile& file, const std::vector<std::pair<qint32, quint32>>& wanted, SheetLinesInOrder& lines)
    {
        if (!file.handle()) {
            setError(Err::FileNotOpen);
            return Walk::ReadFailed;
        }
        const QByteArray sql = sheetPieceSql();
        sqlite3_stmt* prepared = nullptr;
        int rc = sqlite3_prepare_v2(file.handle(), sql.constData(), int(sql.size()), &prepared, nullptr);
        const std::unique_ptr<sqlite3_stmt, int (*)(sqlite3_stmt*)> statement(prepared, &sqlite3_finalize);
        if (rc != SQLITE_OK) {
            reportSqliteError(file.handle(), rc);
            return Walk::ReadFailed;
        }
        CatalogueFile::ReadSnapshot snapshot;
        if (!snapshot.take(file))
            return Walk::ReadFailed;
        const auto fields = sheet::sheetFields();
        sheet::StoredCells cells;
        size_t next = 0;
        qint64 after = 0;
        QElapsedTimer clock;
        while (next < wanted.size()) {
            if (!snapshot.beginPiece(file))
                return Walk::ReadFailed;
            clock.start();
            sqlite3_bind_int64(statement.get(), 1, after);
            sqlite3_bind_int(statement.get(), 2, snapshot.last());
            sqlite3_bind_int(statement.get(), 3, CatalogueFile::kReadPieceRecords);
            int rows = 0;
            bool cut = false; // the piece was ended before its last row
            while (true) {
                if (next == wanted.size()
                    || (rows % 64 == 63 && clock.elapsed() >= CatalogueFile::kReadPieceMilliseconds)) {
                    cut = true;
                    break;
                }
                rc = sqlite3_step(statement.get());
                if (rc != SQLITE_ROW)
                    break;
                ++rows;
                const qint64 position = sqlite3_column_int64(statement.get(), 0);
                after = position;
                while (next < wanted.size() && wanted[next].first < position)
                    ++next; // a card the file no longer holds: its place stays empty
                if (next == wanted.size() || wanted[next].first != position)
                    continue;
                for (size_t i = 0; i < fields.size(); ++i) {
                    const int column = int(i) + 1;
                    if (field(fields[i]).kind == FieldKind::Decimal) {
                        cells.amounts[i] = sqlite3_column_int64(statement.get(), column);
                    } else {
                        const auto* text
                            = reinterpret_cast<const char*>(sqlite3_column_text(statement.get(), column));
                        cells.texts[i] = text
                            ? std::string_view(text, size_t(sqlite3_column_bytes(statement.get(), column)))
                            : std::string_view();
                    }
                }
                while (next < wanted.size() && wanted[next].first == position)
                    lines.addStored(wanted[next++].second, cells);
            }
            if (!cut && rc != SQLITE_DONE) {
                // A damaged page (or a read the system refused) ends the walk before the end of the file.
                reportSqliteError(file.handle(), rc);
                sqlite3_reset(statement.get());
                snapshot.endPiece(file);
                return Walk::ReadFailed;
            }
            sqlite3_reset(statement.get()); // holds nothing of the file once reset
            snapshot.endPiece(file);
            if (!lines.spillFull())
                return Walk::WriteFailed;
            if (!cut && rows < CatalogueFile::kReadPieceRecords)
                break; // the end of the records the snapshot takes
        }
        return Walk::Done;
    }

} // namespace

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
    // The list's places of the cards, by position: the catalogue is read once in
    // the order it stores its cards (in short reads, so that a save in the
    // window is never held up for the whole export), and each card's line is
    // put at its place.
    std::vector<std::pair<qint32, quint32>> wanted;
    wanted.reserve(positions.size());
    for (size_t place = 0; place < positions.size(); ++place)
        wanted.emplace_back(positions[place], quint32(place));
    std::sort(wanted.begin(), wanted.end());
    SheetLinesInOrder lines(positions.size());
    bool readFailed = !lines.start();
    bool written = !readFailed;
    if (!readFailed && !wanted.empty()) {
        const CatalogueFile::WalkCache cache(file);
        switch (addStoredLines(file, wanted, lines)) {
        case Walk::Done:
            break;
        case Walk::ReadFailed:
            readFailed = true;
            break;
        case Walk::WriteFailed:
            written = false;
            break;
        }
    }
    QByteArray heading("\xEF\xBB\xBF");
    appendHeadingLine(heading, slots);
    if (!readFailed && written) {
        written = out.write(heading) == heading.size();
        if (written && !lines.writeTo(out)) {
            written = false;
            readFailed = errorCode() == Err::RecordNotAvailable;
        }
    }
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

namespace {

    // The list sorts its lines by their title keys as texts of UTF-16 units.
    // The keys are held here as UTF-8, a few bytes a card: their order is
    // the same as their bytes' but where a character past U+FFFF (held in
    // UTF-16 as two units from U+D800) meets one from U+E000 to U+FFFF, which
    // the units put after it. The lead bytes of those (0xEE, 0xEF) are moved
    // above those of the longer ones (0xF0 to 0xF4) to give the same order.
    unsigned weight(char c)
    {
        const auto byte = static_cast<unsigned char>(c);
        return byte == 0xEE || byte == 0xEF ? byte + 0x10 : unsigned(byte);
    }

    int compareAsUtf16(std::string_view a, std::string_view b)
    {
        const size_t common = std::min(a.size(), b.size());
        for (size_t i = 0; i < common; ++i) {
            if (a[i] == b[i])
                continue;
            return weight(a[i]) < weight(b[i]) ? -1 : 1;
        }
        return a.size() < b.size() ? -1 : a.size() > b.size() ? 1 : 0;
    }

    // The weights of a key's first four bytes as one number, 0 for each byte
    // past its end: keys whose numbers differ are in that order, and only
    // keys of equal numbers (a NUL weighs as the end does) need their bytes compared.
    quint32 leadOf(std::string_view key)
    {
        quint32 lead = 0;
        for (size_t i = 0; i < 4; ++i)
            lead = lead << 8 | (i < key.size() ? weight(key[i]) & 0xFF : 0);
        return lead;
    }

    // The title keys of the list's lines, as UTF-8, one after another in
    // blocks of 1 MB that are never moved: a few bytes a card, whatever their number.
    class ListKeys
    {
    public:
        struct Key
        {
            quint32 where;
            quint16 size;
        };

        // Adds a title key as the list holds it (cut to its width, its trailing
        // blanks dropped, bytes that are not UTF-8 read as the replacement
        // character). Most keys are ASCII that fits: those are taken as they are.
        Key add(const char* bytes, int size, int width)
        {
            bool plain = size <= width && (size == 0 || bytes[size - 1] != ' ');
            for (int i = 0; plain && i < size; ++i)
                plain = static_cast<unsigned char>(bytes[i]) < 0x80;
            if (plain)
                return add(std::string_view(bytes, size_t(size)));
            const QByteArray key = fitToWidth(QString::fromUtf8(bytes, size), width).toUtf8();
            return add(std::string_view(key.constData(), size_t(key.size())));
        }

        std::string_view text(Key key) const
        {
            return { m_blocks[key.where >> kBlockBits].get() + (key.where & (kBlockSize - 1)), key.size };
        }

    private:
        static constexpr int kBlockBits = 20;
        static constexpr quint32 kBlockSize = 1u << kBlockBits;

        Key add(std::string_view key)
        {
            if (m_blocks.empty() || m_used + key.size() > kBlockSize) {
                m_blocks.push_back(std::make_unique<char[]>(kBlockSize));
                m_used = 0;
            }
            std::memcpy(m_blocks.back().get() + m_used, key.data(), key.size());
            const quint32 where = quint32((m_blocks.size() - 1) << kBlockBits) + m_used;
            m_used += quint32(key.size());
            return { where, quint16(key.size()) };
        }

        std::vector<std::unique_ptr<char[]>> m_blocks;
        quint32 m_used = 0;
    };

} // namespace

std::optional<std::vector<qint32>> liveCardsInListOrder(CatalogueFile& file)
{
    struct Line
    {
        ListKeys::Key key;
        qint32 position;
        quint32 lead; // leadOf() its key
    };
    std::vector<Line> lines;
    ListKeys keys;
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
    const CatalogueFile::WalkCache cache(file);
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
    // A name is blank when no character but a blank comes before its width:
    // the bytes before its first other character are blanks, one a character.
    const auto isBlankName = [&] {
        const auto* bytes = reinterpret_cast<const char*>(sqlite3_column_text(statement, 2));
        const int size = std::min(sqlite3_column_bytes(statement, 2), field(F::CardName).width);
        return std::all_of(bytes, bytes + std::max(size, 0), [](char c) { return c == ' '; });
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
            if (deleted != 0 || isBlankName())
                continue;
            const auto* key = reinterpret_cast<const char*>(sqlite3_column_text(statement, 3));
            const int bytes = sqlite3_column_bytes(statement, 3);
            const ListKeys::Key added = keys.add(key, bytes, field(F::CardNameKey).width);
            lines.push_back({ added, static_cast<qint32>(position), leadOf(keys.text(added)) });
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
    // By key, then by position: the order a stable sort of the walk gives, with no room of its own.
    std::sort(lines.begin(), lines.end(), [&](const Line& a, const Line& b) {
        if (a.lead != b.lead)
            return a.lead < b.lead;
        const int order = compareAsUtf16(keys.text(a.key), keys.text(b.key));
        return order != 0 ? order < 0 : a.position < b.position;
    });
    std::vector<qint32> positions;
    positions.reserve(lines.size());
    for (const Line& line : lines)
        positions.push_back(line.position);
    clearError();
    return positions;
}

} // namespace lark
