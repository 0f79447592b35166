// SPDX-License-Identifier: GPL-3.0-or-later
#include "io/Exceptions.h"
#include "lists/storage/ByteList.h"
#include "lists/storage/TMemo.h"

#include <QTest>

class TestByteList : public QObject {
    Q_OBJECT
private slots:
    void byteListCapacity();
    void byteListRemoveShiftsLaterEntries();
    void memo();
};

void TestByteList::byteListCapacity()
{
    ByteList list;
    list.setCapacity({3, 5});
    list.append("ab");
    list.append("cd");
    QVERIFY_THROWS_EXCEPTION(EStringListError, list.append("ef")); // 6 bytes > 5
    list.append("e");
    QVERIFY_THROWS_EXCEPTION(EStringListError, list.append("")); // 4 entries > 3
    QCOMPARE(list.size(), 3);
    QCOMPARE(list.at(2), QByteArrayView("e"));
}

void TestByteList::byteListRemoveShiftsLaterEntries()
{
    ByteList list;
    for (const char* entry : {"one", "", "three", "four"})
        list.append(entry);
    list.removeAt(0);
    list.removeAt(1);
    QCOMPARE(list.size(), 2);
    QCOMPARE(list.at(0), QByteArrayView(""));
    QCOMPARE(list.at(1), QByteArrayView("four"));
}

void TestByteList::memo()
{
    TMemo memo;
    memo.addLine("a");
    QCOMPARE(memo.text(), QByteArray("a\r\n"));
    memo.replace("x\ry\nz\r\n\n\r");
    QCOMPARE(memo.text(), QByteArray("x\r\ny\r\nz\r\n\r\n\r\n"));
    memo.setCapacity(12);
    QVERIFY_THROWS_EXCEPTION(EOutOfResources, memo.replace("0123456789abc"));
    QVERIFY_THROWS_EXCEPTION(EOutOfResources, memo.addLine("too long for it"));
    QCOMPARE(memo.text(), QByteArray("x\r\ny\r\nz\r\n\r\n\r\n"));
}

QTEST_GUILESS_MAIN(TestByteList)
#include "tst_bytelist.moc"
