// The orders of card numbers and dates: the comparisons themselves, and the
// catalogue's views that use them, which a plain SQLite tool must still be able
// to read the file beside.

#include "catalogue/cataloguefile.h"
#include "catalogue/schema.h"
#include "catalogue/sortorder.h"
#include "runtime/errorstate.h"
#include "runtime/formats.h"
#include "support/catalogues.h"

#include <QDate>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <algorithm>

using namespace lark;

namespace {

QStringList naturallySorted(QStringList texts)
{
    std::stable_sort(texts.begin(), texts.end(),
        [](const QString& a, const QString& b) { return compareNatural(a, b) < 0; });
    return texts;
}

TEST(NaturalOrder, SortsCardNumbersAsCollectorsReadThem)
{
    struct Case
    {
        const char* name;
        QStringList given;
        QStringList sorted;
    };
    const Case cases[] = {
        { "numbers by value", { "297", "30", "6", "88", "7" }, { "6", "7", "30", "88", "297" } },
        { "a number inside a text", { "RC-12", "RC-9", "RC-100" }, { "RC-9", "RC-12", "RC-100" } },
        { "a prefix before its longer forms", { "RC-9", "RC", "R" }, { "R", "RC", "RC-9" } },
        { "blank first, then blanks before digits", { "5", "", " 7" }, { "", " 7", "5" } },
        { "digits before letters", { "A1", "10", "b2" }, { "10", "A1", "b2" } },
        { "letters only, case ignored", { "beta", "Alpha", "GAMMA" }, { "Alpha", "beta", "GAMMA" } },
        { "several runs", { "12a10", "12a9", "9a20" }, { "9a20", "12a9", "12a10" } },
        { "longer than 64 bits", { "123456789012345678901234567890", "99999999999999999999" },
            { "99999999999999999999", "123456789012345678901234567890" } },
        { "accented letters after ASCII", { "É1", "E2", "e1" }, { "e1", "E2", "É1" } },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(naturallySorted(c.given), c.sorted);
    }
}

TEST(NaturalOrder, EqualWhereOnlyCaseOrLeadingZerosDiffer)
{
    struct Case
    {
        const char* a;
        const char* b;
        int sign;
    };
    const Case cases[] = {
        { "RC-9", "rc-9", 0 },
        { "007", "7", 0 },
        { "0", "00", 0 },
        { "RC-09", "RC-9", 0 },
        { "0", "1", -1 },
        { "10", "9", 1 },
        { "09", "10", -1 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.a) + " / " + c.b);
        const int got = compareNatural(QString::fromUtf8(c.a), QString::fromUtf8(c.b));
        EXPECT_EQ((got > 0) - (got < 0), c.sign);
    }
}

TEST(DateOrder, AYearAloneIsTheFirstDayOfItsYear)
{
    const qint32 firstOf1955 = dayNumber(QDate(1955, 1, 1));
    struct Case
    {
        const char* stored;
        std::optional<qint32> day;
    };
    const Case cases[] = {
        { "", std::nullopt }, { "   ", std::nullopt }, { "72680", 72680 }, { " 72680 ", 72680 },
        { "1955", firstOf1955 }, { "0", std::nullopt }, { "0000", std::nullopt }, // no year 0
        { "Spring 1987", std::nullopt }, { "12/25/1999", std::nullopt },
        { "999999999", std::nullopt }, // after 31 December 9999
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.stored);
        EXPECT_EQ(dayOfDateField(QString::fromLatin1(c.stored)), c.day);
    }
}

class SortedViewTest : public ::testing::Test
{
protected:
    void SetUp() override { ASSERT_TRUE(dir.isValid()); }

    static CardRecord card(
        const char* name, const char* number, const char* cardDate = "", const char* buyDate = "")
    {
        CardRecord r = test::card(QString::fromUtf8(name));
        r.cardNumber = QString::fromUtf8(number);
        r.cardDate = QString::fromUtf8(cardDate);
        r.buyDate = QString::fromUtf8(buyDate);
        return r;
    }

