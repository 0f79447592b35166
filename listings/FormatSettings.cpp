// SPDX-License-Identifier: GPL-3.0-or-later
#include "listings/FormatSettings.h"

#include "listings/PatternText.h"

#include <QLocale>

namespace {

using patternText::isAsciiLetter;
using patternText::runLength;

// One piece of a locale pattern: a run of one format letter, or one literal character (quoted
// text already unquoted, so the caller never has to think about the quoting rules again).
struct Piece {
    QChar letter; // null for a literal
    qsizetype length = 1;
    QChar literal;
};

// Splits a QLocale (CLDR-style) pattern: unquoted letters form runs; text in single quotes is
// literal, and two single quotes stand for one.
template <typename Visit> void forEachPiece(QStringView pattern, Visit visit)
{
    bool quoted = false;
    for (qsizetype i = 0; i < pattern.size();) {
        const QChar c = pattern[i];
        if (c == u'\'') {
            if (i + 1 < pattern.size() && pattern[i + 1] == u'\'') {
                visit(Piece{{}, 1, c});
                i += 2;
            } else {
                quoted = !quoted;
                ++i;
            }
        } else if (!quoted && isAsciiLetter(c)) {
            const qsizetype length = runLength(pattern, i);
            visit(Piece{c, length, {}});
            i += length;
        } else {
            visit(Piece{{}, 1, c});
            ++i;
        }
    }
}

bool isHourLetter(QChar c)
{
    return c == u'h' || c == u'H';
}

// "a" and "AP" for the morning or afternoon, "B" and "b" for the day periods of some locales
// ("Bh:mm" in Taiwan): each is the designator of a 12-hour clock.
bool isDesignatorLetter(QChar c)
{
    return c == u'a' || c == u'A' || c == u'b' || c == u'B';
}

// A character that stands for itself in the program's patterns; the others are quoted.
bool standsForItself(QChar c, const FormatSettings& settings)
{
    if (c == u'/')
        return settings.dateSeparator == u'/';
    if (c == u':')
        return settings.timeSeparator == u':';
    return !isAsciiLetter(c) && c != u'\'' && c != u'"';
}

void appendLiteral(QString& pattern, QChar c, const FormatSettings& settings)
{
    if (standsForItself(c, settings)) {
        pattern += c;
        return;
    }
    const QChar quote = c == u'\'' ? u'"' : u'\'';
    pattern += quote;
    pattern += c;
    pattern += quote;
}

// The locale's short date pattern in the program's pattern language: M is the month there
// (m would be minutes after an hour), a lone y is the full year.
QString translateDatePattern(QStringView localePattern, const FormatSettings& settings)
{
    QString pattern;
    forEachPiece(localePattern, [&](const Piece& piece) {
        if (piece.letter == u'd') {
            pattern += QString(piece.length, u'd');
        } else if (piece.letter == u'M') {
            pattern += QString(piece.length, u'm');
        } else if (piece.letter == u'y') {
            pattern += piece.length == 2 ? QStringLiteral("yy") : QStringLiteral("yyyy");
        } else if (!piece.letter.isNull()) {
            for (qsizetype i = 0; i < piece.length; ++i)
                appendLiteral(pattern, piece.letter, settings);
        } else {
            appendLiteral(pattern, piece.literal, settings);
        }
    });
    return pattern;
}

// A literal that can separate the parts of a date or a time: quoted words ("h" in the French
// Canadian "HH 'h' mm") and invisible direction marks (Arabic patterns) cannot.
bool canSeparate(const Piece& piece)
{
    return piece.letter.isNull() && !piece.literal.isLetter() &&
           piece.literal.category() != QChar::Other_Format;
}

QChar firstDateSeparator(QStringView localePattern)
{
    QChar separator;
    forEachPiece(localePattern, [&](const Piece& piece) {
        if (separator.isNull() && canSeparate(piece))
            separator = piece.literal;
    });
    return separator;
}

// Clock, leading zero, designator place and time separator, as the locale's time pattern
// shows them.
void readTimePattern(QStringView localePattern, FormatSettings& settings)
{
    QChar hourLetter;
    qsizetype hourLength = 0;
    bool designator = false;
    bool designatorBeforeHour = false;
    QChar separator;
    forEachPiece(localePattern, [&](const Piece& piece) {
        if (isHourLetter(piece.letter) && hourLetter.isNull()) {
            hourLetter = piece.letter;
            hourLength = piece.length;
        } else if (isDesignatorLetter(piece.letter)) {
            if (!designator)
                designatorBeforeHour = hourLetter.isNull();
            designator = true;
        } else if (!hourLetter.isNull() && separator.isNull() && canSeparate(piece) &&
                   !piece.literal.isSpace()) {
            separator = piece.literal;
        }
    });
    if (hourLetter.isNull())
        return;
    // "H" is the 24-hour clock even beside a designator; "h" counts to 12 only with one.
    settings.clock = designator && hourLetter == u'h' ? FormatSettings::Clock::TwelveHour
                                                      : FormatSettings::Clock::TwentyFourHour;
    settings.hourLeadingZero = hourLength >= 2;
    settings.designatorPosition = designatorBeforeHour ? FormatSettings::DesignatorPosition::Before
                                                       : FormatSettings::DesignatorPosition::After;
    if (!separator.isNull())
        settings.timeSeparator = separator;
}

void takeNames(const QLocale& locale, FormatSettings& settings)
{
    for (int day = 0; day < 7; ++day) {
        const int qtDay = day == 0 ? 7 : day; // Qt counts from Monday
        settings.shortDayNames[day] = locale.dayName(qtDay, QLocale::ShortFormat);
        settings.longDayNames[day] = locale.dayName(qtDay, QLocale::LongFormat);
    }
    for (int month = 0; month < 12; ++month) {
        settings.shortMonthNames[month] = locale.monthName(month + 1, QLocale::ShortFormat);
        settings.longMonthNames[month] = locale.monthName(month + 1, QLocale::LongFormat);
    }
}

QChar firstOr(const QString& text, QChar fallback)
{
    return text.isEmpty() ? fallback : text.front();
}

QByteArray categoryLocale(const char* category)
{
    for (const char* variable : {"LC_ALL", category, "LANG"}) {
        const QByteArray name = qgetenv(variable);
        if (!name.isEmpty())
            return name;
    }
    return QByteArrayLiteral("C");
}

// "C", "POSIX" and their variants with a character set ("C.UTF-8") or a modifier.
bool isCLocale(QByteArray name)
{
    if (const qsizetype modifier = name.indexOf('@'); modifier >= 0)
        name.truncate(modifier);
    if (const qsizetype codeset = name.indexOf('.'); codeset >= 0)
        name.truncate(codeset);
    return name == "C" || name == "POSIX";
}

} // namespace

