/*
 * Runs CatalogueFile against real SQLite files in a temporary folder and checks what it stores,
 * how its keys order records, whom its lock keeps out and what is left after a failure. Most tests
 * build a closed file first, then open another object on it and pass records through that object's
 * single `record` buffer, judging the outcome by the return value together with the shared error
 * state. makeCatalogue() puts the header at position 1, so its first card is at position 2 and
 * counts are one above the number of cards. Foreign or damaged files are made through plain SQLite
 * connections or raw writes, and disk failures through fault counters shared by the whole process.
 */
#include "catalogue/cataloguefile.h"
#include "catalogue/schema.h"
#include "runtime/errorstate.h"
#include "runtime/faultvfs.h"

#include <QCryptographicHash>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>
#include <sqlite3.h>

using namespace lark;

namespace {

// Gives each test a folder of its own, removed with the fixture, so files with the same default
// name never meet. The helpers that use ASSERT return only from themselves when they fail; the
// test that called them runs on.
class CatalogueFileTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        // The fault counters outlive a test, so they are cleared on both sides of it: a test that
        // stops early at an ASSERT would otherwise leave its armed failure to strike the next one.
        faults::reset();
    }
    void TearDown() override { faults::reset(); }

    QString path(const QString& name = QStringLiteral("cards.lkp")) const { return dir.filePath(name); }

    // A new catalogue holding the header record and the given cards.
    void makeCatalogue(const QString& file, const std::vector<CardRecord>& cards = {})
    {
        // The object lives only as long as this call. Its end closes the file, which the tests
        // need, because a second object is refused for writing while another one has the file
        // open.
        CatalogueFile catalogue(file);
        ASSERT_TRUE(catalogue.create()) << describeError().toStdString();
        ASSERT_TRUE(catalogue.open()) << describeError().toStdString();
        // The header is added before the cards so that it takes position 1. The tests count on
        // this when they ask for position 2 to get the first card given.
        catalogue.record = headerRecord(80000, 1);
        ASSERT_TRUE(catalogue.add());
        for (const CardRecord& card : cards) {
            catalogue.record = card;
            ASSERT_TRUE(catalogue.add());
        }
    }

    static CardRecord card(const QString& name, const QString& brand = {}, const QString& category = {})
    {
        CardRecord r;
        r.cardName = name;
        r.brand = brand;
        r.category = category;
        // Comes after the three fields are set, so that the keys are built from these values and
        // not from the empty record.
        buildKeys(r);
        return r;
    }

    // Walks a key from its start and gathers the names. The view loads each record into
    // `file.record`, so whatever the caller had there is lost.
    static std::vector<QString> cardNamesInOrder(
        CatalogueFile& file, Key key, CatalogueFile::Filter filter = {})
    {
        std::vector<QString> names;
        CatalogueFile::View view(file, key, std::move(filter));
        EXPECT_TRUE(view.open());
        while (view.next())
            names.push_back(file.record.cardName);
        // next() answers false at the end and on a failure alike; the code tells them apart, so a
        // read that broke off halfway does not pass for a complete list.
        EXPECT_EQ(errorCode(), Err::RecordNotAvailable);
        return names;
    }

    QByteArray digest(const QString& file) const
    {
        QFile f(file);
        f.open(QIODevice::ReadOnly);
        return QCryptographicHash::hash(f.readAll(), QCryptographicHash::Sha256);
    }

    // Runs SQL on the file through a plain SQLite connection, as another tool would.
    static void rawExec(const QString& file, const char* sql)
    {
        sqlite3* db = nullptr;
        ASSERT_EQ(sqlite3_open(QFile::encodeName(file).constData(), &db), SQLITE_OK);
        char* message = nullptr;
        // Passing a message pointer lets a failing statement print SQLite's own reason. It stays
        // null on success, and sqlite3_free() accepts null.
        EXPECT_EQ(sqlite3_exec(db, sql, nullptr, nullptr, &message), SQLITE_OK) << (message ? message : "");
        sqlite3_free(message);
        sqlite3_close(db);
    }

    QTemporaryDir dir;
};

TEST_F(CatalogueFileTest, EveryFieldRoundTripsAtItsLimits)
{
    CardRecord full;
    // Fills the text fields to their defined widths, so a field stored one character short shows
    // in the comparison at the end. The fields set by hand below replace some of these values.
    for (const FieldDef* def : storedFields())
        if (def->kind == FieldKind::Text)
            textOf(full, *def) = QString(def->width, QLatin1Char('x'));
    // 99 letters and an accented one make 100 characters but 101 bytes in UTF-8. The name must
    // come back whole, so a limit of 100 counted in bytes would be noticed.
    full.cardName = QString(99, QLatin1Char('n')) + QStringLiteral("é");
    QString notes;
    // Each round adds 6 characters, so 250 rounds give exactly 1500 and the text ends in a line
    // break.
    while (notes.size() < 1500)
        notes += QStringLiteral("line\r\n");
    full.notes = notes.left(1500);
    // 1998 letters and the two characters of a line break make 2000. The break at the very end
    // must survive, although trailing blanks are removed from texts.
    full.statistics = QString(1998, QLatin1Char('s')) + QStringLiteral("\r\n");
    full.buyPrice = 999999999999999;
    full.value = -999999999999999;
    full.deleted = 1;
    full.listByBrand = 255;
    full.createdDate = 2994626;
    full.createdTime = 8640000;
    full.changedDate = 4;
    full.changedTime = 1;
    // Cut at the width without splitting a character: 49 letters, then a
    // character outside the BMP (two UTF-16 units) that is the 50th, then more.
    full.theme = QString(49, QLatin1Char('r')) + QString::fromUcs4(U"\U0001F3C8") + QStringLiteral("tail");

    makeCatalogue(path(), { full });
    CatalogueFile file(path());
    ASSERT_TRUE(file.open());
    ASSERT_TRUE(file.get(2));
    CardRecord expected = full;
    // The stored theme is 50 characters but 51 UTF-16 units, since the last character is a
    // surrogate pair. Cutting at 50 units would leave half of the pair behind.
    expected.theme = QString(49, QLatin1Char('r')) + QString::fromUcs4(U"\U0001F3C8");
    EXPECT_EQ(file.record, expected);
    EXPECT_EQ(file.record.notes.size(), 1500);
    EXPECT_TRUE(file.record.statistics.endsWith(QStringLiteral("\r\n")));
}

