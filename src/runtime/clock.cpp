/*
 * Takes the system clock's date and time from the day-number and time-value helpers, while the
 * fixed clock holds such numbers itself, converted once when a date or time is set.
 */
#include "runtime/clock.h"

#include "runtime/formats.h"

#include <chrono>

namespace lark {

Clock::~Clock() = default;

qint32 SystemClock::today() const
{
    return todayDayNumber();
}

qint32 SystemClock::timeOfDay() const
{
    return timeNow();
}

qint64 SystemClock::steadyMilliseconds() const
{
    return std::chrono::duration_cast<std::chrono::milliseconds>(
        std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

qint64 FixedClock::steadyMilliseconds() const
{
    // The reading is taken before the step: from 0 with a step of 200, successive calls give 0,
    // 200, 400.
    const qint64 now = m_steady;
    m_steady += m_steadyStep;
    return now;
}

FixedClock::FixedClock()
    : FixedClock(QDate(2024, 3, 15), QTime(10, 30))
{
}

FixedClock::FixedClock(const QDate& date, const QTime& time)
{
    setDate(date);
    setTime(time);
}

void FixedClock::setDate(const QDate& date)
{
    m_day = dayNumber(date);
}

void FixedClock::setTime(const QTime& time)
{
    m_time = timeValue(time);
}

} // namespace lark