    static QStringList namesInOrder(CatalogueFile& file, Key key, CatalogueFile::Filter filter = {})
    {
        QStringList names;
        CatalogueFile::View view(file, key, std::move(filter));
        EXPECT_TRUE(view.open()) << describeError().toStdString();
        while (view.next())
            names << file.record.cardName;
        EXPECT_EQ(errorCode(), Err::RecordNotAvailable);
        return names;
    }

    static QString day(int year, int month, int dayOfMonth)
    {
        return QString::number(dayNumber(QDate(year, month, dayOfMonth)));
    }

    QTemporaryDir dir;
};

TEST_F(SortedViewTest, CardNumbersComeInNaturalOrderTiesByCardName)
{
    const QString path = test::makeCatalogue(dir.filePath(QStringLiteral("cards.lkp")),
        { card("Thirty", "30"), card("Six", "6"), card("Two ninety-seven", "297"), card("Nine", "RC-9"),
            card("Twelve", "RC-12"), card("b Seven", "07"), card("a Seven", "7"), card("No number", ""),
            card("Eighty-eight", "88") });
    CatalogueFile file(path);
    ASSERT_TRUE(file.open());
    EXPECT_EQ(namesInOrder(file, Key::CardNumber),
        QStringList({ "No number", "Six", "a Seven", "b Seven", "Thirty", "Eighty-eight", "Two ninety-seven",
            "Nine", "Twelve" }))
        << "07 and 7 are one number; the card name orders them";

    // The filter still decides which records come.
    EXPECT_EQ(namesInOrder(file, Key::CardNumber,
                  [](const CardRecord& r) { return r.cardNumber.startsWith(QLatin1String("RC")); }),
        QStringList({ "Nine", "Twelve" }));
}

TEST_F(SortedViewTest, DatesComeByDayWithAYearAloneOnTheFirstDayOfItsYear)
{
    const QString april1952 = day(1952, 4, 15);
    const QString march1955 = day(1955, 3, 2);
    const QString firstOf1955 = day(1955, 1, 1);
    const QByteArray a = april1952.toLatin1(), m = march1955.toLatin1(), f = firstOf1955.toLatin1();
    const QString path = test::makeCatalogue(dir.filePath(QStringLiteral("dates.lkp")),
        {
            card("March 1955", "", m.constData(), m.constData()), card("Year 1955", "", "1955", "1955"),
            card("Spring", "", "Spring 1987", "Spring 1987"),
            card("April 1952", "", a.constData(), a.constData()),
            card("New Year 1955", "", f.constData(), f.constData()), card("Year 1950", "", "1950", "1950"),
            card("Far future", "", "2950000", "2950000"), // more digits than today's days
        });
    CatalogueFile file(path);
    ASSERT_TRUE(file.open());
    const QStringList expected { "Year 1950", "April 1952", "Year 1955", "New Year 1955", "March 1955",
        "Far future", "Spring" };
    EXPECT_EQ(namesInOrder(file, Key::CardDate), expected) << "text naming no day comes last";
    EXPECT_EQ(namesInOrder(file, Key::BuyDate), expected);
}

// The positions SQLite gives for the key in one statement, on a connection that
// knows the program's orders: what the views gave when SQLite sorted them.
std::vector<qint32> sqlitePositions(CatalogueFile& file, Key key)
{
    EXPECT_TRUE(registerSortOrders(file.handle()));
    const QByteArray sql = keyOrderSql(keyDef(key));
    std::vector<qint32> positions;
    sqlite3_stmt* statement = nullptr;
    EXPECT_EQ(sqlite3_prepare_v2(file.handle(), sql.constData(), -1, &statement, nullptr), SQLITE_OK)
        << sqlite3_errmsg(file.handle());
    while (sqlite3_step(statement) == SQLITE_ROW)
        positions.push_back(sqlite3_column_int(statement, 0));
    sqlite3_finalize(statement);
    return positions;
}

