// Dialog units: window layouts given in units of the window font.

#include "runtime/qt/dialogunits.h"

#include <QApplication>
#include <QFontDatabase>
#include <QFontMetrics>
#include <QWidget>
#include <gtest/gtest.h>

using namespace lark;

namespace {

TEST(DialogUnits, FourUnitsAreOneAverageCharacterAndEightOneLine)
{
    const DialogUnits du(7.0, 16);
    struct Row
    {
        int units;
        int x;
        int y;
    };
    const Row rows[] = {
        { 0, 0, 0 },
        { 4, 7, 8 },
        { 8, 14, 16 },
        { 1, 2, 2 }, // 1.75 and 2 round to 2
        { 3, 5, 6 }, // 5.25 -> 5
        { 234, 410, 468 }, // 409.5 rounds up
        { -4, -7, -8 },
    };
    for (const Row& row : rows) {
        EXPECT_EQ(du.x(row.units), row.x) << row.units;
        EXPECT_EQ(du.y(row.units), row.y) << row.units;
    }
    EXPECT_EQ(du.size(240, 160), QSize(420, 320));
}

TEST(DialogUnits, RectsThatTouchInUnitsTouchInPixels)
{
    // 26 letter radios of 13 units side by side: no gap and no overlap from rounding.
    const DialogUnits du(6.3, 13);
    QRect previous = du.rect(5, 200, 13, 13);
    for (int i = 1; i < 26; ++i) {
        const QRect next = du.rect(5 + 13 * i, 200, 13, 13);
        EXPECT_EQ(next.left(), previous.right() + 1) << "radio " << i;
        previous = next;
    }
    EXPECT_EQ(previous.right() + 1, du.x(5 + 26 * 13));
    EXPECT_EQ(du.rect(QRect(53, 110, 150, 14)), du.rect(53, 110, 150, 14));
}

TEST(DialogUnits, AverageIsTakenOverTheLettersOfTheFont)
{
    // In a fixed-pitch font every letter is as wide as any other.
    QFont mono = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    mono.setPointSize(10);
    const QFontMetricsF metrics(mono);
    if (metrics.horizontalAdvance('W') != metrics.horizontalAdvance('i'))
        GTEST_SKIP() << "no fixed-pitch font installed";
    const DialogUnits du(mono);
    EXPECT_NEAR(du.averageCharWidth(), metrics.horizontalAdvance('x'), 0.01);
    EXPECT_EQ(du.fontHeight(), QFontMetrics(mono).height());

    // A bigger font gives bigger units.
    QFont big = mono;
    big.setPointSize(20);
    EXPECT_GT(DialogUnits(big).x(100), du.x(100));
    EXPECT_GT(DialogUnits(big).y(100), du.y(100));
}

TEST(DialogUnits, DefaultIsTheApplicationFont)
{
    const DialogUnits fromApp;
    const DialogUnits fromFont(QApplication::font());
    EXPECT_EQ(fromApp.x(100), fromFont.x(100));
    EXPECT_EQ(fromApp.y(100), fromFont.y(100));
}

TEST(DialogUnits, PlacesAWidget)
{
    const DialogUnits du(8.0, 16);
    QWidget parent;
    auto* child = new QWidget(&parent);
    du.place(child, 80, 157, 40, 14);
    EXPECT_EQ(child->geometry(), QRect(160, 314, 80, 28));
}

} // namespace
