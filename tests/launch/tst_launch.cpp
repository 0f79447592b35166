#include "app/Lexmora.h"
#include "fields/TComboBox.h"
#include "launch/CommandLine.h"
#include "launch/HostPrograms.h"
#include "launch/LaunchTexts.h"
#include "launch/PackageRecord.h"
#include "launch/StoredPackage.h"
#include "launch/TOleContainer.h"
#include "lists/storage/ListModel.h"
#include "support/LauncherRecorder.h"
#include "support/TestWorkspace.h"
#include "support/WindowFixture.h"

#include <QDir>
#include <QFile>
#include <QMap>
#include <QTest>
#include <QtEndian>

#include <gsf/gsf-infile-msole.h>
#include <gsf/gsf-infile.h>
#include <gsf/gsf-input-memory.h>
#include <gsf/gsf-input.h>
#include <memory>
#include <sys/stat.h>

namespace {

using Started = QList<QByteArrayList>;

// The host as the tests want it: a search path, a program folder and desktop defaults of their
// own, so that nothing real is asked.
class FakeHost final : public HostPrograms {
public:
    QByteArray path;
    QByteArray ownFolder;
    QMap<QByteArray, QByteArrayList> defaults;

    QByteArray searchPath() const override { return path; }
    QByteArray programFolder() const override { return ownFolder; }
    std::optional<QByteArrayList> defaultApplication(const QByteArray& mimeType) const override
    {
        if (!defaults.contains(mimeType))
            return std::nullopt;
        return defaults.value(mimeType);
    }
};

QByteArray readResource(const char* name)
{
    QFile file(QString::fromLatin1(name));
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// The size of each stream of a stored object's compound file, -1 for a missing one.
QMap<QByteArray, qint64> streamSizes(const QByteArray& stored, const QByteArrayList& names)
{
    QMap<QByteArray, qint64> sizes;
    GsfInput* input = gsf_input_memory_new(reinterpret_cast<const guint8*>(stored.constData()) + 12,
                                           stored.size() - 12, FALSE);
    GsfInfile* root = gsf_infile_msole_new(input, nullptr);
    for (const QByteArray& name : names) {
        GsfInput* stream = root ? gsf_infile_child_by_name(root, name.constData()) : nullptr;
        sizes[name] = stream ? gsf_input_size(stream) : -1;
        if (stream)
            g_object_unref(stream);
    }
    if (root)
        g_object_unref(root);
    g_object_unref(input);
    return sizes;
}

} // namespace

class TestLaunch : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();

    void splitsAsWindows_data();
    void splitsAsWindows();
    void packageRecordBytes();
    void storedObjects();
    void damagedStoredObjectFailsWithClearMessage();
    void desktopEntryCommands();
    void noXdgMimeMeansNoDefault();

    void slotContract();
    void knowFilesRun_data();
    void knowFilesRun();
    void runaFilesRelinksTheSlot();
    void emptyOrMissingNamesEmptyTheSlot_data();
    void emptyOrMissingNamesEmptyTheSlot();
    void specialBiddingRunsOrOpens_data();
    void specialBiddingRunsOrOpens();
    void searchPathSkipsEmptyAndDot();
    void otherFileRunning();
    void otherFileRunningCancelled();
    void connectToWeb_data();
    void connectToWeb();
    void shellMetacharactersStayOneArgument();
    void onlineContactStaysForNotepad();
    void offlineContact();
    void wordGenerator();
    void reducedEdition();

private:
    QByteArray makeProgram(const QString& folder, const QString& name, mode_t mode = 0755,
                           const QByteArray& head = "#!/bin/sh\n");
    QByteArray bin() const { return QFile::encodeName(m_workspace->filePath("bin")); }
    QByteArray own() const { return QFile::encodeName(m_workspace->filePath("own")); }
    // Runs a menu command with `text` in the primary field; what started.
    Started run(const char* command, const QByteArray& text);

    std::unique_ptr<TestWorkspace> m_workspace;
    std::unique_ptr<FakeHost> m_host;
    std::unique_ptr<HostPrograms::Override> m_hostOverride;
    std::unique_ptr<LauncherRecorder> m_recorder;
    std::unique_ptr<WindowFixture> m_window;
};

