// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>
#include <QStringView>

struct DateTimeValue;
struct FormatSettings;

// Writes `value` with `pattern`. A token is a run of one and the same character (letters in
// either case):
//   d dd        day of the month, at least 1 / exactly 2 digits
//   ddd dddd    short / long weekday name (longer runs: long name)
//   m mm        month number; minutes when the last letter token before it was an hour
//   mmm mmmm    short / long month name (longer runs: long name)
//   y yy        year, last 2 digits
//   yyy ...     year, all 4 digits
//   h hh        hour; with the 12-hour clock of `settings` 0 is 12 and 13 to 23 are 1 to 11
//   n nn, s ss  minutes, seconds
//   AMPM        the morning or afternoon designator
//   / :         the date / time separator
//   '...' "..." the text itself
// Any other character is written as it is. Any value is written: a day beyond the calendar's
// range has 0 for its day, month and year and no names.
QString formatDateTime(QStringView pattern, const DateTimeValue& value,
                       const FormatSettings& settings);

// The date with the short date pattern, then a blank and the time with the long time pattern;
// the date alone when the time is 00:00:00 (milliseconds do not count).
QString readableDateTime(const DateTimeValue& value, const FormatSettings& settings);

// The value as a plain decimal number of days: at most 15 significant digits, no grouping, no
// exponent, no trailing fraction zeros, `decimalSeparator` before the fraction. Not-a-number and
// the infinities are written "NAN", "INF" and "-INF".
QString dayNumberText(double days, QChar decimalSeparator);
