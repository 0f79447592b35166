// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QDate>

#include <functional>

class QDateTime;

// A moment as the program counts it: whole days since 30 December 1899 (day 0; 1 January 2000
// is day 36526) and the milliseconds elapsed in that day.
struct DateTimeValue {
    static constexpr int kMsecsPerDay = 86'400'000;

    qint64 days = 0;
    int msecs = 0; // 0 to kMsecsPerDay - 1

    static DateTimeValue fromDateTime(const QDateTime& local);

    // The moment as a floating-point number of days, the elapsed part of the day as the fraction.
    double toDays() const;

    QDate date() const;
    int hour() const { return msecs / 3'600'000; }
    int minute() const { return msecs / 60'000 % 60; }
    int second() const { return msecs / 1000 % 60; }
};

// The local date and time now, read from the clock in force.
DateTimeValue currentDateTimeValue();

// The clock the commands read: the system clock in the local time zone unless a test has put a
// fixed moment in its place. Returns the clock it replaces, so the caller can put it back.
using WallClock = std::function<QDateTime()>;
WallClock replaceClock(WallClock clock);
