// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/ErrorReport.h"
#include "io/SystemError.h"

#include <QTest>

#include <cerrno>

class TestErrorReport : public QObject {
    Q_OBJECT
private slots:
    void applicationTitle_data();
    void applicationTitle();
    void fullStopRule_data();
    void fullStopRule();
    void systemErrorTextIsTrimmed();
};

// The title is the last path part cut at its first dot: "LexMora.Setup.exe" gives "Lexmora" and
// "PROGRAM" gives "Program", while an all-lower name stays as it is.
void TestErrorReport::applicationTitle_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("title");
    QTest::newRow("plain") << u"/usr/bin/lexmorix"_qs << u"lexmorix"_qs;
    QTest::newRow("basic") << u"/opt/lexmorix-basic"_qs << u"lexmorix-basic"_qs;
    QTest::newRow("cut at first dot") << u"/x/LexMora.Setup.exe"_qs << u"Lexmora"_qs;
    QTest::newRow("upper case") << u"PROGRAM"_qs << u"Program"_qs;
}

void TestErrorReport::applicationTitle()
{
    QFETCH(QString, path);
    QFETCH(QString, title);
    QCOMPARE(::applicationTitle(path), title);
}

// Letters, digits and a slash get a full stop; a full stop, blank, exclamation mark, quote, comma
// or hyphen get none; an empty message stays empty.
void TestErrorReport::fullStopRule_data()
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
    QTest::newRow("slash sorts after") << u"a/"_qs << u"a/."_qs;
    QTest::newRow("digit") << u"I/O error 5"_qs << u"I/O error 5."_qs;
    QTest::newRow("empty") << QString() << QString();
}

void TestErrorReport::fullStopRule()
{
    QFETCH(QString, message);
    QFETCH(QString, shown);
    QCOMPARE(withClosingFullStop(message), shown);
}

void TestErrorReport::systemErrorTextIsTrimmed()
{
    // ENOENT is a common errno; only the trimmed ending of its text is checked, not its wording.
    const QString text = systemErrorText(ENOENT);
    QVERIFY(!text.isEmpty());
    QVERIFY(!text.endsWith(u'.') && !text.endsWith(u' '));
}

// No widgets are needed, so no GUI application is started.
QTEST_GUILESS_MAIN(TestErrorReport)
#include "tst_errorreport.moc"
