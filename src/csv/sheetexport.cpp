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
#include <QtEndian>

#include <sqlite3.h>

#include <fcntl.h>
#include <sys/uio.h>
#include <unistd.h>

#include <climits>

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

    void failTemporary(FileUse use, const QTemporaryFile& file)
    {
        // One that could not be made has no name yet: its pattern names its folder.
        const QString name = file.fileName().isEmpty() ? file.fileTemplate() : file.fileName();
        setFileError(errno ? errno : EIO, use, CsvText::tr("a temporary file"), name);
    }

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
        size_t i = 0;
        // Eight bytes at a time up to the first that differs: most keys of a
        // collection share their first words.
        for (; i + 8 <= common; i += 8) {
            quint64 x;
            quint64 y;
            std::memcpy(&x, a.data() + i, 8);
            std::memcpy(&y, b.data() + i, 8);
            if (x != y)
                break;
        }
        for (; i < common; ++i) {
            if (a[i] == b[i])
                continue;
            return weight(a[i]) < weight(b[i]) ? -1 : 1;
        }
        return a.size() < b.size() ? -1 : a.size() > b.size() ? 1 : 0;
    }

    // The weights of the eight bytes of `key` from `from` as one number, 0
    // for each byte past its end: keys whose numbers differ are in that order.
    quint64 chunkOf(std::string_view key, size_t from)
    {
        if (from + 8 <= key.size()) {
            quint64 word;
            std::memcpy(&word, key.data() + from, 8);
            if ((word & 0x8080808080808080ULL) == 0) // ASCII: each byte weighs itself
                return qFromBigEndian(word);
        }
        quint64 chunk = 0;
        for (size_t i = from; i < from + 8; ++i)
            chunk = chunk << 8 | (i < key.size() ? weight(key[i]) : 0);
        return chunk;
    }

    // A line of the list to be put in order holds the first 24 bytes of its
    // key, as the weights of chunkOf(), `ref` names its key for the caller's
    // keyOf(), and `tie` orders lines of equal keys (their positions):
    //     struct { quint64 prefix[3]; quint32 ref; quint32 tie; }
    template <class Line> void setPrefix(Line& line, std::string_view key)
    {
        for (size_t i = 0; i < 3; ++i)
            line.prefix[i] = chunkOf(key, 8 * i);
    }

    // Sorts by key (compareAsUtf16), then by tie. The lines are sorted by the
    // prefixes they hold; only lines of equal prefixes read their keys, which
    // would take the processor to another place of memory for each compare.
    template <class Line, class KeyOf> void sortByListKey(std::vector<Line>& lines, const KeyOf& keyOf)
    {
        std::sort(lines.begin(), lines.end(), [](const Line& a, const Line& b) {
            for (size_t i = 0; i < 3; ++i)
                if (a.prefix[i] != b.prefix[i])
                    return a.prefix[i] < b.prefix[i];
            return a.tie < b.tie;
        });
        for (auto alike = lines.begin(); alike != lines.end();) {
            auto next = alike + 1;
            while (next != lines.end()
                && std::equal(std::begin(next->prefix), std::end(next->prefix), std::begin(alike->prefix)))
                ++next;
            // Keys alike in their first 24 bytes: in order already when they
            // are equal, as most are (cards of one name).
            if (next - alike > 1) {
                const std::string_view first = keyOf(alike->ref);
                if (!std::all_of(alike + 1, next, [&](const Line& line) { return keyOf(line.ref) == first; }))
                    std::sort(alike, next, [&](const Line& a, const Line& b) {
                        const int order = compareAsUtf16(keyOf(a.ref), keyOf(b.ref));
                        return order != 0 ? order < 0 : a.tie < b.tie;
                    });
            }
            alike = next;
        }
    }

    // A title key as the list holds it: cut to its width, its trailing blanks
    // dropped, bytes that are not UTF-8 read as the replacement character.
    // Most keys are ASCII that fits: those are taken as they are; any other is
    // made in `room`.
    std::string_view listKeyOf(const char* bytes, int size, int width, QByteArray& room)
    {
        bool plain = size <= width && (size == 0 || bytes[size - 1] != ' ');
        for (int i = 0; plain && i < size; ++i)
            plain = static_cast<unsigned char>(bytes[i]) < 0x80;
        if (plain)
            return { bytes, size_t(std::max(size, 0)) };
        room = fitToWidth(QString::fromUtf8(bytes, size), width).toUtf8();
        return { room.constData(), size_t(room.size()) };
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

        std::string_view text(Key key) const
        {
            return { m_blocks[key.where >> kBlockBits].get() + (key.where & (kBlockSize - 1)), key.size };
        }

    private:
        static constexpr int kBlockBits = 20;
        static constexpr quint32 kBlockSize = 1u << kBlockBits;

        std::vector<std::unique_ptr<char[]>> m_blocks;
        quint32 m_used = 0;
    };

    // Whether the card name in `bytes` is blank: no character but a blank
    // comes before its width, so the bytes before its first other character
    // are blanks, one a character.
    bool isBlankName(const char* bytes, int size)
    {
        size = std::min(size, field(F::CardName).width);
        return std::all_of(bytes, bytes + std::max(size, 0), [](char c) { return c == ' '; });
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
        errno = 0;
        if (!group.spill->open()) {
            failTemporary(FileUse::Write, *group.spill);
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
            if (!flush(group))
                return false;
            errno = 0;
            group.lines = QByteArray();
            spilled.resize(group.spill->size());
            if (!group.spill->seek(0)
                || group.spill->read(spilled.data(), spilled.size()) != spilled.size()) {
                failTemporary(FileUse::Read, *group.spill);
                return false;
            }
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
    errno = 0;
    if (group.spill->write(group.lines) != group.lines.size()) {
        failTemporary(FileUse::Write, *group.spill);
        return false;
    }
    group.lines.resize(0); // its room kept for the next lines
    return true;
}

namespace {

    // A record of a run: its size (itself included), its key's size, the key, the line.
    struct RunHead
    {
        quint32 bytes;
        quint16 keyBytes;
    };
    constexpr qsizetype kHeadBytes = 6; // quint32, quint16, unpadded

    RunHead headAt(const char* record)
    {
        RunHead head;
        std::memcpy(&head.bytes, record, 4);
        std::memcpy(&head.keyBytes, record + 4, 2);
        return head;
    }

    std::string_view keyAt(const char* record)
    {
        return { record + kHeadBytes, headAt(record).keyBytes };
    }

    std::string_view lineAt(const char* record)
    {
        const RunHead head = headAt(record);
        return { record + kHeadBytes + head.keyBytes, size_t(head.bytes - kHeadBytes - head.keyBytes) };
    }

    // Lines out to a device in blocks of 1 MB.
    class BlockWriter
    {
    public:
        explicit BlockWriter(QIODevice& out)
            : m_out(out)
        {
            m_block.reserve(kBlock + kBlock / 4);
        }
        bool add(std::string_view bytes)
        {
            m_block.append(bytes.data(), qsizetype(bytes.size()));
            return m_block.size() < kBlock || flush();
        }
        bool flush()
        {
            const bool ok = m_out.write(m_block) == m_block.size();
            m_block.resize(0);
            return ok;
        }

    private:
        static constexpr qsizetype kBlock = 1 << 18;
        QIODevice& m_out;
        QByteArray m_block;
    };

    constexpr size_t kSpillWrite = 1 << 18;

    // Reads `size` bytes of `fd` from `offset` on; false with errno set (EIO when the file ends before).
    bool readAllAt(int fd, qint64 offset, char* into, size_t size)
    {
        while (size > 0) {
            errno = 0;
            const ssize_t got = pread(fd, into, size, offset);
            if (got < 0 && errno == EINTR)
                continue;
            if (got <= 0) {
                errno = errno ? errno : EIO;
                return false;
            }
            into += got;
            offset += got;
            size -= size_t(got);
        }
        return true;
    }

    // Writes every byte of `pieces` to `fd` from `offset` on; false with errno set.
    bool writeAllAt(int fd, qint64 offset, std::vector<iovec>& pieces)
    {
        size_t first = 0;
        while (first < pieces.size()) {
            const int count = int(std::min<size_t>(pieces.size() - first, IOV_MAX));
            errno = 0;
            ssize_t written = pwritev(fd, pieces.data() + first, count, offset);
            if (written < 0 && errno == EINTR)
                continue;
            if (written <= 0) {
                errno = errno ? errno : EIO;
                return false;
            }
            offset += written;
            while (written > 0) { // past what went, to the first byte that did not
                iovec& piece = pieces[first];
                if (size_t(written) >= piece.iov_len) {
                    written -= ssize_t(piece.iov_len);
                    ++first;
                } else {
                    piece.iov_base = static_cast<char*>(piece.iov_base) + written;
                    piece.iov_len -= size_t(written);
                    written = 0;
                }
            }
        }
        return true;
    }

    // One spilled run read back in order, a buffer's worth at a time.
    class RunReader
    {
    public:
        RunReader(QTemporaryFile& file, std::pair<qint64, qint64> range, qsizetype room)
            : m_file(file)
            , m_at(range.first)
            , m_end(range.second)
        {
            m_buffer.resize(room);
        }
        // Moves to the next record; false at the end of the run and when a read failed.
        bool next()
        {
            m_pos += m_recordBytes;
            m_recordBytes = 0;
            if (m_held - m_pos < kHeadBytes && !fill(kHeadBytes))
                return false;
            const qsizetype bytes = qsizetype(headAt(m_buffer.constData() + m_pos).bytes);
            if (m_held - m_pos < bytes && !fill(bytes))
                return false;
            m_recordBytes = bytes;
            return true;
        }
        bool failed() const { return m_failed; }
        const char* record() const { return m_buffer.constData() + m_pos; }

    private:
        // Makes the next `bytes` of the run held; false at its end (or when it is cut short).
        bool fill(qsizetype bytes)
        {
            const qsizetype kept = m_held - m_pos;
            if (kept == 0 && m_at == m_end)
                return false;
            std::memmove(m_buffer.data(), m_buffer.constData() + m_pos, size_t(kept));
            m_pos = 0;
            m_held = kept;
            if (m_buffer.size() < bytes)
                m_buffer.resize(bytes);
            const qint64 wanted = std::min<qint64>(m_buffer.size() - m_held, m_end - m_at);
            if (!readAllAt(m_file.handle(), m_at, m_buffer.data() + m_held, size_t(wanted))) {
                failTemporary(FileUse::Read, m_file);
                m_failed = true;
                return false;
            }
            // What was read is held here now: its room in the file goes back
            // to the system at once, for the export's own writes to take.
            fallocate(m_file.handle(), FALLOC_FL_PUNCH_HOLE | FALLOC_FL_KEEP_SIZE, m_at, wanted);
            m_at += wanted;
            m_held += qsizetype(wanted);
            if (m_held < bytes) { // a run cut short: the file is not what was written
                setFileError(EIO, FileUse::Read, CsvText::tr("a temporary file"), m_file.fileName());
                m_failed = true;
                return false;
            }
            return true;
        }

        QTemporaryFile& m_file;
        qint64 m_at;
        qint64 m_end;
        QByteArray m_buffer;
        qsizetype m_pos = 0;
        qsizetype m_held = 0;
        qsizetype m_recordBytes = 0;
        bool m_failed = false;
    };

} // namespace

SheetLinesByKey::SheetLinesByKey(qsizetype runBytes)
    : m_runBytes(std::max<qsizetype>(1, runBytes))
{
    // Room for a run and the piece of the walk that fills it past its size,
    // taken once: pages not written to take no memory.
    m_run.reserve(m_runBytes + (qsizetype(8) << 20));
    m_lines.reserve(kRunLines + CatalogueFile::kReadPieceRecords);
}

SheetLinesByKey::~SheetLinesByKey() = default;

template <class AppendLine> void SheetLinesByKey::addLine(std::string_view key, const AppendLine& appendLine)
{
    key = key.substr(0, std::numeric_limits<quint16>::max());
    const qsizetype start = m_run.size();
    m_run.resize(start + kHeadBytes);
    m_run.append(key.data(), qsizetype(key.size()));
    appendLine(m_run);
    const RunHead head { quint32(m_run.size() - start), quint16(key.size()) };
    std::memcpy(m_run.data() + start, &head.bytes, 4);
    std::memcpy(m_run.data() + start + 4, &head.keyBytes, 2);
    Line& line = m_lines.emplace_back();
    setPrefix(line, key);
    line.ref = quint32(start);
    line.tie = quint32(m_lines.size());
    ++m_count;
}

void SheetLinesByKey::sortRun()
{
    sortByListKey(m_lines, [&](quint32 at) { return keyAt(m_run.constData() + at); });
}

void SheetLinesByKey::addStored(std::string_view key, const sheet::StoredCells& cells)
{
    addLine(key, [&](QByteArray& line) { sheet::appendStoredLine(line, cells); });
}

void SheetLinesByKey::add(std::string_view key, const CardRecord& card)
{
    addLine(key, [&](QByteArray& line) { sheet::appendCardLine(line, card); });
}

bool SheetLinesByKey::spillFull()
{
    return (m_run.size() < m_runBytes && m_lines.size() < kRunLines) || spill();
}

bool SheetLinesByKey::spill()
{
    if (!m_spill) {
        m_spill = std::make_unique<QTemporaryFile>();
        errno = 0;
        if (!m_spill->open()) {
            failTemporary(FileUse::Write, *m_spill);
            return false;
        }
    }
    const qint64 start = m_runs.empty() ? 0 : m_runs.back().second;
    sortRun();
    // The records go out in order straight from where they are held, some
    // 256 KB to a write.
    std::vector<iovec> pieces;
    pieces.reserve(IOV_MAX);
    qint64 at = start;
    size_t bytes = 0;
    for (size_t i = 0; i < m_lines.size(); ++i) {
        char* record = m_run.data() + m_lines[i].ref;
        const size_t size = headAt(record).bytes;
        pieces.push_back({ record, size });
        bytes += size;
        if (bytes >= kSpillWrite || pieces.size() == IOV_MAX || i + 1 == m_lines.size()) {
            if (!writeAllAt(m_spill->handle(), at, pieces)) {
                failTemporary(FileUse::Write, *m_spill);
                return false;
            }
            at += qint64(bytes);
            bytes = 0;
            pieces.clear();
        }
    }
    m_runs.emplace_back(start, start + m_run.size());
    m_run.resize(0); // its room kept for the next run
    m_lines.clear();
    return true;
}

bool SheetLinesByKey::writeTo(QIODevice& out)
{
    BlockWriter writer(out);
    sortRun();
    const std::vector<Line>& held = m_lines;
    if (m_runs.empty()) {
        for (const Line& line : held)
            if (!writer.add(lineAt(m_run.constData() + line.ref)))
                return false;
        return writer.flush();
    }
    // The spilled runs, each read through a buffer of its own (16 MB among
    // them), and the run held in memory, merged: the first of the lines each
    // offers goes next, the earlier run's of equal keys (its cards came first).
    const qsizetype room
        = std::clamp<qsizetype>((qsizetype(16) << 20) / qsizetype(m_runs.size()), 64 << 10, 1 << 20);
    std::vector<RunReader> readers;
    readers.reserve(m_runs.size());
    for (const auto& range : m_runs)
        readers.emplace_back(*m_spill, range, room);
    const size_t memory = readers.size(); // the source that is the run in memory
    size_t nextHeld = 0;
    const auto recordOf = [&](size_t source) {
        return source == memory ? m_run.constData() + held[nextHeld].ref : readers[source].record();
    };
    // A heap of the sources with a line to give, the first line at its top.
    std::vector<size_t> heap;
    const auto after = [&](size_t a, size_t b) {
        const int order = compareAsUtf16(keyAt(recordOf(a)), keyAt(recordOf(b)));
        return order != 0 ? order > 0 : a > b;
    };
    for (size_t source = 0; source < readers.size(); ++source) {
        if (readers[source].next())
            heap.push_back(source);
        else if (readers[source].failed())
            return false;
    }
    if (!held.empty())
        heap.push_back(memory);
    std::make_heap(heap.begin(), heap.end(), after);
    while (!heap.empty()) {
        std::pop_heap(heap.begin(), heap.end(), after);
        const size_t source = heap.back();
        if (!writer.add(lineAt(recordOf(source))))
            return false;
        bool more = false;
        if (source == memory) {
            more = ++nextHeld < held.size();
        } else {
            more = readers[source].next();
            if (!more && readers[source].failed())
                return false;
        }
        if (more)
            std::push_heap(heap.begin(), heap.end(), after);
        else
            heap.pop_back();
    }
    return writer.flush();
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

    enum class Walk
    {
        Done,
        ReadFailed, // the catalogue's error is set
        WriteFailed, // a temporary file's
    };

    // The text of a column of the row `statement` is on, as stored.
    std::string_view storedText(sqlite3_stmt* statement, int column)
    {
        const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(statement, column));
        return text ? std::string_view(text, size_t(sqlite3_column_bytes(statement, column)))
                    : std::string_view();
    }

    // The sheet's cells of the row `statement` is on, its first cell at `first`.
    void takeCells(sqlite3_stmt* statement, int first, sheet::StoredCells& cells)
    {
        const auto fields = sheet::sheetFields();
        for (size_t i = 0; i < fields.size(); ++i) {
            const int column = first + int(i);
            if (field(fields[i]).kind == FieldKind::Decimal)
                cells.amounts[i] = sqlite3_column_int64(statement, column);
            else
                cells.texts[i] = storedText(statement, column);
        }
    }

    // Reads the records the file holds, once, in the order it stores them:
    // `columns` of each (the position first) go to `row`, which answers whether
    // it wants more. The read goes in short pieces (ReadSnapshot), each of at
    // most a few hundred records or a few milliseconds; `betweenPieces` runs
    // after each, with nothing of the catalogue held.
    template <typename Row, typename BetweenPieces>
    Walk walkStored(CatalogueFile& file, const QByteArray& columns, Row row, BetweenPieces betweenPieces)
    {
        if (!file.handle()) {
            setError(Err::FileNotOpen);
            return Walk::ReadFailed;
        }
        const QByteArray sql = "SELECT position, " + columns
            + " FROM cards WHERE position > ?1 AND position <= ?2 ORDER BY position LIMIT ?3";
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
        qint64 after = 0;
        bool more = true;
        QElapsedTimer clock;
        while (more) {
            if (!snapshot.beginPiece(file))
                return Walk::ReadFailed;
            clock.start();
            sqlite3_bind_int64(statement.get(), 1, after);
            sqlite3_bind_int(statement.get(), 2, snapshot.last());
            sqlite3_bind_int(statement.get(), 3, CatalogueFile::kReadPieceRecords);
            int rows = 0;
            bool cut = false; // the piece was ended before its last row
            while (true) {
                if (rows % 64 == 63 && clock.elapsed() >= CatalogueFile::kReadPieceMilliseconds) {
                    cut = true;
                    break;
                }
                rc = sqlite3_step(statement.get());
                if (rc != SQLITE_ROW)
                    break;
                ++rows;
                after = sqlite3_column_int64(statement.get(), 0);
                if (!row(statement.get(), qint32(after), snapshot)) {
                    more = false;
                    cut = true;
                    break;
                }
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
            if (!betweenPieces())
                return Walk::WriteFailed;
            if (!cut && rows < CatalogueFile::kReadPieceRecords)
                break; // the end of the records the snapshot takes
        }
        return Walk::Done;
    }

    // The sheet's fields as columns of a query.
    QByteArray sheetColumns()
    {
        QByteArray columns;
        for (const int number : sheet::sheetFields())
            columns += (columns.isEmpty() ? QByteArray() : QByteArray(", ")) + field(number).name;
        return columns;
    }

    // Puts the line of each of `wanted` (positions in order, with their places
    // in the list) at its place, from the bytes of the table: no card is built.
    Walk addStoredLines(
        CatalogueFile& file, const std::vector<std::pair<qint32, quint32>>& wanted, SheetLinesInOrder& lines)
    {
        if (wanted.empty())
            return Walk::Done;
        sheet::StoredCells cells;
        size_t next = 0;
        return walkStored(
            file, sheetColumns(),
            [&](sqlite3_stmt* statement, qint32 position, const CatalogueFile::ReadSnapshot&) {
                while (next < wanted.size() && wanted[next].first < position)
                    ++next; // a card the file no longer holds: its place stays empty
                if (next < wanted.size() && wanted[next].first == position) {
                    takeCells(statement, 1, cells);
                    while (next < wanted.size() && wanted[next].first == position)
                        lines.addStored(wanted[next++].second, cells);
                }
                return next < wanted.size();
            },
            [&] { return lines.spillFull(); });
    }

    // The first of the columns walkLive() adds after its own.
    constexpr int kLiveFirstColumn = 4;

    // Walks the cards the window lists, as walkStored() walks the file: not the
    // header record (the first), not marked deleted (as the walk's start saw
    // the marks), with a card name. `live` gets each with its list key, cut to
    // the key's width; `columns` follow the position, the deleted mark, the
    // name and the key.
    template <typename Live, typename BetweenPieces>
    Walk walkLive(CatalogueFile& file, const QByteArray& columns, Live live, BetweenPieces betweenPieces)
    {
        QByteArray all = QByteArray(field(F::Deleted).name) + ", " + field(F::CardName).name + ", "
            + field(F::CardNameKey).name;
        if (!columns.isEmpty())
            all += ", " + columns;
        bool header = true;
        QByteArray room;
        return walkStored(
            file, all,
            [&](sqlite3_stmt* statement, qint32 position, const CatalogueFile::ReadSnapshot& snapshot) {
                if (header) {
                    header = false;
                    return true;
                }
                const quint8 deleted
                    = snapshot.deletedMark(position, static_cast<quint8>(sqlite3_column_int64(statement, 1)));
                const std::string_view name = storedText(statement, 2);
                if (deleted != 0 || isBlankName(name.data(), int(name.size())))
                    return true;
                const std::string_view key = storedText(statement, 3);
                live(statement, position,
                    listKeyOf(key.data(), int(key.size()), field(F::CardNameKey).width, room));
                return true;
            },
            betweenPieces);
    }

    // Hands the line of each live card to `lines` with its list key, from the
    // bytes of the table; a run of lines goes to its temporary file between pieces.
    Walk addLiveLines(CatalogueFile& file, SheetLinesByKey& lines)
    {
        sheet::StoredCells cells;
        return walkLive(
            file, sheetColumns(),
            [&](sqlite3_stmt* statement, qint32, std::string_view listKey) {
                takeCells(statement, kLiveFirstColumn, cells);
                lines.addStored(listKey, cells);
            },
            [&] { return lines.spillFull(); });
    }

    // The heading line and the lines `writeLines` writes after a walk that
    // ended as `walked`, committed to `out`; the file's record buffer and
    // current record as they were before.
    SheetExport finishExport(WholeFile& out, const LabelSlots& slots, Walk walked,
        const std::function<bool(QIODevice&)>& writeLines)
    {
        bool readFailed = walked == Walk::ReadFailed;
        bool written = walked != Walk::WriteFailed;
        bool temporaryFailed = !written; // Walk::WriteFailed is a temporary file's
        QByteArray heading("\xEF\xBB\xBF");
        appendHeadingLine(heading, slots);
        if (!readFailed && written) {
            written = out.write(heading) == heading.size();
            if (written && !writeLines(out)) {
                written = false;
                readFailed = errorCode() == Err::RecordNotAvailable;
                // Not the CSV file's write: a temporary file's, whose error names it.
                temporaryFailed = !readFailed && out.systemError() == 0;
            }
        }
        if (readFailed || !written || !out.commit()) { // a failed commit() has said why
            if (!readFailed && !written && !temporaryFailed)
                setFileError(out.systemError(), FileUse::Write, CsvText::tr("the CSV file"), out.target());
            out.cancel();
            return readFailed     ? SheetExport::CatalogueUnread
                : temporaryFailed ? SheetExport::TemporaryUnwritten
                                  : SheetExport::SheetUnwritten;
        }
        clearError();
        return SheetExport::Written;
    }

    // Puts the file's record buffer and current record back as they were when it was made.
    class KeptRecord
    {
    public:
        explicit KeptRecord(CatalogueFile& file)
            : m_file(file)
            , m_record(file.record)
            , m_position(file.position())
        {
        }
        ~KeptRecord()
        {
            const KeptError kept;
            if (m_position > 0)
                m_file.get(m_position);
            m_file.record = m_record;
        }
        KeptRecord(const KeptRecord&) = delete;
        KeptRecord& operator=(const KeptRecord&) = delete;

    private:
        CatalogueFile& m_file;
        CardRecord m_record;
        qint32 m_position;
    };

} // namespace

SheetExport exportSheet(CatalogueFile& file, const std::vector<qint32>& positions, const QString& path,
    const LabelSlots& slots, const Replacing& replacing)
{
    const KeptRecord keptRecord(file);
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
    Walk walked = lines.start() ? Walk::Done : Walk::WriteFailed; // a temporary file could not be made
    if (walked == Walk::Done && !wanted.empty()) {
        const CatalogueFile::WalkCache cache(file);
        walked = addStoredLines(file, wanted, lines);
    }
    return finishExport(out, slots, walked, [&](QIODevice& device) { return lines.writeTo(device); });
}

SheetExport exportLiveCards(CatalogueFile& file, const QString& path, const LabelSlots& slots,
    const Replacing& replacing, qsizetype runBytes)
{
    const KeptRecord keptRecord(file);
    WholeFile out(path, CsvText::tr("the CSV file"), replacing);
    if (!out.open(QIODevice::WriteOnly))
        return SheetExport::SheetUnwritten;
    SheetLinesByKey lines(runBytes);
    Walk walked = Walk::Done;
    {
        const CatalogueFile::WalkCache cache(file);
        walked = addLiveLines(file, lines);
    }
    return finishExport(out, slots, walked, [&](QIODevice& device) { return lines.writeTo(device); });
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
        quint64 prefix[3];
        quint32 ref; // in keyOf
        quint32 tie; // the position
    };
    std::vector<ListKeys::Key> keyOf;
    std::vector<Line> lines;
    ListKeys keys;
    // Only the columns the choice and the order need, in record order, a few
    // hundred records at a time, each batch in a short read of its own.
    const CatalogueFile::WalkCache cache(file);
    const Walk walked = walkLive(
        file, {},
        [&](sqlite3_stmt*, qint32 position, std::string_view listKey) {
            Line& line = lines.emplace_back();
            setPrefix(line, listKey);
            line.ref = quint32(keyOf.size());
            line.tie = quint32(position);
            keyOf.push_back(keys.add(listKey));
        },
        [] { return true; });
    if (walked != Walk::Done)
        return std::nullopt;
    // By key, then by position: the order a stable sort of the walk gives.
    sortByListKey(lines, [&](quint32 ref) { return keys.text(keyOf[ref]); });
    std::vector<qint32> positions;
    positions.reserve(lines.size());
    for (const Line& line : lines)
        positions.push_back(qint32(line.tie));
    clearError();
    return positions;
}

} // namespace lark
