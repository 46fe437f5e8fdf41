#pragma once
// The in-memory lists that the main window, the reports and the custom report
// share: their rows, and one list type with the operations they use. Record
// positions are 32-bit, so every card of a catalogue can be listed. A list step
// that misses leaves 30 "Entry Not Found" in the error state.

#include "runtime/errorstate.h"

#include <QString>

#include <algorithm>
#include <functional>
#include <vector>

namespace lark {

// Text order of the lists: by code point, which is the byte order of the UTF-8
// text (upper case before lower case), ignoring trailing blanks.
int compareText(const QString& a, const QString& b);
inline bool textLess(const QString& a, const QString& b) { return compareText(a, b) < 0; }

struct UndoRow {
    quint8 action = 0;
    QString sortKey; // 150
    quint8 keyType = 0;
    qint32 pointer = 0;
    qint32 oldPointer = 0;
};

struct ArtistRow {
    QString artist; // 80
};

struct CategoryRow {
    QString category; // 80
};

// A row of ALLQUEUE; TABQUEUE rows are the same less the category.
struct IndexRow {
    qint32 pointer = 0;
    QString sortKey;  // 150
    QString starKey;  // 150
    QString titleKey; // 150
    quint8 keyType = 0;
    QString category; // 80, ALLQUEUE only
};

struct TempFieldRow {
    QString field; // 15: a caption the custom report offers
    int slot = 0;  // its label slot, 1..18
    bool operator==(const TempFieldRow&) const = default;
};

struct CustomRow {
    QString queueKey; // 150
    qint32 pointer = 0;
};

template <class Row>
class Queue {
public:
    using Less = std::function<bool(const Row&, const Row&)>;
    using Match = std::function<bool(const Row&)>;

    void append(Row row) { m_rows.push_back(std::move(row)); }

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