TEST_F(CatalogueFileTest, TrailingBlanksAreNotKept)
{
    makeCatalogue(path(), { card(QStringLiteral("  Rookie   ")) });
    CatalogueFile file(path());
    ASSERT_TRUE(file.open());
    ASSERT_TRUE(file.get(2));
    // Only the end is clipped: the two leading blanks are part of the name and stay.
    EXPECT_EQ(file.record.cardName, QStringLiteral("  Rookie"));
}

TEST_F(CatalogueFileTest, KeyOrderIgnoresCaseFollowsFurtherComponentsAndSkipsTheHeader)
{
    // The three apple cards differ in case, brand and category, and are stored out of order, so
    // that neither the order of adding nor a comparison of bytes gives the expected lists.
    makeCatalogue(path(),
        { card(QStringLiteral("banner"), QStringLiteral("Zeta")),
            card(QStringLiteral("Apple"), QStringLiteral("beta")),
            card(QStringLiteral("apple"), QStringLiteral("Alpha"), QStringLiteral("b")),
            card(QStringLiteral("Apple"), QStringLiteral("Alpha"), QStringLiteral("A")),
            card(QStringLiteral("Cherry")) });
    CatalogueFile file(path());
    ASSERT_TRUE(file.open());

    // Name, then category, then brand; the blank header is not in the key.
    const auto byCardName = cardNamesInOrder(file, Key::CardName);
    EXPECT_EQ(byCardName,
        (std::vector<QString> { QStringLiteral("Apple"), QStringLiteral("Apple"), QStringLiteral("apple"),
            QStringLiteral("banner"), QStringLiteral("Cherry") }));
    // The names alone cannot tell the two "Apple" cards apart, so the brands show which card came
    // where. The blank category (brand beta) is first, then category A, then b, both of brand
    // Alpha.
    std::vector<QString> brands;
    CatalogueFile::View view(file, Key::CardName);
    ASSERT_TRUE(view.open());
    while (view.next())
        brands.push_back(file.record.brand);
    EXPECT_EQ(brands,
        (std::vector<QString> { QStringLiteral("beta"), QStringLiteral("Alpha"), QStringLiteral("Alpha"),
            QStringLiteral("Zeta"), QString() }));

    // Brand, then name: a card without a brand still has a name, so it is in the key.
    const auto byBrand = cardNamesInOrder(file, Key::Brand);
    // The blank brand sorts first. Of the two Alpha cards the one in category A leads although it
    // was stored after the one in b, and beta comes before Zeta, which a comparison of bytes would
    // turn round.
    EXPECT_EQ(byBrand,
        (std::vector<QString> { QStringLiteral("Cherry"), QStringLiteral("Apple"), QStringLiteral("apple"),
            QStringLiteral("Apple"), QStringLiteral("banner") }));

    // The filter drops cards from the walk without changing the order of those that remain.
    const auto filtered = cardNamesInOrder(
        file, Key::CardName, [](const CardRecord& r) { return r.brand == QStringLiteral("Alpha"); });
    EXPECT_EQ(filtered, (std::vector<QString> { QStringLiteral("Apple"), QStringLiteral("apple") }));
}

TEST_F(CatalogueFileTest, MoneyKeysCompareByValue)
{
    // Each card is named after its amount, so the list of names shows the order of values.
    // Compared as text, "1000" would come before "200".
    std::vector<CardRecord> cards;
    for (qint64 cents : { 1000, -50, 200, 0 }) {
        CardRecord r = card(QString::number(cents));
        r.value = cents;
        cards.push_back(r);
    }
    makeCatalogue(path(), cards);
    CatalogueFile file(path());
    ASSERT_TRUE(file.open());
    // A zero value with a name still has a component that is not blank.
    EXPECT_EQ(cardNamesInOrder(file, Key::Value),
        (std::vector<QString> {
            QStringLiteral("-50"), QStringLiteral("0"), QStringLiteral("200"), QStringLiteral("1000") }));
}

TEST_F(CatalogueFileTest, PositionsAreNeverReused)
{
    makeCatalogue(path(), { card(QStringLiteral("One")), card(QStringLiteral("Two")) });
    CatalogueFile file(path());
    ASSERT_TRUE(file.open());
    // The header is at 1, One at 2 and Two at 3. Both cards are removed, the highest first, so a
    // position taken as the highest present plus one would be 2 again; the test wants 4.
    ASSERT_TRUE(file.get(3));
    ASSERT_TRUE(file.remove());
    ASSERT_TRUE(file.get(2));
    ASSERT_TRUE(file.remove());
    // Closing and opening again shows that the last position given out is remembered in the file
    // and not just in the object.
    file.close();
    ASSERT_TRUE(file.open());
    file.record = card(QStringLiteral("Three"));
    ASSERT_TRUE(file.add());
    EXPECT_EQ(file.position(), 4);
}

TEST_F(CatalogueFileTest, ScanVisitsRecordsInPositionOrderAndMayDeleteAsItGoes)
{
    std::vector<CardRecord> cards;
    for (int i = 0; i < 600; ++i)
        cards.push_back(card(QStringLiteral("Card %1").arg(i)));
    makeCatalogue(path(), cards);
    CatalogueFile file(path());
    ASSERT_TRUE(file.open());
    // The whole pass of reads and removals is one transaction, ended by the commit after the loop.
    ASSERT_TRUE(file.begin());
    file.set();
    qint32 last = 0;
    int seen = 0;
    while (file.next()) {
        EXPECT_GT(file.position(), last);
        last = file.position();
        ++seen;
        // Removing the record the scan stands on must neither end the scan nor make it skip or
        // repeat one. The check on rising positions and the count of visits below would show it.
        if (seen % 2 == 0) {
            ASSERT_TRUE(file.remove());
        }
    }
    EXPECT_EQ(errorCode(), Err::RecordNotAvailable);
    ASSERT_TRUE(file.commit());
    // The 600 cards and the header make 601 visits. Visits 2, 4 and so on up to 600 each remove a
    // record, 300 in all, which leaves 301.
    EXPECT_EQ(seen, 601);
    EXPECT_EQ(file.recordCount(), 301);
}