// Texts that sort differently by case, by byte and by number: letter case
// alone, letters between "Z" and "a" in code order ("_", "["), accents and
// other scripts (NOCASE folds ASCII only), blanks and texts that only start
// alike, control bytes, runs of digits, leading zeros, years alone, day
// numbers, dates that name no day.
const char* const kTrickyTexts[]
    = { "", "abc", "ABC", "Abd", "ab", "a b", "_x", "[", "Zeta", "zeta", "É", "é", "e", "f", "ü", "日本",
          "\t", "\x01", "~", "7", "07", "007a", "RC-9", "rc-12", "RC-100", "1955", "1950", "72680", "72679",
          " 72680 ", "0", "0000", "Spring 1987", "12/25/1999", "999999999", "2950000", "9x9" };
const qint64 kTrickyAmounts[] = { 0, -5, 5, 100, -100000, 250, 99, 1 };

struct SortedKey
{
    const char* name;
    Key key;
    bool dropIndex; // the file lacks the key's index: the view sorts in the program
};

void PrintTo(const SortedKey& key, std::ostream* out)
{
    *out << key.name;
}

class ProgramSortTest : public SortedViewTest, public ::testing::WithParamInterface<SortedKey>
{
};

// Whatever sorts a key, the program or SQLite, the order is the same: every
// component as the key compares it, ties by position, the records the key
// leaves out (all components blank) left out. More cards than one piece reads,
// so the sort's reads are cut among equal keys.
TEST_P(ProgramSortTest, GivesTheOrderSqliteGives)
{
    constexpr int n = int(std::size(kTrickyTexts));
    std::vector<CardRecord> cards;
    for (int i = 0; i < 1300; ++i) {
        const auto text = [i](int stride, int offset) {
            return QString::fromUtf8(kTrickyTexts[(i * stride + offset) % n]);
        };
        CardRecord r = test::card(text(1, 0), text(3, 1), text(5, 2));
        r.cardNumber = text(7, 3);
        r.cardDate = text(11, 4);
        r.buyDate = text(13, 5);
        r.condition = text(17, 6);
        r.theme = text(19, 7);
        r.drafted = i % 3 ? QString() : text(23, 8); // mostly blank: left out when the name is too
        r.value = kTrickyAmounts[i % std::size(kTrickyAmounts)];
        r.buyPrice = kTrickyAmounts[(i / 3) % std::size(kTrickyAmounts)];
        if (i % 10 == 0)
            r.cardName.clear();
        buildKeys(r);
        cards.push_back(r);
    }
    const QString path = test::makeCatalogue(dir.filePath(QStringLiteral("tricky.lkp")), cards);
    // Stored as another program may store them: trailing blanks, blanks alone.
    test::runSql(path,
        "UPDATE cards SET length = length || ' ', copydate = '   ', lenddate = ' ' || lenddate, "
        "condition = condition || '  ' WHERE position % 9 = 4");
    CatalogueFile file(path);
    ASSERT_TRUE(file.open()) << describeError().toStdString();
    if (GetParam().dropIndex) { // as another tool might, with the file open here
        ASSERT_EQ(sqlite3_exec(file.handle(),
                      (QByteArray("DROP INDEX IF EXISTS ") + keyDef(GetParam().key).name).constData(),
                      nullptr, nullptr, nullptr),
            SQLITE_OK);
    }
    const std::vector<qint32> expected = sqlitePositions(file, GetParam().key);
    ASSERT_GT(expected.size(), 1000u);
    EXPECT_EQ(test::viewPositions(file, GetParam().key), expected);
}

INSTANTIATE_TEST_SUITE_P(Keys, ProgramSortTest,
    ::testing::Values(SortedKey { "CardNumber", Key::CardNumber, false },
        SortedKey { "CardDate", Key::CardDate, false }, SortedKey { "BuyDate", Key::BuyDate, false },
        SortedKey { "ConditionUnindexed", Key::Condition, true },
        SortedKey { "ThemeByNameAndBrandUnindexed", Key::Theme, true },
        SortedKey { "DraftedUnindexed", Key::Drafted, true },
        SortedKey { "BuyPriceUnindexed", Key::BuyPrice, true },
        SortedKey { "ValueUnindexed", Key::Value, true },
        SortedKey { "CardNameUnindexed", Key::CardName, true }),
    [](const auto& info) { return std::string(info.param.name); });

