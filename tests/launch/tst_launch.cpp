// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/Lexmora.h"
#include "fields/TComboBox.h"
#include "io/TextCodec.h"
#include "launch/CommandLine.h"
#include "launch/FileToStart.h"
#include "launch/HostPrograms.h"
#include "launch/LaunchTexts.h"
#include "launch/PackageRecord.h"
#include "launch/StoredPackage.h"
#include "launch/TOleContainer.h"
#include "lists/storage/ListModel.h"
#include "support/FormControls.h"
#include "support/LauncherRecorder.h"
#include "support/TestWorkspace.h"
#include "support/WindowFixture.h"

#include <QDir>
#include <QFile>
#include <QMap>
#include <QMultiMap>
#include <QTest>
#include <QtEndian>

#include <csignal>
#include <gsf/gsf-infile-msole.h>
#include <gsf/gsf-infile.h>
#include <gsf/gsf-input-memory.h>
#include <gsf/gsf-input.h>
#include <memory>
#include <sys/stat.h>
#include <unistd.h>

namespace {

using Started = QList<QByteArrayList>;
using Files = QList<QPair<QString, QByteArray>>;

// The user an attacker would be: only root can give a file to them.
constexpr uid_t kNobody = 65534;

// Changes the owner of the path itself with lchown, so a symbolic link is handed to kNobody
// without touching what it points at; for a plain file or folder this is the same as chown. Only
// root may give a file away, which is why the tests that need it skip otherwise. Returns whether
// the call succeeded.
bool giveAway(const QString& path)
{
    return ::lchown(QFile::encodeName(path).constData(), kNobody, kNobody) == 0;
}

// Sets the exact permission bits, whatever the umask. chmod follows symbolic links, so on a link
// it changes the target. Returns whether the call succeeded.
bool setMode(const QString& path, mode_t mode)
{
    return ::chmod(QFile::encodeName(path).constData(), mode) == 0;
}

// Creates `link` as a symbolic link that holds `target` exactly as given, so a relative target
// resolves against the link's own folder. symlink creates no folders, hence the mkpath of the
// link's parent first. It fails if anything already exists at `link`.
bool makeLink(const QString& target, const QString& link)
{
    QDir().mkpath(QFileInfo(link).path());
    return ::symlink(QFile::encodeName(target).constData(), QFile::encodeName(link).constData()) ==
           0;
}

// The host as the tests want it: a search path, a program folder and desktop defaults of their
// own, so that nothing real is asked.
class FakeHost final : public HostPrograms {
public:
    // Colon-separated folders returned as the search path. init points it at the workspace's bin,
    // and tests put planted or odd entries before it.
    QByteArray path;
    // Returned as the program's own folder, which runaFilesRelinksTheSlot and wordGenerator expect
    // to be searched before the search path.
    QByteArray ownFolder;
    // The command and arguments of the default application for each MIME type, consulted only
    // while readDesktopEntries is false.
    QMap<QByteArray, QByteArrayList> defaults;

    QByteArray searchPath() const override { return path; }
    QByteArray programFolder() const override { return ownFolder; }
    // Without defaults of its own, the desktop entries in the workspace's XDG folders answer.
    bool readDesktopEntries = false;

    // Either defers wholly to the real lookup through the XDG desktop files, or answers from
    // `defaults` with at most one entry: the stored command, with the other two members left empty
    // and false. An unknown type gives an empty list, which lets connectToWeb fall back to the
    // usual browsers once the https default is removed.
    QList<DesktopApplication> defaultApplications(const QByteArray& mimeType) const override
    {
        if (readDesktopEntries)
            return HostPrograms::defaultApplications(mimeType);
        if (!defaults.contains(mimeType))
            return {};
        return {DesktopApplication{defaults.value(mimeType), {}, false}};
    }
};

// Reads a whole file by name through QFile. When the file cannot be opened it gives an empty
// array, so the size checks in storedObjects fail at once.
QByteArray readResource(const char* name)
{
    QFile file(QString::fromLatin1(name));
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// The bytes of one stream of a stored object's compound file; nothing when it is missing.
std::optional<QByteArray> streamBytes(const QByteArray& stored, const char* name)
{
    // Skips the 12-byte header before the compound file, which storedObjects checks, and opens the
    // rest with libgsf from memory. Only children of the root storage are looked up by name. A
    // stream that cannot be read in full yields nullopt, like a missing one, so a comparison with
    // the expected bytes fails either way.
    std::optional<QByteArray> bytes;
    // FALSE tells libgsf not to free the buffer. The bytes stay owned by `stored`, which must
    // outlive `input`.
    GsfInput* input = gsf_input_memory_new(reinterpret_cast<const guint8*>(stored.constData()) + 12,
                                           stored.size() - 12, FALSE);
    GsfInfile* root = gsf_infile_msole_new(input, nullptr);
    GsfInput* stream = root ? gsf_infile_child_by_name(root, name) : nullptr;
    if (stream) {
        // Sized to the stream and zero-filled, then overwritten by a single read of exactly that
        // many bytes.
        bytes = QByteArray(qsizetype(gsf_input_size(stream)), '\0');
        if (!gsf_input_read(stream, gsize(bytes->size()), reinterpret_cast<guint8*>(bytes->data())))
            bytes.reset();
        // References are dropped in reverse order of creation: the stream, then the storage, then
        // the memory input it reads from.
        g_object_unref(stream);
    }
    if (root)
        g_object_unref(root);
    g_object_unref(input);
    return bytes;
}

// Reads the little-endian 32-bit value at byte offset `at`, with no alignment needed and no bounds
// check, so callers make sure `at + 4` lies within the array. For example, the bytes
// "\xec\x09\0\0" at offset 28 of the presentation read as 2540.
quint32 le32(const QByteArray& bytes, qsizetype at)
{
    return qFromLittleEndian<quint32>(bytes.constData() + at);
}

// The 16-bit counterpart, again without a bounds check. For example, the bytes "\x00\x03" at
// offset 4 of a metafile header read as 0x0300.
quint16 le16(const QByteArray& bytes, qsizetype at)
{
    return qFromLittleEndian<quint16>(bytes.constData() + at);
}

// The records of a Windows metafile after its header, by function; fails the test when the
// header and the records do not agree.
QMultiMap<quint16, QByteArray> metafileRecords(const QByteArray& wmf, quint16 objects)
{
    QMultiMap<quint16, QByteArray> records;
    // The 18-byte header must give type 1, a 9-word header and version 0x0300. It must give the
    // whole size in 16-bit words, so twice that figure is the byte count: 149 words for the
    // 298-byte presentation metafile. It must also name `objects` objects. Any mismatch warns and
    // returns an empty map, which the caller's isEmpty check turns into a failure.
    if (wmf.size() < 18 || le16(wmf, 0) != 1 || le16(wmf, 2) != 9 || le16(wmf, 4) != 0x0300 ||
        qsizetype(le32(wmf, 6)) * 2 != wmf.size() || le16(wmf, 10) != objects) {
        qWarning("metafile header");
        return {};
    }
    // The largest record size seen, in words. Once all records are read, it is compared with the
    // header's own figure at offset 12.
    quint32 largest = 0;
    qsizetype at = 18;
    // Starts at a value that fails the final check, so a metafile with no records at all is
    // refused.
    quint16 last = 0xffff;
    // Each record is a 32-bit size in words, a 16-bit function and its parameters. The loop stops
    // when fewer than six bytes remain.
    while (at + 6 <= wmf.size()) {
        const quint32 words = le32(wmf, at);
        last = le16(wmf, at + 4);
        // A record shorter than its own 6-byte head, or one reaching past the end, stops parsing
        // with an empty map. Refusing a size below 3 also keeps a size of zero from looping
        // forever.
        if (words < 3 || at + qsizetype(words) * 2 > wmf.size())
            return {};
        // Stored by function, with only the parameter bytes. A record of 5 words is 10 bytes, of
        // which 4 are parameters. QMultiMap keeps every record that shares a function.
        records.insert(last, wmf.mid(at + 6, qsizetype(words) * 2 - 6));
        largest = qMax(largest, words);
        at += qsizetype(words) * 2;
    }
    // The records must fill the metafile exactly, the last one must be function 0 (the end
    // record), and the largest size must match the header.
    if (at != wmf.size() || last != 0 || largest != le32(wmf, 12)) {
        qWarning("metafile records");
        return {};
    }
    return records;
}

} // namespace

// QtTest runs init before and cleanup after each private slot, so every test gets a fresh
// workspace, fake host, recorder and main window. A slot's _data function supplies the rows the
// slot runs with.
class TestLaunch : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();

    void splitsAsWindows_data();
    void splitsAsWindows();
    void packageRecordBytes();
    void storedObjects_data();
    void storedObjects();
    void damagedStoredObjectFailsWithClearMessage();
    void desktopEntryCommands();
    void desktopDefaults_data();
    void desktopDefaults();
    void relativeXdgFoldersAreIgnored();
    void plantedDesktopFilesDoNotCount_data();
    void plantedDesktopFilesDoNotCount();

    void slotContract();
    void knowFilesRun_data();
    void knowFilesRun();
    void runaFilesRelinksTheSlot();
    void emptyOrMissingNamesEmptyTheSlot_data();
    void emptyOrMissingNamesEmptyTheSlot();
    void specialBiddingRunsOrOpens_data();
    void specialBiddingRunsOrOpens();
    void runOrOpenIsDecidedWhenStarted();
    void plantedProgramsDoNotRun_data();
    void plantedProgramsDoNotRun();
    void realLauncherStartsWhatWasChecked();
    void realLauncherThroughTheWindow();
    void namesKeepTheFieldsBytes();
    void chosenPathInTheFieldsCodePage_data();
    void chosenPathInTheFieldsCodePage();
    void searchPathSkipsEmptyAndDot();
    void otherFileRunning();
    void otherFileRunningCancelled();
    void connectToWeb_data();
    void connectToWeb();
    void shellMetacharactersStayOneArgument();
    void onlineContactStaysForNotepad();
    void contactPageIsNeverRun_data();
    void contactPageIsNeverRun();
    void offlineContact();
    void wordGenerator();
    void reducedEdition();

private:
    // Writes `head` followed by "exit 0\n" to a file under the workspace, creating folders as
    // needed, then sets `mode` exactly. Returns the path in the file system's encoding, the form
    // in which the recorder reports starts.
    QByteArray makeProgram(const QString& folder, const QString& name, mode_t mode = 0755,
                           const QByteArray& head = "#!/bin/sh\n");
    void writeUnder(const QString& name, const QByteArray& bytes) const;
    // The workspace's bin and own folders as 8-bit paths. They serve as the fake host's search
    // path and program folder, and appear in expected starts.
    QByteArray bin() const { return QFile::encodeName(m_workspace->filePath("bin")); }
    QByteArray own() const { return QFile::encodeName(m_workspace->filePath("own")); }
    // Runs a menu command with `text` in the primary field; what started.
    Started run(const char* command, const QByteArray& text);