void TestLaunch::init()
{
    m_workspace = std::make_unique<TestWorkspace>();
    QDir root(m_workspace->path());
    root.mkpath(QStringLiteral("bin"));
    root.mkpath(QStringLiteral("own"));
    m_host = std::make_unique<FakeHost>();
    m_host->path = bin();
    m_host->ownFolder = own();
    m_host->defaults["text/plain"] = {"editor", "--new-window"};
    m_host->defaults["x-scheme-handler/https"] = {bin() + "/browser"};
    m_hostOverride = std::make_unique<HostPrograms::Override>(*m_host);
    makeProgram(QStringLiteral("bin"), QStringLiteral("editor"));
    makeProgram(QStringLiteral("bin"), QStringLiteral("browser"), 0755,
                "\x7f"
                "ELF....");
    m_recorder = std::make_unique<LauncherRecorder>();
    m_window = std::make_unique<WindowFixture>();
}

void TestLaunch::cleanup()
{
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
    if (!file.open(QIODevice::WriteOnly))
        qFatal("cannot write %s", qPrintable(path));
    file.write(head + "exit 0\n");
    file.close();
    ::chmod(QFile::encodeName(path).constData(), mode);
    return QFile::encodeName(path);
}

Started TestLaunch::run(const char* command, const QByteArray& text)
{
    m_recorder->started.clear();
    m_window->form().ComboBox1->setText(text);
    m_window->trigger(command);
    return m_recorder->started;
}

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
    QTest::newRow("doubled quote inside quotes")
        << QByteArray("p \"a\"\"b\"") << QByteArrayList{"p", "a\"b"};
    QTest::newRow("empty quoted argument") << QByteArray("p \"\"") << QByteArrayList{"p", ""};
    QTest::newRow("trailing blanks") << QByteArray("p \t ") << QByteArrayList{"p"};
    QTest::newRow("shell characters are plain")
        << QByteArray("p $(x);|&`y`") << QByteArrayList{"p", "$(x);|&`y`"};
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
    QCOMPARE(bytes.size(), 72);
    QCOMPARE(bytes.left(6), QByteArray("\x44\0\0\0\x02\0", 6));
    QCOMPARE(bytes.mid(6, 12), QByteArray("Notepad.exe\0", 12));
    QCOMPARE(bytes.mid(18, 23), QByteArray("C:\\WINDOWS\\NOTEPAD.EXE\0", 23));
    QCOMPARE(bytes.mid(41, 6), QByteArray("\0\0\x01\0\x01\0", 6));
    QCOMPARE(bytes.mid(47, 23), QByteArray("C:\\WINDOWS\\NOTEPAD.EXE\0", 23));
    QCOMPARE(bytes.right(2), QByteArray("\0\0", 2));
    QCOMPARE(PackageRecord::decode(bytes), record);

    QVERIFY(!PackageRecord::decode(bytes.left(71)));
    QByteArray wrongFormat = bytes;
    wrongFormat[4] = 3;
    QVERIFY(!PackageRecord::decode(wrongFormat));
    QByteArray noNul = bytes;
    noNul.replace('\0', 'x');
    QVERIFY(!PackageRecord::decode(noNul));
}

void TestLaunch::storedObjects()
{
    struct Expected {
        const char* resource;
        const char* label;
        const char* icon;
        std::uint16_t flag;
        QByteArray commandStart;
    };
    const Expected objects[] = {
        {launchTexts::launchSlotObject, "Notepad.exe", "C:\\WINDOWS\\NOTEPAD.EXE", 1,
         "C:\\WINDOWS\\NOTEPAD.EXE"},
        {launchTexts::contactObject, "Iexplore.exe", "C:\\PROGRA~1\\INTERN~1\\IEXPLORE.EXE", 0,
         "C:\\PROGRA~1\\INTERN~1\\IEXPLORE.EXE "},
    };
    for (const Expected& expected : objects) {
        const QByteArray stored = readResource(expected.resource);
        QVERIFY2(stored.size() > 12, expected.resource);
        QCOMPARE(stored.left(8), QByteArray("BDOC\x04\0\0\0", 8));
        const quint32 length = qFromLittleEndian<quint32>(stored.constData() + 8);
        QCOMPARE(qsizetype(length), stored.size() - 12);
        QCOMPARE(stored.mid(12, 8), QByteArray("\xd0\xcf\x11\xe0\xa1\xb1\x1a\xe1"));

        const PackageRecord record = readStoredPackage(stored, QStringLiteral("x"));
        QCOMPARE(record.label, QByteArray(expected.label));
        QCOMPARE(record.iconFile, QByteArray(expected.icon));
        QCOMPARE(record.iconIndex, 0);
        QCOMPARE(record.kind, 1);
        QCOMPARE(record.flag, expected.flag);
        QVERIFY(record.commandLine.startsWith(expected.commandStart));

        const QMap<QByteArray, qint64> sizes =
            streamSizes(stored, {"\001Ole", "\001CompObj", "\002OlePres000", "\001Ole10Native"});
        QCOMPARE(sizes["\001Ole"], 20);
        QVERIFY(sizes["\001CompObj"] > 28);
        QVERIFY(sizes["\002OlePres000"] > 40);
        QCOMPARE(sizes["\001Ole10Native"], record.encode().size());
    }
    // The contact package's address is one argument after the browser.
    const PackageRecord contact =
        readStoredPackage(readResource(launchTexts::contactObject), QStringLiteral("x"));
    const QByteArrayList parts = splitWindowsCommandLine(contact.commandLine);
    QCOMPARE(parts.size(), 2);
    QVERIFY(!parts[1].isEmpty() && !parts[1].startsWith('-'));
}