// A damaged page under a sorted view is an error, never a quiet end of the
// cards: the sort reads the key, and the damage shows when a card is read.
TEST_F(SortedViewTest, ADamagedFileEndsTheViewWithAnError)
{
    std::vector<CardRecord> cards;
    for (int i = 0; i < 400; ++i) {
        CardRecord r = card("Card", "");
        r.cardName = QStringLiteral("Card %1 %2").arg(i).arg(QString(60, QLatin1Char('x')));
        r.cardNumber = QString::number(400 - i);
        r.notes = QString(200, QLatin1Char('n'));
        cards.push_back(r);
    }
    const QString path = test::makeCatalogue(dir.filePath(QStringLiteral("damaged.lkp")), cards);
    ASSERT_GT(test::damageCardsMidway(path), 0);
    CatalogueFile file(path);
    ASSERT_TRUE(file.open(OpenMode::ReadOnly)) << describeError().toStdString();
    CatalogueFile::View view(file, Key::CardNumber);
    ASSERT_TRUE(view.open()) << describeError().toStdString();
    int read = 0;
    while (view.next())
        ++read;
    EXPECT_LT(read, 400);
    EXPECT_NE(errorCode(), Err::RecordNotAvailable) << describeError().toStdString();
}

// The orders live in the program: the file keeps plain indexes that any SQLite
// tool opens, checks and uses, and the functions are nowhere in its schema.
TEST_F(SortedViewTest, TheFileNeedsNothingOfTheProgramToBeRead)
{
    const QString path = test::makeCatalogue(
        dir.filePath(QStringLiteral("plain.lkp")), { card("Six", "6"), card("Thirty", "30") });
    {
        CatalogueFile file(path);
        ASSERT_TRUE(file.open());
        EXPECT_EQ(namesInOrder(file, Key::CardNumber), QStringList({ "Six", "Thirty" }));
        EXPECT_EQ(namesInOrder(file, Key::CardDate), QStringList({ "Six", "Thirty" }))
            << "blank dates: in the key by their card names";
    }
    sqlite3* db = nullptr;
    ASSERT_EQ(
        sqlite3_open_v2(QFile::encodeName(path).constData(), &db, SQLITE_OPEN_READWRITE, nullptr), SQLITE_OK);
    const auto single = [db](const char* sql) {
        sqlite3_stmt* statement = nullptr;
        QString text;
        if (sqlite3_prepare_v2(db, sql, -1, &statement, nullptr) == SQLITE_OK
            && sqlite3_step(statement) == SQLITE_ROW)
            text = QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(statement, 0)));
        else
            text = QString::fromUtf8(sqlite3_errmsg(db));
        sqlite3_finalize(statement);
        return text;
    };
    EXPECT_EQ(single("PRAGMA integrity_check"), QStringLiteral("ok"));
    EXPECT_EQ(single("SELECT count(*) FROM sqlite_schema WHERE sql LIKE '%larkspur_%'"), QStringLiteral("0"));
    EXPECT_EQ(single("SELECT title FROM cards INDEXED BY titlekeykey WHERE (title <> '' OR category <> '' "
                     "OR artist <> '') ORDER BY title COLLATE NOCASE, category COLLATE NOCASE, "
                     "artist COLLATE NOCASE LIMIT 1"),
        QStringLiteral("Six"))
        << "a standard tool reads a key in its order";
    EXPECT_EQ(single("SELECT count(*) FROM sqlite_schema WHERE name = 'lengthkey'"), QStringLiteral("0"))
        << "no index holds the card numbers' order: none is stored";
    // Nor can a file's own schema call them: they answer only the program's statements.
    EXPECT_EQ(single("SELECT larkspur_natural('7')"), QStringLiteral("no such function: larkspur_natural"));
    sqlite3_close(db);
}

} // namespace
