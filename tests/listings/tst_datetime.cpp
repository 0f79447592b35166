// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/Lexmora.h"
#include "fields/TComboBox.h"
#include "listings/DateTimeFormat.h"
#include "listings/DateTimeValue.h"
#include "listings/FormatSettings.h"
#include "lists/storage/ListModel.h"
#include "support/FormControls.h"
#include "support/TestWorkspace.h"
#include "support/WindowFixture.h"

#include <QDateTime>
#include <QLocale>
#include <QSignalSpy>
#include <QTest>

#include <limits>
#include <optional>
#include <utility>

namespace {

// Builds a moment from plain calendar fields through the QDate and QTime constructor, so it is
// local time; msec defaults to 0, which most rows rely on to test whole seconds.
QDateTime at(int year, int month, int day, int hour, int minute, int second, int msec = 0)
{
    return QDateTime(QDate(year, month, day), QTime(hour, minute, second, msec));
}

// Every check converts through DateTimeValue::fromDateTime, so the split into days and
// milliseconds that is tested is the same one the commands use.
DateTimeValue valueAt(const QDateTime& moment)
{
    return DateTimeValue::fromDateTime(moment);
}

// The commands read this moment instead of the system clock while it lives.
class FixedClock {
public:
    // replaceClock installs a clock that always returns moment and hands back the clock it
    // replaced; that previous clock is kept so the destructor can put it back.
    explicit FixedClock(const QDateTime& moment)
        : m_previous(replaceClock([moment] { return moment; }))
    {
    }
    // Restores the clock that was in place before, so a later test reads whatever clock was there
    // before this object existed.
    ~FixedClock() { replaceClock(std::move(m_previous)); }
    // Copying is deleted because a copy would restore the previous clock a second time when it is
    // destroyed.
    FixedClock(const FixedClock&) = delete;
    FixedClock& operator=(const FixedClock&) = delete;

private:
    // Holds the clock that replaceClock returned; it is moved back into place on destruction.
    WallClock m_previous;
};

// Turns three flags into FormatSettings and leaves every other field at its default; readableText
// relies on the default short date pattern giving 12/14/24.
FormatSettings hourSettings(bool twelveHour, bool leadingZero, bool designatorBefore)
{
    FormatSettings settings;
    settings.clock =
        twelveHour ? FormatSettings::Clock::TwelveHour : FormatSettings::Clock::TwentyFourHour;
    settings.hourLeadingZero = leadingZero;
    settings.designatorPosition = designatorBefore ? FormatSettings::DesignatorPosition::Before
                                                   : FormatSettings::DesignatorPosition::After;
    return settings;
}

// What a window shows apart from the two field texts.
struct WindowState {
    // Entry lists of the two combo boxes, read through WindowFixture::entries.
    QByteArrayList primaryList, secondaryList;
    // Chosen entry of each combo box as itemIndex reports it.
    int primaryIndex, secondaryIndex;
    // The counter text the window shows, compared as a whole string.
    QString counter;
    // The defaulted comparison checks every member, so one changed list, index or counter makes
    // two states unequal.
    bool operator==(const WindowState&) const = default;
};

// Takes a snapshot of both combo boxes and the counter so that one comparison can show whether a
// command touched anything beyond its field text.
WindowState stateOf(const WindowFixture& window)
{
    const TForm1& form = window.form();
    return {WindowFixture::entries(*controls::ComboBox1(form)),
            WindowFixture::entries(*controls::ComboBox2(form)),
            controls::ComboBox1(form)->itemIndex(), controls::ComboBox2(form)->itemIndex(),
            window.counter()};
}

// Sets the locale variables of the environment while it lives; an empty value unsets one.
class LocaleEnvironment {
public:
    // Walks kVariables in order, saving each variable's state and then setting or unsetting it; a
    // list shorter than four unsets the rest, so {"C"} sets LC_ALL=C and unsets LC_TIME,
    // LC_NUMERIC and LANG.
    explicit LocaleEnvironment(const QStringList& values)
    {
        for (qsizetype i = 0; i < kVariables.size(); ++i) {
            const char* name = kVariables[i];
            // std::optional tells an unset variable apart from one set to an empty value, so the
            // destructor can restore either case exactly.
            m_previous.append(qEnvironmentVariableIsSet(name) ? std::optional(qgetenv(name))
                                                              : std::nullopt);
            set(name, i < values.size() && !values[i].isEmpty()
                          ? std::optional(values[i].toLatin1())
                          : std::nullopt);
        }
    }
    // Puts each variable back as it was, unsetting the ones that were unset, so each test row
    // starts from the same environment it found.
    ~LocaleEnvironment()
    {
        for (qsizetype i = 0; i < kVariables.size(); ++i)
            set(kVariables[i], m_previous[i]);
    }
    // Copying is deleted so the saved environment is restored only once.
    LocaleEnvironment(const LocaleEnvironment&) = delete;
    LocaleEnvironment& operator=(const LocaleEnvironment&) = delete;

