// SPDX-License-Identifier: GPL-3.0-or-later
#include "io/TextCodec.h"

#include <QRandomGenerator>
#include <QTest>

// Tests TextCodec in both kinds: UTF-8, which keeps bytes that are not valid UTF-8 as units 0xDC00
// plus the byte so that encoding gives them back, and Windows-1250.
class TestTextCodec : public QObject {
    Q_OBJECT
private slots:
    void utf8ShowsAndKeepsEveryByte_data();
    void utf8ShowsAndKeepsEveryByte();
    void codecRoundTripsRandomBytes_data();
    void codecRoundTripsRandomBytes();
    void codecShowsText_data();
    void codecShowsText();
    void unwritableCharacterBecomesQuestionMark();
    void codePageNames_data();
    void codePageNames();
    void prefixIgnoringCase_data();
    void prefixIgnoringCase();
};

namespace {

// The text a string of UTF-16 units makes, built unit by unit: QString's own UTF-8 and UCS-4
// constructors would drop a U+FEFF.
QString units(std::initializer_list<char16_t> list)
{
    QString text;
    for (const char16_t unit : list)
        text += QChar(unit);
    return text;
}

} // namespace

void TestTextCodec::utf8ShowsAndKeepsEveryByte_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("shown");
    // A byte that is not part of valid UTF-8 shows as U+DC00 plus the byte.
    QTest::newRow("two-byte") << QByteArray("\xC3\xA9") << units({0xE9});
    QTest::newRow("three-byte") << QByteArray("\xE2\x82\xAC") << units({0x20AC});
    QTest::newRow("four-byte") << QByteArray("\xF0\x9F\x98\x80!") << units({0xD83D, 0xDE00, '!'});
    // A valid pair whose low half falls in 0xDC80–0xDCFF must still be encoded back as one
    // four-byte character. This works only because the unit follows a high surrogate, not because
    // of its value alone.
    QTest::newRow("four-byte, low half in the stand-in range")
        << QByteArray("\xF0\x9F\x92\x80") << units({0xD83D, 0xDC80});
    QTest::newRow("largest code point")
        << QByteArray("\xF4\x8F\xBF\xBF") << units({0xDBFF, 0xDFFF});
    // Code points above U+10FFFF are not decoded. Each of the four bytes is kept on its own, e.g.
    // 0xF4 becomes 0xDC00 + 0xF4 = 0xDCF4.
    QTest::newRow("past the largest code point")
        << QByteArray("\xF4\x90\x80\x80") << units({0xDCF4, 0xDC90, 0xDC80, 0xDC80});
    // A byte-order mark is never stripped, at any position, so encoding restores all three bytes.
    QTest::newRow("byte-order mark at the start")
        << QByteArray("\xEF\xBB\xBFword") << units({0xFEFF, 'w', 'o', 'r', 'd'});
    QTest::newRow("byte-order mark in the middle")
        << QByteArray("a\xEF\xBB\xBF\xC3\xA9") << units({'a', 0xFEFF, 0xE9});
    QTest::newRow("byte-order mark at the end")
        << QByteArray("\xC3\xA9\xEF\xBB\xBF") << units({0xE9, 0xFEFF});
    QTest::newRow("byte-order mark alone") << QByteArray("\xEF\xBB\xBF") << units({0xFEFF});
    QTest::newRow("two byte-order marks")
        << QByteArray("\xEF\xBB\xBF\xEF\xBB\xBF") << units({0xFEFF, 0xFEFF});
    QTest::newRow("replacement character") << QByteArray("\xEF\xBF\xBDx") << units({0xFFFD, 'x'});
    // UTF-8 forms of surrogates are rejected byte by byte.
    QTest::newRow("encoded high surrogate")
        << QByteArray("\xED\xA0\xBD") << units({0xDCED, 0xDCA0, 0xDCBD});
    // This form would decode to 0xDC80, the same unit that a lone byte 0x80 gives. Keeping it as
    // three units (0xDCED, 0xDCB2, 0xDC80) lets encoding tell the two apart.
    QTest::newRow("encoded low surrogate, as a stand-in would be")
        << QByteArray("\xED\xB2\x80") << units({0xDCED, 0xDCB2, 0xDC80});
    // Overlong forms are rejected, and each of their bytes is kept.
    QTest::newRow("overlong slash") << QByteArray("\xC0\xAF") << units({0xDCC0, 0xDCAF});
    QTest::newRow("overlong three-byte")
        << QByteArray("\xE0\x80\xAF") << units({0xDCE0, 0xDC80, 0xDCAF});
    QTest::newRow("overlong four-byte")
        << QByteArray("\xF0\x82\x82\xAC") << units({0xDCF0, 0xDC82, 0xDC82, 0xDCAC});
    // A cut-off sequence escapes only the bytes read so far. Decoding then resumes at the byte
    // that broke it.
    QTest::newRow("truncated two-byte at the end")
        << QByteArray("\xC3\xA9\xC3") << units({0xE9, 0xDCC3});
    QTest::newRow("truncated three-byte before text")
        << QByteArray("a\xE2\x82z") << units({'a', 0xDCE2, 0xDC82, 'z'});
    // Trace: F0 9F 98 start a four-byte form, but C3 is no continuation byte. So the three bytes
    // become 0xDCF0, 0xDC9F, 0xDC98, and C3 A9 then decodes as 0xE9.
    QTest::newRow("truncated four-byte before a valid one")
        << QByteArray("\xF0\x9F\x98\xC3\xA9") << units({0xDCF0, 0xDC9F, 0xDC98, 0xE9});
    QTest::newRow("truncated byte-order mark") << QByteArray("\xEF\xBB") << units({0xDCEF, 0xDCBB});
    QTest::newRow("lone continuation") << QByteArray("\x80") << units({0xDC80});
    QTest::newRow("bytes never in UTF-8") << QByteArray("\xFF\xFE") << units({0xDCFF, 0xDCFE});
    // The length is given explicitly, since the plain char-pointer constructor would stop at the
    // first NUL.
    QTest::newRow("NUL and controls") << QByteArray("\0\x01\x7F", 3) << units({0, 1, 0x7F});
}

