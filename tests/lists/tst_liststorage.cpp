// SPDX-License-Identifier: GPL-3.0-or-later
#include "generators/Generators.h"
#include "generators/RandomSource.h"
#include "io/Exceptions.h"
#include "io/TextCodec.h"
#include "lists/ListFile.h"
#include "lists/storage/ByteList.h"
#include "lists/storage/ListModel.h"
#include "support/TestWorkspace.h"

#include <QFile>
#include <QTest>

namespace {

// Copies every entry of a ByteList by index, for comparing with a plain QByteArrayList.
QByteArrayList entriesOf(const ByteList& list)
{
    QByteArrayList entries;
    for (qsizetype i = 0; i < list.size(); ++i)
        entries << list.at(i).toByteArray();
    return entries;
}

// Converts a UTF-16 literal to UTF-8 bytes so rows can name characters by code point.
QByteArray utf8(const char16_t* text)
{
    return QString::fromUtf16(text).toUtf8();
}

// The first match found by walking every entry with the full comparison.
qsizetype firstMatchByWalking(const ListModel& model, QByteArrayView key)
{
    for (qsizetype i = 0; i < model.size(); ++i) {
        // Returns the lowest index whose entry starts with key under the codec's comparison, or -1
        // when none does.
        if (model.codec().startsWithIgnoringCase(model.at(i), key))
            return i;
    }
    return -1;
}

// fixedSeed hands RandomSource whatever g_seed holds. The loop in
// variationsWithMultiplier256StayOneLineEach sets g_seed before each draw, so each append uses a
// known seed.
std::uint32_t g_seed = 0;
std::uint32_t fixedSeed()
{
    return g_seed;
}

} // namespace

class TestListStorage : public QObject {
    Q_OBJECT
private slots:
    void completion_data();
    void completion();
    void headsAgreeWithTheComparison_data();
    void headsAgreeWithTheComparison();
    void searchFollowsChangesOfTheList();
    void appendCutsAtLineEndOrNul_data();
    void appendCutsAtLineEndOrNul();
    void linesInAnyPiecesSplitAsTheFile();
    void linesPastCapacityKeepTheLinesBefore();
    void variationsWithMultiplier256StayOneLineEach();
    void reserveIsBounded();
    void copiesAndMovesKeepEntries();
};

