// SPDX-License-Identifier: GPL-3.0-or-later
#include "listings/DateTimeFormat.h"

#include "listings/DateTimeValue.h"
#include "listings/FormatSettings.h"
#include "listings/PatternText.h"

#include <QDate>

#include <charconv>
#include <cmath>
#include <string>
#include <string_view>

namespace {

using patternText::isAsciiLetter;
using patternText::runLength;

// Folds only ASCII capitals to small letters, so pattern letters match in either case and every
// other character passes through unchanged.
QChar lower(QChar c)
{
    return c >= u'A' && c <= u'Z' ? QChar(c.unicode() + (u'a' - u'A')) : c;
}

// A run of two or more pads to two digits and a single letter pads to none; longer numbers are
// never cut. For example, day 5 gives "05" for "dd" and "5" for "d".
void appendNumber(QString& out, int number, qsizetype run)
{
    out += QString::number(number).rightJustified(run >= 2 ? 2 : 1, u'0');
}

// On the 12-hour clock, 0 becomes 12, 13 to 23 drop by 12, and 12 stays 12, so 15 gives 3.
int clockHour(int hour, const FormatSettings& settings)
{
    if (settings.clock == FormatSettings::Clock::TwentyFourHour)
        return hour;
    if (hour == 0)
        return 12;
    return hour > 12 ? hour - 12 : hour;
}

// Near the end of the pattern, mid yields fewer than four characters, and that shorter view never
// equals "ampm".
bool startsAmpm(QStringView pattern, qsizetype at)
{
    return pattern.mid(at, 4).compare(u"ampm", Qt::CaseInsensitive) == 0;
}

} // namespace

QString formatDateTime(QStringView pattern, const DateTimeValue& value,
                       const FormatSettings& settings)
{
    const QDate date = value.date();
    QString out;
    bool afterHour = false; // the last letter token was an hour
    for (qsizetype i = 0; i < pattern.size();) {
        const QChar c = pattern[i];
        // A quote runs to the next quote of the same kind; with no closing quote, the rest of the
        // pattern is literal. Either way, i lands past the end.
        if (c == u'\'' || c == u'"') {
            const qsizetype close = pattern.indexOf(c, i + 1);
            const qsizetype end = close < 0 ? pattern.size() : close;
            out += pattern.mid(i + 1, end - i - 1);
            i = end + 1;
            continue;
        }
        // Tried before the run length, so "AMPM" is taken whole instead of as an "A" run followed
        // by an "M" run that would write a month.
        if (lower(c) == u'a' && startsAmpm(pattern, i)) {
            // Hour 11 is morning and hour 12 is already afternoon.
            out += value.hour() < 12 ? settings.morningDesignator : settings.afternoonDesignator;
            afterHour = false;
            i += 4;
            continue;
        }
        const qsizetype run = runLength(pattern, i);
        switch (lower(c).unicode()) {
        case u'd':
            // Qt's dayOfWeek counts Monday 1 to Sunday 7; % 7 turns Sunday into 0, the index the
            // name arrays use. Names are skipped for an invalid date.
            if (run <= 2)
                appendNumber(out, date.day(), run);
            else if (date.isValid())
                out += (run == 3 ? settings.shortDayNames
                                 : settings.longDayNames)[date.dayOfWeek() % 7];
            break;
        case u'm':
            // In "h:mm", the ':' is not a letter, so afterHour is still set and "mm" writes
            // minutes.
            if (run <= 2 && afterHour)
                appendNumber(out, value.minute(), run);
            else if (run <= 2)
                appendNumber(out, date.month(), run);
            else if (date.isValid())
                out += (run == 3 ? settings.shortMonthNames
                                 : settings.longMonthNames)[date.month() - 1];
            break;
        case u'y':
            // A lone y writes the short year, as yy does: only three or more ask for all digits.
            if (run <= 2)
                appendNumber(out, date.year() % 100, 2);
            else
                out += QString::number(date.year()).rightJustified(4, u'0');
            break;
        case u'h':
            appendNumber(out, clockHour(value.hour(), settings), run);
            break;
        case u'n':
            appendNumber(out, value.minute(), run);
            break;
        case u's':
            appendNumber(out, value.second(), run);
            break;
        case u'/':
            out += settings.dateSeparator;
            break;
        case u':':
            out += settings.timeSeparator;
            break;
        // Runs with no meaning, such as "t" or a blank, are copied as written.
        default:
            out += pattern.mid(i, run);
            break;
        }
        // Only letters change afterHour, so separators between an hour and "mm" keep it, while any
        // other letter, such as "d", clears it.
        if (isAsciiLetter(c))
            afterHour = lower(c) == u'h';
        i += run;
    }
    return out;
}