// The scan of some fields gives each text as a read of the whole record does:
// clipped, cut to its width (a file another tool wrote may hold more), in UTF-8.
TEST_F(CatalogueFileTest, FieldScanReadsTheAskedFieldsAsARecordReadGivesThem)
{
    CardRecord accented = card(QStringLiteral("Jos\u00e9 Mu\u00f1oz"), QStringLiteral("\u00c9toile"));
    accented.value = 1234;
    makeCatalogue(path(),
        { card(QStringLiteral("Ace"), QStringLiteral("Acme")), accented, card(QStringLiteral("Bat")) });
    {
        // The inner block ends this writer before the next object opens the file. Its handle is
        // used directly because a card saved through the record would already be clipped and cut.
        CatalogueFile tool(path());
        ASSERT_TRUE(tool.open());
        // What another program may store: trailing blanks, and more than the width.
        ASSERT_EQ(sqlite3_exec(tool.handle(),
                      "UPDATE cards SET title = 'Bat   ', artist = printf('%.*c', 90, 'W') || ' \u00e9' "
                      "WHERE position = 4",
                      nullptr, nullptr, nullptr),
            SQLITE_OK);
    }
    CatalogueFile file(path());
    ASSERT_TRUE(file.open());
    // Whole-record reads of the same file serve as the yardstick, so the test asks for agreement
    // between two ways of reading. The header is among the four records.
    std::vector<CardRecord> whole;
    file.set();
    while (file.next())
        whole.push_back(file.record);
    ASSERT_EQ(whole.size(), 4u);

    // text() and number() take an index into this list of fields, not into the record: 0 is the
    // name, 1 the value, 2 the brand.
    CatalogueFile::FieldScan scan(file, { F::CardName, F::Value, F::Brand });
    ASSERT_TRUE(scan.open());
    for (const CardRecord& expected : whole) {
        ASSERT_TRUE(scan.next());
        EXPECT_EQ(QString::fromUtf8(scan.text(0)), expected.cardName);
        EXPECT_EQ(scan.number(1), expected.value);
        EXPECT_EQ(QString::fromUtf8(scan.text(2)), expected.brand);
        // A text is plain ASCII exactly when it has as many UTF-8 bytes as UTF-16 units. The
        // accented name has 10 units but 12 bytes, so there the scan must answer false.
        EXPECT_EQ(scan.isAscii(0), expected.cardName.toUtf8().size() == expected.cardName.size());
    }
    EXPECT_FALSE(scan.next());
    EXPECT_EQ(errorCode(), Err::RecordNotAvailable);
    EXPECT_EQ(whole[3].brand, QString(80, QLatin1Char('W'))); // cut to 80, then clipped

    // From a position on, and without touching the record buffer.
    file.record = card(QStringLiteral("Kept"));
    // The position given is itself left out: opening at 3 makes 4 the first record read. The same
    // scan object is used again after it had run to its end.
    ASSERT_TRUE(scan.open(3));
    ASSERT_TRUE(scan.next());
    EXPECT_EQ(scan.position(), 4);
    EXPECT_EQ(file.record.cardName, QStringLiteral("Kept"));
}

TEST_F(CatalogueFileTest, DeletedMarksAndPositionsComeFromTheKeys)
{
    CardRecord dead = card(QStringLiteral("Old"));
    dead.deleted = 1;
    // The header is at 1, so the two marked cards lie at 3 and 5.
    makeCatalogue(path(), { card(QStringLiteral("Ace")), dead, card(QStringLiteral("Bat")), dead });
    CatalogueFile file(path());
    ASSERT_TRUE(file.open());
    std::vector<qint32> deleted;
    ASSERT_TRUE(file.markedDeleted(deleted));
    EXPECT_EQ(deleted, (std::vector<qint32> { 3, 5 }));
    EXPECT_EQ(file.firstPosition(), 1);
    EXPECT_EQ(file.lastPosition(), 5);
    ASSERT_TRUE(file.removeAt(3));
    ASSERT_TRUE(file.markedDeleted(deleted));
    EXPECT_EQ(deleted, (std::vector<qint32> { 5 }));
    // A position that holds no record is an error and not a quiet success, so a caller cannot take
    // a second removal for a first.
    EXPECT_FALSE(file.removeAt(3));
    EXPECT_EQ(errorCode(), Err::RecordNotAvailable);

    // A catalogue whose deleted key is gone says so rather than reading every record.
    ASSERT_EQ(sqlite3_exec(file.handle(), "DROP INDEX deletekey", nullptr, nullptr, nullptr), SQLITE_OK);
    EXPECT_FALSE(file.markedDeleted(deleted));
    // The list still held position 5 from the call before. A failed call empties it, so that old
    // positions are not taken for an answer.
    EXPECT_TRUE(deleted.empty());
}

TEST_F(CatalogueFileTest, PutRewritesTheRecordLastRead)
{
    makeCatalogue(path(), { card(QStringLiteral("Old")) });
    CatalogueFile file(path());
    ASSERT_TRUE(file.open());
    ASSERT_TRUE(file.get(2));
    file.record.cardName = QStringLiteral("New");
    ASSERT_TRUE(file.put());
    // Reads the record back from the file, since the buffer would hold the new name even if put()
    // had stored nothing.
    ASSERT_TRUE(file.get(2));
    EXPECT_EQ(file.record.cardName, QStringLiteral("New"));
    EXPECT_FALSE(file.get(99));
    EXPECT_EQ(errorCode(), Err::RecordNotFound);
}

TEST_F(CatalogueFileTest, CountingTheRecordsLeavesTheFileFreeForBulkWork)
{
    makeCatalogue(path(), { card(QStringLiteral("Keep")) });
    CatalogueFile file(path());
    ASSERT_TRUE(file.open());
    ASSERT_TRUE(file.begin());
    // The count has to finish its statement before it returns: SQLite refuses to drop an index
    // while a statement is still running on the connection, and append() below drops the keys.
    EXPECT_EQ(file.recordCount(), 2);
    file.record = card(QStringLiteral("Bulk"));
    ASSERT_TRUE(file.append())
        << describeError().toStdString(); // drops the keys: no statement may be running
    ASSERT_TRUE(file.rebuildKeys()) << describeError().toStdString();
    ASSERT_TRUE(file.commit());
    EXPECT_EQ(file.recordCount(), 3);
}