void TestListStorage::completion_data()
{
    // The codec kind is stored as int and cast back to TextCodec::Kind in completion.
    QTest::addColumn<int>("kind");
    QTest::addColumn<QByteArrayList>("entries");
    QTest::addColumn<QByteArray>("key");
    QTest::addColumn<int>("found");
    const int utf = int(TextCodec::Kind::Utf8);
    const int cp1250 = int(TextCodec::Kind::Windows1250);
    const QByteArray eAcuteUpper = utf8(u"\u00C9"), eAcute = utf8(u"\u00E9");
    const QByteArray kelvin = utf8(u"\u212A"), longS = utf8(u"\u017F");
    const QByteArray deseretUpper = utf8(u"\U00010400"), deseretLower = utf8(u"\U00010428");
    // "ZO" skips "Zebra", whose second letter differs, and matches "zoo" at 2 ignoring case.
    QTest::newRow("ascii, other case")
        << utf << QByteArrayList{"apple", "Zebra", "zoo"} << QByteArray("ZO") << 2;
    QTest::newRow("ascii, none") << utf << QByteArrayList{"apple", "", "b"} << QByteArray("c")
                                 << -1;
    // An empty key matches every entry, so the first one, at index 0, is found.
    QTest::newRow("empty key takes the first")
        << utf << QByteArrayList{"x", "y"} << QByteArray() << 0;
    QTest::newRow("empty list") << utf << QByteArrayList{} << QByteArray("a") << -1;
    QTest::newRow("entry shorter than key")
        << utf << QByteArrayList{"ab", "abc"} << QByteArray("abc") << 1;
    QTest::newRow("utf-8 upper entry, lower key")
        << utf << QByteArrayList{"ez", eAcute + "x", eAcuteUpper + "t", eAcuteUpper + "T"}
        << QByteArray(eAcute + "T") << 2;
    QTest::newRow("utf-8 lower entry, upper key")
        << utf << QByteArrayList{"e", eAcute + "t"} << QByteArray(eAcuteUpper) << 1;
    // Á, á and é share the lead byte 0xC3 in UTF-8, but they are other letters, so no entry
    // matches.
    QTest::newRow("utf-8 same lead byte, other letter")
        << utf << QByteArrayList{utf8(u"\u00C1"), utf8(u"\u00E1b")} << QByteArray(eAcute) << -1;
    // The Kelvin sign matches ASCII K in both directions, and the long s matches S. This is so
    // even though their UTF-8 lengths differ from the ASCII letter's.
    QTest::newRow("kelvin sign entry, ascii key")
        << utf << QByteArrayList{"j", kelvin + "m"} << QByteArray("KM") << 1;
    QTest::newRow("ascii entry, kelvin sign key")
        << utf << QByteArrayList{"j", "km"} << QByteArray(kelvin) << 1;
    QTest::newRow("long s entry, ascii key")
        << utf << QByteArrayList{"t", longS + "x"} << QByteArray("S") << 1;
    QTest::newRow("outside the BMP")
        << utf << QByteArrayList{"a", deseretUpper + "a"} << QByteArray(deseretLower + "A") << 1;
    // A byte that is not valid UTF-8 still matches itself. The lone 0xC3 entry does not start with
    // 0xE9, but "\xE9x" does, at 1.
    QTest::newRow("stray byte") << utf << QByteArrayList{"\xC3", "\xE9x"} << QByteArray("\xE9")
                                << 1;
    QTest::newRow("ascii prefix, then non-ascii")
        << utf << QByteArrayList{"ab" + eAcute, "AB" + eAcuteUpper + "z"}
        << QByteArray("ab" + eAcute + "Z") << 1;
    // Three-byte characters, and a pair at the end of what is compared.
    QTest::newRow("bounded compare")
        << utf
        << QByteArrayList{utf8(u"\u20AC\u20AC\u20AC\u20ACx"), utf8(u"\u20AC\u20AC\U0001F600y")}
        << utf8(u"\u20AC\u20AC\U0001F600Y") << 1;
    // "\xE1x" fails on its second byte, x against R. "\xC1rv" matches at 2 as the upper form of
    // the key's first byte.
    QTest::newRow("1250 upper entry, lower key")
        << cp1250 << QByteArrayList{"a", "\xE1x", "\xC1rv"} << QByteArray("\xE1R") << 2;
    QTest::newRow("1250 S caron") << cp1250 << QByteArrayList{"s", "\x8Ax"} << QByteArray("\x9A")
                                  << 1;
    // Key "A" must not match entry "\xC1" by folding one letter into another; only the plain "a"
    // at 1 matches.
    QTest::newRow("1250 no fold across letters")
        << cp1250 << QByteArrayList{"\xC1", "a"} << QByteArray("A") << 1;
}

// The indexed search and a walk over every entry with the full comparison must both give the
// expected index. This shows the search skips no match the comparison accepts.
void TestListStorage::completion()
{
    QFETCH(int, kind);
    QFETCH(QByteArrayList, entries);
    QFETCH(QByteArray, key);
    QFETCH(int, found);
    const TextCodec codec(static_cast<TextCodec::Kind>(kind));
    ListModel model(codec);
    for (const QByteArray& entry : entries)
        model.append(entry);
    QCOMPARE(model.findFirstStartingWith(key), qsizetype(found));
    QCOMPARE(firstMatchByWalking(model, key), qsizetype(found));
}

void TestListStorage::headsAgreeWithTheComparison_data()
{
    QTest::addColumn<int>("kind");
    QTest::newRow("utf-8") << int(TextCodec::Kind::Utf8);
    QTest::newRow("windows-1250") << int(TextCodec::Kind::Windows1250);
}

