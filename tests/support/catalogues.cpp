/*
 * Makes catalogue files for tests, reads them back and works on them from outside. Files are
 * written and viewed through CatalogueFile, while the damage and the SQL statements reach the same
 * file on disk through QFile and SQLite, so the catalogue must be closed for those. Failures are
 * reported to the running test without stopping it, and the helpers still return a value.
 */
#include "support/catalogues.h"

#include "catalogue/cataloguefile.h"
#include "runtime/errorstate.h"

#include <QFile>

#include <gtest/gtest.h>
#include <sqlite3.h>

namespace lark::test {

CardRecord card(const QString& name, const QString& brand, const QString& category)
{
    CardRecord r;
    r.cardName = name;
    r.brand = brand;
    r.category = category;
    buildKeys(r);
    return r;
}

QString makeCatalogue(const QString& path, const std::vector<CardRecord>& cards)
{
    return makeCatalogue(path, cards, headerRecord(80000, 1));
}

// The header goes in first, by add(); the cards are appended between stream() and flush(), and the
// keys are rebuilt once all are in. The checks are EXPECTs because a gtest ASSERT cannot be used
// in a function that returns a value, so the path comes back even after a failure.
QString makeCatalogue(const QString& path, const std::vector<CardRecord>& cards, const CardRecord& header)
{
    CatalogueFile file(path);
    EXPECT_TRUE(file.create()) << describeError().toStdString();
    EXPECT_TRUE(file.open()) << describeError().toStdString();
    file.record = header;
    EXPECT_TRUE(file.add());
    EXPECT_TRUE(file.stream());
    for (const CardRecord& c : cards) {
        file.record = c;
        EXPECT_TRUE(file.append()) << describeError().toStdString();
    }
    EXPECT_TRUE(file.flush());
    EXPECT_TRUE(file.rebuildKeys()) << describeError().toStdString();
    file.close();
    return path;
}

namespace {
    // A single number the statement answers in the file at `path`; -1 when it cannot.
    qint64 numberIn(const QString& path, const char* sql)
    {
        // SQLite may hand back a handle even when opening fails, so it is closed on both paths;
        // finalizing or closing a null pointer does nothing.
        sqlite3* db = nullptr;
        qint64 value = -1;
        if (sqlite3_open_v2(QFile::encodeName(path).constData(), &db, SQLITE_OPEN_READONLY, nullptr)
            == SQLITE_OK) {
            sqlite3_stmt* statement = nullptr;
            if (sqlite3_prepare_v2(db, sql, -1, &statement, nullptr) == SQLITE_OK
                && sqlite3_step(statement) == SQLITE_ROW)
                value = sqlite3_column_int64(statement, 0);
            sqlite3_finalize(statement);
        }
        sqlite3_close(db);
        return value;
    }

    // The bytes 0x01 0x2c give 1 * 256 + 44 = 300. The cast to quint8 keeps bytes above 0x7f from
    // turning negative.
    quint32 bigEndian(const QByteArray& bytes, qsizetype at, int size)
    {
        quint32 value = 0;
        for (int i = 0; i < size; ++i)
            value = (value << 8) | quint8(bytes[at + i]);
        return value;
    }
} // namespace

int damageCardsMidway(const QString& path)
{
    const qint64 pageSize = numberIn(path, "PRAGMA page_size");
    qint64 page = numberIn(path, "SELECT rootpage FROM sqlite_schema WHERE name = 'cards'");
    QFile file(path);
    // SQLite counts pages from 1, and page 1 begins with the file header, so no table root lies
    // there; the -1 of a failed query is refused as well.
    if (pageSize <= 0 || page <= 1 || !file.open(QIODevice::ReadWrite)) {
        ADD_FAILURE() << "cannot damage " << path.toStdString();
        return 0;
    }
    QByteArray bytes = file.readAll();
    // Down the table's tree by the middle child of each interior page to a leaf.
    const auto offsetOf = [pageSize](qint64 number) { return (number - 1) * pageSize; };
    while (offsetOf(page) + pageSize <= bytes.size() && quint8(bytes[offsetOf(page)]) == 0x05) {
        const qsizetype at = offsetOf(page);
        const int cells = int(bigEndian(bytes, at + 3, 2));
        if (cells < 2)
            break;
        // An interior page has a 12-byte header, then two-byte cell offsets: with 5 cells the
        // middle one is number 2, its offset at byte 16. The cell starts with the child's page
        // number.
        const qsizetype cell = bigEndian(bytes, at + 12 + 2 * (cells / 2), 2);
        page = bigEndian(bytes, at + cell, 4);
    }
    if (page <= 1 || offsetOf(page) + pageSize > bytes.size() || quint8(bytes[offsetOf(page)]) != 0x0d) {
        ADD_FAILURE() << "the card table of " << path.toStdString() << " has no leaf in the middle";
        return 0;
    }
    bytes.replace(offsetOf(page), pageSize, QByteArray(pageSize, char(0xaa)));
    file.seek(0);
    if (file.write(bytes) != bytes.size() || !file.flush()) {
        ADD_FAILURE() << "cannot write " << path.toStdString();
        return 0;
    }
    file.close();

    // What a scan in record order reads before the damage.
    sqlite3* db = nullptr;
    int read = 0;
    // Remains an error if the scan never starts, so the final check fails then too. That check
    // masks off SQLite's extended code: 779 counts as 11, SQLITE_CORRUPT.
    int rc = SQLITE_ERROR;
    if (sqlite3_open_v2(QFile::encodeName(path).constData(), &db, SQLITE_OPEN_READONLY, nullptr)
        == SQLITE_OK) {
        sqlite3_stmt* statement = nullptr;
        if (sqlite3_prepare_v2(
                db, "SELECT position, title FROM cards ORDER BY position", -1, &statement, nullptr)
            == SQLITE_OK)
            while ((rc = sqlite3_step(statement)) == SQLITE_ROW)
                ++read;
        sqlite3_finalize(statement);
    }
    sqlite3_close(db);
    EXPECT_EQ(rc & 0xff, SQLITE_CORRUPT) << "the damaged page is not reached";
    return read;
}

std::vector<qint32> viewPositions(CatalogueFile& file, std::optional<Key> key)
{
    std::vector<qint32> positions;
    CatalogueFile::View view(file, key);
    EXPECT_TRUE(view.open()) << describeError().toStdString();
    while (view.next())
        positions.push_back(file.position());
    // The loop ends the same way at the last record and on a failure; the error code tells the two
    // apart.
    EXPECT_EQ(errorCode(), Err::RecordNotAvailable) << describeError().toStdString();
    return positions;
}

bool runSql(const QString& path, const char* sql)
{
    sqlite3* db = nullptr;
    char* message = nullptr;
    const bool ok = sqlite3_open(QFile::encodeName(path).constData(), &db) == SQLITE_OK
        && sqlite3_exec(db, sql, nullptr, nullptr, &message) == SQLITE_OK;
    EXPECT_TRUE(ok) << (message ? message : sqlite3_errmsg(db));
    sqlite3_free(message);
    sqlite3_close(db);
    return ok;
}

} // namespace lark::test
