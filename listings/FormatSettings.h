// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QChar>
#include <QString>

#include <array>

class QLocale;

// The date, time and decimal settings the date and time commands write with, in the program's
// own pattern language (see DateTimeFormat.h). A default-constructed value holds what is used
// when the locale gives nothing.
struct FormatSettings {
    static constexpr char kDefaultShortDatePattern[] = "m/d/yy";
    static constexpr char kDefaultMorning[] = "am";
    static constexpr char kDefaultAfternoon[] = "pm";

    enum class Clock { TwelveHour, TwentyFourHour };
    enum class DesignatorPosition { After, Before };

    // Which settings the locale gives none of: those of a category that the environment leaves at
    // the C locale ("C", "POSIX", "C.UTF-8"), which has no regional settings of its own (Qt's
    // patterns for it are Qt's, not the C library's).
    struct Fallbacks {
        bool dateAndTime = false;      // LC_TIME: date pattern, separators, designators, clock
        bool decimalSeparator = false; // LC_NUMERIC

        // Each category as the C library resolves it: LC_ALL, then the category's own variable,
        // then LANG, the first one set and not empty; the C locale when none is.
        static Fallbacks fromEnvironment();
    };

    FormatSettings();

    // The settings of `locale`, its patterns translated into the program's pattern language,
    // with the settings of the categories in `fallbacks` left as a default value holds them.
    static FormatSettings fromLocale(const QLocale& locale, Fallbacks fallbacks);
    static FormatSettings fromLocale(const QLocale& locale);
    // The settings of the system locale and the environment in force now.
    static FormatSettings fromSystem();

    // The pattern times are written with: built from the hour settings, never the locale's own
    // time format.
    QString longTimePattern() const;

    QString shortDatePattern = QString::fromLatin1(kDefaultShortDatePattern);
    QChar dateSeparator = u'/';
    QChar timeSeparator = u':';
    QString morningDesignator = QString::fromLatin1(kDefaultMorning);
    QString afternoonDesignator = QString::fromLatin1(kDefaultAfternoon);
    bool hourLeadingZero = false;
    Clock clock = Clock::TwelveHour;
    DesignatorPosition designatorPosition = DesignatorPosition::After;
    QChar decimalSeparator = u'.';

    // Sunday first; January first.
    std::array<QString, 7> shortDayNames, longDayNames;
    std::array<QString, 12> shortMonthNames, longMonthNames;
};
