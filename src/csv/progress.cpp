/*
 * Drives a conversion from a zero-interval timer, one batch per tick, and stops the timer itself
 * when a batch reports the end.
 */
#include "csv/progress.h"

#include "runtime/texts.h"

namespace lark {

QString convertingRecordText()
{
    return CsvText::tr("Converting Record #:");
}

QString progressCountText(qint32 count)
{
    return QString::number(count);
}

ProgressSession::ProgressSession(
    Runtime& runtime, ConversionProgress& model, std::function<void()> redraw, std::function<void()> close)
    : m_runtime(runtime)
    , m_model(model)
    , m_redraw(std::move(redraw))
    , m_close(std::move(close))
{
}

ProgressSession::~ProgressSession()
{
    if (m_timer)
        m_runtime.stopTimer(m_timer);
}

void ProgressSession::opened()
{
    if (m_timer || m_finished)
        return;
    m_timer = m_runtime.startTimer(0, [this] { tick(); });
}

void ProgressSession::tick()
{
    if (m_finished)
        return;
    // A model without a tick function counts as ended, so the window still redraws once and
    // closes.
    const bool more = m_model.tick && m_model.tick();
    if (m_redraw)
        m_redraw();
    if (more)
        return;
    // Set before m_close runs, so a callback that asks finished() gets true.
    m_finished = true;
    m_runtime.stopTimer(m_timer);
    m_timer = 0;
    if (m_close)
        m_close();
}

} // namespace lark
