/*
 * Builds the SQL for a catalogue's cards table and its keys, moves records between CardRecord and
 * SQLite statements, and checks an opened database against the layout this code would create
 * itself. The order of storedFields() ties it together: table columns, statement parameters and
 * result columns all follow it, so bindRecord() and readRecord() match the statements by position
 * alone. The text that creates the table and the keys is also what checkLayout() compares with the
 * schema stored in the file. SQLite failures go through reportSqliteError() into the program's
 * error state.
 */
#include "catalogue/schema.h"

#include "catalogue/sortorder.h"
#include "runtime/errorstate.h"
#include "runtime/formats.h"

#include <QFileInfo>
#include <QHash>

#include <algorithm>

#include <sqlite3.h>

namespace lark {

namespace {

    bool isText(int number)
    {
        return field(number).kind == FieldKind::Text;
    }

    // The columns of a key's index, with 0 marking an unused component. keyPieceSql() sorts by
    // this same list, so a change here must reach both the index and that ORDER BY, or SQLite can
    // no longer read the rows in index order.
    QByteArray componentList(const KeyDef& key)
    {
        QByteArray list;
        for (int number : key.components) {
            if (number == 0)
                continue;
            if (!list.isEmpty())
                list += ", ";
            list += field(number).name;
            if (key.noCase && isText(number))
                list += " COLLATE NOCASE";
        }
        return list;
    }

    // The records an optional key holds: those with a component that is not blank or zero.
    QByteArray keyCondition(const KeyDef& key)
    {
        // An empty result means the key holds every card, and callers then leave out the WHERE.
        // For an optional key the same condition goes into the index and into the queries, because
        // SQLite uses a partial index only when the query's own WHERE implies the index's
        // condition.
        if (!key.optional)
            return {};
        QByteArray condition;
        for (int number : key.components) {
            if (number == 0)
                continue;
            if (!condition.isEmpty())
                condition += " OR ";
            condition += field(number).name;
            condition += isText(number) ? " <> ''" : " <> 0";
        }
        return condition;
    }

    const KeyDef* keyDefNamed(const QByteArray& name)
    {
        for (const KeyDef& key : kKeys)
            if (name == key.name)
                return &key;
        return nullptr;
    }

    // A key's order in a statement: each component as the key compares it. A
    // card number by its natural key alone (07 and 7 are one number, and the
    // next component orders them); a date by its day, then by its text, which
    // orders the texts that name no day and puts a year alone before its 1 January.
    QByteArray orderList(const KeyDef& key)
    {
        QByteArray list;
        for (int number : key.components) {
            if (number == 0)
                continue;
            if (!list.isEmpty())
                list += ", ";
            const char* name = field(number).name;
            // For a natural component the continue goes on to the next component, so its plain
            // column is not added; the break of the other cases only leaves the switch, and the
            // column name follows below.
            switch (textOrderOf(number)) {
            case TextOrder::Natural:
                list += QByteArray(kNaturalFunction) + "(" + name + ")";
                continue;
            case TextOrder::Dates:
                list += QByteArray(kDayFunction) + "(" + name + "), ";
                break;
            case TextOrder::Letters:
                break;
            }
            list += name;
            if (key.noCase && isText(number))
                list += " COLLATE NOCASE";
        }
        return list;
    }

