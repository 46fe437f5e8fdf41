#pragma once
// What the reliability tests share: reading a catalogue's rows and its
// integrity check without the program's own code, a file-size limit for this
// process, and small files made to order.

#include "catalogue/cardrecord.h"

#include <QByteArray>
#include <QByteArrayList>
#include <QMap>
#include <QString>
#include <QStringList>

#include <ostream>
#include <sys/resource.h>
#include <vector>

struct sqlite3;

namespace lark::test {

// One row of the cards table, as far as the tests compare them.
struct Row
{
    qint32 position = 0;
    int deleted = 0;
    QString cardName;
    QString team; // the card's team
    bool operator==(const Row&) const = default;
};
void PrintTo(const Row& row, std::ostream* out);
std::vector<Row> rowsOf(sqlite3* db);
std::vector<Row> rowsOfFile(const QString& path); // opened read-only, beside the program
QString describe(const std::vector<Row>& rows); // "2:Ace:Hawks 3:Bat(deleted) ..."

// Every column of every record, as SQLite stores it (its type and its bytes),
// in position order: records compare equal only when stored exactly alike.
using StoredRow = QByteArrayList;
std::vector<StoredRow> storedRowsOfFile(const QString& path);

// "ok", or what SQLite's integrity check found.
QString integrityOf(sqlite3* db);
QString integrityOfFile(const QString& path);

// How many live records (not marked deleted, a title) carry each title.
QMap<QString, int> liveCardNames(const std::vector<Row>& rows);

// The writes of this process stop at `bytes` into any file while it lives (as
// a full disk or a user's file-size limit would stop them); SIGXFSZ is
// ignored meanwhile, so the write fails with EFBIG instead of ending the process.
class ScopedFileSizeLimit
{
public:
    explicit ScopedFileSizeLimit(rlim_t bytes);
    ~ScopedFileSizeLimit();
    ScopedFileSizeLimit(const ScopedFileSizeLimit&) = delete;
    ScopedFileSizeLimit& operator=(const ScopedFileSizeLimit&) = delete;

private:
    rlimit m_previous {};
    void (*m_previousHandler)(int) = nullptr;
};

// Cards "Card 01" ... with a brand, a category and a team each.
std::vector<CardRecord> numberedCards(int count);
void writeFile(const QString& path, const QByteArray& bytes);
QByteArray readFile(const QString& path);
// The names in `folder`, hidden files included.
QStringList filesIn(const QString& folder);

} // namespace lark::test