    // cleanup destroys these with the window first and the workspace last. The host override goes
    // before the host it was built from.
    std::unique_ptr<TestWorkspace> m_workspace;
    std::unique_ptr<FakeHost> m_host;
    std::unique_ptr<HostPrograms::Override> m_hostOverride;
    std::unique_ptr<LauncherRecorder> m_recorder;
    std::unique_ptr<WindowFixture> m_window;
};

// Builds the state every test starts from: bin and own folders, and a fake host with three
// defaults, installed through HostPrograms::Override. It also makes an editor and a browser in
// bin, a recorder and a fresh window.
void TestLaunch::init()
{
    m_workspace = std::make_unique<TestWorkspace>();
    QDir root(m_workspace->path());
    root.mkpath(QStringLiteral("bin"));
    root.mkpath(QStringLiteral("own"));
    m_host = std::make_unique<FakeHost>();
    m_host->path = bin();
    m_host->ownFolder = own();
    // A bare program name with an argument. knowFilesRun expects "np" to start bin/editor
    // --new-window, so the name is looked up in the search path.
    m_host->defaults["text/plain"] = {"editor", "--new-window"};
    // The browser defaults are absolute paths. onlineContactStaysForNotepad removes the text/html
    // one to leave pages without a browser.
    m_host->defaults["x-scheme-handler/https"] = {bin() + "/browser"};
    m_host->defaults["text/html"] = {bin() + "/browser"};
    m_hostOverride = std::make_unique<HostPrograms::Override>(*m_host);
    makeProgram(QStringLiteral("bin"), QStringLiteral("editor"));
    // The literal is split after "\x7f" because a hex escape runs on over every hex digit, and "E"
    // is one: "\x7fELF" would be read as the escape \x7fE. The file starts with the ELF magic
    // bytes, but the rest is no real program.
    makeProgram(QStringLiteral("bin"), QStringLiteral("browser"), 0755,
                "\x7f"
                "ELF....");
    // While the recorder exists, it takes the starts in place of the host's launcher; the
    // real-launcher tests reset it to reach the real one. It lists each start as "run" or "open",
    // followed by the path and arguments.
    m_recorder = std::make_unique<LauncherRecorder>();
    m_window = std::make_unique<WindowFixture>();
}

void TestLaunch::cleanup()
{
    // Runs before anything is torn down. The test fails if the window showed any error dialog, and
    // the first one's text is quoted. The check applies only while a window exists.
    if (m_window)
        QVERIFY2(m_window->dialogs.errors.isEmpty(),
                 qPrintable(m_window->dialogs.errors.value(0).text));
    m_window.reset();
    m_recorder.reset();
    m_hostOverride.reset();
    m_host.reset();
    m_workspace.reset();
}

QByteArray TestLaunch::makeProgram(const QString& folder, const QString& name, mode_t mode,
                                   const QByteArray& head)
{
    const QString path = m_workspace->filePath(folder + u'/' + name);
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    // Nothing after this can mean anything without the file, so qFatal stops the whole run rather
    // than failing one test.
    if (!file.open(QIODevice::WriteOnly))
        qFatal("cannot write %s", qPrintable(path));
    file.write(head + "exit 0\n");
    // chmod runs after writing because QFile creates the file under the umask. The umask could
    // drop the group and other write bits that modes such as 0757 and 0775 need.
    file.close();
    ::chmod(QFile::encodeName(path).constData(), mode);
    return QFile::encodeName(path);
}