    // In this order in the values given.
    static inline const QList<const char*> kVariables{"LC_ALL", "LC_TIME", "LC_NUMERIC", "LANG"};

private:
    // With a value this sets the variable; with nullopt it removes it.
    static void set(const char* name, const std::optional<QByteArray>& value)
    {
        if (value)
            qputenv(name, *value);
        else
            qunsetenv(name);
    }
    // One saved state per entry of kVariables, at the same index.
    QList<std::optional<QByteArray>> m_previous;
};

} // namespace

// Qt Test runs each private slot as a test; a slot ending in _data fills the rows that the slot of
// the same name fetches with QFETCH.
class TestDateTime : public QObject {
    Q_OBJECT
private slots:
    void valueCountsDaysSince1899_data();
    void valueCountsDaysSince1899();
    void tokens_data();
    void tokens();
    void readableText_data();
    void readableText();
    void dayNumber_data();
    void dayNumber();
    void localePatterns_data();
    void localePatterns();
    void anyValueIsWritten_data();
    void anyValueIsWritten();
    void cLocaleCategories_data();
    void cLocaleCategories();
    void cLocaleGivesTheFallbackRows_data();
    void cLocaleGivesTheFallbackRows();
    void windowUnderTheCLocale();

    void commandReplacesOnlyItsFieldText_data();
    void commandReplacesOnlyItsFieldText();
    void localeChangeTakesTheSettingsAgain();
};

// Day zero is 30 December 1899, so 1 January 2000 comes 36526 days later.
void TestDateTime::valueCountsDaysSince1899_data()
{
    QTest::addColumn<QDateTime>("moment");
    QTest::addColumn<qint64>("days");
    QTest::addColumn<int>("msecs");

    QTest::newRow("day zero") << at(1899, 12, 30, 0, 0, 0) << qint64(0) << 0;
    QTest::newRow("2000") << at(2000, 1, 1, 0, 0, 0) << qint64(36526) << 0;
    // 14:57:46.200 gives 14×3600000 + 57×60000 + 46×1000 + 200 = 53866200 milliseconds into the
    // day.
    QTest::newRow("worked example")
        << at(2024, 12, 14, 14, 57, 46, 200) << qint64(45640) << 53866200;
    // 86399999 is one less than the 86400000 milliseconds in a day, so the last moment of a day
    // stays on that day.
    QTest::newRow("last millisecond")
        << at(2024, 12, 14, 23, 59, 59, 999) << qint64(45640) << 86399999;
}

void TestDateTime::valueCountsDaysSince1899()
{
    QFETCH(QDateTime, moment);
    QFETCH(qint64, days);
    QFETCH(int, msecs);
    const DateTimeValue value = valueAt(moment);
    QCOMPARE(value.days, days);
    QCOMPARE(value.msecs, msecs);
    // date() must map the day count back to the calendar date it came from.
    QCOMPARE(value.date(), moment.date());
    // toDays adds the fraction of the day; in the worked example that is 45640 + 53866200/86400000
    // = 45640.62345138889.
    QCOMPARE(value.toDays(), double(days) + double(msecs) / 86400000.0);
}