TEST_F(CatalogueFileTest, ARolledBackTransactionChangesNothing)
{
    makeCatalogue(path(), { card(QStringLiteral("Keep")) });
    CatalogueFile file(path());
    ASSERT_TRUE(file.open());
    ASSERT_TRUE(file.begin());
    ASSERT_TRUE(file.get(2));
    file.record.deleted = 1;
    ASSERT_TRUE(file.put());
    file.record = card(QStringLiteral("Changed"));
    ASSERT_TRUE(file.add());
    // Both kinds of change are undone together, the rewritten card and the added one, so the count
    // falls back from 3 to 2.
    file.rollback();
    EXPECT_EQ(file.recordCount(), 2);
    // The buffer last held the added card, so the old card is read again before its mark is
    // checked.
    ASSERT_TRUE(file.get(2));
    EXPECT_EQ(file.record.deleted, 0);
}

// A change that touches many pages may hold them all in the page cache until it
// ends; the room goes back at its commit or rollback, so a window open for days
// holds no more than its usual cache after a purge.
namespace {
    // The page cache's size belongs to a connection and is not kept in the file, so it has to be
    // asked for through the object's own handle. 0 stands for no answer.
    int cacheSize(CatalogueFile& file)
    {
        sqlite3_stmt* statement = nullptr;
        sqlite3_prepare_v2(file.handle(), "PRAGMA cache_size", -1, &statement, nullptr);
        const int size = sqlite3_step(statement) == SQLITE_ROW ? sqlite3_column_int(statement, 0) : 0;
        sqlite3_finalize(statement);
        return size;
    }
} // namespace

TEST_F(CatalogueFileTest, ALargeChangeGivesItsCacheBackWhenItEnds)
{
    makeCatalogue(path(), { card(QStringLiteral("Keep")), card(QStringLiteral("Gone")) });
    // Rollback goes first because it leaves the card at position 3 in place for the commit pass.
    // In the other order the second removal would find nothing there.
    for (const bool commit : { false, true }) {
        SCOPED_TRACE(commit ? "commit" : "rollback");
        CatalogueFile file(path());
        ASSERT_TRUE(file.open());
        const int usual = cacheSize(file);
        file.allowLargeChange(); // outside a transaction: nothing to allow
        EXPECT_EQ(cacheSize(file), usual);

        ASSERT_TRUE(file.begin());
        // Sets a code beforehand to show that asking for more room leaves the error state alone. A
        // purge that has just read to the end of the file still needs to see that code.
        setError(Err::RecordNotAvailable); // what the caller checks next stays
        file.allowLargeChange();
        EXPECT_EQ(errorCode(), Err::RecordNotAvailable);
        EXPECT_LT(cacheSize(file), usual); // a negative size in KiB: more room
        ASSERT_TRUE(file.removeAt(3));
        if (commit)
            ASSERT_TRUE(file.commit());
        else
            file.rollback();
        EXPECT_EQ(cacheSize(file), usual);
        EXPECT_EQ(file.recordCount(), commit ? 2 : 3);
    }
}

// The keys are built with a small page cache; the file goes on with the one it had.
TEST_F(CatalogueFileTest, BuildingTheKeysLeavesThePageCacheAsItWas)
{
    makeCatalogue(path(), { card(QStringLiteral("Bat")), card(QStringLiteral("Ace")) });
    for (const bool inLargeChange : { false, true }) {
        SCOPED_TRACE(inLargeChange ? "inside a large change" : "on its own");
        CatalogueFile file(path());
        ASSERT_TRUE(file.open());
        if (inLargeChange) {
            ASSERT_TRUE(file.begin());
            file.allowLargeChange();
        }
        // In the second pass this is the enlarged size and not the usual one, so rebuilding must
        // restore what it found and not a fixed figure.
        const int before = cacheSize(file);
        ASSERT_TRUE(file.rebuildKeys());
        EXPECT_EQ(cacheSize(file), before);
        // In the first pass the test began no transaction, and commit() is expected to answer true
        // there as well.
        ASSERT_TRUE(file.commit());
        CatalogueFile::View byName(file, Key::CardName);
        ASSERT_TRUE(byName.open());
        ASSERT_TRUE(byName.next());
        EXPECT_EQ(file.record.cardName, "Ace");
    }
}

TEST_F(CatalogueFileTest, AFailureAtAnyWriteOrSyncOfASaveLeavesTheFileAsBefore)
{
    makeCatalogue(path(), { card(QStringLiteral("Keep")) });
    const QByteArray before = digest(path());

    // How many writes and syncs one save takes, then fail each in turn.
    auto save = [&](CatalogueFile& file) {
        // One save as a chain that stops at the first step to fail. The comma operator sets the
        // buffer and then gives the result of put() or add() to the chain.
        return file.begin() && file.get(2) && (file.record.deleted = 1, file.put())
            && (file.record = card(QStringLiteral("New")), file.add()) && file.commit();
    };
    int writes = 0, syncs = 0;
    {
        // The counting is done on a copy, because this save succeeds and would change the file
        // whose bytes are compared at the end.
        QTemporaryDir scratch;
        const QString copy = scratch.filePath(QStringLiteral("copy.lkp"));
        ASSERT_TRUE(QFile::copy(path(), copy));
        CatalogueFile file(copy);
        ASSERT_TRUE(file.open());
        // Cleared after opening, so that only the save's own writes and syncs are counted. The
        // loop below clears at the same point, which makes its n-th operation the same one as
        // here.
        faults::reset();
        ASSERT_TRUE(save(file));
        writes = faults::count(faults::Op::Write);
        syncs = faults::count(faults::Op::Sync);
    }
    ASSERT_GT(writes, 0);
    ASSERT_GT(syncs, 0);

    for (const auto& [op, total] :
        { std::pair { faults::Op::Write, writes }, std::pair { faults::Op::Sync, syncs } }) {
        for (int n = 1; n <= total; ++n) {
            SCOPED_TRACE(testing::Message() << (op == faults::Op::Write ? "write " : "sync ") << n);
            {
                // The block closes the object before the file is checked, so the check reads what
                // a later start of the program would find on disk and not what this object has in
                // memory.
                CatalogueFile file(path());
                ASSERT_TRUE(file.open());
                faults::reset();
                faults::failAt(op, n);
                EXPECT_FALSE(save(file));
                EXPECT_NE(errorCode(), 0);
                // The save may have broken off with its transaction still open, or have failed in
                // the commit itself; the rollback is called in both cases.
                file.rollback();
            }
            faults::reset();
            // A fresh object has to open the file without help. If the failed save left a journal
            // behind, SQLite plays it back at this point and restores the old pages.
            CatalogueFile check(path());
            ASSERT_TRUE(check.open()) << describeError().toStdString();
            EXPECT_EQ(check.recordCount(), 2);
            ASSERT_TRUE(check.get(2));
            EXPECT_EQ(check.record.cardName, QStringLiteral("Keep"));
            EXPECT_EQ(check.record.deleted, 0);
        }
    }
    // Compares every byte after all the rounds, which also covers what the checks on the records
    // would not notice.
    EXPECT_EQ(digest(path()), before);
}

