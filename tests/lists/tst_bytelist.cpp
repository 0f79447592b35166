// SPDX-License-Identifier: GPL-3.0-or-later
#include "io/Exceptions.h"
#include "lists/storage/ByteList.h"
#include "lists/storage/TMemo.h"

#include <QTest>

// Checks ByteList's limits on entry count and total bytes, its removals and compaction, and
// TMemo's line breaks and capacity.
class TestByteList : public QObject {
    Q_OBJECT
private slots:
    void byteListCapacity();
    void byteListRemoveShiftsLaterEntries();
    void manyRemovalsCompactTheStorage();
    void memo();
};

// The capacity is {3 entries, 5 bytes}. "ab" and "cd" make 4 bytes, so "ef" would make 6. "e"
// reaches exactly 5 bytes and 3 entries, so "" adds no bytes but would be a fourth entry. Both
// failed appends leave the list as it was.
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
    // Removing at 0 leaves {"", "three", "four"}, so removing at 1 then takes "three".
    list.removeAt(0);
    list.removeAt(1);
    QCOMPARE(list.size(), 2);
    QCOMPARE(list.at(0), QByteArrayView(""));
    QCOMPARE(list.at(1), QByteArrayView("four"));
}

// Removed entries stay stored until so many are removed that the storage is compacted: before and
// after, the entries, their bytes and appends after them are what removing would leave.
void TestByteList::manyRemovalsCompactTheStorage()
{
    ByteList list;
    QByteArrayList expected;
    // Three times the threshold leaves plenty of entries after kCompactAfter + 10 removals.
    for (int i = 0; i < 3 * ByteList::kCompactAfter; ++i) {
        const QByteArray entry = QByteArray::number(i);
        list.append(entry);
        expected << entry;
    }
    qsizetype bytes = 0;
    for (const QByteArray& entry : expected)
        bytes += entry.size();
    for (qsizetype removed = 0; removed < ByteList::kCompactAfter + 10; ++removed) {
        // The prime stride scatters removal positions, and the modulo keeps each one inside the
        // shrinking list.
        const qsizetype index = (removed * 7919) % list.size();
        // The removal made here is the kCompactAfter-th one, the one expected to compact.
        if (removed == ByteList::kCompactAfter - 1)
            QVERIFY(list.compactsOnNextRemoval());
        bytes -= expected[index].size();
        expected.removeAt(index);
        list.removeAt(index);
        QCOMPARE(list.byteSize(), bytes);
        // Full checks run only every 4096 removals and near the compaction point, and only every
        // 97th entry plus the last is sampled, which keeps the run short.
        if (removed % 4096 == 0 || removed > ByteList::kCompactAfter - 3) {
            QCOMPARE(list.size(), expected.size());
            for (qsizetype i = 0; i < expected.size(); i += 97)
                QCOMPARE(list.at(i), QByteArrayView(expected[i]));
            QCOMPARE(list.at(list.size() - 1), QByteArrayView(expected.last()));
        }
    }
    QCOMPARE_LT(list.storedSize(), 3 * ByteList::kCompactAfter); // compacted once
    list.append("end");
    QCOMPARE(list.at(list.size() - 1), QByteArrayView("end"));
    // After compaction and an append, storagePosition and indexOfStored must still map back to
    // each other.
    QCOMPARE(list.indexOfStored(list.storagePosition(list.size() - 1)), list.size() - 1);
}

void TestByteList::memo()
{
    TMemo memo;
    memo.addLine("a");
    QCOMPARE(memo.text(), QByteArray("a\r\n"));
    // Lone CR, lone LF and CRLF each become CRLF, so "\n\r" counts as two breaks, giving five in
    // all.
    memo.replace("x\ry\nz\r\n\n\r");
    QCOMPARE(memo.text(), QByteArray("x\r\ny\r\nz\r\n\r\n\r\n"));
    // The stored text is 13 bytes, already over 12. Both failing calls below must leave it
    // unchanged.
    memo.setCapacity(12);
    QVERIFY_THROWS_EXCEPTION(EOutOfResources, memo.replace("0123456789abc"));
    QVERIFY_THROWS_EXCEPTION(EOutOfResources, memo.addLine("too long for it"));
    QCOMPARE(memo.text(), QByteArray("x\r\ny\r\nz\r\n\r\n\r\n"));
}

QTEST_GUILESS_MAIN(TestByteList)
#include "tst_bytelist.moc"