void TestDateTime::tokens_data()
{
    QTest::addColumn<QString>("pattern");
    QTest::addColumn<QDateTime>("moment");
    QTest::addColumn<QString>("expected");

    // With default FormatSettings the h token uses the 12-hour clock, so 13:05 is written with
    // hour 1.
    const QDateTime tuesday = at(2024, 3, 5, 13, 5, 9); // a Tuesday
    QTest::newRow("day and month numbers") << "d/m/yy" << tuesday << "5/3/24";
    QTest::newRow("two-digit day and month") << "dd/mm/yyyy" << tuesday << "05/03/2024";
    QTest::newRow("two-digit day stays two") << "dd" << at(2024, 3, 25, 0, 0, 0) << "25";
    QTest::newRow("weekday names") << "ddd dddd" << tuesday << "Tue Tuesday";
    QTest::newRow("sunday") << "dddd" << at(2024, 3, 3, 0, 0, 0) << "Sunday";
    QTest::newRow("month names") << "mmm mmmm" << tuesday << "Mar March";
    QTest::newRow("lone y is the short year") << "y" << tuesday << "24";
    QTest::newRow("three y are all digits") << "yyy" << tuesday << "2024";
    QTest::newRow("short year keeps its zero") << "yy" << at(2005, 1, 1, 0, 0, 0) << "05";
    QTest::newRow("m after an hour is minutes") << "h:m" << tuesday << "1:5";
    QTest::newRow("month, hour, minutes") << "m h mm" << tuesday << "3 1 05";
    // A letter that is not part of a token between h and m ends the hour context, so this m is the
    // month again, 3.
    QTest::newRow("another letter ends the hour") << "h x m" << tuesday << "1 x 3";
    QTest::newRow("quoted text keeps the hour") << "hh'h'mm" << tuesday << "01h05";
    QTest::newRow("letters in either case")
        << "DD/MM/YY HH:NN:SS" << tuesday << "05/03/24 01:05:09";
    // A run of m letters in mixed case is read letter by letter: Mm gives two single-digit months,
    // 33, while MM gives one two-digit month, 03.
    QTest::newRow("a run is one character") << "Mm MM" << tuesday << "33 03";
    QTest::newRow("n and s") << "n:s nn:ss" << at(2024, 3, 5, 7, 4, 3) << "4:3 04:03";
    QTest::newRow("ampm in any case") << "ampm AMPM AmPm" << tuesday << "pm pm pm";
    QTest::newRow("morning designator") << "AMPM" << at(2024, 3, 5, 11, 59, 59) << "am";
    QTest::newRow("afternoon from noon") << "AMPM" << at(2024, 3, 5, 12, 0, 0) << "pm";
    QTest::newRow("a alone is itself") << "a" << tuesday << "a";
    QTest::newRow("quoted text") << "'d/m' \"h:n\"" << tuesday << "d/m h:n";
    // An opening quote with no closing quote makes the rest of the pattern text.
    QTest::newRow("unclosed quote") << "d 'yy" << tuesday << "5 yy";
    QTest::newRow("other characters") << "d.-x!" << tuesday << "5.-x!";
    // On the 12-hour clock both hour 0 and hour 12 are written as 12, and hour 23 as 11.
    QTest::newRow("12-hour midnight") << "h" << at(2024, 3, 5, 0, 30, 0) << "12";
    QTest::newRow("12-hour noon") << "h" << at(2024, 3, 5, 12, 30, 0) << "12";
    QTest::newRow("12-hour evening") << "hh" << at(2024, 3, 5, 23, 0, 0) << "11";
}

void TestDateTime::tokens()
{
    QFETCH(QString, pattern);
    QFETCH(QDateTime, moment);
    QFETCH(QString, expected);
    // Default FormatSettings are used, so only the pattern decides the output.
    QCOMPARE(formatDateTime(pattern, valueAt(moment), FormatSettings()), expected);
}

