// SPDX-License-Identifier: GPL-3.0-or-later
#include "io/Exceptions.h"
#include "io/FileIO.h"
#include "io/TextCodec.h"
#include "lists/ListFile.h"
#include "lists/storage/ByteList.h"
#include "lists/storage/ListModel.h"
#include "support/FileFaults.h"
#include "support/TestWorkspace.h"

#include <QDir>
#include <QFileInfo>
#include <QTest>

#include <cerrno>
#include <cstring>
#include <sys/stat.h>
#include <unistd.h>

namespace {

QByteArrayList splitToList(const QByteArray& text)
{
    QByteArrayList entries;
    listFile::split(text, [&](QByteArrayView entry) { entries << entry.toByteArray(); });
    return entries;
}

ByteList byteList(const QByteArrayList& entries)
{
    ByteList list;
    for (const QByteArray& entry : entries)
        list.append(entry);
    return list;
}

QByteArrayList modelEntries(const ListModel& model)
{
    QByteArrayList entries;
    for (qsizetype i = 0; i < model.size(); ++i)
        entries << model.at(i).toByteArray();
    return entries;
}

// The 128 byte values from 0x80 to 0xFF in order. None of them is CR, LF or NUL, so a line made of
// them must pass through split, writtenForm and a file unchanged.
QByteArray allHighBytes()
{
    QByteArray bytes;
    for (int b = 128; b < 256; ++b)
        bytes += char(b);
    return bytes;
}

} // namespace

// Each test that touches the filesystem makes its own TestWorkspace first. File names such as
// "Phrase.log" are relative, and expected messages are built from QDir::current(), so they resolve
// in the current directory.
class TestListFile : public QObject {
    Q_OBJECT
private slots:
    void split_data();
    void split();
    void writtenForm_data();
    void writtenForm();
    void roundTripThroughFile();
    void readMissingFileLeavesListUnchanged();
    void readFolderIsCannotOpen();
    void devicesAndPipesAreNeverReadNorReplaced();
    void writeFailures_data();
    void writeFailures();
    void shortWriteKeepsOldFile();
    void readOnlyFileStaysUntouched();
    void readStopsAtCapacityKeepingWhatItAdded();
    void readLongLine_data();
    void readLongLine();
    void readErrorPartWayLeavesListUnchanged();
    void readBigFileAsOneText();
};

// Each row pairs raw file text with the entries split must hand out. CR, LF and CR LF each end a
// line, but LF followed by CR is two line ends. A NUL ends the whole text, not just the line. A
// last line without a line end still counts, and an empty text gives no entries.
void TestListFile::split_data()
{
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<QByteArrayList>("entries");
    const QByteArrayList abc{"a", "b", "c"};
    QTest::newRow("empty file") << QByteArray() << QByteArrayList{};
    QTest::newRow("CR LF") << QByteArray("a\r\nb\r\nc\r\n") << abc;
    QTest::newRow("LF only") << QByteArray("a\nb\nc\n") << abc;
    QTest::newRow("CR only") << QByteArray("a\rb\rc\r") << abc;
    QTest::newRow("mixed") << QByteArray("a\rb\nc\r\n") << abc;
    QTest::newRow("no final line end") << QByteArray("a\r\nb\r\nc") << abc;
    // The first CR LF ends "a" and the second ends an empty line. No extra empty entry follows the
    // final line end.
    QTest::newRow("two final CR LF") << QByteArray("a\r\n\r\n") << QByteArrayList{"a", ""};
    // "a\n\rb" gives three entries because LF ends "a" and the CR ends an empty line. So the pair
    // is not one line end the way CR LF is.
    QTest::newRow("LF CR ends two lines") << QByteArray("a\n\rb") << QByteArrayList{"a", "", "b"};
    QTest::newRow("empty entry between")
        << QByteArray("a\r\n\r\nb\r\n") << QByteArrayList{"a", "", "b"};
    // Everything from the NUL on is dropped, so "c" and "d" never appear even though more line
    // ends follow.
    QTest::newRow("NUL ends the text")
        << QByteArray("a\r\nb", 4).append('\0').append("c\r\nd") << QByteArrayList{"a", "b"};
    // With the NUL at byte 0 there is no text left at all, so not even an empty entry comes out.
    QTest::newRow("NUL first") << QByteArray(1, '\0').append("a") << QByteArrayList{};
    QTest::newRow("blanks and tabs kept")
        << QByteArray(" a \t\r\n\t") << QByteArrayList{" a \t", "\t"};
    // A lone CR LF is one empty entry, unlike the empty text of the first row, which gives none.
    QTest::newRow("lone line end") << QByteArray("\r\n") << QByteArrayList{""};
    QTest::newRow("high bytes kept") << allHighBytes() + "\r\n" << QByteArrayList{allHighBytes()};
}

