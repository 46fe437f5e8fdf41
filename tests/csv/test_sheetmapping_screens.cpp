// The spreadsheet import's mapping window on screens of their own size, under
// the offscreen platform with a fixed set of screens: it opens on its main
// window's screen, large enough for every line of the sheet where that screen
// has the room, and inside the screen's available area with its lines scrolling
// where it has not; every "Goes to" box is then reached by scrolling.
//
// This program starts its own QApplication on those screens.

#include "catalogue/labelslots.h"
#include "csv/qt/registercsvwindows.h"
#include "csv/qt/sheetmappingdialog.h"
#include "csv/sheetheadings.h"

#include "support/screens.h"

#include <QApplication>
#include <QComboBox>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QStyle>
#include <QTest>

#include <gtest/gtest.h>

using namespace lark;

namespace {

struct ScreenCase
{
    const char* name; // also the screen's name
    int width;
    int height;
};

const ScreenCase kScreens[] = { { "Uxga", 1600, 1200 }, { "Netbook", 1024, 600 } };

QByteArray screensConfiguration()
{
    QJsonArray screens;
    int x = 0;
    for (const ScreenCase& c : kScreens) {
        screens.append(QJsonObject { { "name", c.name }, { "x", x }, { "y", 0 }, { "width", c.width },
            { "height", c.height }, { "logicalDpi", 96 }, { "logicalBaseDpi", 96 } });
        x += 5000;
    }
    return QJsonDocument(QJsonObject { { "screens", screens } }).toJson();
}

QScreen* screenNamed(const char* name)
{
    for (QScreen* screen : QGuiApplication::screens()) {
        if (screen->name() == QLatin1String(name))
            return screen;
    }
    return nullptr;
}

SheetMappingWindow sheetOf(int columns, int rows)
{
    LabelSlots slots;
    slots.setDefaults();
    slots.resetToDefaults();
    SheetMappingWindow m;
    m.fileName = QStringLiteral("/tmp/cards.csv");
    for (int column = 1; column <= columns; ++column)
        m.headings << QStringLiteral("Column %1").arg(column);
    m.targets = sheet::matchHeadings(m.headings, slots);
    QStringList row;
    for (int column = 1; column <= columns; ++column)
        row << QStringLiteral("a value long enough to be cut short in column %1").arg(column);
    m.rows.assign(size_t(rows), row);
    m.choices = mappingChoices(slots);
    return m;
}

QRect globalRect(const QWidget* widget)
{
    return QRect(widget->mapToGlobal(QPoint(0, 0)), widget->size());
}

struct FitCase
{
    const char* screen;
    int columns; // lines of the window
    int rows; // first cards shown beside each line
    bool scrolls; // the screen is too small for all the lines
    bool acrossScrolls; // or for all the first cards beside them
};

class MappingWindowOnScreen : public ::testing::TestWithParam<FitCase>
{
};

TEST_P(MappingWindowOnScreen, OpensLargeEnoughForItsLinesOrScrollsInsideTheScreen)
{
    const FitCase& c = GetParam();
    QScreen* screen = screenNamed(c.screen);
    ASSERT_NE(screen, nullptr);
    const QRect available = screen->availableGeometry();

    // The main window the import is run from, on that screen.
    QWidget mainWindow;
    mainWindow.setScreen(screen);
    mainWindow.setGeometry(available.adjusted(0, 30, 0, 0));
    mainWindow.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&mainWindow));

    SheetMappingWindow m = sheetOf(c.columns, c.rows);
    SheetMappingDialog dialog(m, &mainWindow);
    dialog.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
    QApplication::processEvents();

    EXPECT_EQ(dialog.screen(), screen);
    // In the middle of the screen; down, within the title bar the window is
    // given room for before it shows and its frame is known.
    const int titleBar = dialog.style()->pixelMetric(QStyle::PM_TitleBarHeight, nullptr, &dialog);
    EXPECT_LE(std::abs(dialog.frameGeometry().center().x() - available.center().x()), 1) << "not centred";
    EXPECT_LE(std::abs(dialog.frameGeometry().center().y() - available.center().y()), titleBar)
        << "not centred";
    EXPECT_TRUE(available.contains(dialog.frameGeometry())) << "the window lies off its screen";
    auto* area = dialog.findChild<QScrollArea*>();
    ASSERT_NE(area, nullptr);
    EXPECT_EQ(area->verticalScrollBar()->isVisible(), c.scrolls);
    EXPECT_EQ(area->horizontalScrollBar()->isVisible(), c.acrossScrolls);
    if (c.scrolls) {
        EXPECT_GT(dialog.height(), available.height() * 3 / 4)
            << "scrolls in a window smaller than it could be";
    }

    for (int column = 0; column < c.columns; ++column) {
        QComboBox* box = dialog.choiceBox(column);
        ASSERT_NE(box, nullptr);
        SCOPED_TRACE(column + 1);
        if (!c.scrolls) {
            EXPECT_TRUE(globalRect(area->viewport()).contains(globalRect(box))) << "cut off";
        }
        area->ensureWidgetVisible(box, 0, 0);
        EXPECT_TRUE(globalRect(area->viewport()).contains(globalRect(box))) << "out of reach";
        EXPECT_TRUE(available.contains(globalRect(box))) << "off the screen";
    }
}

INSTANTIATE_TEST_SUITE_P(Screens, MappingWindowOnScreen,
    ::testing::Values(FitCase { "Uxga", 3, 2, false, false }, FitCase { "Uxga", 12, 2, false, false },
        FitCase { "Uxga", 26, 5, false, false }, FitCase { "Uxga", 80, 5, true, false },
        FitCase { "Netbook", 4, 2, false, false }, FitCase { "Netbook", 4, 5, false, true },
        FitCase { "Netbook", 26, 2, true, false }, FitCase { "Netbook", 26, 5, true, true }),
    [](const ::testing::TestParamInfo<FitCase>& info) {
        return std::string(info.param.screen) + std::to_string(info.param.columns) + "Columns"
            + std::to_string(info.param.rows) + "Rows";
    });

} // namespace

int main(int argc, char** argv)
{
    return lark::test::runTestsOnScreens(argc, argv, screensConfiguration());
}