void TestDateTime::readableText_data()
{
    QTest::addColumn<bool>("twelveHour");
    QTest::addColumn<bool>("leadingZero");
    QTest::addColumn<bool>("designatorBefore");
    QTest::addColumn<QDateTime>("moment");
    QTest::addColumn<QString>("expected");

    // 13:05:09 tests the 12-hour conversion, the leading zero and where the designator goes.
    const QDateTime afternoon = at(2024, 12, 14, 13, 5, 9);
    QTest::newRow("12-hour, designator after")
        << true << false << false << afternoon << "12/14/24 1:05:09 pm";
    QTest::newRow("leading zero") << true << true << false << afternoon << "12/14/24 01:05:09 pm";
    QTest::newRow("designator before")
        << true << false << true << afternoon << "12/14/24 pm 1:05:09";
    QTest::newRow("half past midnight")
        << true << false << false << at(2024, 12, 14, 0, 30, 0) << "12/14/24 12:30:00 am";
    QTest::newRow("24-hour") << false << false << false << afternoon << "12/14/24 13:05:09";
    QTest::newRow("24-hour early")
        << false << true << false << at(2024, 12, 14, 0, 30, 0) << "12/14/24 00:30:00";
    // 999 milliseconds past midnight still gives the date alone, since the readable text has no
    // milliseconds; the next row shows that one second brings the time back.
    QTest::newRow("midnight is the date alone")
        << true << false << false << at(2024, 12, 14, 0, 0, 0, 999) << "12/14/24";
    QTest::newRow("a second past midnight")
        << true << false << false << at(2024, 12, 14, 0, 0, 1) << "12/14/24 12:00:01 am";
}

void TestDateTime::readableText()
{
    QFETCH(bool, twelveHour);
    QFETCH(bool, leadingZero);
    QFETCH(bool, designatorBefore);
    QFETCH(QDateTime, moment);
    QFETCH(QString, expected);
    // Only the hour settings differ between rows; the date pattern stays the default.
    const FormatSettings settings = hourSettings(twelveHour, leadingZero, designatorBefore);
    QCOMPARE(readableDateTime(valueAt(moment), settings), expected);
}

void TestDateTime::dayNumber_data()
{
    QTest::addColumn<double>("days");
    QTest::addColumn<QChar>("separator");
    QTest::addColumn<QString>("expected");

    // The expected texts keep at most 15 significant digits, so 45640.62345138889 becomes
    // 45640.6234513889.
    const double example = valueAt(at(2024, 12, 14, 14, 57, 46, 200)).toDays();
    QTest::newRow("worked example") << example << QChar(u'.') << "45640.6234513889";
    QTest::newRow("comma separator") << example << QChar(u',') << "45640,6234513889";
    QTest::newRow("noon") << valueAt(at(2024, 12, 14, 12, 0, 0)).toDays() << QChar(u'.')
                          << "45640.5";
    QTest::newRow("midnight") << valueAt(at(2024, 12, 14, 0, 0, 0)).toDays() << QChar(u'.')
                              << "45640";
    // 86399999/86400000 = 0.99999998842…, which to 15 significant digits is 45640.9999999884 and
    // does not reach the next day.
    QTest::newRow("last millisecond")
        << valueAt(at(2024, 12, 14, 23, 59, 59, 999)).toDays() << QChar(u'.') << "45640.9999999884";
    // This literal lies so close to 45641 that at 15 significant digits it becomes the whole
    // number, written with no separator.
    QTest::newRow("rounds up to the next day") << 45640.9999999999999 << QChar(u'.') << "45641";
    QTest::newRow("day zero") << 0.0 << QChar(u'.') << "0";
    // Very small and very large values are both written in plain decimal notation, never with an
    // exponent.
    QTest::newRow("no exponent when small") << 0.00001 << QChar(u'.') << "0.00001";
    QTest::newRow("no exponent when large") << 1e17 << QChar(u'.') << "100000000000000000";
    // NaN and infinities become fixed upper-case words, so the separator does not appear in them.
    QTest::newRow("not a number") << qQNaN() << QChar(u'.') << "NAN";
    QTest::newRow("infinity") << qInf() << QChar(u',') << "INF";
    QTest::newRow("minus infinity") << -qInf() << QChar(u'.') << "-INF";
}

