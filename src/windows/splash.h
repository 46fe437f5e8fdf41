#pragma once
// The splash: the start-up picture. It closes after five seconds, or at once on
// a click of the left or right mouse button or a left double click.

#include "runtime/runtime.h"

#include <QString>
#include <functional>

namespace lark {

struct SplashWindow
{
    static constexpr std::string_view windowName = "SPLASHWINDOW";
};

// Shows the splash and returns when it has closed; `meanwhile`, when given,
// runs while the splash shows (Runtime::runWindowBeside) and is done by then.
void splashWindow(Runtime& runtime, const std::function<void()>& meanwhile = {});

inline constexpr int kSplashHundredths = 500; // the splash's five seconds
QString splashProgramName(); // "Larkspur"
QString splashVersionText(); // "Version 5.1": the release of the project's version

// What the splash does, whatever draws it: the drawing side reports the opening
// and the clicks, and is told to close exactly once.
class SplashSession
{
public:
    enum class Click
    {
        Left,
        LeftDouble,
        Right,
        Middle
    };

    SplashSession(Runtime& runtime, std::function<void()> close);
    ~SplashSession(); // the timer lives only while the splash is open
    SplashSession(const SplashSession&) = delete;
    SplashSession& operator=(const SplashSession&) = delete;

    void opened(); // starts the timer (once)
    void clicked(Click click); // left, left double and right clicks close it
    void finish(); // closes now: stops the timer, tells the window to close

    bool isOpen() const { return m_open; }
    int timerId() const { return m_timer; }

private:
    Runtime& m_runtime;
    std::function<void()> m_close;
    int m_timer = 0;
    bool m_open = false;
    bool m_finished = false;
};

} // namespace lark