// Whenever the comparison lets an entry begin with a key, both have the same head: otherwise
// the search would pass over a match.
void TestListStorage::headsAgreeWithTheComparison()
{
    QFETCH(int, kind);
    const TextCodec codec(static_cast<TextCodec::Kind>(kind));
    const ListModel model(codec);
    // fold.of gives the head the search compares first. The rule checked is that whenever
    // startsWithIgnoringCase accepts, entry and key have equal heads.
    const ByteList::HeadFold& fold = model.entries().headFold();
    // Both loops start at 1 because a NUL cannot be part of an entry.
    for (int a = 1; a < 256; ++a) {
        for (int b = 1; b < 256; ++b) {
            const QByteArray entry(1, char(a)), key(1, char(b));
            if (codec.startsWithIgnoringCase(entry, key))
                QCOMPARE(fold.of(entry), fold.of(key));
        }
    }
    // For UTF-8 only, each code point from U+0080 on is checked against its lower, upper, title
    // and case-folded forms.
    if (codec.kind() != TextCodec::Kind::Utf8)
        return;
    for (char32_t c = 0x80; c <= 0x10FFFF; ++c) {
        // Surrogates cannot stand alone as characters, so they are skipped.
        if (c >= 0xD800 && c <= 0xDFFF)
            continue;
        const QByteArray entry = QString::fromUcs4(&c, 1).toUtf8();
        for (char32_t variant : {QChar::toLower(c), QChar::toUpper(c), QChar::toTitleCase(c),
                                 QChar::toCaseFolded(c)}) {
            const QByteArray key = QString::fromUcs4(&variant, 1).toUtf8();
            if (codec.startsWithIgnoringCase(entry, key) && fold.of(entry) != fold.of(key))
                QFAIL(qPrintable(QStringLiteral("U+%1 and U+%2 match but differ in head")
                                     .arg(quint32(c), 4, 16)
                                     .arg(quint32(variant), 4, 16)));
        }
    }
}

void TestListStorage::searchFollowsChangesOfTheList()
{
    const TextCodec codec(TextCodec::Kind::Utf8);
    ListModel model(codec);
    for (const char* entry : {"alpha", "beta", "Alps", "alpine"})
        model.append(entry);
    // "a" and "alp" find "alpha" at 0, "alps" finds "Alps" at 2 ignoring case, and "alpsx" finds
    // nothing.
    QCOMPARE(model.findFirstStartingWith("a"), 0);
    QCOMPARE(model.findFirstStartingWith("alp"), 0);
    QCOMPARE(model.findFirstStartingWith("alps"), 2);
    QCOMPARE(model.findFirstStartingWith("alpsx"), -1);
    model.append("ALPSXY"); // a key that found nothing goes on among the new entries
    QCOMPARE(model.findFirstStartingWith("alpsxy"), 4);
    model.removeAt(2); // entries move up: the next search starts over
    // After removing "Alps", "alpine" moves to 2 and "ALPSXY" to 3, so the search must not reuse
    // positions from before the removal.
    QCOMPARE(model.findFirstStartingWith("alpsx"), 3);
    QCOMPARE(model.findFirstStartingWith("alpi"), 2);
    // Starting at index 2 passes over "beta" at 1, so nothing is found. The next call without a
    // start finds it.
    QCOMPARE(model.findFirstStartingWith("b", 2), -1);
    QCOMPARE(model.findFirstStartingWith("b"), 1);
    model.clear();
    // A cleared list finds nothing, and a fresh append is found at 0.
    QCOMPARE(model.findFirstStartingWith("b"), -1);
    model.append("b");
    QCOMPARE(model.findFirstStartingWith("b"), 0);

    // A key whose last byte starts a character that the next byte completes reads differently
    // once it grows: the search starts over.
    model.clear();
    model.append("\xC3\xA9");
    model.append("\xC3x");
    // Entry 0 starts with the whole character é, not a stray 0xC3, so only "\xC3x" at 1 starts
    // with the lone byte. "\xC3\x89" is É and finds é at 0 ignoring case.
    QCOMPARE(model.findFirstStartingWith("\xC3"), 1);
    QCOMPARE(model.findFirstStartingWith("\xC3\x89"), 0);
}

void TestListStorage::appendCutsAtLineEndOrNul_data()
{
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<QByteArray>("entry");
    QTest::newRow("CR") << QByteArray("ab\rcd") << QByteArray("ab");
    QTest::newRow("LF") << QByteArray("ab\ncd\r") << QByteArray("ab");
    QTest::newRow("NUL") << QByteArray("ab\0cd", 5) << QByteArray("ab");
    QTest::newRow("line end first") << QByteArray("\r\nab") << QByteArray();
    QTest::newRow("plain") << QByteArray("a b\t") << QByteArray("a b\t");
}