void TestDateTime::dayNumber()
{
    QFETCH(double, days);
    QFETCH(QChar, separator);
    QFETCH(QString, expected);
    QCOMPARE(dayNumberText(days, separator), expected);
}

void TestDateTime::localePatterns_data()
{
    QTest::addColumn<QString>("locale");
    QTest::addColumn<QString>("datePattern");
    QTest::addColumn<QString>("timePattern");
    QTest::addColumn<QString>("afternoon");
    QTest::addColumn<QString>("morning");
    QTest::addColumn<QString>("dayNumber");

    // The afternoon text is 13:05:09 and the morning text 00:30:00 on 14 December 2024.
    QTest::newRow("en_US") << "en_US"
                           << "m/d/yy"
                           << "h:mm:ss AMPM"
                           << "12/14/24 1:05:09 PM"
                           << "12/14/24 12:30:00 AM"
                           << "45640.6234513889";
    QTest::newRow("hu_HU") << "hu_HU"
                           << "yyyy. mm. dd."
                           << "h:mm:ss"
                           << "2024. 12. 14. 13:05:09"
                           << "2024. 12. 14. 0:30:00"
                           << "45640,6234513889";
    QTest::newRow("de_DE") << "de_DE"
                           << "dd.mm.yy"
                           << "hh:mm:ss"
                           << "14.12.24 13:05:09"
                           << "14.12.24 00:30:00"
                           << "45640,6234513889";
    QTest::newRow("ko_KR") << "ko_KR"
                           << "yy. m. d."
                           << "AMPM h:mm:ss" << QString::fromUtf8("24. 12. 14. 오후 1:05:09")
                           << QString::fromUtf8("24. 12. 14. 오전 12:30:00") << "45640.6234513889";
    // Quoted text in the locale's pattern stays text.
    QTest::newRow("bg_BG") << "bg_BG" << QString::fromUtf8("d.mm.yy г.") << "h:mm:ss"
                           << QString::fromUtf8("14.12.24 г. 13:05:09")
                           << QString::fromUtf8("14.12.24 г. 0:30:00") << "45640,6234513889";
    // A quoted word after the hour is no time separator.
    QTest::newRow("fr_CA") << "fr_CA"
                           << "yyyy-mm-dd"
                           << "hh:mm:ss"
                           << "2024-12-14 13:05:09"
                           << "2024-12-14 00:30:00"
                           << "45640,6234513889";
    // A day period ("B") is a designator: the 12-hour clock, the designator where it stands.
    QTest::newRow("zh_TW") << "zh_TW"
                           << "yyyy/m/d"
                           << "AMPM h:mm:ss" << QString::fromUtf8("2024/12/14 下午 1:05:09")
                           << QString::fromUtf8("2024/12/14 上午 12:30:00") << "45640.6234513889";
}

void TestDateTime::localePatterns()
{
    QFETCH(QString, locale);
    QFETCH(QString, datePattern);
    QFETCH(QString, timePattern);
    QFETCH(QString, afternoon);
    QFETCH(QString, morning);
    QFETCH(QString, dayNumber);

    // Only the locale is passed, so no C fallback applies and the patterns are the locale's own.
    const FormatSettings settings = FormatSettings::fromLocale(QLocale(locale));
    QCOMPARE(settings.shortDatePattern, datePattern);
    QCOMPARE(settings.longTimePattern(), timePattern);
    // The readable text is the short date, a space, then the long time; the afternoon row checks
    // the designator and the morning row checks the hour after midnight.
    QCOMPARE(readableDateTime(valueAt(at(2024, 12, 14, 13, 5, 9)), settings), afternoon);
    QCOMPARE(readableDateTime(valueAt(at(2024, 12, 14, 0, 30, 0)), settings), morning);
    const double example = valueAt(at(2024, 12, 14, 14, 57, 46, 200)).toDays();
    // The day number uses the locale's decimal separator, a comma for the German and Hungarian
    // rows.
    QCOMPARE(dayNumberText(example, settings.decimalSeparator), dayNumber);
}

