#include "runtime/clock.h"

#include "runtime/formats.h"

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
