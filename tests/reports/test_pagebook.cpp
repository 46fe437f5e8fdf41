// A book of packed pages gives back every page exactly as it was added.

#include "reports/pagebook.h"

#include <gtest/gtest.h>

using namespace lark;
using namespace lark::report;

namespace {

// Packs a list of pages into a PageBook and requires each page to come back equal to the one
// given, both by single lookup and by unpacking the whole book at once. The items strain a packed
// form: fractional sizes, a colour with alpha, empty boxes, coordinates off the sheet, a null
// image and text that UTF-8 cannot hold. The second test puts a PageList over both kinds of
// source: a held list's page is handed out by address, while a book's page is unpacked into the
// Page the caller supplies.
TEST(PageBook, EveryPageComesBackAsItWasAdded)
{
    FontSpec heading;
    heading.pointSize = 14;
    heading.bold = true;
    heading.italic = true;
    heading.color = QColor(128, 0, 0);
    FontSpec odd;
    odd.family = QStringLiteral("DejaVu Serif");
    odd.pointSize = 6.25;
    odd.underline = true;
    odd.weight = 900;
    odd.color = QColor::fromRgbF(0.1f, 0.2f, 0.3f, 0.5f); // not a plain RGB colour: kept as it is
    QImage chart(30, 20, QImage::Format_RGB32);
    chart.fill(Qt::white);
    chart.setPixel(7, 3, qRgb(200, 0, 40));
    Page full;
    full.items = {
        TextItem { QRect(729, 354, 3250, 240), QStringLiteral("Larkspur sorted by -"), heading },
        TextItem {
            QRect(-40, 10990, 0, 0), QString(), odd, Align::Right, true }, // an empty box off the sheet
        TextItem { QRect(1052, 2010, 4000, 200), QStringLiteral("Éric Gagné ⚾ 日本 \U0001F600"), odd,
            Align::Center },
        LineItem { QPoint(1010, 2010), QPoint(6989, 2010), 3 },
        LineItem { QPoint(-5, 70000), QPoint(-5, -70000), 0, QColor(Qt::red) },
        BoxItem { QRect(813, 1413, 5979, 260), 10, QColor(255, 255, 128) },
        BoxItem { QRect(0, 0, 8500, 11000), 0, std::nullopt, QColor(Qt::blue) },
        BoxItem { QRect(1, 2, 3, 4), 2000000000, QColor(Qt::transparent) },
        PictureItem { QRect(500, 6000, 7500, 4000), chart },
        PictureItem { QRect(0, 0, 10, 10), QImage() }, // a null image stays null
    };
    Page one;
    // 0xD83D is the first half of a surrogate pair and needs a second half after it; here an 'x'
    // follows, so a trip through UTF-8 would put a replacement character in its place.
    const QChar halfAPair[] = { QChar(0xD83D), QChar(u'x') }; // not UTF-8's to carry: kept as it is
    one.items = { TextItem { QRect(5177, 10005, 375, 167), QStringLiteral("Page #"), FontSpec {} },
        TextItem { QRect(0, 0, 10, 10), QString(halfAPair, 2), FontSpec {} } };
    // The full page comes twice with an empty page between, so state carried over from one page to
    // the next would show in the fourth.
    const Pages pages = { full, Page {}, one, full };

    const PageBook book(pages);
    ASSERT_EQ(book.size(), pages.size());
    EXPECT_FALSE(book.empty());
    for (size_t i = 0; i < pages.size(); ++i)
        EXPECT_EQ(book.page(i).items, pages[i].items) << "page " << i + 1;
    EXPECT_TRUE(book.page(pages.size()).items.empty()); // past the end: nothing
    const Pages back = book.pages();
    ASSERT_EQ(back.size(), pages.size());
    EXPECT_EQ(back[3].items, full.items);
    EXPECT_TRUE(PageBook().empty());
}

TEST(PageList, HandsOutHeldPagesAsTheyAreAndABooksPagesUnpacked)
{
    Pages pages(3);
    for (int n = 0; n < 3; ++n)
        pages[size_t(n)].items.push_back(
            TextItem { QRect(1000, 1000, 6000, 300), QStringLiteral("Page %1").arg(n + 1), FontSpec {} });
    const PageBook book(pages);

    const PageList held(pages);
    Page unpacked;
    EXPECT_EQ(held.size(), 3u);
    EXPECT_EQ(held.page(1, unpacked), &pages[1]); // not copied
    EXPECT_EQ(static_cast<const Pages*>(held), &pages);
    EXPECT_EQ(held.page(3, unpacked), nullptr);

    const PageList packed(book);
    EXPECT_EQ(packed.size(), 3u);
    // A book holds no Pages list to point at, so the conversion gives null and a caller has to use
    // page() or the dereference below.
    EXPECT_EQ(static_cast<const Pages*>(packed), nullptr);
    const Page* second = packed.page(1, unpacked);
    ASSERT_EQ(second, &unpacked);
    EXPECT_EQ(second->items, pages[1].items);
    const Pages all = *packed;
    ASSERT_EQ(all.size(), 3u);
    EXPECT_EQ(all[2].items, pages[2].items);
    EXPECT_TRUE(PageList().empty());
}

} // namespace
