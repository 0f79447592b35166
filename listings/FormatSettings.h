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

    FormatSettings();

    // The settings of `locale`, its patterns translated into the program's pattern language.
    static FormatSettings fromLocale(const QLocale& locale);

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