TEST_F(CatalogueFileTest, AFailedReadIsReported)
{
    makeCatalogue(path(), { card(QStringLiteral("One")) });
    CatalogueFile file(path());
    ASSERT_TRUE(file.open());
    faults::failAt(faults::Op::Read, 1);
    // Drops the pages SQLite holds in memory, so that get() must go to the disk and meet the armed
    // failure. Served from the cache, it would succeed without reading anything.
    sqlite3_db_release_memory(file.handle());
    EXPECT_FALSE(file.get(2));
    EXPECT_EQ(errorCode(), Err::FileSystemError);
    // The failure strikes once, and the same object then reads on without being opened again.
    EXPECT_TRUE(file.get(2));
}

TEST_F(CatalogueFileTest, OpeningAnOpenObjectAnswersFileAlreadyOpen)
{
    makeCatalogue(path());
    CatalogueFile file(path());
    ASSERT_TRUE(file.open());
    // The answer is true although a code is set: the file is open, which is what the caller
    // wanted, and the code tells that it was so already.
    EXPECT_TRUE(file.open());
    EXPECT_EQ(errorCode(), Err::FileAlreadyOpen);
    EXPECT_TRUE(file.isOpen());
}

TEST_F(CatalogueFileTest, ASecondObjectOfThisProcessIsRefused)
{
    makeCatalogue(path());
    CatalogueFile first(path());
    ASSERT_TRUE(first.open());
    CatalogueFile second(path());
    EXPECT_FALSE(second.open());
    EXPECT_EQ(errorCode(), Err::AccessDenied);
    // A reader is let in: the window denies others writing, not reading.
    EXPECT_TRUE(second.open(OpenMode::ReadOnly)) << describeError().toStdString();
    EXPECT_EQ(second.recordCount(), 1);
    // The close is part of the test: on POSIX systems closing one descriptor of a file drops the
    // fcntl locks the whole process holds on it, which could have cost the first object its own.
    second.close();
    // Neither cost the first object its lock or its connection.
    first.record = card(QStringLiteral("Still writable"));
    EXPECT_TRUE(first.add());
    EXPECT_FALSE(second.open());
    EXPECT_EQ(errorCode(), Err::AccessDenied);
    EXPECT_FALSE(second.create());
    EXPECT_EQ(errorCode(), Err::AccessDenied);
    first.close();
    // The refusal lasts only as long as the first object's hold, and the refused object can be
    // used again afterwards.
    EXPECT_TRUE(second.open());
}

// Another process holding the file's lock, as another running Larkspur would.
class LockHolder
{
public:
    // flock runs the command only once it has the lock, so the word it prints is the sign waited
    // for here, up to 5 seconds. The sleep then keeps the command alive while the test runs.
    explicit LockHolder(const QString& file)
    {
        process.start(QStringLiteral("flock"),
            { QStringLiteral("-x"), file, QStringLiteral("-c"),
                QStringLiteral("echo locked; exec sleep 30") });
        process.waitForReadyRead(5000);
    }
    ~LockHolder()
    {
        process.kill();
        process.waitForFinished();
    }
    QProcess process;
};

TEST_F(CatalogueFileTest, AFileLockedByAnotherProcessIsRefused)
{
    makeCatalogue(path());
    const QByteArray before = digest(path());
    LockHolder other(path());
    // Stops the test when flock could not be started, since everything below would then run
    // against a file nobody holds.
    ASSERT_EQ(other.process.state(), QProcess::Running);

    CatalogueFile file(path());
    EXPECT_FALSE(file.open());
    EXPECT_EQ(errorCode(), Err::AccessDenied);
    EXPECT_FALSE(file.create());
    EXPECT_EQ(errorCode(), Err::AccessDenied);

    makeCatalogue(path(QStringLiteral("other.lkp")));
    CatalogueFile source(path(QStringLiteral("other.lkp")));
    // The lock counts for the target of a copy too. The digest below shows that the refusal came
    // before anything was written there.
    EXPECT_FALSE(source.copyTo(path()));
    EXPECT_EQ(errorCode(), Err::AccessDenied);
    EXPECT_EQ(digest(path()), before);
}

TEST_F(CatalogueFileTest, AnotherProcessCannotLockAnOpenCatalogue)
{
    makeCatalogue(path());
    CatalogueFile file(path());
    ASSERT_TRUE(file.open());
    // With -n flock does not wait for a lock that is taken but exits with 1. The command itself
    // would give 0, and a flock that cannot be started gives a negative number, so 1 means
    // refused.
    const int exitCode = QProcess::execute(QStringLiteral("flock"),
        { QStringLiteral("-n"), QStringLiteral("-x"), path(), QStringLiteral("true") });
    EXPECT_EQ(exitCode, 1);
}

