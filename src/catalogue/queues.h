#pragma once
// The in-memory lists that the main window, the reports and the custom report
// share: their rows, and one list type with the operations they use. Record
// positions are 32-bit, so every card of a catalogue can be listed. A list step
// that misses leaves 30 "Entry Not Found" in the error state.

#include "runtime/errorstate.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

#include <algorithm>
#include <array>
#include <functional>
#include <vector>

namespace lark {

// Text order of the lists: by code point, which is the byte order of the UTF-8
// text (upper case before lower case), ignoring trailing blanks.
int compareText(const QString& a, const QString& b);
inline bool textLess(const QString& a, const QString& b)
{
    return compareText(a, b) < 0;
}

// What an undo entry takes back.
enum class UndoAction : quint8
{
    None = 0,
    NewCard = 1, // a New or Duplicate began a card not saved yet
    Save = 3, // a card was saved: its old version comes back
    Delete = 4, // a card was deleted: it comes back
    Import = 5, // cards were imported from a spreadsheet: the catalogue goes back to its backup
};

struct UndoRow
{
    UndoAction action = UndoAction::None;
    QString sortKey; // 150
    quint8 keyType = 0;
    qint32 pointer = 0;
    qint32 oldPointer = 0;
};

struct BrandRow
{
    QString brand; // 80
};

struct CategoryRow
{
    QString category; // 80
};

// The texts of a list row packed as UTF-8 in one block of its own: the list
// of a million cards holds them in a fraction of the room four texts would
// take. Each text is held clipped; the bytes of two texts compare as the texts
// do (compareText), since UTF-8 keeps the code point order.
class RowTexts
{
public:
    enum Slot : int
    {
        Sort,
        Brand,
        CardName,
        Category,
        SlotCount
    };

    RowTexts() = default;
    RowTexts(const RowTexts& other);
    RowTexts(RowTexts&& other) noexcept
        : m_block(other.m_block)
    {
        other.m_block = nullptr;
    }
    RowTexts& operator=(const RowTexts& other);
    RowTexts& operator=(RowTexts&& other) noexcept
    {
        std::swap(m_block, other.m_block);
        return *this;
    }
    ~RowTexts() { delete[] m_block; }

    // Sets every text at once (clipped, as UTF-8); empty texts take no room.
    void set(
        const QString& sortKey, const QString& brandKey, const QString& cardNameKey, const QString& category);
    void set(Slot slot, const QString& text); // the others stay
    // Sets every text from UTF-8 bytes that are already clipped.
    void setBytes(
        QByteArrayView sortKey, QByteArrayView brandKey, QByteArrayView cardNameKey, QByteArrayView category);
    QByteArrayView bytes(Slot slot) const;
    QString text(Slot slot) const { return QString::fromUtf8(bytes(slot)); }

private:
    void pack(const std::array<QByteArrayView, SlotCount>& texts);
    // The lengths of the texts as 16-bit numbers, then their bytes; null when all are empty.
    char* m_block = nullptr;
};

// Byte order of two packed texts: the order of compareText.
int compareBytes(QByteArrayView a, QByteArrayView b);
inline bool bytesLess(QByteArrayView a, QByteArrayView b)
{
    return compareBytes(a, b) < 0;
}

// A row of the full list; a category tab's rows are the same (their category is
// not read).
struct IndexRow
{
    qint32 pointer = 0;
    quint8 keyType = 0;
    bool blankCardName = false; // the card has no name: the next scan removes it
    RowTexts texts; // sort key (150), brand line (150), card-name line (150), category (80, full list only)

    QString sortKey() const { return texts.text(RowTexts::Sort); }
    QString brandKey() const { return texts.text(RowTexts::Brand); }
    QString cardNameKey() const { return texts.text(RowTexts::CardName); }
    QString category() const { return texts.text(RowTexts::Category); }
};

// Sorts rows ascending by one of their texts, compared by code point; rows
// with equal texts by record position.
void sortByText(std::vector<IndexRow>& rows, RowTexts::Slot slot);

struct TempFieldRow
{
    QString field; // 15: a caption the custom report offers
    int slot = 0; // its label slot, 1..18
    bool operator==(const TempFieldRow&) const = default;
};

struct CustomRow
{
    QString queueKey; // 150
    qint32 pointer = 0;
};

template <class Row> class Queue
{
public:
    using Less = std::function<bool(const Row&, const Row&)>;
    using Match = std::function<bool(const Row&)>;

    void append(Row row) { m_rows.push_back(std::move(row)); }
    void assign(std::vector<Row> rows)
    {
        m_rows = std::move(rows);
        m_last = 0;
    }

    // Inserts after the rows that are not greater, so equal rows keep their order.
    void insertSorted(Row row, const Less& less)
    {
        const auto at = std::upper_bound(m_rows.begin(), m_rows.end(), row, less);
        m_last = static_cast<int>(at - m_rows.begin()) + 1;
        m_rows.insert(at, std::move(row));
    }

    // The row at a 1-based position.
    bool get(int position, Row& out)
    {
        if (position < 1 || position > count()) {
            setError(Err::EntryNotFound);
            return false;
        }
        m_last = position;
        out = m_rows[static_cast<size_t>(position - 1)];
        clearError();
        return true;
    }

    // The first row that matches.
    bool find(const Match& match, Row& out)
    {
        const auto at = std::find_if(m_rows.begin(), m_rows.end(), match);
        if (at == m_rows.end()) {
            setError(Err::EntryNotFound);
            return false;
        }
        m_last = static_cast<int>(at - m_rows.begin()) + 1;
        out = *at;
        clearError();
        return true;
    }

    // Puts a changed row back where it was last read.
    bool put(const Row& row)
    {
        if (m_last < 1 || m_last > count()) {
            setError(Err::EntryNotFound);
            return false;
        }
        m_rows[static_cast<size_t>(m_last - 1)] = row;
        clearError();
        return true;
    }

    // Deletes the row last read or inserted.
    bool removeLast()
    {
        if (m_last < 1 || m_last > count()) {
            setError(Err::EntryNotFound);
            return false;
        }
        m_rows.erase(m_rows.begin() + (m_last - 1));
        m_last = 0;
        clearError();
        return true;
    }

    int lastPosition() const { return m_last; }
    void sort(const Less& less) { std::stable_sort(m_rows.begin(), m_rows.end(), less); }
    // Hands the rows to `change` (to sort them another way, or drop some).
    template <class Change> void rearrange(Change&& change)
    {
        change(m_rows);
        m_last = 0;
    }
    int count() const { return static_cast<int>(m_rows.size()); }
    bool empty() const { return m_rows.empty(); }
    void clear()
    {
        m_rows.clear();
        m_last = 0;
    }
    const std::vector<Row>& rows() const { return m_rows; }
    const Row& at(int position) const { return m_rows.at(static_cast<size_t>(position - 1)); }

private:
    std::vector<Row> m_rows;
    int m_last = 0;
};

} // namespace lark
