// SPDX-License-Identifier: GPL-3.0-or-later
#include "io/TextCodec.h"
#include "lists/ListFile.h"
#include "lists/storage/ListModel.h"
#include "support/TestWorkspace.h"

#include <QRandomGenerator>
#include <QTest>

namespace {

// The first match found by walking every entry with the full comparison, as completion searched
// before it had an index.
qsizetype firstMatchByWalking(const ListModel& model, QByteArrayView key)
{
    for (qsizetype i = 0; i < model.size(); ++i) {
        if (model.codec().startsWithIgnoringCase(model.at(i), key))
            return i;
    }
    return -1;
}

// Pieces of text whose case folding is easy to get wrong: letters in both cases, characters
// that fold onto ASCII (Kelvin sign, long s), title case, pairs of surrogates that fold, and
// bytes that are no valid UTF-8.
const QByteArrayList kUtf8Pieces = {
    "a",
    "A",
    "k",
    "K",
    "s",
    "S",
    "z",
    " ",
    "-",
    "\xC3\xA9",         // é
    "\xC3\x89",         // É
    "\xC3\x9F",         // ß
    "\xC5\xBF",         // long s
    "\xE2\x84\xAA",     // Kelvin sign
    "\xC4\xB0",         // I with dot
    "\xC4\xB1",         // dotless i
    "\xCE\xA3",         // capital sigma
    "\xCF\x83",         // sigma
    "\xCF\x82",         // final sigma
    "\xC7\x84",         // DŽ
    "\xC7\x85",         // Dž
    "\xC7\x86",         // dž
    "\xF0\x90\x90\x80", // Deseret capital long I
    "\xF0\x90\x90\xA8", // Deseret small long I
    "\xF0\x9F\x98\x80", // a face, no case
    "\xC3",             // lead byte alone
    "\xE2\x84",         // sequence cut short
    "\xFF",
    "\x80",
    "\xED\xA0\x80", // an encoded surrogate: three stand-ins
};

// Windows-1250: ASCII letters and the code page's own letters in both cases, some signs.
const QByteArray kWindows1250Bytes =
    "abkzABKZ -\x8A\x9A\x8C\x9C\xA3\xB3\xA5\xB9\xBC\xBE\xC1\xE1\xC8"
    "\xE8\xD8\xF8\xDF\xFF\x80\x81\xA0\xD7\xF7";

class RandomText {
public:
    RandomText(TextCodec::Kind kind, quint32 seed) : m_kind(kind), m_random(seed) {}

    int below(int bound) { return int(m_random.bounded(bound)); }

    QByteArray text(int pieces)
    {
        QByteArray text;
        for (int i = 0; i < pieces; ++i) {
            if (m_kind == TextCodec::Kind::Utf8)
                text += kUtf8Pieces[below(int(kUtf8Pieces.size()))];
            else
                text += kWindows1250Bytes[below(int(kWindows1250Bytes.size()))];
        }
        return text;
    }

    // A key that often begins some entry: the beginning of one, cut anywhere (even inside a
    // character), maybe in other letter case; else a random text that seldom does.
    QByteArray key(const ListModel& model, const TextCodec& codec)
    {
        if (model.size() == 0 || below(3) == 0)
            return text(1 + below(4));
        const QByteArray entry = model.at(below(int(model.size()))).toByteArray();
        QByteArray key = entry.left(1 + below(int(entry.size()) + 1));
        if (key.isEmpty())
            return text(1 + below(3));
        switch (below(3)) {
        case 0:
            return codec.encode(codec.decode(key).toUpper());
        case 1:
            return codec.encode(codec.decode(key).toLower());
        default:
            return key + (below(2) == 0 ? text(1) : QByteArray());
        }
    }

private:
    TextCodec::Kind m_kind;
    QRandomGenerator m_random;
};

} // namespace

class TestCompletionIndex : public QObject {
    Q_OBJECT
private slots:
    void agreesWithWalkingTheList_data();
    void agreesWithWalkingTheList();
    void bigListAgreesWithWalkingIt();
    void takingOutFirstMatches();
    void readListIsIndexedOnceRead();
};

void TestCompletionIndex::agreesWithWalkingTheList_data()
{
    QTest::addColumn<int>("kind");
    QTest::newRow("utf-8") << int(TextCodec::Kind::Utf8);
    QTest::newRow("windows-1250") << int(TextCodec::Kind::Windows1250);
}