// Extreme day and millisecond counts must still give some text for every token rather than
// failing.
void TestDateTime::anyValueIsWritten_data()
{
    QTest::addColumn<qint64>("days");
    QTest::addColumn<int>("msecs");
    QTest::addColumn<QString>("date");

    // Days beyond the calendar's range have no day, month or year and no names.
    QTest::newRow("last day") << std::numeric_limits<qint64>::max() << 0 << "0 00   0 00   00 0000";
    // The first possible day is paired with the last millisecond of a day.
    QTest::newRow("first day") << std::numeric_limits<qint64>::min() << 86399999
                               << "0 00   0 00   00 0000";
    // INT_MIN milliseconds on day 0 still give 30 December 1899, so milliseconds outside one day
    // do not move the date.
    QTest::newRow("milliseconds before the day") << qint64(0) << std::numeric_limits<int>::min()
                                                 << "30 30 Sat Saturday 12 12 Dec December 99 1899";
    QTest::newRow("milliseconds after the day") << qint64(45640) << std::numeric_limits<int>::max()
                                                << "14 14 Sat Saturday 12 12 Dec December 24 2024";
}

void TestDateTime::anyValueIsWritten()
{
    QFETCH(qint64, days);
    QFETCH(int, msecs);
    QFETCH(QString, date);
    // Built directly rather than through fromDateTime, so out-of-range counts reach the formatter
    // as they are.
    const DateTimeValue value{days, msecs};
    const FormatSettings settings;
    // The name tokens come out empty for days beyond the calendar, leaving only their separating
    // spaces, hence three spaces in a row.
    QCOMPARE(formatDateTime(u"d dd ddd dddd m mm mmm mmmm yy yyyy", value, settings), date);
    // For the time tokens only a non-empty result is required; their exact text is not fixed here.
    QVERIFY(!formatDateTime(u"h:nn:ss AMPM hh:mm", value, settings).isEmpty());
    QVERIFY(
        readableDateTime(value, settings).startsWith(formatDateTime(u"m/d/yy", value, settings)));
    QVERIFY(!dayNumberText(value.toDays(), u'.').isEmpty());
}

void TestDateTime::cLocaleCategories_data()
{
    // LC_ALL, LC_TIME, LC_NUMERIC, LANG; an empty value is unset.
    QTest::addColumn<QStringList>("environment");
    QTest::addColumn<bool>("dateAndTime");
    QTest::addColumn<bool>("decimalSeparator");

    // With none of the four variables set, both categories fall back to C.
    QTest::newRow("nothing set") << QStringList{} << true << true;
    QTest::newRow("LANG=C") << QStringList{"", "", "", "C"} << true << true;
    QTest::newRow("LANG=POSIX") << QStringList{"", "", "", "POSIX"} << true << true;
    QTest::newRow("LANG=C.UTF-8") << QStringList{"", "", "", "C.UTF-8"} << true << true;
    QTest::newRow("LANG=C.utf8") << QStringList{"", "", "", "C.utf8"} << true << true;
    // A German LANG with no category variables uses neither fallback.
    QTest::newRow("LANG=de_DE") << QStringList{"", "", "", "de_DE.UTF-8"} << false << false;
    QTest::newRow("C time only") << QStringList{"", "C", "", "de_DE.UTF-8"} << true << false;
    QTest::newRow("C numbers only")
        << QStringList{"", "de_DE.UTF-8", "POSIX", "de_DE.UTF-8"} << false << true;
    // LC_TIME and LC_NUMERIC take precedence over LANG, so a C LANG does not force the fallback on
    // them.
    QTest::newRow("German categories in a C language")
        << QStringList{"", "de_DE.UTF-8", "de_DE.UTF-8", "C.UTF-8"} << false << false;
    // LC_ALL takes precedence over both categories and over LANG.
    QTest::newRow("LC_ALL first") << QStringList{"C", "de_DE.UTF-8", "de_DE.UTF-8", "de_DE.UTF-8"}
                                  << true << true;
    QTest::newRow("LC_ALL German") << QStringList{"de_DE.UTF-8", "C", "C", "C"} << false << false;
}

