#include "catalogue/queues.h"

#include "runtime/formats.h"

#include <cstring>

namespace lark {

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

    quint16 lengthAt(const char* block, int slot)
    {
        quint16 length;
        std::memcpy(&length, block + sizeof(quint16) * size_t(slot), sizeof length);
        return length;
    }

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
        RowTexts copy(other);
        std::swap(m_block, copy.m_block);
    }
    return *this;
}

void RowTexts::pack(const std::array<QByteArrayView, SlotCount>& texts)
{
    size_t size = kHeader;
    for (const QByteArrayView& text : texts)
        size += size_t(std::min<qsizetype>(text.size(), 0xffff));
    char* block = nullptr;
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
    delete[] m_block;
    m_block = block;
}

void RowTexts::set(const QString& sortKey, const QString& starKey, const QString& titleKey, const QString& category)
{
    const std::array<QByteArray, SlotCount> texts { packed(sortKey), packed(starKey), packed(titleKey),
        packed(category) };
    pack({ texts[0], texts[1], texts[2], texts[3] });
}

void RowTexts::setBytes(QByteArrayView sortKey, QByteArrayView starKey, QByteArrayView titleKey, QByteArrayView category)
{
    pack({ sortKey, starKey, titleKey, category });
}

void RowTexts::set(Slot slot, const QString& text)
{
    const QByteArray changed = packed(text);
    std::array<QByteArrayView, SlotCount> texts;
    for (int s = 0; s < SlotCount; ++s)
        texts[size_t(s)] = s == slot ? QByteArrayView(changed) : bytes(Slot(s));
    pack(texts); // reads the old block before it lets it go
}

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
    const int c = common == 0 ? 0 : std::memcmp(a.data(), b.data(), common);
    if (c != 0)
        return c < 0 ? -1 : 1;
    return a.size() == b.size() ? 0 : (a.size() < b.size() ? -1 : 1);
}

void sortByText(std::vector<IndexRow>& rows, RowTexts::Slot slot)
{
    // Each text's first eight bytes stand beside its row as a number: most
    // comparisons end there, and only the others read the rows' texts.
    struct Keyed
    {
        quint64 head; // the first eight bytes, big-endian, zero-padded
        qint32 pointer;
        quint32 row;
    };
    std::vector<Keyed> keyed;
    keyed.reserve(rows.size());
    for (size_t i = 0; i < rows.size(); ++i) {
        const QByteArrayView text = rows[i].texts.bytes(slot);
        Keyed k { 0, rows[i].pointer, quint32(i) };
        for (qsizetype b = 0; b < 8; ++b)
            k.head = (k.head << 8) | (b < text.size() ? quint8(text[b]) : 0u);
        keyed.push_back(k);
    }
    std::sort(keyed.begin(), keyed.end(), [&rows, slot](const Keyed& a, const Keyed& b) {
        if (a.head != b.head)
            return a.head < b.head;
        const int c = compareBytes(rows[a.row].texts.bytes(slot), rows[b.row].texts.bytes(slot));
        if (c != 0)
            return c < 0;
        return a.pointer != b.pointer ? a.pointer < b.pointer : a.row < b.row;
    });
    std::vector<IndexRow> sorted;
    sorted.reserve(rows.size());
    for (const Keyed& k : keyed)
        sorted.push_back(std::move(rows[k.row]));
    rows = std::move(sorted);
}

} // namespace lark