void TestLaunch::damagedStoredObjectFailsWithClearMessage()
{
    QByteArray stored = readResource(launchTexts::launchSlotObject);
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
            QFAIL("a damaged object was loaded");
        } catch (const Exception& failure) {
            QVERIFY2(failure.message().startsWith(
                         u"The stored object of OleContainer1 cannot be loaded"_qs),
                     qPrintable(failure.message()));
            QVERIFY2(failure.message().contains(why), qPrintable(failure.message()));
        }
        QCOMPARE(holder.state(), TOleContainer::State::Empty);
    }
}

void TestLaunch::desktopEntryCommands()
{
    QCOMPARE(desktopExecCommand("gedit %U"), (QByteArrayList{"gedit"}));
    QCOMPARE(desktopExecCommand("\"/opt/my app/run\" --new %f"),
             (QByteArrayList{"/opt/my app/run", "--new"}));
    QCOMPARE(desktopExecCommand("tool --rate=100%% %i %c"),
             (QByteArrayList{"tool", "--rate=100%"}));
    QCOMPARE(desktopExecCommand(""), QByteArrayList());
}

void TestLaunch::noXdgMimeMeansNoDefault()
{
    // Without xdg-mime on the search path the desktop names no application, cleanly.
    const QByteArray previous = qgetenv("PATH");
    qputenv("PATH", bin());
    const std::optional<QByteArrayList> found = HostPrograms().defaultApplication("text/plain");
    qputenv("PATH", previous);
    QVERIFY(!found);
}

void TestLaunch::slotContract()
{
    TOleContainer& slot = *m_window->form().OleContainer1;
    QCOMPARE(slot.state(), TOleContainer::State::Package);
    QCOMPARE(slot.package().commandLine, QByteArray("C:\\WINDOWS\\NOTEPAD.EXE"));

    m_workspace->writeFile(u"page.html"_qs, "<p>");
    slot.linkToFile(u"page.html"_qs);
    QCOMPARE(slot.state(), TOleContainer::State::Link);
    slot.doVerb();
    slot.doVerb();
    const QByteArray page = QFile::encodeName(QDir::current().absoluteFilePath(u"page.html"_qs));
    QCOMPARE(m_recorder->started, (Started{{"open", page}, {"open", page}}));

    QVERIFY_THROWS_EXCEPTION(EOleSysError, slot.linkToFile(u"missing.html"_qs));
    QCOMPARE(slot.state(), TOleContainer::State::Empty);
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
    m_recorder->failOpens = true;
    QVERIFY_THROWS_EXCEPTION(EOleSysError, slot.doVerb());
    QCOMPARE(slot.state(), TOleContainer::State::Link);
    QCOMPARE(slot.linkedName(), u"page.html"_qs);
}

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

    const Started expected =
        program.isEmpty() ? Started()
                          : Started{QByteArrayList{"run", bin() + '/' + program} + arguments};
    QCOMPARE(run("RunAKnowFile1", text), expected);
    QCOMPARE(int(m_window->form().OleContainer1->state()), state);
}

void TestLaunch::runaFilesRelinksTheSlot()
{
    makeProgram(u"bin"_qs, u"gedit"_qs);
    makeProgram(u"bin"_qs, u"calc"_qs);
    makeProgram(u"own"_qs, u"calc"_qs);
    TOleContainer& slot = *m_window->form().OleContainer1;

    QCOMPARE(run("RunaFiles1", "gedit"), (Started{{"run", bin() + "/gedit"}}));
    QCOMPARE(slot.linkedName(), u"c:\\windows\\system32\\gedit.exe"_qs);
    // The slot now opens gedit, not the text editor.
    QCOMPARE(run("RunAKnowFile1", "np"), (Started{{"run", bin() + "/gedit"}}));
    // The program's own folder comes before the search path.
    QCOMPARE(run("RunaFiles1", "calc"), (Started{{"run", own() + "/calc"}}));
    // A program in the drive C folder itself is taken first.
    const QByteArray onDrive = makeProgram(u"home/windows/system32"_qs, u"calc.exe"_qs);
    QCOMPARE(run("RunaFiles1", "calc"), (Started{{"run", onDrive}}));
}

