// SPDX-License-Identifier: GPL-3.0-or-later
#include "fields/ShownText.h"
#include "io/TextCodec.h"

#include <QTest>

// Each data row decodes bytes with the given codec into at most maxCharacters and gives the
// expected text and whether every byte was used.
class TestShownText : public QObject {
    Q_OBJECT
private slots:
    void shownPrefix_data();
    void shownPrefix();
};

void TestShownText::shownPrefix_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<int>("maxCharacters");
    QTest::addColumn<QString>("shown");
    QTest::addColumn<bool>("whole");
    // The codec kind goes through the table as an int and is cast back to TextCodec::Kind in
    // shownPrefix.
    const int utf8 = int(TextCodec::Kind::Utf8);
    const int cp1250 = int(TextCodec::Kind::Windows1250);
    QTest::newRow("fits") << utf8 << QByteArray("abc") << 3 << u"abc"_qs << true;
    QTest::newRow("cut") << utf8 << QByteArray("abcd") << 3 << u"abc"_qs << false;
    QTest::newRow("empty") << utf8 << QByteArray() << 3 << QString() << true;
    QTest::newRow("two-byte characters fit")
        << utf8 << QByteArray("\xC3\xA9\xC3\xA9\xC3\xA9") << 3 << u"ééé"_qs << true;
    // 120 bytes hold forty three-byte characters, and only the first six bytes are shown.
    QTest::newRow("three-byte characters cut")
        << utf8 << QByteArray("\xE2\x82\xAC").repeated(40) << 2 << u"€€"_qs << false;
    // The four-byte character decodes to two UTF-16 units, so "a" plus it needs three units
    // against a limit of two. The pair is dropped whole, not halved.
    QTest::newRow("pair not split")
        << utf8 << QByteArray("a\xF0\x9F\x98\x80") << 2 << u"a"_qs << false;
    // A lone lead byte at the end shows as one unit, 0xDC00 plus the byte (0xE1 gives U+DCE1), and
    // counts as used.
    QTest::newRow("stray byte kept") << utf8 << QByteArray("a\xE1") << 2 << u"a\xDCE1"_qs << true;
    // Twenty bytes with six characters shown, so the cut falls after byte 12.
    QTest::newRow("two-byte characters in pieces")
        << utf8 << QByteArray("\xC3\xA9").repeated(10) << 6 << u"éééééé"_qs << false;
    // Each stray 0x80 byte becomes its own U+DC80 unit: 2 + 5 + 1 = 8 units, exactly the limit, so
    // all bytes are used.
    QTest::newRow("stray continuing bytes") << utf8
                                            << QByteArray("ab\x80\x80\x80\x80\x80"
                                                          "c")
                                            << 8
                                            << u"ab\xDC80\xDC80\xDC80\xDC80\xDC80"
                                               "c"_qs
                                            << true;
    // In this single-byte codec each byte is one character, so four of the 500 bytes are shown.
    QTest::newRow("windows-1250 cut")
        << cp1250 << QByteArray("\xE1rv\xEDz").repeated(100) << 4 << u"árví"_qs << false;
}

void TestShownText::shownPrefix()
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

QTEST_MAIN(TestShownText)
#include "tst_showntext.moc"
