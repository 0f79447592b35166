/*
 * Qt Test cases for the platform layer: the text codec in its UTF-8 and Windows-1250 kinds, the
 * byte list and memo containers with their capacity limits, the title taken from a program path,
 * the closing full stop added to messages, and the system error text. Most checks are data driven:
 * each `_data` slot declares columns and rows, and the slot of the same name reads one row at a
 * time with QFETCH. Codec kinds travel through the tables as int and are cast back to
 * TextCodec::Kind before a codec is built. Most codec checks go both ways, decoding bytes and
 * encoding the result, so a row passes only if the bytes come back unchanged.
 */
#include "app/ErrorReport.h"
#include "platform/ByteList.h"
#include "platform/Exceptions.h"
#include "platform/ShownText.h"
#include "platform/SystemError.h"
#include "platform/TMemo.h"
#include "platform/TextCodec.h"

#include <QTest>

#include <cerrno>

// QTest runs each private slot as a test function; a slot ending in _data fills the table for its
// namesake, which then runs once per row.
class TestPlatform : public QObject {
    Q_OBJECT
private slots:
    void codecRoundTripsEveryByte_data();
    void codecRoundTripsEveryByte();
    void codecShowsText_data();
    void codecShowsText();
    void unwritableCharacterBecomesQuestionMark();
    void prefixIgnoringCase_data();
    void prefixIgnoringCase();
    void shownPrefix_data();
    void shownPrefix();
    void byteListCapacity();
    void byteListRemoveShiftsLaterEntries();
    void memo();
    void applicationTitle_data();
    void applicationTitle();
    void fullStopRule_data();
    void fullStopRule();
    void systemErrorTextIsTrimmed();
};

void TestPlatform::codecRoundTripsEveryByte_data()
{
    QTest::addColumn<int>("kind");
    QTest::newRow("utf-8") << int(TextCodec::Kind::Utf8);
    QTest::newRow("windows-1250") << int(TextCodec::Kind::Windows1250);
}

void TestPlatform::codecRoundTripsEveryByte()
{
    QFETCH(int, kind);
    const TextCodec codec(static_cast<TextCodec::Kind>(kind));
    QByteArray all;
    // Starts at 1, so this run holds every nonzero byte once in rising order; the zero byte is
    // checked on its own in the next loop.
    for (int b = 1; b < 256; ++b)
        all += char(b);
    // Decoding must lose nothing: whatever decode makes of a byte, encode turns it back into that
    // same byte.
    QCOMPARE(codec.encode(codec.decode(all)), all);
    // Every single byte, and invalid or truncated UTF-8 sequences among valid ones.
    for (int b = 0; b < 256; ++b) {
        const QByteArray one(1, char(b));
        QCOMPARE(codec.encode(codec.decode(one)), one);
    }
    for (const QByteArray& bytes :
         {QByteArray("\xC3\xA9\xC3"), QByteArray("a\xE2\x82"), QByteArray("\xED\xB2\x80"),
          QByteArray("\xF0\x9F\x98\x80!"), QByteArray("\xC0\xAF"), QByteArray("\xFF\xFE")})
        QCOMPARE(codec.encode(codec.decode(bytes)), bytes);
}

void TestPlatform::codecShowsText_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("shown");
    const int utf8 = int(TextCodec::Kind::Utf8);
    const int cp1250 = int(TextCodec::Kind::Windows1250);
    QTest::newRow("utf-8 text") << utf8 << QByteArray("\xC3\xA1rv\xC3\xADz") << u"árvíz"_qs;
    // A byte that is not valid UTF-8 decodes to one character of its own, which encode maps back
    // to the same byte.
    QTest::newRow("utf-8 stray byte") << utf8 << QByteArray("a\xE1") << u"a\xDCE1"_qs;
    QTest::newRow("1250 letters") << cp1250 << QByteArray("\xE1rv\xEDz \xF5") << u"árvíz ő"_qs;
    // A byte the code page leaves undefined decodes to the code point with the same value, and
    // encodes back to it.
    QTest::newRow("1250 undefined byte") << cp1250 << QByteArray("\x81") << u"\x81"_qs;
    QTest::newRow("1250 euro") << cp1250 << QByteArray("\x80") << u"€"_qs;
}

void TestPlatform::codecShowsText()
{
    QFETCH(int, kind);
    QFETCH(QByteArray, bytes);
    QFETCH(QString, shown);
    const TextCodec codec(static_cast<TextCodec::Kind>(kind));
    QCOMPARE(codec.decode(bytes), shown);
    QCOMPARE(codec.encode(shown), bytes);
}

