// The splash window: five seconds, or a click.

#include "runtime/qt/pictures.h"
#include "runtime/qt/qtruntime.h"
#include "support/modalwindows.h"
#include "support/scriptedruntime.h"
#include "windows/qt/registerwindows.h"
#include "windows/qt/splashdialog.h"

#include <QApplication>
#include <QImage>
#include <QLabel>
#include <QMouseEvent>
#include <gtest/gtest.h>

using namespace lark;

namespace {

class SplashSessionTest : public ::testing::Test
{
protected:
    // rt is declared before session because members are built in order and destroyed in reverse:
    // the session is constructed with this runtime, and the runtime outlives it. The callback
    // counts closes rather than setting a flag, so a second close would show up as 2.
    ScriptedRuntime rt;
    int closes = 0;
    SplashSession session { rt, [this] { ++closes; } };
};

TEST_F(SplashSessionTest, OpeningStartsAFiveSecondTimerThatClosesIt)
{
    session.opened();
    ASSERT_TRUE(session.isOpen());
    EXPECT_EQ(rt.timerInterval(session.timerId()), 500);
    // Keep the id in a local, since the last check needs it after the session has closed.
    const int timer = session.timerId();

    EXPECT_TRUE(rt.fireTimer(timer));
    EXPECT_EQ(closes, 1);
    EXPECT_FALSE(session.isOpen());
    EXPECT_FALSE(rt.isTimerRunning(timer)); // the timer exists only while the splash is open
}

TEST_F(SplashSessionTest, ClicksCloseItAtOnce)
{
    struct Row
    {
        const char* name;
        SplashSession::Click click;
        bool closes;
    };
    const Row rows[] = {
        { "left", SplashSession::Click::Left, true },
        { "left double", SplashSession::Click::LeftDouble, true },
        { "right", SplashSession::Click::Right, true },
        { "middle", SplashSession::Click::Middle, false },
    };
    // Each row gets its own runtime and session, as a session closed by one click could not show
    // what the next one does. The fixture's session stays unopened here.
    for (const Row& row : rows) {
        ScriptedRuntime local;
        int closed = 0;
        SplashSession s(local, [&] { ++closed; });
        s.opened();
        const int timer = s.timerId();
        s.clicked(row.click);
        EXPECT_EQ(closed, row.closes ? 1 : 0) << row.name;
        // The timer's fate must match the close: after a left click closed is 1 and the timer is
        // gone, after a middle click closed is 0 and it still runs.
        EXPECT_EQ(local.isTimerRunning(timer), !row.closes) << row.name;
    }
}

TEST_F(SplashSessionTest, ClosesOnlyOnce)
{
    session.opened();
    session.clicked(SplashSession::Click::Left);
    session.clicked(SplashSession::Click::LeftDouble); // the second half of a double click
    session.finish();
    EXPECT_EQ(closes, 1);
    // Three requests to close yield one callback, and none of them starts a second timer.
    EXPECT_EQ(rt.callsOf(RuntimeCall::Kind::StartTimer).size(), 1u);
}

TEST(SplashSessionLifetime, TimerGoesWithTheSplash)
{
    ScriptedRuntime rt;
    int timer = 0;
    {
        // The inner scope destroys the session while it is still open, so it is the destructor
        // that has to stop the timer. The id is copied out first because the session is gone when
        // it is checked.
        SplashSession s(rt, [] {});
        s.opened();
        timer = s.timerId();
    }
    EXPECT_FALSE(rt.isTimerRunning(timer));
}

TEST(SplashWindowProcedure, RunsTheRegisteredWindow)
{
    ScriptedRuntime rt;
    splashWindow(rt);
    EXPECT_EQ(rt.windowsShown(), QStringList({ "SPLASHWINDOW" }));
}

// ---- The Qt window ----

void click(QWidget* target, Qt::MouseButton button, QEvent::Type type = QEvent::MouseButtonPress)
{
    // Aim at the middle of the target, in its own coordinates; the event also needs the same point
    // in global ones.
    const QPointF at(target->width() / 2.0, target->height() / 2.0);
    QMouseEvent event(type, at, target->mapToGlobal(at), button, button, Qt::NoModifier);
    // sendEvent delivers before it returns, so the event can live on the stack and callers can
    // check the result on the next line. A mouse event that a child widget ignores travels on to
    // its parent.
    QApplication::sendEvent(target, &event);
}

class SplashDialogTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // show() returns at once, unlike exec(), so the test body can drive the dialog itself.
        dialog.show();
        ASSERT_TRUE(dialog.isVisible());
    }
    ScriptedRuntime rt;
    SplashDialog dialog { rt };
};

