/*
 * Keeps the texts of index rows compact and sorts the rows by one of them. A RowTexts packs its
 * texts into a single heap block, lengths first, and replaces the block whole on each change.
 * sortByText() copies the chosen text of each row into a side block, sorts small entries that
 * refer to it, and only then moves the rows. compareText() on strings and compareBytes() on UTF-8
 * both follow code point order, but only compareText() leaves trailing blanks out of account.
 */
#include "catalogue/queues.h"

#include "runtime/formats.h"

#include <cstring>
#include <thread>

namespace lark {

// Gives -1, 0 or 1. "Ace" and "Ace " are equal, and "Ace" comes before "Aces" because a text that
// runs out first is the smaller.
int compareText(const QString& a, const QString& b)
{
    const QStringView left = clippedView(a);
    const QStringView right = clippedView(b);
    auto l = left.begin();
    auto r = right.begin();
    while (l != left.end() && r != right.end()) {
        if (*l != *r) {
            // A surrogate (a character beyond U+FFFF) sorts after every other
            // UTF-16 unit in code point order.
            const bool ls = l->isSurrogate(), rs = r->isSurrogate();
            // U+1F600 begins with the unit 0xD83D, which is below 0xFFFD although its code point
            // is higher; comparing the plain units would put it first.
            if (ls != rs)
                return ls ? 1 : -1;
            return l->unicode() < r->unicode() ? -1 : 1;
        }
        ++l;
        ++r;
    }
    if (l == left.end())
        return r == right.end() ? 0 : -1;
    return 1;
}

namespace {
    constexpr size_t kHeader = sizeof(quint16) * RowTexts::SlotCount;

    // memcpy reads the length because a char block may not be read through a quint16 pointer.
    quint16 lengthAt(const char* block, int slot)
    {
        quint16 length;
        std::memcpy(&length, block + sizeof(quint16) * size_t(slot), sizeof length);
        return length;
    }

    // With four slots the header takes 8 bytes, so lengths of 3, 0, 5 and 2 make a block of 18.
    size_t blockSize(const char* block)
    {
        size_t size = kHeader;
        for (int slot = 0; slot < RowTexts::SlotCount; ++slot)
            size += lengthAt(block, slot);
        return size;
    }

    QByteArray packed(const QString& text)
    {
        return clippedView(text).toUtf8();
    }
} // namespace

RowTexts::RowTexts(const RowTexts& other)
{
    if (other.m_block) {
        const size_t size = blockSize(other.m_block);
        m_block = new char[size];
        std::memcpy(m_block, other.m_block, size);
    }
}

RowTexts& RowTexts::operator=(const RowTexts& other)
{
    if (this != &other) {
        // The copy is complete before anything changes here, so an allocation that throws leaves
        // this object as it was. The old block goes away with `copy`.
        RowTexts copy(other);
        std::swap(m_block, copy.m_block);
    }
    return *this;
}

void RowTexts::pack(const std::array<QByteArrayView, SlotCount>& texts)
{
    // Lengths are held in 16 bits, so a text counts for at most 65535 bytes, here and in the
    // copying below. Both places must cut alike or the copy would overrun the block.
    size_t size = kHeader;
    for (const QByteArrayView& text : texts)
        size += size_t(std::min<qsizetype>(text.size(), 0xffff));
    char* block = nullptr;
    // When all texts are empty no block is made; bytes() then answers with an empty view.
    if (size > kHeader) {
        block = new char[size];
        char* at = block + kHeader;
        for (int slot = 0; slot < SlotCount; ++slot) {
            const auto length = quint16(std::min<qsizetype>(texts[size_t(slot)].size(), 0xffff));
            std::memcpy(block + sizeof(quint16) * size_t(slot), &length, sizeof length);
            if (length != 0)
                std::memcpy(at, texts[size_t(slot)].constData(), length);
            at += length;
        }
    }
    // Let go only now, since the views passed in may point into this block, and since a failed
    // allocation above must leave the old texts whole.
    delete[] m_block;
    m_block = block;
}

void RowTexts::set(
    const QString& sortKey, const QString& brandKey, const QString& cardNameKey, const QString& category)
{
    // pack() takes views only, so the converted texts need an owner until it returns.
    const std::array<QByteArray, SlotCount> texts { packed(sortKey), packed(brandKey), packed(cardNameKey),
        packed(category) };
    pack({ texts[0], texts[1], texts[2], texts[3] });
}

// Takes the bytes as they are: unlike set(), it strips no trailing blanks, and any that are left
// count in the sort.
void RowTexts::setBytes(
    QByteArrayView sortKey, QByteArrayView brandKey, QByteArrayView cardNameKey, QByteArrayView category)
{
    pack({ sortKey, brandKey, cardNameKey, category });
}

void RowTexts::set(Slot slot, const QString& text)
{
    const QByteArray changed = packed(text);
    std::array<QByteArrayView, SlotCount> texts;
    for (int s = 0; s < SlotCount; ++s)
        texts[size_t(s)] = s == slot ? QByteArrayView(changed) : bytes(Slot(s));
    pack(texts); // reads the old block before it lets it go
}

// The view points into the block, so it holds only until the texts are next changed. The start is
// found by adding up the lengths before it: with four slots and lengths 3, 0 and 5, slot 2 starts
// at 8 + 3 + 0 = 11.
QByteArrayView RowTexts::bytes(Slot slot) const
{
    if (!m_block)
        return {};
    size_t offset = kHeader;
    for (int s = 0; s < slot; ++s)
        offset += lengthAt(m_block, s);
    return QByteArrayView(m_block + offset, lengthAt(m_block, slot));
}

int compareBytes(QByteArrayView a, QByteArrayView b)
{
    const size_t common = size_t(std::min(a.size(), b.size()));
    // An empty view may carry a null pointer, which memcmp must not be given even for no bytes.
    const int c = common == 0 ? 0 : std::memcmp(a.data(), b.data(), common);
    if (c != 0)
        return c < 0 ? -1 : 1;
    return a.size() == b.size() ? 0 : (a.size() < b.size() ? -1 : 1);
}

namespace {
    // A text to sort: its first sixteen bytes as two numbers (big-endian,
    // zero-padded), where most comparisons end, and where it stands in the
    // block of the texts of its part of the rows, where the others go on.
    struct SortEntry
    {
        quint64 head0;
        quint64 head1;
        // Counted from the start of the part's block, not a pointer, because the block may move
        // while it grows.
        quint32 offset;
        quint32 length;
        qint32 pointer;
        // The row's index before the sort. It tells EntryLess which block holds the text, and
        // sortByText() which row to move.
        quint32 row;
    };

