#include "catalogue/queues.h"

#include <gtest/gtest.h>

using namespace lark;

namespace {

TEST(Queues, TextOrderIsCodePointOrderIgnoringTrailingBlanks)
{
    struct Case {
        QString a, b;
        int sign;
    };
    const Case cases[] = {
        {QStringLiteral("B"), QStringLiteral("a"), -1},          // upper case first
        {QStringLiteral("abc"), QStringLiteral("abc   "), 0},    // trailing blanks ignored
        {QStringLiteral(" abc"), QStringLiteral("abc"), -1},     // leading blanks count
        {QStringLiteral("ab"), QStringLiteral("abc"), -1},
        {QStringLiteral("z"), QStringLiteral("é"), -1},
        // U+FFFD is below U+1F3C8 although its UTF-16 unit is above the surrogates.
        {QString(QChar(0xFFFD)), QString::fromUcs4(U"\U0001F3C8"), -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.a.toStdString() + " / " + c.b.toStdString());
        EXPECT_EQ(compareText(c.a, c.b), c.sign);
        EXPECT_EQ(compareText(c.b, c.a), -c.sign);
    }
}

TEST(Queues, InsertSortedKeepsEqualRowsInArrivalOrder)
{
    Queue<CustomRow> queue;
    const auto less = [](const CustomRow& a, const CustomRow& b) { return textLess(a.queueKey, b.queueKey); };
    queue.insertSorted({QStringLiteral("b"), 1}, less);
    queue.insertSorted({QStringLiteral("a"), 2}, less);
    queue.insertSorted({QStringLiteral("b"), 3}, less);
    queue.insertSorted({QStringLiteral("B"), 4}, less);
    std::vector<qint32> order;
    for (const CustomRow& row : queue.rows())
        order.push_back(row.pointer);
    EXPECT_EQ(order, (std::vector<qint32>{4, 2, 1, 3}));
}

TEST(Queues, MissesLeaveEntryNotFound)
{
    Queue<CategoryRow> queue;
    queue.append({QStringLiteral("Golf")});
    CategoryRow row;
    EXPECT_FALSE(queue.get(2, row));
    EXPECT_EQ(errorCode(), Err::EntryNotFound);
    EXPECT_FALSE(queue.find([](const CategoryRow& r) { return r.category == QStringLiteral("Polo"); }, row));
    EXPECT_EQ(errorCode(), Err::EntryNotFound);
    EXPECT_FALSE(queue.removeLast());

    ASSERT_TRUE(queue.find([](const CategoryRow& r) { return r.category == QStringLiteral("Golf"); }, row));
    EXPECT_EQ(errorCode(), 0);
    ASSERT_TRUE(queue.removeLast());
    EXPECT_TRUE(queue.empty());
}

} // namespace