void TestLaunch::emptyOrMissingNamesEmptyTheSlot_data()
{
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
    QDir().mkdir(u"sub"_qs);
    QCOMPARE(run(command.constData(), text), Started());
    QCOMPARE(m_window->form().OleContainer1->state(), TOleContainer::State::Empty);
    // The package is gone: Notepad no longer starts.
    QCOMPARE(run("RunAKnowFile1", "notepad"), Started());
}

void TestLaunch::specialBiddingRunsOrOpens_data()
{
    QTest::addColumn<QString>("file"); // created under the workspace
    QTest::addColumn<int>("mode");
    QTest::addColumn<QByteArray>("head");
    QTest::addColumn<QByteArray>("text"); // the primary field
    QTest::addColumn<bool>("runs");

    QTest::newRow("script") << u"work/tool"_qs << 0755 << QByteArray("#!/bin/sh\n")
                            << QByteArray("tool") << true;
    QTest::newRow("binary") << u"work/tool"_qs << 0700
                            << QByteArray("\x7f"
                                          "ELF")
                            << QByteArray("./tool") << true;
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
    const QByteArray path =
        makeProgram(QFileInfo(file).path(), QFileInfo(file).fileName(), mode_t(mode), head);
    const QByteArray absolute =
        QFile::encodeName(QFileInfo(QFile::decodeName(path)).absoluteFilePath());
    QCOMPARE(run("Other2", text), (Started{{runs ? "run" : "open", absolute}}));
    QCOMPARE(m_window->form().OleContainer1->state(), TOleContainer::State::Link);
}

void TestLaunch::searchPathSkipsEmptyAndDot()
{
    // A program in the working directory is never found through an empty entry or ".".
    makeProgram(u"work"_qs, u"gedit"_qs);
    m_host->path = "::.:relative:" + bin();
    QCOMPARE(run("RunaFiles1", "gedit"), Started());
    makeProgram(u"bin"_qs, u"gedit"_qs);
    QCOMPARE(run("RunaFiles1", "gedit"), (Started{{"run", bin() + "/gedit"}}));
}

void TestLaunch::otherFileRunning()
{
    TForm1& form = m_window->form();
    const QByteArray script = makeProgram(u"work"_qs, u"go.bat"_qs);
    m_window->dialogs.chooseFile(QFile::decodeName(script));
    QCOMPARE(run("OtherFileRunning1", "x"), (Started{{"run", script}}));
    QCOMPARE(WindowFixture::entries(*form.ComboBox1), QByteArrayList{script});
    QCOMPARE(form.OleContainer1->state(), TOleContainer::State::Link);
    QCOMPARE(m_window->dialogs.fileRequests.value(0).filter, u"Batch Files (*.exe *.com *.bat)"_qs);
    QCOMPARE(m_window->dialogs.fileRequests.value(0).fileName, QString());

    // Linked but not started: the path stays appended.
    m_recorder->failRuns = true;
    m_window->dialogs.chooseFile(QFile::decodeName(script));
    QCOMPARE(run("OtherFileRunning1", "x"), (Started{{"run", script}}));
    QCOMPARE(WindowFixture::entries(*form.ComboBox1), (QByteArrayList{script, script}));
    QCOMPARE(m_window->dialogs.fileRequests.value(1).fileName, QFile::decodeName(script));

    // Not linked: nothing appended, nothing started, the slot empty.
    m_window->dialogs.chooseFile(m_workspace->filePath(u"work/gone.exe"_qs));
    QCOMPARE(run("OtherFileRunning1", "x"), Started());
    QCOMPARE(WindowFixture::entries(*form.ComboBox1), (QByteArrayList{script, script}));
    QCOMPARE(form.OleContainer1->state(), TOleContainer::State::Empty);
}

void TestLaunch::otherFileRunningCancelled()
{
    TForm1& form = m_window->form();
    m_window->dialogs.cancelFileDialog();
    QCOMPARE(run("OtherFileRunning1", "x"), Started());
    QCOMPARE(form.OleContainer1->state(), TOleContainer::State::Package);

    const QByteArray script = makeProgram(u"work"_qs, u"go.bat"_qs);
    m_window->dialogs.chooseFile(QFile::decodeName(script));
    run("OtherFileRunning1", "x");
    m_window->dialogs.cancelFileDialog();
    QCOMPARE(run("OtherFileRunning1", "x"), Started());
    QCOMPARE(WindowFixture::entries(*form.ComboBox1), QByteArrayList{script});
    QCOMPARE(form.OleContainer1->linkedName(), QFile::decodeName(script));
}