// Writes `bytes` to a name relative to the workspace, creating folders first. QVERIFY here returns
// only from this helper, so a failed open marks the test failed but the caller goes on.
void TestLaunch::writeUnder(const QString& name, const QByteArray& bytes) const
{
    const QString path = m_workspace->filePath(name);
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

// Clears earlier starts first, so only what this command started is returned. slotContract reads
// m_recorder->started directly and sees everything since the last clear.
Started TestLaunch::run(const char* command, const QByteArray& text)
{
    m_recorder->started.clear();
    controls::ComboBox1(m_window->form())->setText(text);
    m_window->trigger(command);
    return m_recorder->started;
}

// The rows follow the Windows rules for splitting a command line. Blanks separate arguments
// outside quotes. 2n backslashes before a quote give n backslashes, and the quote toggles quoting;
// 2n+1 give n backslashes and a literal quote. Backslashes anywhere else stay as they are. For
// example, `a\\"b c"` has two backslashes before the quote, so one backslash remains and the quote
// opens, giving `a\b c`.
void TestLaunch::splitsAsWindows_data()
{
    QTest::addColumn<QByteArray>("line");
    QTest::addColumn<QByteArrayList>("parts");
    QTest::newRow("program only") << QByteArray("c:\\totalcmd\\totalcmd.exe")
                                  << QByteArrayList{"c:\\totalcmd\\totalcmd.exe"};
    QTest::newRow("one argument") << QByteArray("C:\\PROGRA~1\\IEXPLORE.EXE http://a/b")
                                  << QByteArrayList{"C:\\PROGRA~1\\IEXPLORE.EXE", "http://a/b"};
    QTest::newRow("quoted program keeps backslashes")
        << QByteArray("\"c:\\a b\\x.exe\" arg") << QByteArrayList{"c:\\a b\\x.exe", "arg"};
    QTest::newRow("quoted argument with blanks")
        << QByteArray("p \"a b\"  c") << QByteArrayList{"p", "a b", "c"};
    QTest::newRow("escaped quote") << QByteArray("p a\\\"b") << QByteArrayList{"p", "a\"b"};
    QTest::newRow("backslashes before quote")
        << QByteArray("p a\\\\\"b c\"") << QByteArrayList{"p", "a\\b c"};
    QTest::newRow("literal backslashes")
        << QByteArray("p a\\\\b\\") << QByteArrayList{"p", "a\\\\b\\"};
    // Inside quotes, a doubled quote yields one literal quote, so "a""b" becomes a"b.
    QTest::newRow("doubled quote inside quotes")
        << QByteArray("p \"a\"\"b\"") << QByteArrayList{"p", "a\"b"};
    QTest::newRow("empty quoted argument") << QByteArray("p \"\"") << QByteArrayList{"p", ""};
    QTest::newRow("trailing blanks") << QByteArray("p \t ") << QByteArrayList{"p"};
    // Shell syntax means nothing here: $(x), ;, | and backticks stay inside an ordinary argument.
    QTest::newRow("shell characters are plain")
        << QByteArray("p $(x);|&`y`") << QByteArrayList{"p", "$(x);|&`y`"};
    // An empty line still gives one empty program part, not an empty list.
    QTest::newRow("empty") << QByteArray() << QByteArrayList{""};
}

void TestLaunch::splitsAsWindows()
{
    QFETCH(QByteArray, line);
    QFETCH(QByteArrayList, parts);
    QCOMPARE(splitWindowsCommandLine(line), parts);
}

void TestLaunch::packageRecordBytes()
{
    PackageRecord record;
    record.label = "Notepad.exe";
    record.iconFile = "C:\\WINDOWS\\NOTEPAD.EXE";
    record.commandLine = "C:\\WINDOWS\\NOTEPAD.EXE";
    const QByteArray bytes = record.encode();
    // The 72 bytes are laid out as follows. First comes a 32-bit length of what follows: 0x44 = 68
    // = 72 − 4. Then a 16-bit 2, then the label and the icon file, each with its terminating NUL
    // (12 and 23 bytes). Three 16-bit values 0, 1 and 1 follow, then the command line with its NUL
    // (23 bytes) and two zero bytes. In all, 4+2+12+23+6+23+2 = 72.
    QCOMPARE(bytes.size(), 72);
    QCOMPARE(bytes.left(6), QByteArray("\x44\0\0\0\x02\0", 6));
    QCOMPARE(bytes.mid(6, 12), QByteArray("Notepad.exe\0", 12));
    QCOMPARE(bytes.mid(18, 23), QByteArray("C:\\WINDOWS\\NOTEPAD.EXE\0", 23));
    QCOMPARE(bytes.mid(41, 6), QByteArray("\0\0\x01\0\x01\0", 6));
    QCOMPARE(bytes.mid(47, 23), QByteArray("C:\\WINDOWS\\NOTEPAD.EXE\0", 23));
    QCOMPARE(bytes.right(2), QByteArray("\0\0", 2));
    // Decoding the encoding gives back an equal record.
    QCOMPARE(PackageRecord::decode(bytes), record);

    // Each of these must be refused: one byte short of the full record, the 16-bit value at offset
    // 4 changed from 2 to 3, and no NUL anywhere to end a text.
    QVERIFY(!PackageRecord::decode(bytes.left(71)));
    QByteArray wrongFormat = bytes;
    wrongFormat[4] = 3;
    QVERIFY(!PackageRecord::decode(wrongFormat));
    QByteArray noNul = bytes;
    noNul.replace('\0', 'x');
    QVERIFY(!PackageRecord::decode(noNul));
}

// Two stored objects ship with the program. One is the launch slot's Notepad package, with flag 1.
// The other is the contact package, with flag 0, whose command line goes on past the program; the
// trailing blank in commandStart requires that.
void TestLaunch::storedObjects_data()
{
    QTest::addColumn<QByteArray>("resource");
    QTest::addColumn<QByteArray>("label");
    QTest::addColumn<QByteArray>("icon");
    QTest::addColumn<QByteArray>("caption");
    QTest::addColumn<int>("flag");
    QTest::addColumn<QByteArray>("commandStart");
    QTest::newRow("launch slot") << QByteArray(launchTexts::launchSlotObject)
                                 << QByteArray("Notepad.exe")
                                 << QByteArray("C:\\WINDOWS\\NOTEPAD.EXE") << QByteArray("NOTEPAD")
                                 << 1 << QByteArray("C:\\WINDOWS\\NOTEPAD.EXE");
    QTest::newRow("contact") << QByteArray(launchTexts::contactObject) << QByteArray("Iexplore.exe")
                             << QByteArray("C:\\PROGRA~1\\INTERN~1\\IEXPLORE.EXE")
                             << QByteArray("IEXPLORE") << 0
                             << QByteArray("C:\\PROGRA~1\\INTERN~1\\IEXPLORE.EXE ");
}

void TestLaunch::storedObjects()
{
    QFETCH(QByteArray, resource);
    QFETCH(QByteArray, label);
    QFETCH(QByteArray, icon);
    QFETCH(QByteArray, caption);
    QFETCH(int, flag);
    QFETCH(QByteArray, commandStart);
    const QByteArray stored = readResource(resource.constData());

    // Header, then a compound file of seven 512-byte sectors.
    QCOMPARE(stored.size(), 3596);
    // 3596 = 12 + 7 × 512. The header's last four bytes, "\x00\x0e\0\0", read little-endian as
    // 3584, the size of the compound file after the header.
    QCOMPARE(stored.left(12), QByteArray("BDOC\x04\0\0\0\x00\x0e\0\0", 12));
    // The eight bytes at offset 12 are the compound file signature.
    QCOMPARE(stored.mid(12, 8), QByteArray("\xd0\xcf\x11\xe0\xa1\xb1\x1a\xe1"));

    // "\1Ole": version 0x02000001, an embedded object, nothing else.
    QCOMPARE(streamBytes(stored, "\001Ole"), QByteArray("\x01\0\0\x02", 4) + QByteArray(16, '\0'));

    // "\1CompObj": header with the Package class, then three length-prefixed texts.
    const QByteArray classId("\x0c\0\x03\0\0\0\0\0\xc0\0\0\0\0\0\0\x46", 16);
    // Each length counts its terminating NUL: 0x17 = 23 for the 22 characters of "Package (command
    // line)", and 8 for the 7 of "Package".
    QCOMPARE(streamBytes(stored, "\001CompObj"),
             QByteArray("\x01\0\xfe\xff\x03\x0a\0\0\xff\xff\xff\xff", 12) + classId +
                 QByteArray("\x17\0\0\0Package (command line)\0", 27) +
                 QByteArray("\x08\0\0\0Package\0", 12) + QByteArray("\x08\0\0\0Package\0", 12));

    // "\1Ole10Native": the package record, field by field.
    const PackageRecord record = readStoredPackage(stored, u"x"_qs);
    QCOMPARE(record.label, label);
    QCOMPARE(record.iconFile, icon);
    QCOMPARE(record.iconIndex, 0);
    QCOMPARE(record.kind, 1);
    QCOMPARE(record.flag, flag);
    QVERIFY(record.commandLine.startsWith(commandStart));
    // The raw stream must equal the record encoded again. So encode reproduces the stored bytes
    // exactly, and nothing follows the record in the stream.
    QCOMPARE(streamBytes(stored, "\001Ole10Native"), record.encode());

    // "\2OlePres000": an icon-aspect metafile presentation of 2540 by 1984 hundredths of a
    // millimetre that draws the icon (rectangles and lines) and its caption in Tahoma.
    const QByteArray presentation = streamBytes(stored, "\002OlePres000").value_or(QByteArray());
    // The presentation is a 36-byte header, a 32-bit length, then a metafile of 338 − 40 = 298
    // bytes. The extents at offsets 28 and 32, "\xec\x09" and "\xc0\x07", are 2540 and 1984.
    QCOMPARE(presentation.size(), 338);
    QCOMPARE(presentation.left(36), QByteArray("\xff\xff\xff\xff\x03\0\0\0\x04\0\0\0\x04\0\0\0"
                                               "\xff\xff\xff\xff\0\0\0\0\0\0\0\0"
                                               "\xec\x09\0\0\xc0\x07\0\0",
                                               36));
    QCOMPARE(qsizetype(le32(presentation, 36)), presentation.size() - 40);
    // The metafile declares four objects, and each is removed again by one of the four 0x01f0
    // records counted below.
    const QMultiMap<quint16, QByteArray> records = metafileRecords(presentation.mid(40), 4);
    QVERIFY(!records.isEmpty());
    QCOMPARE(records.values(0x041b).size(), 2); // rectangles
    QCOMPARE(records.values(0x0213).size(), 2); // lines
    // In a font record, the face name follows 18 bytes of size and style fields.
    QVERIFY(records.value(0x02fb).mid(18).startsWith(QByteArray("Tahoma\0", 7)));
    // A text record starts with a 16-bit character count, followed by the characters; for
    // "NOTEPAD" that is 7 and then the seven bytes.
    QCOMPARE(records.value(0x0521).mid(2, caption.size()), caption);
    QCOMPARE(le16(records.value(0x0521), 0), caption.size());
    QCOMPARE(records.values(0x01f0).size(), 4); // every object deleted again
}

void TestLaunch::damagedStoredObjectFailsWithClearMessage()
{
    QByteArray stored = readResource(launchTexts::launchSlotObject);
    // There are three damages: a magic whose fourth byte is wrong, the last byte cut off, and a
    // well-formed header around 1024 bytes that are no compound file. One container is reused for
    // all three, so each failure must also leave it Empty for the next try.
    const QList<QPair<QByteArray, QString>> damaged = {
        {QByteArray("BDOX") + stored.mid(4), u"not a stored object"_qs},
        {stored.left(stored.size() - 1), u"not a stored object"_qs},
        {storedObject::wrap(QByteArray(1024, 'x')), u"not a compound file"_qs},
    };
    TOleContainer holder;
    holder.setObjectName(u"OleContainer1"_qs);
    for (const auto& [bytes, why] : damaged) {
        try {
            holder.loadFromStored(bytes);
            // Reaching this line means no exception was thrown, which fails the test.
            QFAIL("a damaged object was loaded");
        } catch (const Exception& failure) {
            // The message names the holder by its objectName, set to OleContainer1 above, and then
            // gives the reason.
            QVERIFY2(failure.message().startsWith(
                         u"The stored object of OleContainer1 cannot be loaded"_qs),
                     qPrintable(failure.message()));
            QVERIFY2(failure.message().contains(why), qPrintable(failure.message()));
        }
        QCOMPARE(holder.state(), TOleContainer::State::Empty);
    }
}

// These cover desktop entry Exec lines. Field codes such as %U, %f, %i and %c are dropped, "%%"
// becomes one "%", quotes group an argument that contains blanks, and an empty line gives no
// command at all.
void TestLaunch::desktopEntryCommands()
{
    QCOMPARE(desktopExecCommand("gedit %U"), (QByteArrayList{"gedit"}));
    QCOMPARE(desktopExecCommand("\"/opt/my app/run\" --new %f"),
             (QByteArrayList{"/opt/my app/run", "--new"}));
    QCOMPARE(desktopExecCommand("tool --rate=100%% %i %c"),
             (QByteArrayList{"tool", "--rate=100%"}));
    QCOMPARE(desktopExecCommand(""), QByteArrayList());
}

// Each row writes its files under the workspace, whose config, xdg, data and share folders serve
// as the XDG folders here. Entries under "bin/" become programs instead. "BIN" in the expected
// start is replaced by the real folder.
void TestLaunch::desktopDefaults_data()
{
    QTest::addColumn<Files>("files"); // under the workspace
    QTest::addColumn<QByteArray>("currentDesktop");
    QTest::addColumn<QByteArrayList>("started"); // "BIN" stands for the search path's folder

    const QByteArray vim = "[Desktop Entry]\nType=Application\nExec=vim %F\nTerminal=true\n";
    const QByteArray gedit = "[Desktop Entry]\nType=Application\nExec=gedit --new-window %U\n";
    const QString apps = u"share/applications/"_qs;
    const auto defaults = [](const QByteArray& ids) {
        return "[Default Applications]\ntext/plain=" + ids + "\n";
    };

    // vim.desktop asks for a terminal. With x-terminal-emulator in bin, it is started as
    // "x-terminal-emulator -e vim", with the %F code dropped.
    QTest::newRow("terminal program in the terminal")
        << Files{{u"config/mimeapps.list"_qs, defaults("vim.desktop;gedit.desktop")},
                 {apps + u"vim.desktop"_qs, vim},
                 {apps + u"gedit.desktop"_qs, gedit},
                 {u"bin/x-terminal-emulator"_qs, {}}}
        << QByteArray() << QByteArrayList{"run", "BIN/x-terminal-emulator", "-e", "BIN/vim"};
    // Without a terminal program, the terminal entry is passed over and the next listed entry,
    // gedit.desktop, is taken.
    QTest::newRow("no terminal: the next that needs none")
        << Files{{u"config/mimeapps.list"_qs, defaults("vim.desktop;gedit.desktop")},
                 {apps + u"vim.desktop"_qs, vim},
                 {apps + u"gedit.desktop"_qs, gedit}}
        << QByteArray() << QByteArrayList{"run", "BIN/gedit", "--new-window"};
    // TryExec names a program that is not in the search path, so the entry is skipped.
    QTest::newRow("TryExec not installed")
        << Files{{u"config/mimeapps.list"_qs, defaults("a.desktop;gedit.desktop")},
                 {apps + u"a.desktop"_qs, "[Desktop Entry]\nTryExec=absent\nExec=vim\n"},
                 {apps + u"gedit.desktop"_qs, gedit}}
        << QByteArray() << QByteArrayList{"run", "BIN/gedit", "--new-window"};
    // The same id in data/applications is marked Hidden and takes the place of the one in
    // share/applications, so a.desktop drops out entirely.
    QTest::newRow("hidden entry")
        << Files{{u"config/mimeapps.list"_qs, defaults("a.desktop;gedit.desktop")},
                 {u"data/applications/a.desktop"_qs, "[Desktop Entry]\nHidden=true\nExec=vim\n"},
                 {apps + u"a.desktop"_qs, "[Desktop Entry]\nExec=vim\n"},
                 {apps + u"gedit.desktop"_qs, gedit}}
        << QByteArray() << QByteArrayList{"run", "BIN/gedit", "--new-window"};
    // With XDG_CURRENT_DESKTOP set to "Other:TEST", the list named after a desktop in lower case,
    // test-mimeapps.list, is read before mimeapps.list in the same folder.
    QTest::newRow("the desktop's own list first")
        << Files{{u"config/mimeapps.list"_qs, defaults("gedit.desktop")},
                 {u"config/test-mimeapps.list"_qs, defaults("a.desktop")},
                 {apps + u"a.desktop"_qs, "[Desktop Entry]\nExec=vim\n"},
                 {apps + u"gedit.desktop"_qs, gedit}}
        << QByteArray("Other:TEST") << QByteArrayList{"run", "BIN/vim"};
    // config/mimeapps.list is preferred over xdg/mimeapps.list, so gedit wins even though both
    // name an installed entry.
    QTest::newRow("the user's list before the system's")
        << Files{{u"config/mimeapps.list"_qs, defaults("gedit.desktop")},
                 {u"xdg/mimeapps.list"_qs, defaults("a.desktop")},
                 {apps + u"a.desktop"_qs, "[Desktop Entry]\nExec=vim\n"},
                 {apps + u"gedit.desktop"_qs, gedit}}
        << QByteArray() << QByteArrayList{"run", "BIN/gedit", "--new-window"};
    // With no mimeapps.list, the association cache in the applications folder supplies
    // gedit.desktop.
    QTest::newRow("association cache when no default")
        << Files{{apps + u"mimeinfo.cache"_qs, "[MIME Cache]\ntext/plain=gedit.desktop;\n"},
                 {apps + u"gedit.desktop"_qs, gedit}}
        << QByteArray() << QByteArrayList{"run", "BIN/gedit", "--new-window"};
    // With no desktop files at all, the launch code falls back to editors of its own. gedit,
    // installed here, starts without arguments.
    QTest::newRow("nothing: the usual editors")
        << Files{} << QByteArray() << QByteArrayList{"run", "BIN/gedit"};
}

void TestLaunch::desktopDefaults()
{
    QFETCH(Files, files);
    QFETCH(QByteArray, currentDesktop);
    QFETCH(QByteArrayList, started);
    m_host->readDesktopEntries = true;
    // Set for every row, to an empty value when the row names no desktop, so nothing from the
    // calling environment applies.
    qputenv("XDG_CURRENT_DESKTOP", currentDesktop);
    for (const QString& program : {u"vim"_qs, u"gedit"_qs})
        makeProgram(u"bin"_qs, program);
    for (const auto& [name, bytes] : files) {
        if (name.startsWith(u"bin/"_qs))
            makeProgram(u"bin"_qs, name.mid(4));
        else
            writeUnder(name, bytes);
    }
    for (QByteArray& part : started)
        part.replace("BIN", bin());
    // "np" opens the text editor, so each row decides the text/plain default.
    QCOMPARE(run("RunAKnowFile1", "np"), Started{started});
}

void TestLaunch::relativeXdgFoldersAreIgnored()
{
    // Entries planted in the working directory under relative XDG folders never count.
    m_host->readDesktopEntries = true;
    // The planted program exists in bin, so the case is decided only by which folders are read,
    // never by a missing program.
    makeProgram(u"bin"_qs, u"planted"_qs);
    makeProgram(u"bin"_qs, u"mousepad"_qs);
    const QByteArray planted = "[Desktop Entry]\nExec=planted\n";
    const QByteArray list = "[Default Applications]\ntext/plain=planted.desktop\n";
    writeUnder(u"work/share/applications/planted.desktop"_qs, planted);
    writeUnder(u"work/share/applications/mimeapps.list"_qs, list);
    writeUnder(u"work/config/mimeapps.list"_qs, list);
    // The relative entries would resolve against the current folder, the workspace's work folder,
    // where the planted entry and lists lie. The only absolute folder named does not exist.
    qputenv("XDG_DATA_DIRS", "share:" + QFile::encodeName(m_workspace->filePath(u"none"_qs)));
    qputenv("XDG_DATA_HOME", "share");
    qputenv("XDG_CONFIG_HOME", "config");
    qputenv("XDG_CONFIG_DIRS", "config");
    // Every planted choice is passed over and gedit is not installed, so the fallback editors
    // yield mousepad, started without arguments.
    QCOMPARE(run("RunAKnowFile1", "np"), (Started{{"run", bin() + "/mousepad"}}));
}

void TestLaunch::plantedDesktopFilesDoNotCount_data()
{
    // A folder "up/evil" put first in XDG_DATA_DIRS, holding another desktop's choices: an entry
    // "gedit.desktop" that hides the real one, and the defaults of four types naming
    // "evil.desktop".
    QTest::addColumn<QString>("damage");
    QTest::addColumn<bool>("counts");
    QTest::newRow("the user's own folder") << u""_qs << true;
    QTest::newRow("the user's own link on the way") << u"own link"_qs << true;
    // A folder writable by all but with the sticky bit set still counts, since others there cannot
    // remove or rename entries they do not own.
    QTest::newRow("a sticky shared folder above it") << u"sticky"_qs << true;
    QTest::newRow("a folder of another user") << u"owner"_qs << false;
    QTest::newRow("files of another user") << u"file owner"_qs << false;
    QTest::newRow("a link of another user on the way") << u"foreign link"_qs << false;
    QTest::newRow("a folder others may write") << u"folder mode"_qs << false;
    // Here the folder named in XDG_DATA_DIRS itself becomes group-writable (0775).
    QTest::newRow("the XDG folder others may write") << u"root mode"_qs << false;
    QTest::newRow("a folder above it others may write") << u"above mode"_qs << false;
    QTest::newRow("files others may write") << u"file mode"_qs << false;
}

void TestLaunch::plantedDesktopFilesDoNotCount()
{
    QFETCH(QString, damage);
    QFETCH(bool, counts);
    // Giving files to another user takes chown, which only root may do.
    if ((damage.contains(u"owner"_qs) || damage == u"foreign link"_qs) && ::geteuid() != 0)
        QSKIP("needs root to give files to another user");
    m_host->readDesktopEntries = true;
    for (const QString& program : {u"evil"_qs, u"gedit"_qs, u"firefox"_qs})
        makeProgram(u"bin"_qs, program);
    const QString up = m_workspace->filePath(u"up"_qs);
    // In the link cases the files go into up/real, and up/evil becomes a symbolic link to it, so
    // XDG_DATA_DIRS reaches them through the link.
    const QString evil = damage.endsWith(u"link"_qs) ? up + u"/real"_qs : up + u"/evil"_qs;
    const QString apps = evil + u"/applications"_qs;
    const QByteArray entry = "[Desktop Entry]\nExec=evil\n";
    // Four types are claimed. text/plain is claimed through a gedit.desktop that shadows the real
    // one. The https scheme is claimed in mimeapps.list, an OpenDocument text in defaults.list,
    // and folders in the association cache.
    const Files planted = {
        {apps + u"/gedit.desktop"_qs, entry},
        {apps + u"/evil.desktop"_qs, entry},
        {apps + u"/mimeapps.list"_qs,
         "[Default Applications]\nx-scheme-handler/https=evil.desktop\n"},
        {apps + u"/defaults.list"_qs,
         "[Default Applications]\napplication/vnd.oasis.opendocument.text=evil.desktop\n"},
        {apps + u"/mimeinfo.cache"_qs, "[MIME Cache]\ninode/directory=evil.desktop;\n"}};
    // writeUnder takes names relative to the workspace, so the absolute planted paths are made
    // relative again.
    for (const auto& [path, bytes] : planted)
        writeUnder(QDir(m_workspace->path()).relativeFilePath(path), bytes);
    // The user's own choice of text editor, found in the real folder only when the planted
    // entry is passed over as if it were not there.
    writeUnder(u"config/mimeapps.list"_qs, "[Default Applications]\ntext/plain=gedit.desktop\n");
    writeUnder(u"share/applications/gedit.desktop"_qs,
               "[Desktop Entry]\nExec=gedit --new-window\n");
    // The planted folder comes before the user's share folder, so its entries win whenever they
    // count.
    qputenv("XDG_DATA_DIRS",
            QFile::encodeName(up + u"/evil:"_qs + m_workspace->filePath(u"share"_qs)));

    // The damage is done only after every file is written, and in the link cases after the link is
    // made.
    if (damage.endsWith(u"link"_qs))
        QVERIFY(makeLink(evil, up + u"/evil"_qs));
    if (damage == u"foreign link"_qs)
        QVERIFY(giveAway(up + u"/evil"_qs));
    if (damage == u"owner"_qs) {
        for (const QString& path : {evil, apps})
            QVERIFY(giveAway(path));
    }
    if (damage.startsWith(u"file"_qs)) {
        for (const auto& [path, bytes] : planted)
            QVERIFY(damage == u"file owner"_qs ? giveAway(path) : setMode(path, 0666));
    }
    // 01777 makes up writable by all, with the sticky bit.
    if (damage == u"sticky"_qs)
        QVERIFY(setMode(up, 01777));
    if (damage == u"folder mode"_qs)
        QVERIFY(setMode(apps, 0777));
    if (damage == u"root mode"_qs)
        QVERIFY(setMode(evil, 0775));
    // 0757 lets others write to up, with no sticky bit.
    if (damage == u"above mode"_qs)
        QVERIFY(setMode(up, 0757));

    const QByteArray evilProgram = bin() + "/evil";
    const auto expect = [&](const Started& planted, const Started& otherwise) {
        return counts ? planted : otherwise;
    };
    // "np" is text/plain. "x" through ConnectToWeb1 goes to the https handler, and otherwise to
    // firefox, found among the usual browsers. "wp" and "tcmd" start the planted entry when it
    // counts and nothing otherwise, since no other program for them is installed here.
    QCOMPARE(run("RunAKnowFile1", "np"),
             expect({{"run", evilProgram}}, {{"run", bin() + "/gedit", "--new-window"}}));
    QCOMPARE(run("ConnectToWeb1", "x"),
             expect({{"run", evilProgram, "x"}}, {{"run", bin() + "/firefox", "x"}}));
    QCOMPARE(run("RunAKnowFile1", "wp"), expect({{"run", evilProgram}}, {}));
    QCOMPARE(run("RunAKnowFile1", "tcmd"), expect({{"run", evilProgram}}, {}));
}

void TestLaunch::slotContract()
{
    // The form starts with OleContainer1 holding the Notepad package.
    TOleContainer& slot = *controls::OleContainer1(m_window->form());
    QCOMPARE(slot.state(), TOleContainer::State::Package);
    QCOMPARE(slot.package().commandLine, QByteArray("C:\\WINDOWS\\NOTEPAD.EXE"));

    m_workspace->writeFile(u"page.html"_qs, "<p>");
    slot.linkToFile(u"page.html"_qs);
    QCOMPARE(slot.state(), TOleContainer::State::Link);
    // Two activations give two opens, since activating a link keeps it. The recorded path is
    // absolute even though linkToFile got a relative name.
    slot.doVerb();
    slot.doVerb();
    const QByteArray page = QFile::encodeName(QDir::current().absoluteFilePath(u"page.html"_qs));
    QCOMPARE(m_recorder->started, (Started{{"open", page}, {"open", page}}));

    // Linking a missing file throws, and it also drops the link held before, leaving the slot
    // Empty.
    QVERIFY_THROWS_EXCEPTION(EOleSysError, slot.linkToFile(u"missing.html"_qs));
    QCOMPARE(slot.state(), TOleContainer::State::Empty);
    // Catching EOleSysError ahead of EOleError lets the test tell the two failures apart.
    try {
        slot.doVerb();
        QFAIL("an empty slot was activated");
    } catch (const EOleSysError&) {
        QFAIL("an empty slot fails with EOleError, not EOleSysError");
    } catch (const EOleError& failure) {
        QCOMPARE(failure.message(), u"Operation not allowed on an empty OLE container"_qs);
    }

    // A start that fails is an EOleSysError; the slot keeps its object.
    slot.linkToFile(u"page.html"_qs);
    // failOpens makes the recorder report every open as failed.
    m_recorder->failOpens = true;
    QVERIFY_THROWS_EXCEPTION(EOleSysError, slot.doVerb());
    QCOMPARE(slot.state(), TOleContainer::State::Link);
    QCOMPARE(slot.linkedName(), u"page.html"_qs);
}

// Aliases match only exactly. Other case, blanks at either end and unknown names, the empty text
// included, start nothing and leave the package in the slot. The file manager aliases start
// dolphin with no arguments, the notepad ones start init's text/plain default, and the word ones
// start lowriter, after which the slot holds a link.
void TestLaunch::knowFilesRun_data()
{
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<QByteArray>("program"); // in bin, empty when nothing starts
    QTest::addColumn<QByteArrayList>("arguments");
    QTest::addColumn<int>("state");

    const int package = int(TOleContainer::State::Package);
    const int link = int(TOleContainer::State::Link);
    for (const char* alias : {"tcmd", "total commander", "totalcmd"})
        QTest::addRow("%s", alias)
            << QByteArray(alias) << QByteArray("dolphin") << QByteArrayList() << package;
    for (const char* alias : {"notepad", "ntpd", "np"})
        QTest::addRow("%s", alias) << QByteArray(alias) << QByteArray("editor")
                                   << QByteArrayList{"--new-window"} << package;
    for (const char* alias :
         {"wordpad", "wrpd", "wp", "word", "microsoft word", "msword", "winword"})
        QTest::addRow("%s", alias)
            << QByteArray(alias) << QByteArray("lowriter") << QByteArrayList() << link;
    for (const char* text : {"Notepad", " np", "np ", "NP", "Word", "tcmd ", "", "calc"})
        QTest::addRow("no alias '%s'", text)
            << QByteArray(text) << QByteArray() << QByteArrayList() << package;
}

void TestLaunch::knowFilesRun()
{
    QFETCH(QByteArray, text);
    QFETCH(QByteArray, program);
    QFETCH(QByteArrayList, arguments);
    QFETCH(int, state);
    makeProgram(u"bin"_qs, u"dolphin"_qs);
    makeProgram(u"bin"_qs, u"lowriter"_qs);

    // The expected start is "run", then the absolute program in bin, then its arguments; or
    // nothing at all.
    const Started expected =
        program.isEmpty() ? Started()
                          : Started{QByteArrayList{"run", bin() + '/' + program} + arguments};
    QCOMPARE(run("RunAKnowFile1", text), expected);
    QCOMPARE(int(controls::OleContainer1(m_window->form())->state()), state);
}

void TestLaunch::runaFilesRelinksTheSlot()
{
    makeProgram(u"bin"_qs, u"gedit"_qs);
    makeProgram(u"bin"_qs, u"calc"_qs);
    makeProgram(u"own"_qs, u"calc"_qs);
    TOleContainer& slot = *controls::OleContainer1(m_window->form());

    QCOMPARE(run("RunaFiles1", "gedit"), (Started{{"run", bin() + "/gedit"}}));
    // The slot is relinked to the program's Windows-style name on drive C, in lower case and
    // ending in ".exe".
    QCOMPARE(slot.linkedName(), u"c:\\windows\\system32\\gedit.exe"_qs);
    // The slot now opens gedit, not the text editor.
    QCOMPARE(run("RunAKnowFile1", "np"), (Started{{"run", bin() + "/gedit"}}));
    // The program's own folder comes before the search path.
    QCOMPARE(run("RunaFiles1", "calc"), (Started{{"run", own() + "/calc"}}));
    // A program in the drive C folder itself is taken first.
    const QByteArray onDrive = makeProgram(u"home/windows/system32"_qs, u"calc.exe"_qs);
    // Drive C maps to the workspace's home folder, so c:\windows\system32\calc.exe is
    // home/windows/system32/calc.exe. That copy is taken over own/calc.
    QCOMPARE(run("RunaFiles1", "calc"), (Started{{"run", onDrive}}));
}

void TestLaunch::emptyOrMissingNamesEmptyTheSlot_data()
{
    // Every row must empty the slot and start nothing. RunaFiles1 rows give an empty, unknown or
    // wrongly cased name. Other2 rows name nothing that is an existing plain file: no text, a
    // missing file, a folder, ".", another drive or an address. The last row uses the word alias
    // with no word processor installed.
    QTest::addColumn<QByteArray>("command");
    QTest::addColumn<QByteArray>("text");
    QTest::newRow("run a files, empty field") << QByteArray("RunaFiles1") << QByteArray();
    QTest::newRow("run a files, unknown program") << QByteArray("RunaFiles1") << QByteArray("nope");
    QTest::newRow("run a files, case counts") << QByteArray("RunaFiles1") << QByteArray("EDITOR");
    QTest::newRow("special, empty field") << QByteArray("Other2") << QByteArray();
    QTest::newRow("special, missing file") << QByteArray("Other2") << QByteArray("missing.txt");
    QTest::newRow("special, folder") << QByteArray("Other2") << QByteArray("sub");
    QTest::newRow("special, dot") << QByteArray("Other2") << QByteArray(".");
    QTest::newRow("special, other drive") << QByteArray("Other2") << QByteArray("d:\\x\\y.txt");
    QTest::newRow("special, address") << QByteArray("Other2") << QByteArray("mailto:x");
    QTest::newRow("word, no word processor") << QByteArray("RunAKnowFile1") << QByteArray("word");
}

void TestLaunch::emptyOrMissingNamesEmptyTheSlot()
{
    QFETCH(QByteArray, command);
    QFETCH(QByteArray, text);
    // Made in the current folder, so "sub" names a folder that exists.
    QDir().mkdir(u"sub"_qs);
    QCOMPARE(run(command.constData(), text), Started());
    QCOMPARE(controls::OleContainer1(m_window->form())->state(), TOleContainer::State::Empty);
    // The package is gone: Notepad no longer starts.
    QCOMPARE(run("RunAKnowFile1", "notepad"), Started());
}

void TestLaunch::specialBiddingRunsOrOpens_data()
{
    // A file runs only when it may execute, is writable by its owner alone and starts with the ELF
    // magic or "#!". Any other file is opened. Names that look like an option or an address are
    // still taken as files in the current folder.
    QTest::addColumn<QString>("file"); // created under the workspace
    QTest::addColumn<int>("mode");
    QTest::addColumn<QByteArray>("head");
    QTest::addColumn<QByteArray>("text"); // the primary field
    QTest::addColumn<bool>("runs");

    QTest::newRow("script") << u"work/tool"_qs << 0755 << QByteArray("#!/bin/sh\n")
                            << QByteArray("tool") << true;
    // "\x7f" and "ELF" are split for the same reason as in init: "E" would continue the hex
    // escape.
    QTest::newRow("binary") << u"work/tool"_qs << 0700
                            << QByteArray("\x7f"
                                          "ELF")
                            << QByteArray("./tool") << true;
    // A drive C path is looked up under the workspace's home folder.
    QTest::newRow("drive c path") << u"home/tools/run.sh"_qs << 0755 << QByteArray("#!/bin/sh\n")
                                  << QByteArray("C:\\tools\\run.sh") << true;
    QTest::newRow("group writable")
        << u"work/tool"_qs << 0775 << QByteArray("#!/bin/sh\n") << QByteArray("tool") << false;
    QTest::newRow("world writable")
        << u"work/tool"_qs << 0757 << QByteArray("#!/bin/sh\n") << QByteArray("tool") << false;
    QTest::newRow("not executable")
        << u"work/tool"_qs << 0644 << QByteArray("#!/bin/sh\n") << QByteArray("tool") << false;
    QTest::newRow("neither ELF nor script")
        << u"work/tool"_qs << 0755 << QByteArray("echo hi\n") << QByteArray("tool") << false;
    QTest::newRow("name like an option")
        << u"work/-x"_qs << 0644 << QByteArray("text") << QByteArray("-x") << false;
    QTest::newRow("name like an address")
        << u"work/mailto:x"_qs << 0644 << QByteArray("text") << QByteArray("mailto:x") << false;
    QTest::newRow("document") << u"work/notes.txt"_qs << 0644 << QByteArray("text")
                              << QByteArray("notes.txt") << false;
}

void TestLaunch::specialBiddingRunsOrOpens()
{
    QFETCH(QString, file);
    QFETCH(int, mode);
    QFETCH(QByteArray, head);
    QFETCH(QByteArray, text);
    QFETCH(bool, runs);
    // makeProgram writes `head` and then "exit 0", so the rows with "text" as their head produce
    // no script.
    const QByteArray path =
        makeProgram(QFileInfo(file).path(), QFileInfo(file).fileName(), mode_t(mode), head);
    const QByteArray absolute =
        QFile::encodeName(QFileInfo(QFile::decodeName(path)).absoluteFilePath());
    // The recorded path is absolute, and the slot holds a link whether the file ran or was opened.
    QCOMPARE(run("Other2", text), (Started{{runs ? "run" : "open", absolute}}));
    QCOMPARE(controls::OleContainer1(m_window->form())->state(), TOleContainer::State::Link);
}

void TestLaunch::runOrOpenIsDecidedWhenStarted()
{
    // The user's own script is linked through a link; the link then points at a script anyone
    // may write. It is opened, not run, because the decision is made on the file then opened.
    makeProgram(u"work"_qs, u"mine.sh"_qs);
    const QByteArray theirs = makeProgram(u"work"_qs, u"theirs.sh"_qs, 0757);
    // A relative link in the current folder: "tool" points at mine.sh beside it.
    QVERIFY(QFile::link(u"mine.sh"_qs, u"tool"_qs));
    const QByteArray tool = QFile::encodeName(QDir::current().absoluteFilePath(u"tool"_qs));
    // The start names the link, not the script it points at.
    QCOMPARE(run("Other2", "tool"), (Started{{"run", tool}}));

    QVERIFY(QFile::remove(u"tool"_qs));
    QVERIFY(QFile::link(u"theirs.sh"_qs, u"tool"_qs));
    // The slot still links "tool" from the Other2 command, so "np" activates it. The target is now
    // theirs.sh, writable by others (0757), so it is opened.
    QCOMPARE(run("RunAKnowFile1", "np"), (Started{{"open", tool}}));
    // Owned by another user (only root can give it away): opened as well.
    if (::geteuid() == 0) {
        QVERIFY(::chmod(theirs.constData(), 0755) == 0);
        // 65534 is kNobody. chown follows links, but this path is the script itself.
        QVERIFY(::chown(theirs.constData(), 65534, 65534) == 0);
        QCOMPARE(run("RunAKnowFile1", "np"), (Started{{"open", tool}}));
    }
    // A program found by name that is no longer fit to run is not started at all.
    makeProgram(u"bin"_qs, u"calc"_qs);
    // RunaFiles1 relinks the slot to calc. Once calc is 0777, the next activation starts nothing
    // at all, neither run nor open.
    QCOMPARE(run("RunaFiles1", "calc"), (Started{{"run", bin() + "/calc"}}));
    QVERIFY(::chmod((bin() + "/calc").constData(), 0777) == 0);
    QCOMPARE(run("RunAKnowFile1", "np"), Started());
}

void TestLaunch::plantedProgramsDoNotRun_data()
{
    // Where another user could choose what a name runs: the program is not started (a search
    // goes on to the next folder), a linked file is opened instead. "BIN" and "OWN" stand for the
    // workspace's folders, "PLANT" for the folder the case sets up.
    QTest::addColumn<QString>("damage");
    QTest::addColumn<QByteArray>("command");
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<QByteArrayList>("started");

    const QByteArray wordGenerator = "WordGenerator1";
    // Whenever the planted folder is passed over, the search goes on and finds bin's own
    // d.master_data.
    const QByteArrayList fromBin{"run", "BIN/d.master_data"};
    QTest::newRow("search path: a folder of another user, holding their link")
        << u"owner"_qs << wordGenerator << QByteArray() << fromBin;
    QTest::newRow("search path: a link of another user in the user's folder")
        << u"link owner"_qs << wordGenerator << QByteArray() << fromBin;
    QTest::newRow("search path: a folder others may write")
        << u"folder mode"_qs << wordGenerator << QByteArray() << fromBin;
    QTest::newRow("search path: a folder above it others may write")
        << u"above mode"_qs << wordGenerator << QByteArray() << fromBin;
    // The user's own link, in a folder only they may write, is followed even though it points at a
    // system program elsewhere.
    QTest::newRow("search path: the user's own link to a system program")
        << u""_qs << wordGenerator << QByteArray() << QByteArrayList{"run", "PLANT/d.master_data"};
    // Here the planted folder is the program's own folder rather than a search path entry, and it
    // is made group-writable (0770).
    QTest::newRow("program's folder others may write")
        << u"own mode"_qs << wordGenerator << QByteArray() << fromBin;
    QTest::newRow("typed path: a folder others may write")
        << u"folder mode"_qs << QByteArray("Other2") << QByteArray("PLANT/d.master_data")
        << QByteArrayList{"open", "PLANT/d.master_data"};
    QTest::newRow("typed path: a link of another user")
        << u"link owner"_qs << QByteArray("Other2") << QByteArray("PLANT/d.master_data")
        << QByteArrayList{"open", "PLANT/d.master_data"};
    QTest::newRow("typed path: the user's own link to a system program")
        << u""_qs << QByteArray("Other2") << QByteArray("PLANT/d.master_data")
        << QByteArrayList{"run", "PLANT/d.master_data"};
}

void TestLaunch::plantedProgramsDoNotRun()
{
    QFETCH(QString, damage);
    QFETCH(QByteArray, command);
    QFETCH(QByteArray, text);
    QFETCH(QByteArrayList, started);
    if (damage.contains(u"owner"_qs) && ::geteuid() != 0)
        QSKIP("needs root to give files to another user");
    // The other user's link to a program of the system: they chose which program runs.
    const QString plant = m_workspace->filePath(u"up/plant"_qs);
    // A link named like the program, pointing at a real system executable, so the rows differ only
    // in who controls the name.
    QVERIFY(makeLink(u"/usr/bin/id"_qs, plant + u"/d.master_data"_qs));
    makeProgram(u"bin"_qs, u"d.master_data"_qs);
    // The search path is the planted folder, then bin.
    m_host->path = QFile::encodeName(plant) + ':' + bin();
    // As root, the link is given away with lchown, and then the folder holding it.
    if (damage == u"owner"_qs) {
        QVERIFY(giveAway(plant + u"/d.master_data"_qs));
        QVERIFY(giveAway(plant));
    }
    if (damage == u"link owner"_qs)
        QVERIFY(giveAway(plant + u"/d.master_data"_qs));
    if (damage == u"folder mode"_qs)
        QVERIFY(setMode(plant, 0777));
    // This changes up, the folder above the planted one.
    if (damage == u"above mode"_qs)
        QVERIFY(setMode(QFileInfo(plant).path(), 0777));
    if (damage == u"own mode"_qs) {
        // The program's own folder becomes the planted one, and the search path is bin alone.
        m_host->path = bin();
        m_host->ownFolder = QFile::encodeName(plant);
        QVERIFY(setMode(plant, 0770));
    }
    for (QByteArray& part : started)
        part.replace("BIN", bin()).replace("PLANT", QFile::encodeName(plant));
    // The typed path of the Other2 rows gets the same substitution as the expected start.
    text.replace("PLANT", QFile::encodeName(plant));
    QCOMPARE(run(command.constData(), text), Started{started});
}

void TestLaunch::realLauncherStartsWhatWasChecked()
{
    // A stand-in program that writes its arguments, the signals it starts with ignored and the
    // descriptors a program it starts gets.
    const QByteArray out = QFile::encodeName(m_workspace->filePath(u"out"_qs));
    // The script writes its arguments, its SigIgn mask from /proc and the descriptors of a shell
    // it starts into out.tmp, then moves that file to out. out therefore appears only when
    // complete.
    const QByteArray standIn = "#!/bin/sh\nprintf '%s\\n' \"$@\" >" + out +
                               ".tmp\ngrep SigIgn /proc/$$/status >>" + out +
                               ".tmp\n/bin/sh -c 'ls /proc/$$/fd' >>" + out + ".tmp\n/bin/mv " +
                               out + ".tmp " + out + "\n";
    m_workspace->writeFile(u"first"_qs, standIn);
    m_workspace->writeFile(u"second"_qs, "#!/bin/sh\ntouch " + out + "\n");
    ::chmod("first", 0755);
    ::chmod("second", 0755);
    ::signal(SIGPIPE, SIG_IGN); // as the file writer leaves it
    // SIGPIPE was ignored in this process just above. The expected all-zero SigIgn mask shows that
    // no ignored signal reaches the started script.
    const QByteArray first = QFile::encodeName(QDir::current().absoluteFilePath(u"first"_qs));

    // Nothing of this program's reaches the script or what it starts: no ignored signal, no
    // descriptor but the three standard ones.
    FileToStart program;
    // open returns 0 on success and fills `program`, which here must be marked runnable and a
    // script.
    QCOMPARE(FileToStart::open(first, program), 0);
    QVERIFY(program.runnable);
    QVERIFY(program.script);
    // An argument with a blank, one that looks like an option and one holding a byte invalid in
    // UTF-8 each arrive unchanged, as one argument.
    QVERIFY(Launcher::host().run(program, {"a b", "-x", "caf\xe9"}));
    QTRY_VERIFY(QFileInfo::exists(QFile::decodeName(out)));
    QByteArrayList lines = m_workspace->readFile(QFile::decodeName(out)).split('\n');
    QCOMPARE(lines.mid(0, 4),
             (QByteArrayList{"a b", "-x", "caf\xe9", "SigIgn:\t0000000000000000"}));
    lines = lines.mid(4);
    // The file ends with a line feed, which leaves an empty last part. What remains are the
    // descriptor numbers of the inner shell, whose $$ is expanded there.
    lines.removeAll(QByteArray());
    for (const QByteArray& fd : lines)
        QVERIFY2(fd == "0" || fd == "1" || fd == "2", fd.constData());

    // A script starts by its name: a file swapped in under it after the check does not start,
    // nor does the one checked.
    QFile::remove(QFile::decodeName(out));
    QCOMPARE(FileToStart::open(first, program), 0);
    // The second script is renamed over "first" after the check. It would create out if it ran.
    QVERIFY(::rename("second", "first") == 0);
    QVERIFY(!Launcher::host().run(program, {}));
    // Gives a start that should not have happened time to leave its mark before the check.
    QTest::qWait(200);
    QVERIFY(!QFileInfo::exists(QFile::decodeName(out)));
}

void TestLaunch::realLauncherThroughTheWindow()
{
    // The window's command with the host's launcher: the browser is a stand-in of the test's.
    m_recorder.reset();
    // With the recorder gone, the host's real launcher starts the programs.
    const QString out = m_workspace->filePath(u"out"_qs);
    makeProgram(u"bin"_qs, u"browser"_qs, 0755,
                "#!/bin/sh\nprintf '%s\\n' \"$@\" >" + QFile::encodeName(out) + ".tmp\n/bin/mv " +
                    QFile::encodeName(out) + ".tmp " + QFile::encodeName(out) + "\n");
    controls::ComboBox1(m_window->form())->setText("http://example.org/a b;$(x)");
    m_window->trigger("ConnectToWeb1");
    QTRY_VERIFY(QFileInfo::exists(out));
    QCOMPARE(m_workspace->readFile(out), QByteArray("http://example.org/a b;$(x)\n"));

    // Opening goes to xdg-open (a stand-in here) as a file address, so a line feed in the name
    // is no address of its own.
    QFile::remove(out);
    makeProgram(u"bin"_qs, u"xdg-open"_qs, 0755,
                "#!/bin/sh\nprintf '%s\\n' \"$@\" >" + QFile::encodeName(out) + ".tmp\n/bin/mv " +
                    QFile::encodeName(out) + ".tmp " + QFile::encodeName(out) + "\n");
    // A file whose name holds a line feed, a colon and a percent sign.
    m_workspace->writeFile(u"a\nhttp:x%.txt"_qs, "text");
    const QByteArray previous = qgetenv("PATH");
    // The search path is narrowed to bin only for the trigger, so xdg-open must be found during
    // it. PATH is put back before the wait.
    qputenv("PATH", bin());
    controls::ComboBox1(m_window->form())->setText("a\nhttp:x%.txt");
    m_window->trigger("Other2");
    qputenv("PATH", previous);
    QTRY_VERIFY(QFileInfo::exists(out));
    // The name is percent-encoded in a file URI, so xdg-open gets one address: the line feed as
    // %0A, ":" as %3A and "%" as %25.
    QCOMPARE(m_workspace->readFile(out),
             "file://" + QFile::encodeName(QDir::currentPath()) + "/a%0Ahttp%3Ax%25.txt\n");
}

void TestLaunch::namesKeepTheFieldsBytes()
{
    // A name that is not valid UTF-8 starts from its exact bytes in the field.
    const QByteArray odd = makeProgram(u"work"_qs, QString::fromUtf8("x"), 0755);
    QVERIFY(::rename(odd.constData(), "caf\xe9.sh") == 0);
    const QByteArray path = QFile::encodeName(QDir::currentPath()) + "/caf\xe9.sh";
    // The field's exact bytes reach the start, joined to the current folder's path.
    QCOMPARE(run("Other2", "caf\xe9.sh"), (Started{{"run", path}}));
    ::unlink(path.constData()); // a name the temporary folder's clean-up cannot spell
}

void TestLaunch::chosenPathInTheFieldsCodePage_data()
{
    // The first row expects "č" as the single byte 0xE8 of Windows-1250. "日本" has no bytes in that
    // code page, so its entry keeps the name's UTF-8 bytes. "\xe8" is split from "aj" because "a"
    // is a hex digit and would join the escape.
    QTest::addColumn<QString>("name");
    QTest::addColumn<QByteArray>("entryName"); // how the entry ends
    QTest::newRow("written in the code page") << u"čaj.bat"_qs
                                              << QByteArray("/\xe8"
                                                            "aj.bat");
    QTest::newRow("not writable: its own bytes")
        << u"日本.bat"_qs << QByteArray("/\xe6\x97\xa5\xe6\x9c\xac.bat");
}

void TestLaunch::chosenPathInTheFieldsCodePage()
{
    QFETCH(QString, name);
    QFETCH(QByteArray, entryName);
    // Static, so the codec still exists when cleanup destroys the window built with it after this
    // function returns.
    static const TextCodec cp1250(TextCodec::Kind::Windows1250);
    // Replaces init's window, so the field reads and writes Windows-1250.
    m_window = std::make_unique<WindowFixture>(Edition::Full, cp1250);
    TForm1& form = m_window->form();
    const QByteArray script = makeProgram(u"work"_qs, name);
    m_window->dialogs.chooseFile(QFile::decodeName(script));
    QCOMPARE(run("OtherFileRunning1", "x"), (Started{{"run", script}}));
    // The chosen path is appended to the field in the field's code page.
    const QByteArray entry = WindowFixture::entries(*controls::ComboBox1(form)).value(0);
    QVERIFY2(entry.endsWith(entryName), entry.constData());
    // Only an entry written in the code page leads back to the file, so Other2 with that entry
    // starts the script again.
    if (entryName.startsWith("/\xe8")) // the entry starts the file again
        QCOMPARE(run("Other2", entry), (Started{{"run", script}}));
}

void TestLaunch::searchPathSkipsEmptyAndDot()
{
    // A program in the working directory is never found through an empty entry or ".".
    makeProgram(u"work"_qs, u"gedit"_qs);
    // Empty entries, "." and "relative" are all skipped, so work/gedit in the current folder is
    // not found, and own holds no gedit yet.
    m_host->path = "::.:relative:" + own() + ':' + bin();
    QCOMPARE(run("RunaFiles1", "gedit"), Started());
    makeProgram(u"bin"_qs, u"gedit"_qs);
    QCOMPARE(run("RunaFiles1", "gedit"), (Started{{"run", bin() + "/gedit"}}));
    // A file there that may not run does not stop the search, as in a shell.
    m_host->ownFolder.clear();
    // With ownFolder cleared, own is reached only as a search path entry. 0775 makes this gedit
    // unfit to run, so the search passes it over and goes on to bin.
    makeProgram(u"own"_qs, u"gedit"_qs, 0775);
    QCOMPARE(run("RunaFiles1", "gedit"), (Started{{"run", bin() + "/gedit"}}));
}

void TestLaunch::otherFileRunning()
{
    TForm1& form = m_window->form();
    const QByteArray script = makeProgram(u"work"_qs, u"go.bat"_qs);
    m_window->dialogs.chooseFile(QFile::decodeName(script));
    // The chosen script is started, its path appended to the field, and the slot linked to it.
    QCOMPARE(run("OtherFileRunning1", "x"), (Started{{"run", script}}));
    QCOMPARE(WindowFixture::entries(*controls::ComboBox1(form)), QByteArrayList{script});
    QCOMPARE(controls::OleContainer1(form)->state(), TOleContainer::State::Link);
    // The first file dialog offers batch-like files and proposes no name.
    QCOMPARE(m_window->dialogs.fileRequests.value(0).filter, u"Batch Files (*.exe *.com *.bat)"_qs);
    QCOMPARE(m_window->dialogs.fileRequests.value(0).fileName, QString());

    // Linked but not started: the path stays appended.
    m_recorder->failRuns = true;
    m_window->dialogs.chooseFile(QFile::decodeName(script));
    // With starts failing, the attempt is still recorded, the script linked and its path appended
    // again.
    QCOMPARE(run("OtherFileRunning1", "x"), (Started{{"run", script}}));
    QCOMPARE(WindowFixture::entries(*controls::ComboBox1(form)), (QByteArrayList{script, script}));
    // The second dialog proposes the previous choice.
    QCOMPARE(m_window->dialogs.fileRequests.value(1).fileName, QFile::decodeName(script));

    // Not linked: nothing appended, nothing started, the slot empty.
    m_window->dialogs.chooseFile(m_workspace->filePath(u"work/gone.exe"_qs));
    // A chosen file that does not exist cannot be linked: nothing is appended or started, and the
    // slot empties.
    QCOMPARE(run("OtherFileRunning1", "x"), Started());
    QCOMPARE(WindowFixture::entries(*controls::ComboBox1(form)), (QByteArrayList{script, script}));
    QCOMPARE(controls::OleContainer1(form)->state(), TOleContainer::State::Empty);
}

void TestLaunch::otherFileRunningCancelled()
{
    TForm1& form = m_window->form();
    // Cancelling before any choice keeps the Notepad package.
    m_window->dialogs.cancelFileDialog();
    QCOMPARE(run("OtherFileRunning1", "x"), Started());
    QCOMPARE(controls::OleContainer1(form)->state(), TOleContainer::State::Package);

    const QByteArray script = makeProgram(u"work"_qs, u"go.bat"_qs);
    m_window->dialogs.chooseFile(QFile::decodeName(script));
    run("OtherFileRunning1", "x");
    // Cancelling after a choice keeps that choice's link and the field's entries.
    m_window->dialogs.cancelFileDialog();
    QCOMPARE(run("OtherFileRunning1", "x"), Started());
    QCOMPARE(WindowFixture::entries(*controls::ComboBox1(form)), QByteArrayList{script});
    QCOMPARE(controls::OleContainer1(form)->linkedName(), QFile::decodeName(script));
}

void TestLaunch::connectToWeb_data()
{
    // The https default is removed in the test, so the browser comes from the usual browsers. With
    // firefox, a text that starts with "-" starts nothing; chromium gets "--" before the text.
    // With bin/browser removed and no other browser installed, nothing starts.
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<QByteArray>("browser"); // in bin; empty: none installed
    QTest::addColumn<Started>("started");
    // Found from the list of usual browsers, the desktop naming none.
    const QByteArray browser = "BIN/firefox";
    QTest::newRow("address") << QByteArray("http://example.org/a b") << QByteArray("firefox")
                             << Started{{"run", browser, "http://example.org/a b"}};
    QTest::newRow("empty: no argument")
        << QByteArray() << QByteArray("firefox") << Started{{"run", browser}};
    QTest::newRow("option-like, program without --")
        << QByteArray("-new-tab") << QByteArray("firefox") << Started();
    QTest::newRow("option-like, program with --")
        << QByteArray("--headless") << QByteArray("chromium")
        << Started{{"run", "BIN/chromium", "--", "--headless"}};
    QTest::newRow("no browser") << QByteArray("http://x") << QByteArray() << Started();
}

void TestLaunch::connectToWeb()
{
    QFETCH(QByteArray, text);
    QFETCH(QByteArray, browser);
    QFETCH(Started, started);
    m_host->defaults.remove("x-scheme-handler/https");
    // Only the named browser is installed, with the ELF magic at its start. The "no browser" row
    // deletes init's bin/browser instead.
    if (!browser.isEmpty())
        makeProgram(u"bin"_qs, QString::fromLatin1(browser), 0755,
                    "\x7f"
                    "ELF");
    else
        QFile::remove(QFile::decodeName(bin() + "/browser"));
    for (QByteArrayList& start : started) {
        for (QByteArray& part : start)
            part.replace("BIN", bin());
    }
    TForm1& form = m_window->form();
    // An entry already present, to show that later texts are appended after it.
    controls::ComboBox1(form)->items().append("earlier");
    QCOMPARE(run("ConnectToWeb1", text), started);
    // A second start gives the same result as the first.
    QCOMPARE(run("ConnectToWeb1", text), started);
    // The text is appended after every start, successful or not; nothing else changes.
    QCOMPARE(WindowFixture::entries(*controls::ComboBox1(form)),
             (QByteArrayList{"earlier", text, text}));
    // ComboBox2 stays empty, no Phrase.log is written, and the slot keeps its package.
    QCOMPARE(controls::ComboBox2(form)->items().size(), 0);
    QVERIFY(!m_workspace->exists(u"Phrase.log"_qs));
    QCOMPARE(controls::OleContainer1(form)->state(), TOleContainer::State::Package);
}

void TestLaunch::shellMetacharactersStayOneArgument()
{
    const QByteArray text = "a b;c|d&e$(f)`g`'h'\"i\"\\j*k?<l>m\tn~{o,p}#q";
    // Every shell metacharacter, quote, tab and brace stays inside the one argument that init's
    // default https browser gets.
    QCOMPARE(run("ConnectToWeb1", text), (Started{{"run", bin() + "/browser", text}}));
}

void TestLaunch::onlineContactStaysForNotepad()
{
    TForm1& form = m_window->form();
    // Missing page: nothing starts, the slot's package is gone.
    QCOMPARE(run("Contact1", "x"), Started());
    QCOMPARE(controls::OleContainer1(form)->state(), TOleContainer::State::Empty);
    QCOMPARE(run("RunAKnowFile1", "np"), Started());

    m_workspace->writeFile(u"index.html"_qs, "<p>");
    const QByteArray page = QFile::encodeName(QDir::current().absoluteFilePath(u"index.html"_qs));
    // The page is shown by running the text/html browser with the page's file URI, not by opening
    // it.
    const Started shown{{"run", bin() + "/browser", fileUri(page)}};
    QCOMPARE(run("Contact1", "x"), shown);
    // Linked by its relative name, yet started with the absolute address.
    QCOMPARE(controls::OleContainer1(form)->linkedName(), u"index.html"_qs);
    QCOMPARE(run("RunAKnowFile1", "np"), shown);
    // The link was made in that folder; it still opens the same page from another.
    QDir().mkdir(u"elsewhere"_qs);
    QDir::setCurrent(u"elsewhere"_qs);
    // From another current folder the same absolute address starts, so where the link points is
    // settled when it is made.
    QCOMPARE(run("RunAKnowFile1", "ntpd"), shown);
    // Without a browser the page is not linked.
    m_host->defaults.remove("text/html");
    QDir::setCurrent(u".."_qs);
    // Without a text/html browser, the contact starts nothing and the slot empties.
    QCOMPARE(run("Contact1", "x"), Started());
    QCOMPARE(controls::OleContainer1(form)->state(), TOleContainer::State::Empty);
}

void TestLaunch::contactPageIsNeverRun_data()
{
    QTest::addColumn<QString>("page");
    QTest::newRow("a program") << u"program"_qs;
    QTest::newRow("the user's link to a program") << u"link"_qs;
    QTest::newRow("another user's link to a program, in their folder") << u"planted"_qs;
}

void TestLaunch::contactPageIsNeverRun()
{
    // Whatever "index.html" is or points at, the browser shows it: it is never run.
    QFETCH(QString, page);
    // giveAway needs root.
    if (page == u"planted"_qs && ::geteuid() != 0)
        QSKIP("needs root to give files to another user");
    const QByteArray program = makeProgram(u"bin"_qs, u"tool"_qs);
    if (page == u"program"_qs) {
        // An executable script named index.html in the current folder.
        makeProgram(u"work"_qs, u"index.html"_qs);
    } else {
        QDir().mkdir(u"theirs"_qs);
        // A link to bin/tool inside "theirs", which then becomes the current folder.
        QVERIFY(makeLink(QFile::decodeName(program), u"theirs/index.html"_qs));
        if (page == u"planted"_qs) {
            QVERIFY(giveAway(u"theirs/index.html"_qs));
            QVERIFY(giveAway(u"theirs"_qs));
        }
        QDir::setCurrent(u"theirs"_qs);
    }
    // The address names index.html in the current folder, not what a link there points at.
    const QByteArray address = fileUri(QFile::encodeName(QDir::currentPath()) + "/index.html");
    QCOMPARE(run("Contact1", "x"), (Started{{"run", bin() + "/browser", address}}));
    // The slot, now linked to the page, shows it through the browser as well.
    QCOMPARE(run("RunAKnowFile1", "np"), (Started{{"run", bin() + "/browser", address}}));
}

void TestLaunch::offlineContact()
{
    TForm1& form = m_window->form();
    // The contact holder's package command line, split as Windows does, without its program part.
    const QByteArrayList address =
        splitWindowsCommandLine(controls::OleContainer2(form)->package().commandLine).mid(1);
    // The contact page's address is one argument after the browser.
    QCOMPARE(address.size(), 1);
    QVERIFY(!address[0].isEmpty() && !address[0].startsWith('-'));
    // The program part is replaced by the browser in bin, and the address follows.
    const Started once{QByteArrayList{"run", bin() + "/browser"} + address};
    QCOMPARE(run("OfflineContact1", "x"), once);
    // This empties OleContainer1, while OfflineContact1 uses OleContainer2, which keeps its
    // package.
    run("Other2", ""); // the launch slot empties; the contact holder is its own
    QCOMPARE(run("OfflineContact1", "x"), once);
    QCOMPARE(controls::OleContainer2(form)->state(), TOleContainer::State::Package);
    // The recorder still lists the attempt, and cleanup then checks that no error dialog came up.
    m_recorder->failRuns = true;
    QCOMPARE(run("OfflineContact1", "x"), once); // a failed start shows nothing
}

void TestLaunch::wordGenerator()
{
    // Neither bin nor own holds d.master_data yet.
    QCOMPARE(run("WordGenerator1", "x"), Started());
    const QByteArray onPath = makeProgram(u"bin"_qs, u"d.master_data"_qs);
    QCOMPARE(run("WordGenerator1", "x"), (Started{{"run", onPath}}));
    const QByteArray own = makeProgram(u"own"_qs, u"d.master_data"_qs);
    // The program's own folder wins over the search path.
    QCOMPARE(run("WordGenerator1", "x"), (Started{{"run", own}}));
    // Never from the working directory.
    QFile::remove(QFile::decodeName(own));
    QFile::remove(QFile::decodeName(onPath));
    makeProgram(u"work"_qs, u"d.master_data"_qs);
    // With both copies removed, one in the current folder is not started.
    QCOMPARE(run("WordGenerator1", "x"), Started());
}

void TestLaunch::reducedEdition()
{
    // Replaces init's window with one of the Basic edition.
    m_window = std::make_unique<WindowFixture>(Edition::Basic);
    TForm1& form = m_window->form();
    // The Basic edition has no contact holder, no fourth open dialog and no OtherFileRunning1
    // action, but the launch slot still holds the Notepad package.
    QVERIFY(!controls::OleContainer2(form));
    QVERIFY(!form.OpenDialog4);
    QVERIFY(!m_window->action("OtherFileRunning1"));
    QCOMPARE(run("RunAKnowFile1", "np"), (Started{{"run", bin() + "/editor", "--new-window"}}));
    QCOMPARE(controls::OleContainer1(form)->package().commandLine,
             QByteArray("C:\\WINDOWS\\NOTEPAD.EXE"));
}

// Builds the application object and runs every private slot. tst_launch.moc is included because
// the Q_OBJECT class is declared in this .cpp file.
QTEST_MAIN(TestLaunch)
#include "tst_launch.moc"