void TestListStorage::appendCutsAtLineEndOrNul()
{
    QFETCH(QByteArray, text);
    QFETCH(QByteArray, entry);
    const TextCodec codec(TextCodec::Kind::Utf8);
    ListModel model(codec);
    // Plain append and BulkAppend must cut the same text at the same place. The inner block ends
    // bulk before the entries are checked.
    model.append(text);
    {
        ListModel::BulkAppend bulk(model);
        bulk.append(text);
    }
    QCOMPARE(entriesOf(model.entries()), (QByteArrayList{entry, entry}));
    QCOMPARE(model.findFirstStartingWith(entry), 0);
}

// However a file's text is cut into chunks, the entries are those of the whole text.
void TestListStorage::linesInAnyPiecesSplitAsTheFile()
{
    // The text mixes every kind of line end: CR LF, LF, CR, LF followed by CR, and doubled ends.
    const QByteArray text("one\r\ntwo\n\rthree\rfour\r\n\r\nfive\n\nsix\r");
    QByteArrayList expected;
    listFile::split(text, [&](QByteArrayView entry) { expected << entry.toByteArray(); });
    // Every piece length and every length of a shorter first piece are tried, so each place the
    // text can be cut is covered. That includes the cut between the CR and LF of one line end.
    for (qsizetype piece = 1; piece <= text.size(); ++piece) {
        for (qsizetype first = 0; first < piece; ++first) {
            ByteList list;
            list.append("old");
            // With first at 0 this appends an empty piece, which must add nothing.
            list.appendLines(text.first(first));
            for (qsizetype at = first; at < text.size(); at += piece)
                list.appendLines(text.sliced(at, qMin(piece, text.size() - at)));
            list.finishLines();
            // "old" checks that appendLines adds after the entries already there.
            QCOMPARE(entriesOf(list), QByteArrayList{"old"} + expected);
        }
    }
    // Text after the last line end is held across chunks and becomes one entry only at
    // finishLines.
    ByteList list;
    list.appendLines("last line");
    list.appendLines(" without end");
    list.finishLines();
    QCOMPARE(entriesOf(list), QByteArrayList{"last line without end"});
}

void TestListStorage::linesPastCapacityKeepTheLinesBefore()
{
    // Both capacities, two entries with 100 bytes and ten entries with 7 bytes, let in only "ab"
    // and "cd".
    for (const ByteList::Capacity capacity : {ByteList::Capacity{2, 100}, {10, 7}}) {
        const TextCodec codec(TextCodec::Kind::Utf8);
        ListModel model(codec);
        model.setCapacity(capacity);
        {
            ListModel::BulkAppend bulk(model);
            // The CR ending this chunk and the LF starting the next form one line end; otherwise
            // an empty entry would show up between "ab" and "cd".
            bulk.appendLines("ab\r");
            // "ef" has no line end in its chunk and continues with "gh", so the refused line is
            // "efgh". The throw may come from either call, so both sit in the checked block.
            QVERIFY_THROWS_EXCEPTION(EStringListError, {
                bulk.appendLines("\ncd\r\nef");
                bulk.appendLines("gh\r\n");
            });
        }
        QCOMPARE(entriesOf(model.entries()), (QByteArrayList{"ab", "cd"}));
        QCOMPARE(model.rowCount(), 2);
        // The refused line leaves nothing behind: the list goes on as before.
        model.setCapacity(ByteList::kDefaultCapacity);
        model.append("x");
        QCOMPARE(entriesOf(model.entries()), (QByteArrayList{"ab", "cd", "x"}));
        QCOMPARE(model.findFirstStartingWith("X"), 2);
        QCOMPARE(model.findFirstStartingWith("e"), -1);
    }
}