    // Puts the first byte highest, so comparing two numbers compares the bytes in order. "AB" from
    // 0 gives 0x4142000000000000, and from 8 gives 0.
    quint64 bigEndianAt(const char* bytes, qsizetype size, qsizetype from)
    {
        quint64 value = 0;
        for (qsizetype b = from; b < from + 8; ++b)
            value = (value << 8) | (b < size ? quint8(bytes[b]) : 0u);
        return value;
    }

    // The rows are sorted in two parts, each with a block of its own texts:
    // the rows before `split` in the first.
    struct EntryLess
    {
        const char* first;
        const char* second;
        quint32 split;

        const char* textOf(const SortEntry& e) const { return (e.row < split ? first : second) + e.offset; }

        bool operator()(const SortEntry& a, const SortEntry& b) const
        {
            if (a.head0 != b.head0)
                return a.head0 < b.head0;
            if (a.head1 != b.head1)
                return a.head1 < b.head1;
            // Equal heads settle the first sixteen bytes, so only what both texts have beyond them
            // is compared.
            const quint32 common = std::min(a.length, b.length);
            if (common > 16) {
                const int c = std::memcmp(textOf(a) + 16, textOf(b) + 16, common - 16);
                if (c != 0)
                    return c < 0;
            }
            // Zero padding gives "A" and "A" followed by a zero byte the same heads; the length
            // tells them apart and puts the shorter first.
            if (a.length != b.length)
                return a.length < b.length;
            // Equal texts go by pointer, then by old row. No two entries are therefore equal, and
            // the result does not depend on how std::sort treats ties or on where the rows were
            // split.
            return a.pointer != b.pointer ? a.pointer < b.pointer : a.row < b.row;
        }
    };

    void collect(const std::vector<IndexRow>& rows, RowTexts::Slot slot, size_t from, size_t to,
        std::vector<char>& block, SortEntry* entries)
    {
        for (size_t i = from; i < to; ++i) {
            const QByteArrayView text = rows[i].texts.bytes(slot);
            entries[i] = { bigEndianAt(text.data(), text.size(), 0), bigEndianAt(text.data(), text.size(), 8),
                quint32(block.size()), quint32(text.size()), rows[i].pointer, quint32(i) };
            block.insert(block.end(), text.begin(), text.end());
        }
    }

    constexpr size_t kSortInTwoFrom = 20000; // rows from which the sort runs in two threads
} // namespace

void sortByText(std::vector<IndexRow>& rows, RowTexts::Slot slot)
{
    std::vector<SortEntry> entries(rows.size());
    // 19999 rows all go into the first part and the other thread gets none; 20000 rows make two
    // parts of 10000.
    const size_t split = rows.size() >= kSortInTwoFrom ? rows.size() / 2 : rows.size();
    std::vector<char> first;
    std::vector<char> second;
    first.reserve(split * 32);
    second.reserve((rows.size() - split) * 32);
    const EntryLess less { nullptr, nullptr, quint32(split) };
    const auto middle = entries.begin() + std::ptrdiff_t(split);
    // Each part is read and sorted on a thread of its own, then the two are merged.
    std::thread other([&] {
        // The threads share `entries` without a lock because each writes only its own side of
        // `split`, and both only read `rows`.
        collect(rows, slot, split, rows.size(), second, entries.data());
        EntryLess own = less;
        own.second = second.data();
        std::sort(middle, entries.end(), own);
    });
    collect(rows, slot, 0, split, first, entries.data());
    // The block's address is taken after collect() has finished, as growing the block can move it.
    EntryLess own = less;
    own.first = first.data();
    std::sort(entries.begin(), middle, own);
    // Until the join, the second block and the second half of the entries belong to the other
    // thread.
    other.join();
    own.second = second.data();
    // The merge compares entries across the parts, so `own` needs both block addresses by now.
    std::inplace_merge(entries.begin(), middle, entries.end(), own);

    std::vector<IndexRow> sorted;
    sorted.reserve(rows.size());
    // Each old row stands in exactly one entry, so none is moved from twice.
    for (const SortEntry& e : entries)
        sorted.push_back(std::move(rows[e.row]));
    rows = std::move(sorted);
}

} // namespace lark