void TestLaunch::connectToWeb_data()
{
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
    form.ComboBox1->items().append("earlier");
    QCOMPARE(run("ConnectToWeb1", text), started);
    QCOMPARE(run("ConnectToWeb1", text), started);
    // The text is appended after every start, successful or not; nothing else changes.
    QCOMPARE(WindowFixture::entries(*form.ComboBox1), (QByteArrayList{"earlier", text, text}));
    QCOMPARE(form.ComboBox2->items().size(), 0);
    QVERIFY(!m_workspace->exists(u"Phrase.log"_qs));
    QCOMPARE(form.OleContainer1->state(), TOleContainer::State::Package);
}

void TestLaunch::shellMetacharactersStayOneArgument()
{
    const QByteArray text = "a b;c|d&e$(f)`g`'h'\"i\"\\j*k?<l>m\tn~{o,p}#q";
    QCOMPARE(run("ConnectToWeb1", text), (Started{{"run", bin() + "/browser", text}}));
}

void TestLaunch::onlineContactStaysForNotepad()
{
    TForm1& form = m_window->form();
    // Missing page: nothing starts, the slot's package is gone.
    QCOMPARE(run("Contact1", "x"), Started());
    QCOMPARE(form.OleContainer1->state(), TOleContainer::State::Empty);
    QCOMPARE(run("RunAKnowFile1", "np"), Started());

    m_workspace->writeFile(u"index.html"_qs, "<p>");
    const QByteArray page = QFile::encodeName(QDir::current().absoluteFilePath(u"index.html"_qs));
    QCOMPARE(run("Contact1", "x"), (Started{{"open", page}}));
    QCOMPARE(form.OleContainer1->linkedName(), u"index.html"_qs);
    QCOMPARE(run("RunAKnowFile1", "np"), (Started{{"open", page}}));
    // The link was made in that folder; it still opens the same page from another.
    QDir().mkdir(u"elsewhere"_qs);
    QDir::setCurrent(u"elsewhere"_qs);
    QCOMPARE(run("RunAKnowFile1", "ntpd"), (Started{{"open", page}}));
}

void TestLaunch::offlineContact()
{
    TForm1& form = m_window->form();
    const QByteArrayList address =
        splitWindowsCommandLine(form.OleContainer2->package().commandLine).mid(1);
    const Started once{QByteArrayList{"run", bin() + "/browser"} + address};
    QCOMPARE(run("OfflineContact1", "x"), once);
    run("Other2", ""); // the launch slot empties; the contact holder is its own
    QCOMPARE(run("OfflineContact1", "x"), once);
    QCOMPARE(form.OleContainer2->state(), TOleContainer::State::Package);
    m_recorder->failRuns = true;
    QCOMPARE(run("OfflineContact1", "x"), once); // a failed start shows nothing
}

void TestLaunch::wordGenerator()
{
    QCOMPARE(run("WordGenerator1", "x"), Started());
    const QByteArray onPath = makeProgram(u"bin"_qs, u"d.master_data"_qs);
    QCOMPARE(run("WordGenerator1", "x"), (Started{{"run", onPath}}));
    const QByteArray own = makeProgram(u"own"_qs, u"d.master_data"_qs);
    QCOMPARE(run("WordGenerator1", "x"), (Started{{"run", own}}));
    // Never from the working directory.
    QFile::remove(QFile::decodeName(own));
    QFile::remove(QFile::decodeName(onPath));
    makeProgram(u"work"_qs, u"d.master_data"_qs);
    QCOMPARE(run("WordGenerator1", "x"), Started());
}

void TestLaunch::reducedEdition()
{
    m_window = std::make_unique<WindowFixture>(Edition::Basic);
    TForm1& form = m_window->form();
    QVERIFY(!form.OleContainer2);
    QVERIFY(!form.OpenDialog4);
    QVERIFY(!m_window->action("OtherFileRunning1"));
    QCOMPARE(run("RunAKnowFile1", "np"), (Started{{"run", bin() + "/editor", "--new-window"}}));
    QCOMPARE(form.OleContainer1->package().commandLine, QByteArray("C:\\WINDOWS\\NOTEPAD.EXE"));
}

QTEST_MAIN(TestLaunch)
#include "tst_launch.moc"
