// Views read the catalogue in short pieces from a snapshot taken when they
// open: the order is that of one read along the key, and what another file
// object commits between two pieces (a save, a delete, an undo, a new card)
// leaves the view's records as they stood when it opened.

#include "catalogue/cataloguefile.h"
#include "catalogue/schema.h"
#include "catalogue/sortorder.h"
#include "runtime/errorstate.h"
#include "support/catalogues.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <optional>

using namespace lark;
using namespace lark::test;

namespace {

// The same records as one SQL read along the key gives them.
std::vector<qint32> onePassPositions(CatalogueFile& file, std::optional<Key> key)
{
    const QByteArray sql = key ? keyOrderSql(keyDef(*key)) : selectSql("ORDER BY position");
    EXPECT_TRUE(registerSortOrders(file.handle())); // card numbers sort in the program's order
    std::vector<qint32> positions;
    sqlite3_stmt* statement = nullptr;
    EXPECT_EQ(sqlite3_prepare_v2(file.handle(), sql.constData(), -1, &statement, nullptr), SQLITE_OK);
    while (sqlite3_step(statement) == SQLITE_ROW)
        positions.push_back(sqlite3_column_int(statement, 0));
    sqlite3_finalize(statement);
    return positions;
}

// Many more cards than a piece holds, in long runs of equal keys that the
// pieces must cut: 600 cards equal in every component (a piece ends among
// them), then 900 of one name whose categories and brands differ, also in
// letter case only, with values, teams and card numbers from short lists.
std::vector<CardRecord> tiedCards()
{
    std::vector<CardRecord> cards;
    for (int i = 0; i < 600; ++i)
        cards.push_back(card(QStringLiteral("Same"), QStringLiteral("Acme"), QStringLiteral("Golf")));
    const QStringList categories = { "golf", "Baseball", "GOLF", "hockey" };
    const QStringList brands = { "acme", "Zenith", "ACME" };
    const QStringList teams = { "Hawks", "hawks", "Bears", "" };
    for (int i = 0; i < 900; ++i) {
        CardRecord r = card(i % 7 == 0 ? QStringLiteral("tie") : QStringLiteral("Tie"), brands[i % 3],
            categories[(i / 3) % 4]);
        r.team = teams[(i / 5) % 4];
        r.value = (i % 4) * 100;
        r.cardNumber = QString::number(i % 11);
        r.cardDate = i % 6 == 0 ? QString() : QString::number(80000 + i % 5);
        buildKeys(r);
        cards.push_back(r);
    }
    return cards;
}

constexpr qint32 kFirstCard = 2;
constexpr int kCards = 1100;

class SnapshotReadTest : public ::testing::Test
{
protected:
    void SetUp() override { ASSERT_TRUE(dir.isValid()); }
    QString path() const { return dir.filePath(QStringLiteral("cards.lkp")); }
    // "Card 0001" to "Card NNNN", in that order: enough for several pieces.
    static std::vector<CardRecord> numberedCards()
    {
        std::vector<CardRecord> cards;
        for (int i = 1; i <= kCards; ++i)
            cards.push_back(card(QStringLiteral("Card %1").arg(i, 4, 10, QLatin1Char('0'))));
        return cards;
    }
    QTemporaryDir dir;
};

TEST_F(SnapshotReadTest, PiecesGiveTheOrderOfOneReadAlongEveryKey)
{
    makeCatalogue(path(), tiedCards());
    CatalogueFile file(path());
    ASSERT_TRUE(file.open(OpenMode::ReadOnly));
    const std::optional<Key> orders[]
        = { std::nullopt, Key::CardName, Key::Brand, Key::Category, Key::Team, Key::Value, Key::CardNumber };
    for (const std::optional<Key>& key : orders) {
        SCOPED_TRACE(key ? keyDef(*key).name : "record order");
        const std::vector<qint32> expected = onePassPositions(file, key);
        ASSERT_GT(expected.size(), size_t(CatalogueFile::kReadPieceRecords) * 2);
        EXPECT_EQ(viewPositions(file, key), expected);
    }
}

// A key whose index went after the file was opened (another tool dropped it)
// is still read in its order, sorted in the program.
TEST_F(SnapshotReadTest, AKeyWhoseIndexWentIsSortedInTheProgram)
{
    makeCatalogue(path(), tiedCards());
    CatalogueFile file(path());
    ASSERT_TRUE(file.open(OpenMode::ReadOnly));
    const std::vector<qint32> expected = onePassPositions(file, Key::Team);
    {
        sqlite3* db = nullptr;
        ASSERT_EQ(sqlite3_open(QFile::encodeName(path()).constData(), &db), SQLITE_OK);
        ASSERT_EQ(sqlite3_exec(db, "DROP INDEX labelkey", nullptr, nullptr, nullptr), SQLITE_OK);
        sqlite3_close(db);
    }
    EXPECT_EQ(viewPositions(file, Key::Team), expected);
}

// What another file object commits while a view is part-way, in the catalogue
// of "Card 0001" to "Card 1100" at positions 2 to 1101 (1 is the header record),
// and "Gone 0001" marked deleted at 1102.
struct Meanwhile
{
    const char* name;
    std::function<void(CatalogueFile& writer)> change;
};

constexpr qint32 kDeletedCard = kFirstCard + kCards;

void saveAs(CatalogueFile& writer, qint32 position, const QString& newName)
{
    ASSERT_TRUE(writer.begin());
    ASSERT_TRUE(writer.get(position));
    CardRecord edited = writer.record;
    writer.record.deleted = 1;
    ASSERT_TRUE(writer.put());
    edited.cardName = newName;
    buildKeys(edited);
    writer.record = edited;
    ASSERT_TRUE(writer.add());
    ASSERT_TRUE(writer.commit()) << describeError().toStdString();
}

void markDeleted(CatalogueFile& writer, qint32 position, quint8 deleted)
{
    ASSERT_TRUE(writer.begin());
    ASSERT_TRUE(writer.get(position));
    writer.record.deleted = deleted;
    ASSERT_TRUE(writer.put());
    ASSERT_TRUE(writer.commit()) << describeError().toStdString();
}

TEST_F(SnapshotReadTest, AViewReadsTheCardsAsTheyStoodWhenItOpened)
{
    const Meanwhile cases[] = {
        { "a card already read saved under a name that sorts later",
            [](CatalogueFile& w) { saveAs(w, kFirstCard, QStringLiteral("Zed")); } },
        { "a card not read yet saved under a name that sorts first",
            [](CatalogueFile& w) { saveAs(w, kFirstCard + 1000, QStringLiteral("Aaa")); } },
        { "a card saved twice",
            [](CatalogueFile& w) {
                saveAs(w, kFirstCard + 700, QStringLiteral("Bob"));
                saveAs(w, w.position(), QStringLiteral("Card 0001"));
            } },
        { "a card not read yet deleted", [](CatalogueFile& w) { markDeleted(w, kFirstCard + 900, 1); } },
        { "a card already read deleted with edits that sort it later",
            [](CatalogueFile& w) {
                // The window stores the edits shown with the card it deletes.
                ASSERT_TRUE(w.begin());
                ASSERT_TRUE(w.get(kFirstCard + 3));
                w.record.deleted = 1;
                w.record.team = QStringLiteral("Edited");
                w.record.cardName = QStringLiteral("Card 0999x");
                buildKeys(w.record);
                ASSERT_TRUE(w.put());
                ASSERT_TRUE(w.commit());
            } },
        { "a deleted card taken back by an undo", [](CatalogueFile& w) { markDeleted(w, kDeletedCard, 0); } },
        { "a new card",
            [](CatalogueFile& w) {
                ASSERT_TRUE(w.begin());
                w.record = card(QStringLiteral("Card 0500b"));
                ASSERT_TRUE(w.add());
                ASSERT_TRUE(w.commit());
            } },
        { "the deleted cards purged",
            [](CatalogueFile& w) {
                ASSERT_TRUE(w.begin());
                ASSERT_TRUE(w.removeAt(kDeletedCard));
                ASSERT_TRUE(w.commit());
            } },
    };
    std::vector<CardRecord> cards = numberedCards();
    std::vector<QString> expected;
    for (const CardRecord& c : cards)
        expected.push_back(c.cardName);
    CardRecord gone = card(QStringLiteral("Gone 0001"));
    gone.deleted = 1;
    cards.push_back(gone);

    // Along an index, and sorted in the program (the cards have no card
    // numbers: their names order them).
    for (const auto& [c, key] : [&] {
             std::vector<std::pair<const Meanwhile&, Key>> runs;
             for (const Meanwhile& c : cases)
                 for (Key key : { Key::CardName, Key::CardNumber })
                     runs.emplace_back(c, key);
             return runs;
         }()) {
        SCOPED_TRACE(std::string(c.name) + ", " + keyDef(key).name);
        makeCatalogue(path(), cards);
        CatalogueFile writer(path());
        ASSERT_TRUE(writer.open());
        CatalogueFile reader(path());
        ASSERT_TRUE(reader.open(OpenMode::ReadOnly));
        std::vector<QString> names;
        CatalogueFile::View view(reader, key, [](const CardRecord& r) { return r.deleted == 0; });
        ASSERT_TRUE(view.open());
        for (int i = 0; i < 10 && view.next(); ++i)
            names.push_back(reader.record.cardName);
        c.change(writer); // the view holds nothing between its pieces: the commit goes through
        while (view.next())
            names.push_back(reader.record.cardName);
        EXPECT_EQ(errorCode(), Err::RecordNotAvailable) << describeError().toStdString();
        EXPECT_EQ(names, expected);
        view.close();
        reader.close();
        writer.close();
        QFile::remove(path());
    }
}

// A report counts its entries, then prints them: the second pass over the view
// reads the cards the first one read, in the same order, whatever was saved
// in between, along an index, sorted in the program, and in record order.
TEST_F(SnapshotReadTest, ARewoundViewReadsTheSameCardsAgain)
{
    const std::optional<Key> orders[] = { Key::CardName, Key::CardNumber, std::nullopt };
    for (const std::optional<Key>& key : orders) {
        SCOPED_TRACE(key ? keyDef(*key).name : "record order");
        makeCatalogue(path(), numberedCards());
        CatalogueFile writer(path());
        ASSERT_TRUE(writer.open());
        CatalogueFile reader(path());
        ASSERT_TRUE(reader.open(OpenMode::ReadOnly));
        CatalogueFile::View view(reader, key);
        ASSERT_TRUE(view.open());
        std::vector<std::pair<qint32, QString>> first;
        while (view.next())
            first.emplace_back(reader.position(), reader.record.cardName);
        ASSERT_GE(first.size(), size_t(kCards));

        saveAs(writer, kFirstCard + 500, QStringLiteral("Aaa"));
        ASSERT_TRUE(writer.begin());
        writer.record = card(QStringLiteral("Card 0000"));
        ASSERT_TRUE(writer.add());
        ASSERT_TRUE(writer.commit());

        view.rewind();
        std::vector<std::pair<qint32, QString>> second;
        while (view.next())
            second.emplace_back(reader.position(), reader.record.cardName);
        EXPECT_EQ(errorCode(), Err::RecordNotAvailable) << describeError().toStdString();
        EXPECT_EQ(second, first);
        view.close();
        reader.close();
        writer.close();
        QFile::remove(path());
    }
}

// A card that was live when the view opened and is gone now (saved, then
// purged as the window opens the catalogue) cannot be read as it stood: the
// view fails with a message rather than leave the card out.
TEST_F(SnapshotReadTest, ACardPurgedWhileAViewReadsFailsTheViewWithAMessage)
{
    makeCatalogue(path(), numberedCards());
    CatalogueFile writer(path());
    ASSERT_TRUE(writer.open());
    CatalogueFile reader(path());
    ASSERT_TRUE(reader.open(OpenMode::ReadOnly));
    CatalogueFile::View view(reader, Key::CardName, [](const CardRecord& r) { return r.deleted == 0; });
    ASSERT_TRUE(view.open());
    ASSERT_TRUE(view.next());
    saveAs(writer, kFirstCard + 800, QStringLiteral("Card 0801"));
    ASSERT_TRUE(writer.begin());
    ASSERT_TRUE(writer.removeAt(kFirstCard + 800));
    ASSERT_TRUE(writer.commit());

    int read = 1;
    while (view.next())
        ++read;
    EXPECT_EQ(errorCode(), Err::RecordNotFound);
    EXPECT_TRUE(errorText().contains(QStringLiteral("changed while it was read")))
        << errorText().toStdString();
    EXPECT_LT(read, kCards);
}

} // namespace