    QByteArray columnList()
    {
        QByteArray list = "position";
        for (const FieldDef* def : storedFields()) {
            list += ", ";
            list += def->name;
        }
        return list;
    }

} // namespace

int storedFieldCount()
{
    return static_cast<int>(storedFields().size());
}

// SQLite keeps this text in its schema and checkLayout() compares it byte for byte, so even a
// changed blank makes existing catalogues count as foreign. AUTOINCREMENT keeps the position of a
// deleted card from being given to a later one. NOT NULL with a default means a blank field is ''
// or 0, never null, which the comparisons in keyCondition() rely on.
QByteArray createTableSql()
{
    QByteArray sql = "CREATE TABLE cards (position INTEGER PRIMARY KEY AUTOINCREMENT";
    for (const FieldDef* def : storedFields()) {
        sql += ", ";
        sql += def->name;
        sql += def->kind == FieldKind::Text ? " TEXT NOT NULL DEFAULT ''" : " INTEGER NOT NULL DEFAULT 0";
    }
    return sql + ")";
}

// The text must come out the same at each call, since checkLayout() takes a stored index with any
// other text for a damaged key. The position need not be listed: SQLite ends every index entry
// with the row's integer primary key.
QByteArray createIndexSql(const KeyDef& key)
{
    QByteArray sql = QByteArray("CREATE INDEX ") + key.name + " ON cards (" + componentList(key) + ")";
    const QByteArray condition = keyCondition(key);
    if (!condition.isEmpty())
        sql += " WHERE " + condition;
    return sql;
}

// A key that nothing reads is created only when its name is in `kept`, as keptKeys() returns it;
// with an empty list only the keys in use are made.
QByteArray createKeysSql(const QList<QByteArray>& kept)
{
    QByteArray sql;
    for (const KeyDef& key : kKeys)
        if (key.built && (key.read || kept.contains(key.name)))
            sql += createIndexSql(key) + ";\n";
    return sql;
}

// Finds the keys that this file has although nothing reads them, so that a rebuild can create them
// again. It has to run before dropKeysSql() is carried out, which removes them. An empty list
// means there are none; nullopt means the schema could not be read and the error is set.
std::optional<QList<QByteArray>> keptKeys(sqlite3* db)
{
    sqlite3_stmt* statement = nullptr;
    int rc
        = sqlite3_prepare_v2(db, "SELECT name FROM sqlite_schema WHERE type = 'index' AND tbl_name = 'cards'",
            -1, &statement, nullptr);
    QList<QByteArray> kept;
    // Each row sets rc back to SQLITE_OK to keep the loop going, so a complete read ends with
    // SQLITE_DONE. Any other value afterwards is a failure, including one from the prepare, which
    // skips the loop.
    while (rc == SQLITE_OK && (rc = sqlite3_step(statement)) == SQLITE_ROW) {
        rc = SQLITE_OK;
        const QByteArray name = reinterpret_cast<const char*>(sqlite3_column_text(statement, 0));
        for (const KeyDef& key : kKeys)
            if (key.built && !key.read && name == key.name)
                kept.append(name);
    }
    sqlite3_finalize(statement);
    if (rc != SQLITE_DONE) {
        reportSqliteError(db, rc);
        return std::nullopt;
    }
    return kept;
}

// Drops unread keys as well as read ones; IF EXISTS lets it pass over a key that the file lacks or
// that a broken rebuild already removed.
QByteArray dropKeysSql()
{
    QByteArray sql;
    for (const KeyDef& key : kKeys)
        if (key.built)
            sql += QByteArray("DROP INDEX IF EXISTS ") + key.name + ";\n";
    return sql;
}

// Table, keys and both identifying numbers are written in one transaction, so an interrupted
// creation leaves no half-made catalogue. The two numbers are what checkLayout() looks at first.
QByteArray createSchemaSql()
{
    return "BEGIN;\n" + createTableSql() + ";\n" + createKeysSql() + QByteArray("PRAGMA application_id = ")
        + QByteArray::number(kApplicationId) + ";\n"
        + "PRAGMA user_version = " + QByteArray::number(kSchemaVersion) + ";\nCOMMIT;";
}

// Leaves out the position, so SQLite assigns it. The parameters start at ?1 with the first stored
// field, as bindRecord() binds them.
QByteArray insertSql()
{
    QByteArray names, values;
    int n = 0;
    for (const FieldDef* def : storedFields()) {
        if (n++) {
            names += ", ";
            values += ", ";
        }
        names += def->name;
        values += "?" + QByteArray::number(n);
    }
    return "INSERT INTO cards (" + names + ") VALUES (" + values + ")";
}

// Here ?1 is the position and the fields begin at ?2, one further than bindRecord() binds them, so
// that function does not fit this statement.
QByteArray insertWithPositionSql()
{
    QByteArray values = "?1";
    for (int n = 2; n <= storedFieldCount() + 1; ++n)
        values += ", ?" + QByteArray::number(n);
    return "INSERT INTO cards (" + columnList() + ") VALUES (" + values + ")";
}

// The fields take ?1 to ?n as in insertSql(), so bindRecord() fits; the caller binds the position
// separately at storedFieldCount() + 1.
QByteArray updateSql()
{
    QByteArray sql = "UPDATE cards SET ";
    int n = 0;
    for (const FieldDef* def : storedFields()) {
        if (n++)
            sql += ", ";
        sql += QByteArray(def->name) + " = ?" + QByteArray::number(n);
    }
    return sql + " WHERE position = ?" + QByteArray::number(n + 1);
}

QByteArray selectSql(const char* tail)
{
    static const QByteArray head = "SELECT " + columnList() + " FROM cards ";
    return head + tail;
}

// Reads a whole key in its true order, with the position deciding between equal cards. The ORDER
// BY can call kNaturalFunction and kDayFunction, so the statement can be prepared only on a
// connection that knows them.
QByteArray keyOrderSql(const KeyDef& key)
{
    QByteArray sql = selectSql("");
    const QByteArray condition = keyCondition(key);
    if (!condition.isEmpty())
        sql += " WHERE " + condition;
    return sql + " ORDER BY " + orderList(key) + ", position";
}

// True when a component is ordered as a number or a date. The index compares plain column values,
// so for such a key the order of keyPieceSql() is not that of keyOrderSql().
bool orderedByProgram(const KeyDef& key)
{
    return std::any_of(key.components.begin(), key.components.end(),
        [](int number) { return number != 0 && textOrderOf(number) != TextOrder::Letters; });
}

// Reads only the position and the key's components, in position order. The components start at
// column 1, which is the `first` to pass to keyHolds() for these rows.
QByteArray keyComponentsPieceSql(const KeyDef& key)
{
    QByteArray sql = "SELECT position";
    for (int number : key.components)
        if (number != 0)
            sql += QByteArray(", ") + field(number).name;
    return sql + " FROM cards WHERE position > ?1 AND position <= ?2 ORDER BY position LIMIT ?3";
}

// The same test as keyCondition(), made on a row already read: one component that is not blank or
// zero is enough. The components must stand side by side from column `first`, in key order and
// without the unused ones.
bool keyHolds(const KeyDef& key, sqlite3_stmt* statement, int first)
{
    if (!key.optional)
        return true;
    int column = first;
    for (int number : key.components) {
        if (number == 0)
            continue;
        const bool blank = isText(number) ? sqlite3_column_bytes(statement, column) == 0
                                          : sqlite3_column_int64(statement, column) == 0;
        if (!blank)
            return true;
        ++column;
    }
    return false;
}

int keyComponentCount(const KeyDef& key)
{
    int count = 0;
    for (int number : key.components)
        count += number != 0 ? 1 : 0;
    return count;
}

// Selects the rows that follow a known row in index order. `after` counts the components from the
// end that are released: with three components, 0 gives all three equal and a higher position, 1
// gives "= ?1, = ?2, > ?3", 2 gives "= ?1, > ?2" and 3 gives "> ?1". Taken in that order the
// pieces cover the rest of the key without gaps or repeats. A negative value starts at the
// beginning; a value above the component count would drop the bounds.
QByteArray keyPieceSql(const KeyDef& key, int after)
{
    // Each piece is one range of the key's index: the comparisons are those of
    // the index (its letter case rule), so SQLite seeks instead of scanning.
    QByteArray where = "position <= ?5";
    // The brackets are needed because the condition joins its parts with OR, which binds more
    // weakly than the AND around it.
    const QByteArray condition = keyCondition(key);
    if (!condition.isEmpty())
        where += " AND (" + condition + ")";
    if (after >= 0) {
        const int count = keyComponentCount(key);
        const int equal = count - after;
        int n = 0;
        for (int number : key.components) {
            if (number == 0)
                continue;
            ++n;
            if (n > equal && n != equal + 1)
                break;
            where += QByteArray(" AND ") + field(number).name;
            if (key.noCase && isText(number))
                where += " COLLATE NOCASE";
            where += (n <= equal ? " = ?" : " > ?") + QByteArray::number(n);
        }
        // The position is always ?4, whatever the number of components, so a key can have at most
        // three.
        if (after == 0)
            where += " AND position > ?4";
    }
    return selectSql("") + " WHERE " + where + " ORDER BY " + componentList(key) + ", position LIMIT ?6";
}

QByteArray recordPieceSql()
{
    return selectSql("WHERE position > ?1 AND position <= ?2 ORDER BY position LIMIT ?3");
}

// Column 0 is the position, so the first stored field is column 1. Fields are matched by address,
// which works because storedFields() points into the same table that field() returns from. A field
// that is not stored trips the assertion, and without assertions yields 0, the position's column.
int selectColumn(int fieldNumber)
{
    const auto fields = storedFields();
    for (size_t i = 0; i < fields.size(); ++i) {
        if (fields[i] == &field(fieldNumber))
            return int(i) + 1;
    }
    Q_ASSERT(false);
    return 0;
}

namespace {