FormatSettings::FormatSettings()
{
    takeNames(QLocale::c(), *this);
}

FormatSettings::Fallbacks FormatSettings::Fallbacks::fromEnvironment()
{
    return {isCLocale(categoryLocale("LC_TIME")), isCLocale(categoryLocale("LC_NUMERIC"))};
}

FormatSettings FormatSettings::fromSystem()
{
    return fromLocale(QLocale::system(), Fallbacks::fromEnvironment());
}

FormatSettings FormatSettings::fromLocale(const QLocale& locale)
{
    return fromLocale(locale, Fallbacks{});
}

FormatSettings FormatSettings::fromLocale(const QLocale& locale, Fallbacks fallbacks)
{
    FormatSettings settings;
    takeNames(locale, settings);
    if (!fallbacks.decimalSeparator)
        settings.decimalSeparator = firstOr(locale.decimalPoint(), u'.');
    if (fallbacks.dateAndTime)
        return settings;

    const QString datePattern = locale.dateFormat(QLocale::ShortFormat);
    settings.dateSeparator = firstDateSeparator(datePattern);
    if (settings.dateSeparator.isNull())
        settings.dateSeparator = u'/';
    readTimePattern(locale.timeFormat(QLocale::ShortFormat), settings);
    if (!datePattern.isEmpty())
        settings.shortDatePattern = translateDatePattern(datePattern, settings);

    if (!locale.amText().isEmpty())
        settings.morningDesignator = locale.amText();
    if (!locale.pmText().isEmpty())
        settings.afternoonDesignator = locale.pmText();
    return settings;
}

QString FormatSettings::longTimePattern() const
{
    QString pattern = hourLeadingZero ? QStringLiteral("hh:mm:ss") : QStringLiteral("h:mm:ss");
    if (clock == Clock::TwelveHour) {
        pattern = designatorPosition == DesignatorPosition::Before
                      ? QStringLiteral("AMPM ") + pattern
                      : pattern + QStringLiteral(" AMPM");
    }
    return pattern;
}