TEST_F(SplashDialogTest, ClosesWhenItsTimerFires)
{
    const auto timers = rt.runningTimers();
    ASSERT_EQ(timers.size(), 1u);
    EXPECT_EQ(rt.timerInterval(timers[0]), 500);
    rt.fireTimer(timers[0]);
    EXPECT_FALSE(dialog.isVisible());
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    EXPECT_TRUE(rt.runningTimers().empty());
}

TEST_F(SplashDialogTest, ClosesOnClicksAnywhere)
{
    struct Row
    {
        const char* name;
        Qt::MouseButton button;
        QEvent::Type type;
        bool onPicture;
        bool closes;
    };
    const Row rows[] = {
        { "left click", Qt::LeftButton, QEvent::MouseButtonPress, false, true },
        { "right click", Qt::RightButton, QEvent::MouseButtonPress, false, true },
        { "left double click", Qt::LeftButton, QEvent::MouseButtonDblClick, false, true },
        { "left click on the picture", Qt::LeftButton, QEvent::MouseButtonPress, true, true },
        { "right click on the picture", Qt::RightButton, QEvent::MouseButtonPress, true, true },
        { "middle click", Qt::MiddleButton, QEvent::MouseButtonPress, false, false },
    };
    for (const Row& row : rows) {
        // A separate runtime keeps the fixture dialog's running timer out of the count below.
        ScriptedRuntime local;
        SplashDialog splash(local);
        splash.show();
        QWidget* target = &splash;
        if (row.onPicture) {
            for (QLabel* label : splash.findChildren<QLabel*>()) {
                // Only a label that holds a pixmap counts as the picture; text labels have a null
                // one.
                if (!label->pixmap().isNull())
                    target = label;
            }
            // Without this check, a missing picture would leave the dialog as the target and the
            // row would pass without testing the picture.
            ASSERT_NE(target, &splash) << row.name;
        }
        click(target, row.button, row.type);
        EXPECT_EQ(splash.isVisible(), !row.closes) << row.name;
        EXPECT_EQ(local.runningTimers().empty(), row.closes) << row.name;
    }
}

TEST_F(SplashDialogTest, ShowsNameVersionAndPictureWithoutTitle)
{
    EXPECT_TRUE(dialog.windowFlags().testFlag(Qt::FramelessWindowHint));
    QStringList texts;
    QLabel* picture = nullptr;
    for (QLabel* label : dialog.findChildren<QLabel*>()) {
        if (!label->text().isEmpty())
            texts << label->text();
        if (!label->pixmap().isNull())
            picture = label;
    }
    EXPECT_TRUE(texts.contains("Larkspur"));
    EXPECT_TRUE(texts.contains("Version 5.1"));
    // Fatal on failure, because the next line dereferences the pointer.
    ASSERT_NE(picture, nullptr);
    EXPECT_EQ(picture->pixmap().size(), QSize(112, 135));
}

TEST(SplashPicture, IsDrawnOnATransparentGround)
{
    const QImage image = batBallsPicture().toImage();
    ASSERT_EQ(image.size(), QSize(112, 135));
    // The corners probed are top left, top right and bottom left; 111 and 134 are the last column
    // and row of a 112 by 135 image.
    EXPECT_EQ(qAlpha(image.pixel(0, 0)), 0);
    EXPECT_EQ(qAlpha(image.pixel(111, 0)), 0);
    EXPECT_EQ(qAlpha(image.pixel(0, 134)), 0);
    int drawn = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            drawn += qAlpha(image.pixel(x, y)) == 255;
    // Only fully opaque pixels were counted, so soft edges add nothing. The image has 15120 pixels
    // and a fifth is 3024, so at least 3025 must be opaque.
    EXPECT_GT(drawn, image.width() * image.height() / 5); // three things, not a speck
}

TEST(SplashUnderQt, RegisteredProcedureRunsModallyAndAClickEndsIt)
{
    QtRuntime rt;
    registerStandardWindows(rt);
    bool seen = false;
    // Set this up before splashWindow, which blocks until the splash closes; the lambda runs
    // during that call and writes to seen by reference.
    test::whenModalShown([&](QWidget* modal) {
        seen = qobject_cast<SplashDialog*>(modal) != nullptr;
        // The click goes to whatever modal appeared, even if the cast failed; a wrong window is
        // reported by the check on seen afterwards.
        click(modal, Qt::LeftButton);
    });
    splashWindow(rt); // returns only once the splash has closed
    EXPECT_TRUE(seen);
}

} // namespace