    // Binds `text` as UTF-8. Most fields of a card are blank, and most texts are
    // ASCII: those are handed to SQLite without a copy of their own.
    void bindText(sqlite3_stmt* statement, int column, const QString& text)
    {
        // A null QString also ends up here and is bound as '', since a null would break the
        // column's NOT NULL.
        if (text.isEmpty()) {
            sqlite3_bind_text(statement, column, "", 0, SQLITE_STATIC);
            return;
        }
        const qsizetype size = text.size();
        char* bytes = static_cast<char*>(sqlite3_malloc64(static_cast<sqlite3_uint64>(size) + 1));
        if (bytes) {
            const QChar* from = text.constData();
            qsizetype i = 0;
            for (; i < size && from[i].unicode() < 0x80; ++i)
                bytes[i] = static_cast<char>(from[i].unicode());
            if (i == size) {
                bytes[size] = '\0';
                // SQLite owns the buffer from here on and frees it with sqlite3_free, even when
                // the bind fails, so it must not be freed again.
                sqlite3_bind_text64(
                    statement, column, bytes, static_cast<sqlite3_uint64>(size), sqlite3_free, SQLITE_UTF8);
                return;
            }
            // A character beyond ASCII was met, so the partial copy is dropped and the text
            // converted in full; a failed allocation takes the same way. That conversion is a
            // local, hence SQLITE_TRANSIENT, which makes SQLite copy it.
            sqlite3_free(bytes);
        }
        const QByteArray utf8 = text.toUtf8();
        sqlite3_bind_text(
            statement, column, utf8.constData(), static_cast<int>(utf8.size()), SQLITE_TRANSIENT);
    }

} // namespace

void bindRecord(sqlite3_stmt* statement, const CardRecord& record)
{
    int column = 0;
    for (const FieldDef* def : storedFields()) {
        // Counts every stored field, even one without a member to bind, so that the numbers stay
        // in step with the ?n of insertSql() and updateSql().
        ++column;
        std::visit(
            [&](auto member) {
                using M = decltype(member);
                if constexpr (std::is_same_v<M, QString CardRecord::*>) {
                    bindText(statement, column, fitToWidth(record.*member, def->width));
                } else if constexpr (!std::is_same_v<M, std::monostate>) {
                    sqlite3_bind_int64(statement, column, static_cast<sqlite3_int64>(record.*member));
                }
            },
            def->member);
    }
}

// Expects the columns of selectSql(): the position first, which is returned, then the stored
// fields from column 1.
qint32 readRecord(sqlite3_stmt* statement, CardRecord& record)
{
    int column = 0;
    for (const FieldDef* def : storedFields()) {
        ++column;
        std::visit(
            [&](auto member) {
                using M = decltype(member);
                if constexpr (std::is_same_v<M, QString CardRecord::*>) {
                    const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(statement, column));
                    const int bytes = sqlite3_column_bytes(statement, column);
                    // The byte count can stand in for the character count because a UTF-8
                    // character takes at least one byte: 10 bytes in a field of width 15 are at
                    // most 10 characters. Only longer texts, or those ending in a blank, need
                    // fitToWidth().
                    if (bytes == 0)
                        (record.*member).clear();
                    else if (bytes <= def->width && text[bytes - 1] != ' ')
                        record.*member = QString::fromUtf8(text, bytes); // fits as stored: no cut
                    else
                        record.*member = fitToWidth(QString::fromUtf8(text, bytes), def->width);
                } else if constexpr (!std::is_same_v<M, std::monostate>) {
                    using V = std::remove_reference_t<decltype(record.*member)>;
                    record.*member = static_cast<V>(sqlite3_column_int64(statement, column));
                }
            },
            def->member);
    }
    return sqlite3_column_int(statement, 0);
}

