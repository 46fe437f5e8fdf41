/*
 * Reads card files back through plain SQLite, so that tests can compare what is really stored, and
 * sets up the conditions for such tests. The functions that take a path go through withFile, which
 * opens the file read-only, hands the connection to a callback and closes it; when opening fails
 * the test is marked failed and the caller's starting value is returned. Others work on a
 * connection the test already holds. The remaining helpers limit file sizes, make predictable
 * cards, and read, write and list files.
 */
#include "reliability.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <csignal>

namespace lark::test {

namespace {

    // The text is copied at once, as SQLite's pointer holds only until the next step. A NULL
    // column gives an empty string.
    QString textColumn(sqlite3_stmt* statement, int column)
    {
        return QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(statement, column)));
    }

    template <class Use> void withFile(const QString& path, Use use)
    {
        sqlite3* db = nullptr;
        const QByteArray uri = "file:" + QFile::encodeName(path) + "?mode=ro";
        if (sqlite3_open_v2(uri.constData(), &db, SQLITE_OPEN_READONLY | SQLITE_OPEN_URI, nullptr)
            == SQLITE_OK)
            use(db);
        else
            ADD_FAILURE() << "cannot open " << path.toStdString() << ": " << sqlite3_errmsg(db);
        // SQLite wants the handle closed even after a failed open, and the error message has to be
        // read before that.
        sqlite3_close(db);
    }

} // namespace

void PrintTo(const Row& row, std::ostream* out)
{
    *out << describe({ row }).toStdString();
}

std::vector<Row> rowsOf(sqlite3* db)
{
    std::vector<Row> rows;
    sqlite3_stmt* statement = nullptr;
    const int rc = sqlite3_prepare_v2(
        db, "SELECT position, deleted, title, label FROM cards ORDER BY position", -1, &statement, nullptr);
    EXPECT_EQ(rc, SQLITE_OK) << sqlite3_errmsg(db);
    // When the query could not be prepared the statement is still null: the loop is skipped, and
    // finalizing null does nothing.
    while (statement && sqlite3_step(statement) == SQLITE_ROW) {
        // The values fill the row by position, so the SELECT list and the members of Row must stay
        // in the same order.
        rows.push_back({ sqlite3_column_int(statement, 0), sqlite3_column_int(statement, 1),
            textColumn(statement, 2), textColumn(statement, 3) });
    }
    sqlite3_finalize(statement);
    return rows;
}

std::vector<Row> rowsOfFile(const QString& path)
{
    std::vector<Row> rows;
    withFile(path, [&](sqlite3* db) { rows = rowsOf(db); });
    return rows;
}

std::vector<StoredRow> storedRowsOfFile(const QString& path)
{
    std::vector<StoredRow> rows;
    withFile(path, [&](sqlite3* db) {
        sqlite3_stmt* statement = nullptr;
        const int rc
            = sqlite3_prepare_v2(db, "SELECT * FROM cards ORDER BY position", -1, &statement, nullptr);
        EXPECT_EQ(rc, SQLITE_OK) << sqlite3_errmsg(db);
        while (statement && sqlite3_step(statement) == SQLITE_ROW) {
            StoredRow row;
            for (int column = 0; column < sqlite3_column_count(statement); ++column) {
                const int type = sqlite3_column_type(statement, column); // before any conversion
                const auto* bytes = static_cast<const char*>(sqlite3_column_blob(statement, column));
                // The type goes in front, so the number 5 ("1:5") differs from the text "5"
                // ("3:5"). A NULL gives "5:" with no bytes.
                row << QByteArray::number(type) + ':'
                        + QByteArray(bytes, sqlite3_column_bytes(statement, column));
            }
            rows.push_back(row);
        }
        sqlite3_finalize(statement);
    });
    return rows;
}

QString describe(const std::vector<Row>& rows)
{
    QStringList parts;
    for (const Row& r : rows) {
        // Gives, for example, "1:Card 01:Bears 2:Card 02:Comets(deleted)". The strings go in with
        // one call, so a percent sign in a name is not taken for a place to fill.
        parts << QStringLiteral("%1:%2:%3%4")
                     .arg(r.position)
                     .arg(r.cardName, r.team, r.deleted ? QStringLiteral("(deleted)") : QString());
    }
    return parts.join(QLatin1Char(' '));
}