void TestDateTime::cLocaleCategories()
{
    QFETCH(QStringList, environment);
    QFETCH(bool, dateAndTime);
    QFETCH(bool, decimalSeparator);
    // Each row sets its own environment, and the previous one is restored when set goes out of
    // scope at the end of the row.
    const LocaleEnvironment set(environment);
    // fromEnvironment reads the variables as they stand now, so it must be called while set is
    // alive.
    const FormatSettings::Fallbacks fallbacks = FormatSettings::Fallbacks::fromEnvironment();
    QCOMPARE(fallbacks.dateAndTime, dateAndTime);
    QCOMPARE(fallbacks.decimalSeparator, decimalSeparator);
}

void TestDateTime::cLocaleGivesTheFallbackRows_data()
{
    QTest::addColumn<QString>("locale");
    QTest::addColumn<bool>("cTime");
    QTest::addColumn<bool>("cNumbers");
    QTest::addColumn<QString>("readable");
    QTest::addColumn<QString>("dayNumber");

    // 15 December 2026 at 04:56:07.250.
    QTest::newRow("C") << "C" << true << true << "12/15/26 4:56:07 am"
                       << "46371.2056394676";
    QTest::newRow("C time, German numbers") << "de_DE" << true << false << "12/15/26 4:56:07 am"
                                            << "46371,2056394676";
    QTest::newRow("German time, C numbers") << "de_DE" << false << true << "15.12.26 04:56:07"
                                            << "46371.2056394676";
}

void TestDateTime::cLocaleGivesTheFallbackRows()
{
    QFETCH(QString, locale);
    QFETCH(bool, cTime);
    QFETCH(bool, cNumbers);
    QFETCH(QString, readable);
    QFETCH(QString, dayNumber);
    // The second argument chooses, one category at a time, whether the C fallback replaces what
    // the locale gives for date and time and for the decimal separator.
    const FormatSettings settings = FormatSettings::fromLocale(QLocale(locale), {cTime, cNumbers});
    const DateTimeValue value = valueAt(at(2026, 12, 15, 4, 56, 7, 250));
    QCOMPARE(readableDateTime(value, settings), readable);
    QCOMPARE(dayNumberText(value.toDays(), settings.decimalSeparator), dayNumber);
}

void TestDateTime::windowUnderTheCLocale()
{
    // Sets LC_ALL=C and unsets the other three before the workspace and window are built, so the
    // window starts under the C locale.
    const LocaleEnvironment c({"C"});
    TestWorkspace workspace;
    WindowFixture window;
    window.showAndActivate();
    // The clock is created after the window, so it is destroyed first and the window never
    // outlives the fixed moment.
    FixedClock clock(at(2026, 12, 15, 4, 56, 7));
    window.trigger("DateTime1");
    // The expected text is the C fallback row: 12-hour clock, no leading zero, lower-case
    // designator after the time.
    QCOMPARE(controls::ComboBox1(window.form())->text(), QByteArray("12/15/26 4:56:07 am"));
}

// Both fields hold lists with entry 1 chosen, so that a command that touched more than its
// field's text would show.
static void prepareWindow(TestWorkspace& workspace, WindowFixture& window)
{
    // Both files hold two lines ending in CRLF, so each field's list has entries 0 and 1.
    workspace.writeFile(QStringLiteral("Phrase.log"), "apple\r\npear\r\n");
    workspace.writeFile(QStringLiteral("Mean.log"), "alma\r\nkorte\r\n");
    window.showAndActivate();
    // Pressing Down moves the first field to entry 1; the checks below confirm that the second
    // field shows korte and the counter reads 1.
    WindowFixture::press(*controls::ComboBox1(window.form()), Qt::Key_Down);
    QCOMPARE(controls::ComboBox2(window.form())->text(), QByteArray("korte"));
    QCOMPARE(window.counter(), QStringLiteral("Entry/Registration Counter:  1"));
}