TEST_F(CatalogueFileTest, ACommitHeldBackByAReaderIsRolledBackAndReported)
{
    makeCatalogue(path(), { card(QStringLiteral("One")) });
    CatalogueFile file(path());
    ASSERT_TRUE(file.open());

    // A reader in another program keeps a read transaction open.
    sqlite3* reader = nullptr;
    ASSERT_EQ(sqlite3_open_v2(QFile::encodeName(path()).constData(), &reader, SQLITE_OPEN_READONLY, nullptr),
        SQLITE_OK);
    sqlite3_stmt* statement = nullptr;
    ASSERT_EQ(sqlite3_prepare_v2(reader, "SELECT title FROM cards", -1, &statement, nullptr), SQLITE_OK);
    // One step of a table with two records leaves the statement unfinished, and with it the
    // reader's shared lock on the file.
    ASSERT_EQ(sqlite3_step(statement), SQLITE_ROW);

    ASSERT_TRUE(file.begin());
    file.record = card(QStringLiteral("Two"));
    ASSERT_TRUE(file.add());
    // With a rollback journal SQLite lets a writer prepare its change beside readers, but the
    // commit needs the file to itself. So add() succeeds and the commit is the step that fails.
    EXPECT_FALSE(file.commit());
    EXPECT_EQ(errorCode(), Err::FileLocked);
    // The failed commit has already rolled back, so the caller may begin again without a rollback
    // of its own.
    EXPECT_FALSE(file.inTransaction());

    // The statement goes first: sqlite3_close() refuses to close a connection that still has one.
    sqlite3_finalize(statement);
    sqlite3_close(reader);
    EXPECT_EQ(file.recordCount(), 2);
}

TEST_F(CatalogueFileTest, CreateReplacesAFileAndNeverReplaysItsOldJournal)
{
    makeCatalogue(path(), { card(QStringLiteral("Old")) });
    // A journal left behind by a crash of a writer of the old file.
    {
        QFile journal(path() + QStringLiteral("-journal"));
        ASSERT_TRUE(journal.open(QIODevice::WriteOnly));
        QFile old(path());
        ASSERT_TRUE(old.open(QIODevice::ReadOnly));
        // The content is a copy of the old catalogue and not a real journal. The name is what
        // matters, as SQLite looks for a journal of that name beside the file it opens.
        journal.write(old.readAll());
    }
    CatalogueFile file(path());
    ASSERT_TRUE(file.create());
    EXPECT_FALSE(QFile::exists(path() + QStringLiteral("-journal")));
    ASSERT_TRUE(file.open());
    // create() makes an empty table; the header record is added by makeCatalogue() and is not part
    // of it.
    EXPECT_EQ(file.recordCount(), 0);
}

TEST_F(CatalogueFileTest, CopyWritesAConsistentCatalogueUnderTheNewName)
{
    makeCatalogue(path(), { card(QStringLiteral("One")), card(QStringLiteral("Two")) });
    makeCatalogue(path(QStringLiteral("target.lkp")), { card(QStringLiteral("Replaced")) });
    CatalogueFile source(path());
    // The source was never opened by the test: copyTo() works from a closed object, and puts the
    // copy in the place of a catalogue that is already there.
    ASSERT_TRUE(source.copyTo(path(QStringLiteral("target.lkp"))));
    CatalogueFile target(path(QStringLiteral("target.lkp")));
    ASSERT_TRUE(target.open());
    EXPECT_EQ(cardNamesInOrder(target, Key::CardName),
        (std::vector<QString> { QStringLiteral("One"), QStringLiteral("Two") }));
    // No temporary file is left beside it.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden).size(), 2);
}

TEST_F(CatalogueFileTest, CopyIntoAMissingFolderFailsAndLeavesNothing)
{
    makeCatalogue(path());
    CatalogueFile source(path());
    EXPECT_FALSE(source.copyTo(path(QStringLiteral("no/such/folder/x.lkp"))));
    EXPECT_EQ(errorCode(), Err::PathNotFound);
}

TEST_F(CatalogueFileTest, BulkAppendDropsTheKeysUntilTheyAreRebuilt)
{
    makeCatalogue(path());
    {
        CatalogueFile file(path());
        ASSERT_TRUE(file.open());
        ASSERT_TRUE(file.stream());
        for (int i = 0; i < 10; ++i) {
            // The names are appended from 9 down to 0, so finding "Bulk 0" in front shows that the
            // rebuilt key sorts and does not repeat the order of adding.
            file.record = card(QStringLiteral("Bulk %1").arg(9 - i));
            ASSERT_TRUE(file.append());
        }
        ASSERT_TRUE(file.flush());
    }
    CatalogueFile file(path());
    // The append dropped the keys and the writer ended without rebuilding them. Opening refuses
    // such a file, and rebuildKeys() is then called on the object that could not open.
    EXPECT_FALSE(file.open());
    EXPECT_EQ(errorCode(), Err::KeysMustBeRebuilt);
    ASSERT_TRUE(file.rebuildKeys());
    ASSERT_TRUE(file.open());
    const auto names = cardNamesInOrder(file, Key::CardName);
    ASSERT_EQ(names.size(), 10u);
    EXPECT_EQ(names.front(), QStringLiteral("Bulk 0"));
}

// One kind of file that open() must refuse. `make` puts it at a path where nothing exists yet, or
// leaves the path empty, and `code` is the error expected.
struct BadFile
{
    const char* name;
    std::function<void(const QString& path)> make;
    int code;
};

class BadFileTest : public CatalogueFileTest, public ::testing::WithParamInterface<BadFile>
{
};

TEST_P(BadFileTest, GivesItsCodeAndLeavesTheFileUnchanged)
{
    const QString file = path();
    GetParam().make(file);
    const bool existed = QFile::exists(file);
    const QByteArray before = existed ? digest(file) : QByteArray();

    CatalogueFile catalogue(file);
    EXPECT_FALSE(catalogue.open());
    EXPECT_EQ(errorCode(), GetParam().code) << describeError().toStdString();
    EXPECT_FALSE(catalogue.isOpen());
    EXPECT_FALSE(standardErrorText(errorCode()).isEmpty());
    if (existed)
        EXPECT_EQ(digest(file), before);
    else
        EXPECT_FALSE(QFile::exists(file));
}

void writeFile(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    f.open(QIODevice::WriteOnly);
    f.write(bytes);
}

// Adds no header, so these cards start at position 1. Each name is at least 87 characters long,
// which lets a few hundred cards fill many pages.
void makeGood(const QString& file, int cards)
{
    CatalogueFile catalogue(file);
    ASSERT_TRUE(catalogue.create());
    ASSERT_TRUE(catalogue.open());
    for (int i = 0; i < cards; ++i) {
        catalogue.record.cardName = QStringLiteral("Card %1 ").arg(i) + QString(80, QLatin1Char('x'));
        ASSERT_TRUE(catalogue.add());
    }
}

