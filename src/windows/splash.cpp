/*
 * Runs the splash window and keeps its one-way course: waiting, open with a timer, finished. The
 * timer's expiry and the closing clicks both end in finish().
 */
#include "windows/splash.h"

#include "runtime/texts.h"

namespace lark {

void splashWindow(Runtime& runtime, const std::function<void()>& meanwhile)
{
    SplashWindow model;
    if (meanwhile)
        runtime.runWindowBeside(model, meanwhile);
    else
        runtime.runWindow(model);
}

QString splashProgramName()
{
    return QStringLiteral("Larkspur");
}

QString splashVersionText()
{
    return WindowsText::tr("Version %1").arg(QStringLiteral(LARKSPUR_RELEASE));
}

SplashSession::SplashSession(Runtime& runtime, std::function<void()> close)
    : m_runtime(runtime)
    , m_close(std::move(close))
{
}

SplashSession::~SplashSession()
{
    // The timer's callback captures this, so it must not outlive the session; 0 stands for no
    // timer.
    if (m_timer)
        m_runtime.stopTimer(m_timer);
}

void SplashSession::opened()
{
    if (m_open || m_finished)
        return;
    m_open = true;
    m_timer = m_runtime.startTimer(kSplashHundredths, [this] { finish(); });
}

void SplashSession::clicked(Click click)
{
    if (click != Click::Middle)
        finish();
}

void SplashSession::finish()
{
    if (m_finished)
        return;
    // Set before m_close() runs, so that a call back into finish() from the closing window returns
    // at the check above.
    m_finished = true;
    m_open = false;
    if (m_timer)
        m_runtime.stopTimer(m_timer);
    m_timer = 0;
    if (m_close)
        m_close();
}

} // namespace lark