// Must be called before any other use of the connection, since sqlite3_errmsg() describes only its
// latest call.
bool reportSqliteError(sqlite3* db, int rc)
{
    return reportSqliteError(rc, db ? QByteArray(sqlite3_errmsg(db)) : QByteArray());
}

// The low byte is the primary code, so extended codes are caught too: SQLITE_BUSY_SNAPSHOT is 517,
// and 517 & 0xff is 5, SQLITE_BUSY. The result is always false, so that a caller can return it
// directly as its own failure.
bool reportSqliteError(int rc, const QByteArray& message)
{
    if ((rc & 0xff) == SQLITE_BUSY || (rc & 0xff) == SQLITE_LOCKED)
        setError(Err::FileLocked);
    else if ((rc & 0xff) == SQLITE_NOTADB || (rc & 0xff) == SQLITE_CORRUPT || message.isEmpty())
        setDriverError(rc, QString::fromUtf8(sqlite3_errstr(rc)));
    else
        setDriverError(rc, QString::fromUtf8(message));
    return false;
}

namespace {

    bool pragmaInt(sqlite3* db, const char* sql, qint64& value)
    {
        sqlite3_stmt* statement = nullptr;
        int rc = sqlite3_prepare_v2(db, sql, -1, &statement, nullptr);
        if (rc == SQLITE_OK) {
            rc = sqlite3_step(statement);
            if (rc == SQLITE_ROW) {
                value = sqlite3_column_int64(statement, 0);
                rc = SQLITE_OK;
            }
        }
        sqlite3_finalize(statement);
        return rc == SQLITE_OK || reportSqliteError(db, rc);
    }