void TestListFile::split()
{
    QFETCH(QByteArray, text);
    QFETCH(QByteArrayList, entries);
    QCOMPARE(splitToList(text), entries);
}

// The written form puts CR LF after every entry, the last one included. An empty list therefore
// writes zero bytes, and a single empty entry writes exactly CR LF.
void TestListFile::writtenForm_data()
{
    QTest::addColumn<QByteArrayList>("entries");
    QTest::addColumn<QByteArray>("bytes");
    QTest::newRow("empty list") << QByteArrayList{} << QByteArray();
    QTest::newRow("a, empty, b") << QByteArrayList{"a", "", "b"} << QByteArray("a\r\n\r\nb\r\n");
    QTest::newRow("one empty entry") << QByteArrayList{""} << QByteArray("\r\n");
    QTest::newRow("high bytes") << QByteArrayList{allHighBytes()} << allHighBytes() + "\r\n";
}

// The check runs both ways: the written bytes split back into the same entries, so writtenForm and
// split are inverses over these rows.
void TestListFile::writtenForm()
{
    QFETCH(QByteArrayList, entries);
    QFETCH(QByteArray, bytes);
    QCOMPARE(listFile::writtenForm(byteList(entries)), bytes);
    QCOMPARE(splitToList(bytes), entries);
}

// The file's bytes must equal writtenForm, and readList into a model must yield exactly the
// written entries.
void TestListFile::roundTripThroughFile()
{
    TestWorkspace workspace;
    const QByteArrayList entries{"apple", "", " x ", allHighBytes(), "last"};
    listFile::writeList(byteList(entries), QStringLiteral("Phrase.log"));
    QCOMPARE(workspace.readFile(QStringLiteral("Phrase.log")),
             listFile::writtenForm(byteList(entries)));

    TextCodec codec(TextCodec::Kind::Utf8);
    ListModel model(codec);
    // "old" is there to show that readList replaces the model's contents rather than appending to
    // them.
    model.append("old");
    listFile::readList(model, QStringLiteral("Phrase.log"));
    QCOMPARE(modelEntries(model), entries);
    // rowCount is checked alongside size so that the Qt model view and the stored entries agree
    // after a read.
    QCOMPARE(model.rowCount(), int(entries.size()));

    // Saving an empty list leaves an empty file, and reading that file empties the model.
    listFile::writeList(ByteList(), QStringLiteral("Phrase.log"));
    QCOMPARE(workspace.readFile(QStringLiteral("Phrase.log")), QByteArray());
    listFile::readList(model, QStringLiteral("Phrase.log"));
    QCOMPARE(model.size(), 0);
}

// A missing file throws EFOpenError. The message names the file by its absolute path and ends with
// the system text for ENOENT, and the model keeps its one entry.
void TestListFile::readMissingFileLeavesListUnchanged()
{
    TestWorkspace workspace;
    TextCodec codec(TextCodec::Kind::Utf8);
    ListModel model(codec);
    model.append("keep");
    try {
        listFile::readList(model, QStringLiteral("Mean.log"));
        QFAIL("reading a missing file succeeded");
    } catch (const EFOpenError& failure) {
        QCOMPARE(failure.message(),
                 QStringLiteral("Cannot open file \"%1\". %2")
                     .arg(QDir::current().absoluteFilePath(QStringLiteral("Mean.log")),
                          QString::fromUtf8(std::strerror(ENOENT))));
    }
    QCOMPARE(modelEntries(model), QByteArrayList{"keep"});
}

// A folder under the list's name counts as a file that cannot be opened, not as an empty list.
void TestListFile::readFolderIsCannotOpen()
{
    TestWorkspace workspace;
    QDir().mkdir(QStringLiteral("Phrase.log"));
    QVERIFY_THROWS_EXCEPTION(EFOpenError, fileio::readWholeFile(QStringLiteral("Phrase.log")));
}