// Random lists, searched with random keys after each of a run of random changes, some made while
// the index is still being built: the index finds what walking the list finds.
void TestCompletionIndex::agreesWithWalkingTheList()
{
    QFETCH(int, kind);
    const TextCodec codec(static_cast<TextCodec::Kind>(kind));
    RandomText random(codec.kind(), 1250 + quint32(kind));
    const auto checkKeys = [&](const ListModel& model, int keys) {
        for (int k = 0; k < keys; ++k) {
            const QByteArray key = random.key(model, codec);
            const qsizetype expected = firstMatchByWalking(model, key);
            if (model.findFirstStartingWith(key) != expected)
                qWarning() << "key" << key.toHex() << "in" << model.size() << "entries";
            QCOMPARE(model.findFirstStartingWith(key), expected);
        }
    };
    for (int list = 0; list < 1500; ++list) {
        ListModel model(codec);
        const int unindexedLimit = random.below(3) == 0 ? random.below(20) : 0;
        model.setUnindexedLimit(unindexedLimit);
        // Often many parts of the index, some sorted while entries are appended and removed.
        const int partEntries = random.below(2) == 0 ? 1 + random.below(300) : 1 << 21;
        model.setIndexPartEntries(partEntries);
        // Mostly short lists of short entries; some long enough for many index blocks; some whose
        // entries share a beginning longer than the index sorts by byte.
        const int size = random.below(20) == 0 ? random.below(5000) : random.below(80);
        const QByteArray shared = random.below(10) == 0 ? random.text(40 + random.below(60)) : "";
        {
            ListModel::BulkAppend bulk(model);
            for (int i = 0; i < size; ++i)
                bulk.append(shared + random.text(random.below(8)));
        }
        model.waitForCompletionIndex();
        // Whole parts are indexed at once, the entries after them once there are enough.
        const qsizetype whole = model.size() / partEntries * partEntries;
        const qsizetype tail = model.size() - whole;
        QCOMPARE(model.indexedEntries(), whole + (tail >= qMax(unindexedLimit, 1) ? tail : 0));
        checkKeys(model, 20);
        if (QTest::currentTestFailed())
            return;
        for (int change = 0; change < 6; ++change) {
            switch (random.below(8)) {
            case 0:
            case 1:
                model.append(shared + random.text(random.below(8)));
                break;
            case 2: {
                ListModel::BulkAppend bulk(model);
                for (int i = random.below(100); i > 0; --i)
                    bulk.append(random.text(random.below(8)));
                break;
            }
            case 3:
            case 4:
            case 5:
                if (model.size() > 0)
                    model.removeAt(random.below(int(model.size())));
                break;
            case 6:
                model.waitForCompletionIndex();
                break;
            default:
                if (random.below(4) == 0)
                    model.clear();
                break;
            }
            checkKeys(model, 5);
            if (QTest::currentTestFailed())
                return;
        }
    }
}

// A list long enough that the index splits it by bytes before sorting the parts: most entries
// share a beginning written in varying letter case.
void TestCompletionIndex::bigListAgreesWithWalkingIt()
{
    const TextCodec codec(TextCodec::Kind::Utf8);
    RandomText random(codec.kind(), 8);
    ListModel model(codec);
    {
        ListModel::BulkAppend bulk(model);
        for (int i = 0; i < 1'200'000; ++i) {
            const QByteArray shared = random.below(2) == 0 ? "\xC3\xA9k" : "\xC3\x89K";
            bulk.append((random.below(10) == 0 ? "" : shared) + random.text(1 + random.below(6)));
        }
    }
    model.waitForCompletionIndex();
    QCOMPARE(model.indexedEntries(), model.size());
    for (int change = 0; change < 3; ++change) {
        for (int k = 0; k < 10; ++k) {
            const QByteArray key = random.key(model, codec);
            QCOMPARE(model.findFirstStartingWith(key), firstMatchByWalking(model, key));
        }
        model.removeAt(random.below(1000));
    }
}

// Entries taken out of an indexed list, each the first of many that begin alike: the next one
// that begins so is found, not the one that moved into the taken one's place.
void TestCompletionIndex::takingOutFirstMatches()
{
    const TextCodec codec(TextCodec::Kind::Utf8);
    ListModel model(codec);
    model.setUnindexedLimit(0);
    {
        ListModel::BulkAppend bulk(model);
        for (int i = 0; i < 2000; ++i)
            bulk.append((i % 2 == 0 ? "zzq" : "a") + QByteArray::number(i));
    }
    model.waitForCompletionIndex();
    for (const qsizetype position : {0, 0, 1, 0, 3, 0}) {
        model.removeAt(position);
        for (const char* key : {"zzq", "a", "zzq1", "A1"})
            QCOMPARE(model.findFirstStartingWith(key), firstMatchByWalking(model, key));
    }
    QCOMPARE(model.indexedEntries(), model.size());
}

// A list file read in many parts of the index: the read ends with all of them sorted, and the
// index stays right as entries are taken out and appended.
void TestCompletionIndex::readListIsIndexedOnceRead()
{
    const TestWorkspace workspace;
    const TextCodec codec(TextCodec::Kind::Utf8);
    RandomText random(codec.kind(), 29);
    QByteArray file;
    for (int i = 0; i < 20'000; ++i)
        file += random.text(1 + random.below(6)) + "\r\n";
    workspace.writeFile(QStringLiteral("Phrase.log"), file);
    ListModel model(codec);
    model.setIndexPartEntries(1000);
    model.setUnindexedLimit(1);
    listFile::readList(model, QStringLiteral("Phrase.log"));
    QCOMPARE(model.size(), 20'000);
    QCOMPARE(model.indexedEntries(), model.size());
    for (int change = 0; change < 40; ++change) {
        for (int k = 0; k < 10; ++k) {
            const QByteArray key = random.key(model, codec);
            QCOMPARE(model.findFirstStartingWith(key), firstMatchByWalking(model, key));
        }
        if (change % 4 == 3)
            model.append(random.text(3));
        else
            model.removeAt(random.below(int(model.size())));
    }
}

QTEST_GUILESS_MAIN(TestCompletionIndex)
#include "tst_completionindex.moc"
