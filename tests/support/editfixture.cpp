/*
 * Reads card rows from the open catalogue with its own SQL statement and plays the collector's
 * input to the logic through the session's view. A call to stored() takes a snapshot, which
 * livePositionsOf() and storedAt() search. Focus moves and presses drain the posted events before
 * they return, while typing leaves them queued for the next drain.
 */
#include "support/editfixture.h"

#include "mainwindow/mainwindow.h"

#include <sqlite3.h>

#include <gtest/gtest.h>

namespace lark::test {

std::vector<Stored> stored(Session& s)
{
    std::vector<Stored> records;
    sqlite3_stmt* statement = nullptr;
    const char* sql = "SELECT position, title, category, deleted, createddate, createdtime, changeddate, "
                      "changedtime FROM cards ORDER BY position";
    // A failed prepare leaves `statement` null and the expectation does not stop the function, so
    // the loop tests the pointer first. The result is then empty, and finalizing null does
    // nothing.
    EXPECT_EQ(sqlite3_prepare_v2(s.file.handle(), sql, -1, &statement, nullptr), SQLITE_OK);
    while (statement && sqlite3_step(statement) == SQLITE_ROW) {
        Stored r;
        r.position = sqlite3_column_int(statement, 0);
        r.cardName = QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(statement, 1)));
        r.category = QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(statement, 2)));
        r.deleted = quint8(sqlite3_column_int(statement, 3));
        r.createdDate = sqlite3_column_int(statement, 4);
        r.createdTime = sqlite3_column_int(statement, 5);
        r.changedDate = sqlite3_column_int(statement, 6);
        r.changedTime = sqlite3_column_int(statement, 7);
        records.push_back(r);
    }
    sqlite3_finalize(statement);
    return records;
}

QList<qint32> livePositionsOf(Session& s, const QString& name)
{
    QList<qint32> positions;
    for (const Stored& r : stored(s)) {
        if (r.deleted == 0 && r.cardName == name)
            positions << r.position;
    }
    return positions;
}

// The result points into `records`, so keep that vector alive and unchanged while using it; null
// means no record has the position.
const Stored* storedAt(const std::vector<Stored>& records, qint32 position)
{
    for (const Stored& r : records) {
        if (r.position == position)
            return &r;
    }
    return nullptr;
}

void enter(Session& s, Control entry)
{
    s.view.send({ entry, EventKind::Selected, 0, {} });
    s.rt.drainEvents();
}

void type(Session& s, Control entry, const QString& text)
{
    // The whole text goes out in one event, not one per key.
    s.view.send({ entry, EventKind::Edited, 0, text });
}

void press(Session& s, Control control)
{
    s.view.choose(control);
    s.rt.drainEvents();
}

QList<int> undoActions(const Session& s)
{
    QList<int> actions;
    for (const UndoRow& row : s.w->state.undoQueue.rows())
        actions << int(row.action);
    return actions;
}

} // namespace lark::test