// /dev/zero would never end and a pipe without a writer would block: neither is a list. Saving
// onto a device or pipe writes into it and leaves the device or pipe in place.
void TestListFile::devicesAndPipesAreNeverReadNorReplaced()
{
    TestWorkspace workspace;
    QVERIFY_THROWS_EXCEPTION(EFOpenError, fileio::readWholeFile(QStringLiteral("/dev/zero")));
    // mkfifo makes a named pipe with owner read and write. Nothing writes into it, so plain
    // reading would wait forever.
    QVERIFY(::mkfifo("pipe.log", 0600) == 0);
    QVERIFY_THROWS_EXCEPTION(EFOpenError, fileio::readWholeFile(QStringLiteral("pipe.log")));
    // Saving into a pipe that no one reads fails with EFCreateError, whose message ends in the
    // system text for ENXIO.
    try {
        listFile::writeList(byteList({"a"}), QStringLiteral("pipe.log"));
        QFAIL("writing into a pipe nobody reads succeeded");
    } catch (const EFCreateError& failure) {
        QVERIFY(failure.message().endsWith(QString::fromUtf8(std::strerror(ENXIO))));
    }
    // After the failed save the path is still not a regular file, so the pipe was not replaced.
    QVERIFY(QFileInfo(QStringLiteral("pipe.log")).isFile() == false);

    // The before and after stat of /dev/null must show the same inode and still a character
    // device. That means the list was written into the device rather than a new file being put at
    // that path.
    struct stat before {
    }, after{};
    QVERIFY(::stat("/dev/null", &before) == 0);
    listFile::writeList(byteList({"a"}), QStringLiteral("/dev/null"));
    QVERIFY(::stat("/dev/null", &after) == 0);
    QVERIFY(S_ISCHR(after.st_mode));
    QCOMPARE(after.st_ino, before.st_ino);
}

// Each row names a path that cannot be created, what to set up first, and the errno whose text
// must end the message.
void TestListFile::writeFailures_data()
{
    QTest::addColumn<QString>("fileName");
    QTest::addColumn<QString>("prepare"); // "folder": a folder stands where the file should be
    QTest::addColumn<int>("errorNumber");
    QTest::newRow("missing folder") << QStringLiteral("missing/Phrase.log") << QString() << ENOENT;
    QTest::newRow("folder in the file's place")
        << QStringLiteral("Phrase.log") << QStringLiteral("folder") << EISDIR;
    // "file" writes a plain file named "plain", so "plain/Phrase.log" asks for a folder where a
    // file stands, which gives ENOTDIR.
    QTest::newRow("file in the folder's place")
        << QStringLiteral("plain/Phrase.log") << QStringLiteral("file") << ENOTDIR;
}

// Besides the message, no file whose name contains "Phrase" may remain in the current directory.
void TestListFile::writeFailures()
{
    QFETCH(QString, fileName);
    QFETCH(QString, prepare);
    QFETCH(int, errorNumber);
    TestWorkspace workspace;
    if (prepare == u"folder")
        QDir().mkdir(fileName);
    if (prepare == u"file")
        workspace.writeFile(QStringLiteral("plain"), "not a folder");
    try {
        listFile::writeList(byteList({"a"}), fileName);
        QFAIL("the write succeeded");
    } catch (const EFCreateError& failure) {
        const QString reason = QString::fromUtf8(std::strerror(errorNumber));
        QCOMPARE(failure.message(), QStringLiteral("Cannot create file \"%1\". %2")
                                        .arg(QDir::current().absoluteFilePath(fileName), reason));
    }
    // QDir::Hidden is included so that a dot-named temporary file would also be found and fail the
    // test.
    QCOMPARE(QDir().entryList(QDir::Files | QDir::Hidden).filter(QStringLiteral("Phrase")),
             QStringList());
}

// FileFaults with writes set to Full makes writing fail as on a full disk. The save must throw
// EWriteError, leave the old contents byte for byte, and leave no other file behind.
void TestListFile::shortWriteKeepsOldFile()
{
    TestWorkspace workspace;
    workspace.writeFile(QStringLiteral("Phrase.log"), "old\r\ncontents\r\n");
    FileFaults fullDisk;
    fullDisk.writes = FileFaults::Writes::Full;
    try {
        listFile::writeList(byteList({"new", "entries"}), QStringLiteral("Phrase.log"),
                            fileio::Durability::Synced, nullptr, fullDisk);
        QFAIL("the write succeeded");
    } catch (const EWriteError& failure) {
        QCOMPARE(failure.message(), QStringLiteral("Stream write error"));
    }
    QCOMPARE(workspace.readFile(QStringLiteral("Phrase.log")), QByteArray("old\r\ncontents\r\n"));
    // No temporary file is left behind.
    QCOMPARE(QDir().entryList(QDir::Files | QDir::Hidden), QStringList{"Phrase.log"});
}