void TestTextCodec::utf8ShowsAndKeepsEveryByte()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QString, shown);
    const TextCodec codec(TextCodec::Kind::Utf8);
    QCOMPARE(codec.decode(bytes), shown);
    // Decoding must lose nothing: encoding its result has to give back the exact input bytes.
    QCOMPARE(codec.encode(codec.decode(bytes)), bytes);
}

void TestTextCodec::codecRoundTripsRandomBytes_data()
{
    QTest::addColumn<int>("kind");
    QTest::newRow("utf-8") << int(TextCodec::Kind::Utf8);
    QTest::newRow("windows-1250") << int(TextCodec::Kind::Windows1250);
}

void TestTextCodec::codecRoundTripsRandomBytes()
{
    QFETCH(int, kind);
    const TextCodec codec(static_cast<TextCodec::Kind>(kind));
    // Every single byte value must round-trip in each kind, including Windows-1250 bytes that have
    // no letter of their own.
    for (int b = 0; b < 256; ++b) {
        const QByteArray one(1, char(b));
        QCOMPARE(codec.encode(codec.decode(one)), one);
    }
    // Bytes drawn mostly from the ones that make UTF-8 interesting: lead bytes, continuation
    // bytes, the pieces of a byte-order mark and of encoded surrogates, with some ASCII.
    static constexpr unsigned char kPieces[] = {
        0x00, 'a',  '\r', 0x7F, 0x80, 0x8F, 0x90, 0x9F, 0xA0, 0xBB, 0xBD, 0xBF, 0xC0, 0xC1,
        0xC2, 0xC3, 0xDF, 0xE0, 0xE2, 0xED, 0xEF, 0xF0, 0xF4, 0xF5, 0xF8, 0xFE, 0xFF};
    // A fixed seed makes the rounds the same on every run, so a failing input comes back each
    // time.
    QRandomGenerator random(20240511);
    for (int round = 0; round < 50000; ++round) {
        // bounded(1, 16) excludes 16, so the lengths run from 1 to 15 bytes.
        QByteArray bytes(random.bounded(1, 16), Qt::Uninitialized);
        for (char& byte : bytes) {
            // One byte in four is drawn from the full 0–255 range, and the rest from kPieces.
            byte = random.bounded(4) == 0 ? char(random.bounded(256))
                                          : char(kPieces[random.bounded(int(sizeof kPieces))]);
        }
        const QByteArray back = codec.encode(codec.decode(bytes));
        // The failure shows both byte strings in hex, so the failing input can be copied into a
        // data row.
        if (back != bytes)
            QFAIL(qPrintable(QStringLiteral("%1 came back as %2")
                                 .arg(QString::fromLatin1(bytes.toHex(' ')),
                                      QString::fromLatin1(back.toHex(' ')))));
    }
}

void TestTextCodec::codecShowsText_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("shown");
    const int utf8 = int(TextCodec::Kind::Utf8);
    const int cp1250 = int(TextCodec::Kind::Windows1250);
    QTest::newRow("utf-8 text") << utf8 << QByteArray("\xC3\xA1rv\xC3\xADz") << u"árvíz"_qs;
    // A lead byte at the end with nothing after it is shown as 0xDC00 + 0xE1.
    QTest::newRow("utf-8 stray byte") << utf8 << QByteArray("a\xE1") << u"a\xDCE1"_qs;
    QTest::newRow("1250 letters") << cp1250 << QByteArray("\xE1rv\xEDz \xF5") << u"árvíz ő"_qs;
    // A byte the code page leaves undefined is shown as the Unicode unit of the same number, so it
    // can still round-trip.
    QTest::newRow("1250 undefined byte") << cp1250 << QByteArray("\x81") << u"\x81"_qs;
    QTest::newRow("1250 euro") << cp1250 << QByteArray("\x80") << u"€"_qs;
}

