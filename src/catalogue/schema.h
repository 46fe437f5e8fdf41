#pragma once
// How the card record lives in an SQLite database: one table "cards" with the
// record position as its integer key and one column per field, one index per
// key. Everything here derives from the field and key tables of the record.

#include "catalogue/cardrecord.h"

#include <QByteArray>
#include <QList>
#include <QString>

#include <optional>

struct sqlite3;
struct sqlite3_stmt;

namespace lark {

// Marks a Larkspur catalogue ("LKSP") and the version of its layout.
inline constexpr int kApplicationId = 0x4c4b5350;
inline constexpr int kSchemaVersion = 1;

int storedFieldCount();

QByteArray createTableSql();
QByteArray createIndexSql(const KeyDef& key);
QByteArray createSchemaSql(); // table, keys, application id and version, in one transaction
// The keys something reads, and of the others those named in `kept` (the keys
// an older catalogue holds: see keptKeys()).
QByteArray createKeysSql(const QList<QByteArray>& kept = {});
QByteArray dropKeysSql(); // every key of ours that is there
// The keys of ours that nothing reads and the open database holds, by name;
// nullopt with the error state set when its schema cannot be read.
std::optional<QList<QByteArray>> keptKeys(sqlite3* db);

QByteArray insertSql(); // binds the fields as ?1..?31
QByteArray insertWithPositionSql(); // binds the position as ?1, then the fields as selectSql reads them
QByteArray updateSql(); // binds the fields as ?1..?31, the position as ?32
QByteArray selectSql(const char* tail); // position, then the fields
QByteArray keyOrderSql(const KeyDef& key); // the records the key holds, in its order, as selectSql

void bindRecord(sqlite3_stmt* statement, const CardRecord& record);
qint32 readRecord(sqlite3_stmt* statement, CardRecord& record); // returns the position

// Leaves an SQLite failure in the error state: 32 while another program holds
// the file busy, else 90 with SQLite's code and message. Returns false.
bool reportSqliteError(sqlite3* db, int rc);

enum class LayoutCheck
{
    Good,
    NotACatalogue,
    KeysDamaged,
    Failed
};

// Checks that the open database is a catalogue of this layout and nothing else
// (no trigger, view or table of its own; an extra index on the cards is no
// reason to refuse it), leaving the error state: 47 for
// another layout, 46 for a missing or changed key, 90 for a damaged file.
LayoutCheck checkLayout(sqlite3* db, const QString& path);

} // namespace lark
