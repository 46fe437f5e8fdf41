// The main window maximized on common screens, under the offscreen platform
// with a fixed set of screens (each at its own scale, as a desktop's scaling
// setting gives it): the factor the layout takes, the sheet's size, and that
// every button, letter and entry lies inside the screen's available area, or,
// where the layout as drawn does not fit, is reached by scrolling, with the
// mouse on the scroll bar and with the keyboard.
//
// This program starts its own QApplication on those screens.

#include "catalogue/labelslots.h"
#include "catalogue/settings.h"
#include "catalogue/sharedcatalogue.h"
#include "mainwindow/captions.h"
#include "mainwindow/mainwindow.h"
#include "mainwindow/qt/mainview.h"
#include "mainwindow/window.h"
#include "support/screens.h"
#include "support/scriptedruntime.h"

#include <QApplication>
#include <QFontInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLayout>
#include <QLineEdit>
#include <QRadioButton>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QTabBar>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <cmath>
#include <memory>

using namespace lark;

namespace {

struct ScreenCase
{
    const char* name; // also the screen's name
    int width; // the screen in its own pixels
    int height;
    int percent; // its scaling
    int textPoints; // the desktop's text size; 0: as the platform has it (9 points)
    int factor; // the factor chosen
    QSize sheet; // the sheet's size afterwards, in dialog units
    bool scrolls; // the layout as drawn does not fit: the sheet area scrolls
};

// In Noto Sans at 9 points a dialog unit is 1.745 pixels across and 2.125 down; the menu and
// status bars take 44 pixels, the frame 4 each way. The sheet with its margins
// needs 423 by 255 units as drawn and 654 by 393 at 1.55.
const ScreenCase kScreens[] = {
    // 584 by 259 units: 1.05 would need 267 down.
    { "Netbook", 1024, 600, 100, 0, kUnscaledFactor, { 417, 249 }, false },
    // A larger text size leaves too little room for the layout as drawn.
    { "NetbookLargeText", 1024, 600, 100, 12, kUnscaledFactor, { 417, 249 }, true },
    // 391 by 165 units: too small both ways.
    { "NetbookScaled", 1024, 600, 150, 0, kUnscaledFactor, { 417, 249 }, true },
    // 731 by 316 units: 1.25 would need 317 down.
    { "Hd", 1280, 720, 100, 0, 1200, { 500, 298 }, false },
    // 780 by 338 units.
    { "Laptop", 1366, 768, 100, 0, 1300, { 542, 323 }, false },
    { "Uxga", 1600, 1200, 100, 0, 1550, { 646, 385 }, false },
    // 1067 by 800 for Qt: 609 by 355 units, 1.40 would need 356 down.
    { "UxgaScaled", 1600, 1200, 150, 0, 1350, { 562, 336 }, false },
    // 1280 by 720 for Qt, as the 1280 by 720 screen; its frame of 2 pixels is 1.33 for
    // Qt, so the window gets 1277 by 717.
    { "FullHdScaled", 1920, 1080, 150, 0, 1200, { 500, 298 }, false },
    // 1280 by 720 for Qt with a frame of 1: 731 by 317 units.
    { "QhdScaled", 2560, 1440, 200, 0, 1250, { 521, 311 }, false },
};

// The platform's screens, side by side, far apart.
QByteArray screensConfiguration()
{
    QJsonArray screens;
    int x = 0;
    for (const ScreenCase& c : kScreens) {
        screens.append(QJsonObject {
            { "name", c.name },
            { "x", x },
            { "y", 0 },
            { "width", c.width },
            { "height", c.height },
            { "logicalDpi", 96 * c.percent / 100 },
            { "logicalBaseDpi", 96 },
        });
        x += 5000;
    }
    return QJsonDocument(QJsonObject { { "screens", screens } }).toJson();
}

QScreen* screenNamed(const QString& name)
{
    for (QScreen* screen : QGuiApplication::screens()) {
        if (screen->name() == name)
            return screen;
    }
    return nullptr;
}

// Every control a user works with: the sheet's tabs, the list and what stands
// under it, the buttons, the letters, the prompts and the entries.
std::vector<Control> controlsToReach()
{
    std::vector<Control> controls;
    for (const ControlPlace& place : controlPlaces()) {
        if (place.control != Control::Letter && place.control != Control::PanelUse)
            controls.push_back(place.control);
    }
    return controls;
}

class ScreenFitOnScreen : public ::testing::TestWithParam<ScreenCase>
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        ASSERT_EQ(QFontInfo(QApplication::font()).family(), QStringLiteral("Noto Sans"))
            << "the figures need the font of fonts-noto-core (scripts/setup.sh installs it)";
        settings.setPath(dir.filePath(QStringLiteral("Larkspur.ini")));
        const ScreenCase& c = GetParam();
        screen = screenNamed(QString::fromLatin1(c.name));
        ASSERT_NE(screen, nullptr);
        if (c.textPoints > 0) {
            QFont larger = QApplication::font();
            larger.setPointSize(c.textPoints);
            QApplication::setFont(larger);
        }
        view = std::make_unique<QtMainView>(rt);
        w = std::make_unique<MainWindow>(*view, rt, sharedCatalogue(), settings, slots);
        view->setEventSink([this](const Event& event) { events.push_back(event); });
    }

    void TearDown() override
    {
        w.reset();
        view.reset();
        QApplication::setFont(defaultFont);
    }

    // Opens the window maximized on the case's screen and fits it at once, as the
    // start-up does; then lets the window take its size.
    int openAndFit()
    {
        view->setScreen(screen);
        view->move(screen->availableGeometry().topLeft());
        view->open();
        roomAtFit = QSize(view->widthInDialogUnits(), view->heightInDialogUnits());
        const int factor = fitToScreen(*w);
        EXPECT_TRUE(QTest::qWaitForWindowExposed(view.get()));
        QTest::qWait(20);
        view->layout()->activate();
        return factor;
    }

    QRect globalRect(QWidget* widget) const
    {
        return QRect(widget->mapToGlobal(QPoint(0, 0)), widget->size());
    }

    QRect viewportRect() const { return globalRect(view->sheetArea()->viewport()); }

    // Scrolls as far as the scroll bars go towards the control's top left corner.
    void scrollTo(QWidget* control) const
    {
        const QPoint at = control->mapTo(view->clientArea(), QPoint(0, 0));
        view->sheetArea()->horizontalScrollBar()->setValue(at.x());
        view->sheetArea()->verticalScrollBar()->setValue(at.y());
    }

    QTemporaryDir dir;
    ScriptedRuntime rt;
    ScopedRuntime installed { rt };
    SettingsFile settings;
    LabelSlots slots;
    QFont defaultFont = QApplication::font();
    QScreen* screen = nullptr;
    std::unique_ptr<QtMainView> view;
    std::unique_ptr<MainWindow> w;
    std::vector<Event> events;
    QSize roomAtFit; // in dialog units
};

