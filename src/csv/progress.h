#pragma once
// The progress window of the conversions: a title, the text "Converting Record #:"
// and the count beside it. It has no buttons and cannot be cancelled.
//
// The conversion runs in the window's ticks: the window starts a ProgressSession
// when it is shown, whose 0 ms timer calls the model's tick (one batch of
// records) until the conversion has ended, redrawing the count after each; then
// the window closes. The caller finishes whatever the window did not run (a
// test's double that answers at once, say), so the work never depends on a window:
//
//     ConversionProgress progress{QStringLiteral("Converting File"), [&] { ...; return job.running(); }};
//     runtime().runWindow(progress);
//     while (progress.tick()) {}

#include "runtime/runtime.h"

#include <QString>

#include <functional>
#include <string_view>

namespace lark {

struct ConversionProgress
{
    static constexpr std::string_view windowName = "CONVERTPROGRESS";

    QString title;
    std::function<bool()> tick; // runs the next batch; false once the conversion has ended
    qint32 count = 0; // records converted so far, kept up to date by tick
};

QString convertingRecordText(); // "Converting Record #:"
QString progressCountText(qint32 count); // the count as the window shows it

class ProgressSession
{
public:
    ProgressSession(Runtime& runtime, ConversionProgress& model, std::function<void()> redraw,
        std::function<void()> close);
    ~ProgressSession(); // the timer lives only while the window is open
    ProgressSession(const ProgressSession&) = delete;
    ProgressSession& operator=(const ProgressSession&) = delete;

    void opened(); // starts the ticks (once)
    bool finished() const { return m_finished; }
    int timerId() const { return m_timer; }

private:
    void tick();

    Runtime& m_runtime;
    ConversionProgress& m_model;
    std::function<void()> m_redraw;
    std::function<void()> m_close;
    int m_timer = 0;
    bool m_finished = false;
};

} // namespace lark