void TestDateTime::commandReplacesOnlyItsFieldText_data()
{
    QTest::addColumn<QByteArray>("command");
    QTest::addColumn<QString>("locale");
    QTest::addColumn<bool>("intoPrimary");
    QTest::addColumn<QByteArray>("expected");

    // DateTime1 writes the readable text into the first field; imeCodeFormate1 writes the day
    // number into the second, with a comma under de_DE.
    QTest::newRow("date and time")
        << QByteArray("DateTime1") << "en_US" << true << QByteArray("12/14/24 2:57:46 PM");
    QTest::newRow("encoded format")
        << QByteArray("imeCodeFormate1") << "de_DE" << false << QByteArray("45640,6234513889");
}

void TestDateTime::commandReplacesOnlyItsFieldText()
{
    QFETCH(QByteArray, command);
    QFETCH(QString, locale);
    QFETCH(bool, intoPrimary);
    QFETCH(QByteArray, expected);

    TestWorkspace workspace;
    WindowFixture window;
    prepareWindow(workspace, window);
    TForm1& form = window.form();
    TComboBox& target = intoPrimary ? *controls::ComboBox1(form) : *controls::ComboBox2(form);
    TComboBox& other = intoPrimary ? *controls::ComboBox2(form) : *controls::ComboBox1(form);
    // The settings are set after prepareWindow, so the locale affects only the command's output
    // and not the lists prepared before.
    form.setFormatSettings(FormatSettings::fromLocale(QLocale(locale)));
    // The other field's text and the window state are captured after the settings change, so only
    // the command can explain a difference.
    const QByteArray otherText = other.text();
    const WindowState before = stateOf(window);
    // The spies count changed signals from both fields; setting text through the command must emit
    // none.
    QSignalSpy primaryChanges(controls::ComboBox1(form), &TComboBox::changed);
    QSignalSpy secondaryChanges(controls::ComboBox2(form), &TComboBox::changed);

    // The fixed moment is in place before the trigger and stays until the test ends.
    FixedClock clock(at(2024, 12, 14, 14, 57, 46, 200));
    window.trigger(command.constData());

    QCOMPARE(target.text(), expected);
    QCOMPARE(other.text(), otherText);
    WindowState after = stateOf(window);
    // Whether setting a field's text keeps its chosen entry is the field's own rule.
    int& targetIndex = intoPrimary ? after.primaryIndex : after.secondaryIndex;
    // The target's index after the command is overwritten with the one from before, so the
    // comparison below ignores it and checks everything else.
    targetIndex = intoPrimary ? before.primaryIndex : before.secondaryIndex;
    QVERIFY(after == before);
    QCOMPARE(primaryChanges.count(), 0);
    QCOMPARE(secondaryChanges.count(), 0);
    // The command must finish without showing any error dialog.
    QVERIFY(window.dialogs.errors.isEmpty());
}

void TestDateTime::localeChangeTakesTheSettingsAgain()
{
    TestWorkspace workspace;
    WindowFixture window;
    window.showAndActivate();
    TForm1& form = window.form();
    // These stale settings are easy to spot: the quoted pattern would write the word stale, and
    // '#' would become the day number's separator.
    FormatSettings stale;
    stale.shortDatePattern = QStringLiteral("'stale'");
    stale.decimalSeparator = u'#';
    form.setFormatSettings(stale);

    // The LocaleChange event must make the form take its settings from the system again; if the
    // form kept the stale settings, both comparisons below would fail.
    QEvent change(QEvent::LocaleChange);
    QCoreApplication::sendEvent(&form, &change);

    const QDateTime moment = at(2024, 12, 14, 14, 57, 46, 200);
    FixedClock clock(moment);
    window.trigger("DateTime1");
    window.trigger("imeCodeFormate1");
    // The expected texts are built from FormatSettings::fromSystem, so the test holds under
    // whatever locale the machine runs with.
    const FormatSettings system = FormatSettings::fromSystem();
    QCOMPARE(controls::ComboBox1(form)->text(), readableDateTime(valueAt(moment), system).toUtf8());
    QCOMPARE(controls::ComboBox2(form)->text(),
             dayNumberText(valueAt(moment).toDays(), system.decimalSeparator).toUtf8());
}

// QTEST_MAIN creates the application object and runs the slots; the moc include is needed because
// the Q_OBJECT class is declared in this .cpp file.
QTEST_MAIN(TestDateTime)
#include "tst_datetime.moc"