TEST_P(ScreenFitOnScreen, TakesTheLargestFactorThatFitsAndKeepsEveryControlReachable)
{
    const ScreenCase& c = GetParam();
    const int factor = openAndFit();

    EXPECT_EQ(view->screen(), screen);
    EXPECT_TRUE(view->isMaximized());
    EXPECT_EQ(factor, c.factor);
    EXPECT_EQ(view->sizeOf(Control::Sheet), c.sheet);
    // The sound only for a layout that was enlarged.
    EXPECT_EQ(rt.exclamationSounds(), c.factor > kUnscaledFactor ? 1 : 0);

    const QRect available = screen->availableGeometry();
    EXPECT_TRUE(available.contains(view->frameGeometry())) << "the window lies off its screen";
    EXPECT_TRUE(available.contains(viewportRect()));
    QScrollArea* area = view->sheetArea();
    const bool scrolls = area->horizontalScrollBar()->isVisible() || area->verticalScrollBar()->isVisible();
    EXPECT_EQ(scrolls, c.scrolls);
    // The room the logic was told of, before the window had its size, is the room it got.
    const DialogUnits& du = view->dialogUnits();
    const QSize viewport = area->maximumViewportSize();
    EXPECT_EQ(roomAtFit.width(), int(std::floor(viewport.width() * 4.0 / du.averageCharWidth())));
    EXPECT_EQ(roomAtFit.height(), int(std::floor(viewport.height() * 8.0 / du.fontHeight())));

    for (Control control : controlsToReach()) {
        QWidget* widget = view->widget(control);
        ASSERT_NE(widget, nullptr);
        SCOPED_TRACE(controlName(control).toStdString());
        EXPECT_TRUE(widget->isVisibleTo(view.get()));
        // Inside the client area, so that scrolling reaches it where it is not in view at once.
        EXPECT_TRUE(view->clientArea()->rect().contains(widget->geometry()));
        if (!c.scrolls) {
            EXPECT_TRUE(viewportRect().contains(globalRect(widget))) << "not in view";
        } else if (control == Control::Sheet) {
            continue; // larger than the view; its tabs are checked below
        }
        scrollTo(widget);
        EXPECT_TRUE(viewportRect().contains(globalRect(widget))) << "scrolling does not bring it into view";
        EXPECT_TRUE(available.contains(globalRect(widget))) << "off the screen";
    }
    QWidget* tabs = view->sheet()->tabBar();
    scrollTo(tabs);
    EXPECT_TRUE(viewportRect().contains(globalRect(tabs))) << "the tabs are out of reach";
}

