#pragma once
// The clock the runtime reads the date and time from. The program runs on the
// system clock; tests set a fixed one, so anything stamped with today's date or
// the time of day is reproducible.

#include <QDate>
#include <QTime>
#include <QtGlobal>

namespace lark {

class Clock
{
public:
    virtual ~Clock();
    virtual qint32 today() const = 0; // the local date as a day number
    virtual qint32 timeOfDay() const = 0; // the local time of day as a time value
    // Milliseconds from some fixed moment, never set back: what a routine
    // measures how long it has run with (a find shows its progress after half a second).
    virtual qint64 steadyMilliseconds() const = 0;
};

class SystemClock final : public Clock
{
public:
    qint32 today() const override;
    qint32 timeOfDay() const override;
    qint64 steadyMilliseconds() const override;
};

// A clock that says what it is told: by default 15 March 2024, 10:30:00.
class FixedClock final : public Clock
{
public:
    FixedClock();
    FixedClock(const QDate& date, const QTime& time);

    qint32 today() const override { return m_day; }
    qint32 timeOfDay() const override { return m_time; }
    // Stands still unless set, or stepped on by every reading.
    qint64 steadyMilliseconds() const override;

    void setDate(const QDate& date);
    void setTime(const QTime& time);
    void setDayNumber(qint32 day) { m_day = day; }
    void setTimeValue(qint32 time) { m_time = time; }
    void setSteadyMilliseconds(qint64 milliseconds) { m_steady = milliseconds; }
    // Every reading of the steady clock moves it on by `milliseconds` afterwards.
    void setSteadyStep(qint64 milliseconds) { m_steadyStep = milliseconds; }

private:
    qint32 m_day = 0;
    qint32 m_time = 0;
    mutable qint64 m_steady = 0;
    qint64 m_steadyStep = 0;
};

} // namespace lark