// Multiplier 256 draws the codes of CR and LF among the letters: each entry still ends at the
// first of them, so saving and reading back gives the same entries.
void TestListStorage::variationsWithMultiplier256StayOneLineEach()
{
    TestWorkspace workspace;
    const TextCodec codec(TextCodec::Kind::Utf8);
    ListModel list(codec);
    // RandomSource draws through fixedSeed, so each of the 3000 appends depends only on its seed.
    RandomSource source(&fixedSeed);
    const generators::Command command = generators::variations(source);
    int cut = 0;
    for (g_seed = 0; g_seed < 3000; ++g_seed) {
        const qsizetype before = list.size();
        command.append({u"0"_qs, u"p"_qs, u"256"_qs, QString()}, list, nullptr);
        // Each call adds exactly one entry, whatever codes were drawn, and none holds CR, LF or
        // NUL.
        QCOMPARE(list.size(), before + 1);
        const QByteArrayView entry = list.at(before);
        QVERIFY(!entry.contains('\r') && !entry.contains('\n') && !entry.contains('\0'));
        // An entry shorter than 4 bytes is counted as cut. At least one across all seeds is
        // required, so the cutting is exercised.
        if (entry.size() < 4)
            ++cut;
    }
    QVERIFY(cut > 0);
    // Writing the list and reading it back must give the same entries, which holds only because
    // each entry is one line.
    listFile::writeList(list.entries(), QStringLiteral("Phrase.log"));
    ListModel readBack(codec);
    listFile::readList(readBack, QStringLiteral("Phrase.log"));
    QCOMPARE(entriesOf(readBack.entries()), entriesOf(list.entries()));
}

// Asking for room for the whole capacity at once takes no more than a bounded step of address
// space; entries still go in.
void TestListStorage::reserveIsBounded()
{
    // Reads VmSize from /proc/self/status, given in kB, and returns it in bytes, or -1 when the
    // file or the line is missing.
    const auto virtualBytes = [] {
        QFile status(QStringLiteral("/proc/self/status"));
        if (!status.open(QIODevice::ReadOnly))
            return qint64(-1);
        for (const QByteArray& line : status.readAll().split('\n')) {
            if (line.startsWith("VmSize:"))
                return line.mid(7).trimmed().split(' ').value(0).toLongLong() * 1024;
        }
        return qint64(-1);
    };
    ByteList list;
    const qint64 before = virtualBytes();
    list.reserveMore(ByteList::kDefaultCapacity.entries, ByteList::kDefaultCapacity.bytes);
    const qint64 after = virtualBytes();
    // before must be positive, so a system without /proc fails here instead of passing the size
    // check.
    QVERIFY(before > 0);
    // Reserving the whole default capacity may grow the address space by less than 256 MiB,
    // 268435456 bytes.
    QCOMPARE_LT(after - before, qint64(256) << 20);
    list.append("a");
    QCOMPARE(list.size(), 1);
}

void TestListStorage::copiesAndMovesKeepEntries()
{
    ByteList list;
    QByteArrayList expected;
    // Past the size at which storage moves into its own mapping.
    for (int i = 0; i < 300'000; ++i) {
        const QByteArray entry = QByteArray::number(i);
        list.append(entry);
        if (i % 1000 == 0)
            expected << entry;
    }
    ByteList copy(list);
    ByteList moved(std::move(list));
    // The moved-from list is left empty, while the copy and the moved list both hold all 300,000
    // entries.
    QCOMPARE(list.size(), 0);
    for (const ByteList* each : {&copy, &moved}) {
        QCOMPARE(each->size(), 300'000);
        for (int i = 0; i < expected.size(); ++i)
            QCOMPARE(each->at(i * 1000), QByteArrayView(expected[i]));
    }
    // After removing "0" from the copy, its first entry is "1" and its last still "299999".
    copy.removeAt(0);
    QCOMPARE(copy.at(0), QByteArrayView("1"));
    QCOMPARE(copy.at(copy.size() - 1), QByteArrayView("299999"));
    // A head search over the copy's whole stored range for the head of "2" must map back through
    // indexOfStored to index 1. Stored positions and indexes must therefore agree after the
    // removal.
    QCOMPARE(copy.indexOfStored(copy.findHead(copy.headFold().of("2"), 0, copy.storedSize())), 1);
}

QTEST_GUILESS_MAIN(TestListStorage)
#include "tst_liststorage.moc"
