// SPDX-License-Identifier: GPL-3.0-or-later
// The date and time formatter takes any pattern, any settings (from the input, or those of any
// locale Qt knows) and any moment, and the day number takes any value, infinities and NaN too.
#include "FuzzText.h"
#include "listings/DateTimeFormat.h"
#include "listings/DateTimeValue.h"
#include "listings/FormatSettings.h"

#include <QList>
#include <QLocale>
#include <QString>

#include <bit>
#include <cstddef>
#include <cstdint>

namespace {

// Any 16-bit code unit, lone surrogates included, so separators can be characters no locale would
// use.
QChar consumeChar(FuzzedDataProvider& input)
{
    return QChar(input.ConsumeIntegral<char16_t>());
}

// Half the runs take a real locale's settings. The others fill every field from the input, so
// patterns, separators, designators and names may be empty or hold any code unit. Fields take the
// input's bytes in this order, so reordering them changes what a stored input reaches.
FormatSettings consumeSettings(FuzzedDataProvider& input)
{
    // Built once per process and reused by every run. The index drawn below assumes the list is
    // not empty.
    static const QList<QLocale> locales =
        QLocale::matchingLocales(QLocale::AnyLanguage, QLocale::AnyScript, QLocale::AnyTerritory);
    if (input.ConsumeBool())
        return FormatSettings::fromLocale(
            locales.at(input.ConsumeIntegralInRange<qsizetype>(0, locales.size() - 1)));

    FormatSettings settings;
    settings.shortDatePattern = fuzzText::consume(input, 32);
    settings.dateSeparator = consumeChar(input);
    settings.timeSeparator = consumeChar(input);
    settings.morningDesignator = fuzzText::consume(input, 8);
    settings.afternoonDesignator = fuzzText::consume(input, 8);
    settings.hourLeadingZero = input.ConsumeBool();
    settings.clock = input.ConsumeBool() ? FormatSettings::Clock::TwelveHour
                                         : FormatSettings::Clock::TwentyFourHour;
    settings.designatorPosition = input.ConsumeBool() ? FormatSettings::DesignatorPosition::After
                                                      : FormatSettings::DesignatorPosition::Before;
    settings.decimalSeparator = consumeChar(input);
    // Each name slot in both the short and long arrays gets its own text, whatever the arrays'
    // length.
    for (auto* names : {&settings.shortDayNames, &settings.longDayNames})
        for (QString& name : *names)
            name = fuzzText::consume(input, 8);
    for (auto* names : {&settings.shortMonthNames, &settings.longMonthNames})
        for (QString& name : *names)
            name = fuzzText::consume(input, 8);
    return settings;
}

} // namespace

// Once the input runs out, FuzzedDataProvider hands back zeros, false and empty texts, so short
// inputs still reach every call. Nothing here checks the results: a run fails only by crashing or
// aborting.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    FuzzedDataProvider input(data, size);
    const FormatSettings settings = consumeSettings(input);
    DateTimeValue value;
    // Mostly days within Qt's calendar, sometimes any count at all.
    value.days = input.ConsumeBool() ? input.ConsumeIntegralInRange<qint64>(-700'000, 3'000'000)
                                     : input.ConsumeIntegral<qint64>();
    // Milliseconds stay within one day, 0 to kMsecsPerDay - 1.
    value.msecs = input.ConsumeIntegralInRange<int>(0, DateTimeValue::kMsecsPerDay - 1);
    // Any 64 bits reinterpreted as a double, so NaNs, both infinities, subnormals and negative
    // zero all reach the day number text.
    const double days = std::bit_cast<double>(input.ConsumeIntegral<std::uint64_t>());
    const QString pattern = fuzzText::consume(input, 64);

    (void)formatDateTime(pattern, value, settings);
    (void)readableDateTime(value, settings);
    (void)dayNumberText(value.toDays(), settings.decimalSeparator);
    (void)dayNumberText(days, settings.decimalSeparator);
    return 0;
}