QString readableDateTime(const DateTimeValue& value, const FormatSettings& settings)
{
    QString text = formatDateTime(settings.shortDatePattern, value, settings);
    if (value.hour() != 0 || value.minute() != 0 || value.second() != 0)
        text += u' ' + formatDateTime(settings.longTimePattern(), value, settings);
    return text;
}

QString dayNumberText(double days, QChar decimalSeparator)
{
    if (std::isnan(days))
        return QStringLiteral("NAN");
    if (std::isinf(days))
        return days > 0 ? QStringLiteral("INF") : QStringLiteral("-INF");
    constexpr int kSignificantDigits = 15;
    // Scientific notation gives the digits rounded at the 15th and where the point goes; the
    // plain text is rebuilt from them. std::to_chars ignores the C locale that QApplication sets.
    char buffer[64];
    // A precision of 14 after the point gives 15 significant digits: 36526.5 becomes
    // "3.65265000000000e+04".
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, days,
                                      std::chars_format::scientific, kSignificantDigits - 1);
    const std::string_view scientific(buffer, result.ptr - buffer);
    const std::size_t exponentAt = scientific.find('e');
    std::string_view mantissa = scientific.substr(0, exponentAt);
    int exponent = 0;
    const char* exponentText = scientific.data() + exponentAt + 1;
    // from_chars does not accept a leading '+', so it is stepped over first.
    if (*exponentText == '+')
        ++exponentText;
    std::from_chars(exponentText, result.ptr, exponent);

    QString text;
    if (mantissa.front() == '-') {
        text += u'-';
        mantissa.remove_prefix(1);
    }
    std::string digits;
    for (char digit : mantissa) {
        if (digit != '.')
            digits += digit;
    }
    // All zeros means the value is zero, including -0.0, which is returned as "0" without its
    // sign.
    const std::size_t lastNonZero = digits.find_last_not_of('0');
    if (lastNonZero == std::string::npos)
        return QStringLiteral("0");
    digits.erase(lastNonZero + 1);

    // digits[0] stands at 10^exponent.
    const int integerDigits = exponent + 1;
    // For example, 0.0005 gives digits "5" and exponent -4, so integerDigits is -3 and the result
    // is "0" + separator + "000" + "5".
    if (integerDigits <= 0) {
        text += u'0';
        text += decimalSeparator;
        text += QString(-integerDigits, u'0');
        text += QString::fromLatin1(digits);
        return text;
    }
    // For example, 36526 gives digits "36526" and integerDigits 5, so no separator is written;
    // 1e20 gives "1" followed by twenty zeros.
    if (std::size_t(integerDigits) >= digits.size()) {
        text += QString::fromLatin1(digits);
        text += QString(integerDigits - qsizetype(digits.size()), u'0');
        return text;
    }
    // For example, 36526.5 gives digits "365265", split after 5 digits into "36526", the separator
    // and "5".
    text += QString::fromLatin1(std::string_view(digits).substr(0, integerDigits));
    text += decimalSeparator;
    text += QString::fromLatin1(std::string_view(digits).substr(integerDigits));
    return text;
}