// Unlike rawExec() this reports no failure of its own. A statement that did not work shows in the
// caller's expectations, since the file is then not the one described.
void runSql(const QString& file, const char* sql)
{
    sqlite3* db = nullptr;
    sqlite3_open(QFile::encodeName(file).constData(), &db);
    sqlite3_exec(db, sql, nullptr, nullptr, nullptr);
    sqlite3_close(db);
}

// The cases fall into three groups by code: files SQLite itself cannot read, sound databases that
// are not a catalogue of this layout, and catalogues whose keys alone are wrong and can be
// rebuilt.
INSTANTIATE_TEST_SUITE_P(Store, BadFileTest,
    ::testing::Values(BadFile { "Missing", [](const QString&) {}, Err::FileNotFound },
        BadFile { "NotADatabase", [](const QString& p) { writeFile(p, QByteArray(4096, 'z')); },
            Err::FileSystemError },
        BadFile { "AnotherProgramsDatabase",
            [](const QString& p) {
                runSql(p, "CREATE TABLE notes (body TEXT); INSERT INTO notes VALUES ('hi');");
            },
            Err::InvalidRecordDeclaration },
        BadFile { "AnotherLayout",
            [](const QString& p) {
                makeGood(p, 0);
                runSql(p, "ALTER TABLE cards ADD COLUMN extra TEXT");
            },
            Err::InvalidRecordDeclaration },
        BadFile { "NewerVersion",
            [](const QString& p) {
                makeGood(p, 0);
                // user_version is a number SQLite stores for the application and does not use
                // itself, so the file stays a sound database and only the program's own check can
                // refuse it.
                runSql(p, "PRAGMA user_version = 2");
            },
            Err::InvalidRecordDeclaration },
        BadFile { "WithATrigger",
            [](const QString& p) {
                makeGood(p, 0);
                // The table is as it should be, yet with this trigger every card added would empty
                // it. Opening therefore has to look at everything in the schema, not only at the
                // card table.
                runSql(p, "CREATE TRIGGER t AFTER INSERT ON cards BEGIN DELETE FROM cards; END;");
            },
            Err::InvalidRecordDeclaration },
        BadFile { "WithAView",
            [](const QString& p) {
                makeGood(p, 0);
                runSql(p, "CREATE VIEW v AS SELECT title FROM cards");
            },
            Err::InvalidRecordDeclaration },
        BadFile { "Truncated",
            [](const QString& p) {
                makeGood(p, 200);
                QFile f(p);
                // ReadWrite keeps the content, where opening with WriteOnly would empty the file
                // before it could be cut.
                f.open(QIODevice::ReadWrite);
                // Half of the file goes, so pages that the table and the keys point to are gone
                // while the header at the front is still whole.
                f.resize(f.size() / 2);
            },
            Err::FileSystemError },
        BadFile { "HeaderDamaged",
            [](const QString& p) {
                makeGood(p, 5);
                QFile f(p);
                f.open(QIODevice::ReadWrite);
                f.seek(0);
                // These 16 bytes cover exactly the text that every SQLite database starts with, so
                // the file is no longer recognised although the rest is untouched.
                f.write("garbage garbage!");
            },
            Err::FileSystemError },
        BadFile { "KeyMissing",
            [](const QString& p) {
                makeGood(p, 3);
                runSql(p, "DROP INDEX titlekeykey");
            },
            Err::KeysMustBeRebuilt },
        BadFile { "KeyChanged",
            [](const QString& p) {
                makeGood(p, 3);
                // The name is right but the index covers another column, so comparing names is not
                // enough: the definition has to be compared too.
                runSql(p, "DROP INDEX valuekey; CREATE INDEX valuekey ON cards (title)");
            },
            Err::KeysMustBeRebuilt }),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(CatalogueFileTest, RebuildingTheKeysRestoresADroppedIndex)
{
    makeCatalogue(path(), { card(QStringLiteral("b")), card(QStringLiteral("a")) });
    rawExec(path(), "DROP INDEX titlekeykey; DROP INDEX valuekey");
    CatalogueFile file(path());
    ASSERT_FALSE(file.open());
    ASSERT_EQ(errorCode(), Err::KeysMustBeRebuilt);
    ASSERT_TRUE(file.rebuildKeys()) << describeError().toStdString();
    // rebuildKeys() on a closed object leaves it closed, so the caller still has to open the file
    // afterwards.
    EXPECT_FALSE(file.isOpen());
    ASSERT_TRUE(file.open());
    EXPECT_EQ(cardNamesInOrder(file, Key::CardName),
        (std::vector<QString> { QStringLiteral("a"), QStringLiteral("b") }));
}

TEST_F(CatalogueFileTest, AReadOnlyFileIsRefusedForWritingButReadable)
{
    makeCatalogue(path(), { card(QStringLiteral("One")) });
    QFile::setPermissions(path(), QFile::ReadOwner);
    // Some accounts, such as root, may write whatever the permissions say. Where this opening
    // succeeds it also empties the file, but the test is skipped at once and never reads it.
    if (QFile(path()).open(QIODevice::WriteOnly))
        GTEST_SKIP() << "running with rights that ignore file permissions";
    CatalogueFile file(path());
    EXPECT_FALSE(file.open());
    EXPECT_EQ(errorCode(), Err::AccessDenied);
    EXPECT_TRUE(file.open(OpenMode::ReadOnly));
    EXPECT_TRUE(file.get(2));
}

TEST_F(CatalogueFileTest, ErrorsDescribeThemselvesForWarnings)
{
    CatalogueFile file(path(QStringLiteral("missing.lkp")));
    EXPECT_FALSE(file.open());
    EXPECT_EQ(describeError(), QStringLiteral("File Not Found (2)"));
    writeFile(
        path(), "not a catalogue at all, just text, long enough to be read as a header page ..........");
    CatalogueFile junk(path());
    EXPECT_FALSE(junk.open());
    // For a failure inside SQLite the warning carries SQLite's own text and number, here 26, and
    // not the general file system code; the missing file above shows the program's own.
    EXPECT_EQ(describeError(), QStringLiteral("file is not a database (26)"));
}

// The names of the indexes on the card table, sorted.
QStringList indexesOf(const QString& file)
{
    // A read-only connection of its own shows what is really in the file, also for a file the
    // program would refuse to open.
    sqlite3* db = nullptr;
    sqlite3_open_v2(QFile::encodeName(file).constData(), &db, SQLITE_OPEN_READONLY, nullptr);
    sqlite3_stmt* statement = nullptr;
    sqlite3_prepare_v2(db, "SELECT name FROM sqlite_schema WHERE type = 'index' AND tbl_name = 'cards'", -1,
        &statement, nullptr);
    QStringList names;
    while (sqlite3_step(statement) == SQLITE_ROW)
        names << QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(statement, 0)));
    sqlite3_finalize(statement);
    sqlite3_close(db);
    names.sort();
    return names;
}

