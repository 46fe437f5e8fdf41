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
// Whether a key's order is the program's own (a card number or a date among its
// components): no index holds it, so a view sorts the key's records in the
// program (catalogue/sortorder.h: OrderBytes). keyOrderSql gives the same order
// only on a connection that knows the functions of registerSortOrders().
bool orderedByProgram(const KeyDef& key);
// A piece of a read of the key's components in record order, for a sort made
// in the program: the position, then the components, of the records after
// position ?1 up to ?2, at most ?3, whether the key holds them or not.
QByteArray keyComponentsPieceSql(const KeyDef& key);
// Whether the key holds the record whose components a statement reads from
// column `first` on (as keyComponentsPieceSql reads them): not all of them
// blank or zero, when the key leaves such records out.
bool keyHolds(const KeyDef& key, sqlite3_stmt* statement, int first);

// A piece of a key-ordered read that resumes after the record last read: the
// key's components of that record bound as ?1..?3 (as its columns hold them),
// its position as ?4, the last position the read takes as ?5 and the most
// records as ?6. `after` is how many of the key's components, counted from its
// last, the piece lets go: 0 keeps them all equal and takes the later
// positions, 1 takes a greater last component, and so on up to all of them;
// -1 is the first piece, from the key's start. The key's components number
// keyComponentCount(key).
QByteArray keyPieceSql(const KeyDef& key, int after);
int keyComponentCount(const KeyDef& key);
// A piece of a record-order read: the records after position ?1 up to ?2, at most ?3.
QByteArray recordPieceSql();
// The column of a field in what selectSql reads (0 is the position).
int selectColumn(int fieldNumber);

void bindRecord(sqlite3_stmt* statement, const CardRecord& record);
qint32 readRecord(sqlite3_stmt* statement, CardRecord& record); // returns the position

// Leaves an SQLite failure in the error state: 32 while another program holds
// the file busy, else 90 with SQLite's code and message. Returns false.
bool reportSqliteError(sqlite3* db, int rc);
// The same for a failure whose message was taken on another thread (empty: SQLite's text of `rc`).
bool reportSqliteError(int rc, const QByteArray& message);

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