    // A mode that cannot be read counts as not WAL, so checkLayout() then does compare the file's
    // size.
    bool inWalMode(sqlite3* db)
    {
        sqlite3_stmt* statement = nullptr;
        bool wal = false;
        if (sqlite3_prepare_v2(db, "PRAGMA journal_mode", -1, &statement, nullptr) == SQLITE_OK
            && sqlite3_step(statement) == SQLITE_ROW)
            wal = qstricmp(reinterpret_cast<const char*>(sqlite3_column_text(statement, 0)), "wal") == 0;
        sqlite3_finalize(statement);
        return wal;
    }

} // namespace

LayoutCheck checkLayout(sqlite3* db, const QString& path)
{
    qint64 applicationId = 0, version = 0, pageCount = 0, pageSize = 0;
    if (!pragmaInt(db, "PRAGMA application_id", applicationId)
        || !pragmaInt(db, "PRAGMA user_version", version))
        return LayoutCheck::Failed;
    if (applicationId != kApplicationId || version != kSchemaVersion) {
        setError(Err::InvalidRecordDeclaration);
        return LayoutCheck::NotACatalogue;
    }
    // With 100 pages of 4096 bytes the file must have at least 409600 bytes; a longer one passes.
    if (!pragmaInt(db, "PRAGMA page_count", pageCount) || !pragmaInt(db, "PRAGMA page_size", pageSize))
        return LayoutCheck::Failed;
    // A file cut short lacks pages its header counts. In WAL mode the newest
    // pages may still be in the write-ahead log beside it.
    if (!inWalMode(db) && QFileInfo(path).size() < pageCount * pageSize) {
        setDriverError(SQLITE_CORRUPT, QString::fromUtf8(sqlite3_errstr(SQLITE_CORRUPT)));
        return LayoutCheck::Failed;
    }

    // Every key something reads must be there as this program builds it; one
    // that nothing reads may be missing (a newer file leaves it out), but an
    // older file that has it must have it whole.
    QHash<QByteArray, QByteArray> expectedKeys;
    qsizetype keysRead = 0;
    for (const KeyDef& key : kKeys) {
        if (key.built)
            expectedKeys.insert(key.name, createIndexSql(key));
        keysRead += key.built && key.read;
    }

    sqlite3_stmt* statement = nullptr;
    int rc = sqlite3_prepare_v2(
        db, "SELECT type, name, sql, tbl_name FROM sqlite_schema", -1, &statement, nullptr);
    bool foreign = false, hasTable = false, keysDamaged = false;
    qsizetype keysReadFound = 0;
    while (rc == SQLITE_OK && (rc = sqlite3_step(statement)) == SQLITE_ROW) {
        rc = SQLITE_OK;
        const QByteArray type = reinterpret_cast<const char*>(sqlite3_column_text(statement, 0));
        const QByteArray name = reinterpret_cast<const char*>(sqlite3_column_text(statement, 1));
        const QByteArray sql = reinterpret_cast<const char*>(sqlite3_column_text(statement, 2));
        const QByteArray table = reinterpret_cast<const char*>(sqlite3_column_text(statement, 3));
        if (type == "table" && name == "cards") {
            hasTable = sql == createTableSql();
            foreign |= !hasTable;
        } else if (type == "table" && (name == "sqlite_sequence" || name.startsWith("sqlite_stat"))) {
            // SQLite's own bookkeeping
        } else if (type == "index" && expectedKeys.contains(name)) {
            // The lookup cannot give null, as expectedKeys holds only names from kKeys. A key that
            // nothing reads adds 0 here, but its text is still compared below.
            keysReadFound += keyDefNamed(name)->read;
            keysDamaged |= sql != expectedKeys.value(name);
        } else if (type == "index" && table == "cards") {
            // An index a collector added with an SQLite tool runs no code: it stays.
        } else {
            foreign = true; // a trigger, a view, a table or an index of its own
        }
    }
    if (rc == SQLITE_DONE)
        rc = SQLITE_OK;
    sqlite3_finalize(statement);
    if (rc != SQLITE_OK) {
        reportSqliteError(db, rc);
        return LayoutCheck::Failed;
    }
    // Tested before the keys, so a file that is no catalogue is never reported as one whose keys
    // need a rebuild.
    if (foreign || !hasTable) {
        setError(Err::InvalidRecordDeclaration);
        return LayoutCheck::NotACatalogue;
    }
    if (keysDamaged || keysReadFound != keysRead) {
        setError(Err::KeysMustBeRebuilt);
        return LayoutCheck::KeysDamaged;
    }
    clearError();
    return LayoutCheck::Good;
}

} // namespace lark