// The index names the key table calls for: those built and read, which a new catalogue gets, and
// with `withUnread` also those built but no longer read. Sorted, to be compared with indexesOf().
QStringList keyNames(bool withUnread)
{
    QStringList names;
    for (const KeyDef& key : kKeys)
        if (key.built && (key.read || withUnread))
            names << QString::fromLatin1(key.name);
    names.sort();
    return names;
}

// The keys an older catalogue was made with, nothing reads, and it keeps.
void addUnreadKeys(const QString& file)
{
    QByteArray sql;
    // Uses the program's own index statements, so the added keys have the exact definitions that
    // opening checks against.
    for (const KeyDef& key : kKeys)
        if (key.built && !key.read)
            sql += createIndexSql(key) + ";";
    runSql(file, sql.constData());
}

TEST_F(CatalogueFileTest, ANewCatalogueHoldsTheKeysSomethingReads)
{
    makeCatalogue(path(), { card(QStringLiteral("a")) });
    EXPECT_EQ(indexesOf(path()), keyNames(false));
    // The line above compares the file with the same table it was made from, so it would accept
    // any change to that table. The fixed number makes such a change visible.
    EXPECT_EQ(keyNames(false).size(), 11);
    CatalogueFile file(path());
    EXPECT_TRUE(file.open()) << describeError().toStdString();
}

// An older catalogue, with every key of its time and perhaps more: the program
// reads and writes it as it is, and every key it had stays and stays current.
struct OlderFile
{
    const char* name;
    const char* extraSql; // run on the file after the older keys are added
    QStringList extraIndexes;
};

class OlderCatalogueTest : public CatalogueFileTest, public ::testing::WithParamInterface<OlderFile>
{
};

TEST_P(OlderCatalogueTest, KeepsEveryKeyThroughEditsBulkAppendsRebuildsAndCopies)
{
    makeCatalogue(path(), { card(QStringLiteral("b")), card(QStringLiteral("a")) });
    addUnreadKeys(path());
    if (*GetParam().extraSql)
        runSql(path(), GetParam().extraSql);
    // Sorted again after joining, because indexesOf() answers in sorted order and the lists are
    // compared item by item.
    const QStringList keys = [&] {
        QStringList all = keyNames(true) + GetParam().extraIndexes;
        all.sort();
        return all;
    }();
    // Makes sure the older keys are really there before the work starts; otherwise the later
    // checks would compare against a file that never had them.
    ASSERT_EQ(indexesOf(path()), keys);
    {
        CatalogueFile file(path());
        ASSERT_TRUE(file.open()) << describeError().toStdString();
        ASSERT_TRUE(file.get(2));
        file.record.givenTo = QStringLiteral("Lent out");
        ASSERT_TRUE(file.put());
        // The append drops the keys, so the rebuild has to bring back those nothing reads and the
        // collector's own index as well, not just the ones a new catalogue gets.
        ASSERT_TRUE(file.stream());
        file.record = card(QStringLiteral("c"));
        ASSERT_TRUE(file.append());
        ASSERT_TRUE(file.rebuildKeys()) << describeError().toStdString();
        ASSERT_TRUE(file.flush());
        EXPECT_EQ(cardNamesInOrder(file, Key::CardName),
            (std::vector<QString> { QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c") }));
    }
    EXPECT_EQ(indexesOf(path()), keys);
    runSql(path(), "PRAGMA journal_mode=DELETE"); // the copy below is of a closed file
    CatalogueFile closed(path());
    ASSERT_TRUE(closed.copyTo(path(QStringLiteral("copy.lkp")))) << describeError().toStdString();
    EXPECT_EQ(indexesOf(path(QStringLiteral("copy.lkp"))), keys);

    // A kept key is as current as the table: SQLite finds nothing amiss.
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(QFile::encodeName(path()).constData(), &db), SQLITE_OK);
    sqlite3_stmt* check = nullptr;
    // SQLite compares each index with the table's rows in this check. Its first row is "ok" only
    // when it found nothing wrong, so one row is enough to read.
    sqlite3_prepare_v2(db, "PRAGMA integrity_check", -1, &check, nullptr);
    ASSERT_EQ(sqlite3_step(check), SQLITE_ROW);
    EXPECT_STREQ(reinterpret_cast<const char*>(sqlite3_column_text(check, 0)), "ok");
    sqlite3_finalize(check);
    sqlite3_close(db);
}

// A foreign index is accepted where a trigger or a view is refused: it is kept through the rebuild
// and the copy like the older keys. The last case starts from a file that uses a write-ahead log.
INSTANTIATE_TEST_SUITE_P(Store, OlderCatalogueTest,
    ::testing::Values(OlderFile { "WithEveryOlderKey", "", {} },
        OlderFile { "WithACollectorsIndex", "CREATE INDEX myteams ON cards (label, title)",
            { QStringLiteral("myteams") } },
        OlderFile { "InWalMode", "PRAGMA journal_mode=WAL", {} }),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(CatalogueFileTest, AKeptKeyThatWasChangedIsRebuiltAsItWas)
{
    makeCatalogue(path(), { card(QStringLiteral("a")) });
    addUnreadKeys(path());
    // Puts an index on another column under the name of a kept key. A key that may be absent
    // altogether must still be right when it is present.
    runSql(path(), "DROP INDEX giventokey; CREATE INDEX giventokey ON cards (title)");
    CatalogueFile file(path());
    ASSERT_FALSE(file.open());
    ASSERT_EQ(errorCode(), Err::KeysMustBeRebuilt);
    ASSERT_TRUE(file.rebuildKeys()) << describeError().toStdString();
    // The last check compares names only. That the definition is right again shows here, since
    // open() refused the file while the key was changed.
    ASSERT_TRUE(file.open()) << describeError().toStdString();
    EXPECT_EQ(indexesOf(path()), keyNames(true));
}

} // namespace