void TestPlatform::unwritableCharacterBecomesQuestionMark()
{
    const TextCodec codec(TextCodec::Kind::Windows1250);
    // A character the code page cannot hold is written as '?', so encoding can lose text where
    // decoding never does.
    QCOMPARE(codec.encode(u"a中b"), QByteArray("a?b"));
    QCOMPARE(TextCodec::kindFromName("Windows-1250"), TextCodec::Kind::Windows1250);
    // An empty name falls back to UTF-8.
    QCOMPARE(TextCodec::kindFromName(""), TextCodec::Kind::Utf8);
}

void TestPlatform::prefixIgnoringCase_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<QByteArray>("entry");
    QTest::addColumn<QByteArray>("prefix");
    QTest::addColumn<bool>("matches");
    const int utf8 = int(TextCodec::Kind::Utf8);
    const int cp1250 = int(TextCodec::Kind::Windows1250);
    QTest::newRow("ascii") << utf8 << QByteArray("Apricot") << QByteArray("apr") << true;
    QTest::newRow("ascii differs") << utf8 << QByteArray("apple") << QByteArray("apr") << false;
    // A prefix longer than the entry never matches, and an empty prefix always does.
    QTest::newRow("longer prefix") << utf8 << QByteArray("ap") << QByteArray("apple") << false;
    QTest::newRow("empty prefix") << utf8 << QByteArray("x") << QByteArray() << true;
    // Case is folded on decoded characters rather than on raw bytes, so an accented capital
    // matches its lower-case form in either encoding; the '1250 differs' row shows accents are not
    // stripped.
    QTest::newRow("utf-8 accents")
        << utf8 << QByteArray("\xC3\x81rv\xC3\xADz") << QByteArray("\xC3\xA1R") << true;
    QTest::newRow("1250 accents") << cp1250 << QByteArray("\xC1rv") << QByteArray("\xE1R") << true;
    QTest::newRow("1250 differs") << cp1250 << QByteArray("\xC1rv") << QByteArray("ar") << false;
}

void TestPlatform::prefixIgnoringCase()
{
    QFETCH(int, kind);
    QFETCH(QByteArray, entry);
    QFETCH(QByteArray, prefix);
    QFETCH(bool, matches);
    const TextCodec codec(static_cast<TextCodec::Kind>(kind));
    QCOMPARE(codec.startsWithIgnoringCase(entry, prefix), matches);
}

void TestPlatform::shownPrefix_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<int>("maxCharacters");
    QTest::addColumn<QString>("shown");
    QTest::addColumn<bool>("whole");
    const int utf8 = int(TextCodec::Kind::Utf8);
    const int cp1250 = int(TextCodec::Kind::Windows1250);
    QTest::newRow("fits") << utf8 << QByteArray("abc") << 3 << u"abc"_qs << true;
    QTest::newRow("cut") << utf8 << QByteArray("abcd") << 3 << u"abc"_qs << false;
    QTest::newRow("empty") << utf8 << QByteArray() << 3 << QString() << true;
    QTest::newRow("two-byte characters fit")
        << utf8 << QByteArray("\xC3\xA9\xC3\xA9\xC3\xA9") << 3 << u"ééé"_qs << true;
    // Forty three-byte characters cut to a limit of two: only the first two are shown, and whole
    // is false because bytes are left over.
    QTest::newRow("three-byte characters cut")
        << utf8 << QByteArray("\xE2\x82\xAC").repeated(40) << 2 << u"€€"_qs << false;
    // The last character needs two UTF-16 units, which would make three against a limit of two, so
    // it is dropped whole instead of being split.
    QTest::newRow("pair not split")
        << utf8 << QByteArray("a\xF0\x9F\x98\x80") << 2 << u"a"_qs << false;
    // The stray byte counts as one character, so 'a' plus that byte fits the limit of two and the
    // prefix is whole.
    QTest::newRow("stray byte kept") << utf8 << QByteArray("a\xE1") << 2 << u"a\xDCE1"_qs << true;
    QTest::newRow("windows-1250 cut")
        << cp1250 << QByteArray("\xE1rv\xEDz").repeated(100) << 4 << u"árví"_qs << false;
}

void TestPlatform::shownPrefix()
{
    QFETCH(int, kind);
    QFETCH(QByteArray, bytes);
    QFETCH(int, maxCharacters);
    QFETCH(QString, shown);
    QFETCH(bool, whole);
    const TextCodec codec(static_cast<TextCodec::Kind>(kind));
    const shownText::Prefix prefix = shownText::decodePrefix(codec, bytes, maxCharacters);
    QCOMPARE(prefix.text, shown);
    QCOMPARE(prefix.whole, whole);
}