// Permission bits stop no write made by root: .ci/run runs this once as an unprivileged user.
void TestListFile::readOnlyFileStaysUntouched()
{
    // Root ignores permission bits, so run as root the test would pass for the wrong reason or
    // fail; it is skipped instead.
    if (::geteuid() == 0)
        QSKIP("permission bits do not stop root; run as an unprivileged user");
    TestWorkspace workspace;
    workspace.writeFile(QStringLiteral("Phrase.log"), "old\r\n");
    // The file is made owner-read only. The save must then fail with EACCES in the message and
    // leave "old\r\n" in place.
    QFile::setPermissions(QStringLiteral("Phrase.log"), QFileDevice::ReadOwner);
    try {
        listFile::writeList(byteList({"new"}), QStringLiteral("Phrase.log"));
        QFAIL("the write succeeded");
    } catch (const EFCreateError& failure) {
        QCOMPARE(failure.message(),
                 QStringLiteral("Cannot create file \"%1\". %2")
                     .arg(QDir::current().absoluteFilePath(QStringLiteral("Phrase.log")),
                          QString::fromUtf8(std::strerror(EACCES))));
    }
    QCOMPARE(workspace.readFile(QStringLiteral("Phrase.log")), QByteArray("old\r\n"));
}

// Capacity {2, 100} lets in two entries. The third line of a four-line file throws
// EStringListError "Unable to insert a line". Unlike a read error, a full list keeps the lines it
// already added, here "a" and "b", and rowCount agrees.
void TestListFile::readStopsAtCapacityKeepingWhatItAdded()
{
    TestWorkspace workspace;
    workspace.writeFile(QStringLiteral("Phrase.log"), "a\r\nb\r\nc\r\nd\r\n");
    TextCodec codec(TextCodec::Kind::Utf8);
    ListModel model(codec);
    model.setCapacity({2, 100});
    try {
        listFile::readList(model, QStringLiteral("Phrase.log"));
        QFAIL("the read succeeded");
    } catch (const EStringListError& failure) {
        QCOMPARE(failure.message(), QStringLiteral("Unable to insert a line"));
    }
    QCOMPARE(modelEntries(model), (QByteArrayList{"a", "b"}));
    QCOMPARE(model.rowCount(), 2);
}

// A line of tens of megabytes grows its storage many times over while it is read: it is read
// whole within the capacity, and past it the read fails as a full list does, keeping the lines
// before it and telling the next save that the list holds only part of the file.
void TestListFile::readLongLine_data()
{
    // The default capacity in bytes must hold the 48 MiB line below. 40u << 20 is 41943040 bytes,
    // less than the line's 50331648, so that row must overflow.
    QTest::addColumn<std::uint32_t>("capacityBytes");
    QTest::addColumn<bool>("fits");
    QTest::newRow("within the capacity") << ByteList::kDefaultCapacity.bytes << true;
    QTest::newRow("past the capacity") << std::uint32_t(40u << 20) << false;
}

void TestListFile::readLongLine()
{
    QFETCH(std::uint32_t, capacityBytes);
    QFETCH(bool, fits);
    TestWorkspace workspace;
    const QByteArray longLine(48 << 20, 'x');
    workspace.writeFile(QStringLiteral("Phrase.log"), "a\r\nb\r\n" + longLine + "\r\n");
    TextCodec codec(TextCodec::Kind::Utf8);
    ListModel model(codec);
    // The entry count is left at the default so that only the byte limit can stop the read.
    model.setCapacity({ByteList::kDefaultCapacity.entries, capacityBytes});
    try {
        listFile::readList(model, QStringLiteral("Phrase.log"));
        // The read succeeding is right only when the row says the line fits.
        QVERIFY2(fits, "the read succeeded");
    } catch (const EStringListError& failure) {
        QVERIFY2(!fits, "the list was taken for full");
        QCOMPARE(failure.message(), QStringLiteral("Unable to insert a line"));
    }
    const QByteArrayList before{"a", "b"};
    // The long line is either present whole after "a" and "b", or absent with the two earlier
    // lines kept.
    QCOMPARE(modelEntries(model), fits ? before + QByteArrayList{longLine} : before);
    // The model's file record for the absolute path tells a later save how much of the file the
    // list holds. It must say Whole with 3 lines when the line fits, and ListFull with 2 lines
    // when it does not.
    const FileRecords::Record* record =
        model.files().find(QDir::current().absoluteFilePath(QStringLiteral("Phrase.log")));
    QVERIFY(record);
    QCOMPARE(record->reading, fits ? FileRecords::Reading::Whole : FileRecords::Reading::ListFull);
    QCOMPARE(record->lines, qsizetype(fits ? 3 : 2));
}