void TestTextCodec::codecShowsText()
{
    QFETCH(int, kind);
    QFETCH(QByteArray, bytes);
    QFETCH(QString, shown);
    const TextCodec codec(static_cast<TextCodec::Kind>(kind));
    QCOMPARE(codec.decode(bytes), shown);
    // Encoding what is shown must give exactly the original bytes, so each row also checks the
    // reverse direction.
    QCOMPARE(codec.encode(shown), bytes);
}

void TestTextCodec::unwritableCharacterBecomesQuestionMark()
{
    const TextCodec codec(TextCodec::Kind::Windows1250);
    // A character the code page cannot write becomes one '?'. Unlike decoding, this loses data.
    QCOMPARE(codec.encode(u"a中b"), QByteArray("a?b"));
}

void TestTextCodec::codePageNames_data()
{
    QTest::addColumn<QByteArray>("name");
    QTest::addColumn<int>("kind");
    QTest::addColumn<bool>("complained");
    const int utf8 = int(TextCodec::Kind::Utf8);
    const int windows1250 = int(TextCodec::Kind::Windows1250);
    // No name means UTF-8 with no complaint. Upper and lower case and a missing hyphen are
    // accepted, and cp1250 is taken as Windows-1250.
    QTest::newRow("unset") << QByteArray() << utf8 << false;
    QTest::newRow("utf-8") << QByteArray("UTF-8") << utf8 << false;
    QTest::newRow("utf8") << QByteArray("utf8") << utf8 << false;
    QTest::newRow("windows-1250") << QByteArray("Windows-1250") << windows1250 << false;
    QTest::newRow("cp1250") << QByteArray("cp1250") << windows1250 << false;
    // An unknown name falls back to UTF-8 and fills the complaint.
    QTest::newRow("a typo") << QByteArray("latin2") << utf8 << true;
}

void TestTextCodec::codePageNames()
{
    QFETCH(QByteArray, name);
    QFETCH(int, kind);
    QFETCH(bool, complained);
    // The complaint starts empty, and the test reads any text in it as a complaint. So
    // kindFromName must leave it empty for names it accepts.
    QString complaint;
    QCOMPARE(int(TextCodec::kindFromName(name, &complaint)), kind);
    QCOMPARE(!complaint.isEmpty(), complained);
    if (complained) {
        // What was given and what is taken.
        QVERIFY(complaint.contains(u"\"latin2\""));
        // The complaint quotes both accepted names, so the user sees what could have been given.
        QVERIFY(complaint.contains(u"\"utf-8\""));
        QVERIFY(complaint.contains(u"\"windows-1250\""));
        QVERIFY(complaint.contains(u"Using utf-8"));
    }
}

void TestTextCodec::prefixIgnoringCase_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<QByteArray>("entry");
    QTest::addColumn<QByteArray>("prefix");
    QTest::addColumn<bool>("matches");
    const int utf8 = int(TextCodec::Kind::Utf8);
    const int cp1250 = int(TextCodec::Kind::Windows1250);
    QTest::newRow("ascii") << utf8 << QByteArray("Apricot") << QByteArray("apr") << true;
    QTest::newRow("ascii differs") << utf8 << QByteArray("apple") << QByteArray("apr") << false;
    // A prefix longer than the entry never matches. An empty prefix matches any entry.
    QTest::newRow("longer prefix") << utf8 << QByteArray("ap") << QByteArray("apple") << false;
    QTest::newRow("empty prefix") << utf8 << QByteArray("x") << QByteArray() << true;
    // Case is ignored on decoded characters, not bytes: the entry's first letter (C3 81) and the
    // prefix's (C3 A1) differ in their second byte, yet they match.
    QTest::newRow("utf-8 accents")
        << utf8 << QByteArray("\xC3\x81rv\xC3\xADz") << QByteArray("\xC3\xA1R") << true;
    // In Windows-1250, bytes C1 and E1 are expected to compare equal ignoring case.
    QTest::newRow("1250 accents") << cp1250 << QByteArray("\xC1rv") << QByteArray("\xE1R") << true;
    QTest::newRow("1250 differs") << cp1250 << QByteArray("\xC1rv") << QByteArray("ar") << false;
    QTest::newRow("byte-order mark in both")
        << utf8 << QByteArray("\xEF\xBB\xBFWord") << QByteArray("\xEF\xBB\xBFw") << true;
    // A byte-order mark counts as a character, so an entry that starts with one does not match a
    // prefix without it.
    QTest::newRow("byte-order mark is a character")
        << utf8 << QByteArray("\xEF\xBB\xBFword") << QByteArray("w") << false;
}

void TestTextCodec::prefixIgnoringCase()
{
    QFETCH(int, kind);
    QFETCH(QByteArray, entry);
    QFETCH(QByteArray, prefix);
    QFETCH(bool, matches);
    const TextCodec codec(static_cast<TextCodec::Kind>(kind));
    QCOMPARE(codec.startsWithIgnoringCase(entry, prefix), matches);
}

QTEST_GUILESS_MAIN(TestTextCodec)
#include "tst_textcodec.moc"