QString integrityOf(sqlite3* db)
{
    QStringList found;
    sqlite3_stmt* statement = nullptr;
    if (sqlite3_prepare_v2(db, "PRAGMA integrity_check", -1, &statement, nullptr) != SQLITE_OK)
        return QString::fromUtf8(sqlite3_errmsg(db));
    int rc;
    while ((rc = sqlite3_step(statement)) == SQLITE_ROW)
        found << textColumn(statement, 0);
    // SQLite answers "ok" for a sound file. A check that breaks off adds its error, so the result
    // is then not a plain "ok".
    if (rc != SQLITE_DONE)
        found << QString::fromUtf8(sqlite3_errmsg(db));
    sqlite3_finalize(statement);
    return found.join(QLatin1Char('\n'));
}

QString integrityOfFile(const QString& path)
{
    QString result = QStringLiteral("not opened");
    withFile(path, [&](sqlite3* db) { result = integrityOf(db); });
    return result;
}

QMap<QString, int> liveCardNames(const std::vector<Row>& rows)
{
    QMap<QString, int> counts;
    for (const Row& r : rows) {
        // Names are counted, not just noted, so a card stored twice shows as 2.
        if (r.deleted == 0 && !r.cardName.isEmpty())
            ++counts[r.cardName];
    }
    return counts;
}

ScopedFileSizeLimit::ScopedFileSizeLimit(rlim_t bytes)
{
    // The signal is ignored before the limit drops, because by default it ends the process.
    // Ignored, a write beyond the limit simply fails.
    m_previousHandler = std::signal(SIGXFSZ, SIG_IGN);
    getrlimit(RLIMIT_FSIZE, &m_previous);
    rlimit limit = m_previous;
    // Only the soft limit changes. Lowering the hard one could not be undone by an ordinary user,
    // and the destructor has to restore it.
    limit.rlim_cur = bytes;
    EXPECT_EQ(setrlimit(RLIMIT_FSIZE, &limit), 0);
}

ScopedFileSizeLimit::~ScopedFileSizeLimit()
{
    setrlimit(RLIMIT_FSIZE, &m_previous);
    std::signal(SIGXFSZ, m_previousHandler);
}

// The same count gives the same cards. Card 1 is "Card 01", Acme, Baseball, Bears with value 125;
// every third card is Hockey, and card 4 starts the teams again at Hawks.
std::vector<CardRecord> numberedCards(int count)
{
    static const char* teams[] = { "Hawks", "Bears", "Comets", "Pilots" };
    std::vector<CardRecord> cards;
    for (int i = 1; i <= count; ++i) {
        CardRecord r;
        r.cardName = QStringLiteral("Card %1").arg(i, 2, 10, QLatin1Char('0'));
        r.brand = i % 2 ? QStringLiteral("Acme") : QStringLiteral("Topline");
        r.category = i % 3 ? QStringLiteral("Baseball") : QStringLiteral("Hockey");
        r.team = QString::fromLatin1(teams[i % 4]);
        r.value = 100 * i + 25;
        r.createdDate = r.changedDate = 80000;
        r.createdTime = r.changedTime = 100 + i;
        // Comes after the fields are filled in.
        buildKeys(r);
        cards.push_back(r);
    }
    return cards;
}

// A failed assertion leaves only this function, and the calling test goes on.
void writeFile(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate)) << path.toStdString();
    ASSERT_EQ(f.write(bytes), bytes.size());
}

// An unreadable file and an empty one both give an empty result.
QByteArray readFile(const QString& path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return f.readAll();
}

// Hidden files are listed too, so leftovers show up, and the order by name makes lists comparable.
QStringList filesIn(const QString& folder)
{
    return QDir(folder).entryList(QDir::Files | QDir::Hidden | QDir::System, QDir::Name);
}

} // namespace lark::test