void TestPlatform::byteListCapacity()
{
    ByteList list;
    // Limits of 3 entries and 5 bytes in all, as the comments on the throwing appends below count
    // them.
    list.setCapacity({3, 5});
    list.append("ab");
    list.append("cd");
    QVERIFY_THROWS_EXCEPTION(EStringListError, list.append("ef")); // 6 bytes > 5
    list.append("e");
    QVERIFY_THROWS_EXCEPTION(EStringListError, list.append("")); // 4 entries > 3
    // Both failed appends left the list as it was: three entries ending with "e".
    QCOMPARE(list.size(), 3);
    QCOMPARE(list.at(2), QByteArrayView("e"));
}

void TestPlatform::byteListRemoveShiftsLaterEntries()
{
    ByteList list;
    for (const char* entry : {"one", "", "three", "four"})
        list.append(entry);
    // Removing index 0 shifts the empty entry to index 0, so the second removal takes "three" and
    // leaves "" and "four".
    list.removeAt(0);
    list.removeAt(1);
    QCOMPARE(list.size(), 2);
    QCOMPARE(list.at(0), QByteArrayView(""));
    QCOMPARE(list.at(1), QByteArrayView("four"));
}

void TestPlatform::memo()
{
    TMemo memo;
    memo.addLine("a");
    QCOMPARE(memo.text(), QByteArray("a\r\n"));
    // A lone CR, a lone LF and a CRLF each become one CRLF: the input's trailing LF and CR turn
    // into the last two line ends.
    memo.replace("x\ry\nz\r\n\n\r");
    QCOMPARE(memo.text(), QByteArray("x\r\ny\r\nz\r\n\r\n\r\n"));
    memo.setCapacity(12);
    QVERIFY_THROWS_EXCEPTION(EOutOfResources, memo.replace("0123456789abc"));
    QVERIFY_THROWS_EXCEPTION(EOutOfResources, memo.addLine("too long for it"));
    // Failed calls leave the text untouched, even though its 13 bytes already exceed the new
    // capacity of 12.
    QCOMPARE(memo.text(), QByteArray("x\r\ny\r\nz\r\n\r\n\r\n"));
}

void TestPlatform::applicationTitle_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("title");
    QTest::newRow("plain") << u"/usr/bin/lexmorix"_qs << u"lexmorix"_qs;
    QTest::newRow("basic") << u"/opt/lexmorix-basic"_qs << u"lexmorix-basic"_qs;
    // The title is the file name up to its first dot, with its first letter kept as it is and the
    // rest lower-cased, as the 'plain' and 'upper case' rows also show.
    QTest::newRow("cut at first dot") << u"/x/LexMora.Setup.exe"_qs << u"Lexmora"_qs;
    QTest::newRow("upper case") << u"PROGRAM"_qs << u"Program"_qs;
}

void TestPlatform::applicationTitle()
{
    QFETCH(QString, path);
    QFETCH(QString, title);
    QCOMPARE(::applicationTitle(path), title);
}

void TestPlatform::fullStopRule_data()
{
    QTest::addColumn<QString>("message");
    QTest::addColumn<QString>("shown");
    QTest::newRow("letter") << u"Stream write error"_qs << u"Stream write error."_qs;
    QTest::newRow("full stop") << u"Done."_qs << u"Done."_qs;
    QTest::newRow("blank") << u"a "_qs << u"a "_qs;
    QTest::newRow("exclamation") << u"a!"_qs << u"a!"_qs;
    QTest::newRow("quotation mark") << u"'x'"_qs << u"'x'"_qs;
    QTest::newRow("comma") << u"a,"_qs << u"a,"_qs;
    QTest::newRow("hyphen") << u"a-"_qs << u"a-"_qs;
    // Endings at or before '.' in character order (blank, '!', quote, comma, hyphen, full stop)
    // get nothing added; '/' comes just after and gets one.
    QTest::newRow("slash sorts after") << u"a/"_qs << u"a/."_qs;
    QTest::newRow("digit") << u"I/O error 5"_qs << u"I/O error 5."_qs;
    // An empty message stays empty; no full stop is added to it.
    QTest::newRow("empty") << QString() << QString();
}

void TestPlatform::fullStopRule()
{
    QFETCH(QString, message);
    QFETCH(QString, shown);
    QCOMPARE(withClosingFullStop(message), shown);
}

void TestPlatform::systemErrorTextIsTrimmed()
{
    const QString text = systemErrorText(ENOENT);
    QVERIFY(!text.isEmpty());
    QVERIFY(!text.endsWith(u'.') && !text.endsWith(u' '));
}

// Runs the tests with a core application only, without a GUI.
QTEST_GUILESS_MAIN(TestPlatform)
#include "tst_platform.moc"
