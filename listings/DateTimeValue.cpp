// SPDX-License-Identifier: GPL-3.0-or-later
#include "listings/DateTimeValue.h"

#include <QDateTime>

#include <utility>

namespace {

const QDate kDayZero(1899, 12, 30);

WallClock& clockInForce()
{
    static WallClock clock = [] { return QDateTime::currentDateTime(); };
    return clock;
}

} // namespace

DateTimeValue DateTimeValue::fromDateTime(const QDateTime& local)
{
    return {kDayZero.daysTo(local.date()), local.time().msecsSinceStartOfDay()};
}

double DateTimeValue::toDays() const
{
    const double fraction = double(msecs) / kMsecsPerDay;
    // Before day 0 the fraction still counts forward within the day, away from the whole days.
    return days >= 0 ? double(days) + fraction : double(days) - fraction;
}

QDate DateTimeValue::date() const
{
    return kDayZero.addDays(days);
}

DateTimeValue currentDateTimeValue()
{
    return DateTimeValue::fromDateTime(clockInForce()());
}

WallClock replaceClock(WallClock clock)
{
    return std::exchange(clockInForce(), std::move(clock));
}