// Where the window scrolls, the user scrolls to the letter Z with the mouse on
// the scroll bar and clicks it, and Tab brings the last entry into view.
class ScrolledScreen : public ScreenFitOnScreen
{
};

TEST_P(ScrolledScreen, TheUserScrollsToAControlAndUsesIt)
{
    ASSERT_TRUE(GetParam().scrolls);
    openAndFit();
    QScrollArea* area = view->sheetArea();
    QWidget* letterZ = view->widget(Control::LetterZ);
    ASSERT_FALSE(viewportRect().contains(globalRect(letterZ))) << "Z is in view from the start";

    // Page down and right on the bars' far ends until Z is in view.
    for (QScrollBar* bar : { area->verticalScrollBar(), area->horizontalScrollBar() }) {
        if (!bar->isVisible())
            continue;
        const QPoint farEnd = bar->orientation() == Qt::Vertical
            ? QPoint(bar->width() / 2, bar->height() - 20)
            : QPoint(bar->width() - 20, bar->height() / 2);
        for (int pages = 0; pages < 10 && bar->value() < bar->maximum(); ++pages)
            QTest::mouseClick(bar, Qt::LeftButton, {}, farEnd);
        EXPECT_EQ(bar->value(), bar->maximum());
    }
    ASSERT_TRUE(viewportRect().contains(globalRect(letterZ)));

    const QPoint centre = letterZ->rect().center();
    QTest::mouseClick(letterZ, Qt::LeftButton, {}, centre);
    ASSERT_FALSE(events.empty());
    EXPECT_EQ(events.back().control, Control::Letter);
    EXPECT_EQ(events.back().value, 26);

    // Back to the top, then Tab from the first entry to the last.
    area->verticalScrollBar()->setValue(0);
    area->horizontalScrollBar()->setValue(0);
    QLineEdit* first = view->lineEdit(Control::CardName);
    QTest::mouseClick(first, Qt::LeftButton, {}, first->rect().center());
    ASSERT_TRUE(first->hasFocus());
    for (int k = 0; k < 17; ++k)
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    QWidget* last = view->widget(Control::BuyDate);
    ASSERT_TRUE(last->hasFocus());
    EXPECT_TRUE(viewportRect().contains(globalRect(last))) << "the entry with the focus is out of view";
}

std::string caseName(const ::testing::TestParamInfo<ScreenCase>& info)
{
    return info.param.name;
}

INSTANTIATE_TEST_SUITE_P(Screens, ScreenFitOnScreen, ::testing::ValuesIn(kScreens), caseName);
INSTANTIATE_TEST_SUITE_P(Screens, ScrolledScreen, ::testing::Values(kScreens[1], kScreens[2]), caseName);

} // namespace

int main(int argc, char** argv)
{
    return lark::test::runTestsOnScreens(argc, argv, screensConfiguration());
}