// A read that fails after the first megabyte is reported as what it is (no guard for a file that
// cannot be opened takes it), and the list keeps what it held: a part of the file is not the
// file, and the next save would write that part back.
void TestListFile::readErrorPartWayLeavesListUnchanged()
{
    TestWorkspace workspace;
    QByteArray text;
    // "entry\r\n" is seven bytes, and the text grows until it is at least three times
    // FileFaults::kFailFrom. The injected fault therefore strikes well inside the file, after some
    // lines could already have been read.
    while (text.size() < 3 * FileFaults::kFailFrom)
        text += "entry\r\n";
    workspace.writeFile(QStringLiteral("Phrase.log"), text);
    TextCodec codec(TextCodec::Kind::Utf8);
    ListModel model(codec);
    model.append("keep");
    FileFaults failing;
    // FailPartWay makes reading fail part-way. The EFOpenError handler comes first, so the test
    // fails if the thrown object can be caught as EFOpenError. EReadError is required even though
    // its message uses the "Cannot open file" wording with EIO's text.
    failing.reads = FileFaults::Reads::FailPartWay;
    try {
        listFile::readList(model, QStringLiteral("Phrase.log"), nullptr, failing);
        QFAIL("the read succeeded");
    } catch (const EFOpenError&) {
        QFAIL("a read error was taken for a file that cannot be opened");
    } catch (const EReadError& failure) {
        QCOMPARE(failure.message(),
                 QStringLiteral("Cannot open file \"%1\". %2")
                     .arg(QDir::current().absoluteFilePath(QStringLiteral("Phrase.log")),
                          QString::fromUtf8(std::strerror(EIO))));
    }
    // None of the lines read before the fault may reach the model; it holds only "keep".
    QCOMPARE(modelEntries(model), QByteArrayList{"keep"});
    QCOMPARE(model.rowCount(), 1);
}

// A file of several megabytes arrives in chunks: lines across chunk ends, a CR LF cut in two,
// a NUL far into the file and a full list part-way all read as they would from one text.
void TestListFile::readBigFileAsOneText()
{
    TestWorkspace workspace;
    QByteArray text;
    // Line i holds i % 97 copies of one letter, ending with the i % 5-th of these endings. The
    // text grows past 5 MiB (5 << 20) and then gets "last" with no line end.
    const char* const ends[] = {"\r\n", "\n", "\r", "\n\r", "\r\n\r\n"};
    for (int i = 0; text.size() < (5 << 20); ++i)
        text += QByteArray(i % 97, char('a' + i % 26)) + ends[i % 5];
    text += "last";
    TextCodec codec(TextCodec::Kind::Utf8);
    // Two passes run: -1 writes the text as is, and 3 MiB + 1 overwrites that byte with NUL. The
    // expected entries come from splitToList on the same bytes, so in the second pass everything
    // from the NUL on must be missing.
    for (const qsizetype nulAt : {qsizetype(-1), qsizetype(3 << 20) + 1}) {
        QByteArray file = text;
        if (nulAt >= 0)
            file[nulAt] = '\0';
        workspace.writeFile(QStringLiteral("Phrase.log"), file);
        const QByteArrayList expected = splitToList(file);
        ListModel model(codec);
        listFile::readList(model, QStringLiteral("Phrase.log"));
        QCOMPARE(model.size(), expected.size());
        QVERIFY(modelEntries(model) == expected);

        ListModel full(codec);
        // A 2 MiB byte limit makes the list fill up part-way through the file.
        full.setCapacity({ByteList::kDefaultCapacity.entries, 2u << 20});
        QVERIFY_THROWS_EXCEPTION(EStringListError,
                                 listFile::readList(full, QStringLiteral("Phrase.log")));
        // A full list keeps a non-empty leading part of the expected entries in file order, and
        // rowCount matches its size.
        QVERIFY(full.size() > 0 && full.size() < expected.size());
        QVERIFY(modelEntries(full) == expected.first(full.size()));
        QCOMPARE(full.rowCount(), int(full.size()));
    }
}

QTEST_GUILESS_MAIN(TestListFile)
#include "tst_listfile.moc"
