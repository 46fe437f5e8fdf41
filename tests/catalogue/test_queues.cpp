/*
 * Checks the order of texts, the packed texts of a list row, and the queues that hold rows. One
 * rule runs through it: texts compare by code point and trailing blanks don't count, whether they
 * are strings, packed bytes, rows being sorted or rows being inserted. Rows with equal texts still
 * need a fixed order, which is the record position for sortByText() and the order of arrival for
 * insertSorted(). The last test covers the error code that a queue leaves after a miss, and what a
 * removal needs before it.
 */
#include "catalogue/queues.h"

#include <gtest/gtest.h>

using namespace lark;

namespace {

TEST(Queues, TextOrderIsCodePointOrderIgnoringTrailingBlanks)
{
    struct Case
    {
        QString a, b;
        int sign;
    };
    const Case cases[] = {
        { QStringLiteral("B"), QStringLiteral("a"), -1 }, // upper case first
        { QStringLiteral("abc"), QStringLiteral("abc   "), 0 }, // trailing blanks ignored
        { QStringLiteral(" abc"), QStringLiteral("abc"), -1 }, // leading blanks count
        { QStringLiteral("ab"), QStringLiteral("abc"), -1 },
        { QStringLiteral("z"), QStringLiteral("é"), -1 },
        // U+FFFD is below U+1F3C8 although its UTF-16 unit is above the surrogates.
        { QString(QChar(0xFFFD)), QString::fromUcs4(U"\U0001F3C8"), -1 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.a.toStdString() + " / " + c.b.toStdString());
        EXPECT_EQ(compareText(c.a, c.b), c.sign);
        // Swapping the two sides must flip the sign exactly, and 0 must stay 0; a sort relies on
        // that agreement.
        EXPECT_EQ(compareText(c.b, c.a), -c.sign);
    }
}

// The texts of a list row, packed: each as it was set (clipped), a copy its
// own, and their bytes in the order of compareText.
TEST(Queues, RowTextsHoldEachTextAndCompareAsTheTextsDo)
{
    RowTexts texts;
    EXPECT_TRUE(texts.bytes(RowTexts::CardName).isEmpty());
    // The arguments go in as Sort, Brand, CardName and Category. The brand's two trailing blanks
    // are cut when it is stored.
    texts.set(QString(), QStringLiteral("Acme (Ace)  "), QStringLiteral("Ace (Acme)"),
        QStringLiteral("R\u00f6okies"));
    EXPECT_EQ(texts.text(RowTexts::Sort), QString());
    EXPECT_EQ(texts.text(RowTexts::Brand), QStringLiteral("Acme (Ace)"));
    EXPECT_EQ(texts.text(RowTexts::CardName), QStringLiteral("Ace (Acme)"));
    EXPECT_EQ(texts.text(RowTexts::Category), QStringLiteral("R\u00f6okies"));

    // The copy's Sort text grows from nothing to five characters. As the texts are packed
    // together, the ones after it must still read correctly, and the row it was copied from must
    // keep its empty one.
    RowTexts copy = texts;
    copy.set(RowTexts::Sort, QStringLiteral("Found"));
    EXPECT_EQ(copy.text(RowTexts::Sort), QStringLiteral("Found"));
    EXPECT_EQ(copy.text(RowTexts::Category), QStringLiteral("R\u00f6okies"));
    EXPECT_EQ(texts.text(RowTexts::Sort), QString());
    RowTexts moved = std::move(copy);
    EXPECT_EQ(moved.text(RowTexts::CardName), QStringLiteral("Ace (Acme)"));
    // Assigns to an object that was moved from, which must still accept a new value.
    copy = moved;
    EXPECT_EQ(copy.text(RowTexts::Brand), QStringLiteral("Acme (Ace)"));
    copy.set({}, {}, {}, {});
    EXPECT_TRUE(copy.bytes(RowTexts::Brand).isEmpty());

    const QString samples[] = { QStringLiteral("B"), QStringLiteral("a"), QStringLiteral("abc"),
        QStringLiteral("abc   "), QStringLiteral(" abc"), QStringLiteral("ab"), QStringLiteral("z"),
        QStringLiteral("\u00e9"), QString(QChar(0xFFFD)), QString::fromUcs4(U"\U0001F3C8"), QString() };
    // Pairs each sample with every sample, itself included: 11 by 11, or 121 comparisons.
    // Comparing the stored bytes must give the same sign as compareText(), so that rows can be
    // sorted without unpacking their texts.
    for (const QString& a : samples) {
        for (const QString& b : samples) {
            RowTexts left, right;
            left.set(RowTexts::CardName, a);
            right.set(RowTexts::CardName, b);
            EXPECT_EQ(compareBytes(left.bytes(RowTexts::CardName), right.bytes(RowTexts::CardName)),
                compareText(a, b))
                << a.toStdString() << " / " << b.toStdString();
        }
    }
}

TEST(Queues, SortByTextOrdersEqualTextsByPosition)
{
    std::vector<IndexRow> rows;
    // Positions are given out of order, so rows left in order of arrival would fail. The two long
    // texts differ only in their last letter, far beyond the eighth character, so comparing just a
    // beginning isn't enough.
    const std::pair<qint32, const char*> given[] = { { 9, "Bat" }, { 4, "bat" }, { 7, "Bat" },
        { 2, "Bat   " }, { 5, "Batter longer than eight" }, { 3, "Batter longer than eighs" }, { 8, "" } };
    for (const auto& [pointer, text] : given) {
        IndexRow row;
        row.pointer = pointer;
        row.texts.set(RowTexts::CardName, QString::fromLatin1(text));
        rows.push_back(std::move(row));
    }
    sortByText(rows, RowTexts::CardName);
    std::vector<qint32> order;
    for (const IndexRow& row : rows)
        order.push_back(row.pointer);
    // The empty text (8) comes first, then the three equal "Bat" rows by position (2, 7, 9), then
    // "eighs" (3) before "eight" (5), and lower case "bat" (4) last.
    EXPECT_EQ(order, (std::vector<qint32> { 8, 2, 7, 9, 3, 5, 4 }));
}

TEST(Queues, InsertSortedKeepsEqualRowsInArrivalOrder)
{
    Queue<CustomRow> queue;
    const auto less = [](const CustomRow& a, const CustomRow& b) { return textLess(a.queueKey, b.queueKey); };
    queue.insertSorted({ QStringLiteral("b"), 1 }, less);
    queue.insertSorted({ QStringLiteral("a"), 2 }, less);
    queue.insertSorted({ QStringLiteral("b"), 3 }, less);
    // Upper case sorts before lower case, so this row goes to the front. The second "b" (3) went
    // in behind the first (1), which gives 4, 2, 1, 3.
    queue.insertSorted({ QStringLiteral("B"), 4 }, less);
    std::vector<qint32> order;
    for (const CustomRow& row : queue.rows())
        order.push_back(row.pointer);
    EXPECT_EQ(order, (std::vector<qint32> { 4, 2, 1, 3 }));
}

TEST(Queues, MissesLeaveEntryNotFound)
{
    Queue<CategoryRow> queue;
    queue.append({ QStringLiteral("Golf") });
    CategoryRow row;
    EXPECT_FALSE(queue.get(2, row));
    EXPECT_EQ(errorCode(), Err::EntryNotFound);
    EXPECT_FALSE(queue.find([](const CategoryRow& r) { return r.category == QStringLiteral("Polo"); }, row));
    EXPECT_EQ(errorCode(), Err::EntryNotFound);
    // Fails although "Golf" is still in the queue: the lookups before it missed, so there is no
    // found entry to remove. After the find() below succeeds, the same call removes that entry.
    EXPECT_FALSE(queue.removeLast());

    ASSERT_TRUE(queue.find([](const CategoryRow& r) { return r.category == QStringLiteral("Golf"); }, row));
    // A hit must reset the code, or the EntryNotFound from the misses above would still be there.
    EXPECT_EQ(errorCode(), 0);
    ASSERT_TRUE(queue.removeLast());
    EXPECT_TRUE(queue.empty());
}

} // namespace
